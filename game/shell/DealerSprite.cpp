// DealerSprite: the dealer's frame ranges and its class object.
#include "game/shell/DealerSprite.h"

#include "platform/kernel/kernel.h"
#include "sprite/AnimateSprite.h"

#include <cstring>

// Drives one animated child through three kinds of frame range: resting, dealing in one
// direction's row, and stopping. childrenLoaded finds and keeps that child; setDealDirection and
// setDealing then pick its frame and range, and leave it alone when it was not found. Ticking and
// the idle queries all turn on visibility, so a hidden dealer stands still and asks for no frames.
lang::StartupGlobal<DealerSprite::DealerSpriteClass> DealerSprite::classObject;

lang::Object* DealerSprite::DealerSpriteClass::newInstance() {
    return new DealerSprite();
}

DealerSprite::DealerSprite()
    : sprite::DialogSprite(false), m_mainDealer(nullptr), m_dealDirection(0) {}

DealerSprite::~DealerSprite() {
    lang::safeRelease(m_mainDealer);
}

bool DealerSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "DealerSprite") == 0 ||
           sprite::DialogSprite::isInstanceOf(className);
}

void DealerSprite::childrenLoaded(sprite::DataLoader* nested) {
    sprite::DialogSprite::childrenLoaded(nested);
    lang::safeRelease(m_mainDealer);
    sprite::SpriteBase* child = getSprite("MainDealer");
    if (child == nullptr || !child->isInstanceOf("AnimateSprite")) {
        OutputDebugStringA("DealerSprite: no AnimateSprite \"MainDealer\" among the children\n");
        return;
    }
    m_mainDealer = static_cast<sprite::AnimateSprite*>(child);
    // The pointer is kept beyond this call, so it takes a reference of its own; the destructor or
    // the next load gives it back.
    m_mainDealer->addRef();
    m_mainDealer->setFrame(FirstRestingFrame);
    m_mainDealer->setFrameRange(FirstRestingFrame, LastRestingFrame);
    m_mainDealer->animate(1, true);
}

bool DealerSprite::isIdle() {
    return !isVisible() || sprite::DialogSprite::isIdle();
}

int DealerSprite::idleFrames() {
    return isVisible() ? sprite::DialogSprite::idleFrames() : IdleForever;
}

// Frames skipped while hidden are dropped, as tick would not have advanced anything in them
// either.
void DealerSprite::skipIdleFrames(int count) {
    if (isVisible())
        sprite::DialogSprite::skipIdleFrames(count);
}

bool DealerSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (!isVisible())
        return false;
    return sprite::DialogSprite::tick(frame, outBounds, region);
}

// The dealing loop is endless, which the strip does not count as animating; it is recognised by
// its range instead, so that a second start leaves the hands where they are.
bool DealerSprite::isDealingAlready() const {
    int first = m_dealDirection * FramesPerDirection;
    // The caller has already checked m_mainDealer for null. Both ends of the range count: in
    // direction 0 dealing runs 0 to 5 and resting 0 to 4, so only the last frame tells the two
    // loops apart.
    return m_mainDealer->getStep() != 0 && m_mainDealer->isLooping() &&
           m_mainDealer->getFirstFrame() == first &&
           m_mainDealer->getLastFrame() == first + FramesPerDirection - 1;
}

void DealerSprite::setDealing(bool on) {
    if (m_mainDealer == nullptr)
        return;
    if (on) {
        // A finite run still playing, such as the stopping frames, turns the start away as well.
        if (m_mainDealer->isAnimating() || isDealingAlready())
            return;
        int first = m_dealDirection * FramesPerDirection;
        m_mainDealer->setFrame(first);
        m_mainDealer->setFrameRange(first, first + FramesPerDirection - 1);
        m_mainDealer->animate(1, true);
    } else {
        m_mainDealer->setFrame(FirstStoppingFrame);
        m_mainDealer->setFrameRange(FirstStoppingFrame, LastStoppingFrame);
        m_mainDealer->animate(1, false);
    }
}

// Direction 2 shows frame 12 at once but leaves the range alone. A loop of another row then fails
// isDealingAlready, so the next setDealing(true) moves on to 12 to 17.
void DealerSprite::setDealDirection(int direction) {
    m_dealDirection = direction;
    if (m_mainDealer != nullptr)
        m_mainDealer->setFrame(direction * FramesPerDirection);
}

void placeDealerGlobals(lang::StartupTable& table) {
    table.place(lang::globalEntry<DealerSprite::classObject>(
        lang::StartupRun::GameUnits, lang::startup::DealerSpriteClass, "DealerSprite"));
}
