/*
 * Answers the engine interface from plain public fields that a test can set beforehand and read
 * afterwards, without playing anything. Player commands move the state and append to the log,
 * while source changes go to a separate list, so the order between the two is not kept.
 */
#pragma once

#include "ui/panels/MediaPanelEngine.h"

#include <QImage>
#include <QList>
#include <QStringList>

// The engine as the Media tab's pages see it, noting every call; files play
// at once and the picture source keeps the last frame it was given.
class FakeMediaPanelEngine : public MediaPanelEngine {
public:
    int state = Stopped;
    QStringList log;
    QStringList thumbnailRequests;
    QList<int> sources;
    QList<QImage> frames;
    bool picturesOn = false;
    int seconds = 65;

    int playerState() override { return state; }
    void pausePlayer() override { log << "pause"; state = Paused; }
    void resumePlayer() override { log << "resume"; state = Playing; }
    void resetPlayback() override { log << "reset"; state = Stopped; }
    bool playMediaFile(const QString& path) override
    {
        // Only the part after the last slash is logged, so /tmp/x/a.mp4 gives "play a.mp4"
        // whatever the folder.
        log << "play " + path.section('/', -1);
        state = Playing;
        return true;
    }
    void switchToNoSource() override { switchSource(SourceNone); }
    void listEnded() override { log << "ended"; }
    void requestThumbnail(const QString& path, ThumbnailTarget target) override
    {
        thumbnailRequests << QStringLiteral("%1 %2").arg(path.section('/', -1)).arg(int(target));
    }
    int mediaSeconds(const QString&) override { return seconds; }
    bool picturesPlaying() override { return picturesOn; }
    // Leaves no entry in any list; a test sees the stop only through picturesOn.
    void stopPictures() override { picturesOn = false; }
    void showPicture(const QImage& frame, bool start) override
    {
        frames << frame;
        picturesOn = true;
        // Only a starting frame records a source switch; later ones just join the frames.
        if (start)
            switchSource(SourcePictures);
    }
    void setPictureStatic(bool) override {}
    void switchSource(int mode) override { sources << mode; }
    void showNoSourcePicture(bool) override { log << "no-source picture"; }
    void sendUsageEvent(int type, const QString&) override { log << QStringLiteral("usage %1").arg(type); }
};
