// Formats the packer's manifest; plain columns so that two listings compare with diff.
#include "tools/packer/Manifest.h"

#include <cstdio>

namespace packer {

std::string Manifest::text(const ArchiveWriter& writer, const std::string& archiveName,
                           size_t archiveSize) {
    std::string out = archiveName + ": " + std::to_string(writer.entries().size()) + " items, " +
                      std::to_string(archiveSize) + " bytes\n";
    out += "    offset       size  name  (source)\n";
    for (const auto& item : writer.entries()) {
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%10u %10zu  ", item.second.offset,
                      item.second.data.size());
        out += numbers + item.first + "  (" + item.second.source + ")\n";
    }
    return out;
}

} // namespace packer
