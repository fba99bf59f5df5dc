#pragma once

#include <functional>

// Decides when a file that follows the user's changes is written. Nothing is
// written while the saved values are being restored (a write then would
// store defaults for values not yet restored); the restore's end writes
// once. While a gesture lasts (a slider held, a batch of files added),
// changes only mark the file stale and the gesture's end writes once.
class SaveCoalescer {
public:
    explicit SaveCoalescer(std::function<void()> write) : m_write(std::move(write)) { }

    // A change that is to reach the file.
    void requestSave();
    // The restore of the saved values begins / ends (the end writes once).
    void beginRestore();
    void endRestore();
    // A gesture begins / ends (the end writes when stale).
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
