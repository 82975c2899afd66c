/*
 * Breaks layout and description text into words, then sorts a description's lines by the section
 * header they stand under. readDescription puts each line through words first, so comments and
 * blank lines are gone before a header is looked for.
 */
#include "tests/variants/LayoutText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace layout_text {

std::vector<std::string> words(const std::string& line) {
    // Without a semicolon, find gives npos and substr keeps the whole line.
    std::istringstream in(line.substr(0, line.find(';')));
    std::vector<std::string> out;
    std::string word;
    while (in >> word) {
        out.push_back(word);
    }
    return out;
}

Description readDescription(const std::string& path) {
    Description description;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> parts = words(line);
        if (parts.empty()) {
            continue;
        }
        if (parts[0][0] == '<') {
            section = parts[0];
        } else if (section == "<data>") {
            for (const std::string& number : parts) {
                description.data.push_back(std::stoi(number));
            }
        } else if (section == "<sprites>") {
            // A sprite name met twice keeps its later line.
            description.sprites[parts[0]] =
                std::vector<std::string>(parts.begin() + 1, parts.end());
        }
    }
    return description;
}

} // namespace layout_text
