// Layer attribute records: the engine asks for a feature's layer (by name and code) while it
// exports a file, and hands over the layer record it read for a feature while it imports one.
// The records are field lists: name "=" value tokens joined by the separator.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/late.h"
#include "platform/dao/dao.h"

namespace ATTRREC_MODULE {

// The feature's layer as "Name=...", the separator, "Code=..." from the area table that is
// open now (none is opened); "" when the table has no row for it.
std::string ExportAttrRecord(std::int32_t& featureID);
// Adds to the engine's strings list (Add, by member name) one entry per row of the
// recordset: every field as name "=" value in the row journal's encoding. The recordset is
// left after its last row.
void ReadRecordFields(platform::dao::Recordset& recordset, const platform::com::Late& list);
// Moves the feature's row in the open area table to the layer the list's first token names
// (NAME, CODE or LAYERID; a bare token without "=" is a code, one that is no 16-bit number
// moves nothing); the Deletions layer also marks the row deleted. Not journalled.
void SetFeatureLayerFromFields(const std::string& fields, std::int32_t featureID);

}  // namespace ATTRREC_MODULE
