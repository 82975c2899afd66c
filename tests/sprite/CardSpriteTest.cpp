// sprite::CardSprite and RotateCardSprite: the value and back cells (13 and 14 columns, face down
// with and without backs, showBack, designs inside and outside the strip), the card's size with
// its shadow, both shadows, the description entry and the turn-over frame by frame.
#include "lang/ObjectArray.h"
#include "sprite/RotateCardSprite.h"
#include "tests/sprite/RecordingGraphics.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "window/ImageWinDX.h"

#include <gtest/gtest.h>

#include <initializer_list>

using sprite::CardSprite;
using sprite::RotateCardSprite;
using spritetest::RecordingGraphics;

namespace {

window::ImageWinDX* blank(int w, int h) {
    auto* image = new window::ImageWinDX(w, h, 1, false);
    image->getPixels();
    return image;
}

// A card of 10 x 20 cells, centred on (100, 100).
struct Deck {
    // Both value strips give cells of 10 x 20: 130 / 13 or 140 / 14 across, and 80 / 4 down. Deck
    // keeps one reference to each image and gives it up in its destructor, so the cards of a test
    // can share the strips.
    window::ImageWinDX* values13 = blank(130, 80);
    window::ImageWinDX* values14 = blank(140, 80);
    window::ImageWinDX* backs = blank(10, 40); // two designs
    window::ImageWinDX* face = blank(10, 20);
    ~Deck() {
        for (auto* image : {values13, values14, backs, face})
            image->release();
    }
};

// Paints the card once into a recorder and returns what was drawn, in drawing order. The log is
// taken out before the recorder is released, as reading it through g afterwards would use a
// released object.
RecordingGraphics::Log paintOf(CardSprite* card) {
    auto* g = new RecordingGraphics();
    auto log = g->log;
    card->draw(g);
    g->release();
    return *log;
}

} // namespace

TEST(CardSprite, CellsDrawnForEachLayout) {
    Deck deck;
    // Column 0 means face down; ranks count from 1. A 13-column strip starts with rank 1, so the
    // king is at (13 - 1) * 10 = 120, while a 14-column strip has a column before it, so rank 1 is
    // at 10. A back design is held to the strip's rows: 7 becomes 1 (y 20) and -3 becomes 0. Rank
    // and suit are not: rank 14 would start at x 130 and suit 4 at y 80, outside the strip, and
    // nothing is drawn.
    struct Case {
        const char* what;
        bool extraColumn, withBacks, showBack;
        int row, column, design;
        bool showing;
        window::ImageBase* expectedImage; // null: nothing drawn
        util::Rectangle cell;
    } cases[] = {
        {"13 columns, rank 1 of row 2",
         false,
         false,
         false,
         2,
         1,
         0,
         true,
         deck.values13,
         {0, 40, 10, 20}},
        {"13 columns, king", false, false, false, 3, 13, 0, true, deck.values13, {120, 60, 10, 20}},
        {"14 columns, rank 1 of row 2",
         true,
         true,
         false,
         2,
         1,
         0,
         true,
         deck.values14,
         {10, 40, 10, 20}},
        {"face down with backs", false, true, false, 1, 0, 1, true, deck.backs, {0, 20, 10, 20}},
        {"face down without backs", false, false, false, 1, 0, 0, false, nullptr, {}},
        {"showBack on a face-up card",
         false,
         true,
         true,
         0,
         5,
         0,
         true,
         deck.backs,
         {0, 0, 10, 20}},
        {"design past the strip's rows",
         false,
         true,
         false,
         0,
         0,
         7,
         true,
         deck.backs,
         {0, 20, 10, 20}},
        {"negative design", false, true, false, 0, 0, -3, true, deck.backs, {0, 0, 10, 20}},
        {"rank past the strip", false, false, false, 0, 14, 0, true, nullptr, {}},
        {"suit past the strip", false, false, false, 4, 1, 0, true, nullptr, {}},
    };
    for (const Case& c : cases) {
        auto* card = new CardSprite();
        card->setValueImage(c.extraColumn ? deck.values14 : deck.values13);
        // The layout of the value strip is passed along with the backs, which is why the 14-column
        // row of the table also has backs.
        if (c.withBacks)
            card->setBackImage(deck.backs, c.extraColumn);
        card->setShowBack(c.showBack);
        card->setBackDesign(c.design);
        card->setCard(c.row, c.column);
        card->setLocation(95, 90);
        EXPECT_EQ(card->getCellWidth(), 10) << c.what;
        // Showing and drawing are separate answers: a face-down card without backs is not showing,
        // but a rank or suit past the strip still counts as showing although no cell is painted.
        EXPECT_EQ(card->isShowing(), c.showing) << c.what;
        RecordingGraphics::Log log = paintOf(card);
        if (c.expectedImage == nullptr) {
            EXPECT_TRUE(log.cells.empty()) << c.what;
        } else {
            ASSERT_EQ(log.cells.size(), 1u) << c.what;
            EXPECT_EQ(log.cells[0].image, c.expectedImage) << c.what;
            EXPECT_TRUE(log.cells[0].source.equals(c.cell)) << c.what;
            EXPECT_EQ(log.cells[0].left, 95) << c.what;
            EXPECT_EQ(log.cells[0].top, 90) << c.what;
        }
        card->release();
    }
}

TEST(CardSprite, SizeGrowsByTheShadowOffsets) {
    window::ImageWinDX* values = blank(71 * 13, 96 * 4);
    // One cell is 71 x 96 and each side grows by the size of its offset, whatever the sign: 71 + 3
    // = 74 for dx -3. The two sides are worked out separately, so dx 0 with dy 4 still gives
    // height 100, even though no shadow is painted when dx is 0.
    struct Case {
        int dx, dy, width, height;
    } cases[] = {{4, 4, 75, 100}, {0, 4, 71, 100}, {-3, 0, 74, 96}, {0, 0, 71, 96}};
    for (const Case& c : cases) {
        auto* card = new CardSprite();
        card->setValueImage(values);
        card->setShadowStyle(true);
        card->setShadow(c.dx, c.dy, 0, 0);
        EXPECT_EQ(card->getWidth(), c.width) << c.dx << "," << c.dy;
        EXPECT_EQ(card->getHeight(), c.height) << c.dx << "," << c.dy;
        card->release();
    }
    auto* empty = new CardSprite();
    empty->setShadow(4, 4, 0, 0);
    EXPECT_EQ(empty->getWidth(), 0) << "no strip, no size";
    empty->release();
    values->release();
}

TEST(CardSprite, ShadowsSolidAndSilhouette) {
    Deck deck;
    // The location is the top-left corner of card and shadow together. With offset 4 the card
    // stays at 100 and the shadow goes to 104; with -4 the shadow takes 100 and the card moves to
    // 104.
    struct Case {
        const char* what;
        bool solid;
        int dx, dy, insetTop, insetBottom;
        bool drawn;
        int shadowLeft, shadowTop, cardLeft, cardTop;
    } cases[] = {
        {"solid down right", true, 4, 4, 0, 0, true, 104, 104, 100, 100},
        {"solid up left", true, -4, -4, 0, 0, true, 100, 100, 104, 104},
        {"silhouette down right", false, 4, 4, 0, 0, true, 104, 104, 100, 100},
        {"no shadow with dx 0", true, 0, 4, 0, 0, false, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        auto* card = new CardSprite();
        card->setValueImage(deck.values13);
        card->setCard(0, 1);
        card->setShadowStyle(c.solid);
        card->setShadow(c.dx, c.dy, c.insetTop, c.insetBottom);
        card->setLocation(100, 100);
        RecordingGraphics::Log log = paintOf(card);
        if (!c.drawn) {
            EXPECT_TRUE(log.fills.empty()) << c.what;
            ASSERT_EQ(log.cells.size(), 1u) << c.what;
        } else if (c.solid) {
            ASSERT_EQ(log.fills.size(), 1u) << c.what;
            EXPECT_TRUE(
                log.fills[0].rect.equals(util::Rectangle(c.shadowLeft, c.shadowTop, 10, 20)))
                << c.what;
            EXPECT_EQ(log.fills[0].colour, 0xFF000000u) << c.what;
            ASSERT_EQ(log.cells.size(), 1u) << c.what;
        } else {
            // Without a face image the silhouette is made from the value cell, so the same strip
            // is drawn twice, first darkened and then plain.
            ASSERT_EQ(log.cells.size(), 2u) << c.what;
            EXPECT_EQ(log.cells[0].left, c.shadowLeft) << c.what;
            EXPECT_EQ(log.cells[0].modulation, 0x80202020u) << c.what;
            // The shadow's cell is taken at rank * 10 = 10, while the card itself, on this
            // 13-column strip, takes rank 1 from x 0.
            EXPECT_TRUE(log.cells[0].source.equals(util::Rectangle(10, 0, 10, 20)))
                << "rank and suit cell, no extra-column shift";
        }
        // The card has to be the last cell drawn, or its shadow would cover it.
        EXPECT_EQ(log.cells.back().left, c.cardLeft) << c.what;
        EXPECT_EQ(log.cells.back().top, c.cardTop) << c.what;
        card->release();
    }
}

TEST(CardSprite, InsetsClipTheShadowAndTranslucencyHalvesAlpha) {
    Deck deck;
    auto* card = new CardSprite();
    card->setValueImage(deck.values13);
    card->setFaceImage(deck.face);
    card->setCard(0, 1);
    card->setShadowStyle(true);
    card->setShadow(4, 4, 3, 5);
    card->setTranslucent(true);
    card->setLocation(100, 100);
    RecordingGraphics::Log log = paintOf(card);
    ASSERT_EQ(log.fills.size(), 1u);
    // The insets cut the clip and not the filled box: the top is 100 + 4 + 3 = 107 and the height
    // 20 - 3 - 5 = 12, while left and width stay those of the shadow.
    EXPECT_TRUE(log.fills[0].clip.equals(util::Rectangle(104, 107, 10, 12)));
    ASSERT_EQ(log.cells.size(), 2u) << "face, then value";
    EXPECT_EQ(log.cells[0].image, deck.face);
    // 64 is half of 128, the alpha at which an image is drawn unchanged.
    EXPECT_EQ(log.cells[1].alpha, 64);
    card->release();
}

TEST(CardSprite, CloneKeepsPileAndIndexAndSharesTheStrips) {
    Deck deck;
    auto* card = new RotateCardSprite();
    EXPECT_EQ(card->pile, -1);
    EXPECT_EQ(card->index, -1);
    card->setValueImage(deck.values13);
    card->setBackImage(deck.backs, false);
    card->setCard(3, 12);
    card->pile = 4;
    card->index = 9;
    CardSprite* copy = card->cloneCard();
    // The original goes before the copy is read or painted, so the copy must hold its own
    // references to the strips.
    card->release();
    // cloneCard() returns a CardSprite pointer, but the object behind it must keep the turning
    // type, or copies could not be turned over.
    EXPECT_TRUE(copy->isInstanceOf("RotateCardSprite"));
    EXPECT_EQ(copy->pile, 4);
    EXPECT_EQ(copy->index, 9);
    EXPECT_EQ(copy->getRow(), 3);
    EXPECT_EQ(copy->getColumn(), 12);
    RecordingGraphics::Log log = paintOf(copy);
    ASSERT_EQ(log.cells.size(), 1u);
    EXPECT_EQ(log.cells[0].image, deck.values13);
    copy->release();
}

TEST(RotateCardSprite, DescriptionEntry) {
    spritetest::SpriteGlobalsScope globals;
    Deck deck;
    auto* card =
        static_cast<RotateCardSprite*>(lang::Class::forName("RotateCardSprite")->newInstance());
    auto* images = new lang::ObjectArray(3);
    images->data[0] = deck.values13;
    images->data[1] = deck.backs;
    images->data[2] = deck.face;
    // The array needs references of its own, because Deck also releases these images when the test
    // ends.
    for (int i = 0; i < 3; ++i)
        images->data[i]->addRef();
    // The numbers are centre x, centre y, rotation in degrees and the init flag; the images are
    // values, backs and face, in that order.
    lang::IntArray* numbers = spritetest::numbers({200, 150, 90, 1});
    EXPECT_TRUE(card->init(images, numbers));
    EXPECT_EQ(card->getCentreX(), 200);
    EXPECT_EQ(card->getCentreY(), 150);
    EXPECT_DOUBLE_EQ(card->getRotation(), 90.0);
    EXPECT_EQ(card->getInitFlag(), 1);
    EXPECT_FALSE(card->hasExtraColumn());
    lang::IntArray* tooFew = spritetest::numbers({1});
    EXPECT_FALSE(card->init(images, tooFew));
    EXPECT_NE(lang::Class::forName("CardSprite"), nullptr);
    // The element type is spelled out because the four pointers have different types and none
    // could be deduced from the braces.
    for (lang::Object* o : std::initializer_list<lang::Object*>{card, images, numbers, tooFew})
        o->release();
}

TEST(RotateCardSprite, TurnOverScaleFrameByFrame) {
    Deck deck;
    // The width shrinks to 0.1 and grows again. The values are floats widened to double, as 0.7f
    // and 0.7 are different doubles and the comparison below is nearly exact.
    const float f[] = {0.9f, 0.7f, 0.5f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
    // Delay -1 moves on at the first tick, so tick 4 paints f[4], the first growing width, and
    // there the face changes. Delay 2 holds f[0] for three ticks, which puts the change at tick 7
    // and full width at tick 11 instead of 8.
    struct Case {
        int delay;
        std::vector<double> scales; // x scale painted after each tick
        int faceChangesAtFrame;
    } cases[] = {
        {-1, {f[1], f[2], f[3], f[4], f[5], f[6], f[7], 1.0, 1.0}, 4},
        {2, {f[0], f[0], f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], 1.0}, 7},
    };
    for (const Case& c : cases) {
        auto* card = new RotateCardSprite();
        card->setValueImage(deck.values13);
        card->setBackImage(deck.backs, false);
        card->setFlipDelay(c.delay);
        card->turnOver(2, 7);
        auto* g = new RecordingGraphics();
        // This paint comes before any tick and must already show the first narrowed width.
        card->draw(g);
        EXPECT_FLOAT_EQ(float(card->getScaleX()), 0.9f) << "first frame, delay " << c.delay;
        for (size_t frame = 0; frame < c.scales.size(); ++frame) {
            card->tick(int(frame) + 1, nullptr, nullptr);
            card->draw(g);
            EXPECT_DOUBLE_EQ(card->getScaleX(), c.scales[frame])
                << "delay " << c.delay << " frame " << frame + 1;
            // Comparing the two conditions checks both directions: the new face must not appear
            // early, and must stay once it has.
            EXPECT_EQ(card->getColumn() == 7, int(frame) + 1 >= c.faceChangesAtFrame)
                << "delay " << c.delay << " frame " << frame + 1;
        }
        EXPECT_FALSE(card->isFlipping());
        g->release();
        card->release();
    }
}

// A stage that never draws (headless, or the card hidden) still sees the turn end on the frame
// clock, face changed and full width; otherwise the game waits for the card for ever.
TEST(RotateCardSprite, TheTurnEndsWithoutAPaint) {
    Deck deck;
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "visible" : "hidden");
        auto* card = new RotateCardSprite();
        card->setValueImage(deck.values13);
        card->setBackImage(deck.backs, false);
        card->setVisible(visible);
        card->turnOver(1, 5);
        int frames = 0;
        // The limit of 100 turns a card that never finishes into a failed count instead of an
        // endless loop.
        while (card->isFlipping() && frames < 100)
            card->tick(++frames, nullptr, nullptr);
        EXPECT_EQ(frames, RotateCardSprite::TurnFrames);
        EXPECT_EQ(card->getColumn(), 5);
        EXPECT_DOUBLE_EQ(card->getScaleX(), 1.0);
        card->release();
    }
}

// The games only give a held card the offset (5, 5) and take it away again: the turning card
// draws it as the darkened silhouette, and its copies do too.
TEST(RotateCardSprite, AHeldCardsOffsetDrawsTheSilhouette) {
    spritetest::SpriteGlobalsScope globals;
    Deck deck;
    // No shadow style is set in this test, so the silhouette has to come from the turning card's
    // own default and survive cloneCard().
    auto* prototype =
        static_cast<RotateCardSprite*>(lang::Class::forName("RotateCardSprite")->newInstance());
    prototype->setValueImage(deck.values13);
    prototype->setFaceImage(deck.face);
    auto* card = static_cast<RotateCardSprite*>(prototype->cloneCard());
    card->setCard(0, 1);
    card->setLocation(100, 100);
    card->setShadow(5, 5, 0, 0);
    RecordingGraphics::Log held = paintOf(card);
    ASSERT_EQ(held.cells.size(), 3u) << "shadow, face, value";
    // With a face image set, the silhouette is made from the face and not from the value cell. It
    // is drawn at 100 + 5 = 105, under the card's own face and value.
    EXPECT_EQ(held.cells[0].image, deck.face);
    EXPECT_EQ(held.cells[0].left, 105);
    EXPECT_EQ(held.cells[0].modulation, 0x80202020u);
    card->setShadow(0, 0, 0, 0);
    EXPECT_EQ(paintOf(card).cells.size(), 2u) << "put down: no shadow";
    card->release();
    prototype->release();
}
