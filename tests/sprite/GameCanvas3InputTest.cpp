// The stage's input routing: what is queued, how presses and releases become names at top level
// and in dialogs, a modal dialog ending the release walk, the cursor names, named events, and the
// debug keys.
#include "lang/ProcessSettings.h"
#include "platform/kernel/kernel_testing.h"
#include "sprite/DialogSprite.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/StageGlobals.h"
#include "tests/sprite/SpriteTestSupport.h"
#include "tests/sprite/StageTestSupport.h"
#include "window/WindowGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stagetest::RecordingCanvas;
using window::Event;

// A button placed at (left, top) with the given state.
sprite::RectButtonSprite* button(int left, int top, int width, int height, int state) {
    // The new sprite's one reference passes to the caller, who has to release it even after
    // handing the sprite to the canvas or a dialog. The number array serves only the init call, so
    // the helper drops its own reference to it straight after.
    auto* made = new sprite::RectButtonSprite();
    lang::IntArray* numbers = spritetest::numbers({left, top, width, height, state});
    made->init(nullptr, numbers);
    numbers->release();
    return made;
}

// Builds a dialog the way button() builds a button. The modal flag goes in twice, to the
// constructor and as the fifth number, so the two can't disagree. The caller owns the reference
// returned.
sprite::DialogSprite* dialog(int left, int top, int width, int height, bool modal) {
    auto* made = new sprite::DialogSprite(modal);
    lang::IntArray* numbers = spritetest::numbers({left, top, width, height, modal ? 1 : 0});
    made->init(nullptr, numbers);
    numbers->release();
    return made;
}

// A dialog that records the keys and named events it is offered and answers as told.
class ListeningDialog : public sprite::DialogSprite {
public:
    // Not modal, so several of these can be stacked and only their answers decide how far an event
    // gets.
    ListeningDialog() : DialogSprite(false) {}
    int keyPressed(int key) override {
        keys.push_back(key);
        return 0;
    }
    // Records the name before answering, so the list also shows how far down the stack an event
    // came. An answer of 0 lets it go on to the dialog below; the 2 used further down ends the
    // walk there.
    int onNamedEvent(lang::String* eventName) override {
        offered.push_back(eventName->getBytes());
        return answer;
    }
    std::vector<int> keys;
    std::vector<std::string> offered;
    int answer = 0;
};

// Gives each test a started canvas on a fake clock. Tests feed it with give(), which only queues,
// and then call tick(), which drains the queue and returns the names heard in that tick.
class StageInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Debug mode and single-stepping are set by free functions and outlive a canvas, so they
        // are put back both here and in TearDown. Otherwise one test's setting would carry over
        // into the next.
        setDebugMode(false);
        sprite::setSingleStep(false);
        canvas = new RecordingCanvas();
        // The canvas must be started before anything is given to it, because an event offered
        // earlier is refused.
        canvas->start();
    }
    void TearDown() override {
        // Releases whatever canvas the member points to now, so a test may swap in another as long
        // as it releases the old one itself.
        canvas->release();
        setDebugMode(false);
        sprite::setSingleStep(false);
    }

    // Hands one event to the canvas as the window does; true when it was queued.
    bool give(int id, int x, int y, int key = 0) {
        // The helper owns one reference to the event and drops it at the end. An event that was
        // queued stays alive after that through the queue's own reference until the tick.
        auto* e = new Event(canvas, id, nullptr);
        e->x = x;
        e->y = y;
        e->key = key;
        // Stays false for an id that none of the cases names, since such an event is not delivered
        // at all.
        bool queued = false;
        switch (id) {
        case Event::MOUSE_DOWN:
            queued = canvas->mouseDown(e, x, y);
            break;
        case Event::MOUSE_UP:
            queued = canvas->mouseUp(e, x, y);
            break;
        case Event::MOUSE_MOVE:
            queued = canvas->mouseMove(e, x, y);
            break;
        case Event::MOUSE_DRAG:
            queued = canvas->mouseDrag(e, x, y);
            break;
        case Event::KEY_PRESS:
            // Keys go through keyDown and keyUp rather than straight to queueEvent, because
            // keyDown is where a parent window is offered Escape before the stage queues it.
            queued = canvas->keyDown(e, key);
            break;
        case Event::KEY_RELEASE:
            queued = canvas->keyUp(e, key);
            break;
        }
        e->release();
        return queued;
    }
    // Gives the events and runs one tick (no time passes, so no frame step).
    std::vector<std::string> tick() {
        // The canvas keeps everything heard during the whole test, so this mark separates the new
        // names from the old. After one click that gave one name, for example, the next tick
        // starts reading at index 1.
        size_t before = canvas->heard.size();
        canvas->timerTick();
        std::vector<std::string> names;
        for (size_t i = before; i < canvas->heard.size(); ++i)
            names.push_back(canvas->heard[i].name);
        return names;
    }
    // Press and release are queued together and handled in the same tick, so the result doesn't
    // tell which of them gave a name. Tests that need to know call give() and tick() for each
    // event separately.
    std::vector<std::string> click(int x, int y) {
        give(Event::MOUSE_DOWN, x, y);
        give(Event::MOUSE_UP, x, y);
        return tick();
    }

    // No test of this fixture advances the clock. A step counted during tick() therefore comes
    // from the input itself, which the debug key test relies on.
    kernel_testing::FakeClock clock{5000};
    RecordingCanvas* canvas = nullptr;
};

TEST_F(StageInput, WhatIsQueued) {
    struct Case {
        const char* name;
        int id, key;
        bool queued;
    };
    const Case cases[] = {
        {"Escape's key-down, no frame takes it", Event::KEY_PRESS, 27, true},
        {"Escape's key-up", Event::KEY_RELEASE, 27, true},
        {"another key", Event::KEY_PRESS, 'A', true},
        {"a special key", Event::KEY_PRESS, Event::KEY_F1, true},
        {"a press", Event::MOUSE_DOWN, 0, true},
        {"a move", Event::MOUSE_MOVE, 0, true},
        {"a drag", Event::MOUSE_DRAG, 0, true},
        {"a release", Event::MOUSE_UP, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(give(c.id, 1, 1, c.key), c.queued);
    }
    // All eight events were given without a tick between them, and the move and the drag share one
    // position. Eight entries show that nothing was merged or dropped on the way in.
    EXPECT_EQ(canvas->inputQueue.size(), 8);
    tick();
    EXPECT_EQ(canvas->inputQueue.size(), 0) << "drained each tick";
    // A null event is refused with false, and the queue stays usable.
    EXPECT_FALSE(canvas->queueEvent(nullptr));
}

// A window that takes Escape only while it is in full screen, as the frame does.
class FrameStub : public window::Component {
public:
    // Counts the offer before deciding, so a refused key shows up in the count as well as a taken
    // one.
    bool keyDown(Event*, int key) override {
        ++offered;
        return key == 27 && fullScreen;
    }
    bool fullScreen = false;
    int offered = 0;
};

class FramedCanvas : public RecordingCanvas {
public:
    // Hands out a plain pointer without adding a reference. The test has to keep the frame alive
    // until the canvas is gone, which is why it releases the frame last.
    window::Component* getParent() override { return frame; }
    window::Component* frame = nullptr;
};

TEST(StageEscape, TheFrameSeesItFirstAndTheOpenDialogGetsItInAWindow) {
    kernel_testing::FakeClock clock{5000};
    auto* frame = new FrameStub();
    auto* canvas = new FramedCanvas();
    canvas->frame = frame;
    canvas->start();
    auto* prompt = new ListeningDialog();
    canvas->addSprite("prompt", prompt, -1);
    // Ticks even when the frame has taken the key, so that a key queued by mistake would still
    // reach the prompt and be seen. keyDown answers true on both routes; only the frame's count
    // and the prompt's list tell them apart.
    auto escape = [&] {
        auto* e = new Event(canvas, Event::KEY_PRESS, nullptr);
        e->key = 27;
        bool taken = canvas->keyDown(e, 27);
        e->release();
        canvas->timerTick();
        return taken;
    };

    frame->fullScreen = true;
    EXPECT_TRUE(escape()) << "consumed by the frame";
    EXPECT_EQ(frame->offered, 1);
    EXPECT_TRUE(prompt->keys.empty()) << "leaving full screen is all it does";

    frame->fullScreen = false;
    EXPECT_TRUE(escape()) << "queued for the dialogs";
    EXPECT_EQ(frame->offered, 2);
    EXPECT_EQ(prompt->keys, std::vector<int>({27}));

    auto* other = new Event(canvas, Event::KEY_PRESS, nullptr);
    other->key = 'a';
    EXPECT_TRUE(canvas->keyDown(other, 'a'));
    other->release();
    EXPECT_EQ(frame->offered, 2) << "other keys go straight to the queue";

    // The 'a' above was queued but never ticked, and its event still holds the canvas as its
    // source. Stopping empties the queue, so that the release below can drop the last reference.
    canvas->stop();
    prompt->release();
    canvas->release();
    frame->release();
}

TEST_F(StageInput, EventsBeforeStartOrWhileStoppingAreDropped) {
    // A separate canvas is needed because SetUp has already started the fixture's one.
    auto* idle = new RecordingCanvas();
    auto* e = new Event(idle, Event::MOUSE_DOWN, nullptr);
    EXPECT_FALSE(idle->queueEvent(e)) << "not started";
    idle->start();
    EXPECT_TRUE(idle->queueEvent(e));
    idle->stop();
    EXPECT_EQ(idle->inputQueue.size(), 0) << "stop empties the queue";
    EXPECT_FALSE(idle->queueEvent(e)) << "stopping";
    idle->start();
    // Being stopped is not final: after another start the same event is accepted again.
    EXPECT_TRUE(idle->queueEvent(e));
    idle->stop(); // a queued event holds its source, the stage itself
    // The test's event also holds the idle canvas as its source, so it goes first and leaves the
    // last reference to the line below.
    e->release();
    idle->release();
}

TEST_F(StageInput, TopLevelButtons) {
    // The fifth number is the state: 1 makes a button that can be pressed, 0 a disabled one. The
    // first button covers x 10 to 60 and y 10 to 30, so (20, 15) hits it, and (120, 15) hits the
    // disabled one.
    sprite::RectButtonSprite* ok = button(10, 10, 50, 20, 1);
    sprite::RectButtonSprite* off = button(100, 10, 50, 20, 0);
    canvas->addSprite("bOk", ok, -1);
    canvas->addSprite("bOff", off, -1);

    EXPECT_EQ(click(20, 15), std::vector<std::string>({"bOk"})) << "the name comes on the press";
    EXPECT_EQ(canvas->heard.back().arg, ok) << "the button is the source";
    EXPECT_TRUE(click(120, 15).empty()) << "a disabled button gives nothing";
    EXPECT_TRUE(click(300, 300).empty());

    ok->setClickOnRelease(true);
    give(Event::MOUSE_DOWN, 20, 15);
    EXPECT_TRUE(tick().empty()) << "a click-on-release press gives nothing";
    EXPECT_EQ(ok->getState(), sprite::ButtonMixin::PRESSED);
    // The release is a few pixels away from the press but still inside the button. Only being over
    // the same button counts, not hitting the same point.
    give(Event::MOUSE_UP, 25, 18);
    EXPECT_EQ(tick(), std::vector<std::string>({"bOk"})) << "the release over it does";
    EXPECT_EQ(ok->getState(), sprite::ButtonMixin::NORMAL);

    give(Event::MOUSE_DOWN, 20, 15);
    give(Event::MOUSE_UP, 300, 300);
    EXPECT_TRUE(tick().empty()) << "a release elsewhere gives nothing";
    // The button must come back up although the release missed it. The press is forgotten too, so
    // the next release over the button finds nothing to complete.
    EXPECT_EQ(ok->getState(), sprite::ButtonMixin::NORMAL);
    give(Event::MOUSE_UP, 20, 15);
    EXPECT_TRUE(tick().empty()) << "a release without its press gives nothing";
    lang::safeRelease(ok);
    lang::safeRelease(off);
}

TEST_F(StageInput, ButtonsInADialog) {
    sprite::DialogSprite* box = dialog(100, 100, 200, 100, false);
    // A child's position is relative to its dialog. With the dialog at (100, 100) this button
    // covers x 110 to 160 and y 110 to 130 on the stage, so (120, 115) hits it while (250, 170)
    // hits only the dialog's background.
    sprite::RectButtonSprite* yes = button(10, 10, 50, 20, 1);
    box->addNamed("bYes", yes);
    canvas->addSprite("box", box, -1);

    EXPECT_EQ(click(120, 115), std::vector<std::string>({"bYes"}));
    EXPECT_EQ(canvas->heard.back().arg, box) << "the dialog is the source";
    EXPECT_EQ(click(250, 170), std::vector<std::string>({""})) << "the dialog swallows the rest";
    // The point (20, 20) lies within the button's own numbers, 10 to 60 by 10 to 30. If the
    // dialog's offset were left out, the click would wrongly give "bYes" here.
    EXPECT_TRUE(click(20, 20).empty()) << "outside the dialog";

    // The switch is set on the dialog, not on the button, and yet it moves the button's name from
    // the press to the release.
    box->setClickOnRelease(true);
    give(Event::MOUSE_DOWN, 120, 115);
    EXPECT_EQ(tick(), std::vector<std::string>({""})) << "the press is consumed";
    give(Event::MOUSE_UP, 121, 116);
    EXPECT_EQ(tick(), std::vector<std::string>({"bYes"}));
    lang::safeRelease(yes);
    box->release();
}

// A modal dialog that does not handle a release keeps it from every dialog below it.
TEST_F(StageInput, AModalDialogEndsTheReleaseWalk) {
    for (bool modalOnTop : {false, true}) {
        SCOPED_TRACE(modalOnTop);
        // Each round needs a stage without the sprites of the round before. The new canvas goes
        // into the fixture's member, so TearDown releases the last one.
        canvas->release();
        canvas = new RecordingCanvas();
        canvas->start();
        sprite::DialogSprite* below = dialog(0, 0, 400, 300, false);
        sprite::RectButtonSprite* yes = button(10, 10, 50, 20, 1);
        below->addNamed("bYes", yes);
        below->setClickOnRelease(true);
        canvas->addSprite("below", below, -1);
        give(Event::MOUSE_DOWN, 20, 15);
        tick();
        // Added only after the press was handled, so the dialog below already has its button
        // pressed. This one covers x 500 to 600 and y 400 to 500, far from the release at (20,
        // 15), so nothing but its being modal can stop the walk.
        sprite::DialogSprite* top = dialog(500, 400, 100, 100, modalOnTop);
        canvas->addSprite("top", top, -1);
        give(Event::MOUSE_UP, 20, 15);
        std::vector<std::string> names = tick();
        if (modalOnTop)
            EXPECT_TRUE(names.empty());
        else
            EXPECT_EQ(names, std::vector<std::string>({"bYes"}));
        top->release();
        lang::safeRelease(yes);
        below->release();
    }
}

TEST_F(StageInput, CursorNamesOncePerEnteringAndLeaving) {
    sprite::RectButtonSprite* ok = button(10, 10, 50, 20, 1);
    canvas->addSprite("bOk", ok, -1);
    sprite::DialogSprite* box = dialog(200, 200, 100, 100, false);
    sprite::RectButtonSprite* inner = button(10, 10, 20, 20, 1);
    box->addNamed("bIn", inner);
    canvas->addSprite("box", box, -1);
    struct Step {
        int x, y;
        std::vector<std::string> names;
    };
    // The rows depend on their order, since a name comes only when the pointer's target changes:
    // each row starts from where the one before left the pointer. The dialog's button covers 210
    // to 230 both ways, so (215, 215) is on it and (250, 250) beside it.
    const Step steps[] = {
        {300, 10, {}},               // over nothing
        {20, 15, {"handCursor"}},    // onto the button
        {25, 16, {}},                // still on it
        {300, 10, {"normalCursor"}}, // off it
        {290, 10, {}},
        {215, 215, {"handCursor"}},   // onto the dialog's button
        {250, 250, {"normalCursor"}}, // onto the dialog's background
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y));
        // Every move gets a tick of its own, so that each name can be tied to the move that caused
        // it.
        give(Event::MOUSE_MOVE, step.x, step.y);
        EXPECT_EQ(tick(), step.names);
    }
    EXPECT_EQ(canvas->cursor, &window::normalCursor.get());
    EXPECT_EQ(ok->getState(), sprite::ButtonMixin::NORMAL) << "hover followed the pointer";
    lang::safeRelease(inner);
    box->release();
    lang::safeRelease(ok);
}

TEST_F(StageInput, NamedEventsReachTheHandlerAndTheDialogs) {
    auto* bottom = new ListeningDialog();
    auto* middle = new ListeningDialog();
    auto* hidden = new ListeningDialog();
    auto* top = new ListeningDialog();
    // The walk starts at the dialog added last. The top one answers 0 and passes the name on, the
    // hidden one is skipped, and this answer ends the walk before the bottom one.
    middle->answer = 2;
    hidden->setVisible(false);
    canvas->addSprite("bottom", bottom, -1);
    canvas->addSprite("middle", middle, -1);
    canvas->addSprite("hidden", hidden, -1);
    canvas->addSprite("top", top, -1);

    // A sprite's finish event carrying a text, as a queued event and through receive.
    auto* text = new lang::String("Won_fireworks");
    auto* e = new Event(bottom, 7, text);
    EXPECT_TRUE(canvas->queueEvent(e));
    EXPECT_EQ(tick(), std::vector<std::string>({"Won_fireworks"}));
    EXPECT_EQ(canvas->heard.back().arg, bottom);
    // receive() handles the event at once, without the queue, so its name is there to check before
    // any tick.
    EXPECT_TRUE(canvas->receive(e));
    EXPECT_EQ(canvas->heard.back().name, "Won_fireworks");
    e->release();
    text->release();

    // Two offers each: one from the queued event and one from receive().
    EXPECT_EQ(top->offered.size(), 2u);
    EXPECT_EQ(middle->offered.size(), 2u);
    EXPECT_TRUE(hidden->offered.empty());
    EXPECT_TRUE(bottom->offered.empty()) << "the middle dialog took it";
    canvas->onNamedEvent(nullptr, nullptr);
    lang::String empty("");
    canvas->onNamedEvent(nullptr, &empty);
    EXPECT_EQ(top->offered.size(), 2u) << "an empty name does nothing";
    for (ListeningDialog* d : {bottom, middle, hidden, top})
        d->release();
}

TEST_F(StageInput, DebugKeysOnlyInDebugMode) {
    struct Case {
        const char* name;
        bool debug;
        bool singleStep;
        int key;
        bool singleStepAfter;
        int steps;
    };
    const Case cases[] = {
        {"F1 without debug mode", false, false, Event::KEY_F1, false, 0},
        {"an arrow without debug mode", false, true, Event::KEY_RIGHT, true, 0},
        {"F1 starts single-stepping", true, false, Event::KEY_F1, true, 0},
        {"F1 ends it", true, true, Event::KEY_F1, false, 0},
        {"right arrow steps once", true, true, Event::KEY_RIGHT, true, 1},
        {"down arrow steps once", true, true, Event::KEY_DOWN, true, 1},
        {"an arrow while running freely", true, false, Event::KEY_RIGHT, false, 0},
        {"another key", true, true, 'A', true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* listener = new ListeningDialog();
        canvas->addSprite("keys", listener, -1);
        setDebugMode(c.debug);
        sprite::setSingleStep(c.singleStep);
        // The canvas is shared by all the cases and its step count keeps growing, so each case
        // compares against the count just before its key.
        int steps = canvas->steps;
        give(Event::KEY_PRESS, 0, 0, c.key);
        tick();
        EXPECT_EQ(sprite::isSingleStep(), c.singleStepAfter);
        EXPECT_EQ(canvas->steps - steps, c.steps);
        EXPECT_EQ(listener->keys, std::vector<int>({c.key})) << "the key still goes to dialogs";
        listener->release();
    }
}

} // namespace
