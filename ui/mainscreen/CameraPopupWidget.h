#pragma once

#include "widgets/BasalWidget.h"

#include <QImage>

#include <boost/shared_ptr.hpp>

class CameraMainUI;
class OVButton;
class QGridLayout;
class WidgetVideo;
struct CallbackImg;

// The pop-out view: a small frameless window that stays on top and shows
// the composed picture while the main screen shows its default picture.
// While it is open the pipeline renders its preview frames at its size.
class CameraPopupWidget : public BasalWidget {
    Q_OBJECT
public:
    // `owner` (the main screen) receives the close button's clicks in its
    // onClosePopupScreenClicked() slot.
    CameraPopupWidget(QWidget* parent, CameraMainUI* owner);
    ~CameraPopupWidget() override;

    // The window's size and the pipeline's preview size follow the window
    // that shows the picture: the pop-out while popped, else the main
    // preview of the layout.
    void setPreviewSize(bool popped, bool horizontal);
    void showImage(QImage image);
    void showFrame(const boost::shared_ptr<CallbackImg>& frame);
    QImage currentPicture() const;

    WidgetVideo* preview() const { return widget; }
    OVButton* closeButton() const { return btnClose; }

public slots:
    void onShowCloseBtn(bool bShow);

private:
    void buildForm();

    QGridLayout* gridLayout = nullptr;
    WidgetVideo* widget = nullptr;
    OVButton* btnClose = nullptr;
    CameraMainUI* owner = nullptr;
};
