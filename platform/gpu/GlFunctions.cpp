/*
 * Looks up each listed GL function through EGL and stores its address in the member of the same
 * name.
 */
#include "platform/gpu/GlFunctions.h"

#include <EGL/egl.h>

namespace ov::gpu {

bool GlFunctions::load()
{
    bool complete = true;
// The name is made by joining strings, so GetError is looked up as "glGetError"; a miss does not
// stop the remaining lookups.
#define OV_GL_REQUIRED(type, name)                                                                                     \
    name = reinterpret_cast<type>(eglGetProcAddress("gl" #name));                                                      \
    complete = complete && name != nullptr;
#define OV_GL_OPTIONAL(type, name) name = reinterpret_cast<type>(eglGetProcAddress("gl" #name));
    OV_GL_FUNCTIONS(OV_GL_REQUIRED)
    OV_GL_OPTIONAL_FUNCTIONS(OV_GL_OPTIONAL)
#undef OV_GL_REQUIRED
#undef OV_GL_OPTIONAL
    return complete;
}

} // namespace ov::gpu
