/*
 * Shows three rows for the kinds of capture, each with a big and a small button, and a start
 * button below them. The two button groups mirror each other: a click in one checks the same id in
 * the other, then changeCaptureType() compares the small group with m_kind and passes on only a
 * real change. The widgets must be built before initCaptureType() can group them and restore the
 * stored kind. Requests leave through m_control, with force false for a change of kind and true
 * for a press on start.
 */
#include "ui/panels/CameraScreenCapture.h"

#include "ui/panels/MediaPictures.h"
#include "ui/panels/PanelValueRules.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "widgets/OVButton.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPixmap>
#include <QSettings>

namespace {
const char* const kPictures = ":/Resources/submainui_image/";

// The texts of a row are kept as untranslated keys, since QT_TRANSLATE_NOOP only marks them;
// buildForm() translates them with tr() when the labels are made.
struct Row {
    const char* title;
    const char* caption;
    const char* picture; // "<name>NoSelect.png" / "<name>Select.png"
};
// The index of a row is its capture kind, so the order must stay that of the group ids in
// initCaptureType().
const Row kRows[3] = {
    {QT_TRANSLATE_NOOP("CameraScreenCapture", "Display"), QT_TRANSLATE_NOOP("CameraScreenCapture", "Record the display"),
        "fullscreen"},
    {QT_TRANSLATE_NOOP("CameraScreenCapture", "Program"), QT_TRANSLATE_NOOP("CameraScreenCapture", "Record the Window"),
        "widget"},
    {QT_TRANSLATE_NOOP("CameraScreenCapture", "Area"), QT_TRANSLATE_NOOP("CameraScreenCapture", "Record the Area"),
        "area"},
};

QString picture(const char* name)
{
    return QLatin1String(kPictures) + QLatin1String(name);
}
} // namespace

// The given control counts only when it can start a capture; one with just stopScreenCapture set
// is replaced as a whole.
CameraScreenCapture::CameraScreenCapture(QWidget* parent, Control control)
    : QWidget(parent), m_control(control.startScreenCapture ? std::move(control) : applicationControl())
{
    buildForm();
    initCaptureType();

    const QPixmap numbers(picture("screencapture_num.png"));
    // The three numbers lie side by side in one picture, and each label gets its third: at 120
    // pixels the cuts start at 0, 40 and 80.
    const int third = numbers.width() / 3;
    QLabel* numberLabels[3] = {lbNumOne, lbNumTwo, lbNumThree};
    for (int i = 0; i < 3; ++i)
        numberLabels[i]->setPixmap(numbers.copy(i * third, 0, third, numbers.height()));

    OVButton* big[3] = {screenpushBtn, widgetpushBtn, areapushBtn};
    for (int i = 0; i < 3; ++i) {
        big[i]->setButtonType(1);
        big[i]->setStatePicture(0, picture(kRows[i].picture) + QStringLiteral("NoSelect.png"), QRect(-1, -1, -1, -1));
        big[i]->setStatePicture(2, picture(kRows[i].picture) + QStringLiteral("Select.png"), QRect(-1, -1, -1, -1));
    }
    for (OVButton* small : {btnScreen, btnWidget, btnArea}) {
        small->setButtonType(1);
        small->setPicture(picture("screencapture_select.png"));
    }
    startBtn->setButtonType(6);
    startBtn->setIconPixmap(MediaPictures::byLanguage("startrecod.png"));
    connect(startBtn, &QPushButton::clicked, this, &CameraScreenCapture::onStartBtnClicked);
}

CameraScreenCapture::~CameraScreenCapture() = default;

void CameraScreenCapture::buildForm()
{
    setObjectName(QStringLiteral("CameraScreenCapture"));
    setWindowTitle(QStringLiteral("CameraScreenCapture"));
    resize(460, 580);
    QFont titleFont(QStringLiteral("微软雅黑"));
    titleFont.setPointSize(14);
    titleFont.setBold(false);
    QFont captionFont(QStringLiteral("微软雅黑"));
    captionFont.setPointSize(9);
    const QString textStyle = QStringLiteral("color: rgb(80, 79, 89);");

    // Pointers to the member pointers let the one loop below create a whole row and store each
    // widget in its own member.
    QLabel** numbers[3] = {&lbNumOne, &lbNumTwo, &lbNumThree};
    const char* numberNames[3] = {"lbNumOne", "lbNumTwo", "lbNumThree"};
    OVButton** big[3] = {&screenpushBtn, &widgetpushBtn, &areapushBtn};
    const char* bigNames[3] = {"screenpushBtn", "widgetpushBtn", "areapushBtn"};
    QLabel** titles[3] = {&lab_display, &lab_window, &lab_area};
    const char* titleNames[3] = {"lab_display", "lab_window", "lab_area"};
    QLabel** captions[3] = {&lab_display_rec, &lab_window_rec, &lab_area_rec};
    const char* captionNames[3] = {"lab_display_rec", "lab_window_rec", "lab_area_rec"};
    OVButton** small[3] = {&btnScreen, &btnWidget, &btnArea};
    const char* smallNames[3] = {"btnScreen", "btnWidget", "btnArea"};

    for (int i = 0; i < 3; ++i) {
        // The rows start at 30, 160 and 290; the last big button ends at 375, clear of the start
        // button at 440.
        const int top = 30 + i * 130;
        *numbers[i] = new QLabel(this);
        (*numbers[i])->setObjectName(QLatin1String(numberNames[i]));
        (*numbers[i])->setGeometry(25, top + 22, 40, 40);

        *big[i] = new OVButton(this);
        (*big[i])->setObjectName(QLatin1String(bigNames[i]));
        (*big[i])->setGeometry(80, top, 100, 85);
        (*big[i])->setCheckable(true);
        (*big[i])->setCursor(Qt::PointingHandCursor);

        *titles[i] = new QLabel(tr(kRows[i].title), this);
        (*titles[i])->setObjectName(QLatin1String(titleNames[i]));
        (*titles[i])->setGeometry(200, top + 12, 180, 30);
        (*titles[i])->setFont(titleFont);
        (*titles[i])->setStyleSheet(textStyle);

        *captions[i] = new QLabel(tr(kRows[i].caption), this);
        (*captions[i])->setObjectName(QLatin1String(captionNames[i]));
        (*captions[i])->setGeometry(200, top + 46, 180, 20);
        (*captions[i])->setFont(captionFont);
        (*captions[i])->setStyleSheet(textStyle);

        *small[i] = new OVButton(this);
        (*small[i])->setObjectName(QLatin1String(smallNames[i]));
        (*small[i])->setGeometry(400, top + 29, 26, 26);
        (*small[i])->setCheckable(true);
        (*small[i])->setCursor(Qt::PointingHandCursor);
    }
    // No group exists yet, so both buttons of the row are checked by hand; initCaptureType() then
    // puts the stored kind in their place.
    areapushBtn->setChecked(true);
    btnArea->setChecked(true);

    startBtn = new OVButton(this);
    startBtn->setObjectName(QStringLiteral("startBtn"));
    startBtn->setGeometry(175, 440, 110, 40);
    startBtn->setCheckable(true);
    startBtn->setCursor(Qt::PointingHandCursor);
}

void CameraScreenCapture::initCaptureType()
{
    // The ids are the capture kinds and agree in both groups, which lets a handler find the
    // partner button by id alone.
    m_bigGroup = new QButtonGroup(this);
    m_bigGroup->setExclusive(true);
    m_bigGroup->addButton(screenpushBtn, 0);
    m_bigGroup->addButton(widgetpushBtn, 1);
    m_bigGroup->addButton(areapushBtn, 2);
    m_smallGroup = new QButtonGroup(this);
    m_smallGroup->setExclusive(true);
    m_smallGroup->addButton(btnScreen, 0);
    m_smallGroup->addButton(btnWidget, 1);
    m_smallGroup->addButton(btnArea, 2);
    // idClicked follows clicks and not setChecked(), so the handlers can check each other's
    // buttons without calling one another in a circle.
    connect(m_bigGroup, &QButtonGroup::idClicked, this, &CameraScreenCapture::onGroupBtnClicked);
    connect(m_smallGroup, &QButtonGroup::idClicked, this, &CameraScreenCapture::onGroupRadioBtnClicked);

    // The file is the user's: a kind no button stands for starts as an area.
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    // Text that is no number comes out of toInt() as 0, which would mean the display; the flag
    // sends it to 2 instead.
    bool number = false;
    const int stored = settings.value(QStringLiteral("ScreenCaptureType/type"), 2).toInt(&number);
    m_kind = PanelValueRules::captureKind(number ? stored : 2);
    // Checking the buttons only shows the kind; nothing is asked of the control until a click.
    m_smallGroup->button(m_kind)->setChecked(true);
    m_bigGroup->button(m_kind)->setChecked(true);
}

void CameraScreenCapture::setStartChecked(bool checked)
{
    // setChecked() does not emit clicked(), the signal onStartBtnClicked() hangs on, so the button
    // can follow the capture's state without sending a new request.
    startBtn->setChecked(checked);
}

void CameraScreenCapture::onGroupBtnClicked(int id)
{
    // The small group has to follow first, because changeCaptureType() reads the kind from that
    // group alone.
    if (QAbstractButton* other = m_smallGroup->button(id))
        other->setChecked(true);
    changeCaptureType();
}

void CameraScreenCapture::onGroupRadioBtnClicked(int id)
{
    // The click has already changed the small group here; the big one follows only to show the
    // same row.
    if (QAbstractButton* other = m_bigGroup->button(id))
        other->setChecked(true);
    changeCaptureType();
}

void CameraScreenCapture::changeCaptureType()
{
    // The id is -1 when nothing is checked. Clicking the row already chosen ends here, while going
    // from 2 to 1 stores 1 and calls startScreenCapture(1, false).
    const int kind = m_smallGroup->checkedId();
    if (kind == m_kind || kind < 0)
        return;
    m_kind = kind;
    m_control.startScreenCapture(m_kind, false);
}

void CameraScreenCapture::onStartBtnClicked()
{
    // A checkable button has toggled before clicked() arrives, so checked here means that the user
    // asked for a start.
    if (startBtn->isChecked()) {
        m_kind = PanelValueRules::captureKind(m_smallGroup->checkedId());
        m_control.startScreenCapture(m_kind, true);
    } else {
        m_control.stopScreenCapture();
    }
}

// The main camera screen's operations, reached through the engine holder.
CameraScreenCapture::Control CameraScreenCapture::applicationControl()
{
    // The screen is looked up at each call and not held, so the page does not depend on which of
    // them is made or goes first; when there is no such screen, both calls do nothing.
    Control control;
    control.startScreenCapture = [](int kind, bool force) {
        if (auto* screen = qobject_cast<CameraMainUI*>(HalvaneInterface::instance().mainUi().get()))
            screen->startScreenCapture(kind, force);
    };
    control.stopScreenCapture = [] {
        if (auto* screen = qobject_cast<CameraMainUI*>(HalvaneInterface::instance().mainUi().get()))
            screen->stopScreenCapture();
    };
    return control;
}
