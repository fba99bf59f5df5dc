/*
 * Shows the prompt as a picture and turns its two buttons into the dialog results accepted and
 * rejected. Without a frame the system offers no caption to drag, so the mouse handlers move the
 * window: a press stores the cursor's offset from the window's corner, and later moves keep that
 * offset.
 */
#include "ui/mainscreen/CameraUpdateTip.h"

#include "app/settings/SettingConfig.h"
#include "widgets/OVButton.h"

#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>

CameraUpdateTip::CameraUpdateTip(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    resize(500, 260);
    setWindowTitle(tr("prompt"));
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/Resources/mainui_image/updateTip_bg.png"))));
    setPalette(pal);
    setAutoFillBackground(true);

    m_sure = new OVButton(this);
    m_sure->setObjectName(QStringLiteral("btnSure"));
    m_sure->setGeometry(200, 180, 100, 36);
    m_sure->setButtonType(1);
    // Any language value but 0 takes the English button picture.
    m_sure->setPicture(SettingConfig::instance().language() != 0
            ? QStringLiteral(":/Resources/english_image/update_sure.png")
            : QStringLiteral(":/Resources/mainui_image/update_sure.png"));
    m_sure->setCursor(Qt::PointingHandCursor);
    connect(m_sure, &QPushButton::clicked, this, &QDialog::accept);

    m_close = new OVButton(this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setGeometry(467, 1, 32, 32);
    m_close->setButtonType(1);
    m_close->setPicture(QStringLiteral(":/Resources/mainui_image/update_close.png"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void CameraUpdateTip::mousePressEvent(QMouseEvent* event)
{
    // With the window at (100,100), a press at (130,110) stores (30,10); moving the cursor to
    // (230,160) then puts the window at (200,150).
    m_pressOffset = event->globalPosition().toPoint() - pos();
    QDialog::mousePressEvent(event);
}

void CameraUpdateTip::mouseMoveEvent(QMouseEvent* event)
{
    move(event->globalPosition().toPoint() - m_pressOffset);
    QDialog::mouseMoveEvent(event);
}
