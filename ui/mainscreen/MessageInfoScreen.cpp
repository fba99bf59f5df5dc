/*
 * Runs the dialogs around a finished recording as one window with numbered modes. setMode() gives
 * each mode its texts, buttons and pane, and the slots of the two shared buttons read m_mode to
 * decide what a click means. showRecordFile() enters at mode 0, from which saving leads to mode 3
 * and discarding asks first in mode 1. m_filePath and m_shownName describe the file through all of
 * these steps. Mode 6 is a separate page for two streaming settings with its own button.
 */
#include "ui/mainscreen/MessageInfoScreen.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/OvelaCameraApp.h"
#include "ui/mainscreen/core/RecordedFile.h"
#include "widgets/OVButton.h"
#include "widgets/OVMessageBox.h"
#include "widgets/TitleBar.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace {

const char* const kLabelStyle = "color: rgb(0, 0, 0);";
const char* const kEditStyle = "background-color: rgb(255, 255, 255);color: rgb(0, 0, 0);";

QLabel* addLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setStyleSheet(QLatin1String(kLabelStyle));
    // Messages name files and addresses: shown as text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* addEdit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    edit->setStyleSheet(QLatin1String(kEditStyle));
    return edit;
}

// The standard resource folder serves when the application object is not an OvelaCameraApp.
QString resourcePrefix()
{
    if (auto* app = qobject_cast<OvelaCameraApp*>(QCoreApplication::instance()))
        return app->resourcePrefix();
    return QStringLiteral(":/Resources/");
}

} // namespace

MessageInfoScreen::MessageInfoScreen(QWidget* parent)
    : BasalWidget(parent, false)
{
    // The children must exist before setMode(0) below sets their texts and visibility.
    buildForm();
    // Blocks the parent window chain, not the whole application.
    setWindowModality(Qt::WindowModal);
    setMinButtonVisible(false);
    m_caption = titleBar();
    if (m_caption) {
        // The title bar may lack some of these buttons. setMode() brings back the close button
        // where a mode allows it.
        for (OVButton* b : {m_caption->minButton(), m_caption->settingButton(), m_caption->closeButton()})
            if (b)
                b->hide();
    }
    btnOpenFile->setButtonType(4);
    btnOpenPath->setButtonType(4);
    setMode(0);
    connect(btnOpenFile, &QPushButton::clicked, this, &MessageInfoScreen::onBtnOpenFileClicked);
    connect(btnOpenPath, &QPushButton::clicked, this, &MessageInfoScreen::onBtnOpenPathClicked);
}

MessageInfoScreen::~MessageInfoScreen() = default;

void MessageInfoScreen::buildForm()
{
    setObjectName(QStringLiteral("MessageInfoScreen"));
    setFixedSize(300, 180);

    btnOpenFile = new OVButton(this);
    btnOpenFile->setObjectName(QStringLiteral("btnOpenFile"));
    btnOpenFile->setGeometry(70, 140, 61, 23);
    btnOpenPath = new OVButton(this);
    btnOpenPath->setObjectName(QStringLiteral("btnOpenPath"));
    btnOpenPath->setGeometry(165, 140, 61, 23);
    btnOk = new OVButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(117, 140, 61, 23);

    // This pane, Recordwidget and Flowwidget lie over the same area; setMode() shows exactly one
    // of them for each known mode.
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 60, 291, 61);
    videoImage = new QLabel(widget);
    videoImage->setObjectName(QStringLiteral("videoImage"));
    videoImage->setGeometry(20, 10, 40, 40);
    // An icon of any size is fitted into the 40x40 label.
    videoImage->setScaledContents(true);
    labelText = addLabel(widget, "labelText", QRect(70, 0, 215, 61), QString());
    labelText->setWordWrap(true);
    labelText->setFont(QFont(QStringLiteral("微软雅黑"), 10));

    Recordwidget = new QWidget(this);
    Recordwidget->setObjectName(QStringLiteral("Recordwidget"));
    Recordwidget->setGeometry(0, 50, 300, 80);
    addLabel(Recordwidget, "label_2", QRect(20, 2, 70, 22), tr("文件名称："));
    lineEdit_name = addEdit(Recordwidget, "lineEdit_name", QRect(90, 2, 190, 22));
    addLabel(Recordwidget, "label", QRect(20, 28, 70, 22), tr("文件大小："));
    label_size = addLabel(Recordwidget, "label_size", QRect(90, 28, 190, 22), QString());
    addLabel(Recordwidget, "label_5", QRect(20, 54, 70, 22), tr("文件时长："));
    label_timer = addLabel(Recordwidget, "label_timer", QRect(90, 54, 190, 22), QStringLiteral("00:00:00"));

    Flowwidget = new QWidget(this);
    Flowwidget->setObjectName(QStringLiteral("Flowwidget"));
    Flowwidget->setGeometry(0, 50, 300, 80);
    addLabel(Flowwidget, "label_Fms", QRect(20, 10, 70, 22), QStringLiteral("Fms Url:"));
    lineEdit_Fms = addEdit(Flowwidget, "lineEdit_Fms", QRect(90, 10, 190, 22));
    addLabel(Flowwidget, "label_Path", QRect(20, 44, 70, 22), tr("播放路径:"));
    lineEdit_Path = addEdit(Flowwidget, "lineEdit_Path", QRect(90, 44, 190, 22));
}

// Collects the look of the mode first and applies it in one place below. A new mode needs its case
// here, a place in the visibility ranges further down, and a meaning in both button slots.
void MessageInfoScreen::setMode(int mode)
{
    m_mode = mode;
    const QString warningIcon = resourcePrefix() + QStringLiteral("warningIcon.png");
    const QString captionIcon = QStringLiteral(":/Resources/mainui_image/ovelaIcon.png");
    struct Look {
        QString title;
        QString message;
        bool warning;
        QString left, right; // empty: the pair is hidden
        QString ok;          // empty: hidden
    };
    Look look;
    switch (mode) {
    case 0:
        look = {tr("保存录制文件"), QString(), false, tr("保存"), tr("放弃"), QString()};
        break;
    // Reached from mode 0 by its right button. Here the left button deletes the file and the right
    // one goes back.
    case 1:
        look = {tr("警告"), tr("您确定不保存本次录制结果？"), true, tr("确定"), tr("后退"), QString()};
        break;
    case 2:
        look = {tr("提示"), tr("录制失败!\n点击查看可能造成问题的原因"), true, QString(), QString(), tr("我知道了")};
        break;
    case 3:
        look = {tr("提示"), tr("录制文件保存成功"), false, tr("打开文件"), tr("打开目录"), QString()};
        break;
    case 4:
        look = {tr("提示"),
            tr("录制存储空间不足10M，存满时将自动保存文件，可能造成文件不可用，是否继续录制?"), true,
            tr("停止录制"), tr("继续录制"), QString()};
        break;
    case 5:
        look = {tr("提示"), tr("存放目录已满，录制被迫终止，您录制的文件已保存!"), false, tr("打开文件"),
            tr("打开目录"), QString()};
        break;
    case 6:
        look = {tr("提示"), QString(), false, QString(), QString(), tr("保存")};
        break;
    default:
        return;
    }
    setTitle(look.title);
    if (m_caption) {
        if (mode == 0 || mode == 1 || mode == 6)
            m_caption->setIconPicture(captionIcon);
        // Only the saved-file notice and the streaming page can be closed from the title bar; in
        // the other modes this button is hidden again.
        if (OVButton* close = m_caption->closeButton())
            close->setVisible(mode == 3 || mode == 6);
    }
    Recordwidget->setVisible(mode == 0);
    Flowwidget->setVisible(mode == 6);
    widget->setVisible(mode >= 1 && mode <= 5);
    labelText->setText(look.message);
    videoImage->setVisible(look.warning);
    if (look.warning)
        videoImage->setPixmap(QPixmap(warningIcon));
    // The failure notice keeps the pair as it was and only adds its button.
    if (mode != 2) {
        // An empty caption doubles as the sign to hide its button.
        btnOpenFile->setVisible(!look.left.isEmpty());
        btnOpenPath->setVisible(!look.right.isEmpty());
        btnOpenFile->setText(look.left);
        btnOpenPath->setText(look.right);
    }
    btnOk->setVisible(!look.ok.isEmpty());
    btnOk->setText(look.ok);
}

// The path is kept with native separators and turned back before each file operation. m_shownName
// remembers what the name field was filled with, so that a later edit can be noticed. A file that
// does not exist counts as size 0.
void MessageInfoScreen::showRecordFile(const QString& path)
{
    m_filePath = QDir::toNativeSeparators(path);
    m_shownName = RecordedFile::baseName(path);
    lineEdit_name->setText(m_shownName);
    label_size->setText(RecordedFile::sizeText(QFileInfo(path).size()));
    setMode(0);
}

void MessageInfoScreen::showFlowParameters()
{
    SettingConfig& store = SettingConfig::instance();
    lineEdit_Fms->setText(store.m_defaultFmsUrl);
    lineEdit_Path->setText(store.m_defaultRunningPath);
    setMode(6);
    // This runs on every opening. Without UniqueConnection, the second opening would make one
    // click run the slot twice.
    connect(btnOk, &QPushButton::clicked, this, &MessageInfoScreen::onBtnOKSlot, Qt::UniqueConnection);
}

// Left button: saves in mode 0, confirms the deletion in mode 1, and opens the file in the modes
// without a case of their own, such as 3 and 5.
void MessageInfoScreen::onBtnOpenFileClicked()
{
    switch (m_mode) {
    case 0:
        renameFromEditedName();
        break;
    case 1:
        QFile::remove(QDir::fromNativeSeparators(m_filePath));
        hide();
        break;
    case 4:
        break;
    default:
        openFile();
        break;
    }
}

// An unchanged name skips the disk work and goes straight to the saved notice.
void MessageInfoScreen::renameFromEditedName()
{
    const QString edited = lineEdit_name->text();
    if (edited != m_shownName) {
        // The typed name stays inside the recording's folder and keeps the
        // recording's own extension; a refused or failed rename keeps the
        // dialog open with the file untouched.
        const QString current = QDir::fromNativeSeparators(m_filePath);
        const std::optional<QString> target = RecordedFile::renamedPath(current, edited);
        // No target means that the name was refused, which gets its own message because the user
        // can correct it.
        if (!target) {
            warn(tr("文件名称不能包含路径分隔符或“..”。"));
            return;
        }
        // An existing file is never replaced: it is looked for first, and QFile::rename() itself
        // also fails when the target exists.
        if (QFileInfo::exists(*target) || !QFile::rename(current, *target)) {
            warn(tr("无法重命名该文件。"));
            return;
        }
        // Updated only after the rename has succeeded, so opening the file or its folder from mode
        // 3 uses the new name.
        m_filePath = QDir::toNativeSeparators(*target);
        m_shownName = RecordedFile::baseName(*target);
    }
    setMode(3);
}

void MessageInfoScreen::openFile()
{
    const QString path = QDir::fromNativeSeparators(m_filePath);
    // Tested separately so that a missing file gets a different message from one that no program
    // could open.
    if (!QFileInfo::exists(path)) {
        warn(tr("此文件不存在，可能被删除或者被移动到其他位置。"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        warn(tr("尝试打开该文件失败！"));
}

void MessageInfoScreen::openFolder()
{
    const QFileInfo file(QDir::fromNativeSeparators(m_filePath));
    const QString folder = file.absolutePath();
    // A missing file alone is no obstacle, since its folder can still be shown. The warning comes
    // only when the folder is gone too.
    if (!file.exists() && !QFileInfo(folder).isDir()) {
        warn(tr("此文件夹不存在，可能被删除或者被移动到其他位置。"));
        return;
    }
    // A file browser cannot be asked to select the file everywhere; its
    // folder is opened instead.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Right button: steps between the save page and the discard question, and otherwise opens the
// folder.
void MessageInfoScreen::onBtnOpenPathClicked()
{
    switch (m_mode) {
    case 1:
        // setMode() does not refill the name field, so a name typed before the question is still
        // there on return.
        setMode(0);
        break;
    case 0:
    case 4:
        setMode(1);
        break;
    default:
        openFolder();
        break;
    }
}

void MessageInfoScreen::onBtnOKSlot()
{
    SettingConfig& store = SettingConfig::instance();
    store.m_defaultFmsUrl = lineEdit_Fms->text();
    store.m_defaultRunningPath = lineEdit_Path->text();
    // With either field empty the page stays open; it hides only once both are filled.
    if (lineEdit_Fms->text().isEmpty() || lineEdit_Path->text().isEmpty()) {
        warn(tr("播放路径或Fms URL 为空，请填写!"));
        return;
    }
    hide();
}

// Changes neither the mode nor the visibility, so a caller that returns after it leaves the user
// on the same page to try again.
void MessageInfoScreen::warn(const QString& text)
{
    OVMessageBox::warning(this, tr("提示"), text, QMessageBox::Ok);
}
