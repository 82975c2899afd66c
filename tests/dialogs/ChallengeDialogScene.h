// The challenge menu and both rule books made from the built archive's own descriptions, on a
// canvas installed as the program's, with a profile store of their own in a fresh folder. The
// stage's frame step fires the notifications; presses and moves go to the dialogs as the stage
// hands them over.
#pragma once

#include "game/dialogs/ChallengeDialog.h"
#include "game/dialogs/ChallengeDialogGlobals.h"
#include "game/dialogs/InstructionsDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/dialogs/MenuDialogGlobals.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/SolitaireState.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "platform/registry/registry_testing.h"
#include "sprite/DataLoader.h"
#include "sprite/LayerGlobals.h"
#include "sprite/User.h"
#include "tests/support/TempFolder.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace challengetest {

// The canvas with the few fields a test sets directly; it records the sounds it is asked for.
class SceneCanvas : public FennimoorCanvas {
public:
    void forceState(int s) { state = s; }
    // A running game's position without a game on the table.
    SolitaireState* getGameState() const override { return runningState; }
    SolitaireState* runningState = nullptr;
    // As the binding after loading leaves them.
    void bindMenus(sprite::DialogSprite* challengeMenu, sprite::DialogSprite* book,
                   sprite::DialogSprite* challengeBook) {
        hold(&m_challengeMenu, challengeMenu);
        hold(&m_instructions, book);
        hold(&m_challengeInstructions, challengeBook);
    }
    void useProfileStore(sprite::User* store) {
        store->addRef();
        lang::safeRelease(profileStore);
        profileStore = store;
    }
    void notifyIn(int delay, const lang::String& notifyName, int flags, lang::Object* arg,
                  sprite::SpriteBase* listener) override {
        posted.push_back({notifyName.getBytes(), delay, listener});
        FennimoorCanvas::notifyIn(delay, notifyName, flags, arg, listener);
    }
    // One frame of the stage, whether or not a window shows the canvas.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            sprite::GameCanvas3::stepFrame();
    }
    bool wasPosted(const std::string& name) const {
        for (const Post& p : posted)
            if (p.name == name)
                return true;
        return false;
    }

    static void hold(sprite::DialogSprite** field, sprite::DialogSprite* dialog) {
        dialog->addRef();
        lang::safeRelease(*field);
        *field = dialog;
    }

    struct Post {
        std::string name;
        int delay;
        sprite::SpriteBase* listener;
    };
    std::vector<Post> posted;
};

class ChallengeScene : public ::testing::Test {
protected:
    static constexpr const char* ArchivePath = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    void SetUp() override {
        if (!std::filesystem::exists(ArchivePath))
            GTEST_SKIP() << "the archive is not built";
        sprite::placeAllLayerGlobals(m_globals);
        placeMenuDialogGlobals(m_globals);
        placeChallengeDialogGlobals(m_globals);
        m_globals.buildAll();
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
        lang::ResourceFile::addResourceFile(ArchivePath);
        m_store = std::make_unique<registry_testing::StoreRedirect>(m_folder.file("store.sqlite"));
        profile = new sprite::User();
        profile->open(lang::String("Fennimoor\\TESTER"));

        canvas = new SceneCanvas();
        canvas->useProfileStore(profile);
        setCanvas(canvas);
        // The top level as the program's describes these three; the nested files are the
        // archive's.
        const std::string top = m_folder.file("top.txt");
        std::ofstream(top, std::ios::binary)
            << "<sprites>\r\n"
               " challengedlg ChallengeDialog:+dlg_challenge 0 0 800 600 0 1\r\n"
               " instructionsdlg InstructionsDialog:+dlg_instructions 60 8 680 520 1 1\r\n"
               " instructionschallengedlg InstructionsDialog:+dlg_instructionschallenge 60 8 "
               "680 520 1 1\r\n"
               "<end>\r\n";
        auto* loader = new sprite::DataLoader(lang::String(""), canvas, nullptr);
        ASSERT_TRUE(loader->loadDescription(lang::String(top.c_str())));
        menu = take<ChallengeDialog>(loader, "challengedlg");
        book = take<InstructionsDialog>(loader, "instructionsdlg");
        challengeBook = take<InstructionsDialog>(loader, "instructionschallengedlg");
        loader->release();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(book, nullptr);
        ASSERT_NE(challengeBook, nullptr);
        canvas->bindMenus(menu, book, challengeBook);
        canvas->addSprite("challengedlg", menu, -1);
        canvas->addSprite("instructionsdlg", book, -1);
        canvas->addSprite("instructionschallengedlg", challengeBook, -1);
        menu->setProfileStore(profile);
    }

    void TearDown() override {
        setCanvas(nullptr);
        lang::safeRelease(menu);
        lang::safeRelease(book);
        lang::safeRelease(challengeBook);
        lang::safeRelease(canvas);
        lang::safeRelease(profile);
        m_store.reset();
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
        m_globals.destroyAll();
    }

    template <class T> static T* take(sprite::DataLoader* loader, const char* name) {
        lang::String key(name);
        auto* sprite = static_cast<sprite::SpriteBase*>(loader->names->get(&key));
        if (sprite == nullptr)
            return nullptr;
        sprite->addRef();
        return static_cast<T*>(sprite);
    }

    // Presses and moves in canvas coordinates, as the stage hands them to a dialog.
    static window::Event* event(sprite::DialogSprite* source, int type, int x, int y) {
        auto* e = new window::Event(source, type, nullptr);
        e->x = x;
        e->y = y;
        return e;
    }
    static int press(sprite::DialogSprite* dialog, int x, int y) {
        window::Event* e = event(dialog, window::Event::MOUSE_DOWN, x, y);
        int answer = dialog->mousePressed(e);
        e->release();
        return answer;
    }
    static bool move(sprite::DialogSprite* dialog, int x, int y) {
        window::Event* e = event(dialog, window::Event::MOUSE_MOVE, x, y);
        bool answer = dialog->mouseMoved(e);
        e->release();
        return answer;
    }
    // The middle of a named child of a dialog, in canvas coordinates.
    static void centreOf(sprite::DialogSprite* dialog, const char* name, int* x, int* y) {
        sprite::SpriteBase* child = dialog->getSprite(name);
        ASSERT_NE(child, nullptr) << name;
        *x = dialog->getX() + child->getX() + child->getWidth() / 2;
        *y = dialog->getY() + child->getY() + child->getHeight() / 2;
    }
    int pressChild(sprite::DialogSprite* dialog, const char* name) {
        int x = 0, y = 0;
        centreOf(dialog, name, &x, &y);
        return press(dialog, x, y);
    }
    bool moveOver(sprite::DialogSprite* dialog, const char* name) {
        int x = 0, y = 0;
        centreOf(dialog, name, &x, &y);
        return move(dialog, x, y);
    }

    lang::StartupTable m_globals;
    test_support::TempFolder m_folder{"fennimoor-challenge"};
    std::unique_ptr<registry_testing::StoreRedirect> m_store;
    sprite::User* profile = nullptr;
    SceneCanvas* canvas = nullptr;
    ChallengeDialog* menu = nullptr;
    InstructionsDialog* book = nullptr;
    InstructionsDialog* challengeBook = nullptr;
};

} // namespace challengetest
