#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Small helpers shared by the kit and the screens.

// 0xRRGGBB of a colour; alpha is dropped.
int kitColorToRgb(const QColor& color);
// The opaque colour of 0xRRGGBB.
QColor kitRgbToColor(int rgb);
// The text without its trailing white space.
QString kitTrimRight(const QString& text);
// Gives every pixel the colour's red, green and blue, keeping its own alpha.
void kitTintImage(QImage& image, const QColor& color);
// The family for the application font: the Chinese UI font when installed,
// else the Chinese book font, else a null string (keep Qt's default).
QString kitDefaultFontFamily();
// Lets the Windows family names the screens ask for ("Microsoft YaHei",
// "SimSun" and their Chinese names) resolve to the installed Noto CJK family.
void kitRegisterFontSubstitutes();

// The application font: the kit's family when one of the designed fonts is
// installed, otherwise the CJK family substituted for them (after
// kitRegisterFontSubstitutes), so that Chinese and English text look as
// designed; Qt's default family only when neither exists. 12 pixels.
QFont kitApplicationFont();
