/*
 * Shows the thumbnail of an animation and steers its preview window by the pointer's events.
 * setAnimation works out the GIF's path, entering makes the preview on first use and starts that
 * GIF, moving places and shows the window, and leaving hides it.
 */
#include "ui/livesound/generalanimation.h"

#include "ui/livesound/generalanimationPlay.h"

#include <QCursor>
#include <QLabel>
#include <QMouseEvent>

generalanimation::generalanimation(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("generalanimation"));
    resize(120, 90);
    setWindowTitle(tr("generalanimation"));
    imagelabel = new QLabel(this);
    imagelabel->setGeometry(0, 0, 120, 90);
    imagelabel->setScaledContents(true);
    lbKeyBg = new QLabel(this);
    lbKeyBg->setGeometry(0, 0, 34, 23);
    keylabel = new QLabel(this);
    keylabel->setGeometry(1, 0, 16, 16);
    keylabel->setAlignment(Qt::AlignCenter);
    keylabel->setStyleSheet(QStringLiteral("background:transparent;color:rgb(255,255,255)"));
    // Without tracking, move events come only while a button is held, and the preview would not
    // show on plain hovering.
    setMouseTracking(true);
    for (QLabel* label : {keylabel, imagelabel, lbKeyBg}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextFormat(Qt::PlainText);
    }
    lbKeyBg->setPixmap(QPixmap(QStringLiteral(":/Resources/mainui_image/animate_keybg.png")));
}

generalanimation::~generalanimation()
{
    // The preview is made without a parent, so no other widget deletes it; it is null when the
    // pointer has not entered yet, which delete accepts.
    delete m_preview;
}

void generalanimation::setKeyText(const QString& keyText, const QString& picturePath)
{
    imagelabel->setPixmap(QPixmap(picturePath));
    keylabel->setText(keyText);
}

void generalanimation::setAnimation(const QString& name, const QString& path)
{
    m_name = name;
    m_path = path;
    // "fx/cat.png" gives "fx/cat.gif"; a path without a dot just gets the ending added.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    m_gifPath = (dot < 0 ? path : path.left(dot)) + QStringLiteral(".gif");
}

void generalanimation::setKeyEnabled(bool enabled)
{
    keylabel->setVisible(enabled);
    lbKeyBg->setVisible(enabled);
}

QString generalanimation::keyText() const
{
    return keylabel->text();
}

bool generalanimation::keyShown() const
{
    return !keylabel->isHidden();
}

void generalanimation::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!m_preview)
        m_preview = new generalanimationPlay(nullptr);
    m_preview->playGif(m_gifPath);
}

void generalanimation::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_preview)
        return;
    // Beside the pointer on the screen.
    m_preview->move(QCursor::pos() + QPoint(10, 10));
    m_preview->raise();
    m_preview->showWindow();
}

void generalanimation::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // The window is kept for the next enterEvent, where playGif stops the old run and starts anew.
    if (m_preview)
        m_preview->hide();
}
