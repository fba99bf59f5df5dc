// One GUI application for every test of the binary, offscreen unless a
// display platform is named: text and fonts need it.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

namespace {

class OffscreenApp : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "overlays_tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] testing::Environment* const kApp = testing::AddGlobalTestEnvironment(new OffscreenApp);

} // namespace
