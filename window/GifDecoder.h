// The GIF decoder's state for one decode: header and tables, the LZW dictionary and the input.
// Every decode has a record of its own, so decodes on two threads cannot disturb each other.
#pragma once

#include <cstdint>
#include <vector>

namespace window {

class GifDecoder {
public:
    GifDecoder(const unsigned char* data, int length);

    // Decodes the first frame into out-parameters as decodeGIF does; 1 on success.
    int decode(int* width, int* height, uint32_t** pixels, bool* hasAlpha);

    int delay() const { return m_delay; }
    bool loops() const { return m_loop; }

private:
    int nextByte(); // -1 at the end
    bool readBytes(unsigned char* target, int count);
    bool readColourTable(int bits);
    void readExtension();
    // Decodes the frame's LZW data into a block of width x height indexes.
    void decodeCodes(std::vector<unsigned char>& block, int width, int height);
    bool readFrame(std::vector<unsigned char>& screen, int stride);
    int fail(const char* why);

    const unsigned char* m_data;
    int m_length;
    int m_position = 0;

    unsigned char m_colours[256][3] = {};
    uint16_t m_prefix[4096] = {};
    unsigned char m_suffix[4096] = {};
    unsigned char m_stack[4097] = {};
    int m_stackTop = 0;
    unsigned char m_first = 0; // first character of the last decoded string

    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_background = 0;
    int m_transparent = -1;
    bool m_globalTable = false;
    int m_tableBits = 0;
    int m_delay = 1;
    bool m_loop = false;
    bool m_interlaced = false;
};

} // namespace window
