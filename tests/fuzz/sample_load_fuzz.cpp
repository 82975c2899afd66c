// Fuzz target of whole-sample loads: any bytes given to the sample loader as a memory file, as
// the game's sounds are, through every reader in turn (Ogg Vorbis, MPEG, WAV), with the 8-bit and
// mono requests too. A load gives a sample within the loaded-size bound or an error code.
#include "sound/format_mpeg.h"
#include "sound/rorozu.h"
#include "sound/rorozu_sample.h"
#include "tests/sound/SoundEngineFixture.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SoundEngineFixture* engine = [] {
        sndMpegInitTables();
        return new SoundEngineFixture(22050, 4, 0, 100, false);
    }();
    if (!engine->ok() || size == 0 || size > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    const uint32_t modes[] = {0, SND_8BITS | SND_FORCE_MONO};
    for (uint32_t mode : modes) {
        sndSample* sample =
            sndSampleLoad(-1, bytes.data(), SND_LOAD_MEMORY | mode, 0, int(bytes.size()));
        if (sample == nullptr) {
            if (sndGetError() == SND_ERR_NONE) {
                std::abort();
            }
            continue;
        }
        if (int64_t(sndSampleBytes(sample)) > SND_MAX_LOADED_BYTES || sample->data == nullptr) {
            std::abort();
        }
        sndSampleFree(sample);
    }
    return 0;
}
