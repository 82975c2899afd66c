// The built-in module table: registered stand-ins are found by file name however the name is
// written, their exports by exact name; anything else loads as nothing.
#include "platform/modules/modules.h"

#include <gtest/gtest.h>

namespace {

// Registers a small module with two exports and checks how it is loaded, looked up and released.
// The two functions return different numbers, so a call through a found address shows which one it
// reached. The module table outlasts a single test, so each test gives back every load it makes;
// the balance test depends on starting with none.
INT_PTR answer() {
    return 42;
}
INT_PTR other() {
    return 7;
}

// The order matters: the test that registers again passes the tail of this array, which must hold
// "Other" alone.
const BuiltinExport kExports[] = {
    {"Answer", reinterpret_cast<FARPROC>(&answer)},
    {"Other", reinterpret_cast<FARPROC>(&other)},
};

class ModuleTableTest : public ::testing::Test {
protected:
    // Runs before each test and so also brings back both exports after a test has replaced them.
    void SetUp() override { registerBuiltinModule("testmodule.dll", kExports, 2); }
};

TEST_F(ModuleTableTest, RegisteredModuleIsFoundUnderEveryFormOfItsName) {
    HMODULE module = LoadLibraryA("testmodule.dll");
    ASSERT_NE(module, nullptr);
    for (const char* name : {"TESTMODULE.DLL", "testmodule",
                             "C:\\Windows\\System32\\testmodule.dll", "/usr/lib/TestModule.dll"}) {
        HMODULE again = LoadLibraryA(name);
        EXPECT_EQ(again, module) << name;
        // Each successful load counts, even when it returns the same handle, and needs its own
        // release.
        FreeLibrary(again);
    }
    FreeLibrary(module);
}

TEST_F(ModuleTableTest, UnknownModulesLoadAsNothing) {
    for (const char* name : {"missing.dll", "testmodule.so", "", "testmodule2.dll"}) {
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(ModuleTableTest, ExportsAreFoundByExactName) {
    HMODULE module = LoadLibraryA("testmodule.dll");
    ASSERT_NE(module, nullptr);
    FARPROC found = GetProcAddress(module, "Answer");
    ASSERT_NE(found, nullptr);
    // The address has to be cast back to the function's real type before the call.
    EXPECT_EQ(reinterpret_cast<INT_PTR (*)()>(found)(), 42);
    EXPECT_EQ(GetProcAddress(module, "answer"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
    // Looking up by ordinal finds nothing; only names are known.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "Answer"), nullptr);
    FreeLibrary(module);
}

TEST_F(ModuleTableTest, ReRegisteringKeepsTheHandleAndReplacesTheExports) {
    HMODULE before = LoadLibraryA("testmodule.dll");
    // Skips "Answer" and registers one export under a differently cased name, which must still
    // reach the same entry.
    registerBuiltinModule("TestModule.dll", kExports + 1, 1);
    HMODULE after = LoadLibraryA("testmodule.dll");
    EXPECT_EQ(before, after);
    EXPECT_EQ(GetProcAddress(after, "Answer"), nullptr);
    EXPECT_NE(GetProcAddress(after, "Other"), nullptr);
    FreeLibrary(after);
    FreeLibrary(before);
}

TEST_F(ModuleTableTest, FreeLibraryBalancesLoads) {
    HMODULE module = LoadLibraryA("testmodule.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleA("testmodule.dll"), module);
    EXPECT_TRUE(FreeLibrary(module));
    // Looking up a handle adds no load, so the single release above already took the count to
    // zero.
    EXPECT_EQ(GetModuleHandleA("testmodule.dll"), nullptr);
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(ModuleTableTest, OwnModuleIsDistinctFromBuiltinModules) {
    HMODULE own = GetModuleHandleA(nullptr);
    ASSERT_NE(own, nullptr);
    HMODULE module = LoadLibraryA("testmodule.dll");
    EXPECT_NE(own, module);
    EXPECT_EQ(GetProcAddress(own, "Answer"), nullptr);
    FreeLibrary(module);
}

} // namespace
