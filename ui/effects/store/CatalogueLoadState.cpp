/*
 * Moves the catalogue state on download results and retries; Loaded is final, and only NoNetwork
 * accepts a retry.
 */
#include "ui/effects/store/CatalogueLoadState.h"

bool CatalogueLoadState::downloadFinished(bool ok, bool catalogueReady)
{
    if (m_state == Loaded)
        return false;
    if (ok && catalogueReady) {
        m_state = Loaded;
        return true;
    }
    m_state = NoNetwork;
    return false;
}

bool CatalogueLoadState::retry()
{
    if (m_state != NoNetwork)
        return false;
    m_state = Retrying;
    return true;
}
