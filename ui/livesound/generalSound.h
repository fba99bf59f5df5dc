#pragma once

#include "ui/livesound/core/SoundItemInfo.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QTimer;

// One sound of the live-effect window, drawn in a 70 x 30 area: its name on
// a button-like background, the quick key in a corner badge, a mask that
// recedes while it plays, and a download button or a loading animation
// while its file is not on disk. The table under it does all mouse work.
class generalSound : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 30;
    static constexpr int kTickMs = 20;

    generalSound(QWidget* parent, bool keysEnabled, int key);
    ~generalSound() override;

    void setSoundInfo(int key, const QString& name, int seconds, const QString& path, int downloadState);
    void getSoundInfo(SoundItemInfo& out) const;
    void clearSound();
    void setKeyEnabled(bool enabled);
    void setKey(int key);
    void setPlaying(bool playing, int tick);
    void advancePlayTick();
    QString soundName() const { return m_name; }
    QString soundPath() const { return m_path; }
    // Fetches the sound's file from the effect server into its path.
    void startDownload();

    int key() const { return m_key; }
    int tick() const { return m_tick; }
    int maxTicks() const { return m_maxTicks; }
    int seconds() const { return m_seconds; }
    bool isPlaying() const { return m_playing; }
    bool keysEnabled() const { return m_keysEnabled; }
    int downloadState() const { return m_downloadState; }
    bool keyBadgeShown() const;
    // 1 not under the mouse, 0 under it, 2 over the download button.
    int hover = 1;

signals:
    void playVoiceEnd(bool bStopTimer);

public slots:
    void onChangePixmap();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onDownloadFinished(int status);

    QLabel* keyLabel = nullptr;
    QLabel* lbKeyBg = nullptr;
    QPixmap m_mask;
    QPixmap m_background;
    QPixmap m_unloadedMask;
    QPixmap m_downloadIcons;
    QPixmap m_loadingStrip;
    QPixmap m_loadingFrame;
    int m_tick = 0;
    int m_maxTicks = 0;
    int m_seconds = 0;
    QString m_path;
    int m_key = -1;
    QString m_name;
    bool m_playing = false;
    bool m_keysEnabled = false;
    int m_downloadState = 0;
    QTimer* m_animationTimer = nullptr;
    int m_frameIndex = 0;
};
