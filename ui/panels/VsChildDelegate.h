#pragma once

#include <QMap>
#include <QPixmap>
#include <QStyledItemDelegate>

class QTableWidgetItem;
class QTimer;

// The cell kinds of the picture grids; each picks the thumbnail size, the
// frame pictures and the overlays.
enum VsCellKind {
    CatalogueCell = 0,
    PictureCell = 1,
    RecordCell = 2,
    SnapshotCell = 3,
    PortraitCell = 4,
};

// Paints every cell of the picture grids: thumbnail, a frame that follows
// the cell's state, and the overlays the item's roles ask for. Runs the
// recording sign and the loading pictures as timers and says when a frame
// changed; repainting is left to the grids. Loading cells are known by
// their name, which outlives any item that shows it.
class VsChildDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        NameRole = 33,
        InPlayRole = 34,
        AppliedRole = 39,
        NoDeleteRole = 42,
        DeleteHoverRole = 43,
        ShortcutHoverRole = 44,
        RecordingRole = 45,
        BadgeRole = 48,
        DownloadedRole = 51,
        DownloadHoverRole = 52,
    };

    explicit VsChildDelegate(QObject* parent = nullptr);
    ~VsChildDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setRecording(bool on);
    void startLoading(QTableWidgetItem* item);
    void stopLoading(QTableWidgetItem* item);
    bool isLoading(const QString& name) const { return m_loading.contains(name); }

    int cellKind = CatalogueCell;
    bool showName = true;
    bool showDeleteButton = true;

    // The thumbnail rectangle of a cell whose rectangle is `cell`.
    QRect thumbnailRect(const QRect& cell) const;

signals:
    void updateRecordIcon();
    void updateLoading(const QString& name);

private slots:
    void onChangePixmap();
    void onShowLoading();

private:
    struct LoadingEntry {
        int frame = 0;
        QTimer* timer = nullptr;
        QPixmap picture;
    };

    static QPixmap frameOf(const QPixmap& strip, int frame, int frames);
    void drawDeleteButton(QPainter* painter, const QModelIndex& index, QPoint corner, bool hovered) const;
    void releaseTimer(QTimer* timer);

    QPixmap m_frame;
    QPixmap m_photoFrame;
    QPixmap m_configFrame;
    QPixmap m_selectedIcon;
    QPixmap m_deleteIcon;
    QPixmap m_shortcutMask;
    QPixmap m_shortcutAdd;
    QPixmap m_shortcutDel;
    QPixmap m_videoFlag;
    QPixmap m_alreadyAdd;
    QPixmap m_recording;
    QPixmap m_matMask;
    QPixmap m_unloadMask;
    QPixmap m_downloadIcon;
    QPixmap m_loadingImg;
    QPixmap m_newSource;

    QTimer* m_recordTimer = nullptr;
    int m_recordFrame = 0;
    QPixmap m_recordPicture;

    QMap<QString, LoadingEntry> m_loading;
};
