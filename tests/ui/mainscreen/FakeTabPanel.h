/*
 * Lets a main screen run against a panel that does no work and keeps a log instead. Each override
 * appends one line of text to a shared list in call order, so a test can compare a whole sequence
 * or look for one entry. Two calls also pass data through public fields: the camera choice is set
 * by the test and handed to the screen, and the last media path is kept for the test to read.
 */
#pragma once

#include "ui/mainscreen/TabPanel.h"

#include <QStringList>

// A tab panel as the main screen sees it: records the calls the screen makes
// through the panel's interface; tests emit its signals.
class FakeTabPanel : public TabPanel {
    Q_OBJECT
public:
    using TabPanel::TabPanel;

    int setCameraActive(bool active) override
    {
        // The flag is written as a number: true gives setCameraActive(1), false
        // setCameraActive(0).
        calls << QStringLiteral("setCameraActive(%1)").arg(active);
        return 0;
    }
    void currentCameraSelection(CameraChoice* out) override
    {
        // Tests set choice beforehand; out is written unchecked, so it must point at a real
        // object.
        calls << QStringLiteral("currentCameraSelection");
        *out = choice;
    }
    void resumeVirtualBackgroundVideo() override { calls << QStringLiteral("resumeVirtualBackgroundVideo"); }
    void stopVirtualBackgroundVideo() override { calls << QStringLiteral("stopVirtualBackgroundVideo"); }
    void setScreenCaptureChecked(bool on) override { calls << QStringLiteral("setScreenCaptureChecked(%1)").arg(on); }
    void clearPlayingVideo() override { calls << QStringLiteral("clearPlayingVideo"); }
    void setVideoPlayState(int state) override { calls << QStringLiteral("setVideoPlayState(%1)").arg(state); }
    void movePendant(const PendantMoveInfo& info) override { calls << QStringLiteral("movePendant ") + info.name; }
    void saveAll() override { calls << QStringLiteral("saveAll"); }
    void pushResult(int result) override { calls << QStringLiteral("pushResult(%1)").arg(result); }
    int playAdjacentVideo(int direction) override
    {
        calls << QStringLiteral("playAdjacentVideo(%1)").arg(direction);
        return 0;
    }
    void showCaptureTab() override { calls << QStringLiteral("showCaptureTab"); }
    void showEffectTab() override { calls << QStringLiteral("showEffectTab"); }
    void resetPicturePlay() override { calls << QStringLiteral("resetPicturePlay"); }
    void addMediaFile(const QString& path, int kind) override
    {
        // The log text holds the kind alone; the path goes to lastMediaFile, where a later call
        // overwrites it.
        calls << QStringLiteral("addMediaFile(%1)").arg(kind);
        lastMediaFile = path;
    }
    void recordStopped() override { calls << QStringLiteral("recordStopped"); }
    void recordingFinished(const QString& path) override { calls << QStringLiteral("recordingFinished(%1)").arg(path); }
    void setHorizontalMode(bool horizontal) override
    {
        calls << QStringLiteral("setHorizontalMode(%1)").arg(horizontal);
    }
    void addEffectPicture(const QString&) override { calls << QStringLiteral("addEffectPicture"); }

    CameraChoice choice;
    QStringList calls;
    QString lastMediaFile;
};
