// The packer's listing of what went into an archive, for reading after a build.
#pragma once

#include "tools/packer/ArchiveWriter.h"

#include <string>

namespace packer {

class Manifest {
public:
    // One header line, then per item (in directory order) its offset, size, name and source.
    static std::string text(const ArchiveWriter& writer, const std::string& archiveName,
                            size_t archiveSize);
};

} // namespace packer
