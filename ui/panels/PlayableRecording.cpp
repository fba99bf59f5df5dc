#include "ui/panels/PlayableRecording.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// How far into a file the check reads: a recording's first picture comes
// within its first few boxes or tags; a file that shows none by then is
// not one of ours, and is not walked to its end.
constexpr int kMaxBoxes = 1024;
constexpr int kMaxTags = 4096;

constexpr quint32 fourCc(const char (&name)[5])
{
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 | quint32(uchar(name[2])) << 8
        | quint32(uchar(name[3]));
}

quint64 bigEndian(const uchar* bytes, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Reads `count` bytes at `at`; false when the file does not hold them.
bool readAt(QFile& file, qint64 at, uchar* out, int count)
{
    return file.seek(at) && file.read(reinterpret_cast<char*>(out), count) == count;
}

// An ISO media box that lies whole between `at` and `limit`.
struct Box {
    quint32 type = 0;
    qint64 payload = 0; // where its contents begin
    qint64 end = 0;
};

bool readBox(QFile& file, qint64 at, qint64 limit, Box* box)
{
    uchar header[16];
    if (limit - at < 8 || !readAt(file, at, header, 8))
        return false;
    quint64 size = bigEndian(header, 4);
    qint64 headerSize = 8;
    if (size == 1) {
        if (limit - at < 16 || !readAt(file, at + 8, header + 8, 8))
            return false;
        size = bigEndian(header + 8, 8);
        headerSize = 16;
    } else if (size == 0) {
        size = quint64(limit - at); // to the end of what holds it
    }
    if (size < quint64(headerSize) || size > quint64(limit - at))
        return false;
    box->type = quint32(bigEndian(header + 4, 4));
    box->payload = at + headerSize;
    box->end = at + qint64(size);
    return true;
}

// Calls `visit` for each whole box inside [from, to), in order, until it
// returns false or the boxes end.
template <typename Visit> void eachBox(QFile& file, qint64 from, qint64 to, Visit visit)
{
    Box box;
    for (int n = 0; n < kMaxBoxes && readBox(file, from, to, &box); ++n, from = box.end)
        if (!visit(box))
            return;
}

// A field of a full box (version and flags first): `offset` bytes into its
// contents, `count` bytes wide; 0 when the box is too short for it.
quint64 field(QFile& file, const Box& box, qint64 offset, int count)
{
    uchar bytes[8];
    if (box.end - box.payload < offset + count || !readAt(file, box.payload + offset, bytes, count))
        return 0;
    return bigEndian(bytes, count);
}

// The picture tracks of a movie index, and whether any holds samples.
struct Movie {
    bool found = false;
    QSet<quint64> pictureTracks;
    bool pictureSamples = false;
};

void readTrack(QFile& file, const Box& trak, Movie* movie)
{
    quint64 id = 0;
    bool picture = false;
    quint64 samples = 0;
    const auto sampleTable = [&](const Box& stbl) {
        eachBox(file, stbl.payload, stbl.end, [&](const Box& box) {
            if (box.type == fourCc("stsz") || box.type == fourCc("stz2"))
                samples = field(file, box, 8, 4);
            return true;
        });
    };
    const auto media = [&](const Box& mdia) {
        eachBox(file, mdia.payload, mdia.end, [&](const Box& box) {
            if (box.type == fourCc("hdlr"))
                picture = field(file, box, 8, 4) == fourCc("vide");
            else if (box.type == fourCc("minf"))
                eachBox(file, box.payload, box.end, [&](const Box& inner) {
                    if (inner.type == fourCc("stbl"))
                        sampleTable(inner);
                    return true;
                });
            return true;
        });
    };
    eachBox(file, trak.payload, trak.end, [&](const Box& box) {
        if (box.type == fourCc("tkhd"))
            id = field(file, box, 0, 1) == 1 ? field(file, box, 20, 4) : field(file, box, 12, 4);
        else if (box.type == fourCc("mdia"))
            media(box);
        return true;
    });
    if (!picture)
        return;
    movie->pictureTracks.insert(id);
    movie->pictureSamples = movie->pictureSamples || samples > 0;
}

// Whether a fragment's index lists samples of a picture track.
bool fragmentHasPicture(QFile& file, const Box& moof, const Movie& movie)
{
    bool found = false;
    eachBox(file, moof.payload, moof.end, [&](const Box& traf) {
        if (traf.type != fourCc("traf"))
            return true;
        quint64 track = 0;
        quint64 samples = 0;
        eachBox(file, traf.payload, traf.end, [&](const Box& box) {
            if (box.type == fourCc("tfhd"))
                track = field(file, box, 4, 4);
            else if (box.type == fourCc("trun"))
                samples += field(file, box, 4, 4);
            return true;
        });
        found = movie.pictureTracks.contains(track) && samples > 0;
        return !found;
    });
    return found;
}

bool isoPlays(QFile& file, qint64 size)
{
    Movie movie;
    bool fragmentIndexed = false; // a fragment's index came, its samples not yet
    bool plays = false;
    eachBox(file, 0, size, [&](const Box& box) {
        if (box.type == fourCc("moov")) {
            movie.found = true;
            eachBox(file, box.payload, box.end, [&](const Box& inner) {
                if (inner.type == fourCc("trak"))
                    readTrack(file, inner, &movie);
                return true;
            });
            plays = movie.pictureSamples;
        } else if (box.type == fourCc("moof")) {
            fragmentIndexed = movie.found && fragmentHasPicture(file, box, movie);
        } else if (box.type == fourCc("mdat")) {
            // The samples of the fragment before: whole, as readBox takes
            // only a box that the file holds to its end.
            plays = fragmentIndexed && box.end > box.payload;
            fragmentIndexed = false;
        }
        return !plays;
    });
    return plays;
}

bool flvPlays(QFile& file, qint64 size)
{
    uchar header[11];
    if (!readAt(file, 0, header, 9) || header[0] != 'F' || header[1] != 'L' || header[2] != 'V')
        return false;
    const qint64 dataOffset = qint64(bigEndian(header + 5, 4));
    if (dataOffset < 9)
        return false;
    qint64 at = dataOffset + 4; // behind the first (empty) previous-tag size
    for (int n = 0; n < kMaxTags && readAt(file, at, header, 11); ++n) {
        const qint64 dataSize = qint64(bigEndian(header + 1, 3));
        const qint64 end = at + 11 + dataSize;
        if (end > size)
            return false; // cut inside this tag
        // A video tag (not an encrypted one) with a key frame; for H.264 and
        // H.265 a picture, not the decoder's set-up that comes first.
        if (header[0] == 9 && dataSize >= 2) {
            uchar video[2];
            if (!readAt(file, at + 11, video, 2))
                return false;
            const int frameType = video[0] >> 4;
            const int codec = video[0] & 0x0f;
            if (frameType == 1 && ((codec != 7 && codec != 12) || video[1] == 1))
                return true;
        }
        at = end + 4;
    }
    return false;
}

} // namespace

bool PlayableRecording::plays(const QString& path)
{
    QFile file(path);
    const qint64 size = QFileInfo(path).size();
    if (size <= 0 || !file.open(QIODevice::ReadOnly))
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mp4") || suffix == QLatin1String("mov"))
        return isoPlays(file, size);
    if (suffix == QLatin1String("flv"))
        return flvPlays(file, size);
    return true;
}
