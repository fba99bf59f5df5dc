#include "ui/mainscreen/InstructionWidget.h"

#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <QLabel>
#include <QPixmap>

InstructionWidget::InstructionWidget(const QString& title, const QString& picturePath, QWidget* parent)
    : BasalWidget(parent, false)
{
    const QPixmap picture(picturePath);
    if (!picture.isNull()) {
        setFixedSize(picture.size());
        setBackgroundPicture(picturePath);
    }
    m_resizable = false;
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
}
