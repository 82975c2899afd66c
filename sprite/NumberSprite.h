// sprite::NumberSprite shows an integer with digit cells cut from one strip: scores, counters,
// money and clocks. Digits are laid out from the right with the user's thousands separators, and
// a count toward a new value runs over several frames so that a score visibly runs up.
#pragma once

#include "lang/Class.h"
#include "lang/StartupGlobal.h"
#include "sprite/BoundsSprite.h"

namespace window {
class ImageBase;
}

namespace sprite {

class NumberSprite : public BoundsSprite {
public:
    enum Style {
        STYLE_PLAIN = 0,
        STYLE_DIGITS_ONLY,
        STYLE_MONEY,
        STYLE_CLOCK,
        STYLE_PLUS,
        STYLE_SUFFIX
    };
    // Cells of the full strip; the digits-only strip holds the ten digits alone.
    enum Cell { CELL_COLON = 0, CELL_MINUS, CELL_SYMBOL, CELL_COMMA, CELL_FULL_STOP, CELL_ZERO };
    static constexpr int NoCell = -1;

    // Creates NumberSprite(0) by the name "NumberSprite".
    class NumberSpriteClass : public lang::Class {
    public:
        NumberSpriteClass() : lang::Class("NumberSprite") {}
        lang::Object* newInstance() override;
    };
    static lang::StartupGlobal<NumberSpriteClass> classObject;

    // Sets the one style byte the style names (0: none).
    explicit NumberSprite(int style);
    NumberSprite(bool money, bool digitsOnly);
    // Releases the strip.
    ~NumberSprite() override;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "NumberSprite"; }

    // Numbers: [0], [1] the anchor point; [2] the alignment; [3] the value; [4] a style added to
    // the constructor's; [5] the spacing; [6] the minimum digits. Images: [0] the strip. Fewer than
    // two numbers fail.
    bool init(lang::ObjectArray* images, lang::IntArray* numbers) override;
    SpriteBase* clone() override;
    void paint(window::Graphics* g) override;
    bool tick(int frame, util::Rectangle* outBounds, util::Region* region) override;
    bool isIdle() override;
    // Its count is its own motion, and countTo announces it.
    bool announcesMotion() override { return isExactly<NumberSprite>(); }
    bool isShowing() override;
    void unloadImages() override;
    void loadImages() override;

    // ---- Virtual operations added here, in slot order ----
    // In clock style v is seconds, stored as h x 10000 + m x 100 + s. A running count goes on.
    virtual void setValue(int v);
    // Counts toward v over the following frames; nothing when v is shown already.
    virtual void countTo(int v);

    // The count's target while counting, else the value; in clock style the stored value reduced
    // below 10000 and then below 1000.
    int getValue() const;
    // 0 left, 1 centre, 2 right; the anchor x stays where it was.
    void setAlignment(int a);
    void setSpacing(int px);
    // Null releases the strip.
    void setDigitImage(window::ImageBase* image);
    void setMinDigits(int digits);
    // The style byte the style names is set (the others stay).
    void addStyle(int style);
    void setColonMode(int mode) { colonMode = mode; }

    int getShownValue() const { return value; }
    bool isCounting() const { return counting != 0; }
    int getStep() const { return step; }
    int getHalfCells() const { return halfCells; }
    int getCellWidth() const { return cellWidth; }

    // The process-wide separator cells: read from the user's locale on first use, or given here
    // as the locale's separator characters (tests, and a locale chosen by the user).
    static void setSeparators(char decimal, char thousands);
    static int decimalCell();
    static int thousandsCell();

private:
    void copyNumberInto(NumberSprite* copy) const;
    void recomputeSize();
    // Draws cell c with its right edge at *penX and moves the pen left past it.
    void drawDigitCell(window::Graphics* g, int c, int* penX, int top);
    // Draws the middle half of cell c (a separator) with its right edge at penX.
    void drawHalfCell(window::Graphics* g, int c, int penX, int top);
    int digitCell(int digit) const { return digitsOnly ? digit : CELL_ZERO + digit; }

    unsigned char plusStyle;
    int colonMode;
    int target;
    unsigned char counting;
    int step;
    window::ImageBase* digitImage;
    int value;
    int alignment;
    unsigned char moneyStyle;
    unsigned char suffixStyle;
    unsigned char digitsOnly;
    int spacing;
    unsigned char clockStyle;
    int minDigits;
    int halfCells;
    int cellWidth;
};

} // namespace sprite
