#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// The format list of the camera panel: one item "<format> <w>*<h>" per
// frame size of each capture format, in the camera's order, sizes above
// 1920 x 1080 pixels left out; and the reading of such an item back.
class CameraFormatList {
public:
    struct Format {
        QString name;
        std::vector<QSize> sizes;
    };
    struct Item {
        QString format;
        int width = 0;
        int height = 0;
    };

    static constexpr qint64 kMaxArea = 1920LL * 1080LL;

    static QStringList itemTexts(const std::vector<Format>& formats);
    // Blank-separated format and "<w>*<h>"; another number of parts gives
    // an empty format, another size text 0 x 0 (a part that is no number
    // reads 0).
    static Item parse(const QString& text);
    static bool matches(const QString& text, const QString& format, int width, int height);

    // The format to apply for a chosen item: the index of the first format of
    // that name (-1 none) and the position of the first equal size in its
    // list (0 none).
    static int formatIndex(const std::vector<Format>& formats, const QString& name);
    static int sizeIndex(const Format& format, int width, int height);
};
