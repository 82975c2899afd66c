// Where the virtual full-screen picture goes on the real screen: scaled as large as the screen
// allows with its proportions kept and centred, the rest black bars. The presenters scale the
// picture by this placement and the pointer is mapped back through exactly its inverse, so both
// sides share these few integer functions.
#pragma once

#include "platform/kernel/wintypes.h"

namespace winuser {

struct ScreenFit {
    int pictureWidth = 0;
    int pictureHeight = 0;
    RECT placed = {0, 0, 0, 0}; // the picture's rectangle on the screen

    // The placement of a picture on a screen of the given size (both sizes at least 1).
    static ScreenFit of(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

    // The picture pixel shown at a screen pixel (its centre); outside the picture over a bar.
    POINT toPicture(POINT screen) const;
    // A screen pixel that shows the picture pixel (the one holding its centre).
    POINT toScreen(POINT picture) const;
    // The screen pixels whose smoothly filtered colour depends on any pixel of the picture
    // rectangle (it reaches one picture pixel further on each side), within the placement.
    RECT screenAreaOf(const RECT& picture) const;
    bool scales() const;
};

} // namespace winuser
