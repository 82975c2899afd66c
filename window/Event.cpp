// window::Event.
#include "window/Event.h"

namespace window {

// Holds counted references to its source and argument for its whole life; position, key and time
// start at zero for the sender to fill in.
Event::Event(Receiver* eventSource, int eventId, lang::ObjectI* attached)
    : id(eventId), x(0), y(0), modifiers(0), key(0), count(0), when(0), arg(attached),
      source(eventSource) {
    source->addRef();
    if (arg != nullptr)
        arg->addRef();
}

Event::~Event() {
    // Needs no null test, since the constructor already called through source.
    source->release();
    lang::safeRelease(arg);
}

bool Event::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "Event") == 0 || lang::Object::isInstanceOf(className);
}

} // namespace window
