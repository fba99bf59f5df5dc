#pragma once

#include "src/base/HalvaneExport.h"

// The engine library's empty exported class; it carries no state.
class HALVANE_API Halvane {
public:
    Halvane();
    ~Halvane();
    Halvane& operator=(const Halvane&);
};
