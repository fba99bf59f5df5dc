/*
 * Lays a notice label over the page area and switches it by what the web host reports. Opening a
 * page puts up a loading or viewer-missing notice, and later browser events either hide it or
 * replace it with the reason for the failure. The label follows the window whenever the content is
 * resized.
 */
#include "ui/mainscreen/InlineWebWidget.h"

#include "platform/quorvel/QuorvelApi.h"

#include <QLabel>

InlineWebWidget::InlineWebWidget(const QString& title, QWidget* parent)
    : WebBaseWidget(parent, true)
{
    setTitle(title);
    setContentSize(kPageWidth, kPageHeight);
    setBackgroundPicture(QStringLiteral(":/Resources/mainui_image/callback_bg.png"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("pageStatus"));
    // Needs the size set by setContentSize() above.
    placeStatus();
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    // Addresses and host messages are shown literally, never read as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setMargin(40);
    m_status->setStyleSheet(QStringLiteral("color: rgb(102, 102, 102); background-color: rgb(255, 255, 255);"));
    m_status->hide();
}

int InlineWebWidget::openPage(const QString& url, const QString& second, const QString& loadingPage, bool recreate)
{
    // The base class goes first, as hostLoaded() is asked about the outcome. Its result is
    // returned unchanged.
    const int result = WebBaseWidget::openPage(url, second, loadingPage, recreate);
    if (hostLoaded())
        showStatus(tr("Loading the page…") + QStringLiteral("\n\n") + url);
    else
        showStatus(tr("Pages cannot be shown: the page viewer is missing.") + QStringLiteral("\n\n") + url);
    return result;
}

// Codes not handled here leave the notice as it is. The text may be null, in which case only the
// heading is shown.
void InlineWebWidget::onBrowserEvent(int code, QString* text, int)
{
    if (code == quorvel::kLoaded) {
        m_status->hide();
    } else if (code == quorvel::kLoadFailed) {
        // The host's text is the address and, on a line of its own, the cause.
        const QString detail = text ? *text : QString();
        showStatus(tr("The page cannot be reached.") + QStringLiteral("\n\n") + detail);
    } else if (code == quorvel::kTooLarge) {
        const QString address = text ? *text : QString();
        showStatus(tr("The page is larger than %1 MB and is not shown.").arg(quorvel::kMaxPageMegabytes)
            + QStringLiteral("\n\n") + address);
    }
}

void InlineWebWidget::onContentResized(int, int)
{
    placeStatus();
}

// Leaves one pixel at the left, right and bottom and 32 at the top: a 682x553 window gives the
// label 680x520.
void InlineWebWidget::placeStatus()
{
    // The page's place below the caption strip.
    m_status->setGeometry(1, 32, width() - 2, height() - 33);
}

void InlineWebWidget::showStatus(const QString& text)
{
    m_status->setText(text);
    m_status->raise();
    m_status->show();
}
