// The song player's cost: the menu music played for 60 s at 22050 Hz on the non-real-time output,
// ticking the song (rows, effects, voice output) and mixing its voices.
//
// Instruction count of the same work, mixing and ticking only:
//   valgrind --tool=callgrind --toggle-collect='sndMixBlock(int, int)'
//       build/bin/music_player_bench --benchmark_filter=PlayOnceForCallgrind
//   (one command line)
// Baseline (2584 blocks of 512 frames, 60.0 s): 280.9 M Ir, 4.68 M Ir per second of music, of
// which the song ticks (rows, effects, voice output) are 6.2 M and the voices' mix 208.6 M.
#include "sound/rorozu_music.h"
#include "tests/sound/SoundEngineFixture.h"
#include "tools/soundgen/MenuMusic.h"

#include <benchmark/benchmark.h>

namespace {

const int rate = 22050;
const int seconds = 60;

void BM_PlayMenuMusic(benchmark::State& state) {
    SoundEngineFixture engine(rate, 32, 0, 100, false);
    const std::vector<uint8_t> bytes = soundgen::writeS3m(soundgen::MenuMusic::compose());
    sndSong* song = sndMusicLoadMemory(bytes.data(), 0, static_cast<int>(bytes.size()),
                                       SND_LOOP_NORMAL, nullptr, 0);
    if (song == nullptr) {
        state.SkipWithError("the menu music does not load");
        return;
    }
    const int blocks = (seconds * rate + sndState->blockLength - 1) / sndState->blockLength;
    for (auto _ : state) {
        sndMusicPlay(song);
        for (int b = 0; b < blocks; ++b) {
            sndNonRealTimeUpdate();
        }
    }
    state.counters["audio_s_per_iteration"] = seconds;
    sndMusicFree(song);
}
BENCHMARK(BM_PlayMenuMusic)->Unit(benchmark::kMillisecond);

// One pass for callgrind: exactly one iteration, nothing else measured.
BENCHMARK(BM_PlayMenuMusic)
    ->Name("PlayOnceForCallgrind")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
