#pragma once

#include "widgets/BasalWidget.h"

class OVButton;
class QLabel;
class TitleBar;

// The system's one message and confirmation box: three text lines beside an
// icon and, by mode, Modify + OK (0, the hot-key tip), OK + Cancel (1, a
// question) or OK alone (any other mode). It never places itself; the
// opener moves it and shows it, and it hides on every answer.
class MessageTipWidget : public BasalWidget {
    Q_OBJECT
public:
    MessageTipWidget(QWidget* parent, int mode);

    void setTexts(const QString& first, const QString& second, const QString& third, bool lowIcon);
    void clearTexts();

    QString text(int line) const;
    QLabel* tipIcon() const { return m_icon; }
    OVButton* sureButton() const { return m_sure; }
    OVButton* okButton() const { return m_ok; }
    OVButton* cancelButton() const { return m_cancel; }
    OVButton* modifyButton() const { return m_modify; }

signals:
    void changeHotkey();
    void eIsAgree(bool agree);

public slots:
    void onCloseTipWidget();
    void onIsAgree();

protected:
    // Return or Enter answers with the box's OK, Esc closes it (as Cancel
    // does where there is one), as on a desktop's dialogs.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    QLabel* makeLine(const char* name, int y);
    OVButton* makeButton(const char* name, const QRect& geometry, int type, const QString& picture);
    void logShownTexts() const;

    QLabel* m_icon = nullptr;
    QLabel* m_lines[3] = {nullptr, nullptr, nullptr};
    OVButton* m_sure = nullptr;
    OVButton* m_modify = nullptr;
    OVButton* m_ok = nullptr;
    OVButton* m_cancel = nullptr;
    TitleBar* m_caption = nullptr;
};
