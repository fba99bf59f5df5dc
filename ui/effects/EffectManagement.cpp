/*
 * Builds a chip from three child widgets at fixed places over a stretched background picture, and
 * keeps the effect's record beside them. Showing a record shortens its name to the label's width,
 * and toggling the box updates its switch. The remove button only emits deleteEffect; taking the
 * chip away is left to the listener.
 */
#include "ui/effects/EffectManagement.h"

#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {
const QString kPictures = QStringLiteral(":/Resources/submainui_image/");
}

EffectManagement::EffectManagement(QWidget* parent)
    : QWidget(parent)
    , btnEffect(new OVButton(this))
    , lbEffect(new QLabel(this))
    , chkEffect(new OVCheckBox(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("EffectManagement"));
    setWindowTitle(QStringLiteral("EffectManagement"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);

    chkEffect->setObjectName(QStringLiteral("chkEffect"));
    chkEffect->setGeometry(10, 3, 20, 20);
    // Ticked before the connections below are made, so this starting state emits no
    // checkEffectValid and leaves m_effect.switchedOn alone.
    chkEffect->setChecked(true);

    lbEffect->setObjectName(QStringLiteral("lbEffect"));
    lbEffect->setGeometry(32, 1, 53, 24);
    QFont font = lbEffect->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    lbEffect->setFont(font);
    lbEffect->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The effect's name comes with the downloaded catalogue.
    lbEffect->setTextFormat(Qt::PlainText);

    btnEffect->setObjectName(QStringLiteral("btnEffect"));
    btnEffect->setGeometry(88, 5, 16, 16);
    btnEffect->setFixedSize(16, 16);
    btnEffect->setCursor(Qt::ArrowCursor);
    btnEffect->setStyleSheet(QString());
    btnEffect->setIconSize(QSize(25, 24));
    btnEffect->setAutoDefault(false);

    btnEffect->setButtonType(1);
    btnEffect->setPicture(kPictures + QStringLiteral("btnEffect.png"));
    chkEffect->setPicture(kPictures + QStringLiteral("chkEffect.png"));
    lbEffect->setStyleSheet(QStringLiteral("color: rgb(144,144,144);"));

    connect(btnEffect, &QPushButton::clicked, this, &EffectManagement::deleteEffect);
    // Slots run in the order of connection, so a directly connected listener of checkEffectValid
    // runs before updateCheckState. It should use the signal's argument, as effectInfo() still
    // holds the old switch.
    connect(chkEffect, &QCheckBox::toggled, this, &EffectManagement::checkEffectValid);
    connect(chkEffect, &QCheckBox::toggled, this, &EffectManagement::updateCheckState);
}

EffectManagement::~EffectManagement() = default;

void EffectManagement::setEffectInfo(EffectMan effect)
{
    m_effect = std::move(effect);
    const QFontMetrics metrics(lbEffect->font());
    // Measured before the name is shortened: a name 80 pixels wide keeps nameWidth 80, while its
    // text is cut to fit the label's 53.
    m_effect.nameWidth = metrics.horizontalAdvance(m_effect.name);
    m_effect.name = metrics.elidedText(m_effect.name, Qt::ElideRight, lbEffect->width());
    lbEffect->setText(m_effect.name);
}

void EffectManagement::setChecked(bool checked)
{
    // toggled is emitted only when the state changes, so setting the present state again leaves
    // the record's switch as it was. setEffectInfo doesn't move the box.
    chkEffect->setChecked(checked);
}

void EffectManagement::updateCheckState(bool on)
{
    m_effect.switchedOn = on;
}

void EffectManagement::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(kPictures + QStringLiteral("effectMgr.png")));
}
