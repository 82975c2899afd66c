// The canvas binds the dialogs and sprites of the archive's description by name after loading;
// a description that lacks one, or holds it under another class, leaves that binding null with one
// debug line, and the canvas runs on without it.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "sprite/AnimateSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

// Occurrences of needle in text.
int countOf(const std::string& text, const std::string& needle) {
    // Overlapping matches are counted too, because the search resumes one character after the last
    // hit rather than after its end: "aa" occurs twice in "aaa". A needle that is absent leaves
    // the loop unentered and gives 0.
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(FennimoorCanvasFixture, EveryNameOfTheArchiveIsBoundAndTheSixNumbersRead) {
    // The capture has to exist before load(), since binding happens inside the load and a line
    // written earlier would be missed by the check for "FennimoorCanvas" below.
    kernel_testing::DebugCapture debug;
    load();
    // Each row pairs a name of the description with the getter that must return its sprite. A new
    // binding needs a row here, or neither its pointer nor its name is checked.
    const std::vector<std::pair<const char*, const sprite::SpriteBase*>> bound = {
        {"popupmenudlg", canvas->getPopUpMenu()},
        {"popupmenudlgchallenge", canvas->getChallengePopUpMenu()},
        {"consoledlg", canvas->getConsoleDialog()},
        {"optionsdlg", canvas->getOptionsDialog()},
        {"globalhsdlg", canvas->getGlobalScoresDialog()},
        {"startnewchallengedlg", canvas->getStartNewChallengeDialog()},
        {"resumegamedlg", canvas->getResumeGameDialog()},
        {"instructionsdlg", canvas->getInstructionsDialog()},
        {"instructionschallengedlg", canvas->getChallengeInstructionsDialog()},
        {"dealerhands", canvas->getDealer()},
        {"ChoosePlayer", canvas->getChoosePlayerDialog()},
        {"challengedlg", canvas->getChallengeDialog()},
        {"itopconsolegamename", canvas->getConsoleTitle(0)},
        {"itopconsolegamenamePartTwo", canvas->getConsoleTitle(1)},
        {"itopconsolegamenamePartThree", canvas->getConsoleTitle(2)},
        {"iconsoletimer", canvas->getConsoleTimerIcon()},
        {"inumberconsoletimer", canvas->getConsoleTimerNumber()},
        {"Dim", canvas->getDimSprite()},
        {"mainmenudlg", canvas->getMainMenuDialog()},
        {"iautoplay", canvas->getAutoplaySign()},
        {"numberWon", canvas->getNumberWon()},
        {"numberLost", canvas->getNumberLost()},
        {"numberWinPercent", canvas->getNumberWinPercent()},
        {"numberStreak", canvas->getNumberStreak()},
        {"Ticker_Line1", canvas->getTickerLine1()},
        {"Ticker_Line2", canvas->getTickerLine2()},
        {"DifficultyLevels", canvas->getDifficultyLevels()},
        {"ipreviewcardlayouts", canvas->getCardLayoutPreview()},
        {"winnerdlg", canvas->getWinnerDialog()},
        {"gameoverdlg", canvas->getGameOverDialog()},
        {"giveupdlg", canvas->getGiveUpDialog()},
        {"pausesign", canvas->getPauseSign()},
        {"savingsign", canvas->getSavingSign()},
    };
    for (const auto& [name, sprite] : bound) {
        // Both checks are needed. If the archive lacked the name, getter and lookup would both
        // give null and the comparison alone would pass; the comparison in turn catches a getter
        // that returns some other sprite.
        EXPECT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite, named(name)) << name;
    }
    EXPECT_EQ(debug.text().find("FennimoorCanvas"), std::string::npos) << debug.text();

    // The description's numbers: dealer at rest, dealer over the table, two more.
    EXPECT_EQ(canvas->getDealerRestX(), 400);
    EXPECT_EQ(canvas->getDealerRestY(), 720);
    EXPECT_EQ(canvas->getDealerTableX(), 400);
    EXPECT_EQ(canvas->getDealerTableY(), 300);
    EXPECT_EQ(canvas->getLayoutNumberFive(), 0);
    EXPECT_EQ(canvas->getLayoutNumberSix(), 0);

    // The cast is unchecked, so the child named "fontspriteresume" must really be a NewFontSprite.
    auto* explanation = static_cast<sprite::NewFontSprite*>(
        canvas->getResumeGameDialog()->getSprite("fontspriteresume"));
    // The box wraps the text at its own width.
    std::string shown = explanation->getText().getBytes();
    // Line breaks become spaces so that the comparison with the unwrapped resource text does not
    // depend on where the box breaks its lines.
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown, loadText("IDS_RESUMESAVEDGAME_EXPLANATION").getBytes());
}

TEST_F(FennimoorCanvasFixture, BindingHidesWhatWaitsForItsMoment) {
    load();
    for (const char* name :
         {"popupmenudlg", "popupmenudlgchallenge", "globalhsdlg", "startnewchallengedlg",
          "resumegamedlg", "instructionsdlg", "instructionschallengedlg", "dealerhands",
          "optionsdlg", "consoledlg", "challengedlg", "iconsoletimer", "inumberconsoletimer",
          "iautoplay", "ipreviewcardlayouts", "winnerdlg", "pausesign", "savingsign"})
        EXPECT_FALSE(visible(name)) << name;
    // The board is reached through its getter instead of the name lookup used above, so its
    // pointer is checked before it is asked for visibility.
    EXPECT_NE(canvas->getBoardSprite(), nullptr);
    EXPECT_FALSE(canvas->getBoardSprite()->isVisible());
    // The main menu is up, and with no profile yet the chooser waits over the dimmed screen.
    EXPECT_TRUE(visible("mainmenudlg"));
    EXPECT_TRUE(visible("ChoosePlayer"));
    EXPECT_TRUE(visible("Dim"));
    // A higher index lies further forward. The two comparisons together fix the order main menu,
    // dimming, chooser, so the dimming covers the menu but not the box that waits for an answer.
    EXPECT_GT(canvas->indexOfSprite(named("ChoosePlayer")), canvas->indexOfSprite(named("Dim")));
    EXPECT_GT(canvas->indexOfSprite(named("Dim")), canvas->indexOfSprite(named("mainmenudlg")));
}

TEST_F(FennimoorCanvasFixture, FireworksAreSevenHiddenPairsOnTheStage) {
    load();
    for (int i = 0; i < FennimoorCanvas::FIREWORK_COUNT; ++i) {
        sprite::SpriteBase* rocket = canvas->getFireworkRocket(i);
        sprite::SpriteBase* explosion = canvas->getFireworkExplosion(i);
        // These two stop the test on null, because the pointers are dereferenced in the lines that
        // follow.
        ASSERT_NE(rocket, nullptr);
        ASSERT_NE(explosion, nullptr);
        EXPECT_TRUE(rocket->isInstanceOf("AnimateSprite"));
        EXPECT_TRUE(explosion->isInstanceOf("ExplosionSpritePSX"));
        EXPECT_NE(rocket, named("ishootfirework")) << "a clone, not the original";
        EXPECT_FALSE(rocket->isVisible());
        EXPECT_FALSE(explosion->isVisible());
        // An index of 0 or more shows that the sprite is in the canvas's own list; a hidden sprite
        // keeps its place there, so visibility and membership are checked separately.
        EXPECT_GE(canvas->indexOfSprite(rocket), 0);
        EXPECT_GE(canvas->indexOfSprite(explosion), 0);
    }
    for (int i = 0; i < FennimoorCanvas::PARTICLE_IMAGE_COUNT; ++i)
        EXPECT_NE(canvas->getParticleImage(i), nullptr);
    // The index one past the last pair is answered with null rather than with a read beyond the
    // array.
    EXPECT_EQ(canvas->getFireworkRocket(FennimoorCanvas::FIREWORK_COUNT), nullptr);
}

// A description with almost nothing in it: "consoledlg" as a plain picture, "optionsdlg" and
// everything else missing, and too few numbers.
class SparseDescription : public FennimoorCanvasFixture {
protected:
    // Replaces the fixture's canvas with one loaded from the small description, so that named(),
    // visible() and the tests' own use of canvas all refer to the new one. A debug capture has to
    // be started before this call.
    RecordingCanvas* loadSparse() {
        // Binary mode keeps the CR LF line ends as they are written here, whatever the platform
        // does with text files.
        std::ofstream file(folder.file("sparse.txt"), std::ios::binary);
        file << "<data>\r\n 10 20\r\n<sprites>\r\n consoledlg Sprite bkg_alacart 0 0\r\n<end>\r\n";
        // Closing writes out the buffered text; without it the canvas could read an empty or
        // partial description.
        file.close();
        lang::safeRelease(canvas);
        canvas = new RecordingCanvas();
        // The stage gets its size before init and load, so everything placed while loading already
        // sees 800 by 600.
        canvas->getBoundsRef() = util::Rectangle(0, 0, 800, 600);
        canvas->init(lang::String(folder.path().c_str()), settings, lang::String("sparse.txt"), -1);
        canvas->beforeLoad();
        EXPECT_TRUE(canvas->load());
        return canvas;
    }
};

TEST_F(SparseDescription, AMissingOrMisclassedNameIsNullWithOneDebugLine) {
    kernel_testing::DebugCapture debug;
    loadSparse();
    ASSERT_NE(named("consoledlg"), nullptr) << "the description itself loaded";
    EXPECT_EQ(canvas->getConsoleDialog(), nullptr);
    EXPECT_EQ(canvas->getOptionsDialog(), nullptr);
    std::string text = debug.text();
    // The quotes belong to the needle, so only the exact name counts and not a longer name that
    // contains it. One occurrence each shows that a failed binding is reported once and not again
    // by later steps.
    EXPECT_EQ(countOf(text, "\"consoledlg\""), 1) << text;
    EXPECT_EQ(countOf(text, "\"optionsdlg\""), 1) << text;
    EXPECT_NE(text.find("not a DialogSprite"), std::string::npos) << text;
    // The two numbers there are; the missing ones read as 0.
    EXPECT_EQ(canvas->getDealerRestX(), 10);
    EXPECT_EQ(canvas->getDealerRestY(), 20);
    // The description holds just 10 and 20, which fill the rest position; the third number is
    // absent, so the table position starts from 0 instead of an undefined value.
    EXPECT_EQ(canvas->getDealerTableX(), 0);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_MAIN_MENU);
}

// Nothing bound: every step that would touch a missing sprite skips it, and the canvas's own
// part of the step still happens.
TEST_F(SparseDescription, EveryUseOfAMissingBindingIsSkipped) {
    loadSparse();
    // With no box up and no game on the table, every state is entered, the pause included.
    for (int s : {6, 0, 2, 4, 7, 8, 9, 10, 11, 12, 5, 3}) {
        // The order of the list matters little to the check, but each state is entered from the
        // one before it, so leaving a state without its sprites is exercised as well as entering
        // it.
        canvas->setState(s);
        EXPECT_EQ(canvas->getState(), s);
    }
    for (int kind = 0; kind <= 9; ++kind) {
        SCOPED_TRACE(kind);
        // Each kind starts from the playing state, so the state found after the midpoint can only
        // come from this transition and not from the one before.
        canvas->setState(FennimoorCanvas::STATE_PLAYING);
        canvas->startTransition(kind);
        EXPECT_EQ(canvas->getPendingTransition(), kind);
        // The hook is called directly in place of running the animation. It carries out the
        // pending kind and then clears it to -1, so a kind left pending would show up here.
        canvas->transitionHook(0);
        EXPECT_EQ(canvas->getPendingTransition(), -1);
        const bool toMainMenu = kind == FennimoorCanvas::TRANSITION_WINNER_TO_MAIN ||
                                kind == FennimoorCanvas::TRANSITION_LOSS_TO_MAIN;
        EXPECT_EQ(canvas->getState(),
                  toMainMenu ? FennimoorCanvas::STATE_MAIN_MENU : FennimoorCanvas::STATE_PLAYING);
    }
    canvas->setCurrentId(20);
    canvas->setState(FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    canvas->setGameWon(true);
    EXPECT_FALSE(canvas->isGameWon()) << "won only with a game on the table";
    canvas->setGameWon(false);
    // The calls from here to the preview have no expectations of their own: each one reaches for
    // sprites that are null, and the test passes if they return.
    canvas->showPlayTable();
    canvas->hideAllDialogs();
    canvas->raiseConsoleLayers();
    canvas->showConsoleClock();
    canvas->setConsoleClock(3);
    canvas->showSavingSign();
    canvas->showCardLayoutPreview(2);
    // The pause asked for by the window waits for a table state and ends with the window's
    // return.
    canvas->minimized();
    // The request is only a flag at first. The first frame step finds the instructions state and
    // leaves it waiting; the step taken in the playing state turns it into the pause, and the
    // return clears the flag and restores playing.
    EXPECT_TRUE(canvas->isPauseRequested());
    canvas->stepFrame();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_INSTRUCTIONS);
    canvas->setState(FennimoorCanvas::STATE_PLAYING);
    canvas->stepFrame();
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PAUSED);
    canvas->resumeFromDeactivation();
    EXPECT_FALSE(canvas->isPauseRequested());
    EXPECT_EQ(canvas->getState(), FennimoorCanvas::STATE_PLAYING);
}

TEST_F(FennimoorCanvasFixture, ConstructionLetsDescriptionPicturesLoadOnFirstUse) {
    // Set to 1 beforehand so that the 0 read afterwards must have been written by the constructor.
    window::ImageBase::loadingForced = 1;
    auto* fresh = new FennimoorCanvas();
    EXPECT_EQ(window::ImageBase::loadingForced.load(), 0);
    EXPECT_EQ(fresh->getState(), FennimoorCanvas::STATE_LOADING);
    EXPECT_EQ(fresh->getPreviousState(), FennimoorCanvas::STATE_LOADING);
    EXPECT_EQ(fresh->getCurrentId(), -1);
    EXPECT_EQ(fresh->getPendingTransition(), -1);
    EXPECT_STREQ(fresh->getProfileName().getBytes(), "0");
    fresh->release();
}

TEST_F(FennimoorCanvasFixture, WithoutADescriptionPathTheGameNameNamesTheDataFile) {
    auto* fresh = new FennimoorCanvas();
    // The canvas is initialised but not loaded, so only the composed path is examined and no file
    // of that name is needed.
    fresh->init(lang::String("test"), settings, lang::String(""), -1);
    EXPECT_STREQ(fresh->descriptionPath.getBytes(), (loadText("GAMENAME") + ".dat").getBytes());
    EXPECT_NE(fresh->getProfileStore(), nullptr);
    EXPECT_EQ(fresh->getSettings(), settings);
    fresh->release();
}

TEST_F(FennimoorCanvasFixture, TheCanvasGlobalHoldsItsOwnReference) {
    auto* fresh = new FennimoorCanvas();
    // Creation gives one reference and the global adds a second. The release below drops the
    // first, so the canvas is still alive for the two reads after it, and setting the global to
    // null gives up the last.
    setCanvas(fresh);
    EXPECT_EQ(getCanvas(), fresh);
    fresh->release(); // the global's reference keeps it
    EXPECT_STREQ(getCanvas()->getClassName(), "FennimoorCanvas");
    EXPECT_TRUE(getCanvas()->isInstanceOf("GameCanvas3"));
    setCanvas(nullptr);
    EXPECT_EQ(getCanvas(), nullptr);
}
