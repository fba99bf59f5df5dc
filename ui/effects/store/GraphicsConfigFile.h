#pragma once

#include "ui/effects/store/UsedEffectSettings.h"

#include <QByteArray>
#include <QString>

#include <list>

// usedGraphicsConfig.xml: one `Configs` per saved graphics configuration,
// each with its camera, filter, beauty and colour sections.
class GraphicsConfigFile {
public:
    // Appends one record per `Configs`. Each configuration is read whole
    // within its own element, its sections in any order; inside `FilterData`
    // every `EffectType` after the first starts a further filter entry.
    static void read(const QByteArray& bytes, std::list<UsedEffectSettings>& configs);
    static bool write(const QString& path, const std::list<UsedEffectSettings>& configs);
};
