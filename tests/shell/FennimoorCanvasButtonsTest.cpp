// The canvas's buttons on the loaded archive with the recording test game: a new deal and the
// same deal from the boxes that end a game, giving up, undo, the options box closing, the resume
// box's two answers, the runs of several-in-a-row challenges, and buttons of hidden boxes.
#include "tests/shell/GameFlowFixture.h"

#include "game/dialogs/ConsoleDialog.h"
#include "game/dialogs/PopUpMenu.h"
#include "game/shell/ChallengeLadder.h"
#include "game/shell/SolitaireState.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/user/user_testing.h"
#include "sprite/ButtonMixin.h"
#include "sprite/NewFontSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/StageGlobals.h"
#include "tests/support/ScopedEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

// Shared ground for the button tests: it brings a recording game to the table, sends button names
// through the canvas, and reads back calls, sounds, posts and profile values. Helpers that forget
// the records let a test see only what its own button caused.
class FennimoorCanvasButtonsTest : public GameFlowFixture {
protected:
    // A deal played to its end: a position with its cards on the table, state 11.
    void dealGame() {
        // The table state comes first and the game is made visible before it deals, so that the
        // ticks below run a deal on a prepared table.
        toTable();
        game->setVisible(true);
        game->startNewGameAndDeal();
        // The game is ticked directly until it leaves the dealing state. The limit of 400 ticks
        // keeps a deal that never ends from hanging the test.
        for (int i = 0; i < 400 && canvas->getState() == FennimoorCanvas::STATE_DEALING; i++)
            game->tick(++frames, nullptr, nullptr);
        ASSERT_NE(canvas->getGameState(), nullptr);
        // The state is then set outright, so callers start from playing even if the tick limit was
        // reached.
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        // Both records are emptied last; otherwise the calls, sounds and posts of the deal itself
        // would be mixed with those of the button under test.
        game->forgetCalls();
        canvas->forget();
    }

    // Pending notifications of that name, each with its delay and flags.
    std::vector<RecordingCanvas::Notification> postsOf(const char* name) {
        std::vector<RecordingCanvas::Notification> found;
        for (const auto& posted : canvas->posted)
            if (posted.name == name)
                found.push_back(posted);
        return found;
    }

    bool played(int sound) {
        return std::find(canvas->played.begin(), canvas->played.end(), sound) !=
               canvas->played.end();
    }

    // The fallback is returned for a name that is not stored. Tests that expect a stored 0 pass
    // -1, so that an absent value cannot be mistaken for it.
    int profileInt(const lang::String& name, int fallback = 0) {
        return canvas->getProfileStore()->getInt(name, fallback);
    }
    void setProfileInt(const lang::String& name, int value) {
        canvas->getProfileStore()->setInt(name, value);
    }

    // A challenge under way: the canvas's id and mode, the running game's streak.
    void playChallenge(int id, int currentStreak) {
        // Mode and id are set on the canvas and the streak in the profile, because the run checks
        // read all three. Id 13 with streak 2 stores 2 under "Challenge13_CWS".
        canvas->setChallengeMode(1);
        canvas->setCurrentId(id);
        setProfileInt(lang::String("Challenge") + id + "_CWS", currentStreak);
    }

    // The text of a box's font sprite, its wrapped lines joined again.
    std::string fontText(sprite::DialogSprite* box, const char* child) {
        // The cast is unchecked: the child has to exist in the box and be a NewFontSprite.
        auto* font = static_cast<sprite::NewFontSprite*>(box->getSprite(child));
        std::string text = font->getText().getBytes();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }

    // Runs on across several deals in one test, so the frame number handed to the game never goes
    // back.
    int frames = 0;
};

// ---- A new deal and the same deal ---------------------------------------------------------------

struct DealCase {
    const char* box;
    const char* button;
    // True for the boxes where a game still under way is abandoned; a game that is already over
    // must not be counted as lost a second time.
    bool bookedAsLoss;
};

TEST_F(FennimoorCanvasButtonsTest, NewAndSameDealFromTheEndBoxesGatherAndDealAfterFortyFrames) {
    const DealCase cases[] = {
        {"gameoverdlg", "btn_newdeal", false},
        {"gameoverdlg", "btn_samedeal", false},
        {"giveupdlg", "btn_newdeal", true},
        {"giveupdlg", "btn_samedeal", true},
    };
    for (const DealCase& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.button);
        // Every case deals afresh, since the button before it has gathered the cards and changed
        // the state the checks rely on.
        dealGame();
        const bool newDeal = std::string(c.button) == "btn_newdeal";
        canvas->setGameInProgress(true);
        canvas->setSameDealGathering(false);
        // The recorded move, the spent reshuffles and the flags above are set to values the button
        // must change. If they already had their final values, the checks below would pass without
        // any reset.
        canvas->getGameState()->recordMove(1, 2, 1, false);
        canvas->setRemainingReshuffles(0);
        canvas->setConfiguredReshuffles(3);
        const lang::String lost = canvas->statisticsValueName(3);
        // The profile outlives each case, so the loss counter is compared as a difference: two
        // losing cases may raise it from 0 to 2, yet each must add exactly 1.
        const int lostBefore = profileInt(lost);
        named(c.box)->setVisible(true);
        canvas->getDimSprite()->setVisible(true);

        send(c.button);

        EXPECT_FALSE(visible(c.box));
        EXPECT_FALSE(visible("Dim"));
        EXPECT_EQ(profileInt(lost) - lostBefore, c.bookedAsLoss ? 1 : 0);
        EXPECT_FALSE(canvas->isGameInProgress());
        EXPECT_EQ(canvas->getGameState()->getUndoCount(), 0);
        EXPECT_EQ(canvas->getRemainingReshuffles(), 3);
        EXPECT_EQ(canvas->isSameDealGathering(), !newDeal);
        // The whole list is compared, so order counts as well: the cards are gathered first, with
        // true for a new deal and false for the same one, and their backs are set after that.
        EXPECT_EQ(game->calls,
                  (std::vector<std::string>{newDeal ? "gatherCards true" : "gatherCards false",
                                            "setAllCardBacksShown false"}));
        EXPECT_TRUE(played(0));
        EXPECT_TRUE(played(4));
        auto deal = postsOf(newDeal ? "Delay new deal" : "Delay same deal");
        ASSERT_EQ(deal.size(), 1u);
        // The deal waits 40 frames after the gathering starts. Flags of 0 make this an independent
        // post, which the test of two quick clicks depends on.
        EXPECT_EQ(deal[0].delay, 40);
        EXPECT_EQ(deal[0].flags, 0);
        EXPECT_EQ(postsOf("Sound: click button").size(), 1u);
        auto* undo =
            dynamic_cast<sprite::ButtonMixin*>(canvas->getConsoleDialog()->getSprite("btn_undo"));
        // With the undo count back at 0 the console's undo button has to be in state 0 as well, so
        // the recorded move is gone from the display too.
        EXPECT_EQ(undo->getState(), 0);
    }
}

TEST_F(FennimoorCanvasButtonsTest, OnlyANewDealForgetsTheSavedGame) {
    dealGame();
    lang::ByteArray saved(4);
    const lang::String current =
        lang::String(loadText(ChallengeLadder::GAME_REG_KEYS[0])) + "_Current";
    for (const char* button : {"btn_samedeal", "btn_newdeal"}) {
        SCOPED_TRACE(button);
        // Stored anew for each button, so the length found afterwards belongs to this pass: 4
        // bytes if the saved game was left alone, 1 byte if it was overwritten.
        canvas->getProfileStore()->setBinary(current, saved);
        canvas->getGameOverDialog()->setVisible(true);
        send(button);
        lang::ByteArray left;
        ASSERT_TRUE(canvas->getProfileStore()->getBinary(current, &left));
        EXPECT_EQ(left.length, std::string(button) == "btn_newdeal" ? 1 : 4);
    }
}

// Two buttons within the forty frames each deal: the posts use no flags, so neither replaces the
// other.
TEST_F(FennimoorCanvasButtonsTest, DelayNewDealPostedTwiceWithinFortyFramesDealsTwice) {
    dealGame();
    canvas->getGameOverDialog()->setVisible(true);
    send("btn_newdeal");
    // The second click comes from another box, which has to be shown first because a button of a
    // hidden box is ignored.
    canvas->getWinnerDialog()->setVisible(true);
    send("bcontinuefromwin_newdeal");
    ASSERT_EQ(postsOf("Delay new deal").size(), 2u);
    int delivered = 0;
    canvas->getPopUpMenu()->setVisible(true);
    auto* menu = PopUpMenu::cast(canvas->getPopUpMenu());
    // Both posts were made with a delay of 40 frames, so 41 steps carry the test past the moment
    // at which they fall due.
    for (int i = 0; i < 41; i++) {
        std::vector<std::string> before = pendingNames();
        // The qualified name calls the base class's step directly and bypasses any override in the
        // recording canvas, so the posts are counted down and delivered by the real code.
        canvas->sprite::GameCanvas3::stepFrame();
        std::vector<std::string> after = pendingNames();
        // Deliveries are measured as the drop in pending posts over each step. Summed up, two that
        // fall due in the same frame count as 2, the same as two in separate frames.
        delivered += int(std::count(before.begin(), before.end(), "Delay new deal") -
                         std::count(after.begin(), after.end(), "Delay new deal"));
    }
    EXPECT_EQ(delivered, 2);
    EXPECT_FALSE(menu->isOpen());
}

// ---- Giving up, undo, options -------------------------------------------------------------------

TEST_F(FennimoorCanvasButtonsTest, GivingUpDuringTheDealOnlyClicks) {
    toTable();
    game->setVisible(true);
    canvas->setState(FennimoorCanvas::STATE_DEALING);
    canvas->forget();
    send("bgiveup");
    // The exact list shows that one click was heard and no other sound, so the refused button
    // still answers the player.
    EXPECT_EQ(canvas->played, std::vector<int>{0});
    EXPECT_FALSE(visible("giveupdlg"));
    EXPECT_FALSE(visible("Dim"));
    EXPECT_TRUE(game->calls.empty());
}

TEST_F(FennimoorCanvasButtonsTest, GivingUpAsksOverTheTurnedCardsUnlessCardsAreHeld) {
    dealGame();
    // Held cards go back first; the question waits for the next click.
    game->getHeldCards()->addElement(game->getCardSprite(0));
    send("bgiveup");
    EXPECT_EQ(game->calls, std::vector<std::string>{"dropHeldCards"});
    EXPECT_FALSE(visible("giveupdlg"));

    game->getHeldCards()->removeAllElements();
    game->forgetCalls();
    send("bgiveup");
    EXPECT_TRUE(visible("giveupdlg"));
    EXPECT_TRUE(visible("Dim"));
    EXPECT_EQ(fontText(canvas->getGiveUpDialog(), "areyousurefont"),
              loadText("IDS_SUREFORNEWDEAL").getBytes());
    // The backs are shown while the question is open and turned away again on cancelling, so the
    // two expectations have to mirror each other.
    EXPECT_EQ(game->calls, std::vector<std::string>{"setAllCardBacksShown true"});

    game->forgetCalls();
    send("btn_cancelgiveup");
    EXPECT_FALSE(visible("giveupdlg"));
    EXPECT_FALSE(visible("Dim"));
    EXPECT_EQ(game->calls, std::vector<std::string>{"setAllCardBacksShown false"});
}

TEST_F(FennimoorCanvasButtonsTest, UndoTakesBackAMoveOnlyInATableStateAndDropsHeldCardsFirst) {
    dealGame();
    // Cleared first so that the true found below can only come from the undo.
    canvas->getGameState()->m_changed = false;
    send("Undo button hit");
    EXPECT_EQ(game->calls, std::vector<std::string>{"undo"});
    EXPECT_TRUE(canvas->getGameState()->m_changed);
    EXPECT_EQ(canvas->played, std::vector<int>{0});

    game->forgetCalls();
    game->getHeldCards()->addElement(game->getCardSprite(0));
    send("Undo button hit");
    EXPECT_EQ(game->calls, std::vector<std::string>{"dropHeldCards"});
    game->getHeldCards()->removeAllElements();

    // The console is made visible again after the change of state, so a refusal can be put down to
    // the won state and not to the hidden console.
    canvas->setState(FennimoorCanvas::STATE_WON);
    canvas->getConsoleDialog()->setVisible(true);
    game->forgetCalls();
    send("Undo button hit");
    EXPECT_TRUE(game->calls.empty());
}

TEST_F(FennimoorCanvasButtonsTest, ClosingTheOptionsTurnsTheCardsAndTakesAChangedBack) {
    dealGame();
    // The game on the table uses back 1. The stored choice 1 therefore needs no change, while 3
    // must reach the game as an extra call after the cards are turned.
    canvas->getGameState()->m_cardBack = 1;
    for (int stored : {1, 3}) {
        SCOPED_TRACE(stored);
        setProfileInt(lang::String("Kartenruckseite"), stored);
        canvas->getPopUpMenu()->setVisible(true);
        send("boptionspopup");
        ASSERT_TRUE(visible("optionsdlg"));
        EXPECT_TRUE(visible("Dim"));
        // Opening the options may itself make calls on the game; forgetting them here leaves just
        // those of the closing button.
        game->forgetCalls();
        send("boptionsclose");
        EXPECT_FALSE(visible("optionsdlg"));
        EXPECT_FALSE(visible("Dim"));
        std::vector<std::string> expected{"setAllCardBacksShown false"};
        if (stored != 1)
            expected.push_back("setCardBack 3");
        EXPECT_EQ(game->calls, expected);
    }
}

// ---- The resume box and the challenge boxes -----------------------------------------------------

TEST_F(FennimoorCanvasButtonsTest, ResumingStartsTheStoredChallengeThroughItsTransition) {
    const lang::String savedName("ChallengeModeSavedGame");
    setProfileInt(savedName, 23);
    canvas->getResumeGameDialog()->setVisible(true);
    send("okresume");
    // The button only records what is to be started; the start itself is left to the transition.
    // The stored id stays at 23, so the saved game is still known when the transition gets to it.
    EXPECT_EQ(canvas->getPendingTransition(), FennimoorCanvas::TRANSITION_RESUME_CHALLENGE_GAME);
    EXPECT_TRUE(canvas->isResumeRequested());
    EXPECT_TRUE(canvas->isStartPending());
    EXPECT_STREQ(canvas->getPendingGameName().getBytes(),
                 ChallengeLadder::makeChallengeName(23).getBytes());
    EXPECT_EQ(profileInt(savedName, -1), 23);
}

TEST_F(FennimoorCanvasButtonsTest, ANewChallengeFromTheResumeBoxForgetsTheStoredOne) {
    const lang::String savedName("ChallengeModeSavedGame");
    setProfileInt(savedName, 23);
    // Set beforehand so that the button has a request to withdraw. The stored id turns from 23 to
    // -1, the value that stands for no saved challenge.
    canvas->setResumeRequested(true);
    canvas->getResumeGameDialog()->setVisible(true);
    send("btn_newchallenge");
    EXPECT_EQ(canvas->getPendingTransition(), FennimoorCanvas::TRANSITION_RESUME_TO_CHALLENGES);
    EXPECT_FALSE(canvas->isResumeRequested());
    EXPECT_FALSE(canvas->isStartPending());
    EXPECT_EQ(profileInt(savedName, 0), -1);
}

struct RunCase {
    int id;
    int streak;
    bool runGoesOn;
};

// A run is unfinished while the current streak of that very challenge is not a multiple of its
// length; another challenge's counts play no part.
TEST_F(FennimoorCanvasButtonsTest, TheWinBoxOffersToGoOnWithAnUnfinishedRun) {
    // Challenge 13 has runs of three: streaks 1 and 2 are inside the run, 3 ends it, and 4 is the
    // first win of the next. For challenge 30 the boundary lies between 6 and 7, and for 11 a
    // single win already ends the run.
    const RunCase cases[] = {
        {13, 1, true},  {13, 2, true}, {13, 3, false}, {13, 4, true},  {44, 2, true},
        {44, 3, false}, {30, 6, true}, {30, 7, false}, {11, 1, false},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.streak));
        toTable();
        playChallenge(c.id, c.streak);
        // Another challenge's count must not keep this run going.
        setProfileInt(lang::String("Challenge13_Won"), c.id == 13 ? 0 : 2);
        // The box may still be open from an earlier case, which would make an ended run look
        // unfinished.
        canvas->getStartNewChallengeDialog()->setVisible(false);
        canvas->getWinnerDialog()->setVisible(true);
        canvas->forget();
        send("btn_challengemenu_fromwin");
        EXPECT_EQ(visible("startnewchallengedlg"), c.runGoesOn);
        // The two outcomes exclude each other: either the question opens and no transition is
        // pending, or the transition starts and the question stays closed.
        EXPECT_EQ(canvas->getPendingTransition(),
                  c.runGoesOn ? -1 : FennimoorCanvas::TRANSITION_WINNER_TO_CHALLENGES);
        if (c.runGoesOn) {
            EXPECT_EQ(fontText(canvas->getStartNewChallengeDialog(), "fontspriteresume"),
                      loadText("IDS_CHALLENGESAVEDGAME").getBytes());
        }
        // The transition's midpoint, so the next case starts from the table again.
        canvas->transitionHook(0);
    }
}

TEST_F(FennimoorCanvasButtonsTest, GivingUpARunRestartsItsStreakButKeepsItsWins) {
    toTable();
    playChallenge(13, 2);
    setProfileInt(lang::String("Challenge13_Won"), 5);
    setProfileInt(lang::String("ChallengeModeSavedGame"), 13);
    canvas->getWinnerDialog()->setVisible(true);
    // The question lies over the win box here, as it does after the challenge menu button of an
    // unfinished run, so one answer has to close both.
    canvas->getStartNewChallengeDialog()->setVisible(true);
    send("okresumecurrentchallengegame");
    // The fallback of -1 proves that a 0 was really written. Only the current streak restarts; the
    // total of 5 wins set above is left as it was.
    EXPECT_EQ(profileInt(lang::String("Challenge13_CWS"), -1), 0);
    EXPECT_EQ(profileInt(lang::String("Challenge13_Won")), 5);
    EXPECT_EQ(profileInt(lang::String("ChallengeModeSavedGame")), -1);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_CHALLENGE_MENU);
    EXPECT_TRUE(visible("challengedlg"));
    EXPECT_FALSE(visible("winnerdlg"));
    EXPECT_FALSE(visible("startnewchallengedlg"));
    EXPECT_FALSE(visible("consoledlg"));
    EXPECT_FALSE(game->isVisible());
}

TEST_F(FennimoorCanvasButtonsTest, LeavingAChallengeUnderWayBooksItAsLost) {
    dealGame();
    playChallenge(21, 0);
    // This flag decides the path: while it is set, the menu entry asks first and the confirmed
    // answer books a loss; once it is cleared, the same entry goes straight to the challenge menu.
    canvas->setGameInProgress(true);
    canvas->getChallengePopUpMenu()->setVisible(true);
    send("bpopupnewchal_resumedlg");
    ASSERT_TRUE(visible("startnewchallengedlg"));
    EXPECT_TRUE(visible("Dim"));
    send("okresumecurrentchallengegame");
    EXPECT_EQ(profileInt(lang::String("Challenge21_Lost")), 1);
    EXPECT_FALSE(canvas->isGameInProgress());
    EXPECT_TRUE(visible("challengedlg"));

    // With nothing under way the challenge menu comes at once.
    canvas->getChallengeDialog()->setVisible(false);
    // Stored again because the second path has to clear the id on its own, without the question
    // that did it before.
    setProfileInt(lang::String("ChallengeModeSavedGame"), 21);
    send("bpopupnewchal_resumedlg");
    EXPECT_FALSE(visible("startnewchallengedlg"));
    EXPECT_TRUE(visible("challengedlg"));
    EXPECT_EQ(profileInt(lang::String("ChallengeModeSavedGame")), -1);
}

TEST_F(FennimoorCanvasButtonsTest, ContinuingARunFromTheWinBoxShowsTheRunsCountAgain) {
    dealGame();
    playChallenge(13, 1);
    canvas->getWinnerDialog()->setVisible(true);
    canvas->setGameWon(false);
    send("bcontinue_inarowchallengegames");
    EXPECT_FALSE(visible("winnerdlg"));
    // Only the first call is compared, as dealing on goes through further calls that are not the
    // subject here.
    EXPECT_EQ(game->calls.front(), "gatherCards true");
    EXPECT_EQ(postsOf("Delay new deal").size(), 1u);
    ASSERT_TRUE(visible("itopconsolegamenamePartThree"));
    // The line is built from the stored streak of 1 and the run length of 3, and is shown in the
    // third title while the first stays visible.
    EXPECT_STREQ(canvas->getConsoleTitle(2)->getText().getBytes(), " WINS 1 OF 3");
    EXPECT_TRUE(visible("itopconsolegamename"));
}

// ---- The consent prompt -------------------------------------------------------------------------

TEST_F(FennimoorCanvasButtonsTest, TheConsentMarkTogglesTheStoredAnswer) {
    sprite::DialogSprite* prompt = canvas->getGlobalScoresDialog();
    prompt->setVisible(true);
    sprite::SpriteBase* mark = prompt->getSprite("bGlobalScoresX");
    // The mark starts visible, so the first click must turn it off and store 0, and the second
    // must turn it on and store 1. Sprite and stored value are checked together because they have
    // to stay in step.
    mark->setVisible(true);
    send("globalhshotspot");
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(profileInt(lang::String("VOROREREDE"), -1), 0);
    send("globalhshotspot");
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(profileInt(lang::String("VOROREREDE"), -1), 1);

    send("okglobal");
    EXPECT_FALSE(prompt->isVisible());
    auto next = postsOf("Won_ShowNewDealButton");
    ASSERT_EQ(next.size(), 1u);
    // Closing the prompt does not continue directly but posts the next step for one frame later.
    // The reuse flag sets it apart from the deal posts, which carry no flags.
    EXPECT_EQ(next[0].delay, 1);
    EXPECT_EQ(next[0].flags, sprite::GameCanvas3::NOTIFY_REUSE);
}

// ---- The console's menu button ------------------------------------------------------------------

TEST_F(FennimoorCanvasButtonsTest, TheMenuButtonOffersTheRuleBookOnlyWhileNoneIsOpen) {
    toTable();
    // Both menus hold an entry of the same name, and the canvas has to keep the two in line
    // whichever menu is opened.
    auto entry = [&](sprite::DialogSprite* menu) {
        return dynamic_cast<sprite::ButtonMixin*>(menu->getSprite("binstructionspopup"));
    };
    canvas->getInstructionsDialog()->setVisible(true);
    send("bmenu");
    EXPECT_EQ(entry(canvas->getPopUpMenu())->getState(), sprite::ButtonMixin::DISABLED);
    EXPECT_EQ(entry(canvas->getChallengePopUpMenu())->getState(), sprite::ButtonMixin::DISABLED);
    EXPECT_EQ(canvas->played, std::vector<int>{0});

    canvas->getInstructionsDialog()->setVisible(false);
    // The two entries now differ: the one in the normal menu is still disabled, the other is
    // selected. Only the disabled one may be set to normal, so a blanket reset of both would fail
    // here.
    entry(canvas->getChallengePopUpMenu())->setState(sprite::ButtonMixin::SELECTED);
    send("bmenurolldown");
    EXPECT_EQ(entry(canvas->getPopUpMenu())->getState(), sprite::ButtonMixin::NORMAL);
    EXPECT_EQ(entry(canvas->getChallengePopUpMenu())->getState(), sprite::ButtonMixin::SELECTED);
}

// ---- The web link -------------------------------------------------------------------------------

TEST_F(FennimoorCanvasButtonsTest, TheLinkOpensNoAddressButAWebOne) {
    settings->setString(lang::String("VISITURL"), lang::String("file:///etc/passwd"));
    canvas->getMainMenuDialog()->setVisible(true);
    kernel_testing::DebugCapture debug;
    send("link");
    // The address is refused with a debug line of its own. The second check makes sure that no
    // failed start is reported, as there would be if the address had been handed on.
    EXPECT_NE(debug.text().find("not opened: file:///etc/passwd"), std::string::npos);
    EXPECT_EQ(debug.text().find("cannot start"), std::string::npos);
}

// A desktop opener standing in for xdg-open, first in PATH; the boxes the player is shown are
// collected instead.
class WebLinkTest : public FennimoorCanvasButtonsTest {
protected:
    void SetUp() override {
        FennimoorCanvasButtonsTest::SetUp();
        // A skip in the base set-up only returns from that function, so this one has to stop by
        // itself before it touches a canvas that may not have been made.
        if (IsSkipped())
            return;
        // PATH may be unset, and a null pointer must not be joined to a string, hence the
        // fallback. The old entries stay behind the new folder because the scripts need ordinary
        // commands such as sleep.
        const char* path = std::getenv("PATH");
        m_path = std::make_unique<test_support::ScopedEnv>(
            "PATH", (m_bin.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str());
        // The hook captures this, so it must be removed before the test object goes; TearDown does
        // that first. Returning IDOK answers the box at once and no real window waits for the
        // player.
        winuser::setMessageBoxHook([this](HWND, const char* text, const char*, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        settings->setString(lang::String("VISITURL"), lang::String("https://example.org/visit"));
        canvas->getMainMenuDialog()->setVisible(true);
    }
    void TearDown() override {
        winuser::setMessageBoxHook(nullptr);
        m_path.reset();
        FennimoorCanvasButtonsTest::TearDown();
    }
    void useOpener(const char* script) {
        const std::string opener = m_bin.path() + "/xdg-open";
        // The stream is a temporary that closes at the end of this statement. The script is then
        // complete and no longer open for writing, which matters because a file still open for
        // writing may not be executable.
        std::ofstream(opener) << script;
        chmod(opener.c_str(), 0755);
    }
    // Frame steps until the opener has answered (nothing is watched any more), or until a few
    // seconds have passed.
    void stepUntilAnswered() {
        // At most 500 rounds of 10 milliseconds, about five seconds. The sleep gives the opener, a
        // separate process, real time to run; the frame steps let the canvas look at it.
        for (int i = 0; i < 500 && watching(); ++i) {
            canvas->stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // INT32_MAX is the count given when no look at an opener is due, so any smaller value means
    // that one is still being waited for.
    bool watching() { return canvas->stepsBeforeNextLook() != INT32_MAX; }

    test_support::TempFolder m_bin{"fennimoor-opener"};
    std::unique_ptr<test_support::ScopedEnv> m_path;
    std::vector<std::string> boxes;
};

// xdg-open present with no browser to hand the address to: its failure comes after the click,
// and the player is told once, with the address to open by hand.
TEST_F(WebLinkTest, AnOpenerThatFindsNoBrowserIsToldToThePlayer) {
    useOpener("#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n");
    send("link");
    EXPECT_TRUE(boxes.empty()) << "the opener answers later";
    EXPECT_TRUE(canvas->isQuiet()) << "the stage may sleep between looks at the opener";
    EXPECT_GT(canvas->stepsBeforeNextLook(), 0);
    // 1000 divided by the frame period is the number of steps in one second, so this bound follows
    // the frame rate instead of fixing a count.
    EXPECT_LE(canvas->stepsBeforeNextLook(), 1000 / sprite::framePeriod) << "a look a second";
    stepUntilAnswered();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("https://example.org/visit"), std::string::npos) << boxes[0];
    // One more step after the answer shows that the message is not repeated once the opener has
    // been dealt with.
    canvas->stepFrame();
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(WebLinkTest, NoOpenerAtAllIsToldAtOnce) {
    // This replaces the whole PATH instead of adding to it, so an xdg-open installed on the
    // machine cannot be found either. It is undone when the test body ends, before TearDown
    // restores the outer value.
    test_support::ScopedEnv noOpener("PATH", (m_bin.path() + "/nothing-here").c_str());
    send("link");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("https://example.org/visit"), std::string::npos) << boxes[0];
}

// An opener that hands the address on ends well, or stays while the browser it started runs:
// neither is a failure, however it ends after the wait for its answer.
TEST_F(WebLinkTest, AnOpenerThatOpensABrowserTellsNothing) {
    ASSERT_TRUE(canvas->isQuiet());
    useOpener("#!/bin/sh\nexit 0\n");
    send("link");
    stepUntilAnswered();
    EXPECT_FALSE(watching());
    EXPECT_TRUE(boxes.empty());

    // With the fake clock the wait for a verdict passes by advancing time and not by sitting
    // through it. The opener itself still runs in real time.
    kernel_testing::FakeClock clock(1000);
    // The script loops until this file exists, so the test and not the scheduler decides when the
    // opener ends, and it ends with a failing code.
    const std::string ended = m_bin.path() + "/ended";
    useOpener(("#!/bin/sh\nwhile [ ! -e '" + ended + "' ]; do sleep 0.01; done\nexit 3\n").c_str());
    send("link");
    canvas->stepFrame();
    // The opener is still running when the full waiting time has passed. The next step takes that
    // as success and stops watching.
    clock.advanceMilliseconds(WebLink::VerdictMs);
    canvas->stepFrame();
    EXPECT_FALSE(watching()) << "no longer waited for";
    std::ofstream(ended) << "";
    // About 300 milliseconds of real time, many times the script's polling interval of 10, so the
    // opener has a chance to end with code 3 while frames go on and a late message would be
    // caught.
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        canvas->stepFrame();
    }
    EXPECT_TRUE(boxes.empty()) << "a browser closed long after the click is no failed link";
}

// ---- Names of hidden boxes, and exact names -----------------------------------------------------

TEST_F(FennimoorCanvasButtonsTest, AButtonOfAHiddenBoxDoesNothing) {
    const char* const names[] = {
        "bcontinuefromwin_newdeal",
        "bcontinue_inarowchallengegames",
        "okglobal",
        "globalhshotspot",
        "okresumecurrentchallengegame",
        "startnewchallenge_gotochallengemenu",
        "okresume",
        "btn_newchallenge",
        "btn_cancelgiveup",
        "btn_cancel",
        "btn_menu_fromgameover",
        "btn_challengemenu_fromgameover",
        "btn_challengemenu_fromwin",
        "btn_newdeal",
        "btn_samedeal",
        "btn_onchal_backtomainmenu",
        "link",
        "boptionsmm",
        "boptionspopup",
        "binstructionspopup",
        "btn_onmainmenu_challenges",
        "bStartGame_Klondike",
        "Challenge_Klondike",
        "bmenu",
        "Undo button hit",
        "boptionsclose",
        "bcloseinstructions",
        // Exact names in another case.
        "BCONTINUE_INAROWCHALLENGEGAMES",
        "BGIVEUP",
    };
    dealGame();
    canvas->hideAllDialogs();
    // The game is visible and the state is playing, so the buttons are not refused for want of a
    // running game; what is missing is their box.
    game->setVisible(true);
    canvas->getPopUpMenu()->setVisible(false);
    canvas->getChallengePopUpMenu()->setVisible(false);
    // Forgetting comes after the hiding, since hiding the boxes may leave calls and sounds of its
    // own in the records.
    game->forgetCalls();
    canvas->forget();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        send(name);
        // Not even the click is heard: the name is dropped before any sound, post or call is made.
        // The records are not emptied between names, so the first one that reacts also fails those
        // after it.
        EXPECT_TRUE(canvas->played.empty());
        EXPECT_TRUE(canvas->posted.empty());
        EXPECT_TRUE(game->calls.empty());
        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
        EXPECT_EQ(canvas->getPendingTransition(), -1);
        EXPECT_FALSE(canvas->isStartPending());
        EXPECT_FALSE(visible("Dim"));
    }
}

TEST_F(FennimoorCanvasButtonsTest, NamesCompareWithoutCaseUnlessExact) {
    dealGame();
    canvas->getGameOverDialog()->setVisible(true);
    send("BTN_NEWDEAL");
    // An exact name: the end-of-game buttons are compared case for case.
    EXPECT_TRUE(visible("gameoverdlg"));
    canvas->getWinnerDialog()->setVisible(true);
    // The counterpart to the exact name above: this one is accepted in mixed case, so its box
    // closes. The win box has to be shown first, or the name would be ignored for that reason
    // instead.
    send("BContinueFromWin_NewDeal");
    EXPECT_FALSE(visible("winnerdlg"));
}

} // namespace

namespace {

// A challenge won or lost and left for the menus kept its id as the game to resume, though its
// records had been cleared: the challenge menu then offered to resume a game that was over.
TEST_F(FennimoorCanvasButtonsTest, AFinishedChallengeIsNotOfferedForResuming) {
    struct Case {
        const char* button;
        bool won;
    } cases[] = {
        {"btn_challengemenu_fromwin", true},
        {"btn_challengemenu_fromgameover", false},
        {"btn_menu_fromgameover", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        toTable();
        // The streak of 1 and the saved id together describe a challenge that could be resumed,
        // which makes the -1 expected below a change made by the button.
        playChallenge(48, 1);
        setProfileInt(lang::String("ChallengeModeSavedGame"), 48);
        (c.won ? canvas->getWinnerDialog() : canvas->getGameOverDialog())->setVisible(true);
        send(c.button);
        EXPECT_EQ(profileInt(lang::String("ChallengeModeSavedGame")), -1);
        // Runs the midpoint of any transition the button started, so that none is still pending
        // when the next case returns to the table.
        canvas->transitionHook(0);
    }
}

} // namespace
