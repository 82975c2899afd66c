// The pop-up menu: its slide by its step to exactly its target, the hold while a loss is booked,
// the press that opens, closes or is refused, its clip, and a description short of its step.
#include "game/dialogs/PopUpMenu.h"
#include "platform/kernel/kernel_testing.h"
#include "tests/dialogs/StillGame.h"
#include "tests/dialogs/TableDialogFixture.h"

#include <fstream>

namespace {

// Drives the pop-up menu with presses and frame ticks and checks where it stands, what it answers
// and what it reports. Menus come either from a small description written into the test's folder
// or from the archive's own ones. A press only changes the menu's target; the sliding happens in
// the ticks that follow, so a test that looks at an arrived menu first runs it to its target. The
// canvas carries the state that holds a menu back: the current game with its held cards, and the
// booked loss.
class PopUpMenuTest : public TableDialogFixture {
protected:
    // The base teardown runs first, so the game handed to the canvas is still alive while the
    // fixture is taken down. In tests that make no game the pointer stays null.
    void TearDown() override {
        TableDialogFixture::TearDown();
        lang::safeRelease(game);
    }
    // A menu 100 pixels high opening by the given step (none: no "<data>" at all).
    PopUpMenu* smallMenu(const std::string& step) {
        // The background starts at y 100 and is 100 high, so an opening of 100 pixels brings it to
        // y 0. The menu button at y 210 lies below that range.
        std::ofstream out(folder.file("small_menu.txt"), std::ios::binary);
        if (!step.empty())
            out << "<data>\r\n " << step << "\r\n";
        out << "<sprites>\r\n"
               " bg             RectSprite   0 100 160 100 0xFF204060\r\n"
               " bmainmenupopup ButtonSprite ib_popupmainmenu 0 104 3 1 1 0 2 1\r\n"
               " bmenu          ButtonSprite ib_menu 0 210 3 1 1 0 2 1\r\n"
               "<end>\r\n";
        // Closing flushes the text to disk before the load reads the same file.
        out.close();
        return load<PopUpMenu>("PopUpMenu", "small_menu.txt", "600 300 160 250 0 1");
    }
    // Gives the menu's answer to the press: 1 when it took it, 0 when it did not, as from a hidden
    // menu.
    int pressMenuButton() {
        int x = 0, y = 0;
        pointOn("bmenu", 20, 10, &x, &y);
        return press(x, y);
    }
    // Ticks until the menu stops; the frames it moved.
    int slide(PopUpMenu* menu) {
        int frames = 0;
        // The bound ends the loop for a menu that never arrives, so the caller's checks fail
        // instead of the test hanging.
        while (menu->getPosition() != menu->getTarget() && frames < 1000) {
            ticks(1);
            ++frames;
        }
        return frames;
    }

    StillGame* game = nullptr;
};

TEST_F(PopUpMenuTest, OpensByItsStepAndStopsExactlyOnTarget) {
    struct Case {
        const char* step;
        // The distance is 100 pixels. At step 7, fourteen frames cover 98 and the fifteenth only
        // the last 2; a step of 150 is cut to the distance and arrives in one frame.
        int frames;
    } cases[] = {{"7", 15}, {"150", 1}, {"100", 1}};
    for (const Case& c : cases) {
        PopUpMenu* menu = smallMenu(c.step);
        const int home = menu->getHome();
        EXPECT_EQ(home, 300);
        // Both tops are taken before the press, so the later checks measure the shift from the
        // closed place.
        const int bgTop = menu->getBackground()->getY();
        const int buttonTop = menu->getMenuButton()->getY();
        EXPECT_EQ(pressMenuButton(), 1) << c.step;
        EXPECT_TRUE(menu->isOpen());
        EXPECT_EQ(menu->getTarget(), home - 100);
        EXPECT_EQ(slide(menu), c.frames) << c.step;
        EXPECT_EQ(menu->getPosition(), home - 100) << c.step;
        EXPECT_EQ(menu->getBackground()->getY(), bgTop - 100) << "the entries slide with it";
        EXPECT_EQ(menu->getMenuButton()->getY(), buttonTop) << "the menu button never moves";
        // Ticks beyond the arrival would show a menu that runs past its target or swings around
        // it.
        ticks(3);
        EXPECT_EQ(menu->getPosition(), home - 100) << "and stays there";
    }
}

TEST_F(PopUpMenuTest, EntriesAreClippedToTheMenusArea) {
    PopUpMenu* menu = smallMenu("7");
    const util::Rectangle* clip = menu->getBackground()->getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->x, 0);
    EXPECT_EQ(clip->y, 0);
    EXPECT_EQ(clip->width, menu->getMenuButton()->getWidth());
    // The clip is as high as the slide is long, from y 0 to 100. The closed background starts at y
    // 100, just below it.
    EXPECT_EQ(clip->height, 100);
    EXPECT_EQ(menu->getMenuButton()->getClip(), nullptr);
    // Closed, the entries lie outside the clip: the menu takes only presses on its button.
    int x = 0, y = 0;
    // The closed entry starts at y 104, so the point 10 pixels into it lies below the clip's lower
    // edge at 100.
    pointOn("bmainmenupopup", 10, 10, &x, &y);
    EXPECT_FALSE(menu->contains(x, y));
    pointOn("bmenu", 10, 10, &x, &y);
    EXPECT_TRUE(menu->contains(x, y));
}

TEST_F(PopUpMenuTest, HeldCardsKeepItClosedButTheSoundStillPlays) {
    PopUpMenu* menu = smallMenu("7");
    game = new StillGame();
    canvas->putCurrentGame(game);
    game->holdCard(true);
    // The press counts as taken although the menu stays closed, and the click sound is posted all
    // the same.
    EXPECT_EQ(pressMenuButton(), 1);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(pending(), std::vector<std::string>{"Sound: Pop up menu button clicked"});
    game->holdCard(false);
    EXPECT_EQ(pressMenuButton(), 1);
    EXPECT_TRUE(menu->isOpen()) << "without held cards it opens";
    // With no running game it opens as when no cards are held.
    canvas->putCurrentGame(nullptr);
    // The menu must be closed again first, or the last check could pass merely because the earlier
    // press had left it open.
    menu->rollUp();
    slide(menu);
    EXPECT_EQ(pressMenuButton(), 1);
    EXPECT_TRUE(menu->isOpen());
}

TEST_F(PopUpMenuTest, PressOnItsButtonOrOutsideClosesIt) {
    PopUpMenu* menu = smallMenu("7");
    pressMenuButton();
    slide(menu);
    // A second press on an entry closes it; the entry's name reaches the canvas.
    int x = 0, y = 0;
    // Looked up after the slide, because the entry has moved: from y 104 to y 4, inside the clip.
    pointOn("bmainmenupopup", 10, 10, &x, &y);
    EXPECT_EQ(press(x, y), 1);
    EXPECT_STREQ(menu->getResultName().getBytes(), "bmainmenupopup");
    EXPECT_FALSE(menu->isOpen());
    // More than one frame shows that closing slides by the step as opening does, rather than
    // jumping home.
    EXPECT_GT(slide(menu), 1);
    EXPECT_EQ(menu->getPosition(), menu->getHome());
    pressMenuButton();
    slide(menu);
    // The menu's area starts at 600, 300, so this point is far outside it. The answer is 0, yet
    // the press still closes the menu.
    EXPECT_EQ(press(10, 10), 0) << "a press outside the menu is not taken";
    EXPECT_FALSE(menu->isOpen());
    // The name left by the earlier press on the entry must not survive a press that chose nothing.
    EXPECT_TRUE(menu->getResultName().isEmpty());
}

TEST_F(PopUpMenuTest, BookedLossHoldsItClosedAndKeepsItsButtonsQuiet) {
    PopUpMenu* menu = smallMenu("7");
    canvas->setLossBooked(true);
    pressMenuButton();
    // Twenty ticks are more than the 15 frames a full opening takes at step 7, so standing at home
    // means held, not slow.
    ticks(20);
    EXPECT_EQ(menu->getPosition(), menu->getHome()) << "no opening while the loss is booked";
    int x = 0, y = 0;
    pointOn("bmenu", 10, 10, &x, &y);
    EXPECT_FALSE(menu->isOverButtons(x, y));
    canvas->setLossBooked(false);
    EXPECT_TRUE(menu->isOverButtons(x, y));
    EXPECT_FALSE(menu->isOverButtons(5, 5));
    // No second press is made: the one given while the loss was booked takes effect now, again
    // within twenty ticks.
    ticks(20);
    EXPECT_EQ(menu->getPosition(), menu->getTarget()) << "opens once the flag is clear";
}

TEST_F(PopUpMenuTest, HiddenMenuTakesNothingAndMovingMenuIgnoresThePointer) {
    PopUpMenu* menu = smallMenu("7");
    pressMenuButton();
    // One tick moves the menu 7 of its 100 pixels, which leaves it between home and target for the
    // pointer check.
    ticks(1);
    int x = 0, y = 0;
    pointOn("bmenu", 10, 10, &x, &y);
    EXPECT_EQ(send(window::Event::MOUSE_MOVE, x, y), 0) << "moving";
    menu->setVisible(false);
    EXPECT_EQ(pressMenuButton(), 0);
    EXPECT_FALSE(menu->contains(x, y));
    // Hidden in mid-slide, the menu is neither at home nor at its target, so both standing still
    // and closing can be told from its position.
    const int stoppedAt = menu->getPosition();
    ticks(5);
    EXPECT_EQ(menu->getPosition(), stoppedAt) << "a hidden menu does not open further";
    // Hiding stops only the opening; a roll-up still runs its course, so a hidden menu does not
    // stay stuck half open.
    menu->rollUp();
    ticks(30);
    EXPECT_EQ(menu->getPosition(), menu->getHome()) << "but it closes";
}

TEST_F(PopUpMenuTest, MissingOrUselessStepIsReportedAndReplaced) {
    struct Case {
        const char* step;
        int used;
        bool reported;
    } cases[] = {{"", PopUpMenu::DefaultStep, true}, {"0", 1, false}, {"-4", 1, false}};
    for (const Case& c : cases) {
        // The capture has to exist before the menu is loaded, as the report is made during
        // loading. A new one for each case keeps an earlier report out of the next check.
        kernel_testing::DebugCapture debug;
        PopUpMenu* menu = smallMenu(c.step);
        EXPECT_EQ(menu->getStep(), c.used) << c.step;
        EXPECT_EQ(debug.text().find("PopUpMenu: the description gives 0 of its 1 numbers") !=
                      std::string::npos,
                  c.reported)
            << c.step;
    }
}

TEST_F(PopUpMenuTest, ArchiveMenusCarryTheirStepAndEntries) {
    PopUpMenu* plain = load<PopUpMenu>("PopUpMenu", "+dlg_popupmenu", "630 370 170 230 0 1");
    EXPECT_EQ(plain->getStep(), 8);
    // The entry for a new challenge belongs to the challenge menu alone, which is what tells the
    // two descriptions apart here.
    EXPECT_EQ(plain->getSprite("bpopupnewchal_resumedlg"), nullptr);
    PopUpMenu* challenge =
        load<PopUpMenu>("PopUpMenu", "+dlg_popupmenuchallenge", "630 330 170 270 0 1");
    EXPECT_NE(challenge->getSprite("bpopupnewchal_resumedlg"), nullptr);
    // Every entry slides fully into view and out again.
    pressMenuButton();
    // The entries are measured after the slide has ended; halfway up, they would still reach below
    // the clip.
    slide(challenge);
    const util::Rectangle* clip = challenge->getBackground()->getClip();
    for (const char* entry :
         {"bpopupnewchal_resumedlg", "bmainmenupopup", "binstructionspopup", "boptionspopup"}) {
        sprite::SpriteBase* sprite = challenge->getSprite(entry);
        EXPECT_GE(sprite->getY(), clip->y) << entry;
        EXPECT_LE(sprite->getY() + sprite->getHeight(), clip->y + clip->height) << entry;
        EXPECT_LE(sprite->getX() + sprite->getWidth(), clip->x + clip->width) << entry;
    }
}

// The entries covered the panel's rim, and the dialog cut off the menu button's right end.
TEST_F(PopUpMenuTest, EntriesLieInsideThePanelRimAndTheMenuButtonInsideTheDialog) {
    struct Menu {
        const char* description;
        const char* geometry;
    } menus[] = {{"+dlg_popupmenu", "630 370 170 230 0 1"},
                 {"+dlg_popupmenuchallenge", "630 330 170 270 0 1"}};
    // The panel's rim and the shadow room around it.
    const int rim = 9;
    // No press is needed: entries and panel slide together, so their distances are the same closed
    // as open, and the menu button does not slide at all.
    for (const Menu& m : menus) {
        PopUpMenu* menu = load<PopUpMenu>("PopUpMenu", m.description, m.geometry);
        sprite::SpriteBase* panel = menu->getBackground();
        for (const char* entry :
             {"bpopupnewchal_resumedlg", "bmainmenupopup", "binstructionspopup", "boptionspopup"}) {
            sprite::SpriteBase* sprite = menu->getSprite(entry);
            // The plain menu has no new-challenge entry, so that name finds nothing there and is
            // passed over.
            if (sprite == nullptr)
                continue;
            EXPECT_GE(sprite->getX(), panel->getX() + rim) << m.description << " " << entry;
            EXPECT_LE(sprite->getX() + sprite->getWidth(), panel->getX() + panel->getWidth() - rim)
                << m.description << " " << entry;
            EXPECT_GE(sprite->getY(), panel->getY() + rim) << m.description << " " << entry;
            EXPECT_LE(sprite->getY() + sprite->getHeight(),
                      panel->getY() + panel->getHeight() - rim)
                << m.description << " " << entry;
        }
        sprite::SpriteBase* button = menu->getMenuButton();
        // The button's place counts from the dialog's own corner, so its right end is compared
        // with the width alone, without the dialog's x.
        EXPECT_LE(button->getX() + button->getWidth(), menu->getWidth()) << m.description;
        EXPECT_LE(button->getY() + button->getHeight(), menu->getHeight()) << m.description;
    }
}

} // namespace
