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

// One display for the process, shared by every context made on it:
// terminating it would pull every context, so it is initialised with the
// first context and terminated after the last one has gone. That lets the
// driver go again when no context is left (a software renderer, learned by a
// probe, is not kept loaded for nothing).
std::mutex displayMutex;
EGLDisplay sharedDisplay = EGL_NO_DISPLAY;
int displayUsers = 0;

EGLDisplay openDisplay()
{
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
}

// Counts one more user of the display; EGL_NO_DISPLAY (and no count) when
// there is none here.
EGLDisplay acquireDisplay()
{
    std::lock_guard<std::mutex> lock(displayMutex);
    if (displayUsers == 0) {
        sharedDisplay = openDisplay();
    }
    if (sharedDisplay == EGL_NO_DISPLAY) {
        return EGL_NO_DISPLAY;
    }
    ++displayUsers;
    return sharedDisplay;
}

void releaseDisplay()
{
    std::lock_guard<std::mutex> lock(displayMutex);
    if (displayUsers > 0 && --displayUsers == 0) {
        eglTerminate(sharedDisplay);
        sharedDisplay = EGL_NO_DISPLAY;
    }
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
    EGLDisplay display = acquireDisplay();
    if (display == EGL_NO_DISPLAY) {
        return nullptr;
    }
    // From here on the context owns the display count: giving it up ends it.
    std::unique_ptr<GlContext> result(new GlContext);
    result->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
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
    result->context_ = context;
    result->robust_ = robust;
    {
        Scope scope(*result);
        if (!scope.ok() || !result->gl_.load()) {
            return nullptr;
        }
        GLint major = 0;
        GLint minor = 0;
        result->gl_.GetIntegerv(GL_MAJOR_VERSION, &major);
        result->gl_.GetIntegerv(GL_MINOR_VERSION, &minor);
        result->version_ = {major, minor};
    }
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
    if (display_) {
        releaseDisplay();
    }
}

bool GlContext::hasGraphicsDevice()
{
    const auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    const auto queryDeviceString
        = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (!queryDevices || !queryDeviceString) {
        // No way to tell without a context: take it that there may be one.
        return true;
    }
    EGLint count = 0;
    if (!queryDevices(0, nullptr, &count) || count <= 0) {
        return false;
    }
    std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
    if (!queryDevices(count, devices.data(), &count)) {
        return true;
    }
    for (EGLint i = 0; i < count; ++i) {
        if (!hasExtension(queryDeviceString(devices[static_cast<size_t>(i)], EGL_EXTENSIONS),
                "EGL_MESA_device_software")) {
            return true;
        }
    }
    return false;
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
