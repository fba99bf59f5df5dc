#pragma once

#include "ui/effects/store/EffectCatalogueEntry.h"

#include <list>
#include <map>

// Effect kind (an EffectType value) to its entries, in file order.
using EffectCatalogue = std::map<int, std::list<EffectCatalogueEntry>>;
