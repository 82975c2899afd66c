// One description file as the loader reads it: its image pairs, sounds, numbers and sprite
// entries, each with the line it starts on.
#pragma once

#include <string>
#include <vector>

namespace desccheck {

struct ImagePair {
    std::string key;
    std::string file;
    int line;
};

struct SoundToken {
    std::string text;
    int line;
};

struct SpriteEntry {
    std::string name;
    std::string classToken;          // the class name, before any ':'
    std::string nested;              // the nested description's path after ':', or empty
    std::vector<std::string> images; // "" is a null image slot
    std::vector<int> numbers;
    int line;
};

struct Description {
    std::vector<ImagePair> images;
    std::vector<SoundToken> sounds; // the last "<sounds>" section (a later one replaces it)
    std::vector<int> data;          // the last "<data>" section
    std::vector<SpriteEntry> sprites;
};

} // namespace desccheck
