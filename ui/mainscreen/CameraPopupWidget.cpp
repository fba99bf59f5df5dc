#include "ui/mainscreen/CameraPopupWidget.h"

#include "app/shell/HalvaneInterface.h"
#include "src/base/CallbackImg.h"
#include "src/pipeline/VideoDataProcess.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "ui/mainscreen/core/ScreenLayout.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <QGridLayout>
#include <QIcon>

namespace {

constexpr int kReferenceWidth = 640;
constexpr int kReferenceHeight = 480;

} // namespace

CameraPopupWidget::CameraPopupWidget(QWidget* parent, QObject* ownerObject)
    : BasalWidget(parent, false)
    , owner(ownerObject)
{
    buildForm();
    m_resizable = false;
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("Vantiro"));
    setWindowIcon(QIcon(QStringLiteral(":/Resources/mainui_image/CameraWinIcon.png")));
    if (titleBar())
        titleBar()->hide();
    widget->setPoppedOut(true);
    btnClose->setButtonType(1);
    btnClose->setPicture(QStringLiteral(":/Resources/mainui_image/pop_close.png"));
    if (owner)
        connect(btnClose, SIGNAL(clicked()), owner, SLOT(onClosePopupScreenClicked()));
}

CameraPopupWidget::~CameraPopupWidget() = default;

void CameraPopupWidget::buildForm()
{
    setObjectName(QStringLiteral("CameraPopupWidget"));
    resize(480, 360);
    setMaximumSize(480, 480);
    setFocusPolicy(Qt::NoFocus);
    gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    widget = new WidgetVideo(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAutoFillBackground(true);
    btnClose = new OVButton(widget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->move(450, 0);
    btnClose->setFixedSize(30, 32);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->setFlat(false);
    gridLayout->addWidget(widget, 0, 0);
}

void CameraPopupWidget::setPreviewSize(bool popped, bool horizontal)
{
    const ScreenLayout::PopoutSize size = ScreenLayout::popoutSize(popped, horizontal);
    if (size.window)
        setFixedSize(*size.window);
    if (size.closeButton)
        btnClose->move(*size.closeButton);
    if (const auto& pipeline = HalvaneInterface::instance().videoDataProcess())
        pipeline->setUiResolution(size.uiResolution.width(), size.uiResolution.height());
}

void CameraPopupWidget::showImage(QImage image)
{
    widget->setImage(image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation), kReferenceWidth,
        kReferenceHeight);
}

void CameraPopupWidget::showFrame(const boost::shared_ptr<CallbackImg>& frame)
{
    if (!frame || frame->previewWidth <= 0 || frame->previewHeight <= 0
        || frame->pixels.size() < std::size_t(frame->previewWidth) * std::size_t(frame->previewHeight) * 4)
        return;
    // Wraps the frame's pixels; setImage copies them before this returns.
    const QImage wrapped(reinterpret_cast<const uchar*>(frame->pixels.data()), frame->previewWidth,
        frame->previewHeight, QImage::Format_ARGB32);
    widget->setImage(wrapped, kReferenceWidth, kReferenceHeight);
}

QImage CameraPopupWidget::currentPicture() const
{
    return widget->currentPicture();
}

void CameraPopupWidget::onShowCloseBtn(bool bShow)
{
    btnClose->setVisible(bShow);
}

void CameraPopupWidget::resizeEvent(QResizeEvent* event)
{
    BasalWidget::resizeEvent(event);
}
