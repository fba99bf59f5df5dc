#include "ui/setup/SetupScreens.h"

#include "app/shell/OvelaCamera.h"
#include "app/shell/OvelaCameraApp.h"
#include "ui/setup/OvelaSetup.h"
#include "ui/setup/SetupHost.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

QPointer<OvelaSetup> g_dialog;

} // namespace

SetupHost& SetupHost::instance()
{
    static SetupHost host;
    return host;
}

OvelaSetup* SetupScreens::current()
{
    return g_dialog;
}

OvelaSetup* SetupScreens::ensureDialog(QWidget* parent)
{
    if (g_dialog)
        return g_dialog;
    g_dialog = new OvelaSetup(parent);
    QObject::connect(g_dialog, &OvelaSetup::sglToBeDeleted, [] { g_dialog = nullptr; });
    // The creator passes a confirmed language change on; the shell quits on
    // it. A window that does not pass it on hands it to the quit command
    // directly, after the click that confirmed it.
    QObject::connect(g_dialog, &OvelaSetup::eLanguageChgClose, g_dialog, [opener = QPointer<QWidget>(parent)] {
        const SetupHost& host = SetupHost::instance();
        if (opener && host.passLanguageChange && host.passLanguageChange(opener))
            return;
        if (auto* app = qobject_cast<OvelaCameraApp*>(QCoreApplication::instance()); app && app->mainWindow())
            QMetaObject::invokeMethod(app->mainWindow(), &OvelaCamera::on_action_quit_triggered, Qt::QueuedConnection);
    });
    return g_dialog;
}

void SetupScreens::present(OvelaSetup* dialog, QWidget* parent)
{
    if (parent) {
        dialog->move(parent->mapToGlobal(
            QPoint(parent->width() / 2 - dialog->width() / 2, parent->height() / 2 - dialog->height() / 2)));
    }
    dialog->raise();
    dialog->showWindow();
    // An open dialog that the main screen covers comes to the front, and
    // takes the keyboard, as a new one does. Once more after the menu that
    // asked for it has closed: the window that held the menu takes the
    // keyboard back as it closes.
    dialog->activateWindow();
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog->isVisible()) {
            dialog->raise();
            dialog->activateWindow();
        }
    });
}

OvelaSetup* SetupScreens::openSettings(QWidget* parent, bool hotkeyPage)
{
    OvelaSetup* dialog = ensureDialog(parent);
    if (hotkeyPage)
        dialog->selectSettingItem(QCoreApplication::translate("QObject", "Hotkey"));
    present(dialog, parent);
    return dialog;
}

OvelaSetup* SetupScreens::openVoice(QWidget* parent)
{
    OvelaSetup* dialog = ensureDialog(parent);
    // Shown first: a new dialog's panel gets its length when it is laid
    // out, and the end of the panel is the end of that length.
    present(dialog, parent);
    dialog->showVoicePage();
    return dialog;
}
