// PNG decoding through libpng, reading from memory; library errors come back through the read
// structure's jump buffer and end the decode as a failure with one diagnostic line.
#include "window/ImageBase.h"
#include "window/ImageDecoding.h"

#include "platform/kernel/kernel.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace window {

namespace {

// Where pngReadFromMemory reads: the buffer, its length and the bytes handed out so far.
struct PngSource {
    const unsigned char* data;
    size_t length;
    size_t position;
};

void pngError(png_structp png, png_const_charp message) {
    OutputDebugStringA((std::string("PNG: ") + message + "\n").c_str());
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {} // a decode that goes on needs no line

} // namespace

// The libpng read callback: copies count bytes from the current position and advances it; a read
// past the end is a libpng error.
void pngReadFromMemory(png_structp png, png_bytep destination, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->length - source->position)
        png_error(png, "data ends early");
    std::memcpy(destination, source->data + source->position, count);
    source->position += count;
}

bool decodePNG(const unsigned char* data, int length, uint32_t** pixels, int* width, int* height,
               bool* hasAlpha) {
    *pixels = nullptr;
    *hasAlpha = false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, length > 0 ? static_cast<size_t>(length) : 0, 0};
    // Locals the jump may cross are volatile, so their values survive it.
    uint32_t* volatile out = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(out);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(png, &source, pngReadFromMemory);
    png_set_sig_bytes(png, 0);
    if (!ImageBase::loadingAllowed()) {
        png_read_info(png, info);
        *width = static_cast<int>(png_get_image_width(png, info));
        *height = static_cast<int>(png_get_image_height(png, info));
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_BGR,
                 nullptr);
    int w = static_cast<int>(png_get_image_width(png, info));
    int h = static_cast<int>(png_get_image_height(png, info));
    int channels = png_get_channels(png, info);
    out = allocatePixels(w, h);
    if (!out || channels < 1 || channels > 4)
        png_error(png, "image too large or of an unknown layout");
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < h; ++y) {
        const png_byte* row = rows[y];
        uint32_t* target = out + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const png_byte* p = row + static_cast<size_t>(x) * channels;
            switch (channels) {
            case 1: // grey
                target[x] = 0xFF000000u | p[0] * 0x010101u;
                break;
            case 2: // grey and alpha
                target[x] = (static_cast<uint32_t>(p[1]) << 24) | p[0] * 0x010101u;
                break;
            case 3: // blue, green, red
                target[x] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
                break;
            default: // blue, green, red, alpha: the word as it is
                target[x] = (static_cast<uint32_t>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
                break;
            }
        }
    }
    *hasAlpha = channels == 4;
    *width = w;
    *height = h;
    *pixels = out;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace window
