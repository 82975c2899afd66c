// The rule books on the archive's own descriptions: the pages and numbers a game or challenge
// gets, the arrows over two and three pages, the challenge information coming back on page 1,
// and the books' answer to an id without a game or a description without its position.
#include "game/shell/ChallengeLadder.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "tests/dialogs/ChallengeDialogScene.h"
#include "tests/support/ArchiveBytes.h"
#include "window/ImageBase.h"

#include <fstream>

namespace {

using challengetest::ChallengeScene;

// The number sprites a challenge's first page can show. The page tests go through all four, so a
// number left over from an earlier challenge is noticed as well as a missing one.
const char* const Numbers[] = {"NumBeatClock", "NumWinxGames", "NumShuffles", "NumReservePiles"};

// The tests use book for ids 0 to 9 with two pages and challengeBook for ids 11 to 55 with three.
// Both are opened again and again within a test, so each opening has to replace what the one
// before left behind.
class InstructionsDialogTest : public ChallengeScene {
protected:
    // Opens a book as the canvas does for the current id.
    void open(InstructionsDialog* dialog, int id, int pageCount) {
        // The canvas gets the id before setGame runs, because some rule pages are chosen by the
        // canvas's current id and not by the argument. With the two out of step such a page stays
        // empty, as the test with id 40 shows.
        canvas->setCurrentId(id);
        dialog->setPageCount(pageCount);
        dialog->showCloseButton(false);
        dialog->setGame(id);
    }
    // A name the dialog does not hold counts as hidden. A false result therefore does not prove
    // that the sprite exists, while a true one does.
    static bool shown(InstructionsDialog* dialog, const char* name) {
        sprite::SpriteBase* s = dialog->getSprite(name);
        return s != nullptr && s->isVisible();
    }
    // The cast is unchecked and the sprite is not tested for null, so the name must be that of a
    // button the dialog's description holds.
    static int buttonState(InstructionsDialog* dialog, const char* name) {
        return static_cast<sprite::ButtonSprite*>(dialog->getSprite(name))->getState();
    }
    // Gives the index of the visible page, or -1 when none is. All MaxPages slots are looked at,
    // not just the page count, so a third page left showing in a two-page book is found.
    static int visiblePage(InstructionsDialog* dialog) {
        int page = -1;
        for (int i = 0; i < InstructionsDialog::MaxPages; ++i)
            if (dialog->getPage(i)->isVisible()) {
                // A second visible page fails here without ending the test, and the later index is
                // then returned.
                EXPECT_EQ(page, -1) << "one page at a time";
                page = i;
            }
        return page;
    }
};

TEST_F(InstructionsDialogTest, EachGameAndChallengeGetsItsPagesAndNumber) {
    // The words the pages of each base game are named by.
    const char* const gameWords[] = {"Klondike",  "LaBelleLucie", "Nestor",   "Pyramid", "TriPeaks",
                                     "Addiction", "Canfield",     "Freecell", "Forty",   "Spider"};
    // The rule page of every challenge and the number it shows.
    struct RulePage {
        // The page word is what follows "+iChalPage_" in the picture's name. A null number means
        // the rule shows none, and the value beside it is then not compared.
        int id;
        const char* page;
        const char* number;
        int value;
    };
    // The ids run from 11 to 55 without a gap, which makes 45 rows. Several challenges share a
    // page and differ only in the number: 14 and 17 both use BeatClock, with 300 and 360.
    const RulePage rulePages[] = {
        {11, "NoUndo", nullptr, 0},
        {12, "DoubleDeck", nullptr, 0},
        {13, "WinX", "NumWinxGames", 3},
        {14, "BeatClock", "NumBeatClock", 300},
        {15, "Reverse", nullptr, 0},
        {16, "NoUndo", nullptr, 0},
        {17, "BeatClock", "NumBeatClock", 360},
        {18, "NumShuff", "NumShuffles", 2},
        {19, "AceInPlay", nullptr, 0},
        {20, "NoUndo", nullptr, 0},
        {21, "BeatClock", "NumBeatClock", 300},
        {22, "LimitedReserve", "NumReservePiles", 6},
        {23, "FaceDown", nullptr, 0},
        {24, "NoUndo", nullptr, 0},
        {25, "BeatClock", "NumBeatClock", 240},
        {26, "UpsideDownPyramid", nullptr, 0},
        {27, "FaceDown", nullptr, 0},
        {28, "NoUndo", nullptr, 0},
        {29, "BeatClock", "NumBeatClock", 180},
        {30, "WinX", "NumWinxGames", 7},
        {31, "FaceDown", nullptr, 0},
        {32, "NoWrap", nullptr, 0},
        {33, "NoUndo", nullptr, 0},
        {34, "NumShuff", "NumShuffles", 2},
        {35, "BeatClock", "NumBeatClock", 420},
        {36, "NoHints", nullptr, 0},
        {37, "LimitedReservePileCount", nullptr, 0},
        {38, "NoUndo", nullptr, 0},
        {39, "BeatClock", "NumBeatClock", 360},
        {40, "LimitedDeckTurns", nullptr, 0},
        {41, "BeatClock", "NumBeatClock", 420},
        {42, "KingsToEmptyTableaus", nullptr, 0},
        {43, "DealAcesAndTwosFirst", nullptr, 0},
        {44, "WinX", "NumWinxGames", 3},
        {45, "LimitedFreecells", nullptr, 0},
        {46, "NoUndo", nullptr, 0},
        {47, "NoUndo", nullptr, 0},
        {48, "BeatClock", "NumBeatClock", 420},
        {49, "DealAcesAndTwosFirst", nullptr, 0},
        {50, "FaceDown", nullptr, 0},
        {51, "SpiderTwoSuits", nullptr, 0},
        {52, "SpiderOneSuit", nullptr, 0},
        {53, "BeatClock", "NumBeatClock", 420},
        {54, "ThreeDecks", nullptr, 0},
        {55, "NoUndo", nullptr, 0},
    };
    struct Row {
        int id;
        std::string first;
        std::string second;
        std::string third; // empty: a two-page book
        const char* number;
        int value;
    };
    std::vector<Row> rows;
    // A base game's id is also its index in gameWords, so id 3 expects "+iPage1_Pyramid" followed
    // by the shared "+iPage2_All".
    for (int game = 0; game < 10; ++game)
        rows.push_back(
            {game, std::string("+iPage1_") + gameWords[game], "+iPage2_All", "", nullptr, 0});
    // A challenge puts its rule page before the two pages of its base game. Id 40 has base game 6,
    // so it expects "+iChalPage_LimitedDeckTurns", "+iPage1_Canfield" and "+iPage2_All".
    for (const RulePage& rule : rulePages)
        rows.push_back({rule.id, std::string("+iChalPage_") + rule.page,
                        std::string("+iPage1_") + gameWords[ChallengeLadder::baseGameOf(rule.id)],
                        "+iPage2_All", rule.number, rule.value});
    // Ten games and 45 challenges. The count catches a row dropped from the table, though not an
    // id entered twice.
    ASSERT_EQ(rows.size(), 55u) << "every game and every challenge";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // The third page's name alone decides which book is opened and with how many pages.
        const bool challenge = !row.third.empty();
        InstructionsDialog* dialog = challenge ? challengeBook : book;
        open(dialog, row.id, challenge ? 3 : 2);
        EXPECT_EQ(std::string(dialog->getPageName(0).getBytes()), row.first);
        EXPECT_EQ(std::string(dialog->getPageName(1).getBytes()), row.second);
        EXPECT_EQ(visiblePage(dialog), 0);
        for (int i = 0; i < 2; ++i) {
            // Fatal, unlike the checks around it: a page without a picture ends the whole test at
            // this row.
            ASSERT_NE(dialog->getPage(i)->getImage(), nullptr) << "page " << i + 1;
            EXPECT_EQ(dialog->getPage(i)->getX(), dialog->getPageX());
            EXPECT_EQ(dialog->getPage(i)->getY(), dialog->getPageY());
        }
        if (!challenge) {
            EXPECT_EQ(dialog->getPage(2)->getImage(), nullptr) << "a plain book has no third page";
            continue;
        }
        EXPECT_EQ(std::string(dialog->getPageName(2).getBytes()), row.third);
        EXPECT_NE(dialog->getPage(2)->getImage(), nullptr);
        EXPECT_TRUE(shown(dialog, "ChallengeTitle"));
        EXPECT_TRUE(shown(dialog, "Challenge_logos"));
        // The logo sprite holds one frame per base game, in the order of gameWords, so id 40 must
        // stand on frame 6.
        EXPECT_EQ(
            static_cast<sprite::AnimateSprite*>(dialog->getSprite("Challenge_logos"))->getFrame(),
            ChallengeLadder::baseGameOf(row.id));
        // Both texts are filled in by one call, but the title is compared with the rule's name
        // only.
        lang::String gameName, ruleName;
        ChallengeLadder::getChallengeTexts(row.id, gameName, ruleName);
        EXPECT_EQ(
            std::string(static_cast<sprite::NewFontSprite*>(dialog->getSprite("ChallengeTitle"))
                            ->getText()
                            .getBytes()),
            ruleName.getBytes());
        // Row 14 shows NumBeatClock and row 15 shows no number, so this loop also proves that
        // setGame hides what the previous challenge displayed.
        for (const char* number : Numbers) {
            const bool expected = row.number != nullptr && std::string(number) == row.number;
            EXPECT_EQ(shown(dialog, number), expected) << number;
        }
        if (row.number != nullptr) {
            EXPECT_EQ(static_cast<sprite::NumberSprite*>(dialog->getSprite(row.number))->getValue(),
                      row.value);
        }
    }
}

TEST_F(InstructionsDialogTest, FourRulePagesFollowTheCanvasCurrentId) {
    // The id given is 40, but the canvas plays something else: no row applies.
    canvas->setCurrentId(0);
    // The steps of open() are written out here because open() would give the canvas the same id as
    // the book.
    challengeBook->setPageCount(3);
    challengeBook->setGame(40);
    EXPECT_EQ(std::string(challengeBook->getPageName(0).getBytes()), "");
    EXPECT_EQ(challengeBook->getPage(0)->getImage(), nullptr);
    // The base game's page still follows the id passed to setGame: 40 leads to Canfield although
    // the canvas is on 0.
    EXPECT_EQ(std::string(challengeBook->getPageName(1).getBytes()), "+iPage1_Canfield");
}

TEST_F(InstructionsDialogTest, ArrowsTurnTwoPagesAndAreDeadAtTheEnds) {
    open(book, 0, 2);
    EXPECT_EQ(buttonState(book, "bArrowBack"), sprite::ButtonMixin::DISABLED);
    EXPECT_EQ(buttonState(book, "bArrowNext"), sprite::ButtonMixin::NORMAL);
    // A press on a disabled arrow is swallowed: it reports CONSUMED and the page stays, whereas a
    // live arrow reports RESULT.
    EXPECT_EQ(pressChild(book, "bArrowBack"), sprite::DialogSprite::CONSUMED);
    EXPECT_EQ(book->getCurrentPage(), 0);
    // Emptied so that the click sound found below can only come from the press that follows.
    canvas->posted.clear();
    EXPECT_EQ(pressChild(book, "bArrowNext"), sprite::DialogSprite::RESULT);
    EXPECT_TRUE(canvas->wasPosted("Sound:  button clicked"));
    EXPECT_EQ(book->getCurrentPage(), 1);
    EXPECT_EQ(visiblePage(book), 1);
    EXPECT_EQ(buttonState(book, "bArrowNext"), sprite::ButtonMixin::DISABLED);
    EXPECT_EQ(buttonState(book, "bArrowBack"), sprite::ButtonMixin::NORMAL);
    pressChild(book, "bArrowNext");
    EXPECT_EQ(book->getCurrentPage(), 1) << "no page past the last";
    pressChild(book, "bArrowBack");
    EXPECT_EQ(book->getCurrentPage(), 0);
    EXPECT_EQ(visiblePage(book), 0);
}

TEST_F(InstructionsDialogTest, BackOnPageOneOfAChallengeTheRuleInformationReturns) {
    open(challengeBook, 22, 3);
    pressChild(challengeBook, "bArrowNext");
    EXPECT_EQ(visiblePage(challengeBook), 1);
    EXPECT_FALSE(shown(challengeBook, "ChallengeTitle"));
    EXPECT_FALSE(shown(challengeBook, "Challenge_logos"));
    EXPECT_FALSE(shown(challengeBook, "NumReservePiles"));
    pressChild(challengeBook, "bArrowNext");
    EXPECT_EQ(visiblePage(challengeBook), 2);
    EXPECT_EQ(buttonState(challengeBook, "bArrowNext"), sprite::ButtonMixin::DISABLED);
    pressChild(challengeBook, "bArrowNext");
    EXPECT_EQ(challengeBook->getCurrentPage(), 2);
    pressChild(challengeBook, "bArrowBack");
    EXPECT_EQ(visiblePage(challengeBook), 1);
    EXPECT_FALSE(shown(challengeBook, "ChallengeTitle"));
    pressChild(challengeBook, "bArrowBack");
    EXPECT_EQ(visiblePage(challengeBook), 0);
    EXPECT_TRUE(shown(challengeBook, "ChallengeTitle"));
    EXPECT_TRUE(shown(challengeBook, "Challenge_logos"));
    EXPECT_TRUE(shown(challengeBook, "NumReservePiles"));
    // The number is hidden on pages 2 and 3, and must come back with its value as well as its
    // visibility.
    EXPECT_EQ(
        static_cast<sprite::NumberSprite*>(challengeBook->getSprite("NumReservePiles"))->getValue(),
        6);
}

TEST_F(InstructionsDialogTest, TheCanvasOpensTheBookOfItsCurrentId) {
    // Both books start hidden, so whichever is visible afterwards was opened by the state change.
    book->setVisible(false);
    challengeBook->setVisible(false);
    canvas->setCurrentId(22);
    canvas->setState(FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_TRUE(challengeBook->isVisible());
    EXPECT_FALSE(book->isVisible());
    EXPECT_EQ(challengeBook->getPageCount(), 3);
    EXPECT_EQ(std::string(challengeBook->getPageName(0).getBytes()), "+iChalPage_LimitedReserve");
    EXPECT_FALSE(shown(challengeBook, "bcloseinstructions")) << "a deal follows the book";
    EXPECT_EQ(visiblePage(challengeBook), 0);

    challengeBook->setVisible(false);
    // The same state is set again with another id, and the plain book must open this time with two
    // pages instead of three.
    canvas->setCurrentId(3);
    canvas->setState(FennimoorCanvas::STATE_INSTRUCTIONS);
    EXPECT_TRUE(book->isVisible());
    EXPECT_FALSE(challengeBook->isVisible());
    EXPECT_EQ(book->getPageCount(), 2);
    EXPECT_EQ(std::string(book->getPageName(0).getBytes()), "+iPage1_Pyramid");
}

TEST_F(InstructionsDialogTest, ThePopUpMenuOpensTheBookWithItsCloseButtonAndItCloses) {
    book->setVisible(false);
    challengeBook->setVisible(false);
    // The first event is sent with the menu hidden and must open nothing; the same event opens the
    // book once the menu is visible.
    menu->setVisible(false);
    canvas->setCurrentId(14);
    lang::String name("binstructionspopup");
    canvas->onNamedEvent(nullptr, &name);
    EXPECT_FALSE(challengeBook->isVisible()) << "nothing to answer while no menu is up";
    menu->setVisible(true);
    canvas->onNamedEvent(nullptr, &name);
    ASSERT_TRUE(challengeBook->isVisible());
    EXPECT_EQ(challengeBook->getPageCount(), 3);
    EXPECT_EQ(std::string(challengeBook->getPageName(0).getBytes()), "+iChalPage_BeatClock");
    EXPECT_TRUE(shown(challengeBook, "bcloseinstructions"));
    name = "bcloseinstructions";
    canvas->onNamedEvent(nullptr, &name);
    EXPECT_FALSE(challengeBook->isVisible());
}

TEST_F(InstructionsDialogTest, TheCloseButtonIsOfferedOrNot) {
    book->showCloseButton(true);
    EXPECT_TRUE(shown(book, "bcloseinstructions"));
    EXPECT_EQ(pressChild(book, "bcloseinstructions"), sprite::DialogSprite::RESULT);
    EXPECT_EQ(std::string(book->getResultName().getBytes()), "bcloseinstructions");
    book->showCloseButton(false);
    EXPECT_FALSE(shown(book, "bcloseinstructions"));
    // Withdrawing the button disables it as well as hiding it.
    EXPECT_EQ(buttonState(book, "bcloseinstructions"), sprite::ButtonMixin::DISABLED);
}

// A page picture missing from the archive used to be released and then shown all the same,
// which ended the game when the book opened; the page now has no picture, the other page is
// shown, and the missing one is named on one line however often the book opens.
TEST_F(InstructionsDialogTest, AMissingPagePictureIsNamedOnceAndTheBookOpens) {
    const std::string dot = archive_bytes::dotPicture();
    const std::string archive = m_folder.file("pages.bin");
    // The temporary stream is closed at the end of this statement, so the archive is complete on
    // disk before it is added as a resource file. The entry is stored as "iPage2_All", without the
    // plus sign that the page name carries. The length 9 takes in the zero byte after the eight
    // letters of "Klondike".
    std::ofstream(archive, std::ios::binary) << archive_bytes::plain(
        {{"IDS_KLONDIKE_REG", std::string("Klondike", 9)}, {"iPage2_All", dot}});
    // The built archive is released first, so that its own Klondike page cannot be found in place
    // of the missing one.
    lang::ResourceFile::getRoot()->release();
    lang::ResourceFile::addResourceFile(archive.c_str());
    kernel_testing::DebugCapture debug;
    for (int time = 0; time < 2; ++time) {
        open(book, 0, 2);
        EXPECT_EQ(book->getPage(0)->getImage(), nullptr);
        ASSERT_NE(book->getPage(1)->getImage(), nullptr);
        EXPECT_EQ(book->getPage(1)->getImage()->width, 1);
        // Page 0 counts as the visible page even though it has no picture to draw.
        EXPECT_EQ(visiblePage(book), 0);
    }
    // The whole captured text is compared, so a second line from the second opening, or any other
    // message, would fail.
    EXPECT_EQ(debug.text(), "ImageBase: the picture \"+iPage1_Klondike\" is missing\n");
}

TEST_F(InstructionsDialogTest, AnIdWithoutAGameShowsNoPages) {
    // 10 is the gap between the games and the challenges, 56 is one past the last challenge, and
    // 99 and -1 lie well outside.
    for (int id : {10, 56, 99, -1}) {
        SCOPED_TRACE(id);
        // A valid challenge is opened first so that there are pages, a title and a live arrow for
        // the bad id to clear away. The capture starts after it and holds only what setGame
        // reports.
        open(challengeBook, 22, 3);
        kernel_testing::DebugCapture debug;
        challengeBook->setGame(id);
        EXPECT_EQ(visiblePage(challengeBook), -1);
        EXPECT_FALSE(shown(challengeBook, "ChallengeTitle"));
        EXPECT_EQ(buttonState(challengeBook, "bArrowNext"), sprite::ButtonMixin::DISABLED);
        EXPECT_NE(debug.text().find("no pages for id"), std::string::npos);
    }
}

TEST_F(InstructionsDialogTest, ABookWithoutItsPositionPutsThePagesInTheCorner) {
    // This description lists the next arrow alone and gives no page position; the second file
    // names it as the source of the dialog "b".
    const std::string nested = m_folder.file("book.txt");
    std::ofstream(nested, std::ios::binary)
        << "<data>\r\n 40\r\n<sprites>\r\n"
           " bArrowNext ButtonSprite ib_arrownext 610 460 3 1 1 0 2 1\r\n<end>\r\n";
    const std::string top = m_folder.file("top2.txt");
    std::ofstream(top, std::ios::binary)
        << "<sprites>\r\n b InstructionsDialog:" << nested << " 0 0 680 520 1 1\r\n<end>\r\n";
    // Capturing starts before the load, since the message is expected before any game is set.
    kernel_testing::DebugCapture debug;
    auto* loader = new sprite::DataLoader(lang::String(""), canvas, nullptr);
    ASSERT_TRUE(loader->loadDescription(lang::String(top.c_str())));
    // The dialog is taken out before the loader is released and is used after that, so the test
    // itself releases it at the end.
    auto* loose = take<InstructionsDialog>(loader, "b");
    loader->release();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getPageX(), 0);
    EXPECT_EQ(loose->getPageY(), 0);
    EXPECT_NE(debug.text().find("no page position"), std::string::npos);
    // The missing position must not keep the pages from loading: they get their pictures and stand
    // at 0, 0.
    loose->setGame(3);
    EXPECT_EQ(loose->getPage(0)->getX(), 0);
    EXPECT_NE(loose->getPage(0)->getImage(), nullptr);
    loose->release();
}

} // namespace
