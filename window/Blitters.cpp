// The software blitters: clipping, then per-row loops with shifts in place of divisions.
#include "window/Blitters.h"

#include "window/FancyHelper.h"

#include <algorithm>

namespace window {

namespace {

// A block of destination pixels [left, right) x [top, bottom) and where the source starts in it.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
    int sourceX; // source column of the area's left edge
    int sourceY;
};

// The clip cut to the destination; false when nothing is left.
bool cutClip(const util::Rectangle& clip, int width, int height, Area& area) {
    // The edges are worked out in 64 bits because x + width may pass the int range. A clip at x -5
    // with width 20 on a 10-pixel row gives left 0 and right 10.
    int64_t left = std::max<int64_t>(clip.x, 0);
    int64_t top = std::max<int64_t>(clip.y, 0);
    int64_t right = std::min<int64_t>(int64_t(clip.x) + clip.width, width);
    int64_t bottom = std::min<int64_t>(int64_t(clip.y) + clip.height, height);
    // A clip of zero or negative size ends here too, with area still unwritten.
    if (left >= right || top >= bottom)
        return false;
    area.left = int(left);
    area.top = int(top);
    area.right = int(right);
    area.bottom = int(bottom);
    area.sourceX = 0;
    area.sourceY = 0;
    return true;
}

// The block's source placed at (x, y), cut to the clip and the destination.
bool placeSource(const util::Rectangle& clip, int width, int height, const FancyHelper* block,
                 int x, int y, Area& area) {
    // The block is checked before its pixels are used, and a stride below the width is refused
    // because rows would overlap. cutClip stands last as it fills area, which the lines below
    // narrow further.
    if (block == nullptr || block->pixels == nullptr || block->width <= 0 || block->height <= 0 ||
        block->stride < block->width || !cutClip(clip, width, height, area))
        return false;
    int64_t left = std::max<int64_t>(area.left, x);
    int64_t top = std::max<int64_t>(area.top, y);
    int64_t right = std::min<int64_t>(area.right, int64_t(x) + block->width);
    int64_t bottom = std::min<int64_t>(area.bottom, int64_t(y) + block->height);
    if (left >= right || top >= bottom)
        return false;
    area.left = int(left);
    area.top = int(top);
    area.right = int(right);
    area.bottom = int(bottom);
    // What was cut off on the left or top is skipped in the source too: a block placed at x -3
    // with the area starting at 0 is read from column 3.
    area.sourceX = int(left - x);
    area.sourceY = int(top - y);
    return true;
}

inline int channel(uint32_t pixel, int shift) {
    return int((pixel >> shift) & 0xFF);
}

inline int clampByte(int value) {
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// (source alpha x factor) >> shift, kept within -1..256 so that no factor can overflow the loops.
inline int weight(int sourceAlpha, int factor, int shift) {
    // With source alpha 200, factor 64 and shift 7 the weight is 12800 >> 7 = 100. The cut to
    // -1..256 keeps both tests of the callers intact: 0 or less draws nothing, 255 or more counts
    // as opaque.
    int64_t w = (int64_t(sourceAlpha) * factor) >> shift;
    return int(std::max<int64_t>(-1, std::min<int64_t>(256, w)));
}

// Each part must already lie in 0..255, since a larger one would spill into the channel above it.
inline uint32_t pack(int a, int r, int g, int b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// d + (((s - d) x a) >> 8) for one channel (signed product, arithmetic shift).
inline int mix(int d, int s, int a) {
    // From d 100 to s 200 with a 128 this gives 100 + (12800 >> 8) = 150. For bytes and a up to
    // 255 the result stays between d and s, but a = 255 stops just short: 0 towards 255 gives 254.
    // That is why opaque pixels are handled apart.
    return d + (((s - d) * a) >> 8);
}

bool modulates(const FancyHelper* block) {
    return block->red != 128 || block->green != 128 || block->blue != 128;
}

// The source's colour channels through the factors (not capped).
inline void modulate(const FancyHelper* block, uint32_t s, int& r, int& g, int& b) {
    // Factor 64 halves a channel, 200 becoming 100, while factor 255 lifts 255 to 508, so callers
    // must cap the result before packing it.
    r = (channel(s, 16) * block->red) >> 7;
    g = (channel(s, 8) * block->green) >> 7;
    b = (channel(s, 0) * block->blue) >> 7;
}

// Blends the colour (r, g, b) over d with weight a (0..255), capped at 255; alpha becomes opaque.
inline uint32_t blendOpaque(uint32_t d, int r, int g, int b, int a) {
    return pack(255, clampByte(mix(channel(d, 16), r, a)), clampByte(mix(channel(d, 8), g, a)),
                clampByte(mix(channel(d, 0), b, a)));
}

// A translucent source over a translucent destination: the "over" rule, the colour weighted by
// each pixel's share of the resulting coverage.
inline uint32_t overTranslucent(uint32_t s, uint32_t d, int sa, int da) {
    // Alpha 128 over alpha 128 gives 128 + 127 x 128 / 255 = 191 in integer division.
    int outAlpha = sa + (255 - sa) * da / 255;
    if (outAlpha <= 0)
        return d;
    // For the same pair the weights are 32640 and 16256 over 48705. Their sum is slightly larger
    // than the denominator because outAlpha was rounded down, so white over white comes to 256 and
    // needs the clamp below.
    int sourceWeight = sa * 255;
    int destinationWeight = da * (255 - sa);
    int denominator = outAlpha * 255;
    int r = (channel(s, 16) * sourceWeight + channel(d, 16) * destinationWeight) / denominator;
    int g = (channel(s, 8) * sourceWeight + channel(d, 8) * destinationWeight) / denominator;
    int b = (channel(s, 0) * sourceWeight + channel(d, 0) * destinationWeight) / denominator;
    return pack(outAlpha, clampByte(r), clampByte(g), clampByte(b));
}

uint32_t blendPixel(const FancyHelper* block, bool modulation, bool destinationHasAlpha, uint32_t s,
                    uint32_t d) {
    int sa = int(s >> 24);
    int a = weight(sa, block->alpha, 7);
    // Neutral factors take this path, where the source alpha itself is the weight and no channel
    // is multiplied by a factor.
    if (!modulation && block->alpha == 128) {
        if (!destinationHasAlpha) {
            // Comparing the whole pixel tests its top byte: from 0xFF000000 up alpha is 255, below
            // 0x01000000 it is 0.
            if (s >= 0xFF000000u)
                return s;
            if (s < 0x01000000u)
                return d;
            // Half the alpha goes with a shift of 7 instead of 8: alpha 128 becomes 64, and 100
            // towards 200 gives 100 + (6400 >> 7) = 150. Alpha 1 halves to 0 and changes nothing.
            // The top byte is mixed like the colours here, not set to 255.
            int half = sa >> 1;
            return pack(
                clampByte(channel(d, 24) + (((int(s >> 24) - channel(d, 24)) * half) >> 7)),
                clampByte(channel(d, 16) + (((channel(s, 16) - channel(d, 16)) * half) >> 7)),
                clampByte(channel(d, 8) + (((channel(s, 8) - channel(d, 8)) * half) >> 7)),
                clampByte(channel(d, 0) + (((channel(s, 0) - channel(d, 0)) * half) >> 7)));
        }
        if (sa == 255)
            return s;
        if (sa == 0)
            return d;
        int da = int(d >> 24);
        if (da == 0)
            return s;
        if (da == 255)
            return blendOpaque(d, channel(s, 16), channel(s, 8), channel(s, 0), sa);
        return overTranslucent(s, d, sa, da);
    }
    if (a <= 0)
        return d;
    int r = channel(s, 16);
    int g = channel(s, 8);
    int b = channel(s, 0);
    if (modulation)
        modulate(block, s, r, g, b);
    // At full weight the mix is skipped, as it would fall one short of the source. Modulated
    // channels may pass 255 and are capped before packing.
    if (a >= 255) {
        if (!modulation)
            return s;
        return pack(destinationHasAlpha ? sa : 255, std::min(255, r), std::min(255, g),
                    std::min(255, b));
    }
    if (destinationHasAlpha && (d >> 24) == 0)
        return s;
    return blendOpaque(d, r, g, b, a);
}

uint32_t addPixel(const FancyHelper* block, bool modulation, bool destinationHasAlpha, uint32_t s,
                  uint32_t d) {
    int a = weight(int(s >> 24), block->alpha, 7);
    if (a <= 0)
        return d;
    if (destinationHasAlpha && (d >> 24) == 0)
        return s;
    const int factors[3] = {block->red, block->green, block->blue};
    const int shifts[3] = {16, 8, 0};
    int out[3];
    for (int i = 0; i < 3; ++i) {
        int sc = channel(s, shifts[i]);
        int amount;
        // Full weight adds the channel unscaled, since 255 x 255 >> 8 would lose a step. Below
        // that the alpha is applied before the factor: channel 200 with a 128 and factor 64 gives
        // 100, then 50.
        if (a >= 255)
            amount = modulation ? (sc * factors[i]) >> 7 : sc;
        else
            amount = modulation ? (((sc * a) >> 8) * factors[i]) >> 7 : (sc * a) >> 8;
        // The sum saturates: 200 plus 100 stays at 255 instead of wrapping round.
        out[i] = clampByte(channel(d, shifts[i]) + amount);
    }
    return pack(255, out[0], out[1], out[2]);
}

// The loop shared by the image and shadow blits. The rule receives a source and a destination
// pixel and returns the new destination value, and it is called only for pixels that placeSource
// left inside both buffers.
template <typename PixelRule>
void runBlit(const util::Rectangle& clip, uint32_t* destination, int width, int height,
             const FancyHelper* block, int x, int y, PixelRule rule) {
    Area area;
    if (destination == nullptr || !placeSource(clip, width, height, block, x, y, area))
        return;
    const int columns = area.right - area.left;
    for (int row = area.top; row < area.bottom; ++row) {
        // The row offset is computed in 64 bits so that row x width cannot overflow an int. The
        // source steps by its stride, which may be wider than the block.
        uint32_t* d = destination + int64_t(row) * width + area.left;
        const uint32_t* s =
            block->pixels + int64_t(area.sourceY + row - area.top) * block->stride + area.sourceX;
        for (int i = 0; i < columns; ++i)
            d[i] = rule(s[i], d[i]);
    }
}

} // namespace

void dropShadow(const util::Rectangle& clip, const FancyHelper* block, uint32_t* destination,
                int width, int height, int x, int y) {
    // The null test has to stand here, because alpha is read before runBlit makes its own check.
    if (block == nullptr || block->alpha == 0)
        return;
    const int alpha = block->alpha;
    runBlit(clip, destination, width, height, block, x, y, [alpha](uint32_t s, uint32_t d) {
        // The shift is 8 where the image uses 7, so a shadow has half the image's strength: an
        // opaque pixel with factor 128 gives 127, and a channel of 200 darkens to 200 - 99 = 101.
        int shade = weight(int(s >> 24), alpha, 8);
        if (shade <= 0)
            return d;
        auto darken = [shade](int c) { return clampByte(c - ((c * shade) >> 8)); };
        return pack(255, darken(channel(d, 16)), darken(channel(d, 8)), darken(channel(d, 0)));
    });
}

void blendImage(const util::Rectangle& clip, uint32_t* destination, int width, int height,
                const FancyHelper* block, int x, int y, bool destinationHasAlpha) {
    if (block == nullptr || block->alpha == 0)
        return;
    // The shadow is drawn first so that the image covers it where they overlap. It is clipped at
    // its own offset and may show even when the image lies outside the clip.
    if (block->shadow)
        dropShadow(clip, block, destination, width, height, x + block->shadowDx,
                   y + block->shadowDy);
    const bool modulation = modulates(block);
    runBlit(clip, destination, width, height, block, x, y, [&](uint32_t s, uint32_t d) {
        return blendPixel(block, modulation, destinationHasAlpha, s, d);
    });
}

void addImage(const util::Rectangle& clip, uint32_t* destination, int width, int height,
              const FancyHelper* block, int x, int y, bool destinationHasAlpha) {
    if (block == nullptr || block->alpha == 0)
        return;
    if (block->shadow)
        dropShadow(clip, block, destination, width, height, x + block->shadowDx,
                   y + block->shadowDy);
    // The factors are compared once per blit, not once per pixel.
    const bool modulation = modulates(block);
    runBlit(clip, destination, width, height, block, x, y, [&](uint32_t s, uint32_t d) {
        return addPixel(block, modulation, destinationHasAlpha, s, d);
    });
}

void fillBlended(const util::Rectangle& clip, uint32_t argb, uint32_t* destination, int stride,
                 int height) {
    const int a = int(argb >> 24);
    Area area;
    if (a == 0 || destination == nullptr || !cutClip(clip, stride, height, area))
        return;
    const int r = channel(argb, 16);
    const int g = channel(argb, 8);
    const int b = channel(argb, 0);
    for (int row = area.top; row < area.bottom; ++row) {
        uint32_t* d = destination + int64_t(row) * stride;
        // No clamp is needed, as mix stays between two byte values; every touched pixel becomes
        // opaque.
        for (int column = area.left; column < area.right; ++column)
            d[column] = pack(255, mix(channel(d[column], 16), r, a),
                             mix(channel(d[column], 8), g, a), mix(channel(d[column], 0), b, a));
    }
}

void fillSolid(const util::Rectangle& clip, uint32_t argb, uint32_t* destination, int stride,
               int height) {
    Area area;
    if (destination == nullptr || !cutClip(clip, stride, height, area))
        return;
    for (int row = area.top; row < area.bottom; ++row) {
        uint32_t* d = destination + int64_t(row) * stride;
        // The value goes in as it is, alpha included, with no blending.
        std::fill(d + area.left, d + area.right, argb);
    }
}

// Clamped at both ends: 200 with factor 255 comes to 398 and is stored as 255.
uint32_t scaleColor(const FancyHelper* block, int r, int g, int b) {
    return pack(255, clampByte((r * block->red) >> 7), clampByte((g * block->green) >> 7),
                clampByte((b * block->blue) >> 7));
}

} // namespace window
