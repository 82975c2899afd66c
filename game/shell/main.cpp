// The program: the start-up globals of every layer and of the game, then the entry function,
// which opens the archive, makes the frame and runs the message loop until the quit message.
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameArchive.h"
#include "game/shell/GameUnitGlobals.h"
#include "game/shell/MessageLoop.h"
#include "game/shell/MyFrame.h"
#include "game/shell/StoreNotice.h"
#include "game/variants/Addiction.h"
#include "game/variants/Canfield.h"
#include "game/variants/Forty.h"
#include "game/variants/Freecell.h"
#include "game/variants/Klondike.h"
#include "game/variants/KlondikeDoubleDecker.h"
#include "game/variants/LaBelleLucie.h"
#include "game/variants/Nestor.h"
#include "game/variants/Pyramid.h"
#include "game/variants/Spider.h"
#include "game/variants/TriPeaks.h"
#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "platform/d3d9/GlDriverPreload.h"
#include "platform/kernel/HeapDefaults.h"
#include "platform/modules/modules.h"
#include "platform/registry/registry.h"
#include "platform/user/SessionBus.h"
#include "platform/user/user.h"
#include "sprite/LayerGlobals.h"

#include <string>

namespace {

// Ends the frame, the canvas and the resource chain, in that order.
void tearDown(MyFrame* frame) {
    lang::safeRelease(frame);
    setCanvas(nullptr);
    if (lang::ResourceFile* root = lang::ResourceFile::getRoot())
        root->release();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Nothing could be shown: the window layer has said on standard error what it tried.
    if (GetSystemMetrics(SM_CMONITORS) == 0)
        return 1;
    if (!openGameArchive("Fennimoor.bin"))
        return 1;
    moduleInstance = instance;
    MyFrame* frame = nullptr;
    // Before the loader starts with the frame: a signal to end that comes while the game loads
    // closes the frame once it exists, as its close box would, rather than killing the program
    // with the orderly exit unwritten.
    closeOnEndSignals(nullptr);
    try {
        frame = new MyFrame();
        if (frame->create(nullptr, util::Rectangle(0, 0, 800, 600))) {
            closeOnEndSignals(frame->hwnd);
            tellAboutSettingsStore(frame->hwnd);
            runMessageLoop();
        }
    } catch (lang::Exception* error) {
        const std::string text = std::string("The game stopped: ") + error->toString().getBytes();
        error->release();
        MessageBoxA(nullptr, text.c_str(), "Tallowick Error", MB_OK | MB_ICONERROR);
        tearDown(frame);
        return 1;
    }
    tearDown(frame);
    return 0;
}

int main() {
    kernel::setHeapDefaults();
    // Before any thread, as it may add to the environment.
    winuser::keepDbusFromStartingABus();
    // The GL driver loads meanwhile, on a thread of its own, for the window made later.
    d3d9gl::setGlDriverDefaults();
    d3d9gl::preloadGlDriver();
    lang::StartupTable& table = lang::startupTable();
    sprite::placeAllLayerGlobals(table);
    placeGameUnitGlobals(table);
    placeKlondikeGlobals(table);
    placeCanfieldGlobals(table);
    placeSpiderGlobals(table);
    placeNestorGlobals(table);
    placePyramidGlobals(table);
    placeFreecellGlobals(table);
    placeLaBelleLucieGlobals(table);
    placeAddictionGlobals(table);
    placeFortyGlobals(table);
    placeKlondikeDoubleDeckerGlobals(table);
    placeTriPeaksGlobals(table);
    lang::startGlobals();
    const int code = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    // Everything the session wrote (the game in progress included) goes into the settings file
    // itself, so that a copy of that file alone is whole, and a good copy renamed into its place
    // later is not overlaid by the log of this one.
    RegFlushKey(HKEY_CURRENT_USER);
    return code;
}
