#pragma once

#include "src/overlays/CLyric.h"
#include "src/pipeline/TextOverlay.h"

#include <QFont>
#include <QString>

// Karaoke lyrics in the lower left corner: title and artist during the
// first five seconds, then the current and the next line on two rows that
// take turns. The clock is the audio position in milliseconds. Worker thread
// only.
class LyricOverlay : public TextOverlay {
public:
    static constexpr std::int64_t kTitleMs = 5000;

    LyricOverlay() = default;

    // Chooses the fonts; needs the application's font database.
    void prepareFonts();
    void show(bool show);
    void setFile(const QString& path);

    bool isShown() const override { return shown_; }
    void draw(QImage& frame, std::int64_t clockMs) override;

    const CLyric& lyric() const { return lyric_; }
    bool upperIsCurrent() const { return upperIsCurrent_; }
    std::int32_t lastLineIndex() const { return lastLineIndex_; }

private:
    CLyric lyric_;
    bool shown_ = false;
    QString file_;
    bool fontsReady_ = false;
    QFont titleFont_, artistFont_, lineFont_;
    std::int32_t lastLineIndex_ = -1;
    bool upperIsCurrent_ = true;
};
