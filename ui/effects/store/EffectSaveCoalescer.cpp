/*
 * One stale flag gathers the changes, and flushIfFree turns it into a single write once neither a
 * restore nor a drag holds it back.
 */
#include "ui/effects/store/EffectSaveCoalescer.h"

void EffectSaveCoalescer::requestSave()
{
    m_stale = true;
    flushIfFree();
}

void EffectSaveCoalescer::beginRestore()
{
    m_restoring = true;
}

void EffectSaveCoalescer::endRestore()
{
    m_restoring = false;
    m_stale = true;
    flushIfFree();
}

void EffectSaveCoalescer::beginDrag()
{
    ++m_drags;
}

void EffectSaveCoalescer::endDrag()
{
    if (m_drags > 0)
        --m_drags;
    flushIfFree();
}

void EffectSaveCoalescer::flushIfFree()
{
    if (!m_stale || m_restoring || m_drags > 0)
        return;
    // Cleared before the write, so a requestSave made from inside m_write is not lost.
    m_stale = false;
    if (m_write)
        m_write();
}
