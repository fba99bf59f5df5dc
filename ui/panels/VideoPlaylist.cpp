/*
 * Decides which row plays and drives the player through the host. Ids are turned into row numbers
 * for the play mode's search and back again, with 0 standing for no row. A click, a step or the
 * end of a file resets playback before another file is opened, and the playing id and its mark
 * move to a row only once its file has opened. A row that cannot start because the player has not
 * stopped waits in m_pending until endOfMedia.
 */
#include "ui/panels/VideoPlaylist.h"

#include "ui/panels/VideoPlaylistHost.h"

#include <QFileInfo>
#include <QSet>

VideoPlaylist::VideoPlaylist(VideoPlaylistHost& host)
    : m_host(host)
    , m_draw(VideoPlayOrder::defaultDraw())
{
}

int VideoPlaylist::rowOf(quint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return i;
    }
    return -1;
}

const VideoPlaylist::Row* VideoPlaylist::row(quint64 id) const
{
    const int index = rowOf(id);
    // The pointer reaches into m_rows, so it holds only until rows are added, removed or cleared.
    return index < 0 ? nullptr : &m_rows[index];
}

quint64 VideoPlaylist::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : 0;
}

quint64 VideoPlaylist::add(Row row)
{
    // Replaces any id the caller filled in. The counter is not set back by clear or load, so an id
    // kept from an earlier row cannot match a newer one.
    row.id = m_nextId++;
    m_rows.append(row);
    return row.id;
}

quint64 VideoPlaylist::nextAfter(quint64 id, bool userAction) const
{
    const int count = static_cast<int>(m_rows.size());
    // Every row passes the test here, even one whose file is gone; startFirstPlayable checks the
    // files itself. An unknown id goes in as row -1 and comes out as 0.
    const int row = VideoPlayOrder::next(rowOf(id), count, m_mode, userAction, [](int) { return true; }, m_draw);
    return idAt(row);
}

void VideoPlaylist::setPlaying(quint64 id)
{
    m_playing = id;
    m_mark = id ? MarkPlay : MarkNone;
}

void VideoPlaylist::playRow(quint64 id)
{
    const Row* entry = row(id);
    if (!entry || entry->path.isEmpty() || !QFileInfo::exists(entry->path))
        return;
    if (m_host.playerState() != VideoPlaylistHost::Stopped) {
        m_pending = id;
        return;
    }
    if (m_host.playMediaFile(entry->path))
        setPlaying(id);
}

// Plays `first` or, when its file is gone or will not open, the rows after
// it by the play mode, each tried once; false when none plays.
bool VideoPlaylist::startFirstPlayable(quint64 first)
{
    QSet<quint64> tried;
    // The set ends the walk when the mode returns to an id. In Loop over ids 1, 2, 3 from 2, it
    // tries 2, 3, 1 and stops on meeting 2 again; Singlecycle gets one attempt, and Order runs out
    // with id 0 after the last row.
    for (quint64 id = first; id && !tried.contains(id); id = nextAfter(id, false)) {
        tried.insert(id);
        const Row* entry = row(id);
        if (entry && entry->inPlay && QFileInfo::exists(entry->path) && m_host.playMediaFile(entry->path)) {
            setPlaying(id);
            return true;
        }
    }
    return false;
}

void VideoPlaylist::endOfMedia()
{
    m_host.resetPlayback();
    // A waiting row goes ahead of the mode's choice, and is cleared before the start so that it is
    // used once.
    quint64 next = m_pending ? m_pending : nextAfter(m_playing, false);
    m_pending = 0;
    if (next && startFirstPlayable(next))
        return;
    setPlaying(0);
    m_host.switchToNoSource();
    m_host.listEnded();
}

VideoPlaylist::ClickResult VideoPlaylist::click(quint64 id)
{
    const Row* entry = row(id);
    if (!entry || entry->name.isNull() || !entry->inPlay)
        return ClickResult::Nothing;
    if (!m_playing) {
        m_host.resetPlayback();
        playRow(id);
        return m_playing == id ? ClickResult::StartedFirst : ClickResult::Nothing;
    }
    if (id != m_playing) {
        m_host.resetPlayback();
        playRow(id);
        // The ids differed before playRow, so equality now means that the file opened.
        return m_playing == id ? ClickResult::Started : ClickResult::Nothing;
    }
    // A click on the row already playing toggles between pause and resume.
    switch (m_host.playerState()) {
    case VideoPlaylistHost::Playing:
        m_host.pausePlayer();
        m_mark = MarkPause;
        return ClickResult::Paused;
    case VideoPlaylistHost::Paused:
        m_host.resumePlayer();
        m_mark = MarkPlay;
        return ClickResult::Resumed;
    default:
        m_host.resetPlayback();
        playRow(id);
        return m_playing == id ? ClickResult::Started : ClickResult::Nothing;
    }
}

quint64 VideoPlaylist::playAdjacent(int direction)
{
    const int count = static_cast<int>(m_rows.size());
    const auto any = [](int) { return true; };
    int target = -1;
    if (direction == 0)
        target = VideoPlayOrder::next(rowOf(m_playing), count, m_mode, true, any, m_draw);
    else if (direction == 1)
        target = VideoPlayOrder::previous(rowOf(m_playing), count, m_mode, any, m_draw);
    // A direction other than 0 or 1 leaves target at -1; idAt makes that 0 and row gives null, so
    // the call ends before the player is touched.
    const quint64 id = idAt(target);
    const Row* entry = row(id);
    if (!entry || entry->name.isEmpty())
        return 0;
    if (m_host.playerState() != VideoPlaylistHost::Stopped)
        m_host.resetPlayback();
    playRow(id);
    return m_playing == id || m_pending == id ? id : 0;
}

bool VideoPlaylist::remove(quint64 id)
{
    const int index = rowOf(id);
    if (index < 0)
        return false;
    if (id == m_playing) {
        if (m_host.playerState() != VideoPlaylistHost::Stopped) {
            m_host.resetPlayback();
            // The successor is looked up while the row is still in the list, since the search
            // starts from its position. It is the row itself in Singlecycle, or in Loop with one
            // row; playback then stops, as that row is about to go.
            const quint64 next = nextAfter(id, false);
            const Row* entry = next && next != id ? row(next) : nullptr;
            if (entry && m_host.playMediaFile(entry->path)) {
                setPlaying(next);
            } else {
                m_host.switchToNoSource();
                setPlaying(0);
            }
        } else {
            setPlaying(0);
        }
    }
    if (m_pending == id)
        m_pending = 0;
    m_rows.removeAt(index);
    return true;
}

void VideoPlaylist::clear()
{
    const int state = m_host.playerState();
    if (state == VideoPlaylistHost::Playing || state == VideoPlaylistHost::Paused) {
        m_host.switchToNoSource();
        m_host.resetPlayback();
    }
    setPlaying(0);
    m_pending = 0;
    m_rows.clear();
}

void VideoPlaylist::rename(quint64 id, const QString& name, const QString& path)
{
    const int index = rowOf(id);
    if (index < 0)
        return;
    m_rows[index].name = name;
    m_rows[index].path = path;
}

void VideoPlaylist::setPlayState(int state)
{
    // The numbers match PlayerState. 2 forgets the playing row, while 0 and 1 change just the
    // mark, and only when a row is playing.
    if (state == 2) {
        setPlaying(0);
        return;
    }
    if (!m_playing)
        return;
    if (state == 0)
        m_mark = MarkPlay;
    else if (state == 1)
        m_mark = MarkPause;
}

void VideoPlaylist::clearPlaying()
{
    setPlaying(0);
}

void VideoPlaylist::load(const MediaList& list)
{
    // The mode is taken as it stands; a value outside VideoPlayType makes next and previous find
    // no row. The player is not told of the new list.
    m_mode = list.play_type;
    setPlaying(0);
    m_pending = 0;
    m_rows.clear();
    for (const MediaListItem& item : list.items) {
        Row entry;
        entry.name = item.name;
        entry.path = item.path;
        entry.inPlay = item.in_play;
        entry.fromRecord = item.from_record_photo;
        add(entry);
    }
}

MediaList VideoPlaylist::build() const
{
    MediaList list;
    // Ids, the playing row and the waiting row are not written out, so loading this list gives
    // fresh ids with nothing playing.
    list.is_full = true;
    list.play_type = m_mode;
    for (const Row& entry : m_rows) {
        MediaListItem item;
        item.name = entry.name;
        item.path = entry.path;
        item.in_play = entry.inPlay;
        item.from_record_photo = entry.fromRecord;
        list.items.append(item);
    }
    return list;
}
