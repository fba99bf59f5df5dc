#pragma once

#include "widgets/BasalWidget.h"

class QLabel;
class QMovie;

// The small frameless window that plays an animation's GIF while the
// pointer rests on its thumbnail.
class generalanimationPlay : public BasalWidget {
    Q_OBJECT
public:
    explicit generalanimationPlay(QWidget* parent = nullptr);

    void playGif(const QString& file);
    QMovie* movie() const { return m_movie; }

private:
    QLabel* giflabel = nullptr;
    QMovie* m_movie = nullptr;
};
