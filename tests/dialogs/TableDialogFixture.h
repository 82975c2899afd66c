// The table's dialogs loaded one at a time from the built archive's own nested descriptions,
// headless, over a settings store in a fresh folder, with an unloaded canvas installed for the
// dialogs to read. Tests are skipped when the archive is not built.
#pragma once

#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameUnitGlobals.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "tests/shell/GameClasses.h"
#include "lang/loadText.h"
#include "platform/registry/registry_testing.h"
#include "sprite/DataLoader.h"
#include "sprite/DialogSprite.h"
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

// A canvas whose fields the tests set directly.
class TableCanvas : public FennimoorCanvas {
public:
    void putState(int s) { state = s; }
    void putCurrentGame(CardGame* game) { currentGame = game; }
    // The canvas keeps a reference of its own.
    void putProfileStore(sprite::User* store) {
        store->addRef();
        lang::safeRelease(profileStore);
        profileStore = store;
    }
};

class TableDialogFixture : public ::testing::Test {
protected:
    static constexpr const char* ArchivePath = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    static void SetUpTestSuite() { test_support::GameClasses::build(); }
    static void TearDownTestSuite() { test_support::GameClasses::destroy(); }

    void SetUp() override {
        if (!std::filesystem::exists(ArchivePath))
            GTEST_SKIP() << "the archive is not built";
        releaseArchive();
        lang::ResourceFile::addResourceFile(ArchivePath);
        store = std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
        settings = new sprite::User();
        settings->open(loadText("REGISTRYNAME"));
        profile = new sprite::User();
        profile->open(loadText("REGISTRYNAME") + "\\ANN");
        canvas = new TableCanvas();
        setCanvas(canvas);
    }

    void TearDown() override {
        if (canvas != nullptr)
            canvas->putCurrentGame(nullptr);
        setCanvas(nullptr);
        lang::safeRelease(dialog);
        lang::safeRelease(canvas);
        lang::safeRelease(profile);
        lang::safeRelease(settings);
        store.reset();
        releaseArchive();
    }

    // The dialog an entry "<className>:<nested> <numbers>" of a one-line description makes, as
    // the loader makes it from "datfile"; nested is "+item" or a file in the test's folder.
    template <class T>
    T* load(const std::string& className, const std::string& nested, const std::string& numbers) {
        std::string path = folder.file("entry.txt");
        {
            std::ofstream out(path, std::ios::binary);
            out << "<sprites>\r\n dlg " << className << ":" << nested << " " << numbers
                << "\r\n<end>\r\n";
        }
        // The loader's name is the folder it reads files on disk from.
        auto* loader =
            new sprite::DataLoader(lang::String(folder.path().c_str()), nullptr, nullptr);
        EXPECT_TRUE(loader->loadDescription(lang::String("entry.txt")));
        lang::safeRelease(dialog);
        if (loader->sprites->size() == 1) {
            dialog = static_cast<sprite::DialogSprite*>(loader->sprites->elementAt(0));
            dialog->addRef();
        }
        loader->release();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog == nullptr || dialog->isInstanceOf(className.c_str()));
        return static_cast<T*>(dialog);
    }

    static void releaseArchive() {
        if (lang::ResourceFile::getRoot() != nullptr)
            lang::ResourceFile::getRoot()->release();
    }

    // A child's point in canvas coordinates, offset from its top-left corner.
    void pointOn(const char* child, int dx, int dy, int* x, int* y) {
        sprite::SpriteBase* sprite = dialog->getSprite(child);
        ASSERT_NE(sprite, nullptr) << child;
        *x = dialog->getX() + sprite->getX() + dx;
        *y = dialog->getY() + sprite->getY() + dy;
    }

    // A mouse event at (x, y) in canvas coordinates.
    window::Event* mouse(int id, int x, int y) {
        auto* event = new window::Event(dialog, id, nullptr);
        event->x = x;
        event->y = y;
        return event;
    }
    int press(int x, int y) { return send(window::Event::MOUSE_DOWN, x, y); }
    int send(int id, int x, int y) {
        window::Event* event = mouse(id, x, y);
        int answer = 0;
        if (id == window::Event::MOUSE_DOWN)
            answer = dialog->mousePressed(event);
        else if (id == window::Event::MOUSE_UP)
            answer = dialog->mouseReleased(event);
        else
            answer = dialog->mouseMoved(event) ? 1 : 0;
        event->release();
        return answer;
    }
    // Runs the dialog's tick n times.
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            dialog->tick(++frame, nullptr, nullptr);
    }

    // The names of the canvas's pending notifications, in the order they were posted.
    std::vector<std::string> pending() {
        std::vector<std::string> names;
        for (int i = 0; i < canvas->notifications.size(); ++i)
            names.push_back(
                static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(i))
                    ->name.getBytes());
        return names;
    }

    test_support::TempFolder folder{"fennimoor-dialogs"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    sprite::User* settings = nullptr;
    sprite::User* profile = nullptr;
    TableCanvas* canvas = nullptr;
    sprite::DialogSprite* dialog = nullptr;
    int frame = 0;
};

