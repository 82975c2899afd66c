// The entry function's message loop ends on the quit message and on an error answer alike.
#include "game/shell/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The answers the scripted source gives, one per call; each call is counted.
std::vector<BOOL> answers;
size_t calls = 0;

BOOL scriptedSource(LPMSG message, HWND, UINT, UINT) {
    *message = MSG();
    message->message = WM_NULL;
    return calls < answers.size() ? answers[calls++] : (++calls, FALSE);
}

TEST(MessageLoopTest, OnlyAnswersAboveZeroKeepTheLoopGoing) {
    const struct {
        const char* what;
        std::vector<BOOL> script;
        size_t expectedCalls;
    } cases[] = {
        {"quit at once", {FALSE}, 1},
        {"two messages, then quit", {TRUE, TRUE, FALSE}, 3},
        {"an error ends it instead of spinning", {TRUE, -1, TRUE, TRUE}, 2},
    };
    for (const auto& c : cases) {
        answers = c.script;
        calls = 0;
        runMessageLoop(&scriptedSource);
        EXPECT_EQ(calls, c.expectedCalls) << c.what;
    }
}

} // namespace
