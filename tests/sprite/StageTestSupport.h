// Helpers of the stage tests: a canvas derived from the stage that records every hook it is
// called through (as the game's canvas overrides them), a sprite that records its notifications,
// and a drawing surface that records what transitions draw.
#pragma once

#include "lang/String.h"
#include "sprite/BoundsSprite.h"
#include "sprite/GameCanvas3.h"
#include "window/Graphics.h"

#include <functional>
#include <string>
#include <vector>

namespace stagetest {

// One named event as the canvas's handler heard it.
struct Heard {
    std::string name;
    int frame;               // the stage's frame counter when it came
    const lang::Object* arg; // the notification's arg or the event's source
};

class RecordingCanvas : public sprite::GameCanvas3 {
public:
    void stepFrame() override {
        ++steps;
        GameCanvas3::stepFrame();
    }
    void paintFrame() override {
        ++paints;
        GameCanvas3::paintFrame();
    }
    void onNamedEvent(lang::Object* source, lang::String* eventName) override {
        if (eventName) {
            heard.push_back({eventName->getBytes(), frameCounter, source});
            if (onHeard)
                onHeard(eventName->getBytes());
        }
        GameCanvas3::onNamedEvent(source, eventName);
    }
    void transitionHook(int layer) override {
        hookLayers.push_back(layer);
        if (onTransitionHook)
            onTransitionHook(layer);
    }
    void transitionFinished() override { ++transitionsFinished; }
    void minimized() override { ++minimizedCalls; }
    void canvasHook(int value) override { canvasHookValues.push_back(value); }
    bool mouseDown(window::Event* event, int x, int y) override {
        ++presses;
        return GameCanvas3::mouseDown(event, x, y);
    }

    // The names heard, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Heard& h : heard)
            result.push_back(h.name);
        return result;
    }
    // The frame counters at which name was heard.
    std::vector<int> framesOf(const std::string& name) const {
        std::vector<int> result;
        for (const Heard& h : heard)
            if (h.name == name)
                result.push_back(h.frame);
        return result;
    }

    int steps = 0;
    int paints = 0;
    int transitionsFinished = 0;
    int minimizedCalls = 0;
    int presses = 0; // pointer presses the window handed to the stage
    std::vector<Heard> heard;
    std::vector<int> hookLayers;
    std::vector<int> canvasHookValues;
    std::function<void(const std::string&)> onHeard;
    std::function<void(int)> onTransitionHook;
};

// A plain box that records the notifications addressed to it.
class NotifiedSprite : public sprite::BoundsSprite {
public:
    NotifiedSprite() : BoundsSprite(0, 0, 10, 10) {}
    void onNotify(lang::Object* argument, lang::String* notifyName) override {
        heard.push_back({notifyName->getBytes(), 0, argument});
    }
    void transitionEnded() override { ++ended; }
    void transitionBounced() override { ++bounced; }

    std::vector<Heard> heard;
    int ended = 0;
    int bounced = 0;
};

// Records each image, rectangle and mask call with the modulation alpha it was drawn with.
class RecordingGraphics : public window::Graphics {
public:
    struct Call {
        std::string what; // "image", "fill", "beginMask", "useMask", "endMask", "inverted"
        int alpha;        // modulation alpha for images
        int x, y;
        double scale;
        bool flag;
    };

    bool drawImageTransformed(window::ImageBase*, int x, int y, const util::Rectangle&, double sx,
                              double, double, int) override {
        calls.push_back({"image", int(getModulationColor().value >> 24), x, y, sx, false});
        return true;
    }
    bool drawImage(window::ImageBase*, int, int) override { return true; }
    Graphics* create() override {
        addRef();
        return this;
    }
    void dispose() override {}
    void fillOval(int, int, int, int) override {}
    void fillRect(int, int, int, int) override {}
    void fillRectColor(int x, int y, int, int, uint32_t argb) override {
        calls.push_back({"fill", int(argb >> 24), x, y, 1.0, false});
    }
    void drawString(const lang::String&, int, int) override {}
    void drawChars(const char*, int, int, int, int) override {}
    void drawLine(int, int, int, int, int) override {}
    void drawPolyline(const window::Polygon&, int) override {}
    void drawPolygon(const window::Polygon&) override {}
    void fillPolygon(const window::Polygon&) override {}
    void drawStringInRect(const lang::String&, const util::Rectangle&) override {}
    void drawLines(const int*, int, int, int, int) override {}
    void fillPolygonPoints(const int*, int, int, int, int) override {}
    void beginMask() override { calls.push_back({"beginMask", 0, 0, 0, 0, false}); }
    void endMask() override { calls.push_back({"endMask", 0, 0, 0, 0, false}); }
    void useMask(bool write) override { calls.push_back({"useMask", 0, 0, 0, 0, write}); }
    void setMaskInverted(bool inverted) override {
        calls.push_back({"inverted", 0, 0, 0, 0, inverted});
    }
    void setColorBlending(bool on) override { blending.push_back(on); }

    // The calls of one kind.
    std::vector<Call> of(const std::string& what) const {
        std::vector<Call> result;
        for (const Call& c : calls)
            if (c.what == what)
                result.push_back(c);
        return result;
    }

    std::vector<Call> calls;
    std::vector<bool> blending;
};

} // namespace stagetest
