/*
 * Lets the user choose which symbols of the open document sit on the symbol palette bar, with a
 * layer, an attribute form and a common button size. Loading finds the bar and its name first,
 * because the name selects the "Toolbar." configuration section that the size and the checked
 * symbols are read from. The symbol list, symbolLayer and symbolForm share one index, and an empty
 * string in either array stands for the first entry of its combo box. Clicks change only this
 * state in memory; WriteSymbolPalette hands it on, called by Apply when something changed or by
 * the REMAPINI signal.
 */
#include "vanilla/mainwin/frmToolbarSetup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/SYMBAR_MODULE.h"
#include "vanilla/editing/SYMBOLS_MODULE.h"
#include "vanilla/mainwin/LISTMARKERS_MODULE.h"
#include "vanilla/mainwin/OBCTRLS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

namespace {

constexpr std::int16_t kInformation = 64;
constexpr float kSmallestButton = 9, kLargestButton = 60;
// The layouts' pixel, in twips.
constexpr double kPixel = 15;
// Form_Load and Form_Unload must pass the same key, or a saved window position would not be found
// again.
constexpr const char* kPlacement = "SBSet";
constexpr const char* kCreatePrefix = "Create Symbol:";

// These three wrappers fix the variant type of each argument, since a late-bound call has no
// declared parameter types to convert a plain C++ value for it.
Variant Text(const std::string& s) { return Variant::from_utf8(s); }
Variant I2(std::int16_t v) { return Variant(v); }
Variant I4(std::int32_t v) { return Variant(v); }

// The symbols whose layer the program fixes.
bool FixedLayerSymbol(const std::string& name) { return name == "Photo" || name == "Sketch" || name == "Station"; }

// Callers test m::ObctrlsLibrary before they use this; TakeBar relies on its own callers having
// done so.
Late Library() { return Late(m::ObctrlsLibrary); }

// Without the toolbar library the default comes back at once, so a caller can parse the result
// without testing for the library itself.
std::string ConfigValue(const std::string& section, const char* key, const char* defaultValue) {
    if (!m::ObctrlsLibrary) return defaultValue;
    const Late library = Library();
    return ENGINECALL::Engine(
        [&] { return vb::CStr(library.call("GetConfigValue", {Text(section), Text(key), Text(defaultValue)})); });
}

}  // namespace

// No control exists yet at this point; the pointers in c_ are filled by createControls.
frmToolbarSetup::frmToolbarSetup(forms::Module& module) : Form("frmToolbarSetup", module) {}

// The comma operator runs touch() before the pointer is read, and the order matters because c_ is
// only filled in createControls. Code inside the form uses c_ directly and skips this step.
forms::HostedControl& frmToolbarSetup::lstSymbol() { return touch(), *c_.lstSymbol; }
forms::ListBox& frmToolbarSetup::lstSorted() { return touch(), *c_.lstSorted; }
forms::ComboBox& frmToolbarSetup::cmbLayer() { return touch(), *c_.cmbLayer; }
forms::ComboBox& frmToolbarSetup::cmbAttrib() { return touch(), *c_.cmbAttrib; }
forms::PictureBox& frmToolbarSetup::picSymbol() { return touch(), *c_.picSymbol; }
forms::TextBox& frmToolbarSetup::txtButtonSize() { return touch(), *c_.txtButtonSize; }
forms::HostedControl& frmToolbarSetup::spnSymSize() { return touch(), *c_.spnSymSize; }
forms::CommandButton& frmToolbarSetup::btnApply() { return touch(), *c_.btnApply; }
forms::CommandButton& frmToolbarSetup::Command1() { return touch(), *c_.Command1; }
forms::CommandButton& frmToolbarSetup::btnClose() { return touch(), *c_.btnClose; }
forms::CommandButton& frmToolbarSetup::Command3() { return touch(), *c_.Command3; }
forms::CommandButton& frmToolbarSetup::Command2() { return touch(), *c_.Command2; }
forms::PictureBox& frmToolbarSetup::pnlRight() { return touch(), *c_.pnlRight; }
forms::PictureBox& frmToolbarSetup::pnlBottom() { return touch(), *c_.pnlBottom; }
forms::PictureBox& frmToolbarSetup::pnlButtons() { return touch(), *c_.pnlButtons; }

void frmToolbarSetup::createControls() {
    setCaption("Symbol Palette Settings");
    Move(forms::kOmitted, forms::kOmitted, 7200, 5400);
    // The list comes from a factory that may yield no object, which is why SymbolCount,
    // LoadSymbolList and RemapIni test object() before they rely on it.
    c_.lstSymbol = &add<forms::HostedControl>("lstSymbol", nullptr,
                                              [] { return m::MakeFormControl("ObList.ObList"); });
    c_.lstSymbol->setTypeName("ObList");
    c_.lstSymbol->Move(60, 60, 3600, 4200);
    c_.lstSorted = &add<forms::ListBox>("lstSorted");
    c_.lstSorted->setVisible(false);

    c_.pnlRight = &add<forms::PictureBox>("pnlRight");
    c_.pnlRight->Move(3720, 0, 3300, 4500);
    forms::PictureBox* right = c_.pnlRight;
    const auto label = [&](const char* name, const char* caption, double top) {
        forms::Label& l = add<forms::Label>(name, right);
        l.setCaption(caption);
        l.Move(60, top, 1500, 255);
    };
    label("lblLayer", "Layer:", 60);
    c_.cmbLayer = &add<forms::ComboBox>("cmbLayer", right, std::int16_t{2});
    c_.cmbLayer->setSorted(true);
    c_.cmbLayer->Move(60, 300, 3120, 315);
    label("lblAttrib", "Attributes:", 720);
    c_.cmbAttrib = &add<forms::ComboBox>("cmbAttrib", right, std::int16_t{2});
    c_.cmbAttrib->setSorted(true);
    c_.cmbAttrib->Move(60, 960, 3120, 315);
    c_.picSymbol = &add<forms::PictureBox>("picSymbol", right);
    c_.picSymbol->Move(60, 1440, 1800, 1800);
    // ShowSymbolPicture subtracts pixel margins from ScaleWidth and ScaleHeight, so the box has to
    // measure in pixels and not in twips.
    c_.picSymbol->setScaleMode(3);
    label("lblButtonSize", "Button Size:", 3390);
    c_.txtButtonSize = &add<forms::TextBox>("txtButtonSize", right);
    c_.txtButtonSize->Move(1260, 3330, 600, 315);
    c_.spnSymSize = &add<forms::HostedControl>("spnSymSize", right,
                                               [] { return m::MakeFormControl("ObSpin.ObSpin"); });
    c_.spnSymSize->setTypeName("ObSpin");
    c_.spnSymSize->Move(1860, 3330, 255, 315);
    // The limits are set before the starting value of 20, which lies inside the range of 9 to 60.
    // If the spin control could not be made, the text box still shows 20, but no size is read or
    // written.
    if (c_.spnSymSize->object()) {
        c_.spnSymSize->put("MinValue", Variant(kSmallestButton));
        c_.spnSymSize->put("MaxValue", Variant(kLargestButton));
        c_.spnSymSize->put("ClickChange", Variant(1.0f));
        c_.spnSymSize->put("RepeatChange", Variant(1.0f));
        c_.spnSymSize->put("Value", Variant(20.0f));
    }
    c_.txtButtonSize->setText("20");

    c_.pnlBottom = &add<forms::PictureBox>("pnlBottom");
    c_.pnlBottom->Move(0, 4500, 7080, 540);
    c_.pnlButtons = &add<forms::PictureBox>("pnlButtons", c_.pnlBottom);
    c_.pnlButtons->Move(0, 60, 6300, 420);
    const auto button = [&](const char* name, const char* caption, int slot) {
        forms::CommandButton& b = add<forms::CommandButton>(name, c_.pnlButtons);
        b.setCaption(caption);
        // Slots are 1260 twips apart for buttons 1200 wide, which leaves a gap of 60. Slot 4
        // starts at 30 + 4 * 1260 = 5070 and ends at 6270, just inside the panel's 6300; a sixth
        // button would need a wider panel.
        b.Move(30 + slot * 1260, 30, 1200, 360);
        return &b;
    };
    c_.Command3 = button("Command3", "Select A&ll", 0);
    c_.Command2 = button("Command2", "Select &None", 1);
    c_.btnApply = button("btnApply", "&Apply", 2);
    c_.Command1 = button("Command1", "A&pply && Close", 3);
    c_.btnClose = button("btnClose", "&Close", 4);

    // The handlers are connected after the controls have their first values, so setting the size
    // to 20 above does not run them while the form is still being built.
    c_.lstSymbol->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        if (vb::StrComp(event, "Click", vb::CompareMethod::Text) == 0) lstSymbol_Click();
    };
    c_.spnSymSize->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if (vb::StrComp(event, "Change", vb::CompareMethod::Text) == 0)
            spnSymSize_Change(args.empty() ? 0 : vb::CSng(args[0]));
    };
    c_.cmbLayer->Click = [this] { cmbLayer_Click(); };
    c_.cmbAttrib->Click = [this] { cmbAttrib_Click(); };
    c_.txtButtonSize->Change = [this] { txtButtonSize_Change(); };
    c_.btnApply->Click = [this] { btnApply_Click(); };
    c_.Command1->Click = [this] { Command1_Click(); };
    c_.btnClose->Click = [this] { btnClose_Click(); };
    c_.Command2->Click = [this] { Command2_Click(); };
    c_.Command3->Click = [this] { Command3_Click(); };
}

void frmToolbarSetup::Form_Load() {
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // The designed size becomes the minimum, so it has to be read before Position runs; a larger
    // restored size would otherwise become the smallest the user could return to.
    minimumWidth = Width();
    minimumHeight = Height();
    std::string further;
    m::Position(*this, kPlacement, further);
}

void frmToolbarSetup::Form_Resize() {
    // A minimized window has no useful client size, and enforcing the minimum on it would work
    // against the minimizing.
    if (WindowState() == 1) return;
    if (Width() < minimumWidth) setWidth(minimumWidth);
    if (Height() < minimumHeight) setHeight(minimumHeight);
    const double width = ScaleWidth(), height = ScaleHeight();
    forms::PictureBox& right = *c_.pnlRight;
    forms::PictureBox& bottom = *c_.pnlBottom;
    // The two panels are placed first because the list and the combo boxes take the space they
    // leave. Each difference is held at zero, so a very small client area never yields a negative
    // size.
    bottom.Move(0, std::max(0.0, height - bottom.Height()), width);
    right.Move(std::max(0.0, width - right.Width()), 0, right.Width(), std::max(0.0, height - bottom.Height()));
    forms::HostedControl& list = *c_.lstSymbol;
    // With a client area of 7080 by 5040, the list gets 7080 - 60 - 3300 = 3720 twips of width and
    // ends at 3780, where the right panel begins. Its height is 5040 - 540 - 60 - 60 = 4380, which
    // leaves four pixels above the bottom panel.
    list.Move(list.Left(), list.Top(), std::max(0.0, width - list.Left() - right.Width()),
              std::max(0.0, height - bottom.Height() - list.Top() - 4 * kPixel));
    forms::ComboBox& layer = *c_.cmbLayer;
    layer.Move(layer.Left(), layer.Top(), std::max(0.0, right.Width() - layer.Left() - 4 * kPixel), layer.Height());
    c_.cmbAttrib->Move(c_.cmbAttrib->Left(), c_.cmbAttrib->Top(), layer.Width(), c_.cmbAttrib->Height());
    // Only the left edge is given, which centres the button row: (7080 - 6300) / 2 = 390. The
    // bottom panel must already have its new width here.
    c_.pnlButtons->Move(std::max(0.0, (bottom.Width() - c_.pnlButtons->Width()) / 2));
}

void frmToolbarSetup::Form_Unload(std::int16_t&) {
    // The reference to the bar is dropped with the window; a later load has to find the bar again
    // before anything can be written.
    paletteBar = {};
    m::SavePosition(*this, kPlacement, "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmToolbarSetup::Signal_Change() {
    const std::string word = Signal().Text();
    // Emptying the box on the way out can raise this event again; the empty text ends that second
    // call before it overwrites LastSignal.
    if (word.empty()) return;
    LastSignal = word;
    // The box is emptied on every way out, so the same word next time is heard again.
    struct Empty {
        frmToolbarSetup& form;
        ~Empty() { form.Signal().setText(""); }
    } empty{*this};
    const std::string upper = vb::UCase(word);
    if (upper == "REFRESH")
        LoadSymbolPaletteSetup();
    else if (upper == "REFRESHSHAPES")
        LoadSymbolList();
    else if (upper == "REFRESHLAYERS")
        FillLayerList();
    else if (upper == "REMAPINI")
        RemapIni();
    else
        m::UnhandledSignal(Name(), *this);
}

// Sets the bar and barName together, so that the configuration section always belongs to the bar
// held. The name used for the section is the bar's "Name" property, read separately from the
// ObTBarName text that identifies the palette.
void frmToolbarSetup::TakeBar(const Variant& bar) {
    paletteBar = Late(bar);
    const Late library = Library();
    barName = ENGINECALL::Engine([&] { return vb::CStr(library.call("ObTGetProp", {bar, Text("Name"), Text("")})); });
}

bool frmToolbarSetup::FindPaletteBar() {
    // The old reference is cleared first, so a failed search leaves no bar and WriteSymbolPalette
    // does nothing. barName is not cleared here; LoadSymbolPaletteSetup does that itself, and
    // RemapIni stops.
    paletteBar = {};
    if (!m::ObctrlsLibrary) return false;
    auto* main = m::CurrentMainForm;
    if (!main) return false;
    const Late library = Library();
    const Variant window = m::ToolbarWindow(*main);
    ENGINECALL::Engine([&] {
        library.call("ObTBeginScan", {window});
        // The scan hands out its current bar through aBar, the same property
        // LoadSymbolPaletteSetup reads, so that method must read it before it starts a search. The
        // loop runs to the end, and if several bars matched, the last would be kept.
        while (vb::CBool(library.call("OBTNextScan"))) {
            const Variant bar = library.get("aBar");
            if (vb::CStr(library.call("ObTBarName", {bar})) == kPaletteBarName) TakeBar(bar);
        }
    });
    return static_cast<bool>(paletteBar);
}

// barName must be settled before this runs. A missing setting gives 20.
void frmToolbarSetup::ReadButtonSize() {
    if (!c_.spnSymSize->object()) return;
    const std::string size = ConfigValue("Toolbar." + barName, "ButtonSize", "20");
    try {
        c_.spnSymSize->put("Value", Variant(vb::CSng(Text(size))));
    } catch (const vb::VbError&) {
        // A size that is no number leaves the spin as it was.
    }
}

void frmToolbarSetup::LoadSymbolPaletteSetup() {
    // The current bar is the palette's only when the palette raised the command; from the
    // menu it is whichever bar was used last, whose section must never be rewritten.
    bool found = false;
    if (m::ObctrlsLibrary) {
        const Late library = Library();
        const Variant bar = ENGINECALL::Engine([&] { return library.get("aBar"); });
        const bool isBar = bar.vt == com::VT_DISPATCH && bar.pdispVal;
        if (isBar &&
            ENGINECALL::Engine([&] { return vb::CStr(library.call("ObTBarName", {bar})); }) == kPaletteBarName) {
            TakeBar(bar);
            found = true;
        }
    }
    if (!found && !FindPaletteBar()) barName.clear();
    // The order from here on matters: the size and the symbol list need barName, and FillLayerList
    // may take its entries from the symbolLayer array that LoadSymbolList fills.
    ReadButtonSize();
    if (c_.spnSymSize->object()) OBCTRLS_MODULE::SetSpinText(*c_.txtButtonSize, vb::CSng(c_.spnSymSize->get("Value")));
    FillAttributeFormList();
    LoadSymbolList();
    FillLayerList();
    if (m::MapSymbolsToLayers) c_.cmbLayer->setEnabled(false);
    if (SymbolCount() > 0) {
        // The selection has to be set before ShowSymbolLayer, because cmbLayer_Click stores into
        // the slot of the selected entry and not into an index passed to it.
        c_.lstSymbol->put("ListIndex", I2(0));
        ShowSymbolLayer(0);
        ShowSymbolAttributes(0);
        // The entry's text carries its marker; the preview is of the symbol it names.
        ShowSymbolPicture(SymbolName(0));
    }
}

void frmToolbarSetup::FillAttributeFormList() {
    c_.cmbAttrib->Clear();
    FORMMGR_MODULE::LoadFormNameList(*c_.cmbAttrib, false);
    // The combo box is sorted, so the index is given to hold this entry at the top;
    // cmbAttrib_Click reads index 0 as no form of the symbol's own.
    c_.cmbAttrib->AddItem(STDFMT_MODULE::StdFmtMsg("<<BY LAYER>>"), 0);
}

void frmToolbarSetup::FillLayerList() {
    c_.cmbLayer->Clear();
    if (!m::MapSymbolsToLayers) {
        std::int16_t options = 0;
        LAYERS_MODULE::LoadLayers(*c_.cmbLayer, options);
        c_.cmbLayer->AddItem(STDFMT_MODULE::StdFmtMsg("<<CURRENT LAYER>>"));
    } else {
        // With symbols mapped to layers, the choices are the symbols' own layers. The spare last
        // slot of symbolLayer stays empty after a load, so an empty entry is among them for
        // symbols without a layer.
        for (const std::string& layer : symbolLayer) c_.cmbLayer->AddItem(layer);
    }
}

std::int16_t frmToolbarSetup::SymbolCount() {
    if (!c_.lstSymbol->object()) return 0;
    return static_cast<std::int16_t>(vb::CLng(c_.lstSymbol->get("ListCount")));
}

// Each entry is built by MarkedListText with a marker in front of the name; dropping the first
// byte gives back the plain name that the dictionary and the configuration use.
std::string frmToolbarSetup::SymbolName(std::int16_t index) {
    const std::string entry = vb::CStr(c_.lstSymbol->get("List", {I2(index)}));
    return entry.empty() ? entry : entry.substr(1);
}

// Rebuilds the list from the document and the checks from the stored configuration, so checks,
// layers and forms not yet applied are lost.
void frmToolbarSetup::LoadSymbolList() {
    if (!c_.lstSymbol->object()) return;
    c_.lstSymbol->call("Clear");
    if (m::MapDocument) {
        ENGINECALL::Engine([&] {
            const Late dictionary = ENGINECALL::ObjectOf(Late(m::MapDocument).get("ShapeDictionary", {I4(1)}));
            if (!dictionary) return;
            const std::int32_t count = vb::CLng(dictionary.get("Count"));
            // Next moves a cursor inside the dictionary, so it is called once per counted entry
            // and the index i is not passed.
            for (std::int32_t i = 0; i < count; ++i) {
                const std::string name = vb::CStr(dictionary.call("Next"));
                c_.lstSymbol->call("AddItem", {Text(LISTMARKERS_MODULE::MarkedListText(name, false))});
            }
        });
    }
    hasEditButton = false;
    const std::string section = "Toolbar." + barName;
    const std::int32_t buttons = vb::CLng(Text(ConfigValue(section, "ButtonCount", "0")));
    c_.lstSorted->Clear();
    const std::string prefix = kCreatePrefix;
    // Buttons are stored as Button0 up to Button followed by ButtonCount - 1. An entry that starts
    // with the prefix keeps its remainder for ExtractSymbolDetails; the edit button is only
    // remembered, so that a rewrite can pass it on; other entries are skipped.
    for (std::int32_t k = 0; k < buttons; ++k) {
        const std::string entry = ConfigValue(section, ("Button" + std::to_string(k)).c_str(), "");
        if (entry.compare(0, prefix.size(), prefix) == 0)
            c_.lstSorted->AddItem(entry.substr(prefix.size()));
        else if (entry == "EditSymbolPalette")
            hasEditButton = true;
    }
    checkedCount = 0;
    const std::int16_t symbols = SymbolCount();
    // One slot more than there are symbols; both arrays are reset here, so their indexes match the
    // list just built.
    symbolLayer.assign(static_cast<std::size_t>(symbols) + 1, std::string());
    symbolForm.assign(static_cast<std::size_t>(symbols) + 1, std::string());
    for (std::int16_t s = 0; s < c_.lstSorted->ListCount(); ++s) {
        const SYMBOLS_MODULE::SymbolDetails details = SYMBOLS_MODULE::ExtractSymbolDetails(c_.lstSorted->List(s));
        // A stored symbol that the document does not have matches nothing and is not counted.
        // Since WriteSymbolPalette passes on only the names in the list, such a symbol is not part
        // of a later write.
        for (std::int16_t i = 0; i < symbols; ++i) {
            if (SymbolName(i) != details.name) continue;
            ++checkedCount;
            OBCTRLS_MODULE::SetListItemChecked(*c_.lstSymbol, i, true);
            symbolLayer[static_cast<std::size_t>(i)] = details.layer;
            symbolForm[static_cast<std::size_t>(i)] = details.form;
            break;
        }
    }
    // No entry counts as clicked yet, so the first click on any symbol, even the one already
    // selected, shows it without toggling its check.
    lastIndex = -1;
}

void frmToolbarSetup::RemapIni() {
    // Without the list control no symbol can be read, and a rewrite would empty the palette.
    if (!c_.lstSymbol->object()) return;
    if (!FindPaletteBar()) return;
    FillAttributeFormList();
    LoadSymbolList();
    // WriteSymbolPalette takes the size from the spin control, so the stored size is loaded first;
    // otherwise the rewrite would use whatever size the control happened to hold.
    ReadButtonSize();
    FillLayerList();
    WriteSymbolPalette();
}

void frmToolbarSetup::WriteSymbolPalette() {
    // Without a palette bar there is no section of its own to write to, so the settings stay in
    // the window.
    if (!paletteBar) return;
    SYMBAR_MODULE::SymbolPaletteSetup setup;
    setup.barName = barName;
    const std::int16_t count = SymbolCount();
    for (std::int16_t i = 0; i < count; ++i) {
        setup.symbolNames.push_back(SymbolName(i));
        setup.symbolChecked.push_back(OBCTRLS_MODULE::IsListItemChecked(*c_.lstSymbol, i));
    }
    setup.symbolLayer = symbolLayer;
    setup.symbolForm = symbolForm;
    setup.hasEditButton = hasEditButton;
    if (c_.spnSymSize->object()) setup.buttonSize = vb::CSng(c_.spnSymSize->get("Value"));
    SYMBAR_MODULE::WriteSymbolPalette(setup);
    // The writer empties what it wrote with MapSymbolsToLayers on; the window keeps that.
    symbolLayer = setup.symbolLayer;
    symbolForm = setup.symbolForm;
}

void frmToolbarSetup::ShowSymbolPicture(const std::string& name) {
    auto* main = dynamic_cast<frmTrevast*>(m::CurrentMainForm);
    if (!main || !m::MapDocument) return;
    forms::PictureBox& box = *c_.picSymbol;
    try {
        ENGINECALL::Engine([&] {
            const Late view = main->View();
            if (!view) return;
            const std::int32_t background = vb::CLng(Late(m::MapDocument).get("BackgroundColor"));
            // The size and the symbol are set first, and ShapePicture is then read as the result.
            // At 15 twips to the pixel the box of 1800 twips is 120 pixels wide before any border,
            // so the requested picture is about 100 pixels wide.
            view.call("SetShapePictureInfo",
                      {I4(static_cast<std::int32_t>(box.ScaleWidth() - 20)),
                       I4(static_cast<std::int32_t>(box.ScaleHeight() - 20)), I2(10), I4(background), Text(name),
                       I4(1)});
            box.setPicture(m::ImageOfPicture(main->tvxView().get("ShapePicture")));
        });
    } catch (const vb::VbError&) {
        // A shape the engine cannot draw leaves the box empty.
        box.setPicture(gdi::Image());
    }
}

// The comparison is exact, including case. Zero means either the first entry or no match, so an
// unknown or empty text falls back to the combo's default entry.
std::int16_t frmToolbarSetup::FindListIndex(forms::Object& list, const std::string& text) {
    const std::int16_t count = static_cast<std::int16_t>(vb::CLng(list.get("ListCount")));
    for (std::int16_t i = 0; i < count; ++i)
        if (vb::CStr(list.get("List", {I2(i)})) == text) return i;
    return 0;
}

void frmToolbarSetup::ShowSymbolLayer(std::int16_t index) {
    c_.cmbLayer->setListIndex(FindListIndex(*c_.cmbLayer, symbolLayer.at(static_cast<std::size_t>(index))));
    // A layer missing from the combo box also lands on index 0, and this call then empties the
    // stored layer, so the array agrees with what is shown. It acts on the selected list entry, so
    // index must be that entry.
    if (c_.cmbLayer->ListIndex() == 0) cmbLayer_Click();
}

void frmToolbarSetup::ShowSymbolAttributes(std::int16_t index) {
    c_.cmbAttrib->setListIndex(FindListIndex(*c_.cmbAttrib, symbolForm.at(static_cast<std::size_t>(index))));
}

// Removing a check is always allowed, while adding one is refused once 45 are checked. The
// symbol's layer and form are left alone, so checking it again brings them back.
void frmToolbarSetup::ToggleSymbol(std::int16_t index) {
    if (OBCTRLS_MODULE::IsListItemChecked(*c_.lstSymbol, index)) {
        OBCTRLS_MODULE::SetListItemChecked(*c_.lstSymbol, index, false);
        --checkedCount;
    } else if (checkedCount >= kMostSymbols) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You cannot have more than 45 symbols on the symbol palette"),
                     kInformation);
    } else {
        OBCTRLS_MODULE::SetListItemChecked(*c_.lstSymbol, index, true);
        ++checkedCount;
    }
}

void frmToolbarSetup::lstSymbol_Click() {
    changed = true;
    const std::int16_t i = static_cast<std::int16_t>(vb::CLng(c_.lstSymbol->get("ListIndex")));
    if (i < 0) return;
    const std::string name = SymbolName(i);
    // The first click on an entry selects and previews it; only another click on the same entry
    // changes its check.
    if (i == lastIndex)
        ToggleSymbol(i);
    else
        ShowSymbolPicture(name);
    forms::ComboBox& layer = *c_.cmbLayer;
    if (!FixedLayerSymbol(name)) {
        if (!m::MapSymbolsToLayers) layer.setEnabled(true);
        c_.cmbAttrib->setEnabled(true);
        // Entry 0 may still hold the fixed text of a Photo, Sketch or Station symbol clicked
        // earlier, so it is replaced before ShowSymbolLayer looks up the layer.
        if (layer.ListCount() > 0) layer.RemoveItem(0);
        layer.AddItem(STDFMT_MODULE::StdFmtMsg("<<CURRENT LAYER>>"), 0);
        ShowSymbolLayer(i);
        ShowSymbolAttributes(i);
    } else {
        if (layer.ListCount() > 0) layer.RemoveItem(0);
        layer.AddItem(name == "Photo" ? "Camera Image" : name, 0);
        const std::int16_t before = layer.ListIndex();
        layer.setListIndex(0);
        // Its Click stores the empty layer; an index that did not move raises none.
        if (before == 0) cmbLayer_Click();
        layer.setEnabled(false);
        c_.cmbAttrib->setEnabled(false);
    }
    lastIndex = i;
}

void frmToolbarSetup::cmbLayer_Click() {
    const std::int16_t selected = static_cast<std::int16_t>(vb::CLng(c_.lstSymbol->get("ListIndex")));
    // With no symbol selected there is no slot to store into, so the choice is taken back.
    if (selected < 0) {
        c_.cmbLayer->setListIndex(-1);
        return;
    }
    if (static_cast<std::size_t>(selected) >= symbolLayer.size()) return;
    // Entry 0 is stored as an empty string, so display texts such as "Camera Image" or the
    // translated current-layer entry never become layer names.
    symbolLayer[static_cast<std::size_t>(selected)] = c_.cmbLayer->ListIndex() == 0 ? "" : c_.cmbLayer->Text();
}

void frmToolbarSetup::cmbAttrib_Click() {
    const std::int16_t selected = static_cast<std::int16_t>(vb::CLng(c_.lstSymbol->get("ListIndex")));
    if (selected < 0) {
        c_.cmbAttrib->setListIndex(-1);
        return;
    }
    if (static_cast<std::size_t>(selected) >= symbolForm.size()) return;
    symbolForm[static_cast<std::size_t>(selected)] = c_.cmbAttrib->ListIndex() == 0 ? "" : c_.cmbAttrib->Text();
}

void frmToolbarSetup::SelectNoSymbols() {
    changed = true;
    checkedCount = 0;
    const std::int16_t count = SymbolCount();
    for (std::int16_t i = 0; i < count; ++i) OBCTRLS_MODULE::SetListItemChecked(*c_.lstSymbol, i, false);
    // Unlike a single toggle, this also forgets the layers and forms, so symbols checked
    // afterwards start with the defaults.
    std::fill(symbolLayer.begin(), symbolLayer.end(), std::string());
    std::fill(symbolForm.begin(), symbolForm.end(), std::string());
}

void frmToolbarSetup::SelectAllSymbols() {
    changed = true;
    const std::int16_t count = SymbolCount();
    for (std::int16_t i = 0; i < count; ++i) {
        // Symbols already checked keep their layer and form; only newly checked ones are reset.
        // With 50 symbols of which 10 are checked, 35 more are added before the limit of 45 stops
        // the loop, and those 35 stay checked.
        if (OBCTRLS_MODULE::IsListItemChecked(*c_.lstSymbol, i)) continue;
        // The palette's definition is built for 45 symbols at most.
        if (checkedCount >= kMostSymbols) {
            m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You cannot have more than 45 symbols on the symbol palette"),
                         kInformation);
            return;
        }
        OBCTRLS_MODULE::SetListItemChecked(*c_.lstSymbol, i, true);
        symbolLayer.at(static_cast<std::size_t>(i)).clear();
        symbolForm.at(static_cast<std::size_t>(i)).clear();
        ++checkedCount;
    }
}

void frmToolbarSetup::spnSymSize_Change(float value) {
    OBCTRLS_MODULE::SetSpinText(*c_.txtButtonSize, value);
    changed = true;
}

void frmToolbarSetup::txtButtonSize_Change() {
    if (!c_.spnSymSize->object()) return;
    const std::string trimmed = vb::Trim(c_.txtButtonSize->Text());
    // The text is assigned only when trimming changed it. If the assignment raises Change again,
    // that call finds trimmed text and goes no deeper.
    if (trimmed != c_.txtButtonSize->Text()) c_.txtButtonSize->setText(trimmed);
    OBCTRLS_MODULE::SetSpinValue(*c_.spnSymSize, *c_.txtButtonSize);
}

void frmToolbarSetup::txtButtonSize_LostFocus() {
    if (c_.spnSymSize->object()) OBCTRLS_MODULE::SetSpinValue(*c_.spnSymSize, *c_.txtButtonSize);
}

void frmToolbarSetup::btnApply_Click() {
    if (changed) WriteSymbolPalette();
}

void frmToolbarSetup::Command1_Click() {
    // Applying comes first, because closing the window writes nothing.
    btnApply_Click();
    btnClose_Click();
}

void frmToolbarSetup::btnClose_Click() { TOPMOST_MODULE::HideTopmost(*this); }

void frmToolbarSetup::Command2_Click() { SelectNoSymbols(); }

void frmToolbarSetup::Command3_Click() { SelectAllSymbols(); }
