#pragma once

#include <QLabel>
#include <QTime>

// The running recording time: a red recording icon and the elapsed time in
// red digits, rendered into the picture the label shows.
class OvTimerLabel : public QLabel {
    Q_OBJECT
public:
    explicit OvTimerLabel(QWidget* parent = nullptr);
    ~OvTimerLabel() override;
    void setTime(const QTime& time);

private:
    QPixmap* m_icon = nullptr;
};
