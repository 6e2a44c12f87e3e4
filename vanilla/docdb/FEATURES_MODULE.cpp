#include "vanilla/docdb/FEATURES_MODULE.h"

#include "lib/string/STRING_MODULE.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"

namespace FEATURES_MODULE {

namespace vb = platform::vb;
using platform::com::Variant;

void ParseFieldToken(std::string& list, std::string& name, Variant& value, std::int16_t& number,
                     const std::string& separator) {
    std::string token = stringlib::Token2(list, separator);
    name = vb::Trim(stringlib::Token2(token, "="));
    const std::string text = vb::Trim(stringlib::Token2(token, ","));
    value = text == NullToken ? Variant::null() : Variant::from_utf8(text);
    const Variant rest = Variant::from_utf8(token);
    number = vb::IsNumeric(rest) ? vb::CInt(rest) : 0;
}

void SetupField(platform::dao::FieldDef& field, const std::string& name, std::int16_t type, std::int16_t size) {
    field.name = name;
    field.type = static_cast<platform::dao::FieldType>(type);
    if (field.type == platform::dao::FieldType::Text) field.size = size;
}

void AddFeatureRecord(const Late&, const Late&, std::int32_t, std::int32_t&, std::int32_t) {}
void UpdateFeatureRecord(const Late&, std::int32_t, std::int32_t, bool) {}
void SetFeatureFlags(const Late&, std::int32_t, std::int32_t, std::int16_t) {}
void SetFeatureLayer(const Late&, std::int32_t, std::int32_t, std::int32_t) {}
std::int16_t GetFeatureFlags(const Late&, std::int32_t, std::int32_t) { return 0; }
std::int32_t GetFeatureLayer(const Late&, std::int32_t, std::int32_t) { return 0; }
void GetFeatureLayerAndFlags(const Late&, std::int32_t, std::int32_t, std::int16_t& flags, std::int32_t& layerID) {
    flags = 0;
    layerID = 0;
}
std::string GetFeatureLayerName(const Late&, std::int32_t, std::int32_t) { return {}; }
std::int32_t GetFeatureOldLayer(const Late&, std::int32_t, std::int32_t) { return 0; }
bool FeatureIsDeleted(const Late&, std::int32_t, std::int32_t) { return false; }
bool IsConstructionFeature(const Late&) { return false; }
void DestroyFeatureRecords(const Late&, std::int32_t, std::int32_t) {}
void CreateAreaTable(std::int32_t) {}
void UpdateTextRecord(const Late&) {}

}  // namespace FEATURES_MODULE
