// Addiction on the real canvas, headless: chosen on the main menu and dealt with its aces taken
// away, moves by click with their highlights, undo, the console's reshuffle keeping the cells in
// place, the no-hints challenge, and a game left for the menu and resumed, with the card sprites
// checked against the position after each.
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/variants/Addiction.h"
#include "game/variants/AddictionState.h"
#include "game/variants/LaBelleLucie.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <set>
#include <string>
#include <vector>

namespace {

// These tests play through the canvas and the Addiction table and then compare what is drawn with
// the AddictionState behind it. A typical test deals a fixed seed with dealSeed(), clicks cells,
// lets the animations finish, and checks card sprites, highlights and the aces set aside. The
// state is the reference: cellSpritesAgree() and shownHighlights() read the table and are held
// against it. Sprite places are compared exactly, so cards must have come to rest before a check.
typedef AddictionState A;

class AddictionTableTest : public KlondikeTableFixture {
protected:
    // Runs once for the whole suite and sets up the classes of the games involved before the first
    // table is made.
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placeLaBelleLucieGlobals,
                      placeAddictionGlobals});
    }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the canvas is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        canvas->setCurrentId(5);
        canvas->setGameName(5);
        runOnTable("addictiongame", "Addiction", addiction);
        // A fixed seed makes the reshuffle test repeatable, as dealSeed does for the deals.
        addiction->setRedealSeed(3);
    }

    A* position() { return addiction->getAddictionState(); }

    // Needed after whatever sets cards in motion: a sprite still on its way would fail the exact
    // comparison of coordinates.
    void settleAll() {
        framesWhileMoving(addiction, 300);
        framesWhileNotified(20);
    }

    // Serves both a deal and a reshuffle, since both end in STATE_PLAYING. The limit of 800 frames
    // keeps a deal that never finishes from hanging the run; the state is then still a different
    // one, which callers can assert.
    void runDeal() {
        for (int i = 0; i < 800 && canvas->getState() != FennimoorCanvas::STATE_PLAYING; ++i)
            frame();
        settleAll();
    }

    void dealSeed(int seed) {
        // The seed must be set before the canvas enters the deal that uses it.
        addiction->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        runDeal();
    }

    void clickCell(int cell) {
        int x = 0, y = 0;
        addiction->placeOf(cell, x, y);
        // placeOf gives the corner at which the card's sprite is placed, so the offset moves the
        // click into the card, which is 56 wide.
        clickPointer(addiction, {x + 20, y + 30});
        settleAll();
    }

    // Returned as a set, so it can be compared with the moveable cells whatever their order. A
    // cell without a highlight sprite counts as not lit.
    std::set<int> shownHighlights() {
        std::set<int> cells;
        for (int cell = 0; cell < A::CELL_COUNT; ++cell) {
            sprite::SpriteBase* highlight = addiction->getCellHighlight(cell);
            if (highlight != nullptr && highlight->isVisible())
                cells.insert(cell);
        }
        return cells;
    }

    // Each card has one sprite on its cell, showing its face at its place.
    ::testing::AssertionResult cellSpritesAgree() {
        A* state = position();
        std::set<int> seen;
        for (int i = 0; i < addiction->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = addiction->getCardSprite(i);
            // A negative pile marks a sprite that is on no cell, such as an ace set aside;
            // acesAtGather() checks those.
            if (card->pile < 0)
                continue;
            // The range is tested first, so isEmpty is not asked about a cell beyond the board.
            if (card->pile >= A::CELL_COUNT || state->isEmpty(card->pile))
                return ::testing::AssertionFailure() << "sprite " << i << " on empty cell "
                                                     << card->pile;
            if (!seen.insert(card->pile).second)
                return ::testing::AssertionFailure() << "two sprites on cell " << card->pile;
            int shown = state->cardAt(card->pile);
            // Sprite columns count from 1 and rows from 0. Card 14, the two of spades, must show
            // column 2, row 1.
            if (card->getColumn() != shown % 13 + 1 || card->getRow() != shown / 13)
                return ::testing::AssertionFailure() << "cell " << card->pile << " shows another card";
            int x = 0, y = 0;
            addiction->placeOf(card->pile, x, y);
            if (card->getX() != x || card->getY() != y || !card->isVisible())
                return ::testing::AssertionFailure() << "cell " << card->pile << " sprite at "
                                                     << card->getX() << "," << card->getY();
        }
        int cards = 0;
        for (int cell = 0; cell < A::CELL_COUNT; ++cell)
            cards += state->isEmpty(cell) ? 0 : 1;
        // The loop has shown that the sprites sit on different occupied cells, so equal totals
        // mean that no card lacks its sprite.
        if (static_cast<int>(seen.size()) != cards)
            return ::testing::AssertionFailure() << seen.size() << " sprites for " << cards;
        return ::testing::AssertionSuccess();
    }

    // Visible sprites off the cells: the aces, face up at the gather position.
    int acesAtGather() {
        int aces = 0;
        for (int i = 0; i < addiction->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = addiction->getCardSprite(i);
            // Hidden sprites off the board are skipped, so only aces the player can see are
            // counted.
            if (card->pile < 0 && card->isVisible()) {
                EXPECT_EQ(card->getColumn(), 1) << "an ace";
                EXPECT_EQ(card->getX(), addiction->getGatherX());
                EXPECT_EQ(card->getY(), addiction->getGatherY());
                ++aces;
            }
        }
        return aces;
    }

    // The card of the ace on top of those aside at the gather position, -1 without one.
    int topAceAside() {
        int pile = -1, index = -1;
        // Asks the table's own hit test what lies at the gather position. A pile of 0 or more
        // would be a card on the board, not an ace aside.
        if (!addiction->cardAtPoint(pile, index, addiction->getGatherX(), addiction->getGatherY()) ||
            pile >= 0)
            return -1;
        sprite::RotateCardSprite* card = addiction->getCardSprite(index);
        // Reverses the sprite numbering: row 3, column 1 gives 39, the ace of diamonds.
        return card->getRow() * 13 + card->getColumn() - 1;
    }

    // Set by SetUp through runOnTable; it stays null when the base fixture skips.
    Addiction* addiction = nullptr;
};

TEST_F(AddictionTableTest, DealTakesTheAcesAwayAndLightsTheMovableCards) {
    dealSeed(14);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(addiction->getCardWidth(), 56) << "the small cards";
    EXPECT_TRUE(cellSpritesAgree());
    EXPECT_EQ(acesAtGather(), 4) << "the four aces have left the board";
    std::set<int> movable(position()->getMoveableCells().begin(),
                          position()->getMoveableCells().end());
    // Without this, two empty sets would compare equal and the highlight check would prove
    // nothing.
    EXPECT_FALSE(movable.empty());
    EXPECT_EQ(shownHighlights(), movable);
}

TEST_F(AddictionTableTest, ClicksMoveCardsAndUndoTakesThemBack) {
    dealSeed(14);
    // The position right after the deal, kept as text to compare with once the moves are undone.
    std::string dealt;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell)
        dealt += std::to_string(position()->cardAt(cell)) + " ";
    int moves = 0;
    for (int step = 0; step < 6 && !position()->getMoveableCells().empty(); ++step) {
        int from = position()->getMoveableCells()[0];
        int card = position()->cardAt(from);
        // Card and target are read before the click, because afterwards the source cell is empty
        // and the answer would be another.
        int target = position()->targetFor(from);
        clickCell(from);
        ASSERT_EQ(position()->cardAt(target), card) << "step " << step;
        ASSERT_TRUE(position()->isEmpty(from));
        ASSERT_TRUE(cellSpritesAgree());
        std::set<int> movable(position()->getMoveableCells().begin(),
                              position()->getMoveableCells().end());
        EXPECT_EQ(shownHighlights(), movable);
        ++moves;
    }
    // The loop may stop early when no card can move, so this makes sure that at least one click
    // was tested.
    ASSERT_GT(moves, 0);
    EXPECT_EQ(position()->getUndoCount(), moves);
    // A click on a card that cannot move changes nothing.
    for (int cell = 0; cell < A::CELL_COUNT; ++cell) {
        // Looks for the first card without a target; one such click is enough, hence the break
        // below.
        if (!position()->isEmpty(cell) && position()->targetFor(cell) == A::NO_TARGET) {
            std::string before;
            for (int c = 0; c < A::CELL_COUNT; ++c)
                before += std::to_string(position()->cardAt(c)) + " ";
            clickCell(cell);
            std::string after;
            for (int c = 0; c < A::CELL_COUNT; ++c)
                after += std::to_string(position()->cardAt(c)) + " ";
            EXPECT_EQ(after, before);
            break;
        }
    }
    // The test runs no frames after these undos, so undo itself has to leave the sprites in their
    // final places.
    for (int i = 0; i < moves; ++i)
        addiction->undo();
    std::string undone;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell)
        undone += std::to_string(position()->cardAt(cell)) + " ";
    EXPECT_EQ(undone, dealt);
    EXPECT_TRUE(cellSpritesAgree());
    EXPECT_EQ(acesAtGather(), 4) << "the aces stay in sight after an undo";
}

// The aces aside keep the order in which they left the board through an undo, so the one on top
// does not change its suit.
TEST_F(AddictionTableTest, AnUndoKeepsTheAcesAsideInTheOrderTheyLeft) {
    dealSeed(14);
    // A copy, so the order right after the deal is still at hand after the move and the undo.
    const std::vector<int> left = position()->getRemovedAces();
    ASSERT_EQ(left.size(), 4u);
    // 39 is the highest ace. If it had left last, aces put back in suit order would also show it
    // on top, and the test could not tell the two orders apart.
    ASSERT_NE(left.back(), 39) << "pick a seed whose last ace to leave is not the diamonds'";
    EXPECT_EQ(topAceAside(), left.back());
    ASSERT_FALSE(position()->getMoveableCells().empty());
    clickCell(position()->getMoveableCells()[0]);
    addiction->undo();
    settleAll();
    EXPECT_EQ(topAceAside(), left.back());
}

TEST_F(AddictionTableTest, ReshuffleKeepsCellsInPlaceAndTheirSprites) {
    dealSeed(14);
    canvas->setRemainingReshuffles(2);
    // Play the first moves the rules allow, so some rows may start a run.
    for (int step = 0; step < 20 && !position()->getMoveableCells().empty(); ++step)
        position()->tryMoveCard(position()->getMoveableCells()[0], true);
    addiction->syncCardSprites();
    // The cells are marked on a clone, so the game on the table enters the reshuffle without marks
    // made by the test.
    A* probe = static_cast<A*>(position()->clone());
    probe->markInPlace();
    // Pairs each cell that should stay with the sprite object on it. Comparing pointers later
    // shows that the very same sprite stayed, not just one with an equal face.
    std::vector<std::pair<int, sprite::RotateCardSprite*>> kept;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell)
        if (probe->isInPlace(cell))
            kept.push_back({cell, addiction->spriteAt(cell)});
    probe->release();

    // Uses up one of the two reshuffles set above and starts an animated redeal, so the state is
    // checked before runDeal plays it out.
    canvas->shuffleCardsInPlayArea();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_REDEAL);
    runDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(canvas->getRemainingReshuffles(), 1);
    EXPECT_TRUE(cellSpritesAgree());
    for (const auto& entry : kept)
        EXPECT_EQ(addiction->spriteAt(entry.first), entry.second) << "cell " << entry.first;
    int gaps = 0;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell)
        gaps += position()->isEmpty(cell) ? 1 : 0;
    EXPECT_EQ(gaps, 4);
}

TEST_F(AddictionTableTest, NoHintsChallengeShowsNoHighlight) {
    // SetUp has already opened the table as the ordinary game, so the id and the challenge mode
    // are changed before the deal.
    canvas->setCurrentId(Addiction::NO_HINTS_ID);
    canvas->setChallengeMode(1);
    addiction->resumeGame();
    dealSeed(14);
    // Cards can move here, so the empty set of highlights below means that they are held back, not
    // that there is nothing to light.
    ASSERT_FALSE(position()->getMoveableCells().empty());
    EXPECT_TRUE(shownHighlights().empty());
    int from = position()->getMoveableCells()[0];
    clickCell(from);
    EXPECT_TRUE(position()->isEmpty(from)) << "moves work as usual";
    EXPECT_TRUE(shownHighlights().empty());
}

TEST_F(AddictionTableTest, ChosenOnTheMenuDealtPlayedLeftAndResumed) {
    // SetUp has already put the table on screen, so the test first goes back to the menu by hand.
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    addiction->setVisible(false);
    auto* menu = static_cast<MainMenuDialog*>(canvas->getMainMenuDialog());
    ASSERT_NE(menu, nullptr);
    // Used twice with the same steps: the first choice leads to the instructions and a new deal,
    // the second must pick up the game that was left.
    auto choose = [&]() {
        menu->setVisible(true);
        menu->setButtonsEnabled(false);
        menu->getMarquee()->startShow(0);
        lang::String name("bStartGame_Addiction");
        canvas->onNamedEvent(nullptr, &name);
        menu->getMarquee()->setStopped(true);
        frame();
    };
    choose();
    ASSERT_EQ(canvas->getCurrentGame(), addiction);
    EXPECT_EQ(canvas->getCurrentId(), 5);
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    // Set after the game is chosen and before the start event below, which begins the deal.
    addiction->setDeckSeed(14);
    lang::String deal("Start game");
    canvas->onNamedEvent(nullptr, &deal);
    runDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_FALSE(position()->getMoveableCells().empty());
    // One move sets the position and the undo count apart from a fresh deal of the same seed, so a
    // new deal could not pass for a resumed game.
    clickCell(position()->getMoveableCells()[0]);
    ASSERT_EQ(position()->getUndoCount(), 1);
    std::string left;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell)
        left += std::to_string(position()->cardAt(cell)) + " ";

    lang::String leave("bmainmenupopup");
    canvas->onNamedEvent(nullptr, &leave);
    for (int i = 0; i < 30; ++i)
        frame();
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    addiction->setVisible(false);
    choose();
    // No runDeal comes between the choice and this check, so the game must be back in play at
    // once.
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING) << "resumed without a deal";
    std::string resumed;
    for (int cell = 0; cell < A::CELL_COUNT; ++cell)
        resumed += std::to_string(position()->cardAt(cell)) + " ";
    EXPECT_EQ(resumed, left);
    EXPECT_EQ(position()->getUndoCount(), 1);
    EXPECT_TRUE(cellSpritesAgree());
    EXPECT_EQ(acesAtGather(), 4);
}

} // namespace
