// lang::DLLItem, an item of a library file of the chain: a resource of type "FILE", locked in
// place.
#pragma once

#include "lang/ResourceItem.h"
#include "platform/kernel/wintypes.h"

namespace lang {

class DLLItem : public ResourceItem {
public:
    // Looks the resource up; getData is null when the module has no such resource.
    DLLItem(HMODULE module, const char* name);
    ~DLLItem() override;
    DLLItem(const DLLItem&) = delete;
    DLLItem& operator=(const DLLItem&) = delete;

    char* getData() override { return m_data; }
    int getSize() override { return m_size; }

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "DLLItem"; }

private:
    HGLOBAL m_resource;
    char* m_data;
    int m_size;
};

} // namespace lang
