// Formatting of the stand-in's diagnostics onto the debug output.
#include "platform/d3d9/Report.h"

#include "platform/kernel/kernel.h"

#include <cstdarg>
#include <cstdio>

namespace d3d9gl {

void report(const char* format, ...) {
    char line[1024] = "d3d9: ";
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + 6, sizeof line - 8, format, arguments);
    va_end(arguments);
    size_t length = 0;
    while (line[length])
        ++length;
    line[length] = '\n';
    line[length + 1] = '\0';
    OutputDebugStringA(line);
}

} // namespace d3d9gl
