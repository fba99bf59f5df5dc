#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

// Answers the modal windows a test's call brings up, as a user would, for
// as long as it lives. Each turn of the event loop the window on top is
// handed to `answer` again: a window that refused its answer (a dialog whose
// accept raised a box of its own, a window not yet ready) is answered again
// on a later turn, and the box it raised is answered too. A window still up
// after `bound` is closed, so that the call returns and the test fails with
// what it waited for instead of hanging; unanswered() names those windows.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer, int boundMs = 60000)
        : answer_(std::move(answer))
        , boundMs_(boundMs)
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
        timer_.start(20);
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // How many times a window was handed to the answer.
    int answers() const { return answers_; }
    // The windows closed because nothing answered them within the bound:
    // their class and title, one entry each.
    const QStringList& unanswered() const { return unanswered_; }

private:
    void turn()
    {
        QWidget* window = QApplication::activeModalWidget();
        // A user answers a window once it is on the screen.
        if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
            return;
        if (clock_.elapsed() < boundMs_) {
            ++answers_;
            answer_(window);
            return;
        }
        unanswered_ << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()),
            window->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }

    std::function<void(QWidget*)> answer_;
    int boundMs_;
    QElapsedTimer clock_;
    QTimer timer_;
    int answers_ = 0;
    QStringList unanswered_;
};
