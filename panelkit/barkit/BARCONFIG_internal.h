// What only the configuration unit's own files share.
#pragma once

#include <string>
#include <string_view>

namespace barkit::detail {

// The profile calls and our fields take whole texts.
inline std::string text(std::string_view s) { return std::string(s); }

}  // namespace barkit::detail
