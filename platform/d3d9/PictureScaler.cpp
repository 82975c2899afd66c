// Bilinear scaling in two passes: along each needed picture row once, then between two such rows
// for each screen row (a plain blend of bytes, which the compiler turns into vector code).
#include "platform/d3d9/PictureScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace d3d9gl {

namespace {

// Where the centre of screen pixel i (of count along the placement) falls in a picture of size
// pixels: the left one of the two pixels it blends and the right one's share in 256ths, clamped
// at the edges. The right one is always inside the picture (at the last pixel, the pair is the
// last two and the share all of it), so both can be read together.
void sampleOf(long long i, long long count, long long size, int* first, uint32_t* weight) {
    long long position = (((2 * i + 1) * size - count) * 256) / (2 * count);
    if ((((2 * i + 1) * size - count) * 256) % (2 * count) < 0)
        --position; // floor, also left of the first pixel's centre
    long long pixel = position >> 8;
    uint32_t share = uint32_t(position & 255);
    if (pixel < 0) {
        pixel = 0;
        share = 0;
    } else if (pixel >= size - 1) {
        pixel = size >= 2 ? size - 2 : 0;
        share = size >= 2 ? 256 : 0;
    }
    *first = int(pixel);
    *weight = share;
}

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t share) {
    const uint32_t keep = 256 - share;
    const uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * share) >> 8) & 0xFF00FFu;
    const uint32_t alphaGreen =
        (((a >> 8) & 0xFF00FFu) * keep + ((b >> 8) & 0xFF00FFu) * share) & 0xFF00FF00u;
    return redBlue | alphaGreen;
}

void blendRows(const uint32_t* upper, const uint32_t* lower, uint32_t share, uint32_t* out,
               int count) {
    if (share == 0) {
        std::memcpy(out, upper, size_t(count) * 4);
        return;
    }
    const auto* a = reinterpret_cast<const uint8_t*>(upper);
    const auto* b = reinterpret_cast<const uint8_t*>(lower);
    auto* o = reinterpret_cast<uint8_t*>(out);
    const uint16_t keep = uint16_t(256 - share), take = uint16_t(share);
    for (int i = 0; i < count * 4; ++i)
        o[i] = uint8_t((a[i] * keep + b[i] * take) >> 8);
}

} // namespace

void PictureScaler::scale(const uint32_t* picture, int picturePitchWords,
                          const winuser::ScreenFit& fit, uint32_t* screen, int screenPitchWords,
                          const RECT& area) {
    const RECT& placed = fit.placed;
    const int left = std::max(area.left, placed.left), right = std::min(area.right, placed.right);
    const int top = std::max(area.top, placed.top), bottom = std::min(area.bottom, placed.bottom);
    if (left >= right || top >= bottom)
        return;
    const int columns = right - left;
    const long long placedWidth = placed.right - placed.left;
    const long long placedHeight = placed.bottom - placed.top;
    m_firstColumn.resize(size_t(columns));
    m_weights.resize(size_t(columns));
    for (int i = 0; i < columns; ++i)
        sampleOf(left + i - placed.left, placedWidth, fit.pictureWidth, &m_firstColumn[size_t(i)],
                 &m_weights[size_t(i)]);
    m_width = columns;
    m_pictureWidth = fit.pictureWidth;
    m_factors.resize(size_t(columns));
    for (int i = 0; i < columns; ++i)
        for (int lane = 0; lane < 4; ++lane) {
            m_factors[size_t(i)].lanes[lane] = uint16_t(256 - m_weights[size_t(i)]);
            m_factors[size_t(i)].lanes[4 + lane] = uint16_t(m_weights[size_t(i)]);
        }
    m_rowIndex[0] = m_rowIndex[1] = -1;
    for (auto& row : m_rows)
        row.resize(size_t(columns));
    for (int y = top; y < bottom; ++y) {
        int row;
        uint32_t share;
        sampleOf(y - placed.top, placedHeight, fit.pictureHeight, &row, &share);
        const uint32_t* upper = scaledRow(picture, picturePitchWords, row);
        const uint32_t* lower = share ? scaledRow(picture, picturePitchWords, row + 1) : upper;
        blendRows(upper, lower, share, screen + size_t(y) * size_t(screenPitchWords) + left,
                  columns);
    }
}

const uint32_t* PictureScaler::scaledRow(const uint32_t* picture, int picturePitchWords, int row) {
    for (int slot = 0; slot < 2; ++slot)
        if (m_rowIndex[slot] == row)
            return m_rows[slot].data();
    // Rows are asked for top to bottom: the one of the lower index is not needed again.
    const int slot = m_rowIndex[0] < m_rowIndex[1] ? 0 : 1;
    m_rowIndex[slot] = row;
    const uint32_t* source = picture + size_t(row) * size_t(picturePitchWords);
    uint32_t* out = m_rows[slot].data();
    const int* firsts = m_firstColumn.data();
    const uint32_t* weights = m_weights.data();
#if defined(__SSE2__)
    // Two screen pixels at a time: each one's pair of neighbours in one load, their channels as
    // 16-bit lanes, weighted and summed.
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    if (m_pictureWidth >= 2) {
        const auto* factors = reinterpret_cast<const __m128i*>(m_factors.data());
        for (; i + 1 < m_width; i += 2) {
            const __m128i pairs = _mm_unpacklo_epi64(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + firsts[i])),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + firsts[i + 1])));
            const __m128i one = _mm_mullo_epi16(_mm_unpacklo_epi8(pairs, zero),
                                                _mm_load_si128(factors + i));
            const __m128i two = _mm_mullo_epi16(_mm_unpackhi_epi8(pairs, zero),
                                                _mm_load_si128(factors + i + 1));
            const __m128i sums = _mm_srli_epi16(
                _mm_add_epi16(_mm_unpacklo_epi64(one, two), _mm_unpackhi_epi64(one, two)), 8);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(sums, zero));
        }
    }
    for (; i < m_width; ++i) {
        const int first = firsts[i];
        const uint32_t share = weights[i];
        out[i] = share ? blend(source[first], source[first + 1], share) : source[first];
    }
#else
    for (int i = 0; i < m_width; ++i) {
        const int first = firsts[i];
        const uint32_t share = weights[i];
        out[i] = share ? blend(source[first], source[first + 1], share) : source[first];
    }
#endif
    return out;
}

void PictureScaler::fillBars(uint32_t* screen, int screenPitchWords, int screenWidth,
                             int screenHeight, const winuser::ScreenFit& fit) {
    const RECT& placed = fit.placed;
    for (int y = 0; y < screenHeight; ++y) {
        uint32_t* row = screen + size_t(y) * size_t(screenPitchWords);
        if (y < placed.top || y >= placed.bottom) {
            std::fill(row, row + screenWidth, 0xFF000000u);
            continue;
        }
        std::fill(row, row + std::min<int>(placed.left, screenWidth), 0xFF000000u);
        if (placed.right < screenWidth)
            std::fill(row + placed.right, row + screenWidth, 0xFF000000u);
    }
}

} // namespace d3d9gl
