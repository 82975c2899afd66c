// The exit box. No screen of the game places it (no canvas event opens it or acts on its end
// button), so it is tried on a small description of its own.
#include "game/dialogs/ExitDialog.h"
#include "tests/dialogs/TableDialogFixture.h"

#include <fstream>

namespace {

class ExitDialogTest : public TableDialogFixture {
protected:
    void SetUp() override {
        TableDialogFixture::SetUp();
        if (IsSkipped())
            return;
        std::string nested = folder.file("exitbox.txt");
        std::ofstream(nested, std::ios::binary)
            << "<sprites>\r\n"
               " panel        Sprite       ipanel_popup  0 0\r\n"
               " bendgameexit ButtonSprite ib_close      10 10 3 1 1 0 2 1\r\n"
               " bcancelexit  ButtonSprite ib_close      10 60 3 1 1 0 2 1\r\n"
               "<end>\r\n";
        exitBox = load<ExitDialog>("ExitDialog", "exitbox.txt", "100 100 170 160 1 1");
    }
    int pressOn(const char* name) {
        int x = 0, y = 0;
        pointOn(name, 8, 8, &x, &y);
        return press(x, y);
    }
    ExitDialog* exitBox = nullptr;
};

TEST_F(ExitDialogTest, EitherButtonHidesTheBoxAndCancelReportsItClosed) {
    EXPECT_EQ(exitBox->getEndGameButton(), exitBox->getSprite("bendgameexit"));
    struct Case {
        const char* button;
        int answer;
    } cases[] = {{"bcancelexit", 2}, {"bendgameexit", 1}};
    for (const Case& c : cases) {
        exitBox->setVisible(true);
        EXPECT_EQ(pressOn(c.button), c.answer) << c.button;
        EXPECT_FALSE(exitBox->isVisible()) << c.button;
        EXPECT_STREQ(exitBox->getResultName().getBytes(), c.button);
    }
}

TEST_F(ExitDialogTest, KeysAndPressesWhileHiddenAreIgnored) {
    EXPECT_EQ(exitBox->keyPressed(13), 0);
    EXPECT_EQ(exitBox->keyPressed(27), 0);
    exitBox->setVisible(false);
    EXPECT_EQ(pressOn("bendgameexit"), 0);
    // A press on the panel but not on a button stays in the box and leaves it up.
    exitBox->setVisible(true);
    int x = 0, y = 0;
    pointOn("panel", 150, 140, &x, &y);
    EXPECT_NE(press(x, y), 1);
    EXPECT_TRUE(exitBox->isVisible());
}

} // namespace
