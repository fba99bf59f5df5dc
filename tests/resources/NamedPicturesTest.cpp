// A picture named in the code but missing from resources/pictures.tsv shows
// as nothing at all (a button without a face, a window without its
// background); each named one must be among the drawn pictures.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

QSet<QString> namedPictures()
{
    // Whole literal paths only: names put together at run time are the
    // callers' own tests' concern.
    static const QRegularExpression literal(QStringLiteral("\":/(Resources/[^\"%]+\\.(?:png|gif|jpg|bmp))\""));
    QSet<QString> names;
    for (const char* folder : {"app", "ui", "src", "widgets", "launcher"}) {
        QDirIterator it(QStringLiteral(SOURCE_TOP "/") + QLatin1String(folder),
            {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& m : literal.globalMatch(text))
                names.insert(m.captured(1));
        }
    }
    return names;
}

} // namespace

TEST(NamedPictures, EveryPictureTheCodeNamesIsDrawn)
{
    const QSet<QString> names = namedPictures();
    ASSERT_GT(names.size(), 50) << "the sources were found";
    QStringList missing;
    for (const QString& name : names) {
        if (!QFile::exists(QStringLiteral(":/") + name))
            missing << name;
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
