// assetgen: draws every picture of the game's archive, the program's icon and cursors, and a
// contact sheet showing them all. Runs at build time; the same sources give the same bytes.
#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/FontLibrary.h"
#include "tools/assetgen/Generators.h"
#include "tools/assetgen/TextTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Reads the option pairs, creates both output folders with their parents, and lets the generators
// fill one catalog that the optional contact sheet is then drawn from. The folders must exist
// before generation starts. Errors in the sources, the catalog or the fonts are collected and
// turned into the exit status at the end, while bad usage ends at once with 2.
bool makeFolder(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Each slash ends a prefix to create, and the end of the path counts as one more:
        // "out/a/b" makes "out", "out/a" and "out/a/b" in turn. The slash at position 0 of an
        // absolute path is skipped, since its prefix would be empty.
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            partial = path.substr(0, i);
            // A prefix that already exists is fine, which lets repeated builds use the same
            // folders.
            if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    return true;
}

int usage() {
    fprintf(stderr, "usage: assetgen --data DIR --items DIR --resources DIR [--sheet FILE.png]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string items, resources, sheet, data;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--items") == 0) {
            items = argv[i + 1];
        } else if (strcmp(argv[i], "--resources") == 0) {
            resources = argv[i + 1];
        } else if (strcmp(argv[i], "--data") == 0) {
            data = argv[i + 1];
        } else if (strcmp(argv[i], "--sheet") == 0) {
            sheet = argv[i + 1];
        } else {
            return usage();
        }
    }
    if (items.empty() || resources.empty() || data.empty()) {
        return usage();
    }
    if (!makeFolder(items) || !makeFolder(resources)) {
        fprintf(stderr, "assetgen: cannot make the output folders\n");
        return 1;
    }
    assetgen::Catalog catalog(items, resources);
    assetgen::TextTable texts;
    // A failed read is only a warning: the run goes on with the table as it stands and this alone
    // doesn't change the exit status.
    if (!texts.read(data + "/text/strings.txt")) {
        fprintf(stderr, "assetgen: %s/text/strings.txt is missing; pictures show text keys\n",
                data.c_str());
    }
    // The result is kept rather than acted on, so the contact sheet is still written after a
    // failure and can show what was drawn.
    bool sourcesOk = assetgen::Generators::runAll(catalog, data, texts);
    if (!sheet.empty() && !assetgen::ContactSheet::write(catalog, sheet)) {
        fprintf(stderr, "assetgen: cannot write %s\n", sheet.c_str());
        return 1;
    }
    if (!sourcesOk || catalog.failed() || !assetgen::FontLibrary::shared().ok()) {
        return 1;
    }
    return 0;
}
