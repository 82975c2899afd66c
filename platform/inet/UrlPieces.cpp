// Taking an address apart into its pieces and building one from pieces, as the HTTP client does
// before and after a request; pure text work, no network.
#include "platform/inet/inet.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// One scheme known by name. Its port is what cracking reports when the address names none, and
// what building leaves out as redundant.
struct Scheme {
    const char* name;
    INTERNET_SCHEME scheme;
    INTERNET_PORT port;
};

// The 0 for file means it has no default port, so a cracked file address without a port gives
// nPort 0.
const Scheme kSchemes[] = {
    {"http", INTERNET_SCHEME_HTTP, INTERNET_DEFAULT_HTTP_PORT},
    {"https", INTERNET_SCHEME_HTTPS, INTERNET_DEFAULT_HTTPS_PORT},
    {"ftp", INTERNET_SCHEME_FTP, 21},
    {"gopher", INTERNET_SCHEME_GOPHER, 70},
    {"file", INTERNET_SCHEME_FILE, 0},
};

// Case is ignored, so HTTP finds http. Null does not end the work: cracking then reports
// INTERNET_SCHEME_UNKNOWN, and building keeps the name as given.
const Scheme* schemeNamed(const std::string& name) {
    for (const Scheme& scheme : kSchemes) {
        if (strcasecmp(scheme.name, name.c_str()) == 0) {
            return &scheme;
        }
    }
    return nullptr;
}

// Serves InternetCreateUrlA when no scheme name is given. The partial, unknown and default values
// have no row, so they give null and the build fails.
const Scheme* schemeNumbered(INTERNET_SCHEME number) {
    for (const Scheme& scheme : kSchemes) {
        if (scheme.scheme == number) {
            return &scheme;
        }
    }
    return nullptr;
}

// Hands one piece to the caller: a pointer into the address, or a copy into the caller's buffer.
bool give(const char* start, size_t length, LPSTR& pointer, DWORD& size) {
    if (size == 0) {
        return true; // not wanted
    }
    if (pointer == nullptr) {
        pointer = const_cast<char*>(start);
        size = static_cast<DWORD>(length);
        return true;
    }
    // The size asked for counts the terminator, the size reported on success does not: a
    // 4-character host fails with a buffer of 4 and asks for 5, then fits in 5 and reports 4.
    if (length + 1 > size) {
        size = static_cast<DWORD>(length + 1);
        return false;
    }
    std::memcpy(pointer, start, length);
    pointer[length] = '\0';
    size = static_cast<DWORD>(length);
    return true;
}

// A null pointer means the piece is absent. A length of 0 means the text runs to its terminator;
// any other length is taken as it is, so that text needs no terminator.
std::string pieceOf(LPCSTR text, DWORD length) {
    if (text == nullptr) {
        return "";
    }
    return length == 0 ? std::string(text) : std::string(text, length);
}

// Space, control and non-ASCII bytes and the characters no address may hold as they are.
std::string escaped(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The NUL byte is caught by the first test, before strchr could match it with the end of
        // its own list. The percent sign is not listed, so escapes already present survive: "a
        // b%20c" becomes "a%20b%20c".
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

BOOL WINAPI InternetCrackUrlA(LPCSTR lpszUrl, DWORD dwUrlLength, DWORD,
                              LPURL_COMPONENTSA lpUrlComponents) {
    if (lpszUrl == nullptr || lpUrlComponents == nullptr) {
        return FALSE;
    }
    const size_t length = dwUrlLength != 0 ? dwUrlLength : std::strlen(lpszUrl);
    const std::string url(lpszUrl, length);
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return FALSE;
    }
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = url[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return FALSE;
        }
    }
    // Only addresses with an authority are taken, so "mailto:x" fails here.
    if (url.compare(colon, 3, "://") != 0) {
        return FALSE;
    }
    const Scheme* scheme = schemeNamed(url.substr(0, colon));
    const size_t authorityStart = colon + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) {
        authorityEnd = length;
    }
    size_t hostStart = authorityStart;
    size_t userEnd = authorityStart, passwordStart = authorityStart, passwordEnd = authorityStart;
    // The last @ of the authority ends the login, so in "u:p@q@h" the password is "p@q" and the
    // host is "h". An @ in the path or query lies past the range searched.
    const size_t at = url.rfind('@', authorityEnd - 1);
    if (at != std::string::npos && at >= authorityStart && authorityEnd > authorityStart) {
        const size_t split = url.find(':', authorityStart);
        // A colon after the @ belongs to the port, not the login; with none before it, the user
        // runs up to the @ and the password is empty.
        userEnd = split != std::string::npos && split < at ? split : at;
        passwordStart = userEnd < at ? userEnd + 1 : at;
        passwordEnd = at;
        hostStart = at + 1;
    }
    size_t hostEnd = authorityEnd;
    size_t portStart = authorityEnd;
    // A bracketed host contains colons of its own, so the port may only follow the closing
    // bracket. The brackets stay in the host piece.
    if (hostStart < authorityEnd && url[hostStart] == '[') {
        const size_t close = url.find(']', hostStart);
        if (close == std::string::npos || close >= authorityEnd) {
            return FALSE;
        }
        hostEnd = close + 1;
        if (hostEnd < authorityEnd) {
            if (url[hostEnd] != ':') {
                return FALSE;
            }
            portStart = hostEnd + 1;
        }
    } else {
        const size_t portColon = url.find(':', hostStart);
        if (portColon != std::string::npos && portColon < authorityEnd) {
            hostEnd = portColon;
            portStart = portColon + 1;
        }
    }
    // A file address may lack a host, and so may one whose scheme is not in the table.
    if (hostEnd == hostStart && scheme != nullptr && scheme->scheme != INTERNET_SCHEME_FILE) {
        return FALSE;
    }
    unsigned long port = scheme != nullptr ? scheme->port : 0;
    // A colon with no digits after it leaves portStart at authorityEnd, so the scheme's default
    // port stands.
    if (portStart < authorityEnd) {
        port = 0;
        for (size_t i = portStart; i < authorityEnd; ++i) {
            // Checking the running value before the next digit is added keeps it from overflowing,
            // however many digits follow. The check after the loop catches a last digit that
            // passes 65535.
            if (!std::isdigit(static_cast<unsigned char>(url[i])) || port > 65535) {
                return FALSE;
            }
            port = port * 10 + (url[i] - '0');
        }
        if (port == 0 || port > 65535) {
            return FALSE;
        }
    }
    size_t extraStart = url.find_first_of("?#", authorityEnd);
    if (extraStart == std::string::npos) {
        extraStart = length;
    }
    URL_COMPONENTSA& parts = *lpUrlComponents;
    parts.nScheme = scheme != nullptr ? scheme->scheme : INTERNET_SCHEME_UNKNOWN;
    parts.nPort = static_cast<INTERNET_PORT>(port);
    // The pieces point into the caller's text, not into the local copy, which is gone after the
    // return.
    bool fits = give(lpszUrl, colon, parts.lpszScheme, parts.dwSchemeLength);
    // Every piece is handed out even after one did not fit, so a single failed call reports the
    // sizes needed for all short buffers.
    fits &=
        give(lpszUrl + hostStart, hostEnd - hostStart, parts.lpszHostName, parts.dwHostNameLength);
    fits &= give(lpszUrl + authorityStart, userEnd - authorityStart, parts.lpszUserName,
                 parts.dwUserNameLength);
    fits &= give(lpszUrl + passwordStart, passwordEnd - passwordStart, parts.lpszPassword,
                 parts.dwPasswordLength);
    fits &= give(lpszUrl + authorityEnd, extraStart - authorityEnd, parts.lpszUrlPath,
                 parts.dwUrlPathLength);
    fits &= give(lpszUrl + extraStart, length - extraStart, parts.lpszExtraInfo,
                 parts.dwExtraInfoLength);
    return fits ? TRUE : FALSE;
}

BOOL WINAPI InternetCreateUrlA(LPURL_COMPONENTSA lpUrlComponents, DWORD dwFlags, LPSTR lpszUrl,
                               LPDWORD lpdwUrlLength) {
    if (lpUrlComponents == nullptr || lpdwUrlLength == nullptr) {
        return FALSE;
    }
    const URL_COMPONENTSA& parts = *lpUrlComponents;
    std::string schemeName = pieceOf(parts.lpszScheme, parts.dwSchemeLength);
    const Scheme* scheme =
        schemeName.empty() ? schemeNumbered(parts.nScheme) : schemeNamed(schemeName);
    // A given name wins over nScheme, which is read only when the name is empty.
    if (schemeName.empty()) {
        if (scheme == nullptr) {
            return FALSE;
        }
        schemeName = scheme->name;
    }
    const std::string host = pieceOf(parts.lpszHostName, parts.dwHostNameLength);
    if (host.empty()) {
        return FALSE;
    }
    std::string url = schemeName + "://";
    const std::string user = pieceOf(parts.lpszUserName, parts.dwUserNameLength);
    // A password is used only together with a user; alone it is dropped.
    if (!user.empty()) {
        url += user;
        const std::string password = pieceOf(parts.lpszPassword, parts.dwPasswordLength);
        if (!password.empty()) {
            url += ":" + password;
        }
        url += "@";
    }
    url += host;
    // The port is written only when it adds something: 443 is left out for https but kept for
    // http. A scheme outside the table has no default, so any port but 0 is written.
    if (parts.nPort != 0 && (scheme == nullptr || parts.nPort != scheme->port)) {
        url += ":" + std::to_string(parts.nPort);
    }
    std::string path = pieceOf(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (!path.empty() && path[0] != '/') {
        path = "/" + path;
    }
    path += pieceOf(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // Escaping covers the path and extra part only; the login and host go in unchanged.
    url += (dwFlags & ICU_ESCAPE) ? escaped(path) : path;
    if (lpszUrl == nullptr || url.size() + 1 > *lpdwUrlLength) {
        *lpdwUrlLength = static_cast<DWORD>(url.size() + 1);
        return FALSE;
    }
    std::memcpy(lpszUrl, url.c_str(), url.size() + 1);
    *lpdwUrlLength = static_cast<DWORD>(url.size());
    return TRUE;
}
