// TriPeaks through the canvas: chosen on the main menu, dealt, played by clicks, taken back,
// left for the menu and resumed, a damaged saved game met with a fresh deal, the face-down
// challenge's turning cards, and the end of the game reaching the canvas.
#include "tests/variants/TriPeaksTableFixture.h"

#include "sprite/ButtonMixin.h"
#include "tests/shell/RecordBytes.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using record_bytes::Bytes;

const int kSeed = 12;

// The first place the move table lets play, -1 when none.
int playablePlace(TriPeaksState* state) {
    for (int pile = TriPeaksState::FIRST_PLACE; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        if (state->getMove(pile, TriPeaksState::DISCARD) == 0) {
            return pile;
        }
    }
    return -1;
}

class TriPeaksTableTest : public TriPeaksTableFixture {
protected:
    // Plays by clicks: a place when one fits, else the stock; count moves at most.
    void play(int moves) {
        for (int step = 0; step < moves && !canvas->isGameWon() && !canvas->isGameLost(); ++step) {
            int pile = playablePlace(state());
            clickPile(pile >= 0 ? pile : TriPeaksState::STOCK);
        }
    }

    Bytes stored(const std::string& name) {
        lang::ByteArray bytes;
        if (!canvas->getProfileStore()->getBinary(lang::String(name.c_str()), &bytes)) {
            return Bytes{'m', 'i', 's', 's', 'i', 'n', 'g'};
        }
        return Bytes(bytes.data, bytes.data + bytes.length);
    }

    void storeBytes(const std::string& name, const Bytes& bytes) {
        lang::ByteArray array(static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), array.data);
        canvas->getProfileStore()->setBinary(lang::String(name.c_str()), array);
    }
};

TEST_F(TriPeaksTableTest, ChosenOnTheMenuDealtPlayedByClicksUndoneLeftAndResumed) {
    choose("bStartGame_TriPeaks");
    EXPECT_EQ(canvas->getCurrentId(), 4);
    EXPECT_FALSE(menu->isVisible());
    // The plain game draws its own slots; no board lies under it.
    ASSERT_NE(game->getSprite("itripeaksslots"), nullptr);
    dealFromInstructions(kSeed);
    TriPeaksState* dealt = tripeaks_fixture::deal(kSeed);
    for (int pile = TriPeaksState::FIRST_PLACE; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        EXPECT_EQ(state()->getCard(pile, 0), dealt->getCard(pile, 0));
    }
    // The first stock card is on the discard without a click; it opens the game, so Undo stays
    // off and takes nothing back.
    ASSERT_EQ(state()->getPileSize(TriPeaksState::DISCARD), 1);
    EXPECT_EQ(state()->getPileSize(TriPeaksState::STOCK), 23);
    EXPECT_EQ(state()->getUndoCount(), 0);
    auto* undoButton =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    ASSERT_NE(undoButton, nullptr);
    EXPECT_EQ(undoButton->getState(), sprite::ButtonMixin::DISABLED);
    game->undo();
    EXPECT_EQ(state()->getPileSize(TriPeaksState::DISCARD), 1);
    EXPECT_FALSE(game->isFirstTurnPending());
    EXPECT_TRUE(spritesAgree());
    EXPECT_TRUE(game->getSprite("itripeaksslots")->isVisible());

    // A click on a covered card and on the discard does nothing.
    std::string before = tripeaks_fixture::text(*state(), true);
    clickPile(2);
    clickPile(TriPeaksState::DISCARD);
    EXPECT_EQ(tripeaks_fixture::text(*state(), true), before);

    // The stock turns at a click; a fitting place goes to the discard at a click.
    clickPile(TriPeaksState::STOCK);
    EXPECT_EQ(state()->getPileSize(TriPeaksState::DISCARD), 2);
    EXPECT_TRUE(spritesAgree());
    int played = -1;
    for (int turns = 0; turns < 22 && (played = playablePlace(state())) < 0; ++turns) {
        clickPile(TriPeaksState::STOCK);
    }
    ASSERT_GE(played, 0);
    int card = state()->getCard(played, 0);
    clickPile(played);
    EXPECT_EQ(state()->getPileSize(played), 0);
    EXPECT_EQ(state()->getTopCard(TriPeaksState::DISCARD), card);
    EXPECT_TRUE(canvas->isGameInProgress());
    EXPECT_TRUE(spritesAgree());

    // Undo: the card back on its place, then a turned card back on the stock.
    int stock = state()->getPileSize(TriPeaksState::STOCK);
    game->undo();
    EXPECT_EQ(state()->getCard(played, 0), card);
    EXPECT_TRUE(spritesAgree());
    game->undo();
    EXPECT_EQ(state()->getPileSize(TriPeaksState::STOCK), stock + 1);
    EXPECT_TRUE(spritesAgree());

    play(6);
    const std::string left = tripeaks_fixture::text(*state(), true);
    leaveForMenu();
    ASSERT_GT(stored(valueName("_Current")).size(), 1u);
    ASSERT_GT(stored(valueName("_SameDeal")).size(), 1u);

    restart();
    choose("bStartGame_TriPeaks");
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING) << "resumed without a question";
    EXPECT_EQ(tripeaks_fixture::text(*state(), true), left);
    EXPECT_TRUE(spritesAgree());
    frame();
    EXPECT_EQ(tripeaks_fixture::text(*state(), true), left) << "no second first turn";
    // The same deal replays the deal the saved game began with.
    ASSERT_TRUE(game->restoreSameDealState());
    EXPECT_EQ(tripeaks_fixture::text(*state()), tripeaks_fixture::text(*dealt));
    dealt->release();
}

TEST_F(TriPeaksTableTest, ADamagedRecordGivesAFreshDealAndLeavesTheStoreAsItWas) {
    choose("bStartGame_TriPeaks");
    dealFromInstructions(kSeed);
    play(5);
    leaveForMenu();
    const Bytes good = stored(valueName("_Current"));
    ASSERT_GT(good.size(), 1u);
    // The undo block is the record's end: count, then 17 bytes a record.
    const int undoCount = state()->getUndoCount();
    ASSERT_GT(undoCount, 0);
    const size_t undoAt = good.size() - 4 - 17 * undoCount;
    ASSERT_EQ(record_bytes::getInt(good, undoAt), undoCount);
    // The stock's first card: after the deck, its saved order and the 17-int common block.
    const size_t savedAt = 12 + 4 * record_bytes::getInt(good, 8);
    const size_t stockAt = savedAt + 4 + 4 * record_bytes::getInt(good, savedAt) + 68;
    ASSERT_GT(record_bytes::getInt(good, stockAt), 0);
    struct Row {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* reason;
    } rows[] = {
        {"no 1955", [](Bytes& b) { record_bytes::setInt(b, 0, 1954); }, ""},
        {"too long", [](Bytes& b) { b.resize(30001, 0); }, ""},
        {"ends early", [](Bytes& b) { b.resize(b.size() / 2); }, ""},
        {"a card value above 100",
         [stockAt](Bytes& b) { record_bytes::setInt(b, stockAt + 4, 101); }, ""},
        {"a move no TriPeaks game makes",
         [undoAt](Bytes& b) {
             record_bytes::setInt(b, undoAt + 4, 5);
             record_bytes::setInt(b, undoAt + 8, 20);
         },
         "undo record"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes damaged = good;
        row.damage(damaged);
        storeBytes(valueName("_Current"), damaged);
        const Bytes sameDeal = stored(valueName("_SameDeal"));
        backToMenu();
        kernel_testing::DebugCapture capture;
        choose("bStartGame_TriPeaks");
        std::string lines = capture.text();
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS) << "a fresh deal";
        EXPECT_NE(lines.find("Saved game"), std::string::npos) << lines;
        EXPECT_NE(lines.find(row.reason), std::string::npos) << lines;
        EXPECT_EQ(stored(valueName("_Current")), damaged) << "the damaged value stays";
        EXPECT_EQ(stored(valueName("_SameDeal")), sameDeal);
    }
    dealFromInstructions(kSeed + 1);
    EXPECT_EQ(state()->getUndoCount(), 0);
    EXPECT_TRUE(spritesAgree());
}

TEST_F(TriPeaksTableTest, FaceDownChallengeTurnsPlacesAsTheirCoversGo) {
    const lang::String challenge = FennimoorCanvas::makeChallengeName(31);
    choose(challenge.getBytes());
    ASSERT_EQ(canvas->getCurrentId(), 31);
    dealFromInstructions(kSeed);
    for (int pile = TriPeaksState::FIRST_PLACE; pile <= TriPeaksState::LAST_PLACE; ++pile) {
        EXPECT_EQ(state()->getShownValue(pile, 0) == -1, pile < 20) << pile;
    }
    EXPECT_TRUE(spritesAgree());
    EXPECT_FALSE(game->getSprite("itripeaksslots")->isVisible()) << "the canvas lays the board";
    // Play until some place of the upper rows has turned up.
    for (int step = 0; step < 60 && !canvas->isGameLost() && !canvas->isGameWon(); ++step) {
        int pile = playablePlace(state());
        clickPile(pile >= 0 ? pile : TriPeaksState::STOCK);
        ASSERT_TRUE(spritesAgree()) << "step " << step;
        bool turned = false;
        for (int p = TriPeaksState::FIRST_PLACE; p < 20; ++p) {
            turned = turned || (state()->getPileSize(p) > 0 && state()->getShownValue(p, 0) >= 0);
        }
        if (turned) {
            game->undo();
            settle();
            EXPECT_TRUE(spritesAgree()) << "covered again";
            return;
        }
    }
    GTEST_SKIP() << "this deal uncovers nothing by the first fitting card";
}

TEST_F(TriPeaksTableTest, ClearingThePeaksWinsAndAnEmptyStockWithoutAMoveLoses) {
    choose("bStartGame_TriPeaks");
    dealFromInstructions(kSeed);
    struct Case {
        const char* position;
        int click;
        bool won;
        bool lost;
    } cases[] = {
        {"0: -4c\n1: 8c\n20: 9h\n", 20, true, false},
        {"1: 8c\n20: 9h\n21: 2d\n", 20, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        canvas->resetGameOutcome();
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        std::string error;
        ASSERT_TRUE(PositionText::parse(c.position, *state(), state()->getFormat(), &error))
            << error;
        state()->buildMoveTable();
        game->rebuildCardSprites();
        ASSERT_TRUE(spritesAgree());
        clickPile(c.click);
        for (int i = 0; i < 20 && !canvas->isGameWon() && !canvas->isGameLost(); ++i) {
            frame();
        }
        EXPECT_EQ(canvas->isGameWon(), c.won);
        EXPECT_EQ(canvas->isGameLost(), c.lost);
    }
}

// A click on the stock in the frames between the deal's end and its own first turn turns one
// card, and the deal's turn then turns none: the discard starts with one card either way.
TEST_F(TriPeaksTableTest, AStockClickBeforeTheDealsOwnTurnTurnsOnlyOneCard) {
    choose("bStartGame_TriPeaks");
    game->setDeckSeed(kSeed);
    sendEvent("Start game");
    for (int i = 0; i < 600 && canvas->getState() == FennimoorCanvas::STATE_DEALING; ++i) {
        frame();
    }
    ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    ASSERT_TRUE(game->isFirstTurnPending());
    ASSERT_EQ(state()->getPileSize(TriPeaksState::DISCARD), 0);
    int x = 0;
    int y = 0;
    game->placeOf(TriPeaksState::STOCK, 0, x, y);
    press(x + 10, y + 10);
    frame();
    frame();
    EXPECT_EQ(state()->getPileSize(TriPeaksState::DISCARD), 1) << "the click's turn";
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_FALSE(game->isFirstTurnPending());
    EXPECT_EQ(state()->getPileSize(TriPeaksState::DISCARD), 1);
    EXPECT_EQ(state()->getUndoCount(), 0) << "the click's card opens the game";
    EXPECT_TRUE(spritesAgree());
}

TEST_F(TriPeaksTableTest, NoUndoChallengeHidesTheUndoButton) {
    lang::String name = FennimoorCanvas::makeChallengeName(28);
    choose(name.getBytes());
    dealFromInstructions(kSeed);
    clickPile(TriPeaksState::STOCK);
    ASSERT_EQ(state()->getUndoCount(), 1);
    sprite::SpriteBase* undo = canvas->getConsoleDialog()->getSprite("btn_undo");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isVisible());
}

TEST_F(TriPeaksTableTest, BeatTheClockLosesWhenTheClockRunsOut) {
    lang::String name = FennimoorCanvas::makeChallengeName(29);
    choose(name.getBytes());
    ASSERT_EQ(canvas->getCurrentId(), 29);
    dealFromInstructions(kSeed);
    state()->setClock(2);
    for (int i = 0; i < 40 && !canvas->isGameLost(); ++i) {
        clock.advanceMilliseconds(500);
        frame();
    }
    EXPECT_TRUE(canvas->isGameLost());
    EXPECT_LE(state()->getClock(), 0);
}

TEST_F(TriPeaksTableTest, NoWrappingChallengeTakesNoAceOnAKing) {
    lang::String name = FennimoorCanvas::makeChallengeName(32);
    choose(name.getBytes());
    ASSERT_EQ(canvas->getCurrentId(), 32);
    dealFromInstructions(kSeed);
    std::string error;
    ASSERT_TRUE(PositionText::parse("0: -4c\n1: Kd\n20: Ah\n21: Qs\n", *state(),
                                    state()->getFormat(), &error))
        << error;
    state()->buildMoveTable();
    game->rebuildCardSprites();
    clickPile(20);
    EXPECT_EQ(state()->getPileSize(20), 1) << "no wrap from King to Ace";
    clickPile(21);
    EXPECT_EQ(state()->getPileSize(21), 0);
    EXPECT_TRUE(spritesAgree());
}

} // namespace

namespace {

TEST_F(TriPeaksTableTest, UndoingEveryMoveTurnsTheUndoButtonOff) {
    choose("bStartGame_TriPeaks");
    dealFromInstructions(kSeed);
    auto* undo =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    play(3);
    ASSERT_GT(state()->getUndoCount(), 1);
    ASSERT_NE(undo->getState(), sprite::ButtonMixin::DISABLED);
    game->undo();
    settle();
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED) << "moves are left to undo";
    while (state()->getUndoCount() > 0) {
        game->undo();
        settle();
    }
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
    EXPECT_TRUE(spritesAgree());
}

// A play leaves the table in its playing state, so nothing but the play itself can tell the
// console's undo button that there is now a move to take back.
TEST_F(TriPeaksTableTest, APlayLightsTheUndoButtonAsATurnDoes) {
    // A deal whose first discard fits a place at once, found on the position alone.
    int seed = 1;
    for (; seed < 200; ++seed) {
        TriPeaksState* dealt = tripeaks_fixture::deal(seed);
        dealt->turnStock();
        dealt->buildMoveTable();
        const bool fits = playablePlace(dealt) >= 0;
        dealt->release();
        if (fits)
            break;
    }
    ASSERT_LT(seed, 200);
    choose("bStartGame_TriPeaks");
    dealFromInstructions(seed);
    auto* undo =
        dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED);
    const int pile = playablePlace(state());
    ASSERT_GE(pile, 0);
    clickPile(pile);
    ASSERT_EQ(state()->getUndoCount(), 1);
    EXPECT_NE(undo->getState(), sprite::ButtonMixin::DISABLED) << "after a play";
    game->undo();
    settle();
    EXPECT_EQ(undo->getState(), sprite::ButtonMixin::DISABLED) << "after its undo";
    EXPECT_TRUE(spritesAgree());
}

} // namespace
