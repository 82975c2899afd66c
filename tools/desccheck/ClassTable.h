// The sprite classes a description may name: registered name, class identity and base class, and
// what the class's init reads (how many images and numbers). Read from a table file, so each
// class joins the check together with its registration.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace desccheck {

struct SpriteClass {
    std::string token;    // the name registered for descriptions ("Sprite")
    std::string identity; // the name the class answers to ("ImageSprite")
    std::string parent;   // identity of the base class; "SpriteBase" at the root
    int minImages = 0;
    int maxImages = 0;
    std::set<int> numberCounts; // the counts of numbers init reads completely
    bool container = false;     // may load a nested description as its children
};

class ClassTable {
public:
    // Reads lines "TOKEN IDENTITY PARENT IMAGES NUMBERS [container]", where IMAGES and NUMBERS
    // are a count, a range "2-7" or alternatives "4|5|8"; ';' starts a comment. Malformed lines
    // are appended to problems.
    void parse(const std::string& text, const std::string& source,
               std::vector<std::string>* problems);
    bool load(const std::string& path, std::vector<std::string>* problems);

    // The class registered under the token, or null.
    const SpriteClass* find(const std::string& token) const;
    // Whether a sprite of the registered token is an instance of the class named by identity or
    // registered token (every class is a "SpriteBase").
    bool isA(const std::string& token, const std::string& className) const;
    // Whether the name is a class identity or registered token of the table, or "SpriteBase".
    bool knowsClass(const std::string& className) const;

private:
    std::map<std::string, SpriteClass> m_byToken;
};

} // namespace desccheck
