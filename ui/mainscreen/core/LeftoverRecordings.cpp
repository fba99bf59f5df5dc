#include "ui/mainscreen/core/LeftoverRecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdint>

namespace {

// A header alone (FLV: its header, metadata and the two sequence headers;
// MP4: "ftyp" and an empty "moov") is a few kilobytes; anything longer
// holds more and is never looked into.
constexpr qint64 kLongestHeader = 64 * 1024;

std::uint32_t bigEndian(const QByteArray& bytes, qint64 at, int length)
{
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | std::uint8_t(bytes[int(at) + i]);
    return value;
}

// Whether an FLV holds a picture or a sound frame (sequence headers and
// metadata are no media); a tag cut short counts as not there.
bool flvHoldsMedia(const QByteArray& bytes)
{
    if (bytes.size() < 9)
        return false;
    qint64 at = bigEndian(bytes, 5, 4) + 4; // the header, then the first "previous tag size"
    while (at + 11 <= bytes.size()) {
        const int type = std::uint8_t(bytes[int(at)]) & 0x1F;
        const qint64 size = bigEndian(bytes, at + 1, 3);
        if (at + 11 + size > bytes.size())
            return false;
        const qint64 data = at + 11;
        if (type == 9 && size >= 2 && std::uint8_t(bytes[int(data) + 1]) == 1)
            return true; // an H.264 picture
        if (type == 9 && size >= 1 && (std::uint8_t(bytes[int(data)]) & 0x0F) != 7)
            return true; // a picture of another codec
        if (type == 8 && size >= 1) {
            const bool aac = (std::uint8_t(bytes[int(data)]) >> 4) == 10;
            if (!aac || (size >= 2 && std::uint8_t(bytes[int(data) + 1]) == 1))
                return true; // a sound frame
        }
        at = data + size + 4;
    }
    return false;
}

// Whether an MP4 holds a box beyond its header ("ftyp", "moov" and padding):
// a fragment, or samples.
bool mp4HoldsMedia(const QByteArray& bytes)
{
    qint64 at = 0;
    while (at + 8 <= bytes.size()) {
        qint64 size = bigEndian(bytes, at, 4);
        const QByteArray type = bytes.mid(int(at) + 4, 4);
        if (size == 1 || size == 0)
            return true; // a large or open-ended box: more than a header
        if (size < 8 || at + size > bytes.size())
            return false; // cut short
        if (type == "mdat" ? size > 8 : (type != "ftyp" && type != "moov" && type != "free" && type != "skip"))
            return true;
        at += size;
    }
    return false;
}

} // namespace

bool LeftoverRecordings::namedByProgram(const QString& fileName)
{
    static const QRegularExpression kName(QStringLiteral("^[0-9]{14}(_[1-9][0-9]*)?\\.(flv|mp4)$"));
    return kName.match(fileName).hasMatch();
}

bool LeftoverRecordings::holdsNothing(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    if (info.size() == 0)
        return true;
    if (info.size() > kLongestHeader)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kLongestHeader);
    if (bytes.startsWith("FLV"))
        return !flvHoldsMedia(bytes);
    if (bytes.size() >= 8 && bytes.mid(4, 4) == "ftyp")
        return !mp4HoldsMedia(bytes);
    return false;
}

QStringList LeftoverRecordings::removeIn(const QString& folder)
{
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (namedByProgram(name) && holdsNothing(path) && QFile::remove(path))
            removed << path;
    }
    return removed;
}
