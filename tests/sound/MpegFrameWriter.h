// Builds layer III frames bit by bit for the decoder tests: the side information and main data
// of streams the encoder never makes (intensity stereo, mixed blocks, damaged fields).
#pragma once

#include <cstdint>
#include <vector>

namespace mpegtest {

class BitWriter {
public:
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            putBit((value >> i) & 1);
        }
    }
    void putBit(int bit) {
        if (m_bits % 8 == 0) {
            m_bytes.push_back(0);
        }
        if (bit) {
            m_bytes.back() |= uint8_t(0x80 >> (m_bits % 8));
        }
        ++m_bits;
    }
    // Pairs of values -1, 0 or 1 with Huffman table 1, each followed by its sign bits.
    void putPairTable1(int x, int y) {
        static const uint32_t kCodes[2][2] = {{1, 1}, {1, 0}};
        static const int kLengths[2][2] = {{1, 3}, {2, 3}};
        int ax = x != 0, ay = y != 0;
        put(kCodes[ax][ay], kLengths[ax][ay]);
        if (ax) {
            putBit(x < 0);
        }
        if (ay) {
            putBit(y < 0);
        }
    }
    int bits() const { return m_bits; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int m_bits = 0;
};

// Side information of one granule and channel as the frame writer lays it out.
struct GranuleFields {
    int part2_3_length = 0;
    int big_values = 0;
    int global_gain = 210;
    int scalefac_compress = 0;
    int window_switching = 0;
    int block_type = 0;
    int mixed_block = 0;
    int table_select[3] = {1, 1, 1};
    int subblock_gain[3] = {0, 0, 0};
    int region0_count = 15;
    int region1_count = 7;
    int preflag = 0;
    int scalefac_scale = 0;
    int count1table_select = 1;
};

// Frame header plus side information; main data is appended by the caller.
inline void putSideInfo(BitWriter& w, bool lsf, int channels, int mainDataBegin,
                        const GranuleFields (&g)[2][2]) {
    int granules = lsf ? 1 : 2;
    if (lsf) {
        w.put(mainDataBegin, 8);
        w.put(0, channels == 1 ? 1 : 2);
    } else {
        w.put(mainDataBegin, 9);
        w.put(0, channels == 1 ? 5 : 3);
        w.put(0, 4 * channels);
    }
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            const GranuleFields& f = g[gr][ch];
            w.put(f.part2_3_length, 12);
            w.put(f.big_values, 9);
            w.put(f.global_gain, 8);
            w.put(f.scalefac_compress, lsf ? 9 : 4);
            w.put(f.window_switching, 1);
            if (f.window_switching) {
                w.put(f.block_type, 2);
                w.put(f.mixed_block, 1);
                w.put(f.table_select[0], 5);
                w.put(f.table_select[1], 5);
                for (int k = 0; k < 3; ++k) {
                    w.put(f.subblock_gain[k], 3);
                }
            } else {
                for (int k = 0; k < 3; ++k) {
                    w.put(f.table_select[k], 5);
                }
                w.put(f.region0_count, 4);
                w.put(f.region1_count, 3);
            }
            if (!lsf) {
                w.put(f.preflag, 1);
            }
            w.put(f.scalefac_scale, 1);
            w.put(f.count1table_select, 1);
        }
    }
}

} // namespace mpegtest
