// Walking the description tree and holding each file against the archive, the class table and
// the table of bound names.
#include "tools/desccheck/DescriptionCheck.h"

#include "tools/desccheck/DescriptionReader.h"

#include <algorithm>
#include <set>

namespace desccheck {

namespace {

// The nesting the loader could follow at most before the stack runs out is far deeper; a tree
// this deep is a mistake.
const size_t kMaxNesting = 16;

// The words follow "is" in the problem texts, so each carries its own article: "picture hero is a
// sound". The switch has no default; Other leaves it by break and shares the final return with a
// value outside the listed kinds.
const char* kindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Text:
        return "a text";
    case ItemKind::Description:
        return "a description";
    case ItemKind::Picture:
        return "a picture";
    case ItemKind::Sound:
        return "a sound";
    case ItemKind::Other:
        break;
    }
    return "an item of unknown kind";
}

// Joins the allowed counts in ascending order, since a std::set iterates sorted: {6, 4} gives "4
// or 6". An empty set gives an empty string.
std::string countsText(const std::set<int>& counts) {
    std::string text;
    for (int n : counts) {
        text += (text.empty() ? "" : " or ") + std::to_string(n);
    }
    return text;
}

// Walks the whole list instead of stopping at the first match, so of two sprites named "menu" the
// second is returned. Returns null when no sprite has the name. The pointer points into the
// description and lives only as long as it does.
const SpriteEntry* lastNamed(const Description& description, const std::string& name) {
    const SpriteEntry* found = nullptr;
    for (const SpriteEntry& sprite : description.sprites) {
        if (sprite.name == name) {
            found = &sprite; // the later entry wins the name, as in the loader
        }
    }
    return found;
}

} // namespace

// Both tables are kept as references, so they must outlive this object.
DescriptionCheck::DescriptionCheck(const ArchiveItems& items, const ClassTable& classes)
    : m_items(items), m_classes(classes) {}

void DescriptionCheck::report(const std::string& item, int line, const std::string& text) {
    m_problems.push_back(item + ":" + std::to_string(line) + ": " + text);
}

void DescriptionCheck::checkTree(const std::string& top) {
    // The chain of open files starts empty for each walk, while m_read and the problems stay in
    // the object for the later checks.
    std::vector<std::string> openFiles;
    checkFile(top, &openFiles);
}

// Walks depth first: checkSprite calls back here for a nested description. openFiles is the chain
// from the top file down to the one that names item, so its back() is the parent a problem is
// reported against. The guards all return before the push, which keeps push and pop paired.
void DescriptionCheck::checkFile(const std::string& item, std::vector<std::string>* openFiles) {
    // This test must come before the m_read test. A file enters m_read before its sprites are
    // checked, so a file that nests itself would otherwise pass as already read and the cycle
    // would go unreported. With a open, then b, and b naming a, the problem lands on b with the
    // chain "a -> b -> a".
    if (std::find(openFiles->begin(), openFiles->end(), item) != openFiles->end()) {
        std::string chain;
        for (const std::string& open : *openFiles) {
            chain += open + " -> ";
        }
        report(openFiles->back(), 0, "nested descriptions form a cycle: " + chain + item);
        return;
    }
    // The size counts the files already open, so a sixteenth file in a chain is still read and a
    // seventeenth is refused.
    if (openFiles->size() >= kMaxNesting) {
        report(openFiles->back(), 0,
               "descriptions nest deeper than " + std::to_string(kMaxNesting) + " files at " +
                   item);
        return;
    }
    // A description nested by several sprites is read and checked once, so its problems are not
    // repeated. One that fails the lookup below is never stored in m_read, and each further
    // mention of it is reported again.
    if (m_read.count(item) != 0) {
        return;
    }
    const ArchiveItem* found = m_items.find(item);
    if (found == nullptr || found->kind != ItemKind::Description) {
        // The top description has no parent to blame, so a problem with it is reported against its
        // own name.
        report(openFiles->empty() ? item : openFiles->back(), 0,
               "description " + item + " is " +
                   (found == nullptr ? "not in the archive" : kindName(found->kind)));
        return;
    }
    // Stored before the sprites are walked. The recursion adds more entries to m_read while this
    // reference is in use; that works because inserting into a std::map leaves references to its
    // other elements valid. A container that moves its elements would break it.
    const Description& description = m_read[item] =
        DescriptionReader::read(item, found->bytes, &m_problems);
    openFiles->push_back(item);
    for (const ImagePair& pair : description.images) {
        checkImageFile(item, pair);
    }
    for (const SoundToken& sound : description.sounds) {
        std::string name = sound.text;
        if (!name.empty() && name[0] == '*') {
            name.erase(0, 1); // a stream: the same item, played as it is read
        }
        // Both forms of an item sound end in the same lookup: "*+click" has lost its '*' by now,
        // and "+click" is looked up as "click". A bare "+" has no name to look up, so clip stays
        // null and it is reported as not in the archive.
        const ArchiveItem* clip =
            name.size() > 1 && name[0] == '+' ? m_items.find(name.substr(1)) : nullptr;
        if (name.empty() || name[0] != '+') {
            report(item, sound.line, "sound " + sound.text + " is a file on disk, not an item");
        } else if (clip == nullptr || clip->kind != ItemKind::Sound) {
            report(item, sound.line,
                   "sound " + sound.text + " is " +
                       (clip == nullptr ? "not in the archive" : kindName(clip->kind)));
        }
    }
    std::set<std::string> names;
    for (const SpriteEntry& sprite : description.sprites) {
        // Sprites with an empty name are exempt: any number of them may stand in one file.
        // insert().second is false when the name was already in the set.
        if (!sprite.name.empty() && !names.insert(sprite.name).second) {
            report(item, sprite.line,
                   "duplicate sprite name " + sprite.name + ": the loader shows a message box");
        }
        checkSprite(item, description, sprite, openFiles);
    }
    openFiles->pop_back();
}

void DescriptionCheck::checkImageFile(const std::string& item, const ImagePair& pair) {
    // "+a|+b": picture a with picture b as its mask.
    size_t start = 0;
    // Runs once per part between bars. For "+a|+b" the first bar is at 2, giving "+a", and start
    // becomes 3; the second search finds no bar, gives "+b" and ends the loop. An empty file name
    // or a trailing bar yields an empty part, which is reported too.
    for (;;) {
        const size_t bar = pair.file.find('|', start);
        const std::string part =
            pair.file.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        const ArchiveItem* picture =
            part.size() > 1 && part[0] == '+' ? m_items.find(part.substr(1)) : nullptr;
        if (part.empty() || part[0] != '+') {
            report(item, pair.line,
                   "image " + pair.key + " names " + part + ", a file on disk, not an item");
        } else if (picture == nullptr || picture->kind != ItemKind::Picture) {
            report(item, pair.line,
                   "image " + pair.key + ": " + part + " is " +
                       (picture == nullptr ? "not in the archive" : kindName(picture->kind)));
        }
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
}

// Checks one sprite in stages, and stops where the later stages would only add misleading
// problems. An unknown class still gets its pictures checked, but no counts and no nested file,
// because those need the class entry.
void DescriptionCheck::checkSprite(const std::string& item, const Description& description,
                                   const SpriteEntry& sprite, std::vector<std::string>* openFiles) {
    const std::string what = "sprite " + sprite.name + ": ";
    const SpriteClass* spriteClass = m_classes.find(sprite.classToken);
    if (spriteClass == nullptr) {
        report(item, sprite.line,
               what + "class " + sprite.classToken +
                   " is not a registered sprite class; the loader drops it");
    }
    // The reader collects images until it meets a number, so an entry without numbers takes in the
    // name, class and images of the next one. A class name among the images gives that away. The
    // key is cut at ':' first, so "List:+menu" is recognised as List. The return skips the picture
    // and count checks, which would run on a mixture of two entries.
    for (const std::string& key : sprite.images) {
        if (m_classes.find(key.substr(0, key.find(':'))) != nullptr) {
            report(item, sprite.line,
                   "sprite " + sprite.name + " has no numbers: the next entry's class " + key +
                       " is read as one of its images");
            return;
        }
    }
    for (const std::string& key : sprite.images) {
        if (key.empty()) {
            continue; // a null image slot
        }
        // A key is good in two ways: as a key of this file's own image pairs, or as the name of a
        // picture item in the archive. For a declared key the file behind it is checked by
        // checkImageFile, not here.
        const bool declared = std::any_of(description.images.begin(), description.images.end(),
                                          [&](const ImagePair& pair) { return pair.key == key; });
        const ArchiveItem* picture = m_items.find(key);
        if (!declared && (picture == nullptr || picture->kind != ItemKind::Picture)) {
            report(item, sprite.line,
                   what + "picture " + key + " is " +
                       (picture == nullptr ? "not in the archive" : kindName(picture->kind)));
        }
    }
    if (spriteClass == nullptr) {
        return;
    }
    // Null slots count as images here, because they occupy a place in the list.
    const int images = static_cast<int>(sprite.images.size());
    if (images < spriteClass->minImages || images > spriteClass->maxImages) {
        report(item, sprite.line,
               what + sprite.classToken + " takes " + std::to_string(spriteClass->minImages) +
                   (spriteClass->maxImages != spriteClass->minImages
                        ? " to " + std::to_string(spriteClass->maxImages)
                        : std::string()) +
                   " images, not " + std::to_string(images));
    }
    // An entry without numbers is left to the reader, which has already reported it. A class may
    // allow several counts, so this tests membership, not a range: with 4 and 6 allowed, 5 is a
    // problem.
    if (!sprite.numbers.empty() &&
        spriteClass->numberCounts.count(int(sprite.numbers.size())) == 0) {
        report(item, sprite.line,
               what + sprite.classToken + " reads " + countsText(spriteClass->numberCounts) +
                   " numbers, not " + std::to_string(sprite.numbers.size()));
    }
    if (sprite.nested.empty()) {
        return;
    }
    if (!spriteClass->container) {
        report(item, sprite.line,
               what + sprite.classToken + " holds no children, so " + sprite.nested +
                   " is never read");
        return;
    }
    // The shortest usable path is '+' and one character, so a lone "+" is refused here and
    // checkFile never gets an empty item name.
    if (sprite.nested.size() < 2 || sprite.nested[0] != '+') {
        report(item, sprite.line,
               what + "nested description " + sprite.nested + " is a file on disk, not an item");
        return;
    }
    checkFile(sprite.nested.substr(1), openFiles);
}

// Needs checkTree to have run for the same top, since it looks only at what that walk stored.
// Sounds are compared by position, because the place in the list is how the canvas picks them.
void DescriptionCheck::checkSounds(const std::string& top,
                                   const std::vector<std::string>& tableItems) {
    auto found = m_read.find(top);
    if (found == m_read.end()) {
        return; // already reported
    }
    const std::vector<SoundToken>& sounds = found->second.sounds;
    if (sounds.size() != tableItems.size()) {
        report(top, sounds.empty() ? 0 : sounds.front().line,
               "<sounds> lists " + std::to_string(sounds.size()) + " sounds; the canvas plays " +
                   std::to_string(tableItems.size()) + " by their place in the table");
    }
    // Compares only the places both lists have; a difference in length is already reported above.
    // One missing sound near the start shifts those after it, so it can produce a problem for each
    // later place.
    for (size_t i = 0; i < sounds.size() && i < tableItems.size(); ++i) {
        if (sounds[i].text != "+" + tableItems[i]) {
            report(top, sounds[i].line,
                   "sound " + std::to_string(i) + " is " + sounds[i].text + ", the table's is +" +
                       tableItems[i]);
        }
    }
}

// Follows a path through the files checkTree has stored and reads nothing itself, so it must run
// after the walk. A path without a slash names a description directly. Each failure adds exactly
// one problem before returning null, so callers need not report again.
const Description* DescriptionCheck::resolve(const std::string& path, const std::string& where) {
    size_t slash = path.find('/');
    std::string item = path.substr(0, slash);
    while (slash != std::string::npos) {
        auto found = m_read.find(item);
        if (found == m_read.end()) {
            m_problems.push_back(where + ": " + path + ": description " + item + " was not read");
            return nullptr;
        }
        // For "top/menu/list" the first slash is at 3 and the next at 8, so the name is the 4
        // characters "menu". On the next round no slash follows, the count becomes npos, and
        // substr takes the rest, "list".
        const size_t next = path.find('/', slash + 1);
        const std::string name =
            path.substr(slash + 1, next == std::string::npos ? next : next - slash - 1);
        const SpriteEntry* container = lastNamed(found->second, name);
        if (container == nullptr || container->nested.size() < 2) {
            m_problems.push_back(where + ": " + path + ": " + item + " has no sprite " + name +
                                 " with a nested description");
            return nullptr;
        }
        // The first character of the nested path is its '+' marker; m_read is keyed by the bare
        // item name. Setting slash to npos after the last step ends the loop.
        item = container->nested.substr(1);
        slash = next;
    }
    // The loop tests a file only when it is about to step out of it, so the last one still needs
    // its own lookup.
    auto found = m_read.find(item);
    if (found == m_read.end()) {
        m_problems.push_back(where + ": " + path + ": description " + item + " was not read");
        return nullptr;
    }
    return &found->second;
}

// Problems here carry the line in the table of bound names, not a line in a description, so they
// are pushed directly with where as prefix.
void DescriptionCheck::checkBound(const BoundNames& bound) {
    for (const BoundData& data : bound.data()) {
        const std::string where = bound.source() + ":" + std::to_string(data.line);
        const Description* description = resolve(data.path, where);
        // Data holds what the loader keeps, after the reader's cut at its limit, so numbers beyond
        // that do not help to reach the minimum.
        if (description != nullptr && int(description->data.size()) < data.minimum) {
            m_problems.push_back(where + ": " + data.path + ": <data> holds " +
                                 std::to_string(description->data.size()) +
                                 " numbers; the code reads " + std::to_string(data.minimum));
        }
    }
    for (const BoundName& name : bound.names()) {
        const std::string where = bound.source() + ":" + std::to_string(name.line);
        // Tested before the path is resolved: without a known class the isA question below has no
        // meaning.
        if (!m_classes.knowsClass(name.className)) {
            m_problems.push_back(where + ": class " + name.className +
                                 " is not in the class table");
            continue;
        }
        const Description* description = resolve(name.path, where);
        if (description == nullptr) {
            continue;
        }
        // Uses the same rule as the loader for repeated names, so the class tested is that of the
        // sprite the code would get.
        const SpriteEntry* sprite = lastNamed(*description, name.name);
        if (sprite == nullptr) {
            m_problems.push_back(where + ": " + name.path + " lacks the sprite " + name.name +
                                 ", which the code uses as " + name.className);
        } else if (!m_classes.isA(sprite->classToken, name.className)) {
            m_problems.push_back(where + ": " + name.path + ": sprite " + name.name + " is a " +
                                 sprite->classToken + ", which the code cannot use as " +
                                 name.className);
        }
    }
}

// Counts as reached what checkTree stored in m_read, so it must run after that walk. A description
// behind a refused sprite entry is also listed here, since the walk never got to it.
void DescriptionCheck::checkAllReached(const std::string& top) {
    for (const auto& entry : m_items.all()) {
        if (entry.second.kind == ItemKind::Description && m_read.count(entry.first) == 0) {
            report(entry.first, 0,
                   "description is never loaded: no file nested from " + top + " names it");
        }
    }
}

} // namespace desccheck
