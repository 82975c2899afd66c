// Four-lane float and integer vectors of the compiler's vector extension (SSE on x86-64), shared
// by the MPEG decoder's filter banks, which run four subbands or four time slots side by side.
#pragma once

#include <cstdint>
#include <cstring>

typedef float sndVec4 __attribute__((vector_size(16)));
typedef int32_t sndInt4 __attribute__((vector_size(16)));

inline sndVec4 sndLoad4(const float* p) {
    sndVec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void sndStore4(float* p, sndVec4 v) {
    std::memcpy(p, &v, sizeof v);
}

inline sndVec4 sndSplat4(float f) {
    return sndVec4{f, f, f, f};
}

// Rows become columns: r[i][j] moves to r[j][i].
inline void sndTranspose4(sndVec4& r0, sndVec4& r1, sndVec4& r2, sndVec4& r3) {
    sndVec4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    sndVec4 t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    sndVec4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
    sndVec4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    r0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
