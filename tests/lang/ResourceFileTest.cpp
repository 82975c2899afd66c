// The resource chain: links, the walk's rules, shared and unshared items, and names matched
// exactly.
#include "lang/ResourceFile.h"
#include "lang/Exception.h"
#include "platform/kernel/kernel_testing.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using archive_bytes::Entry;

// Builds chains of resource archives from scratch files and checks which archive answers a name
// and who owns the item. The path is the same in most tests: add writes the bytes into a scratch
// folder and passes the path to addResourceFile, then text looks the name up from the root. The
// chain is reached through the static getRoot, so it would outlive a single test; TearDown
// releases it so that the next one starts without links. Each item handed out carries a reference
// that the caller must release: text does so itself, while the sharing tests hold the raw items to
// compare pointers and counts.
class ResourceFileTest : public ::testing::Test {
protected:
    ResourceFileTest() : m_folder("chain") {}
    void TearDown() override {
        // There may be no root, as after the test whose only archive was not found.
        if (lang::ResourceFile::getRoot() != nullptr) {
            lang::ResourceFile::getRoot()->release();
        }
    }
    void add(const std::string& name, const std::string& bytes) {
        lang::ResourceFile::addResourceFile(m_folder.write(name, bytes).c_str());
    }
    std::string text(const char* name, bool shared = true) {
        // The root is used unchecked, so a test must have added a link before it calls this.
        lang::ResourceItem* item = lang::ResourceFile::getRoot()->getItem(name, shared);
        if (item == nullptr) {
            return "(missing)";
        }
        // Copied by size, so zero bytes inside an item survive, and copied before the release,
        // after which the data may be gone.
        std::string bytes(item->getData(), item->getSize());
        item->release();
        return bytes;
    }

    archive_bytes::ScratchFolder m_folder;
};

TEST_F(ResourceFileTest, FirstArchiveAnswersAloneEvenWhenALaterOneHoldsTheName) {
    add("first.bin", archive_bytes::plain({{"common", "from first"}}));
    add("second.bin", archive_bytes::plain({{"common", "from second"}, {"later", "only here"}}));
    EXPECT_EQ(text("common"), "from first");
    // The name is in second.bin, but the walk ends at the first archive, hit or miss.
    EXPECT_EQ(text("later"), "(missing)");
}

// A library that loads as nothing is the program's own module, which (in this test program)
// holds no resources: the name passes on to the archive behind it.
TEST_F(ResourceFileTest, LibraryLinkPassesMissingNamesOn) {
    lang::ResourceFile::addResourceFile("missing.dll");
    add("after.bin", archive_bytes::plain({{"item", "found behind the library"}}));
    EXPECT_EQ(text("item"), "found behind the library");
    EXPECT_EQ(text("nothing"), "(missing)");
}

TEST_F(ResourceFileTest, PackedArchiveYieldsTheSameItemsAsPlain) {
    const std::string image = archive_bytes::plain({{"a", "alpha"}, {"b", std::string(3000, 'b')}});
    add("plain.bin", image);
    const std::string plainA = text("a"), plainB = text("b");
    // Without this release plain.bin would stay first in the chain and answer for the packed
    // archive, so the comparison would prove nothing.
    lang::ResourceFile::getRoot()->release();
    add("packed.zin", archive_bytes::packed(image));
    EXPECT_EQ(text("a"), plainA);
    EXPECT_EQ(text("b"), plainB);
}

TEST_F(ResourceFileTest, EmptyDirectoryAnswersNothing) {
    add("empty.bin", archive_bytes::plain({}));
    for (const char* name : {"", "a", "IDS_GAMETITLE"}) {
        EXPECT_EQ(text(name), "(missing)") << name;
    }
}

TEST_F(ResourceFileTest, NamesMatchExactlyAndTheLaterDuplicateWins) {
    const std::string longest(255, 'n');
    add("names.bin",
        archive_bytes::plain(
            {{longest, "long"}, {"Case", "upper"}, {"dup", "older"}, {"dup", "newer"}}));
    EXPECT_EQ(text(longest.c_str()), "long");
    EXPECT_EQ(text("Case"), "upper");
    EXPECT_EQ(text("case"), "(missing)");
    EXPECT_EQ(text("dup"), "newer");
}

TEST_F(ResourceFileTest, SharedItemIsCachedAndHandedToEveryCaller) {
    add("shared.bin", archive_bytes::plain({{"item", "bytes"}}));
    lang::ResourceFile* root = lang::ResourceFile::getRoot();
    lang::ResourceItem* first = root->getItem("item", true);
    lang::ResourceItem* second = root->getItem("item", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    lang::ResourceItem* unshared = root->getItem("item", false);
    EXPECT_EQ(unshared, first);    // loaded already, so the cached one
    // addRef returns the count after adding, so the release on the next line takes back only this
    // probe.
    EXPECT_EQ(first->addRef(), 5); // directory, three callers, this
    first->release();
    // Three lookups gave three references to one object, so it is released three times.
    for (lang::ResourceItem* item : {first, second, unshared}) {
        item->release();
    }
}

TEST_F(ResourceFileTest, UnsharedItemsAreOwnCopies) {
    add("unshared.bin", archive_bytes::plain({{"item", "bytes"}}));
    lang::ResourceFile* root = lang::ResourceFile::getRoot();
    // Nothing has asked for the shared item yet, so there is no cached one to hand out, unlike in
    // the test above.
    lang::ResourceItem* first = root->getItem("item", false);
    lang::ResourceItem* second = root->getItem("item", false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->getData(), second->getData());
    EXPECT_EQ(std::string(second->getData(), second->getSize()), "bytes");
    EXPECT_TRUE(first->isInstanceOf("FileItem"));
    EXPECT_TRUE(first->isInstanceOf("ResourceItem"));
    first->release();
    second->release();
}

TEST_F(ResourceFileTest, ArchiveThatIsNotFoundThrowsWithTheEmptyPath) {
    kernel_testing::DebugCapture quiet;
    try {
        lang::ResourceFile::addResourceFile("no-such-archive-anywhere.bin");
        ADD_FAILURE() << "opened";
    } catch (lang::Exception* error) {
        // The message ends after the blank: a file that was not found leaves no path to report.
        EXPECT_STREQ(error->toString().getBytes(), "Error Opening ");
        // The exception is thrown as a pointer, and the handler gives up its reference.
        error->release();
    }
    EXPECT_EQ(lang::ResourceFile::getRoot(), nullptr);
}

TEST_F(ResourceFileTest, BrokenArchiveThrowsWithItsPath) {
    kernel_testing::DebugCapture quiet;
    // This file exists, so opening gets past finding it, and the message names the full path.
    const std::string path = m_folder.write("broken.bin", "TEST\x05");
    try {
        lang::ResourceFile::addResourceFile(path.c_str());
        ADD_FAILURE() << "opened";
    } catch (lang::Exception* error) {
        EXPECT_EQ(std::string(error->toString().getBytes()), "Error Opening " + path);
        error->release();
    }
}

TEST_F(ResourceFileTest, ReleasingTheRootEmptiesTheChain) {
    add("one.bin", archive_bytes::plain({{"a", "1"}}));
    add("two.bin", archive_bytes::plain({{"b", "2"}}));
    ASSERT_NE(lang::ResourceFile::getRoot(), nullptr);
    lang::ResourceFile::getRoot()->release();
    EXPECT_EQ(lang::ResourceFile::getRoot(), nullptr);
    add("three.bin", archive_bytes::plain({{"c", "3"}}));
    // Found only because three.bin is now the first link; had one.bin survived, it would have
    // answered "(missing)".
    EXPECT_EQ(text("c"), "3");
}

} // namespace
