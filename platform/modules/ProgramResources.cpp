// The program's own resources: look-ups in the table embedded at build time. Resource handles
// are the table entries themselves, so nothing is allocated and nothing needs freeing.
#include "platform/modules/EmbeddedResource.h"
#include "platform/modules/modules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Looks resources up in the embedded table by bringing names and types to one text form and
// comparing that exactly. FindResourceA makes the two keys and returns the matching entry's
// address, which LoadResource passes on unchanged and from which LockResource and SizeofResource
// read the data and length. Entries must therefore carry names and types already in key form:
// numbers as "#" and decimal digits, text in upper case.
void embeddedResourceKey(const char* nameOrNumber, char* key, size_t keySize) {
    if (keySize == 0) {
        return;
    }
    key[0] = '\0';
    if (nameOrNumber == nullptr) {
        return;
    }
    // A number packed into the pointer is recognized before anything reads it as text; number 3
    // gives "#3".
    if (IS_INTRESOURCE(nameOrNumber)) {
        std::snprintf(key, keySize, "#%u", static_cast<unsigned>(LOWORD(nameOrNumber)));
        return;
    }
    // The digit test keeps out the blanks and signs strtoul would accept.
    if (nameOrNumber[0] == '#' && std::isdigit(static_cast<unsigned char>(nameOrNumber[1]))) {
        char* end = nullptr;
        unsigned long number = std::strtoul(nameOrNumber + 1, &end, 10);
        // "#007" becomes "#7", the same key as the number 7. "#12ab" and "#70000" fail this test
        // and are treated as ordinary text.
        if (*end == '\0' && number <= 0xFFFF) {
            std::snprintf(key, keySize, "#%lu", number);
            return;
        }
    }
    size_t i = 0;
    // Stops one short of keySize to leave room for the terminator, so a longer name is cut.
    for (; nameOrNumber[i] != '\0' && i + 1 < keySize; ++i) {
        key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(nameOrNumber[i])));
    }
    key[i] = '\0';
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    if (hModule != nullptr && hModule != GetModuleHandleA(nullptr)) {
        return nullptr; // built-in modules carry no resources
    }
    if (fennimoorEmbeddedResources == nullptr || lpName == nullptr || lpType == nullptr) {
        return nullptr;
    }
    char name[300];
    char type[300];
    embeddedResourceKey(lpName, name, sizeof name);
    embeddedResourceKey(lpType, type, sizeof type);
    const EmbeddedResourceTable* table = fennimoorEmbeddedResources();
    for (size_t i = 0; table != nullptr && i < table->count; ++i) {
        const EmbeddedResource& entry = table->entries[i];
        if (std::strcmp(entry.name, name) == 0 && std::strcmp(entry.type, type) == 0) {
            // The const is dropped only to fit the handle type; the entry still belongs to the
            // table.
            return reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(&entry));
        }
    }
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
    return reinterpret_cast<HGLOBAL>(hResInfo);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
    if (hResData == nullptr) {
        return nullptr;
    }
    // The handle must come from FindResourceA by way of LoadResource: it is read as a table entry
    // without a check.
    const EmbeddedResource* entry = static_cast<const EmbeddedResource*>(hResData);
    return const_cast<unsigned char*>(entry->data);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
    if (hResInfo == nullptr) {
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<const EmbeddedResource*>(hResInfo)->size);
}

BOOL WINAPI FreeResource(HGLOBAL) {
    return FALSE;
}
