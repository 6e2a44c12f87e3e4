/*
 * Copies layer rows and configured colours into the map document's reference properties, each
 * found by a number that packs a kind and an ID. The Create methods register missing properties
 * and then hand over to the Update methods; the layer updates set only properties that already
 * exist. Much of the work depends on the current row of the shared Layers recordset, so a caller
 * has to place it first, and methods that seek or loop leave it elsewhere. The document's
 * read-only mode is mixed in whenever a layer's flags are read, so the flags have to be set again
 * when that mode changes.
 */
#include "vanilla/docdb/REFPROPS_MODULE.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace REFPROPS_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

namespace {

// Moves to the first row; False on an empty table. Any other failure passes on.
bool MoveToFirst(dao::Recordset& table) {
    try {
        table.move_first();
        return true;
    } catch (const dao::Error& e) {
        if (e.number() != dao::err::NoCurrentRecord) throw;
        return false;
    }
}

// The reference property registered under the number, or no object.
Late GetProperty(std::int32_t ref) {
    return ENGINECALL::Engine([&] {
        const Late document(TREVAST_MODULE::MapDocument);
        return ENGINECALL::ObjectOf(document.call("GetReferenceProperty", {Variant(ref)}));
    });
}

// The property of the number, registered first when the document has none.
Late EnsureProperty(std::int32_t ref) {
    // Looking first keeps a property that is already registered, so calling this again for the
    // same number does no harm to its settings.
    Late property = GetProperty(ref);
    if (property) return property;
    return ENGINECALL::Engine([&] {
        const Late document(TREVAST_MODULE::MapDocument);
        return ENGINECALL::ObjectOf(document.call("RegisterReferenceProperty", {Variant(ref)}));
    });
}

void PutColor(const Late& property, std::int32_t colour) {
    ENGINECALL::Engine([&] { property.put("Color", Variant(colour)); });
}

std::int32_t ConfigColour(const char* key) { return vb::CLng(CONFIG_MODULE::GetConfigProperty(key)); }

// The engine takes the four flags together and by position, so changing one means passing the
// other three as well.
void SetFlags(const Late& property, bool selectable, bool hitable, bool locked, bool snapRequired) {
    ENGINECALL::Engine([&] {
        property.call("SetFlags", {Variant(selectable), Variant(hitable), Variant(locked), Variant(snapRequired)});
    });
}

// The flags of a layer's row with the read-only mode masked in.
struct RowFlags {
    bool selectable, hitable, locked, snapRequired;
};

// Read-only mode forces selectable off and locked on, and leaves the other two to the row. A row
// with Selectable -1 and Locked 0 gives True and False normally, but False and True in a read-only
// document.
RowFlags ReadFlags(dao::Recordset& layers) {
    const bool readOnly = TREVAST_MODULE::DocumentReadOnly;
    RowFlags flags{};
    flags.selectable = vb::CInt(layers["Selectable"].value()) != 0 && !readOnly;
    flags.hitable = vb::CInt(layers["Hitable"].value()) != 0;
    flags.locked = vb::CInt(layers["Locked"].value()) != 0 || readOnly;
    flags.snapRequired = vb::CInt(layers["SnapRequired"].value()) != 0;
    return flags;
}

std::int32_t RowLayerID(dao::Recordset& layers) { return vb::CLng(layers["LayerID"].value()); }

// For layer 7 these are the numbers 65543 and 131079, one kind apart.
void EnsureLayerProperties(std::int32_t layerID) {
    EnsureProperty(MakeRef(RefLayer, layerID));
    EnsureProperty(MakeRef(RefLockedLayer, layerID));
}

}  // namespace

// The kind fills the upper 16 bits and the ID the lower. Kind 1 with ID 5 gives 65541; kind 3 with
// ID -1 gives 196608 + 65535 = 262143. Numbers stay distinct only while IDs fit 16 bits: -1 and
// 65535 give the same one, and kind 1 with ID 65536 equals kind 2 with ID 0.
std::int32_t MakeRef(std::int16_t kind, std::int32_t id) {
    std::int64_t low = id;
    if (low < 0) low += 65536;
    // Worked out in 64 bits so that the range test sees the true sum and not one that has already
    // wrapped.
    const std::int64_t ref = std::int64_t{kind} * 65536 + low;
    if (ref < std::numeric_limits<std::int32_t>::min() || ref > std::numeric_limits<std::int32_t>::max()) vb::raise(vb::err::Overflow);
    return static_cast<std::int32_t>(ref);
}

void CreateLayerReferenceProperty() {
    EnsureLayerProperties(RowLayerID(DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable)));
    UpdateLayerRefProp();
}

// Unlike the method above, this one seeks the layer's row and so moves the Layers recordset. A
// layer without a row still gets its two properties registered, but their values are not set.
void CreateLayerReferencePropertyFor(std::int32_t& layerID) {
    EnsureLayerProperties(layerID);
    UpdateLayerReferenceProperty(layerID);
}

void CreateLayerReferenceProperties() {
    UpdateDeletionsReferenceProperty();
    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
    if (MoveToFirst(areas)) {
        for (; !areas.eof(); areas.move_next()) {
            const Variant loaded = areas["loaded"].value();
            // A Null in the loaded field counts as not loaded; the test comes first because CBool
            // raises an error on Null.
            if (loaded.vt != com::VT_NULL && vb::CBool(loaded)) UpdateAreaReferenceProperty(vb::CLng(areas["AreaID"].value()));
        }
    }
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    if (MoveToFirst(layers)) {
        // The call works on the current row and does not move it, so this loop alone advances the
        // recordset.
        for (; !layers.eof(); layers.move_next()) CreateLayerReferenceProperty();
    }
    // Both recordsets stand past their last row after the loops and are put back on a row; for an
    // empty table the False result is simply ignored.
    MoveToFirst(areas);
    MoveToFirst(layers);
}

// All the row's values are read and converted before the first one is put, so a value that cannot
// be converted raises its error while the property is still unchanged.
void UpdateLayerRefProp() {
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    const std::int32_t layerID = RowLayerID(layers);
    const std::int32_t colour = vb::CLng(layers["Color"].value());
    const std::int16_t outlineStyle = vb::CInt(layers["OutlineStyle"].value());
    const std::int16_t fillStyle = vb::CInt(layers["FillStyle"].value());
    const std::int16_t thickness = vb::CInt(layers["LineThickness"].value());
    const std::int16_t visible = vb::CInt(layers["Visible"].value());
    const RowFlags flags = ReadFlags(layers);
    const double minScale = vb::CDbl(layers["MinVisScale"].value());
    const double maxScale = vb::CDbl(layers["MaxVisScale"].value());

    const std::int32_t ref = MakeRef(RefLayer, layerID);
    if (const Late property = GetProperty(ref)) {
        const Variant style = layers["Style"].value();
        // A Null or zero Style means the layer is drawn from its own colour, line and fill fields.
        // Only then are the two fill colours read, so a styled layer may leave them Null.
        const bool styled = style.vt != com::VT_NULL && vb::CLng(style) != 0;
        std::int32_t backColour = 0, foreColour = 0;
        if (!styled) {
            backColour = vb::CLng(layers["FillBackColor"].value());
            foreColour = vb::CLng(layers["FillForeColor"].value());
        }
        const Variant priority = layers["Priority"].value();
        const std::int16_t priorityValue = priority.vt == com::VT_NULL ? std::int16_t{0} : vb::CInt(priority);
        ENGINECALL::Engine([&] {
            if (styled) {
                property.put("RenderingAttrType", Variant(std::int32_t{1}));
                property.put("Style", Variant(vb::CLng(style)));
            } else {
                property.put("RenderingAttrType", Variant(std::int32_t{0}));
                property.put("Color", Variant(colour));
                property.put("LineThickness", Variant(thickness));
                property.put("LineStyleOnly", Variant(std::int32_t{outlineStyle}));
                property.put("FillStyle", Variant(std::int32_t{fillStyle}));
                property.put("FillBackColor", Variant(backColour));
                property.put("FillForeColor", Variant(foreColour));
            }
            property.put("Visible", Variant(visible != 0));
        });
        SetFlags(property, flags.selectable, flags.hitable, flags.locked, flags.snapRequired);
        ENGINECALL::Engine([&] {
            const Variant noBitmap(std::int16_t{0});
            property.call("SetBitmaps", {noBitmap, noBitmap, noBitmap});
            property.call("SetScales", {Variant(minScale), Variant(maxScale)});
            property.put("Priority", Variant(priorityValue));
        });
    }

    // The locked copy takes the layer's values as its own, then its fixed flags.
    if (const Late copy = GetProperty(MakeRef(RefLockedLayer, layerID))) {
        // Reference has to be set before Dereference, which uses it to find the source. For layer
        // 7, copy 131079 is pointed at 65543. The flags come last because they differ from the
        // layer's: never selectable, always locked.
        ENGINECALL::Engine([&] {
            copy.put("Reference", Variant(ref));
            copy.call("Dereference");
        });
        SetFlags(copy, false, flags.hitable, true, flags.snapRequired);
    }
}

void UpdateLayerReferenceProperty(std::int32_t& layerID) {
    dao::Engine::instance().free_locks();
    dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
    layers.set_index("LayerIDIDX");
    layers.seek("=", Variant(layerID));
    // After a failed seek there is no valid current row, so going on would read the wrong layer or
    // raise an error.
    if (layers.no_match()) return;
    UpdateLayerRefProp();
}

// The IDs are Visual Basic's True and False, -1 and 0, giving the numbers 262143 and 196608. Both
// colours are read first, so a failing setting changes neither property.
void UpdateDeletionsReferenceProperty() {
    const std::int32_t deleted = ConfigColour("ColourDeleted");
    const std::int32_t notDeleted = ConfigColour("ColourNotDeleted");
    PutColor(EnsureProperty(MakeRef(RefDeletion, -1)), deleted);
    PutColor(EnsureProperty(MakeRef(RefDeletion, 0)), notDeleted);
}

// Sets this one area only. When the current area changes, the area left and the area entered each
// need a call, or the old one keeps the modified colour.
void UpdateAreaReferenceProperty(std::int32_t areaID) {
    const std::int32_t modified = ConfigColour("ColourModified");
    const std::int32_t notChanged = ConfigColour("ColourNotChanged");
    const Late property = EnsureProperty(MakeRef(RefAreaChange, areaID));
    PutColor(property, areaID == AREAS_MODULE::GetCurrentArea() ? modified : notChanged);
}

// The locked copies are left out because their selectable and locked flags are fixed whatever the
// mode. Layers without a property are skipped, and the recordset ends past its last row.
void UpdatePropertiesForReadOnly() {
    try {
        dao::Recordset& layers = DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable);
        if (!MoveToFirst(layers)) return;
        for (; !layers.eof(); layers.move_next()) {
            if (const Late property = GetProperty(MakeRef(RefLayer, RowLayerID(layers)))) {
                const RowFlags flags = ReadFlags(layers);
                SetFlags(property, flags.selectable, flags.hitable, flags.locked, flags.snapRequired);
            }
        }
    } catch (const vb::VbError& e) {
        // The error is shown and not passed on, so the caller carries on, with the layers after
        // the failing one keeping their former flags.
        TREVAST_MODULE::MsgBoxSub("Error in UpdatePropertiesForReadOnly: " + e.description(), 48);
    }
}

}  // namespace REFPROPS_MODULE
