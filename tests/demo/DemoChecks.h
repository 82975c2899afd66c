// What the demonstration programs' self-driving scripts share: checks that print as they go,
// screen captures left as PPM pictures when asked, and a comparison of two captures with a
// tolerance.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace demo {

// The number of checks that failed so far.
inline int& failures() {
    static int count = 0;
    return count;
}

inline void check(bool holds, const char* what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!holds)
        ++failures();
}

// Writes the capture (0xAARRGGBB words, rows top-down) as <folder>/<name>.ppm when the
// environment variable names a folder.
inline void savePpm(const std::vector<uint32_t>& pixels, int width, int height,
                    const char* folderVariable, const char* name) {
    const char* folder = std::getenv(folderVariable);
    if (!folder)
        return;
    std::string path = std::string(folder) + "/" + name + ".ppm";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return;
    std::fprintf(out, "P6 %d %d 255\n", width, height);
    for (uint32_t p : pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
}

// Pixels whose colour differs by more than the tolerance, inside the area of two captures of the
// given width.
inline int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width,
                     int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint32_t p = a[y * width + x], q = b[y * width + x];
            for (int shift = 0; shift < 24; shift += 8) {
                int d = int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF);
                if (d > 8 || d < -8) {
                    ++count;
                    break;
                }
            }
        }
    return count;
}

} // namespace demo
