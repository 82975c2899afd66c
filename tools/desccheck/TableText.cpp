// Splitting the check's table files into fields.
#include "tools/desccheck/TableText.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace desccheck {

std::vector<TableText::Line> TableText::lines(const std::string& text) {
    std::vector<Line> result;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counts skipped lines too, so the number matches the file. The CR of a CRLF ending needs
        // no care: >> treats it as blank.
        ++number;
        const size_t comment = raw.find(';');
        std::istringstream fields(raw.substr(0, comment));
        Line line{number, {}};
        std::string field;
        while (fields >> field) {
            line.fields.push_back(field);
        }
        if (!line.fields.empty()) {
            result.push_back(line);
        }
    }
    return result;
}

// When the file cannot be opened, text is left as it was; otherwise its old contents are replaced.
bool TableText::readFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool TableText::toInt(const std::string& text, int* value) {
    // Nine characters at most, so the largest value is 999999999, which fits an int without an
    // overflow test.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Refuses text without digits and text with a tail, such as "12x"; value is then left
    // untouched.
    if (end == text.c_str() || *end != '\0') {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

} // namespace desccheck
