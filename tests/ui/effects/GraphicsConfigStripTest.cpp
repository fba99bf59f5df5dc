#include "ui/effects/GraphicsConfigStrip.h"
#include "ui/effects/store/effects_config.h"

#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectWidgetsSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The strip's widgets as the effect page lays them out, a main screen that
// saves a 1280 x 720 snapshot when asked, and the page's state as a
// configuration whose contrast is the number of configurations saved.
class GraphicsConfigStripTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ensureWidgetApp();
        QDir().mkpath(QString::fromStdString(env.vantiroConfigDir()) + QStringLiteral("/LocalData"));
        snapshots = QString::fromStdString(env.root()) + QStringLiteral("/EffectPicture");
        QDir().mkpath(snapshots);
        build();
    }

    void build()
    {
        page = std::make_unique<QWidget>();
        page->resize(460, 200);
        auto* area = new QWidget(page.get());
        area->setGeometry(30, 10, 400, 115);
        grid = new QTableWidget(1, 5, area);
        grid->setGeometry(0, 0, 400, 115);
        left = new QPushButton(page.get());
        right = new QPushButton(page.get());
        label = new QLabel(page.get());

        GraphicsConfigStrip::Hooks hooks;
        hooks.write = [](const std::list<UsedEffectSettings>& configs) {
            effects_config().writeUsedGraphicsConfigXml(configs);
        };
        hooks.capture = [this](const QString& path) {
            UsedEffectSettings c;
            c.camera.EffectPath = path;
            c.colour.HueValue = 5;
            c.colour.ContrastValue = ++saved;
            return c;
        };
        hooks.apply = [this](const UsedEffectSettings& c) { applied.push_back(c.colour.ContrastValue); };
        hooks.requestSnapshot = [this](int n) {
            const QString path = QDir(snapshots).filePath(QStringLiteral("effect pictrue%1.jpg").arg(n + 1));
            QImage shot(1280, 720, QImage::Format_RGB32);
            shot.fill(QColor::fromHsv((n * 40) % 360, 200, 200));
            shot.save(path);
            strip->addEffectPicture(path);
        };
        hooks.rename = [this](const QString& path) { renameAsked.push_back(path); };
        hooks.preview = [this](const QString& path) { previewed.push_back(path); };
        strip = std::make_unique<GraphicsConfigStrip>(
            GraphicsConfigStrip::Widgets {page.get(), grid, left, right, label}, hooks, snapshots);
    }

    void restart()
    {
        strip.reset();
        page.reset();
        build();
        std::list<UsedEffectSettings> configs;
        effects_config().readUsedGraphicsConfigXml(configs);
        strip->loadGraphicsConfigs(configs);
    }

    std::vector<QString> cellPaths() const
    {
        std::vector<QString> out;
        for (int c = 0; c < grid->columnCount() && grid->item(0, c); ++c)
            out.push_back(grid->item(0, c)->data(GraphicsConfigStrip::PathRole).toString());
        return out;
    }

    std::vector<QString> configPaths() const
    {
        std::vector<QString> out;
        for (const auto& c : strip->configs().configs())
            out.push_back(c.camera.EffectPath);
        return out;
    }

    // Chooses a menu entry once the context menu runs.
    void chooseFromMenu(QTableWidgetItem* cell, int entry)
    {
        QTimer::singleShot(0, [entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            menu->actions().at(entry)->trigger();
            menu->close();
        });
        strip->showRClickedMenu(cell);
    }

    void waitForSlide()
    {
        if (strip->slide() && strip->slide()->state() == QAbstractAnimation::Running) {
            QSignalSpy done(strip->slide(), &QAbstractAnimation::finished);
            ASSERT_TRUE(done.wait(5000));
        }
    }

    TempXdgEnv env;
    QString snapshots;
    std::unique_ptr<QWidget> page;
    QTableWidget* grid = nullptr;
    QPushButton* left = nullptr;
    QPushButton* right = nullptr;
    QLabel* label = nullptr;
    std::unique_ptr<GraphicsConfigStrip> strip;
    int saved = 0;
    std::vector<int> applied;
    std::vector<QString> renameAsked, previewed;
};

QString pictureName(int n)
{
    return QStringLiteral("effect pictrue%1.jpg").arg(n);
}

} // namespace

TEST_F(GraphicsConfigStripTest, SaveApplyDeleteAndRenameSurviveARestart)
{
    for (int i = 0; i < 3; ++i)
        strip->onSaveGraphicsConfig();
    ASSERT_EQ(cellPaths().size(), 3u);
    EXPECT_EQ(strip->appliedCell(), grid->item(0, 2));
    EXPECT_TRUE(label->text().isEmpty());

    // Deleting the first picture, then saving: the new snapshot takes a
    // name no configuration uses, and every configuration keeps its picture.
    const QString first = cellPaths().front();
    strip->DeleteVisualDisplay(grid->item(0, 0));
    EXPECT_FALSE(QFileInfo::exists(first));
    const QString third = QDir(snapshots).filePath(pictureName(3));
    const QByteArray thirdBefore = [&] {
        QFile f(third);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    strip->onSaveGraphicsConfig();
    EXPECT_EQ(cellPaths(),
        (std::vector<QString> {
            QDir(snapshots).filePath(pictureName(2)), third, QDir(snapshots).filePath(pictureName(4))}));
    QFile thirdAfter(third);
    ASSERT_TRUE(thirdAfter.open(QIODevice::ReadOnly));
    EXPECT_EQ(thirdAfter.readAll(), thirdBefore);
    EXPECT_EQ(configPaths(), cellPaths());

    // Rename through the menu; the dialog has renamed the file.
    const QString renamed = QDir(snapshots).filePath(QStringLiteral("holiday.jpg"));
    chooseFromMenu(grid->item(0, 1), 1);
    EXPECT_EQ(renameAsked, std::vector<QString> {third});
    ASSERT_TRUE(QFile::rename(third, renamed));
    strip->onRenameSlot(renamed);
    EXPECT_EQ(grid->item(0, 1)->data(GraphicsConfigStrip::NameRole).toString(), "holiday");

    restart();
    EXPECT_EQ(cellPaths(),
        (std::vector<QString> {
            QDir(snapshots).filePath(pictureName(2)), renamed, QDir(snapshots).filePath(pictureName(4))}));
    EXPECT_EQ(label->text(), "Page1/Count1");
    // Applying restores each configuration's own values, contrast included;
    // clicking the applied picture only deselects it.
    strip->onVisualDisplay(grid->item(0, 1));
    strip->onVisualDisplay(grid->item(0, 2));
    strip->onVisualDisplay(grid->item(0, 2));
    EXPECT_EQ(applied, (std::vector<int> {3, 4}));
    EXPECT_EQ(strip->appliedCell(), nullptr);
    EXPECT_FALSE(grid->item(0, 1)->data(GraphicsConfigStrip::AppliedRole).toBool());

    // Preview hands the picture to the desktop, no command line involved.
    chooseFromMenu(grid->item(0, 0), 0);
    EXPECT_EQ(previewed, std::vector<QString> {QDir::toNativeSeparators(QDir(snapshots).filePath(pictureName(2)))});
}

TEST_F(GraphicsConfigStripTest, PagesFollowAddingDeletingAndTheArrows)
{
    // Eleven saved configurations, one of them without its picture.
    std::list<UsedEffectSettings> configs;
    for (int n = 1; n <= 12; ++n) {
        UsedEffectSettings c;
        c.camera.EffectPath = QDir(snapshots).filePath(pictureName(n));
        if (n != 7)
            QImage(64, 48, QImage::Format_RGB32).save(c.camera.EffectPath);
        configs.push_back(c);
    }
    strip->loadGraphicsConfigs(configs);
    EXPECT_EQ(cellPaths().size(), 11u);
    EXPECT_EQ(configPaths().size(), 12u);
    EXPECT_EQ(grid->width(), 880);
    EXPECT_EQ(label->text(), "Page1/Count3");

    left->click();
    EXPECT_EQ(label->text(), "Page1/Count3");
    right->click();
    right->click(); // stops the first slide and starts from where it stood
    waitForSlide();
    EXPECT_EQ(grid->pos(), QPoint(-800, 0));
    EXPECT_EQ(label->text(), "Page3/Count3");
    right->click();
    EXPECT_EQ(label->text(), "Page3/Count3");

    // Deleting the only cell of the last page goes back one page.
    strip->DeleteVisualDisplay(grid->item(0, 10));
    waitForSlide();
    EXPECT_EQ(label->text(), "Page2/Count2");
    EXPECT_EQ(grid->pos(), QPoint(-400, 0));
    EXPECT_EQ(grid->width(), 800);

    // A deletion on another page keeps the page shown.
    strip->DeleteVisualDisplay(grid->item(0, 0));
    EXPECT_EQ(label->text(), "Page2/Count2");
    EXPECT_EQ(cellPaths().size(), 9u);

    // Adding while page 1 of 2 is shown slides to page 2.
    left->click();
    waitForSlide();
    EXPECT_EQ(grid->pos(), QPoint(0, 0));
    strip->onSaveGraphicsConfig();
    waitForSlide();
    EXPECT_EQ(label->text(), "Page2/Count2");
    EXPECT_EQ(grid->pos(), QPoint(-400, 0));
    // Names still held by a configuration (the missing picture's too) are
    // passed over.
    EXPECT_EQ(QFileInfo(cellPaths().back()).fileName(), pictureName(12));
}
