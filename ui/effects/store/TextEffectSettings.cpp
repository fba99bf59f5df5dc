/*
 * Gives each new caption its default font name, translated at construction, so a later change of
 * language does not alter it.
 */
#include "ui/effects/store/TextEffectSettings.h"

#include <QCoreApplication>

TextEffectSettings::TextEffectSettings()
    : fontname(QCoreApplication::translate("QObject", "楷体"))
{
}
