// sprite::TransitionMask, a screen transition whose old screen is seen only outside (or, inverted,
// inside) a mask made of image pieces that grow or shrink about their centres, so the new screen
// opens up through the shape.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/TransitionSprite.h"
#include "util/TVector.h"

namespace sprite {

class TransitionMask : public TransitionSprite {
public:
    // Creates an empty mask transition by name ("TransitionMask").
    class TransitionMaskClass : public lang::Class {
    public:
        TransitionMaskClass() : lang::Class("TransitionMask") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<TransitionMaskClass> classObject;

    // Layer 0 named from, layer 2 to; frames a phase; scale range 1.0 to 2.0.
    TransitionMask(const lang::String& from, const lang::String& to, int frames);
    // Deletes the pieces (releasing their images).
    ~TransitionMask() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "TransitionMask"; }

    // The transition's copy with every piece and the scale range.
    SpriteBase* clone() override;
    bool stepTransition() override;
    void advanceLayer() override;
    void resetLayerOrder() override;
    void restart() override;
    void phaseChanged() override;
    void drawLayer(int layer, window::Graphics* g) override;
    bool hasLayer(int layer) override;

    // A piece showing the named image at its own size at (0, 0); its index.
    int addPiece(const lang::String& pieceName);
    // Centres the piece on (x, y); an unknown index is ignored.
    void setPieceCenter(int index, int x, int y);
    void setScaleRange(float from, float to);

    int getPieceCount() const { return pieces.size(); }
    const TransitionImage* getPiece(int index) const;
    float getScale() const { return scale; }

private:
    // Draws every piece into the drawing surface's mask at the current scale.
    void drawPieces(window::Graphics* g);

    util::TVector<TransitionImage*> pieces;
    float scaleFrom;
    float scaleTo;
    float scale;
};

} // namespace sprite
