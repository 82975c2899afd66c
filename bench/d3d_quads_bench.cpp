// One frame of the card table's typical load on the Direct3D stand-in: a full-screen background
// and 200 textured, alpha-blended 70x100 quads at 800x600, on software GL (EGL surfaceless).
#include "bench/CardTableFrame.h"
#include "platform/d3d9/d3d9.h"
#include "platform/user/WindowTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_TexturedQuadsFrame(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    HWND window = winuser::WindowTable::instance().add(nullptr, RECT{0, 0, 800, 600});
    {
        bench::CardTableDevice made(window);
        IDirect3DDevice9* device = made.device;
        if (!device) {
            state.SkipWithError("no Direct3D device");
        } else {
            bench::CardTableFrame frame(device);
            frame.setStates();
            IDirect3DSurface9* backBuffer = nullptr;
            device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
            for (auto _ : state) {
                frame.draw(int(state.range(0)));
                device->Present(nullptr, nullptr, nullptr, nullptr);
                // Reading one pixel waits until the frame is really drawn.
                D3DLOCKED_RECT locked;
                RECT one = {0, 0, 1, 1};
                backBuffer->LockRect(&locked, &one, D3DLOCK_READONLY);
                benchmark::DoNotOptimize(*static_cast<DWORD*>(locked.pBits));
                backBuffer->UnlockRect();
            }
            backBuffer->Release();
        }
    }
    winuser::WindowTable::instance().remove(window);
}

} // namespace

// The argument is the number of quads: 200 is the load measured; 0 gives the fixed cost.
BENCHMARK(BM_TexturedQuadsFrame)->Arg(200)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
