// sprite::NumberSprite: the value's layout in half cells, the cells drawn from the right, the
// locale's separators and the count toward a target. Magnitudes are taken in 64 bits, so the
// most negative value and steps near the ends cannot overflow.
#include "sprite/NumberSprite.h"

#include "lang/IntArray.h"
#include "lang/ObjectArray.h"
#include "platform/kernel/kernel.h"
#include "sprite/ImageCell.h"
#include "window/Graphics.h"
#include "window/ImageBase.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace sprite {

namespace {

// Turns an integer into a row of cells from one strip, and lets it climb or fall toward a target
// tick by tick. Changes of value, strip, spacing or minimum digits lead to one size computation,
// which counts in half cells because a digit takes two and a separator one. Painting does not read
// that count; it walks the digits from the right edge by its own rules, so a change to either side
// needs the same change in the other. The separator cells are shared by the whole process and
// settled once, before their first use.
constexpr int FullStripCells = 15;
constexpr int DigitsOnlyCells = 10;
constexpr unsigned char NoBreakSpace = 160;

// Guards both cells below: whoever uses it first, the locale read or setSeparators, decides that
// the locale is not read again later.
std::once_flag separatorsRead;
int decimalSeparatorCell = NumberSprite::CELL_FULL_STOP;
int thousandsSeparatorCell = NumberSprite::CELL_COMMA;

bool isBlank(char c) {
    return c == ' ' || static_cast<unsigned char>(c) == NoBreakSpace;
}

int decimalCellFor(char c) {
    if (c == ',')
        return NumberSprite::CELL_COMMA;
    // A blank separator becomes NoCell, which leaves a gap and draws nothing. Anything else
    // unknown, including the 0 of a failed locale read, falls back to the full stop.
    return isBlank(c) ? NumberSprite::NoCell : NumberSprite::CELL_FULL_STOP;
}

int thousandsCellFor(char c) {
    if (c == '.')
        return NumberSprite::CELL_FULL_STOP;
    // Other marks, such as an apostrophe, show as a comma, since the strip has only two separator
    // cells.
    return isBlank(c) ? NumberSprite::NoCell : NumberSprite::CELL_COMMA;
}

char localeCharacter(LCTYPE what) {
    char text[8] = {0};
    // The call returns 0 on failure, also when the text does not fit the buffer. Only the first
    // character of a longer separator counts.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, what, text, int(sizeof text)) <= 0)
        return 0;
    return text[0];
}

void readLocaleSeparators() {
    std::call_once(separatorsRead, [] {
        decimalSeparatorCell = decimalCellFor(localeCharacter(LOCALE_SDECIMAL));
        thousandsSeparatorCell = thousandsCellFor(localeCharacter(LOCALE_STHOUSAND));
    });
}

int clampToInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int decimalDigits(int64_t magnitude) {
    // Zero has one digit, so the count starts at 1; 1234 is divided three times and gives 4. The
    // magnitude must not be negative.
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

void NumberSprite::setSeparators(char decimal, char thousands) {
    // Uses up the flag with an empty call. Without it the first decimalCell or thousandsCell would
    // read the locale and overwrite the cells given here.
    std::call_once(separatorsRead, [] {});
    decimalSeparatorCell = decimalCellFor(decimal);
    thousandsSeparatorCell = thousandsCellFor(thousands);
}

int NumberSprite::decimalCell() {
    readLocaleSeparators();
    return decimalSeparatorCell;
}

int NumberSprite::thousandsCell() {
    readLocaleSeparators();
    return thousandsSeparatorCell;
}

lang::StartupGlobal<NumberSprite::NumberSpriteClass> NumberSprite::classObject;

lang::Object* NumberSprite::NumberSpriteClass::newInstance() {
    return new NumberSprite(STYLE_PLAIN);
}

NumberSprite::NumberSprite(int style)
    : BoundsSprite(0, 0, 0, 0), plusStyle(0), colonMode(2), target(0), counting(0), step(0),
      digitImage(nullptr), value(0), alignment(0), moneyStyle(0), suffixStyle(0), digitsOnly(0),
      spacing(0), clockStyle(0), minDigits(0), halfCells(0), cellWidth(0) {
    addStyle(style);
}

NumberSprite::NumberSprite(bool money, bool onlyDigits) : NumberSprite(STYLE_PLAIN) {
    moneyStyle = money ? 1 : 0;
    digitsOnly = onlyDigits ? 1 : 0;
}

NumberSprite::~NumberSprite() {
    lang::safeRelease(digitImage);
}

bool NumberSprite::isInstanceOf(const char* className) const {
    return std::strcmp(className, "NumberSprite") == 0 || BoundsSprite::isInstanceOf(className);
}

void NumberSprite::addStyle(int style) {
    // Styles add up and none is ever cleared here; STYLE_PLAIN and unknown numbers change nothing.
    switch (style) {
    case STYLE_DIGITS_ONLY:
        digitsOnly = 1;
        break;
    case STYLE_MONEY:
        moneyStyle = 1;
        break;
    case STYLE_CLOCK:
        clockStyle = 1;
        break;
    case STYLE_PLUS:
        plusStyle = 1;
        break;
    case STYLE_SUFFIX:
        suffixStyle = 1;
        break;
    default:
        break;
    }
}

// ---- Description entry and copies
// -----------------------------------------------------------------

bool NumberSprite::init(lang::ObjectArray* images, lang::IntArray* numbers) {
    if (numbers == nullptr || numbers->length < 2)
        return false;
    const int* n = numbers->data;
    int count = numbers->length;
    // A count still running from earlier use would otherwise carry the new value off toward the
    // old target.
    counting = 0;
    if (images != nullptr && images->length >= 1)
        setDigitImage(static_cast<window::ImageBase*>(images->data[0]));
    // The location comes before the alignment, because setAlignment holds the anchor's x in place
    // while it changes the anchor.
    setLocation(n[0], n[1]);
    if (count >= 3)
        setAlignment(n[2]);
    if (count >= 5)
        addStyle(n[4]);
    spacing = count >= 6 ? n[5] : 0;
    minDigits = count >= 7 ? n[6] : 0;
    // Comes last so that the size is computed with the spacing and minimum digits set just above.
    setValue(count >= 4 ? n[3] : 0);
    return true;
}

SpriteBase* NumberSprite::clone() {
    NumberSprite* copy = new NumberSprite(STYLE_PLAIN);
    copyNumberInto(copy);
    return copy;
}

void NumberSprite::copyNumberInto(NumberSprite* copy) const {
    copyBoundsInto(copy);
    copy->plusStyle = plusStyle;
    copy->colonMode = colonMode;
    copy->target = target;
    copy->counting = counting;
    copy->step = step;
    // Both sprites hold the same strip and each destructor releases it, so the copy needs a
    // reference of its own.
    if (digitImage != nullptr)
        digitImage->addRef();
    copy->digitImage = digitImage;
    copy->value = value;
    copy->alignment = alignment;
    copy->moneyStyle = moneyStyle;
    copy->suffixStyle = suffixStyle;
    copy->digitsOnly = digitsOnly;
    copy->spacing = spacing;
    copy->clockStyle = clockStyle;
    copy->minDigits = minDigits;
    // The layout is copied as it stands rather than computed again; it fits because everything it
    // depends on is copied as well.
    copy->halfCells = halfCells;
    copy->cellWidth = cellWidth;
}

// ---- Value, count and layout
// ----------------------------------------------------------------------

void NumberSprite::setValue(int v) {
    if (clockStyle) {
        // 3725 seconds split into 1 hour, 2 minutes and 5 seconds and are stored as 10205.
        // Negative seconds pass through unsplit. The sum is built in 64 bits because a large hour
        // count times 10000 exceeds an int, and is then clamped.
        int64_t rest = v;
        int64_t hours = 0;
        int64_t minutes = 0;
        if (rest >= 3600) {
            hours = rest / 3600;
            rest -= hours * 3600;
        }
        if (rest >= 60) {
            minutes = rest / 60;
            rest -= minutes * 60;
        }
        value = clampToInt(hours * 10000 + minutes * 100 + rest);
    } else {
        value = v;
    }
    recomputeSize();
    markDirtyIfVisible();
}

void NumberSprite::countTo(int v) {
    if (v == value)
        return;
    // Makes the motion known before the count starts, as announcesMotion promises for this class.
    announceMotion();
    target = v;
    counting = 1;
    // The first step points toward the target: a count down that began with +1 showed a value
    // beyond its start and overflowed at the top of the range.
    step = v > value ? 1 : -1;
}

int NumberSprite::getValue() const {
    if (!clockStyle)
        return counting ? target : value;
    int shown = value;
    if (shown >= 10000)
        shown %= 10000;
    if (shown >= 1000)
        shown %= 1000;
    return shown;
}

bool NumberSprite::isIdle() {
    return !counting && BoundsSprite::isIdle();
}

bool NumberSprite::tick(int frame, util::Rectangle* outBounds, util::Region* region) {
    if (counting) {
        int64_t stepNow = step;
        // Counting up from 0 to 12 shows 1, 3, 6, 10 and 12: the step grows by a fifth plus one
        // each tick, and the last step of 5 is halved to 2 because it would pass the target.
        if (target > value) {
            // The sum is taken in 64 bits, so it cannot overflow near INT_MAX. Halving until it
            // fits also keeps the cast to int below exact.
            while (value + stepNow > target)
                stepNow /= 2;
            if (stepNow == 0)
                stepNow = 1;
            setValue(int(value + stepNow));
            step = clampToInt(stepNow + stepNow / 5 + 1);
        } else if (target < value) {
            while (value + stepNow < target)
                stepNow /= 2;
            if (stepNow == 0)
                stepNow = -1;
            setValue(int(value + stepNow));
            step = clampToInt(stepNow - stepNow / 5 - 1);
        } else {
            // The count ends on the tick after the target was reached, so isIdle stays false for
            // that one extra tick.
            counting = 0;
        }
    }
    return BoundsSprite::tick(frame, outBounds, region);
}

void NumberSprite::recomputeSize() {
    const int64_t v = value;
    const int64_t magnitude = v < 0 ? -v : v;
    // Two half cells for each digit; minDigits widens this for the leading zeros that paint adds.
    int half = std::max(2 * decimalDigits(magnitude), 2);
    half = std::max(half, 2 * minDigits);
    if (moneyStyle) {
        // 12345 has 10 half cells of digits, 1 for the decimal mark and 2 for the symbol, 13 in
        // all. 12300 drops its hundredths and needs 6 and 2, which is h - 2. An amount of 5 is
        // drawn with one zero before it, so it needs 2 more than its digit count tells.
        int h = half + (half - 6) / 6;
        if (v % 100 != 0)
            half = v < 10 ? h + 5 : h + 3;
        else
            half = v == 0 ? h + 2 : h - 2;
    } else if (plusStyle || suffixStyle) {
        half += 2;
    } else if (clockStyle) {
        // The stored form tells the parts: 10000 and up has hours, 100 and up has minutes. Each
        // colon takes colonMode half cells, so 10205 in mode 2 needs 10 and 4.
        bool withHours = v >= 10000 || minDigits >= 5;
        bool withMinutes = v >= 100 || minDigits >= 3;
        if (withHours)
            half += withMinutes ? 2 * colonMode : colonMode;
        else if (withMinutes)
            half += colonMode;
    } else if (!digitsOnly) {
        // One half cell for each thousands separator: 123 gets none, 1234 gets 1 and 1234567 gets
        // 2.
        half += (half - 2) / 6;
    }
    if (v < 0 && !digitsOnly)
        half += 2;
    halfCells = half;
    int w = (cellWidth * halfCells + 1) / 2;
    // Spacing is an overlap, so it narrows the sprite. Three digits of width 10 with spacing 2
    // take 30 less 4, matching the 10, 8 and 8 that paint uses.
    if (halfCells >= 4)
        w -= (halfCells - 2) * spacing / 2;
    int h = digitImage != nullptr ? digitImage->height : 0;
    setSize(w, h);
}

void NumberSprite::setAlignment(int a) {
    static const int anchors[] = {ANCHOR_TOP_LEFT, ANCHOR_HCENTRE | ANCHOR_TOP,
                                  ANCHOR_RIGHT | ANCHOR_TOP};
    int anchorX = getX();
    alignment = a;
    // Other values are stored but leave the anchor alone. The shift below then undoes whatever the
    // new anchor did to x.
    if (a >= 0 && a <= 2)
        setAnchor(anchors[a]);
    translate(anchorX - getX(), 0);
}

void NumberSprite::setSpacing(int px) {
    spacing = px;
    recomputeSize();
}

void NumberSprite::setMinDigits(int digits) {
    minDigits = digits;
    recomputeSize();
}

void NumberSprite::setDigitImage(window::ImageBase* image) {
    if (image != digitImage) {
        // The new strip gains its reference before the old one loses its own. Setting the same
        // strip again changes no references but still recomputes the cells below.
        if (image != nullptr)
            image->addRef();
        lang::safeRelease(digitImage);
        digitImage = image;
    }
    // A strip given while a description loads has its size but no pixels yet: the size alone
    // sets the cells, so a number set later is not left 0 wide and never drawn.
    if (digitImage != nullptr) {
        digitImage->hasPicture();
        // A full strip 150 wide gives cells of 10; a digits-only strip needs just 100 for the
        // same. A remainder is dropped.
        cellWidth = digitImage->width / (digitsOnly ? DigitsOnlyCells : FullStripCells);
        markDirtyIfVisible();
    } else {
        cellWidth = 0;
    }
    recomputeSize();
}

bool NumberSprite::isShowing() {
    return digitImage != nullptr && BoundsSprite::isShowing();
}

void NumberSprite::unloadImages() {
    if (digitImage != nullptr)
        digitImage->unload();
}

void NumberSprite::loadImages() {
    if (digitImage != nullptr)
        digitImage->load();
}

// ---- Drawing
// --------------------------------------------------------------------------------------

void NumberSprite::drawDigitCell(window::Graphics* g, int c, int* penX, int top) {
    // The pen marks the right edge of the free space. Adding the spacing moves it back to the
    // right, so the next cell overlaps this one by that much.
    drawCell(g, digitImage, util::Rectangle(c * cellWidth, 0, cellWidth, height), *penX - cellWidth,
             top);
    *penX = *penX - cellWidth + spacing;
}

void NumberSprite::drawHalfCell(window::Graphics* g, int c, int penX, int top) {
    // Only the drawing is skipped; paint still moves its pen, which keeps the gap of a blank
    // separator.
    if (c == NoCell)
        return;
    // The separator sits in the middle of its cell, so a quarter is skipped on the left: a cell of
    // 10 is read from 2 on, 5 wide.
    int halfWidth = cellWidth / 2;
    drawCell(g, digitImage, util::Rectangle(c * cellWidth + cellWidth / 4, 0, halfWidth, height),
             penX - halfWidth, top);
}

void NumberSprite::paint(window::Graphics* g) {
    g->translate(x, y);
    g->rotate(rotation);
    g->scale(scaleX, scaleY);
    g->setModulationColor(colour);
    g->setColor(colour);
    // The origin is the box's centre, so rotation and scale act about it. Taking the half from the
    // width keeps odd sizes exact: at width 27 the right edge is 14 and the left -13.
    int penX = width - (width >> 1);
    const int top = -(height >> 1);
    const int64_t v = value;
    int64_t n = v < 0 ? -v : v;
    int count = 0;
    if (moneyStyle && n > 99 && n % 100 == 0) {
        n /= 100;
        // Starting at 3 stands for the two hundredths and the decimal mark, so the thousands
        // grouping still falls after every third whole digit.
        count = 3; // whole amounts show no hundredths
    }
    if (suffixStyle)
        drawDigitCell(g, CELL_SYMBOL, &penX, top);
    const int decimal = decimalCell();
    const int thousands = thousandsCell();
    // The body runs at least once, so a value of 0 still shows a digit.
    do {
        drawDigitCell(g, digitCell(int(n % 10)), &penX, top);
        n /= 10;
        ++count;
        if (!clockStyle) {
            if (moneyStyle && count == 2) {
                drawHalfCell(g, decimal, penX, top);
                penX -= cellWidth / 2 - spacing / 2;
                // Counting the decimal mark as a place makes the whole digits 4, 5 and 6, and the
                // next separator comes after the sixth.
                count = 3;
            } else if (!digitsOnly && count % 3 == 0 && (n > 0 || count < minDigits)) {
                // Drawn only when another digit follows, whether a real one or a padding zero, so
                // no number starts with a separator.
                drawHalfCell(g, thousands, penX, top);
                penX -= (cellWidth + 1) / 2;
                penX += (spacing + 1) / 2;
                // Evens out the rounding above: a cell of 11 moves the pen 6 left and 1 back, the
                // 5 pixels that drawHalfCell covers.
                if (cellWidth % 2 != 0)
                    penX += 1;
            }
        } else if (count % 2 == 0 && (n > 0 || count < minDigits)) {
            // Pairs from the right are seconds, then minutes. The colon advances a full cell, and
            // mode 1 gives back half: 5 pixels of a cell of 10.
            drawDigitCell(g, CELL_COLON, &penX, top);
            if (colonMode == 1)
                penX += cellWidth - (cellWidth + 1) / 2;
        }
    } while (n > 0 || (moneyStyle && count < 3 && v > 0) || count < minDigits);
    if (moneyStyle || (plusStyle && v > 0))
        drawDigitCell(g, CELL_SYMBOL, &penX, top);
    // Drawn last, so the minus stands leftmost, before any symbol. A digits-only strip has no cell
    // for it.
    if (v < 0 && !digitsOnly)
        drawDigitCell(g, CELL_MINUS, &penX, top);
}

} // namespace sprite
