// window::SwapChain: the record of one additional swap chain and its window.
#include "window/SwapChain.h"

namespace window {

SwapChain::~SwapChain() {
    if (m_swapChain)
        m_swapChain->Release();
}

void SwapChain::setSwapChain(IDirect3DSwapChain9* swapChain) {
    if (m_swapChain)
        m_swapChain->Release();
    m_swapChain = swapChain;
}

bool SwapChain::isInstanceOf(const char* className) const {
    return lstrcmpA(className, "SwapChain") == 0 || lang::Object::isInstanceOf(className);
}

} // namespace window
