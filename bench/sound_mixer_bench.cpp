// The software mixer's cost: 10 s of 32 looping voices at 22050 Hz mixed on the non-real-time
// output, each voice resampled (fractional steps) and panned, as the game's effects are.
//
// Instruction count of the same work, mixing only:
//   valgrind --tool=callgrind --toggle-collect='sndMixBlock(int, int)'
//       build/bin/sound_mixer_bench --benchmark_filter=MixOnceForCallgrind
//   (one command line)
// Baseline (431 blocks of 512 frames x 32 voices = 7,061,504 voice-frames): 203.6 M Ir,
// 28.8 Ir per voice-frame, of which the voice walk is 27.4 and clear plus clip-copy 1.3.
#include "tests/sound/SoundEngineFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const int voices = 32;
const int rate = 22050;
const int seconds = 10;

void startVoices() {
    for (int v = 0; v < voices; ++v) {
        std::vector<int16_t> tone(static_cast<size_t>(rate / 2));
        for (size_t i = 0; i < tone.size(); ++i) {
            tone[i] =
                static_cast<int16_t>(8000.0 * std::sin(0.05 * (v + 1) * static_cast<double>(i)));
        }
        sndSample* sample = SoundEngineFixture::sample16(tone, SND_LOOP_NORMAL);
        int h = sndPlaySample(SND_FREE, sample);
        sndChannelSetFrequency(h, rate / 2 + v * 997);
        sndChannelSetPan(h, v * 8);
        sndChannelSetVolume(h, 64 + v * 5);
    }
}

void BM_MixThirtyTwoLoopingVoices(benchmark::State& state) {
    SoundEngineFixture engine(rate, voices, 0, 100, false);
    startVoices();
    const int blocks = (seconds * rate + sndState->blockLength - 1) / sndState->blockLength;
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b) {
            sndNonRealTimeUpdate();
        }
    }
    int64_t voiceFrames = static_cast<int64_t>(blocks) * sndState->blockLength * voices;
    state.SetItemsProcessed(state.iterations() * voiceFrames);
    // Share of one core: CPU time per iteration over the 10 s of audio it makes.
    state.counters["audio_s_per_iteration"] = seconds;
}
BENCHMARK(BM_MixThirtyTwoLoopingVoices)->Unit(benchmark::kMillisecond);

// One pass for callgrind: exactly one iteration, nothing else measured.
BENCHMARK(BM_MixThirtyTwoLoopingVoices)
    ->Name("MixOnceForCallgrind")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
