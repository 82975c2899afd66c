// One PNG that shows every generated picture with its name and size, for looking at the art.
#pragma once

#include "tools/assetgen/Catalog.h"

#include <string>

namespace assetgen {

class ContactSheet {
public:
    static bool write(const Catalog& catalog, const std::string& path);
};

} // namespace assetgen
