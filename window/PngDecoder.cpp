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
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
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
    // libpng writes each row straight into the block as the words we keep (bytes blue, green,
    // red, alpha): no second copy of the picture and no pass to convert it.
    png_read_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    const int colorType = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // An alpha channel of colour pictures counts; grey pictures with alpha keep it in their words
    // but do not count as having alpha.
    const bool colourAlpha =
        colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
        (transparency && (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE));
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out = allocatePixels(w, h);
    if (!out || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "image too large or of an unknown layout");
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(h)));
    if (!rows)
        png_error(png, "image too large or of an unknown layout");
    for (int y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out + static_cast<size_t>(y) * w);
    png_read_image(png, rows);
    png_read_end(png, info);
    std::free(rows);
    rows = nullptr;
    *hasAlpha = colourAlpha;
    *width = w;
    *height = h;
    *pixels = out;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace window
