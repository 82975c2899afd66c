// lang::FileItem.
#include "lang/FileItem.h"

namespace lang {

// Starts an item as a place and a size without bytes; setData later hands it the bytes, which it
// then owns.
FileItem::FileItem(int size, int offset) : m_data(nullptr), m_size(size), m_offset(offset) {}

FileItem::~FileItem() {
    delete[] m_data;
}

void FileItem::setData(char* data) {
    // Pointers from an earlier getData dangle after this.
    delete[] m_data;
    m_data = data;
}

bool FileItem::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "FileItem") == 0 || ResourceItem::isInstanceOf(className);
}

} // namespace lang
