// The board picture under the running game: chosen by the current id, lying just above the plain
// table's background, hidden when the table is prepared.
#include "tests/shell/FennimoorCanvasFixture.h"

#include "sprite/AnimateSprite.h"

namespace {

using CanvasBoard = LoadedCanvas;

TEST_F(CanvasBoard, EachIdShowsItsBoardJustAboveThePlainBackground) {
    struct Case {
        int id;
        const char* picture;
    };
    // Both ends of every range of ids that share a picture, and ids without one.
    const Case cases[] = {
        {0, "+iklondikeboard"},
        {11, "+iklondikeboard"},
        {12, "+iklondikedoubledeckerboard"},
        {13, "+iklondikeboard"},
        {14, "+iklondikeboard"},
        {15, "+iklondikereverseordergame"},
        {16, "+ilabellelucieboard"},
        {19, "+ilabellelucieboard"},
        {20, "+inestorboard"},
        {23, "+inestorboard"},
        {24, "+ipyramidboard"},
        {27, "+ipyramidboard"},
        {28, "+gameboard_tripeaks"},
        {32, "+gameboard_tripeaks"},
        {33, "+iaddictionboard"},
        {36, "+iaddictionboard"},
        {37, "+icanfieldboard"},
        {39, "+icanfieldboard"},
        {40, "+icanfieldonedeckturnboard"},
        {41, "+ifreecellboard"},
        {46, "+ifreecellboard"},
        {47, "+ifortyboard"},
        {50, "+ifortyboard"},
        {51, "+ispiderboard"},
        {53, "+ispiderboard"},
        {54, "+ispiderthreedeckboard"},
        {55, "+ispiderboard"},
        {1, ""},
        {9, ""},
        {10, ""},
        {56, ""},
        {-1, ""},
    };
    sprite::AnimateSprite* board = canvas->getBoardSprite();
    ASSERT_NE(board, nullptr);
    sprite::SpriteBase* background = named("bkg_alacart");
    ASSERT_NE(background, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(FennimoorCanvas::boardPictureName(c.id), c.picture);
        canvas->setCurrentId(c.id);
        canvas->showBoard(true);
        EXPECT_TRUE(board->isVisible());
        EXPECT_EQ(canvas->indexOfSprite(board), canvas->indexOfSprite(background) + 1);
        // No picture at all for an id without a board.
        const char* shown = board->getImage() != nullptr ? board->getImage()->name.getBytes() : "";
        EXPECT_STREQ(shown, c.picture);
    }
    // Klondike's board covers the table from its corner.
    canvas->setCurrentId(0);
    canvas->showBoard(true);
    EXPECT_EQ(board->getX(), 0);
    EXPECT_EQ(board->getY(), 0);
    EXPECT_EQ(board->getWidth(), 800);
    EXPECT_EQ(board->getHeight(), 600);
}

TEST_F(CanvasBoard, ThePreparedTableHidesTheBoardUntilTheGameIsOnIt) {
    canvas->setCurrentId(0);
    canvas->showBoard(true);
    const int place = canvas->indexOfSprite(canvas->getBoardSprite());
    canvas->showPlayTable();
    EXPECT_FALSE(canvas->getBoardSprite()->isVisible());
    canvas->showBoard(false);
    EXPECT_FALSE(canvas->getBoardSprite()->isVisible());
    // A second showing keeps one place in the drawing order.
    canvas->showBoard(true);
    EXPECT_EQ(canvas->indexOfSprite(canvas->getBoardSprite()), place);
}

} // namespace
