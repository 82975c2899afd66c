// The stage demonstration's page of cards, bitmap-font text, digit strips, outline text and
// fireworks: cards face up, face down, turning and with both shadows; a line in every bitmap font
// with styled text, a wrapped paragraph, a marquee and a caret field; numbers in every digit strip
// with separators, a clock, money and a count; a line of outline text; a firework where the page
// is clicked.
#pragma once

#include "sprite/DialogSprite.h"

#include <vector>

namespace sprite {
class ExplosionSpritePSX;
class NumberSprite;
class RotateCardSprite;
} // namespace sprite

namespace window {
class Font;
}

class SpritePage {
public:
    // Builds the page's sprites into page (an 800 x 600 dialog) from the archive's pictures.
    explicit SpritePage(sprite::DialogSprite* page);
    ~SpritePage();
    SpritePage(const SpritePage&) = delete;
    SpritePage& operator=(const SpritePage&) = delete;

    // A named event of the stage; true when the page took it.
    bool onNamedEvent(const lang::String& name);
    // Once a second while the page shows: turns the turning card, restarts the count.
    void everySecond();

    // Where the firework field last saw the pointer.
    int pointerX = 400;
    int pointerY = 300;
    int fireworks = 0;

private:
    void addCards();
    void addTexts();
    void addNumbers();
    void addOutlineText();
    void addFireworkField();

    sprite::DialogSprite* page;
    std::vector<sprite::SpriteBase*> kept;
    sprite::RotateCardSprite* turning = nullptr;
    sprite::NumberSprite* counter = nullptr;
    std::vector<sprite::ExplosionSpritePSX*> explosions;
    window::Font* font = nullptr;
    int seconds = 0;
};
