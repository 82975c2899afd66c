// Loading of the GL entry points through the context's own loader.
#include "platform/d3d9/GlApi.h"

#include <cstdio>

namespace d3d9gl {

GlApi gl;

bool GlApi::load(void* (*procAddress)(void* user, const char* name), void* user) {
    bool complete = true;
#define FENNIMOOR_GL_LOAD(type, name)                                                              \
    name = reinterpret_cast<type>(procAddress(user, "gl" #name));                                  \
    if (!name) {                                                                                   \
        std::fprintf(stderr, "d3d9: OpenGL entry point gl%s is missing\n", #name);                 \
        complete = false;                                                                          \
    }
    FENNIMOOR_GL_FUNCTIONS(FENNIMOOR_GL_LOAD)
#undef FENNIMOOR_GL_LOAD
    return complete;
}

} // namespace d3d9gl
