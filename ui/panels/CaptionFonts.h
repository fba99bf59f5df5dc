#pragma once

#include <QString>
#include <QStringList>

// The caption's font list: each family once, by the name a user knows. The
// font database names a family that several foundries ship once per foundry
// ("Nimbus Sans [urw]", "Nimbus Sans [UKWN]"); the foundry is dropped and
// the family kept once, in the database's order.
class CaptionFonts {
public:
    static QStringList families(const QStringList& database);
    // The family without a foundry in square brackets.
    static QString withoutFoundry(const QString& family);
};
