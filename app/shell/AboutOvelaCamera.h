#pragma once

#include "widgets/BasalWidget.h"

class OVButton;
class OVLineEdit;
class QLabel;
class TitleBar;

// The about box: product and version, the rights holder, this computer's
// device id with a copy button, the users' chat group and the web site.
// Application-modal; closing only hides it, and the same box shows again.
class AboutOvelaCamera : public BasalWidget {
    Q_OBJECT
public:
    AboutOvelaCamera(QWidget* parent, QWidget* owner);

    QString deviceIdText() const;
    // Esc closes the box as its close button does.
    void onEscapeKey() override;

public slots:
    void onCopyMac_Address();

private:
    void buildForm();
    QLabel* makeLabel(const char* name, const QRect& geometry, bool leftCentred);

    QWidget* m_owner = nullptr;
    TitleBar* m_caption = nullptr;
    QLabel* m_info1 = nullptr;
    QLabel* m_info2 = nullptr;
    QLabel* m_info3 = nullptr;
    QLabel* m_info5 = nullptr;
    QLabel* m_info6 = nullptr;
    QLabel* m_info6_2 = nullptr;
    QLabel* m_downLink = nullptr;
    OVLineEdit* m_macNews = nullptr;
    OVButton* m_copyButton = nullptr;
};
