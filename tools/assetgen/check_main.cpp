// assetcheck: fails the build when a generated item is missing or malformed (see Validator).
#include "tools/assetgen/Validator.h"

#include <cstdio>
#include <cstring>
#include <string>

// Turns option pairs into the validator's folders, runs the whole inventory through it and prints
// each problem to stderr. The exit status carries the result to the build: 0 for no problems, 1
// for at least one, 2 when the inventory or items folder wasn't given. Unknown options are skipped
// with their value, and the other two folders may stay empty.
int main(int argc, char** argv) {
    std::string inventory;
    assetgen::ValidatorFolders folders;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--inventory") == 0) {
            inventory = argv[i + 1];
        } else if (strcmp(argv[i], "--items") == 0) {
            folders.items = argv[i + 1];
        } else if (strcmp(argv[i], "--resources") == 0) {
            folders.resources = argv[i + 1];
        } else if (strcmp(argv[i], "--strings") == 0) {
            folders.strings = argv[i + 1];
        }
    }
    if (inventory.empty() || folders.items.empty()) {
        fprintf(stderr, "usage: assetcheck --inventory FILE --items DIR --resources DIR "
                        "--strings FILE\n");
        return 2;
    }
    assetgen::Validator validator(folders);
    std::vector<std::string> problems = validator.checkInventory(inventory);
    for (const std::string& p : problems) {
        fprintf(stderr, "assetcheck: %s\n", p.c_str());
    }
    return problems.empty() ? 0 : 1;
}
