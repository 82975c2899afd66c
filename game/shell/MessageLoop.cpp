// The message loop: only answers above 0 carry a message.
#include "game/shell/MessageLoop.h"

void runMessageLoop(MessageSource source) {
    MSG message;
    while (source(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
