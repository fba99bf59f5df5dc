/*
 * Asks the desktop to show or open a file. showInFolder tries the session bus first and falls back
 * to opening the containing folder; the returned Way tells which of the two worked.
 */
#include "ui/panels/FolderReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

FolderReveal::Way FolderReveal::showInFolder(const QString& path)
{
    const QString file = QDir::fromNativeSeparators(path);
    const QString url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs followed by one string; both must be passed for the
        // signature to match.
        call << QStringList{url} << QString();
        // Blocks the calling thread for up to 5000 ms. An error reply or a timeout falls through
        // to the folder below.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Way::FileManager;
    }
    const QString folder = QFileInfo(file).absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) ? Way::Folder : Way::Failed;
}

bool FolderReveal::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(path)));
}
