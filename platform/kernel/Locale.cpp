// The user's number separators, read from the environment's numeric locale (LC_ALL, LC_NUMERIC,
// LANG) without touching the process-wide locale, so other threads are not disturbed.
#include "platform/kernel/kernel.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace {

// The locale's separator is UTF-8; the program works in Windows-1252. Thin and narrow spaces,
// which that code page lacks, become its no-break space.
std::string to1252(const char* utf8) {
    std::string text = utf8;
    for (const char* thin : {"\xE2\x80\xAF", "\xE2\x80\x89"}) {
        for (size_t at; (at = text.find(thin)) != std::string::npos;) {
            text.replace(at, 3, "\xC2\xA0");
        }
    }
    if (text.empty()) {
        return text;
    }
    WCHAR wide[16];
    int units =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide, 16);
    char narrow[16];
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, narrow, 16, ".", nullptr);
    return std::string(narrow, bytes > 0 ? bytes : 0);
}

} // namespace

int WINAPI GetLocaleInfoA(LCID, LCTYPE LCType, LPSTR lpLCData, int cchData) {
    if (cchData < 0 || (cchData > 0 && lpLCData == nullptr)) {
        return 0;
    }
    nl_item item;
    switch (LCType) {
    case LOCALE_SDECIMAL:
        item = RADIXCHAR;
        break;
    case LOCALE_STHOUSAND:
        item = THOUSEP;
        break;
    default:
        return 0;
    }
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) {
        numeric = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    }
    if (numeric == static_cast<locale_t>(0)) {
        return 0;
    }
    const std::string value = to1252(nl_langinfo_l(item, numeric));
    freelocale(numeric);
    const int needed = static_cast<int>(value.size()) + 1;
    if (cchData == 0) {
        return needed;
    }
    if (cchData < needed) {
        return 0;
    }
    std::memcpy(lpLCData, value.c_str(), needed);
    return needed;
}
