/*
 * Shows a short text in a small transparent widget that takes its position and visibility from its
 * owner. The constructor builds one label and gives it the starting number; ChannelMicroSlider
 * later replaces that through setText with a percentage, without a percent sign.
 */
#include "widgets/ChannelMicroValueTip.h"

#include <QGridLayout>
#include <QLabel>

ChannelMicroValueTip::ChannelMicroValueTip(QWidget* parent, int value)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ChannelMicroValueTip"));
    resize(94, 40);
    // Without a selector the rule also reaches the child label, which adds its own text colour
    // below.
    setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_labelNum = new QLabel(this);
    m_labelNum->setObjectName(QStringLiteral("labelNum"));
    QPalette pal;
    const QColor text(144, 144, 144);
    const QColor clear(255, 255, 255, 0);
    // All three groups get the same colours, so the label looks alike whether active, inactive or
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Window, clear);
        pal.setColor(group, QPalette::Base, clear);
        pal.setColor(group, QPalette::Button, clear);
    }
    m_labelNum->setPalette(pal);
    m_labelNum->setAutoFillBackground(false);
    m_labelNum->setStyleSheet(QStringLiteral("color: rgb(144, 144, 144);"));
    m_labelNum->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_labelNum, 0, 0);
    setWindowTitle(QStringLiteral("ChannelMicroValueTip"));
    // Overrides the earlier resize; with no margins or spacing the label fills these 30 by 18
    // pixels.
    setFixedSize(30, 18);
    m_labelNum->setText(QString::number(value));
}

void ChannelMicroValueTip::setText(const QString& text)
{
    m_labelNum->setText(text);
}

QString ChannelMicroValueTip::text() const
{
    return m_labelNum->text();
}
