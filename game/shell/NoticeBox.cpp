// The game's notice boxes and their one caption.
#include "game/shell/NoticeBox.h"

#include "lang/loadText.h"

// Shows the game's message boxes: tellPlayer asks noticeCaption for the title at each call, which
// tries two text keys in order before a fixed name.
std::string noticeCaption() {
    for (const char* key : {"IDS_GAMETITLE", "GAMENAME"}) {
        const std::string title = loadOptionalText(key).getBytes();
        if (!title.empty())
            return title;
    }
    return "Fennimoor";
}

void tellPlayer(HWND owner, const std::string& text, UINT icon) {
    MessageBoxA(owner, text.c_str(), noticeCaption().c_str(), MB_OK | icon);
}
