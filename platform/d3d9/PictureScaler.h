// Scales the virtual full-screen picture onto the screen on the processor, smoothly (each screen
// pixel blends the four picture pixels nearest to its centre), for the presenters that hand
// finished pixels to the display. Only the asked part of the screen is written, so a frame that
// changed a little costs a little.
#pragma once

#include "platform/user/ScreenFit.h"

#include <cstdint>
#include <vector>

namespace d3d9gl {

class PictureScaler {
public:
    // Writes the screen pixels of area (within fit.placed) from the picture (top-down rows of
    // 32-bit pixels, fit.pictureWidth x fit.pictureHeight).
    void scale(const uint32_t* picture, int picturePitchWords, const winuser::ScreenFit& fit,
               uint32_t* screen, int screenPitchWords, const RECT& area);
    // Paints black what lies outside the picture on a screen of the given size.
    static void fillBars(uint32_t* screen, int screenPitchWords, int screenWidth, int screenHeight,
                         const winuser::ScreenFit& fit);

private:
    // The picture's row scaled to the area's columns, made once per row and frame.
    const uint32_t* scaledRow(const uint32_t* picture, int picturePitchWords, int row);

    std::vector<int> m_firstColumn;  // per screen column of the area: left picture column
    std::vector<uint32_t> m_weights; // and the right one's share in 256ths
    // The same as 16-bit lanes for the vector code: 4 x left share, then 4 x right share.
    struct alignas(16) Factors {
        uint16_t lanes[8];
    };
    std::vector<Factors> m_factors;
    std::vector<uint32_t> m_rows[2]; // two scaled picture rows
    int m_rowIndex[2] = {-1, -1};    // which picture row each holds
    int m_width = 0;                 // of the area
    int m_pictureWidth = 0;
};

} // namespace d3d9gl
