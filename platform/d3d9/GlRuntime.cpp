// Context creation on first use, and GL deletions kept on the owning thread.
#include "platform/d3d9/GlRuntime.h"

#include "platform/d3d9/EglSurfacelessContext.h"
#include "platform/d3d9/SdlGlContext.h"
#include "platform/user/WindowTable.h"

#include <cstdio>

namespace d3d9gl {

namespace {

// Makes the process's GL context on the first acquire, ties it to the thread that asked, and
// carries GL deletions to that thread. A factory set before then decides the kind of context;
// otherwise a window whose top-level window has a native one gets that window's context, and
// anything else a headless one. Names released on other threads wait in a queue under the lock
// until the owner drains it.
void* loadThrough(void* context, const char* name) {
    return static_cast<GlContext*>(context)->procAddress(name);
}

std::unique_ptr<GlContext> defaultContext(HWND window) {
    winuser::WindowRecord record;
    HWND top = winuser::WindowTable::instance().topLevelOf(window);
    if (top && winuser::WindowTable::instance().find(top, &record) && record.nativeWindow)
        return SdlGlContext::create(record.nativeWindow);
    return EglSurfacelessContext::create();
}

} // namespace

void setGlContextFactory(GlContextFactory factory) {
    GlRuntime::instance().setFactory(std::move(factory));
}

GlRuntime& GlRuntime::instance() {
    static GlRuntime* runtime = new GlRuntime(); // lives to the end: GL names may outlive main
    return *runtime;
}

void GlRuntime::setFactory(GlContextFactory factory) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_factory = std::move(factory);
}

bool GlRuntime::acquire(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Once the context exists the window no longer matters; only the calling thread decides the
    // answer.
    if (m_ready)
        return std::this_thread::get_id() == m_owner;
    if (m_failed)
        return false;
    m_context = m_factory ? m_factory(window) : defaultContext(window);
    // The order counts: entry points are loaded with the context already current. A failure at any
    // step is final, as m_failed makes later calls return false without another try.
    if (!m_context || !m_context->makeCurrent() || !gl.load(loadThrough, m_context.get())) {
        m_context.reset();
        m_failed = true;
        return false;
    }
    m_owner = std::this_thread::get_id();
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    // The largest point size stays 1 if the query writes nothing.
    GLfloat range[2] = {1.0f, 1.0f};
    gl.GetFloatv(GL_POINT_SIZE_RANGE, range);
    m_maxPointSize = range[1];
    m_ready = true;
    return true;
}

bool GlRuntime::onOwnerThread() const {
    return m_ready && std::this_thread::get_id() == m_owner;
}

void GlRuntime::deleteNow(GlName kind, GLuint name) {
    switch (kind) {
    case GlName::Texture:
        gl.DeleteTextures(1, &name);
        break;
    case GlName::Framebuffer:
        gl.DeleteFramebuffers(1, &name);
        break;
    case GlName::Renderbuffer:
        gl.DeleteRenderbuffers(1, &name);
        break;
    case GlName::Buffer:
        gl.DeleteBuffers(1, &name);
        break;
    }
}

void GlRuntime::release(GlName kind, GLuint name) {
    // Zero is GL's name for no object, so there is nothing to delete or queue.
    if (!name)
        return;
    if (onOwnerThread()) {
        deleteNow(kind, name);
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.emplace_back(kind, name);
}

void GlRuntime::drainReleases() {
    if (!onOwnerThread())
        return;
    std::vector<std::pair<GlName, GLuint>> pending;
    {
        // The queue is swapped out under the lock and deleted after it, so releasing threads do
        // not wait for GL.
        std::lock_guard<std::mutex> guard(m_lock);
        pending.swap(m_pending);
    }
    for (auto& entry : pending)
        deleteNow(entry.first, entry.second);
}

size_t GlRuntime::pendingReleases() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pending.size();
}

} // namespace d3d9gl
