// The loaded areas and the writable region: the area objects' read-only flags brought in
// line with the Areas table, and an area's sheet grown to take a feature in.
#include <cstdint>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace com = platform::com;
namespace vb = platform::vb;

std::int32_t DatasourceCount() {
    const com::Late document(MapDocument);
    return ENGINECALL::Engine([&] {
        const com::Late sources = ENGINECALL::ObjectOf(document.get("Datasources"));
        return sources ? vb::CLng(sources.get("Count")) : 0;
    });
}

void CollectLoadedAreas() {
    if (!MapDocument || DatasourceCount() == 0) return;
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] { document.call("ClearUpdateRegion"); });
    for (const AREAS_MODULE::LoadedArea& row : AREAS_MODULE::LoadedAreas()) {
        // The Default area keeps its own flag and adds no sheet.
        if (row.id == 1) continue;
        const com::Late area =
            ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(document.get("Area", {com::Variant(row.id)})); });
        if (!area) {
            MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Database reports Area ^1 loaded, Core disagrees!", {com::Variant(row.id)}),
                      4144);
            continue;
        }
        ENGINECALL::Engine([&] {
            area.put("ReadOnly", com::Variant(row.readOnly));
            if (row.readOnly || DocumentReadOnly) return;
            document.call("AddToUpdateRegion", {area.get("SheetLeft"), area.get("SheetBottom"), area.get("SheetWidth"),
                                                area.get("SheetHeight")});
        });
    }
}

void ExpandSheetToFeature(std::int32_t& areaID, const com::Late& feature) {
    const com::Late document(MapDocument);
    const bool grown = ENGINECALL::Engine([&] {
        const com::Late rect = ENGINECALL::ObjectOf(feature.get("Bounds"));
        const com::Late area = ENGINECALL::ObjectOf(document.get("Area", {com::Variant(areaID)}));
        // An area the document does not hold has no sheet to grow.
        if (!rect || !area) return false;
        const com::Variant x = rect.get("X"), y = rect.get("Y"), w = rect.get("W"), h = rect.get("H");
        if (vb::CBool(area.call("SheetEncloses", {x, y, w, h}))) return false;
        area.call("ExpandSheetToEnclose", {x, y, w, h});
        return true;
    });
    if (grown) HOOKS_MODULE::SetWritableRegion();
}

}  // namespace TREVAST_MODULE
