// What only the string library's own units share.
#pragma once

#include <string_view>
#include <vector>

namespace stringlib {

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> splitCharacters(std::string_view s);

}  // namespace stringlib
