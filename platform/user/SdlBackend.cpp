// The back-end on SDL2: top-level windows are SDL windows (with an OpenGL drawable for the
// Direct3D stand-in), SDL events become input, and full screen is the desktop-sized window that
// shows the virtual screen scaled. SDL is started by the first thread that needs it and is called
// only there; other threads wake it with an event of our own.
//
// Waiting: SDL sleeps on the display connection only with drivers that have a native wait (X11,
// Wayland) and only while one of its windows exists; otherwise its wait looks for events every
// millisecond, which keeps an idle program busy. There the thread sleeps on a condition of ours
// instead, which wake() and our own input signal, until the next timer is due. With a native
// wait, pointer moves are read in batches (PointerBatch.h).
#include "platform/user/Backend.h"
#include "platform/user/PointerBatch.h"
#include "platform/user/ScreenFit.h"
#include "platform/user/SdlVideoStart.h"
#include "platform/user/WindowTable.h"
#include "platform/user/X11Screen.h"

#include "platform/modules/modules.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace winuser {

namespace {

UINT virtualKeyOf(SDL_Scancode code, bool* extended) {
    *extended = false;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return 'A' + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return '1' + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return VK_F1 + (code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (code - SDL_SCANCODE_F13);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_RETURN:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_MINUS:
        return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
        return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
        return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
        return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
        return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
        return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
        return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
        return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
        return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
        return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
        return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
        *extended = true;
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_ENTER:
        *extended = true;
        return VK_RETURN;
    case SDL_SCANCODE_KP_0:
        return VK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD:
        return VK_DECIMAL;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_LCTRL:
        return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
        return VK_RCONTROL;
    case SDL_SCANCODE_LSHIFT:
        return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return VK_RSHIFT;
    case SDL_SCANCODE_LALT:
        return VK_LMENU;
    case SDL_SCANCODE_RALT:
        return VK_RMENU;
    case SDL_SCANCODE_LGUI:
        return VK_LWIN;
    case SDL_SCANCODE_RGUI:
        return VK_RWIN;
    case SDL_SCANCODE_APPLICATION:
        return VK_APPS;
    default:
        return 0;
    }
}

SDL_Surface* surfaceOf(const uint32_t* pixels, int width, int height) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
}

class SdlBackend : public Backend {
public:
    bool start() {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // SIGINT and SIGTERM end the program as they end any other; SDL would turn them into a
        // quit event that no window asks for.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (!startSdlVideo())
            return false;
        m_thread = std::this_thread::get_id();
        m_wakeEvent = SDL_RegisterEvents(1);
        const char* driver = SDL_GetCurrentVideoDriver();
        driver = driver ? driver : "";
        m_nativeWait = std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0;
        // The offscreen driver has no input of its own: every event it gives is one we pushed or
        // one made by a call on this thread. Other drivers without a native wait read devices
        // when pumped, so they are still looked at now and then.
        m_devicePollMilliseconds = std::strcmp(driver, "offscreen") == 0 ? -1 : 10;
        SDL_StopTextInput(); // characters come from our own key translation
        return true;
    }

    void* createWindow(HWND window, const WindowRecord& record) override {
        if (!onThread())
            return nullptr;
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if ((record.style & WS_CAPTION) != WS_CAPTION)
            flags |= SDL_WINDOW_BORDERLESS;
        if (record.style & WS_THICKFRAME)
            flags |= SDL_WINDOW_RESIZABLE;
        int width = std::max<int>(1, record.bounds.right - record.bounds.left);
        int height = std::max<int>(1, record.bounds.bottom - record.bounds.top);
        SDL_Window* native = SDL_CreateWindow(record.title.c_str(), record.bounds.left,
                                              record.bounds.top, width, height, flags);
        if (!native) {
            std::fprintf(stderr, "No window could be made: %s\n", SDL_GetError());
            return nullptr;
        }
        if (record.exStyle & WS_EX_TOPMOST)
            SDL_SetWindowAlwaysOnTop(native, SDL_TRUE);
        std::lock_guard<std::mutex> guard(m_lock);
        m_windows[SDL_GetWindowID(native)] = window;
        return native;
    }

    void destroyWindow(void* native) override {
        if (!native || !onThread())
            return;
        auto* window = static_cast<SDL_Window*>(native);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_windows.erase(SDL_GetWindowID(window));
        }
        if (m_covering.erase(window) && m_covering.empty())
            watchScreenSize(window, false);
        // The GL context made on this window stays usable for the other windows; the window
        // itself goes.
        SDL_DestroyWindow(window);
    }

    void showWindow(void* native, bool visible) override {
        if (!native || !onThread())
            return;
        if (visible)
            SDL_ShowWindow(static_cast<SDL_Window*>(native));
        else
            SDL_HideWindow(static_cast<SDL_Window*>(native));
    }

    void placeWindow(void* native, const RECT& client, bool fullScreen) override {
        if (!native || !onThread())
            return;
        auto* window = static_cast<SDL_Window*>(native);
        if (fullScreen) {
            coverScreen(window);
            return;
        }
        uncover(window);
        // The place first: resizing a window of fixed size also moves it, to where SDL last
        // saw it, which right after full screen may still be the screen's corner.
        SDL_SetWindowPosition(window, client.left, client.top);
        SDL_SetWindowSize(window, std::max<int>(1, client.right - client.left),
                          std::max<int>(1, client.bottom - client.top));
    }

    void leaveFullScreen(void* native, int width, int height) override {
        if (!native || !onThread())
            return;
        auto* window = static_cast<SDL_Window*>(native);
        // A window manager gives the window back its size and place from before full screen.
        // Asked for a size here, SDL would move it to where it last saw it (the screen's
        // corner, until the window manager's answer comes in), and a slow window manager would
        // show it there with its frame for a moment.
        if (!uncover(window))
            return;
        // Covered by ourselves: no move, the screen's corner is where it lies already; whoever
        // places it next moves it in one step.
        SDL_SetWindowSize(window, std::max(1, width), std::max(1, height));
    }

    void setTitle(void* native, const std::string& utf8) override {
        if (native && onThread())
            SDL_SetWindowTitle(static_cast<SDL_Window*>(native), utf8.c_str());
    }

    void setIcon(void* native, HICON icon) override {
        const EmbeddedPicture* picture = pictureOfIcon(icon);
        if (!native || !picture || !onThread())
            return;
        SDL_Surface* surface = surfaceOf(picture->pixels, picture->width, picture->height);
        if (!surface)
            return;
        SDL_SetWindowIcon(static_cast<SDL_Window*>(native), surface);
        SDL_FreeSurface(surface);
    }

    void setTopmost(void* native, bool topmost) override {
        if (native && onThread())
            SDL_SetWindowAlwaysOnTop(static_cast<SDL_Window*>(native),
                                     topmost ? SDL_TRUE : SDL_FALSE);
    }

    void minimize(void* native, bool minimized) override {
        if (!native || !onThread())
            return;
        if (minimized)
            SDL_MinimizeWindow(static_cast<SDL_Window*>(native));
        else
            SDL_RestoreWindow(static_cast<SDL_Window*>(native));
    }

    void maximize(void* native) override {
        if (native && onThread())
            SDL_MaximizeWindow(static_cast<SDL_Window*>(native));
    }

    void pump(int timeoutMilliseconds) override {
        if (!onThread())
            return;
        const bool native = m_nativeWait && hasWindows();
        if (timeoutMilliseconds == 0) {
            // The caller looks at its queues next: wakes until now have been seen.
            takeWake();
            if (native && m_pointerBatch.quietMilliseconds(PointerBatch::Clock::now()) > 0)
                handleQueued();
            else
                handlePending();
            return;
        }
        if (native) {
            int timeout = timeoutMilliseconds;
            const int quiet = m_pointerBatch.quietMilliseconds(PointerBatch::Clock::now());
            if (quiet > 0) {
                // Pointer moves were just read: the display waits; our own wakes do not.
                const int limit = timeout < 0 ? quiet : std::min(timeout, quiet);
                waitForWake(limit);
                if (limit == timeout) {
                    // A timer is due: what the pointer did is read before its message.
                    m_pointerBatch.end();
                    handleQueued();
                    return;
                }
                if (handleQueued())
                    return;
                if (timeout > 0)
                    timeout -= limit;
            }
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, timeout))
                handle(event);
            // The wait has just read the display connection: what it brought is queued already.
            handleQueued();
            m_pointerBatch.endRead(PointerBatch::Clock::now());
            return;
        }
        if (handlePending())
            return;
        int limit = timeoutMilliseconds;
        if (m_devicePollMilliseconds >= 0 && (limit < 0 || limit > m_devicePollMilliseconds))
            limit = m_devicePollMilliseconds;
        waitForWake(limit);
        handlePending();
    }

    bool waitsOnThread(std::thread::id thread) const override { return thread == m_thread; }

    void wake() override {
        SDL_Event event = {};
        event.type = m_wakeEvent;
        SDL_PushEvent(&event);
        signalWake();
    }

    void setCursor(HCURSOR cursor) override {
        if (!onThread())
            return;
        const CursorDescriptor* descriptor = describeCursor(cursor);
        if (!descriptor) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Cursor*& made = m_cursors[cursor];
        if (!made) {
            if (descriptor->pixels) {
                SDL_Surface* surface =
                    surfaceOf(descriptor->pixels, descriptor->width, descriptor->height);
                if (surface) {
                    made = SDL_CreateColorCursor(surface, descriptor->hotX, descriptor->hotY);
                    SDL_FreeSurface(surface);
                }
            } else {
                SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
                switch (descriptor->systemId) {
                case 32513:
                    shape = SDL_SYSTEM_CURSOR_IBEAM;
                    break;
                case 32514:
                    shape = SDL_SYSTEM_CURSOR_WAIT;
                    break;
                case 32515:
                    shape = SDL_SYSTEM_CURSOR_CROSSHAIR;
                    break;
                case 32649:
                    shape = SDL_SYSTEM_CURSOR_HAND;
                    break;
                default:
                    break;
                }
                made = SDL_CreateSystemCursor(shape);
            }
        }
        if (made)
            SDL_SetCursor(made);
        SDL_ShowCursor(SDL_ENABLE);
    }

    void captureMouse(bool captured) override {
        if (onThread())
            SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
    }

    void warpMouse(HWND topLevel, int x, int y) override {
        WindowRecord record;
        if (!onThread() || !WindowTable::instance().find(topLevel, &record) || !record.nativeWindow)
            return;
        auto* window = static_cast<SDL_Window*>(record.nativeWindow);
        if (record.fullScreen) {
            const POINT shown = fitOf(record).toScreen(POINT{x, y});
            x = shown.x;
            y = shown.y;
        }
        SDL_WarpMouseInWindow(window, x, y);
    }

    bool pushInput(const RawEvent& event) override {
        WindowRecord record;
        if (!WindowTable::instance().find(event.window, &record) || !record.nativeWindow)
            return false;
        Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(record.nativeWindow));
        SDL_Event sdl = {};
        if (event.kind == RawEvent::MouseMove) {
            sdl.type = SDL_MOUSEMOTION;
            sdl.motion.windowID = id;
            sdl.motion.x = event.x;
            sdl.motion.y = event.y;
        } else if (event.kind == RawEvent::MouseButton) {
            sdl.type = event.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            sdl.button.windowID = id;
            sdl.button.button = event.button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
            sdl.button.state = event.down ? SDL_PRESSED : SDL_RELEASED;
            sdl.button.clicks = 1;
            sdl.button.x = event.x;
            sdl.button.y = event.y;
        } else if (event.kind == RawEvent::MouseLeave) {
            sdl.type = SDL_WINDOWEVENT;
            sdl.window.windowID = id;
            sdl.window.event = SDL_WINDOWEVENT_LEAVE;
        } else if (event.kind == RawEvent::Key) {
            SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
            for (int i = SDL_SCANCODE_A; i < SDL_NUM_SCANCODES && code == SDL_SCANCODE_UNKNOWN;
                 ++i) {
                bool extended;
                if (virtualKeyOf(static_cast<SDL_Scancode>(i), &extended) == event.virtualKey)
                    code = static_cast<SDL_Scancode>(i);
            }
            if (code == SDL_SCANCODE_UNKNOWN)
                return false;
            sdl.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
            sdl.key.windowID = id;
            sdl.key.state = event.down ? SDL_PRESSED : SDL_RELEASED;
            sdl.key.keysym.scancode = code;
        } else if (event.kind == RawEvent::Restored || event.kind == RawEvent::Minimized) {
            // What SDL says when the window manager maps or unmaps the window.
            sdl.type = SDL_WINDOWEVENT;
            sdl.window.windowID = id;
            sdl.window.event = event.kind == RawEvent::Restored ? SDL_WINDOWEVENT_SHOWN
                                                                : SDL_WINDOWEVENT_HIDDEN;
        } else {
            return false;
        }
        bool pushed = SDL_PushEvent(&sdl) == 1;
        signalWake();
        return pushed;
    }

    bool nativeSize(HWND topLevel, int* width, int* height) override {
        WindowRecord record;
        if (!onThread() || !WindowTable::instance().find(topLevel, &record) || !record.nativeWindow)
            return false;
        SDL_GetWindowSize(static_cast<SDL_Window*>(record.nativeWindow), width, height);
        return true;
    }

    Desktop desktop() override {
        Desktop answer;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            answer.width = mode.w;
            answer.height = mode.h;
        }
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            answer.workArea = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
        else
            answer.workArea = RECT{0, 0, answer.width, answer.height};
        return answer;
    }

    bool canCoverScreen() override {
        SDL_DisplayMode mode;
        return onThread() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    }

    std::vector<DisplayMode> displayModes() override {
        std::vector<DisplayMode> modes;
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0)
                continue;
            // Bytes, not bits: the 32-bit RGB888 format says 24 bits per pixel.
            DisplayMode entry{mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8,
                              0};
            bool seen = false;
            for (const auto& other : modes)
                seen = seen || (other.width == entry.width && other.height == entry.height &&
                                other.bitsPerPixel == entry.bitsPerPixel);
            if (!seen)
                modes.push_back(entry);
        }
        return modes;
    }

    bool messageBox(const std::string& text, const std::string& caption, UINT type) override {
        if (!onThread())
            return false;
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0) == MB_ICONERROR)
            flags = SDL_MESSAGEBOX_ERROR;
        else if ((type & 0xF0) == MB_ICONWARNING)
            flags = SDL_MESSAGEBOX_WARNING;
        return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
    }

private:
    bool onThread() const { return std::this_thread::get_id() == m_thread; }

    bool hasWindows() {
        std::lock_guard<std::mutex> guard(m_lock);
        return !m_windows.empty();
    }

    // Everything SDL holds now, the display read first; whether there was anything. The display
    // is read once: each poll of SDL's would read it again (a system call or more each).
    bool handlePending() {
        SDL_PumpEvents();
        const bool any = handleQueued();
        if (m_nativeWait)
            m_pointerBatch.endRead(PointerBatch::Clock::now());
        return any;
    }

    // What SDL has queued already, without reading the display; whether there was anything.
    bool handleQueued() {
        bool any = false;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            handle(event);
            any = true;
        }
        return any;
    }

    // Until wake() or our own input signals, or `limit` milliseconds (-1: no limit).
    void waitForWake(int limit) {
        std::unique_lock<std::mutex> guard(m_wakeLock);
        auto woken = [this] { return m_wakePending; };
        if (limit < 0)
            m_wakeSignal.wait(guard, woken);
        else
            m_wakeSignal.wait_for(guard, std::chrono::milliseconds(limit), woken);
        m_wakePending = false;
    }

    void signalWake() {
        {
            std::lock_guard<std::mutex> guard(m_wakeLock);
            m_wakePending = true;
        }
        m_wakeSignal.notify_one();
    }

    void takeWake() {
        std::lock_guard<std::mutex> guard(m_wakeLock);
        m_wakePending = false;
    }

    HWND windowOf(Uint32 id) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_windows.find(id);
        return it == m_windows.end() ? nullptr : it->second;
    }

    // Where the virtual screen is shown in a full-screen window.
    static ScreenFit fitOf(const WindowRecord& record) {
        int width = 0, height = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(record.nativeWindow), &width, &height);
        return ScreenFit::of(record.bounds.right - record.bounds.left,
                             record.bounds.bottom - record.bounds.top, width, height);
    }

    // SDL's window pixels to the client pixels of the record: in full screen back through the
    // scaling, so that a point over a bar lies outside the client area.
    void mapPoint(HWND window, int* x, int* y) {
        WindowRecord record;
        if (!WindowTable::instance().find(window, &record) || !record.fullScreen ||
            !record.nativeWindow)
            return;
        const POINT client = fitOf(record).toPicture(POINT{*x, *y});
        *x = client.x;
        *y = client.y;
    }

    // Full screen given up, whether the window manager or this back-end gave it; true when this
    // back-end had covered the screen itself.
    bool uncover(SDL_Window* window) {
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
            SDL_WINDOW_FULLSCREEN_DESKTOP)
            SDL_SetWindowFullscreen(window, 0);
        auto covered = m_covering.find(window);
        if (covered == m_covering.end())
            return false;
        SDL_SetWindowBordered(window, covered->second ? SDL_TRUE : SDL_FALSE);
        m_covering.erase(covered);
        if (m_covering.empty())
            watchScreenSize(window, false);
        return true;
    }

    // Full screen over the display the window is on: asked of the window manager, or done here
    // where none would answer.
    void coverScreen(SDL_Window* window) {
        const bool asked = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                           SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (asked || m_covering.count(window))
            return;
        if (windowManagerTakesFullScreen(window)) {
            if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
                return;
            std::fprintf(stderr, "Full screen was refused (%s): the window covers the screen "
                                 "instead\n",
                         SDL_GetError());
        }
        m_covering[window] = (SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) == 0;
        SDL_SetWindowBordered(window, SDL_FALSE);
        watchScreenSize(window, true);
        placeOverDisplay(window);
    }

    bool coversByItself(const WindowRecord& record) const {
        return record.nativeWindow &&
               m_covering.count(static_cast<SDL_Window*>(record.nativeWindow)) != 0;
    }

    // Places a window that covers the screen by itself over the whole of its display, as large
    // as the display is now.
    void placeOverDisplay(SDL_Window* window) {
        SDL_Rect screen;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (!currentMonitorBounds(window, &screen) &&
            SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen) != 0)
            return;
        SDL_SetWindowPosition(window, screen.x, screen.y);
        SDL_SetWindowSize(window, screen.w, screen.h);
        SDL_RaiseWindow(window);
        // Nobody else gives it the keyboard.
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)
            SDL_SetWindowInputFocus(window);
    }

    void handle(const SDL_Event& sdl) {
        if (sdl.type != m_wakeEvent)
            m_pointerBatch.note(sdl.type == SDL_MOUSEMOTION);
        RawEvent event;
        switch (sdl.type) {
        case SDL_WINDOWEVENT: {
            event.window = windowOf(sdl.window.windowID);
            if (!event.window)
                return;
            WindowRecord record;
            WindowTable::instance().find(event.window, &record);
            switch (sdl.window.event) {
            case SDL_WINDOWEVENT_SHOWN:
                // Mapped again after the window manager took it away: as back from minimised.
                event.kind = record.iconic ? RawEvent::Restored : RawEvent::Expose;
                break;
            case SDL_WINDOWEVENT_HIDDEN:
                // Unmapped by the window manager (minimised, another desktop): out of sight as a
                // minimised window is. A window we hid ourselves is no such thing.
                if (!record.visible || record.iconic)
                    return;
                event.kind = RawEvent::Minimized;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // What the window showed is gone: the next frame goes whole.
                WindowTable::instance().modify(event.window,
                                               [](WindowRecord& r) { ++r.exposures; });
                if (sdl.window.event == SDL_WINDOWEVENT_SHOWN && coversByItself(record))
                    SDL_SetWindowInputFocus(static_cast<SDL_Window*>(record.nativeWindow));
                event.kind = RawEvent::Expose;
                break;
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                if (coversByItself(record))
                    placeOverDisplay(static_cast<SDL_Window*>(record.nativeWindow));
                return;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                event.kind = RawEvent::Activate;
                event.down = sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                event.kind = RawEvent::Close;
                break;
            case SDL_WINDOWEVENT_LEAVE:
                event.kind = RawEvent::MouseLeave;
                break;
            case SDL_WINDOWEVENT_MOVED:
                if (record.fullScreen)
                    return;
                event.kind = RawEvent::Moved;
                event.x = sdl.window.data1;
                event.y = sdl.window.data2;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                event.kind = record.fullScreen ? RawEvent::Expose : RawEvent::Resized;
                event.x = sdl.window.data1;
                event.y = sdl.window.data2;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                event.kind = RawEvent::Minimized;
                break;
            case SDL_WINDOWEVENT_RESTORED:
                event.kind = RawEvent::Restored;
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (record.maximized)
                    return;
                // The window manager maximised it; the program decides what maximising means.
                SDL_RestoreWindow(static_cast<SDL_Window*>(record.nativeWindow));
                event.kind = RawEvent::Maximized;
                break;
            default:
                return;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            event.kind = RawEvent::MouseMove;
            event.window = windowOf(sdl.motion.windowID);
            event.x = sdl.motion.x;
            event.y = sdl.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event.kind = RawEvent::MouseButton;
            event.window = windowOf(sdl.button.windowID);
            event.down = sdl.type == SDL_MOUSEBUTTONDOWN;
            event.x = sdl.button.x;
            event.y = sdl.button.y;
            if (sdl.button.button == SDL_BUTTON_LEFT)
                event.button = 0;
            else if (sdl.button.button == SDL_BUTTON_RIGHT)
                event.button = 1;
            else if (sdl.button.button == SDL_BUTTON_MIDDLE)
                event.button = 2;
            else
                return;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            event.kind = RawEvent::Key;
            event.window = windowOf(sdl.key.windowID);
            event.down = sdl.type == SDL_KEYDOWN;
            event.repeat = sdl.key.repeat != 0;
            event.virtualKey = virtualKeyOf(sdl.key.keysym.scancode, &event.extended);
            if (!event.virtualKey)
                return;
            break;
        case SDL_DISPLAYEVENT:
            // A display changed: a window covering one by itself follows it.
            for (const auto& covering : m_covering)
                placeOverDisplay(covering.first);
            event.kind = RawEvent::DisplayChanged;
            break;
        case SDL_SYSWMEVENT:
            if (!screenSizeChanged(sdl))
                return;
            for (const auto& covering : m_covering)
                placeOverDisplay(covering.first);
            event.kind = RawEvent::DisplayChanged;
            break;
        default:
            return;
        }
        if (!event.window && event.kind != RawEvent::DisplayChanged)
            return;
        if (event.kind == RawEvent::MouseMove || event.kind == RawEvent::MouseButton)
            mapPoint(event.window, &event.x, &event.y);
        deliverRawEvent(event);
    }

    std::thread::id m_thread;
    Uint32 m_wakeEvent = 0;
    bool m_nativeWait = false;
    int m_devicePollMilliseconds = -1; // -1: the driver has no input to look for
    std::mutex m_wakeLock;
    std::condition_variable m_wakeSignal;
    bool m_wakePending = false; // woken since the queues were last looked at
    PointerBatch m_pointerBatch;  // with a native wait: when the display is read next
    std::mutex m_lock;
    std::map<Uint32, HWND> m_windows;
    std::map<HCURSOR, SDL_Cursor*> m_cursors;
    // Windows covering their display by themselves, and whether they had a border before.
    std::map<SDL_Window*, bool> m_covering;
};

} // namespace

Backend* createSdlBackend() {
    auto* made = new SdlBackend();
    if (!made->start()) {
        delete made;
        return nullptr;
    }
    return made;
}

} // namespace winuser
