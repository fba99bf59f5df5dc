/*
 * Checks rules of the shell that need no window: reading the start text, taking a channel from an
 * installer name, an address from a page and a device id from a hardware address, and deciding
 * whether the effect catalogue on disk is kept. Several tests run through a table of input and
 * expected result. The catalogue tests build real files in a temporary folder, call prepare for
 * the local version, pass a server answer to applyReply where one is needed, and look at which
 * files remain.
 */
#include "app/shell/EffectCatalogueCheck.h"
#include "app/shell/InstallationFacts.h"
#include "app/shell/StartupArguments.h"

#include "tests/support/TempXdgEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(StartupArguments, ReadsWidthAndHeightAsDesigned)
{
    struct Case {
        const char* text;
        int width;
        int height;
    };
    // A height counts only after a width: "height:480" alone gives 0 and 0, and "height:5 width:7"
    // gives 7 and 0. Numbers are read from their leading digits, so "12x" gives 12 and "abc" gives
    // 0. Other text around the names is skipped.
    const Case cases[] = {
        {"", 0, 0},
        {"width:640;height:480", 640, 480},
        {"height:480", 0, 0},
        {"width:640", 640, 0},
        {"xx width:1280;junk height:720;", 1280, 720},
        {"width:abc;height:12x", 0, 12},
        {"height:5 width:7", 7, 0},
    };
    for (const Case& c : cases) {
        StartupArguments arguments;
        arguments.parse(QString::fromLatin1(c.text));
        EXPECT_EQ(arguments.width, c.width) << c.text;
        EXPECT_EQ(arguments.height, c.height) << c.text;
    }
}

TEST(InstallationFacts, ChannelIsTheTextBetweenTheInstallerMarkers)
{
    struct Case {
        const char* name;
        const char* channel;
    };
    // "1" is the answer whenever no text can be taken: nothing between the markers, one marker
    // missing, or the markers in the wrong order. What follows the second marker, such as .exe,
    // does not matter.
    const Case cases[] = {
        {"vantiro_123_setup", "123"},
        {"vantiro_123_setup.exe", "123"},
        {"vantiro__setup", "1"},
        {"123_setup", "1"},
        {"vantiro_123", "1"},
        {"_setup_vantiro_9", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallationFacts::channelFromInstallerName(QString::fromLatin1(c.name)), QLatin1String(c.channel))
            << c.name;
}

TEST(InstallationFacts, PublicAddressIsTheFirstHeadingOfThePage)
{
    struct Case {
        QByteArray page;
        const char* address;
    };
    // An empty result covers a missing heading, one that is not closed, one that starts after 2050
    // bytes, and one with a zero byte inside. That last case passes its length, 17, because a
    // plain C string would end at the zero.
    const Case cases[] = {
        {"<html><h2>203.0.113.7</h2><h2>x</h2>", "203.0.113.7"},
        {"<html><body>no heading</body>", ""},
        {"<h2>198.51.100.1", ""},
        {QByteArray(2050, 'a') + "<h2>1.2.3.4</h2>", ""},
        {QByteArray("<h2>1.2\0.3.4</h2>", 17), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallationFacts::publicAddressFromPage(c.page), QLatin1String(c.address));
}

TEST(InstallationFacts, DeviceIdIsTheMd5OfTheSixAddressBytes)
{
    // Twelve hex digits become six bytes, and the hash runs over those bytes, not over the text.
    // An MD5 value has 16 bytes, hence the 32 hex digits of the id.
    const QByteArray bytes = QByteArray::fromHex("0242ac110002");
    EXPECT_EQ(InstallationFacts::deviceIdFromMac(QStringLiteral("0242AC110002")),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(InstallationFacts::deviceIdFromMac(QStringLiteral("0242AC110002")).size(), 32);
    EXPECT_TRUE(InstallationFacts::deviceIdFromMac(QString()).isEmpty());
    EXPECT_TRUE(InstallationFacts::deviceIdFromMac(QStringLiteral("0242AC11000Z")).isEmpty());
}

namespace {

class CatalogueFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = QString::fromStdString(env.root()) + QStringLiteral("/EffectSystem");
        QDir().mkpath(folder);
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder + QLatin1Char('/') + name);
        // A failed ASSERT leaves only this helper, not the calling test. The file is closed, and
        // so written out, when it goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool exists(const QString& name) const { return QFileInfo::exists(folder + QLatin1Char('/') + name); }
    TempXdgEnv env;
    QString folder;
};

} // namespace

TEST_F(CatalogueFolder, TheFourRepliesGiveTheirFileOutcomes)
{
    using Outcome = EffectCatalogueCheck::Outcome;
    struct Case {
        int status;
        const char* body;
        Outcome outcome;
        bool catalogueStays;
    };
    // The local version is 7 in each case. Status 0 and 105 both let the body count; 404 fails
    // even with a good body. The code must be a whole JSON number, so "0" and 0.5 are malformed,
    // and code 3 is a server error although the version differs. Only code 0 with another version
    // moves the catalogue away.
    const Case cases[] = {
        {0, R"({"code":0,"version":"7"})", Outcome::UpToDate, true},
        {105, R"({"code":0,"version":"7"})", Outcome::UpToDate, true},
        {0, R"({"code":0,"version":"8"})", Outcome::SetAside, false},
        {0, R"({"code":3,"version":"8"})", Outcome::ServerError, true},
        {0, R"({"code":0})", Outcome::Malformed, true},
        {0, R"({"code":"0","version":"8"})", Outcome::Malformed, true},
        {0, R"({"code":0.5,"version":"8"})", Outcome::Malformed, true},
        {0, "not json", Outcome::Malformed, true},
        {1000 + 7, "", Outcome::RequestFailed, true},
        {404, R"({"code":0,"version":"8"})", Outcome::RequestFailed, true},
    };
    for (const Case& c : cases) {
        write(QStringLiteral("sysEffect.xml"), "<catalogue/>");
        write(QStringLiteral("version.ini"), "[config]\nver=7\n");
        EffectCatalogueCheck check(folder);
        const auto local = check.prepare();
        ASSERT_TRUE(local.has_value());
        EXPECT_EQ(*local, QStringLiteral("7"));
        EXPECT_EQ(check.applyReply(c.status, c.body, *local), c.outcome) << c.body;
        EXPECT_EQ(exists(QStringLiteral("sysEffect.xml")), c.catalogueStays) << c.body;
        EXPECT_TRUE(exists(QStringLiteral("version.ini")));
        QFile::remove(check.setAsidePath());
    }
}

TEST_F(CatalogueFolder, VersionFileWithoutVersionMakesAnyServerVersionNew)
{
    write(QStringLiteral("sysEffect.xml"), "<catalogue/>");
    // An empty version is not the same as none: prepare still returns a value, so the server can
    // be asked, and its version 1 differs from the empty one.
    write(QStringLiteral("version.ini"), "[other]\nx=1\n");
    EffectCatalogueCheck check(folder);
    const auto local = check.prepare();
    ASSERT_TRUE(local.has_value());
    EXPECT_TRUE(local->isEmpty());
    EXPECT_EQ(check.applyReply(0, R"({"code":0,"version":"1"})", *local), EffectCatalogueCheck::Outcome::SetAside);
}

TEST_F(CatalogueFolder, IncompleteFolderIsEmptiedAndNoRequestIsMade)
{
    write(QStringLiteral("version.ini"), "[config]\nver=7\n");
    QDir().mkpath(folder + QStringLiteral("/pictures/deep"));
    write(QStringLiteral("pictures/deep/a.png"), "x");
    EffectCatalogueCheck check(folder);
    EXPECT_FALSE(check.prepare().has_value());
    EXPECT_TRUE(QDir(folder).exists());
    // Hidden entries are listed too, so a leftover of that kind would fail the check. The folder
    // itself has to survive.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(CatalogueFolder, CatalogueSetAsideIsFetchedAndComesBackOnlyWhenTheFetchFails)
{
    write(QStringLiteral("sysEffect.xml"), "<old/>");
    write(QStringLiteral("version.ini"), "[config]\nver=7\n");
    {
        EffectCatalogueCheck check(folder);
        check.applyReply(0, R"({"code":0,"version":"8"})", *check.prepare());
        EXPECT_FALSE(exists(QStringLiteral("sysEffect.xml")));
    }
    // The next start asks nothing and keeps the catalogue missing, so the
    // package is fetched: bringing the old one back here would only have it
    // set aside again, start after start, and nothing would ever be fetched.
    EffectCatalogueCheck next(folder);
    // The first check is gone by now, so what this one knows comes from the files alone:
    // version.ini is there, sysEffect.xml is not, and the .previous copy tells this apart from an
    // incomplete folder, which would be emptied.
    EXPECT_FALSE(next.prepare().has_value());
    EXPECT_FALSE(exists(QStringLiteral("sysEffect.xml")));
    EXPECT_TRUE(exists(QStringLiteral("sysEffect.xml.previous")));
    EXPECT_TRUE(exists(QStringLiteral("version.ini")));

    // A failed fetch brings it back, once.
    EXPECT_TRUE(EffectCatalogueCheck::bringBackSetAside(next.cataloguePath()));
    EXPECT_FALSE(EffectCatalogueCheck::bringBackSetAside(next.cataloguePath()));
    QFile catalogue(next.cataloguePath());
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    EXPECT_EQ(catalogue.readAll(), QByteArray("<old/>"));
    // With the old one in place the start after that asks again.
    EXPECT_EQ(EffectCatalogueCheck(folder).prepare(), std::optional<QString>(QStringLiteral("7")));
}

TEST_F(CatalogueFolder, NewCatalogueInPlaceWinsOverTheOneSetAside)
{
    write(QStringLiteral("sysEffect.xml.previous"), "<old/>");
    write(QStringLiteral("sysEffect.xml"), "<new/>");
    write(QStringLiteral("version.ini"), "[config]\nver=8\n");
    EffectCatalogueCheck check(folder);
    // With both catalogues present, prepare keeps the new one and deletes the .previous copy, so a
    // later bringBackSetAside has nothing to restore.
    EXPECT_EQ(*check.prepare(), QStringLiteral("8"));
    QFile catalogue(check.cataloguePath());
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    EXPECT_EQ(catalogue.readAll(), QByteArray("<new/>"));
    EXPECT_FALSE(exists(QStringLiteral("sysEffect.xml.previous"))) << "the old one has served its turn";
    EXPECT_FALSE(EffectCatalogueCheck::bringBackSetAside(check.cataloguePath()));
}
