#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

#include <cstdint>

// The caption as the pipeline draws it.
struct EffectTextInfo {
    QPoint position;
    QColor textColour;
    QColor fillColour;
    QFont font;
    QString text;
    std::int32_t scrollMode = 0; // 0 static, 1 right, 2 left, 4 jumping
    std::int32_t speed = 0;
    bool fill = false;
};
