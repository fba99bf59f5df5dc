#pragma once

#include <QObject>

// Stands in for the main screen as the receiver of the pop-out's close
// button: counts the clicks.
class PopupOwner : public QObject {
    Q_OBJECT
public:
    int closes = 0;
    int opens = 0;

public slots:
    void onClosePopupScreenClicked() { ++closes; }
    void onBtnOpenCamera() { ++opens; }
};
