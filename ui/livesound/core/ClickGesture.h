#pragma once

// Tells a click from a drag on a sound table. A press on a ready sound arms
// a click (or, on the download button of a missing one, a download); the
// release plays or downloads only when the pointer stayed within the drag
// distance, so a hand that shakes by a pixel still clicks. Moving farther
// disarms both and, with the left button held on a ready sound, starts a
// drag.
class ClickGesture {
public:
    enum class Press { Nothing, Item, DownloadButton };
    enum class Release { Nothing, Click, Download };

    explicit ClickGesture(int dragDistance)
        : m_dragDistance(dragDistance)
    {
    }

    void press(int x, int y, Press what);
    // True when this move starts a drag (once per press).
    bool move(int x, int y, bool leftHeld);
    Release release(int x, int y);

    bool armed() const { return m_pressed != Press::Nothing; }

private:
    bool beyondDragDistance(int x, int y) const;

    int m_dragDistance;
    int m_x = 0;
    int m_y = 0;
    Press m_pressed = Press::Nothing;
    bool m_dragSource = false;
};
