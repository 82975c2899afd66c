// What the game's code looks up in the descriptions: sprite names with the class the code uses
// them as, and the least count of "<data>" numbers it reads. Read from a table file that grows
// with the code that binds.
#pragma once

#include <string>
#include <vector>

namespace desccheck {

struct BoundName {
    std::string path;      // "datfile" or a chain of container sprites, "datfile/mainmenudlg"
    std::string name;      // the sprite name looked up there
    std::string className; // the class (identity or registered name) the code uses it as
    int line;
};

struct BoundData {
    std::string path;
    int minimum; // least count of "<data>" numbers
    int line;
};

class BoundNames {
public:
    // Reads lines "name PATH NAME CLASS" and "data PATH MINIMUM"; ';' starts a comment.
    void parse(const std::string& text, const std::string& source,
               std::vector<std::string>* problems);
    bool load(const std::string& path, std::vector<std::string>* problems);

    const std::vector<BoundName>& names() const { return m_names; }
    const std::vector<BoundData>& data() const { return m_data; }
    const std::string& source() const { return m_source; }

private:
    std::vector<BoundName> m_names;
    std::vector<BoundData> m_data;
    std::string m_source;
};

} // namespace desccheck
