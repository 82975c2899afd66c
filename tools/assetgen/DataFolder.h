// Lists the source files a generator reads from a folder of the data tree.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

class DataFolder {
public:
    // Names (not paths) of the folder's ".txt" files, sorted so the output order is fixed.
    static std::vector<std::string> textFiles(const std::string& folder);
};

} // namespace assetgen
