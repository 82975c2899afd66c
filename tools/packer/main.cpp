// The archive packer: gathers the game's text items, description files and generated pictures and
// sounds into "Fennimoor.bin" (optionally also its packed ".zin" form) and prints a manifest.
//
//   fennimoor_packer --output FILE [--packed FILE] [--manifest FILE]
//                    [--texts FILE]... [--items FOLDER]...
#include "tools/packer/ArchiveWriter.h"
#include "tools/packer/ItemFiles.h"
#include "tools/packer/Manifest.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void usage() {
    std::cerr << "usage: fennimoor_packer --output FILE [--packed FILE] [--manifest FILE]\n"
                 "                        [--texts FILE]... [--items FOLDER]...\n";
}

// Writes through a temporary file, so an interrupted build never leaves half an archive.
void writeFile(const std::string& path, const packer::Bytes& data) {
    // The temporary file sits beside its target, so the rename does not have to cross file
    // systems.
    const std::string temporary = path + ".part";
    {
        // The enclosing block closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), data.size());
        // A failed open or write leaves the stream in a failed state, so this one test after
        // flushing covers them all.
        if (!out.flush()) {
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot replace " + path);
    }
}

} // namespace

// Exit codes: 0 for success, 1 when building or writing fails, 2 for a wrong command line.
int main(int argc, char** argv) {
    std::string output, packed, manifest;
    std::vector<std::string> texts, folders;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Each option takes a value, so an option standing last is an error, whatever its name.
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const std::string value = argv[++i];
        // A repeated --output, --packed or --manifest replaces the earlier value, while --texts
        // and --items add to their lists.
        if (option == "--output") {
            output = value;
        } else if (option == "--packed") {
            packed = value;
        } else if (option == "--manifest") {
            manifest = value;
        } else if (option == "--texts") {
            texts.push_back(value);
        } else if (option == "--items") {
            folders.push_back(value);
        } else {
            usage();
            return 2;
        }
    }
    if (output.empty()) {
        usage();
        return 2;
    }
    try {
        packer::ArchiveWriter writer;
        // All sources go into one writer, so a text key that equals a file's item name is a clash
        // too.
        for (const std::string& path : texts) {
            packer::ItemFiles::addTexts(writer, path);
        }
        for (const std::string& folder : folders) {
            packer::ItemFiles::addFolder(writer, folder);
        }
        // image() must run before Manifest::text(), because it fills in the offsets that the
        // listing prints.
        packer::Bytes image = writer.image();
        writeFile(output, image);
        // The packed file is made from the same image as the plain one. The plain archive is
        // already in place by now, so a failure from here on leaves it there.
        if (!packed.empty()) {
            writeFile(packed, packer::ArchiveWriter::pack(image));
        }
        const std::string listing = packer::Manifest::text(writer, output, image.size());
        // Without --manifest the whole listing goes to standard output; with it, the listing goes
        // to the file and just a summary is printed.
        if (manifest.empty()) {
            std::cout << listing;
        } else {
            writeFile(manifest, packer::Bytes(listing.begin(), listing.end()));
            std::cout << "fennimoor_packer: " << writer.entries().size() << " items, "
                      << image.size() << " bytes in " << output << "; manifest in " << manifest
                      << "\n";
        }
    } catch (const std::exception& error) {
        std::cerr << "fennimoor_packer: error: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
