#include "FilterLink.h"

std::unique_ptr<FilterLink> connectToFilter(HRESULT& hr)
{
    hr = REGDB_E_CLASSNOTREG;
    return nullptr;
}
