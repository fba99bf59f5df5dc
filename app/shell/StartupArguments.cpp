#include "app/shell/StartupArguments.h"

namespace {

// Leading decimal digits of the text up to its first ';', as atoi reads them.
int leadingNumber(const QString& text)
{
    const QString field = text.section(QLatin1Char(';'), 0, 0);
    int value = 0;
    for (QChar c : field) {
        if (!c.isDigit() || c.unicode() > '9')
            break;
        if (value > (INT_MAX - 9) / 10)
            break; // a number that does not fit keeps the digits read so far
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

void StartupArguments::parse(const QString& text)
{
    const int widthAt = text.indexOf(QLatin1String("width:"));
    if (widthAt < 0)
        return;
    const QString rest = text.mid(widthAt + 6);
    width = leadingNumber(rest);
    const int heightAt = rest.indexOf(QLatin1String("height:"));
    height = heightAt < 0 ? 0 : leadingNumber(rest.mid(heightAt + 7));
}
