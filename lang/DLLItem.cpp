// lang::DLLItem over the module resource calls.
#include "lang/DLLItem.h"

#include "platform/modules/modules.h"

namespace lang {

// Finds a "FILE" resource in a module and exposes its locked bytes and size; when the lookup
// fails, the data stays null and the size 0, which callers test through getData.
DLLItem::DLLItem(HMODULE module, const char* name)
    : m_resource(nullptr), m_data(nullptr), m_size(0) {
    HRSRC found = FindResourceA(module, name, "FILE");
    if (found == nullptr) {
        return;
    }
    m_resource = LoadResource(module, found);
    m_data = static_cast<char*>(LockResource(m_resource));
    m_size = static_cast<int>(SizeofResource(module, found));
}

DLLItem::~DLLItem() {
    // Null when the lookup failed, so there is nothing to free.
    if (m_resource != nullptr) {
        FreeResource(m_resource);
    }
}

bool DLLItem::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "DLLItem") == 0 || ResourceItem::isInstanceOf(className);
}

} // namespace lang
