// The sheet designer's shell routines: property dialogs found or made by a graphic's class
// id, the selection as the dialogs read it, the palettes' openers, the command dispatcher,
// system areas, owner windows, placing forms, list and text-box helpers, tokens of a text
// and the settings file PLOTCFG.INI. They work on the main window that is loaded now.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pagecomposer/PCLIB.h"

namespace platform::forms {
class Control;
class Form;
class ListControl;
class Module;
class Object;
class TextBox;
}  // namespace platform::forms

namespace plot {

class frmMainView;

namespace SHELL_MODULE {

// The designer's main window loaded now (the last one loaded); null when none is.
frmMainView* MainView();

// The designer's dialogs and palettes by form name ("frmViewProps", "frmLinePalette" ...):
// each a maker of a new instance. A name registered again replaces the maker; an empty
// maker takes the name away.
using FormMaker = std::function<std::unique_ptr<platform::forms::Form>(platform::forms::Module&)>;
void RegisterDesignerForm(const std::string& name, FormMaker maker);
bool IsDesignerFormRegistered(const std::string& name);
// A new instance of the named form, not loaded yet; null for a name without a maker. The
// shell keeps it and lets it go once it has unloaded.
platform::forms::Form* NewDesignerForm(const std::string& name);

// The property dialog's form name for a graphic's class id.
std::string PropertiesDialogName(std::int32_t classId);
// The tag text a property dialog of that graphic carries: "Props:" and the name.
std::string PropertiesTag(const std::string& graphicName);

// Finds the open property dialog of the graphic or makes one for its class id, places it
// beside the main window and shows it modeless, owned by the main window; the shared
// reference holds the graphic while the dialog loads. False when there is no dialog for
// the graphic (no main window, or no form of that name).
bool ShowGraphicProperties(pagecomposer::IPlotGraphic* graphic);
// The first loaded form whose tag is "Props:" and the name, kept as the main window's
// dialog reference (emptied first); whether one was found.
bool FindPropertiesDialog(const std::string& graphicName);
// Puts the only selected graphic into the shared reference (emptied first); whether it is set.
bool SingleSelectedGraphic();
// The number of selected graphics (0 without a template).
std::int32_t SelectionCount();
// Whether the open template has a graphic of that name.
bool GraphicNameExists(const std::string& name);

// Colour modes of the colour palette.
enum ColourModeValue : std::int16_t {
    cmText = 1, cmLine = 2, cmShadow = 3, cmBack = 4, cmFore = 5, cmDialog = 6
};
// Stores the mode in the shared colour mode, shows the colour palette modal at the mouse
// and returns once it has closed.
void ShowColourPicker(std::int16_t mode);
void ShowLinePalette();
void ShowFillPalette();

// The command dispatcher: the palettes' commands ("LINESTYLE", "FILLSTYLE", "TEXTRGB",
// "LINERGB", "SHADOWRGB", "BACKRGB", "FORERGB") and the view-frame tools ("VFPICKUPCENTRE",
// "VFPICKUPORG", "VFPICKUPGRID", "VFDRAGSCROLL", "VFZOOMMARQUEE", "VFMASKMARQUEE"). Flag 1
// when a toggle button was pressed down, else 0. Whether the command is known.
bool ExecuteCommand(const std::string& command, std::int16_t flag);

// Whether the area is one of the engine's own: "TOPOLOGY", "FREETEXT", "TEXTLINKS" in upper
// case, or a name holding "-D".
bool IsSystemArea(std::string_view name);
// An area identifier as an area text holds it: its leading number rounded half to even;
// false for one outside the 32-bit range, which no area has.
bool ReadAreaId(std::string_view text, std::int32_t& id);
// Appends the identifiers of the server's system areas to an area identifier list.
void AddSystemAreas(std::string& selectedAreas);
// Appends the identifiers of the system areas in an area text ("name;id;type|..."); an entry
// whose identifier cannot be read is passed over.
void AddSystemAreasOf(std::string_view areasText, std::string& selectedAreas);

// The main window becomes the form's owner, so that it floats above it.
void SetMainWindowOwner(platform::forms::Form& form);
// The form gets the main window's own owner back and is hidden.
void ReleaseMainWindowOwner(platform::forms::Form& form);
// Moves the form so that its centre lies on the other's.
void CentreForm(platform::forms::Form& form, platform::forms::Form& over);

// Selects the first entry whose item data (or text, compared exactly) matches, which runs
// the list's Click; false, the selection unchanged, when none does. The Object forms reach
// a hosted list (ObList) by its members.
bool SelectByItemData(platform::forms::ListControl& list, std::int32_t value);
bool SelectByItemData(platform::forms::Object& list, std::int32_t value);
bool SelectByText(platform::forms::ListControl& list, const std::string& text);
bool SelectByText(platform::forms::Object& list, const std::string& text);
// Focuses an enabled box and selects its whole text; errors are ignored.
void SelectFieldText(platform::forms::TextBox& box);
// Focuses an enabled control; errors are ignored.
void FocusControl(platform::forms::Control& control);

// The part of the text before the first separator; the text keeps what follows it. No
// separator in the text: the whole text, the text left empty. An empty separator: the
// empty text, the text unchanged.
std::string NextToken(std::string& text, std::string_view separator);

// The key's value in the INI file (at most 2048 characters), or the default.
std::string ReadSetting(const std::string& section, const std::string& key, const std::string& defaultValue,
                        const std::string& file);
// The key of the section "Sheetdesigner" of PLOTCFG.INI.
inline constexpr const char* kDesignerSection = "Sheetdesigner";
std::string ReadDesignerSetting(const std::string& key, const std::string& defaultValue);
// Writes the key in that section; failures are ignored.
void WriteSetting(const std::string& key, const std::string& value);

}  // namespace SHELL_MODULE
}  // namespace plot
