// lang::ResourceFileHeader, an open archive of the resource chain: its directory of named items,
// read once at opening and checked against the file, and the stream the items are read from.
#pragma once

#include "io/InputStream.h"
#include "lang/FileItem.h"
#include "lang/String.h"
#include "util/Hashtable.h"

namespace lang {

class ResourceFileHeader : public Object {
public:
    // Opens the archive at path, packed when the path ends ".zin". An archive that cannot be
    // opened, whose header cannot hold what it claims, or whose item table names bytes the file
    // does not hold (cut short, or the table damaged) throws a lang::Exception "Error Opening " +
    // path, with what is wrong as its reason.
    explicit ResourceFileHeader(const String& path);
    // The same for an archive image already in memory (copied); name stands for it in messages.
    ResourceFileHeader(const char* data, int length, bool packed, const String& name);
    ~ResourceFileHeader() override;
    ResourceFileHeader(const ResourceFileHeader&) = delete;
    ResourceFileHeader& operator=(const ResourceFileHeader&) = delete;

    // The item of that exact name with a reference for the caller, or null. A shared item stays
    // loaded in the directory and is handed to every later caller; an unshared one is a copy of
    // the caller's own, unless the item is loaded already.
    FileItem* getItem(const String& name, bool shared);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "ResourceFileHeader"; }

private:
    void openFile(const String& path);
    void unpack(const char* packed, int packedLength, unsigned unpackedLength, const String& name);
    void readDirectory(long long length, const String& name);
    int countUncountedEntries(long long at, long long firstData, long long length);
    bool readInto(FileItem* item, const String& name);
    [[noreturn]] void fail(const String& name, const char* reason);
    void freeAll();

    char* m_image;
    io::InputStream* m_stream;
    char* m_block;
    int m_blockLength;
    util::Hashtable m_directory;
};

} // namespace lang
