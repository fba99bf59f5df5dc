/*
 * Sizes a help window to its background picture and writes the optional steps over the lower part.
 * Esc is routed to the same close signal as the close button, but through the event queue.
 */
#include "ui/mainscreen/InstructionWidget.h"

#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <QLabel>
#include <QPixmap>

InstructionWidget::InstructionWidget(
    const QString& title, const QString& picturePath, QWidget* parent, const QString& steps)
    : BasalWidget(parent, false)
{
    const QPixmap picture(picturePath);
    // An unreadable picture leaves the window at its default size with no background, and the rest
    // is still built.
    if (!picture.isNull()) {
        setFixedSize(picture.size());
        setBackgroundPicture(picturePath);
    }
    m_resizable = false;
    // Esc closes the help as its close button does.
    m_escEnabled = true;
    setMouseTracking(true);
    setMinButtonVisible(false);
    m_clientRect = QRect(QPoint(0, 32), QPoint(width() - 2, height() + 30));
    if (TitleBar* caption = titleBar()) {
        setTitle(title);
        setWindowTitle(title);
        if (caption->iconLabel())
            caption->iconLabel()->hide();
        if (caption->minButton())
            caption->minButton()->hide();
    }
    // Without steps no label is made, and stepsLabel() returns null.
    if (!steps.isEmpty()) {
        // Multiplied before dividing to keep the integer result close. At a height of 500 the head
        // is 200, and the label runs from 208 to 492, with 8 pixels free above and below.
        const int head = height() * 2 / 5;
        m_steps = new QLabel(this);
        m_steps->setObjectName(QStringLiteral("steps"));
        m_steps->setTextFormat(Qt::PlainText);
        m_steps->setWordWrap(true);
        m_steps->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_steps->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); background: transparent;"));
        m_steps->setGeometry(30, head + 8, width() - 60, height() - head - 16);
        m_steps->setText(steps);
    }
}

void InstructionWidget::onEscapeKey()
{
    // After the key has been delivered: it is still on its way through the window.
    QMetaObject::invokeMethod(this, &InstructionWidget::clickedClosed, Qt::QueuedConnection);
}
