/*
 * Keeps a stale mark, a restore flag and a gesture count; flushIfFree, the one place that calls
 * m_write, runs it only when stale and held back by neither of the others.
 */
#include "app/settings/SaveCoalescer.h"

void SaveCoalescer::requestSave()
{
    m_stale = true;
    flushIfFree();
}

void SaveCoalescer::beginRestore()
{
    m_restoring = true;
}

void SaveCoalescer::endRestore()
{
    m_restoring = false;
    m_stale = true;
    flushIfFree();
}

void SaveCoalescer::beginDrag()
{
    ++m_drags;
}

void SaveCoalescer::endDrag()
{
    if (m_drags > 0)
        --m_drags;
    flushIfFree();
}

void SaveCoalescer::flushIfFree()
{
    if (!m_stale || m_restoring || m_drags > 0)
        return;
    m_stale = false;
    if (m_write)
        m_write();
}
