#pragma once

#include "ui/effects/store/MatEffectSettings.h"

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

// usedBackground.xml: the root is `mat_effect` itself.
class UsedBackgroundFile {
public:
    // Leaves `target` untouched when the document holds no `mat_effect`.
    static void read(const QByteArray& bytes, MatEffectSettings& target);
    static bool write(const QString& path, const MatEffectSettings& settings);

    // Every `mat_effect` from the current token on writes the fields it holds
    // straight into `target`.
    static void readElement(QXmlStreamReader& reader, MatEffectSettings& target);
};
