#include "ui/mainscreen/MainScreenHooks.h"

#include "app/shell/ShellScreens.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/setup/SetupHost.h"

void registerMainScreenHooks()
{
    ShellScreens& screens = ShellScreens::instance();
    screens.makeMainScreen = []() -> QWidget* { return new CameraMainUI(); };
    screens.saveMainScreen = [](QWidget* screen) {
        if (auto* main = qobject_cast<CameraMainUI*>(screen))
            main->saveAll();
    };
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
    screens.makeHotkeyTip = [](QWidget* parent) -> QWidget* { return new MessageTipWidget(parent, 0); };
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
    setup.makeConfirmTip = [](QWidget* parent) -> QWidget* { return new MessageTipWidget(parent, 1); };
    setup.setTipTexts = [](QWidget* tip, const QString& first, const QString& second, const QString& third,
                            bool lowIcon) {
        if (auto* box = qobject_cast<MessageTipWidget*>(tip))
            box->setTexts(first, second, third, lowIcon);
    };
}
