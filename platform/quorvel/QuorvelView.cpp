#include "platform/quorvel/QuorvelView.h"

#include "platform/quorvel/QuorvelResources.h"

#include <QByteArray>
#include <QImage>
#include <QTextDocument>

void QuorvelView::setResources(QuorvelResources* resources)
{
    m_resources = resources;
}

QVariant QuorvelView::loadResource(int type, const QUrl& name)
{
    if (m_resources)
        return m_resources->resource(type, name);
    // Never null nor an empty picture: either makes the document read the
    // name as a file.
    QImage clear(1, 1, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    return type == QTextDocument::ImageResource ? QVariant(clear) : QVariant(QByteArray());
}
