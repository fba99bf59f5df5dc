/*
 * Builds and runs the settings dialog: one tall panel in a scroll area, with a navigation tree
 * whose entries scroll to its sections. The constructor builds the widgets, fills the lists,
 * connects the signals and only then shows the stored values; several steps depend on that order.
 * SettingConfig holds the values: some are stored as soon as they are chosen, and closing through
 * saveData stores the rest and deletes the dialog. A hot key edit runs from enterEdit, which
 * releases the old key, to finishEdit, which stores and registers the new one; hotkeyResponse,
 * editUnderWay and textBeforeEdit link the two.
 */
#include "ui/setup/OvelaSetup.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/OvelaCamera.h"
#include "app/shell/OvelaCameraApp.h"
#include "platform/basekit/AppPaths.h"
#include "platform/hotkeys/GlobalHotkeys.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"
#include "ui/setup/AutoStartEntry.h"
#include "ui/setup/CameraSetupCss.h"
#include "ui/setup/HotkeyPair.h"
#include "ui/setup/SetupEngine.h"
#include "ui/setup/SetupHost.h"
#include "ui/setup/SetupRules.h"
#include "ui/setup/soundsetupwidget.h"
#include "widgets/FileDialog.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVLineEdit.h"
#include "widgets/OVMessageBox.h"
#include "widgets/OVRadioButton.h"
#include "widgets/OVScrollBar.h"
#include "widgets/TextFit.h"
#include "widgets/TitleBar.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

constexpr const char* kHeadingStyle = "color: rgb(144,144,144);";
constexpr const char* kTextStyle = "color: rgb(102,102,102);";
constexpr const char* kStateStyle = "color: rgb(11,193,240);";
constexpr const char* kFieldStyle = "background-color: rgb(255, 255, 255);";

// Translates in the "QObject" context. The callers mark their literals with QT_TRANSLATE_NOOP in
// that same context, since the extraction tool cannot see a text that reaches translate() through
// a variable.
QString generic(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// What an edit shows for an unassigned hot key; the store keeps the
// language-free HotkeyItem::unassignedText().
QString noneText()
{
    // enterEdit and finishEdit compare an edit's text with this one to recognise an unassigned
    // key, so whatever puts "None" into an edit has to take it from here.
    return QCoreApplication::translate("SettingConfig", "None");
}

OvelaCameraApp* application()
{
    // Null when the running application object is not an OvelaCameraApp; the callers test for that
    // and go on without it.
    return qobject_cast<OvelaCameraApp*>(QCoreApplication::instance());
}

QFont namedFont(const char* family, int points)
{
    // Some family names are Chinese literals and are read as UTF-8, so the source has to stay in
    // that encoding.
    QFont font(QString::fromUtf8(family));
    font.setPointSize(points);
    return font;
}

} // namespace

OvelaSetup::OvelaSetup(QWidget* parent)
    : BasalWidget(parent, false)
{
    setupForm();

    setBackgroundPicture(QStringLiteral(":/Resources/setting_image/setting_background.png"));
    m_titleOnStrip = true;
    m_resizable = false;
    setMouseTracking(true);
    setMinButtonVisible(false);
    m_clientRect = QRect(QPoint(0, 32), QPoint(width() - 2, height() + 30));

    // Put in place before connectSlots runs: setVerticalScrollBar deletes the former bar, and a
    // connection made to that one would be lost with it.
    auto* bar = new OVScrollBar(this, false);
    scrollArea->setVerticalScrollBar(bar);

    prepareHotkeyEdit(leWindowOut);
    prepareHotkeyEdit(leWindowMin);

    SettingConfig& store = SettingConfig::instance();
    // The list index is what the store keeps: 0 is Chinese and 1 is English, and setupPictures
    // treats any value but 0 as English. The index is set before connectSlots, or showing the
    // stored language would already raise the question in onLanguageChange.
    cbxLanguage->addItem(tr("Chinese(中文)"));
    cbxLanguage->addItem(tr("English(英文)"));
    cbxLanguage->setCurrentIndex(store.language());
    // Kept by index as well, 0 for 15 and 1 for 30; onFramerateChanged has SetupRules turn the
    // index into a rate.
    cbxFramerate->addItem(QStringLiteral("15"));
    cbxFramerate->addItem(QStringLiteral("30"));
    cbxFramerate->setCurrentIndex(store.frameRate());

    setupPictures();
    // Comes before readValues so that the application hears the hotKeyResponseChanged that
    // applyHotkeySwitch emits there.
    connectSlots();
    setupNavigation();
    // The radio buttons are set in there before the path edits are filled. Were
    // storeGeneralChoices connected by now, a toggle would find the edits still empty and store
    // empty folders over the user's own.
    readValues();
    // After the stored values are shown: showing them is no choice.
    for (OVRadioButton* radio : {radioBtnFlv, radioBtnMp4, radioBtnToTray, radioBtnCloseDirectly})
        connect(radio, &QAbstractButton::toggled, this, &OvelaSetup::storeGeneralChoices);
    // Needs mainWindow, which setupNavigation sets: without it registerHotkey returns false, and
    // an assigned key would be shown as "Conflict".
    refreshHotkeys();
    readCameraName();
}

OvelaSetup::~OvelaSetup() = default;

QLabel* OvelaSetup::addLabel(const char* name, const QRect& geometry, const QString& text, const char* style)
{
    auto* label = new QLabel(text, scrollAreaWidgetContents);
    // setupForm looks some of these labels up again by this name to fit their text, so a name that
    // changes at the call must change in that list too; findChild gives null for a name it does
    // not find.
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    if (style)
        label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

void OvelaSetup::setupForm()
{
    setObjectName(QStringLiteral("OvelaSetup"));
    resize(512, 401);
    setFont(namedFont("宋体", 10));

    treeWidget_nav = new QTreeWidget(this);
    treeWidget_nav->setObjectName(QStringLiteral("treeWidget_nav"));
    treeWidget_nav->setGeometry(6, 48, 80, 160);
    treeWidget_nav->setMaximumWidth(80);
    treeWidget_nav->setFont(namedFont("微软雅黑", 9));
    treeWidget_nav->setStyleSheet(QStringLiteral("border:none;\nbackground-color: transparent;"));
    treeWidget_nav->setFrameShape(QFrame::NoFrame);
    treeWidget_nav->setColumnCount(1);
    treeWidget_nav->header()->setVisible(false);
    treeWidget_nav->header()->setDefaultSectionSize(80);
    treeWidget_nav->header()->setMinimumSectionSize(40);
    treeWidget_nav->header()->setStretchLastSection(false);
    treeWidget_nav->setTextElideMode(Qt::ElideMiddle);
    treeWidget_nav->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    treeWidget_nav->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setGeometry(80, 40, 419, SetupRules::kViewHeight);
    scrollArea->setFont(namedFont("微软雅黑", 9));
    scrollArea->setStyleSheet(QStringLiteral("background-color:transparent;"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel keeps its own height, so the bar's range comes from kPanelHeight less kViewHeight.
    // A resizable panel, having no layout that asks for room, would be shrunk to the view and its
    // lower sections could not be reached.
    scrollArea->setWidgetResizable(false);
    // Has no parent until setWidget, at the end, hands it to the scroll area, which owns it from
    // then on.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 419, SetupRules::kPanelHeight);
    // The positions below are relative to this panel. SetupRules works out a scroll position from
    // the section and the bar's range, without seeing these coordinates, so a section moved here
    // needs its scroll position checked there.
    QWidget* panel = scrollAreaWidgetContents;

    // Basic
    addLabel("rulelabel", {16, 20, 60, 25}, tr("Login"), kHeadingStyle);
    // lbLines takes the rule line beside a section's heading, at the index of that section.
    // setupPictures walks the whole array and uses each pointer, so the entries have to be filled
    // by then.
    lbLines[0] = addLabel("lbLine", {76, 32, 323, 1}, {}, nullptr);
    addLabel("rulelinelabel", {67, 40, 360, 2}, QString(), nullptr);
    checkBox_autoRun = new OVCheckBox(panel);
    checkBox_autoRun->setObjectName(QStringLiteral("checkBox_autoRun"));
    checkBox_autoRun->setGeometry(16, 53, 221, 22);
    checkBox_autoRun->setText(tr("Runs Automatically After Startup"));
    addLabel("lab_saverec", {16, 90, 80, 25}, tr("Save Route"), kHeadingStyle);
    addLabel("lb_imagepath", {16, 122, 61, 22}, tr("Image"), kTextStyle);
    imagelineEdit = new OVLineEdit(panel);
    imagelineEdit->setObjectName(QStringLiteral("imagelineEdit"));
    imagelineEdit->setGeometry(80, 120, 227, 26);
    imagelineEdit->setReadOnly(true);
    imageselectbtn = new OVButton(panel);
    imageselectbtn->setObjectName(QStringLiteral("imageselectbtn"));
    imageselectbtn->setGeometry(320, 120, 70, 26);
    addLabel("lb_videopath", {16, 162, 61, 22}, tr("Video"), kTextStyle);
    videolineEdit = new OVLineEdit(panel);
    videolineEdit->setObjectName(QStringLiteral("videolineEdit"));
    videolineEdit->setGeometry(80, 160, 227, 26);
    videolineEdit->setReadOnly(true);
    videoselectbtn = new OVButton(panel);
    videoselectbtn->setObjectName(QStringLiteral("videoselectbtn"));
    videoselectbtn->setGeometry(320, 160, 70, 26);
    addLabel("lb_videopath_2", {16, 195, 61, 22}, tr("Format"), kTextStyle);
    groupBox = new QGroupBox(panel);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(10, 215, 280, 40);
    groupBox->setTitle(QString());
    groupBox->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    // Placed relative to the box: 10 + 6 puts this button at 16 on the panel, the left margin of
    // the labels, and 10 + 140 puts the second one at 150, in line with radioBtnCloseDirectly.
    radioBtnFlv = new OVRadioButton(groupBox);
    radioBtnFlv->setObjectName(QStringLiteral("radioBtnFlv"));
    radioBtnFlv->setGeometry(6, 10, 100, 25);
    radioBtnFlv->setText(tr("*.flv"));
    radioBtnFlv->setChecked(true);
    radioBtnMp4 = new OVRadioButton(groupBox);
    radioBtnMp4->setObjectName(QStringLiteral("radioBtnMp4"));
    radioBtnMp4->setGeometry(140, 10, 100, 25);
    radioBtnMp4->setText(tr("*.mp4"));
    addLabel("laFrame", {16, 260, 60, 25}, tr("Framerate"), kHeadingStyle);
    addLabel("lbFps", {16, 300, 71, 22}, tr("Fps/s"), kTextStyle);
    cbxFramerate = new OVComboBox(panel);
    cbxFramerate->setObjectName(QStringLiteral("cbxFramerate"));
    cbxFramerate->setGeometry(100, 300, 190, 26);
    cbxFramerate->setStyleSheet(QString::fromLatin1(kFieldStyle));
    addLabel("lab_close", {16, 330, 80, 25}, tr("Click to Close"), kHeadingStyle);
    radioBtnToTray = new OVRadioButton(panel);
    radioBtnToTray->setObjectName(QStringLiteral("radioBtnToTray"));
    radioBtnToTray->setGeometry(16, 360, 100, 25);
    radioBtnToTray->setText(tr("Minimize"));
    radioBtnCloseDirectly = new OVRadioButton(panel);
    radioBtnCloseDirectly->setObjectName(QStringLiteral("radioBtnCloseDirectly"));
    radioBtnCloseDirectly->setGeometry(150, 360, 100, 25);
    radioBtnCloseDirectly->setText(tr("Quit"));
    addLabel("lab_match", {16, 396, 200, 25}, tr("Match Live Broadcast Platform"), kHeadingStyle);
    addLabel("lab_namechg", {16, 430, 76, 22}, tr("Change Nam"), kTextStyle);
    lePlatformName = new OVLineEdit(panel);
    lePlatformName->setObjectName(QStringLiteral("lePlatformName"));
    lePlatformName->setGeometry(100, 428, 207, 26);
    btnSave = new OVButton(panel);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(320, 428, 70, 26);
    btnSave->setCheckable(false);

    // Hotkey
    addLabel("lab_hotkey", {16, 464, 60, 25}, tr("Hotkey"), kHeadingStyle);
    lbLines[1] = addLabel("lbLine_2", {76, 478, 323, 1}, {}, nullptr);
    addLabel("lbWindowOut", {16, 506, 71, 22}, tr("Show"), kTextStyle);
    leWindowOut = new OVLineEdit(panel);
    leWindowOut->setObjectName(QStringLiteral("leWindowOut"));
    leWindowOut->setGeometry(100, 504, 190, 26);
    lbOutState = addLabel("lbOutState", {310, 506, 71, 22}, {}, kStateStyle);
    addLabel("lbMinWindow", {16, 546, 71, 22}, tr("Minimize"), kTextStyle);
    leWindowMin = new OVLineEdit(panel);
    leWindowMin->setObjectName(QStringLiteral("leWindowMin"));
    leWindowMin->setGeometry(100, 544, 190, 26);
    lbMinState = addLabel("lbMinState", {310, 546, 71, 22}, {}, kStateStyle);
    chkUseKey = new OVCheckBox(panel);
    chkUseKey->setObjectName(QStringLiteral("chkUseKey"));
    chkUseKey->setGeometry(16, 584, 130, 22);
    chkUseKey->setText(tr("Enable Hotkey"));
    chkKeyConflict = new OVCheckBox(panel);
    chkKeyConflict->setObjectName(QStringLiteral("chkKeyConflict"));
    chkKeyConflict->setGeometry(160, 584, 130, 22);
    chkKeyConflict->setText(tr("Conflict Alert"));
    chkKeyConflict->setChecked(true);
    btn_restore_hotkey = new OVButton(panel);
    btn_restore_hotkey->setObjectName(QStringLiteral("btn_restore_hotkey"));
    btn_restore_hotkey->setGeometry(310, 584, 70, 26);

    // Voice
    addLabel("soundlabel", {16, 634, 80, 25}, tr("MicroPhone"), kHeadingStyle);
    lbLines[2] = addLabel("lbLine_3", {76, 646, 323, 1}, {}, nullptr);
    addLabel("soundlinelabel", {62, 646, 323, 2}, QString(), nullptr);
    addLabel("soundtitlelabel", {16, 664, 250, 25}, tr("To Create Smooth Communication"), kTextStyle);
    soungsettbn = new OVButton(panel);
    soungsettbn->setObjectName(QStringLiteral("soungsettbn"));
    soungsettbn->setGeometry(310, 664, 70, 26);
    soungsettbn->setFont(namedFont("微软雅黑", 10));

    // Language
    addLabel("languagelabel", {16, 714, 60, 25}, tr("Language"), kHeadingStyle);
    lbLines[3] = addLabel("lbLine_4", {76, 726, 323, 2}, {}, nullptr);
    addLabel("lbMinWindow_2", {16, 754, 80, 22}, tr("Select Type"), kTextStyle);
    cbxLanguage = new OVComboBox(panel);
    cbxLanguage->setObjectName(QStringLiteral("cbxLanguage"));
    cbxLanguage->setGeometry(100, 752, 190, 26);
    cbxLanguage->setStyleSheet(QString::fromLatin1(kFieldStyle));

    // A label of the left column may take the room up to the field it names
    // when its text is longer in the user's language.
    for (const char* name : {"lb_imagepath", "lb_videopath", "lb_videopath_2", "lbFps", "lab_namechg", "lbWindowOut",
             "lbMinWindow", "lbMinWindow_2"})
        TextFit::label(scrollAreaWidgetContents->findChild<QLabel*>(QLatin1String(name)), 16, 98);

    // The element type is spelled out because the list mixes widget classes, and a bare braced
    // list can be deduced only when its elements have one type.
    for (QWidget* w : std::initializer_list<QWidget*> {checkBox_autoRun, radioBtnFlv, radioBtnMp4, radioBtnToTray,
             radioBtnCloseDirectly, chkUseKey, chkKeyConflict})
        w->setStyleSheet(QString::fromLatin1(kTextStyle));
    for (QWidget* w : std::initializer_list<QWidget*> {imagelineEdit, videolineEdit})
        w->setStyleSheet(QString::fromLatin1(kFieldStyle));
    for (QWidget* w : std::initializer_list<QWidget*> {imageselectbtn, videoselectbtn, btnSave, btn_restore_hotkey,
             soungsettbn})
        w->setCursor(Qt::PointingHandCursor);

    // The close choice lies on the panel, the format choice in a box on
    // it: each pair is exclusive on its own.
    for (const auto& pair : {std::pair {radioBtnFlv, radioBtnMp4}, std::pair {radioBtnToTray, radioBtnCloseDirectly}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(pair.first);
        group->addButton(pair.second);
    }

    scrollArea->setWidget(scrollAreaWidgetContents);
}

void OvelaSetup::setupPictures()
{
    // Several buttons have a picture for each language. The choice is made from the stored
    // language while the dialog is built, so a dialog that is already open keeps the pictures it
    // has.
    const bool english = SettingConfig::instance().language() != 0;
    const QString folder = english ? QStringLiteral(":/Resources/english_image/")
                                   : QStringLiteral(":/Resources/setting_image/");
    const auto typed = [](OVButton* button, const QString& path) {
        button->setButtonType(1);
        button->setPicture(path);
    };
    typed(imageselectbtn, folder + QStringLiteral("changeDir.png"));
    typed(videoselectbtn, folder + QStringLiteral("changeDir.png"));
    // Blue as the page's other buttons, in either language.
    typed(btn_restore_hotkey,
        english ? QStringLiteral(":/Resources/english_image/setting_default.png")
                : QStringLiteral(":/Resources/setting_image/recover_default.png"));
    typed(soungsettbn, folder + QStringLiteral("vol_adjust.png"));
    typed(btnSave, english ? QStringLiteral(":/Resources/english_image/save_rename.png")
                           : QStringLiteral(":/Resources/Delegate/btnSave.png"));
    for (OVRadioButton* radio : {radioBtnFlv, radioBtnMp4, radioBtnToTray, radioBtnCloseDirectly})
        radio->setPicture(QStringLiteral(":/Resources/setting_image/radiobutton.png"));
    for (OVCheckBox* box : {checkBox_autoRun, chkUseKey, chkKeyConflict})
        box->setPicture(QStringLiteral(":/Resources/submainui_image/checkbox_green.png"));
    for (QLabel* line : lbLines)
        line->setPixmap(QPixmap(QStringLiteral(":/Resources/submainui_image/line.png")));

    titleBar = m_titleBar;
    // Closing also saves: the button leads to saveData, which stores the values, hides the dialog
    // and has it deleted.
    connect(titleBar, &TitleBar::closeClicked, this, &OvelaSetup::saveData);
    setTitle(generic(QT_TRANSLATE_NOOP("QObject", "Setting")));
    titleBar->setIconPicture(QStringLiteral(":/Resources/setting_image/setting_title.png"));
    titleBar->minButton()->setButtonType(1);
    titleBar->minButton()->setPicture(QStringLiteral(":/Resources/mainui_image/window_minimize.png"));
    titleBar->closeButton()->setButtonType(1);
    titleBar->closeButton()->setPicture(QStringLiteral(":/Resources/mainui_image/window_close.png"));
    // Esc closes the dialog as its close button does.
    m_escEnabled = true;
}

// The dialog is also the context of the queued call, so Qt drops the call if the dialog is deleted
// before its turn comes.
void OvelaSetup::onEscapeKey()
{
    // After the key has been delivered: it is still on its way through the
    // dialog, which the close deletes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The close button's click takes the focus first, which ends a
            // hot key being typed so that it is stored with the rest.
            if (QWidget* focused = focusWidget())
                focused->clearFocus();
            saveData();
        },
        Qt::QueuedConnection);
}

void OvelaSetup::connectSlots()
{
    connect(imageselectbtn, &QPushButton::clicked, this, &OvelaSetup::OpenFileDialog);
    connect(videoselectbtn, &QPushButton::clicked, this, &OvelaSetup::OpenVideoDialog);
    connect(soungsettbn, &QPushButton::clicked, this, &OvelaSetup::soundsetup);
    // An edit can end in several ways: editingFinished runs finishEdit, losing the focus does so
    // through onHotkeyEditLeft, and the return key gives up the focus. editUnderWay keeps the loss
    // of focus from ending an edit that is already over.
    for (OVLineEdit* edit : {leWindowOut, leWindowMin}) {
        connect(edit, &OVLineEdit::editText, this, &OvelaSetup::enterEdit);
        connect(edit, &OVLineEdit::focusGained, this, &OvelaSetup::onHotkeyEditEntered);
        connect(edit, &QLineEdit::editingFinished, this, &OvelaSetup::finishEdit, Qt::UniqueConnection);
        // editingFinished does not come when the edit is left with the text
        // it had at the last one; leaving must end the edit all the same.
        connect(edit, &OVLineEdit::focusLost, this, &OvelaSetup::onHotkeyEditLeft);
        connect(edit, &OVLineEdit::returnKeyPress, this, &OvelaSetup::onReturnKeyPress);
    }
    connect(chkUseKey, &QCheckBox::stateChanged, this, &OvelaSetup::onUseKeyChange);
    // The entry is there while the box is ticked, not only once the dialog closes.
    connect(checkBox_autoRun, &QCheckBox::toggled, this, &OvelaSetup::writeAutoStart);
    connect(btn_restore_hotkey, &QPushButton::clicked, this, &OvelaSetup::restoreDefaultHotkey);
    connect(treeWidget_nav, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { onSettingMenu(item); });
    connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &OvelaSetup::onScrollBarChange);
    connect(btnSave, &QPushButton::clicked, this, &OvelaSetup::onSavePlatformSet);
    connect(cbxLanguage, &QComboBox::currentIndexChanged, this, &OvelaSetup::onLanguageChange);
    connect(cbxFramerate, &QComboBox::currentIndexChanged, this, &OvelaSetup::onFramerateChanged);
    if (OvelaCameraApp* app = application())
        connect(this, &OvelaSetup::hotKeyResponseChanged, app, &OvelaCameraApp::hotKeyResponseChanged);
}

void OvelaSetup::setupNavigation()
{
    OvelaCameraApp* app = application();
    mainWindow = app ? app->mainWindow() : nullptr;
    treeWidget_nav->setIndentation(0);
    // A view does not own its delegate; having the tree as parent is what gets it deleted.
    treeWidget_nav->setItemDelegate(new CameraSetupCss(treeWidget_nav));
    const char* names[] = {QT_TRANSLATE_NOOP("QObject", "Basic"), QT_TRANSLATE_NOOP("QObject", "Hotkey"),
        QT_TRANSLATE_NOOP("QObject", "Voice"), QT_TRANSLATE_NOOP("QObject", "Language")};
    for (int type = 0; type < 4; ++type) {
        // The tree owns the item. Its type is the section's index, which onSettingMenu reads back
        // to find where to scroll, so the names have to keep the order of the sections in
        // SetupRules.
        navItems[type] = new QTreeWidgetItem(treeWidget_nav, QStringList(generic(names[type])), type);
    }
    treeWidget_nav->setCurrentItem(navItems[SetupRules::Basic]);
}

void OvelaSetup::readValues()
{
    SettingConfig& store = SettingConfig::instance();
    (store.m_closeToTray ? radioBtnToTray : radioBtnCloseDirectly)->setChecked(true);
    (store.m_recordFormatFlv ? radioBtnFlv : radioBtnMp4)->setChecked(true);
    imagelineEdit->setText(store.pictureSavePath());
    videolineEdit->setText(store.videoSavePath());
    // When the stored value is on, this sets off writeAutoStart through toggled; that returns at
    // once, because the value equals the stored one.
    checkBox_autoRun->setChecked(store.m_autoRun);
    chkKeyConflict->setChecked(store.m_hotkeyConflictedWarning);
    // The signal is held back and applyHotkeySwitch is called by hand. stateChanged does not come
    // when the box already shows the stored value, yet the edits and hotkeyResponse have to be set
    // in that case too, and once only in the other.
    chkUseKey->blockSignals(true);
    chkUseKey->setChecked(store.m_applyGlobalHotkey);
    chkUseKey->blockSignals(false);
    applyHotkeySwitch(chkUseKey->isChecked());
}

void OvelaSetup::readCameraName()
{
    const ProfileFile file = ProfileFile::loadForReading(cameraNameFile().toStdString());
    // A missing entry is read as an empty text; shownCameraName gets it together with the fallback
    // name.
    const QString stored = QString::fromStdString(file.value("filtername", "name").value_or(std::string()));
    lePlatformName->setText(SetupRules::shownCameraName(stored, tr("Vantiro")));
}

QString OvelaSetup::cameraNameFile()
{
    return QString::fromStdString(ov::common::tools::get_app_data_directory_utf8("vantiro\\config\\filtername.ini"));
}

QString OvelaSetup::resetToolPath()
{
    // A static has its address inside the binary that holds this code, unlike a local on the
    // stack. folderOf gets that address, and the tool's path is built on the folder it returns.
    static const int anchor = 0;
    return QString::fromStdString(ModulePath::folderOf(&anchor)) + QStringLiteral("/Pyloner");
}

// ---- Navigation ----

void OvelaSetup::onSettingMenu(QTreeWidgetItem* item)
{
    if (!item)
        return;
    QScrollBar* bar = scrollArea->verticalScrollBar();
    // A negative result means that there is nowhere to scroll, and the bar stays where it is.
    // Otherwise a changed value leads on to onScrollBarChange, which sets the current entry again
    // from the position reached.
    const int value = SetupRules::scrollFor(item->type(), bar->minimum(), bar->maximum());
    if (value >= 0)
        bar->setValue(value);
}

void OvelaSetup::onScrollBarChange(int value)
{
    const int section = SetupRules::sectionAt(value, scrollArea->verticalScrollBar()->maximum());
    // Selecting an entry from code does not raise itemClicked, so this does not come back through
    // onSettingMenu. The section serves as an index and has to lie within navItems.
    treeWidget_nav->setCurrentItem(navItems[section]);
}

void OvelaSetup::selectSettingItem(QString text)
{
    for (QTreeWidgetItem* item : navItems) {
        if (item->text(0) != text)
            continue;
        treeWidget_nav->setCurrentItem(item);
        scrollArea->verticalScrollBar()->setValue(SetupRules::kHotkeyScroll);
    }
}

void OvelaSetup::showVoicePage()
{
    QScrollBar* bar = scrollArea->verticalScrollBar();
    bar->setValue(SetupRules::scrollFor(SetupRules::Voice, bar->minimum(), bar->maximum()));
    // Selected after the scrolling, because setValue runs onScrollBarChange, which picks the entry
    // by the position reached and may pick a different one.
    treeWidget_nav->setCurrentItem(navItems[SetupRules::Voice]);
}

// ---- Folders ----

QString OvelaSetup::chooseFolder(const QString& start)
{
    return FileDialog::existingDirectory(this, generic(QT_TRANSLATE_NOOP("QObject", "Folder")), QDir::toNativeSeparators(start));
}

void OvelaSetup::OpenFileDialog()
{
    const QString answer = chooseFolder(imagelineEdit->text());
    // An empty answer leaves the folder as it is. The shown path is converted before the
    // comparison, so that a path that differs only in its separators does not count as a new one.
    if (answer.isEmpty() || answer == QDir::toNativeSeparators(imagelineEdit->text()))
        return;
    imagelineEdit->setText(answer);
    // Brings the start of a long path into view instead of its end.
    imagelineEdit->setCursorPosition(0);
    storeGeneralChoices();
}

void OvelaSetup::OpenVideoDialog()
{
    const QString answer = chooseFolder(videolineEdit->text());
    if (answer.isEmpty() || answer == QDir::toNativeSeparators(videolineEdit->text()))
        return;
    // The answer passes through shownVideoFolder first, and storeGeneralChoices reads the edit, so
    // what gets stored is the text shown and not the raw answer.
    videolineEdit->setText(SetupRules::shownVideoFolder(answer));
    videolineEdit->setCursorPosition(0);
    storeGeneralChoices();
}

// ---- Frame rate, camera name, language ----

void OvelaSetup::onFramerateChanged(int index)
{
    // The store gets the list index and the engine the rate that it stands for; a result of zero
    // or less is not passed on.
    SettingConfig::instance().setFrameRate(index);
    const int rate = SetupRules::frameRateFor(index);
    if (rate > 0)
        SetupEngine::current().setFrameRate(rate);
}

// agree is the member that receives the user's answer, and it is bound once, when the tip is made.
// Each question therefore needs a tip of its own, which renameTip and languageTip keep so that
// showTip can show it again.
QWidget* OvelaSetup::makeTip(void (OvelaSetup::*agree)(bool))
{
    const SetupHost& host = SetupHost::instance();
    if (host.makeConfirmTip) {
        return host.makeConfirmTip(this, [this, agree](bool agreed) { (this->*agree)(agreed); });
    }
    // Without the main screen's tip box the question goes in a kit message
    // box; its two buttons answer as the tip box's would.
    auto* box = new OVMessageBox(QMessageBox::Question, generic(QT_TRANSLATE_NOOP("QObject", "Setting")), QString(),
        QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setWindowModality(Qt::ApplicationModal);
    connect(box, &QMessageBox::buttonClicked, this, [this, box, agree](QAbstractButton* button) {
        // Any button other than OK counts as a refusal.
        const bool agreed = box->standardButton(button) == QMessageBox::Ok;
        box->hide();
        (this->*agree)(agreed);
    });
    return box;
}

void OvelaSetup::showTip(QWidget* tip, const QString& first, const QString& second, const QString& third)
{
    const SetupHost& host = SetupHost::instance();
    // makeConfirmTip is tested as in makeTip, so that the host sets the texts only on tips it has
    // made. A message box is recognised by its type and gets the same texts as lines, without the
    // empty ones; onLanguageChange, for one, passes an empty first text.
    if (host.makeConfirmTip && host.setTipTexts) {
        host.setTipTexts(tip, first, second, third, false);
    } else if (auto* box = qobject_cast<QMessageBox*>(tip)) {
        QStringList lines;
        for (const QString& line : {first, second, third}) {
            if (!line.isEmpty())
                lines << line;
        }
        box->setText(lines.join(QLatin1Char('\n')));
        box->adjustSize();
    }
    // Centres the tip on the dialog, in screen coordinates: with the dialog 512 wide and a tip 300
    // wide, it starts 256 - 150 = 106 from the dialog's left edge.
    tip->move(mapToGlobal(QPoint(width() / 2 - tip->width() / 2, height() / 2 - tip->height() / 2)));
    if (auto* kit = qobject_cast<BasalWidget*>(tip))
        kit->showWindow();
    else
        tip->show();
}

void OvelaSetup::onSavePlatformSet()
{
    if (!renameTip)
        renameTip = makeTip(&OvelaSetup::onRestartPlatform);
    if (renameTip)
        showTip(renameTip, generic(QT_TRANSLATE_NOOP("QObject", "Please close platfrom")),
            generic(QT_TRANSLATE_NOOP("QObject", "select new device")),
            generic(QT_TRANSLATE_NOOP("QObject", "are you sure continue")));
}

// Stores nothing itself: it starts the tool with the name as it stands in the edit at the moment
// of the answer.
void OvelaSetup::onRestartPlatform(bool agreed)
{
    if (!agreed)
        return;
    // The name travels as the tool's one argument, untouched by any shell,
    // after "--" so that a name beginning with a dash is a name, not an option.
    Process::startDetached(resetToolPath().toStdString(), {"--", lePlatformName->text().toStdString()});
}

void OvelaSetup::onLanguageChange(int)
{
    if (!languageTip)
        languageTip = makeTip(&OvelaSetup::sureLanguageChange);
    // OK ends the program at once: the user is told so before choosing.
    if (languageTip)
        showTip(languageTip, QString(),
            generic(QT_TRANSLATE_NOOP("QObject", "OK closes the program to change the language.")),
            generic(QT_TRANSLATE_NOOP("QObject", "Start it again to see it in the new language.")));
}

void OvelaSetup::sureLanguageChange(bool agreed)
{
    if (agreed) {
        // Stored before the signal goes out, since its receiver may end the program.
        SettingConfig::instance().setLanguage(cbxLanguage->currentIndex());
        emit eLanguageChgClose();
        return;
    }
    // A refusal puts the other entry back, which works because the list has just two: 1 becomes 0,
    // and 0 becomes 1. The slot is disconnected meanwhile, or setting the index would ask the
    // question again.
    disconnect(cbxLanguage, &QComboBox::currentIndexChanged, this, &OvelaSetup::onLanguageChange);
    cbxLanguage->setCurrentIndex(cbxLanguage->currentIndex() == 1 ? 0 : 1);
    connect(cbxLanguage, &QComboBox::currentIndexChanged, this, &OvelaSetup::onLanguageChange);
}

// ---- Sound page ----

void OvelaSetup::soundsetup()
{
    // The page is built on first use, and again once soundWidgetDeleted has cleared the pointer; a
    // page that still exists is only moved, raised and shown.
    if (!soundPage) {
        soundPage = new soundsetupwidget(this);
        connect(soundPage, &soundsetupwidget::micDeviceChanged, this, &OvelaSetup::micDeviceChanged);
        connect(soundPage, &soundsetupwidget::audioDeviceChanged, this, &OvelaSetup::audioDeviceChanged);
        connect(soundPage, &soundsetupwidget::sglSoundWidgetDeleted, this, &OvelaSetup::soundWidgetDeleted);
        soundPage->loadMicDevices();
        soundPage->loadSpeakerDevices();
    }
    soundPage->move(pos() + QPoint(width() / 2 - soundPage->width() / 2, 32));
    soundPage->raise();
    soundPage->showWindow();
    SettingConfig& store = SettingConfig::instance();
    SetupEngine& engine = SetupEngine::current();
    // Done at every opening and not only when the page is built: the engine gets the stored
    // volumes first, then the test capture starts, and soundWidgetDeleted ends it.
    engine.setTestSoundInLevel(store.m_micVolume);
    engine.setTestSoundOutLevel(store.m_mediaVolume);
    engine.startTestCapture();
}

void OvelaSetup::micDeviceChanged(QString device)
{
    SetupEngine::current().setCaptureDevice(device);
}

void OvelaSetup::audioDeviceChanged(QString)
{
}

void OvelaSetup::soundWidgetDeleted()
{
    SetupEngine::current().endTestCapture();
    // Without this, the next soundsetup would use a page that no longer exists instead of building
    // a new one.
    soundPage = nullptr;
}

// ---- Saving ----

void OvelaSetup::writeAutoStart(bool on)
{
    SettingConfig& store = SettingConfig::instance();
    // The check box calls this on each toggle and saveData calls it once more, so an unchanged
    // value returns before the entry is touched.
    if (on == store.m_autoRun)
        return;
    // The file keeps the application's name; the desktop shows its Name,
    // the product's as the program shows it.
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty()) {
        if (on)
            AutoStartEntry::write(name, tr("Vantiro"), QCoreApplication::applicationFilePath());
        else
            AutoStartEntry::remove(name);
    }
    store.setAutoRun(on);
}

void OvelaSetup::saveData()
{
    SettingConfig& store = SettingConfig::instance();
    if (OvelaCameraApp* app = application())
        app->logoPosition = 0;
    SetupEngine::current().setLogoPosition(0);

    writeAutoStart(checkBox_autoRun->isChecked());
    storeGeneralChoices();
    store.setCloseToTray(radioBtnToTray->isChecked());
    store.setRecordFormat(radioBtnFlv->isChecked());
    // Nothing stores these two boxes before this point. chkUseKey has already acted on the edits
    // through onUseKeyChange, but its stored value changes only here.
    if (chkKeyConflict->isChecked() != store.m_hotkeyConflictedWarning)
        store.setHotkeyConflictedWarning(chkKeyConflict->isChecked());
    if (chkUseKey->isChecked() != store.m_applyGlobalHotkey)
        store.setApplyGlobalHotkey(chkUseKey->isChecked());
    // finishEdit has handed each changed key to the store as its edit ended, so an edit still
    // under way must be ended before this call for its key to be included.
    store.saveHotkeys();

    hide();
    emit sglToBeDeleted();
    // Not a plain delete: the call can come from a signal of the title bar, which belongs to this
    // dialog and is still running its own code at that moment.
    deleteLater();
}

// The folders, the recording format and the close choice are stored as the
// user chooses them, so a program ended while the dialog is still open keeps
// them; closing the dialog stores them again with the rest.
void OvelaSetup::storeGeneralChoices()
{
    SettingConfig& store = SettingConfig::instance();
    // The folders are written straight to the fields and not through a setter, so the save has to
    // be requested here, once for both.
    if (imagelineEdit->text() != store.m_pictureSavePath || videolineEdit->text() != store.m_videoSavePath) {
        store.m_pictureSavePath = imagelineEdit->text();
        store.m_videoSavePath = videolineEdit->text();
        store.requestSave();
    }
    // One click toggles both buttons of a pair and so calls this twice; the comparison keeps an
    // unchanged value from being stored again.
    if (radioBtnToTray->isChecked() != store.m_closeToTray)
        store.setCloseToTray(radioBtnToTray->isChecked());
    if (radioBtnFlv->isChecked() != store.m_recordFormatFlv)
        store.setRecordFormat(radioBtnFlv->isChecked());
}

// ---- Hot keys ----

void OvelaSetup::prepareHotkeyEdit(OVLineEdit* edit)
{
    // With the input method off, a press reaches the edit as a key event and not as part of a
    // composed text.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setHotkeyMode(true);
    edit->setHotkeyModifiers(Qt::ControlModifier | Qt::AltModifier);
}

// hotkeyResponse mirrors what the application was last told, so the flag and the signal always
// change together. enterEdit and finishEdit keep to this when they switch it off and on again
// around an edit.
void OvelaSetup::applyHotkeySwitch(bool on)
{
    leWindowOut->setEnabled(on);
    leWindowMin->setEnabled(on);
    hotkeyResponse = on;
    emit hotKeyResponseChanged(on);
}

bool OvelaSetup::registerHotkey(const QPair<int, int>& pair, int index)
{
    // (0, 0) stands for no key: finishEdit stores it for an unassigned one, and toRegistration
    // returns it for a key without a virtual-key code.
    if ((pair.first == 0 && pair.second == 0) || !mainWindow)
        return false;
    OvelaCameraApp* app = application();
    if (!app)
        return false;
    // The registration goes under the atom of this index, so unregisterHotkey has to be given the
    // same index to release it.
    return app->globalHotkeys().registerHotkey(app->hotkeyAtom(index), pair.first, pair.second);
}

void OvelaSetup::unregisterHotkey(int index)
{
    OvelaCameraApp* app = application();
    if (mainWindow && app)
        app->globalHotkeys().unregisterHotkey(app->hotkeyAtom(index));
}

void OvelaSetup::refreshHotkeys()
{
    // All keys are released before the first is registered. A combination that has moved from one
    // index to another would otherwise run into the application's own earlier registration.
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index)
        unregisterHotkey(index);
    std::vector<HotkeyItem> hotkeys(SettingConfig::kHotkeyCount);
    SettingConfig::instance().getHotkeys(hotkeys, false);
    const bool cameraMode = SettingConfig::instance().main_mode == 1;
    // Every key that the application holds is taken again, the scene keys
    // too: releasing them here must not leave them dead until the next start.
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index) {
        const HotkeyItem& item = hotkeys[index];
        // Only indexes 0 and 2 have an edit and a state label in this dialog; enterEdit and
        // finishEdit rely on the same two numbers. The other keys are registered without being
        // shown.
        OVLineEdit* edit = index == 0 ? leWindowOut : index == 2 ? leWindowMin : nullptr;
        QLabel* state = index == 0 ? lbOutState : index == 2 ? lbMinState : nullptr;
        // Outside main_mode 1 the edits and labels are left alone, while the keys are still
        // registered. state needs no reset, since it is used only where edit is set.
        if (!cameraMode)
            edit = nullptr;
        if (item.unassigned()) {
            if (edit) {
                edit->setText(noneText());
                state->setText(generic(QT_TRANSLATE_NOOP("QObject", "OK")));
            }
            continue;
        }
        const bool registered = registerHotkey({item.modifier, item.key}, index);
        if (!edit)
            continue;
        // The edit gets the Qt form as well as the text, because finishEdit reads edit->hotkey()
        // to register the key again, even when the user leaves the edit unchanged.
        edit->setHotkey(HotkeyPair::toQt({item.modifier, item.key}));
        edit->setText(item.text);
        state->setText(registered ? generic(QT_TRANSLATE_NOOP("QObject", "OK"))
                                  : generic(QT_TRANSLATE_NOOP("QObject", "Conflict")));
    }
}

OVLineEdit* OvelaSetup::senderEdit() const
{
    // sender() is valid only while a slot runs for a signal, which includes calls made from inside
    // that slot, such as the one from onHotkeyEditEntered to enterEdit. In other cases the result
    // is null, and the callers do nothing.
    QObject* from = sender();
    if (from == leWindowOut)
        return leWindowOut;
    if (from == leWindowMin)
        return leWindowMin;
    return nullptr;
}

void OvelaSetup::enterEdit()
{
    OVLineEdit* edit = senderEdit();
    if (!edit)
        return;
    // A further click in the same edit is part of the same edit: what it
    // showed before is what the end compares with.
    if (edit == editUnderWay)
        return;
    editUnderWay = edit;
    editedHotkeyIndex = edit == leWindowOut ? 0 : 2;
    // While a key is being typed, the application is told to stop responding to hot keys;
    // finishEdit takes this back.
    if (hotkeyResponse) {
        hotkeyResponse = false;
        emit hotKeyResponseChanged(false);
    }
    textBeforeEdit = edit->text();
    // Releases the key this edit shows, so that the same combination can be typed into it again.
    // With "None" there is nothing to release.
    if (textBeforeEdit != noneText())
        unregisterHotkey(editedHotkeyIndex);
}

void OvelaSetup::onReturnKeyPress()
{
    // Giving up the focus is what ends the edit, by way of editingFinished or onHotkeyEditLeft.
    if (OVLineEdit* edit = senderEdit())
        edit->clearFocus();
}

void OvelaSetup::onHotkeyEditEntered(Qt::FocusReason reason)
{
    // A box reached with the keyboard takes a key just as a clicked one
    // does, so it must be entered the same way: with its own key still held,
    // the key typed into it could never be taken.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        enterEdit();
}

void OvelaSetup::onHotkeyEditLeft()
{
    // Once for each edit: when editingFinished came first, it has ended it.
    if (senderEdit() && senderEdit() == editUnderWay)
        finishEdit();
}

void OvelaSetup::finishEdit()
{
    OVLineEdit* edit = senderEdit();
    if (!edit)
        return;
    // Cleared ahead of clearFocus: the loss of focus raises focusLost, and onHotkeyEditLeft would
    // still find this edit under way and run finishEdit a second time inside the first.
    editUnderWay = nullptr;
    edit->clearFocus();
    const int index = edit == leWindowOut ? 0 : 2;
    QLabel* state = edit == leWindowOut ? lbOutState : lbMinState;
    editedHotkeyIndex = index;
    // A text such as "Ctrl+Alt+" names no key, so it becomes unassigned before it is read and
    // compared below.
    if (HotkeyPair::isIncomplete(edit->text()))
        edit->setText(noneText());
    // Switching this to true fits the stored choice, because applyHotkeySwitch leaves the edits
    // enabled only while hot keys are in use.
    if (!hotkeyResponse) {
        hotkeyResponse = true;
        emit hotKeyResponseChanged(true);
    }
    const QString text = edit->text();
    // An unassigned key is stored as such, whatever the edit captured last.
    const QPair<int, int> pair
        = text == noneText() ? QPair<int, int>(0, 0) : HotkeyPair::toRegistration(edit->hotkey());
    // Only a changed text is stored, but an assigned key is registered below in either case, since
    // enterEdit has released it. "Ctrl+Alt+A" gives the modifiers 1 + 2 = 3 and the key 'A', which
    // is 65.
    if (text != textBeforeEdit) {
        HotkeyItem item;
        item.modifier = pair.first;
        item.key = pair.second;
        item.text = text == noneText() ? HotkeyItem::unassignedText() : text;
        SettingConfig::instance().setHotkey(index, item);
    }
    if (text == noneText()) {
        state->setText(generic(QT_TRANSLATE_NOOP("QObject", "OK")));
        return;
    }
    state->setText(registerHotkey(pair, index) ? generic(QT_TRANSLATE_NOOP("QObject", "OK"))
                                               : generic(QT_TRANSLATE_NOOP("QObject", "Conflict")));
}

void OvelaSetup::onUseKeyChange(int state)
{
    // A partly checked box is neither on nor off and changes nothing.
    if (state != Qt::Unchecked && state != Qt::Checked)
        return;
    applyHotkeySwitch(state == Qt::Checked);
}

// The default is no key at all: every index below kHotkeyCount is released and stored as
// unassigned, including those without an edit here. For the edits the text is enough, because
// finishEdit goes by "None" and then ignores the pair that was captured last.
void OvelaSetup::restoreDefaultHotkey()
{
    HotkeyItem none;
    none.text = HotkeyItem::unassignedText();
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index) {
        unregisterHotkey(index);
        SettingConfig::instance().setHotkey(index, none);
    }
    leWindowOut->setText(noneText());
    leWindowMin->setText(noneText());
    lbOutState->setText(generic(QT_TRANSLATE_NOOP("QObject", "OK")));
    lbMinState->setText(generic(QT_TRANSLATE_NOOP("QObject", "OK")));
}
