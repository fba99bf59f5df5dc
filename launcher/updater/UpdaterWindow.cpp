/*
 * Paints the updater's window by hand and words its failures. The text setters store a string and
 * ask for a repaint, and paintEvent draws the stored strings over the background; the bar, the
 * animation and the two buttons are child widgets that draw themselves. The failure texts are
 * built without touching a window: the longer message starts from the status line for the same
 * failure. The mouse handlers move the window, since a frameless one has no title bar to drag.
 */
#include "launcher/updater/UpdaterWindow.h"

#include "launcher/updater/ImageEx.h"
#include "launcher/updater/ProgressBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

const char* kButtonStyle = "QPushButton { border: none; background: transparent; color: white; font: 18px; }"
                           "QPushButton:hover { background: rgba(255,255,255,60); }";

} // namespace

UpdaterWindow::UpdaterWindow(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , bar_(new ProgressBar(this))
    , animation_(new ImageEx(this))
    , close_(new QPushButton(QString::fromUtf8("\u2715"), this))
    , minimise_(new QPushButton(QString::fromUtf8("\u2013"), this))
{
    setWindowTitle(tr("Vantiro升级"));
    setFixedSize(600, 400);
    bar_->setGeometry(20, 372, 560, 5);
    // The buttons sit edge to edge: minimise covers x 539 to 566, close starts at 567 and ends one
    // pixel short of the 600 wide window.
    close_->setGeometry(567, 1, 32, 32);
    minimise_->setGeometry(539, 1, 28, 32);
    for (QPushButton* b : {close_, minimise_}) {
        b->setStyleSheet(kButtonStyle);
        b->setCursor(Qt::PointingHandCursor);
    }
    // The button only emits the signal; the window stays open until whoever is connected acts on
    // it.
    connect(close_, &QPushButton::clicked, this, &UpdaterWindow::closeRequested);
    connect(minimise_, &QPushButton::clicked, this, &QWidget::showMinimized);
}

// Each kind returns from its own case and there is no default, so a value without a case falls
// through to the empty string at the end. A new kind needs its line here, or both the status and
// the message built on it lose their reason.
QString UpdaterWindow::failureStatus(const UpdateFailure& failure)
{
    const QString offered = QString::fromStdString(failure.offered);
    const QString installed = QString::fromStdString(failure.installed);
    const QString seconds = QString::number(UpdateFailure::kTimeoutSeconds);
    using Kind = UpdateFailure::Kind;
    switch (failure.kind) {
    case Kind::ServerSilent:
        return tr("The update server did not answer within %1 seconds.").arg(seconds);
    case Kind::NoServer:
        return tr("The update server cannot be reached.");
    case Kind::UpToDate:
        return tr("Version %1 is installed: it is up to date.").arg(installed);
    case Kind::Older:
        // The two-argument arg() fills both places in one pass, so a percent sign inside the
        // offered version is not taken for a placeholder.
        return tr("Refused: version %1 is older than %2.").arg(offered, installed);
    case Kind::NotSigned:
        return tr("Refused: the update is not signed by Vantiro.");
    case Kind::NameDiffers:
        return tr("Refused: the server offers another package than Vantiro signed.");
    case Kind::VersionDiffers:
        return tr("Refused: the server offers another version than Vantiro signed.");
    case Kind::SizeDiffers:
        return tr("Refused: the offered size differs from the size Vantiro signed.");
    case Kind::Damaged:
        return tr("Refused: the downloaded package is damaged.");
    case Kind::MirrorSilent:
        return tr("The download stopped: nothing came for %1 seconds.").arg(seconds);
    case Kind::NoMirror:
        return tr("The update package could not be downloaded.");
    case Kind::NotInstalled:
        return tr("The update could not be installed.");
    case Kind::NoPackage:
        return tr("The update server offers no update.");
    }
    return {};
}

// Builds on the status line. A product that cannot start takes a separate path and returns early;
// otherwise a closing sentence tells what happens to the installed version. `installedStarts` is
// the caller's word that it will be started, nothing here checks it.
QString UpdaterWindow::failureMessage(const UpdateFailure& failure, bool installedStarts)
{
    QString text = failureStatus(failure);
    using Kind = UpdateFailure::Kind;
    if (failure.cannotStart) {
        // What the user wanted was the program: that it cannot start, and
        // why, comes first; the update's failure is why it stays so.
        const QString missing = QString::fromStdString(failure.missing);
        // The empty path is tested first because both other sentences quote it.
        const QString why = failure.missing.empty()
            ? tr("Vantiro cannot start: its installed files cannot be loaded.")
            : failure.namesNoVersion
            ? tr("Vantiro cannot start: %1 names no version, and no version is installed beside it.").arg(missing)
            : tr("Vantiro cannot start: %1 is missing or cannot be read.").arg(missing);
        // The status line becomes the second half of the sentence, as in "It could not be
        // repaired. The update server cannot be reached."
        text = why + QLatin1Char('\n') + tr("It could not be repaired. %1").arg(text);
        return text + QLatin1Char('\n') + tr("Please try again later, or install Vantiro again.");
    }
    // Only the two download failures get this headline in front of their reason.
    if (failure.kind == Kind::MirrorSilent || failure.kind == Kind::NoMirror)
        text = tr("下载更新包失败!") + QLatin1Char('\n') + text;
    // An installed version that starts but has no known number takes the second branch. An
    // up-to-date run that starts nothing gets neither sentence, as its status already says enough.
    if (installedStarts && !failure.installed.empty())
        text += QLatin1Char('\n') + tr("Vantiro %1 starts as before.").arg(QString::fromStdString(failure.installed));
    else if (failure.kind != Kind::UpToDate)
        text += QLatin1Char('\n') + tr("Nothing was changed; please try again later.");
    return text;
}

void UpdaterWindow::setVersionLine(const QString& text)
{
    versionLine_ = text;
    update();
}

void UpdaterWindow::setNotes(const QString& text)
{
    notes_ = text;
    update();
}

void UpdaterWindow::setStatus(const QString& text)
{
    status_ = text;
    // Repaints just the strip around the status line, which changes more often than the rest. It
    // must cover the rectangle paintEvent draws the status in, or remains of the old text would
    // stay on screen.
    update(QRect(20, 355, 560, 20));
}

void UpdaterWindow::setDownloaded(quint64 bytes, quint64 packageSize)
{
    // Without an announced size there is no percentage, and the division below would be by zero;
    // the bar keeps its position.
    if (packageSize == 0)
        return;
    // More bytes than announced still count as 100 percent. The division drops fractions, so
    // 2,999,999 of 4,000,000 bytes give 74 and 100 appears only once everything has arrived.
    const quint64 bounded = std::min(bytes, packageSize);
    bar_->setPosition(static_cast<int>(bounded * 100 / packageSize));
}

void UpdaterWindow::startInstallAnimation()
{
    bar_->hide();
    // The same left and top as the bar's geometry, so the animation appears in its place.
    animation_->start(20, 372);
}

// The bar stays hidden: after a failed installation neither of the two is shown.
void UpdaterWindow::endInstallAnimation()
{
    animation_->stop();
    animation_->hide();
}

void UpdaterWindow::paintEvent(QPaintEvent*)
{
    // The background goes first because everything after it is drawn on top. The banner's 190 rows
    // and the body's 210 make up the fixed height of 400, so a change of the window's size must be
    // repeated here.
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Background: a blue banner over a light body.
    QLinearGradient banner(0, 0, 0, 190);
    banner.setColorAt(0, QColor(22, 120, 220));
    banner.setColorAt(1, QColor(22, 154, 243));
    p.fillRect(0, 0, 600, 190, banner);
    p.fillRect(0, 190, 600, 210, QColor(246, 249, 252));
    QFont title = font();
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 60, 600, 50), Qt::AlignCenter, QStringLiteral("Vantiro"));

    QFont version = font();
    version.setPixelSize(14);
    version.setBold(true);
    p.setFont(version);
    p.setPen(QColor(22, 154, 243));
    p.drawText(QRect(120, 203, 360, 18), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, versionLine_);

    QFont body = font();
    body.setPixelSize(12);
    p.setFont(body);
    p.setPen(QColor(96, 96, 96));
    // No word wrap is asked for: lines break only at the notes' own newlines, and what exceeds the
    // rectangle is cut, so long notes cannot run into the status line.
    p.drawText(QRect(30, 226, 540, 120), Qt::AlignLeft | Qt::AlignTop, notes_);
    p.setPen(Qt::black);
    p.drawText(QRect(20, 355, 560, 18), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, status_);
}

// Keeps the pointer's distance from the window's corner. With the window at (400, 250), a press at
// (500, 300) stores (100, 50); moving to (520, 310) then puts the corner at (420, 260). Global
// positions are needed because local ones shift along with the window.
void UpdaterWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void UpdaterWindow::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports no single button, so the set of held buttons is tested.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragFrom_);
}
