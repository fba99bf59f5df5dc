#pragma once

#include "ui/effects/store/TextEffectSettings.h"

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

// textEffect.xml: root `effects` holding one `text_effect`.
class TextEffectFile {
public:
    // Leaves `target` untouched when the document holds no `effects`.
    static void read(const QByteArray& bytes, TextEffectSettings& target);
    static bool write(const QString& path, const TextEffectSettings& settings);

    // Reads every `text_effect` from the current token to the end of the
    // document. The last element decides every field but `used`, which each
    // element that carries it sets at once.
    static void readElement(QXmlStreamReader& reader, TextEffectSettings& target);
};
