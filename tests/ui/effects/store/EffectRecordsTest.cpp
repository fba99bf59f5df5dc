/*
 * Pins the default values of the effect records, what a copied record shares with its source, and
 * how long SettingConfig keeps handing out the same effect store.
 */
#include "ui/effects/store/CameraConfigData.h"
#include "ui/effects/store/EffectMan.h"
#include "ui/effects/store/PendantMoveInfo.h"
#include "ui/effects/store/UsedEffectSettings.h"

#include "app/settings/SettingConfig.h"
#include "tests/ui/effects/store/StoreTestSupport.h"

#include <gtest/gtest.h>

TEST(EffectRecords, Defaults)
{
    const EffectMan e;
    EXPECT_EQ(e.type, -1);
    EXPECT_EQ(e.showtype, 1);
    EXPECT_EQ(e.transparentColor, QColor(Qt::black));
    EXPECT_EQ(e.cell, nullptr);
    EXPECT_TRUE(e.switchedOn);
    EXPECT_FALSE(e.videoBackground);

    const PendantMoveInfo p;
    EXPECT_TRUE(p.name.isEmpty());
    EXPECT_EQ(p.width, 0);

    const CameraConfigData c;
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(c.height, 480);
    EXPECT_FALSE(c.isUsedMirror || c.isUsedHor || c.isUsedVer);
    // A camera property starts with value 0 and flags 2, the same flags the file reader falls back
    // to when none are stored.
    for (const auto& property : c.properties)
        EXPECT_EQ(property, (CameraConfigData::Property{0, 2}));
    EXPECT_STREQ(CameraConfigData::propertyNames()[9], "ColorEnable");

    const UsedFilterEntry u;
    EXPECT_EQ(u.EffectType, 6);
    EXPECT_EQ(u.EffectId, -1);
}

TEST(EffectRecords, CopiesShareTheCellPointerOnly)
{
    EffectMan a;
    a.name = QStringLiteral("贴纸");
    // The address is made up and must never be dereferenced; only the pointer value is compared.
    a.cell = reinterpret_cast<QTableWidgetItem*>(0x1234);
    EffectMan b = a;
    b.name += QStringLiteral("2");
    EXPECT_EQ(b.cell, a.cell);
    EXPECT_EQ(a.name, QStringLiteral("贴纸"));
}

TEST(EffectRecords, SettingsStoreHandsOutOneEffectStoreUntilInit)
{
    TempXdgEnv env;
    SettingConfig settings;
    const auto first = settings.effectsConfig();
    ASSERT_TRUE(first);
    EXPECT_EQ(settings.effectsConfig(), first);
    // After init() a caller holding the earlier store has to ask again, since effectsConfig() then
    // returns a different one.
    settings.init();
    EXPECT_NE(settings.effectsConfig(), first);
}
