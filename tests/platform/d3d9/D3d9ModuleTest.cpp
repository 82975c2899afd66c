// "d3d9.dll" is found in the built-in module table and its entry point makes the Direct3D object.
#include "platform/d3d9/d3d9.h"
#include "platform/modules/modules.h"

#include <gtest/gtest.h>

TEST(D3d9ModuleTest, LibraryAndEntryPointResolveToTheStandIn) {
    HMODULE library = LoadLibraryA("d3d9.dll");
    ASSERT_NE(library, nullptr);
    auto create = reinterpret_cast<LPDIRECT3DCREATE9>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "Direct3DCreate9")));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(GetProcAddress(library, "Direct3DCreate9Ex"), nullptr);
    IDirect3D9* direct3d = create(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    EXPECT_EQ(direct3d->GetAdapterCount(), 1u);
    direct3d->Release();
    FreeLibrary(library);
}
