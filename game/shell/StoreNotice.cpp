// The settings store's notice: the player hears of lost settings from the game, not only from
// a debug line, and learns where the old file is kept.
#include "game/shell/StoreNotice.h"

#include "game/shell/NoticeBox.h"
#include "platform/registry/registry.h"

#include <string>

void tellAboutSettingsStore(HWND owner) {
    char path[4096] = "";
    const DWORD kind = takeRegistryStoreNotice(path, sizeof path);
    std::string text;
    if (kind == REGISTRY_STORE_SET_ASIDE) {
        text = std::string("Your earlier settings, statistics and saved games could not be "
                           "read: the file that held them is damaged, or is not a settings file "
                           "of this game.\n\nIt is kept, unchanged, as\n    ") +
               path + "\n\nThe game starts afresh with new settings.";
    } else if (kind == REGISTRY_STORE_IN_USE) {
        text = std::string("Your settings, statistics and saved games could not be read: "
                           "another program is using the file that holds them,\n    ") +
               path +
               "\n\nThe game starts with default settings. What you change is kept, and "
               "written to that file once it is free.";
    } else {
        return;
    }
    tellPlayer(owner, text, MB_ICONWARNING);
}
