// The challenge menu on the archive's own description: its numbers against the ladder, the
// achievement marks and count, the pointer's statistics, presses on logos and places, the fly
// animation and the win bling; and what it does with numbers it cannot use.
#include "game/shell/ChallengeLadder.h"
#include "lang/loadText.h"
#include "platform/kernel/kernel_testing.h"
#include "platform/user/user.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"
#include "tests/dialogs/ChallengeDialogScene.h"
#include "tests/shell/TableState.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using challengetest::ChallengeScene;

// Helpers on top of the scene's menu, canvas and profile. Children are looked up by the names in
// the menu's description, where places count from 1, while the menu's own arrays count places and
// games from 0.
class ChallengeDialogTest : public ChallengeScene {
protected:
    sprite::SpriteBase* child(const std::string& name) {
        return menu->getSprite(lang::String(name.c_str()));
    }
    // A child that does not exist counts as not shown. EXPECT_FALSE(shown(...)) therefore also
    // passes for a misspelt name, so a new negative check needs a positive one for the same name
    // somewhere.
    bool shown(const std::string& name) {
        sprite::SpriteBase* s = child(name);
        return s != nullptr && s->isVisible();
    }
    // The cast is unchecked: the name must belong to an existing font sprite. The bytes are copied
    // into the returned string, so the result outlives the temporary text.
    std::string text(const std::string& name) {
        auto* font = static_cast<sprite::NewFontSprite*>(child(name));
        return font->getText().getBytes();
    }
    // The menu place (0-based) of an id in its game, -1 when absent.
    int placeOf(int id) {
        // Searches just the row of the game the ladder gives for the id. Id 14, for instance,
        // stands at index 3 of Klondike's row, so its button is "challenges4"; callers add the 1
        // themselves.
        const int game = ChallengeLadder::baseGameOf(id);
        for (int place = 0; place < ChallengeDialog::Places; ++place)
            if (menu->getChallengeId(game, place) == id)
                return place;
        return -1;
    }
    // Writes the three profile values behind a challenge's statistics, for id 14
    // "Challenge14_Won", "Challenge14_Lost" and "Challenge14_LWS". The menu's pictures and count
    // do not follow by themselves; a test must call the menu's update or hover over a place
    // afterwards.
    void setValues(int id, int won, int lost, int longest) {
        const std::string base = "Challenge" + std::to_string(id);
        profile->setInt(lang::String((base + "_Won").c_str()), won);
        profile->setInt(lang::String((base + "_Lost").c_str()), lost);
        profile->setInt(lang::String((base + "_LWS").c_str()), longest);
    }
    // Selects a game by its logo and lets the places finish flying in.
    void choose(int game) {
        pressChild(menu, ChallengeDialog::LogoButtons[game]);
        // Twenty frames cover the longest case: ten until the old places are gone and the new ones
        // start, then ten for the flight in. With fewer, the places would still be moving and
        // would take no pointer.
        canvas->step(20);
    }
};

TEST_F(ChallengeDialogTest, EveryChallengeHasOnePlaceUnderItsGameWithItsRule) {
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id) {
        SCOPED_TRACE(id);
        // The whole grid is searched without stopping at the first hit, so an id listed twice, or
        // under a second game, is caught as well as a missing one.
        int seen = 0, game = -1, place = -1;
        for (int g = 0; g < ChallengeDialog::Games; ++g)
            for (int p = 0; p < ChallengeDialog::Places; ++p)
                if (menu->getChallengeId(g, p) == id) {
                    ++seen;
                    game = g;
                    place = p;
                }
        // Stops the test here, because game and place are still -1 for an id that was not found
        // and would be used as indices below.
        ASSERT_EQ(seen, 1);
        EXPECT_EQ(game, ChallengeLadder::baseGameOf(id));
        // A place at or beyond the game's place count would hold its id but not be shown.
        EXPECT_LT(place, menu->getRecord(game, ChallengeDialog::RecordPlaceCount));
        // A game's record keeps one rule per place from RecordFirstRule on, in the same order as
        // the ids, so the place index serves both.
        const int rule = menu->getRecord(game, ChallengeDialog::RecordFirstRule + place);
        EXPECT_EQ(rule, ChallengeLadder::ruleTypeOf(id));
        // The name a press leaves is what the game start turns back into the id.
        canvas->setChallengeRuleName(ChallengeDialog::makeChallengeName(game, rule));
        lang::String layout, title, gameName, ruleName;
        // Clears what the previous round left, so the id checked below can come from nowhere but
        // setUpChallenge.
        canvas->setCurrentId(-1);
        EXPECT_TRUE(canvas->setUpChallenge(game, layout, title, gameName, ruleName));
        EXPECT_EQ(canvas->getCurrentId(), id);
    }
}

// The seconds each game's beat-the-clock challenge gives, as the menu's description holds them.
struct ClockChallenge {
    int id;
    int seconds;
};
// Written out here and not read from the menu, so that a changed number in the description makes
// the tests fail.
const ClockChallenge ClockChallenges[] = {{14, 300}, {17, 360}, {21, 300}, {25, 240}, {29, 180},
                                          {35, 420}, {39, 360}, {41, 420}, {48, 420}, {53, 420}};

// Gives -1 for an id without a clock. Both clock tests rely on that: one takes it as "not a clock
// challenge", the other as the clock value that must stay untouched.
int clockSecondsOf(int id) {
    for (const ClockChallenge& challenge : ClockChallenges)
        if (challenge.id == id)
            return challenge.seconds;
    return -1;
}

TEST_F(ChallengeDialogTest, BeatTheClockSecondsComeOnlyForTheClockChallenges) {
    // The range runs past both ends of the ladder's ids, 11 to 55, so ids that belong to no game
    // are asked for too.
    for (int id = -1; id <= 60; ++id) {
        SCOPED_TRACE(id);
        // A start value that is neither a time in the table nor the -1 of clockSecondsOf, so an
        // untouched variable can be told from one that was written.
        int seconds = -5;
        menu->getBeatClockTime(seconds, id);
        const int expected = clockSecondsOf(id);
        EXPECT_EQ(ChallengeLadder::isBeatTheClockChallenge(id), expected != -1);
        EXPECT_EQ(seconds, expected != -1 ? expected : -5) << "other ids leave the seconds alone";
    }
}

TEST_F(ChallengeDialogTest, TheConsoleClockStartsFromTheMenusSeconds) {
    // The test holds its own reference to this table and lends it to the canvas in place of a
    // running game.
    auto* running = new TableState();
    canvas->runningState = running;
    // The id without a clock comes last, after three that have one, so seconds kept from an
    // earlier challenge would show up on it.
    for (int id : {14, 25, 53, 13}) {
        SCOPED_TRACE(id);
        running->setClock(-1);
        canvas->setCurrentId(id);
        canvas->startConsoleClock();
        EXPECT_EQ(running->getClock(), clockSecondsOf(id))
            << "-1 stays for a challenge without a clock";
    }
    // The canvas lets go of the table before the test's reference is dropped, so it is not left
    // pointing at a freed object.
    canvas->runningState = nullptr;
    running->release();
}

TEST_F(ChallengeDialogTest, RunsAreAchievedByTheirLongestStreakAndTheCountShowsEveryChallenge) {
    struct Row {
        int id, won, longest;
        bool achieved;
    };
    // Challenge 55 counts with one win and no streak, so a plain challenge goes by its wins. The
    // runs go by the longest streak: 13 and 44 need three, 30 needs seven. Seven wins with a
    // streak of six are still not enough for 30, while a streak of seven is, whatever the win
    // count says.
    const Row rows[] = {
        {14, 0, 0, false}, {14, 1, 1, true},  {55, 1, 0, true},
        {13, 3, 1, false}, // three wins apart are not a run of three
        {13, 1, 3, true},  {44, 2, 2, false}, {44, 5, 3, true},
        {30, 6, 6, false}, {30, 7, 6, false}, {30, 2, 7, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " won " + std::to_string(row.won) + " longest " +
                     std::to_string(row.longest));
        setValues(row.id, row.won, 0, row.longest);
        const int game = ChallengeLadder::baseGameOf(row.id);
        // Must follow setValues: this call reads the profile and sets the achieved marks of the
        // game's places.
        menu->showChallengeProgress(game);
        const std::string n = std::to_string(placeOf(row.id) + 1);
        EXPECT_TRUE(shown("challenges" + n));
        EXPECT_EQ(shown("challenges_completed" + n), row.achieved);
        EXPECT_EQ(shown("challengeNamesCompleted" + n), row.achieved);
        menu->updateChallengeStats();
        EXPECT_EQ(text("challengestats"),
                  std::string("Challenges won: ") + (row.achieved ? "1" : "0") + " of 45");
        // Back to zero, so that the next row's count is 0 or 1. An achievement left standing would
        // make it "2 of 45".
        setValues(row.id, 0, 0, 0);
    }
    // Seven wins in a row satisfy the hardest run in the rows above, so no challenge is left out
    // for want of a longer streak.
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id)
        setValues(id, 7, 0, 7);
    menu->updateChallengeStats();
    EXPECT_EQ(text("challengestats"), "Challenges won: 45 of 45") << "every challenge counts";
}

TEST_F(ChallengeDialogTest, PointerOverAPlaceShowsItsStatisticsAndRule) {
    choose(0);
    // Stored after the places are already up, so the hover has to read the profile at that moment
    // and not values kept from when the game was chosen.
    setValues(14, 3, 1, 2);
    const std::string place = std::to_string(placeOf(14) + 1);
    ASSERT_TRUE(moveOver(menu, ("challenges" + place).c_str()));
    EXPECT_EQ(canvas->getCurrentId(), 14);
    EXPECT_EQ(std::string(canvas->getChallengeRuleName().getBytes()),
              ChallengeDialog::makeChallengeName(0, ChallengeLadder::CHALLENGE_RULE_BEAT_THE_CLOCK)
                  .getBytes());
    // The percentage is taken from the games played: 3 won and 1 lost make 4, and 3 of 4 is 75%.
    const std::pair<const char*, const char*> lines[] = {
        {"font_winStats", "Won: 3  Lost: 1"},
        {"font_percentStats", "Win: 75%"},
        {"font_streakStats", "Longest Win Streak: 2"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.first);
        EXPECT_TRUE(shown(line.first));
        EXPECT_EQ(text(line.first), line.second);
        sprite::SpriteBase* s = child(line.first);
        // The middle of the 800 wide menu. The half width is an integer division, so a text 101
        // wide starts at 400 - 50 = 350.
        EXPECT_EQ(s->getX(), 400 - s->getWidth() / 2) << "centred on 400";
    }
    EXPECT_TRUE(shown("ifontgamevariantdescription"));
    // Frame 1 is the button's picture under the pointer; it goes back to 0 when the hover is
    // cleared.
    EXPECT_EQ(static_cast<sprite::ButtonSprite*>(child("challenges" + place))->getFrame(), 1);

    // A rule picture without a rule the tables know: no description, but the name is still the
    // place's own challenge.
    static_cast<sprite::AnimateSprite*>(child("challengeNames" + place))->setFrame(-1);
    // The pointer does not leave the place in between, so this also shows that a repeated move
    // works the rule out again.
    ASSERT_TRUE(moveOver(menu, ("challenges" + place).c_str()));
    EXPECT_FALSE(shown("ifontgamevariantdescription"));
    EXPECT_EQ(std::string(canvas->getChallengeRuleName().getBytes()),
              ChallengeLadder::makeChallengeName(14).getBytes());

    // Off the places the statistics go.
    EXPECT_FALSE(move(menu, 5, 595));
    EXPECT_FALSE(shown("font_winStats"));
    EXPECT_FALSE(shown("ifontgamevariantdescription"));
}

// Sixteen rules showed their own name again as their description, which told the player nothing.
TEST_F(ChallengeDialogTest, EveryChallengeDescribesItsRuleInMoreThanItsName) {
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id) {
        SCOPED_TRACE(id);
        const int game = ChallengeLadder::baseGameOf(id);
        choose(game);
        const std::string place = std::to_string(placeOf(id) + 1);
        ASSERT_TRUE(moveOver(menu, ("challenges" + place).c_str()));
        ASSERT_TRUE(shown("ifontgamevariantdescription"));
        std::string description = text("ifontgamevariantdescription");
        // The shown description is wrapped to its width, so a name split over two lines would
        // differ from itself by a line break. With blanks instead, a description that is merely
        // the name compares equal.
        std::replace(description.begin(), description.end(), '\n', ' ');
        const int rule = ChallengeLadder::ruleTypeOf(id);
        const std::string name = loadText(ChallengeLadder::RULE_SHORT_KEYS[rule]).getBytes();
        EXPECT_NE(description, name);
        EXPECT_GT(description.size(), name.size());
        // A text still containing "IDS_" would be a string key shown to the player in place of its
        // text.
        EXPECT_EQ(description.find("IDS_"), std::string::npos) << description;
    }
}

TEST_F(ChallengeDialogTest, BackFromAGameTheLastHoverNoLongerShows) {
    choose(0);
    const std::string place = std::to_string(placeOf(14) + 1);
    ASSERT_TRUE(moveOver(menu, ("challenges" + place).c_str()));
    ASSERT_TRUE(shown("ifontgamevariantdescription"));

    // The canvas brings the menu back this way after a game, with the pointer elsewhere.
    menu->showChallengeProgress(menu->getSelectedChallenge());
    for (const char* line :
         {"font_winStats", "font_percentStats", "font_streakStats", "ifontgamevariantdescription"})
        EXPECT_FALSE(shown(line)) << line;
    // The button must drop its hover picture together with the texts, or the place would look
    // pointed at with nothing under the pointer.
    EXPECT_EQ(static_cast<sprite::ButtonSprite*>(child("challenges" + place))->getFrame(), 0);

    // Resting on a place again shows its texts as before.
    ASSERT_TRUE(moveOver(menu, ("challenges" + place).c_str()));
    EXPECT_TRUE(shown("font_winStats"));
    EXPECT_TRUE(shown("ifontgamevariantdescription"));
}

// The pointer stops on a place while the places still fly in, or the menu comes back after a
// game with the pointer resting on one: once the place rests there, it shows its statistics and
// rule as if the pointer had just moved onto it.
TEST_F(ChallengeDialogTest, APlaceComingToRestUnderAStillPointerShowsItsRule) {
    choose(0);
    int x = 0, y = 0;
    // Taken while the places rest, because the spot is needed later when the button itself is
    // somewhere else on its flight.
    centreOf(menu, "challenges2", &x, &y);
    pressChild(menu, "bAddictionChallengeButton");
    // Ten frames until the new places start, then two of their flight: they are visible but still
    // moving.
    canvas->step(12);
    move(menu, x, y);
    // The move above tells the menu once; the cursor position is what it can still look up later,
    // when the place comes to rest and no further move arrives.
    SetCursorPos(x, y);
    ASSERT_FALSE(shown("ifontgamevariantdescription")) << "a place in flight takes no pointer";
    canvas->step(20);
    EXPECT_TRUE(shown("ifontgamevariantdescription"));
    EXPECT_TRUE(shown("font_winStats"));
    // Addiction is game 5 and "challenges2" is index 1, so the id must come from the new game and
    // not from Klondike, over whose place the pointer's spot was measured.
    EXPECT_EQ(canvas->getCurrentId(), menu->getChallengeId(5, 1));
    EXPECT_EQ(static_cast<sprite::ButtonSprite*>(child("challenges2"))->getFrame(), 1);

    // Hidden for a game and shown again at rest, the pointer where it was.
    menu->setVisible(false);
    canvas->step();
    menu->showChallengeProgress(menu->getSelectedChallenge());
    // Preparing the places does not bring the texts back while the menu is hidden. That happens in
    // the first frame after it is visible again.
    ASSERT_FALSE(shown("ifontgamevariantdescription"));
    menu->setVisible(true);
    canvas->step();
    EXPECT_TRUE(shown("ifontgamevariantdescription"));
    EXPECT_TRUE(shown("font_winStats"));

    // Away from the places, or with a start pending, a place at rest shows nothing by itself.
    for (int pending = 0; pending < 2; ++pending) {
        SCOPED_TRACE(pending);
        // Each round breaks one condition alone. In round 0 the cursor is in the corner and no
        // start is requested; in round 1 it is over the place but a start is.
        SetCursorPos(pending ? x : 5, pending ? y : 595);
        canvas->setChallengeStartRequested(pending == 1);
        menu->setVisible(false);
        canvas->step();
        menu->showChallengeProgress(menu->getSelectedChallenge());
        menu->setVisible(true);
        canvas->step();
        EXPECT_FALSE(shown("ifontgamevariantdescription"));
    }
    // The cursor position outlives the test: left over a place, the next test's menu would
    // find its places coming to rest under it.
    SetCursorPos(5, 595);
}

TEST_F(ChallengeDialogTest, NothingAnswersWhileAStartIsPending) {
    choose(0);
    // An id no place has, so a hover that slipped through would change it.
    canvas->setCurrentId(-1);
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        // One flag at a time: round 0 sets the pending start, round 1 the requested one. Either
        // must silence the menu by itself.
        canvas->setStartPending(request == 0);
        canvas->setChallengeStartRequested(request == 1);
        EXPECT_FALSE(moveOver(menu, "challenges1"));
        EXPECT_EQ(text("font_winStats"), "");
        EXPECT_EQ(canvas->getCurrentId(), -1);
        EXPECT_EQ(pressChild(menu, "challenges1"), sprite::DialogSprite::NOT_HANDLED);
        EXPECT_EQ(pressChild(menu, "bSpiderChallengeButton"), sprite::DialogSprite::NOT_HANDLED);
        // The Spider press must also leave the selection alone, not merely report that it was not
        // handled.
        EXPECT_EQ(menu->getSelectedChallenge(), 0);
    }
}

TEST_F(ChallengeDialogTest, AnotherLogoFliesThePlacesApartAndBackTenFramesLater) {
    // No game is selected until a logo is pressed, so the first press has no places to fly apart.
    EXPECT_EQ(menu->getSelectedChallenge(), -1);
    pressChild(menu, "bKlondikeChallengeButton");
    EXPECT_EQ(menu->getSelectedChallenge(), 0);
    EXPECT_FALSE(canvas->wasPosted("FlyIn")) << "with no places showing they come at once";
    EXPECT_TRUE(shown("challenges5"));
    EXPECT_FALSE(shown("challenges6"));
    EXPECT_TRUE(shown("highlightgamelogo_challenge"));
    EXPECT_FALSE(shown("infoBox_instructions"));
    // Lets everything come to rest, so the next press on the logo meets places standing still.
    canvas->step(20);

    // The same logo again: only the highlight and the name picture are set.
    canvas->posted.clear();
    pressChild(menu, "bKlondikeChallengeButton");
    EXPECT_FALSE(canvas->wasPosted("Sound: expand"));
    EXPECT_FALSE(canvas->wasPosted("FlyIn"));
    EXPECT_TRUE(shown("challenges5"));

    canvas->posted.clear();
    pressChild(menu, "bLaBelleLucieChallengeButton");
    EXPECT_EQ(menu->getSelectedChallenge(), 1);
    ASSERT_TRUE(canvas->wasPosted("FlyIn"));
    for (const auto& post : canvas->posted)
        if (post.name == "FlyIn") {
            EXPECT_EQ(post.delay, 10);
            EXPECT_EQ(post.listener, menu);
        }
    EXPECT_TRUE(canvas->wasPosted("Sound: expand"));
    // The name picture has one frame per game, in the order of the logos.
    EXPECT_EQ(static_cast<sprite::AnimateSprite*>(child("logos_gamenames"))->getFrame(), 1);
    sprite::SpriteBase* logo = child("bLaBelleLucieChallengeButton");
    sprite::SpriteBase* ring = child("highlightgamelogo_challenge");
    // The ring's picture starts a little outside the logo: for a logo at 100, 50 it stands at 93,
    // 40.
    EXPECT_EQ(ring->getX(), logo->getX() - 7);
    EXPECT_EQ(ring->getY(), logo->getY() - 10);
    // One frame short of the posted delay: the old places must be gone before the new ones are set
    // up on the same sprites.
    canvas->step(9);
    EXPECT_FALSE(shown("challenges1")) << "flown apart and gone";
    // The tenth frame delivers "FlyIn", which switches the sprites to the new game's places and
    // starts their flight.
    canvas->step(1);
    EXPECT_TRUE(shown("challenges4"));
    EXPECT_FALSE(shown("challenges5")) << "La Belle Lucie has four challenges";
    canvas->step(10);
    // Ten frames after the start of the flight in, the places have reached their full alpha.
    EXPECT_EQ(child("challenges1")->getAlpha(), 128);
}

TEST_F(ChallengeDialogTest, APlacePressedAsksForItsChallenge) {
    choose(1);
    canvas->posted.clear();
    const std::string place = std::to_string(placeOf(19) + 1);
    EXPECT_EQ(pressChild(menu, ("challenges" + place).c_str()), sprite::DialogSprite::RESULT);
    EXPECT_EQ(std::string(menu->getResultName().getBytes()),
              ChallengeDialog::makeChallengeName(1, ChallengeLadder::ruleTypeOf(19)).getBytes());
    // The press just records the request, and the game starts later. While the request stands, the
    // menu takes no further pointer or press.
    EXPECT_TRUE(canvas->isChallengeStartRequested());
    EXPECT_TRUE(canvas->wasPosted("Sound: glamour lights 1"));
    EXPECT_FALSE(menu->getMarqueeLights()->isStopped()) << "the lights run their show first";
}

// La Belle Lucie's places, then the Spider logo: while the old places fly away and the new ones
// fly in, a press or a pointer where a place was answers nothing. Once the places rest, every
// place asks for its own challenge, the one whose rule and statistics it shows.
TEST_F(ChallengeDialogTest, PlacesInFlightTakeNoPointerAndAPressAsksForThePlacesOwnChallenge) {
    choose(1);
    int x = 0, y = 0;
    // Measured at rest on the old game, since the test presses where the place was and not where
    // it is flying.
    centreOf(menu, "challenges1", &x, &y);
    pressChild(menu, "bSpiderChallengeButton");
    ASSERT_EQ(menu->getSelectedChallenge(), 9);
    int inFlight = 0;
    bool rested = false;
    // The bound makes a place that never settles fail at the check after the loop instead of
    // hanging the test. About twenty frames are expected.
    for (int frame = 0; frame < 30 && !rested; ++frame) {
        SCOPED_TRACE(frame);
        sprite::SpriteBase* first = child("challenges1");
        // At rest means visible, with no move frames left, and not fading to nothing. The top byte
        // of the target colour is its alpha, which is 0 for a place flying away. Frame 0 is
        // excluded, so the moment right after the logo press counts as flight.
        rested = first->isVisible() && first->getMoveFrames() == 0 &&
                 (first->getTargetColor().value >> 24) != 0 && frame > 0;
        // Frames where no place shows are a press on empty space, which the menu answers with
        // its instructions box.
        if (!rested && first->isVisible()) {
            ++inFlight;
            // Set anew for every frame, so a hover that got through is reported in the frame where
            // it happened.
            canvas->setChallengeRuleName(lang::String("none"));
            canvas->setCurrentId(-7);
            move(menu, x, y);
            EXPECT_EQ(canvas->getCurrentId(), -7) << "no statistics of a place in flight";
            EXPECT_FALSE(shown("font_winStats"));
            // The press may be swallowed, so anything but a result is accepted here; what matters
            // is that no challenge is asked for.
            EXPECT_NE(press(menu, x, y), sprite::DialogSprite::RESULT);
            EXPECT_FALSE(canvas->isChallengeStartRequested());
            EXPECT_EQ(std::string(canvas->getChallengeRuleName().getBytes()), "none");
            EXPECT_FALSE(shown("infoBox_instructions")) << "a press on a flying place is no miss";
        }
        canvas->step();
    }
    EXPECT_TRUE(rested);
    // One flight lasts at most about ten frames, so a higher count needs both the flight out and
    // the flight in.
    EXPECT_GT(inFlight, 10) << "both flights were pressed on";
    for (int game = 0; game < ChallengeDialog::Games; ++game) {
        choose(game);
        for (int place = 0; place < ChallengeDialog::Places; ++place) {
            // Games have fewer than eight places filled; -1 marks the empty ones, which have no
            // button to press.
            const int id = menu->getChallengeId(game, place);
            if (id == -1)
                continue;
            SCOPED_TRACE(id);
            const std::string name = "challenges" + std::to_string(place + 1);
            ASSERT_TRUE(moveOver(menu, name.c_str()));
            EXPECT_EQ(canvas->getCurrentId(), id);
            EXPECT_EQ(std::string(canvas->getChallengeRuleName().getBytes()),
                      ChallengeLadder::makeChallengeName(id).getBytes());
            ASSERT_EQ(pressChild(menu, name.c_str()), sprite::DialogSprite::RESULT);
            EXPECT_EQ(std::string(menu->getResultName().getBytes()),
                      ChallengeLadder::makeChallengeName(id).getBytes());
            EXPECT_TRUE(canvas->isChallengeStartRequested());
            // Without this the menu would ignore the next place, since a standing request blocks
            // both pointer and presses.
            canvas->setChallengeStartRequested(false);
        }
    }
}

// The menu left for a stored challenge just after its places flew apart comes back after the
// game without a flight in: the places are shown at home, whole, and answer.
TEST_F(ChallengeDialogTest, PlacesFlownApartComeBackWholeWhenShownAgain) {
    choose(3);
    sprite::SpriteBase* first = child("challenges1");
    const int homeX = first->getX(), homeY = first->getY();
    // Flies the places apart without ordering a flight back, so they stay hidden until something
    // shows them again.
    menu->showInstructionsBox();
    canvas->step(20);
    ASSERT_FALSE(first->isVisible());
    menu->showChallengeProgress(3);
    EXPECT_TRUE(first->isVisible());
    // The flight out ended with the sprites faded and away from home. Alpha and position must both
    // be put back, or the place would be there but invisible or displaced.
    EXPECT_EQ(first->getAlpha(), ChallengeDialog::FullAlpha);
    EXPECT_EQ(first->getX(), homeX);
    EXPECT_EQ(first->getY(), homeY);
    EXPECT_EQ(pressChild(menu, "challenges1"), sprite::DialogSprite::RESULT);
}

TEST_F(ChallengeDialogTest, FlyingApartTwiceStillBringsThePlacesHome) {
    choose(4);
    sprite::SpriteBase* first = child("challenges1");
    // The far end of the set and another kind of sprite, so the homes are checked for more than
    // the first button.
    sprite::SpriteBase* last = child("challengeNamesCompleted5");
    const int homes[] = {first->getX(), first->getY(), last->getX(), last->getY()};
    menu->showInstructionsBox();
    canvas->step(3);
    // Three frames into the first flight the sprites are already off their homes. Taking their
    // current positions as home at this point would bring them back displaced.
    menu->showInstructionsBox();
    canvas->step(20);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(shown("infoBox_instructions"));
    menu->animateGameLogos(true);
    canvas->step(20);
    EXPECT_EQ(first->getX(), homes[0]);
    EXPECT_EQ(first->getY(), homes[1]);
    EXPECT_EQ(last->getX(), homes[2]);
    EXPECT_EQ(last->getY(), homes[3]);
}

TEST_F(ChallengeDialogTest, TheCanvasOpensTheMenuOnItsInstructionsBox) {
    choose(2);
    // The lights must be running beforehand, otherwise finding them stopped below would prove
    // nothing.
    menu->getMarqueeLights()->startShow(2);
    canvas->startTransition(FennimoorCanvas::TRANSITION_MAIN_TO_CHALLENGES);
    // Calls the step of the transition that changes the screens directly, without playing the
    // transition.
    canvas->transitionHook(0);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(shown("infoBox_instructions"));
    EXPECT_FALSE(shown("logos_gamenames"));
    EXPECT_FALSE(menu->getMarqueeLights()->isRunning()) << "the lights were reset";
    canvas->step(10);
    EXPECT_FALSE(shown("challenges1")) << "the places flew apart";

    // Won after the menu was last opened, so the right count below shows that the way back from a
    // game refreshes it too.
    setValues(11, 1, 0, 1);
    canvas->startTransition(FennimoorCanvas::TRANSITION_RESUME_TO_CHALLENGES);
    canvas->transitionHook(0);
    EXPECT_EQ(text("challengestats"), "Challenges won: 1 of 45");
}

TEST_F(ChallengeDialogTest, TheCanvasAnswersTheMenusNames) {
    lang::String name("btn_onmainmenu_challenges");
    canvas->onNamedEvent(nullptr, &name);
    EXPECT_EQ(canvas->getChallengeMode(), 1);
    EXPECT_EQ(canvas->getPendingTransition(), FennimoorCanvas::TRANSITION_MAIN_TO_CHALLENGES);

    choose(0);
    name = ChallengeDialog::makeChallengeName(0, ChallengeLadder::CHALLENGE_RULE_BEAT_THE_CLOCK);
    canvas->onNamedEvent(nullptr, &name);
    EXPECT_TRUE(canvas->isStartPending());
    // The name is kept as it came, because setting up the challenge later turns it back into game
    // and rule.
    EXPECT_EQ(std::string(canvas->getPendingGameName().getBytes()), name.getBytes());

    // No game follows in this test, so the pending start is taken back by hand before the next
    // name is sent.
    canvas->setStartPending(false);
    name = "btn_onchal_backtomainmenu";
    canvas->onNamedEvent(nullptr, &name);
    EXPECT_EQ(canvas->getChallengeMode(), 0);
    EXPECT_EQ(canvas->getPendingTransition(), FennimoorCanvas::TRANSITION_CHALLENGES_TO_MAIN);
}

TEST_F(ChallengeDialogTest, AChallengeJustWonGetsItsMarkWithFadeAndSparkle) {
    choose(0);
    setValues(14, 1, 0, 1);
    // A second achievement in the same game, won earlier, to show that the delayed mark is for the
    // current challenge alone.
    setValues(11, 2, 0, 2);
    canvas->forceState(FennimoorCanvas::STATE_WON);
    // The won state and the current id together tell the menu which achievement is new; both must
    // be set before the progress is shown.
    canvas->setCurrentId(14);
    canvas->posted.clear();
    menu->showChallengeProgress(0);
    const int place = placeOf(14);
    const std::string n = std::to_string(place + 1);
    EXPECT_TRUE(shown("challenges_completed" + std::to_string(placeOf(11) + 1)))
        << "an older achievement shows at once";
    EXPECT_FALSE(shown("challenges_completed" + n));
    EXPECT_FALSE(shown("challengeNamesCompleted" + n));
    // The event carries the place counted from 0, the sprites count from 1: for place 3 it is
    // "DisplayWinBling_3" and the mark is "challenges_completed4".
    ASSERT_TRUE(canvas->wasPosted("DisplayWinBling_" + std::to_string(place)));
    // The mark waits thirty frames. It is still absent after 29 and appears on the next, at less
    // than full alpha because its fade has just begun.
    canvas->step(29);
    EXPECT_FALSE(shown("challengeNamesCompleted" + n));
    canvas->step(1);
    ASSERT_TRUE(shown("challengeNamesCompleted" + n));
    EXPECT_TRUE(shown("challenges_completed" + n));
    EXPECT_LT(child("challengeNamesCompleted" + n)->getAlpha(), 128);
    // Frame 44 ends the fade, and frame 45 starts the sparkle, so the two do not overlap.
    canvas->step(14);
    EXPECT_EQ(child("challengeNamesCompleted" + n)->getAlpha(), 128);
    canvas->step(1);
    const std::string sparkle = "sparkles" + n;
    EXPECT_TRUE(shown(sparkle)) << "the place's own sparkle, sparkles1 to 8";
    for (int i = 1; i <= 8; ++i) {
        if (std::to_string(i) != n) {
            EXPECT_FALSE(shown("sparkles" + std::to_string(i)));
        }
    }
    // Twelve more frames play the sparkle to its end; the mark itself stays.
    canvas->step(12);
    EXPECT_FALSE(shown(sparkle)) << "the sparkle goes when it has played";
    EXPECT_TRUE(shown("challenges_completed" + n));
}

// A nested description on disk with the given numbers and the archive's own sprites.
std::string menuWithNumbers(const std::string& folder, const std::vector<int>& numbers) {
    std::ostringstream out;
    out << "<data>\r\n";
    // Writes as many numbers as it is given, without checking the count, so a test can hand over a
    // list that is too short.
    for (int n : numbers)
        out << " " << n;
    out << "\r\n<sprites>\r\n"
           " challenges1 ButtonSprite ib_challengeplace 290 196 2 1 1 0 0 1\r\n"
           " challengeNames1 AnimateSprite ichallengenames 290 198 4 6 0\r\n"
           "<end>\r\n";
    const std::string nested = folder + "/numbers.txt";
    // Binary mode keeps the "\r\n" as written; a text stream on Windows would add another "\r".
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // loaded.
    std::ofstream(nested, std::ios::binary) << out.str();
    const std::string top = folder + "/menu.txt";
    // The top description creates the dialog and names the nested file after the colon, which
    // supplies the dialog's numbers and children.
    std::ofstream(top, std::ios::binary) << "<sprites>\r\n challengedlg ChallengeDialog:" << nested
                                         << " 0 0 800 600 0 1\r\n<end>\r\n";
    return top;
}

// Returns the menu with a reference the caller must release, or null when the description did not
// produce one. The reference is added before the loader is released, because the loader's table
// goes with it.
ChallengeDialog* loadMenu(const std::string& top) {
    auto* loader = new sprite::DataLoader(lang::String(""), getCanvas(), nullptr);
    EXPECT_TRUE(loader->loadDescription(lang::String(top.c_str())));
    lang::String key("challengedlg");
    auto* loaded = static_cast<ChallengeDialog*>(loader->names->get(&key));
    if (loaded != nullptr)
        loaded->addRef();
    loader->release();
    return loaded;
}

TEST_F(ChallengeDialogTest, NumbersItCannotUseLeaveEmptyPlaces) {
    // The archive's numbers, spoiled: Klondike's second id outside the ladder, its third
    // place's rule outside the tables, Nestor's count beyond eight.
    std::vector<int> numbers;
    // The order must match the description: first 10 games of 8 ids, indices 0 to 79, then 10
    // records of 23 numbers from index 80, 310 in all.
    for (int g = 0; g < ChallengeDialog::Games; ++g)
        for (int p = 0; p < ChallengeDialog::Places; ++p)
            numbers.push_back(menu->getChallengeId(g, p));
    for (int g = 0; g < ChallengeDialog::Games; ++g)
        for (int s = 0; s < ChallengeDialog::RecordLength; ++s)
            numbers.push_back(menu->getRecord(g, s));
    numbers[1] = 99;
    // Index 84: Klondike's record starts at 80, its rules begin at slot 2, and the third place is
    // 2 further on.
    numbers[80 + 0 * 23 + 2 + 2] = 24;
    // Index 127: Nestor is game 2, so its record starts at 80 + 46 = 126, and slot 1 holds the
    // place count.
    numbers[80 + 2 * 23 + 1] = 12;
    // Has to exist before the menu is loaded, since the complaints are made during loading.
    kernel_testing::DebugCapture debug;
    ChallengeDialog* spoiled = loadMenu(menuWithNumbers(m_folder.path(), numbers));
    ASSERT_NE(spoiled, nullptr);
    EXPECT_EQ(spoiled->getChallengeId(0, 0), 11);
    EXPECT_EQ(spoiled->getChallengeId(0, 1), -1);
    // The id itself was valid; a rule outside the tables empties the whole place, because the
    // challenge could not be named.
    EXPECT_EQ(spoiled->getChallengeId(0, 2), -1);
    // The place after the two spoiled ones keeps its id, so the others are emptied where they
    // stand and nothing moves up.
    EXPECT_EQ(spoiled->getChallengeId(0, 3), 14);
    // The twelve asked for is cut to the eight places a game can have.
    EXPECT_EQ(spoiled->getRecord(2, ChallengeDialog::RecordPlaceCount), 8);
    EXPECT_NE(debug.text().find("left empty"), std::string::npos);
    spoiled->showChallengeProgress(2); // eight places asked for, four ids: no place past them
    EXPECT_TRUE(spoiled->getSprite("challenges1")->isVisible());
    spoiled->release();

    // Too few numbers: reported once, the missing ids empty, the missing records zero.
    debug.clear();
    // Twenty numbers fill games 0 and 1 with 16 and leave four for game 2. Index 19 is its place
    // 3, the last one given, and place 4 is the first one missing.
    numbers.resize(20);
    ChallengeDialog* shortMenu = loadMenu(menuWithNumbers(m_folder.path(), numbers));
    ASSERT_NE(shortMenu, nullptr);
    EXPECT_EQ(shortMenu->getChallengeId(2, 3), 23);
    EXPECT_EQ(shortMenu->getChallengeId(2, 4), -1);
    EXPECT_EQ(shortMenu->getChallengeId(9, 0), -1);
    EXPECT_EQ(shortMenu->getRecord(0, ChallengeDialog::RecordPlaceCount), 0);
    int seconds = -5;
    shortMenu->getBeatClockTime(seconds, 14);
    // Challenge 14 is still a clock challenge, so the variable is written, but with the zero of
    // its missing record.
    EXPECT_EQ(seconds, 0);
    EXPECT_NE(debug.text().find("gives 20 of its 310 numbers"), std::string::npos);
    shortMenu->showChallengeProgress(0);
    // Klondike's first id was among the twenty numbers, yet its place count is zero, so the place
    // stays hidden.
    EXPECT_FALSE(shortMenu->getSprite("challenges1")->isVisible());
    shortMenu->release();
}

} // namespace
