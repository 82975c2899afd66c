// The engine's own MPEG audio layer III decoder (MPEG-1, MPEG-2 LSF and MPEG 2.5) in
// single-precision float with 16-bit output: one frame in, one block of interleaved PCM out.
#pragma once

#include <cstdint>

// Side information of one granule and channel.
struct sndMpegGranule {
    int part2_3_length;
    int big_values;
    int global_gain;
    int scalefac_compress;
    int window_switching;
    int block_type;
    int mixed_block;
    int table_select[3];
    int subblock_gain[3];
    int region1_start; // spectral lines where the second and third Huffman regions begin
    int region2_start;
    int preflag;
    int scalefac_scale;
    int count1table_select;
    int nonzero; // lines up to the last non-zero value (the highest non-zero band)
};

// Scalefactors of one channel; isLimit marks the largest value its field could hold (LSF
// intensity positions equal to it are not intensity-coded).
struct sndMpegScalefactors {
    uint8_t l[22];
    uint8_t s[13][3];
    uint8_t lLimit[22];
    uint8_t sLimit[13][3];
};

// One decoder per open MPEG sample or stream; allocate it zero-filled.
struct sndMpegDecoder {
    int frameSize;         // bytes after the header of the frame decoded last; 0 = none pending
    int previousFrameSize; // -1 after a reset
    uint32_t header;
    int channels;
    int lsf;
    int mpeg25;
    int layer;
    int crc;
    int bitrateIndex;
    int samplingIndex; // 0-8
    int padding;
    int mode;
    int modeExtension;
    int expectedLayer; // 0 until the first header, then 3

    // Two bit-stream buffers: reservoir room in front of the frame's main data.
    uint8_t bitstream[2][2304];
    int bitstreamIndex;
    const uint8_t* readPointer;
    int readBit;
    int mainDataBytes;  // main data bytes of the current buffer, after its reservoir room
    int reservoirBytes; // bytes of earlier main data held in front of it (0 after a reset)

    // Overlap of the previous granule, per channel and half, four subbands side by side:
    // [subband / 4][line][subband % 4].
    float hybridBlock[2][2][576];
    int hybridIndex[2];
    float synthesis[2][2][288]; // per channel: 16 time slots x 18 of the DCT's two halves
    int synthesisOffset;        // ring position, 0-15, shared by both channels
    float spectrum[2][576];     // dequantised, after stereo processing
    // Hybrid output by time slot, four slots side by side ([slot / 4][subband][slot % 4], two
    // slots of padding) so the synthesis transforms four slots at once.
    float hybridOut[2][5][32][4];

    int scfsi[2][4];
    sndMpegGranule granule[2][2];
    sndMpegScalefactors scalefactors[2][2];
};

// Builds the process-wide tables; call once before any decoder runs.
void sndMpegInitTables();
// Decodes a 4-byte frame header into the decoder; reports rate, channels and the frame size
// (bytes after the header) when asked.
bool sndMpegDecodeHeader(sndMpegDecoder* decoder, const uint8_t* header, int* sampleRate,
                         int* channels, int* frameSize);
// Decodes one whole frame (header included) to 16-bit interleaved PCM: 1 on success, 0 on failure.
int sndMpegDecodeFrame(sndMpegDecoder* decoder, const uint8_t* frame, int16_t* output,
                       int* outputBytes);
// Drops the reservoir and the filter memories, as after a seek.
void sndMpegResetDecoder(sndMpegDecoder* decoder);

// Tables built by sndMpegInitTables, shared read-only.
extern const int sndMpegBitrates[2][16];
extern const int sndMpegSampleRates[9];
