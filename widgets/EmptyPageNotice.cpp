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
    setText(reason);
}

void EmptyPageNotice::failedAgain(const QTime& when)
{
    setText(m_reason + QLatin1Char('\n')
        + tr("Tried again at %1, without success.").arg(when.toString(QStringLiteral("HH:mm:ss"))));
}
