#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class MessageTipWidget;
class QWidget;

// The Media tab's questions and notices in the system's tip box, centred on
// the page that asks. Each page keeps its own boxes, made at first use.
class MediaTips {
    Q_DECLARE_TR_FUNCTIONS(MediaTips)

public:
    // OK and Cancel; `answer` runs with the reply (true for OK).
    static void ask(QWidget* page, MessageTipWidget*& tip, const QString& question, std::function<void(bool)> answer);
    // OK alone.
    static void tell(QWidget* page, MessageTipWidget*& tip, const QString& second, const QString& third);
    // "Open the folder": the file's folder in the desktop's file manager
    // (FolderReveal). Where nothing could open it, a tip names the folder,
    // so that the user can go there.
    static void showInFolder(QWidget* page, MessageTipWidget*& tip, const QString& file);

private:
    static void showCentred(QWidget* page, MessageTipWidget* tip);
};
