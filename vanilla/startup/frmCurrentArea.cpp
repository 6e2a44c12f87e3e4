#include "vanilla/startup/frmCurrentArea.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TEXTIP_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kCreatable = 1;  // the capability bit of sources that take new areas

// The list's icon strip: slot 0 unused (a marker code 0 ends a text), 1 a writable area (an
// open padlock), 2 a read-only one (a closed padlock); magenta is transparent.
constexpr int kIconWidth = 16, kIconHeight = 15;
constexpr const char* kOpenLock[kIconHeight] = {
    "..........####..", ".........#....#.", ".........#....#.", ".........#....#.", ".........#....#.",
    "..............#.", "...##########.#.", "...#GGGGGGGG#...", "...#GGGGGGGG#...", "...#GGGkkGGG#...",
    "...#GGGkkGGG#...", "...#GGGGGGGG#...", "...#GGGGGGGG#...", "...##########...", "................"};
constexpr const char* kClosedLock[kIconHeight] = {
    "................", ".....######.....", "....#......#....", "....#......#....", "....#......#....",
    "....#......#....", "...##########...", "...#RRRRRRRR#...", "...#RRRRRRRR#...", "...#RRRkkRRR#...",
    "...#RRRkkRRR#...", "...#RRRRRRRR#...", "...#RRRRRRRR#...", "...##########...", "................"};

std::uint32_t IconColour(char c) {
    switch (c) {
        case '#': return 0x404040;
        case 'k': return 0x000000;
        case 'G': return 0x30A030;
        case 'R': return 0xC03030;
        default: return 0xFF00FF;
    }
}

// The strip as a picture object the list takes as its Icons; empty when it cannot be made.
Variant AreaIconStrip() {
    gdi::Dib dib = gdi::blankDib(3 * kIconWidth, -kIconHeight, 24, {});
    const char* const* icons[] = {nullptr, kOpenLock, kClosedLock};
    for (int slot = 0; slot < 3; ++slot)
        for (int y = 0; y < kIconHeight; ++y)
            for (int x = 0; x < kIconWidth; ++x)
                gdi::putDibPixel(dib.row(y), slot * kIconWidth + x, 24,
                                 IconColour(icons[slot] ? icons[slot][y][x] : '.'));
    const gdi::Handle bitmap = gdi::CreateDIBitmap(dib, false);
    if (!bitmap) return Variant();
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    void* picture = nullptr;
    if (com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, true, &picture) != com::S_OK) {
        gdi::DeleteObject(bitmap);
        return Variant();
    }
    return Variant::adopt(static_cast<com::IDispatch*>(static_cast<com::IPictureDisp*>(picture)));
}

units::cUnitsFunctions& Units() { return CONFIG_MODULE::UnitsLibrary(); }

}  // namespace

frmCurrentArea::frmCurrentArea(forms::Module& module) : Form("frmCurrentArea", module) {}

forms::HostedControl& frmCurrentArea::lstAreas() { return touch(), *c_.lstAreas; }
forms::HostedControl& frmCurrentArea::cmbDatasource() { return touch(), *c_.cmbDatasource; }
forms::CommandButton& frmCurrentArea::cmdOK1() { return touch(), *c_.cmdOK1; }
forms::CommandButton& frmCurrentArea::cmdCancel1() { return touch(), *c_.cmdCancel1; }
forms::CommandButton& frmCurrentArea::cmdNewArea() { return touch(), *c_.cmdNewArea; }
forms::CommandButton& frmCurrentArea::cmdOverlay() { return touch(), *c_.cmdOverlay; }
forms::CommandButton& frmCurrentArea::cmdCreate() { return touch(), *c_.cmdCreate; }
forms::LineShape& frmCurrentArea::linDivider() { return touch(), *c_.linDivider; }
forms::Label& frmCurrentArea::lblAreaName() { return touch(), *c_.lblAreaName; }
forms::Frame& frmCurrentArea::frmBounds() { return touch(), *c_.frmBounds; }
forms::ControlArray<forms::Label>& frmCurrentArea::lblBounds() { return touch(), *c_.lblBounds; }
forms::ControlArray<forms::Label>& frmCurrentArea::lblUnits() { return touch(), *c_.lblUnits; }

void frmCurrentArea::createControls() {
    setCaption("Select Current Area");
    Move(forms::kOmitted, forms::kOmitted, 8520, 3600);

    c_.lstAreas = &add<forms::HostedControl>("lstAreas", nullptr,
                                             [] { return TREVAST_MODULE::MakeFormControl("ObList.ObList"); });
    c_.lstAreas->setTypeName("ObList");
    c_.lstAreas->Move(120, 120, 2895, 2895);
    // Several areas may be picked at once for an overlay; a plain click adds to the selection.
    if (c_.lstAreas->object()) c_.lstAreas->put("MultiSelect", Variant(std::int32_t{1}));
    c_.lstAreas->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        if (vb::StrComp(event, "Click", vb::CompareMethod::Text) == 0) lstAreas_Click();
    };

    const auto button = [this](forms::CommandButton*& slot, const char* name, const char* caption, double left,
                               double top, double width) {
        slot = &add<forms::CommandButton>(name);
        slot->setCaption(caption);
        slot->Move(left, top, width, 375);
    };
    button(c_.cmdOK1, "cmdOK1", "OK", 3195, 120, 1215);
    button(c_.cmdCancel1, "cmdCancel1", "Cancel", 3195, 600, 1215);
    button(c_.cmdNewArea, "cmdNewArea", "New Area >>", 3195, 1080, 1215);
    c_.cmdOK1->setDefault(true);
    c_.cmdCancel1->setCancel(true);

    c_.linDivider = &add<forms::LineShape>("linDivider");
    c_.linDivider->setX1(kDividerX);
    c_.linDivider->setX2(kDividerX);
    c_.linDivider->setY1(0);
    c_.linDivider->setY2(3480);

    c_.Label5 = &add<forms::Label>("Label5");
    c_.Label5->setCaption("Area Name:");
    c_.Label5->Move(4680, 165, 1095, 255);
    c_.lblAreaName = &add<forms::Label>("lblAreaName");
    c_.lblAreaName->Move(5760, 120, 2520, 285);
    c_.lblAreaName->setBackColor(static_cast<std::int32_t>(0x80000005u));  // a field's window colour

    c_.frmBounds = &add<forms::Frame>("frmBounds");
    c_.frmBounds->setCaption("Bounds");
    c_.frmBounds->Move(4680, 525, 3600, 1620);
    forms::Label** rowLabels[] = {&c_.Label1, &c_.Label2, &c_.Label3, &c_.Label4};
    const char* rowNames[] = {"Label1", "Label2", "Label3", "Label4"};
    const char* rowCaptions[] = {"North:", "East:", "Width:", "Height:"};
    const char* rowValues[] = {"0.000", "0.000", "1000.000", "1000.000"};
    c_.lblBounds = &addArray<forms::Label>("lblBounds", c_.frmBounds);
    c_.lblUnits = &addArray<forms::Label>("lblUnits", c_.frmBounds);
    for (std::int16_t i = 0; i < 4; ++i) {
        const double top = 300 + i * 315;
        forms::Label*& label = *rowLabels[i];
        label = &add<forms::Label>(rowNames[i], c_.frmBounds);
        label->setCaption(rowCaptions[i]);
        label->Move(120, top + 30, 735, 255);
        forms::Label& bound = i == 0 ? (*c_.lblBounds)(0) : c_.lblBounds->Load(i);
        bound.Move(960, top, 1695, 285);
        bound.setAlignment(1);
        bound.setBackColor(static_cast<std::int32_t>(0x80000005u));
        bound.setCaption(rowValues[i]);
        bound.setVisible(true);
        forms::Label& unit = i == 0 ? (*c_.lblUnits)(0) : c_.lblUnits->Load(i);
        unit.Move(2775, top + 30, 735, 255);
        unit.setCaption(i == 0 ? "----------" : "");
        unit.setVisible(true);
    }
    c_.lblBounds->handle(&forms::Label::DblClick, [this](std::int16_t index) { lblBounds_DblClick(index); });
    c_.lblAreaName->DblClick = [this] { lblAreaName_DblClick(); };

    // Overlay is the rightmost control: the expanded window ends just after it.
    button(c_.cmdCreate, "cmdCreate", "Create", 4680, 2265, 1695);
    button(c_.cmdOverlay, "cmdOverlay", "Overlay Areas", 6585, 2265, 1695);

    c_.Label6 = &add<forms::Label>("Label6");
    c_.Label6->setCaption("Create Area In:");
    c_.Label6->Move(4680, 2760, 3600, 255);
    c_.cmbDatasource =
        &add<forms::HostedControl>("cmbDatasource", nullptr,
                                   [] { return TREVAST_MODULE::MakeFormControl("ObCombo.ObCombo"); });
    c_.cmbDatasource->setTypeName("ObCombo");
    c_.cmbDatasource->Move(4680, 3030, 3600, 315);
    // A drop-down list: only the listed sources can be chosen.
    if (c_.cmbDatasource->object()) c_.cmbDatasource->put("Style", Variant(std::int32_t{2}));

    c_.cmdOK1->Click = [this] { cmdOK1_Click(); };
    c_.cmdCancel1->Click = [this] { cmdCancel1_Click(); };
    c_.cmdNewArea->Click = [this] { cmdNewArea_Click(); };
    c_.cmdCreate->Click = [this] { cmdCreate_Click(); };
    c_.cmdOverlay->Click = [this] { cmdOverlay_Click(); };
}

void frmCurrentArea::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    InitialiseCurrentAreaDialog();
    std::string further;
    TREVAST_MODULE::Position(*this, kPlacement, further);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
}

void frmCurrentArea::Form_Unload(std::int16_t&) {
    TREVAST_MODULE::SavePosition(*this, kPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmCurrentArea::Signal_Change() {
    const std::string word = vb::UCase(Signal().Text());
    if (word.empty()) return;
    if (word == "UNITS") ShowBoundUnits();
    Signal().setText("");
}

void frmCurrentArea::InitialiseCurrentAreaDialog() {
    CollapseNewAreaPanel();
    FillAreaList();
    VALUE_MODULE::SelectListItemsByData(*c_.lstAreas, AREAS_MODULE::GetCurrentArea());
    TREVAST_MODULE::FillDatasourceCombo(*c_.cmbDatasource, kCreatable);
    ShowBoundUnits();
    c_.lstAreas->setHeight(c_.cmbDatasource->Top() + c_.cmbDatasource->Height() - c_.lstAreas->Top());
}

void frmCurrentArea::CollapseNewAreaPanel() {
    c_.cmdNewArea->setCaption(STDFMT_MODULE::StdFmtMsg("New Area >>"));
    setWidth(Width() - ScaleWidth() + c_.linDivider->X1());
    NewAreaPanelOpen = false;
}

void frmCurrentArea::ExpandNewAreaPanel() {
    c_.cmdNewArea->setCaption(STDFMT_MODULE::StdFmtMsg("New Area <<"));
    const double pixel = SCREEN_MODULE::ScreenTwipsPerPixelY > 0 ? SCREEN_MODULE::ScreenTwipsPerPixelY : 15;
    setWidth(Width() - ScaleWidth() + c_.cmdOverlay->Left() + c_.cmdOverlay->Width() + 5 * pixel);
    const phrasebook::TypeConversion conversion;
    c_.lblAreaName->setCaption(INIFILE_MODULE::GetINIFileString("General", "ID", "??") +
                               conversion.XFormat(Variant::from_date(vb::Date()),
                                                  conversion.ShortDateWithFourDigitYear(), 1, 1));
    NewAreaBounds = {};
    if (TREVAST_MODULE::MapDocument) {
        const com::Late document(TREVAST_MODULE::MapDocument);
        ENGINECALL::Engine([&] {
            NewAreaBounds[0] = vb::CDbl(document.get("Bottom"));
            NewAreaBounds[1] = vb::CDbl(document.get("Left"));
            NewAreaBounds[2] = vb::CDbl(document.get("Width"));
            NewAreaBounds[3] = vb::CDbl(document.get("Height"));
        });
    }
    ShowBounds();
    NewAreaPanelOpen = true;
}

std::int16_t frmCurrentArea::SelectedAreaCount() {
    std::int16_t count = 0;
    const std::int32_t entries = vb::CLng(c_.lstAreas->get("ListCount"));
    for (std::int32_t i = 0; i < entries; ++i)
        if (vb::CBool(c_.lstAreas->get("Selected", {Variant(i)}))) ++count;
    return count;
}

void frmCurrentArea::ShowBounds() {
    for (std::int16_t i = 0; i < 4; ++i)
        (*c_.lblBounds)(i).setCaption(Units().FromMillimetersTxt(NewAreaBounds[static_cast<std::size_t>(i)]));
}

void frmCurrentArea::ShowBoundUnits() {
    for (std::int16_t i = 0; i < 4; ++i) Units().SetDistanceUnitsShortLabel((*c_.lblUnits)(i));
    ShowBounds();
}

void frmCurrentArea::lblAreaName_DblClick() {
    std::string format = "$[!\\!. ,;:'\\[\\]+£*=?<>|\\\\/¬]";
    Variant value = Variant::from_utf8(c_.lblAreaName->Caption());
    if (!TEXTIP_MODULE::TextIP(STDFMT_MODULE::StdFmtMsg("Edit Name"), format, 1, 20, value, c_.lblAreaName))
        return;
    if (Visible()) vb::resumeNext([this] { SetFocus(); });
    const std::string entered = vb::CStr(value);
    if (!entered.empty()) c_.lblAreaName->setCaption(vb::Trim(entered));
}

void frmCurrentArea::lblBounds_DblClick(std::int16_t index) {
    if (index < 0 || index > 3) return;
    forms::Label& bound = (*c_.lblBounds)(index);
    std::string format = "N";
    TEXTIP_MODULE::TextIP(STDFMT_MODULE::StdFmtMsg("Enter New Bound"), format, 0, 1E25, bound, &bound);
    // Whatever the answer, the bound is what its label shows.
    const double shown = phrasebook::TypeConversion().xval(Variant::from_utf8(bound.Caption()));
    NewAreaBounds[static_cast<std::size_t>(index)] = Units().ToMillimeters(shown);
}

void frmCurrentArea::OverlaySelectedAreas() {
    if (SelectedAreaCount() < 1) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You must select at least 1 area."), kExclamation);
        return;
    }
    double left = 1E308, bottom = 1E308, right = 0, top = 0;
    const com::Late document(TREVAST_MODULE::MapDocument);
    const std::int32_t entries = vb::CLng(c_.lstAreas->get("ListCount"));
    for (std::int32_t i = 0; i < entries; ++i) {
        if (!vb::CBool(c_.lstAreas->get("Selected", {Variant(i)}))) continue;
        if (!document) continue;
        const Variant id = c_.lstAreas->get("ItemData", {Variant(i)});
        ENGINECALL::Engine([&] {
            const com::Late area = ENGINECALL::ObjectOf(document.call("Area", {id}));
            if (!area) return;
            const double sheetLeft = vb::CDbl(area.get("SheetLeft")), sheetBottom = vb::CDbl(area.get("SheetBottom"));
            left = std::min(left, sheetLeft);
            right = std::max(right, sheetLeft + vb::CDbl(area.get("SheetWidth")));
            bottom = std::min(bottom, sheetBottom);
            top = std::max(top, sheetBottom + vb::CDbl(area.get("SheetHeight")));
        });
    }
    NewAreaBounds = {bottom, left, right - left, top - bottom};
    ShowBounds();
}

void frmCurrentArea::CreateNewArea() {
    namespace m = TREVAST_MODULE;
    if (!(NewAreaBounds[2] > 0) || !(NewAreaBounds[3] > 0)) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                         "The new area must have a positive width and height which is greater than zero."),
                     kExclamation);
        return;
    }
    std::string name = vb::Trim(c_.lblAreaName->Caption());
    if (name.empty()) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("A name must be supplied for the new area."), kExclamation);
        return;
    }
    name = stringlib::RemoveNonAlpha(name, " 1234567890");
    const std::string source = m::SelectedDatasourceName(*c_.cmbDatasource);
    com::Late area;
    if (m::MapDocument) {
        const com::Late document(m::MapDocument);
        // An engine that fails the request has made no area either: the same message.
        vb::resumeNext([&] {
            area = ENGINECALL::Engine([&] {
                return ENGINECALL::ObjectOf(document.call(
                    "NewAreaIn", {Variant::from_utf8(name), Variant::from_utf8(source), Variant(std::int16_t{-1})}));
            });
        });
    }
    if (!area) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("A new area cannot be created."), kExclamation);
        return;
    }
    const std::int32_t areaID = ENGINECALL::Engine([&] {
        area.put("SheetLeft", Variant(NewAreaBounds[1]));
        area.put("SheetBottom", Variant(NewAreaBounds[0]));
        area.put("SheetWidth", Variant(NewAreaBounds[2]));
        area.put("SheetHeight", Variant(NewAreaBounds[3]));
        return vb::CLng(area.get("AreaID"));
    });
    c_.lstAreas->call("Clear");
    FillAreaList();
    VALUE_MODULE::SelectListItemsByData(*c_.lstAreas, areaID);
    HOOKS_MODULE::SetWritableRegion();
    CollapseNewAreaPanel();
}

void frmCurrentArea::ChooseCurrentArea() {
    namespace m = TREVAST_MODULE;
    if (SelectedAreaCount() != 1) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You must select exactly 1 area to be^nthe current area."),
                     kExclamation);
        return;
    }
    std::int32_t id = DBMGR_MODULE::NoID;
    const std::int32_t entries = vb::CLng(c_.lstAreas->get("ListCount"));
    for (std::int32_t i = 0; i < entries; ++i)
        if (vb::CBool(c_.lstAreas->get("Selected", {Variant(i)}))) {
            id = vb::CLng(c_.lstAreas->get("ItemData", {Variant(i)}));
            break;
        }
    if (AREAS_MODULE::AreaIsReadOnly(id)) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("A read-only area cannot be the current area!"), kExclamation);
        return;
    }
    AREAS_MODULE::SetCurrentArea(id);
    TOPMOST_MODULE::HideTopmost(*this);
    Unload();
}

void frmCurrentArea::FillAreaList() {
    if (!c_.lstAreas->object()) return;
    const Variant icons = AreaIconStrip();
    if (icons.vt == com::VT_DISPATCH) c_.lstAreas->put("Icons", icons);
    AREAS_MODULE::LoadAreaList(*c_.lstAreas, AREAS_MODULE::AreaListMarked);
}

void frmCurrentArea::lstAreas_Click() {
    if (NewAreaPanelOpen) return;
    c_.lstAreas->put("AutoRedraw", Variant(false));
    const std::int32_t entries = vb::CLng(c_.lstAreas->get("ListCount"));
    for (std::int32_t i = 0; i < entries; ++i) c_.lstAreas->put("Selected", Variant(false), {Variant(i)});
    const Variant clicked = c_.lstAreas->get("ListIndex");
    if (vb::CLng(clicked) >= 0) c_.lstAreas->put("Selected", Variant(true), {clicked});
    c_.lstAreas->put("AutoRedraw", Variant(true));
}

void frmCurrentArea::cmdOK1_Click() {
    ChooseCurrentArea();
    TREVAST_MODULE::BroadcastRefreshCreationDate();
}

void frmCurrentArea::cmdCancel1_Click() {
    if (NewAreaPanelOpen)
        CollapseNewAreaPanel();
    else
        Unload();
}

void frmCurrentArea::cmdNewArea_Click() {
    if (NewAreaPanelOpen)
        CollapseNewAreaPanel();
    else
        ExpandNewAreaPanel();
    TREVAST_MODULE::KeepFormOnScreen(*this);
}

void frmCurrentArea::cmdCreate_Click() { CreateNewArea(); }

void frmCurrentArea::cmdOverlay_Click() { OverlaySelectedAreas(); }
