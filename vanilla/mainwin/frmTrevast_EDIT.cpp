// The Edit menu: deleting, duplicating and deselecting features, the compound objects'
// deletion, the palettes and the soft keyboard, each wired to its item in the window it was
// chosen in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/SYMBAR_MODULE.h"
#include "vanilla/mainwin/frmFillStyles.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/SKB_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/SCHEMES_MODULE.h"
#include "vanilla/themes/frmEditLayerGroups.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using STDFMT_MODULE::StdFmtMsg;

constexpr std::int16_t kEditPlain = 0;
constexpr std::int16_t kEditExclamation = 48;
constexpr std::int16_t kEditYesNoQuestion = 36;
constexpr std::int16_t kEditYesNoExclamation = 52;
constexpr std::int16_t kEditYes = 6;
// Above this many features Duplicate asks first.
constexpr std::int32_t kEditQuietDuplicates = 99;
// The duplicate's offset in the view's pixels.
constexpr std::int32_t kEditDuplicateOffset = 4;

Late EditDocument() { return Late(m::MapDocument); }

std::int32_t EditSelectionSize() {
    return vb::CLng(ENGINECALL::Engine([] { return EditDocument().get("SelectionSize"); }));
}

// The first feature of the document's selection and its ids; false when there is none.
bool EditFirstSelected(Late& feature, std::int32_t& areaID, std::int32_t& featureID) {
    return ENGINECALL::Engine([&] {
        const Late selection = ENGINECALL::ObjectOf(EditDocument().get("Selection"));
        if (!selection) return false;
        selection.call("First");
        feature = ENGINECALL::ObjectOf(selection.call("Next"));
        if (!feature) return false;
        areaID = vb::CLng(feature.get("AreaID"));
        featureID = vb::CLng(feature.get("ID"));
        return true;
    });
}

// Whether the row's AreaID and FeatureID are those; a Null id matches nothing.
bool EditRowIs(dao::Recordset& table, std::int32_t areaID, std::int32_t featureID) {
    const Variant area = table["AreaID"].value(), feature = table["FeatureID"].value();
    if (area.vt == com::VT_NULL || feature.vt == com::VT_NULL) return false;
    return vb::CLng(area) == areaID && vb::CLng(feature) == featureID;
}

}  // namespace

void frmTrevast::createEditControls() {
    MenuEntry("mnuEditCut").Click = [this] { mnuEditCut_Click(); };
    MenuEntry("mnuEditDelDim").Click = [this] { mnuEditDelDim_Click(); };
    MenuEntry("mnuEditDelObj").Click = [this] { mnuEditDelObj_Click(); };
    MenuEntry("mnuEditDeselectall").Click = [this] { mnuEditDeselectall_Click(); };
    MenuEntry("mnuEditDuplicate").Click = [this] { mnuEditDuplicate_Click(); };
    MenuEntry("mnuEditFillStyles").Click = [this] { mnuEditFillStyles_Click(); };
    MenuEntry("mnuEditSymbolPalette").Click = [this] { mnuEditSymbolPalette_Click(); };
    MenuEntry("mnuEditSKB").Click = [this] { mnuEditSKB_Click(); };
    MenuEntry("mnuEditLayerGroups").Click = [this] { mnuEditLayerGroups_Click(); };
    MenuEntry("mnuEditSaveLayerInfoToStartup").Click = [this] { mnuEditSaveLayerInfoToStartup_Click(); };
}

void frmTrevast::mnuEditCut_Click() { m::DeleteSelection(); }

void frmTrevast::mnuEditDelDim_Click() { m::DeleteDimensionsInView(); }

void frmTrevast::mnuEditDelObj_Click() {
    if (!m::MapDocument) return;
    if (EditSelectionSize() == 0) {
        m::MsgBoxSub(StdFmtMsg("There are no compound objects currently selected which could be deleted."), kEditPlain);
        return;
    }
    // The first selected feature alone decides.
    Late feature;
    std::int32_t areaID = 0, featureID = 0;
    if (!EditFirstSelected(feature, areaID, featureID)) return;
    std::int32_t topAreaID = 0, topID = 0;
    COMPOUND_MODULE::GetTopLevelFeature(areaID, featureID, topAreaID, topID);
    if (COMPOUND_MODULE::FeatureClassID(topAreaID, topID) != COMPOUND_MODULE::CompoundClassID) {
        m::MsgBoxSub(StdFmtMsg("This command is used to delete compound objects, but your selection contains "
                               "features which are not part of a compound object."),
                     kEditExclamation);
        return;
    }
    RECODE_MODULE::FeatureDelete(topAreaID, topID);
    ENGINECALL::Engine([] { EditDocument().call("SelectionClear"); });
}

void frmTrevast::mnuEditDeselectall_Click() {
    const Late view = View();
    if (view) ENGINECALL::Engine([&] { view.call("DeselectAll"); });
}

void frmTrevast::mnuEditDuplicate_Click() {
    if (!m::MapDocument) return;
    const std::int32_t count = EditSelectionSize();
    if (count < 1) {
        m::MsgBoxSub(StdFmtMsg("The Duplicate function requires at least one feature to be selected."),
                     kEditExclamation);
        return;
    }
    if (count > kEditQuietDuplicates &&
        m::MsgBoxFn(StdFmtMsg("It may take a while to duplicate ^1 features, do you wish to continue?",
                              {Variant(count)}),
                    kEditYesNoQuestion) != kEditYes)
        return;

    std::unique_ptr<dao::Recordset> table;
    // The attribute row copied for the duplicate, by its bookmark: the first row with ids 0
    // may be one an earlier failed duplicate left behind.
    std::optional<dao::Bookmark> copied;
    try {
        if (count == 1) {
            Late feature;
            std::int32_t areaID = 0, featureID = 0;
            const std::string tableName =
                EditFirstSelected(feature, areaID, featureID) ? m::GetLayerAttribTable(feature, areaID, featureID) : "";
            if (!tableName.empty()) {
                table = DBMGR_MODULE::Opened(ATTRMGR_MODULE::AttribsDB).open_recordset(tableName);
                bool found = false;
                if (table->record_count() > 0) {
                    for (table->move_first(); !table->eof(); table->move_next())
                        if ((found = EditRowIs(*table, areaID, featureID))) break;
                }
                if (found &&
                    m::MsgBoxFn(StdFmtMsg("Do you wish to copy the attributes for this '^1' feature?",
                                          {Variant::from_utf8(tableName)}),
                                kEditYesNoQuestion) == kEditYes &&
                    m::DuplicateAttribRecord(*table, *table))
                    copied = table->last_modified();
            }
        }
        const Late view = View();
        ENGINECALL::Engine([&] {
            const double dx = vb::CDbl(view.call("ToMapW", {Variant(kEditDuplicateOffset)}));
            const double dy = vb::CDbl(view.call("ToMapH", {Variant(kEditDuplicateOffset)}));
            EditDocument().call("SelectionCopy", {Variant(dx), Variant(dy)});
        });
        if (copied) {
            // The copies are the selection now: the first is the new feature.
            Late duplicate;
            std::int32_t areaID = 0, featureID = 0;
            if (EditFirstSelected(duplicate, areaID, featureID)) {
                table->go_to(*copied);
                UNDO_MODULE::EditRecord(DBMGR_MODULE::Opened(ATTRMGR_MODULE::AttribsDB), *table);
                (*table)["AreaID"].set_value(Variant(areaID));
                (*table)["FeatureID"].set_value(Variant(featureID));
                table->update();
            }
        }
        if (table) table->close();
    } catch (const vb::VbError& e) {
        m::MsgBoxSub(StdFmtMsg("An error has occurred while duplicating the selected feature(s): ^1",
                               {Variant::from_utf8(e.description())}),
                     kEditExclamation);
        if (table && table->is_open()) vb::resumeNext([&] { table->close(); });
    }
}

void frmTrevast::mnuEditFillStyles_Click() {
    TOPMOST_MODULE::ShowTopmost(forms::ThisModule().instance<frmFillStyles>());
}

void frmTrevast::mnuEditSymbolPalette_Click() { SYMBAR_MODULE::ShowSymbolBar(); }

void frmTrevast::mnuEditLayerGroups_Click() {
    TOPMOST_MODULE::ShowTopmostModal(forms::ThisModule().instance<frmEditLayerGroups>());
}

void frmTrevast::mnuEditSaveLayerInfoToStartup_Click() {
    if (m::MsgBoxFn(StdFmtMsg("This will save the current document's Colour Schemes, Layer-Groups, and Layers to the "
                              "startup database. This will mean that new documents will have the same colour schemes, "
                              "layer groups and layers as this document. Do you wish to continue?"),
                    kEditYesNoExclamation) != kEditYes)
        return;
    SCHEMES_MODULE::SaveColourSchemesToStartupDB();
    LAYERS_MODULE::StoreLayerConfig();
}

void frmTrevast::mnuEditSKB_Click() {
    if (!m::PenWindows) return;
    // The keyboard program answers its code for no keyboard when none shows: that counts as
    // not running, or the keyboard could never be shown.
    const std::string type = SKB_MODULE::SKBGetType();
    const bool running = !type.empty() && type != SKB_MODULE::kSKBNone;
    SKB_MODULE::SKBSetVisible(!running);
    MenuEntry("mnuEditSKB").setChecked(!running);
    m::Broadcast("SKBSTATE");
}
