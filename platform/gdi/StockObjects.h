// The process-wide stock objects (brushes, pens, the system font, the default palette) and the
// 1x1 bitmap a new memory DC starts on. Made on first use, never deleted.
#pragma once

#include "platform/gdi/gdi.h"

class GdiObject;

namespace gdi {

class Bitmap;
class Brush;
class Font;
class Palette;
class Pen;

GdiObject* stockObject(int index);
Pen* stockPen(int index);
Brush* stockBrush(int index);
Palette* stockPalette();
Font* stockFont(); // null when no font at all can be opened
Bitmap* defaultBitmap();

} // namespace gdi
