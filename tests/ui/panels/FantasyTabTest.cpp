#include "ui/panels/CameraVirtualBackground.h"

#include "app/settings/SettingConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScreenTexts.h"
#include "tests/ui/panels/PanelTestSupport.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/effects_config.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/panels/VsChildDelegate.h"
#include "widgets/EmptyPageNotice.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVSlider.h"
#include "widgets/OvBasalTablewidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QFile>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTest>

namespace {

using Role = CameraVirtualBackground::Role;

QString systemMatFolder()
{
    return EffectFilePaths::configFolder("VideoEffect\\EffectSystem") + QStringLiteral("/mat");
}

// A catalogue of `pictures` system pictures (s0.png ...) and one system
// video (clip.mp4 with its thumbnail), each with an EffectId.
void writeCatalogue(int pictures)
{
    QDir().mkpath(systemMatFolder());
    QString entries;
    for (int i = 0; i < pictures; ++i) {
        writePicture(systemMatFolder() + QStringLiteral("/s%1.png").arg(i), QSize(80, 60), Qt::red);
        entries += QStringLiteral("<Effect><name>s%1</name><path>s%1.png</path><EffectId>%2</EffectId></Effect>")
                       .arg(i)
                       .arg(100 + i);
    }
    QFile video(systemMatFolder() + QStringLiteral("/clip.mp4"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write("not really a video");
    video.close();
    writePicture(systemMatFolder() + QStringLiteral("/clip.png"), QSize(80, 60), Qt::blue);
    entries += QStringLiteral("<Effect><name>clip</name><path>clip.mp4</path><EffectId>200</EffectId></Effect>");
    // An entry whose picture is missing gets no cell.
    entries += QStringLiteral("<Effect><name>gone</name><path>gone.png</path></Effect>");
    QFile file(EffectFilePaths::sysEffectFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupEffects><effects videoType=\"mat\">")
                   + entries + QStringLiteral("</effects></GroupEffects>"))
                   .toUtf8());
}

QStringList gridNames(const CameraVirtualBackground& page)
{
    QStringList names;
    OvBasalTablewidget* grid = page.grid();
    bool gap = false;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* cell = grid->item(r, c);
            if (!cell) {
                gap = true;
                continue;
            }
            EXPECT_FALSE(gap) << "hole before " << r << "," << c;
            names << cell->data(Role::NameRole).toString();
        }
    }
    return names;
}

QTableWidgetItem* cellNamed(const CameraVirtualBackground& page, const QString& name)
{
    for (int r = 0; r < page.grid()->rowCount(); ++r)
        for (int c = 0; c < page.grid()->columnCount(); ++c)
            if (QTableWidgetItem* cell = page.grid()->item(r, c); cell && cell->data(Role::NameRole) == name)
                return cell;
    return nullptr;
}

class FantasyTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_shared<FakeMatEngine>();
        files = QString::fromStdString(env.dataHome()) + QStringLiteral("/picked");
    }

    QString pickedPicture(const QString& name, const QColor& colour = Qt::green)
    {
        const QString path = files + QLatin1Char('/') + name;
        writePicture(path, QSize(64, 48), colour);
        return path;
    }

    PanelEnv env;
    std::shared_ptr<FakeMatEngine> engine;
    QString files;
};

// The restore sends the usage report, the colour and the matte state with
// each parameter's stored value or 1, in this order.
TEST_F(FantasyTabTest, RestoreSendsTheExactSetterSequence)
{
    struct Case {
        MatEffectSettings settings;
        QStringList calls;
    };
    MatEffectSettings on;
    on.similarityvalue = 300;
    on.blendvalue = 40;
    on.reduceflowvalue = 1;
    on.edgesmoothvalue = 1200; // beyond the slider: the stored value is sent
    on.matcolor = QColor(0, 255, 0);
    on.isMat = true;
    on.isCheckBlend = false;
    MatEffectSettings off = on;
    off.isMat = false;
    const Case cases[] = {
        {on,
            {QStringLiteral("usage 7 300,40,1"), QStringLiteral("colour #00ff00"), QStringLiteral("mat on"),
                QStringLiteral("similarity 300"), QStringLiteral("blend 1"), QStringLiteral("reduceflow 1"),
                QStringLiteral("smooth 1200")}},
        {off,
            {QStringLiteral("usage 7 300,40,1"), QStringLiteral("colour #00ff00"), QStringLiteral("mat off"),
                QStringLiteral("similarity 1"), QStringLiteral("blend 1"), QStringLiteral("reduceflow 1"),
                QStringLiteral("smooth 1")}},
    };
    for (const Case& c : cases) {
        auto fake = std::make_shared<FakeMatEngine>();
        CameraVirtualBackground page(nullptr, fake);
        QSignalSpy similarity(&page, &CameraVirtualBackground::SimilarityModiyEffect);
        page.restoreMatSettings(c.settings);
        EXPECT_EQ(fake->calls, c.calls);
        EXPECT_EQ(similarity.count(), 0);
        EXPECT_EQ(page.keyColour(), QColor(0, 255, 0));
        EXPECT_EQ(page.findChild<OVSlider*>(QStringLiteral("EdgeSmoothSlider"))->value(), 1000);
    }
}

// After the restore: the matte switch, the boxes and the sliders reach the
// pipeline as the page's value rules say.
TEST_F(FantasyTabTest, SwitchesBoxesAndSlidersReachThePipeline)
{
    CameraVirtualBackground page(nullptr, engine);
    MatEffectSettings settings;
    settings.similarityvalue = 300;
    settings.blendvalue = 40;
    settings.reduceflowvalue = 5;
    settings.isMat = true;
    settings.isCheckBlend = false;
    page.restoreMatSettings(settings);
    auto* matte = page.findChild<OVCheckBox*>(QStringLiteral("MatCheckBox"));
    auto* blendBox = page.findChild<OVCheckBox*>(QStringLiteral("chkBlend"));
    auto* blend = page.findChild<OVSlider*>(QStringLiteral("BlendSlider"));
    QSignalSpy blendSent(&page, &CameraVirtualBackground::BlendModiyEffect);

    engine->calls.clear();
    matte->setChecked(false);
    EXPECT_EQ(engine->calls, (QStringList {QStringLiteral("mat off"), QStringLiteral("similarity 1"),
                                 QStringLiteral("blend 1"), QStringLiteral("reduceflow 1")}));
    engine->calls.clear();
    matte->setChecked(true);
    EXPECT_EQ(engine->calls, (QStringList {QStringLiteral("mat on"), QStringLiteral("similarity 300"),
                                 QStringLiteral("blend 1"), QStringLiteral("reduceflow 5")}));

    // Moving the slider of an unchecked box checks the box first.
    engine->calls.clear();
    blend->setValue(70);
    EXPECT_TRUE(blendBox->isChecked());
    EXPECT_EQ(engine->calls, QStringList {QStringLiteral("blend 70")});
    ASSERT_EQ(blendSent.count(), 1);
    EXPECT_EQ(blendSent.at(0).at(0).toInt(), 70);

    engine->calls.clear();
    blendBox->setChecked(false);
    EXPECT_FALSE(blend->grooveMode());
    EXPECT_EQ(blend->value(), 70);
    blendBox->setChecked(true);
    EXPECT_EQ(engine->calls, (QStringList {QStringLiteral("blend 1"), QStringLiteral("blend 70")}));
}

// Saved settings read back equal, a value of 1 with its box checked included.
TEST_F(FantasyTabTest, SavedSettingsReadBackEqual)
{
    writeCatalogue(2);
    MatEffectSettings settings;
    settings.similarityvalue = 1;
    settings.blendvalue = 1;
    settings.reduceflowvalue = 999;
    settings.edgesmoothvalue = 1;
    settings.matcolor = QColor(10, 200, 30);
    settings.isMat = true;
    settings.isCheckSimilarity = true;
    settings.isCheckBlend = false;
    settings.isCheckReduceFlow = true;
    settings.isCheckEdgeSmooth = false;
    settings.name = QStringLiteral("s1");
    settings.path = systemMatFolder() + QStringLiteral("/s1.png");
    {
        CameraVirtualBackground page(nullptr, engine);
        page.restoreMatSettings(settings);
        ASSERT_EQ(page.chosenCell(), cellNamed(page, QStringLiteral("s1")));
        page.saveMatSettings();
    }
    MatEffectSettings back;
    SettingConfig::instance().effectsConfig()->readUsedBackgroundXml(back);
    EXPECT_EQ(back, settings);

    // Without a chosen cell the name and path are empty.
    {
        CameraVirtualBackground page(nullptr, engine);
        MatEffectSettings none = settings;
        none.path.clear();
        page.restoreMatSettings(none);
        page.saveMatSettings();
    }
    SettingConfig::instance().effectsConfig()->readUsedBackgroundXml(back);
    EXPECT_TRUE(back.name.isEmpty());
    EXPECT_TRUE(back.path.isEmpty());
}

// Added files are copied to the local folder and join the grid in reading
// order after the catalogue; a video gets its placeholder at once and its
// fitted thumbnail when the player answers.
TEST_F(FantasyTabTest, AddingFilesCopiesThemAndFitsVideoThumbnails)
{
    writeCatalogue(2); // s0, s1, clip
    CameraVirtualBackground page(nullptr, engine);
    page.restoreMatSettings({});
    ASSERT_EQ(page.catalogueState(), CameraVirtualBackground::CatalogueState::Loaded);
    EXPECT_EQ(gridNames(page), (QStringList {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("clip")}));
    EXPECT_EQ(page.grid()->rowCount(), 1);

    const QString video = files + QStringLiteral("/movie.mp4");
    QDir().mkpath(files);
    QFile(video).open(QIODevice::WriteOnly);
    page.addFiles({pickedPicture(QStringLiteral("a.png")), video, pickedPicture(QStringLiteral("b.jpg"))});
    EXPECT_EQ(gridNames(page), (QStringList {QStringLiteral("s0"), QStringLiteral("s1"), QStringLiteral("clip"),
                                   QStringLiteral("a"), QStringLiteral("movie"), QStringLiteral("b")}));
    EXPECT_EQ(page.grid()->rowCount(), 2);
    EXPECT_EQ(page.grid()->height(), 2 * CameraVirtualBackground::kRowHeight);
    const QString local = CameraVirtualBackground::localFolder();
    for (const char* name : {"a.png", "movie.mp4", "b.jpg", "movie.png"})
        EXPECT_TRUE(QFile::exists(local + QLatin1Char('/') + QLatin1String(name))) << name;
    EXPECT_EQ(cellNamed(page, QStringLiteral("a"))->data(Role::PathRole).toString(), local + QStringLiteral("/a.png"));
    EXPECT_TRUE(engine->player.calls.contains(QStringLiteral("thumbnail ") + video));
    EXPECT_TRUE(cellNamed(page, QStringLiteral("movie"))->data(Role::VideoRole).toBool());
    EXPECT_EQ(cellNamed(page, QStringLiteral("movie"))->data(Role::KindRole).toInt(), 3);

    // A 5:4 frame: 75 × 60 in the middle of black.
    QImage frame(1280, 1024, QImage::Format_RGB32);
    frame.fill(Qt::white);
    engine->player.send(BackgroundPlayer::ThumbnailReady, video, frame);
    const QImage thumbnail(local + QStringLiteral("/movie.png"));
    ASSERT_EQ(thumbnail.size(), QSize(80, 60));
    EXPECT_EQ(thumbnail.pixel(0, 30), qRgb(0, 0, 0));
    EXPECT_EQ(thumbnail.pixel(79, 30), qRgb(0, 0, 0));
    EXPECT_EQ(thumbnail.pixel(40, 0), qRgb(255, 255, 255));
    EXPECT_EQ(thumbnail.pixel(40, 59), qRgb(255, 255, 255));

    // The same base name is refused; a picture that cannot be read ends the adding.
    const QString unreadable = files + QStringLiteral("/broken.png");
    QFile(unreadable).open(QIODevice::WriteOnly);
    page.addFiles({pickedPicture(QStringLiteral("a.jpg")), unreadable, pickedPicture(QStringLiteral("c.png"))});
    EXPECT_EQ(gridNames(page).size(), 6);
    // Said in the program's own tip box, as its other refusals are, naming a
    // picture (a.jpg's cell holds one).
    auto* tip = page.findChild<MessageTipWidget*>(QStringLiteral("sameNameTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(1), QStringLiteral("exist same name picture"));
    EXPECT_EQ(tip->text(2), QStringLiteral("please add after rename"));
    for (const int language : {1, 0}) {
        const ScreenTexts texts(language);
        page.addFiles({pickedPicture(QStringLiteral("a.jpg"))});
        EXPECT_EQ(ScreenTexts::cut(tip), QStringList());
        saveScreenshot(tip, language ? "fantasy-same-name-english" : "fantasy-same-name-chinese");
    }

    // The saved local list holds the user's backgrounds in grid order.
    page.saveMatSettings();
    EffectCatalogue saved;
    SettingConfig::instance().effectsConfig()->readMattingEffectXml(saved);
    QStringList names;
    for (const EffectCatalogueEntry& entry : saved[4])
        names << entry.name;
    EXPECT_EQ(names, (QStringList {QStringLiteral("a"), QStringLiteral("movie"), QStringLiteral("b")}));
}

// Deleting moves the following cells back in reading order; only the
// applied background's removal changes the picture.
TEST_F(FantasyTabTest, DeletingKeepsReadingOrderAndTouchesOnlyTheAppliedBackground)
{
    writeCatalogue(0); // clip only
    engine->capturing = true;
    CameraVirtualBackground page(nullptr, engine);
    page.restoreMatSettings({});
    page.findChild<OVCheckBox*>(QStringLiteral("MatCheckBox"))->setChecked(true);
    QStringList picked;
    for (int i = 0; i < 8; ++i)
        picked << pickedPicture(QStringLiteral("p%1.png").arg(i));
    page.addFiles(picked);
    ASSERT_EQ(gridNames(page).size(), 9);
    ASSERT_EQ(page.grid()->rowCount(), 3);

    QSignalSpy deleted(&page, &CameraVirtualBackground::eDeleteEffect);
    QSignalSpy added(&page, &CameraVirtualBackground::eAddEffectInfo);
    QSignalSpy tools(&page, &CameraVirtualBackground::eShowPlayTools);

    // The system video is applied and plays.
    page.effectDisplay(cellNamed(page, QStringLiteral("clip")));
    ASSERT_EQ(added.count(), 1);
    const EffectMan effect = added.at(0).at(0).value<EffectMan>();
    EXPECT_EQ(effect.EffectId, 200);
    EXPECT_EQ(effect.type, 4);
    EXPECT_TRUE(effect.videoBackground);
    EXPECT_EQ(engine->player.calls.last(), QStringLiteral("play ") + systemMatFolder() + QStringLiteral("/clip.mp4"));

    // Deleting another cell leaves the applied one alone.
    engine->player.calls.clear();
    const QString p0 = cellNamed(page, QStringLiteral("p0"))->data(Role::PathRole).toString();
    page.DeleteWidgetItem(cellNamed(page, QStringLiteral("p0")));
    EXPECT_FALSE(QFile::exists(p0));
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_TRUE(engine->player.calls.isEmpty());
    EXPECT_TRUE(page.chosenCell()->data(Role::AppliedRole).toBool());
    EXPECT_EQ(gridNames(page), (QStringList {QStringLiteral("clip"), QStringLiteral("p1"), QStringLiteral("p2"),
                                   QStringLiteral("p3"), QStringLiteral("p4"), QStringLiteral("p5"),
                                   QStringLiteral("p6"), QStringLiteral("p7")}));
    EXPECT_EQ(page.grid()->rowCount(), 2);

    // Choosing a local picture moves the mark; deleting it un-applies it.
    page.effectDisplay(cellNamed(page, QStringLiteral("p5")));
    EXPECT_EQ(deleted.count(), 1); // the video's removal
    EXPECT_EQ(engine->player.calls.last(), QStringLiteral("stop"));
    page.DeleteWidgetItem(cellNamed(page, QStringLiteral("p5")));
    EXPECT_EQ(deleted.count(), 2);
    EXPECT_EQ(page.chosenCell(), nullptr);
    EXPECT_EQ(gridNames(page), (QStringList {QStringLiteral("clip"), QStringLiteral("p1"), QStringLiteral("p2"),
                                   QStringLiteral("p3"), QStringLiteral("p4"), QStringLiteral("p6"),
                                   QStringLiteral("p7")}));

    // Clicking the applied cell again withdraws it without a new effect.
    page.effectDisplay(cellNamed(page, QStringLiteral("p1")));
    const int adds = added.count();
    page.effectDisplay(cellNamed(page, QStringLiteral("p1")));
    EXPECT_EQ(added.count(), adds);
    EXPECT_EQ(deleted.count(), 3);
    EXPECT_EQ(page.chosenCell(), nullptr);

    // Deleting every local cell leaves the system cell on one row.
    for (const char* name : {"p1", "p2", "p3", "p4", "p6", "p7"})
        page.DeleteWidgetItem(cellNamed(page, QLatin1String(name)));
    EXPECT_EQ(gridNames(page), QStringList {QStringLiteral("clip")});
    EXPECT_EQ(page.grid()->rowCount(), 1);
}

// The user's saved list of own backgrounds, one small picture each.
void saveOwnList(const QStringList& names)
{
    EffectCatalogue mine;
    for (const QString& name : names) {
        writePicture(CameraVirtualBackground::localFolder() + QLatin1Char('/') + name + QStringLiteral(".png"),
            QSize(40, 30), Qt::yellow);
        EffectCatalogueEntry entry;
        entry.name = name;
        entry.path = name + QStringLiteral(".png");
        mine[4].push_back(entry);
    }
    SettingConfig::instance().effectsConfig()->writeMattingEffectXml(mine);
}

QStringList savedOwnNames()
{
    EffectCatalogue saved;
    SettingConfig::instance().effectsConfig()->readMattingEffectXml(saved);
    QStringList names;
    for (const EffectCatalogueEntry& entry : saved[4])
        names << entry.name;
    return names;
}

MatEffectSettings savedChoice()
{
    MatEffectSettings settings;
    SettingConfig::instance().effectsConfig()->readUsedBackgroundXml(settings);
    return settings;
}

// Where a user clicks a cell's picture, in the page's coordinates.
QPoint cellPoint(const CameraVirtualBackground& page, QTableWidgetItem* cell)
{
    const QRect place = page.grid()->visualItemRect(cell);
    return page.grid()->viewport()->mapTo(&page, place.topLeft() + QPoint(48, 38));
}

// Clicks the cell's picture as a hand would: on whatever widget lies there.
void clickCell(CameraVirtualBackground& page, QTableWidgetItem* cell)
{
    const QPoint at = cellPoint(page, cell);
    QWidget* under = page.childAt(at);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&page, at));
}

// Without the catalogue (the shipped state) the user's own backgrounds are
// in the grid, the loading and no-network status follows them without
// covering one, and a remembered catalogue background waits for the
// catalogue, which puts its cells first and applies it.
TEST_F(FantasyTabTest, OfflineTheOwnBackgroundsAreThereAndTheRememberedOneWaitsForTheCatalogue)
{
    saveOwnList({QStringLiteral("mine"), QStringLiteral("more")});
    CameraVirtualBackground page(nullptr, engine);
    QSignalSpy added(&page, &CameraVirtualBackground::eAddEffectInfo);
    MatEffectSettings settings;
    settings.name = QStringLiteral("s0");
    settings.path = systemMatFolder() + QStringLiteral("/s0.png");
    page.restoreMatSettings(settings);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
    EXPECT_EQ(page.catalogueState(), CameraVirtualBackground::CatalogueState::Loading);
    EXPECT_EQ(gridNames(page), (QStringList {QStringLiteral("mine"), QStringLiteral("more")}));
    EXPECT_EQ(page.chosenCell(), nullptr);
    const auto statusClear = [&] {
        for (const char* name : {"mine", "more"}) {
            QTableWidgetItem* cell = cellNamed(page, QLatin1String(name));
            EXPECT_EQ(page.childAt(cellPoint(page, cell)), page.grid()->viewport()) << name;
        }
        ASSERT_NE(page.statusLabel(), nullptr);
        EXPECT_TRUE(page.statusLabel()->isVisible());
        const QRect status(page.statusLabel()->mapTo(&page, QPoint()), page.statusLabel()->size());
        EXPECT_GE(status.top(), page.grid()->mapTo(&page, QPoint(0, CameraVirtualBackground::kRowHeight)).y());
    };
    statusClear();

    // Saving meanwhile keeps the list and the remembered background.
    page.saveMatSettings();
    EXPECT_EQ(savedOwnNames(), (QStringList {QStringLiteral("mine"), QStringLiteral("more")}));
    EXPECT_EQ(savedChoice().path, settings.path);

    page.effectPackageLoaded(false);
    EXPECT_EQ(page.catalogueState(), CameraVirtualBackground::CatalogueState::Failed);
    ASSERT_NE(page.refreshButton(), nullptr);
    EXPECT_TRUE(page.refreshButton()->isVisible());
    statusClear();
    // Words under the status say why the catalogue's backgrounds are
    // missing, whole, where they can be seen, over no cell and not under
    // the button.
    const auto saysWhy = [&] {
        QLabel* why = page.failureText();
        ASSERT_NE(why, nullptr);
        EXPECT_TRUE(why->isVisible());
        EXPECT_FALSE(why->text().isEmpty());
        EXPECT_LE(why->heightForWidth(why->width()), why->height()) << why->text().toStdString();
        EXPECT_FALSE(why->geometry().intersects(page.refreshButton()->geometry()));
        EXPECT_GE(why->geometry().top(), page.statusLabel()->geometry().top());
        QWidget* view = why->parentWidget()->parentWidget(); // the scroll area's viewport
        const QRect shown(why->mapTo(view, QPoint()), why->size());
        EXPECT_TRUE(view->rect().contains(shown)) << "scrolled out of sight";
    };
    saysWhy();
    saveScreenshot(&page, "fantasy-tab-failed");

    // Refresh is seen and logged; one that fails again says when it tried.
    LogCapture log;
    const QString reason = page.failureText()->text();
    QSignalSpy refresh(&page, &CameraVirtualBackground::eRefreshDownloadEffect);
    QTest::mouseClick(page.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(page.catalogueState(), CameraVirtualBackground::CatalogueState::Loading);
    EXPECT_FALSE(page.failureText()->isVisible()) << "the words go while it tries";
    EXPECT_TRUE(log.contains("Refresh asks the effect server again"));
    page.effectPackageLoaded(false);
    saysWhy();
    EXPECT_TRUE(page.failureText()->text().startsWith(reason + QLatin1Char('\n')));
    EXPECT_TRUE(page.failureText()->text().contains(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"))))
        << page.failureText()->text().toStdString();
    saveScreenshot(&page, "fantasy-tab-failed-again");
    QTest::mouseClick(page.refreshButton(), Qt::LeftButton);

    writeCatalogue(1);
    page.effectPackageLoaded(true);
    EXPECT_EQ(page.catalogueState(), CameraVirtualBackground::CatalogueState::Loaded);
    EXPECT_EQ(page.refreshButton(), nullptr);
    EXPECT_EQ(page.statusLabel(), nullptr);
    EXPECT_EQ(page.failureText(), nullptr);
    EXPECT_EQ(gridNames(page),
        (QStringList {QStringLiteral("s0"), QStringLiteral("clip"), QStringLiteral("mine"), QStringLiteral("more")}));
    ASSERT_EQ(page.chosenCell(), cellNamed(page, QStringLiteral("s0")));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).value<EffectMan>().path, settings.path);
    // A second package replaces the catalogue's cells; the mark follows.
    page.effectPackageLoaded(true);
    EXPECT_EQ(gridNames(page).size(), 4);
    EXPECT_EQ(page.chosenCell(), cellNamed(page, QStringLiteral("s0")));
    EXPECT_TRUE(page.chosenCell()->data(Role::AppliedRole).toBool());
    saveScreenshot(&page, "fantasy-tab");
}

// The grid is painted as the other picture grids are: the applied
// background carries the mark at its top right, the pointer over one of
// the user's own backgrounds shows its delete box at the top left, which a
// catalogue background never has.
TEST_F(FantasyTabTest, TheGridMarksTheAppliedBackgroundAndOffersDeleteOnOwnOnes)
{
    writeCatalogue(1);
    CameraVirtualBackground page(nullptr, engine);
    page.restoreMatSettings({});
    page.addFiles({pickedPicture(QStringLiteral("mine.png"))});
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
    auto* painter = qobject_cast<VsChildDelegate*>(page.grid()->itemDelegate());
    ASSERT_NE(painter, nullptr);
    QTableWidgetItem* mine = cellNamed(page, QStringLiteral("mine"));
    QTableWidgetItem* system = cellNamed(page, QStringLiteral("s0"));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(system, nullptr);

    // Pixels unlike the page's ground in a corner square just outside a
    // cell's picture (top left or top right), with the pointer over `hover`.
    const auto inkAtCorner = [&](QTableWidgetItem* cell, bool right, QTableWidgetItem* hover) {
        QWidget* view = page.grid()->viewport();
        // Through the window, so that the move and its hover arrive now.
        QTest::mouseMove(page.windowHandle(), view->mapTo(&page, page.grid()->visualItemRect(hover).center()));
        // The page as the user sees it, its ground behind the grid.
        const QImage shot = page.grab().toImage();
        const QRect picture = painter->thumbnailRect(page.grid()->visualItemRect(cell))
                                  .translated(view->mapTo(&page, QPoint(0, 0)));
        const QRect corner = right ? QRect(picture.right() + 1, picture.top() - 8, 7, 7)
                                   : QRect(picture.left() - 8, picture.top() - 8, 7, 7);
        const QRgb ground = shot.pixel(picture.left() - 8, picture.bottom());
        int ink = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x) {
                const QRgb p = shot.pixel(x, y);
                ink += std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground))
                        + std::abs(qBlue(p) - qBlue(ground))
                    > 60;
            }
        return ink;
    };

    EXPECT_EQ(inkAtCorner(mine, true, system), 0) << "nothing applied yet";
    clickCell(page, mine);
    ASSERT_EQ(page.chosenCell(), mine);
    EXPECT_GT(inkAtCorner(mine, true, system), 4) << "the applied mark";
    EXPECT_EQ(inkAtCorner(system, true, mine), 0);
    EXPECT_GT(inkAtCorner(mine, false, mine), 4) << "the delete box of an own background";
    EXPECT_EQ(inkAtCorner(system, false, system), 0) << "a catalogue background cannot be deleted";
    saveScreenshot(&page, "fantasy-tab-grid");
}

// What the user does is in the files at once: an added background, the
// chosen one, a switch; a slider drag is written once, at its release. The
// next start has them, catalogue or not.
TEST_F(FantasyTabTest, ChangesAreWrittenAsTheyHappenAndTheNextStartHasThem)
{
    const QString picked = pickedPicture(QStringLiteral("beach.png"));
    {
        CameraVirtualBackground page(nullptr, engine);
        page.restoreMatSettings({});
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 30000));
        page.addFiles({picked});
        EXPECT_EQ(savedOwnNames(), QStringList {QStringLiteral("beach")});
        clickCell(page, cellNamed(page, QStringLiteral("beach")));
        ASSERT_EQ(page.chosenCell(), cellNamed(page, QStringLiteral("beach")));
        EXPECT_EQ(savedChoice().path, CameraVirtualBackground::localFolder() + QStringLiteral("/beach.png"));
        page.findChild<OVCheckBox*>(QStringLiteral("MatCheckBox"))->setChecked(true);
        EXPECT_TRUE(savedChoice().isMat);

        auto* similarity = page.findChild<OVSlider*>(QStringLiteral("SimilaritySlider"));
        similarity->setSliderDown(true);
        for (int value : {200, 300, 400})
            similarity->setValue(value);
        EXPECT_EQ(savedChoice().similarityvalue, 1) << "nothing written while the slider is held";
        similarity->setSliderDown(false);
        EXPECT_EQ(savedChoice().similarityvalue, 400);
        // Gone without a save at the end (a crash, kill -9).
    }
    CameraVirtualBackground next(nullptr, engine);
    QSignalSpy added(&next, &CameraVirtualBackground::eAddEffectInfo);
    next.restoreMatSettings(savedChoice());
    EXPECT_EQ(gridNames(next), QStringList {QStringLiteral("beach")});
    EXPECT_EQ(next.chosenCell(), cellNamed(next, QStringLiteral("beach")));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(next.findChild<OVSlider*>(QStringLiteral("SimilaritySlider"))->value(), 400);
}

// The end of the background video plays it again; an event that arrives
// while one is handled (a nested event loop) is dropped, not waited for.
TEST_F(FantasyTabTest, EndOfMediaReplaysWithoutReentry)
{
    writeCatalogue(0);
    engine->capturing = true;
    CameraVirtualBackground page(nullptr, engine);
    page.restoreMatSettings({});
    page.findChild<OVCheckBox*>(QStringLiteral("MatCheckBox"))->setChecked(true);
    page.effectDisplay(cellNamed(page, QStringLiteral("clip")));
    engine->player.calls.clear();

    int nested = 0;
    engine->player.duringPlay = [&] {
        if (nested++ == 0)
            engine->player.send(BackgroundPlayer::EndOfMedia);
    };
    engine->player.send(BackgroundPlayer::EndOfMedia);
    EXPECT_EQ(engine->player.calls.size(), 1);
    EXPECT_TRUE(engine->player.calls.first().startsWith(QStringLiteral("play ")));

    // Stopped for the main screen, it stays stopped until a cell is chosen.
    engine->player.duringPlay = {};
    engine->calls.clear();
    page.stopBackgroundVideo();
    EXPECT_EQ(engine->calls, QStringList {QStringLiteral("source -1")});
    engine->calls.clear();
    page.resumeBackgroundVideo();
    EXPECT_TRUE(engine->calls.isEmpty());
    page.effectDisplay(cellNamed(page, QStringLiteral("clip")));
    engine->player.stop();
    engine->player.calls.clear();
    page.resumeBackgroundVideo();
    EXPECT_EQ(engine->player.calls.size(), 1);
    EXPECT_EQ(engine->calls.last(), QStringLiteral("source 1"));
}

} // namespace
