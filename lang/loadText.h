// loadText: a user-visible text of the resource chain, by key ("IDS_GAMETITLE"), in the program's
// 8-bit code page.
#pragma once

#include "lang/String.h"

// The item's text: stored as UTF-8 with a terminating zero byte, converted to Windows-1252 with
// "." for what that code page cannot show. A missing or empty item gives the empty text (a
// missing one is named once on the debug output); an item without its zero byte gives its whole
// bytes, never more.
lang::String loadText(const char* key);
// The same for a text that may be absent by design, without the line.
lang::String loadOptionalText(const char* key);

// UTF-8 bytes converted to the 8-bit code page as text items are: "." for what it cannot show.
lang::String textFromUtf8(const char* data, int length);
