/*
 * A tool window above the others that holds one label and one movie, and playGif gives that movie
 * a new file each time.
 */
#include "ui/livesound/generalanimationPlay.h"

#include "widgets/TitleBar.h"
#include "widgets/OVButton.h"

#include <QLabel>
#include <QMovie>

generalanimationPlay::generalanimationPlay(QWidget* parent)
    : BasalWidget(parent, false)
{
    setObjectName(QStringLiteral("generalanimationPlay"));
    resize(160, 120);
    setWindowTitle(tr("generalanimationPlay"));
    giflabel = new QLabel(this);
    giflabel->setGeometry(0, 0, 160, 120);
    giflabel->setTextFormat(Qt::PlainText);
    setMinButtonVisible(false);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::X11BypassWindowManagerHint);
    if (TitleBar* bar = titleBar()) {
        if (bar->minButton())
            bar->minButton()->hide();
        if (bar->closeButton())
            bar->closeButton()->hide();
    }
    // The movie is made a child of this window because the label does not take ownership of it.
    m_movie = new QMovie(QString(), QByteArray(), this);
    giflabel->setMovie(m_movie);
}

void generalanimationPlay::playGif(const QString& file)
{
    // Stopping first makes the GIF begin at its first frame, even when the same file is played
    // again.
    if (m_movie->state() != QMovie::NotRunning)
        m_movie->stop();
    m_movie->setFileName(file);
    m_movie->start();
}
