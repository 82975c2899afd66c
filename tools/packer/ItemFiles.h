// Turns the files of the archive's sources into items: the name an item gets from its file, and
// the line-end conversion that description files need.
#pragma once

#include "tools/packer/ArchiveWriter.h"

#include <string>

namespace packer {

class ItemFiles {
public:
    // The item name of a file: its file name without the last extension; music (".s3m") keeps
    // its extension, since the sound loader recognises songs by it.
    static std::string itemName(const std::string& fileName);

    // Description files (".txt") are read by a tokenizer that ends lines on CR only.
    static bool isDescription(const std::string& fileName);

    // Every line end (LF, CR or CRLF) becomes CRLF.
    static Bytes toCrlf(const Bytes& text);

    // Adds every text of a "KEY = UTF-8 text" file as an item: the text and a stored zero byte.
    // Throws std::runtime_error when the file cannot be read or holds a malformed line.
    static void addTexts(ArchiveWriter& writer, const std::string& path);

    // Adds every regular file under the folder (sub-folders included; hidden files and editor
    // backups skipped) to the writer, descriptions converted. Throws std::runtime_error when
    // the folder cannot be read.
    static void addFolder(ArchiveWriter& writer, const std::string& folder);

    // Reads a whole file; throws std::runtime_error when it cannot.
    static Bytes readFile(const std::string& path);
};

} // namespace packer
