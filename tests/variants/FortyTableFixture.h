// Forty Thieves on a headless canvas over the built archive: the canvas loads the program's own
// description, "fortygame" becomes the running game, and the test drives it with the pointer
// events the window would send. One check serves every test: each card sprite's pile, index,
// face and place agree with the position.
#pragma once

#include "game/variants/Forty.h"
#include "game/variants/FortyState.h"
#include "tests/variants/FortyFixture.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <set>
#include <string>
#include <utility>

class FortyTableFixture : public ::testing::Test {
protected:
    static constexpr const char* Archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    // Every dialog with its own class, as the program places them.
    static void SetUpTestSuite() {
        table = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table);
        placeGameUnitGlobals(*table);
        placeKlondikeGlobals(*table);
        placeFortyGlobals(*table);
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
        canvas->setCurrentId(8);
        canvas->setChallengeMode(0);
        canvas->setGameName(8);
        game = static_cast<Forty*>(canvas->setRunningGame("fortygame"));
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->isInstanceOf("Forty"));
        canvas->hideAllDialogs();
        if (canvas->getChoosePlayerDialog() != nullptr) {
            canvas->getChoosePlayerDialog()->setVisible(false);
        }
        canvas->hideDimIfNoDialog();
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

    static void releaseArchive() {
        if (lang::ResourceFile::getRoot() != nullptr) {
            lang::ResourceFile::getRoot()->release();
        }
    }

    // A new game of the seed, dealt as the game start deals it, and its deal run to the end.
    void deal(int seed) {
        game->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        runDeal();
    }

    void runDeal() {
        for (int i = 0; i < 900 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            frame();
        }
        settle();
        for (int i = 0; i < 30 && canvas->notifications.size() > 0; ++i) {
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

    FortyState* state() { return game->getFortyState(); }

    // Puts a position on the table as if it had been played to.
    void setPosition(const std::string& text) {
        FortyState* position = state();
        ASSERT_NE(position, nullptr);
        std::string error;
        ASSERT_TRUE(PositionText::parse(text, *position, position->getFormat(), &error)) << error;
        position->clearUndoList();
        position->findMoves();
        game->syncCardsToState();
    }

    window::Event* event(int id, int x, int y, int count = 1) {
        auto* e = new window::Event(canvas, id, nullptr);
        e->x = x;
        e->y = y;
        e->when = GetTickCount();
        e->count = count;
        return e;
    }

    // A point on the card on pile `pile` at `index`, where it shows above the next card.
    std::pair<int, int> cardPoint(int pile, int index) {
        sprite::RotateCardSprite* card = game->spriteAt(pile, index);
        EXPECT_NE(card, nullptr) << "no sprite on " << pile << " at " << index;
        if (card == nullptr) {
            return {-100, -100};
        }
        return {card->getX() + game->getCardWidth() / 2, card->getY() + 4};
    }

    // The middle of a pile's rectangle.
    std::pair<int, int> pilePoint(int pile) {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(game->getPileRect(pile, left, top, width, height));
        return {left + width / 2, top + height / 2};
    }

    void press(int x, int y, int count = 1) {
        window::Event* down = event(window::Event::MOUSE_DOWN, x, y, count);
        game->mousePressed(down);
        down->release();
    }

    void release(int x, int y, int count = 1) {
        window::Event* up = event(window::Event::MOUSE_UP, x, y, count);
        game->mouseReleased(up);
        up->release();
    }

    // A press on a card, a drag and a release on the point, as the pointer does it.
    void drag(int pile, int index, std::pair<int, int> to) {
        std::pair<int, int> from = cardPoint(pile, index);
        press(from.first, from.second);
        wait(300);
        window::Event* move = event(window::Event::MOUSE_MOVE, to.first, to.second);
        game->mouseMoved(move);
        move->release();
        release(to.first, to.second);
        settle();
    }

    void click(std::pair<int, int> at, int count = 1) {
        press(at.first, at.second, count);
        wait(50);
        release(at.first, at.second, count);
        settle();
    }

    ::testing::AssertionResult spritesAgree() {
        FortyState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < game->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = game->getCardSprite(i);
            if (card->pile < 0) {
                continue;
            }
            if (card->pile >= FortyState::PILE_COUNT || card->index < 0 ||
                card->index >= position->getPileSize(card->pile)) {
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " past its pile\n"
                                                     << forty_fixture::text(*position);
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
        for (int pile = 0; pile < FortyState::PILE_COUNT; ++pile) {
            cards += position->getPileSize(pile);
        }
        if (static_cast<int>(seen.size()) != cards) {
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites placed for " << cards << " cards";
        }
        return ::testing::AssertionSuccess();
    }

    static lang::StartupTable* table;
    test_support::TempFolder folder{"forty-table"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    std::unique_ptr<CanvasContext> context;
    sprite::User* settings = nullptr;
    FennimoorCanvas* canvas = nullptr;
    Forty* game = nullptr;
    kernel_testing::FakeClock clock{1000};
};

inline lang::StartupTable* FortyTableFixture::table = nullptr;
