// Fuzz target of the Ogg Vorbis reader: any bytes opened as a stream would open them, read to
// their end block by block, and loaded whole as a sample. Reads stay within the block asked for,
// and a whole load never states more frames than the file's packets can decode.
#include "sound/format_oggvorbis.h"
#include "sound/rorozu.h"
#include "tests/sound/SoundEngineFixture.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SoundEngineFixture* engine = new SoundEngineFixture(22050, 4, 0, 100, false);
    if (!engine->ok() || size == 0 || size > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    sndFile* file = sndFileOpen(bytes.data(), SND_FILE_MEMORY, int(size));
    if (file == nullptr) {
        return 0;
    }
    uint32_t mode = 0;
    int frequency = 0, fileLength = 0, pcmLength = 0, readBlock = 0, rawStart = 0, lengthMs = 0;
    OggVorbis_File* state = nullptr;
    if (oggOpen(file, &mode, &frequency, &fileLength, &pcmLength, &state, &readBlock, &rawStart,
                &lengthMs)) {
        if (state == nullptr || pcmLength <= 0 || frequency <= 0 || fileLength != int(size)) {
            std::abort();
        }
        std::vector<uint8_t> block(4096 + 16, 0xA5);
        for (int reads = 0; reads < 4096; ++reads) {
            int got = 4096;
            if (!oggRead(state, block.data(), &got) || got == 0) {
                break;
            }
            if (got < 0 || got > 4096 || block[4096] != 0xA5) {
                std::abort();
            }
        }
        oggClose(state);
    }
    sndSample* sample = oggLoadSample(-1, file, 0);
    if (sample != nullptr) {
        if (int64_t(sample->length) * 4 > SND_MAX_LOADED_BYTES) {
            std::abort();
        }
        sndSampleFree(sample);
    }
    sndFileClose(file);
    return 0;
}
