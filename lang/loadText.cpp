// loadText over the resource chain and the code page conversions.
#include "lang/loadText.h"

#include "lang/ItemReport.h"
#include "lang/ResourceFile.h"

#include <vector>

lang::String textFromUtf8(const char* data, int length) {
    if (data == nullptr || length <= 0) {
        return lang::String();
    }
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i) {
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    }
    if (ascii) {
        return lang::String(data, 0, length);
    }
    const int units = MultiByteToWideChar(CP_UTF8, 0, data, length, nullptr, 0);
    std::vector<WCHAR> wide(units + 1);
    MultiByteToWideChar(CP_UTF8, 0, data, length, wide.data(), units);
    // Every UTF-16 unit gives at most one byte in the 8-bit code page.
    std::vector<char> narrow(units + 1);
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), units, narrow.data(), units + 1, ".", nullptr);
    return lang::String(narrow.data(), 0, bytes > 0 ? bytes : 0);
}

namespace {

lang::String readText(const char* key, bool needed) {
    lang::ResourceFile* root = lang::ResourceFile::getRoot();
    lang::ResourceItem* item = root != nullptr ? root->getItem(key, true) : nullptr;
    if (item == nullptr) {
        if (needed)
            lang::reportItemOnce("loadText", "text", key, "is missing");
        return lang::String();
    }
    const char* data = item->getData();
    int length = data != nullptr ? item->getSize() : 0;
    // The stored terminator is not part of the text; an item may lack it.
    if (length > 0 && data[length - 1] == '\0') {
        --length;
    }
    lang::String text = textFromUtf8(data, length);
    item->release();
    return text;
}

} // namespace

lang::String loadText(const char* key) {
    return readText(key, true);
}

lang::String loadOptionalText(const char* key) {
    return readText(key, false);
}
