// What the win and game-over screens share: the results line with its markers
// filled in, the fade-in of a line or a button (one frame while the player
// skips the presentation), and the posting of a sequence step to the canvas.
#pragma once

#include "lang/String.h"

namespace sprite {
class SpriteBase;
}

namespace window {
class Receiver;
}

namespace result_screen {

// The frames a line or a button takes to fade in.
constexpr int LineFadeFrames = 5;

// The text of "IDS_JUSTWINLOSS" with every "#" replaced by won, "$" by lost and
// "&" by percent.
lang::String winLossText(int won, int lost, int percent);
// The text item key with every "@" replaced by value.
lang::String textWithValue(const char* key, int value);
// The canvas's skip flag (false without a canvas).
bool isSkipping();
// Shown at alpha 0 and faded in over LineFadeFrames, or at full alpha over 1
// frame while skipping; listener hears doneEvent when the fade ends (no
// listener when doneEvent is empty).
void fadeInLine(sprite::SpriteBase* line, window::Receiver* listener,
                const lang::String& doneEvent);
// A button back to its normal state unless selected, shown and faded in as a
// line.
void fadeInButton(sprite::SpriteBase* button);
// Posts the step to the canvas with the given delay, reusing a pending one of
// the same name.
void postStep(int delay, const lang::String& name);

} // namespace result_screen
