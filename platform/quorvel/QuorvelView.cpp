#include "platform/quorvel/QuorvelView.h"

#include "platform/quorvel/QuorvelResources.h"

#include <QByteArray>

void QuorvelView::setResources(QuorvelResources* resources)
{
    m_resources = resources;
}

QVariant QuorvelView::loadResource(int type, const QUrl& name)
{
    if (m_resources)
        return m_resources->resource(type, name);
    // Never null: a null answer makes the document read the name as a file.
    return QVariant(QByteArray());
}
