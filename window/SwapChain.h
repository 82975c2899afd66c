// window::SwapChain: one additional Direct3D swap chain, for a child window drawn through the
// frame's device (the canvas in windowed mode).
#pragma once

#include "lang/Object.h"
#include "platform/d3d9/d3d9.h"

namespace window {

class SwapChain : public lang::Object {
public:
    explicit SwapChain(HWND window) : m_window(window), m_swapChain(nullptr) {}
    ~SwapChain() override;
    SwapChain(const SwapChain&) = delete;
    SwapChain& operator=(const SwapChain&) = delete;

    HWND getWindow() const { return m_window; }
    IDirect3DSwapChain9* getSwapChain() const { return m_swapChain; }
    // Takes over the caller's reference to the chain (a previous one is released).
    void setSwapChain(IDirect3DSwapChain9* swapChain);

    bool isInstanceOf(const char* className) const override;
    const char* getClassName() const override { return "SwapChain"; }

private:
    HWND m_window;
    IDirect3DSwapChain9* m_swapChain;
};

} // namespace window
