#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

class QTableWidgetItem;
class QTimer;

// Paints the video list's rows: separator, selection and hover masks,
// ordinal, thumbnail, file name, duration and the play mark of the playing
// row, animated every 100 ms while a file plays. The playing row is known
// by its name, so a row deleted meanwhile leaves nothing dangling.
class fileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        NameRole = 33,
        OrdinalRole = 92,
        FileNameRole = 93,
        DurationRole = 94,
        PlayMarkRole = 96,
        MarkHoverRole = 97,
    };

    explicit fileDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setPlayingItem(QTableWidgetItem* item);
    bool isAnimating() const { return m_timer != nullptr; }

    static QString ordinalText(int ordinal);
    // The file name elided inside `width` with its extension kept whole.
    static QString elideKeepingExtension(const QString& fileName, const QFontMetrics& metrics,
        const QFontMetrics& extensionMetrics, int width);

signals:
    void updatePlayIcon();

public slots:
    void onShowPlayEffect();

private:
    static QPixmap frameOf(const QPixmap& strip, int frame, int frames);

    QPixmap m_line;
    QPixmap m_selectionMask;
    QPixmap m_hoverMask;
    QPixmap m_stateStrip;
    QPixmap m_effectStrip;
    QPixmap m_effectFrame;
    bool m_hasPlaying = false;
    QString m_playingName;
    QTimer* m_timer = nullptr;
    int m_frameCounter = 0;
};
