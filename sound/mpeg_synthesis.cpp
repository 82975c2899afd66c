// Polyphase synthesis of layer III: the 32-point DCT of each time slot runs on four slots at once,
// then the windowing over the ring of the last 16 slots gives 32 samples per slot.
#include "sound/mpeg_synthesis.h"

#include "sound/mpeg_tables.h"
#include "sound/mpeg_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWindowRow = 34;

// Synthesis window: 16 taps x 34 (lines 0-15, then the mirrored lines 31-17 at 17-31, the middle
// line 16 at 32, pad).
float gWindow[544];
// Cosine factors of the 32-point DCT: 16, 8, 4, 2 and 1 entries.
float gDctCos[31];

// 32-point DCT-II by recursive halving: even outputs from the folded sum, odd outputs from the
// scaled difference. T is a float or a vector of four independent transforms.
template <int N, typename T> struct Dct {
    static void run(const T* x, T* out, const float* cosines) {
        constexpr int H = N / 2;
        T g[H], h[H], G[H], Hh[H];
        for (int k = 0; k < H; ++k) {
            g[k] = x[k] + x[N - 1 - k];
            h[k] = (x[k] - x[N - 1 - k]) * cosines[k];
        }
        Dct<H, T>::run(g, G, cosines + H);
        Dct<H, T>::run(h, Hh, cosines + H);
        for (int m = 0; m < H - 1; ++m) {
            out[2 * m] = G[m];
            out[2 * m + 1] = Hh[m] + Hh[m + 1];
        }
        out[N - 2] = G[H - 1];
        out[N - 1] = Hh[H - 1];
    }
};
template <typename T> struct Dct<1, T> {
    static void run(const T* x, T* out, const float*) { out[0] = x[0]; }
};

inline int16_t toPcm(float v) {
    if (!(v > -32768.0f)) {
        return -32768;
    }
    if (v > 32767.0f) {
        return 32767;
    }
    // Round to nearest (ties to even) by adding 1.5 x 2^23: the integer lands in the mantissa.
    float shifted = v + 12582912.0f;
    int32_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int16_t>(bits - 0x4B400000);
}

// toPcm on four samples at once, the same clamping and rounding lane by lane.
inline sndInt4 toPcm4(sndVec4 v) {
    const sndVec4 low = {-32768.0f, -32768.0f, -32768.0f, -32768.0f};
    const sndVec4 high = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
    v = v > low ? v : low; // NaN fails the test and clamps low, as in toPcm
    v = v > high ? high : v;
    sndVec4 shifted = v + 12582912.0f;
    sndInt4 bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return bits - 0x4B400000;
}

} // namespace

void sndMpegSynthesise(sndMpegDecoder* d, int16_t* pcm) {
    int channels = d->channels;
    // The transforms of all 18 slots first, four at a time: they depend on the hybrid output
    // only, while the windowing below runs slot by slot over the ring.
    float transformed[2][5][32][4];
    for (int ch = 0; ch < channels; ++ch) {
        for (int group = 0; group < 5; ++group) {
            sndVec4 x[32];
            std::memcpy(x, d->hybridOut[ch][group], sizeof x);
            sndVec4 X[32];
            Dct<32, sndVec4>::run(x, X, gDctCos);
            std::memcpy(transformed[ch][group], X, sizeof X);
        }
    }
    for (int slot = 0; slot < 18; ++slot) {
        d->synthesisOffset = (d->synthesisOffset + 15) & 15;
        int offset = d->synthesisOffset;
        for (int ch = 0; ch < channels; ++ch) {
            const float* X = &transformed[ch][slot >> 2][0][slot & 3]; // stride 4
            float* a = d->synthesis[ch][0] + offset * 18;
            float* b = d->synthesis[ch][1] + offset * 18;
            for (int m = 0; m < 16; ++m) {
                a[m] = X[4 * (16 + m)];
            }
            a[16] = 0.0f;
            for (int m = 0; m <= 16; ++m) {
                b[m] = X[4 * (16 - m)];
            }
            sndVec4 lo[4] = {};
            sndVec4 hi[4] = {};
            float middle = 0.0f;
#pragma GCC unroll 16
            for (int k = 0; k < 16; ++k) {
                const float* src = d->synthesis[ch][k & 1] + ((offset + k) & 15) * 18;
                const float* w = gWindow + k * kWindowRow;
                for (int q = 0; q < 4; ++q) {
                    sndVec4 v = sndLoad4(src + 4 * q);
                    lo[q] += sndLoad4(w + 4 * q) * v;
                    hi[q] += sndLoad4(w + 16 + 4 * q) * v;
                }
                middle += w[32] * src[16];
            }
            int16_t* out = pcm + (slot * 32) * channels + ch;
            for (int q = 0; q < 4; ++q) {
                sndInt4 low = toPcm4(lo[q]);
                sndInt4 high = toPcm4(hi[q]);
                for (int lane = 0; lane < 4; ++lane) {
                    int j = 4 * q + lane;
                    out[j * channels] = int16_t(low[lane]);
                    if (j > 0) {
                        out[(32 - j) * channels] = int16_t(high[lane]);
                    }
                }
            }
            out[16 * channels] = toPcm(middle);
        }
    }
}

void sndMpegInitSynthesisTables() {
    // Synthesis window: the full 512-point window from its 257 stored coefficients (the second
    // half mirrors the first with the sign flipped, except at multiples of 64), scaled to 16 bits.
    double D[512];
    for (int i = 0; i <= 256; ++i) {
        D[i] = sndMpegWindowCoefficients[i] / 65536.0;
    }
    for (int i = 257; i < 512; ++i) {
        int j = 512 - i;
        D[i] = (j % 64 == 0 ? 1.0 : -1.0) * sndMpegWindowCoefficients[j] / 65536.0;
    }
    std::fill(gWindow, gWindow + 544, 0.0f);
    for (int k = 0; k < 16; ++k) {
        float* row = gWindow + k * kWindowRow;
        double sign = (k & 1) ? -1.0 : 1.0;
        for (int j = 0; j < 16; ++j) {
            row[j] = float(sign * D[32 * k + j] * 32767.0);
        }
        for (int m = 1; m < 16; ++m) {
            row[16 + m] = float(-D[32 * k + 32 - m] * 32767.0);
        }
        row[32] = (k & 1) ? float(-D[32 * k + 16] * 32767.0) : 0.0f;
    }
    for (int i = 0, pos = 0; i < 5; ++i) {
        int count = 16 >> i;
        for (int k = 0; k < count; ++k) {
            gDctCos[pos++] = float(1.0 / (2.0 * std::cos(kPi * (2 * k + 1) / (64 >> i))));
        }
    }
}
