#include "tests/support/OwnDisplay.h"
#include "tests/ui/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

void saveScreenshot(QWidget* widget, const char* name)
{
    const QString dir = qEnvironmentVariable("VANTIRO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_OWN_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
