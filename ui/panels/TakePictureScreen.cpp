/*
 * A modal rename dialog with a preview of the file. setFile remembers the path and fills the name
 * field and preview; each edit passes through onLineEditNameChanged, which strips forbidden
 * characters and withdraws an old warning. saveTakePicture leaves the renaming to MediaFileRename
 * and acts on its verdict: it warns and stays open, or closes and, after a real rename, emits the
 * new path. Cancel and the title bar's close button both end in closeAndForget, which clears the
 * path for the next use.
 */
#include "ui/panels/TakePictureScreen.h"

#include "ui/panels/MediaFileRename.h"
#include "ui/panels/MediaFolders.h"
#include "ui/panels/MediaPictures.h"
#include "ui/panels/MediaThumbnails.h"
#include "widgets/OVButton.h"
#include "widgets/OVLabel.h"
#include "widgets/OVLineEdit.h"
#include "widgets/TitleBar.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QToolTip>

TakePictureScreen::TakePictureScreen(QWidget* parent)
    : BasalWidget(parent)
{
    setFixedSize(342, 352);
    setStyleSheet(QString());
    setWindowTitle(tr("Rename"));

    m_labelPic = new QLabel(this);
    m_labelPic->setGeometry(51, 50, 240, 180);
    m_lineEditName = new OVLineEdit(this);
    m_lineEditName->setGeometry(121, 255, 180, 26);
    m_lineEditName->setFrame(false);
    m_btnSave = new OVButton(this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setGeometry(90, 310, 70, 26);
    m_btnSave->setCursor(Qt::PointingHandCursor);
    m_btnCancel = new OVButton(this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setGeometry(190, 310, 70, 26);
    m_btnCancel->setCursor(Qt::PointingHandCursor);
    const QString labelStyle = QStringLiteral("color: rgb(102,102,102);");
    QFont font(QStringLiteral("微软雅黑"));
    m_label = new QLabel(tr("请输入文件名"), this);
    m_label->setGeometry(41, 255, 75, 26);
    m_label->setFont(font);
    m_label->setStyleSheet(labelStyle);
    // This text is only the starting one; showWarning replaces it with the reason at hand.
    m_label3 = new QLabel(tr("同名文件已经存在，请重新输入！"), this);
    m_label3->setGeometry(57, 280, 186, 26);
    m_label3->setFont(font);
    m_label3->setStyleSheet(labelStyle);
    m_label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label2 = new QLabel(this);
    m_label2->setGeometry(41, 285, 16, 16);

    setBackgroundPicture(QStringLiteral(":/Resources/submainui_image/rename_bg.png"));
    setWindowModality(Qt::ApplicationModal);
    setMinButtonVisible(false);
    m_resizable = false;
    m_clientRect = QRect(QPoint(0, 35), QPoint(width() - 2, height() + 33));

    if (TitleBar* bar = titleBar()) {
        // The same slot as Cancel, so closing from the title bar also clears the name and the
        // path.
        connect(bar, &TitleBar::closeClicked, this, &TakePictureScreen::onBtnCloseClicked);
        if (bar->minButton())
            bar->minButton()->hide();
        if (bar->settingButton())
            bar->settingButton()->hide();
        if (bar->iconLabel())
            bar->iconLabel()->hide();
        // The light background needs a dark title.
        if (bar->textLabel())
            bar->textLabel()->setStyleSheet(QStringLiteral("color: rgb(80,79,89);"));
        if (OVButton* close = bar->closeButton()) {
            close->setButtonType(1);
            close->setPicture(QStringLiteral(":/Resources/mainui_image/window_close.png"));
        }
    }
    setTitle(tr("Rename"));

    m_btnSave->setButtonType(1);
    m_btnSave->setPicture(MediaPictures::byLanguage("save_rename.png"));
    m_btnCancel->setButtonType(1);
    m_btnCancel->setPicture(MediaPictures::byLanguage("cancel_rename.png"));

    m_label2->setPixmap(QPixmap(QStringLiteral(":/Resources/setting_image/samll_tip.png")));
    m_label2->hide();
    m_label3->hide();

    m_lineEditName->clearFocus();
    m_lineEditName->setStyleFrame(0);
    m_lineEditName->setTipLabelVisible(true);
    m_lineEditName->setContextMenuPolicy(Qt::NoContextMenu);

    // setFile compares a file's folder with m_recordFolder to tell recordings from pictures, and
    // looks for a recording's thumbnail in m_videoListFolder.
    m_recordFolder = MediaFolders::recordFolder();
    m_videoListFolder = MediaFolders::videoListFolder();

    connect(m_lineEditName, &QLineEdit::textChanged, this, &TakePictureScreen::onLineEditNameChanged);
    connect(m_btnSave, &QPushButton::clicked, this, &TakePictureScreen::saveTakePicture);
    connect(m_btnCancel, &QPushButton::clicked, this, &TakePictureScreen::onBtnCloseClicked);
    hide();
}

bool TakePictureScreen::warningShown() const
{
    // isHidden asks about the label's own state; isVisible would also be false whenever the dialog
    // itself is not shown.
    return !m_label3->isHidden();
}

QString TakePictureScreen::warningText() const
{
    return m_label3->text();
}

void TakePictureScreen::setFile(const QString& path)
{
    // Stored before the existence check, so for a missing file the path changes while the name
    // field and preview keep what they had.
    m_currentPath = path;
    const QFileInfo info(QDir::fromNativeSeparators(path));
    if (!info.exists())
        return;
    hideWarning();
    // Only the last suffix is left off: holiday.day1.mp4 is offered as holiday.day1. Setting the
    // text also runs onLineEditNameChanged if it differs from the old one.
    m_lineEditName->setText(info.completeBaseName());
    // Canonical paths make the folders match through links or differing spellings. A record folder
    // that does not exist gives an empty path and so matches no existing file.
    const bool recording = QDir(info.path()).canonicalPath() == QDir(m_recordFolder).canonicalPath();
    // A recording is no picture file to decode, so its stored thumbnail is previewed instead.
    showPreview(recording ? MediaThumbnails::thumbnailPath(m_videoListFolder, info.filePath()) : info.filePath());
}

void TakePictureScreen::showPreview(const QString& picturePath)
{
    const QSize box = m_labelPic->size();
    QImage canvas(box, QImage::Format_ARGB32);
    canvas.fill(QColor(0, 0, 0, 255));
    // A recording without a stored thumbnail, or an unreadable picture, gives a null image and
    // leaves the canvas black.
    const QImage picture = MediaThumbnails::decodePicture(picturePath, box);
    if (!picture.isNull()) {
        // In the 240 x 180 box a 1920 x 1080 picture becomes 240 x 135 and is drawn from y = 90 -
        // 67 = 23.
        const QImage scaled = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage(QPoint(box.width() / 2 - scaled.width() / 2, box.height() / 2 - scaled.height() / 2), scaled);
    }
    m_labelPic->setPixmap(QPixmap::fromImage(canvas));
}

QString TakePictureScreen::forbiddenTip() const
{
    QStringList characters;
    for (const QChar c : MediaFileRename::kForbidden)
        characters << QString(c);
    return tr("文件名不能包含以下任何字符:") + QStringLiteral("\n ") + characters.join(QLatin1Char(' '));
}

void TakePictureScreen::onLineEditNameChanged(const QString& text)
{
    if (warningShown())
        hideWarning();
    // Clearing the field in closeAndForget also arrives here and needs no further check.
    if (text.isEmpty())
        return;
    // Every forbidden character goes, wherever it stands: a pasted "a/b"
    // must not reach the file system as a path.
    const QString clean = MediaFileRename::withoutForbidden(text);
    if (clean != text) {
        // Worked out before setText, which moves the cursor to the end. After pasting "a/b" the
        // cursor is at 3, one character goes, and it returns to 2. Characters removed behind the
        // cursor are counted too, so the result can fall below zero and is held at 0.
        const int cursor = m_lineEditName->cursorPosition() - static_cast<int>(text.size() - clean.size());
        // This runs the handler again with the cleaned text, and that pass may hide a visible tip,
        // so the new tip is shown only afterwards.
        m_lineEditName->setText(clean);
        m_lineEditName->setCursorPosition(qMax(0, cursor));
        QToolTip::showText(m_lineEditName->mapToGlobal(QPoint(15, 5)), forbiddenTip(), m_lineEditName);
        return;
    }
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

void TakePictureScreen::showWarning(const QString& text)
{
    // The text is set before the icon and label appear together; the next edit hides both.
    m_label3->setText(text);
    m_label2->show();
    m_label3->show();
}

void TakePictureScreen::hideWarning()
{
    m_label2->hide();
    m_label3->hide();
}

void TakePictureScreen::closeAndForget()
{
    hide();
    m_lineEditName->clear();
    m_currentPath.clear();
    // Needed besides clear(), which sends no textChanged when the field is already empty and so
    // would leave a warning standing.
    hideWarning();
}

void TakePictureScreen::saveTakePicture()
{
    QString renamed;
    switch (MediaFileRename::rename(m_currentPath, m_lineEditName->text(), &renamed)) {
    // The dialog stays open with the typed name kept, and no warning is shown.
    case MediaFileRename::Verdict::Missing:
        return;
    case MediaFileRename::Verdict::Unchanged:
        // Keeping the old name counts as finished, but no eNewFileName follows since nothing was
        // renamed.
        closeAndForget();
        return;
    case MediaFileRename::Verdict::Taken:
        showWarning(tr("同名文件已经存在，请重新输入！"));
        return;
    case MediaFileRename::Verdict::Invalid:
        showWarning(tr("请输入有效的文件名"));
        // The tip lists the forbidden characters, though typing strips them, because a name can be
        // refused at this point as well.
        QToolTip::showText(m_lineEditName->mapToGlobal(QPoint(15, 5)), forbiddenTip(), m_lineEditName);
        return;
    case MediaFileRename::Verdict::Failed:
        showWarning(tr("文件重命名失败"));
        return;
    case MediaFileRename::Verdict::Done:
        break;
    }
    // The callback is optional and runs only after a completed rename.
    if (usageEvent)
        usageEvent(10, QString());
    // Closed before the signal, so a receiver may call setFile at once without its new path being
    // wiped. The new name is in a local variable and outlives the clearing.
    closeAndForget();
    emit eNewFileName(QDir::toNativeSeparators(renamed));
}

void TakePictureScreen::onBtnCloseClicked()
{
    closeAndForget();
}
