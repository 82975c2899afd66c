// The recording test game on the loaded canvas: the log holds the canvas's calls in order, and
// the game still plays as the small game does.
#include "tests/shell/GameFlowFixture.h"

namespace {

// Drives the fixture's game directly or through the canvas, then compares the calls noted by the
// game, or the sounds noted by the canvas, with the expected text in exact order.
class RecordingGameTest : public GameFlowFixture {};

TEST_F(RecordingGameTest, LogsTheCanvasCallsOfAPauseInOrder) {
    toTable();
    game->setVisible(true);
    // Drops what was logged on the way to the table, so the exact comparison sees only the two
    // state changes.
    game->forgetCalls();
    canvas->setState(FennimoorCanvas::STATE_PAUSED);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    std::vector<std::string> expected = {"setAllCardBacksShown true", "setAllCardBacksShown false"};
    EXPECT_EQ(game->calls, expected);
}

TEST_F(RecordingGameTest, KeepsCallsTheGameMakesIntoItselfApart) {
    game->newDeal(1, 0);
    EXPECT_EQ(game->calls, std::vector<std::string>{"newDeal 1 0"});
    // The operation did run, as innerCalls shows below, but count looks only at calls made from
    // outside.
    EXPECT_EQ(game->count("saveSameDealState"), 0);
    std::vector<std::string> inner = {"gatherCards true", "saveSameDealState", "startDealing"};
    EXPECT_EQ(game->innerCalls, inner);
    EXPECT_TRUE(game->hasState());
}

TEST_F(RecordingGameTest, CountsAnOperationWhateverItsArguments) {
    game->setCardBack(2);
    game->setCardBack(0);
    game->setAllCardBacksShown(true);
    EXPECT_EQ(game->count("setCardBack"), 2);
    EXPECT_EQ(game->count("setCardBack 2"), 1);
    // A count matches a whole operation name or a whole entry with its arguments; a mere prefix
    // matches nothing.
    EXPECT_EQ(game->count("setAll"), 0);
    EXPECT_TRUE(game->wasCalled("setAllCardBacksShown"));
}

TEST_F(RecordingGameTest, SoundLogNotesEntriesByIndexInOrder) {
    ASSERT_GT(canvas->sounds.length, 39);
    canvas->playSoundAt(14);
    canvas->stopSoundAt(38);
    canvas->loopSoundAt(25);
    std::vector<std::string> expected = {"play 14", "stop 38", "loop 25"};
    EXPECT_EQ(canvas->sequence, expected);
    EXPECT_EQ(canvas->played, std::vector<int>{14});
    EXPECT_EQ(canvas->stopped, std::vector<int>{38});
    EXPECT_EQ(canvas->looped, std::vector<int>{25});
}

} // namespace
