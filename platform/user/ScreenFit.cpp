// The letterboxed placement of the full-screen picture, in integer arithmetic so that presenting
// and pointer mapping agree to the pixel.
#include "platform/user/ScreenFit.h"

#include <algorithm>

namespace winuser {

namespace {

long long floorDiv(long long value, long long divisor) {
    long long quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

long long ceilDiv(long long value, long long divisor) {
    return -floorDiv(-value, divisor);
}

} // namespace

ScreenFit ScreenFit::of(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
    ScreenFit fit;
    fit.pictureWidth = std::max(1, pictureWidth);
    fit.pictureHeight = std::max(1, pictureHeight);
    const long long pw = fit.pictureWidth, ph = fit.pictureHeight;
    const long long sw = std::max(1, screenWidth), sh = std::max(1, screenHeight);
    long long width, height;
    if (sw * ph >= sh * pw) {
        // The screen is wider than the picture: bars at the sides.
        height = sh;
        width = std::min(sw, std::max(1LL, (2 * sh * pw + ph) / (2 * ph)));
    } else {
        width = sw;
        height = std::min(sh, std::max(1LL, (2 * sw * ph + pw) / (2 * pw)));
    }
    const long long left = (sw - width) / 2, top = (sh - height) / 2;
    fit.placed = RECT{LONG(left), LONG(top), LONG(left + width), LONG(top + height)};
    return fit;
}

POINT ScreenFit::toPicture(POINT screen) const {
    const long long width = placed.right - placed.left, height = placed.bottom - placed.top;
    return POINT{LONG(floorDiv((2LL * (screen.x - placed.left) + 1) * pictureWidth, 2 * width)),
                 LONG(floorDiv((2LL * (screen.y - placed.top) + 1) * pictureHeight, 2 * height))};
}

POINT ScreenFit::toScreen(POINT picture) const {
    const long long width = placed.right - placed.left, height = placed.bottom - placed.top;
    return POINT{LONG(placed.left + floorDiv((2LL * picture.x + 1) * width, 2LL * pictureWidth)),
                 LONG(placed.top + floorDiv((2LL * picture.y + 1) * height, 2LL * pictureHeight))};
}

RECT ScreenFit::screenAreaOf(const RECT& picture) const {
    if (picture.left >= picture.right || picture.top >= picture.bottom)
        return RECT{0, 0, 0, 0};
    const long long width = placed.right - placed.left, height = placed.bottom - placed.top;
    // A screen pixel blends the two picture pixels nearest to where its centre falls: one
    // picture pixel of reach on each side, and one screen pixel more for the rounding.
    RECT area = {LONG(placed.left + floorDiv((picture.left - 1LL) * width, pictureWidth) - 1),
                 LONG(placed.top + floorDiv((picture.top - 1LL) * height, pictureHeight) - 1),
                 LONG(placed.left + ceilDiv((picture.right + 1LL) * width, pictureWidth) + 1),
                 LONG(placed.top + ceilDiv((picture.bottom + 1LL) * height, pictureHeight) + 1)};
    area.left = std::max(area.left, placed.left);
    area.top = std::max(area.top, placed.top);
    area.right = std::min(area.right, placed.right);
    area.bottom = std::min(area.bottom, placed.bottom);
    if (area.left >= area.right || area.top >= area.bottom)
        return RECT{0, 0, 0, 0};
    return area;
}

bool ScreenFit::scales() const {
    return placed.right - placed.left != pictureWidth || placed.bottom - placed.top != pictureHeight;
}

} // namespace winuser
