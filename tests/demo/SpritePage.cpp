// The demonstration's sprite page, built in code from the archive's pictures.
#include "tests/demo/SpritePage.h"

#include "sprite/ExplosionSpritePSX.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RectSprite.h"
#include "sprite/RotateCardSprite.h"
#include "sprite/TextSprite.h"
#include "window/Font.h"
#include "window/ImageWinDX.h"

#include <string>

namespace {

// Puts the plus sign in front of the item name, so callers in this file pass the bare name. The
// caller owns the returned reference and releases it once every sprite that shows the picture has
// been given it.
window::ImageWinDX* picture(const std::string& item) {
    return new window::ImageWinDX(lang::String(("+" + item).c_str()));
}

// The firework field remembers where the pointer is, so that a click starts a firework there.
class FireworkField : public sprite::RectButtonSprite {
public:
    explicit FireworkField(SpritePage* owner) : owner(owner) {}
    // The base class decides whether the pointer is inside, and only then is the position noted,
    // so the page keeps the last point within the field. The field sits at 0, 0, so its
    // coordinates and the page's are the same.
    bool mouseOver(int x, int y) override {
        bool inside = RectButtonSprite::mouseOver(x, y);
        if (inside) {
            owner->pointerX = x;
            owner->pointerY = y;
        }
        return inside;
    }

private:
    // A plain pointer back to the page; the field does not release it.
    SpritePage* owner;
};

} // namespace

// The opaque backdrop goes in first and the click field second, since both cover the whole 800 x
// 600 page and the cards, texts and numbers have to lie over them.
SpritePage::SpritePage(sprite::DialogSprite* dialog) : page(dialog) {
    auto* backdrop = new sprite::RectSprite(800, 600, 0xFF103020u, false);
    backdrop->setLocation(0, 0);
    // The reference that came with new stays in this list until the destructor; the same holds for
    // each sprite the add methods make.
    kept.push_back(backdrop);
    page->addNamed("spritesBackdrop", backdrop);
    // Named insertion hides a sprite, so it has to be shown afterwards. The same order is needed
    // wherever this page adds something that is to be seen at once.
    backdrop->setVisible(true);
    addFireworkField();
    addCards();
    addTexts();
    addNumbers();
    addOutlineText();
}

// The members turning, counter and explosions point at sprites that are also in kept, so releasing
// them as well would drop a reference twice. The dialog is not touched: DemoStage gives up its own
// reference to it before deleting this object.
SpritePage::~SpritePage() {
    for (sprite::SpriteBase* s : kept)
        s->release();
    lang::safeRelease(font);
}

// Lays six cards in a row from left 20 in steps of 95, the last at 495. All of them share one
// value, one back and one face picture.
void SpritePage::addCards() {
    window::ImageWinDX* values = picture("icardvalue");
    window::ImageWinDX* backs = picture("icardbacks");
    window::ImageWinDX* face = picture("icardface");
    struct Card {
        // The name is the sprite's name in the dialog and also selects the special cases in the
        // loop, so renaming a row means changing the comparisons below.
        const char* name;
        int row, column, shadow; // shadow: 0 none, 1 solid, 2 silhouette
        bool faceImage;
    } cards[] = {{"cardFaceUp", 0, 1, 0, true},     {"cardFaceDown", 1, 0, 0, true},
                 {"cardTurning", 2, 12, 0, true},   {"cardSolidShadow", 3, 13, 1, true},
                 {"cardSilhouette", 2, 7, 2, true}, {"cardTranslucent", 1, 10, 0, true}};
    int left = 20;
    for (const Card& c : cards) {
        auto* card = new sprite::RotateCardSprite();
        card->setValueImage(values);
        card->setBackImage(backs, false);
        if (c.faceImage)
            card->setFaceImage(face);
        // The integer division steps through the back designs: left values 20, 115, 210, 305, 400
        // and 495 give designs 0, 1, 2, 3, 0 and 1.
        card->setBackDesign(left / 90 % 4);
        // Column 0 stands for a card lying face down; everySecond relies on the same rule.
        card->setCard(c.row, c.column);
        if (c.shadow != 0) {
            card->setShadowStyle(c.shadow == 1);
            card->setShadow(6, 6, 0, 0);
        }
        if (std::string(c.name) == "cardTranslucent")
            card->setTranslucent(true);
        card->setLocation(left, 20);
        page->addNamed(c.name, card);
        card->setVisible(true);
        kept.push_back(card);
        if (std::string(c.name) == "cardTurning")
            turning = card;
        left += 95;
    }
    // Released only after the loop, because each of the six cards is given these same pictures.
    values->release();
    backs->release();
    face->release();
}

// Writes one line per font, each starting 4 pixels below the one before. Three of the fonts also
// serve a second sprite at a fixed place, which does not move when the line heights change.
void SpritePage::addTexts() {
    const char* fonts[] = {"fnt_title", "fnt_heading", "fnt_body",
                           "fnt_small", "fnt_ticker",  "fnt_console"};
    int top = 140;
    for (const char* name : fonts) {
        window::ImageWinDX* glyphs = picture(name);
        // Every font needs two archive items, the glyphs and a second one named with _metrics at
        // the end, as in fnt_body and fnt_body_metrics.
        window::ImageWinDX* metrics = picture(std::string(name) + "_metrics");
        auto* line = new sprite::NewFontSprite();
        line->setFont(glyphs, metrics);
        std::string markup = std::string(name) + ": `bBold`/b `iitalic`/i `C60E060green`n "
                                                 "`uunder`/u `sstruck`/s ``quote`` 1,234.50";
        line->setStyledText(markup.c_str());
        line->setLocation(20, top);
        page->addNamed(name, line);
        line->setVisible(true);
        kept.push_back(line);
        // The height is read once the font and the text are set, as it depends on them.
        top += line->getHeight() + 4;
        if (std::string(name) == "fnt_body") {
            auto* paragraph = new sprite::NewFontSprite();
            paragraph->setFont(glyphs, metrics);
            paragraph->setFixedWidth(300);
            paragraph->setStyledText(
                "A `bwrapped`/b paragraph: words break at spaces when a line grows wider than "
                "its box, and `C80C0FFcolours`n and `istyles`/i run on across the breaks.");
            paragraph->setLocation(20, 330);
            page->addNamed("paragraph", paragraph);
            paragraph->setVisible(true);
            kept.push_back(paragraph);
        }
        if (std::string(name) == "fnt_ticker") {
            auto* marquee = new sprite::NewFontSprite();
            marquee->setFont(glyphs, metrics);
            marquee->setFixedWidth(300);
            marquee->setScrollDelay(1);
            marquee->setScroll(-2, true);
            // The dots and the space at the end keep the end of the text apart from its beginning
            // when it comes round again.
            marquee->setText("News ticker: a marquee that wraps round for ever ... ");
            marquee->setLocation(20, 440);
            page->addNamed("marquee", marquee);
            marquee->setVisible(true);
            kept.push_back(marquee);
        }
        if (std::string(name) == "fnt_console") {
            auto* field = new sprite::NewFontSprite();
            field->setFont(glyphs, metrics);
            field->setText("Player name");
            field->setCaret(true);
            field->setAppendOnly(true);
            field->setLocation(20, 480);
            page->addNamed("caretField", field);
            field->setVisible(true);
            kept.push_back(field);
        }
        // Comes after the branches above, which hand the same two pictures to a second sprite.
        glyphs->release();
        metrics->release();
    }
}

void SpritePage::addNumbers() {
    struct Strip {
        const char* item;
        int style, value, minDigits;
    } strips[] = {{"dig_stats", 0, 1234567, 0}, {"dig_console", 0, -98765, 0},
                  {"dig_clock", 3, 3725, 0},    {"dig_instructions", 4, 250, 0},
                  {"dig_money", 2, 12345, 0},   {"dig_counter", 1, 0, 5}};
    int top = 330;
    for (const Strip& s : strips) {
        window::ImageWinDX* digits = picture(s.item);
        auto* number = new sprite::NumberSprite(s.style);
        number->setDigitImage(digits);
        number->setMinDigits(s.minDigits);
        number->setValue(s.value);
        number->setAlignment(2);
        number->setLocation(760, top);
        page->addNamed(s.item, number);
        number->setVisible(true);
        kept.push_back(number);
        // Only the dig_counter row has style 1, so counter is set once. The first count up starts
        // here and everySecond turns it round later.
        if (s.style == 1) {
            counter = number;
            counter->countTo(99999);
        }
        top += number->getHeight() + 8;
        digits->release();
    }
}

void SpritePage::addOutlineText() {
    // The page keeps this reference for its whole life; the destructor drops it after the sprites.
    font = new window::Font("Arial");
    auto* outline = new sprite::TextSprite(font, ColorBase(ColorWin32(0xFFFFF0C0u)),
                                           ColorBase(ColorWin32(0xFF000000u)), false, false);
    outline->setText("Outline text in the system font: Fennimoor 1.00");
    outline->setScale(2.0, 2.0);
    outline->setLocation(20, 580);
    page->addNamed("outlineText", outline);
    outline->setVisible(true);
    kept.push_back(outline);
}

void SpritePage::addFireworkField() {
    auto* field = new FireworkField(this);
    field->setSize(800, 600);
    field->setLocation(0, 0);
    field->setState(sprite::ButtonMixin::NORMAL);
    // A click comes back to onNamedEvent under this name, so the two strings must agree.
    page->addNamed("firework", field);
    field->setVisible(true);
    kept.push_back(field);
    window::ImageBase* textures[4];
    for (int i = 0; i < 4; ++i)
        textures[i] = picture("iParticleTest" + std::to_string(i + 1));
    for (int i = 0; i < 3; ++i) {
        auto* explosion = new sprite::ExplosionSpritePSX(200);
        explosion->setImages(4, textures);
        explosion->setLifetime(2.0, 1.0, 2.0);
        explosion->setMotion(sprite::ParticleSpritePSX::PickCurl);
        explosion->fadePoint = 0.6f;
        explosion->pointSize = 16.0f;
        std::string name = "explosion" + std::to_string(i);
        // No setVisible follows as it does for the other sprites: an explosion waits until
        // onNamedEvent places and starts it.
        page->addNamed(name.c_str(), explosion);
        explosions.push_back(explosion);
        kept.push_back(explosion);
    }
    for (auto* t : textures)
        t->release();
}

bool SpritePage::onNamedEvent(const lang::String& name) {
    if (!name.equals("firework"))
        return false;
    // Takes the three explosions in turn, so up to three fireworks can burn together; the fourth
    // click gives index 3 % 3 = 0 and starts the first one again. The divisor must match the
    // number made in addFireworkField.
    sprite::ExplosionSpritePSX* explosion = explosions[size_t(fireworks % 3)];
    explosion->setLocation(pointerX, pointerY);
    explosion->start();
    ++fireworks;
    return true;
}

void SpritePage::everySecond() {
    ++seconds;
    // Turns the card on every even second. It starts at column 12, so the first turn goes to
    // column 0, face down, and the next one back to 12.
    if (turning != nullptr && seconds % 2 == 0) {
        bool faceUp = turning->getColumn() != 0;
        turning->turnOver(2, faceUp ? 0 : 12);
    }
    // A count under way is left alone. Once it has ended, the shown value picks the other end:
    // from 99999 down to 0, from 0 up to 99999.
    if (counter != nullptr && !counter->isCounting())
        counter->countTo(counter->getShownValue() == 0 ? 99999 : 0);
}
