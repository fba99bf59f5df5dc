/*
 * Fills a window without a title bar with one video view and lays the close button over it.
 * buildForm() has to run first in the constructor, which then sets up the children it made. Whole
 * images and pipeline frames enter by separate methods but end in the same view, from which the
 * current picture is read back. Sizes come from ScreenLayout and go to the window, the button and
 * the pipeline together.
 */
#include "ui/mainscreen/CameraPopupWidget.h"

#include "app/shell/HalvaneInterface.h"
#include "src/pipeline/VideoDataProcess.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "ui/mainscreen/core/ScreenLayout.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <QGridLayout>
#include <QIcon>

CameraPopupWidget::CameraPopupWidget(QWidget* parent, CameraMainUI* ownerObject)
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
        connect(btnClose, &QPushButton::clicked, owner, &CameraMainUI::onClosePopupScreenClicked);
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
    // A child of the video view and outside the grid, so it floats over the picture and must be
    // moved by hand. At 450 with a width of 30 it ends at the 480 pixel edge.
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
    // An unset size or position means that the present one stays; the pipeline's resolution is
    // passed on in either case.
    if (size.window)
        setFixedSize(*size.window);
    if (size.closeButton)
        btnClose->move(*size.closeButton);
    if (const auto& pipeline = HalvaneInterface::instance().videoDataProcess())
        pipeline->setUiResolution(size.uiResolution.width(), size.uiResolution.height());
}

void CameraPopupWidget::showImage(QImage image)
{
    // Fits the image inside the window without distortion: 640x360 in a 480x360 window becomes
    // 480x270.
    widget->setImage(image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CameraPopupWidget::showFrame(const boost::shared_ptr<CallbackImg>& frame)
{
    // A null frame is skipped, so the last picture stays.
    if (frame)
        widget->showFrame(*frame);
}

QImage CameraPopupWidget::currentPicture() const
{
    return widget->currentPicture();
}

void CameraPopupWidget::onShowCloseBtn(bool bShow)
{
    btnClose->setVisible(bShow);
}
