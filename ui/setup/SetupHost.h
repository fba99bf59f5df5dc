#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What the settings dialog, the sound page and the track pop-up ask of the
// main camera screen, which registers these when it is built. An operation
// left empty is skipped (the dialog then asks its questions in a kit
// message box of its own).
struct SetupHost {
    static SetupHost& instance();

    // A confirm box with OK and Cancel whose answer (true for OK) runs
    // `answer`, and its three lines of text.
    std::function<QWidget*(QWidget* parent, std::function<void(bool)> answer)> makeConfirmTip;
    std::function<void(QWidget* tip, const QString&, const QString&, const QString&, bool)> setTipTexts;

    // The screen takes the stored microphone volume and mute flag over.
    std::function<void()> applyMicVolumeSetting;

    // A confirmed language change, passed on by the window that opened the
    // dialog; false when that window does not pass it on (the shell's quit
    // command then takes it).
    std::function<bool(QWidget* opener)> passLanguageChange;

    // The track pop-up's calls.
    std::function<QStringList()> audioTracks;
    std::function<void(int trackId)> setAudioTrack;
    std::function<void(int tone)> setAudioTone;
    std::function<QWidget*()> lastPopupButton;
    std::function<void()> setMusicTrackCheck;
    std::function<void()> updateBottomBarVisibility;
    std::function<void(bool show, bool flag)> showBottomBar;
};
