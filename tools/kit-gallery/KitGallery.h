#pragma once

#include "widgets/BasalWidget.h"

// One window with every kit widget, each shown in its states.
class KitGallery : public BasalWidget {
    Q_OBJECT
public:
    KitGallery();
};
