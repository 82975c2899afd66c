// sprite::RotateCardSprite, the card the running game keeps for each card of its decks: a card
// that turns over by narrowing to an edge in three frames, changing face, and widening again.
#pragma once

#include "sprite/CardSprite.h"

namespace sprite {

class RotateCardSprite : public CardSprite {
public:
    // Creates an empty card by the name "RotateCardSprite".
    class RotateCardSpriteClass : public lang::Class {
    public:
        RotateCardSpriteClass() : lang::Class("RotateCardSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<RotateCardSpriteClass> classObject;

    // Frames of one turn-over; the face changes at TurnFaceStep, where the card is narrowest.
    static constexpr int TurnFrames = 8;
    static constexpr int TurnFaceStep = 3;

    RotateCardSprite();

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "RotateCardSprite"; }
    // It moves too while it turns over, and turnOver announces that.
    bool announcesMotion() override { return isExactly<RotateCardSprite>(); }

    // Images: [0] the value strip, [1] the backs, [2] the blank face, [3] the overlay. Numbers
    // [0], [1]: the card's centre; [2] its rotation in degrees; [3] a flag no drawing reads.
    // Fewer than two numbers fail.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // The turn's width for this frame is set as the card is painted.
    void paint(window::Graphics* g) override;
    bool noteRepaint(const StageMapping& mapping, const RepaintBox& clip,
                     RepaintRegion* damage) override;
    CardSprite* cloneCard() override;
    // Remembers a face-up card as the face a later turn-over shows.
    void setCard(int newRow, int newColumn) override;

    // Starts the turn-over toward (newRow, newColumn), shown from the fourth frame on.
    void turnOver(int newRow, int newColumn);
    // Frames to wait before the next turn-over starts; -1 starts at once.
    void setFlipDelay(int frames) { flipDelay = frames; }
    int getFlipDelay() const { return flipDelay; }
    bool isFlipping() const { return flipping != 0; }
    int getFlipStep() const { return flipStep; }
    int getPendingRow() const { return pendingRow; }
    int getPendingColumn() const { return pendingColumn; }
    int getInitFlag() const { return initFlag; }

    // The x scale of each frame of a turn-over, single precision.
    static const float TurnScales[TurnFrames];

private:
    void applyTurnScale();
    int flipDelay;
    int pendingRow;
    int pendingColumn;
    unsigned char flipping;
    int flipStep;
    // The fourth number of a description entry, kept for whoever reads it.
    unsigned char initFlag;
};

} // namespace sprite
