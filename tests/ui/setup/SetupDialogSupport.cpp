/*
 * Lets the settings tests read stored values and close the dialog as a user would.
 */
#include "app/settings/SettingConfig.h"
#include "tests/ui/setup/SetupTestSupport.h"
#include "ui/setup/OvelaSetup.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSettings>
#include <QTest>

QVariant storedValue(const QString& key)
{
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    return settings.value(key);
}

void closeDialog(OvelaSetup* dialog)
{
    // Becomes null when the dialog is destroyed, so the wait never touches the deleted object.
    QPointer<OvelaSetup> watched(dialog);
    QTest::mouseClick(dialog->titleBar->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched; }, 30000));
}
