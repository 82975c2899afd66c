// The registry's keys and values: round trips, Windows' rules for names (case folded by
// Windows-1252, case kept, opaque bytes), enumeration order, deletion and handle rules.
#include "platform/registry/registry.h"
#include "platform/registry/registry_testing.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // The path is built from the folder, and reopen needs both, so the folder has to stay declared
    // first. The constructor's body runs once all members are ready.
    RegistryTest() : m_path(m_folder.file("registry.sqlite")) { reopen(); }

    // As a new process would find the store: a fresh connection, no handles open.
    void reopen() {
        // The old redirect must be gone before the new one is made. Assignment alone would build
        // the new one first and only then destroy the old, leaving the two alive together.
        m_redirect.reset();
        m_redirect = std::make_unique<registry_testing::StoreRedirect>(m_path);
    }

    // Creates the key or opens an existing one. A failure is recorded with the path and gives
    // null, but the test goes on.
    HKEY create(HKEY parent, const std::string& path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    // Counts the index up until the call fails, and the only failure accepted is the regular end
    // of the list. Names come in the order of the enumeration.
    static std::vector<std::string> subKeys(HKEY key) {
        std::vector<std::string> names;
        for (DWORD index = 0;; ++index) {
            char name[1024];
            // Set afresh in each round, because the call replaces the buffer size with the length
            // of the name.
            DWORD size = sizeof name;
            LONG status =
                RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (status != ERROR_SUCCESS) {
                EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
                return names;
            }
            names.emplace_back(name, size);
        }
    }

    // Writes exactly the bytes in the string and adds no terminating zero; tests that want one
    // include it themselves.
    static LONG setBytes(HKEY key, const std::string& name, DWORD type, const std::string& bytes) {
        return RegSetValueExA(key, name.c_str(), 0, type,
                              reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()));
    }

    // The value's bytes, or "<missing>"; its type in type.
    static std::string getBytes(HKEY key, const std::string& name, DWORD* type = nullptr) {
        // Asks for the size first, then reads into a string of that length. Zeros inside the data
        // are kept, and a value with no bytes gives "", which differs from "<missing>".
        DWORD size = 0;
        if (RegQueryValueExA(key, name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) {
            return "<missing>";
        }
        std::string bytes(size, '\0');
        EXPECT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(bytes.data()), &size),
                  ERROR_SUCCESS);
        return bytes;
    }

    test_support::TempFolder m_folder;
    std::string m_path;
    std::unique_ptr<registry_testing::StoreRedirect> m_redirect;
};

TEST_F(RegistryTest, ValuesOfEveryKindComeBackWholeAfterReopening) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Tallowick\\Game");
    DWORD number = 0xDEADBEEF;
    ASSERT_EQ(
        RegSetValueExA(key, "NORMALEXIT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
        ERROR_SUCCESS);
    // The explicit length of 7 takes in the terminating zero, which a string made from the plain
    // literal would drop.
    ASSERT_EQ(setBytes(key, "LASTPROFILE", REG_SZ, std::string("Player\0", 7)), ERROR_SUCCESS);
    ASSERT_EQ(setBytes(key, "blob", REG_BINARY, std::string("\0\x01\xFF", 3)), ERROR_SUCCESS);
    ASSERT_EQ(setBytes(key, "nothing", REG_BINARY, ""), ERROR_SUCCESS);
    ASSERT_EQ(setBytes(key, "", REG_SZ, std::string("default\0", 8)), ERROR_SUCCESS);
    // The handle from before is forgotten here, so the key has to be opened again, and every value
    // below is read through a fresh connection.
    reopen();

    key = create(HKEY_CURRENT_USER, "Software\\Tallowick\\Game");
    DWORD type = REG_NONE;
    // 0xDEADBEEF lies in memory with its lowest byte first, so its bytes read back as EF BE AD DE.
    EXPECT_EQ(getBytes(key, "NORMALEXIT", &type), std::string("\xEF\xBE\xAD\xDE", 4));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(getBytes(key, "LASTPROFILE", &type), std::string("Player\0", 7));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(getBytes(key, "blob", &type), std::string("\0\x01\xFF", 3));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(getBytes(key, "nothing", &type), "");
    EXPECT_EQ(getBytes(key, "", &type), std::string("default\0", 8));
    // A null value name is the unnamed value too.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);

    // Writing again replaces the value, its type included.
    ASSERT_EQ(setBytes(key, "NORMALEXIT", REG_SZ, std::string("1\0", 2)), ERROR_SUCCESS);
    // Two bytes of text take the place of the four-byte number; nothing of the old value may
    // remain.
    EXPECT_EQ(getBytes(key, "NORMALEXIT", &type), std::string("1\0", 2));
    EXPECT_EQ(type, DWORD(REG_SZ));
    RegCloseKey(key);
}

TEST_F(RegistryTest, BufferSizesAreHonoured) {
    HKEY key = create(HKEY_CURRENT_USER, "Sizes");
    ASSERT_EQ(setBytes(key, "text", REG_SZ, std::string("twelve chars\0", 13)), ERROR_SUCCESS);

    char buffer[20] = "untouched";
    // Five bytes are too few for the 13 stored, which are 12 characters and the zero. The call has
    // to report the size needed and the type without touching the buffer, so that the caller can
    // try again with enough room.
    DWORD size = 5;
    DWORD type = REG_NONE;
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_STREQ(buffer, "untouched");

    // Exactly the size needed is enough; no spare byte is asked for.
    size = 13;
    EXPECT_EQ(
        RegQueryValueExA(key, "text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "twelve chars");

    // Asking for the type alone, or with a buffer but no size.
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(
        RegQueryValueExA(key, "text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "absent", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // Four bytes are announced but no data is given, which must be refused and not read from
    // address zero.
    EXPECT_EQ(RegSetValueExA(key, "bad", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    RegCloseKey(key);
}

// Pairs that Windows-1252 folds together: ASCII, Latin-1 letters and the pairs 1252 adds.
TEST_F(RegistryTest, NamesDifferingOnlyInCaseAreOneAndKeepTheirFirstSpelling) {
    // No single offset covers these pairs: most letters lie 0x20 apart, but 8A and 9A only 0x10,
    // and 9F and FF 0x60.
    const std::pair<std::string, std::string> sameName[] = {
        {"Profile", "PROFILE"},
        {"\xC4rger", "\xE4RGER"},
        {"\x8Ailk", "\x9AILK"},
        {"\x8C"
         "uvre",
         "\x9CUVRE"},
        {"Y\x9F", "y\xFF"},
        {"\xC0\xDE", "\xE0\xFE"},
    };
    HKEY parent = create(HKEY_CURRENT_USER, "Case");
    for (const auto& [first, second] : sameName) {
        HKEY written = create(parent, first);
        ASSERT_EQ(setBytes(written, first, REG_SZ, "a"), ERROR_SUCCESS);
        // Written under the other spelling, this replaces the "a" of the line above and does not
        // add a second value.
        ASSERT_EQ(setBytes(written, second, REG_SZ, "b"), ERROR_SUCCESS) << first;

        HKEY read = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(parent, second.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &read, &disposition),
                  ERROR_SUCCESS);
        // The disposition proves that the second spelling found the existing key; a successful
        // call alone would also fit a newly made one.
        EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY)) << first;
        EXPECT_EQ(getBytes(read, first), "b") << first;
        // Deleted through one handle and spelling, then looked for through the other: both handles
        // lead to the same key.
        EXPECT_EQ(RegDeleteValueA(read, second.c_str()), ERROR_SUCCESS);
        EXPECT_EQ(getBytes(written, first), "<missing>") << first;
        RegCloseKey(read);
        RegCloseKey(written);
    }
    // The list must show the first spellings even though each key was opened again under the
    // second. Both lists are sorted because the order is not the point here.
    std::vector<std::string> kept;
    for (const auto& pair : sameName) {
        kept.push_back(pair.first);
    }
    std::vector<std::string> listed = subKeys(parent);
    std::sort(kept.begin(), kept.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, kept);

    // Signs and letters without a case partner stay apart.
    const std::pair<std::string, std::string> differentNames[] = {
        {"\xD7", "\xF7"}, {"a", "\xE1"}, {"\xDF", "SS"}, {"_", "\x7F"}};
    // × (D7) and ÷ (F7) lie 0x20 apart, as do "_" and 7F, so a fold that flipped that one bit
    // would wrongly join them. Accents count as well, and ß is not the same as "SS".
    for (const auto& [first, second] : differentNames) {
        HKEY key = create(parent, first);
        HKEY other = nullptr;
        EXPECT_EQ(RegOpenKeyExA(parent, second.c_str(), 0, KEY_ALL_ACCESS, &other),
                  ERROR_FILE_NOT_FOUND)
            << first;
        EXPECT_EQ(other, nullptr);
        RegCloseKey(key);
    }
    RegCloseKey(parent);
}

TEST_F(RegistryTest, SubKeysAreListedInCaseFoldedByteOrder) {
    HKEY parent = create(HKEY_CURRENT_USER, "Profiles");
    // Created out of order, so that the list cannot come out right merely by following creation.
    // The literal is split after \x9A because the "a" behind it would be read as another hex
    // digit.
    for (const char* name : {"b", "\xE9t\xE9", "A", "_x", "Zed", "a1",
                             "\x9A"
                             "a",
                             "Bob"}) {
        RegCloseKey(create(parent, name));
    }
    // Folded to upper case: '_' (0x5F) follows 'Z', and the letters above 0x7F come last.
    const std::vector<std::string> expected = {"A",
                                               "a1",
                                               "b",
                                               "Bob",
                                               "Zed",
                                               "_x",
                                               "\x9A"
                                               "a",
                                               "\xE9t\xE9"};
    // Compared without sorting, since the order itself is tested. 9A folds to 8A and E9 to C9,
    // which puts them after "_" in that order, and a name that begins another comes before it:
    // "b", then "Bob".
    EXPECT_EQ(subKeys(parent), expected);

    char name[4];
    DWORD size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(parent, 2, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "b");
    // The length that comes back leaves out the terminator, although the size passed in has to
    // make room for it.
    EXPECT_EQ(size, 1u);
    size = 3; // "Bob" needs 4 with its terminator
    EXPECT_EQ(RegEnumKeyExA(parent, 3, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    size = sizeof name;
    // Eight keys have the indexes 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExA(parent, 8, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(parent);
}

// Names are data: whatever bytes they hold, none reach SQL text or a file path.
TEST_F(RegistryTest, OpaqueNamesAreKeptByteForByte) {
    // The 255 letters are the longest name that is accepted; the path test below has 256 refused.
    const std::vector<std::string> names = {
        "..",
        ".",
        "a/b",
        "O'Brien",
        "%s%n%x",
        "'); DROP TABLE keys; --",
        "\"quoted\"",
        "?1",
        "NULL",
        " spaced ",
        std::string(255, 'x'),
        "\x80\x81\xFE\xFF",
        "\x01\x1F tabs\tand\nlines",
    };
    HKEY parent = create(HKEY_CURRENT_USER, "Opaque");
    for (const std::string& name : names) {
        HKEY key = create(parent, name);
        // The same bytes serve as key name, value name and content, so each place is tested with
        // every name.
        ASSERT_EQ(setBytes(key, name, REG_BINARY, name), ERROR_SUCCESS) << name;
        RegCloseKey(key);
    }
    RegCloseKey(parent);
    // Reopening makes sure that the names come back from the store file and not from anything kept
    // in memory.
    reopen();

    parent = create(HKEY_CURRENT_USER, "Opaque");
    std::vector<std::string> listed = subKeys(parent);
    std::vector<std::string> expected = names;
    // Only the set of names matters here, so both lists are sorted the same way before they are
    // compared.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    for (const std::string& name : names) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS)
            << name;
        EXPECT_EQ(getBytes(key, name), name);
        RegCloseKey(key);
    }
    RegCloseKey(parent);
}

TEST_F(RegistryTest, KeyPathsAreSplitAtBackslashesOnly) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // One backslash at the end is allowed and adds no further level: the call below, without it,
    // finds the same key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tallowick\\Game\\", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\tallowick\\game", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software),
              ERROR_SUCCESS);
    // The two calls spelled the path differently, but there is still one key, listed as it was
    // first written.
    EXPECT_EQ(subKeys(software), std::vector<std::string>{"Tallowick"});

    // An empty path is the key itself.
    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_ALL_ACCESS, &same), ERROR_SUCCESS);
    // Written through one handle and read through the other, which shows that both stand for the
    // same key.
    ASSERT_EQ(setBytes(same, "x", REG_SZ, "1"), ERROR_SUCCESS);
    EXPECT_EQ(getBytes(key, "x"), "1");

    // A value name is taken whole, backslashes and all.
    ASSERT_EQ(setBytes(key, "Sub\\value", REG_SZ, "whole"), ERROR_SUCCESS);
    EXPECT_EQ(getBytes(key, "Sub\\value"), "whole");
    // The backslash in the value name must not have made a key "Sub".
    EXPECT_TRUE(subKeys(key).empty());

    const std::pair<std::string, LONG> refused[] = {
        {"\\Leading", ERROR_BAD_PATHNAME},
        {"a\\\\b", ERROR_BAD_PATHNAME},
        {std::string(256, 'y'), ERROR_INVALID_PARAMETER},
    };
    for (const auto& [path, status] : refused) {
        HKEY result = nullptr;
        EXPECT_EQ(RegCreateKeyExA(key, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &result, nullptr),
                  status)
            << path;
        EXPECT_EQ(result, nullptr);
    }
    // Refused paths leave nothing behind: "a\\b" must be turned down before its first part, "a",
    // is created.
    EXPECT_TRUE(subKeys(key).empty());
    for (HKEY open : {key, software, same}) {
        RegCloseKey(open);
    }
}

TEST_F(RegistryTest, DeletingFollowsWindowsRules) {
    HKEY profile = create(HKEY_CURRENT_USER, "Game\\Alice\\Saves");
    RegCloseKey(profile);
    HKEY game = create(HKEY_CURRENT_USER, "Game");
    HKEY alice = create(game, "Alice");
    ASSERT_EQ(setBytes(alice, "VOLUMEFX", REG_SZ, "255"), ERROR_SUCCESS);
    // Keys and values have separate names, so a value "Alice" can sit beside the key "Alice" and
    // must outlive its deletion.
    ASSERT_EQ(setBytes(game, "Alice", REG_SZ, "a setting of the same name"), ERROR_SUCCESS);

    // A key that still has keys below it cannot be deleted. Once "Saves" is gone the deletion
    // succeeds, even though the key still holds the value VOLUMEFX.
    EXPECT_EQ(RegDeleteKeyA(game, "Alice"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(game, "Alice\\Saves"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(game, "Alice\\Saves"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(game, "ALICE"), ERROR_SUCCESS);
    EXPECT_EQ(getBytes(game, "Alice"), "a setting of the same name");
    // An empty path, which means the key itself when opening, is refused when deleting.
    EXPECT_EQ(RegDeleteKeyA(game, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValueA(game, "absent"), ERROR_FILE_NOT_FOUND);

    // The handle to the deleted key is dead, also once a key of that name exists again.
    HKEY again = create(game, "Alice");
    DWORD size = 0;
    HKEY child = nullptr;
    // The old handle belongs to the key that was deleted, not to its name. If it found the new key
    // instead, the write below would land there unnoticed.
    EXPECT_EQ(RegQueryValueExA(alice, "VOLUMEFX", nullptr, nullptr, nullptr, &size),
              ERROR_KEY_DELETED);
    EXPECT_EQ(setBytes(alice, "VOLUMEFX", REG_SZ, "1"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExA(alice, "", 0, KEY_ALL_ACCESS, &child), ERROR_KEY_DELETED);
    EXPECT_EQ(getBytes(again, "VOLUMEFX"), "<missing>");
    // Even a handle to a deleted key has to be closed, and closing it succeeds.
    EXPECT_EQ(RegCloseKey(alice), ERROR_SUCCESS);
    RegCloseKey(again);
    RegCloseKey(game);
}

TEST_F(RegistryTest, ForeignAndClosedHandlesAreRefused) {
    HKEY key = create(HKEY_CURRENT_USER, "Handles");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing ends a handle at once: a second close is an error, and so is any later use.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(setBytes(key, "x", REG_SZ, "1"), ERROR_INVALID_HANDLE);
    HKEY result = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &result),
              ERROR_INVALID_HANDLE);
    // Without a place for the result the call is refused, though the key exists.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Handles", 0, KEY_ALL_ACCESS, nullptr),
              ERROR_INVALID_PARAMETER);
    // Closing a predefined key succeeds but does not end it: the next line goes on using it.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // Reopening the store forgets every handle.
    key = create(HKEY_CURRENT_USER, "Handles");
    reopen();
    // The key itself is still in the store file; only the handle from the earlier connection has
    // become invalid.
    EXPECT_EQ(setBytes(key, "x", REG_SZ, "1"), ERROR_INVALID_HANDLE);
}

} // namespace
