// Taking addresses apart and putting them together again.
#include "platform/inet/inet.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Takes addresses apart with InternetCrackUrlA, builds them with InternetCreateUrlA, and compares
// the outcome with tables of expected text. The helpers crack and create wrap the raw calls so
// that rows can be compared as plain strings, and both report failure in their result. Two tests
// fill the structure themselves because they are about the caller's buffers: one has pieces copied
// out, the other asks how much room a whole address needs.
struct Pieces {
    bool ok;
    std::string scheme, host, user, password, path, extra;
    int port;
    INTERNET_SCHEME number;
};

Pieces crack(const char* url) {
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    // A null pointer with a nonzero length asks for a pointer into the address instead of a copy;
    // a piece whose length is zero would not be returned.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength =
        parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    Pieces pieces = {};
    pieces.ok = InternetCrackUrlA(url, 0, 0, &parts) != FALSE;
    if (!pieces.ok) {
        return pieces;
    }
    // The pieces point into the address and are not terminated there, so only the length tells
    // where each one ends. A null start becomes an empty string.
    auto text = [](LPSTR start, DWORD length) {
        return start != nullptr ? std::string(start, length) : std::string();
    };
    pieces.scheme = text(parts.lpszScheme, parts.dwSchemeLength);
    pieces.host = text(parts.lpszHostName, parts.dwHostNameLength);
    pieces.user = text(parts.lpszUserName, parts.dwUserNameLength);
    pieces.password = text(parts.lpszPassword, parts.dwPasswordLength);
    pieces.path = text(parts.lpszUrlPath, parts.dwUrlPathLength);
    pieces.extra = text(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    pieces.port = parts.nPort;
    pieces.number = parts.nScheme;
    return pieces;
}

TEST(UrlPiecesTest, AddressesComeApartIntoTheirPieces) {
    const struct {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* extra;
        INTERNET_SCHEME number;
    } cases[] = {
        {"http://scores.example.org/globalhs.jsp?game=tarn&mode=1", "http", "scores.example.org",
         80, "/globalhs.jsp", "?game=tarn&mode=1", INTERNET_SCHEME_HTTP},
        {"https://example.org/a/b", "https", "example.org", 443, "/a/b", "", INTERNET_SCHEME_HTTPS},
        {"HTTP://Example.org:8080", "HTTP", "Example.org", 8080, "", "", INTERNET_SCHEME_HTTP},
        {"http://h/p#part", "http", "h", 80, "/p", "#part", INTERNET_SCHEME_HTTP},
        {"http://h?q=1", "http", "h", 80, "", "?q=1", INTERNET_SCHEME_HTTP},
        {"http://[::1]:81/x", "http", "[::1]", 81, "/x", "", INTERNET_SCHEME_HTTP},
        {"gemini://h/x", "gemini", "h", 0, "/x", "", INTERNET_SCHEME_UNKNOWN},
    };
    for (const auto& c : cases) {
        Pieces pieces = crack(c.url);
        // Fatal, because after a failure the other pieces are all empty and would only add noise.
        ASSERT_TRUE(pieces.ok) << c.url;
        EXPECT_EQ(pieces.scheme, c.scheme) << c.url;
        EXPECT_EQ(pieces.host, c.host) << c.url;
        EXPECT_EQ(pieces.port, c.port) << c.url;
        EXPECT_EQ(pieces.path, c.path) << c.url;
        EXPECT_EQ(pieces.extra, c.extra) << c.url;
        EXPECT_EQ(pieces.number, c.number) << c.url;
    }
}

TEST(UrlPiecesTest, UserAndPasswordAreSeparated) {
    // The colon before the @ separates the password, the one after it the port.
    Pieces pieces = crack("http://ann:secret@h:81/p");
    ASSERT_TRUE(pieces.ok);
    EXPECT_EQ(pieces.user, "ann");
    EXPECT_EQ(pieces.password, "secret");
    EXPECT_EQ(pieces.host, "h");
    EXPECT_EQ(pieces.port, 81);
}

TEST(UrlPiecesTest, MalformedAddressesFail) {
    // The bad ports are one above 65535, a zero and one with a trailing letter. Other rows lack a
    // scheme, a slash, a host or the closing bracket, or have a scheme that starts with a digit or
    // contains a blank.
    for (const char* url :
         {"", "nonsense", "http:/h/p", "://h", "1http://h", "http:///path", "http://h:99999/",
          "http://h:0/", "http://h:8a/", "http://[::1/x", "ht tp://h/"}) {
        EXPECT_FALSE(crack(url).ok) << url;
    }
}

TEST(UrlPiecesTest, PiecesAreCopiedIntoBuffersThatFit) {
    char host[8];
    char path[5];
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    // Five bytes hold the four characters of "/abc" and the terminator exactly.
    parts.dwUrlPathLength = sizeof path;
    ASSERT_TRUE(InternetCrackUrlA("http://host/abc", 0, 0, &parts));
    EXPECT_STREQ(host, "host");
    // The length goes in as the capacity, 8, and comes back as the number of characters without
    // the terminator.
    EXPECT_EQ(parts.dwHostNameLength, 4u);
    EXPECT_STREQ(path, "/abc");
    parts.dwUrlPathLength = sizeof path;
    EXPECT_FALSE(InternetCrackUrlA("http://host/abcd", 0, 0, &parts));
}

std::string create(const char* scheme, const char* host, int port, const char* path, DWORD flags) {
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    // The structure has non-const pointers because cracking uses it too; building an address only
    // reads the pieces.
    parts.lpszScheme = const_cast<char*>(scheme);
    parts.dwSchemeLength = static_cast<DWORD>(std::string(scheme).size());
    parts.lpszHostName = const_cast<char*>(host);
    parts.dwHostNameLength = static_cast<DWORD>(std::string(host).size());
    parts.nPort = static_cast<INTERNET_PORT>(port);
    parts.lpszUrlPath = const_cast<char*>(path);
    parts.dwUrlPathLength = static_cast<DWORD>(std::string(path).size());
    char buffer[256];
    DWORD length = sizeof buffer;
    if (!InternetCreateUrlA(&parts, flags, buffer, &length)) {
        return "(failed)";
    }
    // On success the length leaves out the terminator, unlike the size reported for a short
    // buffer.
    EXPECT_EQ(length, std::string(buffer).size());
    return buffer;
}

TEST(UrlPiecesTest, AddressesAreBuiltFromPieces) {
    const struct {
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        DWORD flags;
        const char* url;
    } cases[] = {
        {"http", "h", 80, "/globalhs.jsp?game=tarn", ICU_ESCAPE, "http://h/globalhs.jsp?game=tarn"},
        {"http", "h", 8080, "/p", ICU_ESCAPE, "http://h:8080/p"},
        {"https", "h", 443, "/p", ICU_ESCAPE, "https://h/p"},
        {"https", "h", 80, "/p", ICU_ESCAPE, "https://h:80/p"},
        {"http", "h", 80, "/a b?name=J\xF6rg", ICU_ESCAPE, "http://h/a%20b?name=J%F6rg"},
        {"http", "h", 80, "/a b", 0, "http://h/a b"},
        {"http", "h", 80, "", ICU_ESCAPE, "http://h"},
        {"http", "", 80, "/p", ICU_ESCAPE, "(failed)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(create(c.scheme, c.host, c.port, c.path, c.flags), c.url) << c.url;
    }
}

TEST(UrlPiecesTest, ShortBufferReportsTheSizeNeeded) {
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    // The lengths stay zero, so the pieces are measured up to their terminators, and the zero port
    // adds nothing to the address.
    parts.lpszScheme = const_cast<char*>("http");
    parts.lpszHostName = const_cast<char*>("host");
    parts.lpszUrlPath = const_cast<char*>("/p");
    char buffer[4];
    DWORD length = sizeof buffer;
    EXPECT_FALSE(InternetCreateUrlA(&parts, ICU_ESCAPE, buffer, &length));
    EXPECT_EQ(length, std::string("http://host/p").size() + 1);
}

} // namespace
