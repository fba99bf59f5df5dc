#pragma once

#include "ui/effects/store/EffectPackageDownloads.h"

#include <QString>

// The package downloads as the application runs them: the effect server's
// address from the settings (`effect_server`), the catalogue and cache
// folders of the user's data, the HTTP library, and completions carried to
// the GUI thread by the dispatcher.
class EffectDownloadWiring {
public:
    static EffectPackageDownloads::Settings settings(const QString& effectServer);
    static EffectPackageDownloads::Hooks hooks();
};
