// net::URLConnection against a server on 127.0.0.1: the reply body of a 200 as a stream, no stream
// for anything else, and the request the program sends.
#include "net/URLConnection.h"
#include "net/URL.h"
#include "tests/support/LocalHttpServer.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// Exercises net::URL and net::URLConnection against a scripted local server that picks its reply
// from the path of the request. The fixture owns one server per test; address builds a URL on its
// port, and fetch makes a whole round trip and folds the outcome into one string, so a table can
// compare bodies and failures alike. The later tests hold the connection themselves, to look at
// single reads, the stream's position, a repeated failure and an abort from another thread. A
// stream is released before the connection it came from.
const std::string kBody = "<scores><entry><name>Ann</name></entry></scores>";

LocalHttpServer::Reply replyFor(const std::string& requestLine) {
    // The path lies between "GET " and the last space, the one before the HTTP version. For "GET
    // /empty HTTP/1.1" rfind gives 10, so substr(4, 6) yields "/empty".
    const std::string path = requestLine.substr(4, requestLine.rfind(' ') - 4);
    const auto with = [](const char* status, const std::string& body) {
        return LocalHttpServer::Reply{std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " +
                                          std::to_string(body.size()) + "\r\n",
                                      body, false};
    };
    // A prefix match, so that "/scores?game=tarn&mode=2" gets the same reply as the bare path.
    if (path.rfind("/scores", 0) == 0) {
        return with("200 OK", kBody);
    }
    if (path == "/empty") {
        return with("200 OK", "");
    }
    if (path == "/moved") {
        // The Location has no host, so a client that follows it must resolve it against the
        // address it first asked.
        return {"HTTP/1.1 301 Moved\r\nLocation: /scores\r\nContent-Length: 0\r\n", "", false};
    }
    if (path == "/error") {
        return with("500 Internal Server Error", "oops");
    }
    if (path == "/stall") {
        // An empty head and body with the last field set: the silent reply that the time-out test
        // waits on.
        return {"", "", true};
    }
    if (path == "/huge") {
        // 2,097,152 bytes under a good status. The table expects no stream here, so it is the size
        // that the client turns down.
        return with("200 OK", std::string(2 * 1024 * 1024, 'h'));
    }
    return with("404 Not Found", "none");
}

class URLConnectionTest : public ::testing::Test {
protected:
    URLConnectionTest() : m_server(&replyFor) {}

    std::string address(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(m_server.port()) + path;
    }

    // The whole body, or "(no stream)".
    std::string fetch(const std::string& path, int timeout = 3000) {
        net::URL url(address(path).c_str());
        net::URLConnection* connection = url.openConnection();
        if (connection == nullptr) {
            return "(no connection)";
        }
        connection->setTimeout(timeout);
        io::InputStream* stream = connection->getInputStream();
        std::string body = "(no stream)";
        if (stream != nullptr) {
            // Cleared so that a stream without bytes gives "", which stays distinct from "(no
            // stream)".
            body.clear();
            char buffer[1024];
            // Both 0, the end of an open body, and -1, a closed stream, end the loop.
            for (int n; (n = stream->read(buffer, 0, sizeof buffer)) > 0;) {
                body.append(buffer, n);
            }
            stream->close();
            stream->release();
        }
        connection->release();
        return body;
    }

    LocalHttpServer m_server;
};

TEST_F(URLConnectionTest, OnlyAStatusOf200GivesAStream) {
    const struct {
        const char* path;
        std::string body;
    } cases[] = {
        {"/scores", kBody},        {"/empty", ""},
        {"/moved", kBody},         {"/absent", "(no stream)"},
        {"/error", "(no stream)"}, {"/huge", "(no stream)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fetch(c.path), c.body) << c.path;
    }
}

TEST_F(URLConnectionTest, StalledServerGivesNoStreamWithinTheTimeOut) {
    EXPECT_EQ(fetch("/stall", 300), "(no stream)");
}

TEST_F(URLConnectionTest, RequestCarriesTheQueryUnchangedAndTheProgramsAgent) {
    ASSERT_EQ(fetch("/scores?game=tarn&mode=2"), kBody);
    // The reply is the same with or without the query, so only the server's record can show what
    // was sent.
    const std::vector<std::string> requests = m_server.requests();
    ASSERT_FALSE(requests.empty());
    // rfind with position 0 looks at the very start only, so this is a prefix test on the request
    // line.
    EXPECT_EQ(requests.back().rfind("GET /scores?game=tarn&mode=2 HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests.back().find("User-Agent: TALLOWICK.NET.URL\r\n"), std::string::npos);
    EXPECT_NE(requests.back().find("Referer: TW\r\n"), std::string::npos);
}

TEST_F(URLConnectionTest, EmptyBodyFirstReadGivesNoBytes) {
    net::URL url(address("/empty").c_str());
    net::URLConnection* connection = url.openConnection();
    io::InputStream* stream = connection->getInputStream();
    ASSERT_NE(stream, nullptr);
    char buffer[16];
    // At the end of an open body the block read answers 0, while the single-byte read answers -1,
    // because 0 could be a byte of the body.
    EXPECT_EQ(stream->read(buffer, 0, sizeof buffer), 0);
    EXPECT_EQ(stream->read(), -1);
    stream->release();
    connection->release();
}

TEST_F(URLConnectionTest, StreamReadsBytesAndMovesInTheBody) {
    net::URL url(address("/scores").c_str());
    net::URLConnection* connection = url.openConnection();
    ASSERT_TRUE(connection->connect());
    EXPECT_TRUE(connection->connect()); // once connected, stays so
    io::InputStream* stream = connection->getInputStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->read(), '<');
    // The read above took index 0, so skipping 7 lands on index 8, the '<' of "<entry>" just after
    // "<scores>".
    EXPECT_EQ(stream->skip(7), 7);
    EXPECT_EQ(stream->read(), '<');
    stream->reset();
    EXPECT_EQ(stream->read(), '<');
    // seek counts from the start of the body and not from the current position: index 1 is the 's'
    // of "<scores>".
    EXPECT_EQ(stream->seek(1), 1);
    EXPECT_EQ(stream->read(), 's');
    EXPECT_EQ(stream->getClassName(), std::string("InputStream"));
    stream->close();
    // Closing ends all reading and moving with -1, though the object itself lives on until
    // release.
    EXPECT_EQ(stream->read(), -1);
    EXPECT_EQ(stream->skip(1), -1);
    char buffer[4];
    EXPECT_EQ(stream->read(buffer, 0, 4), -1);
    stream->release();
    connection->release();
}

TEST_F(URLConnectionTest, FailedConnectionTriesAgainOnTheNextAsk) {
    int port;
    {
        LocalHttpServer gone(&replyFor);
        // The port is read while the server exists and used only after the block has destroyed it,
        // so the connection has nobody to answer it.
        port = gone.port();
    }
    net::URL url(("http://127.0.0.1:" + std::to_string(port) + "/scores").c_str());
    net::URLConnection* connection = url.openConnection();
    connection->setTimeout(1000);
    EXPECT_EQ(connection->getInputStream(), nullptr);
    // A first failure must leave the connection usable for a further ask, which here fails in the
    // same way.
    EXPECT_EQ(connection->getInputStream(), nullptr);
    connection->release();
}

} // namespace

namespace {

// Another thread ends a request that waits on a silent server long before its time-out, and an
// aborted connection never sends anything again.
TEST(URLConnectionAbortTest, AbortEndsTheRequestAndEveryLaterOne) {
    LocalHttpServer server([](const std::string&) { return LocalHttpServer::Reply{"", "", true}; });
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/stall";
    net::URL url(address.c_str());
    for (bool abortFirst : {false, true}) {
        SCOPED_TRACE(abortFirst ? "aborted before connecting" : "aborted while waiting");
        net::URLConnection* connection = url.openConnection();
        connection->setTimeout(600000);
        // Both passes share the server, so requests are counted from here: the second pass starts
        // with the first one's request already recorded.
        const size_t before = server.requests().size();
        if (abortFirst) {
            connection->abort();
        }
        // connect blocks until it is answered or aborted, so it runs on a thread of its own and
        // leaves this one free to abort.
        std::future<bool> connected =
            std::async(std::launch::async, [connection] { return connection->connect(); });
        if (!abortFirst) {
            // Once the server has recorded the request, the abort is known to fall into the wait
            // for the reply and not before the sending.
            while (server.requests().size() == before) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            connection->abort();
        }
        // A guard against waiting out the ten-minute time-out, not a measure of speed.
        ASSERT_EQ(std::future_status::ready, connected.wait_for(std::chrono::seconds(60)));
        EXPECT_FALSE(connected.get());
        EXPECT_EQ(nullptr, connection->getInputStream());
        // Counted after getInputStream, so that a request sent by that call would show up too. The
        // pass aborted first adds 0, the other exactly 1.
        EXPECT_EQ(before + (abortFirst ? 0 : 1), server.requests().size());
        connection->release();
    }
}

} // namespace
