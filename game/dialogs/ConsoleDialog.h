// ConsoleDialog, the strip of controls under the card table: undo, deal (before
// a game starts) or give up (during play), the reshuffle button with its
// counter and shimmer, the moves-remaining text, and the title frame that grows
// with a challenge's title. Its clicks become the canvas's named events; the
// canvas and the games call its refresh operations.
#pragma once

#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

namespace sprite {
class ButtonSprite;
class NumberSprite;
} // namespace sprite

class ConsoleDialog : public sprite::DialogSprite {
public:
    class ConsoleDialogClass : public lang::Class {
    public:
        ConsoleDialogClass() : lang::Class("ConsoleDialog") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<ConsoleDialogClass> classObject;

    // Pieces of the title frame on each side.
    static constexpr int SidePieceCount = 11;
    // A title up to this wide fits the centre frame alone.
    static constexpr int PlainTitleWidth = 238;
    // The greyed counter's alpha.
    static constexpr int GreyedAlpha = 70;
    // A right limit beyond any screen, for a title frame free to grow on both sides.
    static constexpr int NoLimit = 1 << 20;

    ConsoleDialog();
    ~ConsoleDialog() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ConsoleDialog"; }
    // The sprite as a ConsoleDialog, or null when it is none or null.
    static ConsoleDialog* cast(sprite::SpriteBase* sprite);
    void childrenLoaded(sprite::DataLoader* nested) override;
    int mousePressed(window::Event* event) override;
    bool mouseMoved(window::Event* event) override;
    // Its tick is the dialog's: what it changes from input and the canvas goes through its
    // children's setters and setVisible, which announce it.
    bool announcesMotion() override {
        return isExactly<ConsoleDialog>() && childrenAnnounceMotion();
    }

    sprite::ButtonSprite* getUndoButton() const { return m_undoButton; }
    sprite::ButtonSprite* getReshuffleButton() const { return m_reshuffleButton; }
    sprite::ButtonSprite* getGiveUpButton() const { return m_giveUpButton; }
    sprite::ButtonSprite* getDealButton() const { return m_dealButton; }
    sprite::NumberSprite* getReshuffleCounter() const { return m_reshuffleCounter; }
    sprite::SpriteBase* getLeftSide(int i) const { return m_leftSides[i]; }
    sprite::SpriteBase* getRightSide(int i) const { return m_rightSides[i]; }

    // The deal button shown and enabled as show; the give-up button the other way
    // round, and disabled either way (the canvas enables it when the deal has
    // finished).
    void showDealButton(bool show);
    // The shimmer shows only over a visible, enabled reshuffle button.
    void setReshuffleShimmer(bool on);
    // Counter, reshuffle button and shimmer as the canvas's state and reshuffles
    // left stand.
    void updateReshuffles();
    void resetForGame();
    void hideMovesRemaining();
    void hideTitleFrame();
    // Side pieces for a title of width pixels in challenge mode (mode 1); the
    // undo button goes for ids that have none. A frame that would reach past rightLimit
    // (canvas x) gives up pieces on the right and takes as many more on the left, as far
    // as the left pieces go.
    void fitTitleFrame(int mode, int id, int width, int rightLimit = NoLimit);
    // Where the frame fitTitleFrame would show for a title of width pixels reaches, in the
    // canvas's coordinates; false without a frame.
    bool getTitleFrameSpan(int mode, int width, int* left, int* right, int rightLimit = NoLimit);
    // The part of that frame between its end pieces, where the title belongs.
    bool getTitleFrameInside(int mode, int width, int* left, int* right, int rightLimit = NoLimit);

private:
    void setButtonState(sprite::ButtonSprite* button, int state);
    // The console's own button clicks, by name; false for any other name.
    bool takeConsoleButton();
    void pressReshuffle(int px, int py, int* answer);
    // How many side pieces a title of width pixels needs on the right (0: the plain frame).
    int titleFramePieces(int mode, int width);
    // The side pieces a frame shows: left pieces 0 to lastLeft, right pieces 0 to
    // rightCount - 1 (none at all when lastLeft is 0).
    struct FrameReach {
        int lastLeft;
        int rightCount;
    };
    FrameReach titleFrameReach(int mode, int width, int rightLimit);
    // The x (in the console) where right pieces 0 to count - 1 end; -1 when a piece is missing.
    int sidePiecesRightEdge(int count);
    int endPieceWidth(sprite::SpriteBase* endPiece) const;

    sprite::NumberSprite* m_reshuffleCounter;
    sprite::ButtonSprite* m_undoButton;
    sprite::ButtonSprite* m_dealButton;
    sprite::ButtonSprite* m_giveUpButton;
    sprite::ButtonSprite* m_reshuffleButton;
    sprite::SpriteBase* m_movesRemaining;
    sprite::SpriteBase* m_rightSides[SidePieceCount];
    sprite::SpriteBase* m_leftSides[SidePieceCount];
    sprite::SpriteBase* m_leftEndPiece;
    sprite::SpriteBase* m_rightEndPiece;
};
