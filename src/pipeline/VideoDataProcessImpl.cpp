/*
 * Turns incoming video frames into the finished picture that camera clients, the preview and the
 * recorder get. Other threads queue frames and most setting changes as tasks, and one worker
 * thread runs them in the order of posting, so the working state in ws_ needs no lock. Each frame
 * is rotated, fitted to the output size, given its effects, combined with a second source and
 * drawn over with overlays and text, then handed to the filter link, the preview callback and the
 * recorder. Callbacks, face settings and the recorder are set directly under setMutex_ and copied
 * out before use. Frames get through only between the filter link's creation and the worker's end.
 */
#include "src/pipeline/VideoDataProcessImpl.h"

#include "filter/CameraNode.h"
#include "src/recorder/Record.h"

#include "platform/tracewell/Logger.h"
#include "platform/threads/ThreadName.h"

#include <QPainter>
#include <QTransform>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kLogSource = "src\\videodataprocess";
constexpr QRgb kOpaqueBlack = 0xFF000000u;

// Every step works on 32-bit pixels B, G, R, A; Qt's transformations may hand
// back another 32-bit layout.
void keepFrameFormat(QImage& frame)
{
    if (frame.format() != QImage::Format_ARGB32 && frame.format() != QImage::Format_RGB32)
        frame = frame.convertToFormat(QImage::Format_ARGB32);
}

// The image only points at the view's pixels and neither copies nor owns them. It is good as long
// as the buffer lives, and it changes when the next fit writes to the same buffer.
QImage imageOver(const PictureView& view)
{
    return QImage(view.pixels, view.width, view.height, view.stride, QImage::Format_ARGB32);
}

// Requests of these sizes are not served as they are: outputSizeFor answers them with 640 x 480.
bool isSmallClientSize(const QSize& size)
{
    return size == QSize(320, 240) || size == QSize(480, 360) || size == QSize(400, 300);
}

} // namespace

// Gives time in steps of 100 ns, so one millisecond is 10,000 units. The steady clock has no fixed
// calendar start, so its values can only be compared with times taken from the same clock.
std::int64_t PipelineParts::systemClock()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
}

// The order matters: buffers and the player's receiver have to be ready before the worker starts,
// since the worker uses them without further checks. Tasks posted while the filter link is still
// being made wait in io_.
VideoDataProcess::Impl::Impl(PipelineParts parts)
    : parts_(std::move(parts))
{
    if (!parts_.clock)
        parts_.clock = PipelineParts::systemClock;
    // The pixel room is left uninitialised to spare a large fill; only the header is zeroed here.
    output_ = std::make_unique_for_overwrite<std::uint8_t[]>(kOutputBufferBytes);
    std::memset(output_.get(), 0, kHeaderBytes);
    for (auto& buffer : scaler_)
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(FrameOps::kScalerBufferBytes);
    // The filter's name table is measured in bytes, the vector in 16-bit characters, hence the
    // division by two.
    names_.resize(std::size_t(FilterLink::kNameEntries) * FilterLink::kNameEntryBytes / 2);

    if (parts_.flash) {
        // The player's pictures arrive on the starting thread; each crosses
        // to the worker as a copy of its own.
        parts_.flash->setReceiver([this](const std::uint8_t* bits, std::int32_t w, std::int32_t h) {
            if (!bits || w <= 0 || h <= 0)
                return;
            QImage copy = QImage(bits, w, h, w * 4, QImage::Format_ARGB32).copy();
            if (!copy.isNull())
                post([this, copy] { applyFlashData(copy); });
        });
    }

    // The guard keeps io_.run() from returning while the queue is empty. It has to exist before
    // the thread starts, or the worker could end before the first frame arrives.
    guard_.emplace(boost::asio::make_work_guard(io_));
    worker_ = std::thread([this] { workerMain(); });
    // The node reads the shared area on its own thread; it never waits for
    // the worker, nor the worker for it.
    if (parts_.cameraNode)
        cameraNode_ = parts_.cameraNode();
}

// Shuts down from the outside in: first the camera node and the player, which could still bring
// work, then the queue, then the thread. Members are destroyed only after this body, so the worker
// must be out of them by then.
VideoDataProcess::Impl::~Impl()
{
    cameraNode_.reset();
    if (parts_.flash)
        parts_.flash->stop();
    guard_.reset();
    // Set before stop(), so a task the worker still picks up lowers pending_ and does nothing
    // else. Tasks not yet picked up are not run.
    stopping_ = true;
    io_.stop();
    if (worker_.joinable()) {
        if (worker_.get_id() == std::this_thread::get_id())
            worker_.detach();
        else
            worker_.join();
    }
}

// Makes the filter link, serves the queue until the destructor stops it, and lets the link go on
// the same thread.
void VideoDataProcess::Impl::workerMain()
{
    setThreadName("vdp-worker");
    HRESULT hr = E_FAIL;
    std::unique_ptr<FilterLink> link = parts_.connector ? parts_.connector(hr) : nullptr;
    if (!link) {
        OV_LOG(ov::logger::kFailure, kLogSource, 807, " create OvSorvex failed! hr:" << hr);
        {
            // From here on nothing is queued; what was queued before is let go.
            std::lock_guard<std::mutex> lock(postMutex_);
            filterFailed_ = true;
        }
        // Runs what was queued before the failure without waiting for more. Each task sees
        // filterFailed_ and only lowers pending_, so the count returns to zero.
        io_.poll();
        return;
    }
    filter_ = std::move(link);
    if (parts_.lyric)
        parts_.lyric->prepareFonts();
    // Raised only once filter_ is filled and lowered again before filter_ is emptied, because the
    // direct setters look at this flag before they use the pointer.
    filterReady_ = true;
    io_.run();
    filterReady_ = false;
    filter_.reset();
}

// Queues a task for the worker, or drops it if the filter could not be made. The lock covers both
// the test and the queuing, so no task can slip in behind the poll() that clears the queue after a
// failure. Boost's post never runs the task inside the call, so the lock is not held while it
// runs.
void VideoDataProcess::Impl::post(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(postMutex_);
    if (filterFailed_)
        return;
    ++pending_;
    boost::asio::post(io_, [this, task = std::move(task)] {
        --pending_;
        if (!stopping_ && !filterFailed_)
            task();
    });
}

// Returns at once; the captured pointer keeps the frame alive until its turn. Frames that waited
// too long are dropped by the age test, not here.
void VideoDataProcess::Impl::onVideoSource(const boost::shared_ptr<VideoData>& frame)
{
    post([this, frame] { processFrame(frame); });
}

// Returns a time that never runs backwards, even with several threads asking. With lastClock_ at
// 1000, a reading of 990 skips the loop and gives 1000, while 1010 is stored and returned. A
// failed exchange reloads last, so the loop ends as soon as another thread has stored an equal or
// later time.
std::int64_t VideoDataProcess::Impl::clockNow()
{
    std::int64_t now = parts_.clock();
    std::int64_t last = lastClock_.load();
    while (now > last && !lastClock_.compare_exchange_weak(last, now)) { }
    return std::max(now, lastClock_.load());
}

// ---- direct setters ---------------------------------------------------------

void VideoDataProcess::Impl::setPipInfo(const PipInfo& info)
{
    pipX_ = info.x;
    pipY_ = info.y;
    pipW_ = info.width;
    pipH_ = info.height;
}

PipInfo VideoDataProcess::Impl::pipInfo() const
{
    return PipInfo {pipX_, pipY_, pipW_, pipH_};
}

// This is the preview's size. A width or height of zero or less switches the preview off, see
// startPreview.
void VideoDataProcess::Impl::setUiResolution(std::int32_t w, std::int32_t h)
{
    uiWidth_ = w;
    uiHeight_ = h;
}

void VideoDataProcess::Impl::setDefaultResolution(std::int32_t w, std::int32_t h)
{
    // Nothing is remembered here: before the filter is ready the call has no effect, and
    // afterwards chooseOutputSize asks the filter for its size at each frame.
    if (filterReady_)
        filter_->SetRequestedSize(w, h);
}

void VideoDataProcess::Impl::setRtmpResolution(std::int32_t w, std::int32_t h)
{
    rtmpWidth_ = w;
    rtmpHeight_ = h;
}

void VideoDataProcess::Impl::setCameraDistance(const CameraDistance& d)
{
    distanceLevel_ = d.level;
    distanceX_ = d.x;
    distanceY_ = d.y;
}

// The change runs under setMutex_, so faceStep sees either all of it or none. It must not call
// another setter that takes the same mutex, as that would lock the thread against itself.
void VideoDataProcess::Impl::setFaceSettings(const std::function<void(FaceShaper::Settings&)>& change)
{
    std::lock_guard<std::mutex> lock(setMutex_);
    change(face_);
}

bool VideoDataProcess::Impl::isLoadStatus() const
{
    return parts_.face && parts_.face->isLoading();
}

// Held weakly, so this class does not keep the recorder alive; feedRecorder tries to lock it for
// each frame.
void VideoDataProcess::Impl::setRecorder(const boost::weak_ptr<Record>& recorder)
{
    std::lock_guard<std::mutex> lock(setMutex_);
    recorder_ = recorder;
}

void VideoDataProcess::Impl::setVerticalMode(bool vertical, std::int32_t w, std::int32_t h)
{
    // This value lasts until the next frame, when chooseOutputSize derives it again from the
    // output size. The size passed on below is what has a lasting effect.
    vertical_ = vertical;
    if (filterReady_)
        filter_->SetRequestedSize(w, h);
}

// The callback is later called on the worker thread with no lock held, so it may call the setters
// here. While it runs, the next frame waits.
void VideoDataProcess::Impl::setVideoDataCallback(const boost::function<void(boost::shared_ptr<CallbackImg>)>& cb)
{
    std::lock_guard<std::mutex> lock(setMutex_);
    videoDataCallback_ = cb;
}

void VideoDataProcess::Impl::setUsedApplistCallBack(const boost::function<void(boost::shared_ptr<QList<QString>>)>& cb)
{
    std::lock_guard<std::mutex> lock(setMutex_);
    applistCallback_ = cb;
}

void VideoDataProcess::Impl::setd3dFaildCallBack(const boost::function<void(boost::shared_ptr<bool>)>& cb)
{
    std::lock_guard<std::mutex> lock(setMutex_);
    d3dCallback_ = cb;
}

void VideoDataProcess::Impl::setAudioHandlePtr(const boost::shared_ptr<AudioHandle>& handle)
{
    {
        std::lock_guard<std::mutex> lock(setMutex_);
        audioHandle_ = handle;
    }
    if (parts_.backgroundVideo)
        parts_.backgroundVideo->setMixer(handle);
}

void VideoDataProcess::Impl::startOverFlash(const QString& file, bool loop)
{
    OV_LOG(ov::logger::kTrace, kLogSource, 3792, "VideoDataProcess::Impl::startOverFlash");
    // Stopping first queues the removal of the old overlay. Pictures of the new file are posted
    // later and so come behind that removal, which therefore cannot take them away.
    stopOverFlash();
    if (parts_.flash)
        parts_.flash->start(file, loop);
}

void VideoDataProcess::Impl::stopOverFlash()
{
    OV_LOG(ov::logger::kTrace, kLogSource, 3807, "VideoDataProcess::Impl::stopOverFlash");
    if (!parts_.flash)
        return;
    // The player is stopped before the removal is queued, because a picture posted behind the
    // removal would be handed to receive() after it.
    parts_.flash->stop();
    post([this] { parts_.flash->removeOverlay(); });
}

// ---- posted setters ---------------------------------------------------------

void VideoDataProcess::Impl::applyStretchRate(std::int32_t v)
{
    // The limit keeps stretch() between the plain size and 1.25 times one side. Negative values
    // widen the picture, positive ones make it taller.
    ws_.stretch = std::clamp(v, -25, 25);
}

void VideoDataProcess::Impl::applyHueValue(std::int32_t v)
{
    ws_.hue = v;
    // A value of 100 is one full turn, so 25 gives 90 degrees.
    ws_.hueDegrees = float(v) / 100.0f * 360.0f;
}

void VideoDataProcess::Impl::applyDermaValue(std::int32_t v)
{
    // Both strengths come from the one value: 15 gives 1.5 and 0.4. They are zero together, so
    // effectPassWanted need only test dermaA.
    ws_.dermaA = float(v) / 10.0f;
    ws_.dermaB = float(v) / 75.0f * 2.0f;
}

// -1 brings back the last saved value; 1 is used without being saved.
void VideoDataProcess::Impl::applyKeyValue(std::int32_t v, std::int32_t& value, std::int32_t& saved)
{
    // Example: 400 sets both to 400; 1 then sets value to 1 and leaves saved at 400; -1 puts value
    // back to 400.
    if (v == -1) {
        value = saved;
    } else if (v == 1) {
        value = 1;
    } else {
        saved = v;
        value = v;
    }
}

void VideoDataProcess::Impl::applyBroderSmoothValue(std::int32_t v)
{
    // Maps 0 to 1000 onto 0 to 1, so 250 becomes 0.25; values outside are pulled to the nearer
    // end.
    ws_.borderSmooth = float(std::clamp(v, 0, 1000)) / 1000.0f;
}

void VideoDataProcess::Impl::applyColorValue(const QColor& colour)
{
    ws_.keyColour = colour;
    if (parts_.effectPass)
        parts_.effectPass->setKeyColour(colour);
}

void VideoDataProcess::Impl::applyFlashData(const QImage& frame)
{
    if (parts_.flash)
        parts_.flash->receive(frame);
}

// The id exists only once the worker has added the picture, so it goes back through done, which
// runs on the worker thread. Without an overlay part done is not called.
void VideoDataProcess::Impl::applyAddOverImage(
    const boost::function<void(int)>& done, const ImageInfo& info, const QImage& picture, bool atFront)
{
    if (!parts_.overlays)
        return;
    const std::int32_t id = parts_.overlays->add(info, picture, atFront);
    if (done)
        done(id);
}

void VideoDataProcess::Impl::applyModifyImageInfo(int id, const ImageInfo& info, const QImage& picture)
{
    if (parts_.overlays)
        parts_.overlays->modify(id, info, picture);
}

void VideoDataProcess::Impl::applySetOverImage(int id, const QImage& picture)
{
    if (parts_.overlays)
        parts_.overlays->replacePicture(id, picture);
}

void VideoDataProcess::Impl::applyDeleteOverImage(int id)
{
    if (parts_.overlays)
        parts_.overlays->remove(id);
}

void VideoDataProcess::Impl::applyTextInfo(const TextInfo& info)
{
    if (parts_.caption)
        parts_.caption->setTextInfo(info);
}

VideoDataProcess::TextInfo VideoDataProcess::Impl::textInfo() const
{
    return parts_.caption ? parts_.caption->textInfo() : TextInfo();
}

void VideoDataProcess::Impl::applyShowText(bool show)
{
    if (parts_.caption)
        parts_.caption->setShown(show);
}

bool VideoDataProcess::Impl::textShown() const
{
    return parts_.caption && parts_.caption->shown();
}

void VideoDataProcess::Impl::applyShowLyric(bool show)
{
    if (parts_.lyric)
        parts_.lyric->show(show);
}

void VideoDataProcess::Impl::applyLyricFile(const QString& path)
{
    if (parts_.lyric)
        parts_.lyric->setFile(path);
}

// ---- per-frame steps --------------------------------------------------------

QSize VideoDataProcess::Impl::outputSizeFor(const QSize& requested, bool* vertical)
{
    QSize out = requested;
    // Besides the small sizes, this catches an empty request, for instance when no size has been
    // set. Further on, a square counts as vertical.
    if (isSmallClientSize(out) || out.width() <= 0 || out.height() <= 0) {
        *vertical = false;
        return QSize(640, 480);
    }
    *vertical = out.height() >= out.width();
    // The shared area holds 1920 x 1080 pixels: a larger request gets the
    // largest picture of its shape that fits; the clients scale it up.
    const std::int64_t room = std::int64_t(kMaxOutputWidth) * kMaxOutputHeight;
    // Counted in 64 bits, since the product of two large sides would overflow an int. The limit is
    // on the number of pixels and not on each side, so 1080 x 1920 passes unchanged.
    const std::int64_t area = std::int64_t(out.width()) * out.height();
    if (area > room) {
        // The root spreads the reduction over both sides: 3840 x 2160 has four times the room, so
        // f is 0.5 and the result 1920 x 1080.
        const double f = std::sqrt(double(room) / double(area));
        int w = std::max(1, static_cast<int>(out.width() * f));
        int h = std::max(1, static_cast<int>(out.height() * f));
        // Needed for extreme shapes, where a side raised to 1 can push the area over the room
        // again. The longer side gives way, so neither reaches zero.
        while (std::int64_t(w) * h > room) {
            if (w >= h)
                --w;
            else
                --h;
        }
        out = QSize(w, h);
    }
    return out;
}

// Takes one record through all steps on the worker thread. The order is part of the result:
// fitting comes before the effects, so they work at output size, and overlays come after the
// picture-in-picture step, so they lie on the combined picture.
void VideoDataProcess::Impl::processFrame(const boost::shared_ptr<VideoData>& record)
{
    if (!filterReady_ || !record)
        return;
    if (record->lyricTime != -1) {
        // A record with a lyric time carries only the clock for captions and lyrics. Its picture,
        // if it has one, is not looked at.
        ws_.lyricClockMs = record->lyricTime;
        return;
    }
    if (!passesAgeTest(*record))
        return;
    if (!ws_.firstFrame) {
        ws_.firstFrame = true;
        reportFirstFrame();
    }
    const QSize out = chooseOutputSize();
    QImage frame = record->image;
    if (frame.isNull())
        return;
    // Until a step makes new pixels, the frame shares them with the record. Qt copies them on the
    // first write, so the record's own image stays as it was.
    keepFrameFormat(frame);
    const int type = record->sourceType;

    if (type == kSourceWebcam)
        rotateAndZoom(frame);
    // A kept screen picture ends here and is shown with the camera frames that follow.
    if (storeScreenForPip(*record, frame))
        return;
    const QRect fittedArea = fitToOutput(frame, type, out);
    const bool letterboxed = ws_.sixteenByNine && type != kSourceCapture;
    if (letterboxed)
        frameSixteenByNine(frame);
    if (type == kSourceWebcam) {
        stretch(frame);
        effectPass(frame);
        faceStep(frame);
        mirrors(frame);
    }
    // False means the frame was only kept as the inset for the other source, so there is nothing
    // to send.
    if (!pictureInPicture(frame, type, out))
        return;
    // Two pictures side by side or stacked make a new frame of their own.
    const int mode = pipMode();
    // The bars found for the camera alone no longer match a recomposed frame, so its picture area
    // stays empty. An empty area is also what fitToOutput returns when there are no bars.
    const bool recomposed = (mode == PipSideBySide || mode == PipStacked) && type == kSourceWebcam;
    // Captions and overlays lie on the picture, not on the black bars of
    // its fit into the output.
    QRect pictureArea;
    if (!recomposed)
        pictureArea = letterboxed ? sixteenByNineArea(frame.size()) : fittedArea;
    overlaysAndText(frame, pictureArea);
    // The preview has to be set up before the filter write, because that write may fill it in the
    // same pass; sendPreview then fills it if still needed and delivers it.
    Preview preview = startPreview(frame);
    writeToFilter(frame, record->sampleTime, preview);
    sendPreview(frame, preview);
    reportClients();
    // A played file's pictures carry their moment on the file's clock; other
    // sources' sample times are their own clocks, their capture time ours.
    feedRecorder(frame, type == kSourceMediaFile ? record->sampleTime : record->captureTime);
}

bool VideoDataProcess::Impl::passesAgeTest(const VideoData& record)
{
    // The cast also turns away frames dated in the future: with the clock at 1000 and a capture
    // time of 1200, the difference of -200 becomes a huge unsigned number, far above either limit.
    const std::uint64_t age = static_cast<std::uint64_t>(clockNow() - record.captureTime);
    const std::int64_t limit = pipMode() != PipNone ? kMaxAgeWithPip : kMaxAgeAlone;
    return age <= static_cast<std::uint64_t>(limit);
}

// Tells the callback whether the effect pass is of the Fragment kind; it gets false for another
// kind and also when there is no pass. A callback set after the first fresh frame has missed this
// report.
void VideoDataProcess::Impl::reportFirstFrame()
{
    boost::function<void(boost::shared_ptr<bool>)> cb;
    {
        std::lock_guard<std::mutex> lock(setMutex_);
        cb = d3dCallback_;
    }
    const bool fragmentPass = parts_.effectPass && parts_.effectPass->kind() == PipelineEffectPass::Kind::Fragment;
    if (cb)
        cb(boost::make_shared<bool>(fragmentPass));
}

// Asked anew for each frame, so a change of size takes effect with the next one. If the filter
// leaves both numbers at zero, outputSizeFor falls back to 640 x 480.
QSize VideoDataProcess::Impl::chooseOutputSize()
{
    QSize requested;
    if (useRtmp_) {
        requested = QSize(rtmpWidth_, rtmpHeight_);
    } else {
        std::int32_t w = 0, h = 0;
        filter_->GetRequestedSize(&w, &h);
        requested = QSize(w, h);
    }
    bool vertical = false;
    const QSize out = outputSizeFor(requested, &vertical);
    vertical_ = vertical;
    return out;
}

void VideoDataProcess::Impl::rotateAndZoom(QImage& frame)
{
    const int degrees = rotation_;
    if (degrees != 0) {
        // A quarter turn swaps width and height. Other angles give a larger picture with empty
        // corners, which the later fit brings back to the output size.
        frame = frame.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
        keepFrameFormat(frame);
    }
    const int level = distanceLevel_;
    if (level != 0) {
        const int w = frame.width(), h = frame.height();
        // The level sets how much is cut away, in fortieths: level 10 on 640 x 480 leaves 480 x
        // 360. A negative level makes the cut larger than the frame, and Qt fills the outside with
        // zero pixels. From level 40 on nothing would be left, so the frame stays whole.
        const int cw = w + (level * w) / (-40);
        const int ch = h + (level * h) / (-40);
        if (cw > 0 && ch > 0) {
            // The offsets are fortieths of the spare room: with 160 pixels to spare, 0 is the left
            // edge, 20 starts at 80 and so is centred, and 40 is the right edge.
            const int x = (w - cw) * distanceX_ / 40;
            const int y = (h - ch) * distanceY_ / 40;
            frame = frame.copy(x, y, cw, ch);
        }
    }
}

bool VideoDataProcess::Impl::storeScreenForPip(const VideoData& record, const QImage& frame)
{
    const int mode = pipMode();
    if (record.sourceType != kSourceCapture)
        return false;
    // In these modes the camera frame drives the output and the screen only supplies the second
    // picture. In a plain inset the screen is the main picture, so it goes on through the steps.
    if (mode == PipSideBySide || mode == PipStacked || (mode == PipInset && pipSwap())) {
        // Kept at its own size, before any fit, so the later scaling to a half or an inset starts
        // from the full picture.
        ws_.storedPip = frame.copy();
        return true;
    }
    return false;
}

// Brings the frame to the output size and returns where the picture lies between its bars, or an
// empty rectangle if it has none. Afterwards the frame is usually a view over output_ or a scaler
// buffer, which the next fit overwrites, so whoever keeps it must copy it.
QRect VideoDataProcess::Impl::fitToOutput(QImage& frame, int type, const QSize& out)
{
    if (frame.size() == out)
        return {};
    // Cover fills the whole output and cuts off what sticks out, so it leaves no bars. The other
    // cases show the whole picture and may have them.
    const bool cover = type == kSourceWebcam && (out.height() > out.width() || out == QSize(720, 405));
    const PictureView source {
        const_cast<std::uint8_t*>(frame.constBits()), frame.width(), frame.height(), int(frame.bytesPerLine())};
    PictureView fitted;
    if (std::size_t(out.width()) * std::size_t(out.height()) * 4 <= kPixelRoomBytes) {
        // The fitted frame goes straight into the output record's pixel room:
        // the later steps work on it there, and the write to the filter
        // finds it in place instead of copying it once more.
        const PictureView room {output_.get() + kHeaderBytes, out.width(), out.height(), out.width() * 4};
        if (cover) {
            fitted = FrameOps::coverFit(source.pixels, source.width, source.height, source.stride, out.width(),
                out.height(), ScalerBufferPair {outputPair().first, room.pixels});
        } else {
            FrameOps::letterboxInto(source, room);
            fitted = room;
        }
    } else if (cover) {
        fitted = FrameOps::coverFit(
            source.pixels, source.width, source.height, source.stride, out.width(), out.height(), outputPair());
    } else {
        fitted = FrameOps::letterboxFit(
            source.pixels, source.width, source.height, source.stride, out.width(), out.height(), outputPair());
    }
    if (fitted.isNull()) {
        // Only a target beyond the scaler buffers gets here; the output size
        // never is one.
        frame = frame.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        keepFrameFormat(frame);
        return {};
    }
    frame = imageOver(fitted);
    if (cover)
        return {};
    const FitArea area = FrameOps::letterboxArea(source.width, source.height, out.width(), out.height());
    if (area.width == out.width() && area.height == out.height())
        return {};
    return QRect(area.x, area.y, area.width, area.height);
}

QRect VideoDataProcess::Impl::sixteenByNineArea(QSize frame)
{
    // The band is three quarters of the height, which is 16:9 on a 4:3 frame: 480 rows give 40 * 9
    // = 360, starting at row 60. Dividing first rounds down to a multiple of nine, and fewer than
    // 12 rows give no band at all.
    const int bandHeight = (frame.height() / 12) * 9;
    return QRect(0, (frame.height() - bandHeight) / 2, frame.width(), bandHeight);
}

void VideoDataProcess::Impl::frameSixteenByNine(QImage& frame)
{
    const int w = frame.width(), h = frame.height();
    const int bandHeight = sixteenByNineArea(frame.size()).height();
    if (bandHeight <= 0)
        return;
    // The whole picture is squeezed into the band, not cropped. It has to be scaled into an image
    // of its own first, because the fill below wipes the frame.
    QImage band = frame.scaled(w, bandHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    keepFrameFormat(band);
    frame.fill(0);
    const PictureView target {frame.bits(), w, h, int(frame.bytesPerLine())};
    const PictureView source {band.bits(), band.width(), band.height(), int(band.bytesPerLine())};
    FrameOps::centredRowPaste(source, target);
}

void VideoDataProcess::Impl::stretch(QImage& frame)
{
    const int s = ws_.stretch;
    if (s != 0) {
        const int w = frame.width(), h = frame.height();
        // Enlarges one side and cuts the middle back out, so the frame keeps its size. With s =
        // -20 and a width of 640, the picture is scaled to 768 and the cut starts at 384 - 320 =
        // 64.
        const int nw = s < 0 ? (100 - s) * w / 100 : w;
        const int nh = s > 0 ? (100 + s) * h / 100 : h;
        QImage scaled = frame.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frame = scaled.copy(nw / 2 - w / 2, nh / 2 - h / 2, w, h);
        keepFrameFormat(frame);
    }
    // The effect pass gets this value in its settings, so the warp is done here only when there is
    // no pass; otherwise it would be applied twice.
    if (ws_.stretch2 != 0 && !parts_.effectPass)
        FrameOps::horizontalWarp(PictureView {frame.bits(), frame.width(), frame.height(), int(frame.bytesPerLine())},
            float(ws_.stretch2) / 100.0f);
}

// The pass runs only if one of these is set. A new effect has to be added here as well as to the
// settings, or it stays without effect while the others are off.
bool VideoDataProcess::Impl::effectPassWanted() const
{
    const bool blend = parts_.overlays && parts_.overlays->blendPresent();
    return ws_.hueDegrees != 0 || ws_.lightness != 0 || ws_.saturation != 0 || ws_.cyan != 0 || ws_.magenta != 0
        || ws_.yellow != 0 || contrast_ != 0 || ws_.dermaA != 0 || ws_.sharpening != 0 || ws_.matOn || blend
        || ws_.stretch2 != 0;
}

void VideoDataProcess::Impl::effectPass(QImage& frame)
{
    if (!parts_.effectPass || !effectPassWanted())
        return;
    PipelineEffectPass& pass = *parts_.effectPass;
    const QSize size = frame.size();

    QImage background;
    // Source -1 means no background, 0 takes it from the overlays, and other values take the
    // newest frame of the background video. If none is to be had the image stays null, and the
    // pass is told so by both the flag and the pointer.
    if (ws_.matOn && ws_.matSource != -1) {
        if (ws_.matSource != 0) {
            if (parts_.backgroundVideo)
                background = parts_.backgroundVideo->newestFrame();
        } else if (parts_.overlays) {
            background = parts_.overlays->renderMatBackground(size);
        }
    }
    const bool blendPresent = parts_.overlays && parts_.overlays->blendPresent();
    // The blend picture is drawn and handed over only after a change, so between changes the pass
    // works with the one it was given before.
    if (blendPresent && parts_.overlays->takeBlendChanged()) {
        const QImage filterPicture = parts_.overlays->renderBlendImage(size);
        if (!filterPicture.isNull())
            pass.setFilter(filterPicture);
    }

    EffectSettings settings;
    settings.hueDegrees = ws_.hueDegrees;
    settings.lightness = ws_.lightness;
    settings.saturation = ws_.saturation;
    settings.cyan = ws_.cyan;
    settings.magenta = ws_.magenta;
    settings.yellow = ws_.yellow;
    settings.similarity = float(ws_.similarity);
    settings.blend = float(ws_.blend);
    settings.reduceFlow = float(ws_.reduceFlow);
    settings.broderSmooth = ws_.borderSmooth;
    settings.contrast = contrast_;
    settings.stretchRate2 = ws_.stretch2;
    settings.dermaB = ws_.dermaB;
    settings.sharpening = ws_.sharpening;
    settings.backgroundPresent = !background.isNull();
    settings.mat = ws_.matOn;
    settings.blendPresent = blendPresent;
    pass.process(frame, fillEffectParams(settings), background.isNull() ? nullptr : &background);
}

void VideoDataProcess::Impl::faceStep(QImage& frame)
{
    // The face step loads its models when a face effect first asks for them.
    if (!parts_.face)
        return;
    // Works on a copy, so the mutex is free again before apply() runs; setters would otherwise
    // wait out the whole face step. A pendant alone is enough to need the step, even with the
    // shaping off.
    FaceShaper::Settings settings;
    {
        std::lock_guard<std::mutex> lock(setMutex_);
        settings = face_;
    }
    const bool shaping = settings.eyesOn || settings.cheekboneOn || settings.cheeksOn || settings.chinOn;
    const bool pendant = parts_.overlays && parts_.overlays->hasFacePendant();
    if (shaping || pendant)
        parts_.face->apply(frame, settings, parts_.overlays.get());
}

void VideoDataProcess::Impl::mirrors(QImage& frame)
{
    if (ws_.mirrorOn && (ws_.mirrorHorizontal || ws_.mirrorVertical)) {
        frame = frame.mirrored(ws_.mirrorHorizontal, ws_.mirrorVertical);
        keepFrameFormat(frame);
    }
    if (ws_.doubleSidedMirror) {
        const int w = frame.width();
        for (int y = 0; y < frame.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
            // Copies the left half mirrored onto the right: in a row of six, pixels 3, 4 and 5
            // take 2, 1 and 0. Since the plain mirror ran first, a horizontal one decides which
            // half is doubled.
            for (int x = w / 2; x < w; ++x)
                row[x] = row[w - 1 - x];
        }
    }
}

// Combines the camera and the screen, and returns false when this frame was only stored for later.
// Other source types pass through unchanged.
bool VideoDataProcess::Impl::pictureInPicture(QImage& frame, int type, const QSize& out)
{
    const int mode = pipMode();
    const bool swap = pipSwap();
    if ((mode == PipSideBySide || mode == PipStacked) && type == kSourceWebcam) {
        // Until a screen picture has arrived, the camera fills the output alone.
        if (ws_.storedPip.isNull())
            return true;
        const int W = out.width(), H = out.height();
        // At 1280 x 720, side by side gives two areas of 640 x 720, the second starting at column
        // 640. The swap exchanges only the places: the camera still covers its half and the screen
        // is still letterboxed.
        const QSize half = mode == PipSideBySide ? QSize(W / 2, H) : QSize(W, H / 2);
        QPoint cameraAt(0, 0);
        QPoint storedAt = mode == PipSideBySide ? QPoint(W / 2, 0) : QPoint(0, H / 2);
        if (swap)
            std::swap(cameraAt, storedAt);
        QImage canvas(out, QImage::Format_ARGB32);
        canvas.fill(kOpaqueBlack);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The camera frame may lie in the very buffers the fit writes to.
        const QImage camera = frame.copy();
        const PictureView cameraHalf = FrameOps::coverFit(camera.constBits(), camera.width(), camera.height(),
            camera.bytesPerLine(), half.width(), half.height(), outputPair());
        // Has to be painted before the second fit, because both fits use the same buffer pair and
        // the image is only a view over it.
        if (!cameraHalf.isNull())
            painter.drawImage(cameraAt, imageOver(cameraHalf));
        const QImage& stored = ws_.storedPip;
        const PictureView storedHalf = FrameOps::letterboxFit(stored.constBits(), stored.width(), stored.height(),
            stored.bytesPerLine(), half.width(), half.height(), outputPair());
        if (!storedHalf.isNull())
            painter.drawImage(storedAt, imageOver(storedHalf));
        // Ended before the assignment, since Qt makes a full copy of an image that is still being
        // painted on.
        painter.end();
        frame = canvas;
        return true;
    }
    if (mode == PipInset && (type == kSourceWebcam || type == kSourceCapture)) {
        // Without the swap the camera is stored and the screen is the base. With it the camera is
        // the base, and the screen has already been stored by storeScreenForPip.
        const bool storeThis = swap ? type == kSourceCapture : type == kSourceWebcam;
        if (storeThis) {
            // By now the frame has been fitted and has its effects, so the inset shows the camera
            // with them. The copy is needed because the frame may lie in a buffer the next fit
            // reuses.
            ws_.storedPip = frame.copy();
            return false;
        }
        const PipInfo inset = pipInfo();
        // The position and size are in output pixels, and the shape is not preserved. The stored
        // picture is drawn again on each base frame until a newer one replaces it.
        if (!ws_.storedPip.isNull() && inset.width > 0 && inset.height > 0) {
            const QImage small
                = ws_.storedPip.scaled(inset.width, inset.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawImage(QPoint(inset.x, inset.y), small);
        }
    }
    return true;
}

// Later layers cover earlier ones: overlays, then the caption, then the lyric. The lyric also
// waits until a lyric clock has arrived.
void VideoDataProcess::Impl::overlaysAndText(QImage& frame, const QRect& pictureArea)
{
    if (parts_.overlays)
        parts_.overlays->draw(frame, static_cast<bool>(parts_.effectPass));
    if (parts_.caption && parts_.caption->isShown()) {
        parts_.caption->setVerticalMode(vertical_);
        parts_.caption->setPictureArea(pictureArea);
        parts_.caption->draw(frame, ws_.lyricClockMs);
    }
    if (parts_.lyric && parts_.lyric->isShown() && ws_.lyricClockMs != -1)
        parts_.lyric->draw(frame, ws_.lyricClockMs);
}

// Offers the rows to the filter directly and, if it does not take them, gathers header and pixels
// in output_ and sends that. A frame too large for the pixel room is not written, but the steps
// after this one still get it.
void VideoDataProcess::Impl::writeToFilter(const QImage& frame, std::int64_t sampleTime, Preview& preview)
{
    const int w = frame.width(), h = frame.height();
    const std::size_t rowBytes = std::size_t(w) * 4;
    if (rowBytes * h > kPixelRoomBytes)
        return;
    std::uint8_t* out = output_.get();
    // The header's own fields, from byte 28 on; the bytes before them belong
    // to the filter's write (time stamp and sequence).
    FrameHeader header {};
    header.payloadBytes = static_cast<std::int32_t>(rowBytes * h);
    header.width = w;
    header.height = h;
    header.sampleTime = sampleTime;
    constexpr std::size_t fields = offsetof(FrameHeader, payloadBytes);
    std::memcpy(out + fields, reinterpret_cast<const std::uint8_t*>(&header) + fields, sizeof header - fields);
    // Where the fit can be made in the same read as the copy, the preview is
    // fitted from the frame as its rows go into the filter's area: the frame
    // comes from memory once for both. Elsewhere the fit waits for the write
    // to end (sendPreview): the area counts as being written for as long as
    // the writer is in it, and every camera client that reads meanwhile has
    // to read again; on a busy machine, writes that long leave the clients
    // almost no moment to read a whole frame in.
    const PictureView source {const_cast<std::uint8_t*>(frame.constBits()), w, h, int(frame.bytesPerLine())};
    FilterLink::RowsWriter writer;
    // A preview of the frame's own size needs no fit, so it is left to the row copy in
    // sendPreview.
    if (preview.receiver && frame.size() != QSize(preview.target.width, preview.target.height)
        && FrameOps::copyAndLetterboxShareARead(w, h, rowBytes * h, preview.target.width, preview.target.height)) {
        // The writer holds references to locals of this call, so it may be used only until
        // SetFrameRows returns. The made flag keeps sendPreview from doing the fit again.
        writer = [&preview, &source](std::uint8_t* destination, std::size_t bytes) {
            FrameOps::copyAndLetterbox(source, destination, bytes, preview.target, !preview.barsPainted);
            preview.made = true;
        };
    }
    // The filter takes the rows where they lie (fitted in place into the
    // output record, see fitToOutput, or in the frame): no record to gather.
    if (filter_->SetFrameRows(header, frame.constBits(), static_cast<std::int32_t>(rowBytes), h,
            static_cast<std::int32_t>(frame.bytesPerLine()), writer)
        == S_OK)
        return;
    std::uint8_t* pixels = out + kHeaderBytes;
    if (frame.constBits() == pixels) {
        // Fitted in place and worked on there.
    } else if (std::size_t(frame.bytesPerLine()) == rowBytes) {
        // Without padding at the row ends one copy does; otherwise the rows are packed one by one,
        // because the header announces exactly width * 4 * height bytes.
        std::memcpy(pixels, frame.constBits(), rowBytes * h);
    } else {
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels + rowBytes * y, frame.constScanLine(y), rowBytes);
    }
    // Readers take the header and the payload it announces and never look
    // past it, so the bytes behind the picture need not travel.
    filter_->SetFrameData(out, static_cast<std::int32_t>(kHeaderBytes + rowBytes * h));
}

// Picks the receiver and the memory for this frame's preview. An empty receiver in the result
// means no preview, and that is what the later steps test.
VideoDataProcess::Impl::Preview VideoDataProcess::Impl::startPreview(const QImage& frame)
{
    Preview preview;
    {
        std::lock_guard<std::mutex> lock(setMutex_);
        preview.receiver = videoDataCallback_;
    }
    if (!preview.receiver)
        return preview;
    const int width = uiWidth_, height = uiHeight_;
    const std::size_t rowBytes = std::size_t(std::max(width, 0)) * 4;
    if (width <= 0 || height <= 0 || rowBytes * std::size_t(height) > FrameOps::kScalerBufferBytes) {
        preview.receiver.clear();
        return preview;
    }
    // The last preview is filled again once every receiver has let it go:
    // its pixel storage is already there, and the fit writes straight into it.
    if (!previewSpare_ || previewSpare_.use_count() != 1) {
        previewSpare_ = boost::make_shared<CallbackImg>();
        previewBarsFor_ = QSize();
    }
    preview.img = previewSpare_;
    CallbackImg& img = *preview.img;
    if (img.pixels.size() != rowBytes * height)
        img.pixels.resize(rowBytes * height);
    // A spare filled before from a frame of this size into a preview of
    // this size still has its bars.
    preview.barsPainted = previewBarsFor_ == frame.size() && img.previewWidth == width && img.previewHeight == height;
    // The sizes are updated only after the comparison above. Done earlier, the new values would be
    // compared with themselves and remains of an older picture could stay in the bars.
    previewBarsFor_ = frame.size();
    img.previewWidth = width;
    img.previewHeight = height;
    img.outputWidth = frame.width();
    img.outputHeight = frame.height();
    preview.target = PictureView {reinterpret_cast<std::uint8_t*>(img.pixels.data()), width, height, int(rowBytes)};
    return preview;
}

// Fills the preview if the filter write has not done so, then delivers it. Equal sizes are copied
// row by row, because the frame's rows may be padded.
void VideoDataProcess::Impl::sendPreview(const QImage& frame, Preview& preview)
{
    if (!preview.receiver)
        return;
    const PictureView& target = preview.target;
    if (frame.size() == QSize(target.width, target.height)) {
        for (int y = 0; y < target.height; ++y)
            std::memcpy(target.row(y), frame.constScanLine(y), std::size_t(target.width) * 4);
    } else if (!preview.made) {
        const PictureView source {
            const_cast<std::uint8_t*>(frame.constBits()), frame.width(), frame.height(), int(frame.bytesPerLine())};
        FrameOps::scale(source, FrameOps::letterboxBars(source, target, !preview.barsPainted));
    }
    // The receiver shares the image and may keep it; startPreview will then leave that one alone.
    preview.receiver(preview.img);
}

void VideoDataProcess::Impl::reportClients()
{
    std::int32_t count = 0;
    filter_->GetUsedApplist(names_.data(), &count);
    // With no clients nothing is sent, so the callback does not hear of the count falling to zero.
    if (count < 1)
        return;
    // names_ has room for this many entries only, so a larger count must not lead the loop past
    // its end.
    count = std::min(count, FilterLink::kNameEntries);
    constexpr int kEntryChars = FilterLink::kNameEntryBytes / 2;
    auto list = boost::make_shared<QList<QString>>();
    for (int i = 0; i < count; ++i) {
        const char16_t* entry = names_.data() + std::size_t(i) * kEntryChars;
        int length = 0;
        // A name ends at its first zero or, if it fills the whole entry, at the entry's end;
        // without that limit the loop would run on into the next name.
        while (length < kEntryChars && entry[length] != 0)
            ++length;
        list->append(QString::fromUtf16(entry, length));
    }
    boost::function<void(boost::shared_ptr<QList<QString>>)> cb;
    {
        std::lock_guard<std::mutex> lock(setMutex_);
        cb = applistCallback_;
    }
    if (cb)
        cb(list);
}

void VideoDataProcess::Impl::feedRecorder(const QImage& frame, std::int64_t captureTime)
{
    boost::shared_ptr<Record> recorder;
    {
        std::lock_guard<std::mutex> lock(setMutex_);
        // The locked pointer keeps the recorder alive until this call is over, even if its owner
        // lets go meanwhile.
        recorder = recorder_.lock();
    }
    if (!recorder)
        return;
    // A pause holds back the recording only; a running RTMP push still gets its frames.
    if ((recorder->is_recording() && !recorder->is_record_pause()) || recorder->is_rtmp_pusing()) {
        // A deep copy, because the frame may be a view over buffers that the next frame
        // overwrites.
        QImage copy = frame.copy();
        recorder->add_video_data(copy, captureTime);
    }
}
