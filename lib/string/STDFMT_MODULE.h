// StandardFormat: message templates filled with up to nine arguments (^1..^9, ^n, ^^,
// ^k{pattern}, ^k{a|b|...}). Plain arguments go through the library translator, patterns
// through TypeConversion.XFormat. A bad template or a failing argument shows an
// information box and gives the empty text. The argument table is held per thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lib/string/export.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

namespace phrasebook {
class Translator;
}

namespace stringlib {

class STRING_API StandardFormat {
public:
    // `args` are a1, a2, ... (at most nine); an omitted one is Variant::missing(). The count
    // is the highest one supplied.
    std::string StdFmt(std::string_view f, std::span<const platform::com::Variant> args = {});
    // More than nine elements raise 9 before anything is formatted.
    std::string StdFmtArray(std::string_view f, std::span<const platform::com::Variant> args);
    // The same over a one-dimensional array of Variants (9 for two dimensions).
    std::string StdFmtArray(std::string_view f, platform::com::SAFEARRAY* args);
};

// A component's message call: the template through the component's translator (ID 0),
// then StdFmt with the same arguments.
STRING_API std::string StdFmtMsg(phrasebook::Translator& translator, std::string_view f,
                                 std::span<const platform::com::Variant> args = {});

}  // namespace stringlib
