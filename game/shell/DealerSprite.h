// DealerSprite: the dealer's hands over the table. Its child "MainDealer" plays frames out of one
// strip: 0 to 4 the resting loop, d x 6 to d x 6 + 5 the dealing hands of deal direction d (the
// row matching the card back in use), 30 to 35 the hands stopping.
#pragma once

#include "lang/Class.h"
#include "lang/Startup.h"
#include "lang/StartupGlobal.h"
#include "sprite/DialogSprite.h"

namespace sprite {
class AnimateSprite;
}

class DealerSprite : public sprite::DialogSprite {
public:
    // Creates a DealerSprite by the name "DealerSprite".
    class DealerSpriteClass : public lang::Class {
    public:
        DealerSpriteClass() : lang::Class("DealerSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<DealerSpriteClass> classObject;

    static constexpr int FramesPerDirection = 6;
    static constexpr int FirstRestingFrame = 0;
    static constexpr int LastRestingFrame = 4;
    static constexpr int FirstStoppingFrame = 30;
    static constexpr int LastStoppingFrame = 35;

    DealerSprite();
    ~DealerSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "DealerSprite"; }

    // The dialog's handling, then "MainDealer" is kept and starts its resting loop.
    void childrenLoaded(sprite::DataLoader* nested) override;
    // Nothing while hidden.
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    // Hidden, nothing in it counts frames either.
    int idleFrames() override;
    // Hidden, its tick does nothing: idle whatever its children do.
    bool isIdle() override;
    // Its own motion is its children's (the hands' animations); only setVisible shows it.
    bool announcesMotion() override {
        return isExactly<DealerSprite>() && childrenAnnounceMotion();
    }
    void skipIdleFrames(int count) override;

    // On: the dealing hands of the current direction loop (left running when they already do);
    // off: the stopping frames play once and stay on the last.
    void setDealing(bool on);
    // The row of dealing frames to use; its first frame is shown at once.
    void setDealDirection(int direction);
    int getDealDirection() const { return m_dealDirection; }
    // The "MainDealer" child, or null when the description has none.
    sprite::AnimateSprite* getMainDealer() const { return m_mainDealer; }

private:
    bool isDealingAlready() const;

    sprite::AnimateSprite* m_mainDealer;
    int m_dealDirection;
};

// Places the dealer's class object at its position of the second start-up run.
void placeDealerGlobals(lang::StartupTable& table);
