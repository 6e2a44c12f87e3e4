#include "vanilla/services/CONFIG_MODULE.h"

#include <cstdint>

#include "platform/sys/sys.h"

namespace CONFIG_MODULE {

namespace {
bool loaded = false;
}

platform::com::Variant GetConfigProperty(std::string_view key) {
    using platform::com::Variant;
    struct Default {
        const char* key;
        std::int32_t value;
    };
    static constexpr Default defaults[] = {
        {"ColourModified", 255},
        {"ColourNotChanged", 8421504},
        {"ColourDeleted", 0},
        {"ColourNotDeleted", 8421504},
    };
    for (const Default& d : defaults)
        if (platform::sys::equalsNoCase(key, d.key)) return Variant(d.value);
    return Variant();
}

void SetConfigLoaded() { loaded = true; }
void ClearConfigLoaded() { loaded = false; }
bool ConfigLoaded() { return loaded; }

}  // namespace CONFIG_MODULE
