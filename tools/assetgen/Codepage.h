// The 8-bit character set the game draws text in (Windows-1252), mapped to Unicode.
#pragma once

#include <cstdint>

namespace assetgen {

class Codepage {
public:
    // The Unicode code point of an 8-bit code, or 0 for the five codes the set leaves undefined.
    static uint32_t toUnicode(int code);
};

} // namespace assetgen
