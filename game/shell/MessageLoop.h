// The window thread's message loop of the entry function.
#pragma once

#include "platform/user/user.h"

// Where the loop takes its messages from: GetMessageA, or a test's own.
using MessageSource = BOOL (*)(LPMSG message, HWND window, UINT first, UINT last);

// Translates and dispatches every message until the quit message. An error answer (-1) ends the
// loop as well: taken for a message, it would come back at once, for ever.
void runMessageLoop(MessageSource source = &GetMessageA);

// Told of every message the loop is about to dispatch (null: nobody).
using DispatchObserver = void (*)(const MSG& message);
void setDispatchObserver(DispatchObserver observer);

// From now on SIGTERM, SIGHUP and SIGINT close the frame as its close box does (the game in
// progress saved, the orderly exit recorded, the sound engine closed); a second one while that
// runs ends the program at once. With a null frame (not made yet) the first is kept, and closes
// the frame as soon as it is given here.
void closeOnEndSignals(HWND frame);
