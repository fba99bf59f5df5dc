#include "platform/gpu/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace ov::gpu {

namespace {

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

bool hasExtension(const char* list, const char* name)
{
    if (!list) {
        return false;
    }
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == ' ' || p[length] == '\0';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

EGLDisplay initialise(EGLenum platform)
{
    auto getPlatformDisplay
        = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(platform, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        return EGL_NO_DISPLAY;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!hasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    return display;
}

// One display for the process: terminating it would pull every context made
// on it, so it is initialised once and kept.
EGLDisplay processDisplay()
{
    static EGLDisplay display = [] {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        EGLDisplay chosen = EGL_NO_DISPLAY;
        const char* x = std::getenv("DISPLAY");
        if (x && *x && hasExtension(clientExtensions, "EGL_EXT_platform_x11")) {
            chosen = initialise(EGL_PLATFORM_X11_EXT);
        }
        if (chosen == EGL_NO_DISPLAY && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            chosen = initialise(EGL_PLATFORM_SURFACELESS_MESA);
        }
        return chosen;
    }();
    return display;
}

EGLContext makeContext(EGLDisplay display, EGLConfig config, GlVersion version, bool robust)
{
    std::vector<EGLint> attributes {EGL_CONTEXT_MAJOR_VERSION, version.major, EGL_CONTEXT_MINOR_VERSION, version.minor,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
    if (robust) {
        attributes.insert(
            attributes.end(), {EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET});
    }
    attributes.push_back(EGL_NONE);
    return eglCreateContext(display, config, EGL_NO_CONTEXT, attributes.data());
}

} // namespace

std::unique_ptr<GlContext> GlContext::create(GlVersion version)
{
    EGLDisplay display = processDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) {
        return nullptr;
    }
    // The context never draws to a surface, so it needs no configuration
    // where the display allows that (Mesa's surfaceless platform has none
    // for desktop OpenGL).
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
            return nullptr;
        }
    }
    bool robust = true;
    EGLContext context = makeContext(display, config, version, robust);
    if (context == EGL_NO_CONTEXT) {
        robust = false;
        context = makeContext(display, config, version, robust);
    }
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    std::unique_ptr<GlContext> result(new GlContext);
    result->display_ = display;
    result->context_ = context;
    result->robust_ = robust;
    Scope scope(*result);
    if (!scope.ok() || !result->gl_.load()) {
        return nullptr;
    }
    GLint major = 0;
    GLint minor = 0;
    result->gl_.GetIntegerv(GL_MAJOR_VERSION, &major);
    result->gl_.GetIntegerv(GL_MINOR_VERSION, &minor);
    result->version_ = {major, minor};
    if (result->version_ < version) {
        return nullptr;
    }
    return result;
}

GlContext::~GlContext()
{
    if (context_) {
        eglDestroyContext(display_, context_);
    }
}

bool GlContext::makeCurrent()
{
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void GlContext::doneCurrent()
{
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool GlContext::isLost()
{
    if (simulatedLoss_.exchange(false)) {
        lost_ = true;
    }
    if (!lost_ && robust_ && gl_.GetGraphicsResetStatus && version_ >= GlVersion {4, 5}) {
        lost_ = gl_.GetGraphicsResetStatus() != GL_NO_ERROR;
    }
    return lost_;
}

GlContext::Scope::Scope(GlContext& context)
    : context_(context)
    , ok_(context.makeCurrent())
{
}

GlContext::Scope::~Scope()
{
    if (ok_) {
        context_.doneCurrent();
    }
}

} // namespace ov::gpu
