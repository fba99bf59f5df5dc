#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// The colour-key settings and the chosen background of the Fantasy tab.
struct MatEffectSettings {
    QString name;
    QString path;
    std::int32_t similarityvalue = 1;
    std::int32_t blendvalue = 1;
    std::int32_t reduceflowvalue = 1;
    std::int32_t edgesmoothvalue = 1;
    QColor matcolor = QColor(Qt::black);
    bool isMat = false;
    bool isCheckSimilarity = true;
    bool isCheckBlend = true;
    bool isCheckReduceFlow = true;
    bool isCheckEdgeSmooth = true;

    bool operator==(const MatEffectSettings&) const = default;
};
