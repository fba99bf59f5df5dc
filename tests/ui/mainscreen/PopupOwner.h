#pragma once

#include <QObject>

// Stands in for the main screen as the owner of the pop-out and full-screen
// views: counts the clicks they pass on.
class PopupOwner : public QObject {
    Q_OBJECT
public:
    int closes = 0;
    int opens = 0;

public slots:
    void onClosePopupScreenClicked() { ++closes; }
    void onBtnOpenCamera() { ++opens; }
};
