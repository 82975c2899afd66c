// Klondike's saved game through the canvas, over a store file that outlives the canvas as the
// profile outlives the program: resumed after leaving for the menu and after closing the window,
// cleared when the game is decided, and a damaged record met with a fresh deal that leaves the
// store as it was, keeps the record aside and tells the player.
#include "platform/user/user_testing.h"
#include "tests/shell/DamagedRecords.h"
#include "tests/variants/KlondikePlayer.h"
#include "tests/variants/KlondikeTableFixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

using klondike_player::Action;
using record_bytes::Bytes;

const int kSeed = 30;

class KlondikeSavesTest : public KlondikeTableFixture {
protected:
    static void SetUpTestSuite() { SetUpProgramTestSuite(); }

    void SetUp() override {
        KlondikeTableFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        backToMenu();
    }

    void backToMenu() { showMainMenu(); }

    // A game chosen on the main menu, its lights run to the end.
    void choose(const char* name) { ASSERT_EQ(chooseOnMenu(name), game); }
    void chooseKlondike() { choose("bStartGame_Klondike"); }

    // The masked transition reaches its middle, where the stage swaps the screens.
    void transitionMidpoint(int kind) {
        ASSERT_EQ(canvas->getPendingTransition(), kind);
        canvas->transitionHook(0);
    }

    int savedChallenge() {
        return canvas->getProfileStore()->getInt(FennimoorCanvas::getChallengeSaveKey(), -1);
    }

    // The console's deal button under the instructions, and the deal run to its end.
    void dealFromInstructions() {
        pressDeal(game, kSeed);
        framesWhileDealing(600);
        settle();
        ASSERT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    }

    // The test player's next moves, by the pointer.
    void play(int moves) {
        klondike_player::GreedyPlayer player;
        Action action;
        for (int step = 0; step < moves; ++step) {
            ASSERT_TRUE(player.choose(*state(), action));
            if (action.kind == Action::TURN) {
                std::pair<int, int> stock = pilePoint(KlondikeState::STOCK);
                click(stock.first, stock.second);
            } else {
                std::pair<int, int> to = pilePoint(action.to);
                drag(action.from, action.index, to.first, to.second);
            }
        }
        ASSERT_TRUE(canvas->isGameInProgress());
    }

    std::string valueName(const char* suffix) {
        return std::string(loadText("IDS_KLONDIKE_REG").getBytes()) + suffix;
    }

    // The stored bytes of a value; "missing" when there is none.
    Bytes stored(const std::string& name) {
        lang::ByteArray bytes;
        if (!canvas->getProfileStore()->getBinary(lang::String(name.c_str()), &bytes))
            return Bytes{'m', 'i', 's', 's', 'i', 'n', 'g'};
        return Bytes(bytes.data, bytes.data + bytes.length);
    }

    void store(const std::string& name, const Bytes& bytes) {
        lang::ByteArray array(static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), array.data);
        canvas->getProfileStore()->setBinary(lang::String(name.c_str()), array);
    }

    // What the player would see of the game: the position with its undo list, the reshuffles.
    std::string shownGame() {
        return klondike_fixture::text(*state(), true) + "reshuffles " +
               std::to_string(canvas->getConfiguredReshuffles()) + "/" +
               std::to_string(canvas->getRemainingReshuffles()) + "\n";
    }
};

TEST_F(KlondikeSavesTest, AGameLeftForTheMenuOrClosedComesBackAtTheNextStart) {
    chooseKlondike();
    dealFromInstructions();
    play(8);
    // Counts a profile could hold: they must come back as they were.
    canvas->setConfiguredReshuffles(3);
    canvas->setRemainingReshuffles(1);
    std::string left = shownGame();
    ASSERT_TRUE(canvas->getPopUpMenu()->isVisible());
    leaveForMenu();
    ASSERT_GT(stored(valueName("_Current")).size(), 1u);
    ASSERT_GT(stored(valueName("_SameDeal")).size(), 1u);

    restart();
    chooseKlondike();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING) << "resumed without a question";
    EXPECT_EQ(shownGame(), left);
    EXPECT_TRUE(canvas->isGameInProgress());
    EXPECT_TRUE(game->isVisible());
    EXPECT_TRUE(spritesAgree());

    // A few more moves, then the window closes: the frame stops the stage as it goes.
    play(4);
    std::string closed = shownGame();
    ASSERT_NE(closed, left);
    canvas->stop();
    restart();
    chooseKlondike();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(shownGame(), closed);
    EXPECT_TRUE(spritesAgree());
    // The same deal replays the deal the saved game began with.
    KlondikeState* dealt = klondike_fixture::deal(kSeed, state()->m_drawCount, -1);
    ASSERT_TRUE(game->restoreSameDealState());
    EXPECT_EQ(klondike_fixture::text(*state()), klondike_fixture::text(*dealt));
    dealt->release();
}

TEST_F(KlondikeSavesTest, TheResumeQuestionContinuesTheSavedChallengeOrLetsItGo) {
    const lang::String challenge = FennimoorCanvas::makeChallengeName(11);
    choose(challenge.getBytes());
    ASSERT_EQ(canvas->getCurrentId(), 11);
    dealFromInstructions();
    play(6);
    const std::string left = shownGame();
    leaveForMenu();
    ASSERT_EQ(savedChallenge(), 11);

    // "okresume": the saved challenge is on the table at once, as it was left.
    restart();
    menu->getMarquee()->setStopped(true);
    sendEvent("btn_onmainmenu_challenges");
    ASSERT_TRUE(canvas->getResumeGameDialog()->isVisible()) << "the question is asked";
    sendEvent("okresume");
    transitionMidpoint(FennimoorCanvas::TRANSITION_RESUME_CHALLENGE_GAME);
    EXPECT_FALSE(canvas->getResumeGameDialog()->isVisible());
    EXPECT_EQ(canvas->getChallengeMode(), 1);
    EXPECT_EQ(canvas->getCurrentId(), 11);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
    EXPECT_EQ(shownGame(), left);
    EXPECT_TRUE(spritesAgree());
    EXPECT_FALSE(canvas->isResumeRequested());

    // "btn_newchallenge": the challenge menu, and the saved game is no longer offered.
    restart();
    menu->getMarquee()->setStopped(true);
    sendEvent("btn_onmainmenu_challenges");
    ASSERT_TRUE(canvas->getResumeGameDialog()->isVisible());
    sendEvent("btn_newchallenge");
    EXPECT_EQ(savedChallenge(), -1);
    transitionMidpoint(FennimoorCanvas::TRANSITION_RESUME_TO_CHALLENGES);
    EXPECT_FALSE(canvas->getResumeGameDialog()->isVisible());
    EXPECT_TRUE(canvas->getChallengeDialog()->isVisible());
    backToMenu();
    choose(challenge.getBytes());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS) << "a fresh deal";
}

TEST_F(KlondikeSavesTest, ClosingSavesOnlyAGameThatLeavingForTheMenuWouldSave) {
    struct Case {
        const char* what;
        int state;
        bool won;
        bool lost;
        bool saved;
    } cases[] = {
        {"playing", FennimoorCanvas::STATE_PLAYING, false, false, true},
        {"cards held", FennimoorCanvas::STATE_CARDS_MOVING, false, false, true},
        {"paused while playing", FennimoorCanvas::STATE_PAUSED, false, false, true},
        {"won", FennimoorCanvas::STATE_WON, true, false, false},
        {"lost", FennimoorCanvas::STATE_LOST, false, true, false},
        {"on the main menu", FennimoorCanvas::STATE_MAIN_MENU, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        canvas->clearSavedGame(0);
        chooseKlondike();
        dealFromInstructions();
        play(3);
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        canvas->setState(c.state);
        canvas->setGameWon(c.won);
        canvas->setGameLost(c.lost);
        EXPECT_EQ(canvas->isGameSavable(), c.saved);
        canvas->stop();
        EXPECT_EQ(stored(valueName("_Current")).size() > 1, c.saved);
    }
}

// The saving sign tells the player a game was kept: the empty record of a game without a move
// keeps none. A missing deal as dealt still stores the empty record, so that the record of an
// earlier deal is not left behind.
TEST_F(KlondikeSavesTest, OnlyAKeptGameShowsTheSavingSignAndAMissingDealClearsItsRecord) {
    chooseKlondike();
    dealFromInstructions();
    sprite::SpriteBase* sign = canvas->getSavingSign();
    ASSERT_NE(sign, nullptr);
    sign->setVisible(false);
    ASSERT_FALSE(canvas->isGameInProgress());
    game->saveGameInProgress();
    EXPECT_EQ(stored(valueName("_Current")), Bytes{0});
    EXPECT_FALSE(sign->isVisible()) << "no game was kept";
    play(3);
    game->saveGameInProgress();
    ASSERT_GT(stored(valueName("_Current")).size(), 1u);
    ASSERT_GT(stored(valueName("_SameDeal")).size(), 1u);
    EXPECT_TRUE(sign->isVisible());
    game->saveGame(nullptr, false);
    EXPECT_EQ(stored(valueName("_SameDeal")), Bytes{0});
}

TEST_F(KlondikeSavesTest, ADecidedGameLeavesOneZeroByteInBothRecords) {
    struct Case {
        const char* what;
        int challengeId; // -1: plain Klondike
        bool win;
    } cases[] = {
        {"plain game won", -1, true},
        {"plain game lost", -1, false},
        {"challenge lost", 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        canvas->clearSavedGame(0);
        chooseKlondike();
        if (c.challengeId >= 0) {
            canvas->setChallengeMode(1);
            canvas->setCurrentId(c.challengeId);
        }
        dealFromInstructions();
        play(3);
        game->saveGameInProgress();
        std::string current =
            c.challengeId >= 0 ? "ChallengeModeSavedGame_Current" : valueName("_Current");
        std::string sameDeal =
            c.challengeId >= 0 ? "ChallengeModeSavedGame_SameDeal" : valueName("_SameDeal");
        ASSERT_GT(stored(current).size(), 1u);
        ASSERT_GT(stored(sameDeal).size(), 1u);
        if (c.win) {
            // One card short of the win: it goes home by the pointer.
            setPosition(game, "2: Ac 2c 3c 4c 5c 6c 7c 8c 9c Tc Jc Qc Kc\n"
                              "3: As 2s 3s 4s 5s 6s 7s 8s 9s Ts Js Qs Ks\n"
                              "4: Ah 2h 3h 4h 5h 6h 7h 8h 9h Th Jh Qh Kh\n"
                              "5: Ad 2d 3d 4d 5d 6d 7d 8d 9d Td Jd Qd\n"
                              "6: Kd\n");
            std::pair<int, int> home = pilePoint(5);
            drag(6, 0, home.first, home.second);
            ASSERT_TRUE(canvas->isGameWon());
        } else {
            canvas->setGameLost(true);
        }
        frame();
        EXPECT_EQ(stored(current), Bytes{0});
        EXPECT_EQ(stored(sameDeal), Bytes{0});
        if (c.challengeId >= 0) {
            // Which challenge was saved is the card game's to reset, not the clearing's.
            EXPECT_EQ(canvas->getProfileStore()->getInt(FennimoorCanvas::getChallengeSaveKey(), -1),
                      c.challengeId);
        }
    }
}

// A damaged record gives a fresh deal and changes nothing the game stores; the record is kept,
// byte for byte, under a name of its own beside it, where it outlives the next save, and the
// player is told once, in a box over the rule page, that the game could not be continued.
TEST_F(KlondikeSavesTest, ADamagedRecordGivesAFreshDealIsKeptAsideAndThePlayerIsToldOnce) {
    std::vector<std::string> boxes;
    winuser::setMessageBoxHook([&](HWND, const char* text, const char* caption, UINT) {
        boxes.push_back(std::string(caption) + "|" + text);
        return IDOK;
    });
    struct Unhook {
        ~Unhook() { winuser::setMessageBoxHook(nullptr); }
    } unhook;
    const std::string aside = valueName("_Current_Unreadable");
    chooseKlondike();
    dealFromInstructions();
    play(6);
    leaveForMenu();
    const Bytes good = stored(valueName("_Current"));
    ASSERT_GT(good.size(), 1u);
    // Values beside the record that a start must leave alone.
    canvas->getProfileStore()->setInt(lang::String("ChallengeModeSavedGame"), 11);
    store("ChallengeModeSavedGame_Current", good);
    store("ChallengeModeSavedGame_SameDeal", good);
    const std::vector<std::string> others = {valueName("_SameDeal"),
                                             "ChallengeModeSavedGame_Current",
                                             "ChallengeModeSavedGame_SameDeal"};
    auto intsOf = [&]() {
        std::map<std::string, int> ints;
        for (const char* name : {"ChallengeModeSavedGame", "Kartenruckseite", "Klondike_Won",
                                 "Klondike_Lost", "Klondike_CWS", "Klondike_LWS"})
            ints[name] = canvas->getProfileStore()->getInt(lang::String(name), -7);
        return ints;
    };

    const std::vector<damaged_records::Row> rows = damaged_records::rows(good);
    for (const damaged_records::Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes damaged = good;
        row.damage(damaged);
        store(valueName("_Current"), damaged);
        std::map<std::string, Bytes> before;
        for (const std::string& name : others)
            before[name] = stored(name);
        std::map<std::string, int> intsBefore = intsOf();

        backToMenu();
        boxes.clear();
        kernel_testing::DebugCapture capture;
        chooseKlondike();
        std::string lines = capture.text();

        EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS) << "a fresh deal";
        // The box waits for the rule page to come up, and comes once.
        EXPECT_TRUE(boxes.empty()) << "told before the rule page was up";
        frames(60);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], std::string(loadText("IDS_GAMETITLE").getBytes()) +
                                "|Your saved game of Klondike could not be read, so it cannot be "
                                "continued: a new game starts instead.\n\nThe saved game is "
                                "kept, unchanged, in your settings.");
        EXPECT_TRUE(canvas->getInstructionsDialog()->isVisible());
        EXPECT_EQ(stored(aside), damaged);
        EXPECT_NE(lines.find("The refused record \"" + valueName("_Current") +
                             "\" is kept, unchanged, as \"" + aside +
                             "\" beside it, in Software\\Tallowick\\Fennimoor\\ANN of the "
                             "settings store\n"),
                  std::string::npos)
            << lines;
        size_t first = lines.find("Saved game");
        ASSERT_NE(first, std::string::npos) << lines;
        EXPECT_EQ(lines.find("Saved game", first + 1), std::string::npos)
            << "one line only: " << lines;
        std::string line = lines.substr(first, lines.find('\n', first) - first);
        EXPECT_NE(line.find("\"" + valueName("_Current") + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(row.reason), std::string::npos) << line;

        EXPECT_EQ(stored(valueName("_Current")), damaged) << "the damaged value stays";
        for (const std::string& name : others)
            EXPECT_EQ(stored(name), before[name]) << name;
        EXPECT_EQ(intsOf(), intsBefore);
    }

    // The same record met again is kept already, and was told of: no second box.
    Bytes damaged = stored(valueName("_Current"));
    backToMenu();
    boxes.clear();
    chooseKlondike();
    frames(60);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The fresh deal is a new game; the damaged value stays until the game is saved, and its
    // copy after that.
    dealFromInstructions();
    EXPECT_EQ(state()->getUndoCount(), 0);
    EXPECT_EQ(stored(valueName("_Current")), damaged);
    play(2);
    leaveForMenu();
    EXPECT_NE(stored(valueName("_Current")), damaged);
    EXPECT_EQ(stored(aside), damaged);
    restart();
    chooseKlondike();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
}

// A challenge's game that cannot be read is told of once, by the challenge's name, after the
// resume question led to it; its copy and its challenge are kept aside, and the ladder no longer
// offers it, so the window closed at the rule page does not bring the question back.
TEST_F(KlondikeSavesTest, AnUnreadableChallengeIsToldOfByItsNameAndNotOfferedAgain) {
    std::vector<std::string> boxes;
    winuser::setMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    struct Unhook {
        ~Unhook() { winuser::setMessageBoxHook(nullptr); }
    } unhook;
    choose(FennimoorCanvas::makeChallengeName(11).getBytes());
    dealFromInstructions();
    play(6);
    leaveForMenu();
    ASSERT_EQ(savedChallenge(), 11);
    Bytes damaged = stored("ChallengeModeSavedGame_Current");
    damaged_records::rows(damaged).front().damage(damaged);
    store("ChallengeModeSavedGame_Current", damaged);

    restart();
    menu->getMarquee()->setStopped(true);
    sendEvent("btn_onmainmenu_challenges");
    ASSERT_TRUE(canvas->getResumeGameDialog()->isVisible());
    sendEvent("okresume");
    transitionMidpoint(FennimoorCanvas::TRANSITION_RESUME_CHALLENGE_GAME);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS) << "a fresh deal";
    EXPECT_EQ(canvas->getCurrentId(), 11);
    // The box waits for the screens to finish changing: up at once, it held the change half-way.
    // (Without a window nothing paints, so the change ends here as its last painted frame would.)
    ASSERT_NE(canvas->transition, nullptr);
    frames(60);
    EXPECT_TRUE(boxes.empty()) << "told while the screens change";
    canvas->setTransition(nullptr);
    frames(60);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Your saved challenge, Klondike: No Undos, could not be read, so it "
                        "cannot be continued: the challenge starts again with a new game.\n\n"
                        "The saved game is kept, unchanged, in your settings.");
    EXPECT_EQ(stored("ChallengeModeSavedGame_Current_Unreadable"), damaged);
    EXPECT_EQ(canvas->getProfileStore()->getInt(lang::String("ChallengeModeSavedGame_Unreadable"),
                                                -1),
              11);
    EXPECT_EQ(savedChallenge(), -1);

    // The window closes at the rule page: the next start asks nothing and tells nothing.
    canvas->stop();
    restart();
    menu->getMarquee()->setStopped(true);
    sendEvent("btn_onmainmenu_challenges");
    EXPECT_FALSE(canvas->getResumeGameDialog()->isVisible()) << "offered again";
    EXPECT_EQ(canvas->getPendingTransition(), FennimoorCanvas::TRANSITION_MAIN_TO_CHALLENGES);
    frames(60);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(stored("ChallengeModeSavedGame_Current_Unreadable"), damaged);
}

} // namespace
