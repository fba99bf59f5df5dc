/*
 * Builds a small panel with an audio track box and a tone slider, and passes choices on through
 * the hooks of SetupHost, each tested before it is called. refreshTracks() refills the box from
 * the host and restores the remembered position; a user's choice then runs through
 * onTrackComboxChange(), which turns the item text into a track number. The pop-up button reported
 * by the host gates both track and tone changes: while it is null, neither reaches the host. Focus
 * changes anywhere in the application decide when the host is told to update the button and the
 * bottom bar.
 */
#include "ui/setup/CameraMusicTrack.h"

#include "app/shell/OvelaCameraApp.h"
#include "ui/setup/SetupHost.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVSlider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QLabel>

namespace {

// The middle of the slider's range 0 to 12; subtracted from the slider value it gives the signed
// tone: 0 becomes -6, 6 becomes 0, 12 becomes 6.
constexpr int kUnchangedTone = 6;
constexpr int kTrackUsageEvent = 11;

// Does nothing when the application object is of another class, since the cast then yields null.
void sendUsage()
{
    if (auto* app = qobject_cast<OvelaCameraApp*>(QCoreApplication::instance()))
        app->sendUsageEvent(kTrackUsageEvent, QString());
}

// Null both when the hook is unset and when the host has no such button; callers treat the two
// alike.
QWidget* lastPopupButton()
{
    const auto& last = SetupHost::instance().lastPopupButton;
    return last ? last() : nullptr;
}

} // namespace

CameraMusicTrack::CameraMusicTrack(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CameraMusicTrack"));
    setWindowTitle(tr("CameraMusicTrack"));
    resize(200, 80);
    setAutoFillBackground(true);
    const QString labelStyle = QStringLiteral("color: rgb(102,102,102);");

    labtrack = new QLabel(tr("音轨"), this);
    labtrack->setObjectName(QStringLiteral("labtrack"));
    labtrack->setGeometry(20, 32, 31, 16);
    labtrack->setStyleSheet(labelStyle);
    labtrack->setAlignment(Qt::AlignCenter);
    TrackComboBox = new OVComboBox(this);
    TrackComboBox->setObjectName(QStringLiteral("TrackComboBox"));
    TrackComboBox->setGeometry(54, 27, 126, 26);
    TrackComboBox->setFocusPolicy(Qt::ClickFocus);
    TrackComboBox->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    labtone = new QLabel(tr("音调"), this);
    labtone->setObjectName(QStringLiteral("labtone"));
    labtone->setGeometry(20, 25, 31, 16);
    labtone->setStyleSheet(labelStyle);
    labtone->setAlignment(Qt::AlignCenter);
    // This row overlaps the track row (slider y 23 to 43, box y 27 to 53), so only one of the two
    // can be shown at a time.
    ToneSlider = new OVSlider(Qt::Horizontal, this);
    ToneSlider->setObjectName(QStringLiteral("ToneSlider"));
    ToneSlider->setGeometry(57, 23, 110, 20);
    ToneSlider->setRange(0, 12);
    label = new QLabel(QStringLiteral("6b      0      6#"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(57, 10, 111, 16);
    label->setStyleSheet(labelStyle);
    label->setAlignment(Qt::AlignCenter);

    connect(qApp, &QApplication::focusChanged, this, &CameraMusicTrack::focusChanged);
    QPalette background = palette();
    background.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/Resources/mainui_image/voice_adjust_bg.png"))));
    setPalette(background);
    ToneSlider->setMarkPercent(0);
    ToneSlider->setSliderPicture(QStringLiteral(":/Resources/mainui_image/slider_voice_float.png"), 3);
    // Set before the connect below, so the starting value neither sends a tone nor counts as
    // usage.
    ToneSlider->setValue(kUnchangedTone);
    connect(ToneSlider, &QSlider::valueChanged, this, &CameraMusicTrack::ToneValueChange);
    label->hide();
    labtone->hide();
    ToneSlider->hide();
}

CameraMusicTrack::~CameraMusicTrack() = default;

void CameraMusicTrack::refreshTracks()
{
    // Clearing the box moves its index to -1 and the first item added moves it to 0. With the slot
    // still connected, both would overwrite m_position and could switch the track.
    disconnect(TrackComboBox, &QComboBox::currentIndexChanged, this, &CameraMusicTrack::onTrackComboxChange);
    TrackComboBox->clear();
    TrackComboBox->setCurrentIndex(-1);
    const auto& tracks = SetupHost::instance().audioTracks;
    m_tracks = tracks ? tracks() : QStringList();
    for (const QString& name : m_tracks)
        TrackComboBox->addItem(QIcon(), name);
    // A remembered position past the end selects nothing but is kept: with position 2, three
    // tracks select the third, two tracks leave the box blank.
    TrackComboBox->setCurrentIndex(m_position < TrackComboBox->count() ? m_position : -1);
    connect(TrackComboBox, &QComboBox::currentIndexChanged, this, &CameraMusicTrack::onTrackComboxChange);
}

// "x id:5" gives 5. Text without a readable decimal number gives 0, so a caller can't tell that
// from a real id 0.
int CameraMusicTrack::trackIdOf(const QString& text)
{
    const int at = text.lastIndexOf(QStringLiteral("id:"));
    // Without the mark the number is looked for from the third character on.
    const QString number = at >= 0 ? text.mid(at + 3) : text.mid(2);
    bool ok = false;
    const int id = number.toInt(&ok, 10);
    return ok ? id : 0;
}

void CameraMusicTrack::onTrackComboxChange(int index)
{
    if (index != 0)
        sendUsage();
    // Without a pop-up button the choice is only remembered for the next refreshTracks().
    if (!lastPopupButton()) {
        m_position = index;
        return;
    }
    if (const auto& set = SetupHost::instance().setAudioTrack)
        set(trackIdOf(TrackComboBox->currentText()));
    m_position = index;
}

void CameraMusicTrack::ToneValueChange(int value)
{
    if (lastPopupButton()) {
        if (const auto& tone = SetupHost::instance().setAudioTone)
            tone(value - kUnchangedTone);
    }
    if (value != kUnchangedTone)
        sendUsage();
}

bool CameraMusicTrack::cursorInside() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

bool CameraMusicTrack::isTrackListFocused() const
{
    return TrackComboBox->view() && TrackComboBox->view()->hasFocus();
}

// Receives every focus change of the application, hence the early return while hidden. With the
// mouse outside, focus on the open track list, on the panel's own focus widget or on the pop-up
// button still leaves the panel alone.
void CameraMusicTrack::focusChanged(QWidget*, QWidget* now)
{
    if (!isVisible())
        return;
    if (cursorInside()) {
        cursorOutside = false;
        return;
    }
    cursorOutside = true;
    if (now == TrackComboBox->view() || now == focusWidget() || now == lastPopupButton())
        return;
    const SetupHost& host = SetupHost::instance();
    if (host.setMusicTrackCheck)
        host.setMusicTrackCheck();
    if (host.updateBottomBarVisibility)
        host.updateBottomBarVisibility();
}

void CameraMusicTrack::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (const auto& show = SetupHost::instance().showBottomBar)
        show(true, false);
}

void CameraMusicTrack::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A leave event can also come while the pointer is still over the panel's rectangle, so the
    // position is checked again.
    if (!cursorInside())
        cursorOutside = true;
}

void CameraMusicTrack::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Holding the focus from the start means that its later move elsewhere raises focusChanged().
    setFocus(Qt::OtherFocusReason);
}
