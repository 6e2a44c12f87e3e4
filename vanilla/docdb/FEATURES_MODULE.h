// Feature rows of the area tables: one row per map feature and per compound object of an
// area, keyed by the feature's id, with its layer and state flags. The row of a created
// feature, its updates, the reads the program and the extensions use, the removal of a freed
// feature's records, the gazetteer row of a text feature; also the field-token reader the
// field lists share and the field set-up of the table builders.
//
// A feature argument is the engine's feature object, late-bound; an empty one is absent, and
// then the ids say which feature is meant. Argument orders are those of the extension API.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"

namespace FEATURES_MODULE {

using platform::com::Late;

// State bits of a feature row.
inline constexpr std::int16_t FlagModified = 0x0002;
inline constexpr std::int16_t FlagNew = 0x0004;
inline constexpr std::int16_t FlagDeleted = static_cast<std::int16_t>(0x8000);

// Class ids that decide a new row's layer; a compound object's row is added with class -1.
inline constexpr std::int32_t ClassAnnotation = 0x510000;
inline constexpr std::int32_t ClassDimension = 0x290000;
inline constexpr std::int32_t ClassNetworkDimensionBase = 0x410000;
inline constexpr std::int32_t ClassNetworkDimension = 0x900000;
inline constexpr std::int32_t ClassCompound = -1;

// Adds the row of a new feature or compound object; a clashing id may be renumbered (the id
// argument and the feature's ID then change).
void AddFeatureRecord(const Late& feature, const Late& parent, std::int32_t areaID, std::int32_t& featureID,
                      std::int32_t classID);
// Sets or clears the modified bit; a change marks the compound parents too and runs the
// update hook for the top object.
void UpdateFeatureRecord(const Late& feature, std::int32_t areaID, std::int32_t featureID, bool modified);
void SetFeatureFlags(const Late& feature, std::int32_t areaID, std::int32_t featureID, std::int16_t flags);
void SetFeatureLayer(const Late& feature, std::int32_t featureID, std::int32_t areaID, std::int32_t layerID);
// 0 without a row.
std::int16_t GetFeatureFlags(const Late& feature, std::int32_t areaID, std::int32_t featureID);
// The Deletions layer for a deleted feature, the row's layer otherwise, the current layer
// without a row.
std::int32_t GetFeatureLayer(const Late& feature, std::int32_t featureID, std::int32_t areaID);
void GetFeatureLayerAndFlags(const Late& feature, std::int32_t featureID, std::int32_t areaID, std::int16_t& flags,
                             std::int32_t& layerID);
std::string GetFeatureLayerName(const Late& feature, std::int32_t featureID, std::int32_t areaID);
// The layer a deleted feature had; the current layer for any other.
std::int32_t GetFeatureOldLayer(const Late& feature, std::int32_t featureID, std::int32_t areaID);
bool FeatureIsDeleted(const Late& feature, std::int32_t areaID, std::int32_t featureID);
bool IsConstructionFeature(const Late& feature);
// Removes what the document database holds of a feature the engine frees for good.
void DestroyFeatureRecords(const Late& feature, std::int32_t areaID, std::int32_t featureID);
// The feature table of a new area, then opened.
void CreateAreaTable(std::int32_t areaID);
// Keeps a text feature's MapText row current.
void UpdateTextRecord(const Late& feature);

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
