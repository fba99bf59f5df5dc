/*
 * Shows questions and notices in tip boxes whose pointers belong to the calling page and are
 * passed by reference. ask and tell create the box on first use and reuse it afterwards, setting
 * its texts before showCentred places it. The box's kind is fixed when it is created, so a page
 * needs one pointer for ask and another for tell. showInFolder falls back to tell when the folder
 * could not be opened.
 */
#include "ui/panels/MediaTips.h"

#include "platform/tracewell/Logger.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/panels/FolderReveal.h"

#include <QDir>
#include <QFileInfo>

void MediaTips::showCentred(QWidget* page, MessageTipWidget* tip)
{
    // The centre is worked out in the page's own coordinates, then mapped to the screen's, which
    // is what moving the box takes.
    tip->move(page->mapToGlobal(
        QPoint(page->width() / 2 - tip->width() / 2, page->height() / 2 - tip->height() / 2)));
    tip->showWindow();
}

void MediaTips::ask(QWidget* page, MessageTipWidget*& tip, const QString& question, std::function<void(bool)> answer)
{
    if (!tip)
        tip = new MessageTipWidget(page, 1);
    // One question at a time: the answer goes to the last one asked.
    QObject::disconnect(tip, &MessageTipWidget::eIsAgree, nullptr, nullptr);
    // With the page as context the connection ends when the page is destroyed, so an answer that
    // captured the page is not run after it is gone.
    QObject::connect(tip, &MessageTipWidget::eIsAgree, page, [answer = std::move(answer)](bool agree) { answer(agree); });
    tip->setTexts(QString(), question, QString(), false);
    showCentred(page, tip);
}

void MediaTips::tell(QWidget* page, MessageTipWidget*& tip, const QString& second, const QString& third)
{
    if (!tip)
        tip = new MessageTipWidget(page, 2);
    tip->setTexts(QString(), second, third, true);
    showCentred(page, tip);
}

void MediaTips::showInFolder(QWidget* page, MessageTipWidget*& tip, const QString& file)
{
    if (FolderReveal::showInFolder(file) != FolderReveal::Way::Failed)
        return;
    const QString folder = QDir::toNativeSeparators(QFileInfo(QDir::fromNativeSeparators(file)).absolutePath());
    OV_LOG(ov::logger::kNotice, "ui\\mediatips", __LINE__,
        "open the folder: no file manager answered, nor a handler for folders: " << folder.toStdString());
    // The tip's line is short: a folder in the home folder is named from
    // there ("~/..."), so that its own part is seen whole.
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    // The separator is part of the test so that /home/user does not match /home/user2. The home
    // folder itself does not match either and is shown in full.
    const QString shown = folder.startsWith(home + QDir::separator()) ? QStringLiteral("~") + folder.mid(home.size())
                                                                      : folder;
    tell(page, tip, tr("No file manager opened the folder"), shown);
}
