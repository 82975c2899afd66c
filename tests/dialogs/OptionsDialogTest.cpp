// The options box on the archive's own description: the knob's place from the stored volume, the
// drag and when the volume is stored, the full-screen and sharing marks, the card back.
#include "game/dialogs/OptionsDialog.h"
#include "platform/kernel/kernel_testing.h"
#include "sound/AudioClip.h"
#include "sprite/TextSprite.h"
#include "tests/dialogs/TableDialogFixture.h"
#include "window/Frame.h"

#include <fstream>

namespace {

// The knob's x at volume 0, the first of the description's numbers.
constexpr int KnobLeft = 166;

// A frame that only records its full-screen switches; a display without full screen refuses.
class SwitchingFrame : public window::Frame {
public:
    void setFullScreen(bool on, bool) override {
        fullScreen = on && !refused;
        switches.push_back(on);
    }
    std::vector<bool> switches;
    bool refused = false;
};

// A clip that records what it was asked to do.
class RecordingClip : public window::AudioClip {
public:
    void play() override { calls.push_back("play"); }
    void loop() override { calls.push_back("loop"); }
    void stop() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
};

class OptionsDialogTest : public TableDialogFixture {
protected:
    void SetUp() override {
        TableDialogFixture::SetUp();
        if (IsSkipped())
            return;
        options = load<OptionsDialog>("OptionsDialog", "+dlg_options", "160 100 480 400 1 1");
        frame = new SwitchingFrame();
        clip = new RecordingClip();
        options->setUserStores(settings, profile);
        options->setFrame(frame);
        options->setTestSound(clip);
    }
    void TearDown() override {
        lang::safeRelease(clip);
        lang::safeRelease(frame);
        TableDialogFixture::TearDown();
    }
    sprite::SpriteBase* child(const char* name) { return options->getSprite(name); }
    void click(const char* name, int dx = 4, int dy = 4) {
        int x = 0, y = 0;
        pointOn(name, dx, dy, &x, &y);
        press(x, y);
        send(window::Event::MOUSE_UP, x, y);
    }

    OptionsDialog* options = nullptr;
    SwitchingFrame* frame = nullptr;
    RecordingClip* clip = nullptr;
};

TEST_F(OptionsDialogTest, BindsItsNumbersAndShowsTheVersionInArial) {
    EXPECT_EQ(options->getKnobLeft(), KnobLeft);
    EXPECT_EQ(options->getKnobY(), 78);
    auto* version = static_cast<sprite::TextSprite*>(child("version"));
    EXPECT_STREQ(version->getText().getBytes(), "v1.00.94");
    EXPECT_TRUE(version->isVisible());
    EXPECT_FALSE(child("bGlobalScoresX")->isVisible());
    EXPECT_TRUE(child("cardbackselector")->isVisible());
}

TEST_F(OptionsDialogTest, KnobStandsOnTheSliderForEveryStoredVolume) {
    // A stored volume outside 0..255 is clamped, so the knob never leaves its slider.
    struct Case {
        bool stored;
        int volume;
        int offset;
    } cases[] = {{false, 0, 255}, {true, 0, 0}, {true, 200, 200}, {true, 300, 255}, {true, -5, 0}};
    for (const Case& c : cases) {
        if (c.stored)
            settings->setInt(lang::String("VOLUMEFX"), c.volume);
        else
            settings->remove(lang::String("VOLUMEFX"));
        options->updateControls();
        EXPECT_EQ(options->getSprite("butfxknob")->getX(), KnobLeft + c.offset) << c.volume;
        EXPECT_EQ(options->getSprite("butfxknob")->getY(), 78);
        const util::Rectangle* clipArea = child("sliderSound_colorOverlay")->getClip();
        ASSERT_NE(clipArea, nullptr);
        sprite::SpriteBase* knob = child("butfxknob");
        EXPECT_EQ(clipArea->x + clipArea->width, knob->getX() + knob->getWidth() / 2);
    }
}

TEST_F(OptionsDialogTest, TheKnobRunsTheSliderFromEndToEndInsideTheBox) {
    sprite::SpriteBase* knob = child("butfxknob");
    sprite::SpriteBase* slider = child("slider");
    for (int volume : {0, 255}) {
        settings->setInt(lang::String("VOLUMEFX"), volume);
        options->updateControls();
        const int centre = knob->getX() + knob->getWidth() / 2;
        EXPECT_EQ(centre, volume == 0 ? slider->getX() : slider->getX() + slider->getWidth() - 1)
            << volume;
    }
    // At full volume the knob keeps clear of the box's rim, which lies 9 pixels in.
    EXPECT_LE(knob->getX() + knob->getWidth(), options->getWidth() - 16);
}

TEST_F(OptionsDialogTest, DragKeepsTheKnobOnTheSliderAndStoresTheVolumeWhenLetGo) {
    settings->setInt(lang::String("VOLUMEFX"), 100);
    options->updateControls();
    int x = 0, y = 0;
    pointOn("butfxknob", 5, 5, &x, &y);
    EXPECT_EQ(press(x, y), 1);
    EXPECT_TRUE(options->isDraggingKnob());
    EXPECT_EQ(clip->calls, std::vector<std::string>{"loop"});
    send(window::Event::MOUSE_MOVE, x + 1000, y + 40);
    EXPECT_EQ(child("butfxknob")->getX(), KnobLeft + 255);
    EXPECT_EQ(child("butfxknob")->getY(), 78);
    send(window::Event::MOUSE_MOVE, x - 1000, y);
    EXPECT_EQ(child("butfxknob")->getX(), KnobLeft);
    send(window::Event::MOUSE_MOVE, x + 50, y);
    EXPECT_EQ(settings->getInt(lang::String("VOLUMEFX"), -1), 100) << "stored while dragging";
    send(window::Event::MOUSE_UP, x + 50, y);
    EXPECT_FALSE(options->isDraggingKnob());
    EXPECT_EQ(child("butfxknob")->getX(), KnobLeft + 150);
    EXPECT_EQ(clip->calls.back(), "stop");
    // Heard, so kept: the box may yet be left without its Close (the window closed).
    EXPECT_EQ(settings->getInt(lang::String("VOLUMEFX"), -1), 150) << "lost unless closed";
    click("bcloseoptions", 10, 10);
    EXPECT_STREQ(options->getResultName().getBytes(), "boptionsclose");
    EXPECT_EQ(settings->getInt(lang::String("VOLUMEFX"), -1), 150);
}

TEST_F(OptionsDialogTest, FullScreenTwiceRestoresTheSettingAndTheWindow) {
    options->updateControls();
    EXPECT_FALSE(child("bFullScreen")->isVisible());
    click("fullscreenhotspot");
    EXPECT_EQ(settings->getInt(lang::String("FULLSCREEN"), -1), 1);
    EXPECT_TRUE(frame->fullScreen);
    EXPECT_TRUE(child("bFullScreen")->isVisible());
    click("fullscreenhotspot");
    EXPECT_EQ(settings->getInt(lang::String("FULLSCREEN"), -1), 0);
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_FALSE(child("bFullScreen")->isVisible());
    EXPECT_EQ(frame->switches, (std::vector<bool>{true, false}));
    // The mark follows the window even when something else switched it.
    frame->fullScreen = true;
    ticks(1);
    EXPECT_TRUE(child("bFullScreen")->isVisible());
}

TEST_F(OptionsDialogTest, FullScreenThatCannotBeShownStaysUnmarkedAndStoredWindowed) {
    // Before, the mark and the stored choice said full screen while the window stayed: the
    // next start tried again, and the box showed a state the window was not in.
    options->updateControls();
    frame->refused = true;
    click("fullscreenhotspot");
    EXPECT_EQ(frame->switches, (std::vector<bool>{true}));
    EXPECT_FALSE(frame->fullScreen);
    EXPECT_EQ(settings->getInt(lang::String("FULLSCREEN"), -1), 0);
    EXPECT_FALSE(child("bFullScreen")->isVisible());
}

TEST_F(OptionsDialogTest, SharingMarkTogglesAndAlwaysShowsTheStoredChoice) {
    options->updateControls();
    EXPECT_TRUE(child("bGlobalScoresX")->isVisible()) << "sharing is allowed by default";
    click("globalhshotspot");
    EXPECT_EQ(profile->getInt(lang::String("VOROREREDE"), -1), 0);
    EXPECT_FALSE(child("bGlobalScoresX")->isVisible());
    click("globalhshotspot");
    EXPECT_EQ(profile->getInt(lang::String("VOROREREDE"), -1), 1);
    EXPECT_TRUE(child("bGlobalScoresX")->isVisible());
    // Whatever the mark showed before, opening the box shows what is stored: a mark left
    // unticked while results are sent would tell the player the opposite of the truth.
    for (int stored : {0, 1, 0}) {
        profile->setInt(lang::String("VOROREREDE"), stored);
        child("bGlobalScoresX")->setVisible(stored == 0);
        options->updateControls();
        EXPECT_EQ(child("bGlobalScoresX")->isVisible(), stored != 0) << stored;
    }
}

TEST_F(OptionsDialogTest, ChosenCardBackIsWrittenAndFramed) {
    options->updateControls();
    sprite::SpriteBase* selector = child("cardbackselector");
    EXPECT_EQ(selector->getX(), child("cardbacks2")->getX() - 5) << "back 1 when none is stored";
    for (int back : {2, 0, 0}) {
        click(("cardback" + std::to_string(back)).c_str(), 20, 20);
        EXPECT_EQ(profile->getInt(lang::String("Kartenruckseite"), -1), back);
        sprite::SpriteBase* picture = child(("cardbacks" + std::to_string(back + 1)).c_str());
        EXPECT_EQ(selector->getX(), picture->getX() - 5);
        EXPECT_EQ(selector->getY(), picture->getY() - 5);
    }
}

TEST_F(OptionsDialogTest, HiddenBoxTakesNoInput) {
    options->setVisible(false);
    int x = 0, y = 0;
    pointOn("bcloseoptions", 10, 10, &x, &y);
    EXPECT_EQ(press(x, y), 0);
    EXPECT_EQ(send(window::Event::MOUSE_MOVE, x, y), 0);
}

TEST_F(OptionsDialogTest, DescriptionWithoutNumbersIsReportedOnceAndKeepsTheKnobsPlace) {
    std::string nested = folder.file("short_options.txt");
    std::ofstream(nested, std::ios::binary)
        << "<sprites>\r\n butfxknob Sprite iknob 120 60\r\n<end>\r\n";
    kernel_testing::DebugCapture debug;
    auto* shortBox = load<OptionsDialog>("OptionsDialog", "short_options.txt", "0 0 300 200 1 1");
    EXPECT_EQ(shortBox->getKnobLeft(), 120);
    EXPECT_EQ(shortBox->getKnobY(), 60);
    std::string text = debug.text();
    EXPECT_NE(text.find("OptionsDialog: the description gives 0 of its 2 numbers"),
              std::string::npos)
        << text;
    shortBox->updateControls();
    EXPECT_EQ(shortBox->getSprite("butfxknob")->getX(), 120) << "no store: the knob stays";
}

} // namespace
