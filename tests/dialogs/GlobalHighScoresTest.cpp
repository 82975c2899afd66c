// The high-score client against a server on 127.0.0.1: the ticker line each kind of reply gives,
// what is sent and when, and the submission address.
#include "game/dialogs/GlobalHighScores.h"
#include "lang/ResourceFile.h"
#include "lang/loadText.h"
#include "platform/inet/inet_testing.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScoreBoardXml.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::BoardLine;
using test_support::boardXml;
using test_support::rankedLines;

const char kNotAvailable[] = "No scores to show right now. Check back soon!";
const char kNoNetwork[] = "The high-score board cannot be reached right now.";
const char kSeparator[] = "     \x95     ";
const int kStreakMode = 0x2000 | 5;
const int kPercentMode = 0x1000 | 5;

std::string streakLine(int rank, const std::string& name, int score) {
    return std::to_string(rank) + ". `b" + name + "`n  " + std::to_string(score) + " in a row";
}

std::string percentLine(int rank, const std::string& name, int score) {
    return std::to_string(rank) + ". `b" + name + "`n  " + std::to_string(score) + "%";
}

LocalHttpServer::Reply withStatus(const std::string& status, const std::string& body) {
    return {"HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n",
            body, false};
}

LocalHttpServer::Reply ok(const std::string& body) {
    return withStatus("200 OK", body);
}

// The path and query of a request as the server received it.
std::string pathOf(const std::string& request) {
    const size_t start = request.find(' ') + 1;
    return request.substr(start, request.find(' ', start) - start);
}

class GlobalHighScoresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string archive = FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin";
        ASSERT_TRUE(std::filesystem::exists(archive)) << "the archive is not built";
        if (lang::ResourceFile::getRoot() == nullptr) {
            lang::ResourceFile::addResourceFile(archive.c_str());
        }
    }

    GlobalHighScoresTest()
        : m_online(true), m_reply(ok(boardXml(rankedLines(3)))),
          m_server([this](const std::string& line) { return answer(line); }) {}

    lang::String base() const {
        return lang::String(("http://127.0.0.1:" + std::to_string(m_server.port()) + "/").c_str());
    }

    void serve(const LocalHttpServer::Reply& reply) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reply = reply;
    }

    LocalHttpServer::Reply answer(const std::string&) {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reply;
    }

    std::vector<std::string> paths() const {
        std::vector<std::string> result;
        for (const std::string& request : m_server.requests()) {
            result.push_back(pathOf(request));
        }
        return result;
    }

    std::string boardPath(int mode) const {
        return "/globalhs.jsp?game=tarn&mode=" + std::to_string(mode);
    }

    // The ticker once the request this asks for has been answered.
    static std::string tickerAfterReply(GlobalHighScores& client, int mode, bool percent = false) {
        client.getTickerText(mode, percent);
        client.waitForRequest(0);
        return client.getTickerText(mode, percent).getBytes();
    }

    inet_testing::ForcedConnectedState m_online;
    std::mutex m_lock;
    LocalHttpServer::Reply m_reply;
    LocalHttpServer m_server;
};

// The ticker is built from the archive's five texts, not from strings of its own: an archive
// with other patterns gives other lines.
TEST_F(GlobalHighScoresTest, TickerPatternsComeFromTheArchive) {
    auto text = [](const char* value) { return std::string(value) + '\0'; };
    archive_bytes::ScratchFolder folder("ticker-patterns");
    const std::string path =
        folder.write("patterns.bin",
                     archive_bytes::plain({{"IDS_WIN_STREAK_ENTRY", text("[^1|^2|^3 wins]")},
                                           {"IDS_WIN_PERCENT_ENTRY", text("<^3 pc for ^2 at ^1>")},
                                           {"IDS_WIN_ENTRY_CONCATENATOR", text(" ~ ")},
                                           {"IDS_WIN_VALUE_NOT_AVAILABLE", text("nothing yet")},
                                           {"IDS_WIN_NETWORK_NOT_AVAILABLE", text("no line")}}));
    // The built archive comes back for the tests that follow, whatever happens here.
    struct ArchiveSwap {
        explicit ArchiveSwap(const std::string& archive) {
            lang::ResourceFile::getRoot()->release();
            lang::ResourceFile::addResourceFile(archive.c_str());
        }
        ~ArchiveSwap() {
            lang::ResourceFile::getRoot()->release();
            lang::ResourceFile::addResourceFile(FENNIMOOR_BINARY_DIR "/bin/Fennimoor.bin");
        }
    } swap(path);

    serve(ok(boardXml({{"Ann", 9, 0}, {"Bob", 8, 0}})));
    GlobalHighScores client(base());
    EXPECT_STREQ("nothing yet", client.getTickerText(kStreakMode, false).getBytes());
    client.waitForRequest(0);
    EXPECT_STREQ("[1|Ann|9 wins] ~ [2|Bob|8 wins]",
                 client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_STREQ("<9 pc for Ann at 1> ~ <8 pc for Bob at 2>",
                 client.getTickerText(kStreakMode, true).getBytes());
    {
        inet_testing::ForcedConnectedState offline(false);
        GlobalHighScores unreachable(base());
        EXPECT_STREQ("no line", unreachable.getTickerText(kPercentMode, true).getBytes());
    }
}

// Twelve lines with the twelfth highlighted: the first ten and the twelfth, in reply order. The
// line shows only once the reply is in, and the same board again sends nothing.
TEST_F(GlobalHighScoresTest, BoardShowsTheFirstTenAndTheHighlightedRank) {
    serve(ok(boardXml(rankedLines(12), 12)));
    GlobalHighScores client(base());
    EXPECT_STREQ(kNotAvailable, client.getTickerText(kStreakMode, false).getBytes());
    client.waitForRequest(0);
    std::string expected;
    for (int rank : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}) {
        expected += (expected.empty() ? "" : kSeparator) +
                    streakLine(rank, "Player" + std::to_string(rank), 100 - rank);
    }
    EXPECT_EQ(expected, client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_EQ(expected, client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_EQ(std::vector<std::string>{boardPath(kStreakMode)}, paths());
}

TEST_F(GlobalHighScoresTest, PercentBoardAndRanksCountedFromOne) {
    serve(ok(boardXml({{"Ann", 90, 0}, {"Bob", 80, 0}, {"Cy", 70, 0}})));
    GlobalHighScores client(base());
    EXPECT_EQ(percentLine(1, "Ann", 90) + kSeparator + percentLine(2, "Bob", 80) + kSeparator +
                  percentLine(3, "Cy", 70),
              tickerAfterReply(client, kPercentMode, true));
    EXPECT_EQ(std::vector<std::string>{boardPath(kPercentMode)}, paths());
}

// Element names in any case, blank text, unknown elements, missing children, and numbers read as
// atoi reads them but held to the int range.
TEST_F(GlobalHighScoresTest, RepliesAreReadLeniently) {
    serve(ok("<Scores>\n  <ENTRY><Name>Ann</Name><SCORE> 12abc</SCORE><other/></ENTRY>\n"
             "  <junk>x</junk>\n  <entry><rank>7</rank></entry>\n"
             "  <entry><name>Max</name><score>99999999999</score><rank>-99999999999</rank>"
             "</entry>\n  <HighLight>+7</HighLight>\n</Scores>"));
    GlobalHighScores client(base());
    EXPECT_EQ(streakLine(1, "Ann", 12) + kSeparator + streakLine(7, "", 0) + kSeparator +
                  streakLine(-2147483647 - 1, "Max", 2147483647),
              tickerAfterReply(client, kStreakMode));
}

// Replies that give no board: the value-not-available text, and the next load asks again.
TEST_F(GlobalHighScoresTest, FailedRepliesShowNoBoardAndAskAgain) {
    struct Case {
        const char* what;
        LocalHttpServer::Reply reply;
    };
    const std::string whole = boardXml(rankedLines(3));
    const std::vector<Case> cases = {
        {"garbage", ok("this is not a board at all")},
        {"truncated XML", ok(whole.substr(0, whole.size() / 2))},
        {"a server error", withStatus("500 Internal Server Error", whole)},
        {"not found", withStatus("404 Not Found", whole)},
        {"an empty body", ok("")},
        {"a body past the reply limit", ok(std::string(10 * 1024 * 1024, '<'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.reply);
        GlobalHighScores client(base());
        const size_t before = paths().size();
        EXPECT_EQ(kNotAvailable, tickerAfterReply(client, kStreakMode));
        client.waitForRequest(0);
        EXPECT_EQ(before + 2, paths().size()); // the second look asked again
        serve(ok(whole));
        EXPECT_EQ(streakLine(1, "Player1", 99) + kSeparator + streakLine(2, "Player2", 98) +
                      kSeparator + streakLine(3, "Player3", 97),
                  tickerAfterReply(client, kStreakMode));
    }
}

TEST_F(GlobalHighScoresTest, NothingListeningShowsNoBoard) {
    lang::String address;
    {
        LocalHttpServer closed([](const std::string&) { return ok(""); });
        address = ("http://127.0.0.1:" + std::to_string(closed.port()) + "/").c_str();
    }
    GlobalHighScores client(address);
    EXPECT_EQ(kNotAvailable, tickerAfterReply(client, kStreakMode));
}

// The HTTP client and the reply reader are opened by the first request, not with the program:
// linked, they and the thirty-odd libraries they need would be loaded before its first line ran
// and stay resident all session. Checked in a process of its own, where nothing has asked yet.
TEST_F(GlobalHighScoresTest, TheClientAndTheReaderAreOpenedByTheFirstRequest) {
    auto loaded = [](const char* file) {
        void* library = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
        if (library != nullptr)
            dlclose(library);
        return library != nullptr;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (const char* file : {"libcurl.so.4", "libxml2.so.2"})
                if (loaded(file))
                    std::fprintf(stderr, "%s is loaded before any request\n", file);
            GlobalHighScores client(base());
            const bool shown =
                tickerAfterReply(client, kStreakMode).find(streakLine(1, "Player1", 99)) == 0;
            if (!shown)
                std::fprintf(stderr, "the first request showed no board\n");
            for (const char* file : {"libcurl.so.4", "libxml2.so.2"})
                if (!loaded(file))
                    std::fprintf(stderr, "%s is not loaded after the request\n", file);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// A reply whose root holds no entries is a board all the same: no line, and no second request.
TEST_F(GlobalHighScoresTest, EmptyBoardIsHeldWithoutAskingAgain) {
    serve(ok("<scores><highlight>3</highlight></scores>"));
    GlobalHighScores client(base());
    EXPECT_EQ(kNotAvailable, tickerAfterReply(client, kStreakMode));
    EXPECT_EQ(kNotAvailable, tickerAfterReply(client, kStreakMode));
    EXPECT_EQ(1u, paths().size());
}

// What a name may hold: markup and markers show as written, controls go, UTF-8 becomes the 8-bit
// code page, and long names are cut.
TEST_F(GlobalHighScoresTest, NamesShowAsWritten) {
    struct Case {
        std::string sent; // as it stands in the XML
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a`b", "a``b"},
        {"`cFF0000Red", "``cFF0000Red"},
        {"^3^1^2", "^3^1^2"},
        {"Tab\tbed", "Tabbed"},
        {"Zo\xC3\xAB", "Zo\xEB"},
        {"&lt;b&gt; &amp; co", "<b> & co"},
        {std::string(300, 'x'), std::string(32, 'x')},
        {"\xE2\x82\xAC" + std::string(40, 'y'), "\x80" + std::string(31, 'y')},
    };
    std::vector<BoardLine> lines;
    std::string expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        lines.push_back({cases[i].sent, 50, static_cast<int>(i + 1)});
        expected += (expected.empty() ? "" : kSeparator) +
                    streakLine(static_cast<int>(i + 1), cases[i].shown, 50);
    }
    serve(ok(boardXml(lines)));
    GlobalHighScores client(base());
    EXPECT_EQ(expected, tickerAfterReply(client, kStreakMode));
}

// Entities are never substituted: an external one reads no file and asks no server, and nested
// ones cannot blow the reply up.
TEST_F(GlobalHighScoresTest, EntitiesAreNotExpanded) {
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE scores [\n"
        "  <!ENTITY file SYSTEM \"file:///etc/hostname\">\n"
        "  <!ENTITY web SYSTEM \"" +
        std::string(base().getBytes()) +
        "entity\">\n]>\n"
        "<scores><entry><name>A&file;&web;</name><score>5</score></entry></scores>";
    std::string nested = "<?xml version=\"1.0\"?>\n<!DOCTYPE scores [\n  <!ENTITY e0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        nested += "  <!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            nested += "&e" + std::to_string(i - 1) + ";";
        }
        nested += "\">\n";
    }
    nested += "]>\n<scores><entry><name>B&e9;</name><score>6</score></entry></scores>";

    serve(ok(external));
    {
        GlobalHighScores client(base());
        EXPECT_EQ(streakLine(1, "A", 5), tickerAfterReply(client, kStreakMode));
    }
    serve(ok(nested));
    {
        GlobalHighScores client(base());
        const std::string shown = tickerAfterReply(client, kStreakMode);
        EXPECT_TRUE(shown == streakLine(1, "B", 6) || shown == kNotAvailable) << shown;
    }
    for (const std::string& path : paths()) {
        EXPECT_EQ(std::string::npos, path.find("entity"));
    }
}

TEST_F(GlobalHighScoresTest, OfflineSendsNothing) {
    inet_testing::ForcedConnectedState offline(false);
    GlobalHighScores client(base());
    EXPECT_STREQ(kNoNetwork, client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_FALSE(client.submitScore("abc", kStreakMode, 4));
    client.waitForRequest(0);
    EXPECT_STREQ(kNoNetwork, client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_TRUE(paths().empty());
}

// The submission while offline stays pending and goes out once the connection is back.
TEST_F(GlobalHighScoresTest, SubmissionWaitsForTheConnection) {
    GlobalHighScores client(base());
    {
        inet_testing::ForcedConnectedState offline(false);
        client.submitScore("abc", kStreakMode, 4);
    }
    tickerAfterReply(client, kStreakMode);
    ASSERT_EQ(1u, paths().size());
    EXPECT_EQ(0u, paths()[0].find("/addglobalhs.jsp?game=tarn&mode=8197&name=abc&score="));
}

// For "abc" the check text's numbers follow from r: the middle is 343 XOR r XOR 1 and the last
// (r * r + score) XOR 1952543343; r has at least three digits.
TEST_F(GlobalHighScoresTest, SubmissionCarriesTheCheckText) {
    GlobalHighScores client(base());
    client.submitScore("abc", kStreakMode, 4);
    client.waitForRequest(0);
    ASSERT_EQ(1u, paths().size());
    const std::string path = paths()[0];
    const std::string head = "/addglobalhs.jsp?game=tarn&mode=8197&name=abc&score=";
    ASSERT_EQ(0u, path.find(head)) << path;
    const std::string check = path.substr(head.size(), path.find("&s=") - head.size());
    EXPECT_EQ("4", path.substr(path.find("&s=") + 3));
    const size_t first = check.find('A');
    const size_t second = check.find('A', first + 1);
    ASSERT_EQ(3u, first) << check;
    ASSERT_NE(std::string::npos, second) << check;
    const int r = std::atoi(check.substr(0, first).c_str());
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 998);
    EXPECT_EQ(343 ^ r ^ 1, std::atoi(check.substr(first + 1, second - first - 1).c_str()));
    EXPECT_EQ((r * r + 4) ^ 1952543343, std::atoi(check.substr(second + 1).c_str()));
}

// The check text for chosen draws: bytes from 0x80 on widen with their sign, the remainder of a
// negative h is negative, and the last number wraps at 32 bits.
TEST_F(GlobalHighScoresTest, CheckTextFollowsTheNameTheScoreAndTheDraw) {
    const struct {
        const char* name;
        int score;
        int r;
        const char* check;
    } cases[] = {
        {"abc", 4, 7, "007A337A1952543322"},
        {"", 1, 998, "998A689A1953382603"},
        {"Zo\xEB", 77, 12, "012A-30A-206"},
        {"\xFF", 5, 100, "100A-102A-10006"},
        {"\x80x", 2147483647, 998, "998A-688A2146484316"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.check, GlobalHighScores::checkText(c.name, c.score, c.r).getBytes())
            << c.name;
    }
}

TEST_F(GlobalHighScoresTest, NamesAreEncodedInTheAddress) {
    struct Case {
        const char* name;
        const char* encoded;
    };
    const Case cases[] = {
        {"A b.\xE9", "A%20b.%E9"},
        {"x&score=1", "x%26score%3D1"},
        {"a-b_c~d", "a-b_c~d"},
        {"50%", "50%25"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.encoded, GlobalHighScores::encodeName(c.name).getBytes()) << c.name;
    }
    GlobalHighScores client(base());
    client.submitScore("A b.\xE9", kStreakMode, 4);
    client.waitForRequest(0);
    ASSERT_EQ(1u, paths().size());
    EXPECT_NE(std::string::npos, paths()[0].find("&name=A%20b.%E9&score="));
}

TEST_F(GlobalHighScoresTest, ScoreBelowOneSendsNothing) {
    GlobalHighScores client(base());
    EXPECT_FALSE(client.submitScore("abc", kStreakMode, 0));
    EXPECT_FALSE(client.submitScore("abc", kStreakMode, -3));
    client.waitForRequest(0);
    EXPECT_TRUE(paths().empty());
}

// A submission answered with garbage goes out again, unchanged, at each load of that board until
// a reply holds entries; after that the board is asked for plainly.
TEST_F(GlobalHighScoresTest, UnconfirmedSubmissionIsSentAgain) {
    serve(ok("garbage"));
    GlobalHighScores client(base());
    client.submitScore("abc", kStreakMode, 4);
    client.waitForRequest(0);
    EXPECT_EQ(kNotAvailable, tickerAfterReply(client, kStreakMode));
    serve(ok(boardXml(rankedLines(2))));
    EXPECT_EQ(streakLine(1, "Player1", 99) + kSeparator + streakLine(2, "Player2", 98),
              tickerAfterReply(client, kStreakMode));
    tickerAfterReply(client, kPercentMode, true);
    tickerAfterReply(client, kStreakMode);
    const std::vector<std::string> sent = paths();
    ASSERT_EQ(5u, sent.size());
    EXPECT_EQ(0u, sent[0].find("/addglobalhs.jsp?"));
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(sent[0], sent[2]);
    EXPECT_EQ(boardPath(kPercentMode), sent[3]);
    EXPECT_EQ(boardPath(kStreakMode), sent[4]);
}

// A submission made while the plain board of its mode is being fetched is not lost: that reply
// does not stand for it, so the next load sends it.
TEST_F(GlobalHighScoresTest, SubmissionDuringARequestIsSentNext) {
    std::unique_ptr<std::lock_guard<std::mutex>> hold(new std::lock_guard<std::mutex>(m_lock));
    GlobalHighScores client(base());
    client.getTickerText(kStreakMode, false); // the server waits for the lock to answer
    client.submitScore("abc", kStreakMode, 4);
    hold.reset();
    client.waitForRequest(0);
    tickerAfterReply(client, kStreakMode);
    tickerAfterReply(client, kStreakMode);
    const std::vector<std::string> sent = paths();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(boardPath(kStreakMode), sent[0]);
    EXPECT_EQ(0u, sent[1].find("/addglobalhs.jsp?"));
}

// The ticker alternates between two boards: while a board is fetched again, the one read before
// for that mode is shown.
TEST_F(GlobalHighScoresTest, HeldBoardShowsWhileItIsFetchedAgain) {
    serve(ok(boardXml({{"Ann", 9, 1}})));
    GlobalHighScores client(base());
    EXPECT_EQ(streakLine(1, "Ann", 9), tickerAfterReply(client, kStreakMode));
    serve(ok(boardXml({{"Bob", 70, 1}})));
    EXPECT_EQ(percentLine(1, "Bob", 70), tickerAfterReply(client, kPercentMode, true));
    serve(ok(boardXml({{"Cy", 10, 1}})));
    EXPECT_EQ(streakLine(1, "Ann", 9), client.getTickerText(kStreakMode, false).getBytes());
    client.waitForRequest(0);
    EXPECT_EQ(streakLine(1, "Cy", 10), client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_EQ(3u, paths().size());
}

// A server that accepts and never answers: the request gives up after its 12 s time-out while
// the window thread goes on; then no board, and the next load asks again.
TEST_F(GlobalHighScoresTest, StalledServerTimesOutOffTheWindowThread) {
    serve({"", "", true});
    GlobalHighScores client(base());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_STREQ(kNotAvailable, client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_STREQ(kNotAvailable, client.getTickerText(kStreakMode, false).getBytes());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    client.waitForRequest(0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(11500));
    serve(ok(boardXml({{"Ann", 9, 1}})));
    EXPECT_EQ(streakLine(1, "Ann", 9), tickerAfterReply(client, kStreakMode));
    EXPECT_EQ(2u, paths().size());
}

// Closing the program while a request waits on a silent server gives the request up instead of
// waiting out its 12 s (the process would hold its single-instance lock meanwhile).
TEST_F(GlobalHighScoresTest, DestructionGivesUpARequestUnderWay) {
    serve({"", "", true});
    const auto start = std::chrono::steady_clock::now();
    {
        GlobalHighScores client(base());
        client.getTickerText(kStreakMode, false);
        while (paths().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST_F(GlobalHighScoresTest, ServiceAddressOfTheRun) {
    {
        test_support::ScopedEnv address("FENNIMOOR_SCORES_URL", base().getBytes());
        GlobalHighScores client;
        EXPECT_EQ(streakLine(1, "Player1", 99) + kSeparator + streakLine(2, "Player2", 98) +
                      kSeparator + streakLine(3, "Player3", 97),
                  tickerAfterReply(client, kStreakMode));
    }
    EXPECT_EQ(1u, paths().size());
}

// The replies above, written as seeds for the reply reader's fuzz target.
TEST(GlobalHighScoresSeeds, BoardsSeedTheReplyFuzzer) {
    const std::filesystem::path folder =
        std::filesystem::path(FENNIMOOR_BINARY_DIR) / "fuzz-corpus" / "score_reply_fuzz";
    std::filesystem::create_directories(folder);
    const std::vector<std::string> seeds = {
        boardXml(rankedLines(12), 12),
        boardXml({{"Ann", 90, 0}, {"Zo\xC3\xAB", 80, 0}, {"a`b^2", 70, 0}}),
        "<Scores><ENTRY><Name>Ann</Name><SCORE> 12abc</SCORE></ENTRY><HighLight>+7</HighLight>"
        "</Scores>",
        "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY e \"x\">]><s><entry><name>&e;</name>"
        "</entry></s>",
        "<scores><highlight>3</highlight></scores>",
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder / ("board" + std::to_string(i) + ".xml"), std::ios::binary);
        out << seeds[i];
        ASSERT_TRUE(out.good());
    }
}

} // namespace
