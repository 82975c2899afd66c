// Named notifications: on which frame step each kind of entry fires, how reuse and cancelling
// find their entries, the order of entries due together, pausing, and handlers that change the
// list while it is walked.
#include "lang/Integer.h"
#include "tests/sprite/StageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using stagetest::RecordingCanvas;
using Flags = sprite::GameCanvas3::NotifyFlags;

// Steps the canvas and answers, per name, the numbers of the steps (1 = the first one run here)
// on which it fired.
std::map<std::string, std::vector<int>> runSteps(RecordingCanvas* canvas, int steps) {
    // A name is recorded with the counter as it stands before the step moves it on. If one step
    // ran earlier, first is 1, and a name heard in the third step here carries frame 3, giving 3 -
    // 1 + 1 = 3.
    int first = canvas->frameCounter;
    size_t before = canvas->heard.size();
    for (int i = 0; i < steps; ++i)
        canvas->stepFrame();
    std::map<std::string, std::vector<int>> fired;
    for (size_t i = before; i < canvas->heard.size(); ++i)
        fired[canvas->heard[i].name].push_back(canvas->heard[i].frame - first + 1);
    // A name that never fired has no entry at all, so comparing whole maps also catches a name
    // that should have stayed silent.
    return fired;
}

// One schedule and the steps on which it should fire. For entries that don't repeat, the number of
// steps goes past the last expected firing, so that a surplus one would show.
struct NotifyCase {
    const char* name;
    std::function<void(RecordingCanvas*)> schedule;
    int steps;
    std::map<std::string, std::vector<int>> expected;
};

TEST(StageNotifications, FireOnTheStepTheirFlagsSay) {
    lang::Integer one(1), two(2);
    const NotifyCase cases[] = {
        {"frames",
         [](RecordingCanvas* c) { c->notifyIn(2, "n", 0, nullptr, nullptr); },
         4,
         {{"n", {2}}}},
        {"one second is 25 frames",
         [](RecordingCanvas* c) { c->notifyIn(1, "n", Flags::NOTIFY_SECONDS, nullptr, nullptr); },
         30,
         {{"n", {25}}}},
        {"no delay fires on the next step",
         [](RecordingCanvas* c) { c->notifyIn(0, "n", 0, nullptr, nullptr); },
         3,
         {{"n", {1}}}},
        {"a negative delay fires on the next step",
         [](RecordingCanvas* c) { c->notifyIn(-4, "n", 0, nullptr, nullptr); },
         3,
         {{"n", {1}}}},
        {"repeating",
         [](RecordingCanvas* c) { c->notifyIn(5, "n", Flags::NOTIFY_REPEAT, nullptr, nullptr); },
         16,
         {{"n", {5, 10, 15}}}},
        // A period of 0 would divide by zero: it runs every frame instead.
        {"repeating with period 0",
         [](RecordingCanvas* c) { c->notifyIn(0, "n", Flags::NOTIFY_REPEAT, nullptr, nullptr); },
         4,
         {{"n", {1, 2, 3, 4}}}},
        {"repeating with a negative period",
         [](RecordingCanvas* c) { c->notifyIn(-2, "n", Flags::NOTIFY_REPEAT, nullptr, nullptr); },
         3,
         {{"n", {1, 2, 3}}}},
        {"repeating in seconds under one frame",
         [](RecordingCanvas* c) {
             c->notifyIn(0, "n", Flags::NOTIFY_REPEAT | Flags::NOTIFY_SECONDS, nullptr, nullptr);
         },
         3,
         {{"n", {1, 2, 3}}}},
        {"reuse restarts the pending count",
         [](RecordingCanvas* c) {
             // After one step this entry would have a single frame left and fire on step 1 of the
             // run. The reuse sets it back to three, and the lone 3 expected shows that the old
             // count is gone.
             c->notifyIn(2, "n", 0, nullptr, nullptr);
             c->stepFrame();
             c->notifyIn(3, "n", Flags::NOTIFY_REUSE, nullptr, nullptr);
         },
         5,
         {{"n", {3}}}},
        {"reuse without a pending entry schedules one",
         [](RecordingCanvas* c) { c->notifyIn(2, "n", Flags::NOTIFY_REUSE, nullptr, nullptr); },
         3,
         {{"n", {2}}}},
        {"without reuse a second entry comes",
         [](RecordingCanvas* c) {
             c->notifyIn(2, "n", 0, nullptr, nullptr);
             c->notifyIn(3, "n", 0, nullptr, nullptr);
         },
         4,
         {{"n", {2, 3}}}},
        {"cancel takes every entry of the name",
         [](RecordingCanvas* c) {
             // Without NOTIFY_SAME_ARGS the name alone decides, so the cancel removes the single
             // and the repeating entry alike and leaves "other" in place.
             c->notifyIn(1, "n", 0, nullptr, nullptr);
             c->notifyIn(2, "n", Flags::NOTIFY_REPEAT, nullptr, nullptr);
             c->notifyIn(2, "other", 0, nullptr, nullptr);
             c->notifyIn(9, "n", Flags::NOTIFY_CANCEL, nullptr, nullptr);
         },
         4,
         {{"other", {2}}}},
        {"cancel with the same arg and listener",
         [&](RecordingCanvas* c) {
             // Both entries are due on step 1 under the same name. Only the one holding the
             // cancelled arg goes, so the result is one firing in that step and not two.
             c->notifyIn(1, "n", 0, &one, nullptr);
             c->notifyIn(1, "n", 0, &two, nullptr);
             c->notifyIn(0, "n", Flags::NOTIFY_CANCEL | Flags::NOTIFY_SAME_ARGS, &one, nullptr);
         },
         2,
         {{"n", {1}}}},
        {"cancel with an arg that no entry has",
         [&](RecordingCanvas* c) {
             c->notifyIn(1, "n", 0, &one, nullptr);
             // A cancel that matches nothing leaves the pending entry alone and adds none of its
             // own. An added entry with no delay would also fire on step 1 and make the result {1,
             // 1}.
             c->notifyIn(0, "n", Flags::NOTIFY_CANCEL | Flags::NOTIFY_SAME_ARGS, &two, nullptr);
         },
         2,
         {{"n", {1}}}},
    };
    for (const NotifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* canvas = new RecordingCanvas();
        c.schedule(canvas);
        std::map<std::string, std::vector<int>> fired = runSteps(canvas, c.steps);
        // Steps run inside schedule() count before the first step run here.
        EXPECT_EQ(fired, c.expected);
        canvas->release();
    }
}

TEST(StageNotifications, ReuseKeepsOneEntryAndItsPlace) {
    auto* canvas = new RecordingCanvas();
    canvas->notifyIn(5, "a", 0, nullptr, nullptr);
    canvas->notifyIn(5, "b", 0, nullptr, nullptr);
    // Reuse changes the entry where it stands. Removing it and adding it again would put it behind
    // "b" and so change which fires first when both are due.
    canvas->notifyIn(1, "a", sprite::GameCanvas3::NOTIFY_REUSE, nullptr, nullptr);
    // Stops the test on a wrong size, before the element is fetched and cast.
    ASSERT_EQ(canvas->notifications.size(), 2);
    auto* first =
        static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(0));
    EXPECT_TRUE(first->name.equals("a"));
    EXPECT_EQ(first->frames, 1);
    canvas->release();
}

TEST(StageNotifications, EntriesDueTogetherFireNewestFirst) {
    auto* canvas = new RecordingCanvas();
    canvas->notifyIn(3, "older", 0, nullptr, nullptr);
    canvas->notifyIn(3, "newer", 0, nullptr, nullptr);
    // The repeating entry has the same period as the others' delay, so all three come due on step
    // 3 and the order holds across both kinds.
    canvas->notifyIn(3, "newest", sprite::GameCanvas3::NOTIFY_REPEAT, nullptr, nullptr);
    runSteps(canvas, 3);
    EXPECT_EQ(canvas->names(), (std::vector<std::string>{"newest", "newer", "older"}));
    canvas->release();
}

TEST(StageNotifications, PausedCountsStandStillWhileSpritesGoOn) {
    auto* canvas = new RecordingCanvas();
    auto* box = new sprite::BoundsSprite(0, 0, 10, 10);
    canvas->addSprite("box", box, -1);
    box->moveTo(50, 0, 5);
    canvas->notifyIn(3, "n", 0, nullptr, nullptr);
    // Its firings on steps 2, 4 and 6 all fall within the pause, so the silence checked below
    // covers repeating entries as well as single ones.
    canvas->notifyIn(2, "r", sprite::GameCanvas3::NOTIFY_REPEAT, nullptr, nullptr);
    canvas->stepFrame();
    canvas->setPaused(true);
    runSteps(canvas, 5);
    EXPECT_TRUE(canvas->heard.empty());
    EXPECT_EQ(canvas->frameCounter, 6) << "the counter keeps counting";
    EXPECT_EQ(box->getX(), 50) << "sprites keep moving";
    canvas->setPaused(false);
    // One step ran before the pause and used one of the three frames of "n". The five paused steps
    // used none, so it fires on the second step from here.
    std::map<std::string, std::vector<int>> fired = runSteps(canvas, 3);
    EXPECT_EQ(fired["n"], std::vector<int>({2})) << "two of its three frames were left";
    box->release();
    canvas->release();
}

TEST(StageNotifications, AListenerHearsItsOwnWithTheArg) {
    auto* canvas = new RecordingCanvas();
    auto* listener = new stagetest::NotifiedSprite();
    lang::Integer arg(7);
    canvas->notifyIn(1, "for the sprite", 0, &arg, listener);
    canvas->notifyIn(1, "for the stage", 0, &arg, nullptr);
    // release() answers the count that is left. The test gives up its own reference to show that
    // exactly one remains, the entry's.
    EXPECT_EQ(listener->release(), 1) << "the entry holds a reference";
    // Takes the test's reference back before the step. The entry is finished once it has fired,
    // and without this the listener could be gone before its record is read.
    listener->addRef();
    canvas->stepFrame();
    ASSERT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(listener->heard[0].name, "for the sprite");
    EXPECT_EQ(listener->heard[0].arg, &arg);
    EXPECT_EQ(canvas->names(), std::vector<std::string>({"for the stage"}));
    EXPECT_EQ(canvas->heard[0].arg, &arg) << "the arg is the handler's source";
    listener->release();
    canvas->release();
}

TEST(StageNotifications, RepeatingScheduledFromAHandlerFiresOneStepSooner) {
    auto* canvas = new RecordingCanvas();
    canvas->onHeard = [canvas](const std::string& name) {
        // The handler hears "tick" as well, so it must check the name; otherwise every firing
        // would schedule another repeating entry.
        if (name == "go")
            canvas->notifyIn(3, "tick", sprite::GameCanvas3::NOTIFY_REPEAT, nullptr, nullptr);
    };
    canvas->notifyIn(1, "go", 0, nullptr, nullptr);
    std::map<std::string, std::vector<int>> fired = runSteps(canvas, 9);
    EXPECT_EQ(fired["go"], std::vector<int>({1}));
    // Scheduled during step 1, whose counter has not moved on yet: first on the 2nd step after.
    EXPECT_EQ(fired["tick"], std::vector<int>({3, 6, 9}));
    canvas->release();
}

TEST(StageNotifications, HandlersChangingTheListDuringTheWalk) {
    auto* canvas = new RecordingCanvas();
    canvas->onHeard = [canvas](const std::string& name) {
        if (name == "newer") {
            // Cancels an older entry due in the same step, and schedules one for the next.
            canvas->notifyIn(0, "older", sprite::GameCanvas3::NOTIFY_CANCEL, nullptr, nullptr);
            canvas->notifyIn(0, "later", 0, nullptr, nullptr);
        }
        if (name == "every") // a repeating entry whose handler shortens the list below it
            canvas->notifyIn(0, "bottom", sprite::GameCanvas3::NOTIFY_CANCEL, nullptr, nullptr);
    };
    canvas->notifyIn(9, "bottom", 0, nullptr, nullptr);
    canvas->notifyIn(2, "older", 0, nullptr, nullptr);
    canvas->notifyIn(2, "newer", 0, nullptr, nullptr);
    // The list now reads bottom, older, newer, every, and step 2 walks it from the end. "every"
    // fires at index 3 and its handler removes "bottom", which shifts "every" down to index 2, the
    // next place the walk looks. It must not fire a second time there.
    canvas->notifyIn(2, "every", sprite::GameCanvas3::NOTIFY_REPEAT, nullptr, nullptr);
    std::map<std::string, std::vector<int>> fired = runSteps(canvas, 4);
    // count() asks without inserting, whereas the brackets used for the other names would add an
    // empty list for a missing one.
    EXPECT_EQ(fired.count("older"), 0u) << "cancelled before its turn";
    EXPECT_EQ(fired["newer"], std::vector<int>({2}));
    EXPECT_EQ(fired["later"], std::vector<int>({3})) << "not in the step that scheduled it";
    EXPECT_EQ(fired["every"], std::vector<int>({2, 4})) << "once per due step";
    // Only "every" is left: "bottom" and "older" were cancelled, "newer" and "later" have fired
    // and gone.
    EXPECT_EQ(canvas->notifications.size(), 1);
    canvas->release();
}

TEST(StageNotifications, AHandlerReschedulingItselfWaitsForTheNextStep) {
    auto* canvas = new RecordingCanvas();
    canvas->onHeard = [canvas](const std::string& name) {
        // The firing being handled is already in the record. The sizes seen are 1, 2 and 3, so the
        // first two firings schedule another and the third ends the chain.
        if (name == "again" && canvas->heard.size() < 3)
            canvas->notifyIn(1, "again", sprite::GameCanvas3::NOTIFY_REUSE, nullptr, nullptr);
    };
    canvas->notifyIn(1, "again", 0, nullptr, nullptr);
    // Two steps more than the three firings need, to show that the chain has really ended.
    std::map<std::string, std::vector<int>> fired = runSteps(canvas, 5);
    EXPECT_EQ(fired["again"], std::vector<int>({1, 2, 3}));
    canvas->release();
}

} // namespace
