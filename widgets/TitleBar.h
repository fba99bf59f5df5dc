#pragma once

#include <QWidget>

class OVButton;
class OVLabel;
class OVToolTips;
class QLabel;

// The caption strip of every kit window: icon, title and a row of picture
// buttons chosen by a bit set (0x1 close, 0x2 text, 0x4 settings,
// 0x8 minimise, 0x10 icon). Hovering a button shows a tip under it.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    enum Element { CloseButton = 0x1, TitleText = 0x2, SettingButton = 0x4, MinButton = 0x8, Icon = 0x10 };

    explicit TitleBar(QWidget* parent = nullptr, int buttons = CloseButton);
    ~TitleBar() override;

    void setTitleText(const QString& text);
    QString titleText() const;
    void setIconPicture(const QString& path);
    void setNormalState(bool normal) { m_normalState = normal; }
    bool isNormalState() const { return m_normalState; }

    OVButton* closeButton() const;
    OVButton* minButton() const;
    OVButton* settingButton() const;
    OVLabel* textLabel() const;
    QLabel* iconLabel() const;
    OVButton* callbackButton() const;
    OVButton* groupChatButton() const;
    OVButton* onlineServeButton() const;
    // The hover tip, once a button has been hovered.
    OVToolTips* hoverTip() const { return m_tip; }

signals:
    void closeClicked();
    void eSetingClicked();
    void minClicked();
    void restoreClicked();
    void eQuestionCallback();
    void eGroupChat();
    void eOnlineServe();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A window closed by a key or by its owner takes the tip with it.
    void hideEvent(QHideEvent* event) override;

private:
    struct Form;
    QString tipTextFor(const QObject* button) const;

    Form* m_form;
    bool m_normalState = true;
    OVToolTips* m_tip = nullptr;
};
