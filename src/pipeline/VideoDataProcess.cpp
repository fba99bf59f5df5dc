/*
 * Forwards the public calls to the shared implementation in one of two ways. The first group calls
 * straight through on the caller's thread. The second wraps its change in a task for the worker,
 * which runs the tasks in posting order, so these setters touch the worker's state only from its
 * own thread and take no lock here. A posted setter therefore returns before its change has taken
 * effect. The tasks hold a plain pointer to the implementation and do not keep it alive, so it
 * must not be gone while one of them can still run.
 */
#include "src/pipeline/VideoDataProcess.h"

#include "src/pipeline/VideoDataProcessImpl.h"

#include <boost/make_shared.hpp>

// The pointer must not be null: the methods go through it without a check. It is taken by value
// and moved, which saves a second change of the reference count.
VideoDataProcess::VideoDataProcess(boost::shared_ptr<Impl> impl)
    : d(std::move(impl))
{
}

VideoDataProcess::~VideoDataProcess() = default;
// Copies the shared pointer only, so a setting made through one copy shows in the others, and the
// implementation goes with the last of them. Declaring the copy operations also suppresses the
// implicit moves: moving from an object copies it and leaves it usable.
VideoDataProcess::VideoDataProcess(const VideoDataProcess&) = default;
VideoDataProcess& VideoDataProcess::operator=(const VideoDataProcess&) = default;

void VideoDataProcess::onVideoSource(const boost::shared_ptr<VideoData>& frame)
{
    d->onVideoSource(frame);
}

// ---- direct -----------------------------------------------------------------

void VideoDataProcess::setContrast(std::int32_t v)
{
    d->setContrast(v);
}
void VideoDataProcess::setDataType(std::int32_t type)
{
    d->setDataType(type);
}
void VideoDataProcess::setPipInfo(const PipInfo& info)
{
    d->setPipInfo(info);
}
void VideoDataProcess::exchangePipPos(bool swap)
{
    d->exchangePipPos(swap);
}
void VideoDataProcess::setIsPipMode(PipMode mode)
{
    d->setIsPipMode(mode);
}
PipMode VideoDataProcess::getPipModeState()
{
    return d->pipMode();
}
bool VideoDataProcess::getPipPosState()
{
    return d->pipSwap();
}
bool VideoDataProcess::getVerticalModeState()
{
    return d->verticalMode();
}
void VideoDataProcess::setRotateValue(std::int32_t degrees)
{
    d->setRotateValue(degrees);
}
void VideoDataProcess::setUiResolution(std::int32_t width, std::int32_t height)
{
    d->setUiResolution(width, height);
}

void VideoDataProcess::setDefaultResolution(std::int32_t width, std::int32_t height)
{
    d->setDefaultResolution(width, height);
}

void VideoDataProcess::setRtmpResolution(std::int32_t width, std::int32_t height)
{
    d->setRtmpResolution(width, height);
}

void VideoDataProcess::useRtmpResolution(bool use)
{
    d->useRtmpResolution(use);
}
void* VideoDataProcess::GetCutoutImgVideoPtr()
{
    return d->cutoutPlayer();
}
void VideoDataProcess::setLogPostion(std::int32_t corner)
{
    d->setLogPostion(corner);
}
void VideoDataProcess::setCameraDistance(const CameraDistance& distance)
{
    d->setCameraDistance(distance);
}
void VideoDataProcess::setEyesRange(float v)
{
    // Hands over an edit of one field instead of a whole Settings, so that changing the eyes
    // leaves the other strengths and the switches as they are. A caller never needs to know the
    // current settings, and the setters for the other features work the same way.
    d->setFaceSettings([v](FaceShaper::Settings& s) { s.eyes = v; });
}

void VideoDataProcess::setCheekboneRange(std::int32_t v)
{
    d->setFaceSettings([v](FaceShaper::Settings& s) { s.cheekbone = v; });
}

void VideoDataProcess::setCheeksRange(std::int32_t v)
{
    d->setFaceSettings([v](FaceShaper::Settings& s) { s.cheeks = v; });
}

void VideoDataProcess::setChinRange(std::int32_t v)
{
    d->setFaceSettings([v](FaceShaper::Settings& s) { s.chin = v; });
}

void VideoDataProcess::setEyesEnable(bool on)
{
    // The switch is a field apart from the strength, so turning a feature off here leaves its
    // strength stored for when it is turned on again.
    d->setFaceSettings([on](FaceShaper::Settings& s) { s.eyesOn = on; });
}

void VideoDataProcess::setCheekboneEnable(bool on)
{
    d->setFaceSettings([on](FaceShaper::Settings& s) { s.cheekboneOn = on; });
}

void VideoDataProcess::setCheeksEnable(bool on)
{
    d->setFaceSettings([on](FaceShaper::Settings& s) { s.cheeksOn = on; });
}

void VideoDataProcess::setChinEnable(bool on)
{
    d->setFaceSettings([on](FaceShaper::Settings& s) { s.chinOn = on; });
}

bool VideoDataProcess::isLoadStatus()
{
    return d->isLoadStatus();
}
void VideoDataProcess::setRecorder(const boost::weak_ptr<Record>& recorder)
{
    d->setRecorder(recorder);
}

void VideoDataProcess::setVerticalMode(bool vertical, std::int32_t width, std::int32_t height)
{
    d->setVerticalMode(vertical, width, height);
}

void VideoDataProcess::setVideoDataCallback(const boost::function<void(boost::shared_ptr<CallbackImg>)>& callback)
{
    d->setVideoDataCallback(callback);
}

void VideoDataProcess::setUsedApplistCallBack(const boost::function<void(boost::shared_ptr<QList<QString>>)>& callback)
{
    d->setUsedApplistCallBack(callback);
}

void VideoDataProcess::setd3dFaildCallBack(const boost::function<void(boost::shared_ptr<bool>)>& callback)
{
    d->setd3dFaildCallBack(callback);
}

void VideoDataProcess::setAudioHandlePtr(const boost::shared_ptr<AudioHandle>& handle)
{
    d->setAudioHandlePtr(handle);
}
void VideoDataProcess::startOverFlash(const QString& file, bool loop)
{
    d->startOverFlash(file, loop);
}
void VideoDataProcess::stopOverFlash()
{
    d->stopOverFlash();
}
bool VideoDataProcess::canPlayFlash() const
{
    return d->canPlayFlash();
}

// ---- posted: each task carries its own copy of the arguments ----------------

void VideoDataProcess::SetFaceDetect(bool on)
{
    // Fetched into a local because a lambda that names the member d would capture this, and the
    // VideoDataProcess object may be a short-lived copy that is gone before the worker runs the
    // task. The other posted setters do the same.
    Impl* impl = d.get();
    d->post([impl, on] { impl->workerState().faceDetect = on; });
}

void VideoDataProcess::Set16To9(bool on)
{
    Impl* impl = d.get();
    d->post([impl, on] { impl->workerState().sixteenByNine = on; });
}

void VideoDataProcess::SetDoubleSidedMirror(bool on)
{
    Impl* impl = d.get();
    d->post([impl, on] { impl->workerState().doubleSidedMirror = on; });
}

void VideoDataProcess::SetRevolve(bool enable, bool horizontal, bool vertical)
{
    Impl* impl = d.get();
    // All three flags travel in one task, so no other task, and no frame, can run between them and
    // see a half-changed mirror setting.
    d->post([impl, enable, horizontal, vertical] {
        auto& s = impl->workerState();
        s.mirrorOn = enable;
        s.mirrorHorizontal = horizontal;
        s.mirrorVertical = vertical;
    });
}

void VideoDataProcess::setMatEffectSource(std::int32_t source)
{
    Impl* impl = d.get();
    d->post([impl, source] { impl->workerState().matSource = source; });
}

void VideoDataProcess::setPerfectShowSize(std::int32_t width, std::int32_t height)
{
    Impl* impl = d.get();
    d->post([impl, width, height] { impl->workerState().perfectShowSize = QSize(width, height); });
}

void VideoDataProcess::setOvelaLogo(const QString&)
{
    d->post([] {});
}

void VideoDataProcess::showDefault(bool)
{
    d->post([] {});
}

void VideoDataProcess::setVideoSizeList(const QList<QSize>& sizes)
{
    Impl* impl = d.get();
    // The capture copies the list, which Qt shares until one side changes it; the caller may alter
    // its own list right after the call without the worker noticing.
    d->post([impl, sizes] { impl->workerState().sizeList = sizes; });
}

void VideoDataProcess::setStretchRate(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->applyStretchRate(v); });
}

void VideoDataProcess::setStretchRate2(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->workerState().stretch2 = v; });
}

void VideoDataProcess::setHueValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->applyHueValue(v); });
}

void VideoDataProcess::setLightnessValue(std::int32_t v)
{
    Impl* impl = d.get();
    // Converted to float before dividing, since an integer division would turn 50 into 0 instead
    // of 0.5. Nothing is clamped: -30 is stored as -0.3 and 150 as 1.5.
    d->post([impl, v] { impl->workerState().lightness = float(v) / 100.0f; });
}

void VideoDataProcess::setSaturationValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->workerState().saturation = float(v) / 100.0f; });
}

void VideoDataProcess::setCyanValue(std::int32_t v)
{
    Impl* impl = d.get();
    // The three ink colours divide by 200, half the reach of lightness and saturation: 100 gives
    // 0.5 here and 1.0 there.
    d->post([impl, v] { impl->workerState().cyan = float(v) / 200.0f; });
}

void VideoDataProcess::setMagentaValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->workerState().magenta = float(v) / 200.0f; });
}

void VideoDataProcess::setYellowValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->workerState().yellow = float(v) / 200.0f; });
}

void VideoDataProcess::setDermaValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->applyDermaValue(v); });
}

void VideoDataProcess::SetSharpening(std::int32_t v)
{
    Impl* impl = d.get();
    // A divisor of 50 gives sharpening the widest reach of these scaled values: 25 becomes 0.5 and
    // 100 becomes 2.0.
    d->post([impl, v] { impl->workerState().sharpening = float(v) / 50.0f; });
}

void VideoDataProcess::setSimilarityValue(std::int32_t v)
{
    Impl* impl = d.get();
    // The live value and its saved partner go to applyKeyValue together by reference, so one
    // routine serves similarity, blend and flow reduction. The references are taken inside the
    // task, which keeps the access to the state on the worker; pairing a value with another
    // setting's saved partner would mix the two settings up.
    d->post([impl, v] {
        auto& s = impl->workerState();
        impl->applyKeyValue(v, s.similarity, s.savedSimilarity);
    });
}

void VideoDataProcess::setBlendValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] {
        auto& s = impl->workerState();
        impl->applyKeyValue(v, s.blend, s.savedBlend);
    });
}

void VideoDataProcess::setReduceFlowValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] {
        auto& s = impl->workerState();
        impl->applyKeyValue(v, s.reduceFlow, s.savedReduceFlow);
    });
}

void VideoDataProcess::setBroderSmoothValue(std::int32_t v)
{
    Impl* impl = d.get();
    d->post([impl, v] { impl->applyBroderSmoothValue(v); });
}

void VideoDataProcess::setColorValue(const QColor& colour)
{
    Impl* impl = d.get();
    d->post([impl, colour] { impl->applyColorValue(colour); });
}

void VideoDataProcess::setIsMat(bool on)
{
    Impl* impl = d.get();
    d->post([impl, on] { impl->workerState().matOn = on; });
}

void VideoDataProcess::onReceiveFlashData(const std::uint8_t* pixels, std::int32_t width, std::int32_t height)
{
    // Checked before the pixels are wrapped, so empty input posts nothing. Otherwise the buffer
    // must hold unpadded rows of four bytes a pixel: a 640 x 360 picture takes 2560 bytes a row
    // and 921600 in all.
    if (!pixels || width <= 0 || height <= 0)
        return;
    // The caller's pixels are only borrowed: the task keeps its own copy.
    QImage frame = QImage(pixels, width, height, width * 4, QImage::Format_ARGB32).copy();
    Impl* impl = d.get();
    // Capturing the image shares the pixels copied above; they are not copied a second time.
    d->post([impl, frame] { impl->applyFlashData(frame); });
}

void VideoDataProcess::addOverImage(
    const boost::function<void(int)>& done, const ImageInfo& info, const QImage& picture, bool atFront)
{
    Impl* impl = d.get();
    // The entry does not exist yet when this returns. A caller has to wait for done to learn the
    // id before it can modify or delete the entry; a change posted from then on runs after the
    // addition.
    d->post([impl, done, info, picture, atFront] { impl->applyAddOverImage(done, info, picture, atFront); });
}

void VideoDataProcess::modifyImageInfo(int id, const ImageInfo& info, const QImage& picture)
{
    Impl* impl = d.get();
    d->post([impl, id, info, picture] { impl->applyModifyImageInfo(id, info, picture); });
}

void VideoDataProcess::setOverImage(int id, const QImage& picture)
{
    Impl* impl = d.get();
    // A QImage is captured by sharing its pixels, and a later change through the caller's own
    // QImage detaches from the task's. One built over a foreign buffer still points into that
    // buffer, which must then stay valid and unchanged while the picture is in use.
    d->post([impl, id, picture] { impl->applySetOverImage(id, picture); });
}

void VideoDataProcess::deleteOverImage(int id)
{
    Impl* impl = d.get();
    d->post([impl, id] { impl->applyDeleteOverImage(id); });
}

void VideoDataProcess::setTextInfo(const TextInfo& info)
{
    Impl* impl = d.get();
    d->post([impl, info] { impl->applyTextInfo(info); });
}

void VideoDataProcess::getTextInfo(const boost::function<void(TextInfo)>& callback)
{
    Impl* impl = d.get();
    // Reading the text inside a task makes the answer include each setTextInfo posted before this
    // call. The test is needed because calling an empty boost::function throws, here on the
    // worker.
    d->post([impl, callback] {
        if (callback)
            callback(impl->textInfo());
    });
}

void VideoDataProcess::setShowText(bool show)
{
    Impl* impl = d.get();
    d->post([impl, show] { impl->applyShowText(show); });
}

void VideoDataProcess::isShowText(const boost::function<void(bool)>& callback)
{
    Impl* impl = d.get();
    // The answer comes through the same queue as the frames, so a slow callback holds them up.
    // Code already running on the worker must not block until this callback arrives, because the
    // task cannot start before that code returns.
    d->post([impl, callback] {
        if (callback)
            callback(impl->textShown());
    });
}

void VideoDataProcess::showLyric(bool show)
{
    Impl* impl = d.get();
    d->post([impl, show] { impl->applyShowLyric(show); });
}

void VideoDataProcess::setLyricFile(const QString& path)
{
    Impl* impl = d.get();
    // The file and its visibility are separate tasks, so a frame posted between setLyricFile and
    // showLyric is processed with only the first of the two changes made.
    d->post([impl, path] { impl->applyLyricFile(path); });
}
