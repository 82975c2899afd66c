// TriPeaks on a headless canvas over the built archive, started from the main menu as a player
// starts it: the canvas loads the program's own descriptions, "tripeaksgame" becomes the running
// game, and the test drives it with the pointer events the window would send. One check serves
// every test: each card sprite's pile, index, face and place agree with the position.
#pragma once

#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/variants/TriPeaks.h"
#include "game/variants/TriPeaksState.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/TriPeaksFixture.h"

class TriPeaksTableFixture : public ::testing::Test {
protected:
    static constexpr const char* Archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    static void SetUpTestSuite() {
        table = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table);
        placeGameUnitGlobals(*table);
        placeTriPeaksGlobals(*table);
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
        store = std::make_unique<registry_testing::StoreRedirect>(folder.file("registry.sqlite"));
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
        backToMenu();
    }

    void TearDown() override {
        context.reset();
        if (canvas != nullptr) {
            setCanvas(nullptr);
            canvas->release();
            canvas = nullptr;
        }
        lang::safeRelease(settings);
        releaseArchive();
        store.reset();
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

    void backToMenu() {
        canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
        if (canvas->getChoosePlayerDialog() != nullptr) {
            canvas->getChoosePlayerDialog()->setVisible(false);
        }
        if (canvas->getCurrentGame() != nullptr) {
            canvas->getCurrentGame()->setVisible(false);
        }
        menu = static_cast<MainMenuDialog*>(canvas->getMainMenuDialog());
        ASSERT_NE(menu, nullptr);
        menu->setVisible(true);
    }

    // A game chosen on the main menu (a button's name or a challenge name), its lights run out.
    void choose(const char* name) {
        menu->setButtonsEnabled(false);
        menu->getMarquee()->startShow(0);
        sendEvent(name);
        menu->getMarquee()->setStopped(true);
        frame();
        sprite::SpriteBase* running = canvas->getCurrentGame();
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(running->isInstanceOf("TriPeaks"));
        game = static_cast<TriPeaks*>(running);
    }

    // The console's deal button under the instructions, and the deal run to its end with the
    // first stock card turned.
    void dealFromInstructions(int seed) {
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
        game->setDeckSeed(seed);
        sendEvent("Start game");
        for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            frame();
        }
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        for (int i = 0; i < 40 && (canvas->notifications.size() > 0 || anyCardMoving(game)); ++i) {
            frame();
        }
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
        clock.advanceMilliseconds(40);
    }

    // Frames until the notifications are spent and no card moves.
    void settle() {
        for (int i = 0; i < 60 && (canvas->notifications.size() > 0 || anyCardMoving(game)); ++i) {
            frame();
        }
    }

    TriPeaksState* state() { return game->getTriPeaksState(); }

    void press(int x, int y) {
        auto* down = new window::Event(canvas, window::Event::MOUSE_DOWN, nullptr);
        down->x = x;
        down->y = y;
        down->when = GetTickCount();
        down->count = 1;
        game->mousePressed(down);
        down->release();
    }

    void click(int x, int y) {
        press(x, y);
        clock.advanceMilliseconds(50);
        auto* up = new window::Event(canvas, window::Event::MOUSE_UP, nullptr);
        up->x = x;
        up->y = y;
        up->when = GetTickCount();
        up->count = 1;
        game->mouseReleased(up);
        up->release();
        settle();
    }

    // A click on the card of a place (its visible top strip) or on the stock.
    void clickPile(int pile) {
        int x = 0;
        int y = 0;
        game->placeOf(pile, std::max(0, state()->getPileSize(pile) - 1), x, y);
        click(x + game->getCardWidth() / 2, y + 5);
    }

    // Each card of the position has one sprite on its pile and index, showing its face or back
    // as the position does, at the place the layout gives that pile and index.
    ::testing::AssertionResult spritesAgree() {
        TriPeaksState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < game->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = game->getCardSprite(i);
            if (card->pile < 0) {
                if (card->isVisible()) {
                    return ::testing::AssertionFailure()
                           << "sprite " << i << " shown off the piles";
                }
                continue;
            }
            if (card->pile > TriPeaksState::LAST_PLACE || card->index < 0 ||
                card->index >= position->getPileSize(card->pile)) {
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " past its pile\n"
                                                     << tripeaks_fixture::text(*position);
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
            if ((shown < 0) != (column == 0) ||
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
        for (int pile = TriPeaksState::STOCK; pile <= TriPeaksState::LAST_PLACE; ++pile) {
            cards += position->getPileSize(pile);
        }
        if (static_cast<int>(seen.size()) != cards) {
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites placed for " << cards << " cards";
        }
        return ::testing::AssertionSuccess();
    }

    std::string valueName(const char* suffix) {
        return std::string(loadText("IDS_TRIPEAKS_REG").getBytes()) + suffix;
    }

    static lang::StartupTable* table;
    test_support::TempFolder folder{"tripeaks-table"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    std::unique_ptr<CanvasContext> context;
    sprite::User* settings = nullptr;
    FennimoorCanvas* canvas = nullptr;
    MainMenuDialog* menu = nullptr;
    TriPeaks* game = nullptr;
    kernel_testing::FakeClock clock{1000};
};

inline lang::StartupTable* TriPeaksTableFixture::table = nullptr;
