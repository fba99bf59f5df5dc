#include "ui/setup/AutoStartEntry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// A name that leaves the autostart folder or hides the file is no name.
bool usableName(const QString& name)
{
    return !name.isEmpty() && !holdsLineBreak(name) && !name.contains(QLatin1Char('/'))
        && !name.startsWith(QLatin1Char('.'));
}

// One argument of the Exec key. Inside the quotes a backslash, a double
// quote, a backquote and a dollar sign are escaped with a backslash; the
// string rules of the file then double every backslash once more, and "%"
// starts a field code.
QString quotedArgument(const QString& text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString AutoStartEntry::folder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString AutoStartEntry::filePath(const QString& applicationName)
{
    return folder() + QLatin1Char('/') + applicationName + QStringLiteral(".desktop");
}

QString AutoStartEntry::execLine(const QString& program)
{
    // GLib looks for the program named first before it turns "%%" back into
    // "%": a program whose path holds "%" is started through the shell,
    // which it finds, with the path as the shell's argument.
    if (program.contains(QLatin1Char('%')))
        return QStringLiteral("/bin/sh -c ") + quotedArgument(QStringLiteral("exec \"$0\"")) + QLatin1Char(' ')
            + quotedArgument(program);
    return quotedArgument(program);
}

QString AutoStartEntry::entryText(const QString& applicationName, const QString& shownName, const QString& program)
{
    if (!usableName(applicationName) || shownName.trimmed().isEmpty() || holdsLineBreak(shownName) || program.isEmpty()
        || holdsLineBreak(program))
        return {};
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(shownName, execLine(program));
}

bool AutoStartEntry::write(const QString& applicationName, const QString& shownName, const QString& program)
{
    const QString text = entryText(applicationName, shownName, program);
    if (text.isEmpty() || !QDir().mkpath(folder()))
        return false;
    QSaveFile file(filePath(applicationName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

bool AutoStartEntry::remove(const QString& applicationName)
{
    if (!usableName(applicationName))
        return false;
    const QString path = filePath(applicationName);
    return !QFile::exists(path) || QFile::remove(path);
}
