#pragma once

#include <QString>

#include <functional>

class MessageTipWidget;
class QWidget;

// The Media tab's questions and notices in the system's tip box, centred on
// the page that asks. Each page keeps its own boxes, made at first use.
class MediaTips {
public:
    // OK and Cancel; `answer` runs with the reply (true for OK).
    static void ask(QWidget* page, MessageTipWidget*& tip, const QString& question, std::function<void(bool)> answer);
    // OK alone.
    static void tell(QWidget* page, MessageTipWidget*& tip, const QString& second, const QString& third);

private:
    static void showCentred(QWidget* page, MessageTipWidget* tip);
};
