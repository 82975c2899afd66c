// Reads the text items of the game from a "KEY = text" file: one UTF-8 text per line, stored in
// the archive with its terminating zero byte, as the text reader expects.
#pragma once

#include <string>
#include <vector>

namespace packer {

class StringTable {
public:
    struct Text {
        std::string key;
        std::string utf8;
        int line = 0;
    };

    // Parses the file's contents; `source` names it in messages. Blank lines and lines starting
    // with '#' are skipped. The text is trimmed; a text in double quotes keeps its spaces; in
    // either form \n, \t, \\ and \" stand for a line break, a tab, a backslash and a quote.
    // Throws std::runtime_error naming the source and line for a malformed line, invalid UTF-8,
    // a zero byte or a key given twice.
    static std::vector<Text> parse(const std::string& contents, const std::string& source);
};

} // namespace packer
