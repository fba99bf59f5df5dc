#include "ui/livesound/LiveEffectsOpener.h"

#include "app/shell/HalvaneInterface.h"
#include "ui/livesound/HalvaneLiveSoundEngine.h"
#include "ui/livesound/specialeffects.h"

specialeffects* LiveEffectsOpener::create(QObject* owner)
{
    // The holder's objects are made again on a mode switch: ask for them at
    // each call.
    auto engine
        = std::make_shared<HalvaneLiveSoundEngine>([] { return HalvaneInterface::instance().playFileControl(); },
            [] { return HalvaneInterface::instance().videoDataProcess(); });
    return new specialeffects(nullptr, owner, engine);
}
