#pragma once

#include "ui/effects/store/EffectImageInfo.h"
#include "ui/effects/store/EffectMan.h"
#include "ui/effects/store/EffectTextInfo.h"
#include "ui/effects/store/PendantMoveInfo.h"
#include "ui/effects/store/video_setting_effect.h"

#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

class EffectPipeline;
class QTableWidgetItem;

// Turns every effect choice into calls on the video pipeline: keeps the
// identifiers of the overlays it asked for, adds stickers one at a time,
// combines the weird pictures into one overlay and tracks the flips and the
// filter whose colour values are the base of the colour sliders. GUI thread;
// identifiers come back on the pipeline's worker and are carried here by the
// `post` hook.
class EffectAdapter : public QObject {
    Q_OBJECT
public:
    // Catalogue cell roles the adapter reads: the sticker flag, the sticker
    // size and the four weird parameters.
    static constexpr int kStickerFlagRole = 42;
    static constexpr int kStickerSizeRole = 47;
    static constexpr int kWeirdParametersRole = 50;
    // How long a sticker waits for its identifier before the next one goes.
    static constexpr int kStickerAnswerMs = 3000;

    struct Hooks {
        // The pipeline, or null (live mode: every call is skipped).
        std::function<EffectPipeline*()> pipeline;
        // Runs a handler on the GUI thread; called from the pipeline's worker.
        std::function<void(std::function<void()>)> post;
        // Item data of a catalogue cell.
        std::function<QVariant(const QTableWidgetItem*, int)> cellData;
        // The catalogue page's current colour adjustment values.
        std::function<video_setting_effect()> currentColourValues;
    };

    // The mirror, horizontal flip and vertical flip of the pipeline itself,
    // in the order of the page's Mirror, Horizon and Vertical boxes: they
    // serve until a catalogue brings its own visual effects.
    static QVector<EffectMan> pipelineVisualEffects();

    explicit EffectAdapter(Hooks hooks, QObject* parent = nullptr);
    ~EffectAdapter() override;

    // Where the page's colour values come from, once the page exists (the
    // values that come back when a filter is removed).
    void setCurrentColourValues(std::function<video_setting_effect()> values)
    {
        m_hooks.currentColourValues = std::move(values);
    }

    void movePendant(const PendantMoveInfo& info);
    void setStickerAnswerTimeout(int ms) { m_stickerTimer.setInterval(ms); }

signals:
    void eAddPendantNotifyUi(PendantMoveInfo info);
    void eDelPendantNotifyUi(QString path);

public slots:
    void onModifyEffectSlot(EffectMan effect);
    void onFaceModiyEffect(int value, int kind);
    void onLightnessModiyEffect(int value);
    void onDistinctModiyEffect(int value);
    void onHueModiyEffect(int value);
    void onSaturationModiyEffect(int value);
    void onCyanModiyEffect(int value);
    void onMagentaModiyEffect(int value);
    void onYellowModiyEffect(int value);
    void onDermaModiyEffect(int value);
    void onDelWeirdVisual(EffectMan effect);
    void onTextModiyEffect(EffectTextInfo info);
    void onTextShow(bool on);
    void onSimilarityModiyEffect(int value);
    void onBlendModiyEffect(int value);
    void onReduceFlowModiyEffect(int value);
    void onEdgeSmoothEffect(int value);
    void onDelEffectSlot(int type);
    void onAddEffectSlot(EffectMan effect);
    void onContrastChange(int value);

private:
    enum Slot { SceneSlot, StickerSlot, LightSlot, WeirdSlot, FilterSlot, BackgroundSlot, SlotCount };

    // One overlay the adapter owns. `requested` is apart from the identifier
    // because the pipeline's first identifier is 0.
    struct Overlay {
        int id = -1;
        quint64 ticket = 0; // the open request, 0 none
        // A change made while the request was open, sent once the id comes.
        std::optional<std::pair<EffectImageInfo, QImage>> pendingChange;
        bool empty() const { return id < 0 && ticket == 0; }
    };
    struct Request {
        Slot slot;
        QString stickerPath; // stickers only
        bool stickerFlag = true;
    };
    struct Sticker {
        bool flag = true;
        int id = -1;
    };
    // A sticker addition with what it needs of its catalogue cell, copied
    // when it arrived: the cell may be gone when its turn comes.
    struct WaitingSticker {
        EffectMan effect;
        bool hasCell = false;
        bool cellFlag = true;
        QSize cellSize;
    };

    EffectPipeline* pipeline() const;
    void request(Slot slot, const EffectImageInfo& info, const QImage& picture, const QString& stickerPath = {},
                 bool stickerFlag = true);
    void onOverlayId(quint64 ticket, int id);
    void change(Slot slot, const EffectImageInfo& info, const QImage& picture);
    // Removes the overlay or, when its request is open, makes the answer be
    // removed on arrival.
    void drop(Slot slot);
    void colourSlot(int value, int base, void (EffectPipeline::*setter)(std::int32_t), bool negate);
    void sendColourValues(int cyan, int magenta, int yellow, int contrast, int saturation, int hue);

    void addFilter(const EffectMan& e);
    void addVisual(const EffectMan& e);
    void addBackground(const EffectMan& e);
    void addWeird(const EffectMan& e);
    void addShown(const EffectMan& e, Slot slot, int kind);
    void addPendant(const WaitingSticker& sticker);
    void startNextSticker();
    void stickerAnswerOverdue();
    void removeSticker(const QString& path);
    WaitingSticker snapshot(const EffectMan& e) const;
    QVariant cellData(const QTableWidgetItem* cell, int role) const;
    static void setShowFlags(EffectImageInfo& info, const EffectMan& e);

    Hooks m_hooks;
    Overlay m_overlays[SlotCount];
    QImage m_weirdPicture;
    QVector<QString> m_weirdPaths;
    QMap<QString, Sticker> m_stickers;
    QString m_pendingSticker;
    quint64 m_pendingTicket = 0;
    QVector<WaitingSticker> m_waitingStickers;
    bool m_verticalFlip = false;
    bool m_horizontalFlip = false;
    EffectMan m_activeFilter;
    bool m_filterOn = false;
    bool m_filterApplied = false;
    QHash<quint64, Request> m_open;
    quint64 m_nextTicket = 1;
    QTimer m_stickerTimer;
};
