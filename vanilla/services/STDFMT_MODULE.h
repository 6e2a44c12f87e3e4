// StdFmtMsg: every text the program shows, as an English template with ^1..^9, translated
// through the application's translator when there is one, then filled by the one message
// formatter of the process.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace STDFMT_MODULE {

// `args` are a1..a9 (Variant::missing() for one left out); the count is the highest given.
std::string StdFmtMsg(std::string_view f, std::span<const platform::com::Variant> args);
std::string StdFmtMsg(std::string_view f, std::initializer_list<platform::com::Variant> args = {});

}  // namespace STDFMT_MODULE
