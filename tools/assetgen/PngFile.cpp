// libpng glue for the generator and its validator.
#include "tools/assetgen/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace assetgen {

namespace {

// Moves 8-bit RGBA pixels between memory and PNG files through libpng. In both directions the file
// handle closes itself on return through FilePtr, but the libpng structs are plain C objects that
// each exit path must destroy by hand. Errors inside libpng do not return: they jump back to the
// setjmp block, which cleans up and reports false.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) {
            fclose(f);
        }
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

} // namespace

bool PngFile::write(const std::string& path, int width, int height,
                    const std::vector<uint8_t>& rgba) {
    // A buffer of the wrong size is refused before fopen, so an existing file at that path is not
    // truncated for nothing.
    if (rgba.size() != static_cast<size_t>(width) * height * 4) {
        return false;
    }
    FilePtr file(fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, because it stays null when the png struct itself could not
    // be made; the destroy call accepts either case.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns 0 on the first pass; a later libpng error comes back here with a nonzero
    // value. It must stand before the first call that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<size_t>(y) * width * 4]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing pushes out the buffered bytes, so a full disk can still turn into a false result
    // here.
    return fflush(file.get()) == 0;
}

bool PngFile::read(const std::string& path, PngImage* out, std::string* error) {
    FilePtr file(fopen(path.c_str(), "rb"));
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    unsigned char sig[8];
    // This check consumes the first eight bytes, which is why png_set_sig_bytes() must later tell
    // libpng to start after them.
    if (fread(sig, 1, 8, file.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        *error = path + " is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        *error = path + " is a damaged PNG file";
        return false;
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    // Colour type and bit depth are taken before the conversions below are requested, so they
    // describe the file and not the expanded pixels.
    out->colorType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    // The limit comes before the allocation and bounds it: 16384 x 16384 x 4 bytes is 1 GiB.
    if (out->width <= 0 || out->height <= 0 || out->width > 16384 || out->height > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        *error = path + " has an unreasonable size";
        return false;
    }
    // Together these conversions turn palette, grey, low-depth and 16-bit images into four bytes
    // per pixel, with alpha 255 where the file has none. The row pointers below rely on exactly
    // width * 4 bytes per row.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->rgba.assign(static_cast<size_t>(out->width) * out->height * 4, 0);
    std::vector<png_bytep> rows(out->height);
    for (int y = 0; y < out->height; ++y) {
        // The rows point into out->rgba, so that vector must not be resized until reading has
        // ended.
        rows[y] = &out->rgba[static_cast<size_t>(y) * out->width * 4];
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace assetgen
