// Helpers shared by the sprite tests: a receiver that records the finish events it hears, and a
// scope that builds the sprite units' globals (class objects, shared random) for one test.
#pragma once

#include "lang/IntArray.h"
#include "lang/Object.h"
#include "lang/Startup.h"
#include "sprite/SpriteGlobals.h"
#include "window/Event.h"
#include "window/Receiver.h"

#include <initializer_list>
#include <vector>

namespace spritetest {

// Remembers each event: its type, source and attached object, and the frame the test set.
class Recorder : public lang::Object, public window::Receiver {
public:
    struct Heard {
        int frame;
        int id;
        window::Receiver* source;
        lang::ObjectI* arg;
    };

    bool isInstanceOf(const char* className) const override {
        return lang::Object::isInstanceOf(className);
    }
    const char* getClassName() const override { return "Recorder"; }
    bool receive(window::Event* event) override {
        heard.push_back({frame, event->id, event->source, event->arg});
        return true;
    }

    int frame = 0;
    std::vector<Heard> heard;
};

// The sprite units' globals built for the life of the scope.
class SpriteGlobalsScope {
public:
    SpriteGlobalsScope() {
        sprite::placeSpriteGlobals(table);
        table.buildAll();
    }
    ~SpriteGlobalsScope() { table.destroyAll(); }
    SpriteGlobalsScope(const SpriteGlobalsScope&) = delete;
    SpriteGlobalsScope& operator=(const SpriteGlobalsScope&) = delete;

    lang::StartupTable table;
};

// A description entry's numbers (one reference, the caller's).
inline lang::IntArray* numbers(std::initializer_list<int> values) {
    auto* array = new lang::IntArray(int(values.size()));
    int i = 0;
    for (int value : values)
        array->data[i++] = value;
    return array;
}

} // namespace spritetest
