// Fuzz target for the values of the settings store as the game reads them back: whatever another
// version, another program or a damaged disk left in the store, read as the chunked saved games,
// the local score tables and numbers kept as text. The input is a list of values, each
//   [name: one byte, an index into the game's names below, or 0xFF and a length-prefixed name]
//   [type: one byte] [length: two bytes, little-endian] [that many bytes of data]
// stored as they are into a fresh store; then the game's settings reader opens it and reads
// every one of them. Pieces read back must join to exactly the pieces stored up to the first gap.
#include "lang/ProcessSettings.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_testing.h"
#include "sprite/User.h"
#include "sprite/UserHeldWrites.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kNames[] = {
    "Save\\0",    "Save\\1",     "Save\\2",       "Save\\3",          "CREDITS",
    "SCORE0",     "SCORENAME0",  "SCOREMODE0",    "LEVEL0",           "SCORESETTING0",
    "SCORE1",     "SCORENAME1",  "SCOREMODE1",    "LEVEL1",           "SCORESETTING1",
    "SCORE2",     "SCOREMODE2",  "fontName",      "nonAscentDescent", "NORMALEXIT",
    "FULLSCREEN", "LASTPROFILE", "Stats\\Played", "Save\\00",         "Save\\-1",
};
const size_t kNameCount = sizeof kNames / sizeof kNames[0];

struct Value {
    std::string name;
    DWORD type = 0;
    std::string data;
};

std::vector<Value> parse(const uint8_t* data, size_t size) {
    std::vector<Value> values;
    size_t at = 0;
    while (at < size && values.size() < 64) {
        Value value;
        const uint8_t pick = data[at++];
        if (pick == 0xFF) {
            if (at >= size)
                break;
            const size_t length = data[at++];
            if (size - at < length)
                break;
            value.name.assign(reinterpret_cast<const char*>(data + at), length);
            at += length;
        } else {
            value.name = kNames[pick % kNameCount];
        }
        if (size - at < 3)
            break;
        value.type = data[at];
        const size_t length = data[at + 1] | size_t(data[at + 2]) << 8;
        at += 3;
        const size_t taken = length < size - at ? length : size - at;
        value.data.assign(reinterpret_cast<const char*>(data + at), taken);
        at += taken;
        values.push_back(value);
    }
    return values;
}

void store(const Value& value) {
    std::string path = "Software\\Tallowick\\Fuzz";
    std::string name = value.name;
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        path += "\\" + name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name.c_str(), 0, value.type,
                   reinterpret_cast<const BYTE*>(value.data.data()),
                   static_cast<DWORD>(value.data.size()));
    RegCloseKey(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    registry_testing::StoreRedirect memory(":memory:");
    for (const Value& value : parse(data, size))
        store(value);
    sprite::User* user = new sprite::User();
    user->open(lang::String("Fuzz")); // credits, score tables, font settings
    for (int table = 0; table < 3; ++table) {
        for (int i = 0; i < 11; ++i) {
            user->getScoreName(lang::String(table == 0 ? "" : "x"), i);
            user->getScore(lang::String(""), i);
            user->getScoreLevel(lang::String(""), i);
        }
    }
    for (const char* name : kNames) {
        user->getInt(lang::String(name), 0);
        user->getString(lang::String(name), lang::String(""));
        lang::ByteArray raw;
        user->getBinary(lang::String(name), &raw);
    }
    lang::ByteArray joined;
    if (user->getBinaryChunked(lang::String("Save"), &joined)) {
        long long expected = 0;
        for (int i = 0;; ++i) {
            lang::ByteArray piece;
            if (!user->getBinary(lang::String("Save\\") + i, &piece))
                break;
            expected += piece.length;
        }
        if (expected != joined.length)
            std::abort(); // the pieces were not joined whole
    }
    user->getCredits();
    user->release();
    sprite::HeldWrites::instance().forget();
    setDefaultFontName(lang::String("Arial"));
    return 0;
}
