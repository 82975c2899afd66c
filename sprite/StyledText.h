// sprite::StyledText turns text with backquote markup into the characters shown and a colour and
// style per character. Player and server names reach it, so every code is read only as far as the
// text goes: a code cut off at the end, an unknown code or a colour without its hex digits is
// dropped, never read past.
#pragma once

#include "lang/String.h"

#include <cstdint>
#include <vector>

namespace sprite {

struct StyledText {
    enum StyleBits { BOLD = 1, ITALIC = 2, UNDERLINE = 4, STRIKE_THROUGH = 8 };

    // Parses markup; characters outside a colour code take defaultColour.
    static StyledText parse(const lang::String& markup, uint32_t defaultColour);

    lang::String text;
    std::vector<int32_t> colours; // ARGB, one per character of text
    std::vector<int32_t> styles;  // style bits, one per character of text
};

} // namespace sprite
