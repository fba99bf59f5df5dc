/*
 * Keeps the overlay entries in drawing order and draws them into the frame. Entries and elements
 * are stored apart and joined by id: an element comes from a given picture, or is built from the
 * entry's path at first use. draw paints the ordinary entries, while face pendants and mat
 * backgrounds are fetched through their own render methods, as is the blend image when an effect
 * pass uses it. Changing an entry drops its element and any remembered load failure.
 */
#include "src/overlays/OverlayImages.h"

#include "src/pipeline/FrameOps.h"
#include "src/overlays/MyAnimationImage.h"
#include "src/overlays/OverlayPixels.h"
#include "src/overlays/OverlayPlacement.h"
#include "src/overlays/PendantPackage.h"

#include "platform/tracewell/Logger.h"

#include <QImageReader>
#include <QPainter>

#include <optional>

namespace {

constexpr const char* kLogSource = "src\\videodataprocess";
constexpr std::int32_t kFacePendantKind = 5;
constexpr std::int32_t kLastPlainKind = 6;

// bits() gives the image its own pixels first if they are shared. The view owns nothing, so the
// image must outlive it.
PictureView viewOf(QImage& image)
{
    return PictureView {image.bits(), image.width(), image.height(), int(image.bytesPerLine())};
}

} // namespace

OverlayImages::OverlayImages(Clocks clocks)
    : clocks_(std::move(clocks))
{
}

bool OverlayImages::hasFacePendant() const
{
    return firstFacePendantEntry() != nullptr;
}

// Reading clears the flag, so one change is reported once.
bool OverlayImages::takeBlendChanged()
{
    const bool changed = blendChanged_;
    blendChanged_ = false;
    return changed;
}

std::unique_ptr<MyImageElement> OverlayImages::staticElement(const QImage& picture) const
{
    if (picture.isNull())
        return nullptr;
    return std::make_unique<MyStaticImage>(picture, clocks_.now);
}

std::int32_t OverlayImages::add(const VideoDataProcess::ImageInfo& info, const QImage& picture, bool atFront)
{
    const std::int32_t id = OverlayPlacement::nextId(overlayIds_);
    if (atFront)
        overlays_.push_front(OverlayEntry {id, info});
    else
        overlays_.push_back(OverlayEntry {id, info});
    overlayIds_.insert(id);
    // With a null picture no element is stored, and overlayElementFor later builds one from the
    // path.
    if (auto element = staticElement(picture))
        overlayElements_[id] = std::move(element);
    if (info.blendImage) {
        blendPresent_ = true;
        blendChanged_ = true;
    }
    return id;
}

// The failure mark goes with the element; if it stayed, an entry given a new path would never be
// loaded.
void OverlayImages::dropElement(std::int32_t id)
{
    overlayElements_.erase(id);
    failed_.erase(id);
}

// The entry keeps its id and its place in the drawing order. An unknown id changes nothing.
void OverlayImages::modify(std::int32_t id, const VideoDataProcess::ImageInfo& info, const QImage& picture)
{
    for (OverlayEntry& entry : overlays_) {
        if (entry.id != id)
            continue;
        dropElement(id);
        if (auto element = staticElement(picture))
            overlayElements_[id] = std::move(element);
        entry.info = info;
        return;
    }
}

// Only the picture changes, not the settings. A null picture drops the current one, and the next
// use falls back to the entry's path, if it has one.
void OverlayImages::replacePicture(std::int32_t id, const QImage& picture)
{
    for (OverlayEntry& entry : overlays_) {
        if (entry.id != id)
            continue;
        dropElement(id);
        if (auto element = staticElement(picture))
            overlayElements_[id] = std::move(element);
        return;
    }
}

void OverlayImages::remove(std::int32_t id)
{
    for (auto it = overlays_.begin(); it != overlays_.end(); ++it) {
        if (it->id != id)
            continue;
        if (it->info.blendImage)
            blendPresent_ = false;
        overlays_.erase(it);
        break;
    }
    overlayIds_.erase(id);
    dropElement(id);
}

std::optional<OverlayList::FacePendant> OverlayImages::firstFacePendant()
{
    const OverlayEntry* entry = firstFacePendantEntry();
    if (!entry)
        return std::nullopt;
    const VideoDataProcess::ImageInfo& info = entry->info;
    return FacePendant {info.path, info.pendantWidthScale, info.pendantHeightScale, info.pendantOffsetX,
        info.pendantOffsetY};
}

// Drawn in scale-only mode, so the picture is not mirrored. The returned QImage shares pixels by
// reference count and stays valid when the element draws again.
QImage OverlayImages::renderFacePendant(const QSize& size)
{
    const OverlayEntry* entry = firstFacePendantEntry();
    MyImageElement* element = entry ? overlayElementFor(*entry) : nullptr;
    if (!element)
        return QImage();
    bool first = false;
    const QImage* picture = element->draw(first, size.width(), size.height(), entry->info.lumaAlpha,
        entry->info.keyTransparent, entry->info.keyColor, false, true, 0);
    return picture ? *picture : QImage();
}

const OverlayEntry* OverlayImages::firstFacePendantEntry() const
{
    for (const OverlayEntry& entry : overlays_) {
        if (entry.info.facePendant)
            return &entry;
    }
    return nullptr;
}

std::unique_ptr<MyImageElement> OverlayImages::buildFromPath(const VideoDataProcess::ImageInfo& info)
{
    ++fileLoads_;
    // Kind 5 is a package whatever the flag says, kind 6 is a plain file even with the flag set,
    // and kind 7 is a package only with it.
    const bool package = info.kind == kFacePendantKind || (info.kind > kLastPlainKind && info.packaged);
    if (package) {
        QString why;
        auto element = PendantPackage::load(info.path, clocks_.ticks, &why);
        if (!element)
            OV_LOG(ov::logger::kFailure, kLogSource, 0, "pendant package " << info.path.toStdString() << ": "
                                                                          << why.toStdString());
        return element;
    }
    // The format is read from the content, so a wrong file extension does not matter.
    QImageReader reader(info.path);
    reader.setDecideFormatFromContent(true);
    const int count = reader.imageCount();
    if (count <= 0) {
        // Some single-picture formats report no count; one read tells.
        const QImage one = reader.read();
        return staticElement(one);
    }
    if (count == 1)
        return staticElement(reader.read());
    auto animation = std::make_unique<MyAnimationImage>(clocks_.ticks);
    if (!animation->load(reader))
        return nullptr;
    return animation;
}

MyImageElement* OverlayImages::overlayElementFor(const OverlayEntry& entry)
{
    const auto found = overlayElements_.find(entry.id);
    if (found != overlayElements_.end())
        return found->second.get();
    // A failed entry is remembered because draw asks for every frame; without this the file would
    // be opened again each time.
    if (failed_.count(entry.id) || entry.info.path.isEmpty())
        return nullptr;
    auto element = buildFromPath(entry.info);
    if (!element) {
        failed_.insert(entry.id);
        return nullptr;
    }
    // The pointer is taken before the move. The map owns the element, so the pointer is good only
    // until the entry is modified, given a new picture or removed.
    MyImageElement* raw = element.get();
    overlayElements_[entry.id] = std::move(element);
    return raw;
}

// The member pointer names the flag to look for. The first entry carrying it decides: if that one
// cannot be drawn the result is null, and later entries are not tried.
QImage OverlayImages::renderFirst(bool VideoDataProcess::ImageInfo::*role, const QSize& size)
{
    for (const OverlayEntry& entry : overlays_) {
        if (!(entry.info.*role))
            continue;
        MyImageElement* element = overlayElementFor(entry);
        if (!element)
            return QImage();
        bool first = false;
        const QImage* picture = element->draw(first, size.width(), size.height(), entry.info.lumaAlpha,
            entry.info.keyTransparent, entry.info.keyColor, true, false, 0);
        if (!picture)
            return QImage();
        // The effect pass reads straight (not premultiplied) pixels.
        return picture->format() == QImage::Format_ARGB32_Premultiplied
            ? picture->convertToFormat(QImage::Format_ARGB32)
            : *picture;
    }
    return QImage();
}

QImage OverlayImages::renderMatBackground(const QSize& size)
{
    return renderFirst(&VideoDataProcess::ImageInfo::matBackground, size);
}

QImage OverlayImages::renderBlendImage(const QSize& size)
{
    return renderFirst(&VideoDataProcess::ImageInfo::blendImage, size);
}

void OverlayImages::draw(QImage& frame, bool effectPassInUse)
{
    if (overlays_.empty() || frame.isNull())
        return;
    const int W = frame.width(), H = frame.height();
    // The canvas is not copied back at the end, so it has to refer to the frame's own pixels.
    QImage canvas = OverlayPixels::paintable(frame);
    // Opened at the first entry that needs it and shared by those that follow, so a frame with
    // nothing to paint costs no painter.
    std::optional<QPainter> painter;
    auto paint = [&]() -> QPainter& {
        if (!painter)
            painter.emplace(&canvas);
        return *painter;
    };
    // Removal waits for the end of the loop, because remove erases from the list being walked.
    std::int32_t noted = -1;
    for (const OverlayEntry& entry : overlays_) {
        const VideoDataProcess::ImageInfo& info = entry.info;
        bool firstCycle = false;
        if (info.facePendant || info.matBackground)
            continue;
        // The effect pass gets this picture through renderBlendImage; drawing it here too would
        // apply it twice.
        if (info.blendImage && effectPassInUse)
            continue;
        MyImageElement* element = overlayElementFor(entry);
        if (!element)
            continue;
        if (info.blendImage) {
            const QImage* picture = element->draw(
                firstCycle, W, H, info.lumaAlpha, info.keyTransparent, info.keyColor, true, false, 0);
            // The blend runs in list order: entries before it are blended over, and later ones
            // reopen the painter and lie on top. A picture of another size is left out.
            if (picture && picture->size() == frame.size()) {
                // The blend writes the frame's pixels directly.
                painter.reset();
                // viewOf asks for writable pixels, which gives this copy its own data if still
                // shared, so the element's cached picture stays unchanged.
                QImage pendant = picture->convertToFormat(QImage::Format_ARGB32);
                FrameOps::filterBlend(viewOf(frame), viewOf(pendant));
            }
        } else if (info.fullFrame) {
            const QImage* picture = element->draw(
                firstCycle, W, H, info.lumaAlpha, info.keyTransparent, info.keyColor, false, false, 0);
            if (picture)
                paint().drawImage(QPoint(0, 0), *picture);
        } else {
            // The path tells whether the entry is a clock; kinds 1 and 2 make a static element
            // write the time on it.
            const std::int32_t clock = OverlayPlacement::clockKindFor(info.path);
            const QImage* picture = element->draw(firstCycle, info.width, info.height, info.lumaAlpha,
                info.keyTransparent, info.keyColor, false, false, clock);
            // The row is worked out from the height of the picture drawn, since info.height may be
            // 0 for the element's own size.
            if (picture)
                paint().drawImage(
                    QPoint(info.x, OverlayPlacement::bottomUpRow(H, info.y, picture->height())), *picture);
        }
        if (info.removeWhenPlayed && firstCycle)
            noted = entry.id;
    }
    painter.reset();
    if (noted != -1)
        remove(noted);
}
