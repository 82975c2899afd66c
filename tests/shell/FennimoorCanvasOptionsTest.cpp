// The canvas opens the options box from either menu over "Dim" with the cards turned, and on
// closing gives the running game the card back chosen meanwhile.
#include "game/dialogs/OptionsDialog.h"
#include "tests/shell/FennimoorCanvasFixture.h"

namespace {

TEST_F(FennimoorCanvasFixture, OptionsComeUpOverDimAndCloseAgain) {
    load();
    // No profile yet: the chooser is up over "Dim"; take both down first.
    named("ChoosePlayer")->setVisible(false);
    named("Dim")->setVisible(false);
    for (const char* opener : {"boptionsmm", "boptionspopup"}) {
        lang::String name(opener);
        canvas->onNamedEvent(nullptr, &name);
        EXPECT_TRUE(visible("optionsdlg")) << opener;
        EXPECT_TRUE(visible("Dim")) << opener;
        EXPECT_EQ(canvas->indexOfSprite(named("optionsdlg")),
                  canvas->indexOfSprite(named("Dim")) + 1)
            << "the box lies right over Dim";
        lang::String close("boptionsclose");
        canvas->onNamedEvent(nullptr, &close);
        EXPECT_FALSE(visible("optionsdlg")) << opener;
        EXPECT_FALSE(visible("Dim")) << opener;
    }
    // The box was given both stores: its sharing mark follows the profile's choice.
    auto* options = OptionsDialog::cast(canvas->getOptionsDialog());
    ASSERT_NE(options, nullptr);
    lang::String open("boptionsmm");
    canvas->onNamedEvent(nullptr, &open);
    EXPECT_EQ(options->getSprite("bGlobalScoresX")->isVisible(),
              canvas->getProfileStore()->getInt(lang::String("VOROREREDE"), 1) != 0);
}

// The box is opened in a challenge, and on the main menu after one, with the mark freshly hidden
// as binding leaves it: it must still show what the profile stored.
TEST_F(LoadedCanvas, TheSharingMarkShowsTheStoredChoiceInAChallengeToo) {
    auto* options = OptionsDialog::cast(canvas->getOptionsDialog());
    ASSERT_NE(options, nullptr);
    sprite::SpriteBase* mark = options->getSprite("bGlobalScoresX");
    ASSERT_NE(mark, nullptr);
    for (int stored : {1, 0, 1}) {
        for (const char* opener : {"boptionspopup", "boptionsmm"}) {
            SCOPED_TRACE(std::string(opener) + " sharing " + std::to_string(stored));
            canvas->getProfileStore()->setInt(lang::String("VOROREREDE"), stored);
            canvas->setChallengeMode(1);
            mark->setVisible(stored == 0);
            lang::String name(opener);
            canvas->onNamedEvent(nullptr, &name);
            ASSERT_TRUE(visible("optionsdlg"));
            EXPECT_EQ(mark->isVisible(), stored != 0);
            lang::String close("boptionsclose");
            canvas->onNamedEvent(nullptr, &close);
        }
    }
}

} // namespace
