/*
 * Puts an effect catalogue on disk for tests. Entries gathered by add and addMany stay in memory
 * until write lays out the XML, the thumbnails and the version files. The static path functions
 * decide where each piece goes, so a test can ask them for the same places write uses.
 */
#include "tests/ui/effects/EffectCatalogueFixture.h"

#include "ui/effects/store/EffectFilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

bool nested(const QString& videoType)
{
    return videoType != QLatin1String("visualeffect");
}

QString fileName(const QString& videoType, const QString& name)
{
    return name + (videoType == QLatin1String("visualeffect") ? QStringLiteral(".png") : QStringLiteral(".dat"));
}

} // namespace

void EffectCatalogueFixture::addMany(const QString& videoType, const QString& prefix, int n)
{
    for (int i = 0; i < n; ++i)
        add({videoType, prefix + QString::number(i), QStringLiteral("en-") + prefix + QString::number(i)});
}

// For pendant and fox this ends in pendant/fox/fox.dat; for visualeffect and fox, in
// visualeffect/fox.png, with no folder of its own.
QString EffectCatalogueFixture::effectPath(const QString& videoType, const QString& name)
{
    const QString base = EffectFilePaths::videoEffectFolder() + QStringLiteral("/EffectSystem/") + videoType + '/';
    return nested(videoType) ? base + name + '/' + fileName(videoType, name) : base + fileName(videoType, name);
}

QString EffectCatalogueFixture::thumbnailPath(const QString& videoType, const QString& name)
{
    // A visualeffect is its own thumbnail; for other kinds the picture lies beside the effect's
    // folder, not in it.
    if (!nested(videoType))
        return effectPath(videoType, name);
    return EffectFilePaths::videoEffectFolder() + QStringLiteral("/EffectSystem/") + videoType + '/' + name
        + QStringLiteral(".png");
}

void EffectCatalogueFixture::writePicture(const QString& path, Qt::GlobalColor colour, int size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "PNG");
}

QString EffectCatalogueFixture::write() const
{
    // Kinds in order of first appearance, so interleaved entries still give one effects element
    // per kind.
    QStringList order;
    for (const Entry& e : m_entries)
        if (!order.contains(e.videoType))
            order << e.videoType;
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupEffects>\n");
    for (const QString& type : order) {
        xml += QStringLiteral("<effects videoType=\"%1\">\n").arg(type);
        for (const Entry& e : m_entries) {
            if (e.videoType != type)
                continue;
            // Names go in unescaped, so they must hold no XML markup characters.
            xml += QStringLiteral("<Effect><name>%1</name><englishname>%2</englishname><path>%3</path>")
                       .arg(e.name, e.englishname, fileName(type, e.name));
            if (e.version)
                xml += QStringLiteral("<Version>%1</Version>").arg(e.version);
            // Here 0 is a real value and is written; only -1 leaves the element out.
            if (e.effectId != -1)
                xml += QStringLiteral("<EffectId>%1</EffectId>").arg(e.effectId);
            xml += e.extra + QStringLiteral("</Effect>\n");
            const QString path = effectPath(type, e.name);
            // Only the folder is made: no .dat file is written.
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (e.thumbnail)
                writePicture(thumbnailPath(type, e.name), Qt::darkCyan);
            // For visualeffect this is the shared category folder, so the last entry with a
            // version wins.
            if (e.installed >= 0) {
                QFile ini(QFileInfo(path).absolutePath() + QStringLiteral("/version.ini"));
                ini.open(QIODevice::WriteOnly);
                ini.write(QStringLiteral("[config]\nver=%1\n").arg(e.installed).toUtf8());
            }
        }
        xml += QStringLiteral("</effects>\n");
    }
    xml += QStringLiteral("</GroupEffects>\n");
    const QString file = EffectFilePaths::sysEffectFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(xml.toUtf8());
    return file;
}
