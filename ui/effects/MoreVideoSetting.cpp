/*
 * Builds a window of six colour sliders and passes their movements on as signals. The sliders hold
 * the state themselves: loading a set, a reset and a drag all go through setValue or the slider's
 * own movement, whose valueChanged reaches a slot that emits the matching signal. A listener
 * therefore hears about values set by the program as well as by the user. The OK button, the title
 * bar's close button and Esc all end in saveData(), so none of them discards what was changed.
 */
#include "ui/effects/MoreVideoSetting.h"

#include "app/settings/SettingConfig.h"
#include "widgets/TextFit.h"

#include "widgets/OVButton.h"
#include "widgets/OVSlider.h"
#include "widgets/TitleBar.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

const QString kPictures = QStringLiteral(":/Resources/submainui_image/");

QString textPicture(const char* name)
{
    // Language 0 takes the picture from the default folder; any other language takes the one with
    // English lettering.
    const bool english = SettingConfig::instance().language() != 0;
    return (english ? QStringLiteral(":/Resources/english_image/") : kPictures) + QLatin1String(name);
}

} // namespace

MoreVideoSetting::MoreVideoSetting(QWidget* parent)
    : BasalWidget(parent, false)
{
    setObjectName(QStringLiteral("MoreVideoSetting"));
    resize(492, 377);
    setBackgroundPicture(kPictures + QStringLiteral("color_bg.png"));

    // The first number is the row's top, with rows 30 pixels apart, and the one after the slider's
    // name is its range to either side of zero, so 200 means -200 to 200.
    m_cyan = makeRow(80, "Cyanlabel", QT_TR_NOOP("C/R"), "CyanSlider", 200, "lbRed", "red_label.png", "btnRecover1");
    m_magenta = makeRow(
        110, "Magentalabel", QT_TR_NOOP("M/G"), "MagentaSlider", 200, "lbGreen", "green_label.png", "btnRecover2");
    m_yellow = makeRow(
        140, "Yellowlabel", QT_TR_NOOP("Y/B"), "YellowSlider", 200, "lbBlue", "blue_label.png", "btnRecover3");
    m_contrast = makeRow(170, "Contrastlabel", QT_TR_NOOP("Contrast"), "ContrastSlider", 100, "lbContrast",
        "contrast_label.png", "btnRecover4");
    m_saturation = makeRow(200, "Saturationlabel", QT_TR_NOOP("Saturat"), "SaturationSlider", 100, "lbSaturability",
        "saturation_label.png", "btnRecover5");
    m_hue = makeRow(230, "Huelabel", QT_TR_NOOP("Tint"), "HueSlider", 180, "lbColor", "color_label.png", "btnRecover6");

    RecoverAllBtn = new OVButton(this);
    RecoverAllBtn->setObjectName(QStringLiteral("RecoverAllBtn"));
    RecoverAllBtn->setGeometry(280, 301, 70, 26);
    RecoverAllBtn->setCursor(Qt::PointingHandCursor);
    RecoverAllBtn->setStyleSheet(QStringLiteral("color: rgb(0, 68, 108)"));
    RecoverAllBtn->setCheckable(false);
    btnSure = new OVButton(this);
    btnSure->setObjectName(QStringLiteral("btnSure"));
    btnSure->setGeometry(385, 301, 70, 26);
    btnSure->setCursor(Qt::PointingHandCursor);

    setMinButtonVisible(false);
    m_resizable = false;
    setWindowModality(Qt::ApplicationModal);
    // Only the top 32-pixel strip drags the window.
    m_clientRect = QRect(QPoint(0, 32), QPoint(width() - 2, height() + 30));

    RecoverAllBtn->setButtonType(1);
    RecoverAllBtn->setPicture(textPicture("recover_default.png"));
    btnSure->setButtonType(1);
    btnSure->setPicture(textPicture("sure_btn.png"));
    // makeRow() leaves each slider at its lowest value. They are brought to zero before the
    // connections below are made, so building the window sends no colour changes.
    for (Row* row : {&m_hue, &m_saturation, &m_contrast, &m_cyan, &m_magenta, &m_yellow})
        row->slider->setValue(0);

    connect(m_hue.slider, &QSlider::valueChanged, this, &MoreVideoSetting::onChangeHueSlot);
    connect(m_saturation.slider, &QSlider::valueChanged, this, &MoreVideoSetting::onChangeSaturationSlot);
    connect(m_contrast.slider, &QSlider::valueChanged, this, &MoreVideoSetting::onChangeContrastSlot);
    connect(m_cyan.slider, &QSlider::valueChanged, this, &MoreVideoSetting::onChangeCyanSlot);
    connect(m_magenta.slider, &QSlider::valueChanged, this, &MoreVideoSetting::onChangeMagentaSlot);
    connect(m_yellow.slider, &QSlider::valueChanged, this, &MoreVideoSetting::onChangeYellowSlot);
    // The six reset buttons share one slot, which finds the row by the sender.
    for (Row* row : {&m_cyan, &m_magenta, &m_yellow, &m_contrast, &m_saturation, &m_hue})
        connect(row->reset, &QPushButton::clicked, this, &MoreVideoSetting::onRecoverSlot);
    connect(RecoverAllBtn, &QPushButton::clicked, this, &MoreVideoSetting::RecoverAllChanged);
    connect(btnSure, &QPushButton::clicked, this, &MoreVideoSetting::saveData);

    // Without a title bar the window gets no title and no close button connection; OK and Esc
    // still reach saveData().
    if (titleBar()) {
        m_title = titleBar();
        setTitle(QCoreApplication::translate("QObject", "Advanced Color Matching"));
        m_title->minButton()->hide();
        m_title->iconLabel()->hide();
        m_title->closeButton()->setButtonType(1);
        m_title->closeButton()->setPicture(QStringLiteral(":/Resources/mainui_image/window_close.png"));
        connect(m_title, &TitleBar::closeClicked, this, &MoreVideoSetting::saveData);
    }
    // Esc closes the dialog as its close button does.
    m_escEnabled = true;
}

MoreVideoSetting::~MoreVideoSetting() = default;

// Lays out one row from its top y and returns its four widgets, which the window owns as their
// parent. The range must be positive, since the slider runs from -range to range.
MoreVideoSetting::Row MoreVideoSetting::makeRow(int y, const char* labelName, const char* text,
                                                const char* sliderName, int range, const char* stripName,
                                                const char* picture, const char* resetName)
{
    Row row;
    // The text comes in as a source string marked with QT_TR_NOOP and is translated here, so the
    // context must match the one it was marked under.
    row.label = new QLabel(QCoreApplication::translate("MoreVideoSetting", text), this);
    row.label->setObjectName(QLatin1String(labelName));
    row.label->setGeometry(25, y, 50, 22);
    QFont font(QStringLiteral("微软雅黑"), 9);
    row.label->setFont(font);
    row.label->setStyleSheet(QStringLiteral("color: rgb(144,144,144);"));
    row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.label->setScaledContents(false);

    row.strip = new QLabel(this);
    row.strip->setObjectName(QLatin1String(stripName));
    // The strip lies centred behind the slider: for y = 80 it covers 89 to 93 and the slider 82 to
    // 100, both centred on 91. The slider is 7 pixels longer at each end, 84 to 388 against 91 to
    // 381.
    row.strip->setGeometry(91, y + 9, 290, 4);
    row.strip->setPixmap(QPixmap(kPictures + QLatin1String(picture)));

    row.slider = new OVSlider(Qt::Horizontal, this);
    row.slider->setObjectName(QLatin1String(sliderName));
    row.slider->setGeometry(84, y + 2, 304, 18);
    row.slider->setRange(-range, range);
    row.slider->setPageStep(1);
    row.slider->setValue(-range);
    // With tracking on, valueChanged comes during a drag and not just on release, which is what
    // lets the picture follow the slider.
    row.slider->setTracking(true);
    row.slider->setSliderPicture(kPictures + QStringLiteral("slider_color.png"), 3);
    // Strip and slider overlap, so the slider has to be on top to be seen and to get the mouse.
    row.slider->raise();
    row.slider->showValueTip();

    row.reset = new OVButton(this);
    row.reset->setObjectName(QLatin1String(resetName));
    row.reset->setGeometry(418, y + 1, 45, 22);
    row.reset->setMaximumWidth(50);
    row.reset->setText(QCoreApplication::translate("MoreVideoSetting", "Reset"));
    row.reset->setButtonType(3);
    QPalette palette = row.reset->palette();
    palette.setColor(QPalette::All, QPalette::ButtonText, QColor(11, 193, 240));
    row.reset->setPalette(palette);
    // A catalogue's text may be longer than the design's: the name may take
    // the room left of its slider, the reset button the room right of it.
    TextFit::label(row.label, 2, 80);
    // The slider ends at x = 388 and the window is 492 wide, so this room keeps clear of both. It
    // has to follow setText(), as the fit depends on the text.
    TextFit::button(row.reset, 392, 490);
    return row;
}

void MoreVideoSetting::setMoreSettingData(video_setting_effect values)
{
    // A slider emits just when its value really changes, so loading a set sends between none and
    // six colour signals. A value out of range is clamped first: a hue of 250 becomes 180.
    m_hue.slider->setValue(values.HueValue);
    m_saturation.slider->setValue(values.SaturationValue);
    m_cyan.slider->setValue(values.CyanValue);
    m_magenta.slider->setValue(values.MagentaValue);
    m_yellow.slider->setValue(values.YellowValue);
    m_contrast.slider->setValue(values.ContrastValue);
}

void MoreVideoSetting::RecoverAllChanged()
{
    // Sliders already at zero send nothing; the others each send their own colour signal.
    for (Row* row : {&m_hue, &m_saturation, &m_contrast, &m_cyan, &m_magenta, &m_yellow})
        row->slider->setValue(0);
}

void MoreVideoSetting::onChangeHueSlot(int value)
{
    emit HueModiyEffect(value);
}

void MoreVideoSetting::onChangeSaturationSlot(int value)
{
    emit SaturationModiyEffect(value);
}

void MoreVideoSetting::onChangeContrastSlot(int value)
{
    emit eContrastChange(value);
}

void MoreVideoSetting::onChangeCyanSlot(int value)
{
    emit CyanModiyEffect(value);
}

void MoreVideoSetting::onChangeMagentaSlot(int value)
{
    emit MagentaModiyEffect(value);
}

void MoreVideoSetting::onChangeYellowSlot(int value)
{
    emit YellowModiyEffect(value);
}

void MoreVideoSetting::onRecoverSlot()
{
    // The slot must be reached from a reset button's clicked signal. Called directly it has no
    // sender, moves no slider and still emits eStateChanged.
    const QObject* from = sender();
    for (Row* row : {&m_cyan, &m_magenta, &m_yellow, &m_contrast, &m_saturation, &m_hue}) {
        if (from == row->reset)
            row->slider->setValue(0);
    }
    // Comes once per press, after the slider's own signal, and also when the slider already stood
    // at zero.
    emit eStateChanged();
}

void MoreVideoSetting::onEscapeKey()
{
    saveData();
}

void MoreVideoSetting::saveData()
{
    // Just the six colour values are read from the window; UsedConfig is not filled from it.
    video_setting_effect values;
    values.HueValue = m_hue.slider->value();
    values.SaturationValue = m_saturation.slider->value();
    values.CyanValue = m_cyan.slider->value();
    values.MagentaValue = m_magenta.slider->value();
    values.YellowValue = m_yellow.slider->value();
    values.ContrastValue = m_contrast.slider->value();
    // Sent before hiding, so a directly connected receiver runs while the window is still visible.
    emit eSaveMoreSettingData(values);
    hide();
}
