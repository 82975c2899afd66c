// Fuzz target: a reply of the high-score service, read as a board, and each name made safe for
// the styled ticker line.
#include "game/dialogs/ScoreBoard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0; // the internet stand-in refuses longer replies
    }
    ScoreBoard* board =
        ScoreBoard::read(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (board == nullptr) {
        return 0;
    }
    for (int i = 0; i < board->entries.size(); ++i) {
        const GlobalHighScores::Score* score =
            static_cast<const GlobalHighScores::Score*>(board->entries.elementAt(i));
        if (score->name.length() > ScoreBoard::kNameLength) {
            std::abort();
        }
        for (int c = 0; c < score->name.length(); ++c) {
            const unsigned char byte = static_cast<unsigned char>(score->name.charAt(c));
            if (byte < 0x20 || byte == 0x7F) {
                std::abort(); // a control character would reach the ticker
            }
        }
    }
    board->release();
    return 0;
}
