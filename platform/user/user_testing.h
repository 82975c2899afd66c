// What tests inject into the window-manager stand-in: a catcher for message boxes.
#pragma once

#include "platform/user/user.h"

#include <functional>

namespace winuser {

// Receives every MessageBoxA (owner, text, caption, type) instead of showing it; its answer is
// the box's result. An empty hook shows boxes again.
using MessageBoxHook = std::function<int(HWND, const char*, const char*, UINT)>;
void setMessageBoxHook(MessageBoxHook hook);

} // namespace winuser
