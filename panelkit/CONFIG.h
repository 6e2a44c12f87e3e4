// Sections and single items of an INI file read into collections and texts, for the
// toolbar library's configuration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "panelkit/STRINGTOOLS.h"
#include "platform/com/variant.h"

namespace panelkit {

// True when looking key up in coll succeeds.
bool CollectionIncludesKey(const platform::vb::Collection& coll, std::string_view key);

class Config {
public:
    platform::com::Variant ConfigStorage() const;
    void ConfigStorage(const VARIANT& path);

    // The section's values in order, without the stop keys (";"-separated, any case): unkeyed
    // when flags is 1, under their keys otherwise (a key met twice raises 457). Lines without
    // "=" are no entries and are skipped.
    CollectionPtr GetSection(std::string_view sectionName, std::int32_t flags,
                             std::string_view stopKeys) const;
    // The item's value, defaultValue when it is absent; at most 1023 characters.
    std::string GetItem(std::string_view sectionName, std::string_view itemKey,
                        std::string_view defaultValue) const;

private:
    std::string storage_;
};

}  // namespace panelkit
