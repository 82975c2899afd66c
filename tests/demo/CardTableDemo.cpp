// A demonstration of the card table: the game's canvas loaded from the archive, with the small
// test game of the shell tests as its running game. It deals (the dealer's hands come in over the
// table and the cards fly from the deal source), then holds eight cards as a fan under the
// pointer and walks the pointer across the table. Each phase is printed when it begins, so that a
// script can take screen captures. The canvas's named events for the dealer, which the game flow
// handles in the program, are answered here the same way.
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameUnitGlobals.h"
#include "game/shell/SolitaireState.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "platform/user/user.h"
#include "platform/user/user_testing.h"
#include "sprite/DataLoader.h"
#include "sprite/LayerGlobals.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/User.h"
#include "tests/shell/TinyGame.h"
#include "window/Frame.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const UINT_PTR stageTimer = 2;
const UINT_PTR scriptTimer = 9;
const int Width = 800, Height = 600;

// The demonstration deals without a play table laid out first: the dealer is put at its rest
// before the canvas calls it in.
class DemoCanvas : public FennimoorCanvas {
public:
    void onNamedEvent(lang::Object* source, lang::String* eventName) override {
        if (eventName != nullptr && eventName->equals("Set up dealer"))
            placeDealer();
        FennimoorCanvas::onNamedEvent(source, eventName);
    }
};

class DemoFrame : public window::Frame {
public:
    DemoFrame() {
        width = Width;
        height = Height;
    }
    void onDestroy() override { PostQuitMessage(0); }
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_TIMER && wParam == scriptTimer && script) {
            script();
            return 0;
        }
        return Frame::handleMessage(msg, wParam, lParam);
    }
    void (*script)() = nullptr;
};

DemoFrame* frame = nullptr;
DemoCanvas* canvas = nullptr;
TinyGame* game = nullptr;
std::string folder;

void CALLBACK stageTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (canvas)
        canvas->timerTick();
}

void phase(const char* name) {
    std::printf("phase: %s\n", name);
    std::fflush(stdout);
}

void movePointer(int x, int y) {
    winuser::pushNativeInput(winuser::NativeInput{0, frame->hwnd, x, y, 0, false, 0});
}

// The top eight cards of the stock turned up and held by the pointer.
void holdEightCards() {
    SolitaireState* state = game->getState();
    int stock = state->getPileSize(TinyState::Stock);
    for (int i = 0; i < game->getCardSpriteCount(); i++) {
        sprite::RotateCardSprite* card = game->getCardSprite(i);
        if (card->pile == TinyState::Stock && card->index >= stock - 8) {
            game->showCard(i, state->getCard(TinyState::Stock, card->index), true);
            card->setShadow(5, 5, 0, 0);
        }
    }
    for (int index = stock - 8; index < stock; index++)
        for (int i = 0; i < game->getCardSpriteCount(); i++)
            if (game->getCardSprite(i)->pile == TinyState::Stock &&
                game->getCardSprite(i)->index == index)
                game->getHeldCards()->addElement(game->getCardSprite(i));
}

int step = 0;
int wait = 0;

void runScript() {
    if (wait > 0) {
        --wait;
        return;
    }
    switch (step) {
    case 0:
        phase("dealing");
        canvas->enterGame(FennimoorCanvas::STATE_PLAYING);
        ++step;
        break;
    case 1:
        if (canvas->getState() == FennimoorCanvas::STATE_PLAYING) {
            phase("dealt");
            wait = 20;
            ++step;
        }
        break;
    case 2:
        holdEightCards();
        movePointer(300, 260);
        phase("holding");
        wait = 4;
        ++step;
        break;
    default:
        if (step < 40) {
            movePointer(300 + (step - 3) * 8, 260 + (step % 5) * 6);
            ++step;
        } else if (step == 40) {
            phase("done");
            ++step;
        }
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    (void)argc;
    lang::StartupTable& table = lang::startupTable();
    sprite::placeAllLayerGlobals(table);
    placeGameUnitGlobals(table);
    lang::startGlobals();
    TinyGame::TinyGameClass tinyGameClass;

    std::string program(argv[0]);
    size_t slash = program.rfind('/');
    std::string archive =
        (slash == std::string::npos ? "." : program.substr(0, slash)) + "/Fennimoor.bin";
    if (access(archive.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "no archive at %s\n", archive.c_str());
        return 77;
    }
    lang::ResourceFile::addResourceFile(archive.c_str());
    char pattern[] = "/tmp/cardtable-demo-XXXXXX";
    folder = mkdtemp(pattern);
    TinyGame::writeDescriptions(folder);

    frame = new DemoFrame();
    if (!frame->create(nullptr, util::Rectangle(0, 0, Width, Height))) {
        std::fprintf(stderr, "no window could be made\n");
        return 77;
    }
    SetWindowTextA(frame->hwnd, "Fennimoor card table demo");
    auto* settings = new sprite::User();
    settings->open(lang::String("FennimoorCardTableDemo"));
    canvas = new DemoCanvas();
    setCanvas(canvas);
    canvas->init(lang::String("demo"), settings, lang::String("+datfile"), 0);
    canvas->create(frame, util::Rectangle(0, 0, Width, Height));
    canvas->beforeLoad();
    if (!canvas->load()) {
        std::fprintf(stderr, "the description did not load\n");
        return 1;
    }
    auto* loader = new sprite::DataLoader(lang::String(folder.c_str()), canvas, settings);
    loader->loadDescription(lang::String("tinytop.txt"));
    lang::String name("tinygame");
    canvas->addSprite("tinygame", static_cast<sprite::SpriteBase*>(loader->names->get(&name)), -1);
    loader->release();
    canvas->setCurrentId(0);
    canvas->setChallengeMode(0);
    game = static_cast<TinyGame*>(canvas->setRunningGame("tinygame"));
    canvas->hideAllDialogs();
    if (canvas->getChoosePlayerDialog() != nullptr)
        canvas->getChoosePlayerDialog()->setVisible(false);
    canvas->hideDimIfNoDialog();
    canvas->showPlayTable();
    canvas->placeDealer();

    frame->setVisible(true);
    canvas->requestFocus();
    canvas->start();
    SetTimer(frame->hwnd, stageTimer, 16, &stageTimerProc);
    frame->script = &runScript;
    SetTimer(frame->hwnd, scriptTimer, 100, nullptr);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    canvas->shutdown();
    setCanvas(nullptr);
    canvas->release();
    settings->release();
    frame->release();
    lang::ResourceFile::getRoot()->release();
    return 0;
}
