/*
 * Fills the callback tables of the shell and of the setup pages with functions that know the
 * concrete camera classes. The tables pass plain QWidget pointers, so callbacks that act on an
 * existing screen or tip cast it back with qobject_cast and do nothing if it is null or of another
 * class. The callbacks that make widgets hand the new one back to the caller.
 */
#include "ui/mainscreen/MainScreenHooks.h"

#include "app/shell/ShellScreens.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/setup/SetupHost.h"

void registerMainScreenHooks()
{
    ShellScreens& screens = ShellScreens::instance();
    // Made without a parent, so no other widget deletes it.
    screens.makeMainScreen = []() -> QWidget* { return new CameraMainUI(); };
    screens.saveMainScreen = [](QWidget* screen) {
        if (auto* main = qobject_cast<CameraMainUI*>(screen))
            main->saveAll();
    };
    // Cast to the base class, so that any screen derived from it can answer, whereas saving above
    // needs CameraMainUI itself.
    screens.openSettings = [](QWidget* screen, bool hotkeyPage) {
        if (auto* main = qobject_cast<CamerBasalWidget*>(screen))
            main->onSettingSlot(hotkeyPage);
    };
    screens.openVoice = [](QWidget* screen) {
        if (auto* main = qobject_cast<CamerBasalWidget*>(screen))
            main->onAjectVoiceSlot();
    };
    screens.openAbout = [](QWidget* screen) {
        if (auto* main = qobject_cast<CamerBasalWidget*>(screen))
            main->onAboutSlot();
    };
    screens.linkMainScreen = [](QWidget* screen, QObject* receiver, ShellScreens::ScreenRequests requests) {
        auto* main = qobject_cast<CamerBasalWidget*>(screen);
        if (!main)
            return;
        QObject::connect(main, &CamerBasalWidget::switchModel, receiver, requests.switchMode);
        // Queued, so quitting starts from the event loop after the emitting code has returned, not
        // while the screen is still inside its own signal.
        QObject::connect(main, &CamerBasalWidget::eLanguageChgClose, receiver, requests.quit, Qt::QueuedConnection);
        // This close signal belongs to the camera screen alone; other screens are linked by the
        // two signals above.
        if (auto* camera = qobject_cast<CameraMainUI*>(screen))
            QObject::connect(
                camera, &CameraMainUI::closeActionTriggered, receiver, requests.quit, Qt::QueuedConnection);
    };
    screens.makeHotkeyTip = [](QWidget* parent, std::function<void()> modify) -> QWidget* {
        auto* tip = new MessageTipWidget(parent, 0);
        // The tip is its own context object, so the stored function is released together with the
        // tip.
        QObject::connect(tip, &MessageTipWidget::changeHotkey, tip, std::move(modify));
        return tip;
    };
    screens.setTipTexts
        = [](QWidget* tip, const QString& first, const QString& second, const QString& third, bool lowIcon) {
              if (auto* box = qobject_cast<MessageTipWidget*>(tip))
                  box->setTexts(first, second, third, lowIcon);
          };
    screens.closeTip = [](QWidget* tip) {
        if (auto* box = qobject_cast<MessageTipWidget*>(tip))
            box->onCloseTipWidget();
    };

    SetupHost& setup = SetupHost::instance();
    setup.makeConfirmTip = [](QWidget* parent, std::function<void(bool)> answer) -> QWidget* {
        auto* tip = new MessageTipWidget(parent, 1);
        QObject::connect(tip, &MessageTipWidget::eIsAgree, tip, std::move(answer));
        return tip;
    };
    // Emits the signal that linkMainScreen ties to the quit request. The result tells the caller
    // whether the opener was a screen that could pass the change on.
    setup.passLanguageChange = [](QWidget* opener) {
        auto* screen = qobject_cast<CamerBasalWidget*>(opener);
        if (screen)
            emit screen->eLanguageChgClose();
        return screen != nullptr;
    };
    setup.setTipTexts = [](QWidget* tip, const QString& first, const QString& second, const QString& third,
                            bool lowIcon) {
        if (auto* box = qobject_cast<MessageTipWidget*>(tip))
            box->setTexts(first, second, third, lowIcon);
    };
}
