#include "vanilla/docdb/ATTRREC_MODULE.h"

#include <cmath>

#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace ATTRREC_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;
using DBMGR_MODULE::Opened;
using VALUE_MODULE::IsNullOrEmpty;

namespace attrrec_detail {

// A Long column's value; Null (rows written elsewhere) as `otherwise`.
std::int32_t LongOf(const Variant& value, std::int32_t otherwise) {
    return IsNullOrEmpty(value) ? otherwise : vb::CLng(value);
}

// A value as the record writes it: nothing after the "=" for Null.
std::string TextOf(const Variant& value) { return IsNullOrEmpty(value) ? std::string() : vb::CStr(value); }

// Whether the recordset stands on a row.
bool OnRow(const dao::Recordset& rs) { return !rs.bof() && !rs.eof(); }

// Read without the configuration's not-found message: a set without the key, or an empty
// or Null value, counts as False.
bool ExportUseDeletionsLayer() {
    if (!CONFIG_MODULE::ConfigCollection) return false;
    const CONFIG_MODULE::KeyValue* entry = CONFIG_MODULE::ConfigCollection->Find("ExportUseDeletionsLayer");
    if (!entry) return false;
    const Variant value = entry->Value();
    if (IsNullOrEmpty(value)) return false;
    if (value.vt == com::VT_BSTR && vb::Trim(vb::CStr(value)).empty()) return false;
    return vb::CBool(value);
}

// Makes the row whose `column` holds `key` current: the current row when it has it, else a
// seek on the index `index`. Without one the recordset goes to its first row (when it has
// any) and False is answered.
bool FindRow(dao::Recordset& rs, const std::string& column, const std::string& index, const Variant& key,
             bool textKey) {
    if (OnRow(rs)) {
        const Variant held = rs[column].value();
        if (!IsNullOrEmpty(held) && !IsNullOrEmpty(key)) {
            const bool same = textKey ? vb::StrComp(vb::CStr(held), vb::CStr(key), vb::CompareMethod::Text) == 0
                                      : vb::CLng(held) == vb::CLng(key);
            if (same) return true;
        }
    }
    rs.set_index(index);
    if (rs.seek("=", key)) return true;
    if (rs.record_count() > 0) rs.move_first();
    return false;
}

// Before the first or past the last row: onto the first. False for an empty recordset.
bool OntoARow(dao::Recordset& rs) {
    if (rs.record_count() == 0) return false;
    if (!OnRow(rs)) rs.move_first();
    return true;
}

}  // namespace attrrec_detail

using namespace attrrec_detail;

std::string ExportAttrRecord(std::int32_t& featureID) {
    dao::Recordset& area = Opened(AREAS_MODULE::OpenAreaTableRs);
    if (!OntoARow(area)) return {};
    if (!FindRow(area, "FeatureID", "FeatureIDIDX", Variant(featureID), false)) return {};
    std::int32_t layer = LongOf(area["LayerID"].value(), 0);
    const std::int32_t flags = LongOf(area["StateFlags"].value(), 0);
    if ((flags & 0x8000) != 0 && ExportUseDeletionsLayer()) layer = LAYERS_MODULE::DeletionsLayerID;

    dao::Recordset& layers = Opened(DBMGR_MODULE::LayersTable);
    if (!OntoARow(layers)) return {};
    // A layer without a row exports the first layer.
    FindRow(layers, "LayerID", "LayerIDIDX", Variant(layer), false);
    return "Name=" + TextOf(layers["Name"].value()) + TREVAST_MODULE::Separator + "Code=" +
           TextOf(layers["Code"].value());
}

void ReadRecordFields(dao::Recordset& recordset, const com::Late& list) {
    if (recordset.record_count() == 0) return;
    recordset.move_first();
    while (!recordset.eof()) {
        std::string row;
        auto fields = recordset.fields();
        for (int i = 0; i < fields.count(); ++i) {
            const dao::Field field = fields.at(i);
            if (i) row += TREVAST_MODULE::Separator;
            row += field.name() + "=" + UNDO_MODULE::FieldValueText(field);
        }
        ENGINECALL::Engine([&] { list.call("Add", {Variant::from_utf8(row)}); });
        recordset.move_next();
    }
}

void SetFeatureLayerFromFields(const std::string& fields, std::int32_t featureID) {
    std::string list = fields;
    std::string name;
    Variant value;
    std::int16_t number = 0;
    const bool bare = fields.substr(0, fields.find(TREVAST_MODULE::Separator)).find('=') == std::string::npos;
    FEATURES_MODULE::ParseFieldToken(list, name, value, number, TREVAST_MODULE::Separator);
    const std::string upper = vb::UCase(name);
    Variant key;
    bool textKey = false;
    if (bare) {
        // A bare token is a layer code read from a file (an NTF feature code): one that is no
        // 16-bit number names no layer.
        const Variant code = Variant::from_utf8(name);
        if (!vb::IsNumeric(code) || std::abs(vb::CDbl(code)) > 32767) return;
        name = "Code";
        key = Variant(vb::CInt(code));
    } else if (upper == "NAME") {
        key = value;
        textKey = true;
    } else if (upper == "CODE" || upper == "LAYERID") {
        // Not a number, or beyond 16 bits: the conversion's error reaches the caller.
        key = Variant(vb::CInt(value));
    } else {
        return;
    }

    dao::Recordset& layers = Opened(DBMGR_MODULE::LayersTable);
    if (!FindRow(layers, name, name + "IDX", key, textKey)) return;
    const std::int32_t layerID = LongOf(layers["LayerID"].value(), 0);

    dao::Recordset& area = Opened(AREAS_MODULE::OpenAreaTableRs);
    if (!FindRow(area, "FeatureID", "FeatureIDIDX", Variant(featureID), false)) return;
    // The engine is importing: the row follows the file, outside the undo journal.
    area.edit();
    area["LayerID"].set_value(Variant(layerID));
    if (layerID == LAYERS_MODULE::DeletionsLayerID) {
        const std::int32_t flags = LongOf(area["StateFlags"].value(), 0);
        area["StateFlags"].set_value(Variant(static_cast<std::int16_t>(flags | 0x8000)));
    }
    area.update();
}

}  // namespace ATTRREC_MODULE
