// Writes the high-score service's board replies for tests and for the reply reader's fuzz seeds.
#pragma once

#include <string>
#include <vector>

namespace test_support {

struct BoardLine {
    std::string name; // written as given (UTF-8, markup already escaped by the caller)
    int score = 0;
    int rank = 0; // 0 leaves the element out, so the reader counts positions
};

// <scores><entry>...</entry>...<highlight>n</highlight></scores>; no highlight when it is -1.
inline std::string boardXml(const std::vector<BoardLine>& lines, int highlight = -1) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scores>\n";
    for (const BoardLine& line : lines) {
        xml += "  <entry><name>" + line.name + "</name><score>" + std::to_string(line.score) +
               "</score>";
        if (line.rank != 0) {
            xml += "<rank>" + std::to_string(line.rank) + "</rank>";
        }
        xml += "</entry>\n";
    }
    if (highlight != -1) {
        xml += "  <highlight>" + std::to_string(highlight) + "</highlight>\n";
    }
    return xml + "</scores>\n";
}

// A board of count lines "Player1" .. with ranks 1 .. count and falling scores.
inline std::vector<BoardLine> rankedLines(int count) {
    std::vector<BoardLine> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back({"Player" + std::to_string(i), 100 - i, i});
    }
    return lines;
}

} // namespace test_support
