// FennimoorCanvas: the board picture under the running game. The canvas keeps one sprite for it,
// outside the descriptions, and gives it the picture of the game on the table at every start.
#include "game/shell/FennimoorCanvas.h"

#include "sprite/AnimateSprite.h"
#include "window/ImageWinDX.h"

namespace {

// Ids from first to last (both included) share a picture.
struct BoardRange {
    int first;
    int last;
    const char* picture;
};

const BoardRange BoardPictures[] = {
    {0, 0, "+iklondikeboard"},
    {11, 11, "+iklondikeboard"},
    {12, 12, "+iklondikedoubledeckerboard"},
    {13, 14, "+iklondikeboard"},
    {15, 15, "+iklondikereverseordergame"},
    {16, 19, "+ilabellelucieboard"},
    {20, 23, "+inestorboard"},
    {24, 27, "+ipyramidboard"},
    {28, 32, "+gameboard_tripeaks"},
    {33, 36, "+iaddictionboard"},
    {37, 39, "+icanfieldboard"},
    {40, 40, "+icanfieldonedeckturnboard"},
    {41, 46, "+ifreecellboard"},
    {47, 50, "+ifortyboard"},
    {51, 53, "+ispiderboard"},
    {54, 54, "+ispiderthreedeckboard"},
    {55, 55, "+ispiderboard"},
};

} // namespace

const char* FennimoorCanvas::boardPictureName(int id) {
    for (const BoardRange& range : BoardPictures)
        if (id >= range.first && id <= range.last)
            return range.picture;
    return "";
}

void FennimoorCanvas::showBoard(bool show) {
    hide(m_board);
    if (!show || m_board == nullptr)
        return;
    const lang::String picture(boardPictureName(currentId));
    if (currentId != -1)
        m_board->unloadImages();
    // The plain games other than Klondike draw their board in their own layout: no picture.
    if (picture.isEmpty()) {
        m_board->setImage(nullptr);
    } else {
        window::ImageWinDX* image = new window::ImageWinDX(picture);
        m_board->setImage(image);
        image->release();
    }
    // Directly above the plain table's background: taken to the top first, so the background's
    // place no longer counts the board.
    addSprite("", m_board, -1);
    const int background = indexOfSprite(getSprite("bkg_alacart"));
    addSprite("", m_board, background + 1);
    m_board->setVisible(true);
}
