#pragma once

#include <QString>

// What the video list asks of the player and of the main camera screen.
class VideoPlaylistHost {
public:
    enum PlayerState { Playing = 0, Paused = 1, Stopped = 2 };

    virtual ~VideoPlaylistHost() = default;
    virtual int playerState() = 0;
    virtual void pausePlayer() = 0;
    virtual void resumePlayer() = 0;
    // Stops the player and puts the play bar's progress back to 0.
    virtual void resetPlayback() = 0;
    // Plays the file as the camera picture; false when it cannot be opened.
    virtual bool playMediaFile(const QString& path) = 0;
    // Leaves the camera without a source.
    virtual void switchToNoSource() = 0;
    // The list ran out: hide the play bar and show the no-source picture.
    virtual void listEnded() = 0;
};
