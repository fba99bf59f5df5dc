#pragma once

#include "platform/gpu/GlFunctions.h"

#include <atomic>
#include <memory>

namespace ov::gpu {

struct GlVersion {
    int major = 0;
    int minor = 0;
    friend auto operator<=>(const GlVersion&, const GlVersion&) = default;
};

// An OpenGL core-profile context with no window. It renders only into its own
// framebuffers and buffers, so it needs no surface; any thread may use it, one
// at a time, by holding a Scope. With an X display (DISPLAY set) it is made on
// that display, otherwise on Mesa's surfaceless platform, which needs no X.
class GlContext {
public:
    // Null when no context of at least `version` can be made here. The
    // driver is loaded with the first context and let go after the last.
    static std::unique_ptr<GlContext> create(GlVersion version);
    // Whether EGL lists a device here other than a software renderer; asked
    // without loading a driver. False means any context would draw on the
    // processor.
    static bool hasGraphicsDevice();
    ~GlContext();

    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes the context current on the calling thread for its lifetime and
    // releases it afterwards, so the next user may be another thread.
    class Scope {
    public:
        explicit Scope(GlContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        bool ok() const { return ok_; }

    private:
        GlContext& context_;
        bool ok_;
    };

    const GlFunctions& gl() const { return gl_; }
    GlVersion version() const { return version_; }

    // True once the driver reported a reset of this context (or a loss was
    // simulated); the context is then useless and must be made anew.
    bool isLost();
    // Lets tests meet the loss path that real drivers take after a GPU reset.
    void simulateLoss() { simulatedLoss_ = true; }

private:
    GlContext() = default;
    bool makeCurrent();
    void doneCurrent();

    void* display_ = nullptr;
    void* context_ = nullptr;
    GlFunctions gl_;
    GlVersion version_;
    bool robust_ = false;
    bool lost_ = false;
    std::atomic<bool> simulatedLoss_ {false};
};

} // namespace ov::gpu
