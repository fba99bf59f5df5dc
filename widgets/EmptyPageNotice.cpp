#include "widgets/EmptyPageNotice.h"

EmptyPageNotice::EmptyPageNotice(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("failureText"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: rgb(102,102,102); background: transparent;"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EmptyPageNotice::setReason(const QString& reason)
{
    m_reason = reason;
    sayIt();
}

void EmptyPageNotice::failedAgain(const QTime& when)
{
    m_triedAt = when;
    sayIt();
}

// The reason, and under it the last try's time when there was one: a
// reason said again (another page's) keeps the try.
void EmptyPageNotice::sayIt()
{
    if (!m_triedAt.isValid()) {
        setText(m_reason);
        return;
    }
    setText(m_reason + QLatin1Char('\n')
        + tr("Tried again at %1, without success.").arg(m_triedAt.toString(QStringLiteral("HH:mm:ss"))));
}
