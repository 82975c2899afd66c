// The GL driver's libraries loaded early, on a thread of their own.
#pragma once

namespace d3d9gl {

// Starts loading the system's GL driver (the GLX library and Mesa's shared driver file with its
// compiler library) on a thread of its own and returns at once. Their loading (most of it the
// relocation of the compiler library) then overlaps what the program does before its window's GL
// context is made, which finds them loaded. Does nothing without an X display, when the driver
// cannot be told apart for certain, or when called again.
void preloadGlDriver();

// Options of the GL driver that the player has not set, set before any thread of ours reads the
// environment. Mesa's software rasteriser draws on the calling thread alone: a frame repaints a
// few small rectangles, and handing those to a thread per core costs more in wake-ups and waits
// than the drawing itself.
void setGlDriverDefaults();

} // namespace d3d9gl
