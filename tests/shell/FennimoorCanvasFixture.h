// A canvas loaded headless from the built archive's own description, over a settings store of
// its own in a fresh folder, as the loader thread loads it at start-up. Tests are skipped when the
// archive is not built.
#pragma once

#include "game/dialogs/TableDialogGlobals.h"
#include "game/shell/FennimoorCanvas.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry_testing.h"
#include "sprite/DialogSprite.h"
#include "sprite/LayerGlobals.h"
#include "sprite/User.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class FennimoorCanvasFixture : public ::testing::Test {
protected:
    static constexpr const char* ArchivePath = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    // The sprite classes the description names, built once for the suite as the program does.
    static void SetUpTestSuite() {
        globals = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*globals);
        placeTableDialogGlobals(*globals);
        globals->buildAll();
    }
    static void TearDownTestSuite() {
        globals->destroyAll();
        delete globals;
        globals = nullptr;
    }

    void SetUp() override {
        if (!std::filesystem::exists(ArchivePath))
            GTEST_SKIP() << "the archive is not built";
        releaseArchive();
        lang::ResourceFile::addResourceFile(ArchivePath);
        store = std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
        settings = new sprite::User();
        settings->open(loadText("REGISTRYNAME"));
    }

    void TearDown() override {
        lang::safeRelease(canvas);
        lang::safeRelease(settings);
        store.reset();
        releaseArchive();
    }

    // A new canvas, initialised and loaded as the frame and its loader thread do (the binding
    // and state 7 included).
    FennimoorCanvas* load() {
        lang::safeRelease(canvas);
        canvas = new FennimoorCanvas();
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

    sprite::SpriteBase* named(const char* name) { return canvas->getSprite(name); }
    bool visible(const char* name) {
        sprite::SpriteBase* sprite = named(name);
        return sprite != nullptr && sprite->isVisible();
    }

    static lang::StartupTable* globals;
    test_support::TempFolder folder{"fennimoor-canvas"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    sprite::User* settings = nullptr;
    FennimoorCanvas* canvas = nullptr;
};

inline lang::StartupTable* FennimoorCanvasFixture::globals = nullptr;
