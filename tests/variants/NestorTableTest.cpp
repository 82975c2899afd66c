// Nestor on a headless canvas over the built archive, driven with the pointer events the
// window would send: chosen on the main menu and dealt, a pair by a drag and by click-to-drop,
// a drop that does not pair, undo, the limited-reserve and face-down tables, and a game left
// for the menu and resumed by the next run of the program.
#include "game/variants/Nestor.h"
#include "game/variants/NestorState.h"
#include "sprite/ButtonMixin.h"
#include "tests/variants/KlondikeTableFixture.h"
#include "tests/variants/NestorFixture.h"

#include <set>
#include <string>
#include <utility>

namespace {

// Every deal in these tests uses this seed, so the tests that need a pair on the table get the
// same cards on each run.
const int kSeed = 8;

// Drives the table as a player would. A test first calls choose or dealChallenge, which set
// nestor, and the choose route then needs dealFromInstructions. After that the helpers send
// pointer events, let the cards settle, and tableAgrees compares the sprites with the position.
class NestorTableTest : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() {
        buildClasses({placeGameUnitGlobals, placeKlondikeGlobals, placeNestorGlobals});
    }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be looked for here before the menu is touched.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        showMainMenu();
    }

    void choose(const char* name) { chooseGame(name, "Nestor", nestor); }

    void dealFromInstructions() {
        pressDeal(nestor, kSeed);
        runDeal();
    }

    void dealChallenge(int id, const char* layout) {
        startChallengeDeal(id, layout, kSeed, nestor);
        runDeal();
    }

    // The fatal check ends this helper only; the calling test goes on after it with the failure
    // recorded.
    void runDeal() {
        framesWhileDealing(600);
        settleAll();
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }

    void settleAll() { frames(60); }

    NestorState* nstate() { return nestor->getNestorState(); }

    // Gives the middle of the pile's top card, where a player would take hold of it. A card of 70
    // by 100 at 200, 50 gives 235, 100.
    std::pair<int, int> topPoint(int pile) {
        sprite::RotateCardSprite* card = nestor->spriteAt(pile, nstate()->getPileSize(pile) - 1);
        EXPECT_NE(card, nullptr) << "no sprite on " << pile;
        // The failure is already recorded; a point off the table lets the test run on without
        // using a null sprite.
        if (card == nullptr) {
            return {-100, -100};
        }
        return {card->getX() + nestor->getCardWidth() / 2,
                card->getY() + nestor->getCardHeight() / 2};
    }

    void pointer(int id, std::pair<int, int> at) { pointerEvent(nestor, id, at.first, at.second); }

    // The target is worked out before the press, while both cards still lie in place. The wait of
    // 300 makes this a drag; the click test below waits only 50.
    void dragPair(int from, int to) {
        std::pair<int, int> target = topPoint(to);
        pointer(window::Event::MOUSE_DOWN, topPoint(from));
        wait(300);
        pointer(window::Event::MOUSE_MOVE, target);
        pointer(window::Event::MOUSE_UP, target);
        settleAll();
    }

    // Leaves the lowest pair in a and b, with a below b. When there is none, both end at 16, which
    // is the discard pile, so they must not be used after a false result.
    bool findPair(int& a, int& b) {
        for (a = 0; a < 16; ++a) {
            for (b = a + 1; b < 16; ++b) {
                if (nstate()->getMove(a, b) == NestorState::PAIR) {
                    return true;
                }
            }
        }
        return false;
    }

    ::testing::AssertionResult tableAgrees() {
        // Walks the visible sprites and checks that each stands for a card of the position, shows
        // the right face and lies exactly on its place. The distinct places are then counted
        // against the cards of all piles, the discard pile included, so a card without a sprite or
        // two sprites on one place also fail.
        std::set<std::pair<int, int>> seen;
        int cards = 0;
        for (int pile = 0; pile < NestorState::PILE_COUNT; ++pile) {
            cards += nstate()->getPileSize(pile);
        }
        for (int i = 0; i < nestor->getCardSpriteCount(); ++i) {
            sprite::RotateCardSprite* card = nestor->getCardSprite(i);
            if (!card->isVisible()) {
                continue;
            }
            if (card->pile < 0 || card->index >= nstate()->getPileSize(card->pile)) {
                return ::testing::AssertionFailure()
                       << "sprite " << i << " shows on " << card->pile << "/" << card->index;
            }
            seen.insert({card->pile, card->index});
            int shown = nstate()->getShownValue(card->pile, card->index);
            // Picture column 0 is the card back, and columns 1 to 13 are the ranks. Card 19 needs
            // column 19 % 13 + 1 = 7, and a shown value of -1 needs column 0.
            if ((shown < 0) != (card->getColumn() == 0) ||
                (shown >= 0 && card->getColumn() != shown % 13 + 1)) {
                return ::testing::AssertionFailure()
                       << "sprite on " << card->pile << "/" << card->index << " shows the wrong face";
            }
            int x = 0;
            int y = 0;
            // The match is exact, so a card still in flight fails; the cards have to settle before
            // this is called.
            nestor->placeOf(card->pile, card->index, x, y);
            if (card->getX() != x || card->getY() != y) {
                return ::testing::AssertionFailure()
                       << "sprite on " << card->pile << "/" << card->index << " off its place";
            }
        }
        if (int(seen.size()) != cards) {
            return ::testing::AssertionFailure() << seen.size() << " sprites for " << cards
                                                 << " cards\n" << nestor_fixture::text(*nstate());
        }
        return ::testing::AssertionSuccess();
    }

    Nestor* nestor = nullptr;
};

TEST_F(NestorTableTest, TheMenuStartsNestorWhoseDealOffersAPair) {
    choose("bStartGame_Nestor");
    EXPECT_EQ(canvas->getCurrentId(), 2);
    dealFromInstructions();
    for (int pile = 0; pile <= 5; ++pile) {
        EXPECT_EQ(nstate()->getPileSize(pile), 7);
    }
    for (int pile = 6; pile <= 15; ++pile) {
        EXPECT_EQ(nstate()->getPileSize(pile), 1);
    }
    EXPECT_TRUE(nstate()->isPairAvailable());
    EXPECT_TRUE(tableAgrees());
}

// Follows one game through a dragged pair, a refused drop and a clicked pair, then undoes
// everything and expects the text of the fresh deal again.
TEST_F(NestorTableTest, APairLeavesByDragAndByClickAndUndoBringsItBack) {
    choose("bStartGame_Nestor");
    dealFromInstructions();
    int a;
    int b;
    ASSERT_TRUE(findPair(a, b));
    std::string dealt = nestor_fixture::text(*nstate());
    dragPair(a, b);
    EXPECT_EQ(nstate()->getPileSize(NestorState::DISCARD), 2);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(tableAgrees());

    // A drop on a card of another rank sends the card back.
    int other = -1;
    // Looks for two piles with cards whose tops do not pair. The break leaves only the inner loop;
    // the test on other ends the outer one.
    for (int pile = 0; pile < 16 && other < 0; ++pile) {
        for (int target = 0; target < 16; ++target) {
            if (pile != target && nstate()->getPileSize(pile) > 0 &&
                nstate()->getPileSize(target) > 0 &&
                nstate()->getMove(pile, target) != NestorState::PAIR) {
                other = pile;
                b = target;
                break;
            }
        }
    }
    ASSERT_GE(other, 0);
    std::string before = nestor_fixture::text(*nstate());
    dragPair(other, b);
    EXPECT_EQ(nestor_fixture::text(*nstate()), before);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_TRUE(tableAgrees());

    // Click to pick up, click on the partner to put it down.
    if (findPair(a, b)) {
        std::pair<int, int> card = topPoint(a);
        pointer(window::Event::MOUSE_DOWN, card);
        wait(50);
        pointer(window::Event::MOUSE_UP, card);
        // After a click the card stays in hand, so the table is still in the moving state when the
        // button is up.
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING);
        std::pair<int, int> partner = topPoint(b);
        pointer(window::Event::MOUSE_MOVE, partner);
        // The second press alone puts the card down; no release follows it.
        pointer(window::Event::MOUSE_DOWN, partner);
        settleAll();
        // Two cards from the drag and two from the clicks. The undo below takes back one whole
        // pair, leaving 2.
        EXPECT_EQ(nstate()->getPileSize(NestorState::DISCARD), 4);
        EXPECT_TRUE(tableAgrees());
        nestor->undo();
        settleAll();
        EXPECT_EQ(nstate()->getPileSize(NestorState::DISCARD), 2);
        EXPECT_TRUE(tableAgrees());
    }
    // Undoes the dragged pair. The block above has already undone its own, so this is the last one
    // whether or not that block ran.
    nestor->undo();
    settleAll();
    EXPECT_EQ(nestor_fixture::text(*nstate()), dealt);
    EXPECT_TRUE(tableAgrees());
}

// The window stamps each event when it happens; the table sees both in a later frame. A click
// was timed from the frame's clock at the press, so a press and release delivered together
// counted as a drag and the card went straight back.
TEST_F(NestorTableTest, APressAndReleaseDeliveredInOneFrameStillMakeAClick) {
    choose("bStartGame_Nestor");
    dealFromInstructions();
    int a;
    int b;
    ASSERT_TRUE(findPair(a, b));
    std::pair<int, int> card = topPoint(a);
    window::Event* down = event(window::Event::MOUSE_DOWN, card.first, card.second);
    window::Event* up = event(window::Event::MOUSE_UP, card.first, card.second);
    // The stamps are 20 apart although both handlers run after the wait, one straight after the
    // other. Only timing by the stamps sees a short click here.
    up->when = down->when + 20;
    wait(100); // the frame that delivers them comes later
    nestor->mousePressed(down);
    nestor->mouseReleased(up);
    down->release();
    up->release();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CARDS_MOVING) << "the card stays held";
    EXPECT_TRUE(nestor->hasHeldCards());
}

TEST_F(NestorTableTest, AGameLeftForTheMenuIsResumedByTheNextRun) {
    choose("bStartGame_Nestor");
    dealFromInstructions();
    int a;
    int b;
    ASSERT_TRUE(findPair(a, b));
    dragPair(a, b);
    // Taken with the undo records, so the resumed game must bring back its history as well as its
    // cards.
    std::string played = nestor_fixture::text(*nstate(), true);

    canvas->getPopUpMenu()->setVisible(true);
    lang::String leave("bmainmenupopup");
    canvas->onNamedEvent(nullptr, &leave);
    // Gives the table frames to leave for the menu before the program is started again.
    for (int i = 0; i < 80; ++i) {
        frame();
    }

    restart();
    // Also sets nestor anew for the restarted program; nstate must not be used between restart and
    // this call.
    choose("bStartGame_Nestor");
    // Nothing has pressed the deal button in this run, so a table already in play is the saved
    // game.
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(nestor_fixture::text(*nstate(), true), played);
    EXPECT_TRUE(tableAgrees());
}

TEST_F(NestorTableTest, TheChallengeTablesDealTheirOwnShapes) {
    dealChallenge(22, "nestorlimitedreservepilegame");
    EXPECT_TRUE(tableAgrees());
    for (int pile = 0; pile <= 15; ++pile) {
        // Four columns of 8, two of 7 and six reserve cards make 32 + 14 + 6 = 52; piles 12 to 15
        // stay empty.
        int expected = pile <= 3 ? 8 : pile <= 5 ? 7 : pile <= 11 ? 1 : 0;
        EXPECT_EQ(nstate()->getPileSize(pile), expected) << pile;
    }
    int left = 0;
    int top = 0;
    EXPECT_FALSE(nestor->getPileRect(12, left, top)) << "no place for pile 12";

    // Puts the first table away so that the second challenge can be dealt within the same test.
    canvas->setState(FennimoorCanvas::STATE_MAIN_MENU);
    nestor->setVisible(false);
    dealChallenge(23, "nestorgame");
    EXPECT_TRUE(tableAgrees());
    int a;
    int b;
    ASSERT_TRUE(findPair(a, b));
    dragPair(a, b);
    // The cards under the pair show their faces once the table follows the position.
    EXPECT_TRUE(tableAgrees());
    // A column of 7 drops to 6: the card at index 5 has turned up and the one at index 4 is still
    // hidden. A reserve pile drops to 0, and both checks are passed over.
    for (int pile : {a, b}) {
        int size = nstate()->getPileSize(pile);
        if (size > 0) {
            EXPECT_NE(nstate()->getShownValue(pile, size - 1), -1);
        }
        if (size > 1) {
            EXPECT_EQ(nstate()->getShownValue(pile, size - 2), -1);
        }
    }
}

} // namespace

namespace {

TEST_F(NestorTableTest, UndoingTheLastPairTurnsTheUndoButtonOff) {
    choose("bStartGame_Nestor");
    dealFromInstructions();
    auto* undo =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    // The cast gives null if the sprite is missing or is no button, and the lines below need it.
    ASSERT_NE(undo, nullptr);
    int a;
    int b;
    ASSERT_TRUE(findPair(a, b));
    dragPair(a, b);
    // The button has to be on first, or finding it off after the undo would prove nothing.
    ASSERT_NE(undo->getState(), sprite::ButtonMixin::DISABLED);
    nestor->undo();
    settleAll();
    EXPECT_EQ(nstate()->getUndoCount(), 0);
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
    EXPECT_TRUE(tableAgrees());
}

} // namespace
