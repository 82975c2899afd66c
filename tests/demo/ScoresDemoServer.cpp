// A stand-in high-score service for trying the game's ticker by hand: it listens on 127.0.0.1,
// prints the address to give the game (FENNIMOOR_SCORES_URL) and every request line it gets, and
// answers as the mode typed on its input says:
//   good     a board of twelve with the twelfth highlighted (also the answer to a submission)
//   garbage  a body that is not XML
//   big      a 10 MB body (over the client's reply limit)
//   stall    accepts and never answers
//   500      a server error
//   markup   names holding backquote codes, markers, a tab, UTF-8 and a very long name
// "quit" or the end of the input stops it.
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScoreBoardXml.h"

#include <iostream>
#include <mutex>
#include <string>

namespace {

std::mutex modeLock;
std::string mode = "good";

LocalHttpServer::Reply withStatus(const std::string& status, const std::string& body) {
    return {"HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n",
            body, false};
}

LocalHttpServer::Reply answer(const std::string& requestLine) {
    std::string current;
    {
        std::lock_guard<std::mutex> guard(modeLock);
        current = mode;
    }
    std::cout << "[" << current << "] " << requestLine << std::endl;
    if (current == "garbage") {
        return withStatus("200 OK", "this is not a board");
    }
    if (current == "big") {
        return withStatus("200 OK", std::string(10 * 1024 * 1024, '<'));
    }
    if (current == "stall") {
        return {"", "", true};
    }
    if (current == "500") {
        return withStatus("500 Internal Server Error", "");
    }
    if (current == "markup") {
        return withStatus("200 OK", test_support::boardXml({{"`cFF0000Red`n", 42, 1},
                                                            {"a``b", 41, 2},
                                                            {"^3^1", 40, 3},
                                                            {"Tab\there", 39, 4},
                                                            {"Zo\xC3\xAB", 38, 5},
                                                            {std::string(300, 'W'), 37, 6}},
                                                           5));
    }
    return withStatus("200 OK", test_support::boardXml(test_support::rankedLines(12), 12));
}

} // namespace

int main() {
    LocalHttpServer server(&answer);
    if (server.port() == 0) {
        std::cerr << "could not listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << "FENNIMOOR_SCORES_URL=http://127.0.0.1:" << server.port() << "/" << std::endl;
    std::cout << "modes: good garbage big stall 500 markup; quit ends" << std::endl;
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        if (line == "good" || line == "garbage" || line == "big" || line == "stall" ||
            line == "500" || line == "markup") {
            std::lock_guard<std::mutex> guard(modeLock);
            mode = line;
            std::cout << "mode " << line << std::endl;
        } else if (!line.empty()) {
            std::cout << "unknown mode " << line << std::endl;
        }
    }
    return 0;
}
