// File naming rules and folder walking of the packer.
#include "tools/packer/ItemFiles.h"

#include "tools/packer/StringTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace packer {

namespace {

// The size test comes first because text.size() - tail.size() is unsigned and would wrap round for
// a text shorter than its tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string ItemFiles::itemName(const std::string& fileName) {
    if (endsWith(lowerCase(fileName), ".s3m")) {
        return fileName;
    }
    size_t dot = fileName.rfind('.');
    // A leading dot is not taken as an extension, since cutting there would leave an empty name.
    // Otherwise the last dot counts: "a.b.txt" becomes "a.b". Files that differ only in extension
    // therefore get the same item name.
    if (dot == std::string::npos || dot == 0) {
        return fileName;
    }
    return fileName.substr(0, dot);
}

bool ItemFiles::isDescription(const std::string& fileName) {
    return endsWith(lowerCase(fileName), ".txt");
}

Bytes ItemFiles::toCrlf(const Bytes& text) {
    Bytes out;
    // The extra sixteenth is room for added CRs; with very short lines push_back simply grows the
    // buffer further.
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out.push_back('\r');
            out.push_back('\n');
            // Skipping the LF of a CRLF pair keeps it one line end. LF followed by CR is no such
            // pair and gives two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

Bytes ItemFiles::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    // The extra parentheses stop the line from being read as a function declaration.
    Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path);
    }
    return data;
}

void ItemFiles::addTexts(ArchiveWriter& writer, const std::string& path) {
    Bytes contents = readFile(path);
    for (const auto& text :
         StringTable::parse(std::string(contents.begin(), contents.end()), path)) {
        Bytes data(text.utf8.begin(), text.utf8.end());
        // parse() rejects texts that hold a zero byte, so this one is the sole zero and marks the
        // end.
        data.push_back(0);
        // The source carries the line number, so a name clash reported by add() points at the
        // exact line.
        writer.add(text.key, std::move(data), path + ":" + std::to_string(text.line));
    }
}

void ItemFiles::addFolder(ArchiveWriter& writer, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error);
    if (error) {
        throw std::runtime_error("cannot read folder " + folder + ": " + error.message());
    }
    std::vector<fs::path> files;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error) {
            throw std::runtime_error("cannot read folder " + folder + ": " + error.message());
        }
        const std::string name = walk->path().filename().string();
        if (name.empty() || name[0] == '.' || name.back() == '~') {
            // Skipping a hidden or backup folder's own entry is not enough; without this call the
            // walk would still go down into it.
            if (walk->is_directory()) {
                walk.disable_recursion_pending();
            }
            continue;
        }
        if (walk->is_regular_file()) {
            files.push_back(walk->path());
        }
    }
    // Sorted so that a clash is always reported the same way.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const std::string fileName = path.filename().string();
        Bytes data = readFile(path.string());
        if (isDescription(fileName)) {
            data = toCrlf(data);
        }
        // Only the file name goes into the item name, so files of the same name in two sub-folders
        // clash in add(). The description test above needs the full name, as itemName() drops
        // ".txt".
        writer.add(itemName(fileName), std::move(data), path.string());
    }
}

} // namespace packer
