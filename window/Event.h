// window::Event, one input event handed to the components' operations: made by the message
// handler for each input message and released right after dispatch (a receiver that keeps it adds
// a reference).
#pragma once

#include "lang/Object.h"
#include "window/Receiver.h"

#include <cstdint>

namespace window {

class Event : public lang::Object {
public:
    enum Id {
        MOUSE_DOWN = 1,
        MOUSE_MOVE = 2,
        MOUSE_UP = 3,
        MOUSE_DRAG = 4,
        KEY_PRESS = 5,
        KEY_RELEASE = 6,
        // The pointer left the component: handed on as a move to a point far outside it, so
        // that whatever it was over lets go.
        MOUSE_EXIT = 8,
    };
    // Where a MOUSE_EXIT puts the pointer.
    static constexpr int OUTSIDE = -100000;
    // Special keys arrive as 1000 plus their virtual-key code.
    enum Key {
        KEY_LEFT = 1037,
        KEY_UP = 1038,
        KEY_RIGHT = 1039,
        KEY_DOWN = 1040,
        KEY_DELETE = 1046,
        KEY_F1 = 1112,
        KEY_F15 = 1126,
    };

    // Takes a reference to source (never null) and to arg, which may be null: a sprite's finish
    // event carries no object when its listener was given none.
    Event(Receiver* source, int id, lang::ObjectI* arg);
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "Event"; }

    int id;
    int x;
    int y;
    int modifiers; // 1 control, 2 shift; a right-button event carries 5
    int key;
    int count;
    uint32_t when;
    lang::ObjectI* arg;
    Receiver* source;
};

} // namespace window
