#pragma once

#include <QWidget>

class QLabel;

// A borderless 30 x 18 number shown beside a slider.
class ChannelMicroValueTip : public QWidget {
    Q_OBJECT
public:
    ChannelMicroValueTip(QWidget* parent, int value);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_labelNum = nullptr;
};
