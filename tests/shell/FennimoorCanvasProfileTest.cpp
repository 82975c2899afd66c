// The profile open when the program last ran ("LASTPROFILE") is opened again after loading; with
// none the main menu waits behind the profile chooser. A profile's values stay in its own key,
// whatever its name.
#include "tests/shell/FennimoorCanvasFixture.h"

namespace {

const lang::String Probe("probe");

} // namespace

TEST_F(FennimoorCanvasFixture, WithoutAStoredProfileTheChooserWaitsOverTheDim) {
    struct Case {
        const char* stored; // null: never stored
        const char* name;
    };
    for (const Case& c : {Case{nullptr, "Player"}, Case{"PLAYER", "PLAYER"}, Case{"", ""}}) {
        if (c.stored)
            chooseProfile(c.stored);
        load();
        EXPECT_STREQ(canvas->getProfileName().getBytes(), c.name);
        EXPECT_FALSE(canvas->hasProfile()) << c.name;
        EXPECT_TRUE(visible("ChoosePlayer")) << c.name;
        EXPECT_TRUE(visible("Dim")) << c.name;
        EXPECT_TRUE(visible("mainmenudlg")) << c.name;
        // No key was opened: what the profile store is given goes nowhere, and nothing lands
        // among the program's own settings.
        canvas->getProfileStore()->setInt(Probe, 7);
        EXPECT_EQ(canvas->getProfileStore()->getInt(Probe, -1), -1) << c.name;
        EXPECT_EQ(settings->getInt(Probe, -1), -1) << c.name;
    }
}

TEST_F(FennimoorCanvasFixture, AStoredProfileOpensItsKeyInCapitals) {
    chooseProfile("Ann");
    load();
    EXPECT_STREQ(canvas->getProfileName().getBytes(), "Ann");
    EXPECT_TRUE(canvas->hasProfile());
    EXPECT_FALSE(visible("ChoosePlayer"));
    EXPECT_FALSE(visible("Dim"));
    canvas->getProfileStore()->setInt(Probe, 7);
    EXPECT_EQ(settings->getInt(lang::String("ANN\\probe"), -1), 7);
    EXPECT_EQ(settings->getInt(Probe, -1), -1);
}

TEST_F(FennimoorCanvasFixture, AProfileNamedDotDotKeepsItsValuesInsideItsOwnKey) {
    chooseProfile("..");
    load();
    EXPECT_TRUE(canvas->hasProfile());
    canvas->getProfileStore()->setInt(Probe, 7);
    EXPECT_EQ(canvas->getProfileStore()->getInt(Probe, -1), 7);
    EXPECT_EQ(settings->getInt(lang::String("..\\probe"), -1), 7);
    // Neither the program's settings nor the key above them got it.
    EXPECT_EQ(settings->getInt(Probe, -1), -1);
    sprite::User above;
    above.open(lang::String(""));
    EXPECT_EQ(above.getInt(Probe, -1), -1);
}

TEST_F(FennimoorCanvasFixture, TheCardBackOfANewProfileIsTheFirstDesign) {
    chooseProfile("Ann");
    load();
    sprite::User* profile = canvas->getProfileStore();
    lang::String back("Kartenruckseite");
    EXPECT_EQ(canvas->usesCardBackSetting(), 1);
    EXPECT_EQ(profile->getInt(back, -99), 1) << "written back";
    profile->setInt(back, 3);
    EXPECT_EQ(canvas->usesCardBackSetting(), 3);
    profile->setInt(back, -1);
    EXPECT_EQ(canvas->usesCardBackSetting(), -1);
    EXPECT_EQ(profile->getInt(back, -99), -1);
}
