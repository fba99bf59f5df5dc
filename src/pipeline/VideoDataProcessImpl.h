#pragma once

#include "platform/shm/SharedFrameArea.h"
#include "src/pipeline/FrameOps.h"
#include "src/pipeline/PipelineParts.h"
#include "src/pipeline/VideoDataProcess.h"

#include <QColor>
#include <QImage>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class Record;

// The pipeline's state and worker. Direct setters write single values that
// the worker reads per frame without a lock; posted setters and frames run
// on the worker, one at a time, in posting order.
class VideoDataProcess::Impl {
public:
    static constexpr std::size_t kHeaderBytes = sizeof(FrameHeader);
    static constexpr int kMaxOutputWidth = 1920;
    static constexpr int kMaxOutputHeight = 1080;
    static constexpr std::size_t kPixelRoomBytes = std::size_t(kMaxOutputWidth) * kMaxOutputHeight * 4;
    static constexpr std::size_t kOutputBufferBytes = kHeaderBytes + kPixelRoomBytes; // 8,294,448
    static constexpr std::int64_t kMaxAgeAlone = 100000; // 10 ms in 100-ns units
    static constexpr std::int64_t kMaxAgeWithPip = 450000; // 45 ms

    // Values the worker alone changes (posted setters and frame steps).
    struct WorkerState {
        bool faceDetect = false;
        bool sixteenByNine = false;
        bool doubleSidedMirror = false;
        bool mirrorOn = false, mirrorHorizontal = false, mirrorVertical = false;
        std::int32_t matSource = -1;
        QSize perfectShowSize {320, 240};
        QList<QSize> sizeList;
        std::int32_t stretch = 0;
        std::int32_t stretch2 = 0;
        std::int32_t hue = 0;
        float hueDegrees = 0;
        float lightness = 0, saturation = 0, cyan = 0, magenta = 0, yellow = 0, sharpening = 0;
        float dermaA = 0, dermaB = 0;
        std::int32_t similarity = 1, blend = 1, reduceFlow = 1;
        std::int32_t savedSimilarity = 0, savedBlend = 0, savedReduceFlow = 0;
        float borderSmooth = 0;
        QColor keyColour {Qt::black};
        bool matOn = false;
        QImage storedPip;
        bool firstFrame = false;
        std::int64_t lyricClockMs = -1;
    };

    explicit Impl(PipelineParts parts);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Queues work for the worker; dropped while the worker has no filter and
    // never will (the filter could not be made).
    void post(std::function<void()> task);
    void onVideoSource(const boost::shared_ptr<VideoData>& frame);
    // Runs every step on one record; worker thread (or a test with the worker idle).
    void processFrame(const boost::shared_ptr<VideoData>& frame);

    bool hasFilter() const { return filterReady_.load(); }
    bool filterFailed() const { return filterFailed_.load(); }
    // Tasks queued and not yet run or dropped.
    std::int64_t pendingTasks() const { return pending_.load(); }
    WorkerState& workerState() { return ws_; }

    // Direct setters and getters.
    void setContrast(std::int32_t v) { contrast_ = float(v) / 100.0f; }
    void setDataType(std::int32_t v) { dataType_ = v; }
    void setPipInfo(const PipInfo& info);
    PipInfo pipInfo() const;
    void exchangePipPos(bool swap) { pipSwap_ = swap; }
    void setIsPipMode(PipMode mode) { pipMode_ = mode; }
    PipMode pipMode() const { return PipMode(pipMode_.load()); }
    bool pipSwap() const { return pipSwap_; }
    bool verticalMode() const { return vertical_; }
    void setRotateValue(std::int32_t degrees) { rotation_ = degrees; }
    void setUiResolution(std::int32_t w, std::int32_t h);
    void setDefaultResolution(std::int32_t w, std::int32_t h);
    void setRtmpResolution(std::int32_t w, std::int32_t h);
    void useRtmpResolution(bool use) { useRtmp_ = use; }
    void setLogPostion(std::int32_t corner) { logoCorner_ = corner; }
    void* cutoutPlayer() const { return parts_.backgroundVideo ? parts_.backgroundVideo->player() : nullptr; }
    void setCameraDistance(const CameraDistance& d);
    void setFaceSettings(const std::function<void(FaceShaper::Settings&)>& change);
    bool isLoadStatus() const;
    void setRecorder(const boost::weak_ptr<Record>& recorder);
    void setVerticalMode(bool vertical, std::int32_t w, std::int32_t h);
    void setVideoDataCallback(const boost::function<void(boost::shared_ptr<CallbackImg>)>& cb);
    void setUsedApplistCallBack(const boost::function<void(boost::shared_ptr<QList<QString>>)>& cb);
    void setd3dFaildCallBack(const boost::function<void(boost::shared_ptr<bool>)>& cb);
    void setAudioHandlePtr(const boost::shared_ptr<AudioHandle>& handle);
    void startOverFlash(const QString& file, bool loop);
    void stopOverFlash();
    bool canPlayFlash() const { return parts_.flash && parts_.flash->playable(); }
    float contrast() const { return contrast_; }

    // Posted setters' bodies (worker thread).
    void applyStretchRate(std::int32_t v);
    void applyHueValue(std::int32_t v);
    void applyDermaValue(std::int32_t v);
    void applyKeyValue(std::int32_t v, std::int32_t& value, std::int32_t& saved);
    void applyBroderSmoothValue(std::int32_t v);
    void applyColorValue(const QColor& colour);
    void applyFlashData(const QImage& frame);
    void applyAddOverImage(
        const boost::function<void(int)>& done, const ImageInfo& info, const QImage& picture, bool atFront);
    void applyModifyImageInfo(int id, const ImageInfo& info, const QImage& picture);
    void applySetOverImage(int id, const QImage& picture);
    void applyDeleteOverImage(int id);
    void applyTextInfo(const TextInfo& info);
    TextInfo textInfo() const;
    void applyShowText(bool show);
    bool textShown() const;
    void applyShowLyric(bool show);
    void applyLyricFile(const QString& path);
    const PipelineParts& parts() const { return parts_; }

    // The 640 x 480 output that small requests become.
    static QSize outputSizeFor(const QSize& requested, bool* vertical);

private:
    void workerMain();
    std::int64_t clockNow();

    // The per-frame steps, in order.
    bool passesAgeTest(const VideoData& record);
    void reportFirstFrame();
    QSize chooseOutputSize();
    void rotateAndZoom(QImage& frame);
    bool storeScreenForPip(const VideoData& record, const QImage& frame);
    // The rows and columns the picture covers in the fitted frame; null when
    // it covers the whole frame.
    QRect fitToOutput(QImage& frame, int type, const QSize& out);
    void frameSixteenByNine(QImage& frame);
    // Where frameSixteenByNine puts the picture: full width, the middle
    // three quarters of the rows.
    static QRect sixteenByNineArea(QSize frame);
    void stretch(QImage& frame);
    void effectPass(QImage& frame);
    void faceStep(QImage& frame);
    void mirrors(QImage& frame);
    bool pictureInPicture(QImage& frame, int type, const QSize& out);
    // `pictureArea`: the part of the frame the picture fills (empty: all).
    void overlaysAndText(QImage& frame, const QRect& pictureArea);
    // The preview of one frame on its way: fitted as the frame is written to
    // the filter, from the same read of the frame where the fit allows, and
    // handed to its receiver after the write.
    struct Preview {
        boost::function<void(boost::shared_ptr<CallbackImg>)> receiver; // empty: no preview
        boost::shared_ptr<CallbackImg> img;
        PictureView target; // the preview's pixels
        bool barsPainted = false; // the spare still has the bars of this fit
        bool made = false;
    };
    Preview startPreview(const QImage& frame);
    void writeToFilter(const QImage& frame, std::int64_t sampleTime, Preview& preview);
    void sendPreview(const QImage& frame, Preview& preview);
    void reportClients();
    // Hands the frame to the recorder with the time its source took it.
    void feedRecorder(const QImage& frame, std::int64_t captureTime);

    bool effectPassWanted() const;
    ScalerBufferPair outputPair() const { return {scaler_[0].get(), scaler_[1].get()}; }

    PipelineParts parts_;
    WorkerState ws_;

    // Written by direct setters from any thread; read by the worker per frame.
    std::atomic<float> contrast_ {0};
    std::atomic<std::int32_t> dataType_ {0};
    std::atomic<std::int32_t> pipX_ {0}, pipY_ {0}, pipW_ {0}, pipH_ {0};
    std::atomic<bool> pipSwap_ {false};
    std::atomic<std::int32_t> pipMode_ {0};
    std::atomic<bool> vertical_ {false};
    std::atomic<std::int32_t> rotation_ {0};
    std::atomic<std::int32_t> uiWidth_ {640}, uiHeight_ {480};
    std::atomic<std::int32_t> rtmpWidth_ {0}, rtmpHeight_ {0};
    std::atomic<bool> useRtmp_ {false};
    std::atomic<std::int32_t> logoCorner_ {0};
    std::atomic<std::int32_t> distanceLevel_ {0}, distanceX_ {20}, distanceY_ {30};

    // Callbacks, the recorder and the face settings change rarely; a short
    // lock keeps a setter from tearing a value that the worker copies.
    mutable std::mutex setMutex_;
    FaceShaper::Settings face_;
    boost::weak_ptr<Record> recorder_;
    boost::shared_ptr<AudioHandle> audioHandle_;
    boost::function<void(boost::shared_ptr<CallbackImg>)> videoDataCallback_;
    boost::function<void(boost::shared_ptr<QList<QString>>)> applistCallback_;
    boost::function<void(boost::shared_ptr<bool>)> d3dCallback_;

    std::unique_ptr<FilterLink> filter_;
    std::atomic<bool> filterReady_ {false};
    std::atomic<bool> filterFailed_ {false};
    std::atomic<std::int64_t> lastClock_ {0};
    std::atomic<std::int64_t> pending_ {0};

    std::unique_ptr<std::uint8_t[]> output_;
    // The fits' pair; the preview is fitted straight into its own image.
    std::unique_ptr<std::uint8_t[]> scaler_[2];
    // The last preview handed out, filled again once its receivers let it go.
    boost::shared_ptr<CallbackImg> previewSpare_;
    // The frame size whose preview the spare last held (its bars stay).
    QSize previewBarsFor_;
    std::vector<char16_t> names_;

    std::mutex postMutex_;
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
    std::atomic<bool> stopping_ {false};
    std::thread worker_;
    std::unique_ptr<CameraNode> cameraNode_;
};
