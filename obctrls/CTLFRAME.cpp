/*
 * Describes the five form controls to COM and holds what their units share. Constant tables give
 * each control's identity, enumerations, interfaces and events; the registry scripts and the type
 * library are built from them, and MembersOf joins the interface rows to the functions that carry
 * them out. Attach and detach manage one module-wide set of resources and the line pattern bitmap,
 * so the pattern exists only between those two calls. Further helpers load default icons and ask a
 * container for its ambient settings. The last part reads a stored property set: its dictionary
 * creates named entries, and the values read after it fill them by id.
 */
#include "obctrls/CTLFRAME.h"

#include "obctrls/OBGRID.h"

#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "obctrls/OBEDIT.h"
#include "obctrls/OBSPIN.h"
#include "orbel/COMUTIL.h"
#include "orbel/PENLINK.h"
#include "platform/com/bstr.h"
#include "platform/com/regscript.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/sys/bytes.h"
#include "platform/win/resources.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

// ---- identity ----

namespace {

// One row per control: name, class, default interface, event interface and two resource numbers.
// ControlRegistryScript uses the address of a row as its cache key, so rows should be passed on by
// reference and not copied.
constexpr ControlClassInfo kClasses[] = {
    {"ObCombo", &CLSID_ObCombo, &IID_IObCombo, &DIID__ObComboEvents, 102, 209},
    {"ObList", &CLSID_ObList, &IID_IObList, &DIID__ObListEvents, 103, 214},
    {"ObGrid", &CLSID_ObGrid, &IID_IObGrid, &DIID__ObGridEvents, 104, 211},
    {"ObEdit", &CLSID_ObEdit, &IID_IObEdit, &DIID__ObEditEvents, 218, 210},
    {"ObSpin", &CLSID_ObSpin, &IID_IObSpin, &DIID__ObSpinEvents, 223, 215},
};

// The program identifier repeats the name on both sides of the dot, so ObCombo is registered as
// ObCombo.ObCombo with the title ObCombo Class. All five scripts point to the same type library.
std::string MakeScript(const ControlClassInfo& c) {
    const std::string name = c.name;
    com::ClassScript script;
    script.clsid = c.clsid->to_string();
    script.progId = name + "." + name;
    script.title = name + " Class";
    script.typeLib = LIBID_FormWidgets.to_string();
    script.independentNamesClass = false;
    script.control = true;
    script.toolboxBitmap = c.toolboxBitmap;
    return com::class_registry_script(script);
}

}  // namespace

std::span<const ControlClassInfo> FormWidgetsClasses() {
    return kClasses;
}

// Builds a script on the first request and keeps it for the life of the process. The returned
// pointer stays valid because map nodes do not move when others are added and a finished string is
// not changed again. The lock covers both the lookup and the building, so two threads cannot build
// the same entry.
const char* ControlRegistryScript(const ControlClassInfo& info) {
    static std::mutex lock;
    static std::map<const ControlClassInfo*, std::string> scripts;
    std::lock_guard<std::mutex> hold(lock);
    auto [at, fresh] = scripts.try_emplace(&info);
    if (fresh) at->second = MakeScript(info);
    return at->second.c_str();
}

// ---- the type library ----

namespace {

using com::EnumDesc;
using com::EnumValue;
using com::ImplDesc;
using com::InterfaceDesc;
using com::InterfaceKind;

// These numbers are what clients compile in and what properties exchange, so an existing value
// must keep its meaning; new names can only be added with new values.
constexpr EnumValue kMultiSelect[] = {
    {"ocMultiSelectNone", 0}, {"ocMultiSelectSimple", 1}, {"ocMultiSelectExtended", 2}};
constexpr EnumValue kBorderStyle[] = {{"ocBorderNone", 0}, {"ocBorderSingle", 1}};
// The scroll bar enumerations are not interchangeable. The value 1 means automatic here,
// horizontal in kEditScrollBar and vertical in kGridScrollBar.
constexpr EnumValue kScrollBar[] = {
    {"ocScrollBarNone", 0}, {"ocScrollBarAutomatic", 1}, {"ocScrollBarVertical", 2}, {"ocScrollBarBoth", 3}};
// The names are the library's; the painter draws 1 dotted and 2 solid.
constexpr EnumValue kGridLineStyle[] = {{"ocGridLineNone", 0}, {"ocGridLineSolid", 1}, {"ocGridLineDotted", 2}};
constexpr EnumValue kEditScrollBar[] = {{"editScrollBarNone", 0},
                                        {"editScrollBarHorizontal", 1},
                                        {"editScrollBarVertical", 2},
                                        {"editScrollBarBoth", 3}};
constexpr EnumValue kEditAlignment[] = {{"editLeftJustify", 0}, {"editCentreJustify", 1}, {"editRightJustify", 2}};
constexpr EnumValue kEditBorderStyle[] = {
    {"editBorderStyleNone", 0}, {"editBorderStyleSingle", 1}, {"editBorderStyleUnderline", 2}};
constexpr EnumValue kEditCombStyle[] = {{"editCombStyleDefault", 0}, {"editCombStyleBox", 1}};
constexpr EnumValue kEditInkDataMode[] = {{"editInkDataModeReplace", 0}, {"editInkDataModeMerge", 1}};
constexpr EnumValue kEditStyle[] = {{"editStyleNormal", 0}, {"editStyleHandwriting", 1}, {"editStyleBoxed", 2}};
constexpr EnumValue kAppearance[] = {{"appearanceFlat", 0}, {"appearance3D", 1}};
constexpr EnumValue kComboBox[] = {{"ocComboDropDown", 0}, {"ocComboSimple", 1}, {"ocComboDropDownList", 2}};
constexpr EnumValue kGridScrollBar[] = {{"ocGridScrollBarNone", 0},
                                        {"ocGridScrollBarVertical", 1},
                                        {"ocGridScrollBarHorizontal", 2},
                                        {"ocGridScrollBarBoth", 3},
                                        {"ocGridScrollBarAutomatic", 4}};
constexpr EnumValue kGridSelMode[] = {
    {"ocGridSelModeCell", 0}, {"ocGridSelModeRow", 1}, {"ocGridSelModeCol", 2}, {"ocGridSelModeNone", 3}};
constexpr EnumValue kGridFocusMode[] = {
    {"ocGridFocusModeCell", 0}, {"ocGridFocusModeSelection", 1}, {"ocGridFocusModeNone", 2}};
constexpr EnumValue kGridColorScheme[] = {{"ocGridColorSchemePlain", 0},
                                          {"ocGridColorSchemeAlternatingRows", 1},
                                          {"ocGridColorSchemeAlternatingColumns", 2}};
// Bit flags, unlike the plain choices above: asgWidth with asgHeight is 1 + 2 = 3. A further flag
// would need the next free bit, 64.
constexpr EnumValue kAutoSize[] = {{"asgWidth", 1},           {"asgHeight", 2},     {"asgOnlyIncreaseWidth", 4},
                                   {"asgOnlyIncreaseHeight", 8}, {"asgRowLabels", 16}, {"asgColLabels", 32}};
// Two bits have two names each: 8 is both rcfCentre and rcfVCentre, and 16 is both rcfRight and
// rcfBottom. The number alone therefore does not tell which name was meant.
constexpr EnumValue kRowColumnFormat[] = {{"rcfHidden", 1}, {"rcfReadOnly", 2}, {"rcfFixedSize", 4}, {"rcfCentre", 8},
                                          {"rcfRight", 16}, {"rcfVCentre", 8},  {"rcfBottom", 16}};

// Ties each value table to its public name. The same names are repeated as strings in kTypeOrder,
// so a renamed or added enumeration has to be entered there too.
constexpr EnumDesc kEnums[] = {
    {"MultiSelectConstants", kMultiSelect},
    {"BorderStyleConstants", kBorderStyle},
    {"ScrollBarConstants", kScrollBar},
    {"GridLineStyleConstants", kGridLineStyle},
    {"EditScrollBarConstants", kEditScrollBar},
    {"EditAlignmentConstants", kEditAlignment},
    {"EditBorderStyleConstants", kEditBorderStyle},
    {"EditCombStyleConstants", kEditCombStyle},
    {"EditInkDataModeConstants", kEditInkDataMode},
    {"EditStyleConstants", kEditStyle},
    {"ControlAppearanceConstants", kAppearance},
    {"ComboBoxConstants", kComboBox},
    {"GridScrollBarConstants", kGridScrollBar},
    {"GridSelModeConstants", kGridSelMode},
    {"GridFocusModeConstants", kGridFocusMode},
    {"GridColorSchemeConstants", kGridColorScheme},
    {"AutoSizeGridFlagConstants", kAutoSize},
    {"RowColumnFormatFlags", kRowColumnFormat},
};

// ObCombo: its events and its members in type-library order.
namespace combo_lib {
using com::FuncDesc;
using com::ParamDesc;
using com::INVOKE_FUNC;
using com::INVOKE_PROPERTYGET;
using com::INVOKE_PROPERTYPUT;
using com::INVOKE_PROPERTYPUTREF;
constexpr unsigned kRet = com::PARAM_RETVAL;
// Key events declare their arguments by reference, so a handler is given the control's variable
// rather than a copy of its value.
constexpr ParamDesc keys[] = {{"KeyCode", com::VT_I2, com::PARAM_BYREF}, {"Shift", com::VT_I2, com::PARAM_BYREF}};
constexpr ParamDesc keyAscii[] = {{"KeyAscii", com::VT_I2, com::PARAM_BYREF}};
constexpr ParamDesc userDraw[] = {{"hDC", com::VT_I4},      {"itemIndex", com::VT_I4}, {"itemLeft", com::VT_I4},
                                  {"itemTop", com::VT_I4},  {"itemRight", com::VT_I4}, {"itemBottom", com::VT_I4}};
// An event is identified to a client's sink by its number. The numbers belong to this control
// alone: Click is 3 here but 1 in the list's events.
constexpr FuncDesc events[] = {
    {"DropDown", 1, INVOKE_FUNC}, {"Change", 2, INVOKE_FUNC},        {"Click", 3, INVOKE_FUNC},
    {"KeyDown", 4, INVOKE_FUNC, keys}, {"KeyPress", 5, INVOKE_FUNC, keyAscii}, {"KeyUp", 6, INVOKE_FUNC, keys},
    {"UserDraw", 7, INVOKE_FUNC, userDraw},
};
// The parameter lists are shared by type, not by property. ForeColor and Style both use getI4, for
// instance, so changing a list changes the signature of every member that names it.
constexpr ParamDesc getI4[] = {{"pValue", com::VT_I4, kRet}};
constexpr ParamDesc putI4[] = {{"Value", com::VT_I4}};
constexpr ParamDesc getI2[] = {{"pValue", com::VT_I2, kRet}};
constexpr ParamDesc putI2[] = {{"Value", com::VT_I2}};
constexpr ParamDesc getBool[] = {{"pValue", com::VT_BOOL, kRet}};
constexpr ParamDesc putBool[] = {{"Value", com::VT_BOOL}};
constexpr ParamDesc getText[] = {{"pValue", com::VT_BSTR, kRet}};
constexpr ParamDesc putText[] = {{"Value", com::VT_BSTR}};
constexpr ParamDesc getObject[] = {{"pValue", com::VT_DISPATCH, kRet}};
constexpr ParamDesc putObject[] = {{"Value", com::VT_DISPATCH}};
constexpr ParamDesc getIndexedText[] = {{"Index", com::VT_I2}, {"pValue", com::VT_BSTR, kRet}};
constexpr ParamDesc putIndexedText[] = {{"Index", com::VT_I2}, {"Value", com::VT_BSTR}};
constexpr ParamDesc getIndexedI4[] = {{"Index", com::VT_I2}, {"pValue", com::VT_I4, kRet}};
constexpr ParamDesc putIndexedI4[] = {{"Index", com::VT_I2}, {"Value", com::VT_I4}};
constexpr ParamDesc getIndexedI2[] = {{"Index", com::VT_I2}, {"pValue", com::VT_I2, kRet}};
constexpr ParamDesc putIndexedI2[] = {{"Index", com::VT_I2}, {"Value", com::VT_I2}};
// Index is a VARIANT because automation marks an omitted optional argument inside the variant
// itself; a plain integer would have no way to say that it was left out.
constexpr ParamDesc addItem[] = {{"Item", com::VT_BSTR}, {"Index", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr ParamDesc removeItem[] = {{"Index", com::VT_I2}};
constexpr ParamDesc addItemAndData[] = {
    {"Item", com::VT_BSTR}, {"ItemData", com::VT_I4}, {"Index", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr ParamDesc itemWidth[] = {{"First", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                   {"Last", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                   {"pValue", com::VT_I4, kRet}};
// Reading and writing a property are separate rows with the same number, told apart by the invoke
// kind; object properties have a third row for assignment by reference. MembersOf pairs rows with
// functions by position, so a row added in the middle moves all later ones and the function list
// must change with it. The negative numbers are the standard automation ones that containers
// recognise, such as -512 for Font.
constexpr FuncDesc members[] = {
    {"ForeColor", -513, INVOKE_PROPERTYGET, getI4},          {"ForeColor", -513, INVOKE_PROPERTYPUT, putI4},
    {"BackColor", -501, INVOKE_PROPERTYGET, getI4},          {"BackColor", -501, INVOKE_PROPERTYPUT, putI4},
    {"Text", -517, INVOKE_PROPERTYGET, getText},             {"Text", -517, INVOKE_PROPERTYPUT, putText},
    {"Font", -512, INVOKE_PROPERTYGET, getObject},           {"Font", -512, INVOKE_PROPERTYPUT, putObject},
    {"Font", -512, INVOKE_PROPERTYPUTREF, putObject},        {"Enabled", -514, INVOKE_PROPERTYGET, getBool},
    {"Enabled", -514, INVOKE_PROPERTYPUT, putBool},          {"List", 1, INVOKE_PROPERTYGET, getIndexedText},
    {"List", 1, INVOKE_PROPERTYPUT, putIndexedText},         {"ItemData", 2, INVOKE_PROPERTYGET, getIndexedI4},
    {"ItemData", 2, INVOKE_PROPERTYPUT, putIndexedI4},       {"NewIndex", 3, INVOKE_PROPERTYGET, getI2},
    {"ListCount", 4, INVOKE_PROPERTYGET, getI2},             {"ListIndex", 5, INVOKE_PROPERTYGET, getI2},
    {"ListIndex", 5, INVOKE_PROPERTYPUT, putI2},             {"Sorted", 6, INVOKE_PROPERTYGET, getBool},
    {"Sorted", 6, INVOKE_PROPERTYPUT, putBool},              {"Icons", 7, INVOKE_PROPERTYGET, getObject},
    {"Icons", 7, INVOKE_PROPERTYPUT, putObject},             {"Icons", 7, INVOKE_PROPERTYPUTREF, putObject},
    {"IconWidth", 8, INVOKE_PROPERTYGET, getI2},             {"IconWidth", 8, INVOKE_PROPERTYPUT, putI2},
    {"IconHeight", 9, INVOKE_PROPERTYGET, getI2},            {"IconHeight", 9, INVOKE_PROPERTYPUT, putI2},
    {"IconTransparentColor", 10, INVOKE_PROPERTYGET, getI4}, {"IconTransparentColor", 10, INVOKE_PROPERTYPUT, putI4},
    {"ColumnCount", 11, INVOKE_PROPERTYGET, getI2},          {"ColumnCount", 11, INVOKE_PROPERTYPUT, putI2},
    {"ColumnWidth", 12, INVOKE_PROPERTYGET, getIndexedI2},   {"ColumnWidth", 12, INVOKE_PROPERTYPUT, putIndexedI2},
    {"Style", 13, INVOKE_PROPERTYGET, getI4},                {"Style", 13, INVOKE_PROPERTYPUT, putI4},
    {"FixedHeight", 14, INVOKE_PROPERTYGET, getBool},        {"FixedHeight", 14, INVOKE_PROPERTYPUT, putBool},
    {"DropDownRows", 15, INVOKE_PROPERTYGET, getI2},         {"DropDownRows", 15, INVOKE_PROPERTYPUT, putI2},
    {"TabWidth", 16, INVOKE_PROPERTYGET, getI2},             {"TabWidth", 16, INVOKE_PROPERTYPUT, putI2},
    {"AddItem", 17, INVOKE_FUNC, addItem},                   {"Clear", 18, INVOKE_FUNC},
    {"RemoveItem", 19, INVOKE_FUNC, removeItem},             {"DropDown", 20, INVOKE_PROPERTYGET, getBool},
    {"DropDown", 20, INVOKE_PROPERTYPUT, putBool},           {"hWnd", -515, INVOKE_PROPERTYGET, getI4},
    {"AddItemAndData", 21, INVOKE_FUNC, addItemAndData},     {"ItemWidth", 22, INVOKE_PROPERTYGET, itemWidth},
};
}  // namespace combo_lib

// The members of each interface come with its control.
constexpr InterfaceDesc kComboEvents{"_ObComboEvents", DIID__ObComboEvents, InterfaceKind::DispatchOnly,
                                     combo_lib::events};
// Dual means that clients can call through the function table or by dispatch number. The event
// interface above is dispatch only, since there the control is the caller and the client supplies
// the object.
constexpr InterfaceDesc kCombo{"IObCombo", IID_IObCombo, InterfaceKind::Dual, combo_lib::members};
// ---- ObList: its members and events in the library's order ----
namespace oblist_desc {
using com::FuncDesc;
using com::ParamDesc;
// Short forms of the invoke kinds, used by the tables of this namespace.
constexpr com::WORD G = com::INVOKE_PROPERTYGET, P = com::INVOKE_PROPERTYPUT, R = com::INVOKE_PROPERTYPUTREF,
               F = com::INVOKE_FUNC;
constexpr unsigned RET = com::PARAM_RETVAL, OPT = com::PARAM_OPTIONAL, REF = com::PARAM_BYREF;
constexpr ParamDesc retColor[] = {{"pclr", com::VT_I4, RET}}, inColor[] = {{"clr", com::VT_I4}};
// These two lists also serve Icons, because both properties pass an object as VT_DISPATCH. Type
// libraries carry parameter names, so Icons is published with ppFont and pFont.
constexpr ParamDesc retFont[] = {{"ppFont", com::VT_DISPATCH, RET}}, inFont[] = {{"pFont", com::VT_DISPATCH}};
constexpr ParamDesc retBool[] = {{"pbool", com::VT_BOOL, RET}}, inBool[] = {{"vbool", com::VT_BOOL}};
constexpr ParamDesc retLong[] = {{"pval", com::VT_I4, RET}}, inLong[] = {{"val", com::VT_I4}};
constexpr ParamDesc retShort[] = {{"pval", com::VT_I2, RET}}, inShort[] = {{"val", com::VT_I2}};
constexpr ParamDesc retText[] = {{"pstr", com::VT_BSTR, RET}}, inText[] = {{"str", com::VT_BSTR}};
constexpr ParamDesc getList[] = {{"index", com::VT_I2}, {"pstr", com::VT_BSTR, RET}};
constexpr ParamDesc putList[] = {{"index", com::VT_I2}, {"str", com::VT_BSTR}};
constexpr ParamDesc getData[] = {{"index", com::VT_I2}, {"pval", com::VT_I4, RET}};
constexpr ParamDesc putData[] = {{"index", com::VT_I2}, {"val", com::VT_I4}};
constexpr ParamDesc getWidth[] = {{"index", com::VT_I2}, {"pval", com::VT_I2, RET}};
constexpr ParamDesc putWidth[] = {{"index", com::VT_I2}, {"val", com::VT_I2}};
// Selected takes a 32-bit index, while List, ItemData and ColumnWidth take a 16-bit one. The types
// are part of the published signature, so the lists cannot be merged.
constexpr ParamDesc getSelected[] = {{"index", com::VT_I4}, {"pbool", com::VT_BOOL, RET}};
constexpr ParamDesc putSelected[] = {{"index", com::VT_I4}, {"vbool", com::VT_BOOL}};
constexpr ParamDesc addItem[] = {{"item", com::VT_BSTR}, {"index", com::VT_VARIANT, OPT}};
constexpr ParamDesc addItemAndData[] = {
    {"item", com::VT_BSTR}, {"ItemData", com::VT_I4}, {"index", com::VT_VARIANT, OPT}};
constexpr ParamDesc range[] = {{"first", com::VT_VARIANT, OPT}, {"last", com::VT_VARIANT, OPT}};
constexpr ParamDesc rangeLong[] = {
    {"first", com::VT_VARIANT, OPT}, {"last", com::VT_VARIANT, OPT}, {"pval", com::VT_I4, RET}};
constexpr ParamDesc index16[] = {{"index", com::VT_I2}};

// Numbers agree with the combo box only in part and must not be carried over. FixedHeight is 13
// here and 14 there, AddItem is 14 against 17, and Text is 28 instead of the standard -517. As in
// the combo box's table, the position of a row decides which function MembersOf gives it.
constexpr FuncDesc kMembers[] = {
    {"ForeColor", -513, G, retColor}, {"ForeColor", -513, P, inColor},
    {"BackColor", -501, G, retColor}, {"BackColor", -501, P, inColor},
    {"Font", -512, G, retFont}, {"Font", -512, P, inFont}, {"Font", -512, R, inFont},
    {"BorderStyle", -504, G, retLong}, {"BorderStyle", -504, P, inLong},
    {"Enabled", -514, G, retBool}, {"Enabled", -514, P, inBool},
    {"List", 1, G, getList}, {"List", 1, P, putList},
    {"ItemData", 2, G, getData}, {"ItemData", 2, P, putData},
    {"NewIndex", 3, G, retShort},
    {"ListCount", 4, G, retShort},
    {"ListIndex", 5, G, retShort}, {"ListIndex", 5, P, inShort},
    {"Sorted", 6, G, retBool}, {"Sorted", 6, P, inBool},
    {"Icons", 7, G, retFont}, {"Icons", 7, P, inFont}, {"Icons", 7, R, inFont},
    {"IconWidth", 8, G, retShort}, {"IconWidth", 8, P, inShort},
    {"IconHeight", 9, G, retShort}, {"IconHeight", 9, P, inShort},
    {"IconTransparentColor", 10, G, retColor}, {"IconTransparentColor", 10, P, inColor},
    {"ColumnCount", 11, G, retShort}, {"ColumnCount", 11, P, inShort},
    {"ColumnWidth", 12, G, getWidth}, {"ColumnWidth", 12, P, putWidth},
    {"FixedHeight", 13, G, retBool}, {"FixedHeight", 13, P, inBool},
    {"AddItem", 14, F, addItem},
    {"IntegralHeight", 15, G, retBool}, {"IntegralHeight", 15, P, inBool},
    {"MultiSelect", 16, G, retLong}, {"MultiSelect", 16, P, inLong},
    {"ScrollBars", 17, G, retLong}, {"ScrollBars", 17, P, inLong},
    {"Clear", 18, F},
    {"RemoveItem", 19, F, index16},
    {"HGridLineStyle", 20, G, retLong}, {"HGridLineStyle", 20, P, inLong},
    {"VGridLineStyle", 21, G, retLong}, {"VGridLineStyle", 21, P, inLong},
    {"HGridLineColor", 22, G, retColor}, {"HGridLineColor", 22, P, inColor},
    {"VGridLineColor", 23, G, retColor}, {"VGridLineColor", 23, P, inColor},
    {"UpdateListExtent", 24, F, range},
    {"AutoRedraw", 25, G, retBool}, {"AutoRedraw", 25, P, inBool},
    {"hWnd", -515, G, retLong},
    {"Selected", 26, G, getSelected}, {"Selected", 26, P, putSelected},
    {"SelCount", 27, G, retLong},
    {"Text", 28, G, retText}, {"Text", 28, P, inText},
    {"HighlightSelection", 29, G, retBool}, {"HighlightSelection", 29, P, inBool},
    {"ItemWidth", 30, G, rangeLong},
    {"ItemHeights", 31, G, rangeLong},
    {"TabWidth", 32, G, retShort}, {"TabWidth", 32, P, inShort},
    {"TopIndex", 33, G, retLong}, {"TopIndex", 33, P, inLong},
    {"AddItemAndData", 34, F, addItemAndData},
};

constexpr ParamDesc key[] = {{"KeyCode", com::VT_I2, REF}, {"Shift", com::VT_I2, REF}};
constexpr ParamDesc keyAscii[] = {{"KeyAscii", com::VT_I2, REF}};
// The position is passed as two single-precision numbers, unlike the integer coordinates of
// UserDraw.
constexpr ParamDesc mouse[] = {{"Button", com::VT_I2, REF}, {"Shift", com::VT_I2, REF},
                               {"X", com::VT_R4, REF}, {"Y", com::VT_R4, REF}};
constexpr ParamDesc userDraw[] = {{"hDC", com::VT_I4}, {"itemIndex", com::VT_I4}, {"itemLeft", com::VT_I4},
                                  {"itemTop", com::VT_I4}, {"itemRight", com::VT_I4}, {"itemBottom", com::VT_I4}};
constexpr FuncDesc kEvents[] = {
    {"Click", 1, F}, {"DblClick", 2, F}, {"KeyDown", 3, F, key}, {"KeyPress", 4, F, keyAscii},
    {"KeyUp", 5, F, key}, {"MouseDown", 6, F, mouse}, {"MouseMove", 7, F, mouse}, {"MouseUp", 8, F, mouse},
    {"UserDraw", 9, F, userDraw},
};
}  // namespace oblist_desc
constexpr InterfaceDesc kListEvents{"_ObListEvents", DIID__ObListEvents, InterfaceKind::DispatchOnly,
                                    oblist_desc::kEvents};
constexpr InterfaceDesc kList{"IObList", IID_IObList, InterfaceKind::Dual, oblist_desc::kMembers};
constexpr InterfaceDesc kGridEvents{"_ObGridEvents", DIID__ObGridEvents, InterfaceKind::DispatchOnly, ObGridEventFuncs};
constexpr InterfaceDesc kGrid{"IObGrid", IID_IObGrid, InterfaceKind::Dual, ObGridFuncs};
constexpr InterfaceDesc kEditEvents{"_ObEditEvents", DIID__ObEditEvents, InterfaceKind::DispatchOnly,
                                    obedit_desc::kEventFuncs};
constexpr InterfaceDesc kEdit{"IObEdit", IID_IObEdit, InterfaceKind::Dual, obedit_desc::kFuncs};
constexpr InterfaceDesc kSpinEvents{"_ObSpinEvents", DIID__ObSpinEvents, InterfaceKind::DispatchOnly,
                                    obspin_desc::kEventFuncs};
constexpr InterfaceDesc kSpin{"IObSpin", IID_IObSpin, InterfaceKind::Dual, obspin_desc::kFuncs};

// FormWidgetsInterface searches this list through the library description. An interface that is
// declared but not entered here is not found, and the search returns null.
constexpr const InterfaceDesc* kInterfaces[] = {&kComboEvents, &kCombo, &kListEvents, &kList,  &kGridEvents,
                                                &kGrid,        &kEditEvents, &kEdit,  &kSpinEvents, &kSpin};

// Each class has two defaults, one in each direction: the interface it implements and, marked as
// source, the event interface it calls on its clients. Without the source flag a client would take
// the events for something the control implements.
constexpr ImplDesc kComboImpls[] = {{&kCombo, com::IMPLTYPEFLAG_FDEFAULT},
                                    {&kComboEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kListImpls[] = {{&kList, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kListEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kGridImpls[] = {{&kGrid, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kGridEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kEditImpls[] = {{&kEdit, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kEditEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kSpinImpls[] = {{&kSpin, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kSpinEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};

constexpr com::CoClassDesc kCoClasses[] = {
    {"ObCombo", CLSID_ObCombo, true, kComboImpls, "ObCombo Class"},
    {"ObList", CLSID_ObList, true, kListImpls, "ObList Class"},
    {"ObGrid", CLSID_ObGrid, true, kGridImpls, "ObGrid Class"},
    {"ObEdit", CLSID_ObEdit, true, kEditImpls, "ObEdit Class"},
    {"ObSpin", CLSID_ObSpin, true, kSpinImpls, "ObSpin Class"},
};

// The order of types in the library, with each control's events, enumerations, interface and class
// side by side. The library description groups types by kind instead, so it cannot supply this
// order. Entries are matched by spelling.
constexpr const char* kTypeOrder[] = {
    "MultiSelectConstants", "BorderStyleConstants", "ScrollBarConstants", "GridLineStyleConstants",
    "EditScrollBarConstants", "EditAlignmentConstants", "EditBorderStyleConstants", "EditCombStyleConstants",
    "EditInkDataModeConstants", "EditStyleConstants", "ControlAppearanceConstants",
    "_ObComboEvents", "ComboBoxConstants", "IObCombo", "ObCombo",
    "_ObListEvents", "IObList", "ObList",
    "_ObGridEvents", "GridScrollBarConstants", "GridSelModeConstants", "GridFocusModeConstants",
    "GridColorSchemeConstants", "AutoSizeGridFlagConstants", "RowColumnFormatFlags", "IObGrid", "ObGrid",
    "_ObEditEvents", "IObEdit", "ObEdit",
    "_ObSpinEvents", "IObSpin", "ObSpin",
};

}  // namespace

const com::TypeLibDesc FormWidgetsLibrary{"FormWidgets", LIBID_FormWidgets, 1, 0, 0x409, "Orbel Custom Controls 1.0",
                                          kCoClasses, kInterfaces, kEnums};

std::span<const char* const> FormWidgetsTypeOrder() {
    return kTypeOrder;
}

// ---- what the control units share ----

const com::InterfaceDesc* FormWidgetsInterface(const com::IID& iid) {
    // Event interfaces are in the same list, so their identifiers are found as well. The result
    // points to constant data and needs no release.
    for (const com::InterfaceDesc* itf : FormWidgetsLibrary.interfaces)
        if (itf->iid == iid) return itf;
    return nullptr;
}

// Joins descriptions and functions by index. With three members and two invokers the third member
// is still listed by name and number but answers E_NOTIMPL; invokers beyond the last member are
// ignored. The check is on the count alone, so a wrong order goes unnoticed here and calls the
// wrong function.
std::vector<com::Member> MembersOf(const com::InterfaceDesc& itf, std::span<const com::Invoker> invokers) {
    static constexpr com::Invoker missing = [](void*, const com::Call&) -> HRESULT { return com::E_NOTIMPL; };
    std::vector<com::Member> members;
    for (std::size_t i = 0; i < itf.members.size(); ++i) {
        const com::FuncDesc& f = itf.members[i];
        members.push_back({f.name, f.id, f.kind, f.params, i < invokers.size() ? invokers[i] : missing});
    }
    return members;
}

// ---- resources and loading ----

namespace {

// A non-null resources pointer is what marks the library as attached. The pattern is a bare handle
// without a destructor, so FormWidgetsDetach has to delete it explicitly.
struct Attached {
    std::unique_ptr<win::ModuleResources> resources;
    gdi::Handle pattern = 0;
};
// Made on first use (the library's attach may run before this unit's statics) and never
// destroyed at exit: what it holds is registered with tables of other libraries that may
// already be gone; the library's own detach frees it.
Attached& Held() {
    static Attached* held = new Attached;
    return *held;
}

}  // namespace

// Returns a newly filled table on each call; FormWidgetsAttach hands one to the module's
// resources.
win::ResourceTable FormWidgetsResources() {
    win::ResourceTable table;
    AddItemPaintResources(table);
    return table;
}

// A second call without a detach in between does nothing. The order matters: the resources must be
// registered under the module before LoadBitmap can find the pattern there, and the pattern must
// be loaded before the painter is given it.
void FormWidgetsAttach() {
    if (Held().resources) return;
    Held().resources = std::make_unique<win::ModuleResources>(FORMWIDGETS_MODULE, FormWidgetsResources());
    Held().pattern = gdi::LoadBitmap(win::GetModuleHandle(FORMWIDGETS_MODULE), IDB_LINEPATTERN);
    SetLinePatternBitmap(Held().pattern);
    InitPen();  // for the edit box; the answer is its business
}

// Undoes the attach in reverse. The painter lets go of the pattern before the bitmap is deleted,
// so it is not left with a dead handle. Clearing both fields makes a repeated detach harmless and
// allows a later attach to start again.
void FormWidgetsDetach() {
    SetLinePatternBitmap(0);
    if (Held().pattern) gdi::DeleteObject(Held().pattern);
    Held().pattern = 0;
    Held().resources.reset();
}

// Returns the icon bitmap and, through picture, the object that owns it. The caller must not
// delete the handle and may use it only while the picture is alive. On failure the result is 0 and
// picture is null.
gdi::Handle LoadDefaultIcons(const com::IID& iid, void** picture) {
    *picture = nullptr;
    const gdi::Handle icons = gdi::LoadBitmap(win::GetModuleHandle(FORMWIDGETS_MODULE), IDB_DEFAULTICONS);
    if (!icons) return 0;
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = icons;
    // The true argument hands the bitmap to the picture, which then deletes it. If no picture was
    // made nobody else owns the bitmap, so it is deleted here.
    if (FAILED(com::OleCreatePictureIndirect(&desc, iid, true, picture))) {
        gdi::DeleteObject(icons);
        return 0;
    }
    return icons;
}

// The strip borrows the handle and the holder keeps it alive, so the holder must last as long as
// the strip uses the bitmap. The holder is overwritten without a release and should be empty on
// entry. If loading fails the strip keeps what it had.
void UseDefaultIcons(clsIconStrip& strip, void** holder) {
    if (const gdi::Handle icons = LoadDefaultIcons(com::IID_IPicture, holder)) {
        strip.m_hBitmap = icons;
        // The mask is derived from the bitmap, so it has to be rebuilt after the handle changes.
        strip.RebuildMask();
    }
}

// Gives 0 before the attach and after the detach. The handle stays the library's property and must
// not be deleted by the caller.
gdi::Handle FormWidgetsPattern() {
    return Held().pattern;
}

// ---- ambients ----

HRESULT AmbientUserMode(com::IOleClientSite* site, bool* userMode) {
    // userMode is written only on success, so a caller can set its own default first and ignore
    // the failure. An answer of another type counts as a failure and is not converted.
    if (!site || !userMode) return com::E_FAIL;
    com::Variant value;
    const HRESULT hr = site->GetAmbientProperty(com::DISPID_AMBIENT_USERMODE, &value);
    if (FAILED(hr)) return hr;
    if (value.vt != com::VT_BOOL) return com::E_FAIL;
    *userMode = value.boolVal != 0;
    return com::S_OK;
}

// Gives the control a font of its own, so that a later change to the container's font object does
// not alter it. Each failure, from a missing site to a failed clone, gives an empty pointer, and
// the caller has to supply a fallback.
com::Ptr<com::IFont> CloneAmbientFont(com::IOleClientSite* site) {
    if (!site) return {};
    com::Variant value;
    if (FAILED(site->GetAmbientProperty(com::DISPID_AMBIENT_FONT, &value))) return {};
    // Both types hold an interface pointer in the same place of the variant, which is why punkVal
    // can be read for either of them.
    if (value.vt != com::VT_DISPATCH && value.vt != com::VT_UNKNOWN) return {};
    auto font = com::Ptr<com::IFont>::query(value.punkVal, com::IID_IFont);
    if (!font) return {};
    com::Ptr<com::IFont> copy;
    if (FAILED(font->Clone(copy.put()))) return {};
    return copy;
}

// ---- property sets ----

namespace {

// Element sizes of the fixed types; 0 for the counted texts, -1 for types not read.
int ElementSize(com::VARTYPE vt) {
    // ReadValue and GetAt both branch on this result. A type added here also needs its case in
    // GetAt: a further eight-byte type, for example, would otherwise come out in the currency
    // field.
    switch (vt) {
    case com::VT_I2:
    case com::VT_BOOL: return 2;
    case com::VT_I4:
    case com::VT_R4: return 4;
    case com::VT_R8:
    case com::VT_CY: return 8;
    case com::VT_BSTR:
    case com::VT_LPSTR: return 0;
    default: return -1;
    }
}

HRESULT SeekTo(com::IStream* stream, std::uint64_t at) {
    // Seek takes a signed offset, so a larger value would turn negative in the conversion.
    if (at > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return com::E_FAIL;
    return stream->Seek(static_cast<std::int64_t>(at), com::STREAM_SEEK_SET, nullptr);
}

HRESULT ReadU32(com::IStream* stream, std::uint32_t& out) {
    std::uint8_t b[4];
    const HRESULT hr = CheckedRead(stream, b, 4);
    if (FAILED(hr)) return hr;
    // The stored order is little-endian whatever the machine. On failure out keeps its old value.
    out = platform::sys::getLE32(b);
    return com::S_OK;
}

HRESULT Position(com::IStream* stream, std::uint64_t& at) {
    // A move by zero from the current place changes nothing but reports the position.
    return stream->Seek(0, com::STREAM_SEEK_CUR, &at);
}

// Whether [at, at + size) lies within [0, end), without overflow.
bool Fits(std::uint64_t at, std::uint64_t size, std::uint64_t end) {
    // With at 90, size 20 and end 100, only 10 bytes remain and the answer is false. Testing at
    // first keeps the subtraction from wrapping, while at + size could wrap for large values.
    return at <= end && size <= end - at;
}

}  // namespace

// Returns element i as a variant, or an empty one when the index is out of range, the type is not
// read or the data is too short. Who owns a text depends on its type: a BSTR is newly allocated
// and the caller must free it, while an LPSTR points into this entry's data and is valid only
// while that data is unchanged.
com::VARIANT PropertySetEntry::GetAt(std::int32_t i) const {
    com::VARIANT v;
    com::VariantInit(&v);
    if (i < 0 || i >= m_nCount) return v;
    const int size = ElementSize(m_vt);
    if (size > 0) {
        const std::size_t at = static_cast<std::size_t>(i) * size;
        if (at + size > m_Data.size()) return v;
        const std::uint8_t* p = m_Data.data() + at;
        v.vt = m_vt;
        if (size == 2) {
            // The cast restores the sign: the stored bytes FF FF become -1, which is the
            // automation value for true.
            const auto bits = static_cast<std::int16_t>(platform::sys::getLE16(p));
            if (m_vt == com::VT_BOOL) v.boolVal = bits; else v.iVal = bits;
        } else if (size == 4) {
            const std::uint32_t bits = platform::sys::getLE32(p);
            // The bits are copied, not converted, so a float keeps its exact stored pattern.
            if (m_vt == com::VT_R4) std::memcpy(&v.fltVal, &bits, 4); else v.lVal = static_cast<std::int32_t>(bits);
        } else {
            const std::uint64_t bits = platform::sys::getLE64(p);
            if (m_vt == com::VT_R8) std::memcpy(&v.dblVal, &bits, 8); else v.cyVal.int64 = static_cast<std::int64_t>(bits);
        }
        return v;
    }
    if (size < 0) return v;
    // Counted texts: walk to element i.
    std::size_t at = 0;
    // Texts differ in length, so element i can be reached only by stepping over those before it.
    // The loop ends at element i or where the data runs out.
    for (std::int32_t k = 0;; ++k) {
        if (at + 4 > m_Data.size()) return v;
        const std::uint32_t length = platform::sys::getLE32(m_Data.data() + at);
        // The test above guarantees at + 4 is within the data, so this subtraction cannot wrap.
        if (length > m_Data.size() - at - 4) return v;
        const char* text = reinterpret_cast<const char*>(m_Data.data() + at + 4);
        if (k == i) {
            // The stored length may include the closing zero: a length of 3 with the bytes a, b, 0
            // gives two characters. Without a zero the stored length is the limit.
            const std::size_t n = strnlen(text, length);
            if (m_vt == com::VT_LPSTR) {
                v.vt = com::VT_LPSTR;
                // Inside the block, which the reader ends with a zero after the last element.
                v.pszVal = const_cast<char*>(text);
                return v;
            }
            std::u16string wide(n, u'\0');
            // Each byte becomes the character of the same number, without a code page. The
            // unsigned cast matters: a signed E9 would widen to FFE9 instead of 00E9.
            for (std::size_t c = 0; c < n; ++c) wide[c] = static_cast<unsigned char>(text[c]);
            v.vt = com::VT_BSTR;
            v.bstrVal = com::SysAllocStringLen(wide.data(), static_cast<com::UINT>(n));
            return v;
        }
        at += 4 + length;
    }
}

// The first entry with the id wins. The set keeps ownership, so the pointer must not be deleted;
// it can be written through, which is how ReadValue fills an entry.
PropertySetEntry* PropertySetData::FindById(std::uint32_t id) const {
    for (const auto& e : m_Entries)
        if (e->m_nPropId == id) return e.get();
    return nullptr;
}

const PropertySetEntry* PropertySetData::FindByName(std::string_view name) const {
    // The comparison is exact, including upper and lower case.
    for (const auto& e : m_Entries)
        if (e->m_strName == name) return e.get();
    return nullptr;
}

// Reads a property set that begins at the stream's current position; the set may lie in the middle
// of a larger stream. Entries are added to those already present. A damaged header or table ends
// the reading at once, while a damaged item is passed over and the first such failure is returned
// at the end, so entries may be usable even after a failure.
HRESULT PropertySetData::Load(com::IStream* stream) {
    if (!stream) return com::E_FAIL;
    std::uint64_t start = 0, end = 0;
    if (FAILED(Position(stream, start)) || FAILED(stream->Seek(0, com::STREAM_SEEK_END, &end)) ||
        FAILED(SeekTo(stream, start)))
        return com::E_FAIL;
    if (end < start) return com::E_FAIL;

    // Header: byte order, version, system, class (ignored), then the section count.
    std::uint32_t sections = 0;
    // The ignored fields take 2 + 2 + 4 + 16 = 24 bytes, so the count is at 24 and the section
    // entries start at 28.
    HRESULT hr = SeekTo(stream, start + 24);
    if (SUCCEEDED(hr)) hr = ReadU32(stream, sections);
    if (FAILED(hr)) return hr;
    // Twenty bytes a section entry: the count cannot promise more than the stream holds.
    if (!Fits(start + 28, static_cast<std::uint64_t>(sections) * 20, end)) return com::E_FAIL;

    HRESULT result = com::S_OK;
    for (std::uint32_t s = 0; s < sections; ++s) {
        std::uint32_t offset = 0;
        // An entry is a 16-byte identifier, which is skipped, and a 4-byte offset. For the second
        // section the offset is read at 28 + 20 + 16 = 64.
        hr = SeekTo(stream, start + 28 + static_cast<std::uint64_t>(s) * 20 + 16);
        if (SUCCEEDED(hr)) hr = ReadU32(stream, offset);
        if (FAILED(hr)) return hr;
        // Section offsets count from the start of the set, not of the stream.
        const std::uint64_t section = start + offset;
        std::uint32_t properties = 0;
        // A section opens with its own size and its property count, four bytes each. The size is
        // skipped; bounds are checked against the end of the stream instead.
        if (!Fits(section, 8, end)) return com::E_FAIL;
        hr = SeekTo(stream, section + 4);
        if (SUCCEEDED(hr)) hr = ReadU32(stream, properties);
        if (FAILED(hr)) return hr;
        if (!Fits(section + 8, static_cast<std::uint64_t>(properties) * 8, end)) return com::E_FAIL;
        for (std::uint32_t p = 0; p < properties; ++p) {
            std::uint32_t id = 0, valueOffset = 0;
            // Each item begins with a seek of its own, because reading the previous value has left
            // the stream somewhere else.
            hr = SeekTo(stream, section + 8 + static_cast<std::uint64_t>(p) * 8);
            if (SUCCEEDED(hr)) hr = ReadU32(stream, id);
            if (SUCCEEDED(hr)) hr = ReadU32(stream, valueOffset);
            if (FAILED(hr)) return hr;
            // Value offsets count from the start of the section. The sum is made in 64 bits, so a
            // large 32-bit offset does not wrap to a small one.
            const std::uint64_t value = section + valueOffset;
            if (!Fits(value, 4, end) || FAILED(SeekTo(stream, value))) {
                result = com::E_FAIL;
                continue;
            }
            // One damaged item is dropped; the rest of the section is still read.
            const HRESULT item = id == 0 ? ReadDictionary(stream, end) : ReadValue(stream, id, end);
            // S_FALSE, given for a type that is not read or an id without a name, is not a failure
            // and leaves the result alone.
            if (FAILED(item) && SUCCEEDED(result)) result = item;
        }
    }
    return result;
}

// Creates one entry for each name, still without a value. Values are matched to these entries by
// id, so the dictionary must come before them in the property table; a value met earlier is
// dropped. If a name is damaged, the ones before it stay.
HRESULT PropertySetData::ReadDictionary(com::IStream* stream, std::uint64_t end) {
    std::uint32_t names = 0;
    HRESULT hr = ReadU32(stream, names);
    if (FAILED(hr)) return hr;
    for (std::uint32_t k = 0; k < names; ++k) {
        std::uint32_t id = 0, length = 0;
        std::uint64_t at = 0;
        hr = ReadU32(stream, id);
        if (SUCCEEDED(hr)) hr = ReadU32(stream, length);
        if (SUCCEEDED(hr)) hr = Position(stream, at);
        if (FAILED(hr)) return hr;
        // Checked before the string is made, so a false length cannot ask for more memory than the
        // stream has bytes.
        if (!Fits(at, length, end)) return com::E_FAIL;
        std::string name(length, '\0');
        if (length && FAILED(hr = CheckedRead(stream, name.data(), length))) return hr;
        name.resize(strnlen(name.c_str(), name.size()));
        // Id 0 stands for the dictionary itself and cannot name a property. The skip comes after
        // the name's bytes are read, so the stream is already at the next name.
        if (id == 0) continue;
        auto entry = std::make_unique<PropertySetEntry>();
        entry->m_strName = std::move(name);
        entry->m_nPropId = id;
        m_Entries.push_back(std::move(entry));
    }
    return com::S_OK;
}

// Reads one value whole into a block and leaves its decoding to GetAt. The entry is changed only
// after everything has been read, so a failure leaves it as it was; a second value for the same id
// replaces the first.
HRESULT PropertySetData::ReadValue(com::IStream* stream, std::uint32_t id, std::uint64_t end) {
    std::uint32_t type = 0, count = 1;
    HRESULT hr = ReadU32(stream, type);
    if (FAILED(hr)) return hr;
    // In a vector the element count follows the type; a single value is treated as a vector of
    // one. Removing the flag leaves the element type, so 0x1003 becomes 3, VT_I4.
    if (type & com::VT_VECTOR) {
        if (FAILED(hr = ReadU32(stream, count))) return hr;
        type &= ~static_cast<std::uint32_t>(com::VT_VECTOR);
    }
    const auto vt = static_cast<com::VARTYPE>(type & 0xFFFF);
    const int elementSize = ElementSize(vt);
    if (elementSize < 0) return com::S_FALSE;  // a type this reader skips
    // The entry keeps its count as a signed 32-bit number, which this limit protects.
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return com::E_FAIL;

    std::uint64_t at = 0;
    if (FAILED(hr = Position(stream, at))) return hr;
    std::uint64_t size = 0;
    if (elementSize > 0) {
        size = static_cast<std::uint64_t>(count) * elementSize;
        if (!Fits(at, size, end)) return com::E_FAIL;
    } else {
        // Walk the counted texts; each must fit before the next is looked at.
        for (std::uint32_t k = 0; k < count; ++k) {
            std::uint32_t length = 0;
            // Each round needs at least four more bytes, so a false count stops at the end of the
            // stream. Two texts of lengths 3 and 5 give a size of 4 + 3 + 4 + 5 = 16.
            if (!Fits(at, size + 4, end)) return com::E_FAIL;
            if (FAILED(hr = SeekTo(stream, at + size)) || FAILED(hr = ReadU32(stream, length))) return hr;
            if (!Fits(at, size + 4 + length, end)) return com::E_FAIL;
            size += 4 + static_cast<std::uint64_t>(length);
        }
        // The walk has moved the stream, so it goes back to the first length and the whole run is
        // read in one piece.
        if (FAILED(hr = SeekTo(stream, at))) return hr;
    }
    // A stream read takes a 32-bit byte count, and a larger size would be cut off in the cast
    // below.
    if (size > std::numeric_limits<com::ULONG>::max()) return com::E_FAIL;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    if (size && FAILED(hr = CheckedRead(stream, block.data(), static_cast<com::ULONG>(size)))) return hr;
    if (elementSize == 0) block.push_back(0);  // so that the last text ends inside the block

    PropertySetEntry* entry = FindById(id);
    if (!entry) return com::S_FALSE;  // no name read for it (yet)
    entry->m_vt = vt;
    entry->m_nCount = static_cast<std::int32_t>(count);
    entry->m_Data = std::move(block);
    return com::S_OK;
}
