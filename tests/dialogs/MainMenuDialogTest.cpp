// The main menu on the built archive's own description: a pointer path over a game button, empty
// space and the challenge button against the names it posts and what it sets on the canvas; a
// game press that locks the menu until it is reset; the web link's setting; the window lights.
#include "tests/dialogs/MenuFixture.h"

#include "sprite/AnimateSprite.h"
#include "sprite/ButtonMixin.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/User.h"
#include "window/WindowGlobals.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Drives a loaded main menu with pointer moves, presses and frame steps, then reads the outcome
// back from the menu, its marquee, the canvas and the list of posted names. A test calls
// loadMenu(), turns child names into coordinates through pointAt() and acts at those points. The
// posted list is shared by the whole run of a test and is emptied by takePosted(), so a test
// drains it before the step whose posts it wants to see. Captions and window lights change on
// ticks, while hover, numbers and sounds change with the pointer event itself, which decides where
// a test must step frames.
class MainMenuDialogTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // setup would go on with a fixture that was never completed.
        if (IsSkipped())
            return;
        // Stored before the menus load, because the menu shows this name as the current player;
        // ThePlayersNameOpensTheChooser reads it back.
        settings->setString(lang::String("LASTPROFILE"), lang::String("Ada"));
    }

    void loadMenu() {
        loadMenus();
        // ASSERT_NE leaves only this helper on failure; the calling test carries on.
        ASSERT_NE(menu(), nullptr);
        menu()->commitTargets();
        menu()->setVisible(true);
        // Throws away what loading posted, so that the exact comparisons later see only the posts
        // of the test's own movements.
        takePosted();
    }

    // The point comes back through x and y because ASSERT_NE needs a function returning void. A
    // child that is not found fails the test by name and leaves both values untouched.
    void pointAt(const char* child, int* x, int* y) {
        sprite::SpriteBase* sprite = menu()->getSprite(child);
        ASSERT_NE(sprite, nullptr) << child;
        centreOf(menu(), sprite, x, y);
    }

    // A name the menu does not have reads as hidden, the same as a sprite that is there but
    // invisible.
    bool shown(const char* child) {
        sprite::SpriteBase* sprite = menu()->getSprite(child);
        return sprite != nullptr && sprite->isVisible();
    }

    // The button part is a mixin beside SpriteBase, so it takes a dynamic_cast to reach it. A
    // missing child, or one that is no button, gives -1, which stays apart from state 0, the state
    // a hidden link has.
    int buttonStateOf(const char* child) {
        auto* button = dynamic_cast<sprite::ButtonMixin*>(menu()->getSprite(child));
        return button != nullptr ? button->getState() : -1;
    }

    // -99 stands for a preview that is missing or hidden. It cannot be -1, because that is a frame
    // a visible preview really reports when no game is hovered.
    int previewFrame() {
        auto* preview = static_cast<sprite::AnimateSprite*>(named("ipreviewcardlayouts"));
        return preview != nullptr && preview->isVisible() ? preview->getFrame() : -99;
    }

    // Compares addresses: the canvas has to hold the shared hand cursor itself, not an equal one.
    bool handCursor() { return canvas->cursor == &window::handCursor.get(); }

    // The pointer on the Klondike tile, with these statistics stored for the game.
    void hoverKlondikeWith(int won, int lost, int currentStreak, int longestStreak) {
        sprite::User* profile = canvas->getProfileStore();
        ASSERT_NE(profile, nullptr);
        // The statistics are keyed by the game's name as loaded from the texts, so the keys follow
        // the language: name + "_Won" and so on. They are stored before the move, because hovering
        // is what puts the numbers up.
        const lang::String klondike = loadText("IDS_KLONDIKE_GAMENAME");
        profile->setInt(klondike + "_Won", won);
        profile->setInt(klondike + "_Lost", lost);
        profile->setInt(klondike + "_CWS", currentStreak);
        profile->setInt(klondike + "_LWS", longestStreak);
        int gx, gy;
        pointAt("bStartGame_Klondike", &gx, &gy);
        moveTo(gx, gy);
    }
};

// Matches whole entries, including the "@" and the number after it; a part of a name is not
// enough.
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(MainMenuDialogTest, APointerPathPostsTheRolloverNamesAndSetsTheCurrentGame) {
    loadMenu();
    int gx, gy, cx, cy;
    pointAt("bStartGame_Pyramid", &gx, &gy);
    pointAt("btn_onmainmenu_challenges", &cx, &cy);
    // A point with neither a game nor a button under it: moving here brings the hovered game to
    // -1.
    const int emptyX = 400, emptyY = 20;

    EXPECT_TRUE(moveTo(gx, gy));
    // The whole list is compared, so an additional post or a different order fails as well.
    EXPECT_EQ(takePosted(), (std::vector<std::string>{"Global_Win_Streak_Begin_Display@0",
                                                      "Sound: Start rollover game button@1"}));
    // Pyramid has id 3, and the same number serves as current game, hovered game, marquee pattern
    // and preview frame.
    EXPECT_EQ(canvas->getCurrentId(), 3);
    EXPECT_EQ(menu()->getHoveredGame(), 3);
    EXPECT_EQ(menu()->getMarquee()->getSelectedPattern(), 3);
    EXPECT_EQ(previewFrame(), 3);
    EXPECT_TRUE(handCursor());

    // One pixel further is still the same tile: the rollover does not start again, and this second
    // movement posts the light sound for pattern 3 instead.
    EXPECT_TRUE(moveTo(gx + 1, gy));
    EXPECT_EQ(takePosted(), std::vector<std::string>{"Sound: window glamour lights 3@1"});

    // The stop sounds read the hover of the movement before: they come one movement late.
    moveTo(emptyX, emptyY);
    std::vector<std::string> first = takePosted();
    EXPECT_FALSE(contains(first, "Sound: Stop rollover game button@1"));
    // Two separate names that differ only in where "stop" stands: "Sound stop: ..." comes with the
    // movement that leaves the tile, "Sound: stop ..." with the one after it.
    EXPECT_TRUE(contains(first, "Sound stop: window glamour lights@1"));
    EXPECT_EQ(menu()->getHoveredGame(), -1);
    EXPECT_FALSE(handCursor());
    EXPECT_EQ(previewFrame(), -1) << "the preview of none";
    EXPECT_EQ(canvas->getCurrentId(), 3) << "the last game hovered stays current";
    // The same point again: a movement counts even when the position does not change.
    moveTo(emptyX, emptyY);
    std::vector<std::string> second = takePosted();
    EXPECT_TRUE(contains(second, "Sound: Stop rollover game button@1"));
    EXPECT_TRUE(contains(second, "Sound: stop window glamour lights@1"));

    // The challenge button without a saved challenge shows the read-only box.
    moveTo(cx, cy);
    std::vector<std::string> onChallenges = takePosted();
    EXPECT_TRUE(contains(onChallenges, "Sound: Start rollover game button@1"));
    EXPECT_EQ(menu()->getMarquee()->getSelectedPattern(), MainMenuDialog::ChallengePattern);
    EXPECT_TRUE(menu()->isHovering());
    EXPECT_TRUE(shown("Infobox_challengeRO"));
    EXPECT_FALSE(shown("Infobox_challengeInProgress"));
    EXPECT_TRUE(handCursor());

    // With a challenge saved, its box and its title.
    canvas->getProfileStore()->setInt(lang::String("ChallengeModeSavedGame"), 12);
    // The pointer leaves and comes back after the challenge is stored, so the button is entered
    // afresh with the saved value in place.
    moveTo(emptyX, emptyY);
    EXPECT_FALSE(shown("Infobox_challengeRO"));
    moveTo(cx, cy);
    EXPECT_TRUE(shown("Infobox_challengeInProgress"));
    EXPECT_FALSE(shown("Infobox_challengeRO"));
    auto* title =
        static_cast<sprite::NewFontSprite*>(menu()->getSprite("ifont_challengeinprogress"));
    EXPECT_TRUE(title->isVisible());
    // The expected title is asked from the canvas with the same 12 that was saved, so the test
    // does not depend on its wording.
    EXPECT_STREQ(title->getText().getBytes(), FennimoorCanvas::getChallengeTitle(12).getBytes());
}

TEST_F(MainMenuDialogTest, AGamePressLocksTheMenuUntilItIsReset) {
    loadMenu();
    int gx, gy, ox, oy;
    pointAt("bStartGame_Klondike", &gx, &gy);
    pointAt("bStartGame_Spider", &ox, &oy);
    moveTo(gx, gy);
    // Empties the posts of the hover, so that the check after the press sees only what the press
    // posted.
    takePosted();

    EXPECT_EQ(pressAt(menu(), gx, gy), sprite::DialogSprite::RESULT);
    EXPECT_STREQ(menu()->getResultName().getBytes(), "bStartGame_Klondike");
    EXPECT_TRUE(contains(takePosted(), "Sound: glamour lights 0@1"));
    EXPECT_TRUE(menu()->isMenuBusy());
    MarqueeLightsDialog* marquee = menu()->getMarquee();
    // The show has begun but has not come to its stop, which is the state the lock lasts through
    // here; pattern 0 is Klondike's id.
    EXPECT_TRUE(marquee->isRunning());
    EXPECT_FALSE(marquee->isStopped());
    EXPECT_EQ(marquee->getSelectedPattern(), 0);

    // Moves and presses are ignored: nothing hovered, nothing posted, the current game stays.
    EXPECT_TRUE(moveTo(ox, oy));
    // Had the move got through, the id would now be 9, Spider's.
    EXPECT_EQ(canvas->getCurrentId(), 0);
    EXPECT_EQ(marquee->getSelectedPattern(), 0);
    EXPECT_TRUE(takePosted().empty());
    pressAt(menu(), ox, oy);
    // The ignored press leaves an empty result name, not the "bStartGame_Klondike" of the press
    // before.
    EXPECT_TRUE(menu()->getResultName().isEmpty());
    EXPECT_EQ(marquee->getSelectedPattern(), 0);

    // The reset unlocks the menu and stops the marquee at once: no frame is stepped before the
    // checks.
    menu()->resetMenu();
    EXPECT_FALSE(menu()->isMenuBusy());
    EXPECT_TRUE(marquee->isStopped());
    moveTo(ox, oy);
    EXPECT_EQ(canvas->getCurrentId(), 9);
    EXPECT_EQ(pressAt(menu(), ox, oy), sprite::DialogSprite::RESULT);
    EXPECT_STREQ(menu()->getResultName().getBytes(), "bStartGame_Spider");
}

TEST_F(MainMenuDialogTest, TheChallengeButtonDoesNotWaitForTheLights) {
    loadMenu();
    int cx, cy;
    pointAt("btn_onmainmenu_challenges", &cx, &cy);
    EXPECT_EQ(pressAt(menu(), cx, cy), sprite::DialogSprite::RESULT);
    EXPECT_STREQ(menu()->getResultName().getBytes(), "btn_onmainmenu_challenges");
    EXPECT_TRUE(menu()->isMenuBusy());
    // The menu is locked as after a game press, yet the marquee is still at rest, so there is no
    // show to wait for.
    EXPECT_TRUE(menu()->getMarquee()->isStopped());
    EXPECT_FALSE(menu()->getMarquee()->isRunning());
}

TEST_F(MainMenuDialogTest, ThePlayersNameOpensTheChooser) {
    loadMenu();
    EXPECT_TRUE(shown("ProfileName"));
    EXPECT_TRUE(shown("ProfileWelcome"));
    auto* name = static_cast<sprite::NewFontSprite*>(menu()->getSprite("ProfileName"));
    EXPECT_STREQ(name->getText().getBytes(), "Ada");
    // Two pixels in from the left edge at half height, so the point does not depend on how wide
    // the name is.
    int x = name->getBounds()->x + 2, y = name->getBounds()->y + name->getBounds()->height / 2;
    EXPECT_EQ(pressAt(menu(), x, y), sprite::DialogSprite::RESULT);
    // The result carries a name of its own, not that of the sprite pressed, "ProfileName".
    EXPECT_STREQ(menu()->getResultName().getBytes(), "ChangeProfile");
}

TEST_F(MainMenuDialogTest, TheLinkFollowsItsSetting) {
    struct Case {
        const char* value; // null: no setting
        bool shown;
    };
    // An absent setting counts as 1, and only 1 shows the link: 2 hides it just as 0 does, so the
    // value is not read as zero or non-zero.
    const Case cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        if (c.value != nullptr)
            settings->setInt(lang::String("SHOWLINK"), std::atoi(c.value));
        else
            settings->remove(lang::String("SHOWLINK"));
        // Loaded anew for each case, after the setting is in place.
        loadMenu();
        EXPECT_EQ(menu()->isLinkShown(), c.shown);
        EXPECT_EQ(shown("link"), c.shown);
        EXPECT_EQ(buttonStateOf("link") != 0, c.shown);
        // Enabling the buttons as a group must not bring back a link that the setting has hidden.
        menu()->setButtonsEnabled(true);
        EXPECT_EQ(shown("link"), c.shown) << "enabling leaves a hidden link alone";
        EXPECT_EQ(buttonStateOf("link") != 0, c.shown);
        // Drops this case's canvas, so that the next case does not start from its menu.
        setCanvas(nullptr);
    }
}

// The lit lights of both rows as "1" and "0", row one first.
std::string litLights(MainMenuDialog* menu) {
    // Rows are numbered from 1 but lights from 0, so character 6 of the first group is
    // getWindowLight(1, 6). A light that does not exist prints as "0", like a dark one.
    std::string text;
    for (int row = 1; row <= 2; ++row) {
        if (row == 2)
            text += " ";
        for (int i = 0; i < MainMenuDialog::LightsPerRow; ++i) {
            sprite::SpriteBase* light = menu->getWindowLight(row, i);
            text += light != nullptr && light->isVisible() ? "1" : "0";
        }
    }
    return text;
}

TEST_F(MainMenuDialogTest, WindowLightPatternsLightTheirSets) {
    // The expected string is the state after the last of the given number of steps. Pattern 0
    // lights the even positions on step 1 and the odd ones on step 2; row one leaves out 6 and 7,
    // hence "101010001010101" beside the unbroken "101010101010101" of row two. Pattern 3 is
    // random and has no fixed string, so it is tested apart.
    struct Case {
        int pattern;
        int steps;
        const char* lit;
    };
    const Case cases[] = {
        {0, 1, "101010001010101 101010101010101"},  {0, 2, "010101000101010 010101010101010"},
        {1, 1, "101111001111111 111111111111101"},  {2, 1, "000000000000000 111111111111111"},
        {2, 2, "111111001111111 000000000000000"},  {4, 1, "101111001111111 010000000000000"},
        {5, 1, "000000000000000 000000000000000"},  {5, 2, "000000000000001 000000000000001"},
        {6, 1, "000000001111111 111111100000000"},  {6, 2, "111111110000000 000000011111111"},
        {7, 1, "000000000000000 000000011111111"},  {8, 1, "000000001111111 000000000000000"},
        {9, 1, "111111001111111 111111111111111"},  {9, 2, "111111000111111 111111000111111"},
        {10, 1, "000000001111111 000000001111111"}, {10, 2, "111111110000000 111111110000000"},
    };
    loadMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE("pattern " + std::to_string(c.pattern) + ", " + std::to_string(c.steps));
        loadMenu(); // a fresh menu: its step starts at 1
        for (int i = 0; i < c.steps; ++i)
            menu()->windowLightStep(c.pattern);
        EXPECT_EQ(litLights(menu()), c.lit);
        setCanvas(nullptr);
    }
}

TEST_F(MainMenuDialogTest, APatternTakenOverMidCycleStartsAgainInsideTheRow) {
    loadMenu();
    // Pattern 5 runs through more steps than a row has lights, so twenty calls take the step past
    // 14, the last position in a row.
    for (int i = 0; i < 20; ++i)
        menu()->windowLightStep(5);
    // Makes sure the step really is outside the row; otherwise the takeover below would prove
    // nothing.
    ASSERT_GT(menu()->getLightStep(), 14);
    menu()->windowLightStep(1);
    // On a fresh menu, where the step is 1, pattern 1 leaves position 1 dark in row one and 13 in
    // row two. Here the dark lights are 0 and 14: the step went back to 0, was used, and then
    // moved on to 1.
    EXPECT_EQ(litLights(menu()), "011111001111111 111111111111110");
    EXPECT_EQ(menu()->getLightStep(), 1);
    // Random flicker never lights row one's middle pair.
    for (int i = 0; i < 50; ++i) {
        // Repeated fifty times, because a single random draw could miss the pair by chance.
        menu()->windowLightStep(3);
        EXPECT_FALSE(menu()->getWindowLight(1, 6)->isVisible());
        EXPECT_FALSE(menu()->getWindowLight(1, 7)->isVisible());
    }
}

TEST_F(MainMenuDialogTest, HoveringStepsTheLightsEveryFifthTickAndSpinsTheLogo) {
    loadMenu();
    int gx, gy;
    pointAt("bStartGame_Klondike", &gx, &gy);
    moveTo(gx, gy);
    for (int i = 0; i < 4; ++i)
        canvas->stepFrame();
    EXPECT_EQ(litLights(menu()), "000000000000000 000000000000000");
    canvas->stepFrame();
    // The same string as the first step of pattern 0 in the table above, 0 being Klondike's id.
    EXPECT_EQ(litLights(menu()), "101010001010101 101010101010101");
    auto* logo = static_cast<sprite::AnimateSprite*>(menu()->getSprite("LogoSpinning"));
    EXPECT_TRUE(logo->isLooping());
    // Leaving ends the spin; the logo settles on its first frame after a wobble.
    moveTo(400, 20);
    EXPECT_FALSE(logo->isLooping());
    // Ample frames for the wobble to end, and several fifth ticks on which lights would come on if
    // the hover still counted.
    for (int i = 0; i < 60; ++i)
        canvas->stepFrame();
    EXPECT_EQ(logo->getFrame(), 0);
    EXPECT_EQ(litLights(menu()), "000000000000000 000000000000000");
}

// The pointer leaves the window straight from a game button: no movement follows, so the hover
// ends at once, its sound and its animation with it; back on a button it starts afresh.
TEST_F(MainMenuDialogTest, LeavingTheWindowFromAGameButtonEndsTheHover) {
    loadMenu();
    int gx, gy;
    pointAt("bStartGame_Spider", &gx, &gy);
    moveTo(gx, gy);
    canvas->stepFrame();
    auto* logo = static_cast<sprite::AnimateSprite*>(menu()->getSprite("LogoSpinning"));
    ASSERT_TRUE(logo->isLooping());
    takePosted();

    // Made by hand because moveTo() stands for a pointer inside the window. The test holds the
    // event and releases it once the menu has read it.
    window::Event* exit =
        pointer(window::Event::MOUSE_EXIT, window::Event::OUTSIDE, window::Event::OUTSIDE);
    menu()->mouseMoved(exit);
    exit->release();
    const std::vector<std::string> posted = takePosted();
    // In the pointer path test this sound comes one movement late; here it has to come with the
    // exit event itself.
    EXPECT_TRUE(contains(posted, "Sound: Stop rollover game button@1"));
    EXPECT_FALSE(menu()->isHovering());
    EXPECT_EQ(menu()->getHoveredGame(), -1);
    EXPECT_FALSE(logo->isLooping());
    EXPECT_FALSE(canvas->getNumberWon()->isVisible());
    EXPECT_EQ(previewFrame(), -1);
    // Ten frames hold two fifth ticks, so a hover that had survived would have lit the windows by
    // now.
    for (int i = 0; i < 10; ++i)
        canvas->stepFrame();
    EXPECT_EQ(litLights(menu()), "000000000000000 000000000000000");

    moveTo(gx, gy);
    EXPECT_TRUE(contains(takePosted(), "Sound: Start rollover game button@1"));
}

TEST_F(MainMenuDialogTest, HoveringAGameShowsItsStatisticsAndLeavingHidesThem) {
    loadMenu();
    hoverKlondikeWith(3, 1, 0, 2);
    int gx, gy;
    pointAt("bStartGame_Klondike", &gx, &gy);
    // In the order of StatisticsLabelNames, since the number and the caption with the same index
    // are checked as a pair below.
    sprite::NumberSprite* numbers[] = {canvas->getNumberWon(), canvas->getNumberLost(),
                                       canvas->getNumberWinPercent(), canvas->getNumberStreak()};
    // Won 3 and lost 1 give 3 of 4 games, 75 percent. The streak shown is the longest, 2, not the
    // current one, 0.
    const int shownValues[] = {3, 1, 75, 2};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(numbers[i], nullptr) << i;
        EXPECT_TRUE(numbers[i]->isVisible()) << i;
        EXPECT_EQ(numbers[i]->getValue(), shownValues[i]) << i;
    }
    EXPECT_TRUE(canvas->getDifficultyLevels()->isVisible());
    EXPECT_EQ(canvas->getDifficultyLevels()->getFrame(), 1);
    // Each number has its caption beside it, from the next frame on, left of the digits.
    auto caption = [&](int i) {
        return static_cast<sprite::NewFontSprite*>(
            menu()->getSprite(MainMenuDialog::StatisticsLabelNames[i]));
    };
    const char* const captions[] = {"Won", "Lost", "Win %", "Best streak"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(caption(i), nullptr) << i;
        // The movement alone brings up the numbers; the captions wait for the tick below.
        EXPECT_FALSE(caption(i)->isVisible()) << i;
    }
    menu()->tick(1, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(captions[i]);
        EXPECT_TRUE(caption(i)->isVisible());
        EXPECT_STREQ(caption(i)->getText().getBytes(), captions[i]);
        util::Rectangle* label = caption(i)->getBounds();
        util::Rectangle* digits = numbers[i]->getBounds();
        EXPECT_LE(label->x + label->width, digits->x);
        EXPECT_GT(label->x, 0);
        // Compares the middles, not the tops, because the two may differ in height: a label at y
        // 10 and 20 high and digits at y 12 and 24 high have middles 20 and 24, which is near
        // enough.
        EXPECT_LT(std::abs((label->y + label->height / 2) - (digits->y + digits->height / 2)), 6)
            << "on the number's line";
    }

    moveTo(400, 20);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(numbers[i]->isVisible()) << i;
    EXPECT_FALSE(canvas->getDifficultyLevels()->isVisible());
    EXPECT_FALSE(canvas->getTickerLine1()->isVisible());
    // The numbers went with the movement; the captions need this tick to follow them.
    menu()->tick(2, nullptr, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(caption(i)->isVisible()) << i;

    // The canvas hiding its numbers on its own (leaving the menu) takes the captions too.
    moveTo(gx, gy);
    menu()->tick(3, nullptr, nullptr);
    ASSERT_TRUE(caption(0)->isVisible());
    // The pointer has not moved, so the tile is still hovered: the captions have to follow the
    // numbers, not the hover.
    canvas->hideMenuStatistics();
    menu()->tick(4, nullptr, nullptr);
    EXPECT_FALSE(caption(0)->isVisible());
}

// The marquee's banks light along the screen's edges while a chosen game waits for its show to
// end, with the statistics of the game still up: no caption, number or star may stand over a bulb.
TEST_F(MainMenuDialogTest, TheStatisticsStandClearOfTheMarqueeBulbs) {
    loadMenu();
    // Numbers as wide as a player's are likely to grow.
    hoverKlondikeWith(1999, 1888, 0, 188);
    menu()->tick(1, nullptr, nullptr);
    std::vector<std::pair<std::string, util::Rectangle>> shownParts;
    sprite::SpriteBase* numbers[] = {canvas->getNumberWon(), canvas->getNumberLost(),
                                     canvas->getNumberWinPercent(), canvas->getNumberStreak()};
    for (int i = 0; i < MainMenuDialog::StatisticsCount; ++i) {
        sprite::SpriteBase* caption = menu()->getSprite(MainMenuDialog::StatisticsLabelNames[i]);
        ASSERT_TRUE(caption != nullptr && caption->isVisible()) << i;
        ASSERT_TRUE(numbers[i] != nullptr && numbers[i]->isVisible()) << i;
        // The rectangles are copied, so the checks below work on the layout as it is now. Both
        // sprites were asserted visible first, since a hidden one need not be clear of anything.
        shownParts.emplace_back(MainMenuDialog::StatisticsLabelNames[i], *caption->getBounds());
        shownParts.emplace_back("number " + std::to_string(i), *numbers[i]->getBounds());
    }
    ASSERT_TRUE(canvas->getDifficultyLevels()->isVisible());
    shownParts.emplace_back("stars", *canvas->getDifficultyLevels()->getBounds());

    MarqueeLightsDialog* marquee = menu()->getMarquee();
    ASSERT_NE(marquee, nullptr);
    int bulbs = 0;
    for (const char* bank : {"LM", "RM"}) {
        for (int row = 1; row <= 10; ++row) {
            for (int position = 1; position <= 61; ++position) {
                // Builds names such as "LM_light3-7", with row and position counted from 1.
                sprite::SpriteBase* bulb = marquee->getSprite(
                    lang::String(bank) + "_light" + row + "-" + position);
                // The banks have gaps, so a name without a bulb is passed over.
                if (bulb == nullptr)
                    continue;
                ++bulbs;
                for (const auto& part : shownParts) {
                    const util::Rectangle& shown = part.second;
                    // The comparisons are strict, so edges that only touch are no overlap: a part
                    // at x 100 and 50 wide ends at 150, and a bulb starting at 150 is clear of it.
                    const bool over = bulb->getX() < shown.x + shown.width &&
                                      shown.x < bulb->getX() + bulb->getWidth() &&
                                      bulb->getY() < shown.y + shown.height &&
                                      shown.y < bulb->getY() + bulb->getHeight();
                    EXPECT_FALSE(over) << part.first << " over " << bank << row << "-" << position;
                }
            }
        }
    }
    // If no name matched a bulb, the loops would check nothing and the test would pass; the count
    // rules that out.
    EXPECT_GT(bulbs, 0) << "the banks were found";
}

// Back on the menu after a game, the pointer going straight to the tile of that game showed the
// tile lit but none of its statistics: the menu still took that tile for the one under the pointer.
TEST_F(MainMenuDialogTest, TheGameJustPlayedShowsItsStatisticsWhenThePointerComesBackToIt) {
    loadMenu();
    int gx, gy;
    pointAt("bStartGame_Klondike", &gx, &gy);
    moveTo(gx, gy);
    ASSERT_TRUE(canvas->getNumberWon()->isVisible());
    ASSERT_EQ(pressAt(menu(), gx, gy), sprite::DialogSprite::RESULT);
    // The game runs: the menu is hidden, the canvas has put its numbers away.
    menu()->setVisible(false);
    // The press has locked the menu, and a locked menu ignores moves, so this one cannot clear the
    // hover for it.
    moveTo(400, 20);
    canvas->hideMenuStatistics();
    // Back on the menu.
    menu()->resetMenu();
    menu()->setVisible(true);
    // Goes straight to the tile with no stop over empty space after the reset, so the reset itself
    // must have made the menu forget the tile.
    moveTo(gx, gy);
    EXPECT_TRUE(canvas->getNumberWon()->isVisible());
    EXPECT_TRUE(canvas->getDifficultyLevels()->isVisible());
    EXPECT_TRUE(canvas->getTickerLine1()->isVisible());
}

} // namespace
