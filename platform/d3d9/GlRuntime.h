// The one GL context of the process, the thread that owns it, and the queue of GL names whose
// deletion waits for that thread (a Direct3D object may be released on any thread).
#pragma once

#include "platform/d3d9/GlApi.h"
#include "platform/d3d9/GlContext.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace d3d9gl {

enum class GlName { Texture, Framebuffer, Renderbuffer, Buffer };

class GlRuntime {
public:
    static GlRuntime& instance();

    // Makes the context on first use (for the given window) and loads GL; true when it is usable
    // on the calling thread.
    bool acquire(HWND window);
    bool ready() const { return m_ready; }
    bool onOwnerThread() const;
    GlContext* context() const { return m_context.get(); }

    // Deletes at once on the owning thread, otherwise when that thread next drains the queue.
    void release(GlName kind, GLuint name);
    void drainReleases();
    size_t pendingReleases() const;

    GLint maxTextureSize() const { return m_maxTextureSize; }
    float maxPointSize() const { return m_maxPointSize; }

    void setFactory(GlContextFactory factory);

private:
    GlRuntime() = default;
    static void deleteNow(GlName kind, GLuint name);

    mutable std::mutex m_lock;
    GlContextFactory m_factory;
    std::unique_ptr<GlContext> m_context;
    std::thread::id m_owner;
    bool m_ready = false;
    bool m_failed = false;
    GLint m_maxTextureSize = 0;
    float m_maxPointSize = 1.0f;
    std::vector<std::pair<GlName, GLuint>> m_pending;
};

} // namespace d3d9gl
