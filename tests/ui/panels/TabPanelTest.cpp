/*
 * Exercises the tabbed camera panel as a whole: the fixture hands a CameraSubMainScreen its Parts,
 * with a recording effect page, a fake mat engine and a loopback HTTP server in place of the real
 * surroundings. Control goes in through clicks, emitted signals and the TabPanel interface, and
 * results come back through widgets, signal spies and two string lists, one filled by the pipeline
 * and one by the effect page and capture hooks. Building a panel already starts the catalogue
 * check and restores the caption, so routes, settings files and language have to be set before the
 * constructor runs. Handlers normally arrive through the Qt event loop, so a test has to wait for
 * them.
 */
#include "ui/panels/CameraSubMainScreen.h"

#include "ui/panels/CameraSubtitle.h"
#include "ui/panels/CameraVirtualBackground.h"
#include "ui/panels/EffectTab.h"

#include "app/settings/SettingConfig.h"
#include "app/settings/source_config.h"
#include "platform/netpull/HttpTools.h"
#include "tests/app/zip/ZipFixtures.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/ScreenTexts.h"
#include "tests/ui/panels/FakeMediaPanelEngine.h"
#include "tests/ui/panels/PanelTestSupport.h"
#include "tests/ui/panels/ParkedHandlers.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/EffectPipeline.h"
#include "ui/effects/store/effects_config.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/mainscreen/PushDataStream.h"
#include "ui/panels/videosources.h"
#include "widgets/OVButton.h"
#include "widgets/OvBasalTablewidget.h"
#include "widgets/MenuButton.h"
#include "widgets/OVLineEdit.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVSlider.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidgetItem>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The pipeline calls the adapter makes, as text.
class RecordingPipeline : public EffectPipeline {
public:
    // Kept in call order, so a test can check both the last call and the exact list. Setters with
    // empty bodies below leave no entry and can't disturb such a comparison.
    QStringList calls;
    void setCyanValue(std::int32_t) override { }
    void setMagentaValue(std::int32_t) override { }
    void setYellowValue(std::int32_t) override { }
    void setContrast(std::int32_t) override { }
    void setSaturationValue(std::int32_t) override { }
    void setHueValue(std::int32_t) override { }
    void setStretchRate(std::int32_t) override { }
    void setStretchRate2(std::int32_t) override { }
    void setLightnessValue(std::int32_t) override { }
    void SetSharpening(std::int32_t) override { }
    void setDermaValue(std::int32_t) override { }
    void setSimilarityValue(std::int32_t v) override { calls << QStringLiteral("similarity %1").arg(v); }
    void setBlendValue(std::int32_t v) override { calls << QStringLiteral("blend %1").arg(v); }
    void setReduceFlowValue(std::int32_t v) override { calls << QStringLiteral("reduceflow %1").arg(v); }
    void setBroderSmoothValue(std::int32_t v) override { calls << QStringLiteral("smooth %1").arg(v); }
    void SetRevolve(bool, bool, bool) override { }
    void SetDoubleSidedMirror(bool) override { }
    void setMatEffectSource(std::int32_t) override { }
    void setTextInfo(const EffectTextInfo& info) override { calls << QStringLiteral("text ") + info.text; }
    void setShowText(bool on) override { calls << QStringLiteral("show %1").arg(on); }
    void addOverImage(const IdCallback& done, const EffectImageInfo&, const QImage&, bool) override
    {
        calls << QStringLiteral("overlay");
        // The callback runs before addOverImage returns, so the caller gets id 0 at once and needs
        // no event loop turn.
        done(0);
    }
    void modifyImageInfo(int, const EffectImageInfo&, const QImage&) override { }
    void deleteOverImage(int) override { calls << QStringLiteral("delete overlay"); }
};

// The camera-effect page as the panel sees it, recording what it is told.
class RecordingEffectTab : public EffectTab {
public:
    // The pipeline and log are borrowed pointers into the fixture. They stay valid because the
    // panels are locals of the test bodies and are gone before the fixture's members are
    // destroyed.
    RecordingEffectTab(QWidget* parent, RecordingPipeline* pipeline, QStringList* log) : EffectTab(parent), m_log(log)
    {
        EffectAdapter::Hooks hooks;
        hooks.pipeline = [pipeline] { return pipeline; };
        // Posted work runs inline, so whatever the adapter posts has reached the pipeline by the
        // time the triggering call returns. Tests can therefore read the calls right after moving
        // a slider.
        hooks.post = [](std::function<void()> f) { f(); };
        hooks.cellData = [](const QTableWidgetItem*, int) { return QVariant(); };
        hooks.currentColourValues = [] { return video_setting_effect(); };
        m_adapter = new EffectAdapter(hooks, this);
    }
    EffectAdapter* adapter() override { return m_adapter; }
    // The entry records whether the caption file exists at the moment of this call, which turns a
    // write order into text: "text file 0" means the caption had not been written yet, "text file
    // 1" that it had.
    void saveEffectLists() override
    {
        *m_log << QStringLiteral("effect lists, text file %1")
                      .arg(QFile::exists(EffectFilePaths::localDataFile("textEffect.xml")));
    }
    void effectPackageLoaded(bool ok) override { *m_log << QStringLiteral("effect page loaded %1").arg(ok); }
    void currentCameraSelection(CameraChoice*) override { }
    void addEffectPicture(const QString&) override { }
    int setCameraActive(bool) override { return 0; }
    void movePendant(const PendantMoveInfo&) override { }

private:
    EffectAdapter* m_adapter;
    QStringList* m_log;
};

// Owns what the panels borrow: the parts() lambdas capture this fixture, so a panel must not
// outlive the test that built it.
class TabPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp, and gtest then skips the test body but still calls
        // TearDown.
        ASSERT_EQ(ov::http::tools::start(), 0);
        ASSERT_EQ(ov::http::client::start(), 0);
        zips = env.dataHome() + "/zips";
        fs::create_directories(zips);
    }
    void TearDown() override { ov::http::client::stop(); }

    // Builds a fresh set of Parts per call. An empty post selects delivery through the event loop;
    // a test that wants to hold a handler back passes its own.
    CameraSubMainScreen::Parts parts(EffectPackageCheck::Post post = {})
    {
        CameraSubMainScreen::Parts p;
        // The page is created with the parent it is given, so Qt's parent-child ownership deletes
        // it and the fixture keeps no pointer to it.
        p.effectTab = [this](QWidget* parent) { return new RecordingEffectTab(parent, &pipeline, &log); };
        p.matEngine = engine;
        // Both arguments land in the log as numbers, so kind 0 without force reads "start capture
        // 0 0".
        p.captureControl.startScreenCapture = [this](int kind, bool force) {
            log << QStringLiteral("start capture %1 %2").arg(kind).arg(force);
        };
        p.captureControl.stopScreenCapture = [this] { log << QStringLiteral("stop capture"); };
        // The places are built from the loopback server's own base address, which is what makes
        // the package request show up in server.received().
        p.packagePlaces = EffectPackageCheck::standardPlaces(QString::fromStdString(server.url("")));
        // Queued on qApp, the handler runs on the application's thread and not before the event
        // loop turns. That is why a spy created after the panel's constructor still catches the
        // outcome of a check the constructor started.
        p.post = post ? post : [](std::function<void()> handler) {
            QMetaObject::invokeMethod(qApp, [handler] { handler(); }, Qt::QueuedConnection);
        };
        return p;
    }

    // Packs a catalogue with a single "mat" effect named sea, plus the picture its path refers to,
    // and routes it at the package path. A later call replaces an earlier 404 on that path. The
    // ASSERT leaves only this helper, not the calling test.
    void servePackage()
    {
        const std::string path = zips + "/package.zip";
        ASSERT_TRUE(craftZip(path,
            "z.writestr('VideoEffect/EffectSystem/sysEffect.xml', '<GroupEffects><effects videoType=\"mat\">"
            "<Effect><name>sea</name><path>sea.png</path></Effect></effects></GroupEffects>')\n"
            "import base64\n"
            "z.writestr('VideoEffect/EffectSystem/mat/sea.png', base64.b64decode('"
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=='))\n"));
        server.route(EffectPackageCheck::kPackagePath, {200, readWholeFile(path), {}, false});
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    PanelEnv env;
    LoopbackHttpServer server;
    std::string zips;
    RecordingPipeline pipeline;
    QStringList log;
    std::shared_ptr<FakeMatEngine> engine = std::make_shared<FakeMatEngine>();
};

TEST_F(TabPanelTest, MenuAndPages)
{
    // The constructor asks for the package straight away; a 404 gives that request a definite
    // answer without installing a catalogue.
    server.route(EffectPackageCheck::kPackagePath, {404, "", {}, false});
    CameraSubMainScreen panel(nullptr, parts());
    EXPECT_EQ(panel.objectName(), QStringLiteral("CameraSubMainScreen"));
    EXPECT_EQ(panel.minimumSize(), QSize(460, 626));
    EXPECT_EQ(panel.maximumSize(), QSize(460, 626));
    // The stack begins where the 46 pixel menu ends, and 46 + 580 gives the panel's 626. The menu
    // is inset by 5 on each side: 5 + 450 + 5 = 460.
    EXPECT_EQ(panel.stack()->geometry(), QRect(0, 46, 460, 580));
    EXPECT_EQ(panel.menu()->geometry(), QRect(5, 0, 450, 46));
    ASSERT_EQ(panel.stack()->count(), 6);
    const char* texts[6] = {"Camera", "Capture", "Fantasy", "Text", "Media", "Live"};
    // Index 0 has no name to compare; that page comes from the effectTab factory and is checked by
    // pointer after the loop.
    const char* pages[6] = {nullptr, "CameraScreenCapture", "CameraVirtualBackground", "CameraSubtitle",
        "videosources", "PushDataStream"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(panel.menuButton(i)->text(), QLatin1String(texts[i]));
        EXPECT_EQ(panel.menu()->button(i), panel.menuButton(i));
        if (pages[i]) {
            EXPECT_EQ(panel.stack()->widget(i)->objectName(), QLatin1String(pages[i]));
        }
    }
    EXPECT_EQ(panel.stack()->widget(0), panel.effectTab());
    EXPECT_EQ(panel.stack()->currentIndex(), 0);
    EXPECT_TRUE(panel.menuButton(0)->selected());

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 30000));
    QTest::mouseClick(panel.menuButton(3), Qt::LeftButton);
    EXPECT_EQ(panel.stack()->currentIndex(), 3);
    // A button that was never added to the menu must leave the current page alone, so the index
    // stays at 3 from the click before.
    MenuButton stranger;
    panel.onMenuClicked(&stranger);
    EXPECT_EQ(panel.stack()->currentIndex(), 3);

    saveScreenshot(&panel, "tab-panel-text");
    // The main screen calls the panel through its interface.
    TabPanel& seam = panel;
    // Unlike showEffectTab below, this call moves the page and the menu's highlight together.
    seam.showCaptureTab();
    EXPECT_EQ(panel.stack()->currentIndex(), 1);
    EXPECT_EQ(panel.menu()->currentKey(), 1);
    panel.addMediaFile(QStringLiteral("/tmp/x.flv"), 0);
    EXPECT_EQ(panel.stack()->currentIndex(), 4);
    EXPECT_EQ(panel.menu()->currentKey(), 4);

    // The effect tab on a visible panel leaves the menu's highlight.
    panel.showEffectTab();
    EXPECT_EQ(panel.stack()->currentIndex(), 0);
    // The 4 is left over from addMediaFile above: the page has changed to 0, the key has not.
    EXPECT_EQ(panel.menu()->currentKey(), 4);
    panel.hide();
    panel.showEffectTab();
    EXPECT_TRUE(panel.isVisible());

    // A play-tools signal with only the flag carries an empty path.
    QSignalSpy tools(&panel, &CameraSubMainScreen::eShowPlayTools);
    emit panel.fantasyTab()->eShowPlayTools(true);
    ASSERT_EQ(tools.count(), 1);
    // The first index picks the emission, the second the argument: the flag is argument 0 and the
    // path argument 1. QString() compares equal to any empty string.
    EXPECT_EQ(tools.at(0).at(1).toString(), QString());
}

// The Text and Fantasy tabs reach the pipeline through the effect page's
// adapter; the caption restore comes after the connections.
TEST_F(TabPanelTest, TabsReachTheAdapter)
{
    server.route(EffectPackageCheck::kPackagePath, {404, "", {}, false});
    TextEffectSettings text;
    text.content = QStringLiteral("hello");
    text.used = true;
    // Opening a file for writing does not create missing folders, so the directory has to exist
    // before the XML is written.
    QDir().mkpath(QFileInfo(EffectFilePaths::localDataFile("textEffect.xml")).absolutePath());
    // Has to come before the panel is built, since the constructor is what reads the caption back.
    SettingConfig::instance().effectsConfig()->writeTextEffectXml(text);
    CameraSubMainScreen panel(nullptr, parts());
    EXPECT_TRUE(pipeline.calls.contains(QStringLiteral("text hello")));
    // The used flag becomes "show 1", and it must follow the text, so the caption is switched on
    // only after its content is set.
    EXPECT_EQ(pipeline.calls.last(), QStringLiteral("show 1"));

    // Drops the entries left by construction, so the exact comparison below proves that one slider
    // change makes one pipeline call and nothing else.
    pipeline.calls.clear();
    panel.fantasyTab()->findChild<OVSlider*>(QStringLiteral("SimilaritySlider"))->setValue(321);
    EXPECT_EQ(pipeline.calls, QStringList {QStringLiteral("similarity 321")});

    // Capture calls reach the main screen's operations.
    panel.captureTab()->onGroupBtnClicked(0);
    EXPECT_EQ(log.last(), QStringLiteral("start capture 0 0"));
    panel.setScreenCaptureChecked(true);
    EXPECT_TRUE(panel.captureTab()->startButton()->isChecked());
}

// A missing catalogue is fetched at construction and both pages hear the
// outcome; a 404 is a failure on both; a retry fetches again.
TEST_F(TabPanelTest, PackageCheckTellsBothPages)
{
    server.route(EffectPackageCheck::kPackagePath, {404, "", {}, false});
    CameraSubMainScreen panel(nullptr, parts());
    QSignalSpy finished(panel.packageCheck(), &EffectPackageCheck::finished);
    ASSERT_TRUE(finished.wait(30000));
    // Comparing the whole log also proves that the page was told exactly once; the 0 is the failed
    // flag.
    EXPECT_EQ(log, QStringList {QStringLiteral("effect page loaded 0")});
    EXPECT_EQ(panel.fantasyTab()->catalogueState(), CameraVirtualBackground::CatalogueState::Failed);

    servePackage();
    log.clear();
    // Emitting the page's own signal plays the part of a retry. The route and the log are changed
    // first, so the new request gets the package and the log holds only its outcome.
    emit panel.effectTab()->eRefreshDownloadEffect();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(log, QStringList {QStringLiteral("effect page loaded 1")});
    EXPECT_EQ(panel.fantasyTab()->catalogueState(), CameraVirtualBackground::CatalogueState::Loaded);
    EXPECT_EQ(panel.fantasyTab()->grid()->item(0, 0)->data(CameraVirtualBackground::NameRole).toString(),
        QStringLiteral("sea"));
    // One request for the 404 and one for the package.
    EXPECT_EQ(server.received().size(), 2u);

    // With the catalogue in place a retry sends nothing.
    emit panel.fantasyTab()->eRefreshDownloadEffect();
    // Both checks run straight after the emit, with no wait: a retry that started a download would
    // already be running.
    EXPECT_FALSE(panel.packageCheck()->running());
    EXPECT_EQ(server.received().size(), 2u);
}

// The download's completion after the panel is gone (a mode switch) is dropped.
TEST_F(TabPanelTest, CompletionAfterThePanelIsGoneIsIgnored)
{
    servePackage();
    ParkedHandlers parked;
    // Held by pointer so the panel can be destroyed in the middle of the test, while its
    // completion handler is still parked.
    auto panel = std::make_unique<CameraSubMainScreen>(nullptr, parts(parked.post()));
    // Returns once the download has posted its completion, which is kept instead of run. Resetting
    // the panel before this point would test a cancelled download, not a late completion.
    ASSERT_TRUE(parked.waitForFirst(std::chrono::seconds(30)));
    panel.reset();
    parked.runFirst();
    // An empty log shows the effect page was not told, and the missing catalogue file shows the
    // handler did not install the package either.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(QFile::exists(EffectFilePaths::sysEffectFile()));
}

// saveAll writes the effect lists first, then the Fantasy files, then the caption.
TEST_F(TabPanelTest, SaveAllWritesInOrder)
{
    servePackage();
    CameraSubMainScreen panel(nullptr, parts());
    QSignalSpy finished(panel.packageCheck(), &EffectPackageCheck::finished);
    // The catalogue must be loaded before saving, and the wait also lets "effect page loaded 1"
    // arrive so that the clear below removes it.
    ASSERT_TRUE(finished.wait(30000));
    log.clear();
    panel.saveAll();
    // The 0 was taken while the lists were being saved. Together with the last check, that
    // textEffect.xml exists afterwards, it proves the caption is written later than the lists.
    EXPECT_EQ(log, QStringList {QStringLiteral("effect lists, text file 0")});
    EXPECT_TRUE(QFile::exists(EffectFilePaths::mattingEffectFile()));
    EXPECT_TRUE(QFile::exists(EffectFilePaths::localDataFile("usedBackground.xml")));
    EXPECT_TRUE(QFile::exists(EffectFilePaths::localDataFile("textEffect.xml")));
}

} // namespace

TEST_F(TabPanelTest, MediaPageTakesTheCallsAndItsSignalsReachThePanel)
{
    server.route(EffectPackageCheck::kPackagePath, {404, "", {}, false});
    auto media = std::make_shared<FakeMediaPanelEngine>();
    auto withMedia = parts();
    // Added on top of the usual Parts, which leave mediaEngine unset.
    withMedia.mediaEngine = media;
    CameraSubMainScreen panel(nullptr, withMedia);
    ASSERT_NE(panel.mediaTab(), nullptr);
    EXPECT_EQ(panel.stack()->widget(4), panel.mediaTab());

    // A recording starts and stops: the Media tab shows it first, then ends the mark.
    // The file is there: a recording that left no file is taken off the list when it stops.
    const QString recording = QString::fromStdString(env.dataHome()) + QStringLiteral("/rec.mp4");
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TabPanel& seam = panel;
    seam.addMediaFile(recording, 0);
    EXPECT_EQ(panel.stack()->currentIndex(), 4);
    const auto cells = panel.mediaTab()->cells(panel.mediaTab()->recordGrid());
    ASSERT_EQ(cells.size(), 1);
    // Role 45 holds the recording mark: true after addMediaFile, false after recordStopped. The
    // same item pointer is read both times, so the cell must survive the stop and not be rebuilt.
    EXPECT_TRUE(cells[0]->data(45).toBool());
    seam.recordStopped();
    EXPECT_FALSE(cells[0]->data(45).toBool());

    QSignalSpy record(&panel, &CameraSubMainScreen::eStartRecord);
    panel.mediaTab()->recordButton()->click();
    EXPECT_EQ(record.size(), 1);

    seam.saveAll();
    EXPECT_TRUE(QFile::exists(source_config::videoListPath()));
    EXPECT_TRUE(QFile::exists(source_config::photoListPath()));
}

TEST_F(TabPanelTest, TheLivePageRelaysItsStateAndReceivesThePushResults)
{
    server.route(EffectPackageCheck::kPackagePath, {404, "", {}, false});
    CameraSubMainScreen panel(nullptr, parts());
    auto* live = qobject_cast<PushDataStream*>(panel.stack()->widget(5));
    // qobject_cast gives null when page 5 is of another type, so this stops the test before the
    // pointer is used.
    ASSERT_NE(live, nullptr);
    QSignalSpy relayed(&panel, &CameraSubMainScreen::ePushStreamState);
    live->streamUrlEdit()->setText(QStringLiteral("rtmp://127.0.0.1:1/live/x"));
    live->startButton()->click();
    // The relay count grows by one per state change: 1 for this start, 2 when the push breaks, 3
    // for the second start. The tests feed the results in by hand through pushResult.
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_TRUE(relayed[0][0].toBool());

    panel.pushResult(0);
    // Result 0 means the push is up, and the page's timer runs from then on.
    EXPECT_TRUE(live->timer()->isActive());
    panel.pushResult(2); // the push broke: the page stops and says so through the relay
    EXPECT_FALSE(live->startButton()->isChecked());
    ASSERT_EQ(relayed.size(), 2);
    EXPECT_FALSE(relayed[1][0].toBool());

    // A new start whose connect fails: the page says why.
    live->startButton()->click();
    ASSERT_EQ(relayed.size(), 3);
    // Result 1 is the failed connect. Like result 2 it releases the start button, but here the
    // test also expects a tip with the reason.
    panel.pushResult(1);
    EXPECT_FALSE(live->startButton()->isChecked());
    ASSERT_NE(live->tip(), nullptr);
    EXPECT_EQ(live->tip()->text(1), "push stream failed, please check url");
}

// How to use names the Fantasy tab's controls as the tab shows them, in
// either language: the Pick button beside the key colour's label, and the
// four sliders.
TEST_F(TabPanelTest, HowToUseNamesTheFantasyControlsAsTheyShow)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        // Set before the texts are loaded and the panel is built, so each round gets a new panel
        // in its own language.
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        CameraSubMainScreen panel(nullptr, parts());
        const CameraVirtualBackground* fantasy = panel.fantasyTab();
        // The lookup goes by context and exact source text, and translate returns the source
        // itself when it finds no match. Rewording the instruction in the application means
        // changing this literal too.
        const QString pick = QCoreApplication::translate(
            "CameraMainUI", "3. Click Pick beside Key colour, then click the backdrop in the preview.");
        const QString move = QCoreApplication::translate(
            "CameraMainUI", "4. Move Similarity, Mix, Spill and Smooth until only you remain.");
        // The button is a picture with its word on it.
        EXPECT_TRUE(pick.contains(language == 0 ? QStringLiteral("取色") : QStringLiteral("Pick")))
            << pick.toStdString();
        // A missing label yields a text such as "(no Blendlabel)" instead of a null dereference.
        // The instruction can't contain that, so the check fails and names the control.
        const auto shown = [fantasy](const char* name) {
            const auto* label = fantasy->findChild<QLabel*>(QLatin1String(name));
            return label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
        };
        EXPECT_TRUE(pick.contains(shown("MatColorlabel"))) << pick.toStdString();
        for (const char* name : {"Similaritylabel", "Blendlabel", "ReduceFlowlabel", "lbEgdeSmooth"})
            EXPECT_TRUE(move.contains(shown(name))) << move.toStdString() << " lacks " << shown(name).toStdString();
    }
}

// A user of either language reads every text of the capture, key colour,
// caption, media and live pages whole and in that language.
TEST_F(TabPanelTest, EveryPageShowsItsTextsWholeInTheUsersLanguage)
{
    server.route(EffectPackageCheck::kPackagePath, {404, "", {}, false});
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        CameraSubMainScreen panel(nullptr, parts());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 30000));
        EXPECT_EQ(ScreenTexts::cut(panel.menu()), QStringList());
        // Starts at 1 because page 0 is the recording effect page defined above, not the real one.
        for (int i = 1; i < panel.stack()->count(); ++i) {
            SCOPED_TRACE(i);
            // A stacked widget shows only its current page, so each page is brought up by its menu
            // button before its texts are measured.
            QTest::mouseClick(panel.menuButton(i), Qt::LeftButton);
            QWidget* page = panel.stack()->widget(i);
            ASSERT_TRUE(page->isVisible());
            // An empty list means no text on the page is cut off; on failure the comparison prints
            // the ones that are.
            EXPECT_EQ(ScreenTexts::cut(page), QStringList());
            // Names and units read the same in both languages.
            EXPECT_EQ(ScreenTexts::otherLanguage(page, language,
                          {QStringLiteral("GIF"), QStringLiteral("kb/s"), QStringLiteral("DJ")}),
                QStringList());
        }
    }
}
