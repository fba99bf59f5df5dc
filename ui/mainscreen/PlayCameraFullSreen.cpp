/*
 * Fills a parentless window with one video widget and lays the hint, clock and open-camera button
 * over it as its children. Pictures and frames go straight to that widget, while callers switch
 * the clock and the button. Leaving is only requested: Esc and a double click both emit
 * ehideFullScreen with the stored flag, and nothing here hides the window itself. The hint timer
 * is created by the first showFull, so escHideTimer returns null until then.
 */
#include "ui/mainscreen/PlayCameraFullSreen.h"

#include "ui/mainscreen/CameraMainUI.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "widgets/OVButton.h"
#include "widgets/OvTimerLabel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kEscHintMs = 4000;

} // namespace

PlayCameraFullSreen::PlayCameraFullSreen(CameraMainUI* owner)
    : QWidget(nullptr)
{
    buildForm();
    setWindowFlags(Qt::WindowStaysOnTopHint);
    connect(widgetFull, &WidgetVideo::eMouseDoubleClick, this, &PlayCameraFullSreen::onCameraWidgetDoubClicked);
    labelRecordTime->hide();
    btnOpenCamera->setButtonType(1);
    // With a null owner the button stays unconnected and its clicks open nothing.
    if (owner)
        connect(btnOpenCamera, &QPushButton::clicked, owner, &CameraMainUI::onBtnOpenCamera);
}

PlayCameraFullSreen::~PlayCameraFullSreen() = default;

void PlayCameraFullSreen::buildForm()
{
    setObjectName(QStringLiteral("PlayCameraFullSreen"));
    resize(538, 440);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widgetFull = new WidgetVideo(this);
    widgetFull->setObjectName(QStringLiteral("widgetFull"));
    widgetFull->setAutoFillBackground(true);
    btnOpenCamera = new OVButton(widgetFull);
    btnOpenCamera->setObjectName(QStringLiteral("btnOpenCamera"));
    btnOpenCamera->move(170, 250);
    btnOpenCamera->setFixedSize(180, 55);
    btnOpenCamera->setCheckable(false);
    labelEsc = new QLabel(widgetFull);
    labelEsc->setObjectName(QStringLiteral("labelEsc"));
    labelEsc->setGeometry(20, 70, 605, 65);
    // The way out, over the picture for the first seconds.
    labelEsc->setText(tr("Press Esc to leave full screen"));
    labelEsc->setAlignment(Qt::AlignCenter);
    // Mouse events over the hint go to the widget beneath, so a double click there counts as one
    // on the picture.
    labelEsc->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelEsc->setStyleSheet(QStringLiteral(
        "color: rgb(255, 255, 255); background-color: rgba(0, 0, 0, 150); border-radius: 8px; font-size: 24px;"));
    labelRecordTime = new OvTimerLabel(widgetFull);
    labelRecordTime->setObjectName(QStringLiteral("labelRecordTime"));
    labelRecordTime->setGeometry(12, 8, 100, 20);
    verticalLayout->addWidget(widgetFull);
    setWindowTitle(QStringLiteral("PlayCameraFullSreen"));
}

void PlayCameraFullSreen::showFull(bool noSource)
{
    showFullScreen();
    labelEsc->show();
    // One timer serves every entry, so the slot is connected once. Entering again while the hint
    // is up starts the full wait afresh.
    if (!escTimer) {
        escTimer = new QTimer(this);
        connect(escTimer, &QTimer::timeout, this, &PlayCameraFullSreen::onTimerSlot);
    } else if (escTimer->isActive()) {
        escTimer->stop();
    }
    escTimer->start(kEscHintMs);
    btnOpenCamera->setVisible(noSource);
    placeContents();
}

void PlayCameraFullSreen::placeContents()
{
    const int w = width();
    const int h = height();
    // A quarter of the way down and centred across: in a 1920 x 1080 window the 605-wide hint goes
    // to (657, 270).
    labelEsc->move((w - labelEsc->width()) / 2, h / 4);
    btnOpenCamera->move((w - btnOpenCamera->width()) / 2, (h - btnOpenCamera->height()) / 2);
    widgetFull->scaleDefaultPicture(QSize(w, h));
}

void PlayCameraFullSreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContents();
}

void PlayCameraFullSreen::setRecordTime(const QTime& time, bool hide)
{
    if (hide) {
        labelRecordTime->hide();
        return;
    }
    labelRecordTime->setTime(time);
    // isVisible is also false while the window itself is hidden; show() then marks the label to
    // appear together with it.
    if (!labelRecordTime->isVisible())
        labelRecordTime->show();
}

void PlayCameraFullSreen::setOpenCameraVisible(bool visible)
{
    btnOpenCamera->setVisible(visible);
}

void PlayCameraFullSreen::setImage(const QImage& image)
{
    if (!image.isNull())
        widgetFull->setImage(image);
}

void PlayCameraFullSreen::showFrame(const boost::shared_ptr<CallbackImg>& frame)
{
    if (frame)
        widgetFull->showFrame(*frame);
}

QImage PlayCameraFullSreen::currentPicture() const
{
    return widgetFull->currentPicture();
}

void PlayCameraFullSreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit ehideFullScreen(returnFlag);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlayCameraFullSreen::onCameraWidgetDoubClicked()
{
    emit ehideFullScreen(returnFlag);
}

void PlayCameraFullSreen::onTimerSlot()
{
    // The timer is not single-shot, so without this stop it would fire again every four seconds.
    escTimer->stop();
    labelEsc->hide();
}

// Takes the hint away early. A running timer is left alone, and its timeout then hides a label
// already hidden.
void PlayCameraFullSreen::finishEffect()
{
    labelEsc->hide();
}
