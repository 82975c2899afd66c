// A canvas loaded headless from the built archive's own description, over a settings store of
// its own in a fresh folder, as the loader thread loads it at start-up. Tests are skipped when the
// archive is not built.
#pragma once

#include "game/shell/DealerSprite.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameUnitGlobals.h"
#include "game/shell/SolitaireState.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "tests/shell/GameClasses.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry_testing.h"
#include "sound/AudioClip.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/LayerGlobals.h"
#include "sprite/TransitionSprite.h"
#include "sprite/User.h"
#include "tests/shell/SoundLog.h"
#include "tests/support/TempFolder.h"
#include "window/ImageBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The canvas with its sound calls (by sound-table index) and notifications written down.
class RecordingCanvas : public FennimoorCanvas, public SoundLog {
public:
    struct Notification {
        int delay;
        std::string name;
        int flags;
    };

    void playSound(window::AudioClip* clip) override {
        notePlayed(indexOf(clip));
        FennimoorCanvas::playSound(clip);
    }
    void loopSound(window::AudioClip* clip) override {
        noteLooped(indexOf(clip));
        FennimoorCanvas::loopSound(clip);
    }
    void stopSound(window::AudioClip* clip) override {
        noteStopped(indexOf(clip));
        FennimoorCanvas::stopSound(clip);
    }
    void notifyIn(int delay, const lang::String& notifyName, int flags, lang::Object* arg,
                  sprite::SpriteBase* listener) override {
        posted.push_back({delay, notifyName.getBytes(), flags});
        FennimoorCanvas::notifyIn(delay, notifyName, flags, arg, listener);
    }

    int indexOf(window::AudioClip* clip) const { return indexIn(sounds, clip); }
    void forget() {
        forgetSounds();
        posted.clear();
    }
    sprite::TransitionSprite* runningTransition() const { return transition; }
    // A position stands in for the running game's when set.
    SolitaireState* getGameState() const override {
        return fakeState ? fakeState : FennimoorCanvas::getGameState();
    }

    SolitaireState* fakeState = nullptr;

    std::vector<Notification> posted;
};

class FennimoorCanvasFixture : public ::testing::Test {
protected:
    static constexpr const char* ArchivePath = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    // The sprite classes the description names, built once for the suite as the program does.
    static void SetUpTestSuite() { test_support::GameClasses::build(); }
    static void TearDownTestSuite() { test_support::GameClasses::destroy(); }

    void SetUp() override {
        if (!std::filesystem::exists(ArchivePath))
            GTEST_SKIP() << "the archive is not built";
        releaseArchive();
        lang::ResourceFile::addResourceFile(ArchivePath);
        loadingForced = window::ImageBase::loadingForced.load();
        store = std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
        settings = new sprite::User();
        settings->open(loadText("REGISTRYNAME"));
    }

    void TearDown() override {
        lang::safeRelease(canvas);
        lang::safeRelease(settings);
        store.reset();
        releaseArchive();
        // Every canvas clears the image layer's flag; the tests that follow get it back.
        window::ImageBase::loadingForced = loadingForced;
    }

    // A new canvas, initialised and loaded as the frame and its loader thread do (the binding
    // and state 7 included); fresh, when given, is the canvas to load (the fixture takes it).
    RecordingCanvas* load(RecordingCanvas* fresh = nullptr) {
        lang::safeRelease(canvas);
        canvas = fresh != nullptr ? fresh : new RecordingCanvas();
        canvas->getBoundsRef() = util::Rectangle(0, 0, 800, 600);
        canvas->init(lang::String("test"), settings, lang::String("+datfile"), -1);
        EXPECT_TRUE(canvas->beforeLoad());
        EXPECT_TRUE(canvas->load());
        return canvas;
    }

    static void releaseArchive() {
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
    }

    // The stored profile that the next load opens ("LASTPROFILE").
    void chooseProfile(const char* name) {
        settings->setString(lang::String("LASTPROFILE"), lang::String(name));
    }

    // A game table as the game start leaves it: console and plain pop-up menu up, state 11.
    void toTable() {
        canvas->hideAllDialogs();
        canvas->showPlayTable();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
    }

    // The state of a pop-up menu's "bmenu" button.
    int menuButtonState(sprite::DialogSprite* menu) {
        auto* button = dynamic_cast<sprite::ButtonMixin*>(menu->getSprite("bmenu"));
        return button ? button->getState() : -1;
    }
    void setMenuButton(sprite::DialogSprite* menu, int state) {
        dynamic_cast<sprite::ButtonMixin*>(menu->getSprite("bmenu"))->setState(state);
    }

    sprite::SpriteBase* named(const char* name) { return canvas->getSprite(name); }
    int spriteCount() { return canvas->sprites->size(); }
    bool visible(const char* name) {
        sprite::SpriteBase* sprite = named(name);
        return sprite != nullptr && sprite->isVisible();
    }

    test_support::TempFolder folder{"fennimoor-canvas"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    sprite::User* settings = nullptr;
    RecordingCanvas* canvas = nullptr;
    unsigned char loadingForced = 1;
};


// The canvas loaded with the profile "Ann" open, its records of the load forgotten.
class LoadedCanvas : public FennimoorCanvasFixture {
protected:
    void SetUp() override {
        FennimoorCanvasFixture::SetUp();
        if (IsSkipped())
            return;
        chooseProfile("Ann");
        load(freshCanvas());
        canvas->forget();
    }

    // The canvas to load, when a fixture needs one of its own (the fixture takes it).
    virtual RecordingCanvas* freshCanvas() { return nullptr; }
};
