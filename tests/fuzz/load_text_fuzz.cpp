// Fuzz target of loadText: any bytes stored as a text item and read back in the 8-bit code page.
// The text never grows past the item, and plain ASCII comes back as it is, up to a zero byte.
#include "lang/ResourceFile.h"
#include "lang/loadText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void putWord(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    static const std::string path = "/tmp/load_text_fuzz-" + std::to_string(getpid()) + ".bin";
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string archive = "FNB1";
    putWord(archive, 0);
    putWord(archive, 1);
    archive += '\x01';
    archive += 't';
    putWord(archive, 12 + 10);
    putWord(archive, uint32_t(size));
    archive += text;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return 0;
    }
    std::fwrite(archive.data(), 1, archive.size(), out);
    std::fclose(out);
    lang::ResourceFile::addResourceFile(path.c_str());
    const lang::String shown = loadText("t");
    const std::string result(shown.getBytes(), size_t(shown.length()));
    size_t stored = size;
    if (stored > 0 && text[stored - 1] == '\0') {
        --stored;
    }
    if (result.size() > stored) {
        std::abort();
    }
    // A text ends at its first zero byte, as every 8-bit text of the program does.
    const std::string shownPart = text.substr(0, std::min(stored, text.find('\0')));
    bool ascii = true;
    for (char c : shownPart) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii && result != shownPart) {
        std::abort();
    }
    lang::ResourceFile::getRoot()->release();
    return 0;
}
