#pragma once

#include "src/base/HalvaneExport.h"

#include "platform/win32/WinTypes.h"
#include "platform/win32/WinWindow.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

class SourceDataCallBack;

// What a media player reports through its callbacks.
enum playfile_event {
    playfile_end_reached = 0, // payload: int 0
    playfile_thumbnail_ready = 1, // payload: boost::shared_ptr<imageCallback>
};

// Which callback receives a thumbnail.
enum eThumbnailSource {
    eThumbnailToEvent = 0,
    eThumbnailToImage = 1,
};

// One thumbnail: the video file as the caller named it and its picture.
struct imageCallback {
    std::wstring path;
    QImage image;
};

// The engine's media-file source: plays a video file through LibVLC, hands
// every decoded picture (bottom row first) to the data callback through the
// frame sink, plays the file's sound on a chosen output device, and beside it
// plays scene sound, makes thumbnails and reports durations. Copies share one
// player; `start` must come before anything else.
class HALVANE_API PlayFileControl {
public:
    enum PlayState {
        ePlaying = 0,
        ePaused = 1,
        eStopped = 2,
    };

    enum AudioChannel {
        eChannelLeft = 0,
        eChannelRight = 1,
        eChannelStereo = 2,
    };

    // One audio output device: friendly name, then its display name.
    struct DeviceMsg {
        std::wstring friendlyName;
        std::wstring displayName;
    };

    using Callback = boost::function<void(playfile_event, boost::any)>;

    class Impl;

    PlayFileControl();
    PlayFileControl(const PlayFileControl& other);
    PlayFileControl& operator=(const PlayFileControl& other);
    ~PlayFileControl();

    void start();

    bool playVideoFile(const std::wstring& path, HWND window, const RECT& rect, std::wstring device);
    void playVideoFile(const std::wstring& path);
    void playAudioFile(const std::wstring& path);
    void startPlay();
    void pausePlay();
    void stopPlay();
    PlayState playState();

    int getDuration();
    int getCurrentPosition();
    bool setCurrentPosition(int seconds);
    int getMediaFileTime(const std::wstring& path);

    const std::vector<QString>& getCurrentTracks();
    bool setCurrentTrackIndex(int index);
    int getCurrentTrackIndex();
    void SetAudioChannel(AudioChannel channel);
    AudioChannel GetAudioChannel();
    void SetAudioTone(int tone);

    bool setSoundLevel(int level);
    int getSoundLevel();
    bool setSceneSoundLevel(int level);
    int getSceneSoundLevel();
    // The scene sound (the live-effect window's): the files named here sound
    // at once when played; a play replaces the scene sound that plays.
    void prepareSceneAudio(const std::vector<std::wstring>& paths);
    void playSceneAudio(const std::wstring& path, std::wstring device);
    void stopPlaySceneAudio();
    void showLyric(bool show);

    void setFrameRate(int fps);
    void setDataType(int type);
    void setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback);
    // Hands the file's sound to the data callback (2 channels, 16 bits,
    // 32000 Hz) instead of playing it on an output device; takes effect with
    // the next file.
    void setSoundToDataCallback(bool on);
    void setEventCallback(Callback& callback);
    void setImageCallback(Callback& callback);
    void getOutMsg(QSize& size, int& value);

    long EnumAudioRendererDevice(std::vector<DeviceMsg>& devices);
    void GetVideoFileImage(std::wstring path, eThumbnailSource target);

private:
    boost::shared_ptr<Impl> impl_;
};
