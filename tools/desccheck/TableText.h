// The plain table files the check reads: blank-separated fields, ';' to the end of the line is a
// comment, blank lines skipped.
#pragma once

#include <string>
#include <vector>

namespace desccheck {

class TableText {
public:
    struct Line {
        int number; // 1-based line number in the file
        std::vector<std::string> fields;
    };

    // Every line that holds at least one field.
    static std::vector<Line> lines(const std::string& text);
    static bool readFile(const std::string& path, std::string* text);
    // A whole decimal integer (with an optional '-'); false for anything else.
    static bool toInt(const std::string& text, int* value);
};

} // namespace desccheck
