// The profile chooser with its name prompt and message box, on the built archive's description
// and a fresh store: the first run, typing a name, duplicates, the five-player limit, deleting
// with Enter (only the profile's key goes) and accepting by a double click.
#include "tests/dialogs/MenuFixture.h"

#include "game/dialogs/GenericDialog.h"
#include "game/dialogs/ProfileInputPrompt.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/ButtonMixin.h"
#include "sprite/DataLoader.h"
#include "sprite/NewFontSprite.h"
#include "sprite/User.h"

namespace {

constexpr int Enter = 13;
constexpr int Backspace = 8;

class ChoosePlayerTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (IsSkipped())
            return;
        loadMenus();
        ASSERT_NE(chooser(), nullptr);
        prompt = static_cast<ProfileInputPrompt*>(chooser()->getSprite("inputPrompt"));
        box = static_cast<GenericDialog*>(chooser()->getSprite("genericDialog"));
        ASSERT_TRUE(prompt != nullptr && prompt->isInstanceOf("ProfileInputPrompt"));
        ASSERT_TRUE(box != nullptr && box->isInstanceOf("GenericDialog"));
    }

    // Keys to the chooser as the canvas hands them on; then, for an answer, the click filter.
    // Returns the name delivered to the canvas ("" when none).
    std::string key(int k) {
        const int answer = chooser()->keyPressed(k);
        if (answer == sprite::DialogSprite::NOT_HANDLED)
            return "";
        return click(chooser()->getResultName().getBytes());
    }
    std::string click(const char* name, int kind = 1) {
        lang::String out;
        const int answer = chooser()->buttonClicked(lang::String(name), &out, kind);
        return answer == sprite::DialogSprite::RESULT ? out.getBytes() : "";
    }
    std::string type(const std::string& text) {
        for (unsigned char c : text)
            key(c);
        return prompt->getTypedName().getBytes();
    }
    std::string create(const std::string& name) {
        if (!prompt->isVisible())
            click("createNewProfile");
        type(name);
        return key(Enter);
    }
    int stateOf(sprite::DialogSprite* dialog, const char* child) {
        auto* button = dynamic_cast<sprite::ButtonMixin*>(dialog->getSprite(child));
        return button != nullptr ? button->getState() : -1;
    }
    bool shownIn(sprite::DialogSprite* dialog, const char* child) {
        sprite::SpriteBase* sprite = dialog->getSprite(child);
        return sprite != nullptr && sprite->isVisible();
    }
    std::vector<std::string> keys() {
        lang::ObjectArray list;
        settings->listKeys(&list);
        std::vector<std::string> names;
        for (int i = 0; i < list.length; ++i)
            names.push_back(static_cast<lang::String*>(list.data[i])->getBytes());
        lang::releaseElements(&list);
        std::sort(names.begin(), names.end());
        return names;
    }

    ProfileInputPrompt* prompt = nullptr;
    GenericDialog* box = nullptr;
};

TEST_F(ChoosePlayerTest, TheFirstRunOpensThePromptWithoutCancel) {
    EXPECT_TRUE(visible("Dim"));
    EXPECT_TRUE(visible("ChoosePlayer"));
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->hasProfiles, 0);
    EXPECT_FALSE(shownIn(prompt, "cancelAddProfile"));
    EXPECT_TRUE(shownIn(prompt, "submitNewProfile"));
    EXPECT_EQ(stateOf(prompt, "submitNewProfile"), 0) << "nothing typed yet";
    EXPECT_FALSE(shownIn(chooser(), "acceptProfile"));
    // Escape, or Enter with nothing typed, cannot leave a chooser without players.
    EXPECT_EQ(key(27), "");
    EXPECT_EQ(key(Enter), "");
    EXPECT_TRUE(prompt->isVisible());
}

TEST_F(ChoosePlayerTest, TheEmptyEntryShowsItsCaretFromTheStartAndWhileTyping) {
    auto* entry = static_cast<sprite::NewFontSprite*>(prompt->getSprite("name"));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            canvas->stepFrame();
    };
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        prompt->setVisible(false);
        frames(7 + opening * 20); // the blink would be out for these frames
        prompt->setVisible(true);
        EXPECT_TRUE(entry->isCaretVisible()) << "the box opens with its caret lit";
        frames(15);
        EXPECT_TRUE(entry->isCaretVisible());
        key('A');
        EXPECT_TRUE(entry->isCaretVisible()) << "a key lights the caret";
        frames(19);
        EXPECT_TRUE(entry->isCaretVisible());
    }
}

TEST_F(ChoosePlayerTest, TheNameEntryTakesSevenNameCharacters) {
    struct Case {
        std::vector<int> keys;
        const char* typed;
        bool canSubmit;
    };
    const Case cases[] = {
        {{'A', 'd', 'a'}, "Ada", true},
        {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "ABCDEFG", true}, // an eighth is refused
        {{'_'}, "", false},
        {{'A', '_', '\\', '/', 'b'}, "Ab", true},
        {{0xE9}, "\xE9", true}, // "é" in the 8-bit code page, a name on its own
        {{'Z', 'o', 0xE9, Backspace}, "Zo", true},
        {{' ', ' ', ' '}, "   ", false}, // blanks only
        {{'.', '-', '.'}, ".-.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt->setVisible(true);
        for (int k : c.keys)
            key(k);
        EXPECT_EQ(prompt->getTypedName().getBytes(), std::string(c.typed));
        EXPECT_EQ(stateOf(prompt, "submitNewProfile") != 0, c.canSubmit);
    }
}

TEST_F(ChoosePlayerTest, ANewPlayerIsStoredAndChosen) {
    EXPECT_EQ(create("  Zo\xE9 "), "profile:Zo\xE9");
    EXPECT_EQ(keys(), std::vector<std::string>{"ZO\xC9"});
    EXPECT_STREQ(
        settings->getString(lang::String("ZO\xC9\\displayName"), lang::String()).getBytes(),
        "Zo\xE9");
    EXPECT_STREQ(settings->getString(lang::String("LASTPROFILE"), lang::String()).getBytes(),
                 "Zo\xE9");
    EXPECT_FALSE(prompt->isVisible());
    // The canvas takes the choice: chooser and dim go, the welcome names the player.
    lang::String event("profile:Zo\xE9");
    canvas->onNamedEvent(nullptr, &event);
    EXPECT_FALSE(visible("ChoosePlayer"));
    EXPECT_FALSE(visible("Dim"));
    EXPECT_STREQ(canvas->getProfileName().getBytes(), "Zo\xE9");
    auto* name = static_cast<sprite::NewFontSprite*>(menu()->getSprite("ProfileName"));
    EXPECT_STREQ(name->getText().getBytes(), "Zo\xE9");
    EXPECT_TRUE(name->isVisible());
}

TEST_F(ChoosePlayerTest, TakenNamesGetTheDuplicateNotice) {
    ASSERT_EQ(create("Alice"), "profile:Alice");
    for (const char* name : {"ALICE", "alice", "Player", "pLAYER"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(create(name), "");
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(shownIn(box, "duplicateplayer"));
        EXPECT_TRUE(shownIn(box, "b1OK"));
        EXPECT_FALSE(shownIn(box, "b1Delete"));
        key(Enter); // the notice's OK
        EXPECT_FALSE(box->isVisible());
        EXPECT_TRUE(prompt->isVisible()) << "the name can be changed";
        prompt->setVisible(false);
    }
    EXPECT_EQ(keys(), std::vector<std::string>{"ALICE"});
    EXPECT_STREQ(settings->getString(lang::String("ALICE\\displayName"), lang::String()).getBytes(),
                 "Alice");
}

// The notice's text was wrapped at the old letter spacing when set and again at the new one, so
// "that" stood on a line of its own: every line break must be one the width calls for.
TEST_F(ChoosePlayerTest, TheNoticeBreaksItsLinesOnlyWhereTheyAreFull) {
    ASSERT_EQ(create("Alice"), "profile:Alice");
    auto* message = static_cast<sprite::NewFontSprite*>(box->getSprite("messageText"));
    ASSERT_TRUE(message != nullptr && message->isInstanceOf("NewFontSprite"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(create("alice"), "");
        const std::string text = message->getText().getBytes();
        std::vector<std::string> lines;
        for (size_t start = 0, end; start <= text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
        }
        ASSERT_GE(lines.size(), 2u) << text;
        auto* probe = static_cast<sprite::NewFontSprite*>(message->clone());
        probe->setFixedWidth(0);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
            probe->setText(lang::String((lines[i] + " " + next).c_str()));
            EXPECT_GT(probe->getWidth(), 310)
                << "\"" << lines[i] << "\" could take \"" << next << "\"";
        }
        probe->release();
        key(Enter);
        prompt->setVisible(false);
    }
}

TEST_F(ChoosePlayerTest, ARefusedNameLeavesThePlayersStoreWhereItWas) {
    ASSERT_EQ(create("Alice"), "profile:Alice");
    ASSERT_EQ(create("Bob"), "profile:Bob");
    EXPECT_EQ(create("ALICE"), "");
    key(Enter);
    // What the game writes now still goes to Bob, not to the player whose name was typed.
    canvas->getProfileStore()->setInt(lang::String("Klondike_Won"), 4);
    EXPECT_EQ(settings->getInt(lang::String("BOB\\Klondike_Won"), -1), 4);
    EXPECT_EQ(settings->getInt(lang::String("ALICE\\Klondike_Won"), -1), -1);
}

TEST_F(ChoosePlayerTest, FivePlayersDisableCreateAndOddNamesAreTheirOwnKeys) {
    for (const char* name : {"..", "Bo", "Cy", "Di", "Ed"})
        ASSERT_EQ(create(name), std::string("profile:") + name);
    EXPECT_EQ(chooser()->getProfileCount(), 5);
    EXPECT_EQ(stateOf(chooser(), "createNewProfile"), 0);
    EXPECT_EQ(chooser()->getNameAt(0).getBytes(), std::string(".."));
    EXPECT_EQ(keys(), (std::vector<std::string>{"..", "BO", "CY", "DI", "ED"}));
}

TEST_F(ChoosePlayerTest, EnterInTheDeleteQuestionRemovesOnlyThatProfile) {
    ASSERT_EQ(create("Debug"), "profile:Debug");
    ASSERT_EQ(create("Zed"), "profile:Zed");
    settings->setInt(lang::String("DEBUG\\Klondike_Won"), 3);
    // A program setting that shares the player's name.
    settings->setString(lang::String("Debug"), lang::String("XK"));
    chooser()->setProfileName(lang::String("Debug"));
    chooser()->setVisible(true);
    ASSERT_EQ(chooser()->getSelectedRow(), 0);

    EXPECT_EQ(click("deleteProfile"), "");
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(shownIn(box, "deleteplayertitle"));
    EXPECT_EQ(box->getDefaultButton(), box->getSprite("b1Delete"));
    auto* message = static_cast<sprite::NewFontSprite*>(box->getSprite("messageText"));
    EXPECT_NE(std::string(message->getText().getBytes()).find("Debug"), std::string::npos);

    EXPECT_EQ(key(Enter), "profileDeleted:Debug") << "the canvas hears who went";
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(keys(), std::vector<std::string>{"ZED"});
    EXPECT_EQ(settings->getInt(lang::String("DEBUG\\Klondike_Won"), -1), -1);
    EXPECT_STREQ(settings->getString(lang::String("Debug"), lang::String()).getBytes(), "XK")
        << "the setting of the same name survives";
    EXPECT_STREQ(settings->getString(lang::String("LASTPROFILE"), lang::String("?")).getBytes(),
                 "");
    EXPECT_STREQ(chooser()->getSelectedName().getBytes(), "Zed") << "row 0 selected again";
}

// The question's letters stood apart, wider than the same font anywhere else in the game.
TEST_F(ChoosePlayerTest, TheDeleteQuestionIsSetNoLooserThanItsFont) {
    ASSERT_EQ(create("Ada"), "profile:Ada");
    chooser()->setProfileName(lang::String("Ada"));
    click("deleteProfile");
    auto* message = static_cast<sprite::NewFontSprite*>(box->getSprite("messageText"));
    ASSERT_TRUE(message != nullptr && message->isInstanceOf("NewFontSprite"));
    ASSERT_GE(message->getLineCount(), 2);
    auto* probe = static_cast<sprite::NewFontSprite*>(message->clone());
    probe->setFixedWidth(0);
    probe->setLetterSpacing(0);
    probe->setText(message->getText());
    EXPECT_LE(message->getWidth(), probe->getWidth()) << message->getText().getBytes();
    probe->release();
}

TEST_F(ChoosePlayerTest, CancelInTheDeleteQuestionKeepsTheProfile) {
    ASSERT_EQ(create("Ada"), "profile:Ada");
    chooser()->setProfileName(lang::String("Ada"));
    click("deleteProfile");
    EXPECT_EQ(stateOf(chooser(), "acceptProfile"), 0);
    EXPECT_EQ(click("cancelAddProfile"), "");
    EXPECT_EQ(keys(), std::vector<std::string>{"ADA"});
    EXPECT_NE(stateOf(chooser(), "acceptProfile"), 0);
}

// Escape typed in the window reaches the chooser through the stage's queue: the prompt for a new
// name goes back to the list; the delete question has no answer for it and stays.
TEST_F(ChoosePlayerTest, EscapeFromTheWindowCancelsTheNewName) {
    ASSERT_EQ(create("Ann"), "profile:Ann");
    chooser()->setProfileName(lang::String("Ann"));
    click("createNewProfile");
    type("Bo");
    ASSERT_TRUE(prompt->isVisible());
    canvas->running = true;
    auto escape = [&] {
        auto* e = new window::Event(canvas, window::Event::KEY_PRESS, nullptr);
        e->key = 27;
        EXPECT_TRUE(canvas->keyDown(e, 27)) << "queued: no frame took it";
        e->release();
        canvas->dispatchQueuedInput();
    };
    escape();
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(shownIn(chooser(), "acceptProfile"));
    EXPECT_EQ(keys(), std::vector<std::string>{"ANN"});

    click("deleteProfile");
    ASSERT_TRUE(box->isVisible());
    escape();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(keys(), std::vector<std::string>{"ANN"});
    canvas->running = false;
}

TEST_F(ChoosePlayerTest, ADoubleClickOnTheSelectedRowAcceptsIt) {
    ASSERT_EQ(create("Ann"), "profile:Ann");
    ASSERT_EQ(create("Ben"), "profile:Ben");
    chooser()->setProfileName(lang::String());
    chooser()->setVisible(true);
    ASSERT_STREQ(chooser()->getSelectedName().getBytes(), "Ann");
    int x, y;
    centreOf(chooser(), chooser()->getSprite("Hilite1"), &x, &y);

    // A double click on a row not yet selected only selects it.
    ASSERT_EQ(pressAt(chooser(), x, y, 2), sprite::DialogSprite::RESULT);
    EXPECT_STREQ(chooser()->getResultName().getBytes(), "Hilite1");
    EXPECT_EQ(click("Hilite1"), "");
    EXPECT_STREQ(chooser()->getSelectedName().getBytes(), "Ben");
    EXPECT_EQ(chooser()->getSelectedRow(), 1);
    // A single click on it again changes nothing; a double click accepts it.
    pressAt(chooser(), x, y, 1);
    EXPECT_EQ(click("Hilite1"), "");
    pressAt(chooser(), x, y, 2);
    EXPECT_EQ(click("Hilite1"), "profile:Ben");
    EXPECT_FALSE(chooser()->isVisible());
}

TEST_F(ChoosePlayerTest, FewerNumbersThanTheRowsNeedAreReportedOnceAndDefaulted) {
    // A chooser whose nested description gave only the rows' x and first y.
    auto* nested = new sprite::DataLoader(lang::String("short"), nullptr, nullptr);
    nested->data.resize(2);
    nested->data.data[0] = 40;
    nested->data.data[1] = 70;
    auto* shortChooser = new ChoosePlayer();
    kernel_testing::DebugCapture debug;
    shortChooser->childrenLoaded(nested);
    const std::string text = debug.text();
    EXPECT_NE(text.find("ChoosePlayer"), std::string::npos) << text;
    EXPECT_EQ(text.find("ChoosePlayer"), text.rfind("ChoosePlayer")) << "reported once";
    shortChooser->release();
    nested->release();
}

} // namespace
