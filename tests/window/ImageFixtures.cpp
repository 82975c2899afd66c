// Writers of the test images.
#include "ImageFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>

namespace fixtures {

namespace {

// The io pointer is the vector that makePng gave to png_set_write_fn, so that vector must outlive
// the writing.
void appendBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// Memory needs no flushing, but a null here would make libpng use its own flush, which treats the
// io pointer as a FILE.
void noFlush(png_structp) {}

int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// GIF stores its numbers low byte first: 4097 becomes 01 10. The value must lie within 0 to 65535.
void put16(Bytes& out, int value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

} // namespace

// Samples are row by row with the channels side by side, width * height * channels in all; the
// count is not checked. Bit depths other than 16 are written as one byte per sample.
Bytes makePng(int width, int height, int colorType, int bitDepth, const std::vector<int>& samples,
              const Bytes& palette, const Bytes& transparency, bool interlaced) {
    Bytes out;
    // No error handlers are given and no jump point is set, so a libpng error ends the test
    // program instead of returning here.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> entries;
        // Takes whole triples only; one or two bytes left over at the end are ignored.
        for (size_t i = 0; i + 2 < palette.size(); i += 3)
            entries.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});
        png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
        // With a palette these are alpha values, one per entry from the first. There may be fewer
        // than colours, and the remaining entries are opaque.
        if (!transparency.empty())
            png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()),
                         nullptr);
    } else if (!transparency.empty()) {
        // The one transparent grey value, or red, green, blue (8-bit samples).
        png_color_16 colour{};
        // The first byte goes into both grey and red; libpng reads the fields that fit the colour
        // type.
        colour.gray = transparency[0];
        colour.red = transparency[0];
        colour.green = transparency.size() > 1 ? transparency[1] : 0;
        colour.blue = transparency.size() > 2 ? transparency[2] : 0;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // Writes the chunks that come before the picture data, so the palette and transparency have to
    // be set by now.
    png_write_info(png, info);
    // Seven passes for Adam7. Without this call libpng would expect the caller to pick out each
    // pass's pixels itself.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    int channels = channelsOf(colorType);
    int bytesPerSample = bitDepth == 16 ? 2 : 1;
    Bytes row(static_cast<size_t>(width) * channels * bytesPerSample);
    // An interlaced picture takes every whole row once per pass; libpng keeps the pass's pixels.
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < width * channels; ++i) {
                int v = samples[static_cast<size_t>(y) * width * channels + i];
                if (bitDepth == 16) {
                    // The same value in both bytes makes their order irrelevant, and reducing the
                    // sample to 8 bits gives the value back.
                    row[2 * i] = static_cast<unsigned char>(v);
                    row[2 * i + 1] = static_cast<unsigned char>(v);
                } else {
                    row[i] = static_cast<unsigned char>(v);
                }
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes makeJpeg(int width, int height, int components, const Bytes& samples) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the compressor is created, because creating it
    // can already report errors. The standard one ends the program on an error.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one itself and leaves it to the caller, hence the
    // free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first, and the quality is
    // changed only afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library's row type is not const, though compressing only reads the samples. Writing
        // the row advances next_scanline, which ends the loop.
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data()) +
                       static_cast<size_t>(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and size are final only once compression has finished, so the copy comes after
    // that call.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

GifBuilder::GifBuilder(int width, int height, const Bytes& globalColours, bool version89) {
    const char* signature = version89 ? "GIF89a" : "GIF87a";
    m_bytes.assign(signature, signature + 6);
    put16(m_bytes, width);
    put16(m_bytes, height);
    int bits = 0;
    // Finds the power of two that holds the table: 48 bytes are 16 colours, so bits is 4 and the
    // packed byte 0x83. Nothing is padded, so a table must have 2, 4, 8 and so on up to 256
    // colours.
    while ((3 << bits) < static_cast<int>(globalColours.size()))
        ++bits;
    m_bytes.push_back(globalColours.empty() ? 0 : static_cast<unsigned char>(0x80 | (bits - 1)));
    m_bytes.push_back(0); // background
    m_bytes.push_back(0); // aspect
    m_bytes.insert(m_bytes.end(), globalColours.begin(), globalColours.end());
}

void GifBuilder::subBlocks(const Bytes& data) {
    // A block's length is a single byte, so 300 bytes become blocks of 255 and 45. Empty data
    // gives just the terminator.
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        m_bytes.push_back(static_cast<unsigned char>(n));
        m_bytes.insert(m_bytes.end(), data.begin() + i, data.begin() + i + n);
    }
    m_bytes.push_back(0);
}

// Applies to the frame that follows it, so it is called before frame(). A negative index leaves
// the transparency flag off.
GifBuilder& GifBuilder::graphicControl(int transparentIndex, int delay) {
    Bytes data = {static_cast<unsigned char>(transparentIndex >= 0 ? 1 : 0),
                  static_cast<unsigned char>(delay & 0xFF), static_cast<unsigned char>(delay >> 8),
                  static_cast<unsigned char>(transparentIndex >= 0 ? transparentIndex : 0)};
    m_bytes.push_back(0x21);
    m_bytes.push_back(0xF9);
    subBlocks(data);
    return *this;
}

GifBuilder& GifBuilder::loopExtension(int loops) {
    m_bytes.push_back(0x21);
    m_bytes.push_back(0xFF);
    const char* id = "NETSCAPE2.0";
    // The identifier is written by hand because subBlocks would put a terminator after it, cutting
    // it off from the loop count.
    m_bytes.push_back(11);
    m_bytes.insert(m_bytes.end(), id, id + 11);
    Bytes data = {1, static_cast<unsigned char>(loops & 0xFF),
                  static_cast<unsigned char>(loops >> 8)};
    m_bytes.push_back(3);
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    m_bytes.push_back(0);
    return *this;
}

GifBuilder& GifBuilder::comment(const std::string& text) {
    m_bytes.push_back(0x21);
    m_bytes.push_back(0xFE);
    subBlocks(Bytes(text.begin(), text.end()));
    return *this;
}

// Indexes must be below 16, since they are written directly as codes and 16 and 17 are the clear
// and end codes.
GifBuilder& GifBuilder::frame(int left, int top, int width, int height, const Bytes& indexes,
                              bool interlaced, const Bytes& localColours) {
    m_bytes.push_back(0x2C);
    put16(m_bytes, left);
    put16(m_bytes, top);
    put16(m_bytes, width);
    put16(m_bytes, height);
    int packed = interlaced ? 0x40 : 0;
    if (!localColours.empty()) {
        int bits = 0;
        while ((3 << bits) < static_cast<int>(localColours.size()))
            ++bits;
        packed |= 0x80 | (bits - 1);
    }
    m_bytes.push_back(static_cast<unsigned char>(packed));
    m_bytes.insert(m_bytes.end(), localColours.begin(), localColours.end());
    // Literal codes only, 5 bits each, with a clear code before every 14 so the code size stays.
    const int minimum = 4, clear = 16, end = 17, size = 5;
    m_bytes.push_back(minimum);
    Bytes data;
    uint32_t bits = 0;
    int held = 0;
    // Packs codes from the lowest bit up. Clear (16) and then index 3 give 16 + 3 * 32 = 0x70 as
    // the first byte, with two bits held over for the next.
    auto emit = [&](int code) {
        bits |= static_cast<uint32_t>(code) << held;
        held += size;
        while (held >= 8) {
            data.push_back(static_cast<unsigned char>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    for (size_t i = 0; i < indexes.size(); ++i) {
        // True at 0 as well, so the data opens with a clear code. After 14 literals a decoder has
        // added 13 entries, 18 to 30, which still fit in 5 bits.
        if (i % 14 == 0)
            emit(clear);
        emit(indexes[i]);
    }
    emit(end);
    // Writes the last partial byte; its unused high bits are zero.
    if (held > 0)
        data.push_back(static_cast<unsigned char>(bits & 0xFF));
    subBlocks(data);
    return *this;
}

// Takes the codes as they are, so a test can write streams that frame() never makes, or none at
// all. The frame sits at the top left corner and has no local colour table.
GifBuilder& GifBuilder::rawFrame(int width, int height, int minimumCodeSize, const Bytes& codes) {
    m_bytes.push_back(0x2C);
    put16(m_bytes, 0);
    put16(m_bytes, 0);
    put16(m_bytes, width);
    put16(m_bytes, height);
    m_bytes.push_back(0);
    m_bytes.push_back(static_cast<unsigned char>(minimumCodeSize));
    subBlocks(codes);
    return *this;
}

// Ends the file, so it is called last; leaving it out gives a file without an end mark.
GifBuilder& GifBuilder::trailer() {
    m_bytes.push_back(0x3B);
    return *this;
}

} // namespace fixtures
