#include "vanilla/startup/frmAreas.h"

#include <string>
#include <utility>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/shapefile/ARCVIEW_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr const char* kAreaIndex = "AreaIDIDX";

// Whether the document holds the area and, under a capability filter, its source shares a bit with
// it. A source the document cannot name does not keep the area out.
bool Listable(const com::Late& document, std::int32_t id, std::int32_t capabilities) {
    if (!document) return false;
    return ENGINECALL::Engine([&] {
        if (capabilities != 0) {
            com::Late source;
            try {
                source = ENGINECALL::ObjectOf(document.call("DatasourceFor", {Variant(id)}));
            } catch (const vb::VbError&) {
                source = {};
            }
            if (source && (vb::CLng(source.get("Capabilities")) & capabilities) == 0) return false;
        }
        return bool(com::Late(document.get("Area", {Variant(id)})));
    });
}

}  // namespace

frmAreas::frmAreas(forms::Module& module) : Form("frmAreas", module) {}

frmAreas::frmAreas(forms::Module& module, std::string name) : Form(std::move(name), module) {}

forms::HostedControl& frmAreas::lstAreas() { return touch(), *c_.lstAreas; }
forms::CommandButton& frmAreas::cmdOK() { return touch(), *c_.cmdOK; }
forms::CommandButton& frmAreas::cmdCancel() { return touch(), *c_.cmdCancel; }
forms::LineShape& frmAreas::linSplit() { return touch(), *c_.linSplit; }

void frmAreas::createControls() {
    setCaption("Areas");
    Move(forms::kOmitted, forms::kOmitted, 7560, 3945);

    c_.linSplit = &add<forms::LineShape>("linSplit");
    c_.linSplit->setX1(kSplitX);
    c_.linSplit->setX2(kSplitX);
    c_.linSplit->setY1(0);
    c_.linSplit->setY2(3480);

    c_.lstAreas = &add<forms::HostedControl>("lstAreas", nullptr,
                                             [] { return TREVAST_MODULE::MakeFormControl("ObList.ObList"); });
    c_.lstAreas->setTypeName("ObList");
    c_.lstAreas->Move(4560, 120, 2880, 2775);
    if (c_.lstAreas->object()) c_.lstAreas->put("MultiSelect", Variant(std::int32_t{1}));
    c_.lstAreas->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        if (vb::StrComp(event, "Click", vb::CompareMethod::Text) == 0) lstAreas_Click();
    };

    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->Move(4680, 3030, 1215, 375);
    c_.cmdOK->setDefault(true);
    c_.cmdOK->setEnabled(false);
    c_.cmdCancel = &add<forms::CommandButton>("cmdCancel");
    c_.cmdCancel->setCaption("Cancel");
    c_.cmdCancel->Move(6120, 3030, 1215, 375);
    c_.cmdCancel->setCancel(true);

    c_.cmdOK->Click = [this] { cmdOK_Click(); };
    c_.cmdCancel->Click = [this] { cmdCancel_Click(); };
}

void frmAreas::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    ArrangeListOnly();
    setCaption(ARCVIEW_MODULE::AreaPickerCaption);
    FillAreaList();
    ARCVIEW_MODULE::AreaPickerCancelled = true;
    std::string further;
    TREVAST_MODULE::Position(*this, kPlacement, further);
}

void frmAreas::Form_Unload(std::int16_t&) {
    ARCVIEW_MODULE::AreaPickerSingleSelection = true;
    TREVAST_MODULE::SavePosition(*this, kPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmAreas::ArrangeListOnly() {
    const double split = c_.linSplit->X1();
    const double pixel = SCREEN_MODULE::TwipsPerPixelX();
    forms::ControlsCollection& controls = Form::Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i) {
        forms::Control& control = controls.Item(i);
        if (&control == c_.cmdOK || &control == c_.cmdCancel || control.typeName() == "Line") continue;
        control.setLeft(control.Left() - (split + pixel));
    }
    setWidth(Width() - split);
    const double inner = ScaleWidth();
    const double gap = c_.cmdCancel->Left() - (c_.cmdOK->Left() + c_.cmdOK->Width());
    c_.cmdOK->setLeft(inner / 2 - c_.cmdOK->Width() - gap / 2);
    c_.cmdCancel->setLeft(inner / 2 + gap);
}

void frmAreas::FillAreaList() {
    namespace m = TREVAST_MODULE;
    constexpr const char* tag = "AREAS::Form_Load";
    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
    const std::int32_t capabilities = vb::CLng(ARCVIEW_MODULE::AreaPickerCapabilities);
    const com::Late document(m::MapDocument);
    const bool listing = c_.lstAreas->object() != nullptr;
    m::ObBeginTrans(tag);
    try {
        areas.set_index(kAreaIndex);
        if (DBMGR_MODULE::TryMoveFirst(areas)) {
            for (; !areas.eof(); areas.move_next()) {
                areas.edit();
                areas["Selected"].set_value(Variant(false));
                areas.update();
                const std::int32_t id = vb::CLng(areas["AreaID"].value());
                if (!Listable(document, id, capabilities)) continue;
                const std::string name = VALUE_MODULE::ChangeNul(areas["Name"].value());
                if (name == "Default" || !listing) continue;
                c_.lstAreas->call("AddItem", {Variant::from_utf8(name)});
                c_.lstAreas->put("ItemData", Variant(id), {c_.lstAreas->get("NewIndex")});
            }
        }
    } catch (const vb::VbError&) {
        // Half a reset is no reset: the rows keep what they held.
        m::ObRollback(tag);
        throw;
    }
    m::ObCommitTrans(tag);
}

void frmAreas::lstAreas_Click() {
    bool any = false;
    const std::int32_t entries = vb::CLng(c_.lstAreas->get("ListCount"));
    for (std::int32_t i = 0; i < entries && !any; ++i) any = vb::CBool(c_.lstAreas->get("Selected", {Variant(i)}));
    c_.cmdOK->setEnabled(any);
}

void frmAreas::cmdOK_Click() {
    namespace m = TREVAST_MODULE;
    constexpr const char* tag = "AREAS::cmdOK_Click";
    if (!DBMGR_MODULE::AreasTable) {
        m::MsgBoxSub("AreasTable Nothing", 0);
        return;
    }
    dao::Recordset& areas = *DBMGR_MODULE::AreasTable;
    m::ObBeginTrans(tag);
    try {
        areas.set_index(kAreaIndex);
        const std::int32_t entries = vb::CLng(c_.lstAreas->get("ListCount"));
        for (std::int32_t i = 0; i < entries; ++i) {
            const Variant id = c_.lstAreas->get("ItemData", {Variant(i)});
            if (!areas.seek("=", id)) continue;
            areas.edit();
            areas["Selected"].set_value(Variant(vb::CBool(c_.lstAreas->get("Selected", {Variant(i)}))));
            areas.update();
        }
    } catch (const vb::VbError&) {
        // Part of a choice is no choice: the rows stay all unselected.
        m::ObRollback(tag);
        throw;
    }
    m::ObCommitTrans(tag);
    ARCVIEW_MODULE::AreaPickerCancelled = false;
    Unload();
    SCREEN_MODULE::OrbelDoEvents();
}

void frmAreas::cmdCancel_Click() { Unload(); }

namespace TREVAST_MODULE {

std::int32_t PickAreas(const std::string& caption, std::int32_t capabilities) {
    ARCVIEW_MODULE::AreaPickerCaption = caption;
    ARCVIEW_MODULE::AreaPickerSingleSelection = false;
    ARCVIEW_MODULE::AreaPickerCapabilities = Variant(capabilities);
    const char* step = "frmAreas";
    try {
        frmAreas& dialog = forms::ThisModule().instance<frmAreas>();
        TOPMOST_MODULE::ShowTopmostModal(dialog);
        step = "setfocus";
        if (forms::Form* view = ActiveViewForm)
            if (view->loaded() && view->Visible()) view->SetFocus();
    } catch (const vb::VbError&) {
        MsgBoxSub(step, 0);
        return DBMGR_MODULE::NoID;
    }
    if (ARCVIEW_MODULE::AreaPickerCancelled) return DBMGR_MODULE::NoID;
    return AREAS_MODULE::NextSelectedArea(DBMGR_MODULE::NoID);
}

}  // namespace TREVAST_MODULE
