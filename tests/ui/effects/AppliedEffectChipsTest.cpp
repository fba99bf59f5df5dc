/*
 * Drives the panel of applied-effect chips without the page around it. The fixture builds
 * catalogue grids, hands the chips a matching catalogue and hooks, and records the signals they
 * emit. A test clicks cells or chip buttons, then compares the recorded signals, the chip list and
 * the applied marks on the cells. The log grows through a whole test, so tests clear it before the
 * action they want to look at. Cells, chips and catalogue entries are tied together by effect
 * type, path and name.
 */
#include "ui/effects/AppliedEffectChips.h"
#include "ui/effects/EffectManagement.h"
#include "ui/effects/LocalEffectCells.h"
#include "ui/effects/store/effects_config.h"

#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectWidgetsSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>

#include <map>
#include <memory>

#include <gtest/gtest.h>

// GoogleTest finds this through the argument's type, so it stands outside the unnamed namespace.
// It prints a selection of fields: entries that differ in showtype or transparentColor alone look
// the same in a failure message.
void PrintTo(const UsedFilterEntry& e, std::ostream* os)
{
    *os << "{" << e.EffectType << " " << e.name.toStdString() << " " << e.path.toStdString() << " id " << e.EffectId
        << " on " << e.EffectChecked << " " << e.width << "x" << e.height << " hue " << e.HueValue << "}";
}

namespace {

using Role = AppliedEffectChips::Role;

// Five catalogue grids with a few cells each, a system catalogue that knows
// them, and a log of what leaves through the three signals.
class AppliedEffectChipsTest : public ::testing::Test {
public:
    // The order matters: the application must exist before the first widget, the grids before
    // cell() fills them, and the cells before the catalogue that is read back from them.
    void SetUp() override
    {
        ensureWidgetApp();
        area = std::make_unique<QWidget>();
        area->resize(458, 120);
        for (int type : {1, 5, 6, 7, 8}) {
            // Twelve places per grid, enough for the seven pendants and the two that a later test
            // adds.
            grids[type] = std::make_unique<QTableWidget>(3, 4);
        }
        AppliedEffectChips::Hooks hooks;
        // The count check keeps operator[] from adding an empty grid for an unknown type. Types 2
        // and 4, which the restore test uses, get a null pointer here.
        hooks.grid = [this](int type) { return grids.count(type) ? grids[type].get() : nullptr; };
        hooks.english = [this] { return english; };
        // The position in this list is the number handed to checkVisualEffect, so "/v/hor.png" is
        // 1.
        hooks.visualEffectPaths = [] {
            return QStringList {
                QStringLiteral("/v/mirror.png"), QStringLiteral("/v/hor.png"), QStringLiteral("/v/ver.png")};
        };
        hooks.checkVisualEffect = [this](int i) { ticked.push_back(i); };
        hooks.usageEvent = [this](const QString& ids) { usage.push_back(ids); };
        chips = std::make_unique<AppliedEffectChips>(area.get(), hooks);
        QObject::connect(chips.get(), &AppliedEffectChips::eAddEffectInfo, [this](const EffectMan& e) {
            log.push_back("add " + e.path.toStdString());
            added.push_back(e);
        });
        // Filters and scenes are removed by type alone, as one of each is applied at a time. Types
        // 5 and 7 go through the signal below, whose record names the effect by its path.
        QObject::connect(chips.get(), &AppliedEffectChips::eDeleteEffect,
            [this](int type) { log.push_back("del " + std::to_string(type)); });
        QObject::connect(chips.get(), &AppliedEffectChips::eDeleteAdvancedEffect, [this](const EffectMan& e) {
            log.push_back("del " + std::to_string(e.type) + " " + e.path.toStdString());
            removedAdvanced.push_back(e);
        });

        EffectCatalogue catalogue;
        cell(1, "f1", 0, 65);
        cell(1, "f2", 0, 2);
        cell(1, "missing", 0, 3, false);
        // The second letter gives the id: sa is 100, sb 101 and sc 102. The spoof effects below
        // refer to their scenes by these ids, so w1 brings sb and w2 brings sc.
        for (const char* s : {"sa", "sb", "sc"})
            cell(6, s, 0, s[1] - 'a' + 100);
        cell(5, "w1", 101, 11);
        cell(5, "w2", 102, 12);
        for (const char* p : {"p1", "p2", "p3", "p4", "p5", "p6", "p7"})
            cell(7, p, 0, 20 + p[1] - '0');
        cell(8, "l1", 0, 30);
        // The map is walked in key order, so catalogue entries are sorted by key and need not
        // follow the order of the cells.
        for (const auto& [key, c] : cells) {
            EffectCatalogueEntry e;
            e.name = c->data(Role::NameRole).toString();
            e.englishname = QStringLiteral("en ") + e.name;
            e.path = c->data(Role::PathRole).toString();
            e.EffectId = ids[key];
            // Only f1 has this id, so it is the one entry given colour values of its own.
            if (e.EffectId == 65) {
                e.HueValue = 1;
                e.ContrastValue = 2;
                e.SaturationValue = 3;
                e.CyanValue = 4;
                e.MagentaValue = 5;
                e.YellowValue = 6;
            }
            catalogue[c->data(Role::TypeRole).toInt()].push_back(e);
        }
        chips->setCatalogue(catalogue);
    }

    // Puts a cell into the next free place of its grid. Keys must be unique across all grids,
    // because cells and ids are both looked up by key alone.
    QTableWidgetItem* cell(int type, const char* key, int sceneId, int id, bool downloaded = true)
    {
        QTableWidget* grid = grids[type].get();
        // Counts the cells already in this grid, so it has to run before the new one is stored.
        // With five present, n is 5 and the cell goes to row 1, column 1.
        const int n = static_cast<int>(std::count_if(
            cells.begin(), cells.end(), [&](const auto& kv) { return kv.second->tableWidget() == grid; }));
        auto* c = new QTableWidgetItem();
        c->setData(Role::NameRole, QString::fromLatin1(key));
        c->setData(Role::PathRole, QStringLiteral("/e/%1/%1.png").arg(QLatin1String(key)));
        c->setData(Role::ColourRole, QColor(Qt::green));
        c->setData(Role::AppliedRole, false);
        c->setData(Role::TypeRole, type);
        c->setData(Role::SystemRole, true);
        c->setData(Role::SizeRole, QSize(120, 90));
        c->setData(Role::SceneIdRole, sceneId);
        c->setData(Role::DownloadedRole, downloaded);
        // The grid takes ownership here; the map below merely borrows the pointer.
        grid->setItem(n / 4, n % 4, c);
        cells[key] = c;
        ids[key] = id;
        return c;
    }

    // Calls the slot directly, with no mouse event; an unknown key throws from at().
    void click(const std::string& key) { chips->effectDisplay(cells.at(key)); }

    std::vector<std::string> chipPaths() const
    {
        std::vector<std::string> out;
        for (const UsedFilterEntry& e : chips->appliedEntries())
            out.push_back(e.path.toStdString());
        return out;
    }

    // Comes out sorted by key, whatever the order of the clicks, because it walks the map.
    std::vector<std::string> appliedMarks() const
    {
        std::vector<std::string> out;
        for (const auto& [key, c] : cells)
            if (c->data(Role::AppliedRole).toBool())
                out.push_back(key);
        return out;
    }

    // Must give the same path as cell() does: "f1" becomes "/e/f1/f1.png".
    static std::string p(const char* key) { return std::string("/e/") + key + "/" + key + ".png"; }

    std::unique_ptr<QWidget> area;
    std::map<int, std::unique_ptr<QTableWidget>> grids;
    std::map<std::string, QTableWidgetItem*> cells;
    std::map<std::string, int> ids;
    // Declared after the panel and the grids, so it is destroyed before them, while the cells it
    // works on still exist.
    std::unique_ptr<AppliedEffectChips> chips;
    bool english = false;
    // Additions and both kinds of removal share one list, so their order relative to each other
    // can be checked.
    std::vector<std::string> log;
    std::vector<EffectMan> added, removedAdvanced;
    std::vector<int> ticked;
    std::vector<QString> usage;
};

} // namespace

TEST_F(AppliedEffectChipsTest, ClicksSendTheirSignalsInOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> clicks;
        std::vector<std::string> sent;
        std::vector<std::string> chipsAfter;
        std::vector<std::string> marked; // sorted keys
    };
    // Going from w1 to w2 shows the full order: the old scene sb leaves, then w1, then the new
    // scene sc arrives, then w2. A scene is removed and added ahead of the spoof effect it belongs
    // to.
    const Case cases[] = {
        {"a second filter replaces the first", {"f1", "f2"}, {"add " + p("f1"), "del 1", "add " + p("f2")}, {p("f2")},
            {"f2"}},
        {"an applied filter clicked again goes", {"f1", "f1"}, {"add " + p("f1"), "del 1"}, {}, {}},
        {"scenes and lights one at a time", {"sa", "l1", "sb"},
            {"add " + p("sa"), "add " + p("l1"), "del 6", "add " + p("sb")}, {p("l1"), p("sb")}, {"l1", "sb"}},
        {"pendants add up and leave one by one", {"p1", "p2", "p3", "p2"},
            {"add " + p("p1"), "add " + p("p2"), "add " + p("p3"), "del 7 " + p("p2")}, {p("p1"), p("p3")},
            {"p1", "p3"}},
        {"a spoof effect brings its scene, replacing the applied one", {"sa", "w1"},
            {"add " + p("sa"), "del 6", "add " + p("sb"), "add " + p("w1")}, {p("sb"), p("w1")}, {"sb", "w1"}},
        {"removing the spoof effect removes its scene", {"w1", "w1"},
            {"add " + p("sb"), "add " + p("w1"), "del 6", "del 5 " + p("w1")}, {}, {}},
        {"another spoof effect: the old scene goes before the new one comes", {"w1", "w2"},
            {"add " + p("sb"), "add " + p("w1"), "del 6", "del 5 " + p("w1"), "add " + p("sc"), "add " + p("w2")},
            {p("sc"), p("w2")}, {"sc", "w2"}},
        {"a cell not downloaded does nothing", {"missing"}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one panel. Clearing it emits removals for the previous case's chips, so
        // the log is emptied after this call and not before.
        chips->onClearMgrList();
        log.clear();
        for (const std::string& key : c.clicks)
            click(key);
        EXPECT_EQ(log, c.sent);
        EXPECT_EQ(chipPaths(), c.chipsAfter);
        EXPECT_EQ(appliedMarks(), c.marked);
    }
}

TEST_F(AppliedEffectChipsTest, RecordsCarryTheCatalogueValuesAndRemovalsNameTheEffectByPath)
{
    english = true;
    // In English mode a cell's name is looked up among the English names, so the cell has to read
    // "en f1" to find its catalogue values. The cell p1 keeps its plain name and therefore gets id
    // 0 below.
    cells["f1"]->setData(Role::NameRole, QStringLiteral("en f1"));
    click("f1");
    ASSERT_EQ(added.size(), 1u);
    // Refers into the vector, so it must not be read after the next click, which may move the
    // elements.
    const EffectMan& f = added.back();
    EXPECT_EQ(f.EffectId, 65);
    EXPECT_EQ(
        (std::vector<int> {f.HueValue, f.ContrastValue, f.SaturationValue, f.CyanValue, f.MagentaValue, f.YellowValue}),
        (std::vector<int> {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(f.cell, cells["f1"]);
    EXPECT_EQ(f.showtype, 1);

    click("p1");
    EXPECT_EQ(added.back().EffectId, 0); // its English name is not "p1"
    EXPECT_EQ(added.back().HueValue, 0);
    click("p1");
    ASSERT_EQ(removedAdvanced.size(), 1u);
    EXPECT_EQ(removedAdvanced.back().path.toStdString(), p("p1"));
    EXPECT_EQ(removedAdvanced.back().type, 7);
    // A removal carries no cell, so its receiver has to go by path and type.
    EXPECT_EQ(removedAdvanced.back().cell, nullptr);
}

TEST_F(AppliedEffectChipsTest, ChipButtonsRemoveAndSwitchTheirEffect)
{
    // A pendant with a name too long for its chip: the chip shows it cut,
    // the removal still names the whole effect.
    cells["p1"]->setData(Role::NameRole, QStringLiteral("A pendant with a very long name"));
    click("p1");
    click("w1");
    // Two clicks make three chips, since w1 brings its scene sb. The order is p1, sb, w1, so
    // front() is the pendant and back() the spoof effect.
    ASSERT_EQ(chips->chipCount(), 3);
    EffectManagement* pendant = chips->chipWidgets().front();
    auto* box = pendant->findChild<QCheckBox*>(QStringLiteral("chkEffect"));
    ASSERT_TRUE(box);
    log.clear();
    // Unticking takes the effect out of use but keeps its chip and the cell's applied mark;
    // ticking sends the same effect again. The close button further down removes all three.
    box->setChecked(false);
    box->setChecked(true);
    EXPECT_EQ(log, (std::vector<std::string> {"del 7 " + p("p1"), "add " + p("p1")}));
    EXPECT_EQ(added.back().name, "A pendant with a very long name");
    EXPECT_TRUE(cells["p1"]->data(Role::AppliedRole).toBool());

    log.clear();
    auto* close = pendant->findChild<QPushButton*>(QStringLiteral("btnEffect"));
    ASSERT_TRUE(close);
    close->click();
    EXPECT_EQ(log, (std::vector<std::string> {"del 7 " + p("p1")}));
    EXPECT_EQ(removedAdvanced.back().name, "A pendant with a very long name");
    EXPECT_FALSE(cells["p1"]->data(Role::AppliedRole).toBool());

    // The spoof chip's close button takes its scene along.
    log.clear();
    chips->chipWidgets().back()->findChild<QPushButton*>(QStringLiteral("btnEffect"))->click();
    EXPECT_EQ(log, (std::vector<std::string> {"del 6", "del 5 " + p("w1")}));
    EXPECT_EQ(chips->chipCount(), 0);
    EXPECT_EQ(appliedMarks(), std::vector<std::string> {});
}

TEST_F(AppliedEffectChipsTest, ChipsLieThreeToARowAndCleanEmptiesThePanel)
{
    for (const char* key : {"p1", "p2", "p3", "p4", "p5", "p6", "p7"})
        click(key);
    std::vector<QPoint> at;
    for (EffectManagement* chip : chips->chipWidgets())
        at.push_back(chip->pos());
    // Chip i lies at x = 25 + 150 * (i % 3) and y = 40 * (i / 3). The sixth, i = 5, is at (325,
    // 40), and the seventh opens a third row, which makes the height 3 * 40 = 120.
    EXPECT_EQ(at, (std::vector<QPoint> {{25, 0}, {175, 0}, {325, 0}, {25, 40}, {175, 40}, {325, 40}, {25, 80}}));
    EXPECT_EQ(area->height(), 120);
    area->show();
    saveScreenshot(area.get(), "effect-chips");

    chips->onClearMgrList();
    click("f1");
    click("p2");
    log.clear();
    chips->onClearMgrList();
    // Clearing removes the chips in the order they were applied, each through the signal for its
    // type.
    EXPECT_EQ(log, (std::vector<std::string> {"del 1", "del 7 " + p("p2")}));
    EXPECT_EQ(area->height(), 0);
    EXPECT_EQ(appliedMarks(), std::vector<std::string> {});

    // Removing by path leaves the cell's mark to the caller.
    click("sa");
    log.clear();
    chips->removeChipByPath(QString::fromStdString(p("sa")));
    // A path without a chip is ignored: the log below holds the one removal for sa.
    chips->removeChipByPath(QStringLiteral("/not/applied.png"));
    EXPECT_EQ(log, std::vector<std::string> {"del 6"});
    EXPECT_EQ(chips->chipCount(), 0);
    EXPECT_TRUE(cells["sa"]->data(Role::AppliedRole).toBool());
}

TEST_F(AppliedEffectChipsTest, RestoredEffectsSaveAsTheyWereRead)
{
    // Set up before the store is used, so that its files go to a temporary profile.
    TempXdgEnv env;
    QDir().mkpath(QString::fromStdString(env.vantiroConfigDir()) + QStringLiteral("/LocalData"));
    auto entry = [](int type, const char* key, int id) {
        UsedFilterEntry e;
        e.EffectType = type;
        e.name = QString::fromLatin1(key);
        e.realname = e.name;
        e.path = QString::fromStdString(p(key));
        e.EffectId = id;
        e.transparentColor = 0x00ff00;
        return e;
    };
    UsedFilterEntry filter = entry(1, "f1", 65);
    filter.HueValue = 7;
    filter.ContrastValue = -3;
    UsedFilterEntry pendant = entry(7, "p1", 21);
    pendant.name = pendant.realname = QStringLiteral("A pendant with a very long name");
    pendant.width = 120;
    pendant.height = 90;
    UsedFilterEntry off = entry(7, "p2", 22);
    off.EffectChecked = false;
    off.width = 120; // saved with its catalogue cell's size
    off.height = 90;
    // With showtype 0 it gets its chip and its mark but is not sent as an addition.
    UsedFilterEntry quiet = entry(6, "sa", 100);
    quiet.showtype = 0;
    // Type 4 has no grid here, so this entry is restored, applied and saved without a cell.
    UsedFilterEntry mat = entry(4, "bg", 40);
    // The path decides, not the name: "/v/hor.png" ticks box 1 although the entry is called
    // mirror. It becomes no chip.
    UsedFilterEntry mirror = entry(2, "mirror", 0);
    mirror.path = QStringLiteral("/v/hor.png");
    // The same pendant a second time: duplicates are kept, each with a chip and an addition of its
    // own.
    UsedFilterEntry twice = entry(7, "p1", 21);
    twice.name = twice.realname = pendant.name;
    twice.width = 120;
    twice.height = 90;

    UsedEffectSettings saved;
    saved.effects = {filter, pendant, off, mirror, quiet, mat, twice};
    effects_config store;
    store.writeUsedEffectXml(saved);
    UsedEffectSettings read;
    store.readUsedEffectXml(read);
    ASSERT_EQ(read.effects.size(), 7u);

    chips->restoreAppliedEffects(read.effects);
    // Re-applied: checked effects other than showtype 0 and 3.
    EXPECT_EQ(log, (std::vector<std::string> {"add " + p("f1"), "add " + p("p1"), "add " + p("bg"), "add " + p("p1")}));
    EXPECT_EQ(ticked, std::vector<int> {1});
    // One report lists the ids of the six chips, including the unchecked and the quiet one, with
    // 21 twice for the repeated pendant. The flip is left out.
    EXPECT_EQ(usage, std::vector<QString> {QStringLiteral("65,21,22,100,40,21")});
    EXPECT_EQ(chips->chipCount(), 6);
    // The chip shows a shortened name, yet the entries compared below must still carry the full
    // one.
    EXPECT_FALSE(chips->chipWidgets().back()->effectInfo().name.endsWith(QStringLiteral("name")));
    // Marks follow the chips, not the additions: p2 is unchecked and sa is quiet, and both cells
    // are marked. The two p1 chips share one cell.
    EXPECT_EQ(appliedMarks(), (std::vector<std::string> {"f1", "p1", "p2", "sa"}));
    // Both copies of p1 point to the same first matching cell.
    EXPECT_EQ(added[1].cell, cells["p1"]);
    EXPECT_EQ(added[3].cell, cells["p1"]);

    // What the page saves is what it read, the flip aside (the page adds
    // its ticked boxes after the chips).
    std::list<UsedFilterEntry> expected = {filter, pendant, off, quiet, mat, twice};
    EXPECT_EQ(chips->appliedEntries(), expected);
    UsedEffectSettings again;
    again.effects = chips->appliedEntries();
    store.writeUsedEffectXml(again);
    UsedEffectSettings back;
    store.readUsedEffectXml(back);
    EXPECT_EQ(back.effects, expected);
    // With true, the list is cut down to the colour filter.
    EXPECT_EQ(chips->appliedEntries(true), std::list<UsedFilterEntry> {filter});
}

TEST_F(AppliedEffectChipsTest, ASavedConfigurationsFilterIsAppliedAgain)
{
    click("f1");
    log.clear();
    UsedFilterEntry scene;
    scene.EffectType = 6;
    scene.path = QString::fromStdString(p("sa"));
    UsedFilterEntry filter;
    filter.EffectType = 1;
    filter.path = QString::fromStdString(p("f1"));
    // The scene is passed over. The filter is already applied, and a click would switch it off;
    // here it is taken off and applied again.
    chips->applyFilterOf({scene, filter});
    EXPECT_EQ(log, (std::vector<std::string> {"del 1", "add " + p("f1")}));
    EXPECT_EQ(chips->chipCount(), 1);
    filter.path = QString::fromStdString(p("missing"));
    log.clear();
    // The cell was not downloaded, so nothing is sent, not even a removal of the filter in use.
    chips->applyFilterOf({filter});
    EXPECT_TRUE(log.empty());
}

TEST_F(AppliedEffectChipsTest, LocalEffectsListOnlyThePicturesTheUserAdded)
{
    // Makes a cell as cell() does, then turns it into one of the user's own by clearing the system
    // flag and giving it a path in the local effects folder.
    auto own = [&](int type, const char* key) {
        QTableWidgetItem* c = cell(type, key, 0, 0);
        c->setData(Role::SystemRole, false);
        c->setData(Role::PathRole,
            QStringLiteral("/home/u/.local/share/vantiro/config/VideoEffect/EffectLocal/%1.jpg")
                .arg(QLatin1String(key)));
        c->setData(37, 0);
    };
    own(6, "beach");
    own(7, "cap");
    own(7, "bow");
    const EffectCatalogue local = LocalEffectCells::catalogue(grids[6].get(), grids[8].get(), grids[7].get());
    // Type 8 has an entry as well, though the user added nothing there, so at(8) below finds an
    // empty list and does not throw.
    ASSERT_EQ(local.size(), 3u);
    auto names = [&](int type) {
        std::vector<std::string> out;
        for (const EffectCatalogueEntry& e : local.at(type))
            out.push_back(e.name.toStdString() + " " + e.path.toStdString());
        return out;
    };
    EXPECT_EQ(names(6), std::vector<std::string> {"beach beach.jpg"});
    // Paths shrink to the bare file name, and entries keep the order of the cells: cap was placed
    // before bow.
    EXPECT_EQ(names(7), (std::vector<std::string> {"cap cap.jpg", "bow bow.jpg"}));
    EXPECT_TRUE(names(8).empty());
    EXPECT_EQ(local.at(6).front().ShowType, 0);
}
