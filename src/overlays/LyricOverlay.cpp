/*
 * Draws lyrics straight into the frame, picking the line from the clock passed to each draw. The
 * file is loaded only while the overlay is shown: show loads it when switched on, setFile at once
 * if already on. Fonts are prepared at the first draw that can have them. The row of the current
 * line depends on the line drawn last time, so draws build on each other.
 */
#include "src/overlays/LyricOverlay.h"

#include "src/overlays/OverlayPixels.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

namespace {

// Tops are negative because draw flips the y axis: the upper row, top -50 and height 25, lands on
// image rows 25 to 50, the lower one on rows 0 to 25.
const QRect kTitleRect(0, -150, 320, 40);
const QRect kArtistRect(0, -110, 320, 30);
const QRect kUpperRow(5, -50, 310, 25);
const QRect kLowerRow(5, -25, 310, 25);

} // namespace

void LyricOverlay::prepareFonts()
{
    // Without a GUI application fontsReady_ stays false, so the next draw tries again.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QString wanted = QString::fromUtf8("微软雅黑");
    const QString family = QFontDatabase::families().contains(wanted) ? wanted : QString();
    const QFont base = QGuiApplication::font();
    titleFont_ = base;
    titleFont_.setFamily(family);
    titleFont_.setWeight(QFont::Bold);
    titleFont_.setPointSize(18);
    artistFont_ = base;
    artistFont_.setFamily(family);
    artistFont_.setPointSize(13);
    lineFont_ = QFont();
    lineFont_.setFamily(family);
    lineFont_.setWeight(QFont::Bold);
    lineFont_.setPointSize(13);
    fontsReady_ = true;
}

void LyricOverlay::show(bool show)
{
    if (show == shown_)
        return;
    shown_ = show;
    if (shown_)
        lyric_.Load(file_.toStdWString(), 0);
}

void LyricOverlay::setFile(const QString& path)
{
    file_ = path;
    lyric_.clear();
    if (shown_)
        lyric_.Load(file_.toStdWString(), 0);
}

void LyricOverlay::draw(QImage& frame, std::int64_t clockMs)
{
    if (!shown_ || clockMs == -1 || frame.isNull())
        return;
    if (!fontsReady_)
        prepareFonts();
    if (!fontsReady_)
        return; // text needs the application's fonts
    QImage canvas = OverlayPixels::paintable(frame);
    QPainter painter(&canvas);
    // Upside down about the x axis: logical top -t with height h covers the
    // rows t - h to t above the bottom edge, and text reads upright.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, 0), true);
    painter.setPen(Qt::red);
    if (clockMs < kTitleMs) {
        painter.setFont(titleFont_);
        painter.drawText(kTitleRect, Qt::AlignCenter, QString::fromStdWString(lyric_.title));
        painter.setFont(artistFont_);
        painter.drawText(kArtistRect, Qt::AlignCenter, QString::fromStdWString(lyric_.artist));
    }
    // Clamped before narrowing, so a negative clock becomes 0 instead of wrapping to a huge time.
    const std::uint32_t clock = static_cast<std::uint32_t>(std::clamp<std::int64_t>(clockMs, 0, UINT32_MAX));
    const std::int32_t i = lyric_.lineAt(clock, 0);
    if (lastLineIndex_ == -1)
        upperIsCurrent_ = true;
    else if (i == lastLineIndex_ + 1)
        upperIsCurrent_ = !upperIsCurrent_;
    else if (i != lastLineIndex_)
        upperIsCurrent_ = false;
    lastLineIndex_ = i;

    painter.setFont(lineFont_);
    CLyric::Line line;
    if (lyric_.lineText(i, line)) {
        if (upperIsCurrent_)
            painter.drawText(kUpperRow, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdWString(line.text));
        else
            painter.drawText(kLowerRow, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdWString(line.text));
    }
    if (lyric_.lineText(i + 1, line)) {
        if (upperIsCurrent_)
            painter.drawText(kLowerRow, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdWString(line.text));
        else
            painter.drawText(kUpperRow, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdWString(line.text));
    }
}
