// sprite::StyledText: the backquote codes.
#include "sprite/StyledText.h"

namespace sprite {

namespace {

// Splits marked-up text into characters with a colour and a style each, in one pass from left to
// right. The parser carries a current colour and style; a backquote code changes only these, and
// each character kept takes a copy of both, which keeps the three result sequences equally long.
constexpr char Quote = '`';
// Colour codes give channels at full strength and alpha 128, neutral on the modulation scale.
constexpr uint32_t CodeAlpha = 0x80000000u;

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of count hex digits at from, or -1 when the text ends first or one is not hex.
int64_t hexRun(const char* s, int length, int from, int count) {
    // Checked before any digit is read: with length 10, six digits wanted at 5 would end at 11, so
    // the answer is -1.
    if (from + count > length)
        return -1;
    int64_t value = 0;
    for (int i = 0; i < count; ++i) {
        int digit = hexValue(s[from + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

int styleBit(char code) {
    switch (code) {
    case 'b':
        return StyledText::BOLD;
    case 'i':
        return StyledText::ITALIC;
    case 'u':
        return StyledText::UNDERLINE;
    case 's':
        return StyledText::STRIKE_THROUGH;
    default:
        return 0;
    }
}

} // namespace

StyledText StyledText::parse(const lang::String& markup, uint32_t defaultColour) {
    StyledText result;
    const char* s = markup.getBytes();
    const int length = markup.length();
    uint32_t colour = defaultColour;
    int style = 0;
    auto keep = [&](char c) {
        result.text.append(c);
        result.colours.push_back(int32_t(colour));
        result.styles.push_back(style);
    };
    int i = 0;
    while (i < length) {
        char c = s[i++];
        if (c != Quote) {
            keep(c);
            continue;
        }
        if (i >= length)
            break; // a code cut off at the end
        char code = s[i++];
        if (code == Quote) {
            keep(Quote);
            continue;
        }
        bool off = false;
        // The slash affects the style letters alone; n, C and c act the same with or without it.
        if (code == '/') {
            if (i >= length)
                break;
            off = true;
            code = s[i++];
        }
        // With italic on (2), code b gives 2 | 1 = 3, and /b then gives 3 & ~1 = 2.
        if (int bit = styleBit(code)) {
            style = off ? style & ~bit : style | bit;
        } else if (code == 'n') {
            style = 0;
            colour = defaultColour;
        } else if (code == 'C') {
            int64_t rgb = hexRun(s, length, i, 6);
            // When the digits are not valid, i stays where it is, so what follows the code letter
            // is read on as ordinary text.
            if (rgb >= 0) {
                colour = CodeAlpha | uint32_t(rgb);
                i += 6;
            }
        } else if (code == 'c') {
            int64_t rgb = hexRun(s, length, i, 3);
            if (rgb >= 0) {
                // Each digit is multiplied by 16, so F80 gives 240, 128 and 0, and F never reaches
                // 255.
                uint32_t r = uint32_t(rgb >> 8) * 16;
                uint32_t g = uint32_t((rgb >> 4) & 0xF) * 16;
                uint32_t b = uint32_t(rgb & 0xF) * 16;
                colour = CodeAlpha | (r << 16) | (g << 8) | b;
                i += 3;
            }
        }
        // Any other code is dropped.
    }
    return result;
}

} // namespace sprite
