// The process-wide injected behaviour behind d3d9_testing.h, read by the stand-in's objects.
#pragma once

#include "platform/d3d9/d3d9.h"

#include <functional>
#include <mutex>

namespace d3d9gl {

struct InjectedState {
    bool createFails = false;
    std::function<void(D3DCAPS9&)> adjustCaps;
    int capsUnavailable = 0; // answers still to refuse; negative: all
    D3DFORMAT refusedDepth = D3DFMT_UNKNOWN;
    UINT textureMem = 256u * 1024u * 1024u;
    HRESULT level = D3D_OK;
    int createFailures = 0;
    HRESULT createCode = D3D_OK;
    int resetFailures = 0;
    HRESULT resetCode = D3D_OK;
    HRESULT swapChainFailure = D3D_OK;
    int textureFailures = 0;
    HRESULT textureCode = D3D_OK;
    DWORD textureFailureUsage = 0; // the failures hit textures of this usage only; ~0: any
    int textureSuccessesFirst = 0; // creations of that usage still to succeed before they fail
};

class Injection {
public:
    static Injection& instance();

    bool createFails();
    void applyCaps(D3DCAPS9* caps);
    // True when this GetDeviceCaps answer is to be D3DERR_NOTAVAILABLE (consumes one).
    bool takeCapsUnavailable();
    bool depthFormatRefused(D3DFORMAT format);
    UINT availableTextureMem();
    HRESULT cooperativeLevel();
    void setCooperativeLevel(HRESULT level);
    // The injected failure of this Reset, or D3D_OK (consumes one).
    HRESULT takeResetFailure();
    // The injected failure of this CreateDevice, or D3D_OK (consumes one).
    HRESULT takeCreateFailure();
    HRESULT takeSwapChainFailure();
    // The injected failure of this CreateTexture, or D3D_OK (consumes one when it applies).
    HRESULT takeTextureFailure(DWORD usage);

    // Runs change on the state under its lock (the testing header's setters).
    void update(const std::function<void(InjectedState&)>& change);

private:
    Injection() = default;

    std::mutex m_lock;
    InjectedState m_state;
};

} // namespace d3d9gl
