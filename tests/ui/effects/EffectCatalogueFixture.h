#pragma once

#include <QString>
#include <QStringList>

// Writes a catalogue as the effect package leaves it: sysEffect.xml, the
// thumbnail of each effect in its category folder and, when asked, the
// effect folder's version.ini.
class EffectCatalogueFixture {
public:
    struct Entry {
        Entry(QString type, QString n, QString english, int v = 0, int inst = -1, int id = -1, bool thumb = true,
              QString more = {})
            : videoType(std::move(type)), name(std::move(n)), englishname(std::move(english)), version(v),
              installed(inst), effectId(id), thumbnail(thumb), extra(std::move(more))
        {
        }
        QString videoType; // filter, scene, light, pendant, weird, visualeffect
        QString name;
        QString englishname;
        int version = 0;   // the catalogue's Version (0: element left out)
        int installed = -1; // the version.ini's ver (-1: no file)
        int effectId = -1;
        bool thumbnail = true;
        QString extra; // more member elements, verbatim
    };

    void add(const Entry& entry) { m_entries.push_back(entry); }
    // n entries of one kind named <prefix>0 ...
    void addMany(const QString& videoType, const QString& prefix, int n);
    // Writes everything; returns the catalogue file's path.
    QString write() const;

    // Where an effect of the catalogue lives, as the reader resolves it.
    static QString effectPath(const QString& videoType, const QString& name);
    static QString thumbnailPath(const QString& videoType, const QString& name);
    // A picture file of the given colour (PNG).
    static void writePicture(const QString& path, Qt::GlobalColor colour, int size = 64);

private:
    QList<Entry> m_entries;
};
