/*
 * Runs a volume popup whose slider, mute button and value tip are kept in step by signals. A
 * slider change goes through sliderMove, which reports the value and then shows the tip; a click
 * goes through onBtnclicked, which reports the mute state and enables or disables the slider. One
 * timer polls the pointer to close the popup, another hides the tip.
 */
#include "widgets/ChannelMicroSlider.h"

#include "widgets/ChannelMicroValueTip.h"
#include "widgets/OVSlider.h"
#include "widgets/ToolButtonSlider.h"

#include <QCursor>
#include <QTimer>

namespace {

// The cast turns negatives into large numbers, so one comparison rejects both ends: -1 becomes
// 4294967295.
bool fitsCount(int value)
{
    return static_cast<unsigned>(value) <= 65535u;
}

} // namespace

QString ChannelMicroSlider::turnOffText()
{
    // Translated once, at the first call; a later change of language does not alter it.
    static const QString text = QObject::tr("关闭麦克风");
    return text;
}

QString ChannelMicroSlider::turnOnText()
{
    static const QString text = QObject::tr("打开麦克风");
    return text;
}

ChannelMicroSlider::ChannelMicroSlider(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    setMouseTracking(true);
    setFixedSize(27, 125);
    // Narrows the range set in setupUi. The value is set before valueChanged is connected, so
    // construction emits no sliderValueChanged.
    m_slider->setRange(0, 100);
    m_slider->setValue(0);
    m_tip = new ChannelMicroValueTip(parentWidget(), 0);
    m_tip->hide();
    m_tipTimer = new QTimer(this);
    connect(m_tipTimer, &QTimer::timeout, this, &ChannelMicroSlider::hideTipWidget);
    m_btnvoice->setButtonType(6);
    m_btnvoice->setPicturePlacement(0, 0, 0);
    connect(m_btnvoice, &QAbstractButton::clicked, this, &ChannelMicroSlider::onBtnclicked);
    connect(m_slider, &QSlider::valueChanged, this, &ChannelMicroSlider::sliderMove);
}

ChannelMicroSlider::~ChannelMicroSlider()
{
    // The tip lives in the parent, which may outlive the popup.
    delete m_tip;
}

ChannelMicroValueTip* ChannelMicroSlider::valueTip() const
{
    return m_tip;
}

void ChannelMicroSlider::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ChannelMicroSlider"));
    resize(94, 125);
    setMinimumSize(0, 0);
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(QString());
    m_slider = new OVSlider(this);
    m_slider->setObjectName(QStringLiteral("verticalSlider"));
    m_slider->setGeometry(3, 10, 20, 83);
    m_slider->setMinimumWidth(20);
    m_slider->setMaximumWidth(20);
    m_slider->setMaximum(65535);
    m_slider->setOrientation(Qt::Vertical);
    m_btnvoice = new ToolButtonSlider(this, tr(""));
    m_btnvoice->setObjectName(QStringLiteral("btnvoice"));
    m_btnvoice->setGeometry(1, 98, 27, 27);
    m_btnvoice->setFixedSize(27, 27);
    m_btnvoice->setCheckable(true);
    m_btnvoice->setText(QString());
    setWindowTitle(tr("ChannelMicroSlider"));
}

void ChannelMicroSlider::setRange(int minimum, int maximum)
{
    // One bound outside 0..65535 drops the whole call, leaving the old range.
    if (fitsCount(minimum) && fitsCount(maximum))
        m_slider->setRange(minimum, maximum);
}

void ChannelMicroSlider::setValue(int value)
{
    // A value that passes is still bounded by the slider: 200 in a 0..100 range becomes 100. A
    // change made here also reaches sliderMove.
    if (fitsCount(value))
        m_slider->setValue(value);
}

int ChannelMicroSlider::value() const
{
    return m_slider->value();
}

void ChannelMicroSlider::setVoiceOn(bool on)
{
    // Checked means muted. setChecked does not emit clicked, so iconStateChange stays silent here.
    m_btnvoice->setChecked(!on);
    m_slider->setEnabled(on);
    m_btnvoice->setToolTip(on ? turnOffText() : turnOnText());
}

void ChannelMicroSlider::popup()
{
    show();
    raise();
    // A second call while the timer exists keeps the running poll instead of adding another.
    if (!m_popupTimer) {
        m_popupTimer = new QTimer(this);
        m_popupTimer->start(kPollMs);
        connect(m_popupTimer, &QTimer::timeout, this, &ChannelMicroSlider::hideWidget);
    }
}

void ChannelMicroSlider::sliderMove(int value)
{
    // Emitted before the visibility check, so listeners also hear of changes made while the popup
    // is hidden.
    emit sliderValueChanged(value);
    if (!m_tip || !isVisible())
        return;
    // An empty range has no percentage; the tip then shows the bare value.
    const int maximum = m_slider->maximum();
    // Measured against the maximum alone and truncated: 128 of 255 gives 50.
    const int percent = maximum > 0 ? int(qint64(value) * 100 / maximum) : value;
    m_tip->setText(tr("%1").arg(percent));
    QWidget* parent = parentWidget();
    const QPoint cursor = parent ? parent->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    m_tip->move(x() + width() - 5, cursor.y() - 24);
    m_tip->show();
    // Restarted at each change, so the tip goes kTipMs after the last one.
    m_tipTimer->stop();
    m_tipTimer->start(kTipMs);
}

void ChannelMicroSlider::hideTipWidget()
{
    if (m_tip && m_tip->isVisible())
        m_tip->hide();
    // The timer repeats, so it has to be stopped by hand.
    if (m_tipTimer->isActive())
        m_tipTimer->stop();
}

void ChannelMicroSlider::onBtnclicked()
{
    // A checkable button toggles before clicked is emitted, so this is already the new state; the
    // tool tip then offers the opposite action.
    if (m_btnvoice->isChecked()) {
        emit iconStateChange(true);
        m_slider->setEnabled(false);
        m_btnvoice->setToolTip(turnOnText());
    } else {
        emit iconStateChange(false);
        m_slider->setEnabled(true);
        m_btnvoice->setToolTip(turnOffText());
    }
}

void ChannelMicroSlider::hideWidget()
{
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    if (m_popupTimer) {
        m_popupTimer->stop();
        m_popupTimer->disconnect(this);
        // This slot runs inside the timer's own signal, so deletion is deferred; the null pointer
        // lets popup() start a new poll.
        m_popupTimer->deleteLater();
        m_popupTimer = nullptr;
    }
    hideTipWidget();
    hide();
}

void ChannelMicroSlider::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

// With no call to the base class the event stays accepted and does not travel on to the parent.
void ChannelMicroSlider::mouseMoveEvent(QMouseEvent*)
{
}

void ChannelMicroSlider::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hideTipWidget();
    emit eMircoVolumeBottomWidgetState(false);
    // The poll timer is left running; it ends at the next timeout that finds the pointer outside.
    hide();
}

void ChannelMicroSlider::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}
