// Fuzz target of the MPEG reader's open: any bytes, bare or in a WAV wrapper, searched for a
// confirmed first frame, estimated and counted into a seek table. The data found stays within
// the file and every table entry is a frame start inside the data, in order.
#include "sound/format_mpeg.h"
#include "sound/rorozu.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (sndMpegInitTables(), true);
    (void)ready;
    if (size == 0 || size > (1u << 20)) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    for (uint32_t accurate : {uint32_t(0), uint32_t(SND_MPEG_ACCURATE)}) {
        sndFile* file = sndFileOpen(bytes.data(), SND_FILE_MEMORY, int(size));
        if (file == nullptr) {
            return 0;
        }
        uint32_t mode = accurate;
        int frequency = 0, length = 0, pcm = 0, block = 0, start = 0, ms = 0;
        sndMpegReaderState* state = nullptr;
        sndMpegFrameTable table{nullptr, 0, 0};
        sndReaderLoop loop{};
        if (mpegOpen(file, &mode, &frequency, &length, &pcm, &state, &block, &start, &ms, &table,
                     &loop, nullptr)) {
            if (start < 0 || length <= 0 || int64_t(start) + length > int64_t(size) || pcm < 0 ||
                frequency <= 0 || state == nullptr || state->bytesPerFrame <= 0) {
                std::abort();
            }
            for (int i = 0; i < table.count; ++i) {
                if (table.offsets[i] < start || table.offsets[i] >= start + length ||
                    (i > 0 && table.offsets[i] <= table.offsets[i - 1])) {
                    std::abort();
                }
            }
            if (accurate && int64_t(table.count) * state->bytesPerFrame != pcm) {
                std::abort();
            }
        }
        mpegStateFree(state);
        mpegFrameTableFree(&table);
        sndFileClose(file);
    }
    return 0;
}
