// The list of picture generators, run in a fixed order so the output is reproducible.
#pragma once

#include "tools/assetgen/Catalog.h"
#include "tools/assetgen/TextTable.h"

#include <string>

namespace assetgen {

class Generators {
public:
    // dataFolder is the repository's data/ (layouts, pages); false when a source is malformed.
    static bool runAll(Catalog& catalog, const std::string& dataFolder, const TextTable& texts);
};

} // namespace assetgen
