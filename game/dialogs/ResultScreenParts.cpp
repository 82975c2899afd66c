// The parts the win and game-over screens share.
#include "game/dialogs/ResultScreenParts.h"

#include "game/shell/FennimoorCanvas.h"
#include "lang/loadText.h"
#include "sprite/ButtonMixin.h"
#include "sprite/SpriteBase.h"

namespace result_screen {

namespace {
// Fills number markers into loaded texts and starts the fades and timed steps of a result
// sequence. The skip flag is read from the canvas at each fade, so a skip takes effect from the
// next line on.
constexpr int OpaqueAlpha = 128;
}

// The replacements work on one text in turn: "# / $ (&)" with 3, 1 and 75 becomes "3 / 1 (75)".
lang::String winLossText(int won, int lost, int percent) {
    lang::String text = loadText("IDS_JUSTWINLOSS");
    text.replace(lang::String("#"), lang::String(won));
    text.replace(lang::String("$"), lang::String(lost));
    text.replace(lang::String("&"), lang::String(percent).trim());
    return text;
}

lang::String textWithValue(const char* key, int value) {
    lang::String text = loadText(key);
    text.replace(lang::String("@"), lang::String(value));
    return text;
}

bool isSkipping() {
    FennimoorCanvas* canvas = getCanvas();
    return canvas != nullptr && canvas->isSkipAnimation();
}

void fadeInLine(sprite::SpriteBase* line, window::Receiver* listener,
                const lang::String& doneEvent) {
    if (line == nullptr)
        return;
    // Read once, so that the starting alpha and the fade's length agree. Skipping still runs a
    // one-frame fade, and the finish listener is set the same way in both cases.
    bool skipping = isSkipping();
    line->setAlpha(skipping ? OpaqueAlpha : 0);
    line->fadeTo(OpaqueAlpha, skipping ? 1 : LineFadeFrames, 0);
    line->setVisible(true);
    if (listener != nullptr && !doneEvent.isEmpty()) {
        auto* name = new lang::String(doneEvent);
        line->setFinishListener(listener, name);
        name->release();
    }
}

void fadeInButton(sprite::SpriteBase* button) {
    if (button == nullptr)
        return;
    if (auto* mixin = dynamic_cast<sprite::ButtonMixin*>(button)) {
        // Both selected states are kept; any other, disabled included, becomes normal.
        int state = mixin->getState();
        if (state != sprite::ButtonMixin::SELECTED && state != sprite::ButtonMixin::SELECTED_HOVER)
            mixin->setState(sprite::ButtonMixin::NORMAL);
    }
    fadeInLine(button, nullptr, lang::String());
}

void postStep(int delay, const lang::String& name) {
    // Without a canvas the step is dropped.
    if (FennimoorCanvas* canvas = getCanvas())
        canvas->notifyIn(delay, name, sprite::GameCanvas3::NOTIFY_REUSE, nullptr, nullptr);
}

} // namespace result_screen
