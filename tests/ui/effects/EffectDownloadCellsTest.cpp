/*
 * Checks that downloads started from table cells end in the right cell, in whatever order the
 * answers come, and that a cell stops loading when none comes. makeCells joins an
 * EffectPackageDownloads to an EffectDownloadCells; its send hook stores each request, and answer
 * later runs the stored callback from another thread. The cell hooks write their calls into events
 * as text, so a test can compare the whole sequence at once. Tests wait on signal spies, which run
 * the event loop, before they look at results.
 */
#include "ui/effects/EffectDownloadCells.h"

#include "app/zip/ZipReader.h"
#include "tests/app/zip/ZipFixtures.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectWidgetsSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTableWidgetItem>

#include <filesystem>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Outcome = EffectPackageDownloads::Outcome;

// Cells of three catalogue effects, and an HTTP library stand-in that keeps
// the requests until the test answers them, each from a thread of its own.
class EffectDownloadCellsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ensureWidgetApp();
        catalogue = QString::fromStdString(env.root()) + QStringLiteral("/EffectSystem");
        for (const char* name : {"fox", "owl", "bee"}) {
            auto* cell = new QTableWidgetItem();
            cell->setData(EffectDownloadCells::kPathRole,
                QStringLiteral("%1/pendant/%2/%2.png").arg(catalogue, QLatin1String(name)));
            cell->setData(EffectDownloadCells::kDownloadedRole, false);
            cells.emplace_back(cell);
            // The entry inside the zip, such as fox/fox.png, matches the tail of the cell's path,
            // so unpacking in the pendant folder puts the picture where the cell points.
            ASSERT_TRUE(craftZip(
                env.root() + "/" + name + ".zip", std::string("z.writestr('") + name + "/" + name + ".png', 'new')"));
        }
    }

    void TearDown() override
    {
        // Destroying a thread that is still joinable ends the program, so each one left in the
        // list is joined while the fixture's members still exist.
        for (std::thread& t : answering)
            t.join();
    }

    // The loader gets a bare pointer to downloads, which the fixture owns. Call this once per
    // test: a second call replaces downloads under the first loader.
    std::unique_ptr<EffectDownloadCells> makeCells(int timeoutMs)
    {
        EffectPackageDownloads::Settings s;
        s.serverBase = QStringLiteral("https://127.0.0.1/static/config/VideoEffectSource/");
        s.catalogueFolder = catalogue;
        s.cacheFolder = QString::fromStdString(env.root()) + QStringLiteral("/cache");
        s.timeoutMs = timeoutMs;
        EffectPackageDownloads::Hooks net;
        net.unpack = [](const std::string& archive, const std::string& folder) {
            return extractZipToFolder(archive, folder, "");
        };
        // Keeps a copy of the request, with its callback and target file, and reports 0 without
        // sending anything.
        net.send = [this](unsigned&, const ov::http::tools::http_info& info) {
            requests.push_back(info);
            return 0;
        };
        downloads = std::make_unique<EffectPackageDownloads>(s, net);
        EffectDownloadCells::Hooks hooks;
        hooks.startLoading = [this](QTableWidgetItem* c) { events.push_back("start " + name(c)); };
        hooks.stopLoading = [this](QTableWidgetItem* c) { events.push_back("stop " + name(c)); };
        hooks.downloaded = [this](QTableWidgetItem* c) { events.push_back("apply " + name(c)); };
        return std::make_unique<EffectDownloadCells>(downloads.get(), hooks);
    }

    std::string name(const QTableWidgetItem* c) const
    {
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (cells[i].get() == c)
                return std::vector<std::string> {"fox", "owl", "bee"}[i];
        // A cell from outside the fixture shows up as "?" in events and fails the comparison.
        return "?";
    }

    // Answers request i from another thread, as the library does.
    void answer(std::size_t i, int status, const char* package)
    {
        // The thread works on its own copies, so requests may grow meanwhile; at() throws if
        // request i was never made.
        const ov::http::tools::http_info info = requests.at(i);
        const std::string source = package ? env.root() + "/" + package + ".zip" : std::string();
        answering.emplace_back([info, status, source] {
            // The package must be in place before the callback reports the transfer. copy_file
            // throws if the target exists, and an exception leaving this thread would end the
            // program.
            if (!source.empty())
                std::filesystem::copy_file(source, info.file);
            info.callback(ov::http::tools::http_result {status, 0u, nullptr, nullptr}, nullptr);
        });
    }

    TempXdgEnv env;
    QString catalogue;
    std::vector<std::unique_ptr<QTableWidgetItem>> cells;
    std::unique_ptr<EffectPackageDownloads> downloads;
    std::vector<ov::http::tools::http_info> requests;
    std::vector<std::thread> answering;
    std::vector<std::string> events;
};

} // namespace

TEST_F(EffectDownloadCellsTest, ThreeDownloadsEachEndInTheirOwnCell)
{
    auto loader = makeCells(60000);
    std::vector<std::pair<QTableWidgetItem*, Outcome>> failed;
    QObject::connect(loader.get(), &EffectDownloadCells::downloadFailed,
        [&](QTableWidgetItem* c, Outcome o) { failed.emplace_back(c, o); });
    QSignalSpy finished(downloads.get(), &EffectPackageDownloads::finished);
    loader->downloadEffect(cells[0].get());
    loader->downloadEffect(cells[1].get());
    loader->downloadEffect(cells[1].get()); // already loading: one request
    loader->downloadEffect(cells[2].get());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].urls.front(), "https://127.0.0.1/static/config/VideoEffectSource/pendant/owl.zip");

    // The last first; the middle one fails on the server.
    answer(2, 105, "bee");
    // Waiting after each answer fixes the order of events; answers given together would race.
    ASSERT_TRUE(finished.wait(10000));
    answer(1, 404, nullptr);
    ASSERT_TRUE(finished.wait(10000));
    answer(0, 0, "fox");
    ASSERT_TRUE(finished.wait(10000));

    // The owl stops without an apply, since its answer was 404; the bee and the fox stop first and
    // are applied after.
    EXPECT_EQ(events,
        (std::vector<std::string> {
            "start fox", "start owl", "start bee", "stop bee", "apply bee", "stop owl", "stop fox", "apply fox"}));
    EXPECT_TRUE(cells[0]->data(EffectDownloadCells::kDownloadedRole).toBool());
    EXPECT_FALSE(cells[1]->data(EffectDownloadCells::kDownloadedRole).toBool());
    EXPECT_TRUE(cells[2]->data(EffectDownloadCells::kDownloadedRole).toBool());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, cells[1].get());
    EXPECT_EQ(failed[0].second, Outcome::TransferFailed);
    EXPECT_TRUE(QFile::exists(catalogue + QStringLiteral("/pendant/fox/fox.png")));
    // A failed download leaves not even an empty effect folder behind.
    EXPECT_FALSE(QFile::exists(catalogue + QStringLiteral("/pendant/owl")));
}

TEST_F(EffectDownloadCellsTest, ACellWhoseServerNeverAnswersStopsLoading)
{
    // 200 ms runs out well within the 10 s wait below, with the request still unanswered.
    auto loader = makeCells(200);
    QSignalSpy failed(loader.get(), &EffectDownloadCells::downloadFailed);
    loader->downloadEffect(cells[0].get());
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.at(0).at(1).value<Outcome>(), Outcome::TimedOut);
    EXPECT_EQ(events, (std::vector<std::string> {"start fox", "stop fox"}));
    EXPECT_FALSE(cells[0]->data(EffectDownloadCells::kDownloadedRole).toBool());
    EXPECT_FALSE(loader->isLoading(cells[0].get()));

    // The answer that comes after all is not used.
    answer(0, 0, "fox");
    // Joining makes sure the late callback has run. The thread then leaves the list, because
    // TearDown would join it a second time and that throws.
    answering.back().join();
    answering.pop_back();
    // Delivers whatever the callback queued for this thread; without it the checks below could
    // pass merely because nothing had been handled yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(catalogue + QStringLiteral("/pendant/fox")));
    // The late answer still copied its zip to the request's file, yet the cache folder must end up
    // empty.
    EXPECT_TRUE(QDir(QString::fromStdString(env.root()) + QStringLiteral("/cache")).isEmpty());
}
