#pragma once

#include <QLabel>
#include <QString>
#include <QTime>

// Words on a page left empty because what fills it could not be fetched:
// why, in the pages' grey, centred and wrapped over the page (a click goes
// through to what lies below). A retry that fails again adds when it was
// tried: a retry that changes nothing else on the page is still seen to
// have happened.
class EmptyPageNotice : public QLabel {
    Q_OBJECT
public:
    explicit EmptyPageNotice(QWidget* parent);

    // Shows this reason (with the time of a failed try, when there was one).
    void setReason(const QString& reason);
    const QString& reason() const { return m_reason; }
    // Another try failed, at `when`: the reason stays, with the time of the
    // try under it.
    void failedAgain(const QTime& when = QTime::currentTime());

private:
    void sayIt();

    QString m_reason;
    QTime m_triedAt;
};
