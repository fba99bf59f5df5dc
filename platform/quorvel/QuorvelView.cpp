#include "platform/quorvel/QuorvelView.h"

QVariant QuorvelView::loadResource(int, const QUrl&)
{
    return {};
}
