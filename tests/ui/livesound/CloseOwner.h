#pragma once

#include <QObject>

// Stands for the main camera screen: counts the live-effect window's close
// notices.
class CloseOwner : public QObject {
    Q_OBJECT
public:
    int closes = 0;

public slots:
    void onCloseEffectClicked() { ++closes; }
};
