#pragma once

#include <QString>

// The settings dialog's rules that need no window: the frame rate of a list
// entry, the navigation between the list of sections and the scrolled panel,
// and how the camera name and the chosen folders are shown.
class SetupRules {
public:
    enum Section { Basic = 0, Hotkey = 1, Voice = 2, Language = 3 };

    // Scroll positions where the Hotkey and the Voice sections begin, and
    // the panel's height, whose end is where the Language section begins.
    // Each heading (Hotkey at 464 in the panel, Voice at 634, Language at
    // 714) then stands near the top, and the row above it (ending at 454,
    // 610 and 690) is out of sight whole, not cut in half at the top edge.
    static constexpr int kHotkeyScroll = 456;
    static constexpr int kVoiceScroll = 626;
    static constexpr int kLanguageScroll = 706;
    static constexpr int kViewHeight = 358;
    static constexpr int kPanelHeight = kLanguageScroll + kViewHeight;
    // The longest camera name the filter keeps.
    static constexpr int kCameraNameLimit = 63;

    // Frames per second of a frame-rate entry; 0 for an index outside the list.
    static int frameRateFor(int index);
    // The section highlighted at a scroll position.
    static Section sectionAt(int scroll, int maximum);
    // Where choosing a section scrolls to; -1 for an unknown section.
    static int scrollFor(int section, int minimum, int maximum);
    // The name read from the camera's name file as the field shows it.
    static QString shownCameraName(const QString& stored, const QString& productName);
    // A drive root answer for the recording folder loses its final backslash.
    static QString shownVideoFolder(const QString& answer);
};
