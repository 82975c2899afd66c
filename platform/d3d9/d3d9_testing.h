// What tests inject into the Direct3D stand-in: capabilities, texture memory, device loss and
// failing calls (OpenGL never loses a device, so the restore paths are driven from here), and
// what they read back: the composed image of a window and the GL deletions still waiting.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace d3d9testing {

// Back to a device that never fails, drawing optimised: clears everything below.
void resetInjections();

// Direct3DCreate9 answers null.
void setCreateFails(bool fails);
// Changes the capabilities GetDeviceCaps reports (both the object's and the device's).
void adjustCaps(std::function<void(D3DCAPS9&)> adjust);
// The next `answers` GetDeviceCaps calls of the object answer D3DERR_NOTAVAILABLE (-1: all).
void setCapsUnavailable(int answers);
// CheckDeviceFormat and CreateDevice refuse this depth-stencil format (D3DFMT_UNKNOWN: none).
void refuseDepthFormat(D3DFORMAT format);
UINT defaultAvailableTextureMem();
void setAvailableTextureMem(UINT bytes);

// What TestCooperativeLevel answers from now on: D3D_OK, D3DERR_DEVICELOST,
// D3DERR_DEVICENOTRESET or D3DERR_DRIVERINTERNALERROR. While lost, Present answers
// D3DERR_DEVICELOST and drawing does nothing; a successful Reset answers D3D_OK again.
void setCooperativeLevel(HRESULT level);
HRESULT cooperativeLevel();
// The next `count` CreateDevice calls fail with `code` (after the format checks pass).
void failCreateDevices(int count, HRESULT code);
// The next `count` Reset calls fail with `code` (the device stays not reset).
void failResets(int count, HRESULT code);
// The next `count` CreateTexture calls of the given usage (~0: any) fail with `code` (-1: all of
// them until reset), after the arguments are checked and after `successesFirst` calls of that
// usage have succeeded (so that the n-th creation is the first to fail).
void failTextureCreations(int count, HRESULT code, DWORD usage = ~DWORD(0), int successesFirst = 0);
// The next CreateAdditionalSwapChain fails with `code`.
void failNextSwapChain(HRESULT code);

// The last composed image of a top-level window on a context that shows no windows:
// 0xAARRGGBB words, rows top-down. False when nothing was presented to it.
bool readWindowImage(HWND topLevel, std::vector<DWORD>* pixels, int* width, int* height);
// On (the default): draws are combined into batches with programs specialised to their states,
// 1:1 texture mappings are point sampled. Off: every draw is issued at once through the general
// program, the reference the optimised path must reproduce.
void setOptimisedDrawing(bool on);
// On (the default): a software rasteriser's frames reach shown windows through their surface or
// shared memory. Off: through the window's GL drawable, as a GPU's do.
void setSoftwareFramesByProcessor(bool on);
// GL draw calls the batches have issued so far.
uint64_t glDrawCalls();
// Depth-stencil buffers whose GL storage has been made so far.
uint64_t glDepthBuffersMade();
// GL names released on another thread and not yet deleted by the owning thread.
size_t pendingGlReleases();

} // namespace d3d9testing
