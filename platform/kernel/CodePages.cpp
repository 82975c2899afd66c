// Code page conversions: UTF-8 and Windows-1252 (the 8-bit code page of this program) to and
// from UTF-16 units, with the length, buffer and default-character rules the system has.
#include "platform/kernel/kernel.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// Stands in for malformed input in both directions: for a bad UTF-8 sequence when decoding, and
// for a lone surrogate when encoding to UTF-8.
const uint32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes map to the C1 controls of the
// same value, as the system maps them, so every byte survives a round trip.
const uint16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

enum class CodePage { Utf8, Windows1252, Unsupported };

// The ANSI, OEM and thread code pages all become Windows-1252, whatever the machine's locale. Any
// other number makes both conversions return 0.
CodePage codePageOf(UINT codePage) {
    switch (codePage) {
    case CP_UTF8:
        return CodePage::Utf8;
    case CP_ACP:
    case CP_OEMCP:
    case 3: // CP_THREAD_ACP
    case 1252:
        return CodePage::Windows1252;
    default:
        return CodePage::Unsupported;
    }
}

// Code points from 0x10000 up become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose top
// bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
void appendUtf16(std::vector<WCHAR>& out, uint32_t codePoint) {
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        out.push_back(static_cast<WCHAR>(0xD800 + (codePoint >> 10)));
        out.push_back(static_cast<WCHAR>(0xDC00 + (codePoint & 0x3FF)));
    } else {
        out.push_back(static_cast<WCHAR>(codePoint));
    }
}

// Decodes one UTF-8 sequence at text[at]; on a malformed one returns false and sets `length` to
// the bytes of its longest well-formed start (at least 1), which become one U+FFFD.
bool decodeUtf8(const unsigned char* text, size_t size, size_t at, uint32_t& codePoint,
                size_t& length) {
    const unsigned char lead = text[at];
    length = 1;
    if (lead < 0x80) {
        codePoint = lead;
        return true;
    }
    size_t needed;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the failure below, as
    // do stray continuation bytes and leads above 0xF4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 3;
        codePoint = lead & 0x0F;
        // After 0xE0 a second byte below 0xA0 would encode a value under 0x800, and after 0xED one
        // above 0x9F would encode a surrogate.
        if (lead == 0xE0) {
            secondLow = 0xA0;
        } else if (lead == 0xED) {
            secondHigh = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 4;
        codePoint = lead & 0x07;
        // After 0xF0 a second byte below 0x90 would encode a value under 0x10000, and after 0xF4
        // one above 0x8F would pass 0x10FFFF.
        if (lead == 0xF0) {
            secondLow = 0x90;
        } else if (lead == 0xF4) {
            secondHigh = 0x8F;
        }
    } else {
        return false;
    }
    // length counts the bytes accepted so far, so a byte that does not fit is left to start the
    // next sequence: E2 82 41 gives one U+FFFD for the first two bytes, then the letter A. The
    // full E2 82 AC builds 0x2, 0x82 and then 0x20AC.
    while (length < needed) {
        if (at + length >= size) {
            return false;
        }
        const unsigned char next = text[at + length];
        const unsigned char low = length == 1 ? secondLow : 0x80;
        const unsigned char high = length == 1 ? secondHigh : 0xBF;
        if (next < low || next > high) {
            return false;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++length;
    }
    return true;
}

// Cannot fail, since each byte has a value; the result is there to match decodeUtf8 where the
// caller picks between them.
bool decode1252(unsigned char byte, uint32_t& codePoint) {
    codePoint = (byte >= 0x80 && byte < 0xA0) ? kHighControls[byte - 0x80] : byte;
    return true;
}

// The reverse of decode1252. Code points 0x80 to 0x9F are not passed straight through but looked
// up: 0x81 is in the table and keeps its value, while 0x80 is not and fails. The euro sign 0x20AC
// sits at index 0 and gives byte 0x80.
bool encode1252(uint32_t codePoint, char& byte) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        byte = static_cast<char>(codePoint);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Expects no surrogates; WideCharToMultiByte replaces them first. Each continuation byte carries
// six bits: 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
void appendUtf8(std::vector<char>& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Copies a converted text out under the size rules: 0 asks for the size, too small fails.
template <typename Unit> int deliver(const std::vector<Unit>& converted, Unit* out, int outSize) {
    if (outSize == 0) {
        return static_cast<int>(converted.size());
    }
    // Nothing is written when the text does not fit, so the caller never gets a cut-off result. No
    // terminator is added either: the output has one only if the input included it.
    if (out == nullptr || converted.size() > static_cast<size_t>(outSize)) {
        return 0;
    }
    std::memcpy(out, converted.data(), converted.size() * sizeof(Unit));
    return static_cast<int>(converted.size());
}

} // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    const auto page = codePageOf(CodePage);
    if (page == CodePage::Unsupported || lpMultiByteStr == nullptr || cbMultiByte == 0 ||
        cbMultiByte < -1 || cchWideChar < 0) {
        return 0;
    }
    // With -1 the terminator is converted as well, so the output is terminated and the count
    // includes it.
    const size_t size =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    const unsigned char* text = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    std::vector<WCHAR> converted;
    // One reservation is enough, as no input byte yields more than one unit: even a four-byte
    // sequence makes only two.
    converted.reserve(size);
    for (size_t at = 0; at < size;) {
        uint32_t codePoint;
        size_t length = 1;
        bool valid = page == CodePage::Utf8 ? decodeUtf8(text, size, at, codePoint, length)
                                            : decode1252(text[at], codePoint);
        if (!valid) {
            // Strict callers get 0 at the first malformed sequence, before anything has reached
            // their buffer.
            if (dwFlags & MB_ERR_INVALID_CHARS) {
                return 0;
            }
            codePoint = kReplacement;
        }
        appendUtf16(converted, codePoint);
        // length is at least 1 even after a malformed sequence, so the loop moves on each time.
        at += length;
    }
    return deliver(converted, lpWideCharStr, cchWideChar);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
    const auto page = codePageOf(CodePage);
    if (page == CodePage::Unsupported || lpWideCharStr == nullptr || cchWideChar == 0 ||
        cchWideChar < -1 || cbMultiByte < 0) {
        return 0;
    }
    if (page == CodePage::Utf8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)) {
        return 0; // UTF-8 represents everything; the system refuses a default character here
    }
    const size_t size =
        cchWideChar == -1 ? std::wcslen(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    const char defaultChar = lpDefaultChar != nullptr ? lpDefaultChar[0] : '?';
    bool usedDefault = false;
    std::vector<char> converted;
    converted.reserve(size);
    for (size_t at = 0; at < size; ++at) {
        // Keeps the low 16 bits, so each element counts as one UTF-16 unit whatever the width or
        // sign of WCHAR.
        uint32_t unit = static_cast<uint32_t>(lpWideCharStr[at]) & 0xFFFF;
        uint32_t codePoint = unit;
        // A high surrogate as the last unit has no partner to read and is treated as lone. D83D
        // followed by DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600, and the extra step
        // skips the low half.
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < size) {
            uint32_t low = static_cast<uint32_t>(lpWideCharStr[at + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++at;
            }
        }
        const bool loneSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (page == CodePage::Utf8) {
            appendUtf8(converted, loneSurrogate ? kReplacement : codePoint);
            continue;
        }
        char byte;
        // A pair was joined into one code point above, so a character outside Windows-1252 costs
        // one default character, not two.
        if (loneSurrogate || !encode1252(codePoint, byte)) {
            byte = defaultChar;
            usedDefault = true;
        }
        converted.push_back(byte);
    }
    // Set before delivery, so a caller that only asks for the size, or whose buffer is too small,
    // still learns whether a default was used.
    if (lpUsedDefaultChar != nullptr) {
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    }
    return deliver(converted, lpMultiByteStr, cbMultiByte);
}
