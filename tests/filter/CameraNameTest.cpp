/*
 * Checks how the camera's name is read from its ini file, with a fresh environment for each test.
 * The flag given to read decides whether a default name is also written back.
 */
#include "filter/CameraName.h"

#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraName, MissingOrEmptyNamesBecomeTheDefaultWrittenBack)
{
    TempXdgEnv env;
    env.vantiroConfigDir();
    EXPECT_EQ(CameraName::read(false), u"Vantiro");
    EXPECT_EQ(readWholeFile(CameraName::iniPath()), "") << "registration reads without writing";
    EXPECT_EQ(CameraName::read(true), u"Vantiro");
    EXPECT_NE(readWholeFile(CameraName::iniPath()).find("name=Vantiro"), std::string::npos);

    // A key with an empty value is treated like a missing one.
    writeWholeFile(CameraName::iniPath(), "[filtername]\r\nname=\r\n");
    EXPECT_EQ(CameraName::read(true), u"Vantiro");
    EXPECT_NE(readWholeFile(CameraName::iniPath()).find("name=Vantiro"), std::string::npos);
}

TEST(CameraName, LongNamesAreReadAs63Units)
{
    TempXdgEnv env;
    env.vantiroConfigDir();
    // One character over the limit: the 64th is dropped and the rest is kept.
    writeWholeFile(CameraName::iniPath(), "[filtername]\r\nname=" + std::string(64, 'c') + "\r\n");
    EXPECT_EQ(CameraName::read(true), std::u16string(63, u'c'));
    writeWholeFile(CameraName::iniPath(), "[filtername]\r\nname=Mein Kamera 相机\r\n");
    EXPECT_EQ(CameraName::read(true), u"Mein Kamera 相机");
}

TEST(CameraName, AMissingFolderStillGivesTheDefault)
{
    TempXdgEnv env;
    EXPECT_EQ(CameraName::read(true), u"Vantiro");
}

} // namespace
