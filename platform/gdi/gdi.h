// The drawing names the program calls for off-screen images and text (device contexts, regions,
// pens, brushes, fonts), done in software with FreeType for glyphs. Each area keeps a section
// below.
#pragma once

#include "platform/kernel/wintypes.h"
