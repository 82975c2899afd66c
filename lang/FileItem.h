// lang::FileItem, an item of an archive file: where its bytes lie, and the bytes once read.
#pragma once

#include "lang/ResourceItem.h"

namespace lang {

class FileItem : public ResourceItem {
public:
    FileItem(int size, int offset);
    ~FileItem() override;
    FileItem(const FileItem&) = delete;
    FileItem& operator=(const FileItem&) = delete;

    char* getData() override { return m_data; }
    int getSize() override { return m_size; }
    int getOffset() const { return m_offset; }
    // Takes ownership of the item's bytes (allocated with new[]).
    void setData(char* data);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "FileItem"; }

private:
    char* m_data;
    int m_size;
    int m_offset;
};

} // namespace lang
