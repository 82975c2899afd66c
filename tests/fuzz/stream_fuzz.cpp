// Fuzz target of streams: any bytes opened as a stream from memory and played for a few blocks
// with the service pass between them, as the game plays its music and long sounds, then seeked
// and played again. Nothing reads outside the file or the stream's buffers.
#include "sound/format_mpeg.h"
#include "sound/rorozu.h"
#include "sound/rorozu_stream.h"
#include "tests/sound/SoundEngineFixture.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SoundEngineFixture* engine = [] {
        sndMpegInitTables();
        auto* fixture = new SoundEngineFixture(22050, 4, 0, 100, false);
        sndStreamThreadStart();
        return fixture;
    }();
    if (!engine->ok() || size == 0 || size > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    sndStream* stream = sndStreamOpen(bytes.data(), SND_LOAD_MEMORY, 0, int(bytes.size()));
    if (stream == nullptr) {
        return 0;
    }
    if (sndStreamPlay(SND_FREE, stream) != -1) {
        for (int i = 0; i < 12; ++i) {
            engine->mix(1);
            sndStreamService(23);
        }
        sndStreamSetTime(stream, 250);
        for (int i = 0; i < 4; ++i) {
            engine->mix(1);
            sndStreamService(23);
        }
    }
    sndStreamClose(stream);
    return 0;
}
