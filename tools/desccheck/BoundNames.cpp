// Reading the table of names and numbers the code binds.
#include "tools/desccheck/BoundNames.h"

#include "tools/desccheck/TableText.h"

namespace desccheck {

// Sorts the table's lines into two lists, names with their class and data paths with their
// minimum, each entry keeping its line number for later messages. A line that fits neither form
// becomes a problem and reading goes on. A minimum of 0 is accepted, a negative one is not.
// Entries are appended, so a second call adds to the lists but replaces the source name.
void BoundNames::parse(const std::string& text, const std::string& source,
                       std::vector<std::string>* problems) {
    m_source = source;
    for (const TableText::Line& line : TableText::lines(text)) {
        const std::vector<std::string>& f = line.fields;
        int minimum = 0;
        if (f[0] == "name" && f.size() == 4) {
            m_names.push_back({f[1], f[2], f[3], line.number});
        } else if (f[0] == "data" && f.size() == 3 && TableText::toInt(f[2], &minimum) &&
                   minimum >= 0) {
            m_data.push_back({f[1], minimum, line.number});
        } else {
            problems->push_back(source + ":" + std::to_string(line.number) +
                                ": expected \"name PATH NAME CLASS\" or \"data PATH MINIMUM\"");
        }
    }
}

// False means the file couldn't be read. Malformed lines still give true, so callers must look at
// the problems as well.
bool BoundNames::load(const std::string& path, std::vector<std::string>* problems) {
    std::string text;
    if (!TableText::readFile(path, &text)) {
        problems->push_back(path + ": cannot read the table of bound names");
        return false;
    }
    parse(text, path, problems);
    return true;
}

} // namespace desccheck
