/*
 * Translates effect choices and slider values into calls on a pipeline that is fetched through a
 * hook and may be absent. Overlays are asynchronous: request() opens a ticket, and onOverlayId()
 * later files the pipeline's identifier under the slot or the sticker path. A slot's change made
 * before the answer is kept until then, and a removal closes the ticket so that the late overlay
 * is deleted. Stickers are requested one after another, with a timer that lets the next one go
 * ahead when an answer stays away. Colour values, flips and text need no ticket and go straight
 * through.
 */
#include "ui/effects/store/EffectAdapter.h"

#include "ui/effects/store/EffectPipeline.h"
#include "ui/effects/store/EffectType.h"
#include "ui/effects/store/WeirdPictureBlend.h"

#include <QPointer>

namespace {

// Visual effects are recognised by these exact texts, both when added and when removed; any other
// name is ignored.
const QString kVerticalFlip = QStringLiteral("垂直翻转");
const QString kHorizontalFlip = QStringLiteral("水平翻转");
const QString kMirror = QStringLiteral("镜像翻转");

// One non-zero value is enough for a colour filter, which is sent as plain values. With all six at
// zero the filter is requested as an overlay from its path.
bool isColourFilter(const EffectMan& e)
{
    return e.CyanValue != 0 || e.MagentaValue != 0 || e.YellowValue != 0 || e.ContrastValue != 0
        || e.SaturationValue != 0 || e.HueValue != 0;
}

} // namespace

QVector<EffectMan> EffectAdapter::pipelineVisualEffects()
{
    QVector<EffectMan> effects;
    // The names are what the adapter acts on; the paths only tell the three
    // apart in the saved list, where no catalogue path can look like them.
    const std::pair<QString, QString> entries[] = {{kMirror, QStringLiteral("pipeline:mirror")},
        {kHorizontalFlip, QStringLiteral("pipeline:horizontal")}, {kVerticalFlip, QStringLiteral("pipeline:vertical")}};
    for (const auto& [name, path] : entries) {
        EffectMan effect;
        effect.name = name;
        effect.path = path;
        effect.type = EffectVisual;
        effects.push_back(effect);
    }
    return effects;
}

EffectAdapter::EffectAdapter(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    // Started anew for each sticker request, and stopped when the awaited answer arrives or that
    // sticker is removed.
    m_stickerTimer.setSingleShot(true);
    m_stickerTimer.setInterval(kStickerAnswerMs);
    connect(&m_stickerTimer, &QTimer::timeout, this, &EffectAdapter::stickerAnswerOverdue);
}

// Overlays stay in the pipeline; answers still on their way are dropped by
// the guard in request().
EffectAdapter::~EffectAdapter() = default;

EffectPipeline* EffectAdapter::pipeline() const
{
    // Fetched on every call and never stored, so each caller has to handle null.
    return m_hooks.pipeline ? m_hooks.pipeline() : nullptr;
}

QVariant EffectAdapter::cellData(const QTableWidgetItem* cell, int role) const
{
    return cell && m_hooks.cellData ? m_hooks.cellData(cell, role) : QVariant();
}

void EffectAdapter::setShowFlags(EffectImageInfo& info, const EffectMan& e)
{
    if (e.showtype != 0) {
        info.plain = true;
    } else {
        info.keyed = true;
        info.keyColour = e.transparentColor;
    }
}

// Opens a ticket and asks the pipeline for an overlay; without a pipeline nothing is recorded. A
// slot other than the sticker slot is marked as waiting by its ticket, 0 meaning that no request
// is open. Several stickers can exist at once, so theirs are tracked in m_open and m_stickers
// instead.
void EffectAdapter::request(Slot slot, const EffectImageInfo& info, const QImage& picture, const QString& stickerPath,
                            bool stickerFlag)
{
    EffectPipeline* p = pipeline();
    if (!p)
        return;
    const quint64 ticket = m_nextTicket++;
    m_open.insert(ticket, Request{slot, stickerPath, stickerFlag});
    if (slot != StickerSlot) {
        m_overlays[slot].id = -1;
        m_overlays[slot].ticket = ticket;
        m_overlays[slot].pendingChange.reset();
    }
    // The answer is handled through the post hook, and the QPointer makes it do nothing once the
    // adapter is gone. The hook is copied because the callback may outlive this object.
    QPointer<EffectAdapter> self(this);
    auto post = m_hooks.post;
    p->addOverImage(
        [self, post, ticket](int id) {
            post([self, ticket, id] {
                if (self)
                    self->onOverlayId(ticket, id);
            });
        },
        info, picture, false);
}

void EffectAdapter::onOverlayId(quint64 ticket, int id)
{
    const auto found = m_open.find(ticket);
    if (found == m_open.end()) {
        // The effect was removed while its request was open.
        if (EffectPipeline* p = pipeline())
            p->deleteOverImage(id);
        return;
    }
    // Copied because the erase below invalidates the iterator.
    const Request req = found.value();
    m_open.erase(found);
    if (req.slot == StickerSlot) {
        m_stickers.insert(req.stickerPath, Sticker{req.stickerFlag, id});
        // The slot remembers the sticker answered last, which is the one onModifyEffectSlot()
        // reaches.
        m_overlays[StickerSlot].id = id;
        // Only the awaited answer releases the queue. One that comes after its timeout is stored
        // above without disturbing the wait for a later sticker.
        if (ticket == m_pendingTicket) {
            m_stickerTimer.stop();
            m_pendingSticker.clear();
            m_pendingTicket = 0;
            startNextSticker();
        }
        return;
    }
    Overlay& overlay = m_overlays[req.slot];
    overlay.id = id;
    overlay.ticket = 0;
    if (overlay.pendingChange) {
        const auto [info, picture] = *overlay.pendingChange;
        overlay.pendingChange.reset();
        if (EffectPipeline* p = pipeline())
            p->modifyImageInfo(id, info, picture);
    }
}

// Sends the change at once when the overlay has its identifier. While the request is open the
// change is stored over any earlier one, so onOverlayId() sends only the last; with neither, it is
// ignored.
void EffectAdapter::change(Slot slot, const EffectImageInfo& info, const QImage& picture)
{
    Overlay& overlay = m_overlays[slot];
    if (overlay.ticket != 0) {
        overlay.pendingChange = std::make_pair(info, picture);
        return;
    }
    if (overlay.id < 0)
        return;
    if (EffectPipeline* p = pipeline())
        p->modifyImageInfo(overlay.id, info, picture);
}

// Empties the slot in whichever state it is. Closing an open ticket makes onOverlayId() delete the
// overlay when its identifier arrives; a known identifier is deleted here. The reset also discards
// a stored change.
void EffectAdapter::drop(Slot slot)
{
    Overlay& overlay = m_overlays[slot];
    if (overlay.ticket != 0)
        m_open.remove(overlay.ticket);
    else if (overlay.id >= 0) {
        if (EffectPipeline* p = pipeline())
            p->deleteOverImage(overlay.id);
    }
    overlay = Overlay();
}

// While a filter is on, a slider value is an offset to the filter's own: with a filter saturation
// of 20, a slider at 10 sends 30, and 10 again once the filter is off.
void EffectAdapter::colourSlot(int value, int base, void (EffectPipeline::*setter)(std::int32_t), bool negate)
{
    if (m_filterOn)
        value += base;
    if (EffectPipeline* p = pipeline())
        (p->*setter)(negate ? -value : value);
}

void EffectAdapter::sendColourValues(int cyan, int magenta, int yellow, int contrast, int saturation, int hue)
{
    EffectPipeline* p = pipeline();
    if (!p)
        return;
    p->setCyanValue(cyan);
    p->setMagentaValue(magenta);
    p->setYellowValue(yellow);
    p->setContrast(contrast);
    p->setSaturationValue(saturation);
    p->setHueValue(hue);
}

void EffectAdapter::onHueModiyEffect(int value)
{
    colourSlot(value, m_activeFilter.HueValue, &EffectPipeline::setHueValue, true);
}

void EffectAdapter::onSaturationModiyEffect(int value)
{
    colourSlot(value, m_activeFilter.SaturationValue, &EffectPipeline::setSaturationValue, false);
}

void EffectAdapter::onCyanModiyEffect(int value)
{
    colourSlot(value, m_activeFilter.CyanValue, &EffectPipeline::setCyanValue, false);
}

void EffectAdapter::onMagentaModiyEffect(int value)
{
    colourSlot(value, m_activeFilter.MagentaValue, &EffectPipeline::setMagentaValue, false);
}

void EffectAdapter::onYellowModiyEffect(int value)
{
    colourSlot(value, m_activeFilter.YellowValue, &EffectPipeline::setYellowValue, false);
}

void EffectAdapter::onContrastChange(int value)
{
    colourSlot(value, m_activeFilter.ContrastValue, &EffectPipeline::setContrast, false);
}

void EffectAdapter::onFaceModiyEffect(int value, int kind)
{
    if (EffectPipeline* p = pipeline()) {
        if (kind == 0)
            p->setStretchRate2(value);
        else
            p->setStretchRate(value);
    }
}

void EffectAdapter::onLightnessModiyEffect(int value)
{
    if (EffectPipeline* p = pipeline())
        p->setLightnessValue(value);
}

void EffectAdapter::onDistinctModiyEffect(int value)
{
    if (EffectPipeline* p = pipeline())
        p->SetSharpening(value);
}

void EffectAdapter::onDermaModiyEffect(int value)
{
    if (EffectPipeline* p = pipeline())
        p->setDermaValue(value);
}

void EffectAdapter::onTextModiyEffect(EffectTextInfo info)
{
    if (EffectPipeline* p = pipeline())
        p->setTextInfo(info);
}

void EffectAdapter::onTextShow(bool on)
{
    if (EffectPipeline* p = pipeline())
        p->setShowText(on);
}

void EffectAdapter::onSimilarityModiyEffect(int value)
{
    if (EffectPipeline* p = pipeline())
        p->setSimilarityValue(value);
}

void EffectAdapter::onBlendModiyEffect(int value)
{
    if (EffectPipeline* p = pipeline())
        p->setBlendValue(value);
}

void EffectAdapter::onReduceFlowModiyEffect(int value)
{
    if (EffectPipeline* p = pipeline())
        p->setReduceFlowValue(value);
}

void EffectAdapter::onEdgeSmoothEffect(int value)
{
    if (EffectPipeline* p = pipeline())
        p->setBroderSmoothValue(value);
}

void EffectAdapter::onAddEffectSlot(EffectMan effect)
{
    switch (effect.type) {
    case EffectFilter:
        addFilter(effect);
        break;
    case EffectVisual:
        addVisual(effect);
        break;
    case EffectMat:
        addBackground(effect);
        break;
    case EffectWeird:
        addWeird(effect);
        break;
    case EffectScene:
        addShown(effect, SceneSlot, -1);
        break;
    case EffectPendant: {
        // The cell is read now, since the sticker may have to wait in the queue and the cell may
        // be gone by then.
        const WaitingSticker sticker = snapshot(effect);
        // One sticker is awaited at a time; the others queue in order of arrival until
        // startNextSticker() takes them.
        if (!m_pendingSticker.isEmpty())
            m_waitingStickers.append(sticker);
        else
            addPendant(sticker);
        break;
    }
    case EffectLight:
        addShown(effect, LightSlot, EffectLight);
        break;
    default:
        break;
    }
}

void EffectAdapter::addFilter(const EffectMan& e)
{
    // The latest filter becomes the base for the colour sliders, whichever way is taken below.
    m_filterOn = true;
    m_activeFilter = e;
    const bool colour = isColourFilter(e);
    if (m_filterApplied) {
        // A colour filter that follows another filter still reaches the
        // pipeline; a picture filter waits until the first is removed.
        if (colour)
            sendColourValues(e.CyanValue, e.MagentaValue, e.YellowValue, e.ContrastValue, e.SaturationValue,
                             e.HueValue);
        return;
    }
    m_filterApplied = true;
    if (colour) {
        sendColourValues(e.CyanValue, e.MagentaValue, e.YellowValue, e.ContrastValue, e.SaturationValue, e.HueValue);
        return;
    }
    EffectImageInfo info;
    info.path = e.path;
    info.hue = e.HueValue;
    info.saturation = e.SaturationValue;
    info.cyan = e.CyanValue;
    info.magenta = e.MagentaValue;
    info.yellow = e.YellowValue;
    info.contrast = e.ContrastValue;
    info.filter = true;
    request(FilterSlot, info, QImage());
}

void EffectAdapter::addVisual(const EffectMan& e)
{
    EffectPipeline* p = pipeline();
    // SetRevolve() takes both flips at once, so each is remembered: adding the vertical flip while
    // the horizontal one is on sends true for both.
    if (e.name == kVerticalFlip || e.name == kHorizontalFlip) {
        (e.name == kVerticalFlip ? m_verticalFlip : m_horizontalFlip) = true;
        if (p)
            p->SetRevolve(true, m_horizontalFlip, m_verticalFlip);
    } else if (e.name == kMirror) {
        if (p)
            p->SetDoubleSidedMirror(true);
    }
}

void EffectAdapter::addBackground(const EffectMan& e)
{
    EffectPipeline* p = pipeline();
    // A video background uses no picture overlay, so one that is shown or still awaited is dropped
    // first.
    if (e.videoBackground) {
        drop(BackgroundSlot);
        if (p)
            p->setMatEffectSource(1);
        return;
    }
    if (p)
        p->setMatEffectSource(0);
    if (!m_overlays[BackgroundSlot].empty())
        return;
    EffectImageInfo info;
    info.path = e.path;
    info.fullFrame = false;
    info.background = true;
    request(BackgroundSlot, info, QImage());
}

// All pictures of this type share one overlay. Each new one is blended over the accumulated
// picture, which is requested the first time and sent as a change after that. A path already
// listed is ignored, so no picture is blended twice.
void EffectAdapter::addWeird(const EffectMan& e)
{
    if (m_weirdPaths.contains(e.path))
        return;
    m_weirdPaths.append(e.path);
    const QImage picture(e.path);
    // The first picture that loads becomes the base, in ARGB32; one that does not load leaves it
    // null for the next.
    if (m_weirdPicture.isNull())
        m_weirdPicture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32);
    else
        WeirdPictureBlend::blendOver(m_weirdPicture, picture);

    EffectImageInfo info;
    info.path = e.path;
    info.kind = EffectWeird;
    info.weird = true;
    const QStringList params = cellData(e.cell, kWeirdParametersRole).toStringList();
    // Only a complete set of four is taken; otherwise the parameters keep their defaults.
    if (params.size() == 4) {
        for (int i = 0; i < 4; ++i)
            info.parameters[i] = params[i].toFloat();
    }
    if (m_weirdPicture.isNull())
        return; // nothing loadable to show yet
    if (m_overlays[WeirdSlot].empty())
        request(WeirdSlot, info, m_weirdPicture);
    else
        change(WeirdSlot, info, m_weirdPicture);
}

// Serves scenes and lights, one overlay each. A filled slot is left as it is; other contents come
// through onModifyEffectSlot() or after a removal.
void EffectAdapter::addShown(const EffectMan& e, Slot slot, int kind)
{
    EffectImageInfo info;
    info.path = e.path;
    setShowFlags(info, e);
    info.kind = kind;
    if (kind == EffectLight && e.cell)
        info.stickerFlag = cellData(e.cell, kStickerFlagRole).toBool();
    if (m_overlays[slot].empty())
        request(slot, info, QImage());
}

// Takes what addPendant() needs out of the table cell and clears the pointer, so a queued sticker
// holds no reference to it. The size is read only when the flag is set; otherwise addPendant()
// measures the picture.
EffectAdapter::WaitingSticker EffectAdapter::snapshot(const EffectMan& e) const
{
    WaitingSticker sticker;
    sticker.effect = e;
    sticker.effect.cell = nullptr;
    if (e.cell) {
        sticker.hasCell = true;
        sticker.cellFlag = cellData(e.cell, kStickerFlagRole).toBool();
        if (sticker.cellFlag)
            sticker.cellSize = cellData(e.cell, kStickerSizeRole).toSize();
    }
    return sticker;
}

void EffectAdapter::addPendant(const WaitingSticker& sticker)
{
    const EffectMan& e = sticker.effect;
    if (m_stickers.contains(e.path))
        return;
    // m_pendingSticker would not be enough here: a request that timed out is still in m_open
    // although nothing is pending.
    for (const Request& open : std::as_const(m_open)) {
        if (open.slot == StickerSlot && open.stickerPath == e.path)
            return;
    }
    EffectImageInfo info;
    info.path = e.path;
    info.fullFrame = false;
    info.kind = EffectPendant;
    PendantMoveInfo move;
    move.name = e.path;
    bool flag = true;
    // Without a cell the flag stays true and the move information keeps its default size.
    if (sticker.hasCell) {
        flag = sticker.cellFlag;
        info.stickerFlag = flag;
        QSize size = sticker.cellSize;
        if (!flag) {
            const QImage picture(e.path);
            size = picture.isNull() ? QSize(0, 0) : picture.size();
        }
        move.width = size.width();
        move.height = size.height();
    }
    // Checked before the signal, so the interface is not told of a sticker that cannot be
    // requested.
    if (!pipeline())
        return;
    emit eAddPendantNotifyUi(move);
    m_pendingSticker = e.path;
    // Read before request(), which hands out this very number and then advances the counter;
    // onOverlayId() compares its ticket with it.
    m_pendingTicket = m_nextTicket;
    request(StickerSlot, info, QImage(), e.path, flag);
    m_stickerTimer.start();
}

void EffectAdapter::startNextSticker()
{
    // A sticker that is already shown or requested leaves nothing pending, so the loop passes over
    // it and stops once one has been sent.
    while (m_pendingSticker.isEmpty() && !m_waitingStickers.isEmpty())
        addPendant(m_waitingStickers.takeFirst());
}

void EffectAdapter::stickerAnswerOverdue()
{
    // The request stays open: a late answer still shows the sticker.
    m_pendingSticker.clear();
    // With the ticket cleared, a late answer no longer counts as the awaited one and cannot stop
    // the next sticker's timer.
    m_pendingTicket = 0;
    startNextSticker();
}

// Looks in turn among the shown stickers, the queue and the open requests, and stops at the first
// match. A queued sticker was never announced to the interface, so it goes without a signal.
void EffectAdapter::removeSticker(const QString& path)
{
    if (m_stickers.contains(path)) {
        const Sticker sticker = m_stickers.take(path);
        // Identifiers are handed out again; a later change must not reach
        // whatever overlay gets this one next.
        if (m_overlays[StickerSlot].id == sticker.id)
            m_overlays[StickerSlot].id = -1;
        emit eDelPendantNotifyUi(path);
        if (EffectPipeline* p = pipeline())
            p->deleteOverImage(sticker.id);
        return;
    }
    for (int i = 0; i < m_waitingStickers.size(); ++i) {
        if (m_waitingStickers[i].effect.path == path) {
            m_waitingStickers.remove(i);
            return;
        }
    }
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
        if (it->slot != StickerSlot || it->stickerPath != path)
            continue;
        // Read before the erase, which invalidates the iterator. With its ticket gone, the overlay
        // is deleted by onOverlayId() when the identifier comes.
        const bool pending = it.key() == m_pendingTicket;
        m_open.erase(it);
        emit eDelPendantNotifyUi(path);
        // The queue has to be released here, because the answer to a closed ticket no longer does
        // it.
        if (pending) {
            m_stickerTimer.stop();
            m_pendingSticker.clear();
            m_pendingTicket = 0;
            startNextSticker();
        }
        return;
    }
}

void EffectAdapter::onDelWeirdVisual(EffectMan effect)
{
    EffectPipeline* p = pipeline();
    switch (effect.type) {
    case EffectVisual:
        // Removing one flip keeps the other: with both on, removing the vertical one sends true,
        // true, false.
        if (effect.name == kVerticalFlip || effect.name == kHorizontalFlip) {
            (effect.name == kVerticalFlip ? m_verticalFlip : m_horizontalFlip) = false;
            if (p)
                p->SetRevolve(m_verticalFlip || m_horizontalFlip, m_horizontalFlip, m_verticalFlip);
        } else if (effect.name == kMirror) {
            if (p)
                p->SetDoubleSidedMirror(false);
        }
        break;
    case EffectWeird: {
        m_weirdPaths.removeAll(effect.path);
        // A blended picture cannot be taken out again, so the whole is rebuilt from the remaining
        // paths; the overlay goes when none of them yields a picture.
        m_weirdPicture = WeirdPictureBlend::combine(m_weirdPaths);
        if (m_weirdPicture.isNull()) {
            drop(WeirdSlot);
        } else {
            EffectImageInfo info;
            info.weird = true;
            change(WeirdSlot, info, m_weirdPicture);
        }
        break;
    }
    case EffectPendant:
        removeSticker(effect.path);
        break;
    default:
        break;
    }
}

void EffectAdapter::onModifyEffectSlot(EffectMan effect)
{
    Slot slot;
    switch (effect.type) {
    case EffectScene:
        slot = SceneSlot;
        break;
    case EffectPendant:
        slot = StickerSlot;
        break;
    case EffectLight:
        slot = LightSlot;
        break;
    default:
        // Leaving here keeps the unset slot from being used as an index.
        return;
    }
    EffectImageInfo info;
    setShowFlags(info, effect);
    info.path = effect.path;
    change(slot, info, QImage());
}

void EffectAdapter::onDelEffectSlot(int type)
{
    EffectPipeline* p = pipeline();
    switch (type) {
    case EffectFilter: {
        drop(FilterSlot);
        // Ends the offset that colourSlot() adds; clearing m_filterApplied as well lets the next
        // picture filter be requested.
        m_filterOn = false;
        m_filterApplied = false;
        // The page's own values come back as its sliders send them: the
        // hue negated, as the hue slot does, so removing a filter leaves the
        // user's tint where it was.
        if (m_hooks.currentColourValues) {
            const video_setting_effect v = m_hooks.currentColourValues();
            sendColourValues(v.CyanValue, v.MagentaValue, v.YellowValue, v.ContrastValue, v.SaturationValue,
                             -v.HueValue);
        }
        break;
    }
    case EffectMat:
    case EffectWeird:
        if (p)
            p->setMatEffectSource(-1);
        drop(BackgroundSlot);
        break;
    case EffectScene:
    case EffectLight: {
        const Slot slot = type == EffectScene ? SceneSlot : LightSlot;
        // With nothing applied the pipeline is still told to remove -1,
        // which it ignores.
        if (m_overlays[slot].ticket == 0 && m_overlays[slot].id < 0 && p)
            p->deleteOverImage(-1);
        drop(slot);
        break;
    }
    default:
        break;
    }
}

// Moves a sticker found by its path, which eAddPendantNotifyUi() passed on as the name. One that
// is queued or unanswered has no identifier yet, so its move is dropped.
void EffectAdapter::movePendant(const PendantMoveInfo& move)
{
    const auto found = m_stickers.constFind(move.name);
    if (found == m_stickers.constEnd())
        return;
    EffectImageInfo info;
    info.path = move.name;
    info.x = move.x;
    info.y = move.y;
    info.width = move.width;
    info.height = move.height;
    info.fullFrame = false;
    info.kind = EffectPendant;
    // The move does not carry the flag, so the one stored with the sticker is sent again.
    info.stickerFlag = found->flag;
    if (EffectPipeline* p = pipeline())
        p->modifyImageInfo(found->id, info, QImage());
}
