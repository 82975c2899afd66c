// Reads a description with the program's own tokenizer, set up as the data loader sets it up,
// and follows the loader's grammar token for token. Whatever the loader would read differently
// from what the author meant is reported: tokens outside any section, sound tokens it skips,
// numbers beyond its limit, entries without numbers (the loader then reads the next entry as
// images), names or keys that read as numbers, a second section that replaces the first, and
// line ends other than CRLF.
#pragma once

#include "tools/desccheck/Description.h"

#include <string>
#include <vector>

namespace desccheck {

class DescriptionReader {
public:
    static constexpr int kMaxDataNumbers = 500;

    // Reads the bytes of the item (as they lie in the archive); problems are appended as
    // "item:line: text".
    static Description read(const std::string& item, const std::string& bytes,
                            std::vector<std::string>* problems);
};

} // namespace desccheck
