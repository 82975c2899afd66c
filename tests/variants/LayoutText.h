// The game's layout and description files as the layout tests read them: a line's words before
// its comment, and a description's <data> numbers and <sprites> lines by sprite name.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace layout_text {

std::vector<std::string> words(const std::string& line);

struct Description {
    std::vector<int> data;
    std::map<std::string, std::vector<std::string>> sprites;
};

// A file that does not open is a test failure and reads as empty.
Description readDescription(const std::string& path);

} // namespace layout_text
