// The configuration sets of the document's configuration database. So far the look-up
// answers the defaults of the keys it is asked for, and the mark of a loaded configuration.
#pragma once

#include <string_view>

#include "platform/com/variant.h"

namespace CONFIG_MODULE {

// The value of a key of the current configuration set (its default for now); Empty for a
// key it does not know.
platform::com::Variant GetConfigProperty(std::string_view key);
// Set while the document's databases are open.
void SetConfigLoaded();
void ClearConfigLoaded();
bool ConfigLoaded();

}  // namespace CONFIG_MODULE
