// The resource chain: opening its files and walking it for an item.
#include "lang/ResourceFile.h"

#include "lang/DLLItem.h"
#include "platform/modules/modules.h"

#include <atomic>

namespace lang {

namespace {

// Built by the entry function before other threads start; only read afterwards.
std::atomic<ResourceFile*> chainRoot{nullptr};

// Compares just these two spellings; a name ending in ".Dll" is opened as an archive.
bool isLibraryName(const String& name) {
    return name.endsWith(".dll") || name.endsWith(".DLL");
}

} // namespace

ResourceFile::ResourceFile(const String& name)
    : m_module(nullptr), m_header(nullptr), m_isArchive(0), m_next(nullptr) {
    if (isLibraryName(name)) {
        // A library that does not load leaves a null module: the program's own resources.
        m_module = LoadLibraryA(name.getBytes());
        return;
    }
    m_isArchive = 1;
    char path[2048];
    // Looks along the system's search path. A name that is not found leaves the path empty, and
    // the header then refuses it by throwing.
    if (SearchPathA(nullptr, name.getBytes(), nullptr, sizeof path, path, nullptr) == 0 ||
        path[0] == '\0') {
        path[0] = '\0';
    }
    m_header = new ResourceFileHeader(String(path)); // throws "Error Opening " + path
}

ResourceFile::~ResourceFile() {
    ResourceFile* self = this;
    // Empties the chain root only if this file is the root; releasing any other link leaves it as
    // it is.
    chainRoot.compare_exchange_strong(self, nullptr);
    if (m_module != nullptr) {
        FreeLibrary(m_module);
    }
    safeRelease(m_header);
    // Each link owns one reference to the next, so releasing the root runs down the whole chain.
    safeRelease(m_next);
}

void ResourceFile::addResourceFile(const String& name) {
    // Built before the chain is touched: if the constructor throws, the chain stays as it was.
    ResourceFile* file = new ResourceFile(name);
    ResourceFile* root = chainRoot.load();
    if (root == nullptr) {
        chainRoot.store(file);
        return;
    }
    // Appends at the end, so files are searched in the order they were added.
    while (root->m_next != nullptr) {
        root = root->m_next;
    }
    root->m_next = file;
}

void ResourceFile::addResourceFile(const char* name) {
    addResourceFile(String(name));
}

ResourceFile* ResourceFile::getRoot() {
    return chainRoot.load();
}

ResourceItem* ResourceFile::getItem(const String& name, bool shared) {
    for (ResourceFile* file = this; file != nullptr; file = file->m_next) {
        if (!file->m_isArchive) {
            DLLItem* item = new DLLItem(file->m_module, name.getBytes());
            // The new item's first reference passes to the caller. The shared flag plays no part
            // for library items.
            if (item->getData() != nullptr) {
                return item;
            }
            item->release();
            continue;
        }
        if (file->m_header != nullptr) {
            // Returns even a null answer. With a library, an archive and a second library in the
            // chain, a name held only by the second library is not found from the root.
            return file->m_header->getItem(name, shared);
        }
    }
    return nullptr;
}

ResourceItem* ResourceFile::getItem(const char* name, bool shared) {
    return getItem(String(name, true), shared);
}

bool ResourceFile::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "ResourceFile") == 0 || Object::isInstanceOf(className);
}

} // namespace lang
