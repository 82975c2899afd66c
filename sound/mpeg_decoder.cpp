// The engine's MPEG audio layer III decoder: header, side information, bit reservoir, scalefactors,
// Huffman decoding, requantisation, stereo processing, hybrid filter bank and polyphase synthesis.
#include "sound/mpeg_decoder.h"

#include "sound/mpeg_hybrid.h"
#include "sound/mpeg_synthesis.h"
#include "sound/mpeg_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Turns one layer III frame at a time into 16-bit PCM. sndMpegInitTables has to run first, since
// every later step reads its gain, power, intensity and Huffman tables. For each frame the decoder
// parses the header if none is pending, reads the side information and joins the main data to
// bytes kept from earlier frames. Each granule then goes through scalefactors, Huffman values,
// requantisation and joint stereo before the hybrid and synthesis filters write samples. The kept
// bytes and the filter memories live in sndMpegDecoder, so frames must arrive in stream order,
// with sndMpegResetDecoder called at a jump.
const int sndMpegBitrates[2][16] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
// Three groups of three: MPEG-1, MPEG-2 and MPEG-2.5. The header's two frequency bits pick within
// a group, so bits 1 in MPEG-2.5 give index 6 + 1 = 7, which is 12000 Hz.
const int sndMpegSampleRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

namespace {

constexpr double kPi = 3.14159265358979323846;
// A frame can point back at most 511 bytes (a 9-bit field), so 512 bytes of history are enough for
// any valid reference.
constexpr int kReservoirRoom = 512;
// Zero bytes after the main data, so that 8-byte bit peeks, even those a little past a granule's
// end, never leave the buffer. The largest frame (1441 bytes) leaves room to spare.
constexpr int kPadding = 32;
// What one buffer can still hold after the history and the padding; sndMpegDecodeFrame checks
// against it before it copies.
constexpr int kMaxMainData = int(sizeof(sndMpegDecoder::bitstream[0])) - kReservoirRoom - kPadding;

// Holds 2^(-(i + 210) / 4) at index i + 256, for i from -256 to 121. Larger i means quieter: i =
// -210 gives exactly 1.
float gGainPow[378];
// |q|^(4/3) with the sign of q, for q from -8206 to 8206 (15 plus 13 extension bits) at
// q + kLargestValue.
constexpr int kLargestValue = 15 + 8191;
float gPow43[2 * kLargestValue + 1];
float gIsRatio[7][2]; // MPEG-1 intensity factors, left and right
// Intensity factors of the low sampling rates, by intensity scale, position, and left or right.
float gLsfIs[2][32][2];

// Huffman lookup: entries either leaves (x, y and the bits this level consumes) or links to a
// subtable (bit 31, width in bits 24-28, offset in bits 0-23).
std::vector<uint32_t> gHuffman;
// Start index and index width of each table in gHuffman. Indices are kept rather than pointers
// because the vector may move as it grows.
int gHuffmanRoot[16];
int gHuffmanRootBits[16];
int gQuadRoot;
int gQuadRootBits;
bool gTablesReady = false;

// One code word while the tables are built: the bits are right-aligned in code, and value is (x <<
// 4) | y for pairs or four flag bits for quadruples.
struct Code {
    uint32_t code;
    int length;
    int value;
};

// Builds one lookup level for codes that share their first prefixLength bits, and returns its
// offset in gHuffman. Codes that end within this level fill leaves; longer ones are grouped by
// their next bits and handed to a recursive call. Entries that no code reaches stay 0, which
// decodes as value 0 and takes no bits.
int buildLevel(const std::vector<Code>& codes, int prefixLength, int bits) {
    int offset = static_cast<int>(gHuffman.size());
    gHuffman.resize(gHuffman.size() + (size_t(1) << bits), 0);
    std::vector<std::vector<Code>> groups(size_t(1) << bits);
    for (const Code& c : codes) {
        int rest = c.length - prefixLength;
        // Drops the prefix that the levels above have already matched.
        uint32_t tail = c.code & ((1u << rest) - 1);
        if (rest <= bits) {
            // A short code owns every entry that begins with it, whatever bits follow. With 8
            // index bits, the 3-bit code 101 fills entries 160 to 191.
            uint32_t first = tail << (bits - rest);
            for (uint32_t k = 0; k < (1u << (bits - rest)); ++k) {
                gHuffman[offset + first + k] = uint32_t(c.value) | (uint32_t(rest) << 8);
            }
        } else {
            groups[tail >> (rest - bits)].push_back(c);
        }
    }
    for (size_t key = 0; key < groups.size(); ++key) {
        if (groups[key].empty()) {
            continue;
        }
        int deepest = 0;
        for (const Code& c : groups[key]) {
            deepest = std::max(deepest, c.length - prefixLength - bits);
        }
        // Caps a subtable at 256 entries; codes that are longer still get a further level, so a
        // 19-bit code takes steps of at most 8, 8 and 3 bits.
        int subBits = std::min(deepest, 8);
        // The recursive call grows gHuffman and may move its storage, so the link is written by
        // index afterwards and no reference is held across the call.
        int sub = buildLevel(groups[key], prefixLength + bits, subBits);
        gHuffman[offset + key] = 0x80000000u | (uint32_t(subBits) << 24) | uint32_t(sub);
    }
    return offset;
}

// Small code sets get a root no wider than their longest code; the chosen width must be kept, as
// decodeHuffman needs it to index the root.
int buildTable(const std::vector<Code>& codes, int* rootBits) {
    int longest = 0;
    for (const Code& c : codes) {
        longest = std::max(longest, c.length);
    }
    *rootBits = std::min(longest, 8);
    return buildLevel(codes, 0, *rootBits);
}

// Reads the big-endian bit stream; callers keep at least 8 readable bytes past any position used.
struct BitReader {
    const uint8_t* data;
    // Position in bits, not bytes, counted from data.
    int pos;

    // The next 57 bits at least, from the top.
    uint64_t peek64() const {
        uint64_t v;
        // Copied because the byte address may be unaligned; the swap that follows puts the first
        // stream byte in the top bits.
        std::memcpy(&v, data + (pos >> 3), sizeof v);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        v = __builtin_bswap64(v);
#endif
        // Drops the bits of the first byte that are already consumed; up to 7 go, which is why
        // only 57 are sure to be valid.
        return v << (pos & 7);
    }
    uint32_t read(int n) {
        // Zero-length fields do occur, such as scalefactors with a length of 0, and a shift by 64
        // would be undefined.
        if (n == 0) {
            return 0;
        }
        uint32_t v = uint32_t(peek64() >> (64 - n));
        pos += n;
        return v;
    }
};

// One Huffman code from the top of bits: its value, with the bits it takes added to used.
inline int decodeHuffman(uint64_t bits, int root, int rootBits, int* used) {
    int width = rootBits;
    int taken = 0;
    uint32_t e = gHuffman[root + uint32_t(bits >> (64 - width))];
    // Each link means that all bits of this level were used. The leaf adds only its own share: a
    // 10-bit code under an 8-bit root counts 8 here and 2 from the leaf.
    while (e & 0x80000000u) {
        taken += width;
        width = (e >> 24) & 31;
        e = gHuffman[(e & 0xFFFFFF) + uint32_t((bits << taken) >> (64 - width))];
    }
    *used += taken + int((e >> 8) & 31);
    return int(e & 0xFF);
}

// A sign bit follows each value that is not zero. Without branches: in noise-like signals zero
// and non-zero values follow each other unpredictably.
inline int applySign(int value, uint64_t* bits, int* used) {
    int present = value != 0;
    int negative = int(*bits >> 63) & present;
    *bits <<= present;
    *used += present;
    // Negates without a branch: for 5 with the sign bit set, 5 ^ -1 is -6, and adding 1 gives -5.
    // With negative at 0 the value passes unchanged.
    return (value ^ -negative) + negative;
}

// Clamps to the range of gGainPow, so no mix of gain and scalefactors can index outside it.
float gainAt(int i) {
    return gGainPow[std::min(std::max(i, -256), 121) + 256];
}

// Also clears frameSize, so the next sndMpegDecodeFrame call parses a header from its own bytes.
bool failFrame(sndMpegDecoder* d, int* outputBytes) {
    // A frame that cannot be read leaves no reservoir behind: later frames then give silence
    // instead of decoding from misplaced bits.
    d->frameSize = 0;
    d->reservoirBytes = 0;
    d->mainDataBytes = 0;
    if (outputBytes) {
        *outputBytes = 0;
    }
    return false;
}

// Reads the fields in bitstream order, so no read may be moved or skipped. Returns false for
// values that later stages could not handle; d->granule may be partly overwritten by then.
bool readSideInfo(sndMpegDecoder* d, BitReader& br, int* mainDataBegin) {
    int granules = d->lsf ? 1 : 2;
    if (d->lsf) {
        *mainDataBegin = br.read(8);
        // Private bits, read only to move past them; their count depends on the channel count.
        br.read(d->channels == 1 ? 1 : 2);
    } else {
        *mainDataBegin = br.read(9);
        br.read(d->channels == 1 ? 5 : 3);
        for (int ch = 0; ch < d->channels; ++ch) {
            for (int band = 0; band < 4; ++band) {
                // Set when the second granule reuses the first granule's scalefactors for this
                // group of bands.
                d->scfsi[ch][band] = br.read(1);
            }
        }
    }
    const int16_t* longBands = sndMpegLongBands[d->samplingIndex];
    const int16_t* shortBands = sndMpegShortBands[d->samplingIndex];
    for (int gr = 0; gr < granules; ++gr) {
        for (int ch = 0; ch < d->channels; ++ch) {
            sndMpegGranule& g = d->granule[gr][ch];
            g.part2_3_length = br.read(12);
            g.big_values = br.read(9);
            // big_values counts pairs, so 288 covers all 576 lines. A larger count would write
            // past the values array in readSpectrum.
            if (g.big_values > 288) {
                return false;
            }
            g.global_gain = br.read(8);
            g.scalefac_compress = br.read(d->lsf ? 9 : 4);
            g.window_switching = br.read(1);
            if (g.window_switching) {
                g.block_type = br.read(2);
                g.mixed_block = br.read(1);
                g.table_select[0] = br.read(5);
                g.table_select[1] = br.read(5);
                // Only two regions exist here: region2_start at 576 leaves the third one empty, so
                // its table is never used for decoding.
                g.table_select[2] = 0;
                for (int w = 0; w < 3; ++w) {
                    g.subblock_gain[w] = br.read(3);
                }
                // Window switching with the normal block type is a reserved combination.
                if (g.block_type == 0) {
                    return false;
                }
                // The first region ends at the eighth long band or the third short band.
                g.region1_start = g.block_type == 2 ? shortBands[3] * 3 : longBands[8];
                g.region2_start = 576;
            } else {
                g.block_type = 0;
                g.mixed_block = 0;
                for (int r = 0; r < 3; ++r) {
                    g.table_select[r] = br.read(5);
                }
                g.subblock_gain[0] = g.subblock_gain[1] = g.subblock_gain[2] = 0;
                int region0 = br.read(4);
                int region1 = br.read(3);
                // The stored counts are one less than the number of bands. Together they can reach
                // 15 + 7 + 2 = 24, past the last band border at index 22, hence the clamp.
                g.region1_start = longBands[std::min(region0 + 1, 22)];
                g.region2_start = longBands[std::min(region0 + region1 + 2, 22)];
            }
            // The low sampling rates have no such bit; readScalefactorsLsf derives the flag from
            // scalefac_compress.
            g.preflag = d->lsf ? 0 : br.read(1);
            g.scalefac_scale = br.read(1);
            g.count1table_select = br.read(1);
        }
    }
    return true;
}

// One index selects two bit lengths, slen1 for the lower bands and slen2 for the upper ones.
// Granule 0 must be read before granule 1, which may copy from it.
void readScalefactorsMpeg1(sndMpegDecoder* d, BitReader& br, int gr, int ch) {
    const sndMpegGranule& g = d->granule[gr][ch];
    sndMpegScalefactors& sf = d->scalefactors[gr][ch];
    int slen1 = sndMpegSlen[0][g.scalefac_compress];
    int slen2 = sndMpegSlen[1][g.scalefac_compress];
    if (g.window_switching && g.block_type == 2) {
        int first = 0;
        // A mixed block starts with eight long bands, and its short bands then begin at the
        // fourth, index 3.
        if (g.mixed_block) {
            for (int band = 0; band < 8; ++band) {
                sf.l[band] = br.read(slen1);
            }
            first = 3;
        }
        for (int band = first; band < 12; ++band) {
            for (int w = 0; w < 3; ++w) {
                sf.s[band][w] = br.read(band < 6 ? slen1 : slen2);
            }
        }
        // The top band has no scalefactor in the stream; zero leaves it to the global and subblock
        // gains. The same holds for long band 21 below.
        sf.s[12][0] = sf.s[12][1] = sf.s[12][2] = 0;
    } else {
        static const int kGroups[5] = {0, 6, 11, 16, 21};
        for (int group = 0; group < 4; ++group) {
            // A reused group takes no bits from the stream, so this choice also decides where the
            // next group starts.
            bool reuse = gr == 1 && d->scfsi[ch][group];
            for (int band = kGroups[group]; band < kGroups[group + 1]; ++band) {
                sf.l[band] =
                    reuse ? d->scalefactors[0][ch].l[band] : br.read(group < 2 ? slen1 : slen2);
            }
        }
        sf.l[21] = 0;
    }
    // Intensity position 7 is not intensity in MPEG-1.
    std::memset(sf.lLimit, 7, sizeof sf.lLimit);
    std::memset(sf.sLimit, 7, sizeof sf.sLimit);
}

// Splits the 9-bit scalefac_compress into four bit lengths and a row of band counts. For 123, the
// first branch for ordinary channels gives 7 / 5 = 1, 7 % 5 = 2, 11 >> 2 = 2 and 123 % 4 = 3.
void readScalefactorsLsf(sndMpegDecoder* d, BitReader& br, int ch) {
    sndMpegGranule& g = d->granule[0][ch];
    sndMpegScalefactors& sf = d->scalefactors[0][ch];
    int slen[4] = {0, 0, 0, 0};
    int table;
    int compress = g.scalefac_compress;
    // The right channel of an intensity frame carries positions instead of scalefactors. The
    // lowest bit is the intensity scale, which stereo() reads itself, so it is shifted out here.
    if (ch == 1 && (d->modeExtension & 1)) {
        compress >>= 1;
        if (compress < 180) {
            slen[0] = compress / 36;
            slen[1] = (compress % 36) / 6;
            slen[2] = compress % 6;
            table = 3;
        } else if (compress < 244) {
            compress -= 180;
            slen[0] = (compress % 64) >> 4;
            slen[1] = (compress % 16) >> 2;
            slen[2] = compress % 4;
            table = 4;
        } else {
            compress -= 244;
            slen[0] = compress / 3;
            slen[1] = compress % 3;
            table = 5;
        }
        g.preflag = 0;
    } else if (compress < 400) {
        slen[0] = (compress >> 4) / 5;
        slen[1] = (compress >> 4) % 5;
        slen[2] = (compress % 16) >> 2;
        slen[3] = compress % 4;
        table = 0;
        g.preflag = 0;
    } else if (compress < 500) {
        compress -= 400;
        slen[0] = (compress >> 2) / 5;
        slen[1] = (compress >> 2) % 5;
        slen[2] = compress % 4;
        table = 1;
        g.preflag = 0;
    } else {
        compress -= 500;
        slen[0] = compress / 3;
        slen[1] = compress % 3;
        table = 2;
        g.preflag = 1;
    }
    // Selects the band counts: 0 for long blocks, 1 for short, 2 for mixed.
    int kind = (g.window_switching && g.block_type == 2) ? (g.mixed_block ? 2 : 1) : 0;
    uint8_t values[39] = {};
    uint8_t limits[39] = {};
    int count = 0;
    for (int part = 0; part < 4; ++part) {
        for (int i = 0; i < sndMpegLsfBandCounts[table][kind][part]; ++i) {
            values[count] = static_cast<uint8_t>(br.read(slen[part]));
            // The largest value the length can hold marks a band as not intensity-coded. A 3-bit
            // field gives 7; a 0-bit field gives 0, so its value 0 counts as not coded too.
            limits[count] = static_cast<uint8_t>((1 << slen[part]) - 1);
            ++count;
        }
    }
    // Clears what the previous frame left, including the top bands, which are not read below.
    std::memset(&sf, 0, sizeof sf);
    if (kind == 0) {
        for (int band = 0; band < 21; ++band) {
            sf.l[band] = values[band];
            sf.lLimit[band] = limits[band];
        }
    } else {
        int k = 0;
        int firstShort = 0;
        if (kind == 2) {
            // Mixed blocks have six long bands here, not the eight of MPEG-1.
            for (; k < 6; ++k) {
                sf.l[k] = values[k];
                sf.lLimit[k] = limits[k];
            }
            firstShort = 3;
        }
        for (int band = firstShort; band < 12; ++band) {
            for (int w = 0; w < 3; ++w, ++k) {
                sf.s[band][w] = values[k];
                sf.sLimit[band][w] = limits[k];
            }
        }
    }
}

// Huffman decoding of one granule and channel into quantised values; false when the data runs
// past part2_3_length or uses an undefined table.
bool readSpectrum(BitReader& br, int end, sndMpegGranule& g, int* values) {
    int bigEnd = g.big_values * 2;
    // Region borders come from the band tables and may lie past the coded pairs, so each is cut to
    // bigEnd.
    int bounds[3] = {std::min(g.region1_start, bigEnd), std::min(g.region2_start, bigEnd), bigEnd};
    int i = 0;
    for (int region = 0; region < 3; ++region) {
        // A border behind the current line makes the region empty rather than moving i backwards.
        int limit = std::max(bounds[region], i);
        int table = g.table_select[region];
        // Table 0 means that the whole region is zero and takes no bits.
        if (table == 0) {
            for (; i < limit; ++i) {
                values[i] = 0;
            }
            continue;
        }
        // These selects are undefined in the standard. They must be refused before the slot is
        // chosen, because slot 4 really holds table 24.
        if (table == 4 || table == 14) {
            return false;
        }
        // Selects 16-31 share the tables kept in the unused slots 0 and 4.
        int slot = table < 16 ? table : (table < 24 ? 0 : 4);
        int root = gHuffmanRoot[slot];
        int rootBits = gHuffmanRootBits[slot];
        // Indexed by the select, not the slot: selects that share a code table differ in their
        // number of extension bits.
        int linbits = sndMpegLinbits[table];
        while (i < limit) {
            // One look at the stream serves a whole pair: a code of at most 19 bits, two
            // extensions of at most 13 and two signs.
            uint64_t bits = br.peek64();
            int used = 0;
            int pair = decodeHuffman(bits, root, rootBits, &used);
            bits <<= used;
            int x = pair >> 4;
            int y = pair & 15;
            // With extension bits, 15 is an escape and the extension is added to it, up to 15 +
            // 8191 = 8206, the end of gPow43. Without them, 15 is a plain value. The stream order
            // is x extension, x sign, y extension, y sign.
            if (x == 15 && linbits) {
                x += int(bits >> (64 - linbits));
                bits <<= linbits;
                used += linbits;
            }
            x = applySign(x, &bits, &used);
            if (y == 15 && linbits) {
                y += int(bits >> (64 - linbits));
                bits <<= linbits;
                used += linbits;
            }
            y = applySign(y, &bits, &used);
            br.pos += used;
            values[i++] = x;
            values[i++] = y;
            // Checked after every pair, so the reader passes the end by one pair at most, which
            // the padding absorbs.
            if (br.pos > end) {
                return false;
            }
        }
    }
    // Quadruples until the granule's bits are used up; one that overruns them is dropped, and the
    // spectrum never grows past 576 lines.
    while (i + 4 <= 576 && br.pos < end) {
        uint64_t bits = br.peek64();
        int used = 0;
        int quad;
        if (g.count1table_select) {
            // The second quadruple table is a fixed 4-bit code with inverted bits: 1101 gives 15 -
            // 13 = 2, so only the third value is non-zero.
            quad = int(15 - (bits >> 60));
            used = 4;
        } else {
            quad = decodeHuffman(bits, gQuadRoot, gQuadRootBits, &used);
        }
        bits <<= used;
        int q[4];
        for (int k = 0; k < 4; ++k) {
            q[k] = applySign((quad >> (3 - k)) & 1, &bits, &used);
        }
        // Neither the position nor the values have changed yet, so leaving the loop discards the
        // quadruple completely.
        if (br.pos + used > end) {
            break;
        }
        br.pos += used;
        for (int k = 0; k < 4; ++k) {
            values[i++] = q[k];
        }
    }
    // The end of the non-zero lines lets dequantise stop early, and for the right channel it tells
    // stereo() where intensity coding may begin.
    int nonzero = i;
    while (nonzero > 0 && values[nonzero - 1] == 0) {
        --nonzero;
    }
    for (; i < 576; ++i) {
        values[i] = 0;
    }
    g.nonzero = nonzero;
    return true;
}

inline float requantise(int q, float scale) {
    return gPow43[q + kLargestValue] * scale;
}

// Each line becomes sign(q) x |q|^(4/3) times its band's gain. With global_gain 210, scalefactor 2
// and shift 1, the gain index is -210 + 4 = -206, and the gain is 2^-1 = 0.5.
void dequantise(const sndMpegDecoder* d, const sndMpegGranule& g, const sndMpegScalefactors& sf,
                const int* values, float* xr) {
    const int16_t* longBands = sndMpegLongBands[d->samplingIndex];
    const int16_t* shortBands = sndMpegShortBands[d->samplingIndex];
    int n = g.nonzero;
    int shift = 1 + g.scalefac_scale;
    int i = 0;
    bool isShort = g.window_switching && g.block_type == 2;
    // Long bands cover the whole spectrum, the first 36 lines of a mixed block, or nothing in a
    // pure short block.
    int longEnd = isShort ? (g.mixed_block ? 36 : 0) : 576;
    for (int band = 0; band < 22 && i < std::min(n, longEnd); ++band) {
        int factor = sf.l[band] + (g.preflag ? sndMpegPretab[band] : 0);
        float scale = gainAt(-g.global_gain + (factor << shift));
        int stop = std::min<int>(std::min<int>(longBands[band + 1], longEnd), n);
        for (; i < stop; ++i) {
            xr[i] = requantise(values[i], scale);
        }
    }
    if (isShort) {
        i = longEnd;
        for (int band = g.mixed_block ? 3 : 0; band < 13 && i < n; ++band) {
            int width = shortBands[band + 1] - shortBands[band];
            for (int w = 0; w < 3 && i < n; ++w) {
                // A step of subblock gain is 8 quarter-powers of two, so each one divides the
                // window's amplitude by 4.
                float scale =
                    gainAt(-g.global_gain + 8 * g.subblock_gain[w] + (sf.s[band][w] << shift));
                // Within a short band the three windows lie one after another, each width lines
                // long.
                int stop = std::min(i + width, n);
                for (; i < stop; ++i) {
                    xr[i] = requantise(values[i], scale);
                }
            }
        }
    }
    for (i = std::min(i, n); i < 576; ++i) {
        xr[i] = 0.0f;
    }
}

// Scaling by 1 / sqrt(2) keeps the total energy of the two channels unchanged.
void midSide(float* left, float* right, int from, int to) {
    const float r = float(1.0 / std::sqrt(2.0));
    for (int i = from; i < to; ++i) {
        float m = left[i];
        float s = right[i];
        left[i] = (m + s) * r;
        right[i] = (m - s) * r;
    }
}

// One band of the intensity region: is_pos equal to its limit is not intensity-coded.
void intensityBand(const sndMpegDecoder* d, float* left, float* right, int from, int to, int pos,
                   int limit, bool ms, int intensityScale) {
    // In MPEG-1 positions from 7 up can be read from the stream, but gIsRatio has only rows 0 to
    // 6.
    if (pos == limit || (!d->lsf && pos >= 7)) {
        if (ms) {
            midSide(left, right, from, to);
        }
        return;
    }
    float kl, kr;
    if (d->lsf) {
        kl = gLsfIs[intensityScale][pos][0];
        kr = gLsfIs[intensityScale][pos][1];
    } else {
        kl = gIsRatio[pos][0];
        kr = gIsRatio[pos][1];
    }
    // The left channel carries the shared signal; the right one is overwritten with its scaled
    // copy.
    for (int i = from; i < to; ++i) {
        float v = left[i];
        left[i] = v * kl;
        right[i] = v * kr;
    }
}

// Undoes joint stereo in place, after both channels are dequantised. Bands up to the right
// channel's last non-zero line are mid/side or plain; those above it are intensity-coded with
// positions from the right channel's scalefactors. The nonzero counts are widened for the filter
// stages, as either channel may now hold signal where it had none.
void stereo(sndMpegDecoder* d, int gr) {
    sndMpegGranule& g0 = d->granule[gr][0];
    sndMpegGranule& g1 = d->granule[gr][1];
    float* left = d->spectrum[0];
    float* right = d->spectrum[1];
    bool ms = d->modeExtension & 2;
    bool intensity = d->modeExtension & 1;
    int n = std::max(g0.nonzero, g1.nonzero);
    if (!intensity) {
        if (ms) {
            midSide(left, right, 0, n);
        }
        g0.nonzero = g1.nonzero = n;
        return;
    }
    const sndMpegScalefactors& sf = d->scalefactors[gr][1];
    const int16_t* longBands = sndMpegLongBands[d->samplingIndex];
    const int16_t* shortBands = sndMpegShortBands[d->samplingIndex];
    int scaleBit = g1.scalefac_compress & 1;
    int rightEnd = g1.nonzero;
    n = std::max(n, g0.nonzero);
    if (!(g1.window_switching && g1.block_type == 2)) {
        int band = 0;
        // Stops at the first band that starts at or after the right channel's end. A band that
        // holds even one non-zero right line is therefore not intensity-coded.
        while (band < 22 && longBands[band] < rightEnd) {
            ++band;
        }
        if (ms) {
            midSide(left, right, 0, longBands[band]);
        }
        for (; band < 22; ++band) {
            // The last band has no position of its own and uses that of the band before it.
            int src = band < 21 ? band : 20;
            intensityBand(d, left, right, longBands[band], longBands[band + 1], sf.l[src],
                          sf.lLimit[src], ms, scaleBit);
        }
        g0.nonzero = g1.nonzero = 576;
        return;
    }
    // Short blocks: each window has its own intensity start.
    int firstShort = g1.mixed_block ? 3 : 0;
    int start = g1.mixed_block ? 36 : 0;
    // The first line of each short band in the spectrum; a band takes three widths, one for each
    // window.
    int bandStart[14];
    for (int band = firstShort, pos = start; band <= 13; ++band) {
        bandStart[band] = pos;
        if (band < 13) {
            pos += 3 * (shortBands[band + 1] - shortBands[band]);
        }
    }
    bool shortPartZero = true;
    for (int w = 0; w < 3; ++w) {
        int last = firstShort - 1;
        for (int band = firstShort; band < 13; ++band) {
            int width = shortBands[band + 1] - shortBands[band];
            int from = std::min(bandStart[band] + w * width, 576);
            int to = std::min(from + width, 576);
            for (int i = from; i < to; ++i) {
                if (right[i] != 0.0f) {
                    // The break leaves only the scan of this band. The loop goes on to higher
                    // bands, so last ends as the highest one with signal in this window.
                    last = band;
                    break;
                }
            }
        }
        if (last >= firstShort) {
            shortPartZero = false;
        }
        for (int band = firstShort; band < 13; ++band) {
            int width = shortBands[band + 1] - shortBands[band];
            int from = std::min(bandStart[band] + w * width, 576);
            int to = std::min(from + width, 576);
            // Bands with signal, and any empty ones below them, are ordinary bands in this window.
            if (band <= last) {
                if (ms) {
                    midSide(left, right, from, to);
                }
                continue;
            }
            // The top short band likewise borrows the position of the band below it.
            int src = band < 12 ? band : 11;
            intensityBand(d, left, right, from, to, sf.s[src][w], sf.sLimit[src][w], ms, scaleBit);
        }
    }
    if (g1.mixed_block) {
        int band = 0;
        // Any signal in the right channel's short part means that intensity coding starts above
        // the long part, so all 36 long lines are ordinary. Band 22 also keeps the last loop from
        // running.
        if (!shortPartZero) {
            band = 22;
        } else {
            while (band < 22 && longBands[band] < std::min(rightEnd, 36)) {
                ++band;
            }
        }
        int isFrom = band < 22 ? longBands[band] : 36;
        if (ms) {
            midSide(left, right, 0, std::min(isFrom, 36));
        }
        for (; band < 22 && longBands[band] < 36; ++band) {
            intensityBand(d, left, right, longBands[band], std::min<int>(longBands[band + 1], 36),
                          sf.l[band], sf.lLimit[band], ms, scaleBit);
        }
    }
    g0.nonzero = g1.nonzero = 576;
}

} // namespace

// Fills the shared tables once; later calls return at once.
void sndMpegInitTables() {
    if (gTablesReady) {
        return;
    }
    sndMpegInitSynthesisTables();
    for (int i = -256; i < 122; ++i) {
        gGainPow[i + 256] = float(std::pow(2.0, -(i + 210) / 4.0));
    }
    // Fills outward from the middle. For q = 0 the second write leaves -0.0, which still compares
    // equal to zero in the scan in stereo().
    for (int q = 0; q <= kLargestValue; ++q) {
        float value = float(std::pow(double(q), 4.0 / 3.0));
        gPow43[kLargestValue + q] = value;
        gPow43[kLargestValue - q] = -value;
    }
    sndMpegInitHybridTables();
    // Position 0 puts everything on the right, 3 gives both sides 0.5, and 6 puts everything on
    // the left apart from rounding.
    for (int pos = 0; pos < 7; ++pos) {
        double angle = pos * kPi / 12;
        double s = std::sin(angle);
        double c = std::cos(angle);
        gIsRatio[pos][0] = float(s / (s + c));
        gIsRatio[pos][1] = float(c / (s + c));
    }
    for (int scale = 0; scale < 2; ++scale) {
        // Odd positions attenuate the left channel, even ones the right. Position 3 gives a power
        // of (3 + 1) / 2 = 2, so the left factor is about 0.707 at scale 0 and 0.5 at scale 1.
        double base = scale ? std::pow(2.0, -0.5) : std::pow(2.0, -0.25);
        for (int pos = 0; pos < 32; ++pos) {
            double f = std::pow(base, (pos + 1) / 2);
            gLsfIs[scale][pos][0] = float(pos & 1 ? f : 1.0);
            gLsfIs[scale][pos][1] = float(pos & 1 ? 1.0 : f);
        }
    }
    gHuffman.clear();
    gHuffman.reserve(16384);
    for (int t = 0; t < 16; ++t) {
        // Slots 0 and 4 hold tables 16 and 24, which serve selects 16-31.
        int source = t == 0 ? 16 : t == 4 ? 24 : t;
        const sndMpegHuffmanCodes& h = sndMpegPairCodes(source);
        // Selects without a code table get no entries; readSpectrum never looks them up.
        if (h.size == 0) {
            gHuffmanRoot[t] = 0;
            gHuffmanRootBits[t] = 0;
            continue;
        }
        std::vector<Code> codes;
        for (int x = 0; x < h.size; ++x) {
            for (int y = 0; y < h.size; ++y) {
                int k = x * h.size + y;
                codes.push_back({h.codes[k], h.lengths[k], (x << 4) | y});
            }
        }
        gHuffmanRoot[t] = buildTable(codes, &gHuffmanRootBits[t]);
    }
    std::vector<Code> quads;
    for (int k = 0; k < 16; ++k) {
        quads.push_back({sndMpegQuadCodesA[k], sndMpegQuadLengthsA[k], k});
    }
    gQuadRoot = buildTable(quads, &gQuadRootBits);
    // Set last, once all tables are complete.
    gTablesReady = true;
}

// Needs four readable bytes; the output pointers may be null. On failure it returns false with
// frameSize at 0, and apart from expectedLayer the other fields keep their old values. On success
// the pending frameSize makes the next sndMpegDecodeFrame call skip this parse.
bool sndMpegDecodeHeader(sndMpegDecoder* d, const uint8_t* bytes, int* sampleRate, int* channels,
                         int* frameSize) {
    d->frameSize = 0;
    uint32_t h = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                 (uint32_t(bytes[2]) << 8) | bytes[3];
    // The sync word is the top 11 bits; the bit after it separates MPEG-2.5 from the other
    // versions.
    if ((h & 0xFFE00000u) != 0xFFE00000u) {
        return false;
    }
    int lsf, mpeg25;
    if (h & (1u << 20)) {
        lsf = (h & (1u << 19)) ? 0 : 1;
        mpeg25 = 0;
    } else {
        lsf = 1;
        mpeg25 = 1;
    }
    // The layer field counts downwards: 1 means layer III, and the reserved 0 gives 4 and is
    // refused.
    int layer = 4 - int((h >> 17) & 3);
    if (layer != 3) {
        return false;
    }
    if (d->expectedLayer == 0) {
        d->expectedLayer = 3;
    }
    int frequencyBits = (h >> 10) & 3;
    if (layer != d->expectedLayer || frequencyBits == 3) {
        return false;
    }
    int samplingIndex = frequencyBits + (mpeg25 ? 6 : 3 * lsf);
    int bitrateIndex = (h >> 12) & 15;
    // Index 0 is free format, whose frame length the header does not give. Index 15 has bitrate 0
    // in the table and falls to the size check below.
    if (bitrateIndex == 0) {
        return false;
    }
    int padding = (h >> 9) & 1;
    // Bytes after the 4-byte header. For 128 kbit/s at 44100 Hz without padding, 18432000 / 44100
    // rounds down to 417, minus 4 is 413. The shift by lsf halves the result, since those frames
    // hold one granule instead of two.
    int size =
        sndMpegBitrates[lsf][bitrateIndex] * 144000 / (sndMpegSampleRates[samplingIndex] << lsf) +
        padding - 4;
    if (size < 16) {
        return false;
    }
    d->header = h;
    d->lsf = lsf;
    d->mpeg25 = mpeg25;
    d->layer = layer;
    // The header bit is inverted: clear means that two CRC bytes follow the header.
    d->crc = (h & (1u << 16)) ? 0 : 1;
    d->bitrateIndex = bitrateIndex;
    d->samplingIndex = samplingIndex;
    d->padding = padding;
    d->mode = (h >> 6) & 3;
    d->modeExtension = (h >> 4) & 3;
    d->channels = d->mode == 3 ? 1 : 2;
    d->frameSize = size;
    if (sampleRate) {
        *sampleRate = sndMpegSampleRates[samplingIndex];
    }
    if (channels) {
        *channels = d->channels;
    }
    if (frameSize) {
        *frameSize = size;
    }
    return true;
}

// frame points at the header even when it was parsed beforehand, and must hold frameSize + 4
// bytes. output needs room for up to 2304 samples. Returns 0 with no samples written when the
// header, sizes or side information cannot be used. Returns 1 otherwise, even if damaged main data
// turned some or all of the frame into silence.
int sndMpegDecodeFrame(sndMpegDecoder* d, const uint8_t* frame, int16_t* output, int* outputBytes) {
    if (outputBytes) {
        *outputBytes = 0;
    }
    if (d->frameSize == 0 && !sndMpegDecodeHeader(d, frame, nullptr, nullptr, nullptr)) {
        return 0;
    }
    int size = d->frameSize;
    const uint8_t* data = frame + 4;
    int crcBytes = d->crc ? 2 : 0;
    // The side information has a fixed size for each version and channel count.
    int sideBytes = d->lsf ? (d->channels == 1 ? 9 : 17) : (d->channels == 1 ? 17 : 32);
    int mainBytes = size - crcBytes - sideBytes;
    if (mainBytes < 0 || mainBytes > kMaxMainData) {
        failFrame(d, outputBytes);
        return 0;
    }
    // The 8 spare bytes let peek64 load a full word near the end of the side information.
    uint8_t side[32 + 8] = {};
    std::memcpy(side, data + crcBytes, sideBytes);
    BitReader sideReader{side, 0};
    int mainDataBegin = 0;
    if (!readSideInfo(d, sideReader, &mainDataBegin)) {
        failFrame(d, outputBytes);
        return 0;
    }

    // Bit reservoir: up to 512 bytes of earlier main data go in front of this frame's.
    const uint8_t* old = d->bitstream[d->bitstreamIndex];
    // The two buffers take turns, so the history is copied from the old one without overlap.
    uint8_t* buffer = d->bitstream[d->bitstreamIndex ^ 1];
    // Everything kept so far counts, not just the last frame: 200 old bytes plus 381 of main data
    // make 581, cut to 512.
    int history = std::min(kReservoirRoom, d->reservoirBytes + d->mainDataBytes);
    // The history is placed to end exactly at kReservoirRoom, where the new data begins, so a
    // granule can be read straight across the join.
    std::memcpy(buffer + kReservoirRoom - history,
                old + kReservoirRoom + d->mainDataBytes - history, history);
    std::memcpy(buffer + kReservoirRoom, data + crcBytes + sideBytes, mainBytes);
    std::memset(buffer + kReservoirRoom + mainBytes, 0, kPadding);
    d->bitstreamIndex ^= 1;
    d->reservoirBytes = history;
    d->mainDataBytes = mainBytes;
    d->readPointer = buffer + kReservoirRoom - mainDataBegin;
    d->readBit = 0;

    int granules = d->lsf ? 1 : 2;
    int channels = d->channels;
    int granuleSamples = 576 * channels;
    // A frame whose reservoir is missing (the first after a reset or a damaged frame) is silent.
    bool ok = mainDataBegin <= history;
    int dataEnd = (kReservoirRoom + mainBytes) * 8;
    BitReader br{buffer, (kReservoirRoom - mainDataBegin) * 8};
    for (int gr = 0; gr < granules; ++gr) {
        int16_t* pcm = output + gr * granuleSamples;
        for (int ch = 0; ch < channels && ok; ++ch) {
            sndMpegGranule& g = d->granule[gr][ch];
            int start = br.pos;
            int end = start + g.part2_3_length;
            // Checks the declared length before any read, so the granule's end stays inside the
            // data copied above.
            if (end > dataEnd) {
                ok = false;
                break;
            }
            if (d->lsf) {
                readScalefactorsLsf(d, br, ch);
            } else {
                readScalefactorsMpeg1(d, br, gr, ch);
            }
            int values[576];
            // Scalefactors count towards part2_3_length, so they alone may already have used up
            // the granule.
            if (br.pos > end || !readSpectrum(br, end, g, values)) {
                ok = false;
                break;
            }
            dequantise(d, g, d->scalefactors[gr][ch], values, d->spectrum[ch]);
            // The next channel starts where the declared length ends, whatever bits were left
            // unread.
            br.pos = end;
        }
        if (!ok) {
            // The rest of the frame is not decoded; it plays as silence.
            std::fill(pcm, output + granules * granuleSamples, int16_t(0));
            break;
        }
        // Only mode 1, joint stereo, gives modeExtension a meaning here. Both channels must be
        // decoded by now, since stereo() mixes them.
        if (channels == 2 && d->mode == 1) {
            stereo(d, gr);
        }
        for (int ch = 0; ch < channels; ++ch) {
            sndMpegHybrid(d, ch, d->granule[gr][ch]);
        }
        sndMpegSynthesise(d, pcm);
    }
    d->readBit = br.pos & 7;
    d->previousFrameSize = size;
    // The header has been used up; the next call parses a new one unless the caller does so first.
    d->frameSize = 0;
    // 576 samples of 2 bytes for each granule and channel: an MPEG-1 stereo frame gives 2 x 2 x
    // 1152 = 4608 bytes.
    if (outputBytes) {
        *outputBytes = granules * channels * 1152;
    }
    return 1;
}

// Drops the signal history, so nothing from before a jump is heard after it. Frames that refer
// back to lost data play as silence until enough main data has been gathered. The parsed header, a
// pending frameSize and expectedLayer are left as they are.
void sndMpegResetDecoder(sndMpegDecoder* d) {
    std::memset(d->bitstream, 0, sizeof d->bitstream);
    std::memset(d->hybridBlock, 0, sizeof d->hybridBlock);
    d->hybridIndex[0] = d->hybridIndex[1] = 0;
    std::memset(d->synthesis, 0, sizeof d->synthesis);
    std::memset(d->spectrum, 0, sizeof d->spectrum);
    std::memset(d->hybridOut, 0, sizeof d->hybridOut);
    d->reservoirBytes = 0;
    d->mainDataBytes = 0;
    d->previousFrameSize = -1;
}
