/*
 * Gives the designer's forms their common services: making forms by registered name, opening
 * property dialogs and palettes, running command words, and helpers for lists, focus and settings.
 * Most functions start from MainView(), and without a main window they do nothing or give a plain
 * default. The shell owns the forms it makes in one list and sweeps out unloaded ones when a new
 * form is asked for and after a property dialog is shown. A graphic reaches a dialog through the
 * main window's SharedGraphic, which has to be set before the dialog loads.
 */
#include "plot/SHELL_MODULE.h"

#include <algorithm>
#include <exception>
#include <map>
#include <vector>

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/VFTOOLS.h"
#include "panelkit/STRINGTOOLS.h"
#include "platform/com/bstr.h"
#include "platform/forms/controls.h"
#include "platform/ini/ini.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "platform/window/window.h"
#include "plot/frmMainView.h"

namespace plot::SHELL_MODULE {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using namespace pagecomposer;

namespace {

std::map<std::string, FormMaker>& Makers() {
    // Built on first use, so a form may be registered at any time, whatever the start-up order of
    // other files.
    static std::map<std::string, FormMaker> makers;
    return makers;
}

// The forms the shell made, with whether each has been seen loaded and then seen unloaded.
// One is let go only at the sweep after the one that saw it unloaded, so that a form that
// unloaded itself inside a handler still running is not deleted under it.
struct MadeForm {
    std::unique_ptr<forms::Form> form;
    bool seenLoaded = false, seenUnloaded = false;
};
// The list may move its entries as it grows, but the forms stay where they are on the heap, so
// pointers handed out remain good until the form is erased.
std::vector<MadeForm>& Made() {
    static std::vector<MadeForm> made;
    return made;
}

void LetGoOfUnloaded() {
    auto& made = Made();
    // Erasing comes before marking, which gives the one sweep of delay: a form found unloaded now
    // is marked below and goes at the next sweep. Marking first would delete it at once.
    std::erase_if(made, [](const MadeForm& entry) { return entry.seenUnloaded && !entry.form->loaded(); });
    for (MadeForm& entry : made) {
        if (entry.form->loaded()) {
            entry.seenLoaded = true;
            // A form that was loaded again since the last sweep loses its mark and stays.
            entry.seenUnloaded = false;
        } else if (entry.seenLoaded) {
            entry.seenUnloaded = true;
        }
    }
}

// Unloads a form the shell made and lets it go at once (the palettes, shown modal).
void Discard(forms::Form* form) {
    if (!form) return;
    try {
        if (form->loaded()) form->Unload();
    } catch (const std::exception&) {
    }
    // A form that is still loaded, because its unload was refused or failed, stays in the list and
    // is left to the sweeps.
    if (form->loaded()) return;
    std::erase_if(Made(), [form](const MadeForm& entry) { return entry.form.get() == form; });
}

// Empty without a main window or an open template, so callers test the pointer before using it.
com::Ptr<IPlotGraphics> Selection() {
    com::Ptr<IPlotGraphics> selection;
    frmMainView* main = MainView();
    if (!main) return selection;
    if (com::Ptr<IPlotTemplate> tpl = main->Template()) tpl->get_Selection(selection.put());
    return selection;
}

std::string GraphicName(IPlotGraphic* graphic) {
    com::BStr name;
    if (!graphic || FAILED(graphic->get_Name(name.receive()))) return {};
    return name.utf8();
}

// Loads a palette, puts it at the mouse and shows it modal; returns once it has closed.
void ShowPalette(const char* name) {
    frmMainView* main = MainView();
    forms::Form* palette = NewDesignerForm(name);
    if (!main || !palette) return;
    // An exception while loading or showing ends the palette quietly; Discard below still runs, so
    // the form does not linger.
    try {
        palette->Load();
        // The cursor comes in pixels and Move wants twips: at 15 twips a pixel, x 100 becomes
        // 1500. If the position cannot be read, the palette stays where it loaded.
        platform::win::POINT at{};
        if (platform::win::GetCursorPos(&at))
            palette->Move(static_cast<double>(at.x) * main->TwipsPerPixelX,
                          static_cast<double>(at.y) * main->TwipsPerPixelY);
        palette->Show(forms::ShowMode::Modal, main);
    } catch (const std::exception&) {
    }
    Discard(palette);
}

// Where a property dialog opens: inside the main window's top right corner.
void PlaceBesideMainWindow(forms::Form& dialog, forms::Form& main) {
    constexpr double kInset = 600;
    // The max keeps a wide dialog from starting left of the main window. With left 1000 and width
    // 9000, a dialog 4000 wide opens at 5400, while one 9500 wide would land at -100 and is held
    // at 1000.
    dialog.Move(std::max(main.Left(), main.Left() + main.Width() - dialog.Width() - kInset), main.Top() + kInset);
}

template <class Matches>
bool SelectFirst(forms::ListControl& list, Matches matches) {
    for (std::int16_t i = 0; i < list.ListCount(); ++i)
        if (matches(i)) {
            // Only a match changes the selection; without one the list keeps what it had.
            list.setListIndex(i);
            return true;
        }
    return false;
}

template <class Matches>
bool SelectFirstLate(forms::Object& list, Matches matches) {
    // The same search for a control reached by property names at run time, so count and index
    // travel as variants.
    const std::int32_t count = forms::fromVariant<std::int32_t>(list.get("ListCount"));
    for (std::int32_t i = 0; i < count; ++i)
        if (matches(com::Variant(i))) {
            list.put("ListIndex", com::Variant(i));
            return true;
        }
    return false;
}

}  // namespace

frmMainView* MainView() { return frmMainView::Current(); }

// An empty maker takes the name out again, and registering a name twice keeps the later maker.
void RegisterDesignerForm(const std::string& name, FormMaker maker) {
    if (maker)
        Makers()[name] = std::move(maker);
    else
        Makers().erase(name);
}

bool IsDesignerFormRegistered(const std::string& name) { return Makers().count(name) != 0; }

// Returns null without a main window, for an unknown name or when the maker gives nothing. The
// shell keeps ownership, so the caller must not delete the form.
forms::Form* NewDesignerForm(const std::string& name) {
    LetGoOfUnloaded();
    frmMainView* main = MainView();
    const auto found = Makers().find(name);
    if (!main || found == Makers().end() || !found->second) return nullptr;
    // The form is made in the main window's module, whose Forms() collection FindPropertiesDialog
    // searches.
    std::unique_ptr<forms::Form> form = found->second(main->module());
    if (!form) return nullptr;
    Made().push_back({std::move(form), false});
    return Made().back().form.get();
}

std::string PropertiesDialogName(std::int32_t classId) {
    switch (classId) {
    case cidText: return "frmTextProps";
    case cidMetaText: return "frmMetaProps";
    case cidViewFrame: return "frmViewProps";
    case cidPicture: return "frmPictureProps";
    case cidScalebar: return "frmScalebarProps";
    case cidNorthArrow: return "frmNorthArrowProps";
    // Every other class, a plain cidGraphic included, gets the general dialog.
    default: return "frmGeneralProps";
    }
}

// The tag ties a dialog to its graphic by name; setting and searching both go through here so that
// they agree.
std::string PropertiesTag(const std::string& graphicName) { return "Props:" + graphicName; }

bool ShowGraphicProperties(IPlotGraphic* graphic) {
    frmMainView* main = MainView();
    if (!main || !graphic) return false;
    // Set before any dialog is made, because a dialog picks up its graphic from here while it
    // loads.
    main->SharedGraphic = com::Ptr<IPlotGraphic>::retain_raw(graphic);
    const std::string name = GraphicName(graphic);
    bool shown = false;
    try {
        // This call also sets PropsDialog, or clears it when nothing is found. If no form can then
        // be made, it stays null and nothing is shown.
        if (!FindPropertiesDialog(name)) {
            // Stays at this value when the class cannot be read, which leads to the general
            // dialog.
            std::int32_t classId = cidGraphic;
            graphic->get_ClassID(&classId);
            if (forms::Form* dialog = NewDesignerForm(PropertiesDialogName(classId))) {
                // The dialog loads here and takes the graphic from the shared reference.
                dialog->setTag(PropertiesTag(name));
                main->PropsDialog = dialog;
            }
        }
        // Reached for a dialog just made and for one already open, so asking again moves the open
        // one back beside the main window.
        if (forms::Form* dialog = main->PropsDialog) {
            PlaceBesideMainWindow(*dialog, *main);
            dialog->Show(forms::ShowMode::Modeless, main);
            shown = true;
        }
    } catch (const std::exception&) {
    }
    LetGoOfUnloaded();
    // Dropped on every path past the checks, also after an exception; the dialog lives on its own
    // reference.
    main->SharedGraphic.reset();
    return shown;
}

bool FindPropertiesDialog(const std::string& graphicName) {
    frmMainView* main = MainView();
    if (!main) return false;
    // Cleared first, so a failed search never leaves a pointer to an earlier dialog behind.
    main->PropsDialog = nullptr;
    const std::string tag = PropertiesTag(graphicName);
    forms::FormsCollection& loaded = main->module().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i) {
        forms::Form& form = loaded.Item(i);
        if (form.Tag() == tag) {
            main->PropsDialog = &form;
            return true;
        }
    }
    return false;
}

// On success the graphic is left in SharedGraphic for the caller. With none or several selected
// the reference is empty, since it is reset before the count is looked at.
bool SingleSelectedGraphic() {
    frmMainView* main = MainView();
    if (!main) return false;
    main->SharedGraphic.reset();
    com::Ptr<IPlotGraphics> selection = Selection();
    std::int32_t count = 0;
    if (!selection || FAILED(selection->get_Count(&count)) || count != 1) return false;
    selection->First();
    selection->Next(main->SharedGraphic.put());
    return static_cast<bool>(main->SharedGraphic);
}

std::int32_t SelectionCount() {
    std::int32_t count = 0;
    if (com::Ptr<IPlotGraphics> selection = Selection())
        if (FAILED(selection->get_Count(&count))) count = 0;
    return count;
}

bool GraphicNameExists(const std::string& name) {
    frmMainView* main = MainView();
    com::Ptr<IPlotTemplate> tpl = main ? main->Template() : com::Ptr<IPlotTemplate>();
    if (!tpl) return false;
    com::Ptr<IPlotGraphic> graphic;
    const com::BStr text = com::BStr::from_utf8(name);
    // Both tests are needed: the lookup must succeed and also hand back a graphic.
    return SUCCEEDED(tpl->FindGraphic(text.get(), graphic.put())) && graphic;
}

void ShowColourPicker(std::int16_t mode) {
    frmMainView* main = MainView();
    if (!main) return;
    // Set before the palette opens, because ShowPalette returns only after the modal form has
    // closed.
    main->ColourMode = mode;
    ShowPalette("frmColourPalette");
}

void ShowLinePalette() { ShowPalette("frmLinePalette"); }

void ShowFillPalette() { ShowPalette("frmFillPalette"); }

// True means the word was recognised, not that something happened: a tool word without a main
// window is still true. False leaves the command to the caller.
bool ExecuteCommand(const std::string& command, std::int16_t flag) {
    (void)flag;
    const std::string word = vb::UCase(command);
    static constexpr struct {
        const char* word;
        std::int16_t mode;
    } kColours[] = {{"TEXTRGB", cmText}, {"LINERGB", cmLine}, {"SHADOWRGB", cmShadow},
                    {"BACKRGB", cmBack}, {"FORERGB", cmFore}};
    static constexpr struct {
        const char* word;
        std::int32_t tool;
    } kTools[] = {{"VFPICKUPCENTRE", toolVFPickupCentre}, {"VFPICKUPORG", toolVFPickupOrg},
                  {"VFPICKUPGRID", toolVFPickupGrid},     {"VFDRAGSCROLL", toolVFDragScroll},
                  {"VFZOOMMARQUEE", toolVFZoomMarquee},   {"VFMASKMARQUEE", toolVFMaskMarquee}};
    if (word == "LINESTYLE") return ShowLinePalette(), true;
    if (word == "FILLSTYLE") return ShowFillPalette(), true;
    for (const auto& colour : kColours)
        if (word == colour.word) return ShowColourPicker(colour.mode), true;
    for (const auto& tool : kTools)
        if (word == tool.word) {
            if (frmMainView* main = MainView()) main->InstallTool(tool.tool);
            return true;
        }
    return false;
}

bool IsSystemArea(std::string_view name) {
    const std::string upper = vb::UCase(name);
    // The names must match whole, but "-D" may stand anywhere: "roads-d2" counts, "roads" does
    // not.
    return upper == "TOPOLOGY" || upper == "FREETEXT" || upper == "TEXTLINKS" || upper.find("-D") != std::string::npos;
}

bool ReadAreaId(std::string_view text, std::int32_t& id) {
    // Val reads the leading number and gives 0 for text without one. Halves go to the even
    // neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
    const double value = com::round_half_even(vb::Val(text));
    // Written as a negated range so that a NaN is refused as well; the cast below needs a value
    // that fits.
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
    id = static_cast<std::int32_t>(value);
    return true;
}

// Entries are split at "|" and their fields at ";", name first and then id.
// "TOPOLOGY;3|Roads;4|x-D1;7" adds 3 and 7, so a list holding "5" becomes "5;3;7". Ids already in
// the list are not looked for.
void AddSystemAreasOf(std::string_view areasText, std::string& selectedAreas) {
    std::string rest(areasText);
    while (!rest.empty()) {
        // NextToken takes the token off the front of the text, which is what brings this loop to
        // its end.
        std::string entry = NextToken(rest, "|");
        const std::string name = NextToken(entry, ";");
        std::int32_t id = 0;
        if (!IsSystemArea(name) || !ReadAreaId(NextToken(entry, ";"), id)) continue;
        if (!selectedAreas.empty()) selectedAreas += ";";
        selectedAreas += std::to_string(id);
    }
}

void AddSystemAreas(std::string& selectedAreas) {
    frmMainView* main = MainView();
    if (!main || !main->PlotServer) return;
    com::BStr areas;
    // Without a server, or when it cannot list its areas, the selection text stays as it came.
    if (FAILED(main->PlotServer->GetAvailableAreas(areas.receive()))) return;
    AddSystemAreasOf(areas.utf8(), selectedAreas);
}

void SetMainWindowOwner(forms::Form& form) {
    if (frmMainView* main = MainView()) form.setOwner(main);
}

void ReleaseMainWindowOwner(forms::Form& form) {
    frmMainView* main = MainView();
    // Ownership passes to the main window's own owner, or to none, before the form is hidden, so
    // the form no longer hangs on the main window.
    form.setOwner(main ? main->owner() : nullptr);
    form.Hide();
}

void CentreForm(forms::Form& form, forms::Form& over) {
    // A form larger than the one beneath gets a negative offset and sticks out evenly on both
    // sides.
    form.Move(over.Left() + (over.Width() - form.Width()) / 2, over.Top() + (over.Height() - form.Height()) / 2);
}

bool SelectByItemData(forms::ListControl& list, std::int32_t value) {
    return SelectFirst(list, [&](std::int16_t i) { return list.ItemData(i) == value; });
}

bool SelectByItemData(forms::Object& list, std::int32_t value) {
    return SelectFirstLate(list, [&](const com::Variant& i) { return forms::fromVariant<std::int32_t>(list.get("ItemData", {i})) == value; });
}

bool SelectByText(forms::ListControl& list, const std::string& text) {
    return SelectFirst(list, [&](std::int16_t i) { return list.List(i) == text; });
}

bool SelectByText(forms::Object& list, const std::string& text) {
    return SelectFirstLate(list, [&](const com::Variant& i) { return forms::fromVariant<std::string>(list.get("List", {i})) == text; });
}

void SelectFieldText(forms::TextBox& box) {
    try {
        // A disabled box cannot take the focus, so it is skipped; failures of the calls below are
        // swallowed, as focus is only a convenience here.
        if (!box.Enabled()) return;
        box.SetFocus();
        // The start is set before the length, so the selection runs from the first character over
        // the whole text.
        box.setSelStart(0);
        box.setSelLength(static_cast<std::int32_t>(vb::Len(box.Text())));
    } catch (const std::exception&) {
    }
}

void FocusControl(forms::Control& control) {
    try {
        if (control.Enabled()) control.SetFocus();
    } catch (const std::exception&) {
    }
}

std::string NextToken(std::string& text, std::string_view separator) { return panelkit::NextToken(text, separator); }

std::string ReadSetting(const std::string& section, const std::string& key, const std::string& defaultValue,
                        const std::string& file) {
    constexpr std::uint32_t kLongest = 2048;
    // One more than the longest value, for the terminator; text beyond 2048 characters is cut.
    std::vector<char> buffer(kLongest + 1, '\0');
    GetPrivateProfileString(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                            static_cast<std::uint32_t>(buffer.size()), file.c_str());
    return std::string(buffer.data());
}

std::string ReadDesignerSetting(const std::string& key, const std::string& defaultValue) {
    frmMainView* main = MainView();
    // Without a main window the file falls back to PLOTCFG.INI, the same choice WriteSetting
    // makes, so a written value is read back from the same place.
    return ReadSetting(kDesignerSection, key, defaultValue, main ? main->SettingsFile : "PLOTCFG.INI");
}

void WriteSetting(const std::string& key, const std::string& value) {
    frmMainView* main = MainView();
    WritePrivateProfileString(kDesignerSection, key.c_str(), value.c_str(),
                              (main ? main->SettingsFile : std::string("PLOTCFG.INI")).c_str());
}

}  // namespace plot::SHELL_MODULE
