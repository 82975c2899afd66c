// Fuzz target of the WAV reader: any bytes, walked as RIFF chunks with a stream for the cue points
// and opened as a WAV file; an open file's data is converted whole as a sample load does. Names
// stay within their 255 characters, the data within the file, the conversion within its size.
#include "sound/format_wav.h"
#include "sound/rorozu.h"
#include "sound/rorozu_stream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    sndFile* file = sndFileOpen(bytes.data(), SND_FILE_MEMORY, int(size));
    if (file == nullptr) {
        return 0;
    }
    sndStream stream;
    sndStreamSyncListInit(&stream);

    WAVEFORMATEX* format = nullptr;
    int start = 0, length = 0, fact = 0;
    sndReaderLoop loop{};
    if (wavParseChunks(file, &format, &start, &length, &fact, &stream, &loop)) {
        if (start < 0 || length < 0 || int64_t(start) + length > int64_t(size)) {
            std::abort();
        }
    }
    sndMemFree(nullptr, format);
    for (int n = 1; sndSyncPoint* point = sndStreamGetSyncPoint(&stream, n); ++n) {
        if (std::memchr(point->name, 0, SND_SYNC_NAME) == nullptr) {
            std::abort();
        }
    }

    uint32_t mode = 0;
    int frequency = 0, pcmLength = 0, readBlock = 0;
    sndWavConversion* conversion = nullptr;
    if (wavOpen(file, &mode, &frequency, &length, &pcmLength, &conversion, &readBlock, &start,
                &loop, &stream)) {
        if (start < 0 || length < 0 || int64_t(start) + length > int64_t(size) || pcmLength < 0 ||
            readBlock <= 0) {
            std::abort();
        }
        if (conversion->stream != nullptr && pcmLength <= (64 << 20)) {
            std::vector<uint8_t> pcm(size_t(pcmLength) + 16, 0xA5);
            int produced = pcmLength;
            if (wavConvert(conversion, bytes.data() + start, length, pcm.data(), &produced) &&
                (produced != pcmLength || pcm[size_t(pcmLength)] != 0xA5)) {
                std::abort();
            }
        }
        wavCloseConversion(conversion);
    }
    sndStreamDeleteSyncPoints(&stream);
    sndFileClose(file);
    return 0;
}
