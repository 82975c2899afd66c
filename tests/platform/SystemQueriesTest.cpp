// The system's plain answers: a version of 5 or later on NT, a fixed system folder, COM start-up.
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SystemQueries, VersionFolderAndCom) {
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof(info));
    EXPECT_FALSE(GetVersionExA(&info)); // the size field must be set
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(info.dwMajorVersion, 5u);

    char folder[64];
    UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    EXPECT_EQ(length, std::strlen(folder));
    EXPECT_STREQ(folder, "C:\\WINDOWS\\system32");
    char small[4];
    EXPECT_EQ(GetSystemDirectoryA(small, sizeof(small)), length + 1);

    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
}

} // namespace
