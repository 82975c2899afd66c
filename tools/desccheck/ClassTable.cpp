// Reading the class table and answering the class questions of the check.
#include "tools/desccheck/ClassTable.h"

#include "tools/desccheck/TableText.h"

namespace desccheck {

namespace {

// "3", "2-7" or "4|5|8"; false when the text is none of these.
bool parseCounts(const std::string& text, std::set<int>* counts) {
    counts->clear();
    size_t start = 0;
    // Each pass takes the part up to the next bar, so "4|5|8" adds 4, 5 and 8 in three passes. The
    // parts may also be ranges, and the set merges counts named twice.
    while (start <= text.size()) {
        const size_t bar = text.find('|', start);
        const std::string part = text.substr(start, bar == std::string::npos ? bar : bar - start);
        const size_t dash = part.find('-');
        int low = 0;
        int high = 0;
        // Without a dash both ends come from the whole part, so "3" gives 3 to 3, while "2-7"
        // gives 2 to 7. A reversed range such as "7-2" is refused. The set may be partly filled
        // when this fails, so callers must not use it then.
        if (!TableText::toInt(part.substr(0, dash), &low) ||
            !TableText::toInt(dash == std::string::npos ? part : part.substr(dash + 1), &high) ||
            low > high) {
            return false;
        }
        for (int n = low; n <= high; ++n) {
            counts->insert(n);
        }
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    return !counts->empty();
}

} // namespace

// A malformed line is reported and skipped without touching the table, and the lines after it are
// still read.
void ClassTable::parse(const std::string& text, const std::string& source,
                       std::vector<std::string>* problems) {
    for (const TableText::Line& line : TableText::lines(text)) {
        const std::vector<std::string>& f = line.fields;
        SpriteClass c;
        std::set<int> images;
        const bool wellFormed = (f.size() == 5 || (f.size() == 6 && f[5] == "container")) &&
                                parseCounts(f[3], &images) && parseCounts(f[4], &c.numberCounts);
        if (!wellFormed) {
            problems->push_back(source + ":" + std::to_string(line.number) +
                                ": expected TOKEN IDENTITY PARENT IMAGES NUMBERS [container]");
            continue;
        }
        c.token = f[0];
        c.identity = f[1];
        c.parent = f[2];
        // The set is ordered and parseCounts accepts no empty one, so its first and last elements
        // exist and are the limits. Images keep just these two, while the number counts stay an
        // exact set: "4|5|8" there doesn't admit 6.
        c.minImages = *images.begin();
        c.maxImages = *images.rbegin();
        c.container = f.size() == 6;
        // A later line with the same token replaces the earlier one.
        m_byToken[c.token] = c;
    }
}

// As the result covers reading alone, a table with malformed lines still loads and answers true.
bool ClassTable::load(const std::string& path, std::vector<std::string>* problems) {
    std::string text;
    if (!TableText::readFile(path, &text)) {
        problems->push_back(path + ": cannot read the class table");
        return false;
    }
    parse(text, path, problems);
    return true;
}

const SpriteClass* ClassTable::find(const std::string& token) const {
    auto found = m_byToken.find(token);
    return found == m_byToken.end() ? nullptr : &found->second;
}

// An unregistered token is an instance of nothing, not even of "SpriteBase".
bool ClassTable::isA(const std::string& token, const std::string& className) const {
    if (className == "SpriteBase") {
        return find(token) != nullptr;
    }
    // The name is tried as a registered token first and otherwise taken as an identity. With token
    // "Sprite" and identity "ImageSprite", asking for either compares against "ImageSprite".
    const SpriteClass* wanted = find(className);
    const std::string identity = wanted != nullptr ? wanted->identity : className;
    const SpriteClass* c = find(token);
    // Walk up the bases; the table is small and a cycle in it ends the walk.
    for (size_t steps = 0; c != nullptr && steps <= m_byToken.size(); ++steps) {
        if (c->identity == identity) {
            return true;
        }
        // Parents are named by identity but the map is keyed by token, so the base has to be
        // searched for. If several tokens share an identity, the first in token order is followed.
        // A parent with no entry, as at the root, leaves null and ends the walk.
        const SpriteClass* parent = nullptr;
        for (const auto& entry : m_byToken) {
            if (entry.second.identity == c->parent) {
                parent = &entry.second;
                break;
            }
        }
        c = parent;
    }
    return false;
}

// isA answers false both for an unrelated class and for a name the table doesn't hold; this tells
// the two apart. Tokens are looked up directly, identities by a scan.
bool ClassTable::knowsClass(const std::string& className) const {
    if (className == "SpriteBase" || find(className) != nullptr) {
        return true;
    }
    for (const auto& entry : m_byToken) {
        if (entry.second.identity == className) {
            return true;
        }
    }
    return false;
}

} // namespace desccheck
