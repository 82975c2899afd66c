// GIF87a and GIF89a, first frame only: the extensions in front of it are read and checked
// against the data, the frame is clipped to the logical screen, and LZW errors end the frame
// early but keep the rows decoded so far.
#include "window/GifDecoder.h"

#include "window/ImageBase.h"
#include "window/ImageDecoding.h"

#include "platform/kernel/kernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace window {

namespace {
// Turns the bytes of a GIF into a 32-bit pixel array. decode reads the header and walks the marked
// blocks: extensions leave the delay, loop flag and transparent index in members, and the first
// image goes to readFrame, which has decodeCodes unpack the indexes and then copies them to the
// screen. Indexes become colours at the end, once the tables and transparency are known. Reads
// share m_position, so the calls have to follow the order of the file.
constexpr int kMaxCodes = 4096;
} // namespace

// Keeps the pointer without copying, so the data has to outlive the decoder. A negative length
// counts as empty input. The position is not rewound, so one object serves one decode.
GifDecoder::GifDecoder(const unsigned char* data, int length)
    : m_data(data), m_length(length > 0 ? length : 0) {}

int GifDecoder::nextByte() {
    return m_position < m_length ? m_data[m_position++] : -1;
}

// All or nothing: if fewer than count bytes are left, nothing is copied and the position stays.
// Comparing with the remainder avoids an overflow in m_position + count.
bool GifDecoder::readBytes(unsigned char* target, int count) {
    if (count > m_length - m_position)
        return false;
    std::memcpy(target, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
    return true;
}

// bits runs from 1 to 8, so at most 256 * 3 = 768 bytes are read, exactly the size of m_colours. A
// frame's own table overwrites the start of the global one.
bool GifDecoder::readColourTable(int bits) {
    return readBytes(&m_colours[0][0], (1 << bits) * 3);
}

int GifDecoder::fail(const char* why) {
    OutputDebugStringA((std::string("GIF: ") + why + "\n").c_str());
    return 0;
}

// Walks the sub-blocks up to the zero length that ends them, so unknown extensions are skipped by
// the same loop.
void GifDecoder::readExtension() {
    int label = nextByte();
    unsigned char block[256];
    for (int size = nextByte(); size > 0; size = nextByte()) {
        if (!readBytes(block, size))
            return; // the data ends inside the block: the loop after us sees the end too
        if (size == 11 && std::memcmp(block, "NETSCAPE2.0", 11) == 0)
            m_loop = true;
        // The graphic control block holds flags, a delay with the low byte first, and the
        // transparent index, which counts only if the lowest flag bit is set.
        if (label == 0xF9 && size >= 4) {
            m_delay = block[1] | (block[2] << 8);
            if (block[0] & 1)
                m_transparent = block[3];
        }
    }
}

// Leaves early on a bad code, but keeps what it has written. The pixels not reached stay at index
// 0, because the caller filled the block with zeros.
void GifDecoder::decodeCodes(std::vector<unsigned char>& block, int width, int height) {
    const size_t wanted = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t produced = 0;
    int minimum = nextByte();
    if (minimum < 1 || minimum > 11)
        return; // no valid code size: nothing to decode
    const int clear = 1 << minimum, end = clear + 1;
    // Codes start one bit wider than the pixels, to make room for the clear and end codes. With
    // minimum 8, clear is 256, end is 257, the first free entry is 258 and codes have 9 bits.
    int codeSize = minimum + 1, mask = (1 << codeSize) - 1, next = clear + 2, previous = -1;
    for (int i = 0; i < clear; ++i) {
        m_prefix[i] = 0;
        m_suffix[i] = static_cast<unsigned char>(i);
    }
    uint32_t bits = 0;
    int held = 0;
    bool done = false;
    unsigned char data[256];
    for (int size = nextByte(); size > 0 && !done; size = nextByte()) {
        // A block cut short by the end of the data still gives the codes it holds.
        size = std::min(size, m_length - m_position);
        readBytes(data, size);
        for (int i = 0; i < size && !done; ++i) {
            // Codes are packed from the lowest bit up and may span bytes and sub-blocks. Fewer
            // than 12 bits are left over before each byte, so 32 bits are enough.
            bits |= static_cast<uint32_t>(data[i]) << held;
            held += 8;
            while (held >= codeSize && !done) {
                int code = static_cast<int>(bits & static_cast<uint32_t>(mask));
                bits >>= codeSize;
                held -= codeSize;
                if (code == end) {
                    done = true;
                    break;
                }
                if (code == clear) {
                    codeSize = minimum + 1;
                    mask = (1 << codeSize) - 1;
                    next = clear + 2;
                    previous = -1;
                    continue;
                }
                // The first code after a clear has to be a plain pixel, and it adds no dictionary
                // entry because there is no earlier string to extend.
                if (previous == -1) {
                    if (code >= clear) {
                        done = true; // a string code before any string exists
                        break;
                    }
                    if (produced < wanted)
                        block[produced++] = m_suffix[code];
                    m_first = static_cast<unsigned char>(code);
                    previous = code;
                    continue;
                }
                if (code > next) {
                    done = true;
                    break;
                }
                int c = code;
                m_stackTop = 0;
                // The code may name the entry that is about to be made: the previous string plus
                // its own first character. After clear and 65, code 258 pushes 65, follows the
                // previous code 65 and yields 65, 65.
                if (code == next) {
                    m_stack[m_stackTop++] = m_first;
                    c = previous;
                }
                // Follows the prefixes from the last character to the first, hence the stack to
                // reverse them. The limit leaves room for the one push after the loop, which is
                // why m_stack has 4097 places.
                while (c > clear && m_stackTop < kMaxCodes) {
                    m_stack[m_stackTop++] = m_suffix[c];
                    c = m_prefix[c];
                }
                m_first = m_suffix[c];
                m_stack[m_stackTop++] = m_first;
                if (next < kMaxCodes) {
                    m_prefix[next] = static_cast<uint16_t>(previous);
                    m_suffix[next] = m_first;
                    ++next;
                    // Codes widen when the next free entry no longer fits: at 512 the size goes
                    // from 9 to 10 bits and the mask from 511 to 1023. At 4096 the dictionary is
                    // full, and codes stay at 12 bits until a clear.
                    if ((next & mask) == 0 && next < kMaxCodes) {
                        ++codeSize;
                        mask += next;
                    }
                }
                previous = code;
                while (m_stackTop > 0) {
                    unsigned char value = m_stack[--m_stackTop];
                    if (produced < wanted)
                        block[produced++] = value;
                }
            }
        }
        if (produced >= wanted)
            break;
    }
}

// False means that the descriptor or colour table is unusable. Damaged pixel data still gives
// true, with the rows decoded so far.
bool GifDecoder::readFrame(std::vector<unsigned char>& screen, int stride) {
    unsigned char descriptor[9];
    if (!readBytes(descriptor, 9))
        return false;
    int left = descriptor[0] | (descriptor[1] << 8), top = descriptor[2] | (descriptor[3] << 8);
    int width = descriptor[4] | (descriptor[5] << 8), height = descriptor[6] | (descriptor[7] << 8);
    int packed = descriptor[8];
    m_interlaced = (packed & 0x40) != 0;
    if (packed & 0x80) {
        if (!readColourTable((packed & 7) + 1))
            return false;
    } else if (!m_globalTable) {
        return false;
    }
    // A frame larger than the screen cannot show more than the screen: decode only as much.
    if (width > kMaxImageSide || height > kMaxImageSide)
        return false;
    std::vector<unsigned char> block(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    decodeCodes(block, width, height);
    // Frame rows in decoding order; interlaced frames come in four passes.
    static const int kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    int sourceRow = 0;
    for (int pass = 0; pass < (m_interlaced ? 4 : 1); ++pass) {
        int firstRow = m_interlaced ? kPasses[pass][0] : 0,
            step = m_interlaced ? kPasses[pass][1] : 1;
        // sourceRow advances in the loop header, so rows skipped by the clipping below still use
        // up their source row. In an interlaced frame 10 rows high, source rows 0, 1, 2, 3 land on
        // rows 0, 8, 4, 2.
        for (int row = firstRow; row < height; row += step, ++sourceRow) {
            int y = top + row;
            if (y >= m_screenHeight)
                continue;
            int count = std::min(width, m_screenWidth - left);
            if (count <= 0)
                continue;
            std::memcpy(&screen[static_cast<size_t>(y) * stride + left],
                        &block[static_cast<size_t>(sourceRow) * width], static_cast<size_t>(count));
        }
    }
    return true;
}

// Returns 1 on success and 0 on failure, with *pixels null until the very end.
int GifDecoder::decode(int* width, int* height, uint32_t** pixels, bool* hasAlpha) {
    *pixels = nullptr;
    *hasAlpha = false;
    unsigned char header[13];
    if (!readBytes(header, 13) || std::memcmp(header, "GIF", 3) != 0 ||
        (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0))
        return fail("not a GIF file");
    m_screenWidth = header[6] | (header[7] << 8);
    m_screenHeight = header[8] | (header[9] << 8);
    m_background = header[11];
    m_transparent = -1;
    if (header[10] & 0x80) {
        m_globalTable = true;
        m_tableBits = (header[10] & 7) + 1;
        if (!readColourTable(m_tableBits))
            return fail("the colour table ends early");
    }
    // With loading switched off, just the size is reported: the result is 1 but *pixels stays
    // null, so callers have to test both.
    if (!ImageBase::loadingAllowed()) {
        *width = m_screenWidth;
        *height = m_screenHeight;
        return 1;
    }
    if (m_screenWidth == 0 || m_screenHeight == 0 || m_screenWidth > kMaxImageSide ||
        m_screenHeight > kMaxImageSide)
        return fail("the logical screen has no pixels or is too large");
    // Rows are rounded up to a multiple of 4 bytes, so a width of 10 gives a stride of 12. Pixels
    // the frame does not cover keep index 0 and take that entry's colour.
    const int stride = (m_screenWidth + 3) & ~3;
    std::vector<unsigned char> screen(static_cast<size_t>(stride) * m_screenHeight, 0);
    uint32_t palette[256] = {};
    m_delay = 1;
    bool framed = false;
    for (int marker = nextByte(); marker >= 0 && !framed; marker = nextByte()) {
        if (marker == 0x21) {
            readExtension();
        } else if (marker == 0x00) {
            continue;
        } else if (marker == 0x2C) {
            if (!readFrame(screen, stride))
                return fail(
                    "the image has no colour table, is too large or its descriptor ends early");
            framed = true;
        } else {
            break; // the trailer, or something that is not GIF
        }
    }
    if (!framed)
        return fail("no image in the file");
    // Built after the frame has been read, since its own colour table may have replaced the global
    // one.
    for (int i = 0; i < 256; ++i)
        palette[i] =
            0xFF000000u | (m_colours[i][0] << 16) | (m_colours[i][1] << 8) | m_colours[i][2];
    // Clears the colour as well as the alpha, so transparent pixels are plain zeros.
    if (m_transparent >= 0)
        palette[m_transparent] = 0;
    uint32_t* out = allocatePixels(m_screenWidth, m_screenHeight);
    if (!out)
        return fail("out of memory");
    for (int y = 0; y < m_screenHeight; ++y)
        for (int x = 0; x < m_screenWidth; ++x)
            out[static_cast<size_t>(y) * m_screenWidth + x] =
                palette[screen[static_cast<size_t>(y) * stride + x]];
    *hasAlpha = m_transparent != -1;
    *width = m_screenWidth;
    *height = m_screenHeight;
    *pixels = out;
    return 1;
}

int decodeGIF(const unsigned char* data, int length, int* width, int* height, uint32_t** pixels,
              bool* hasAlpha) {
    // The decoder's tables are large; each decode has its own on the heap.
    auto decoder = std::make_unique<GifDecoder>(data, length);
    return decoder->decode(width, height, pixels, hasAlpha);
}

} // namespace window
