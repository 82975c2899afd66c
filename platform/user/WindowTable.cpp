// The window records behind the handles the window-manager calls take.
#include "platform/user/WindowTable.h"

#include <algorithm>

namespace winuser {

WindowTable& WindowTable::instance() {
    static WindowTable table;
    return table;
}

HWND WindowTable::add(HWND parent, const RECT& bounds) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (parent && m_windows.find(parent) == m_windows.end())
        return nullptr;
    // Handles are small even numbers that never repeat, so a stale handle never names a new window.
    HWND handle = reinterpret_cast<HWND>(m_nextHandle);
    m_nextHandle += 2;
    WindowRecord& record = m_windows[handle];
    record.handle = handle;
    record.parent = parent;
    record.bounds = bounds;
    record.thread = std::this_thread::get_id();
    if (parent)
        m_windows[parent].children.push_back(handle);
    else if (!m_foreground)
        m_foreground = handle;
    return handle;
}

void WindowTable::remove(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<HWND> doomed = {window};
    // Children go with their parent, as destroying a window destroys its children.
    for (size_t i = 0; i < doomed.size(); ++i) {
        auto it = m_windows.find(doomed[i]);
        if (it == m_windows.end())
            continue;
        doomed.insert(doomed.end(), it->second.children.begin(), it->second.children.end());
        if (i == 0 && it->second.parent) {
            auto parent = m_windows.find(it->second.parent);
            if (parent != m_windows.end()) {
                auto& siblings = parent->second.children;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), window),
                               siblings.end());
            }
        }
        if (m_foreground == doomed[i])
            m_foreground = nullptr;
        m_windows.erase(it);
    }
}

bool WindowTable::exists(HWND window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return window && m_windows.count(window) != 0;
}

bool WindowTable::find(HWND window, WindowRecord* record) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    if (record)
        *record = it->second;
    return true;
}

HWND WindowTable::topLevelOf(HWND window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    while (it != m_windows.end() && it->second.parent)
        it = m_windows.find(it->second.parent);
    return it == m_windows.end() ? nullptr : it->first;
}

bool WindowTable::setBounds(HWND window, const RECT& bounds) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    it->second.bounds = bounds;
    return true;
}

bool WindowTable::setVisible(HWND window, bool visible) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    it->second.visible = visible;
    return true;
}

bool WindowTable::setNativeWindow(HWND window, void* nativeWindow) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    it->second.nativeWindow = nativeWindow;
    return true;
}

HWND WindowTable::foreground() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_foreground;
}

bool WindowTable::setForeground(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    while (it->second.parent)
        it = m_windows.find(it->second.parent);
    m_foreground = it->first;
    return true;
}

} // namespace winuser
