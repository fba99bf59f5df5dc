#pragma once

#include "app/shell/OvelaCamera.h"
#include "widgets/BasalWidget.h"

class AboutOvelaCamera;
class InlineWebWidget;
class MessageTipWidget;
class OvelaSetup;
class OVButton;
class QAbstractButton;
class QButtonGroup;
class QMenu;
class TitleBar;

// The frameless window under the main camera screen: its size and skin in
// the horizontal and vertical layouts, the content container widgetTop, the
// caption bar with the settings menu, and the windows opened from there
// (about box, feedback and online-service pages). Two hidden mode buttons
// switch the application mode when pressed by the program.
class CamerBasalWidget : public BasalWidget {
    Q_OBJECT
public:
    explicit CamerBasalWidget(QWidget* parent = nullptr);
    ~CamerBasalWidget() override;

    // A new settings menu (Setting, Voice, About); the caller owns it.
    QMenu* createSettingMenu();
    // 0 horizontal, 1 vertical; anything else changes nothing.
    void setSkinLayout(int layout);

    QWidget* contentContainer() const { return widgetTop; }
    AboutOvelaCamera* aboutBox() const { return aboutDialog; }
    InlineWebWidget* feedbackWindow() const { return feedbackPage; }
    InlineWebWidget* onlineServiceWindow() const { return onlineServePage; }
    QButtonGroup* modeButtons() const { return modeGroup; }
    // The notice that Group chat leaves: where the page opens, or that
    // nothing could open it.
    MessageTipWidget* groupChatTip() const { return m_groupChatTip; }
    OVButton* cameraModeButton() const { return anchorsBtn; }
    OVButton* liveModeButton() const { return liveplayBtn; }
    QString skinPicture() const { return m_skin; }

    // The pages' addresses: deployment values with a shipped default.
    static QString feedbackUrl();
    static QString onlineServiceUrl();
    static QString groupChatUrl();

signals:
    void switchModel(main_mode mode);
    void eLanguageChgClose();

public slots:
    void onSettingSlot(bool hotkeyPage);
    void onSettingSlot();
    void onAjectVoiceSlot();
    void onAboutSlot();
    void onDeleteAboutParent();
    void onGroupBtnClicked(QAbstractButton* button);
    void onSettingWidgetDeleted();
    void onCallbackWidget();
    void onCloseCallback();
    void onCloseOnlineServe();
    void onGroupChat();
    void onOnlineServe();

protected:
    // Centres `window` on this window (global coordinates).
    void centreOnThis(QWidget* window);

    QWidget* widgetTop = nullptr;
    OVButton* anchorsBtn = nullptr;
    OVButton* liveplayBtn = nullptr;
    QButtonGroup* modeGroup = nullptr;
    QWidget* setupDialog = nullptr;
    AboutOvelaCamera* aboutDialog = nullptr;
    TitleBar* titleBar = nullptr;
    InlineWebWidget* feedbackPage = nullptr;
    InlineWebWidget* onlineServePage = nullptr;

private:
    void buildForm();
    void keepSetupDialog(OvelaSetup* dialog);
    void openWebPage(InlineWebWidget*& page, const QString& title, const QString& url,
        void (CamerBasalWidget::*onClosed)(), const InlineWebWidget* other);
    QString m_skin;
    MessageTipWidget* m_groupChatTip = nullptr;
};
