/*
 * Paints single cells with the two item delegates into an off-screen image and checks the pixels,
 * so no view is involved. render builds a one-cell model from a role table, gives it a
 * plain-coloured icon and calls paint directly; the tests then compare places in the image with
 * frames cut from the resource strips. The grid tests cover VsChildDelegate, the list-row tests
 * fileDelegate. Where a drawing changes with ticks, the test also runs the event loop through
 * QSignalSpy.
 */
#include "tests/ui/panels/PanelWidgetsSupport.h"

#include "ui/panels/VsChildDelegate.h"
#include "ui/panels/fileDelegate.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidgetItem>

#include <map>

namespace {

const QString kDelegate = QStringLiteral(":/Resources/Delegate/");
const QString kSub = QStringLiteral(":/Resources/submainui_image/");
// What the delegate leaves alone stays exactly this grey, and the thumbnail is plain magenta
// wherever nothing is drawn over it.
const QColor kBackground(60, 60, 60);
const QColor kThumb(255, 0, 255);

using Roles = std::map<int, QVariant>;

// Draws one cell of the given size at (10, 10) on the canvas and returns the image. The margin
// leaves room for overlays that hang over the thumbnail's edge, and it shifts every expected
// position by 10. The model lives only for this call, so whatever the delegate carries from one
// render to the next is its own state.
QImage render(QStyledItemDelegate& delegate, const Roles& roles, QStyle::State state, QSize cell, QSize canvas,
    QSize thumb)
{
    QStandardItemModel model(1, 1);
    auto* item = new QStandardItem;
    QPixmap picture(thumb);
    picture.fill(kThumb);
    item->setIcon(QIcon(picture));
    for (const auto& [role, value] : roles)
        item->setData(value, role);
    model.setItem(0, 0, item);
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(10, 10), cell);
    option.state = state;
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    return image;
}

const QStyle::State kNormal = QStyle::State_Enabled;
const QStyle::State kHover = QStyle::State_Enabled | QStyle::State_MouseOver;
const QStyle::State kSelected = QStyle::State_Enabled | QStyle::State_Selected;

struct Overlay {
    QString picture;
    int frame;
    int frames;
    QPoint at; // relative to the thumbnail's top-left
    bool present;
};

} // namespace

class GridCellPainter : public ::testing::Test {
protected:
    void SetUp() override { ensureWidgetApp(); }
};

TEST_F(GridCellPainter, KindAndStateTable)
{
    struct Row {
        const char* what;
        int kind;
        QStyle::State state;
        Roles roles;
        std::vector<Overlay> overlays;
    };
    const int s = QImage(kDelegate + "selected_icon.png").width();
    const int fw = QImage(kDelegate + "video_flag.png").width();
    const int B = 74; // bottom of a 100 x 75 thumbnail
    const Roles named{{33, QStringLiteral("a")}, {51, true}};
    // Starts from the named cell and lets extra add or replace roles: with({{51, false}}) keeps
    // the name in role 33 and turns role 51 from true to false.
    auto with = [&](Roles extra) {
        Roles r = named;
        for (auto& [k, v] : extra)
            r[k] = v;
        return r;
    };
    // Offsets are taken from the thumbnail's corner and may be negative: the catalogue's
    // selected_icon.png and delete_icon.png lie about half outside it. The catalogue offsets
    // assume an 80 x 60 thumbnail, so the 24-pixel download icon starts at ((80 - 24) / 2, (60 -
    // 24) / 2) = (28, 18).
    const std::vector<Row> rows = {
        {"snapshot at rest", SnapshotCell, kNormal, named,
            {{"photo_frame.png", 0, 3, {0, 0}, true}, {"shortcut_add.png", 0, 3, {41, B - 20}, false}}},
        {"snapshot hovered", SnapshotCell, kHover, named,
            {{"photo_frame.png", 1, 3, {0, 0}, true}, {"shortcut_add.png", 0, 3, {41, B - 20}, true}}},
        {"snapshot hovered on the shortcut", SnapshotCell, kHover, with({{44, true}}),
            {{"shortcut_add.png", 1, 3, {41, B - 20}, true}}},
        {"snapshot in the playlist", SnapshotCell, kHover, with({{34, true}}),
            {{"already_add.png", 0, 1, {0, 0}, true}, {"shortcut_add.png", 0, 3, {41, B - 20}, false}}},
        {"snapshot selected", SnapshotCell, kSelected, named, {{"photo_frame.png", 2, 3, {0, 0}, true}}},
        {"recording written", RecordCell, kNormal, named, {{"video_flag.png", 0, 1, {100 - 1 - fw - 6, 6}, true}}},
        {"picture hovered", PictureCell, kHover, named,
            {{"shortcut_del.png", 0, 3, {41, B - 20}, true}, {"photo_frame.png", 1, 3, {0, 0}, true}}},
        {"catalogue not downloaded", CatalogueCell, kNormal, with({{51, false}}),
            {{"new_source.png", 0, 1, {0, 0}, true}}},
        {"catalogue hovered, download", CatalogueCell, kHover, with({{51, false}, {52, true}}),
            {{"download_icon.png", 1, 3, {(80 - 24) / 2, (60 - 24) / 2}, true}}},
        {"catalogue applied and hovered", CatalogueCell, kHover, with({{39, true}}),
            {{"frame.png", 1, 2, {0, 0}, true}, {"selected_icon.png", 0, 1, {80 - 1 - s / 2, -s / 2}, true},
                {"delete_icon.png", 0, 2, {-s / 2, -s / 2}, true}}},
        {"catalogue selected: no delete button", CatalogueCell, kSelected, named,
            {{"frame.png", 1, 2, {0, 0}, true}, {"delete_icon.png", 0, 2, {-s / 2, -s / 2}, false}}},
        {"portrait at rest", PortraitCell, kNormal, named, {{"configFrame.png", 2, 3, {0, 0}, true}}},
    };
    for (const Row& row : rows) {
        VsChildDelegate delegate;
        delegate.cellKind = row.kind;
        delegate.showName = false;
        // The picture is made as large as the rectangle the delegate gives the thumbnail, and that
        // rectangle's corner turns each offset into a canvas position.
        const QRect thumbRect = delegate.thumbnailRect(QRect(10, 10, 105, 85));
        const QImage image = render(delegate, row.roles, row.state, {105, 85}, {140, 120}, thumbRect.size());
        for (const Overlay& o : row.overlays) {
            const QImage overlay = resourceFrame(kDelegate + o.picture, o.frame, o.frames);
            ASSERT_FALSE(overlay.isNull()) << o.picture.toStdString();
            const double match = overlayMatch(image, thumbRect.topLeft() + o.at, overlay);
            // A match above 0.8 counts as drawn and one below 0.2 as not drawn. A value in between
            // fails both kinds of row, so a partly covered overlay is noticed.
            if (o.present)
                EXPECT_GT(match, 0.8) << row.what << ": " << o.picture.toStdString() << " frame " << o.frame;
            else
                EXPECT_LT(match, 0.2) << row.what << ": " << o.picture.toStdString() << " frame " << o.frame;
        }
    }
}

// Each kind's frame strip fits the kind's thumbnail, and the frame of the
// chosen cell is the accent blue where the others are quiet, whatever the
// strip's frame order.
TEST_F(GridCellPainter, FramesFitTheirThumbnailsAndTheChosenOneStandsOut)
{
    struct Strip {
        const char* picture;
        int kind;
        int frames;
        int chosen;
    };
    const Strip strips[] = {
        {"frame.png", CatalogueCell, 2, 1},
        {"photo_frame.png", PictureCell, 3, 2},
        {"configFrame.png", PortraitCell, 3, 0},
    };
    // Reads one pixel, in the middle of the second row from the top, and wants it nearly opaque
    // with blue more than 150 above red. White gives 255 - 255 = 0 and fails, as does any grey.
    const auto accentEdge = [](const QImage& frame) {
        const QRgb edge = frame.pixel(frame.width() / 2, 1);
        return qAlpha(edge) > 200 && qBlue(edge) - qRed(edge) > 150;
    };
    for (const Strip& strip : strips) {
        VsChildDelegate delegate;
        delegate.cellKind = strip.kind;
        const QSize thumbnail = delegate.thumbnailRect(QRect(0, 0, 105, 85)).size();
        for (int i = 0; i < strip.frames; ++i) {
            const QImage frame = resourceFrame(kDelegate + QLatin1String(strip.picture), i, strip.frames);
            ASSERT_FALSE(frame.isNull()) << strip.picture;
            EXPECT_EQ(frame.size(), thumbnail) << strip.picture;
            // Compares both ways: for photo_frame.png frame 2 must have the accent edge, and
            // frames 0 and 1 must not.
            EXPECT_EQ(accentEdge(frame), i == strip.chosen) << strip.picture << " frame " << i;
        }
    }
}

TEST_F(GridCellPainter, UnnamedCellStaysBlankAndSizeHintGrows)
{
    VsChildDelegate delegate;
    // Role 33 is missing, so even the icon and the hover frame must stay undrawn and the whole
    // image must equal the bare background.
    const QImage blank = render(delegate, {{51, true}}, kHover, {105, 85}, {140, 120}, {80, 60});
    QImage expected(blank.size(), blank.format());
    expected.fill(kBackground);
    EXPECT_EQ(blank, expected);

    QStandardItemModel model(1, 1);
    QStyleOptionViewItem option;
    QStyledItemDelegate plain;
    // The stock delegate gives the height for the same option and index, so only the 20 added
    // pixels are tied down, not the font's height.
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).height(),
        plain.sizeHint(option, model.index(0, 0)).height() + 20);
}

TEST_F(GridCellPainter, RecordingSignAlternatesAndLoadingFollowsTheName)
{
    VsChildDelegate delegate;
    delegate.cellKind = RecordCell;
    delegate.showName = false;
    QSignalSpy ticks(&delegate, &VsChildDelegate::updateRecordIcon);
    delegate.setRecording(true);
    const Roles recording{{33, QStringLiteral("r")}, {51, true}, {45, true}};
    const QImage before = render(delegate, recording, kNormal, {105, 85}, {140, 120}, {100, 75});
    const QImage sign1 = resourceFrame(kDelegate + "recording.png", 1, 2);
    // The sign has the same inset as video_flag.png in the table above, moved by the margin: 10 +
    // 100 - 1 - width - 6 across and 10 + 6 = 16 down.
    const QPoint at(10 + 100 - 1 - sign1.width() - 6, 16);
    EXPECT_LT(overlayMatch(before, at, sign1), 0.2); // nothing before the first tick
    // wait runs the event loop and with it the ticks. render alone does not, so the image taken
    // before this line shows the state before any tick.
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_GT(overlayMatch(render(delegate, recording, kNormal, {105, 85}, {140, 120}, {100, 75}), at, sign1), 0.8);
    delegate.setRecording(false);

    // A loading entry outlives its item: it is known by name.
    VsChildDelegate catalogue;
    catalogue.showName = false;
    auto* item = new QTableWidgetItem;
    item->setData(33, QStringLiteral("sticker"));
    QSignalSpy loading(&catalogue, &VsChildDelegate::updateLoading);
    catalogue.startLoading(item);
    // The drawing below uses a new item made by render, so only the name in role 33 can tie it to
    // the loading entry.
    delete item;
    ASSERT_TRUE(loading.wait(2000));
    EXPECT_EQ(loading.first().first().toString(), QStringLiteral("sticker"));
    const QImage drawn = render(catalogue, {{33, QStringLiteral("sticker")}, {51, false}}, kNormal, {105, 85},
        {140, 120}, {80, 60});
    const QImage mask = QImage(kDelegate + "unload_mask.png");
    const QImage plain = render(catalogue, {{33, QStringLiteral("other")}, {51, true}}, kNormal, {105, 85},
        {140, 120}, {80, 60});
    // Samples the point 40 right and 30 down from (18, 18), the middle of an 80 x 60 picture
    // placed there. The loading entry must look different from the other one at that point.
    EXPECT_NE(drawn.pixel(18 + 40, 18 + 30), plain.pixel(18 + 40, 18 + 30));
    EXPECT_FALSE(mask.isNull());
    EXPECT_TRUE(catalogue.isLoading(QStringLiteral("sticker")));
}

class VideoCellPainter : public ::testing::Test {
protected:
    void SetUp() override { ensureWidgetApp(); }
    // Builds the roles of one list row. With an empty name the delegate draws nothing; mark and
    // markHover choose the state of the mark over the thumbnail.
    static Roles row(const QString& name, const QString& mark = QString(), bool markHover = false)
    {
        return {{33, name}, {92, 3}, {93, name + ".mp4"}, {94, QStringLiteral("00:00:05")}, {96, mark},
            {97, markHover}};
    }
    QImage draw(fileDelegate& d, const Roles& roles, QStyle::State state)
    {
        return render(d, roles, state, {440, 88}, {470, 110}, {80, 60});
    }
};

TEST_F(VideoCellPainter, MarkTable)
{
    // The mark starts 79 right and 20 down from the cell's corner. The thumbnail starts at 59 and
    // 10, so the mark lies 20 and 10 inside it.
    const QPoint mark(10 + 79, 10 + 20);
    auto* playing = new QTableWidgetItem;
    playing->setData(33, QStringLiteral("p"));
    struct Case {
        const char* what;
        bool playingRow;
        const char* mark;
        bool markHover;
        QStyle::State state;
        QString strip;
        int frame; // -1: no mark
    } cases[] = {
        {"other row hovered", false, "", false, kHover, "video_state.png", 0},
        {"other row hovered on the mark", false, "", true, kHover, "video_state.png", 1},
        {"playing hovered", true, "video_is_play", false, kHover, "video_state.png", 2},
        {"playing hovered on the mark", true, "video_is_play", true, kHover, "video_state.png", 3},
        {"paused hovered on the mark", true, "video_is_pause", true, kHover, "video_state.png", 1},
        {"paused at rest", true, "video_is_pause", false, kNormal, "playing_effect.png", 1},
        {"other row at rest", false, "", false, kNormal, "video_state.png", -1},
    };
    for (const Case& c : cases) {
        fileDelegate delegate;
        delegate.setPlayingItem(c.playingRow ? playing : nullptr);
        const QImage image = draw(delegate, row(c.playingRow ? "p" : "q", c.mark, c.markHover), c.state);
        const int frames = c.strip == "video_state.png" ? 4 : 6;
        // Each frame of the strip is tried. For video_state.png the other frames must be absent
        // too, and with frame -1 all four must be; for playing_effect.png only the expected frame
        // is checked.
        for (int f = 0; f < frames; ++f) {
            const double match = overlayMatch(image, mark, resourceFrame(kSub + c.strip, f, frames));
            if (f == c.frame) {
                EXPECT_GT(match, 0.8) << c.what << " frame " << f;
            } else if (c.frame < 0 || c.strip == "video_state.png") {
                EXPECT_LT(match, 0.2) << c.what << " frame " << f;
            }
        }
    }
    // The item belongs to no table, so the test deletes it, after the last delegate that was given
    // it is gone.
    delete playing;
}

TEST_F(VideoCellPainter, PlayingAnimationStartsAtTheFirstTickAndSurvivesTheItem)
{
    fileDelegate delegate;
    auto* item = new QTableWidgetItem;
    item->setData(33, QStringLiteral("p"));
    QSignalSpy ticks(&delegate, &fileDelegate::updatePlayIcon);
    delegate.setPlayingItem(item);
    delete item; // the painter keeps the name, not the item
    const QPoint mark(10 + 79, 10 + 20);
    const QImage frame1 = resourceFrame(kSub + "playing_effect.png", 1, 6);
    // No event loop has run since setPlayingItem, so no tick has come and frame 1 must still be
    // missing.
    EXPECT_LT(overlayMatch(draw(delegate, row("p", "video_is_play"), kNormal), mark, frame1), 0.2);
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_GT(overlayMatch(draw(delegate, row("p", "video_is_play"), kNormal), mark, frame1), 0.8);
    EXPECT_TRUE(delegate.isAnimating());
    delegate.setPlayingItem(nullptr);
    EXPECT_FALSE(delegate.isAnimating());
}

TEST_F(VideoCellPainter, RowPartsOrdinalsAndNames)
{
    fileDelegate delegate;
    // An empty name draws nothing at all.
    const QImage blank = draw(delegate, row(QString()), kHover);
    QImage expected(blank.size(), blank.format());
    expected.fill(kBackground);
    EXPECT_EQ(blank, expected);

    const QImage plain = draw(delegate, row("x"), kNormal);
    // Column 10 + 59 + 40 = 109 and row 10 + 10 + 30 = 50 are the middle of the 80 x 60 thumbnail;
    // its plain colour shows that no mark covers that point at rest.
    EXPECT_EQ(QColor(plain.pixel(10 + 59 + 40, 10 + 10 + 30)), kThumb);
    const QImage line = resourceFrame(kSub + "video_line.png", 0, 1);
    EXPECT_GT(overlayMatch(plain, QPoint(10, 10 + 87 - 1), line), 0.8);
    const QImage selected = draw(delegate, row("x"), kSelected);
    // The point (440, 15) lies near the right end of the row, far from the thumbnail. The row must
    // change there when it is selected, and look different again when it is hovered.
    EXPECT_NE(selected.pixel(10 + 430, 10 + 5), plain.pixel(10 + 430, 10 + 5));
    const QImage hovered = draw(delegate, row("x"), kHover);
    EXPECT_NE(hovered.pixel(10 + 430, 10 + 5), selected.pixel(10 + 430, 10 + 5));

    struct Ordinal {
        int n;
        const char* text;
    } ordinals[] = {{1, "01"}, {9, "09"}, {10, "10"}, {123, "123"}};
    for (const Ordinal& o : ordinals)
        EXPECT_EQ(fileDelegate::ordinalText(o.n), QString::fromLatin1(o.text));

    const QFontMetrics metrics(QFont(QStringLiteral("Sans"), 9));
    const QString longName = QString(60, QLatin1Char('n')) + QStringLiteral(".mkv");
    const QString elided = fileDelegate::elideKeepingExtension(longName, metrics, metrics, 230);
    EXPECT_TRUE(elided.endsWith(QStringLiteral("….mkv"))) << elided.toStdString();
    EXPECT_EQ(fileDelegate::elideKeepingExtension(QStringLiteral("a.b.mp4"), metrics, metrics, 230), "a.b.mp4");
    // The name has no extension, so none may appear after the cut. The ellipsis is one character,
    // not three dots, so it does not count as a dot here.
    EXPECT_FALSE(fileDelegate::elideKeepingExtension(QString(80, QLatin1Char('z')), metrics, metrics, 230)
                     .contains(QLatin1Char('.')));
}
