/*
 * Judges one press at a time by how far the pointer has moved from it.
 */
#include "ui/livesound/core/ClickGesture.h"

#include <cstdlib>

void ClickGesture::press(int x, int y, Press what)
{
    m_x = x;
    m_y = y;
    m_pressed = what;
    m_dragSource = what == Press::Item;
}

bool ClickGesture::beyondDragDistance(int x, int y) const
{
    // Sideways and vertical distances add up: with a limit of 10, a move by 6 and 4 is already
    // beyond.
    return std::abs(x - m_x) + std::abs(y - m_y) >= m_dragDistance;
}

bool ClickGesture::move(int x, int y, bool leftHeld)
{
    if (!beyondDragDistance(x, y))
        return false;
    // Returning to the start does not arm the click again.
    m_pressed = Press::Nothing;
    if (!m_dragSource || !leftHeld)
        return false;
    m_dragSource = false;
    return true;
}

ClickGesture::Release ClickGesture::release(int x, int y)
{
    const Press was = m_pressed;
    m_pressed = Press::Nothing;
    m_dragSource = false;
    if (was == Press::Nothing || beyondDragDistance(x, y))
        return Release::Nothing;
    return was == Press::Item ? Release::Click : Release::Download;
}
