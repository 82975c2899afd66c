// desccheck: fails the build when a description the game loads breaks the loader's grammar or the
// authoring rules, names a picture, sound, class or nested file that is not there, or lacks a
// name or number the code binds.
//
//   desccheck --top ITEM --classes FILE --names FILE --sounds FILE
//             [--texts FILE]... [--items FOLDER]...
#include "tools/desccheck/ArchiveItems.h"
#include "tools/desccheck/BoundNames.h"
#include "tools/desccheck/ClassTable.h"
#include "tools/desccheck/DescriptionCheck.h"
#include "tools/soundgen/SoundTable.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string top, classesPath, namesPath, soundsPath;
    std::vector<std::string> texts, folders;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--top") {
            top = value;
        } else if (option == "--classes") {
            classesPath = value;
        } else if (option == "--names") {
            namesPath = value;
        } else if (option == "--sounds") {
            soundsPath = value;
        } else if (option == "--texts") {
            texts.push_back(value);
        } else if (option == "--items") {
            folders.push_back(value);
        } else {
            top.clear();
            break;
        }
    }
    if (argc % 2 == 0 || top.empty() || classesPath.empty() || namesPath.empty() ||
        soundsPath.empty()) {
        std::cerr << "usage: desccheck --top ITEM --classes FILE --names FILE --sounds FILE\n"
                     "                 [--texts FILE]... [--items FOLDER]...\n";
        return 2;
    }
    std::vector<std::string> problems;
    desccheck::ClassTable classes;
    desccheck::BoundNames bound;
    classes.load(classesPath, &problems);
    bound.load(namesPath, &problems);
    soundgen::SoundTable sounds;
    std::string reason;
    if (!sounds.read(soundsPath, reason)) {
        problems.push_back(soundsPath + ": " + reason);
    }
    desccheck::ArchiveItems items;
    try {
        items.gather(texts, folders);
    } catch (const std::exception& error) {
        std::cerr << "desccheck: " << error.what() << "\n";
        return 1;
    }
    desccheck::DescriptionCheck check(items, classes);
    check.checkTree(top);
    std::vector<std::string> tableItems;
    for (const soundgen::SoundEntry& entry : sounds.entries()) {
        tableItems.push_back(entry.item);
    }
    check.checkSounds(top, tableItems);
    check.checkBound(bound);
    check.checkAllReached(top);
    problems.insert(problems.end(), check.problems().begin(), check.problems().end());
    for (const std::string& problem : problems) {
        std::cerr << "desccheck: " << problem << "\n";
    }
    return problems.empty() ? 0 : 1;
}
