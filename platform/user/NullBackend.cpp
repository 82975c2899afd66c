// The back-end without a display: windows are records, input is what the tests inject, and the
// desktop and display modes are scripted.
#include "platform/user/Backend.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/user_testing.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

namespace winuser {

namespace {

// Input takes two steps: inject() queues an event from whatever thread calls it and wakes the
// queue of the thread that owns the window, and that thread's own pump() later delivers it. The
// remaining overrides either do nothing, record what they were told for NullDisplay to read back,
// or answer from values NullDisplay has set.
class NullBackend : public Backend {
public:
    void* createWindow(HWND, const WindowRecord&) override {
        return nullptr; // no native window: the Direct3D stand-in composes off-screen
    }
    void destroyWindow(void*) override {}
    void showWindow(void*, bool) override {}
    void placeWindow(void*, const RECT&, bool) override {}
    void leaveFullScreen(void*, int, int) override {}
    void setTitle(void*, const std::string&) override {}
    void setIcon(void*, HICON) override {}
    void setTopmost(void*, bool) override {}
    void minimize(void*, bool) override {}
    void maximize(void*) override {}

    // Moves the calling thread's events out under the lock and delivers them afterwards, in the
    // order they were injected. With A1, B1, A2 pending, a pump on A's thread delivers A1 and A2
    // and leaves B1 for B's thread.
    void pump(int timeoutMilliseconds) override {
        std::deque<RawEvent> mine;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            auto me = std::this_thread::get_id();
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                WindowRecord record;
                bool known = WindowTable::instance().find(it->window, &record);
                if (!known) {
                    // The window has gone since the event was injected, so whichever thread pumps
                    // first drops it; otherwise it would stay in the list for good.
                    it = m_pending.erase(it);
                } else if (record.thread == me) {
                    mine.push_back(*it);
                    it = m_pending.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Delivered with m_lock released: a delivery that led back to setCursor(), captureMouse()
        // or inject() on this thread would otherwise lock the same non-recursive mutex twice.
        for (const RawEvent& event : mine)
            deliverRawEvent(event);
        (void)timeoutMilliseconds; // never the waiting place: waitsOnThread is false
    }
    // False for each thread, so no thread is expected to sleep in pump(). That is why wake() has
    // nothing to do and inject() wakes the message queue instead.
    bool waitsOnThread(std::thread::id) const override { return false; }
    void wake() override {}

    void setCursor(HCURSOR cursor) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_cursor = cursor;
    }
    void captureMouse(bool captured) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_captured = captured;
    }
    void warpMouse(HWND, int, int) override {}

    // Reports true even when inject() drops the event because its window is unknown.
    bool pushInput(const RawEvent& event) override {
        inject(event);
        return true;
    }
    // There is no native window to measure, so the size comes from the record's bounds: left 10
    // and right 650 give a width of 640. For an unknown window the outputs are left untouched.
    bool nativeSize(HWND topLevel, int* width, int* height) override {
        WindowRecord record;
        if (!WindowTable::instance().find(topLevel, &record))
            return false;
        *width = record.bounds.right - record.bounds.left;
        *height = record.bounds.bottom - record.bounds.top;
        return true;
    }

    Desktop desktop() override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_desktop;
    }
    std::vector<DisplayMode> displayModes() override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_modes;
    }
    bool canCoverScreen() override {
        std::lock_guard<std::mutex> guard(m_lock);
        return !m_coverRefused;
    }
    // Shows nothing; the answer is the flag set through claimBoxesShown(), false until then.
    bool messageBox(const std::string&, const std::string&, UINT) override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_boxesClaimed;
    }

    // The window is looked up first because its record names the thread to wake; an event for an
    // unknown window is dropped here.
    void inject(const RawEvent& event) {
        WindowRecord record;
        if (!WindowTable::instance().find(event.window, &record))
            return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pending.push_back(event);
        }
        // Woken only after the event is in m_pending, so a thread that pumps on this wake finds
        // it, and outside the lock, which that pump needs.
        MessageQueue::forThread(record.thread).wake();
    }

    // Guards all the fields below. NullDisplay locks it directly, as a test may run on another
    // thread than the windows.
    mutable std::mutex m_lock;
    std::deque<RawEvent> m_pending;
    HCURSOR m_cursor = nullptr;
    bool m_captured = false;
    // The default work area is 32 rows shorter than the screen (768 - 736), so code that confuses
    // the two gives different results.
    Desktop m_desktop{1024, 768, RECT{0, 0, 1024, 736}};
    std::vector<DisplayMode> m_modes;
    bool m_coverRefused = false;
    bool m_boxesClaimed = false;
};

// The back-end of the NullDisplay now in scope, null outside one. There is a single slot, so only
// one NullDisplay may exist at a time.
NullBackend* installedNull = nullptr;

} // namespace

// Does not set installedNull, so the NullDisplay methods do not act on a back-end made here.
Backend* createNullBackend() {
    return new NullBackend();
}

NullDisplay::NullDisplay() {
    installedNull = new NullBackend();
    installBackend(installedNull);
}

// The back-end is uninstalled before it is deleted, so that the installed pointer never refers to
// a freed object. The screen depth is kept outside the back-end and has to be put back to 32
// separately, or it would carry over into the next test.
NullDisplay::~NullDisplay() {
    installBackend(nullptr);
    winuser::setScreenDepth(32);
    // Windows still standing keep their records; the back-end goes with the scope.
    delete installedNull;
    installedNull = nullptr;
}

void NullDisplay::setDesktop(int width, int height, RECT workArea) {
    std::lock_guard<std::mutex> guard(installedNull->m_lock);
    installedNull->m_desktop = Desktop{width, height, workArea};
}

// Replaces the whole list, keeping the given order and any duplicates; an empty list leaves no
// modes.
void NullDisplay::setDisplayModes(const std::vector<ScriptedMode>& modes) {
    std::lock_guard<std::mutex> guard(installedNull->m_lock);
    installedNull->m_modes.clear();
    for (const auto& mode : modes)
        installedNull->m_modes.push_back(
            DisplayMode{mode.width, mode.height, mode.bitsPerPixel, mode.flags});
}

void NullDisplay::refuseFullScreen(bool refused) {
    std::lock_guard<std::mutex> guard(installedNull->m_lock);
    installedNull->m_coverRefused = refused;
}

void NullDisplay::claimBoxesShown(bool claimed) {
    std::lock_guard<std::mutex> guard(installedNull->m_lock);
    installedNull->m_boxesClaimed = claimed;
}

void NullDisplay::setScreenDepth(int bitsPerPixel) {
    winuser::setScreenDepth(bitsPerPixel);
}

// Like the other input methods, this only queues: the window sees nothing until its own thread
// pumps. The position is passed on as given, without the full-screen mapping SdlBackend applies.
void NullDisplay::moveMouse(HWND topLevel, int x, int y) {
    RawEvent event;
    event.kind = RawEvent::MouseMove;
    event.window = topLevel;
    event.x = x;
    event.y = y;
    installedNull->inject(event);
}

void NullDisplay::leaveWindow(HWND topLevel) {
    RawEvent event;
    event.kind = RawEvent::MouseLeave;
    event.window = topLevel;
    installedNull->inject(event);
}

// Buttons are numbered as SdlBackend reports them: 0 left, 1 right, 2 middle.
void NullDisplay::pressButton(HWND topLevel, int button, bool down, int x, int y) {
    RawEvent event;
    event.kind = RawEvent::MouseButton;
    event.window = topLevel;
    event.button = button;
    event.down = down;
    event.x = x;
    event.y = y;
    installedNull->inject(event);
}

void NullDisplay::pressKey(HWND topLevel, UINT virtualKey, bool down, bool repeat) {
    RawEvent event;
    event.kind = RawEvent::Key;
    event.window = topLevel;
    event.virtualKey = virtualKey;
    event.down = down;
    event.repeat = repeat;
    installedNull->inject(event);
}

void NullDisplay::activate(HWND topLevel, bool active) {
    RawEvent event;
    event.kind = RawEvent::Activate;
    event.window = topLevel;
    // For Activate events, down carries the new state: true when gaining activation, false when
    // losing it.
    event.down = active;
    installedNull->inject(event);
}

void NullDisplay::requestClose(HWND topLevel) {
    RawEvent event;
    event.kind = RawEvent::Close;
    event.window = topLevel;
    installedNull->inject(event);
}

void NullDisplay::expose(HWND topLevel) {
    RawEvent event;
    event.kind = RawEvent::Expose;
    event.window = topLevel;
    installedNull->inject(event);
}

void NullDisplay::minimize(HWND topLevel, bool minimized) {
    RawEvent event;
    event.kind = minimized ? RawEvent::Minimized : RawEvent::Restored;
    event.window = topLevel;
    installedNull->inject(event);
}

HCURSOR NullDisplay::shownCursor() const {
    std::lock_guard<std::mutex> guard(installedNull->m_lock);
    return installedNull->m_cursor;
}

bool NullDisplay::pointerCaptured() const {
    std::lock_guard<std::mutex> guard(installedNull->m_lock);
    return installedNull->m_captured;
}

// Read from the window's record, not from the back-end, whose setIcon() keeps nothing; null for an
// unknown window.
HICON NullDisplay::shownIcon(HWND topLevel) const {
    WindowRecord record;
    return WindowTable::instance().find(topLevel, &record) ? record.icons[ICON_BIG] : nullptr;
}

bool NullDisplay::shownFullScreen(HWND topLevel) const {
    WindowRecord record;
    return WindowTable::instance().find(topLevel, &record) && record.fullScreen;
}

bool NullDisplay::shownVisible(HWND topLevel) const {
    return IsWindowVisible(topLevel) != FALSE;
}

void NullDisplay::wake() {
    MessageQueue::wakeAll();
}

// Translates the numbered kinds into raw events for whichever back-end is installed. False means
// an unknown kind or a back-end that refused the event.
bool pushNativeInput(const NativeInput& input) {
    RawEvent event;
    switch (input.kind) {
    case 0:
        event.kind = RawEvent::MouseMove;
        break;
    case 1:
        event.kind = RawEvent::MouseButton;
        break;
    case 2:
        event.kind = RawEvent::Key;
        break;
    case 3:
        // Here down means shown: true restores the window, false minimises it.
        event.kind = input.down ? RawEvent::Restored : RawEvent::Minimized;
        break;
    case 4:
        event.kind = RawEvent::MouseLeave;
        break;
    default:
        return false;
    }
    event.window = input.topLevel;
    event.x = input.x;
    event.y = input.y;
    event.button = input.button;
    event.down = input.down;
    event.virtualKey = input.virtualKey;
    return backend().pushInput(event);
}

bool nativeWindowSize(HWND topLevel, int* width, int* height) {
    return backend().nativeSize(topLevel, width, height);
}

} // namespace winuser
