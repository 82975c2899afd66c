// The process-wide table of window records: handle, parent, placement, visibility and the native
// window that shows a top-level record. The window layer creates and moves records through it.
#pragma once

#include "platform/kernel/wintypes.h"

#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace winuser {

struct WindowRecord {
    HWND handle = nullptr;
    HWND parent = nullptr;
    // Client area: in screen pixels for a top-level window, in the parent's client pixels for a
    // child window.
    RECT bounds = {0, 0, 0, 0};
    bool visible = true;
    void* nativeWindow = nullptr; // the SDL window of a top-level record, when one is shown
    std::thread::id thread;       // the thread whose queue receives the window's posted messages
    std::vector<HWND> children;   // bottom of the z order first
};

class WindowTable {
public:
    static WindowTable& instance();

    // A new record owned by the calling thread; a child is placed on top of its siblings.
    HWND add(HWND parent, const RECT& bounds);
    void remove(HWND window);

    bool exists(HWND window) const;
    // A copy of the record, or false when the handle names no window.
    bool find(HWND window, WindowRecord* record) const;
    HWND topLevelOf(HWND window) const;

    bool setBounds(HWND window, const RECT& bounds);
    bool setVisible(HWND window, bool visible);
    bool setNativeWindow(HWND window, void* nativeWindow);

    HWND foreground() const;
    bool setForeground(HWND window);

private:
    WindowTable() = default;

    mutable std::mutex m_lock;
    std::unordered_map<HWND, WindowRecord> m_windows;
    uintptr_t m_nextHandle = 0x10;
    HWND m_foreground = nullptr;
};

} // namespace winuser
