// sprite::TransitionSprite, a screen transition: it captures the screen (or takes over one
// sprite) into up to three layers (0 from, 1 mask, 2 to) and draws them over the live scene for a
// number of frames per phase, optionally fading the old screen out. The stage keeps one, has it
// capture the back buffer after a paint and puts it on top once capturing is complete.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/SpriteBase.h"
#include "sprite/TransitionImage.h"
#include "window/ColorWin32.h"

#include <cstdint>

namespace sprite {

class TransitionSprite : public SpriteBase {
public:
    // Creates a default transition by name ("TransitionSprite").
    class TransitionSpriteClass : public lang::Class {
    public:
        TransitionSpriteClass() : lang::Class("TransitionSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<TransitionSpriteClass> classObject;

    static constexpr int LAYER_FROM = 0;
    static constexpr int LAYER_MASK = 1;
    static constexpr int LAYER_TO = 2;
    static constexpr int LAYER_COUNT = 3;
    static constexpr int DEFAULT_DURATION = 24;

    // Empty layers, 24 frames a phase.
    TransitionSprite();
    // Layer 0 named from, layer 2 to, layer 1 maskName; frames a phase.
    TransitionSprite(const lang::String& from, const lang::String& to, const lang::String& maskName,
                     int frames);
    ~TransitionSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "TransitionSprite"; }

    void paint(window::Graphics* g) override;
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    // The layers share their images with the copy; state and duration come along.
    SpriteBase* clone() override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    int getWidth() override;
    int getHeight() override;
    // Nothing is shown while the first layer is being captured.
    bool isShowing() override;
    bool isControlled() override;
    bool isControllerRunning() override;
    // Draws in place of the sprite from now on, starting from where it stands.
    void takeOver(SpriteBase* sprite) override;

    virtual bool isCrossFade();
    // The per-frame step of the phase; true.
    virtual bool stepTransition();
    virtual void advanceLayer();
    virtual void resetLayerOrder();
    // A bouncing transition runs once more in reverse before it ends.
    virtual void setMode(bool bounceOn);
    // Back to phase 0 with elapsed 0.
    virtual void restart();
    virtual void phaseChanged();
    virtual void drawLayer(int layer, window::Graphics* g);
    virtual void drawRegion(window::Graphics* g, int layer, const util::Rectangle& source,
                            const util::Point& position, double scaleX, double scaleY);
    virtual bool hasLayer(int layer);
    virtual bool usesColorBlending();
    virtual SpriteBase* getTarget();
    // Copies that rectangle of the back buffer into the current layer and moves on; true.
    virtual bool captureScreen(window::Graphics* g, int x, int y, int width, int height);

    // Layer setters ignore an index outside 0-2.
    void setLayerImage(int layer, window::ImageBase* image);
    void setLayerSource(int layer, int x, int y, int width, int height);
    void setLayerTarget(int layer, int x, int y, int width, int height);
    void setLayerPosition(int layer, int x, int y);
    void setLayerName(int layer, const lang::String& layerName);
    // The layer record, or null for an index outside 0-2.
    const TransitionImage* getLayer(int layer) const;

    // The layer being captured; -1 when capturing is over or has not begun.
    int getCurrentLayer() const { return current; }
    void setCurrentLayer(int layer) { current = layer; }
    bool isFinished() const { return m_finished != 0; }
    int getElapsed() const { return elapsed; }
    int getDuration() const { return duration; }
    int getPhase() const { return phase; }
    bool isReversed() const { return reverse != 0; }
    void setCrossFade(bool on) { crossFade = on ? 1 : 0; }
    void setUsesMask(bool on) { usesMask = on ? 1 : 0; }
    void setMaskColour(uint32_t argb) { maskColour = argb; }
    // Receives transitionEnded and transitionBounced (a reference is held); null = this one.
    void setListener(SpriteBase* newListener);

protected:
    // Frames a phase runs: a duration below 1 runs as 1, so every phase ends.
    int phaseLength() const;
    // The next phase from first on whose layer takes part (the mask layer of a mask transition
    // or a layer with an image), or -1.
    int nextPhase(int first) const;
    // The receiver of transitionEnded and transitionBounced.
    SpriteBase* notified();
    // The copy's transition fields (used by clones of derived classes).
    void copyTransitionInto(TransitionSprite* copy) const;

    TransitionImage layers[LAYER_COUNT];
    int order[LAYER_COUNT];
    int current;
    unsigned char m_finished; // the transition has ended (SpriteBase::finished is the frame's)
    int elapsed;
    int duration;
    int phase;
    ColorWin32 m_colour; // handed to a clone's sprite colour
    uint32_t maskColour;
    unsigned char usesMask;
    unsigned char crossFade;
    unsigned char reverse;
    unsigned char bounce;
    int bounceCount;
    SpriteBase* target;
    SpriteBase* listener;

private:
    void endTransition();
};

} // namespace sprite
