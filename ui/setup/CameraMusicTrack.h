#pragma once

#include <QStringList>
#include <QWidget>

class OVComboBox;
class OVSlider;
class QLabel;

// The pop-up of the main screen's music-track button: the audio tracks of
// the playing media file to choose from, and a tone row (six semitones down
// and up) that is built but stays hidden. It closes itself, through the main
// screen, when the focus moves elsewhere while the mouse is outside it.
class CameraMusicTrack : public QWidget {
    Q_OBJECT
public:
    explicit CameraMusicTrack(QWidget* parent = nullptr);
    ~CameraMusicTrack() override;

    void refreshTracks();
    bool isTrackListFocused() const;
    // The track number after the last "id:" of an item text (0 when none).
    static int trackIdOf(const QString& text);

    bool cursorOutside = true;

    OVComboBox* TrackComboBox = nullptr;
    OVSlider* ToneSlider = nullptr;

public slots:
    void onTrackComboxChange(int index);
    void focusChanged(QWidget* old, QWidget* now);
    void ToneValueChange(int value);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool cursorInside() const;

    QLabel* labtrack = nullptr;
    QLabel* labtone = nullptr;
    QLabel* label = nullptr;
    QStringList m_tracks;
    int m_position = 0;
};
