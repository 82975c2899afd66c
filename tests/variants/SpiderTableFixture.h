// Spider on a headless canvas over the built archive, started from the main menu as a player
// starts it: the canvas loads the program's own descriptions, and the test drives the game with
// the pointer events the window would send. One check serves every test: each card sprite's
// pile, index, face and place agree with the position.
#pragma once

#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/variants/Spider.h"
#include "game/variants/SpiderState.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/SpiderFixture.h"

#include <string>

class SpiderTableFixture : public ::testing::Test {
protected:
    static constexpr const char* Archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    static void SetUpTestSuite() {
        table = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table);
        placeGameUnitGlobals(*table);
        placeKlondikeGlobals(*table);
        placeSpiderGlobals(*table);
        table->buildAll();
    }
    static void TearDownTestSuite() {
        table->destroyAll();
        delete table;
        table = nullptr;
    }

    void SetUp() override {
        if (!std::filesystem::exists(Archive)) {
            GTEST_SKIP() << "the archive is not built";
        }
        if (store == nullptr) {
            store =
                std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
        }
        releaseArchive();
        lang::ResourceFile::addResourceFile(Archive);
        settings = new sprite::User();
        settings->open(loadText("REGISTRYNAME"));
        settings->setString(lang::String("LASTPROFILE"), lang::String("Ann"));
        canvas = new FennimoorCanvas();
        canvas->getBoundsRef() = util::Rectangle(0, 0, 800, 600);
        setCanvas(canvas);
        canvas->init(lang::String("canvas"), settings, lang::String("+datfile"), 0);
        ASSERT_TRUE(canvas->beforeLoad());
        ASSERT_TRUE(canvas->load());
        context = std::make_unique<CanvasContext>(canvas);
        canvas->hideAllDialogs();
        if (canvas->getChoosePlayerDialog() != nullptr) {
            canvas->getChoosePlayerDialog()->setVisible(false);
        }
        canvas->hideDimIfNoDialog();
        // The main menu, as a player meets it with a profile chosen.
        canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
        menu = static_cast<MainMenuDialog*>(canvas->getMainMenuDialog());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isInstanceOf("MainMenuDialog"));
        menu->setVisible(true);
    }

    void TearDown() override {
        context.reset();
        game = nullptr;
        if (canvas != nullptr) {
            setCanvas(nullptr);
            canvas->release();
            canvas = nullptr;
        }
        lang::safeRelease(settings);
        releaseArchive();
    }

    // The next run of the program: the canvas made anew over the same store file.
    void restart() {
        TearDown();
        SetUp();
    }

    static void releaseArchive() {
        if (lang::ResourceFile::getRoot() != nullptr) {
            lang::ResourceFile::getRoot()->release();
        }
    }

    // A game chosen on the main menu (a button's name or a challenge's), its lights run out.
    void choose(const lang::String& name) {
        menu->setButtonsEnabled(false);
        menu->getMarquee()->startShow(0);
        lang::String event(name);
        canvas->onNamedEvent(nullptr, &event);
        menu->getMarquee()->setStopped(true);
        frame();
        CardGame* running = canvas->getCurrentGame();
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(running->isInstanceOf("Spider"));
        game = static_cast<Spider*>(running);
    }
    void chooseSpider() { choose(lang::String("bStartGame_Spider")); }

    // The console's deal button under the instructions, and the deal run to its end.
    void dealFromInstructions(int seed) {
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
        game->setDeckSeed(seed);
        sendEvent("Start game");
        for (int i = 0; i < 900 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            frame();
        }
        settle();
        for (int i = 0; i < 30 && canvas->notifications.size() > 0; ++i) {
            frame();
        }
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }

    void sendEvent(const char* name) {
        lang::String event(name);
        canvas->onNamedEvent(nullptr, &event);
    }

    // The pop-up menu's main-menu button, and the frames until the menu's delayed arrival.
    void leaveForMenu() {
        sendEvent("bmainmenupopup");
        for (int i = 0; i < 30; ++i) {
            frame();
        }
    }

    void frame() {
        canvas->stepFrame();
        wait(40);
    }

    void wait(unsigned milliseconds) { clock.advanceMilliseconds(milliseconds); }

    void settle() {
        for (int i = 0; i < 300 && anyCardMoving(game); ++i) {
            frame();
        }
    }

    SpiderState* state() { return game != nullptr ? game->getSpiderState() : nullptr; }

    window::Event* event(int id, int x, int y, int count = 1) {
        auto* e = new window::Event(canvas, id, nullptr);
        e->x = x;
        e->y = y;
        e->when = GetTickCount();
        e->count = count;
        return e;
    }

    // A point on the card on pile `pile` at `index`: its top strip, which no later card hides.
    std::pair<int, int> cardPoint(int pile, int index) {
        sprite::RotateCardSprite* card = game->spriteAt(pile, index);
        EXPECT_NE(card, nullptr) << "no sprite on " << pile << " at " << index;
        if (card == nullptr) {
            return {-100, -100};
        }
        return {card->getX() + game->getCardWidth() / 2, card->getY() + 3};
    }

    // A point on a pile: on its top card, or in its rectangle when it is empty.
    std::pair<int, int> pilePoint(int pile) {
        int size = state()->getPileSize(pile);
        if (size > 0) {
            sprite::RotateCardSprite* card = game->spriteAt(pile, size - 1);
            if (card != nullptr) {
                return {card->getX() + game->getCardWidth() / 2,
                        card->getY() + game->getCardHeight() / 2};
            }
        }
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(game->getPileRect(pile, left, top, width, height));
        return {left + width / 2, top + height / 2};
    }

    void press(int x, int y, int count = 1, int modifiers = 0) {
        window::Event* down = event(window::Event::MOUSE_DOWN, x, y, count);
        down->modifiers = modifiers;
        game->mousePressed(down);
        down->release();
    }

    void release(int x, int y) {
        window::Event* up = event(window::Event::MOUSE_UP, x, y);
        game->mouseReleased(up);
        up->release();
    }

    // A press and a quick release on the spot.
    void click(int x, int y, int count = 1) {
        press(x, y, count);
        wait(50);
        release(x, y);
        settle();
    }

    // A press on a card, a drag and a release on the point, as the pointer does it.
    void drag(int pile, int index, int toX, int toY) {
        std::pair<int, int> from = cardPoint(pile, index);
        press(from.first, from.second);
        wait(300);
        window::Event* move = event(window::Event::MOUSE_MOVE, toX, toY);
        game->mouseMoved(move);
        move->release();
        release(toX, toY);
        settle();
    }

    // Each card of the position has one sprite on its pile and index, showing its face or back
    // as the position does, at the place the layout gives that pile and index.
    ::testing::AssertionResult spritesAgree() {
        SpiderState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < game->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = game->getCardSprite(i);
            if (card->pile < 0) {
                continue;
            }
            if (card->pile > SpiderState::COMPLETED || card->index < 0 ||
                card->index >= position->getPileSize(card->pile)) {
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " past its pile\n"
                                                     << spider_fixture::text(*position);
            }
            if (!seen.insert({card->pile, card->index}).second) {
                return ::testing::AssertionFailure()
                       << "two sprites on " << card->pile << "/" << card->index;
            }
            int shown = position->getShownValue(card->pile, card->index);
            bool turning =
                card->isFlipping() && card->getFlipStep() <= sprite::RotateCardSprite::TurnFaceStep;
            int row = turning ? card->getPendingRow() : card->getRow();
            int column = turning ? card->getPendingColumn() : card->getColumn();
            bool back = column == 0;
            if ((shown < 0) != back ||
                (shown >= 0 && (row != shown / 13 || column != shown % 13 + 1))) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index
                       << " shows row " << row << " column " << column << " for " << shown;
            }
            int x = 0;
            int y = 0;
            game->placeOf(card->pile, card->index, x, y);
            if (card->getX() != x || card->getY() != y || !card->isVisible()) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index << " at "
                       << card->getX() << "," << card->getY() << ", its place is " << x << "," << y;
            }
        }
        int cards = 0;
        for (int pile = SpiderState::STOCK; pile <= SpiderState::COMPLETED; ++pile) {
            cards += position->getPileSize(pile);
        }
        if (static_cast<int>(seen.size()) != cards) {
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites placed for " << cards << " cards";
        }
        return ::testing::AssertionSuccess();
    }

    static lang::StartupTable* table;
    test_support::TempFolder folder{"spider-table"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    std::unique_ptr<CanvasContext> context;
    sprite::User* settings = nullptr;
    FennimoorCanvas* canvas = nullptr;
    MainMenuDialog* menu = nullptr;
    Spider* game = nullptr;
    kernel_testing::FakeClock clock{1000};
};

inline lang::StartupTable* SpiderTableFixture::table = nullptr;
