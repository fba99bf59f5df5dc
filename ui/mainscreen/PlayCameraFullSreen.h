#pragma once

#include <QImage>
#include <QTime>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class CameraMainUI;
class OVButton;
class OvTimerLabel;
class QLabel;
class QTimer;
class QVBoxLayout;
class WidgetVideo;
struct CallbackImg;

// The full-screen view: covers the screen and stays on top, shows the
// composed picture, an Esc hint for four seconds after entering, the
// recording clock, and a big open-camera button when no source runs. Esc or
// a double click asks the main screen to close it. Its contents follow the
// window's real size, which the window manager gives it after it asked for
// the full screen.
class PlayCameraFullSreen : public QWidget {
    Q_OBJECT
public:
    // `owner` (the main screen) receives the open-camera button's clicks in
    // its onBtnOpenCamera() slot.
    explicit PlayCameraFullSreen(CameraMainUI* owner);
    ~PlayCameraFullSreen() override;

    void showFull(bool noSource);
    void setRecordTime(const QTime& time, bool hide);
    void setOpenCameraVisible(bool visible);
    // A still picture, rows bottom-up like the frames (the default picture
    // while no source runs).
    void setImage(const QImage& image);
    // A preview frame of the pipeline, as the main preview gets them.
    void showFrame(const boost::shared_ptr<CallbackImg>& frame);
    QImage currentPicture() const;

    void setReturnFlag(bool flag) { returnFlag = flag; }
    WidgetVideo* preview() const { return widgetFull; }
    QLabel* escLabel() const { return labelEsc; }
    OVButton* openCameraButton() const { return btnOpenCamera; }
    OvTimerLabel* recordTimeLabel() const { return labelRecordTime; }
    QTimer* escHideTimer() const { return escTimer; }

signals:
    void ehideFullScreen(bool bFlag);

public slots:
    void onCameraWidgetDoubClicked();
    void finishEffect();
    void onTimerSlot();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    // Places the Esc hint and the open-camera button and fits the default
    // picture to the window's size as it is now.
    void placeContents();

    QVBoxLayout* verticalLayout = nullptr;
    WidgetVideo* widgetFull = nullptr;
    OVButton* btnOpenCamera = nullptr;
    QLabel* labelEsc = nullptr;
    OvTimerLabel* labelRecordTime = nullptr;
    bool returnFlag = false;
    QTimer* escTimer = nullptr;
};
