// A headless canvas over the built archive with the small test game as its running game: the
// game's own layout description is written by the fixture, loaded by the description loader and
// put on the canvas under "tinygame". The canvas records which entries of its sound table play.
#pragma once

#include "game/shell/CardGame.h"
#include "game/shell/DealerSprite.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameUnitGlobals.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "tests/shell/GameClasses.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry_testing.h"
#include "sound/AudioClip.h"
#include "sprite/DataLoader.h"
#include "sprite/GameCanvas3.h"
#include "sprite/LayerGlobals.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/User.h"
#include "tests/shell/SoundLog.h"
#include "tests/shell/TinyGame.h"
#include "tests/support/TempFolder.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Sounds are written down, never played.
class SoundRecordingCanvas : public FennimoorCanvas, public SoundLog {
public:
    void playSound(window::AudioClip* clip) override { notePlayed(indexIn(sounds, clip)); }
};

class CardTableFixture : public ::testing::Test {
protected:
    static constexpr const char* Archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    // The classes the descriptions name, built once for the suite as the program does.
    static void SetUpTestSuite() { test_support::GameClasses::build(); }
    static void TearDownTestSuite() { test_support::GameClasses::destroy(); }

    void SetUp() override {
        if (!std::filesystem::exists(Archive))
            GTEST_SKIP() << "the archive is not built";
        store = std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
        lang::ResourceFile::addResourceFile(Archive);
        settings = new sprite::User();
        settings->open(lang::String("Fennimoor"));
        canvas = new SoundRecordingCanvas();
        canvas->getBoundsRef() = util::Rectangle(0, 0, 800, 600);
        setCanvas(canvas);
        canvas->init(lang::String("canvas"), settings, lang::String("+datfile"), 0);
        ASSERT_TRUE(canvas->load());
        loadGame();
        canvas->setCurrentId(0);
        canvas->setChallengeMode(0);
        game = static_cast<TinyGame*>(canvas->setRunningGame("tinygame"));
        ASSERT_NE(game, nullptr);
        // The table as a game start leaves it: the menus and the profile chooser away.
        canvas->hideAllDialogs();
        if (canvas->getChoosePlayerDialog() != nullptr)
            canvas->getChoosePlayerDialog()->setVisible(false);
        canvas->hideDimIfNoDialog();
        game->setVisible(true);
    }

    void TearDown() override {
        if (canvas != nullptr) {
            setCanvas(nullptr);
            canvas->release();
        }
        lang::safeRelease(settings);
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
        store.reset();
    }

    void loadGame() {
        TinyGame::writeDescriptions(folder.path());
        auto* loader =
            new sprite::DataLoader(lang::String(folder.path().c_str()), canvas, settings);
        ASSERT_TRUE(loader->loadDescription(lang::String("tinytop.txt")));
        lang::String name("tinygame");
        auto* made = static_cast<sprite::SpriteBase*>(loader->names->get(&name));
        ASSERT_NE(made, nullptr);
        canvas->addSprite("tinygame", made, -1);
        loader->release();
    }

    // Deals a new game and runs the game's frames until the deal ends (or limit frames).
    void dealToTheEnd(int limit = 400) {
        game->startNewGameAndDeal();
        for (int i = 0; i < limit && canvas->getState() == FennimoorCanvas::STATE_DEALING; i++)
            frame();
        settle();
    }

    // Frames until no card sprite moves any more.
    void settle() {
        for (int i = 0; i < 200 && game->anyCardSpriteMoving(); i++)
            frame();
    }

    // One frame of the running game alone (the stage's notifications stay pending).
    void frame() { game->tick(++frames, nullptr, nullptr); }

    // The pending notifications' names with the frames left.
    std::vector<std::pair<std::string, int>> pending() {
        std::vector<std::pair<std::string, int>> result;
        for (int i = 0; i < canvas->notifications.size(); i++) {
            auto* n =
                static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(i));
            result.emplace_back(n->name.getBytes(), n->frames);
        }
        return result;
    }
    bool isPending(const std::string& name) {
        for (const auto& entry : pending())
            if (entry.first == name)
                return true;
        return false;
    }
    void clearPending() { canvas->notifications.removeAllElements(); }

    // An event of the canvas's kind (one reference, the caller's).
    window::Event* event(int id, int x, int y, unsigned when) {
        auto* e = new window::Event(canvas, id, nullptr);
        e->x = x;
        e->y = y;
        e->when = when;
        return e;
    }

    test_support::TempFolder folder{"cardtable"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    sprite::User* settings = nullptr;
    SoundRecordingCanvas* canvas = nullptr;
    TinyGame* game = nullptr;
    TinyGame::TinyGameClass tinyGameClass;
    int frames = 0;
};

