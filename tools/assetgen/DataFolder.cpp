// Folder listing with dirent, sorted by name.
#include "tools/assetgen/DataFolder.h"

#include <algorithm>
#include <dirent.h>

namespace assetgen {

// Scans the folder once, keeps names that end in .txt and sorts them, since readdir promises no
// order. A folder that cannot be opened gives an empty list.
std::vector<std::string> DataFolder::textFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) {
                files.push_back(n);
            }
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace assetgen
