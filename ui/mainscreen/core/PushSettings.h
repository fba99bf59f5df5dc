#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The choices of the live push page.
class PushSettings {
public:
    // Bit rates are kb/s from the field to the encoder.
    static constexpr int kMinBitRate = 1;
    // Room for the largest size offered, 1920 x 1080 at 30 pictures a second.
    static constexpr int kMaxBitRate = 10000;

    // The fourteen output sizes, "width*height", in the list's order.
    static const QStringList& resolutions();
    // Width and height of a "width*height" text; 0 x 0 unless it has
    // exactly two parts.
    static QSize parseResolution(const QString& text);
    // The typed bit rate when it is a whole number within the valid range.
    static std::optional<int> bitRate(const QString& text);
};
