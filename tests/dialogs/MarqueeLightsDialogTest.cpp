// The marquee on the built archive's own description: every chase, started as a game choice,
// stops within its budget and leaves every bulb dark; the pause dim holds it; stopped is noticed
// on a fifth frame only; the challenge menu's chase tells the canvas when its lights are gone.
#include "tests/dialogs/MenuFixture.h"

#include "sprite/ImageSprite.h"

#include <algorithm>
#include <functional>

namespace {

class MarqueeLightsDialogTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (IsSkipped())
            return;
        // A chosen player, so that no chooser dims the menu.
        settings->setString(lang::String("LASTPROFILE"), lang::String("Ada"));
        loadMenus();
        marquee = menu() != nullptr ? menu()->getMarquee() : nullptr;
        ASSERT_NE(marquee, nullptr);
        ASSERT_TRUE(marquee->isVisible());
        ASSERT_FALSE(visible("Dim"));
    }

    // Frame steps until the marquee stops or the budget runs out; the steps taken.
    int runUntilStopped(int budget) {
        int frames = 0;
        while (!marquee->isStopped() && frames < budget) {
            canvas->stepFrame();
            ++frames;
        }
        return frames;
    }

    bool everyBulbDark() {
        for (int bank = 0; bank < 2; ++bank)
            for (int r = 0; r < MarqueeLightsDialog::Rows; ++r)
                for (int p = 0; p < MarqueeLightsDialog::Positions; ++p)
                    if (sprite::SpriteBase* light = marquee->lightAt(bank, r, p))
                        if (light->getAlpha() != 0)
                            return false;
        return true;
    }

    int litBulbs() {
        int lit = 0;
        for (int bank = 0; bank < 2; ++bank)
            for (int r = 0; r < MarqueeLightsDialog::Rows; ++r)
                for (int p = 0; p < MarqueeLightsDialog::Positions; ++p)
                    if (sprite::SpriteBase* light = marquee->lightAt(bank, r, p))
                        lit += light->isVisible() && light->getAlpha() != 0;
        return lit;
    }

    MarqueeLightsDialog* marquee = nullptr;
};

TEST_F(MarqueeLightsDialogTest, TheDescriptionGivesEveryBulb) {
    EXPECT_EQ(marquee->getLightCount(), 940);
    EXPECT_EQ(marquee->lightAt(MarqueeLightsDialog::LEFT, 0, 27), nullptr) << "the gap";
    EXPECT_EQ(marquee->lightAt(MarqueeLightsDialog::RIGHT, 9, 61), nullptr);
    EXPECT_TRUE(marquee->isStopped());
    EXPECT_TRUE(everyBulbDark());
}

TEST_F(MarqueeLightsDialogTest, EveryChaseStopsWithinItsBudgetAndEndsDark) {
    // Frames each chase may take, about twice what it needs.
    const int budgets[] = {120, 80, 60, 80, 70, 80, 120, 160, 120, 320, 150};
    for (int pattern = 0; pattern <= 10; ++pattern) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        menu()->resetMenu();
        marquee->startShow(pattern);
        EXPECT_FALSE(marquee->isStopped());
        int peak = 0;
        int frames = 0;
        while (!marquee->isStopped() && frames < budgets[pattern]) {
            canvas->stepFrame();
            ++frames;
            peak = std::max(peak, litBulbs());
        }
        EXPECT_TRUE(marquee->isStopped()) << "after " << frames << " frames";
        EXPECT_GT(peak, 100) << "the chase lit the banks";
        // The challenge menu goes on at once; its last columns fade out meanwhile.
        if (pattern == MarqueeLightsDialog::ChallengePattern) {
            for (int i = 0; i < MarqueeLightsDialog::FadeFrames; ++i)
                canvas->stepFrame();
        }
        EXPECT_TRUE(everyBulbDark());
        EXPECT_FALSE(marquee->isRunning());
        if (pattern != 10) {
            EXPECT_EQ(marquee->getFrameCounter() % 5, 0) << "noticed on a fifth frame only";
        }
    }
}

TEST_F(MarqueeLightsDialogTest, TheDimHoldsTheChaseUntilItGoes) {
    sprite::SpriteBase* dim = canvas->getDimSprite();
    ASSERT_NE(dim, nullptr);
    dim->setVisible(true);
    marquee->startShow(2);
    for (int i = 0; i < 30; ++i)
        canvas->stepFrame();
    EXPECT_EQ(marquee->getStepCounter(), 0);
    EXPECT_EQ(litBulbs(), 0);
    EXPECT_FALSE(marquee->isStopped());
    EXPECT_GT(marquee->getStopRequest(), 30) << "the request keeps counting";
    dim->setVisible(false);
    EXPECT_LT(runUntilStopped(60), 60);
    EXPECT_EQ(marquee->getStopRequest(), 0) << "cleared once dark";
}

TEST_F(MarqueeLightsDialogTest, TheChallengeChasePostsTheChallengeButtonWhenDark) {
    marquee->startShow(MarqueeLightsDialog::ChallengePattern);
    takePosted();
    std::vector<std::string> posted;
    for (int i = 0; i < 150 && !marquee->isStopped(); ++i) {
        canvas->stepFrame();
        std::vector<std::string> now = takePosted();
        posted.insert(posted.end(), now.begin(), now.end());
    }
    ASSERT_TRUE(marquee->isStopped());
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "btn_onmainmenu_challenges@2"), 1);
}

TEST_F(MarqueeLightsDialogTest, ResetReturnsToIdleAndDark) {
    marquee->startShow(0);
    for (int i = 0; i < 10; ++i)
        canvas->stepFrame();
    ASSERT_GT(litBulbs(), 0);
    menu()->resetMenu();
    EXPECT_EQ(litBulbs(), 0);
    EXPECT_TRUE(everyBulbDark());
    EXPECT_FALSE(marquee->isRunning());
    EXPECT_TRUE(marquee->isFillPhase());
    EXPECT_EQ(marquee->getStepCounter(), 0);
    EXPECT_EQ(marquee->getLapCounter(), 0);
}

TEST_F(MarqueeLightsDialogTest, AtRestItIsLeftOutOfTheStepsAndStillCountsEveryShownFrame) {
    // The count decides on which frame a chase's stop is noticed (every fifth): the frames the
    // marquee spends left out at rest are counted as if it had been stepped, hidden ones not.
    // It is read where it is up to date: on the frame a chase starts, and on the frame it stops.
    auto steps = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            canvas->stepFrame();
    };
    auto restFor = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            canvas->stepFrame();
            EXPECT_TRUE(marquee->isStill()) << "left out at rest, frame " << i;
        }
    };
    // The count on the frame a chase starts; the chase then runs to its stop.
    auto countAtAChase = [&]() {
        marquee->startShow(0);
        canvas->stepFrame();
        const int count = marquee->getFrameCounter();
        EXPECT_LT(runUntilStopped(2000), 2000);
        return count;
    };
    steps(3);
    ASSERT_TRUE(marquee->isStill());
    // A reset counts from 0, however long it was left out before.
    restFor(9);
    marquee->reset();
    steps(3); // the lights go dark
    restFor(7);
    EXPECT_EQ(countAtAChase(), 3 + 7 + 1);
    // Shown at rest after a chase: every frame counts, and so does the one that wakes it.
    int stoppedAt = marquee->getFrameCounter();
    steps(2);
    restFor(11);
    EXPECT_EQ(countAtAChase(), stoppedAt + 2 + 11 + 1);
    // Hidden frames are not counted; shown again, they are.
    stoppedAt = marquee->getFrameCounter();
    steps(2);
    restFor(4);
    marquee->setVisible(false);
    steps(1);
    restFor(6);
    marquee->setVisible(true);
    steps(1);
    restFor(5);
    EXPECT_EQ(countAtAChase(), stoppedAt + 2 + 4 + 1 + 5 + 1);
}

TEST_F(MarqueeLightsDialogTest, AResetInTheMiddleOfAChaseLetsThemRestAndTheRequestCountsOn) {
    marquee->startShow(0);
    for (int i = 0; i < 10; ++i)
        canvas->stepFrame();
    // The request a reset leaves behind counts on for every frame shown, stepped or not.
    const int request = marquee->getStopRequest();
    ASSERT_GT(request, 0);
    menu()->resetMenu();
    for (int i = 0; i < 3; ++i)
        canvas->stepFrame(); // the lights go dark
    for (int i = 0; i < 12; ++i) {
        canvas->stepFrame();
        EXPECT_TRUE(marquee->isStill()) << "left out at rest, frame " << i;
    }
    // Hidden, it is stepped once more, and counts what it missed but not that frame.
    marquee->setVisible(false);
    canvas->stepFrame();
    EXPECT_EQ(marquee->getStopRequest(), request + 3 + 12);
    // A game chosen after a rest: its request counts from 1, whatever was missed before.
    marquee->setVisible(true);
    for (int i = 0; i < 8; ++i)
        canvas->stepFrame();
    EXPECT_TRUE(marquee->isStill());
    marquee->startShow(0);
    canvas->stepFrame();
    EXPECT_EQ(marquee->getStopRequest(), 2);
}

TEST_F(MarqueeLightsDialogTest, TheBackgroundFollowsTheMode) {
    auto* back = static_cast<sprite::ImageSprite*>(marquee->getSprite("MenuBack"));
    ASSERT_NE(back, nullptr);
    const std::pair<int, const char*> modes[] = {
        {1, "+challengeBkg"}, {0, "+iMenuBack"}, {1, "+challengeBkg"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.first);
        canvas->setChallengeMode(mode.first);
        marquee->setMenuBackground();
        ASSERT_NE(back->getImage(), nullptr);
        EXPECT_STREQ(back->getImage()->name.getBytes(), mode.second);
    }
}

// The order in which three chases light the banks and how far each gets in a frame: Klondike
// from the middle columns outwards four a frame, La Belle Lucie the left bank column by column
// eight a frame, Nestor one row a frame from the top.
TEST_F(MarqueeLightsDialogTest, ChasesLightTheirBulbsInOrderAtTheirRate) {
    auto fullyOn = [&](int bank, int row, int position) {
        sprite::SpriteBase* light = marquee->lightAt(bank, row, position);
        return light != nullptr && light->isVisible() && light->getAlpha() == 128;
    };
    // Which bulbs the chase has lit after a number of frames.
    struct Chase {
        int pattern;
        int frames;
        std::function<bool(int bank, int row, int position)> lit;
    };
    const Chase chases[] = {
        {0, 3, [](int, int, int p) { return p >= 31 - 12 && p <= 30 + 12; }},
        {0, 7, [](int, int, int p) { return p >= 31 - 28 && p <= 30 + 28; }},
        {1, 2, [](int bank, int, int p) { return bank == 0 && p < 16; }},
        {1, 9, [](int bank, int, int p) { return bank == 0 || p < 72 - 62; }},
        {2, 1, [](int, int row, int) { return row == 0; }},
        {2, 4, [](int, int row, int) { return row < 4; }},
        {2, 10, [](int, int, int) { return true; }},
    };
    for (const Chase& chase : chases) {
        SCOPED_TRACE("pattern " + std::to_string(chase.pattern) + " after " +
                     std::to_string(chase.frames) + " frames");
        menu()->resetMenu();
        marquee->startShow(chase.pattern);
        for (int i = 0; i < chase.frames; ++i)
            canvas->stepFrame();
        int wrong = 0, checked = 0;
        for (int bank = 0; bank < 2; ++bank)
            for (int r = 0; r < MarqueeLightsDialog::Rows; ++r)
                for (int p = 0; p < MarqueeLightsDialog::Positions; ++p) {
                    if (marquee->lightAt(bank, r, p) == nullptr)
                        continue;
                    ++checked;
                    if (fullyOn(bank, r, p) != chase.lit(bank, r, p))
                        ++wrong;
                }
        EXPECT_EQ(wrong, 0) << "of " << checked << " bulbs";
    }
}

} // namespace
