// Fuzz target of the archive reader: any bytes, opened as a plain and as a packed archive, must
// either fail to open cleanly or give items that lie wholly inside the image.
#include "lang/Exception.h"
#include "lang/ResourceFileHeader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

volatile char sink;

// Names to ask for: those the input's own directory would give, read loosely.
std::vector<std::string> candidateNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names = {"", "IDS_GAMETITLE", "a"};
    if (size < 12) {
        return names;
    }
    uint32_t block = data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24;
    size_t at = 12 + (block < size ? block : size);
    for (int i = 0; i < 16 && at < size; ++i) {
        size_t length = data[at++];
        if (at + length > size) {
            break;
        }
        names.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length + 8;
    }
    return names;
}

void exercise(const uint8_t* data, size_t size, bool packed) {
    lang::ResourceFileHeader* header = nullptr;
    try {
        header =
            new lang::ResourceFileHeader(reinterpret_cast<const char*>(data),
                                         static_cast<int>(size), packed, lang::String("fuzz.bin"));
    } catch (lang::Exception* error) {
        error->release();
        return;
    }
    for (const std::string& name : candidateNames(data, size)) {
        for (bool shared : {false, true}) {
            lang::FileItem* item = header->getItem(lang::String(name.c_str()), shared);
            if (item == nullptr) {
                continue;
            }
            // Touch every byte, so a read past the item shows.
            char sum = 0;
            for (int i = 0; i < item->getSize(); ++i) {
                sum ^= item->getData()[i];
            }
            sink = sum;
            item->release();
        }
    }
    header->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    exercise(data, size, false);
    exercise(data, size, true);
    return 0;
}
