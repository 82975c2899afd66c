// The stage steps only what moves: a container leaves out a child marked still. A walk of the
// whole tree finds any sprite so left out (itself, or inside a container left out) that has
// something to do, which would freeze it on the screen.
#pragma once

#include "lang/ObjectLock.h"
#include "sprite/FancyContainer.h"
#include "util/Vector.h"

#include <string>

namespace test_support {

// The first sprite left out of the steps that is not idle, or container that miscounts its still
// children, with its class and name in where; null when there is none.
inline sprite::SpriteBase* movingSpriteLeftStill(sprite::SpriteBase* sprite, std::string* where,
                                                 bool leftOut = false) {
    leftOut = leftOut || sprite->isStill();
    if (leftOut && !sprite->isIdle()) {
        *where = std::string(sprite->getClassName()) + " \"" + sprite->getName().getBytes() +
                 "\"";
        return sprite;
    }
    if (!sprite->isInstanceOf("FancyContainer"))
        return nullptr;
    auto* container = static_cast<sprite::FancyContainer*>(sprite);
    int stillChildren = 0;
    for (int i = 0; i < container->getChildCount(); ++i) {
        sprite::SpriteBase* child = container->getChildAt(i);
        if (child->isStill() && child->getParentSprite() == container)
            ++stillChildren;
        sprite::SpriteBase* found = movingSpriteLeftStill(child, where, leftOut);
        child->release();
        if (found != nullptr)
            return found;
    }
    // The container's own count of them decides whether it looks at its children at all.
    if (stillChildren != container->getStillChildCount()) {
        *where = std::string(sprite->getClassName()) + " \"" + sprite->getName().getBytes() +
                 "\" counts " + std::to_string(container->getStillChildCount()) +
                 " still children of " + std::to_string(stillChildren);
        return sprite;
    }
    return nullptr;
}

// The same over the stage's list.
inline sprite::SpriteBase* movingSpriteLeftStill(util::Vector* sprites, std::string* where) {
    ObjectLock guard(sprites);
    for (int i = 0; i < sprites->size(); ++i) {
        auto* sprite = static_cast<sprite::SpriteBase*>(sprites->elementAtUnchecked(i));
        if (sprite::SpriteBase* found = movingSpriteLeftStill(sprite, where))
            return found;
    }
    return nullptr;
}

} // namespace test_support
