// The process-wide table of window records: class, procedure, styles, placement, visibility, the
// paint state and the native window that shows a top-level record. Window procedures are never
// called with the table locked: callers take copies or change a record through modify().
#pragma once

#include "platform/user/user.h"

#include <functional>
#include <mutex>
#include <string>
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
    DWORD threadId = 0;
    std::vector<HWND> children; // bottom of the z order first

    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    std::string title;
    HICON icons[2] = {nullptr, nullptr}; // ICON_SMALL, ICON_BIG
    bool iconic = false;
    bool maximized = false;
    bool destroying = false;
    bool fullScreen = false; // shown scaled over the whole desktop (virtual display mode)
    unsigned exposures = 0;  // times the display lost what the native window showed
    // Paint state: the union of invalidated client rectangles.
    bool invalid = false;
    bool erase = false;
    RECT invalidRect = {0, 0, 0, 0};
};

class WindowTable {
public:
    static WindowTable& instance();

    // A new record owned by the calling thread; a child is placed on top of its siblings.
    HWND add(HWND parent, const RECT& bounds);
    // The same with every field of the given record (handle, children and thread are set here).
    HWND add(const WindowRecord& record);
    void remove(HWND window);

    bool exists(HWND window) const;
    // A copy of the record, or false when the handle names no window.
    bool find(HWND window, WindowRecord* record) const;
    // Runs change on the record under the table's lock (it must not call back into the table).
    bool modify(HWND window, const std::function<void(WindowRecord&)>& change);
    HWND topLevelOf(HWND window) const;
    // The window and its descendants, parents before children.
    std::vector<HWND> subtree(HWND window) const;
    // Top-level windows in creation order, of one thread or (null id) of every thread.
    std::vector<HWND> topLevels(const std::thread::id* thread = nullptr) const;
    // The deepest visible window under (x, y), given in the client pixels of window.
    HWND childAt(HWND window, int x, int y, POINT* local) const;
    // The offset of a window's client origin on the screen.
    bool clientOrigin(HWND window, POINT* origin) const;
    bool isDescendant(HWND ancestor, HWND window) const;

    bool setBounds(HWND window, const RECT& bounds);
    bool setVisible(HWND window, bool visible);
    bool setNativeWindow(HWND window, void* nativeWindow);

    HWND foreground() const;
    bool setForeground(HWND window);
    void clearForeground(HWND window);

private:
    WindowTable() = default;
    void subtreeLocked(HWND window, std::vector<HWND>* out) const;

    mutable std::mutex m_lock;
    std::unordered_map<HWND, WindowRecord> m_windows;
    uintptr_t m_nextHandle = 0x10;
    HWND m_foreground = nullptr;
};

} // namespace winuser
