// Dialog parameters from the nested loader's "<data>" numbers, with the one report of a short list.
#include "game/dialogs/DialogParameters.h"

#include "sprite/DataLoader.h"
#include "window/Component.h"

#include <algorithm>

int readDialogParameters(sprite::DataLoader* nested, const char* dialogName, int count, int* out) {
    int given = nested != nullptr ? std::min(nested->data.length, count) : 0;
    for (int i = 0; i < given; ++i)
        out[i] = nested->data.data[i];
    if (given < count)
        window::debugLine("%s: the description gives %d of its %d numbers; defaults used\n",
                          dialogName, given, count);
    return given;
}
