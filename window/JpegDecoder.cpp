// JPEG decoding through libjpeg (API 62) with our own memory source manager. Library errors print
// their message as one diagnostic line and jump back into decodeJPEG; data that ends early gets a
// fake end-of-image marker and a warning, so the picture ends gracefully.
#include "window/ImageBase.h"
#include "window/ImageDecoding.h"

#include "platform/kernel/kernel.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>
#include <string>

namespace window {

namespace {

// The memory source: the library's public fields first, then where the data is and how much of
// it has been handed out.
struct MemorySource {
    jpeg_source_mgr pub;
    const JOCTET* data;
    size_t position;
    size_t size;
    JOCTET* buffer; // work buffer from the library's pool, not used for data
    boolean startOfFile;
};

const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

// The library's error manager followed by where an error jumps to.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void init_memory_source(j_decompress_ptr cinfo) {
    reinterpret_cast<MemorySource*>(cinfo->src)->startOfFile = TRUE;
}

boolean fill_memory_input_buffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    size_t remaining = src->size - src->position;
    if (remaining > 0) {
        size_t count = remaining < 4096 ? remaining : 4096;
        src->pub.next_input_byte = src->data + src->position;
        src->pub.bytes_in_buffer = count;
        src->position += count;
    } else {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = kFakeEndOfImage;
        src->pub.bytes_in_buffer = 2;
    }
    src->startOfFile = FALSE;
    return TRUE;
}

void skip_memory_input_data(j_decompress_ptr cinfo, long count) {
    if (count <= 0)
        return;
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        fill_memory_input_buffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void term_memory_source(j_decompress_ptr) {}

// Library messages go to the debug output, one line each, marked as coming from the JPEG decoder.
void outputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    OutputDebugStringA((std::string("JPEG: ") + text + "\n").c_str());
}

} // namespace

// Installs the memory source on a decompressor; the data is read in place, never copied.
void jpeg_memory_src(j_decompress_ptr cinfo, const unsigned char* data, size_t length) {
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
        auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, 4096));
    }
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    src->pub.init_source = init_memory_source;
    src->pub.fill_input_buffer = fill_memory_input_buffer;
    src->pub.skip_input_data = skip_memory_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_memory_source;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->data = data;
    src->position = 0;
    src->size = length;
}

// error_exit of the decoder: says what went wrong, then returns control to decodeJPEG.
void jpegErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

bool decodeJPEG(const unsigned char* data, int length, uint32_t** pixels, int* width, int* height) {
    *pixels = nullptr;
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.output_message = outputMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_memory_src(&cinfo, data, length > 0 ? static_cast<size_t>(length) : 0);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxImageSide)) {
        OutputDebugStringA("JPEG: image too large\n");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (!ImageBase::loadingAllowed()) {
        jpeg_calc_output_dimensions(&cinfo);
        *width = static_cast<int>(cinfo.output_width);
        *height = static_cast<int>(cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    // Grey stays grey; every other layout the library can convert comes out as R, G, B.
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    int components = cinfo.output_components;
    uint32_t* out = allocatePixels(w, h);
    if (!out || (components != 1 && components != 3)) {
        std::free(out);
        OutputDebugStringA("JPEG: image too large or of an unknown layout\n");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Rows an error leaves undecoded stay opaque black.
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
        out[i] = 0xFF000000u;
    *pixels = out; // the caller has the rows decoded so far even when an error stops us
    *width = w;
    *height = h;
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(w * components), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, row, 1);
        uint32_t* target = out + static_cast<size_t>(cinfo.output_scanline - 1) * w;
        const JSAMPLE* p = row[0];
        if (components == 1) {
            for (int x = 0; x < w; ++x)
                target[x] = 0xFF000000u | p[x] * 0x010101u;
        } else {
            for (int x = 0; x < w; ++x, p += 3)
                target[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace window
