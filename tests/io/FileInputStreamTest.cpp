// io::FileInputStream over the C runtime: reads and moves, paths with backslash separators, errors.
#include "io/FileInputStream.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const unsigned char kBytes[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFF, 0x80};

// A scratch folder holding one file of kBytes.
class FileInputStreamTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/fennimoor-streams-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_folder = pattern;
        m_file = m_folder + "/data.bin";
        FILE* f = std::fopen(m_file.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(kBytes, 1, sizeof(kBytes), f);
        std::fclose(f);
    }
    void TearDown() override {
        // The file has to go first, because rmdir() removes only an empty folder.
        std::remove(m_file.c_str());
        rmdir(m_folder.c_str());
    }
    // The folder written as the program writes paths, with "\" separators.
    std::string windowsFolder() const {
        std::string path = m_folder;
        // The result does not name the folder on a system with "/" separators, so a test that
        // opens it passes only if the stream converts the separators.
        for (char& c : path) {
            if (c == '/') {
                c = '\\';
            }
        }
        return path;
    }

    std::string m_folder;
    std::string m_file;
};

TEST_F(FileInputStreamTest, ReadsSkipsAndSeeks) {
    io::FileInputStream stream(m_file.c_str());
    EXPECT_EQ(0x10, stream.read());
    char buffer[8] = {};
    EXPECT_EQ(3, stream.read(buffer, 1, 3));
    EXPECT_EQ(0x20, static_cast<unsigned char>(buffer[1]));
    EXPECT_EQ(0x40, static_cast<unsigned char>(buffer[3]));
    // One byte and then three were read, so the skip goes from position 4 to 6, where 0xFF stands.
    EXPECT_EQ(2, stream.skip(2));
    EXPECT_EQ(0xFF, stream.read()) << "a byte 0xFF is 255, not the end";
    // seek() takes an absolute position but answers the distance moved: from 7 to 2 is -5. The
    // read that follows leaves position 3, so 5 of the 8 bytes asked for remain.
    EXPECT_EQ(-5, stream.seek(2));
    EXPECT_EQ(0x30, stream.read());
    EXPECT_EQ(5, stream.read(buffer, 0, 8)) << "a short count at the end";
    EXPECT_EQ(-1, stream.read());
    stream.reset();
    EXPECT_EQ(0x10, stream.read());
    stream.close();
    // A closed stream behaves like one at its end and does not throw: a single read gives -1,
    // while block reads and moves give 0.
    EXPECT_EQ(-1, stream.read());
    EXPECT_EQ(0, stream.read(buffer, 0, 4));
    EXPECT_EQ(0, stream.skip(2));
    EXPECT_EQ(0, stream.seek(3));
    stream.close(); // a second close is harmless
}

TEST_F(FileInputStreamTest, PathsWithBackslashesOpen) {
    io::FileInputStream whole((windowsFolder() + "\\data.bin").c_str());
    EXPECT_EQ(0x10, whole.read());
    // The directory must work with and without a trailing separator, and an empty directory leaves
    // the name as the whole path.
    struct Case {
        std::string name, directory;
    } cases[] = {
        {"data.bin", windowsFolder()},
        {"data.bin", windowsFolder() + "\\"},
        {m_file, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        io::FileInputStream stream(lang::String(c.name.c_str()), lang::String(c.directory.c_str()));
        EXPECT_EQ(0x10, stream.read());
    }
}

TEST_F(FileInputStreamTest, OpeningAMissingFileThrowsWithThePath) {
    // The message joins directory and name with a backslash and keeps the path as the caller wrote
    // it, not in the converted form used for opening. With an empty directory no separator is put
    // in front of the name.
    struct Case {
        std::string name, directory, message;
    } cases[] = {
        {"missing.bin", "", "Error Opening missing.bin"},
        {"missing.bin", "C:\\nowhere", "Error Opening C:\\nowhere\\missing.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            io::FileInputStream stream(lang::String(c.name.c_str()),
                                       lang::String(c.directory.c_str()));
            FAIL() << "opened";
        } catch (lang::Exception* e) {
            EXPECT_EQ(c.message, e->toString().getBytes());
            // Exceptions are thrown as pointers to counted objects, so whoever catches one must
            // release it.
            e->release();
        }
    }
}

TEST_F(FileInputStreamTest, AReadErrorIsNotTheEnd) {
    // A folder opens for reading on this system, and reading it fails.
    io::FileInputStream stream(m_folder.c_str());
    try {
        // The failure has to be thrown. If it came back as -1, a caller would take a file it could
        // not read for one that had ended normally.
        stream.read();
        FAIL() << "no exception";
    } catch (lang::Exception* e) {
        EXPECT_STREQ("File error", e->toString().getBytes());
        e->release();
    }
}

} // namespace
