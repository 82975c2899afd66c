// window::SwapChain keeps its window and owns one reference to its swap chain.
#include "window/SwapChain.h"

#include <gtest/gtest.h>

namespace {

// Counts what the record does to the chain it holds.
struct CountingChain : IDirect3DSwapChain9 {
    // Starts at 1, the reference a creator holds; setSwapChain takes that one over, so a single
    // net Release brings it to 0.
    int references = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    // Only counts down and frees nothing, so the chains can live on the stack and still be read
    // after the record has let go of them.
    ULONG Release() override { return --references; }
    HRESULT Present(const RECT*, const RECT*, HWND, const struct _RGNDATA*, DWORD) override {
        return D3D_OK;
    }
    HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override {
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
};

} // namespace

TEST(SwapChainTest, ReleasesItsChainWhenReplacedAndWhenDestroyed) {
    CountingChain first, second;
    HWND window = reinterpret_cast<HWND>(0x40);
    // Lives on the heap because release() below ends its life; there is no delete.
    auto* record = new window::SwapChain(window);
    EXPECT_EQ(record->getWindow(), window);
    EXPECT_EQ(record->getSwapChain(), nullptr);
    record->setSwapChain(&first);
    record->setSwapChain(&second);
    // Replacing the chain took the first one's count from 1 to 0.
    EXPECT_EQ(first.references, 0);
    EXPECT_EQ(record->getSwapChain(), &second);
    EXPECT_STREQ(record->getClassName(), "SwapChain");
    EXPECT_TRUE(record->isInstanceOf("SwapChain"));
    EXPECT_TRUE(record->isInstanceOf("Object"));
    EXPECT_FALSE(record->isInstanceOf("Graphics"));
    // Dropping the record's own reference also gives up the chain it still holds.
    record->release();
    EXPECT_EQ(second.references, 0);
}
