#pragma once

#include "app/settings/MediaList.h"
#include "ui/panels/VideoPlayOrder.h"

#include <QList>
#include <QString>

class VideoPlaylistHost;

// The video list's rows and its play-mode state machine: which row plays,
// which waits for the end of the present file, what comes next. Rows are
// known by an id that stays with the row while others come and go.
class VideoPlaylist {
public:
    enum Mark { MarkNone, MarkPlay, MarkPause };

    struct Row {
        quint64 id = 0;
        QString name;
        QString path;
        bool inPlay = true;
        bool fromRecord = false;
    };

    // What a click did, for the page's signals.
    enum class ClickResult { Nothing, Started, StartedFirst, Paused, Resumed, Pending };

    explicit VideoPlaylist(VideoPlaylistHost& host);

    void setDraw(VideoPlayOrder::Draw draw) { m_draw = std::move(draw); }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }

    const QList<Row>& rows() const { return m_rows; }
    int rowOf(quint64 id) const;
    const Row* row(quint64 id) const;
    quint64 playing() const { return m_playing; }
    quint64 pending() const { return m_pending; }
    Mark mark() const { return m_mark; }

    quint64 add(Row row);
    // Takes the row out; when it was playing, playback moves on by the mode
    // or stops. Returns false for an unknown id.
    bool remove(quint64 id);
    void clear();
    void rename(quint64 id, const QString& name, const QString& path);

    ClickResult click(quint64 id);
    void endOfMedia();
    // 0 next (wrapping as a user's press does), 1 previous; the row played or 0.
    quint64 playAdjacent(int direction);
    void setPlayState(int state);
    void clearPlaying();

    void load(const MediaList& list);
    MediaList build() const;

private:
    quint64 nextAfter(quint64 id, bool userAction) const;
    quint64 idAt(int row) const;
    void playRow(quint64 id);
    void setPlaying(quint64 id);
    bool startFirstPlayable(quint64 first);

    VideoPlaylistHost& m_host;
    VideoPlayOrder::Draw m_draw;
    QList<Row> m_rows;
    int m_mode = VideoLoop;
    quint64 m_nextId = 1;
    quint64 m_playing = 0;
    quint64 m_pending = 0;
    Mark m_mark = MarkNone;
};
