#include "platform/gpu/GlContext.h"
#include "tests/support/MappedModules.h"

#include <gtest/gtest.h>

#include <string>

using ov::gpu::GlContext;

namespace {

// Whether a Mesa driver module is mapped into this process.
bool driverLoaded()
{
    return moduleMapped("_dri.so");
}

std::string rendererOf(GlContext& context)
{
    GlContext::Scope scope(context);
    if (!scope.ok())
        return {};
    const auto* text = reinterpret_cast<const char*>(context.gl().GetString(GL_RENDERER));
    return text ? text : "";
}

} // namespace

// The driver comes with the first context and goes after the last one; a
// context made after that works as the first did.
TEST(GlContext, TheDriverGoesWithTheLastContextAndComesBackForTheNext)
{
    std::unique_ptr<GlContext> first = GlContext::create({3, 3});
    if (!first)
        GTEST_SKIP() << "no OpenGL 3.3 here";
    const std::string renderer = rendererOf(*first);
    ASSERT_FALSE(renderer.empty());
    std::unique_ptr<GlContext> second = GlContext::create({3, 3});
    ASSERT_TRUE(second);
    first.reset();
    // One context left: the display and its driver stay.
    EXPECT_EQ(rendererOf(*second), renderer);
    second.reset();
    // Where modules stay mapped (the AddressSanitizer run) the driver's
    // going cannot be seen; the next context working as the first still can.
    if (!modulesStayMapped()) {
        EXPECT_FALSE(driverLoaded());
    }

    std::unique_ptr<GlContext> again = GlContext::create({3, 3});
    ASSERT_TRUE(again);
    EXPECT_EQ(rendererOf(*again), renderer);
}

// Without a graphics device every context draws on the processor, so the
// device check alone may spare loading the driver.
TEST(GlContext, WithoutAGraphicsDeviceTheRendererIsSoftware)
{
    if (GlContext::hasGraphicsDevice())
        GTEST_SKIP() << "a graphics device is here";
    // Where modules stay mapped, an earlier test's driver is still here.
    if (!modulesStayMapped()) {
        EXPECT_FALSE(driverLoaded());
    }
    std::unique_ptr<GlContext> context = GlContext::create({3, 3});
    if (!context)
        GTEST_SKIP() << "no OpenGL 3.3 here";
    const std::string renderer = rendererOf(*context);
    const bool software = renderer.find("llvmpipe") != std::string::npos
        || renderer.find("softpipe") != std::string::npos || renderer.find("swrast") != std::string::npos;
    EXPECT_TRUE(software) << renderer;
}
