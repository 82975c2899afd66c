// Fuzz target for the layer III decoder: the input is walked as an MPEG stream, each whole frame
// copied to a buffer of its exact size and decoded, with a reset now and then as after a seek.
#include "sound/mpeg_decoder.h"

#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (sndMpegInitTables(), true);
    (void)ready;
    auto decoder = std::make_unique<sndMpegDecoder>();
    std::vector<int16_t> pcm(2304);
    size_t pos = 0;
    int frames = 0;
    while (pos + 4 <= size) {
        int rate = 0, channels = 0, frameSize = 0;
        if (!sndMpegDecodeHeader(decoder.get(), data + pos, &rate, &channels, &frameSize)) {
            ++pos;
            continue;
        }
        if (pos + 4 + size_t(frameSize) > size) {
            break;
        }
        std::vector<uint8_t> frame(data + pos, data + pos + 4 + frameSize);
        int bytes = 0;
        int status = sndMpegDecodeFrame(decoder.get(), frame.data(), pcm.data(), &bytes);
        if (bytes < 0 || size_t(bytes) > pcm.size() * sizeof(int16_t) || (status != 1 && bytes)) {
            std::abort();
        }
        if (++frames % 7 == 0) {
            sndMpegResetDecoder(decoder.get());
        }
        pos += 4 + frameSize;
    }
    return 0;
}
