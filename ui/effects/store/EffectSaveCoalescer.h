#pragma once

#include <functional>

// Decides when the page's settings file is written. Nothing is written while
// the saved values are being restored (a write then would store defaults for
// values not yet restored); the restore's end writes once. While a slider is
// dragged, changes only mark the file stale and the release writes once.
class EffectSaveCoalescer {
public:
    explicit EffectSaveCoalescer(std::function<void()> write) : m_write(std::move(write)) { }

    // A change that is to reach the file.
    void requestSave();
    // The restore of the saved values begins / ends (the end writes once).
    void beginRestore();
    void endRestore();
    // A slider was pressed / released (the release writes when stale).
    void beginDrag();
    void endDrag();

    bool restoring() const { return m_restoring; }
    bool dragging() const { return m_drags > 0; }
    bool stale() const { return m_stale; }

private:
    void flushIfFree();

    std::function<void()> m_write;
    bool m_restoring = false;
    int m_drags = 0;
    bool m_stale = false;
};
