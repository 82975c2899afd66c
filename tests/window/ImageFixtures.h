// Image files made by the tests: PNG and JPEG written by libpng and libjpeg from pixel arrays,
// and GIF bytes put together by hand (with a literal-only LZW coder) so every block is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

// colorType: PNG_COLOR_TYPE_*; samples are row by row, channels as the type has them, bitDepth
// 8 or 16 (16-bit samples are given as 8-bit values and written doubled, 0xAB -> 0xABAB).
// A palette type takes palette (RGB triples) and an optional tRNS alpha per entry; grey and RGB
// types take their one transparent colour there (grey, or red, green, blue). Interlaced: Adam7.
Bytes makePng(int width, int height, int colorType, int bitDepth, const std::vector<int>& samples,
              const Bytes& palette = {}, const Bytes& transparency = {}, bool interlaced = false);
// components 1 (grey) or 3 (RGB); quality 100.
Bytes makeJpeg(int width, int height, int components, const Bytes& samples);

// Builds a GIF piece by piece; indexes are coded with a minimum code size of 4 (16 colours).
class GifBuilder {
public:
    GifBuilder(int width, int height, const Bytes& globalColours, bool version89 = true);
    GifBuilder& graphicControl(int transparentIndex, int delay);
    GifBuilder& loopExtension(int loops);
    GifBuilder& comment(const std::string& text);
    // A frame at (left, top); interlaced frames take their rows in interlace order already.
    GifBuilder& frame(int left, int top, int width, int height, const Bytes& indexes,
                      bool interlaced = false, const Bytes& localColours = {});
    // A frame whose LZW data is given as it is (after the minimum code size byte).
    GifBuilder& rawFrame(int width, int height, int minimumCodeSize, const Bytes& codes);
    GifBuilder& trailer();
    const Bytes& bytes() const { return m_bytes; }

private:
    void subBlocks(const Bytes& data);
    Bytes m_bytes;
};

} // namespace fixtures
