// net::URL: the pieces of an address, the query kept with the path, and the address rebuilt.
#include "net/URL.h"
#include "net/URLConnection.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Checks net::URL as a value: a text is split into scheme, host, port and path, and toString joins
// the pieces again with escapes where needed. A port left out follows from the scheme, 80 for http
// and 443 for https. No request is sent; openConnection is asked only for addresses it must
// refuse.
TEST(URLTest, AddressesComeApart) {
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"http://scores.example.org/globalhs.jsp?game=tarn&mode=3", "http", "scores.example.org",
         80, "/globalhs.jsp?game=tarn&mode=3"},
        {"https://example.org/add", "https", "example.org", 443, "/add"},
        {"http://127.0.0.1:8080", "http", "127.0.0.1", 8080, ""},
    };
    for (const auto& c : cases) {
        net::URL url(c.text);
        EXPECT_TRUE(url.isValid()) << c.text;
        EXPECT_STREQ(url.getScheme().getBytes(), c.scheme) << c.text;
        EXPECT_STREQ(url.getHost().getBytes(), c.host) << c.text;
        EXPECT_EQ(url.getPort(), c.port) << c.text;
        EXPECT_STREQ(url.getPath().getBytes(), c.path) << c.text;
    }
}

TEST(URLTest, UnparsableAddressOpensNoConnection) {
    // Nothing at all, a text without a scheme, and a port above the largest possible one, 65535.
    for (const char* text : {"", "no address", "http://h:99999/x"}) {
        net::URL url(text);
        EXPECT_FALSE(url.isValid()) << text;
        EXPECT_EQ(url.openConnection(), nullptr) << text;
    }
    net::URL none(nullptr);
    EXPECT_FALSE(none.isValid());
}

TEST(URLTest, AddressIsRebuiltWithEscapes) {
    const struct {
        const char* text;
        const char* rebuilt;
    } cases[] = {
        {"http://h/globalhs.jsp?game=tarn&mode=1", "http://h/globalhs.jsp?game=tarn&mode=1"},
        {"http://h:81/a", "http://h:81/a"},
        {"http://h/add?name=Ann Lee", "http://h/add?name=Ann%20Lee"},
        {"http://h/x?name=\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9",
         "http://h/x?name=%E9%E9%E9%E9%E9%E9%E9%E9%E9%E9"},
    };
    // Escaping works byte by byte: a space becomes %20, and ten bytes of 0xE9 grow to thirty
    // characters. The marks '?', '=' and '&' stay as they are.
    for (const auto& c : cases) {
        // The pointer from getBytes is used within this one expression, while the temporaries
        // behind it still exist.
        EXPECT_STREQ(net::URL(c.text).toString().getBytes(), c.rebuilt) << c.text;
    }
}

TEST(URLTest, CopiesKeepThePieces) {
    net::URL url("http://h:81/p?q");
    net::URL copy(url);
    EXPECT_STREQ(copy.getPath().getBytes(), "/p?q");
    EXPECT_EQ(copy.getPort(), 81);
    EXPECT_TRUE(copy.isValid());
    EXPECT_TRUE(copy.isInstanceOf("URL"));
    EXPECT_TRUE(copy.isInstanceOf("Object"));
}

} // namespace
