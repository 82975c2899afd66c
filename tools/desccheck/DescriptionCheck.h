// The check of every description the game loads, from the top-level one down through the nested
// ones: the grammar and authoring rules, every picture, sound and nested description they name
// present in the archive, every class registered and given the images and numbers its init reads,
// the sound table complete, and every name the code binds present with a class it can use.
// One problem = one line, "item:line: text".
#pragma once

#include "tools/desccheck/ArchiveItems.h"
#include "tools/desccheck/BoundNames.h"
#include "tools/desccheck/ClassTable.h"
#include "tools/desccheck/Description.h"

#include <map>
#include <string>
#include <vector>

namespace desccheck {

class DescriptionCheck {
public:
    DescriptionCheck(const ArchiveItems& items, const ClassTable& classes);

    // Reads and checks the description item top and every description nested in it, each once.
    void checkTree(const std::string& top);
    // The sounds of the top description must be the table's items ("+item"), in its order.
    void checkSounds(const std::string& top, const std::vector<std::string>& tableItems);
    // Every bound name and number count of the table, found where the table says.
    void checkBound(const BoundNames& bound);
    // Every description item of the archive is reached from the top one.
    void checkAllReached(const std::string& top);

    const std::vector<std::string>& problems() const { return m_problems; }
    int descriptionsRead() const { return static_cast<int>(m_read.size()); }

private:
    void checkFile(const std::string& item, std::vector<std::string>* openFiles);
    void checkImageFile(const std::string& item, const ImagePair& pair);
    void checkSprite(const std::string& item, const Description& description,
                     const SpriteEntry& sprite, std::vector<std::string>* openFiles);
    // The description at a path "top/sprite/sprite", or null (problem reported against where).
    const Description* resolve(const std::string& path, const std::string& where);
    void report(const std::string& item, int line, const std::string& text);

    const ArchiveItems& m_items;
    const ClassTable& m_classes;
    std::map<std::string, Description> m_read;
    std::vector<std::string> m_problems;
};

} // namespace desccheck
