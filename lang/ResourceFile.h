// lang::ResourceFile, one link of the process-wide resource chain through which every picture,
// sound, text and description is found by name: an archive, or a library whose "FILE"
// resources are the items.
#pragma once

#include "lang/ResourceFileHeader.h"
#include "lang/ResourceItem.h"
#include "platform/kernel/wintypes.h"

namespace lang {

class ResourceFile : public Object {
public:
    // Opens the named file and appends it to the chain (it becomes the root when there is none).
    // An archive that cannot be found or opened throws a lang::Exception "Error Opening " + path.
    static void addResourceFile(const String& name);
    static void addResourceFile(const char* name);
    // The first file of the chain, or null. Releasing it releases the whole chain, and the chain
    // is then empty again.
    static ResourceFile* getRoot();

    // Walks the chain from this file: a library passes a name it lacks on to the next file; an
    // archive answers found or not, and the walk ends there. The item carries a reference for
    // the caller; null when nothing holds the name.
    ResourceItem* getItem(const String& name, bool shared);
    ResourceItem* getItem(const char* name, bool shared);

    ~ResourceFile() override;
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ResourceFile"; }

private:
    explicit ResourceFile(const String& name);

    HMODULE m_module;
    ResourceFileHeader* m_header;
    int m_isArchive;
    ResourceFile* m_next;
};

} // namespace lang
