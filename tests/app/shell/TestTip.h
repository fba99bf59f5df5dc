#pragma once

#include <QWidget>

// Stands in for the screens' message box where the shell shows its
// hot-key tip.
class TestTip : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList texts;

signals:
    void changeHotkey();
};
