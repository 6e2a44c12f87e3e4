#include "vanilla/startup/frmZoomToAreas.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

namespace {

// The exclamation icon, modal to the whole system.
constexpr std::int16_t kSystemModalExclamation = 48 + 4096;
constexpr std::int32_t kDefaultArea = 1;

}  // namespace

frmZoomToAreas::frmZoomToAreas(forms::Module& module) : Form("frmZoomToAreas", module) {}

forms::HostedControl& frmZoomToAreas::lstAreaNames() { return touch(), *c_.lstAreaNames; }
forms::CheckBox& frmZoomToAreas::chkDefault() { return touch(), *c_.chkDefault; }
forms::CommandButton& frmZoomToAreas::cmdSelectAll() { return touch(), *c_.cmdSelectAll; }
forms::CommandButton& frmZoomToAreas::cmdSelectNone() { return touch(), *c_.cmdSelectNone; }
forms::CommandButton& frmZoomToAreas::cmdZoom() { return touch(), *c_.cmdZoom; }

void frmZoomToAreas::createControls() {
    setCaption("Zoom To Areas");
    Move(forms::kOmitted, forms::kOmitted, 4380, 3900);

    c_.lstAreaNames = &add<forms::HostedControl>("lstAreaNames", nullptr,
                                                 [] { return TREVAST_MODULE::MakeFormControl("ObList.ObList"); });
    c_.lstAreaNames->setTypeName("ObList");
    c_.lstAreaNames->Move(120, 120, 2655, 3255);
    if (c_.lstAreaNames->object()) c_.lstAreaNames->put("MultiSelect", Variant(std::int32_t{1}));

    c_.chkDefault = &add<forms::CheckBox>("chkDefault");
    c_.chkDefault->setCaption("Include default area in list");
    c_.chkDefault->Move(120, 3480, 4095, 255);

    c_.cmdSelectAll = &add<forms::CommandButton>("cmdSelectAll");
    c_.cmdSelectAll->setCaption("Select &All");
    c_.cmdSelectAll->Move(2895, 120, 1335, 375);
    c_.cmdSelectNone = &add<forms::CommandButton>("cmdSelectNone");
    c_.cmdSelectNone->setCaption("Select &None");
    c_.cmdSelectNone->Move(2895, 600, 1335, 375);
    c_.cmdZoom = &add<forms::CommandButton>("cmdZoom");
    c_.cmdZoom->setCaption("&Zoom");
    c_.cmdZoom->Move(2895, 3000, 1335, 375);
    c_.cmdZoom->setDefault(true);

    c_.chkDefault->Click = [this] { chkDefault_Click(); };
    c_.cmdSelectAll->Click = [this] { cmdSelectAll_Click(); };
    c_.cmdSelectNone->Click = [this] { cmdSelectNone_Click(); };
    c_.cmdZoom->Click = [this] { cmdZoom_Click(); };
}

std::int32_t frmZoomToAreas::Count() {
    return c_.lstAreaNames->object() ? vb::CLng(c_.lstAreaNames->get("ListCount")) : 0;
}

void frmZoomToAreas::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    Move((forms::Screen().Width() - Width()) / 2, (forms::Screen().Height() - Height()) / 2);
    // Every row of the Areas table in stored order (a table without an index walks so).
    if (c_.lstAreaNames->object() && DBMGR_MODULE::TrevastDB) {
        const std::unique_ptr<dao::Recordset> areas =
            DBMGR_MODULE::TrevastDB->open_recordset("Areas", dao::Database::Kind::Table, dao::Database::ReadOnlyOption);
        for (; !areas->eof(); areas->move_next()) {
            c_.lstAreaNames->call("AddItem", {Variant::from_utf8(VALUE_MODULE::ChangeNul((*areas)["Name"].value()))});
            c_.lstAreaNames->put("ItemData", Variant(vb::CLng((*areas)["AreaID"].value())),
                                 {c_.lstAreaNames->get("NewIndex")});
        }
    }
    std::string further;
    TREVAST_MODULE::Position(*this, kPlacement, further);
}

void frmZoomToAreas::Form_Unload(std::int16_t&) {
    TOPMOST_MODULE::HideTopmost(*this);
    TREVAST_MODULE::SavePosition(*this, kPlacement, "");
}

void frmZoomToAreas::chkDefault_Click() {
    if (!c_.lstAreaNames->object()) return;
    if (c_.chkDefault->Value() != 0) {
        c_.lstAreaNames->call("AddItem", {Variant::from_utf8("Default"), Variant(std::int32_t{0})});
        c_.lstAreaNames->put("ItemData", Variant(kDefaultArea), {c_.lstAreaNames->get("NewIndex")});
    } else if (Count() > 0) {
        c_.lstAreaNames->call("RemoveItem", {Variant(std::int32_t{0})});
    }
}

void frmZoomToAreas::cmdSelectAll_Click() {
    const std::int32_t entries = Count();
    for (std::int32_t i = 0; i < entries; ++i)
        if (!vb::CBool(c_.lstAreaNames->get("Selected", {Variant(i)})))
            c_.lstAreaNames->put("Selected", Variant(true), {Variant(i)});
}

void frmZoomToAreas::cmdSelectNone_Click() {
    const std::int32_t entries = Count();
    for (std::int32_t i = 0; i < entries; ++i)
        if (vb::CBool(c_.lstAreaNames->get("Selected", {Variant(i)})))
            c_.lstAreaNames->put("Selected", Variant(false), {Variant(i)});
}

void frmZoomToAreas::cmdZoom_Click() {
    namespace m = TREVAST_MODULE;
    chosen_.clear();
    const std::int32_t entries = Count();
    for (std::int32_t i = 0; i < entries; ++i)
        if (vb::CBool(c_.lstAreaNames->get("Selected", {Variant(i)})))
            chosen_.push_back(vb::CLng(c_.lstAreaNames->get("ItemData", {Variant(i)})));
    if (chosen_.empty()) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You have to select at least one area."), kSystemModalExclamation);
        return;
    }
    const com::Late document(m::MapDocument);
    ENGINECALL::Engine([&] {
        const double docLeft = vb::CDbl(document.get("Left")), docBottom = vb::CDbl(document.get("Bottom"));
        // Turned inside out: each area widens it from there.
        double left = docLeft + vb::CDbl(document.get("Width")), right = docLeft;
        double bottom = docBottom + vb::CDbl(document.get("Height")), top = docBottom;
        for (const std::int32_t id : chosen_) {
            const com::Late area = ENGINECALL::ObjectOf(document.get("Area", {Variant(id)}));
            // A listed area the document does not hold adds nothing.
            if (!area) continue;
            const double sheetLeft = vb::CDbl(area.get("SheetLeft")), sheetWidth = vb::CDbl(area.get("SheetWidth"));
            const double sheetBottom = vb::CDbl(area.get("SheetBottom"));
            const double sheetHeight = vb::CDbl(area.get("SheetHeight"));
            const double featuresWidth = vb::CDbl(area.get("FeaturesWidth"));
            const double featuresHeight = vb::CDbl(area.get("FeaturesHeight"));
            double areaLeft = sheetLeft, areaRight = sheetLeft + sheetWidth;
            if (featuresWidth != 0) {
                const double featuresLeft = vb::CDbl(area.get("FeaturesLeft"));
                areaLeft = std::min(featuresLeft, sheetLeft);
                areaRight = std::max(featuresLeft + featuresWidth, sheetLeft + sheetWidth);
            }
            double areaBottom = sheetBottom, areaTop = sheetBottom + sheetHeight;
            if (featuresHeight != 0) {
                const double featuresBottom = vb::CDbl(area.get("FeaturesBottom"));
                areaBottom = std::min(featuresBottom, sheetBottom);
                areaTop = std::max(featuresBottom + featuresHeight, sheetBottom + sheetHeight);
            }
            left = std::min(left, areaLeft);
            right = std::max(right, areaRight);
            bottom = std::min(bottom, areaBottom);
            top = std::max(top, areaTop);
        }
        m::GetActiveView();
        if (m::ActiveMapView) m::ZoomToShow(m::ActiveMapView, left, bottom, right - left, top - bottom, false);
        m::ActiveMapView = {};
    });
    Unload();
}

void frmZoomToAreas::CloseDialog() { Unload(); }
