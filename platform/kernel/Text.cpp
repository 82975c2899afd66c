// 8-bit text in Windows-1252: byte comparison, and case folding for the letters of that code page
// (ASCII, the Latin-1 letters 0xC0-0xDE/0xE0-0xFE but for the signs 0xD7/0xF7, and the four
// pairs Windows-1252 adds: S and Z with caron, the OE ligature, Y with diaeresis).
#include "platform/kernel/kernel.h"

#include <cstdint>

namespace {

struct CaseTables {
    unsigned char lower[256];
    unsigned char upper[256];

    CaseTables() {
        for (int c = 0; c < 256; ++c) {
            lower[c] = upper[c] = static_cast<unsigned char>(c);
        }
        for (int c = 'A'; c <= 'Z'; ++c) {
            pair(c, c + 0x20);
        }
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7) {
                pair(c, c + 0x20);
            }
        }
        pair(0x8A, 0x9A);
        pair(0x8C, 0x9C);
        pair(0x8E, 0x9E);
        pair(0x9F, 0xFF);
    }

    void pair(int upperCase, int lowerCase) {
        lower[upperCase] = static_cast<unsigned char>(lowerCase);
        upper[lowerCase] = static_cast<unsigned char>(upperCase);
    }
};

const CaseTables& tables() {
    static const CaseTables instance;
    return instance;
}

int compare(LPCSTR first, LPCSTR second, const unsigned char* fold) {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(first != nullptr ? first : "");
    const unsigned char* b =
        reinterpret_cast<const unsigned char*>(second != nullptr ? second : "");
    for (;; ++a, ++b) {
        unsigned char x = fold != nullptr ? fold[*a] : *a;
        unsigned char y = fold != nullptr ? fold[*b] : *b;
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

LPSTR convert(LPSTR text, const unsigned char* table) {
    uintptr_t bits = reinterpret_cast<uintptr_t>(text);
    if ((bits >> 16) == 0) {
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(table[bits & 0xFF]));
    }
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p) {
        *p = table[*p];
    }
    return text;
}

} // namespace

int lstrcmpA(LPCSTR first, LPCSTR second) {
    return compare(first, second, nullptr);
}

int lstrcmpiA(LPCSTR first, LPCSTR second) {
    return compare(first, second, tables().lower);
}

LPSTR CharUpperA(LPSTR text) {
    return convert(text, tables().upper);
}

LPSTR CharLowerA(LPSTR text) {
    return convert(text, tables().lower);
}
