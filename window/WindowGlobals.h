// The start-up globals of the window layer's colours, cursors and GDI graphics (window units 8 to
// 21): the four cursors, the GDI lock, the eight colour constants and the size-grip bitmap,
// placed at their positions by placeWindowGlobals.
#pragma once

#include "lang/Startup.h"
#include "lang/StartupGlobal.h"
#include "window/ColorBase.h"
#include "window/Cursor.h"

// The colour constants (0xAARRGGBB, opaque).
extern lang::StartupGlobal<ColorBase> blue;
extern lang::StartupGlobal<ColorBase> darkRed;
extern lang::StartupGlobal<ColorBase> green;
extern lang::StartupGlobal<ColorBase> black;
extern lang::StartupGlobal<ColorBase> white;
extern lang::StartupGlobal<ColorBase> orange;
extern lang::StartupGlobal<ColorBase> yellow;
extern lang::StartupGlobal<ColorBase> grey;

namespace window {

// Pointer over something clickable (the program's cursor 104).
extern lang::StartupGlobal<Cursor> handCursor;
// The program's cursor 106.
extern lang::StartupGlobal<Cursor> openHandCursor;
// The system's arrow: the default.
extern lang::StartupGlobal<Cursor> normalCursor;
// The system's wait cursor, while the program is busy.
extern lang::StartupGlobal<Cursor> waitCursor;

void placeWindowGlobals(lang::StartupTable& table);

} // namespace window
