// Small null-safe helpers the menu dialogs use on the children they find by name: a description
// may lack a child, and every use of a missing one is skipped.
#pragma once

#include "sprite/ButtonMixin.h"
#include "sprite/DialogSprite.h"
#include "sprite/SpriteBase.h"

namespace menuchildren {

// The button part of an image or rectangle button, or null for anything else.
inline sprite::ButtonMixin* buttonOf(sprite::SpriteBase* sprite) {
    if (sprite == nullptr ||
        !(sprite->isInstanceOf("ButtonSprite") || sprite->isInstanceOf("RectButtonSprite")))
        return nullptr;
    return dynamic_cast<sprite::ButtonMixin*>(sprite);
}

inline void show(sprite::SpriteBase* sprite, bool on) {
    if (sprite != nullptr)
        sprite->setVisible(on);
}

inline void setButtonState(sprite::SpriteBase* sprite, int state) {
    if (sprite::ButtonMixin* button = buttonOf(sprite))
        button->setState(state);
}

inline void setButtonEnabled(sprite::SpriteBase* sprite, bool on) {
    if (sprite::ButtonMixin* button = buttonOf(sprite))
        button->setEnabled(on);
}

// The button's state, or 0 (disabled) when the sprite is missing or no button.
inline int buttonState(sprite::SpriteBase* sprite) {
    sprite::ButtonMixin* button = buttonOf(sprite);
    return button != nullptr ? button->getState() : sprite::ButtonMixin::DISABLED;
}

inline bool isShown(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isVisible();
}

} // namespace menuchildren
