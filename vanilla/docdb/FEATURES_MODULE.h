// Feature rows of the area tables. So far the field-token reader the layer definitions and
// the table builders share, and the field set-up of those builders.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"

namespace FEATURES_MODULE {

// The text that stands for Null in a field list.
inline constexpr const char* NullToken = "__#NULL#__";

// Takes the first token of `list` (up to `separator`; the whole list when there is none)
// and leaves the rest in `list`. The token is "name=value,number": the name and value
// trimmed, the value Null for NullToken, the number rounded to 16 bits (0 when not numeric).
void ParseFieldToken(std::string& list, std::string& name, platform::com::Variant& value, std::int16_t& number,
                     const std::string& separator);
// The field's name and type; the size only for a text field.
void SetupField(platform::dao::FieldDef& field, const std::string& name, std::int16_t type, std::int16_t size);

}  // namespace FEATURES_MODULE
