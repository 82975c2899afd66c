// La Belle Lucie on the real canvas, headless: chosen on the main menu and dealt, moves by drag,
// by click and by double click, a refused drop, undo, the console's reshuffle, and a game left
// for the menu and resumed, with the card sprites checked against the position after each.
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "game/variants/LaBelleLucie.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/LaBelleLucieFixture.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

// Plays the game through the canvas: pointer events, named events and frames go in, and the
// position, canvas state and sprites are checked afterwards. The fixture puts the game on the
// table with a fixed redeal seed, and its helpers turn piles into screen points and run frames
// until the cards rest. Those frames are needed before a check, because a move is animated. Where
// the rules are in question, the outcome is compared with a second LaBelleLucieState that makes
// the same moves without a table.
typedef LaBelleLucieState S;

class LaBelleLucieTableTest : public KlondikeTableFixture {
protected:
    // googletest calls this once before the first test of the suite, so the tests share the
    // classes built here.
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placeLaBelleLucieGlobals});
    }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be looked for here before the canvas is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        canvas->setCurrentId(1);
        canvas->setGameName(1);
        // Fills in lucie, which is null until then; the redeal seed can only be set afterwards.
        runOnTable("labelleluciegame", "LaBelleLucie", lucie);
        lucie->setRedealSeed(5);
    }

    // Asked of the game anew on each call instead of being kept, so a test always looks at the
    // position the game holds now.
    S* position() { return lucie->getLaBelleLucieState(); }

    void settleAll() { framesWhileMoving(lucie, 300); }

    // Frames until the deal (or redeal) is over and its closing notices have landed.
    void runDeal() {
        // The bound of 800 frames keeps a stuck deal from hanging the run. Reaching it reports
        // nothing, so callers that rely on the deal check for STATE_PLAYING themselves.
        for (int i = 0; i < 800 && canvas->getState() != FennimoorCanvas::STATE_PLAYING; ++i)
            frame();
        settleAll();
        framesWhileNotified(30);
    }

    // The seed must be set before the canvas enters the dealing state for this deal to use it.
    void dealSeed(int seed) {
        lucie->setDeckSeed(seed);
        canvas->enterGame(FennimoorCanvas::STATE_DEALING);
        runDeal();
    }

    // Needs a pile with a card on it, as an empty one would give index -1. Callers with a possibly
    // empty target use rectMiddle instead.
    std::pair<int, int> topCardPoint(int pile) {
        return spritePoint(lucie, pile, position()->getPileSize(pile) - 1, 50);
    }

    std::pair<int, int> rectMiddle(int pile) { return pileMiddle(lucie, pile); }

    void pressOn(int x, int y, int count = 1) {
        pointerEvent(lucie, window::Event::MOUSE_DOWN, x, y, count);
    }

    void releaseOn(int x, int y, int count = 1) {
        pointerEvent(lucie, window::Event::MOUSE_UP, x, y, count);
    }

    // The start point is worked out from the position before the drag, while the card is still on
    // its pile; the frames afterwards let it land or go back.
    void dragTop(int from, std::pair<int, int> to) {
        dragPointer(lucie, topCardPoint(from), to);
        settleAll();
    }

    // The first listed move, foundations or fans as asked.
    bool findMove(bool toFoundation, int& from, int& to) {
        // The loops run on the caller's own variables, so a return from inside leaves the move
        // found in them. After a false result they are past the end and must not be used as piles.
        for (from = S::FIRST_FAN; from <= S::LAST_FAN; ++from)
            for (to = toFoundation ? 0 : S::FIRST_FAN; to <= (toFoundation ? 3 : S::LAST_FAN); ++to)
                if (position()->getMove(from, to) != S::NO_MOVE)
                    return true;
        return false;
    }

    // Each card has one sprite on its pile and index, showing its face at its place.
    ::testing::AssertionResult lucieSpritesAgree() {
        S* state = position();
        if (state == nullptr)
            return ::testing::AssertionFailure() << "no position";
        // The pile and index pairs already seen. Since each pair must be within its pile and may
        // occur once, an equal count at the end proves that every card has its sprite.
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < lucie->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = lucie->getCardSprite(i);
            // Sprites without a pile and hidden ones stand for no card and are left out of the
            // count.
            if (card->pile < 0 || !card->isVisible())
                continue;
            if (card->pile >= S::PILE_COUNT || card->index >= state->getPileSize(card->pile))
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " past its pile\n"
                                                     << lbl_fixture::text(*state);
            if (!seen.insert({card->pile, card->index}).second)
                return ::testing::AssertionFailure()
                       << "two sprites on " << card->pile << "/" << card->index;
            int shown = state->getShownValue(card->pile, card->index);
            // Columns count from 1 and rows from 0: the three of spades, number 15, is column 15 %
            // 13 + 1 = 3 and row 15 / 13 = 1.
            if (card->getColumn() != shown % 13 + 1 || card->getRow() != shown / 13)
                return ::testing::AssertionFailure() << "sprite " << i << " on " << card->pile
                                                     << "/" << card->index << " shows another card";
            int x = 0, y = 0;
            lucie->placeOf(card->pile, card->index, x, y);
            if (card->getX() != x || card->getY() != y)
                return ::testing::AssertionFailure()
                       << "sprite " << i << " on " << card->pile << "/" << card->index << " at "
                       << card->getX() << "," << card->getY() << ", its place is " << x << "," << y;
        }
        int cards = 0;
        for (int pile = 0; pile < S::PILE_COUNT; ++pile)
            cards += state->getPileSize(pile);
        if (static_cast<int>(seen.size()) != cards)
            return ::testing::AssertionFailure()
                   << seen.size() << " sprites placed for " << cards << " cards";
        return ::testing::AssertionSuccess();
    }

    LaBelleLucie* lucie = nullptr;
};

// The same seed is dealt under three ids. Ids 1 and 16 start with an ace up and three cards on the
// first fan, id 19 with an empty foundation and four cards there. The board sprite is expected
// only for id 1, the one dealt outside challenge mode.
TEST_F(LaBelleLucieTableTest, DealsWithTheBoardOnlyWhereTheCanvasGivesNone) {
    for (int id : {1, 16, 19}) {
        SCOPED_TRACE(id);
        canvas->setCurrentId(id);
        canvas->setChallengeMode(id == 1 ? 0 : 1);
        lucie->resumeGame();
        dealSeed(21);
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        EXPECT_TRUE(lbl_fixture::holdsEveryCardOnce(*position()));
        EXPECT_EQ(position()->getPileSize(0), id == 19 ? 0 : 1);
        EXPECT_EQ(position()->getPileSize(S::FIRST_FAN), id == 19 ? 4 : 3);
        EXPECT_TRUE(lucieSpritesAgree());
        sprite::SpriteBase* board = lucie->getSprite("ilabellelucieboard");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->isVisible(), id == 1);
    }
}

// Makes each move twice, once by the rules on a clone and once with the pointer on the table, and
// compares position and undo list after every step. The three ways of moving a card take turns by
// step number.
TEST_F(LaBelleLucieTableTest, MovesByDragClickAndDoubleClickAndUndo) {
    dealSeed(21);
    S* shadow = static_cast<S*>(position()->clone());
    int from = -1, to = -1;

    // A refused drop: onto an empty spot of the felt, the card goes back where it was.
    std::string before = lbl_fixture::text(*position(), true);
    dragTop(S::FIRST_FAN, {100, 500});
    EXPECT_EQ(lbl_fixture::text(*position(), true), before);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(lucieSpritesAgree());

    int played = 0;
    // Moves to a foundation are tried first; the second search runs, and resets from and to, only
    // if the first finds none.
    for (int step = 0; step < 12 && (findMove(true, from, to) || findMove(false, from, to));
         ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(shadow->moveCards(from, to));
        switch (step % 3) {
        case 0: // drag onto the pile's rectangle or its top card
            dragTop(from, position()->getPileSize(to) > 0 ? topCardPoint(to) : rectMiddle(to));
            break;
        case 1: { // a click lifts the card, a press on the target drops it
            std::pair<int, int> start = topCardPoint(from);
            pressOn(start.first, start.second);
            wait(50);
            releaseOn(start.first, start.second);
            // The click has put the card in the hand, which the canvas shows as its own state; the
            // press that follows is then a drop and not a new lift.
            ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING);
            // An empty target can only be a foundation, as an empty fan takes nothing, and it has
            // no card to aim at.
            std::pair<int, int> target =
                position()->getPileSize(to) > 0 ? topCardPoint(to) : rectMiddle(to);
            pressOn(target.first, target.second);
            releaseOn(target.first, target.second);
            settleAll();
            break;
        }
        default:
            if (to < S::FIRST_FAN) { // a double click plays it up
                std::pair<int, int> start = topCardPoint(from);
                // A double click arrives as a full single click followed by a press and release
                // with count 2, all on the same point.
                pressOn(start.first, start.second, 1);
                releaseOn(start.first, start.second, 1);
                pressOn(start.first, start.second, 2);
                releaseOn(start.first, start.second, 2);
                settleAll();
            } else {
                // For a target on the fans the step falls back to a drag. Such a target has a card
                // on it, so topCardPoint is valid.
                dragTop(from, topCardPoint(to));
            }
        }
        ASSERT_EQ(lbl_fixture::text(*position(), true), lbl_fixture::text(*shadow, true));
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        ASSERT_TRUE(lucieSpritesAgree());
        ++played;
    }
    ASSERT_GE(played, 2) << "the deal should offer a few moves";
    EXPECT_TRUE(canvas->isGameInProgress());

    lucie->undo();
    shadow->undoLastMove();
    EXPECT_EQ(lbl_fixture::text(*position(), true), lbl_fixture::text(*shadow, true));
    EXPECT_TRUE(lucieSpritesAgree());
    shadow->release();
}

// Lifts a card with a click and leaves it in the hand, the state in which the shared check has to
// start.
TEST_F(LaBelleLucieTableTest, EndingTheMoveSoundsOnlyForCardsInTheHand) {
    dealSeed(21);
    std::pair<int, int> top = topCardPoint(S::FIRST_FAN);
    pressOn(top.first, top.second);
    wait(50);
    releaseOn(top.first, top.second);
    expectEndOfMoveSoundsOnce(lucie);
}

TEST_F(LaBelleLucieTableTest, ReshuffleDealsTheFansAgainAndKeepsTheFoundations) {
    dealSeed(21);
    canvas->setRemainingReshuffles(2);
    int from = -1, to = -1;
    // Plays up all it can, straight on the position. The loop ends because each move adds a card
    // to a foundation and none comes back.
    while (findMove(true, from, to))
        ASSERT_TRUE(position()->moveCards(from, to));
    // The moves above went past the table, so the sprites still stand on the old piles and must be
    // brought in line before they are recorded.
    lucie->syncCardSprites();
    std::vector<sprite::RotateCardSprite*> upSprites;
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < position()->getPileSize(f); ++i)
            upSprites.push_back(lucie->spriteAt(f, i));
    int fanCards = position()->cardsOnFans();

    // The request spends one of the two reshuffles at once and puts the canvas in STATE_REDEAL;
    // the cards are dealt during the frames that follow.
    canvas->shuffleCardsInPlayArea();
    EXPECT_EQ(canvas->getRemainingReshuffles(), 1);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_REDEAL);
    runDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(position()->cardsOnFans(), fanCards);
    EXPECT_EQ(position()->getUndoCount(), 0);
    EXPECT_TRUE(lbl_fixture::holdsEveryCardOnce(*position()));
    EXPECT_TRUE(lucieSpritesAgree());
    // The cards that stayed up kept their sprites: the deal took only the fans' sprites.
    int k = 0;
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < position()->getPileSize(f); ++i)
            EXPECT_EQ(lucie->spriteAt(f, i), upSprites[k++]);
}

TEST_F(LaBelleLucieTableTest, ChosenOnTheMenuDealtPlayedLeftAndResumed) {
    // SetUp has already put the game on the table, so the canvas is taken back to the menu and the
    // game hidden before it is chosen.
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    lucie->setVisible(false);
    auto* menu = static_cast<MainMenuDialog*>(canvas->getMainMenuDialog());
    ASSERT_NE(menu, nullptr);
    // Used for the first choice and again for the return, so the different outcome comes from the
    // game left in between: first the instructions, then straight into play.
    auto choose = [&]() {
        menu->setVisible(true);
        menu->setButtonsEnabled(false);
        menu->getMarquee()->startShow(0);
        lang::String name("bStartGame_LaBelleLucie");
        canvas->onNamedEvent(nullptr, &name);
        menu->getMarquee()->setStopped(true);
        frame();
    };
    choose();
    ASSERT_EQ(canvas->getCurrentGame(), lucie);
    EXPECT_EQ(canvas->getCurrentId(), 1);
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    // Set before the start button's event, which begins the deal. The known seed lets the end of
    // the test build the same deal by itself.
    lucie->setDeckSeed(21);
    lang::String deal("Start game");
    canvas->onNamedEvent(nullptr, &deal);
    runDeal();
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    int from = -1, to = -1;
    ASSERT_TRUE(findMove(false, from, to) || findMove(true, from, to));
    dragTop(from, position()->getPileSize(to) > 0 ? topCardPoint(to) : rectMiddle(to));
    ASSERT_EQ(position()->getUndoCount(), 1);
    // Taken with the undo list, so that resuming has to bring back the move made as well as the
    // cards.
    std::string left = lbl_fixture::text(*position(), true);

    lang::String leave("bmainmenupopup");
    canvas->onNamedEvent(nullptr, &leave);
    for (int i = 0; i < 30; ++i)
        frame();

    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    lucie->setVisible(false);
    choose();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING) << "resumed without a deal";
    EXPECT_EQ(lbl_fixture::text(*position(), true), left);
    EXPECT_TRUE(lucie->isVisible());
    EXPECT_TRUE(lucieSpritesAgree());
    // The same deal replays the deal the saved game began with.
    ASSERT_TRUE(lucie->restoreSameDealState());
    S* dealt = lbl_fixture::deal(21);
    // Compared without the undo list: the cards have to lie as a new game from seed 21 deals them.
    EXPECT_EQ(lbl_fixture::text(*position()), lbl_fixture::text(*dealt));
    dealt->release();
}

// The description's rectangles are the board's (data/layout, from which the board is drawn), and
// a fan of seven cards, the most one can hold, stays clear of the row below and of the console.
TEST_F(LaBelleLucieTableTest, LayoutMatchesTheBoardAndLeavesRoomForFullFans) {
    std::ifstream layout(FENNIMOOR_SOURCE_DIR "/data/layout/labellelucie.txt");
    ASSERT_TRUE(layout.good());
    std::string line;
    int rects = 0;
    while (std::getline(layout, line)) {
        // Cuts the line at a semicolon; without one, find gives npos and substr keeps the whole
        // line. Lines that do not read as "rect", a name and four numbers are passed over.
        std::istringstream words(line.substr(0, line.find(';')));
        std::string word, name;
        int x = 0, y = 0, w = 0, h = 0;
        if (!(words >> word >> name >> x >> y >> w >> h) || word != "rect")
            continue;
        // Stops before the name table is read past its end if the file has more rectangles. The
        // rectangles are matched by order, so the file must list them as the game does.
        ASSERT_LT(rects, LaBelleLucie::RECT_COUNT);
        EXPECT_EQ(name, LaBelleLucie::PILE_RECT_NAMES[rects]);
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(lucie->getPileRect(rects, left, top, width, height)) << name;
        EXPECT_EQ(std::vector<int>({left, top, width, height}), std::vector<int>({x, y, w, h}));
        ++rects;
    }
    EXPECT_EQ(rects, LaBelleLucie::RECT_COUNT);
    EXPECT_GT(lucie->getConfiguredReshuffles(), 2) << "more than the limited-shuffles challenge";

    dealSeed(21);
    const int consoleTop = 536;
    for (int fan = S::FIRST_FAN; fan <= S::LAST_FAN; ++fan) {
        int x = 0, y = 0, below = 0, left = 0, top = 0, width = 0, height = 0;
        // Index FAN_LIMIT - 1 is the last card of a full fan, which reaches furthest down.
        lucie->placeOf(fan, S::FAN_LIMIT - 1, x, y);
        int bottom = y + lucie->getCardHeight();
        EXPECT_LT(bottom, consoleTop) << fan;
        // The fans stand in two rows of eight, so fan 4 has fan 12 below it, and fans 12 to 19
        // have only the console to clear.
        if (fan + 8 <= S::LAST_FAN) {
            lucie->placeOf(fan + 8, 0, x, below);
            EXPECT_LT(bottom, below) << fan << " reaches the fan below it";
        }
        lucie->getPileRect(fan, left, top, width, height);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + width, 800);
    }
}

} // namespace
