// Klondike on a headless canvas over the built archive: the canvas loads the program's own
// description, "klondikegame" becomes the running game, and the test drives it with the pointer
// events the window would send. The canvas answers the rules' questions as the game context.
// One check serves every test: each card sprite's pile, index, face and place agree with the
// position.
#pragma once

#include "game/shell/DealerSprite.h"
#include "game/shell/FennimoorCanvas.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameUnitGlobals.h"
#include "game/variants/Klondike.h"
#include "game/variants/KlondikeState.h"
#include "lang/ResourceFile.h"
#include "lang/Startup.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/registry/registry_testing.h"
#include "sprite/LayerGlobals.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/User.h"
#include "tests/support/TempFolder.h"
#include "tests/variants/KlondikeFixture.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>

// A card sprite still on its way (a turn-over ends on the frame clock, painted or not).
inline bool isCardMoving(sprite::RotateCardSprite* card) {
    return card->getMoveFrames() > 0 || card->getScaleFrames() > 0 ||
           card->getRotationFrames() != 0 || card->isFlipping();
}

inline bool anyCardMoving(CardGame* game) {
    for (int i = 0; game != nullptr && i < game->getCardSpriteCount(); ++i) {
        if (isCardMoving(game->getCardSprite(i))) {
            return true;
        }
    }
    return false;
}

// The running canvas as the rules see it.
class CanvasContext : public GameContext {
public:
    explicit CanvasContext(FennimoorCanvas* canvas) : m_canvas(canvas) { install(this); }
    ~CanvasContext() override { install(nullptr); }
    CanvasContext(const CanvasContext&) = delete;
    CanvasContext& operator=(const CanvasContext&) = delete;

    int getCurrentId() const override { return m_canvas->getCurrentId(); }
    bool isChallengeMode() const override { return m_canvas->getChallengeMode() == 1; }
    int getConfiguredReshuffles() const override { return m_canvas->getConfiguredReshuffles(); }
    int getRemainingReshuffles() const override { return m_canvas->getRemainingReshuffles(); }
    bool isGameWon() const override { return m_canvas->isGameWon(); }
    bool isGameLost() const override { return m_canvas->isGameLost(); }
    bool isGameInProgress() const override { return m_canvas->isGameInProgress(); }
    bool isDebugMode() const override { return false; }
    bool areCardsMoving() const override { return anyCardMoving(m_canvas->getCurrentGame()); }
    void notifyIn(int delay, const lang::String& name, int flags) override {
        m_canvas->notifyIn(delay, name, flags, nullptr, nullptr);
    }
    void setGameWon(bool won) override { m_canvas->setGameWon(won); }
    void setGameLost(bool lost) override { m_canvas->setGameLost(lost); }

private:
    FennimoorCanvas* m_canvas;
};

// Puts a position on the table as if it had been played to.
inline void setPosition(Klondike* game, const char* text) {
    KlondikeState* position = game->getKlondikeState();
    std::string error;
    ASSERT_TRUE(PositionText::parse(text, *position, position->getFormat(), &error)) << error;
    position->clearUndoList();
    position->buildMoveTable();
    game->rebuildCardSprites();
}

class KlondikeTableFixture : public ::testing::Test {
protected:
    static constexpr const char* Archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";

    static void SetUpTestSuite() {
        table = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table);
        placeDealerGlobals(*table);
        placeKlondikeGlobals(*table);
        table->buildAll();
    }
    // Every dialog with its own class, as the program places them, so the main menu has its
    // lights: for tests that start from the menu as a player does.
    static void SetUpProgramTestSuite() {
        table = new lang::StartupTable();
        sprite::placeAllLayerGlobals(*table);
        placeGameUnitGlobals(*table);
        placeKlondikeGlobals(*table);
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
        canvas->setCurrentId(0);
        canvas->setChallengeMode(0);
        canvas->setGameName(0);
        game = static_cast<Klondike*>(canvas->setRunningGame("klondikegame"));
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->isInstanceOf("Klondike"));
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
    void deal(int seed, bool hurry = false) {
        game->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
            if (hurry && i == 40) {
                game->hurryDeal();
            }
            frame();
        }
        settle();
        // The deal's closing notices ("Finished dealing cards" comes 10 frames after the last
        // card) land before the test goes on, as they do before a player can act.
        for (int i = 0; i < 30 && canvas->notifications.size() > 0; ++i) {
            frame();
        }
    }

    // One frame of the stage: notifications and every sprite's tick.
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

    KlondikeState* state() { return game->getKlondikeState(); }

    window::Event* event(int id, int x, int y, int count = 1) {
        auto* e = new window::Event(canvas, id, nullptr);
        e->x = x;
        e->y = y;
        e->when = GetTickCount();
        e->count = count;
        return e;
    }

    // The middle of the card on pile `pile` at `index`.
    std::pair<int, int> cardPoint(int pile, int index) {
        sprite::RotateCardSprite* card = game->spriteAt(pile, index);
        EXPECT_NE(card, nullptr) << "no sprite on " << pile << " at " << index;
        if (card == nullptr) {
            return {-100, -100};
        }
        return {card->getX() + game->getCardWidth() / 2, card->getY() + 5};
    }

    // A press on a card, a drag and a release on the point, as the pointer does it.
    void drag(int pile, int index, int toX, int toY) {
        std::pair<int, int> from = cardPoint(pile, index);
        press(from.first, from.second);
        wait(300);
        window::Event* move = event(window::Event::MOUSE_MOVE, toX, toY);
        game->mouseMoved(move);
        move->release();
        window::Event* up = event(window::Event::MOUSE_UP, toX, toY);
        game->mouseReleased(up);
        up->release();
        settle();
    }

    void press(int x, int y, int count = 1) {
        window::Event* down = event(window::Event::MOUSE_DOWN, x, y, count);
        game->mousePressed(down);
        down->release();
    }

    void click(int x, int y, int count = 1) {
        press(x, y, count);
        wait(50);
        window::Event* up = event(window::Event::MOUSE_UP, x, y, count);
        game->mouseReleased(up);
        up->release();
        settle();
    }

    // A point on a pile: inside its rectangle, or below a column's cards.
    std::pair<int, int> pilePoint(int pile) {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(game->getPileRect(pile, left, top, width, height));
        int below = state()->isTableau(pile) ? state()->getPileSize(pile) * 12 : 0;
        return {left + width / 2, top + height / 2 + below};
    }

    // Each card of the position has one sprite on its pile and index, showing its face or back
    // as the position does, at the place the layout gives that pile and index.
    ::testing::AssertionResult spritesAgree() {
        KlondikeState* position = state();
        if (position == nullptr) {
            return ::testing::AssertionFailure() << "no position";
        }
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < game->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = game->getCardSprite(i);
            if (card->pile < 0) {
                continue;
            }
            if (card->pile > position->m_lastPile ||
                card->index >= position->getPileSize(card->pile) || card->index < 0) {
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " past its pile\n"
                                                     << klondike_fixture::text(*position);
            }
            if (!seen.insert({card->pile, card->index}).second) {
                return ::testing::AssertionFailure()
                       << "two sprites on " << card->pile << "/" << card->index;
            }
            int shown = position->getShownValue(card->pile, card->index);
            // A turn under way ends on its pending side (headless, nothing paints it over).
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
            if (!card->isHeld() && (card->getX() != x || card->getY() != y || !card->isVisible())) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index << " at "
                       << card->getX() << "," << card->getY() << ", its place is " << x << "," << y;
            }
        }
        int cards = 0;
        for (int pile = position->m_firstPile; pile <= position->m_lastPile; ++pile) {
            cards += position->getPileSize(pile);
        }
        if (static_cast<int>(seen.size()) != cards) {
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites placed for " << cards << " cards";
        }
        return ::testing::AssertionSuccess();
    }

    static lang::StartupTable* table;
    test_support::TempFolder folder{"klondike-table"};
    std::unique_ptr<registry_testing::StoreRedirect> store;
    std::unique_ptr<CanvasContext> context;
    sprite::User* settings = nullptr;
    FennimoorCanvas* canvas = nullptr;
    Klondike* game = nullptr;
    kernel_testing::FakeClock clock{1000};
};

inline lang::StartupTable* KlondikeTableFixture::table = nullptr;
