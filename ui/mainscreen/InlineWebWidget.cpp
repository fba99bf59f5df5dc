#include "ui/mainscreen/InlineWebWidget.h"

InlineWebWidget::InlineWebWidget(const QString& title, QWidget* parent)
    : WebBaseWidget(parent, true)
{
    setTitle(title);
    setContentSize(kPageWidth, kPageHeight);
    setBackgroundPicture(QStringLiteral(":/Resources/mainui_image/callback_bg.png"));
}

void InlineWebWidget::onBrowserEvent(int, QString*, int)
{
}
