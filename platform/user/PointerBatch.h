// Pointer motion read in batches. A pointer in motion sends a hundred and more moves a second,
// and reading each on its own wakes the window thread for each, while a window sees only the
// newest of the moves it has not read yet (the input queue merges them). So after a read of the
// display that brought pointer moves and nothing else, the display is left unread until the next
// timer is due (a game takes its input on its timer), or a short while when none is, and what
// came meanwhile is read at once, just before the timer's message. A read that brings anything
// else (a press, a key, a window event) ends the batch: what follows it is read as it comes.
// Presses, releases and the moves between them keep their order; the window sees the last
// position before each.
#pragma once

#include <chrono>

namespace winuser {

class PointerBatch {
public:
    using Clock = std::chrono::steady_clock;
    // The longest the display is left unread while only the pointer moves.
    static constexpr int Milliseconds = 40;

    // An event a read of the display brought.
    void note(bool pointerMove) {
        if (pointerMove)
            m_moves = true;
        else
            m_others = true;
    }
    // The read is over; one that brought nothing leaves the batch as it was.
    void endRead(Clock::time_point now) {
        if (m_others)
            m_quietUntil = Clock::time_point();
        else if (m_moves)
            m_quietUntil = now + std::chrono::milliseconds(Milliseconds);
        m_moves = m_others = false;
    }
    // The display is to be read now (a timer fell due).
    void end() { m_quietUntil = Clock::time_point(); }
    // How long the display is still left unread (0: read it now).
    int quietMilliseconds(Clock::time_point now) const {
        if (now >= m_quietUntil)
            return 0;
        return int(std::chrono::ceil<std::chrono::milliseconds>(m_quietUntil - now).count());
    }

private:
    Clock::time_point m_quietUntil;
    bool m_moves = false;
    bool m_others = false;
};

} // namespace winuser
