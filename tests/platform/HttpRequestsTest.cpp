// HTTP requests of the internet stand-in against a server on 127.0.0.1, driven by the same calls in
// the same order as the program's HTTP client.
#include "platform/inet/inet.h"
#include "platform/inet/inet_testing.h"
#include "tests/support/LocalHttpServer.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// Runs HTTP calls against a local server whose answer depends only on the requested path, then
// checks what the caller gets back. The helper fetch walks through session, connection and
// request, sends, and gathers the outcome in an Exchange; replyFor supplies the server's side.
// Tests that close handles early, seek in the body or misuse handles make the calls themselves.
// Handles form a chain, request under connection under session, and are normally closed from the
// request upwards. A last test, which needs no server, covers the forced answer to whether the
// machine is connected.
const DWORD kProgramFlags = 0x84080300;

// The defaults are also the expected result of a failed send: status 0 and an empty body.
struct Exchange {
    bool sent = false;
    DWORD status = 0;
    std::string body;
};

// Chooses the reply from the path alone and keeps no state between requests, so the order of
// requests does not matter.
LocalHttpServer::Reply replyFor(const std::string& requestLine) {
    LocalHttpServer::Reply reply;
    // Cuts the path out between "GET " and the last space. For "GET /ok HTTP/1.1" that space is at
    // index 7, so 7 - 4 = 3 characters remain, "/ok". A verb of another length would shift the
    // cut.
    const std::string path = requestLine.substr(4, requestLine.rfind(' ') - 4);
    const auto ok = [](const std::string& body) {
        return LocalHttpServer::Reply{
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n", body,
            false};
    };
    // A prefix match, so that longer paths and queries such as "/ok/globalhs.jsp?game=tarn&mode=2"
    // get the same body.
    if (path.rfind("/ok", 0) == 0) {
        return ok("<scores><entry/></scores>");
    }
    if (path == "/empty") {
        return ok("");
    }
    if (path == "/missing") {
        return {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n", "not found", false};
    }
    if (path == "/error") {
        return {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n", "", false};
    }
    // Leads to "/ok", so a client that follows it reports status 200 and the scores, never the
    // 302.
    if (path == "/redirect") {
        return {"HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n", "", false};
    }
    // Points back at itself, so the request can end only when the client gives up following.
    if (path == "/loop") {
        return {"HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n", "", false};
    }
    if (path == "/stall") {
        reply.stall = true;
        return reply;
    }
    // Exactly at the limit must pass and one byte more must fail; the two paths pin down both
    // sides of the bound.
    if (path == "/limit") {
        return ok(std::string(kInternetReplyLimit, 'x'));
    }
    if (path == "/over") {
        return ok(std::string(kInternetReplyLimit + 1, 'x'));
    }
    // Without a Content-Length the client cannot refuse by the header and has to notice the excess
    // while reading the body.
    if (path == "/over-unsized") {
        return {"HTTP/1.1 200 OK\r\n", std::string(kInternetReplyLimit + 1, 'x'), false};
    }
    return {"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n", "", false};
}

class HttpRequestsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the server's list of requests holds only
    // those of the running test.
    HttpRequestsTest() : m_server(&replyFor) {}

    // The program's sequence: open, time-outs, connect, open the request, send, ask the status.
    Exchange fetch(const std::string& path, DWORD timeout = 3000, int port = -1) {
        Exchange exchange;
        HINTERNET session =
            InternetOpenA("TALLOWICK.NET.URL", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        EXPECT_NE(session, nullptr);
        // The time-outs are set on the session alone, before anything is opened under it. The
        // request further down is expected to keep to them, which the stalled server test relies
        // on.
        for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                             INTERNET_OPTION_SEND_TIMEOUT}) {
            EXPECT_TRUE(InternetSetOptionA(session, option, &timeout, sizeof timeout));
        }
        // A negative port stands for the fixture's own server. Another value lets a test aim at a
        // port where nothing listens.
        HINTERNET connection = InternetConnectA(
            session, "127.0.0.1", static_cast<INTERNET_PORT>(port < 0 ? m_server.port() : port),
            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
        EXPECT_NE(connection, nullptr);
        HINTERNET request = HttpOpenRequestA(connection, "GET", path.c_str(), nullptr, "TW",
                                             nullptr, kProgramFlags, 1);
        EXPECT_NE(request, nullptr);
        exchange.sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0) != FALSE;
        // Status and body are read only after a successful send, which leaves the defaults in
        // place on failure.
        if (exchange.sent) {
            DWORD size = sizeof exchange.status;
            EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                                       &exchange.status, &size, nullptr));
            char buffer[65536];
            DWORD got = 0;
            // The end of the body shows as a successful read of 0 bytes, so both the result and
            // the count are checked.
            while (InternetReadFile(request, buffer, sizeof buffer, &got) && got > 0) {
                exchange.body.append(buffer, got);
            }
        }
        // Closed from the request upwards, and also after a failed send, so that no handle is left
        // over.
        EXPECT_TRUE(InternetCloseHandle(request));
        EXPECT_TRUE(InternetCloseHandle(connection));
        EXPECT_TRUE(InternetCloseHandle(session));
        return exchange;
    }

    LocalHttpServer m_server;
};

TEST_F(HttpRequestsTest, RepliesGiveTheirStatusAndBody) {
    const struct {
        const char* path;
        bool sent;
        DWORD status;
        std::string body;
    } cases[] = {
        {"/ok", true, 200, "<scores><entry/></scores>"},
        {"/empty", true, 200, ""},
        {"/missing", true, 404, "not found"},
        {"/error", true, 500, ""},
        {"/redirect", true, 200, "<scores><entry/></scores>"},
        {"/loop", false, 0, ""},
        {"/limit", true, 200, std::string(kInternetReplyLimit, 'x')},
        {"/over", false, 0, ""},
        {"/over-unsized", false, 0, ""},
    };
    for (const auto& c : cases) {
        Exchange exchange = fetch(c.path);
        EXPECT_EQ(exchange.sent, c.sent) << c.path;
        EXPECT_EQ(exchange.status, c.status) << c.path;
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not a whole body of
        // the limit's length.
        EXPECT_TRUE(exchange.body == c.body) << c.path << ": " << exchange.body.size() << " bytes";
    }
}

// A server that accepts and never answers must not hold the caller past its time-outs.
TEST_F(HttpRequestsTest, StalledServerEndsTheRequestAsFailed) {
    // The time-out is 300 milliseconds here, which keeps the wait short.
    EXPECT_FALSE(fetch("/stall", 300).sent);
}

// Closing the request, its connection or its session from another thread ends a request that
// waits on a silent server long before its time-outs; closed before the send, it fails at once.
TEST_F(HttpRequestsTest, ClosingAHandleEndsTheRequestUnderIt) {
    // Ten minutes in milliseconds, far beyond the 60 seconds allowed below, so a request that ends
    // in time was ended by the close and not by its time-out.
    const DWORD longTimeout = 600000;
    // The index picks the handle to close: 0 the session, 1 the connection, 2 the request. With
    // both moments of closing, that makes six rounds.
    for (int closed = 0; closed < 3; ++closed) {
        for (bool beforeSend : {false, true}) {
            SCOPED_TRACE("handle " + std::to_string(closed) + (beforeSend ? " before" : " during"));
            HINTERNET handles[3];
            handles[0] = InternetOpenA("TALLOWICK.NET.URL", INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                                       nullptr, 0);
            for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                                 INTERNET_OPTION_SEND_TIMEOUT}) {
                // The option call takes a writable pointer, hence the cast.
                InternetSetOptionA(handles[0], option, const_cast<DWORD*>(&longTimeout),
                                   sizeof longTimeout);
            }
            handles[1] = InternetConnectA(handles[0], "127.0.0.1",
                                          static_cast<INTERNET_PORT>(m_server.port()), nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, 0, 1);
            handles[2] = HttpOpenRequestA(handles[1], "GET", "/stall", nullptr, "TW", nullptr,
                                          kProgramFlags, 1);
            ASSERT_NE(handles[2], nullptr);
            if (beforeSend) {
                EXPECT_TRUE(InternetCloseHandle(handles[closed]));
            }
            // The async policy forces a separate thread; a deferred call would run only when its
            // result is fetched. The handles are captured by reference and declared before the
            // future, whose destructor waits for the thread, so they outlive the send.
            std::future<BOOL> sent = std::async(std::launch::async, [&handles] {
                return HttpSendRequestA(handles[2], nullptr, 0, nullptr, 0);
            });
            if (!beforeSend) {
                // Gives the other thread time to get into its wait on the silent server, so that
                // the close meets a request under way.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                EXPECT_TRUE(InternetCloseHandle(handles[closed]));
            }
            // A guard against hanging for the ten-minute time-out, not a measure of speed.
            ASSERT_EQ(std::future_status::ready, sent.wait_for(std::chrono::seconds(60)));
            EXPECT_FALSE(sent.get());
            // The other two handles must still close successfully, even when the one above or
            // below them has gone. With the session closed, for example, the request goes next and
            // then the connection.
            for (int other = 2; other >= 0; --other) {
                if (other != closed) {
                    EXPECT_TRUE(InternetCloseHandle(handles[other]));
                }
            }
        }
    }
}

TEST_F(HttpRequestsTest, ClosedPortFails) {
    int port;
    {
        // A server is started only to learn a free port. Once the block ends it is gone, and a
        // connection to that port should be refused.
        LocalHttpServer gone(&replyFor);
        port = gone.port();
    }
    EXPECT_FALSE(fetch("/ok", 1000, port).sent);
}

TEST_F(HttpRequestsTest, RequestCarriesAgentReferrerNoCacheHeadersAndTheQueryUnchanged) {
    ASSERT_TRUE(fetch("/ok/globalhs.jsp?game=tarn&mode=2").sent);
    const std::vector<std::string> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(request.rfind("GET /ok/globalhs.jsp?game=tarn&mode=2 HTTP/1.1\r\n", 0), 0u)
        << request;
    // The agent comes from the name given to InternetOpenA and the referrer from the fifth
    // argument of HttpOpenRequestA, both passed in fetch.
    for (const char* header : {"User-Agent: TALLOWICK.NET.URL\r\n", "Referer: TW\r\n",
                               "Pragma: no-cache\r\n", "Cache-Control: no-cache\r\n"}) {
        EXPECT_NE(request.find(header), std::string::npos) << header << " in " << request;
    }
    EXPECT_EQ(request.find("Cookie:"), std::string::npos) << request;
}

TEST_F(HttpRequestsTest, BodyReadsAndSeeksInMemory) {
    HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection =
        InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(m_server.port()), nullptr,
                         nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    // A null verb stands for GET, which replyFor's cut of the request line depends on.
    HINTERNET request =
        HttpOpenRequestA(connection, nullptr, "/ok", nullptr, nullptr, nullptr, kProgramFlags, 1);
    char buffer[64];
    DWORD got = 99;
    EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &got)); // nothing sent yet
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    ASSERT_TRUE(InternetReadFile(request, buffer, 8, &got));
    EXPECT_EQ(std::string(buffer, got), "<scores>");
    EXPECT_EQ(InternetSetFilePointer(request, 0, nullptr, FILE_BEGIN, 0), 0u);
    // Two bytes on from the start lies the "c" of "<scores>", so the next four bytes read are
    // "core" and the position becomes 6.
    EXPECT_EQ(InternetSetFilePointer(request, 2, nullptr, FILE_CURRENT, 0), 2u);
    ASSERT_TRUE(InternetReadFile(request, buffer, 4, &got));
    EXPECT_EQ(std::string(buffer, got), "core");
    // 6 - 100 lies before the start, so the move is refused.
    EXPECT_EQ(InternetSetFilePointer(request, -100, nullptr, FILE_CURRENT, 0),
              INVALID_SET_FILE_POINTER);
    // A target past the end is held at the end. The body has 8 + 8 + 9 = 25 bytes, so 1000 becomes
    // 25 and the read that follows succeeds with nothing.
    EXPECT_EQ(InternetSetFilePointer(request, 1000, nullptr, FILE_BEGIN, 0), 25u);
    ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 0u);
    DWORD length = 0;
    DWORD size = sizeof length;
    EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length,
                               &size, nullptr));
    EXPECT_EQ(length, 25u);
    // Without the number flag the status comes as text: "200" and its null take 4 of the 8 bytes.
    char text[8];
    size = sizeof text;
    EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, text, &size, nullptr));
    EXPECT_STREQ(text, "200");
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
}

TEST_F(HttpRequestsTest, WrongOrClosedHandlesFail) {
    HINTERNET session = InternetOpenA("agent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
    // A request has to be opened under a connection; a session handle is of the wrong kind.
    EXPECT_EQ(HttpOpenRequestA(session, "GET", "/", nullptr, nullptr, nullptr, 0, 1), nullptr);
    EXPECT_EQ(InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, 1, 0, 1), nullptr);
    EXPECT_EQ(InternetConnectA(session, "", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1),
              nullptr);
    // Opening a connection handle succeeds without a server being set up on port 80; contact is
    // left to the send.
    HINTERNET connection =
        InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(HttpOpenRequestA(connection, "DELETE", "/", nullptr, nullptr, nullptr, 0, 1),
              nullptr);
    EXPECT_FALSE(HttpSendRequestA(connection, nullptr, 0, nullptr, 0));
    DWORD value = 1;
    EXPECT_FALSE(InternetSetOptionA(session, 99, &value, sizeof value));
    EXPECT_TRUE(InternetCloseHandle(connection));
    // A second close of the same handle must fail, and so must using the closed session as a
    // parent at the end.
    EXPECT_FALSE(InternetCloseHandle(connection));
    EXPECT_TRUE(InternetCloseHandle(session));
    EXPECT_FALSE(InternetCloseHandle(session));
    EXPECT_FALSE(InternetCloseHandle(nullptr));
    EXPECT_EQ(
        InternetConnectA(session, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1),
        nullptr);
}

} // namespace

namespace {

// Tests force the connected state both ways and nest: the innermost answer holds, and leaving it
// gives back the one before.
TEST(InternetConnectedStateTest, TestsForceTheAnswer) {
    // A starting value that neither answer uses shows that the calls really write the flags,
    // including the 0 for offline.
    DWORD flags = 0xFF;
    {
        inet_testing::ForcedConnectedState online(true);
        EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
        EXPECT_EQ(static_cast<DWORD>(INTERNET_CONNECTION_LAN), flags);
        {
            inet_testing::ForcedConnectedState offline(false);
            EXPECT_FALSE(InternetGetConnectedState(&flags, 0));
            EXPECT_EQ(0u, flags);
        }
        // The inner answer has ended here, so the outer one holds again. The flags pointer may be
        // null.
        EXPECT_TRUE(InternetGetConnectedState(nullptr, 0));
    }
}

} // namespace
