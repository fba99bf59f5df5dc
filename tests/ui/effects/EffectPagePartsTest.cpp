#include "ui/effects/AppliedEffectChips.h"
#include "ui/effects/EffectManagement.h"
#include "ui/effects/EffectPageParts.h"
#include "ui/effects/GraphicsConfigStrip.h"
#include "ui/effects/store/EffectFilePaths.h"

#include "app/zip/ZipReader.h"
#include "tests/app/zip/ZipFixtures.h"
#include "tests/ui/effects/EffectCatalogueFixture.h"
#include "tests/ui/effects/EffectPageFixture.h"
#include "widgets/OVButton.h"
#include "widgets/OvBasalTablewidget.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <thread>

namespace {

// The page on a fixture catalogue with its parts attached: an installed
// filter, a pendant whose package is still on the server, and an HTTP
// library stand-in that serves that package from a thread of its own.
struct EffectPagePartsTest : PageFixture {
    // Destroyed before the base fixture's destructor resets the page, so the parts do not outlive
    // the page they were given.
    std::unique_ptr<EffectPageParts> parts;
    std::vector<std::thread> answering;
    QString snapshots;
    std::vector<std::string> loading;

    void SetUp() override
    {
        EffectCatalogueFixture catalogue;
        catalogue.add({QStringLiteral("filter"), QStringLiteral("warm"), QStringLiteral("Warm"), 1, 1, 3});
        // Version 2 in the catalogue against -1 installed makes the pendant count as not
        // downloaded; the filter above has 1 against 1.
        catalogue.add({QStringLiteral("pendant"), QStringLiteral("hat"), QStringLiteral("Hat"), 2, -1, 7});
        for (const char* v : {"mirror", "horizontal", "vertical"})
            catalogue.add({QStringLiteral("visualeffect"), QLatin1String(v), QLatin1String(v)});
        // The page reads the catalogue while it is built, so the files have to be there before
        // make().
        catalogue.write();
        // The archive's version.ini says 2 as well, the version the catalogue names for this
        // pendant.
        ASSERT_TRUE(craftZip(env.root() + "/hat.zip",
            "z.writestr('hat/hat.dat', 'new')\n"
            "z.writestr('hat/version.ini', '[config]\\nver=2\\n')"));
        snapshots = QString::fromStdString(env.root()) + QStringLiteral("/EffectPicture");
        QDir().mkpath(snapshots);
        QDir().mkpath(EffectFilePaths::configFolder("LocalData"));

        VideoEffectWidget& p = make();
        EffectPageParts::Options o;
        o.downloads.serverBase = QStringLiteral("https://127.0.0.1/static/config/VideoEffectSource/");
        o.downloads.catalogueFolder = EffectFilePaths::configFolder("VideoEffect\\EffectSystem");
        o.downloads.cacheFolder = QString::fromStdString(env.root()) + QStringLiteral("/cache");
        // The thread goes on after this call returns, so it takes info by value and not by
        // reference. The file is in place before the callback reports the result; copy_file throws
        // if info.file already exists.
        o.net.send = [this](unsigned&, const ov::http::tools::http_info& info) {
            const std::string zip = env.root() + "/hat.zip";
            answering.emplace_back([info, zip] {
                std::filesystem::copy_file(zip, info.file);
                info.callback(ov::http::tools::http_result {0, 0u, nullptr, nullptr}, nullptr);
            });
            return 0;
        };
        o.net.unpack = [](const std::string& archive, const std::string& folder) {
            return extractZipToFolder(archive, folder, "");
        };
        o.snapshotFolder = snapshots;
        o.writeConfigs = [](const std::list<UsedEffectSettings>& configs) {
            effects_config().writeUsedGraphicsConfigXml(configs);
        };
        o.readCameraProperties = [] {
            EffectPageParts::CameraProperties props {};
            // The other properties stay zero; 99 is the value the test looks for in the saved
            // configuration.
            props[0] = {99, 2};
            return props;
        };
        o.startLoading = [this](QTableWidgetItem*) { loading.push_back("start"); };
        o.stopLoading = [this](QTableWidgetItem*) { loading.push_back("stop"); };
        parts = std::make_unique<EffectPageParts>(&p, o);
        // Takes the main screen's part: request n saves picture n + 1, so request 0 gives number
        // 1, and the path is handed over once the file has been written.
        QObject::connect(&p, &VideoEffectWidget::eGetEffectPicture, [this](int n) {
            const QString path = QDir(snapshots).filePath(QStringLiteral("effect pictrue%1.jpg").arg(n + 1));
            QImage(1280, 720, QImage::Format_RGB32).save(path);
            parts->addEffectPicture(path);
        });
    }

    void TearDown() override
    {
        // A std::thread destroyed while still joinable ends the program, so the threads are joined
        // before the vector goes.
        for (std::thread& t : answering)
            t.join();
    }

    QTableWidgetItem* cellNamed(QTableWidget* grid, const QString& name)
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->item(r, c) && grid->item(r, c)->data(VideoEffectWidget::NameRole).toString() == name)
                    return grid->item(r, c);
        return nullptr;
    }
};

} // namespace

TEST_F(EffectPagePartsTest, GridsChipsDownloadsAndConfigurationsWorkOnThePage)
{
    Ui_VideoEffectWidget& ui = page->form();
    QTableWidgetItem* warm = cellNamed(ui.FilterSytabWidget, QStringLiteral("warm"));
    QTableWidgetItem* hat = cellNamed(ui.PendantTabWidget, QStringLiteral("hat"));
    ASSERT_TRUE(warm && hat);
    ASSERT_FALSE(hat->data(VideoEffectWidget::DownloadedRole).toBool());

    // A click on the filter applies it and makes its chip.
    log.clear();
    // The grid's signal is sent by hand, so the page reacts without a shown window or a mouse.
    emit ui.FilterSytabWidget->clickedItem(warm);
    EXPECT_EQ(log, QStringList {QStringLiteral("eAddEffectInfo(warm)")});
    ASSERT_EQ(parts->chips()->chipCount(), 1);
    EXPECT_EQ(parts->chips()->chipWidgets().front()->parentWidget(), ui.effectmgr_widget);
    // It is on file at once, not only at quit.
    ASSERT_EQ(readUsedEffects().effects.size(), 1u);
    EXPECT_EQ(readUsedEffects().effects.front().name, "warm");

    // The pendant's download mark fetches, installs and applies it.
    QSignalSpy finished(parts->chips(), &AppliedEffectChips::eAddEffectInfo);
    emit ui.PendantTabWidget->downloadItem(hat);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(hat->data(VideoEffectWidget::DownloadedRole).toBool());
    // One start and one stop: the loading mark goes away again once the download has ended.
    EXPECT_EQ(loading, (std::vector<std::string> {"start", "stop"}));
    EXPECT_EQ(parts->chips()->chipCount(), 2);

    // The page saves both chips.
    UsedEffectSettings state;
    page->currentEffectSettings(&state);
    ASSERT_GE(state.effects.size(), 2u);
    EXPECT_EQ(state.effects.front().name, "warm");

    // Saving a configuration keeps the filter, not the pendant.
    page->setCameraActive(true);
    ui.btnSave->click();
    ASSERT_TRUE(ui.configTabWidget->item(0, 0));
    std::list<UsedEffectSettings> configs;
    effects_config().readUsedGraphicsConfigXml(configs);
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs.front().effects.front().name, "warm");
    EXPECT_EQ(configs.front().camera.properties[0].Value, 99);

    // "Clear" removes both.
    log.clear();
    ui.btnCleanMgr->click();
    EXPECT_EQ(parts->chips()->chipCount(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("eDeleteAdvancedEffect(hat)")));
    EXPECT_TRUE(readUsedEffects().effects.empty());
}
