// Fixed tables of the MPEG audio layer III format: Huffman codes, scale-factor bands, the
// synthesis window coefficients and the other constants the decoder's derived tables start from.
#pragma once

#include <cstdint>

// One pair table of the big-values region: codes and lengths in row-major order, x across rows.
struct sndMpegHuffmanCodes {
    int size;               // values per axis (0 for an unused table)
    const uint16_t* codes;  // size x size code words, right-aligned
    const uint8_t* lengths; // size x size lengths in bits
};

// Tables 0-15 of the big-values region; 16-31 reuse table 16 or 24 with the linbits below.
const sndMpegHuffmanCodes& sndMpegPairCodes(int tableSelect);
extern const uint8_t sndMpegLinbits[32];
// Quadruple table A of the count1 region, indexed by v*8 + w*4 + x*2 + y.
extern const uint8_t sndMpegQuadCodesA[16];
extern const uint8_t sndMpegQuadLengthsA[16];

// Synthesis window D[i] x 65536 for i = 0..256; the rest of the 512 follow by symmetry.
extern const int32_t sndMpegWindowCoefficients[257];
// Aliasing-reduction coefficients c[i].
extern const double sndMpegAliasCoefficients[8];

// Scale-factor band boundaries by sampling-frequency index (0-8), in spectral lines per window.
extern const int16_t sndMpegLongBands[9][23];
extern const int16_t sndMpegShortBands[9][14];
extern const uint8_t sndMpegPretab[22];

// MPEG-1 scalefac_compress to slen1 and slen2.
extern const uint8_t sndMpegSlen[2][16];
// LSF scale-factor counts per partition: [table][block kind: long, short, mixed][partition].
extern const uint8_t sndMpegLsfBandCounts[6][3][4];
