/*
 * Stateless lookups for the settings dialog: indexes, scroll positions and stored text go in, and
 * frame rates, sections and display text come out, with nothing remembered between calls.
 */
#include "ui/setup/SetupRules.h"

int SetupRules::frameRateFor(int index)
{
    switch (index) {
    case 0:
        return 15;
    case 1:
        return 30;
    default:
        return 0;
    }
}

SetupRules::Section SetupRules::sectionAt(int scroll, int maximum)
{
    if (scroll < kHotkeyScroll)
        return Basic;
    if (scroll < kVoiceScroll)
        return Hotkey;
    // With a maximum of 706, a scroll of 705 is still Voice and 706 is Language; a maximum below
    // 626 never gets this far.
    if (scroll == maximum)
        return Language;
    return Voice;
}

int SetupRules::scrollFor(int section, int minimum, int maximum)
{
    switch (section) {
    case Basic:
        return minimum;
    case Hotkey:
        return kHotkeyScroll;
    case Voice:
        return kVoiceScroll;
    case Language:
        return maximum;
    default:
        return -1;
    }
}

QString SetupRules::shownCameraName(const QString& stored, const QString& productName)
{
    if (stored.isEmpty())
        return productName;
    return stored.left(kCameraNameLimit);
}

QString SetupRules::shownVideoFolder(const QString& answer)
{
    const int root = answer.lastIndexOf(QStringLiteral(":\\"));
    if (root >= 0 && root + 2 == answer.size())
        return answer.left(answer.size() - 1);
    return answer;
}
