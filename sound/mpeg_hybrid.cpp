// The hybrid filter bank of layer III. The IMDCTs run on four subbands at once (one per vector
// lane) and reduce to DCT-IVs: 18 points for long blocks, 6 for each window of a short block,
// each split into halves down to 9- and 3-point kernels.
#include "sound/mpeg_hybrid.h"

#include "sound/mpeg_tables.h"
#include "sound/mpeg_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

float gAliasCs[8];
float gAliasCa[8];
float gImdctWindow[4][36]; // by block type; type 2 holds the 12-point short window

// Factors of the transforms of size N, filled once by fillTables<N>.
template <int N> struct Tables {
    static float dct4Scale[N];            // 1 / (2 cos(pi (2m+1) / 4N))
    static float dct3Cos[(N + 1) / 2][N]; // cos(pi (2m+1) p / 2N), used for odd N
};
template <int N> float Tables<N>::dct4Scale[N];
template <int N> float Tables<N>::dct3Cos[(N + 1) / 2][N];

template <int N> void fillTables() {
    for (int m = 0; m < N; ++m) {
        Tables<N>::dct4Scale[m] = float(1.0 / (2.0 * std::cos(kPi * (2 * m + 1) / (4 * N))));
    }
    for (int m = 0; m < (N + 1) / 2; ++m) {
        for (int p = 0; p < N; ++p) {
            Tables<N>::dct3Cos[m][p] = float(std::cos(kPi * (2 * m + 1) * p / (2 * N)));
        }
    }
}

template <int N> void dct3(const sndVec4* y, sndVec4* out);

// DCT-IV, out[m] = sum x[k] cos(pi (2m+1)(2k+1) / 4N): the sums of neighbouring inputs go
// through a DCT-III, whose outputs take the factor 1 / (2 cos(pi (2m+1) / 4N)).
template <int N> void dct4(const sndVec4* x, sndVec4* out) {
    sndVec4 y[N];
    y[0] = x[0];
    for (int k = 1; k < N; ++k) {
        y[k] = x[k] + x[k - 1];
    }
    dct3<N>(y, out);
    for (int m = 0; m < N; ++m) {
        out[m] *= Tables<N>::dct4Scale[m];
    }
}

// DCT-III, out[m] = sum y[p] cos(pi (2m+1) p / 2N). Even sizes split into a half-size DCT-III of
// the even inputs and a DCT-IV of the odd ones; odd sizes are summed directly, the outputs m and
// N-1-m sharing the even and odd partial sums.
template <int N> void dct3(const sndVec4* y, sndVec4* out) {
    if constexpr (N % 2 == 0) {
        constexpr int H = N / 2;
        sndVec4 even[H], odd[H], evenOut[H], oddOut[H];
        for (int p = 0; p < H; ++p) {
            even[p] = y[2 * p];
            odd[p] = y[2 * p + 1];
        }
        dct3<H>(even, evenOut);
        dct4<H>(odd, oddOut);
        for (int m = 0; m < H; ++m) {
            out[m] = evenOut[m] + oddOut[m];
            out[N - 1 - m] = evenOut[m] - oddOut[m];
        }
    } else {
        constexpr int H = (N - 1) / 2;
        for (int m = 0; m <= H; ++m) {
            const float* c = Tables<N>::dct3Cos[m];
            sndVec4 even = y[0];
            sndVec4 odd = {};
            for (int p = 1; p < N; p += 2) {
                odd += y[p] * c[p];
            }
            for (int p = 2; p < N; p += 2) {
                even += y[p] * c[p];
            }
            out[m] = even + odd;
            if (m < H) {
                out[N - 1 - m] = even - odd;
            }
        }
    }
}

// 36-point IMDCT of long blocks, windowed by each lane's own window.
void imdctLong(const sndVec4* in, const sndVec4* window, sndVec4* out) {
    sndVec4 c[18];
    dct4<18>(in, c);
    for (int i = 0; i < 9; ++i) {
        out[i] = c[9 + i] * window[i];
    }
    for (int i = 9; i < 27; ++i) {
        out[i] = -c[26 - i] * window[i];
    }
    for (int i = 27; i < 36; ++i) {
        out[i] = -c[i - 27] * window[i];
    }
}

// Three 12-point IMDCTs of a short block's windows, overlapped in the middle of the 36 outputs.
void imdctShort(const sndVec4* in, sndVec4* out) {
    std::fill(out, out + 36, sndVec4{});
    const float* w = gImdctWindow[2];
    for (int win = 0; win < 3; ++win) {
        sndVec4 c[6];
        dct4<6>(in + 6 * win, c);
        sndVec4* o = out + 6 + 6 * win;
        for (int i = 0; i < 3; ++i) {
            o[i] += c[i + 3] * w[i];
        }
        for (int i = 3; i < 9; ++i) {
            o[i] -= c[8 - i] * w[i];
        }
        for (int i = 9; i < 12; ++i) {
            o[i] -= c[i - 9] * w[i];
        }
    }
}

// Short blocks arrive ordered by band, then window; the IMDCT wants each subband's 18 lines as
// three windows of 6.
void reorderShort(const int16_t* shortBands, bool mixed, float* x) {
    float ordered[576];
    std::memcpy(ordered, x, sizeof ordered);
    int i = mixed ? 36 : 0;
    for (int band = mixed ? 3 : 0; band < 13; ++band) {
        int width = shortBands[band + 1] - shortBands[band];
        for (int w = 0; w < 3; ++w) {
            for (int j = 0; j < width && i < 576; ++j, ++i) {
                int f = shortBands[band] + j;
                int target = (f / 6) * 18 + w * 6 + f % 6;
                if (target < 576) {
                    ordered[target] = x[i];
                }
            }
        }
    }
    std::memcpy(x, ordered, sizeof ordered);
}

void antialias(float* x, int subbands) {
    for (int sb = 1; sb < subbands; ++sb) {
        float* lo = x + 18 * sb - 1;
        float* hi = x + 18 * sb;
        for (int k = 0; k < 8; ++k) {
            float a = lo[-k];
            float b = hi[k];
            lo[-k] = a * gAliasCs[k] - b * gAliasCa[k];
            hi[k] = b * gAliasCs[k] + a * gAliasCa[k];
        }
    }
}

// The 36 outputs of four subbands, one per lane, before the overlap.
void imdctGroup(const sndMpegGranule& g, int firstSubband, const float* x, sndVec4* out) {
    // Lines k of the four subbands side by side.
    sndVec4 in[18];
    const float* rows[4] = {x + 18 * firstSubband, x + 18 * (firstSubband + 1),
                            x + 18 * (firstSubband + 2), x + 18 * (firstSubband + 3)};
    for (int k = 0; k < 16; k += 4) {
        sndVec4 r0 = sndLoad4(rows[0] + k), r1 = sndLoad4(rows[1] + k);
        sndVec4 r2 = sndLoad4(rows[2] + k), r3 = sndLoad4(rows[3] + k);
        sndTranspose4(r0, r1, r2, r3);
        in[k] = r0;
        in[k + 1] = r1;
        in[k + 2] = r2;
        in[k + 3] = r3;
    }
    for (int k = 16; k < 18; ++k) {
        in[k] = sndVec4{rows[0][k], rows[1][k], rows[2][k], rows[3][k]};
    }

    int types[4];
    bool anyShort = false;
    bool anyLong = false;
    for (int lane = 0; lane < 4; ++lane) {
        // Mixed blocks keep long windows in the two lowest subbands.
        int type = !g.window_switching                          ? 0
                   : (g.mixed_block && firstSubband + lane < 2) ? 0
                                                                : g.block_type;
        types[lane] = type;
        anyShort |= type == 2;
        anyLong |= type != 2;
    }
    if (anyLong) {
        sndVec4 window[36];
        for (int i = 0; i < 36; ++i) {
            window[i] = sndVec4{gImdctWindow[types[0]][i], gImdctWindow[types[1]][i],
                                gImdctWindow[types[2]][i], gImdctWindow[types[3]][i]};
        }
        imdctLong(in, window, out);
    }
    if (anyShort) {
        sndVec4 shortOut[36];
        imdctShort(in, shortOut);
        if (!anyLong) {
            std::copy(shortOut, shortOut + 36, out);
        } else {
            const sndInt4 isShort = {types[0] == 2 ? -1 : 0, types[1] == 2 ? -1 : 0,
                                     types[2] == 2 ? -1 : 0, types[3] == 2 ? -1 : 0};
            for (int i = 0; i < 36; ++i) {
                out[i] = isShort ? shortOut[i] : out[i];
            }
        }
    }
}

} // namespace

void sndMpegInitHybridTables() {
    for (int i = 0; i < 8; ++i) {
        double c = sndMpegAliasCoefficients[i];
        gAliasCs[i] = float(1.0 / std::sqrt(1.0 + c * c));
        gAliasCa[i] = float(c / std::sqrt(1.0 + c * c));
    }
    for (int i = 0; i < 36; ++i) {
        double normal = std::sin(kPi / 36 * (i + 0.5));
        gImdctWindow[0][i] = float(normal);
        gImdctWindow[1][i] = float(i < 18   ? normal
                                   : i < 24 ? 1.0
                                   : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5))
                                            : 0.0);
        gImdctWindow[3][i] = float(i < 6    ? 0.0
                                   : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5))
                                   : i < 18 ? 1.0
                                            : normal);
        gImdctWindow[2][i] = i < 12 ? float(std::sin(kPi / 12 * (i + 0.5))) : 0.0f;
    }
    fillTables<18>();
    fillTables<9>();
    fillTables<6>();
    fillTables<3>();
}

void sndMpegHybrid(sndMpegDecoder* d, int ch, const sndMpegGranule& g) {
    float x[576];
    std::memcpy(x, d->spectrum[ch], sizeof x);
    bool isShort = g.window_switching && g.block_type == 2;
    int n = g.nonzero;
    if (isShort) {
        reorderShort(sndMpegShortBands[d->samplingIndex], g.mixed_block, x);
        n = 576;
    }
    // Subbands from limit on hold only zeros, before and after the butterflies.
    int limit = std::min(32, (n + 17) / 18 + 1);
    antialias(x, isShort ? (g.mixed_block ? 2 : 0) : limit);

    // The overlap halves hold four subbands side by side: [group][line][subband % 4].
    float* previous = d->hybridBlock[ch][d->hybridIndex[ch]];
    float* next = d->hybridBlock[ch][d->hybridIndex[ch] ^ 1];
    const sndVec4 flipOddSubbands = {1.0f, -1.0f, 1.0f, -1.0f};
    for (int group = 0; group < 8; ++group) {
        int firstSubband = 4 * group;
        sndVec4 out[36];
        if (firstSubband < limit) {
            imdctGroup(g, firstSubband, x, out);
        } else {
            std::fill(out, out + 36, sndVec4{});
        }
        const float* prev = previous + 72 * group;
        float* keep = next + 72 * group;
        // Overlap-add; odd subbands flip the sign of odd slots.
        sndVec4 slots[20];
        for (int i = 0; i < 18; ++i) {
            slots[i] = out[i] + sndLoad4(prev + 4 * i);
            if (i & 1) {
                slots[i] *= flipOddSubbands;
            }
            sndStore4(keep + 4 * i, out[18 + i]);
        }
        slots[18] = slots[19] = sndVec4{};
        // Back to four slots side by side per subband, as the synthesis reads them.
        for (int slotGroup = 0; slotGroup < 5; ++slotGroup) {
            sndVec4* s = slots + 4 * slotGroup;
            sndTranspose4(s[0], s[1], s[2], s[3]);
            for (int lane = 0; lane < 4; ++lane) {
                sndStore4(d->hybridOut[ch][slotGroup][firstSubband + lane], s[lane]);
            }
        }
    }
    d->hybridIndex[ch] ^= 1;
}
