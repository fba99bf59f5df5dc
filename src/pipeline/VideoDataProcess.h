#pragma once

#include "src/base/CallbackImg.h"
#include "src/base/HalvaneExport.h"
#include "src/base/VideoData.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>

class AudioHandle;
class Record;

// The picture-in-picture inset in output pixels.
struct PipInfo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// 1 inset, 2 side by side, 3 one above the other; anything else is off.
enum PipMode : std::int32_t { PipNone = 0, PipInset = 1, PipSideBySide = 2, PipStacked = 3 };

// The zoom crop of camera frames, in fortieths.
struct CameraDistance {
    std::int32_t level = 0;
    std::int32_t x = 20;
    std::int32_t y = 30;
};

// The engine's video pipeline: takes every source frame, processes it on its
// own worker thread and writes it to the virtual camera, hands a preview to
// the application and feeds the recorder. Copies share one implementation.
// Setters marked "posted" take effect on the worker in posting order; the
// others change the value at once.
class HALVANE_API VideoDataProcess {
public:
    class Impl;

    // How an overlay picture is placed and drawn. Positions are pixels from
    // the top-left corner of the picture as clients show it.
    struct ImageInfo {
        QString path; // a picture, an animated GIF, a pendant package or a clock background
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0; // 0 with height: the picture's own size
        std::int32_t height = 0;
        bool fullFrame = true;
        bool lumaAlpha = false;
        bool keyTransparent = false;
        bool facePendant = false;
        bool removeWhenPlayed = false;
        QColor keyColor {Qt::black};
        // Carried for the GUI; the engine does not read them.
        std::int32_t hue = 0, saturation = 0, cyan = 0, magenta = 0, yellow = 0, contrast = 0;
        bool blendImage = false;
        bool matBackground = false;
        std::int32_t kind = -1; // 5 face pendant package; above 6 a package when `packaged`
        bool packaged = true;
        float pendantWidthScale = 0, pendantHeightScale = 0, pendantOffsetX = 0, pendantOffsetY = 0;
    };

    // The caption line.
    struct TextInfo {
        std::int32_t x = 0;
        std::int32_t y = 0; // steps of 3 reference rows from the top (4 in vertical mode)
        QColor textColor {Qt::black};
        QColor backColor;
        QFont font;
        QString text;
        std::int32_t scrollMode = 0; // 0 static, 1 running right, 2 running left, 4 jumping
        std::int32_t speed = 3;
        bool showBand = false;
    };

    VideoDataProcess();
    // Runs over a given implementation (another filter connection or parts).
    explicit VideoDataProcess(boost::shared_ptr<Impl> impl);
    ~VideoDataProcess();
    VideoDataProcess(const VideoDataProcess&);
    VideoDataProcess& operator=(const VideoDataProcess&);

    // Posted.
    void onVideoSource(const boost::shared_ptr<VideoData>& frame);

    void setContrast(std::int32_t v);
    void setDataType(std::int32_t type);
    void setPipInfo(const PipInfo& info);
    void exchangePipPos(bool swap);
    void setIsPipMode(PipMode mode);
    PipMode getPipModeState();
    bool getPipPosState();
    bool getVerticalModeState();
    void setRotateValue(std::int32_t degrees);
    void setUiResolution(std::int32_t width, std::int32_t height);
    void setDefaultResolution(std::int32_t width, std::int32_t height);
    void setRtmpResolution(std::int32_t width, std::int32_t height);
    void useRtmpResolution(bool use);
    // The background-video player behind the colour key; the pipeline keeps it.
    void* GetCutoutImgVideoPtr();
    void setLogPostion(std::int32_t corner);
    void setCameraDistance(const CameraDistance& distance);
    void setEyesRange(float v);
    void setCheekboneRange(std::int32_t v);
    void setCheeksRange(std::int32_t v);
    void setChinRange(std::int32_t v);
    void setEyesEnable(bool on);
    void setCheekboneEnable(bool on);
    void setCheeksEnable(bool on);
    void setChinEnable(bool on);
    bool isLoadStatus();
    void setRecorder(const boost::weak_ptr<Record>& recorder);
    void setVerticalMode(bool vertical, std::int32_t width, std::int32_t height);
    void setVideoDataCallback(const boost::function<void(boost::shared_ptr<CallbackImg>)>& callback);
    void setUsedApplistCallBack(const boost::function<void(boost::shared_ptr<QList<QString>>)>& callback);
    void setd3dFaildCallBack(const boost::function<void(boost::shared_ptr<bool>)>& callback);
    void setAudioHandlePtr(const boost::shared_ptr<AudioHandle>& handle);
    void startOverFlash(const QString& file, bool loop);
    void stopOverFlash();
    // Whether an animation can play over the picture: a player can be hosted.
    bool canPlayFlash() const;

    // Posted.
    void SetFaceDetect(bool on);
    void Set16To9(bool on);
    void SetDoubleSidedMirror(bool on);
    void SetRevolve(bool enable, bool horizontal, bool vertical);
    void setMatEffectSource(std::int32_t source);
    void setPerfectShowSize(std::int32_t width, std::int32_t height);
    void setOvelaLogo(const QString& path);
    void showDefault(bool show);
    void setVideoSizeList(const QList<QSize>& sizes);
    void setStretchRate(std::int32_t v);
    void setStretchRate2(std::int32_t v);
    void setHueValue(std::int32_t v);
    void setLightnessValue(std::int32_t v);
    void setSaturationValue(std::int32_t v);
    void setCyanValue(std::int32_t v);
    void setMagentaValue(std::int32_t v);
    void setYellowValue(std::int32_t v);
    void setDermaValue(std::int32_t v);
    void SetSharpening(std::int32_t v);
    void setSimilarityValue(std::int32_t v);
    void setBlendValue(std::int32_t v);
    void setReduceFlowValue(std::int32_t v);
    void setBroderSmoothValue(std::int32_t v);
    void setColorValue(const QColor& colour);
    void setIsMat(bool on);
    void onReceiveFlashData(const std::uint8_t* pixels, std::int32_t width, std::int32_t height);

    // Posted. The done callback (not empty) gets the new id on the worker.
    void addOverImage(const boost::function<void(int)>& done, const ImageInfo& info, const QImage& picture,
        bool atFront);
    void modifyImageInfo(int id, const ImageInfo& info, const QImage& picture);
    void setOverImage(int id, const QImage& picture);
    void deleteOverImage(int id);

    // Posted; the getters' callbacks (not empty) run on the worker.
    void setTextInfo(const TextInfo& info);
    void getTextInfo(const boost::function<void(TextInfo)>& callback);
    void setShowText(bool show);
    void isShowText(const boost::function<void(bool)>& callback);

    // Posted.
    void showLyric(bool show);
    void setLyricFile(const QString& path);

private:
    boost::shared_ptr<Impl> d;
};
