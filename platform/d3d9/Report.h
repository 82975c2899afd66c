// Diagnostics of the Direct3D stand-in (a context that cannot be made, a refused shader or
// reset), one line each on the debug output.
#pragma once

namespace d3d9gl {

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace d3d9gl
