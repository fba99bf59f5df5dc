// The settings store is a singleton of the main library made while the
// library is loaded, before the application starts: screens built at any
// time then find it set up, never half made on a first use from two threads.

#include "app/settings/SettingConfig.h"

namespace {

[[maybe_unused]] const bool storeMade = (SettingConfig::instance(), true);

} // namespace
