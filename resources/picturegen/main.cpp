// Draws every picture of the application's resource file from the picture
// table and writes them with a .qrc list that rcc compiles.
#include "resources/picturegen/GifWriter.h"
#include "resources/picturegen/PicturePainter.h"
#include "resources/picturegen/PictureTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTextStream>

#include <cstdio>

// Exits with 2 for wrong usage and 1 for the first failure, which ends the run. Pictures drawn
// before a failure stay on disk, but the list is written only after the last picture succeeded.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TABLE OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    QString error;
    const QList<PictureRow> rows = readPictureTable(QString::fromLocal8Bit(argv[1]), &error);
    // An empty result covers both a failed read and a table without rows; only the failed read
    // sets `error`.
    if (rows.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? QStringLiteral("empty table") : error));
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QSet<QString> seen;
    QString qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    for (const PictureRow& row : rows) {
        // Two rows with one path would write the same file and claim the same alias, so the second
        // ends the run.
        if (seen.contains(row.path)) {
            std::fprintf(stderr, "line %d: %s is listed twice\n", row.line, qPrintable(row.path));
            return 1;
        }
        seen.insert(row.path);
        QString why;
        const QImage picture = paintPicture(row, &why);
        if (picture.isNull()) {
            std::fprintf(stderr, "line %d: %s\n", row.line, qPrintable(why));
            return 1;
        }
        const QString file = out.filePath(row.path);
        // Row paths may hold subdirectories, which must exist before the file is opened. The
        // result is not looked at here; a missing directory shows up as a failed write below.
        QDir().mkpath(QFileInfo(file).path());
        // A .gif row is an animation: its frames in turn, 80 ms each.
        bool written = false;
        if (row.path.endsWith(QLatin1String(".gif"))) {
            QFile gif(file);
            written = gif.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && gif.write(GifWriter::encode(picture, row.frames, 80)) > 0;
        } else {
            written = picture.save(file, "PNG");
        }
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        // The alias is the table's path, so the row "icons/a.png" is found as ":/icons/a.png"
        // wherever the output directory lies. Both values go through one arg call, so a "%2"
        // inside the path is not replaced.
        qrc += QStringLiteral("  <file alias=\"%1\">%2</file>\n").arg(row.path, file);
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    QFile list(out.filePath(QStringLiteral("pictures.qrc")));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write the resource list\n");
        return 1;
    }
    list.write(qrc.toUtf8());
    return 0;
}
