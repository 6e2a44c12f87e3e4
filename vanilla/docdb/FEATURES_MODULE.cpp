#include "vanilla/docdb/FEATURES_MODULE.h"

#include <cstdint>

#include "lib/string/STRING_MODULE.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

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

namespace {

namespace dao = platform::dao;
namespace com = platform::com;
using DBMGR_MODULE::Opened;

constexpr std::int16_t kYesNoQuestion = 36;
constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kYes = 6;
constexpr std::int32_t kClashOffset = 450000;
constexpr const char* kFeatureIndex = "FeatureIDIDX";

// The area's table as the open area table, on FeatureIDIDX.
dao::Recordset& FeatTableOf(std::int32_t areaID) {
    std::int32_t area = areaID;
    AREAS_MODULE::OpenAreaTable(area);
    dao::Recordset& table = Opened(AREAS_MODULE::OpenAreaTableRs);
    table.set_index(kFeatureIndex);
    return table;
}

bool FeatSeek(dao::Recordset& table, std::int32_t featureID) { return table.seek("=", Variant(featureID)); }

// Rows written elsewhere may hold Null: it reads as 0.
std::int32_t FeatLong(dao::Recordset& table, const char* field) {
    const Variant v = table[field].value();
    return VALUE_MODULE::IsNullOrEmpty(v) ? 0 : vb::CLng(v);
}
std::int16_t FeatFlags(dao::Recordset& table) {
    const Variant v = table["StateFlags"].value();
    return VALUE_MODULE::IsNullOrEmpty(v) ? std::int16_t{0} : vb::CInt(v);
}

// The layer reported for a row: Deletions for a deleted one.
std::int32_t FeatReportedLayer(dao::Recordset& table) {
    if (FeatFlags(table) & FlagDeleted) return LAYERS_MODULE::DeletionsLayerID;
    return FeatLong(table, "LayerID");
}

void FeatStartRow(dao::Recordset& table, std::int32_t featureID, std::int32_t layerID) {
    table.add_new();
    table["FeatureID"].set_value(Variant(featureID));
    table["LayerID"].set_value(Variant(layerID));
    table["StateFlags"].set_value(Variant(std::int16_t{0}));
}

void FeatSetID(const Late& feature, std::int32_t featureID) {
    if (!feature) return;
    ENGINECALL::Engine([&] { feature.put("ID", Variant(featureID)); });
}

// The highest id of the table plus one.
std::int32_t FeatNextFreeID(dao::Recordset& table) {
    table.move_last();
    const std::int64_t next = std::int64_t{FeatLong(table, "FeatureID")} + 1;
    if (next > INT32_MAX) vb::raise(vb::err::Overflow);
    return static_cast<std::int32_t>(next);
}

bool FeatIsDuplicate(const vb::VbError& e) { return e.number() == dao::err::DuplicateKey; }

// Stores the pending row; an error leaves after the pending row is dropped.
void FeatStore(dao::Database& db, dao::Recordset& table) {
    try {
        UNDO_MODULE::AddNewRecordUpdate(db, table);
    } catch (const vb::VbError&) {
        DBMGR_MODULE::DropPendingRow(table);
        throw;
    }
}

// Renumbers the clashing feature with the highest id plus one and stores its row.
void FeatStoreAsNext(dao::Database& db, dao::Recordset& table, const Late& feature, std::int32_t& featureID,
                     std::int32_t layerID) {
    featureID = FeatNextFreeID(table);
    FeatSetID(feature, featureID);
    FeatStartRow(table, featureID, layerID);
    FeatStore(db, table);
}

// The store of a new row met a duplicate id (the row is still pending): the row is stored
// under another id, or the row holding the id is taken over.
void FeatHandleClash(dao::Database& db, dao::Recordset& table, const Late& feature, std::int32_t areaID,
                     std::int32_t& featureID, std::int32_t layerID, const vb::VbError& clash) {
    namespace m = TREVAST_MODULE;
    DBMGR_MODULE::DropPendingRow(table);
    if (DBMGR_MODULE::MoveIDClashesSetting != 0) {
        const std::int64_t moved = std::int64_t{featureID} + kClashOffset;
        if (moved <= INT32_MAX) {
            featureID = static_cast<std::int32_t>(moved);
            FeatSetID(feature, featureID);
            FeatStartRow(table, featureID, layerID);
            try {
                UNDO_MODULE::AddNewRecordUpdate(db, table);
                return;
            } catch (const vb::VbError& e) {
                DBMGR_MODULE::DropPendingRow(table);
                if (!FeatIsDuplicate(e)) throw;
            }
        }
        FeatStoreAsNext(db, table, feature, featureID, layerID);
        return;
    }
    if (m::ImportRunning && m::ImportNextFeatureID == 0) {
        const std::string question = STDFMT_MODULE::StdFmtMsg(
            "File IDs appear to contain a duplicate^nof ID ^1 - ignore them for the rest of this file?",
            {Variant(featureID)});
        if (m::MsgBoxFn(question, kYesNoQuestion) == kYes) {
            // The rest of the file is numbered on from here.
            m::ImportNextFeatureID = FeatNextFreeID(table);
            featureID = m::ImportNextFeatureID++;
            FeatSetID(feature, featureID);
            FeatStartRow(table, featureID, layerID);
            FeatStore(db, table);
            return;
        }
    }
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Error updating AreaTable ^1 fid ^2^nRepairing...",
                                          {Variant(areaID), Variant(featureID)}),
                 kExclamation);
    // The duplicate lies in another unique index: nothing to take over, and the row must not
    // vanish unnoticed.
    if (!FeatSeek(table, featureID)) throw clash;
    UNDO_MODULE::EditRecord(db, table);
    table["LayerID"].set_value(Variant(layerID));
    table["StateFlags"].set_value(Variant(std::int16_t{0}));
    try {
        table.update();
    } catch (const vb::VbError&) {
        DBMGR_MODULE::DropPendingRow(table);
        throw;
    }
}

bool FeatIsDimension(std::int32_t classID) {
    return classID == ClassDimension || classID == ClassNetworkDimensionBase || classID == ClassNetworkDimension;
}

}  // namespace

void AddFeatureRecord(const Late& feature, const Late& parent, std::int32_t areaID, std::int32_t& featureID,
                      std::int32_t classID) {
    namespace l = LAYERS_MODULE;
    std::int32_t layer = 0;
    if (parent) {
        std::int32_t parentArea = 0, parentID = 0;
        ENGINECALL::IdsOf(parent, parentArea, parentID);
        dao::Recordset& parents = FeatTableOf(parentArea);
        layer = FeatSeek(parents, parentID) ? FeatLong(parents, "LayerID") : l::GetCurrentLayer();
    } else {
        layer = l::GetCurrentLayer();
        if (classID == ClassAnnotation)
            layer = l::AnnotationsLayerID;
        else if (FeatIsDimension(classID) && layer != l::BackSightsLayerID)
            layer = l::ConstructionsLayerID;
    }
    dao::Recordset& table = FeatTableOf(areaID);
    dao::Database& db = AREAS_MODULE::AreaTableDatabase(areaID);

    // Kept as it always was: also while a document is restored.
    if (feature && DBMGR_MODULE::CentreLineLayerID != 0 && layer == DBMGR_MODULE::CentreLineLayerID) {
        ENGINECALL::Engine([&] {
            const std::int32_t size = vb::CLng(feature.get("CharSize")) + 3;
            feature.put("CharSize", Variant(static_cast<std::int16_t>(size)));
        });
    }

    if (TREVAST_MODULE::DocumentRestoring) {
        if (FeatSeek(table, featureID)) return;
        FeatStartRow(table, featureID, layer);
        FeatStore(db, table);
    } else {
        FeatStartRow(table, featureID, layer);
        try {
            UNDO_MODULE::AddNewRecordUpdate(db, table);
        } catch (const vb::VbError& e) {
            // Only a clash of ids is handled here; any other failure is the caller's.
            if (!FeatIsDuplicate(e)) {
                DBMGR_MODULE::DropPendingRow(table);
                throw;
            }
            FeatHandleClash(db, table, feature, areaID, featureID, layer, e);
        }
    }
    vb::resumeNext([&] { table.go_to(table.last_modified()); });
}

void UpdateFeatureRecord(const Late& feature, std::int32_t areaID, std::int32_t featureID, bool modified) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    dao::Recordset& table = FeatTableOf(areaID);
    if (!FeatSeek(table, featureID)) return;
    std::int16_t flags = FeatFlags(table);
    flags = modified ? static_cast<std::int16_t>(flags | FlagModified) : static_cast<std::int16_t>(flags & ~FlagModified);
    std::int32_t layer = FeatLong(table, "LayerID");
    UNDO_MODULE::EditRecord(AREAS_MODULE::AreaTableDatabase(areaID), table);
    table["StateFlags"].set_value(Variant(flags));
    try {
        table.update();
    } catch (const vb::VbError&) {
        DBMGR_MODULE::DropPendingRow(table);
        throw;
    }
    if (!modified) return;
    // The whole chain of parents is marked; only the top object runs the hook.
    std::int32_t parentArea = 0, parentID = 0;
    if (COMPOUND_MODULE::FeatureParent(areaID, featureID, parentArea, parentID)) {
        UpdateFeatureRecord(Late(), parentArea, parentID, true);
        return;
    }
    HOOKS_MODULE::HookUpdateTrigger(areaID, featureID, layer);
}

namespace {

template <class Write>
void FeatEditRow(const Late& feature, std::int32_t areaID, std::int32_t featureID, Write write) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    dao::Recordset& table = FeatTableOf(areaID);
    if (!FeatSeek(table, featureID)) return;
    UNDO_MODULE::EditRecord(AREAS_MODULE::AreaTableDatabase(areaID), table);
    write(table);
    try {
        table.update();
    } catch (const vb::VbError&) {
        DBMGR_MODULE::DropPendingRow(table);
        throw;
    }
}

}  // namespace

void SetFeatureFlags(const Late& feature, std::int32_t areaID, std::int32_t featureID, std::int16_t flags) {
    FeatEditRow(feature, areaID, featureID, [&](dao::Recordset& t) { t["StateFlags"].set_value(Variant(flags)); });
}

void SetFeatureLayer(const Late& feature, std::int32_t featureID, std::int32_t areaID, std::int32_t layerID) {
    FeatEditRow(feature, areaID, featureID, [&](dao::Recordset& t) { t["LayerID"].set_value(Variant(layerID)); });
}

std::int16_t GetFeatureFlags(const Late& feature, std::int32_t areaID, std::int32_t featureID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    dao::Recordset& table = FeatTableOf(areaID);
    return FeatSeek(table, featureID) ? FeatFlags(table) : std::int16_t{0};
}

std::int32_t GetFeatureLayer(const Late& feature, std::int32_t featureID, std::int32_t areaID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    dao::Recordset& table = FeatTableOf(areaID);
    return FeatSeek(table, featureID) ? FeatReportedLayer(table) : LAYERS_MODULE::GetCurrentLayer();
}

void GetFeatureLayerAndFlags(const Late& feature, std::int32_t featureID, std::int32_t areaID, std::int16_t& flags,
                             std::int32_t& layerID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    dao::Recordset& table = FeatTableOf(areaID);
    if (FeatSeek(table, featureID)) {
        flags = FeatFlags(table);
        layerID = FeatReportedLayer(table);
    } else {
        flags = 0;
        layerID = LAYERS_MODULE::GetCurrentLayer();
    }
}

std::string GetFeatureLayerName(const Late& feature, std::int32_t featureID, std::int32_t areaID) {
    return LAYERS_MODULE::GetLayerName(GetFeatureLayer(feature, featureID, areaID));
}

std::int32_t GetFeatureOldLayer(const Late& feature, std::int32_t featureID, std::int32_t areaID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    std::int32_t layer = LAYERS_MODULE::GetCurrentLayer();
    if (FeatureIsDeleted(Late(), areaID, featureID)) {
        dao::Recordset& table = FeatTableOf(areaID);
        if (FeatSeek(table, featureID)) layer = FeatLong(table, "LayerID");
    }
    return layer;
}

bool FeatureIsDeleted(const Late& feature, std::int32_t areaID, std::int32_t featureID) {
    return (GetFeatureFlags(feature, areaID, featureID) & FlagDeleted) != 0;
}

bool IsConstructionFeature(const Late& feature) {
    // No feature, nothing constructed.
    if (!feature) return false;
    return GetFeatureLayer(feature, 0, 0) == LAYERS_MODULE::ConstructionsLayerID;
}

void DestroyFeatureRecords(const Late& feature, std::int32_t areaID, std::int32_t featureID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    COMPOUND_MODULE::RemoveFromObjectTree(areaID, featureID);
    TREVAST_MODULE::NotifyFeatureDeleted(Late(), areaID, featureID);
    DBMGR_MODULE::DeleteFeatureReferences(areaID, featureID);
    DBMGR_MODULE::DeleteFeatureRow(areaID, featureID);
}

void CreateAreaTable(std::int32_t areaID) {
    const std::string& sep = TREVAST_MODULE::Separator;
    const std::string fields = "FeatureID=2" + sep + "LayerID=2" + sep + "StateFlags=1" + sep;
    DBMGR_MODULE::CreateTableFromList(AREAS_MODULE::AreaTableName(areaID), fields, "FeatureID");
    AREAS_MODULE::OpenAreaTable(areaID);
}

void UpdateTextRecord(const Late& feature) {
    std::int32_t areaID = 0, featureID = 0;
    std::string text;
    double x = 0, y = 0;
    ENGINECALL::Engine([&] {
        areaID = vb::CLng(feature.get("AreaID"));
        featureID = vb::CLng(feature.get("ID"));
        text = vb::CStr(feature.get("Text"));
    });
    if (vb::IsNumeric(Variant::from_utf8(text)) && !TREVAST_MODULE::AddPureNumerics) return;
    ENGINECALL::Engine([&] {
        x = vb::CDbl(feature.get("PointX", {Variant(std::int32_t{0})}));
        y = vb::CDbl(feature.get("PointY", {Variant(std::int32_t{0})}));
    });
    dao::Recordset& mapText = Opened(DBMGR_MODULE::MapTextTable);
    mapText.set_index("FeatureUIDIDX");
    if (!mapText.seek("=", Variant(areaID), Variant(featureID))) return;
    const Variant stored = mapText["Text"].value();
    const bool sameText = stored.vt != com::VT_NULL && vb::CStr(stored) == text;
    const Variant storedX = mapText["X"].value(), storedY = mapText["Y"].value();
    const bool samePlace = storedX.vt != com::VT_NULL && storedY.vt != com::VT_NULL && vb::CDbl(storedX) == x &&
                           vb::CDbl(storedY) == y;
    if (sameText && samePlace) return;
    UNDO_MODULE::EditRecord(Opened(DBMGR_MODULE::TrevastDB), mapText);
    mapText["Text"].set_value(Variant::from_utf8(vb::Left(text, 100)));
    mapText["X"].set_value(Variant(x));
    mapText["Y"].set_value(Variant(y));
    try {
        mapText.update();
    } catch (const vb::VbError&) {
        DBMGR_MODULE::DropPendingRow(mapText);
        throw;
    }
}

}  // namespace FEATURES_MODULE
