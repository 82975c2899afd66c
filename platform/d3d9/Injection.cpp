// Injected device behaviour for tests; the defaults describe a device that never fails.
#include "platform/d3d9/Injection.h"

#include "platform/d3d9/GlRuntime.h"
#include "platform/d3d9/d3d9_testing.h"

namespace d3d9gl {

// Keeps one process-wide record of the faults and device properties that tests ask for, and
// answers questions about the device from it. The d3d9testing functions write the record, mostly
// by handing a small lambda to update. Plain queries leave it as it is, while the take functions
// can use up a counted or one-shot failure, so they should be called once per attempt. One mutex
// guards the whole record, so writers and readers may be on different threads.
Injection& Injection::instance() {
    static Injection injection;
    return injection;
}

// Runs change while the lock is held, so several fields set in one call become visible together.
// The mutex is not recursive: change must not call back into Injection.
void Injection::update(const std::function<void(InjectedState&)>& change) {
    std::lock_guard<std::mutex> guard(m_lock);
    change(m_state);
}

bool Injection::createFails() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state.createFails;
}

void Injection::applyCaps(D3DCAPS9* caps) {
    // Copied under the lock but called after its release, so the adjustment may itself use
    // Injection without deadlocking.
    std::function<void(D3DCAPS9&)> adjust;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        adjust = m_state.adjustCaps;
    }
    if (adjust)
        adjust(*caps);
}

bool Injection::takeCapsUnavailable() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state.capsUnavailable == 0)
        return false;
    // A negative count is never decremented, so it refuses without end; a count of 2 refuses two
    // answers and stops at 0.
    if (m_state.capsUnavailable > 0)
        --m_state.capsUnavailable;
    return true;
}

bool Injection::depthFormatRefused(D3DFORMAT format) {
    std::lock_guard<std::mutex> guard(m_lock);
    // D3DFMT_UNKNOWN stands for no refusal, so asking about that format itself gives false.
    return m_state.refusedDepth != D3DFMT_UNKNOWN && m_state.refusedDepth == format;
}

UINT Injection::availableTextureMem() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state.textureMem;
}

HRESULT Injection::cooperativeLevel() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_state.level;
}

void Injection::setCooperativeLevel(HRESULT level) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_state.level = level;
}

HRESULT Injection::takeResetFailure() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state.resetFailures <= 0)
        return D3D_OK;
    --m_state.resetFailures;
    return m_state.resetCode;
}

HRESULT Injection::takeCreateFailure() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state.createFailures <= 0)
        return D3D_OK;
    --m_state.createFailures;
    return m_state.createCode;
}

HRESULT Injection::takeSwapChainFailure() {
    std::lock_guard<std::mutex> guard(m_lock);
    HRESULT code = m_state.swapChainFailure;
    // Cleared on the first call, so one request fails one swap chain.
    m_state.swapChainFailure = D3D_OK;
    return code;
}

HRESULT Injection::takeTextureFailure(DWORD usage) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_state.textureFailures == 0)
        return D3D_OK;
    if (m_state.textureFailureUsage != ~DWORD(0) && m_state.textureFailureUsage != usage)
        return D3D_OK;
    // Only creations that passed the usage test get here; others use up neither counter. With
    // textureFailures 2 and textureSuccessesFirst 1, the first matching creation succeeds, the
    // next two fail and later ones succeed.
    if (m_state.textureSuccessesFirst > 0) {
        --m_state.textureSuccessesFirst;
        return D3D_OK;
    }
    if (m_state.textureFailures > 0)
        --m_state.textureFailures;
    return m_state.textureCode;
}

} // namespace d3d9gl

namespace d3d9testing {

namespace {
void update(const std::function<void(d3d9gl::InjectedState&)>& change) {
    d3d9gl::Injection::instance().update(change);
}
} // namespace

void resetInjections() {
    // Assigning a fresh state also drops the caps adjustment and any failures still pending.
    update([](d3d9gl::InjectedState& s) { s = d3d9gl::InjectedState(); });
    setOptimisedDrawing(true);
    setSoftwareFramesByProcessor(true);
}
void setCreateFails(bool fails) {
    update([&](d3d9gl::InjectedState& s) { s.createFails = fails; });
}
void adjustCaps(std::function<void(D3DCAPS9&)> adjust) {
    update([&](d3d9gl::InjectedState& s) { s.adjustCaps = adjust; });
}
void setCapsUnavailable(int answers) {
    update([&](d3d9gl::InjectedState& s) { s.capsUnavailable = answers; });
}
void refuseDepthFormat(D3DFORMAT format) {
    update([&](d3d9gl::InjectedState& s) { s.refusedDepth = format; });
}
UINT defaultAvailableTextureMem() {
    // Read from a newly made state, so an earlier setAvailableTextureMem does not change the
    // answer.
    return d3d9gl::InjectedState().textureMem;
}
void setAvailableTextureMem(UINT bytes) {
    update([&](d3d9gl::InjectedState& s) { s.textureMem = bytes; });
}
void setCooperativeLevel(HRESULT level) {
    d3d9gl::Injection::instance().setCooperativeLevel(level);
}
HRESULT cooperativeLevel() {
    return d3d9gl::Injection::instance().cooperativeLevel();
}
void failCreateDevices(int count, HRESULT code) {
    update([&](d3d9gl::InjectedState& s) {
        s.createFailures = count;
        s.createCode = code;
    });
}
void failResets(int count, HRESULT code) {
    update([&](d3d9gl::InjectedState& s) {
        s.resetFailures = count;
        s.resetCode = code;
    });
}
void failTextureCreations(int count, HRESULT code, DWORD usage, int successesFirst) {
    update([&](d3d9gl::InjectedState& s) {
        s.textureFailures = count;
        s.textureCode = code;
        s.textureFailureUsage = usage;
        s.textureSuccessesFirst = successesFirst;
    });
}
void failNextSwapChain(HRESULT code) {
    update([&](d3d9gl::InjectedState& s) { s.swapChainFailure = code; });
}
size_t pendingGlReleases() {
    return d3d9gl::GlRuntime::instance().pendingReleases();
}

} // namespace d3d9testing
