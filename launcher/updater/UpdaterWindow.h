#pragma once

#include "launcher/updater/UpdateFailure.h"

#include <QString>
#include <QWidget>

class ImageEx;
class ProgressBar;
class QPushButton;

// The updater's borderless 600 x 400 window: the version line, the notes,
// the status line and the download bar over the background, a close and a
// minimise button. Dragging anywhere moves it; closing it ends the updater.
class UpdaterWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UpdaterWindow(QWidget* parent = nullptr);

    void setVersionLine(const QString& text);
    void setNotes(const QString& text); // the notes proper, already cut
    void setStatus(const QString& text);
    // Download progress: bytes received of the announced size.
    void setDownloaded(quint64 bytes, quint64 packageSize);
    ProgressBar* progressBar() const { return bar_; }
    // The installation begins: the bar gives way to the animation.
    void startInstallAnimation();
    // An installation that failed: the animation stops and goes.
    void endInstallAnimation();
    ImageEx* installAnimation() const { return animation_; }
    QString status() const { return status_; }

    // What the status line says when a run ends without installing, and
    // the fuller words of the box that follows.
    static QString failureStatus(const UpdateFailure& failure);
    static QString failureMessage(const UpdateFailure& failure, bool installedStarts);

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QString versionLine_, notes_, status_;
    ProgressBar* bar_;
    ImageEx* animation_;
    QPushButton* close_;
    QPushButton* minimise_;
    QPoint dragFrom_;
};
