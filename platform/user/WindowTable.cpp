// The window records behind the handles the window-manager calls take.
#include "platform/user/WindowTable.h"

#include "platform/kernel/kernel.h"

#include <algorithm>

namespace winuser {

// The local static is initialised exactly once even when several threads make the first call
// together, so no extra lock is needed here.
WindowTable& WindowTable::instance() {
    static WindowTable* table = new WindowTable(); // outlives every static that holds a window
    return *table;
}

HWND WindowTable::add(HWND parent, const RECT& bounds) {
    WindowRecord record;
    record.parent = parent;
    record.bounds = bounds;
    return add(record);
}

HWND WindowTable::add(const WindowRecord& model) {
    std::lock_guard<std::mutex> guard(m_lock);
    HWND parent = model.parent;
    // An unknown parent is refused before a handle is used up. Without this test, the indexing by
    // parent further down would insert an empty record for it.
    if (parent && m_windows.find(parent) == m_windows.end())
        return nullptr;
    // Handles are small even numbers that never repeat, so a stale handle never names a new window.
    HWND handle = reinterpret_cast<HWND>(m_nextHandle);
    m_nextHandle += 2;
    WindowRecord& record = m_windows[handle];
    // The copy comes first because it also brings the model's handle, children and thread, which
    // the next lines replace. A model taken from find() may list another window's children, and
    // keeping them would give those children two parents.
    record = model;
    record.handle = handle;
    record.children.clear();
    record.thread = std::this_thread::get_id();
    record.threadId = GetCurrentThreadId();
    // A child goes to the end of its parent's list, the top of the z order. A top-level window
    // becomes the foreground only when there is none.
    if (parent)
        m_windows[parent].children.push_back(handle);
    else if (!m_foreground)
        m_foreground = handle;
    return handle;
}

void WindowTable::remove(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The list grows while it is walked. If A has children B and C, and B has child D, it becomes
    // A, B, C, D. An unknown handle removes nothing.
    std::vector<HWND> doomed = {window};
    // Children go with their parent, as destroying a window destroys its children.
    for (size_t i = 0; i < doomed.size(); ++i) {
        auto it = m_windows.find(doomed[i]);
        if (it == m_windows.end())
            continue;
        // The children are queued before the record that lists them is erased. The insertion may
        // move the vector's storage, which is why the loop goes by index.
        doomed.insert(doomed.end(), it->second.children.begin(), it->second.children.end());
        // Only the first window has to be unlinked from its parent, since the parents of the
        // others are erased in this same loop.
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

// The parent and children fields mirror each other and are kept in step by add() and remove(), so
// change should leave both alone.
bool WindowTable::modify(HWND window, const std::function<void(WindowRecord&)>& change) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    change(it->second);
    return true;
}

HWND WindowTable::topLevelOf(HWND window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    while (it != m_windows.end() && it->second.parent)
        it = m_windows.find(it->second.parent);
    return it == m_windows.end() ? nullptr : it->first;
}

// The caller must hold m_lock. The mutex is not recursive, so the recursion cannot go through
// subtree().
void WindowTable::subtreeLocked(HWND window, std::vector<HWND>* out) const {
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    out->push_back(window);
    for (HWND child : it->second.children)
        subtreeLocked(child, out);
}

std::vector<HWND> WindowTable::subtree(HWND window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<HWND> out;
    subtreeLocked(window, &out);
    return out;
}

std::vector<HWND> WindowTable::topLevels(const std::thread::id* thread) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<HWND> out;
    for (auto& entry : m_windows)
        if (!entry.second.parent && (!thread || entry.second.thread == *thread))
            out.push_back(entry.first);
    // The map has no useful order, but handles are given out in rising order, so sorting by value
    // restores creation order.
    std::sort(out.begin(), out.end(), [](HWND a, HWND b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    return out;
}

// The starting window's own bounds and visibility are not tested: it is the answer whenever no
// child is hit, even for a point outside it.
HWND WindowTable::childAt(HWND window, int x, int y, POINT* local) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return nullptr;
    HWND found = window;
    bool descended = true;
    while (descended) {
        descended = false;
        const auto& children = m_windows.at(found).children;
        // The top of the z order is the last child: it is tested first.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            const WindowRecord& record = m_windows.at(*child);
            if (!record.visible || record.destroying)
                continue;
            // Right and bottom edges are exclusive, so adjoining siblings never both claim a
            // pixel.
            if (x >= record.bounds.left && x < record.bounds.right && y >= record.bounds.top &&
                y < record.bounds.bottom) {
                // The point moves into the child's client space before its children are tested.
                // With (50, 40) and a child at left 30, top 10, it becomes (20, 30).
                x -= record.bounds.left;
                y -= record.bounds.top;
                found = *child;
                descended = true;
                break;
            }
        }
    }
    if (local)
        *local = POINT{x, y};
    return found;
}

bool WindowTable::clientOrigin(HWND window, POINT* origin) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    POINT sum = {0, 0};
    // Each origin is relative to its parent until the top-level one, which is in screen pixels. A
    // child at (5, 7) in a window at (100, 200) gives (105, 207).
    while (it != m_windows.end()) {
        sum.x += it->second.bounds.left;
        sum.y += it->second.bounds.top;
        if (!it->second.parent)
            break;
        it = m_windows.find(it->second.parent);
    }
    *origin = sum;
    return true;
}

bool WindowTable::isDescendant(HWND ancestor, HWND window) const {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    // The walk starts at the parent, so a window is not its own descendant.
    while (it != m_windows.end() && it->second.parent) {
        if (it->second.parent == ancestor)
            return true;
        it = m_windows.find(it->second.parent);
    }
    return false;
}

bool WindowTable::setBounds(HWND window, const RECT& bounds) {
    return modify(window, [&](WindowRecord& record) { record.bounds = bounds; });
}

bool WindowTable::setVisible(HWND window, bool visible) {
    return modify(window, [&](WindowRecord& record) { record.visible = visible; });
}

bool WindowTable::setNativeWindow(HWND window, void* nativeWindow) {
    return modify(window, [&](WindowRecord& record) { record.nativeWindow = nativeWindow; });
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
    // A child's handle selects its top-level window. The loop has no end test because it relies on
    // every parent being in the table: add() demands one and remove() takes the whole subtree.
    while (it->second.parent)
        it = m_windows.find(it->second.parent);
    m_foreground = it->first;
    return true;
}

void WindowTable::clearForeground(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The comparison keeps a late call for one window from clearing another that has since become
    // the foreground.
    if (m_foreground == window)
        m_foreground = nullptr;
}

} // namespace winuser
