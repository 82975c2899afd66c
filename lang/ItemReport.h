// One diagnostic line per needed item that could not be had (a picture, a sound, a description,
// a text): a picture drawn every frame, a sound named by several entries or a dialog loaded at
// every opening would otherwise repeat it.
#pragma once

#include "lang/String.h"

namespace lang {

// Writes `<subsystem>: the <kind> "<name>" <problem>` to the debug output the first time this
// process reports that kind and name; later reports of them are silent. Any thread.
void reportItemOnce(const char* subsystem, const char* kind, const String& name,
                    const char* problem);

} // namespace lang
