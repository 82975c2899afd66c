// Fuzz target of the S3M loader and player: any bytes, loaded as a song from memory, give a song
// whose counts, orders and cells are in range, or fail with an error. A song that loads is played
// for a few blocks of mixing and a few hundred more ticks, so that every effect and voice output
// meets the damaged data; the song is freed either way.
#include "sound/music_formats3m.h"
#include "sound/rorozu_music.h"
#include "tests/sound/SoundEngineFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

volatile int sink;

void check(bool condition) {
    if (!condition) {
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine runs on the non-real-time output for the whole run.
    static SoundEngineFixture* engine = new SoundEngineFixture();
    check(engine->ok());
    if (size == 0 || size > (4u << 20)) {
        return 0;
    }
    sndSong* song = sndMusicCreate();
    check(song != nullptr);
    if (sndMusicLoadWorker(song, data, SND_LOAD_MEMORY, 0, static_cast<int>(size)) != nullptr) {
        check(song->songLength >= 1);
        for (int i = 0; i < song->songLength; ++i) {
            check(song->orders[i] < song->patternCount);
        }
        for (int p = 0; p < song->patternCount; ++p) {
            for (int c = 0; song->patterns[p].cells && c < 64 * song->channelCount; ++c) {
                const sndS3MCell& cell = song->patterns[p].cells[c];
                check(cell.note >= -1 && cell.note <= 120 && cell.volume <= 65 &&
                      cell.effect <= 26);
                sink = cell.instrument;
            }
        }
        for (int i = 0; i < song->sampleCount; ++i) {
            const sndSample* s = song->samples[i];
            check(s != nullptr);
            check(!(s->mode & SND_LOOP_NORMAL) || s->loopStart + s->loopLength <= s->length);
        }
        song->ready = true;
        check(sndMusicSetLooping(song, true) == 1);
        check(sndMusicPlay(song));
        engine->mix(4);
        for (int tick = 0; tick < 300 && song->playing; ++tick) {
            song->tickRoutine(song);
            check(song->order >= 0 && song->order < song->songLength);
            check(song->row >= 0 && song->row < 64);
        }
        engine->mix(2);
    }
    check(sndMusicFree(song));
    return 0;
}
