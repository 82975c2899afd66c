// Loading of the GL entry points through the context's own loader.
#include "platform/d3d9/GlApi.h"

#include "platform/d3d9/Report.h"

namespace d3d9gl {

// Holds the process's one table of GL functions and fills it by asking the caller's loader for
// each listed name.
GlApi gl;

bool GlApi::load(void* (*procAddress)(void* user, const char* name), void* user) {
    bool complete = true;
// The name becomes text here, so Clear is looked up as "glClear". A missing entry does not end the
// loading, so one run reports them all.
#define FENNIMOOR_GL_LOAD(type, name)                                                              \
    name = reinterpret_cast<type>(procAddress(user, "gl" #name));                                  \
    if (!name) {                                                                                   \
        report("OpenGL entry point gl%s is missing", #name);                                       \
        complete = false;                                                                          \
    }
    FENNIMOOR_GL_FUNCTIONS(FENNIMOOR_GL_LOAD)
#undef FENNIMOOR_GL_LOAD
    return complete;
}

} // namespace d3d9gl
