// Lossless PNG reading and writing through libpng, byte-reproducible (no time or text chunks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct PngImage {
    int width = 0;
    int height = 0;
    int colorType = -1;        // as stored in the file (PNG_COLOR_TYPE_*)
    int bitDepth = 0;          // as stored in the file
    std::vector<uint8_t> rgba; // expanded to 8-bit straight RGBA, rows top-down
};

class PngFile {
public:
    // Writes 8-bit RGBA; every byte is kept exactly, including the colour of transparent pixels.
    static bool write(const std::string& path, int width, int height,
                      const std::vector<uint8_t>& rgba);
    // Reads any PNG, expanded to 8-bit RGBA; false (and a message in *error) on a bad file.
    static bool read(const std::string& path, PngImage* out, std::string* error);
};

} // namespace assetgen
