#pragma once

// Where the effect page's catalogue stands. The grids are filled at most
// once: a completion that arrives after they were filled changes nothing.
// A download that reports success without leaving a readable catalogue is a
// failure, so the user gets the retry button instead of empty grids.
class CatalogueLoadState {
public:
    enum State { Loading, Loaded, NoNetwork, Retrying };

    // The first look at start: the catalogue file exists or not.
    explicit CatalogueLoadState(bool cataloguePresent) : m_state(cataloguePresent ? Loaded : Loading) { }

    State state() const { return m_state; }
    bool loaded() const { return m_state == Loaded; }

    // A download finished. `ok` is the download's own verdict; `catalogueReady`
    // whether the catalogue file is there now. True when the grids are to be
    // filled now.
    bool downloadFinished(bool ok, bool catalogueReady);
    // The user asked to try again; true when a new download is to be asked for.
    bool retry();

    // The status picture (loading or no network) exists in this state.
    bool showsStatus() const { return m_state != Loaded; }
    // The retry button is offered in this state.
    bool offersRetry() const { return m_state == NoNetwork; }
    // The loading animation runs in this state.
    bool animates() const { return m_state == Loading || m_state == Retrying; }

private:
    State m_state;
};
