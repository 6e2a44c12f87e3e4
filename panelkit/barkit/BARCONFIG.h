// The toolbar configuration file (BARS.INI, PLOTBARS.INI) as the toolbar library reads it:
// single keys read and written afresh at each call, icon sets looked up by their
// definition, the bar property string kept in a bar's Tag, the messages of the library, and
// the two builders that fill a bar's entries from a "Toolbar.<name>" section.
//
// Bars and the application object are reached by late binding, by member name, so any bar
// face and any host's application object will do.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "panelkit/barkit/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace phrasebook {
class Translator;
}

namespace barkit {

// ---- configuration access: the file is read at every call, nothing is kept between ----

// The value of item in section, def when the file, the section or the key is missing; at
// most 255 characters (the rest is cut).
BARKIT_API std::string GetConfigValue(std::string_view file, std::string_view section,
                                      std::string_view item, std::string_view def);
// Sets one key; the profile writer's result, non-zero on success.
BARKIT_API std::int16_t SetConfigValue(std::string_view file, std::string_view section,
                                       std::string_view key, std::string_view value);
// Removes the whole section; the profile writer's result.
BARKIT_API std::int16_t ClearConfigSection(std::string_view file, std::string_view section);
// A count of the file (ButtonCount, BarCount, ...) as CInt converts it: a value that is no
// number, an empty one included, raises 13, one past 16 bits 6.
BARKIT_API std::int16_t GetConfigCount(std::string_view file, std::string_view section,
                                       std::string_view key, std::string_view def);
// Whether an icon set of Functions has exactly the definition iconSetName: iconSetNumber is
// its number, or the number the next set would get (IconSetCount + 1) when none has.
BARKIT_API bool GetIconSetNumber(std::string_view file, std::string_view iconSetName,
                                 std::int16_t& iconSetNumber);

// ---- the bar property string: "Key=Value" items separated by ";" ----

// The value of key: the text after "key=" up to the next ";" or the end. The key matches
// only at the start of the tag or after a ";" (blanks after the ";" skipped), exact case.
BARKIT_API std::optional<std::string> GetBarProperty(std::string_view tag, std::string_view key);
// The tag with key's value replaced, or with ";key=value" appended when the tag has no such
// key (no ";" is added to a tag that is exactly ";").
BARKIT_API std::string SetBarProperty(std::string_view tag, std::string_view key,
                                      std::string_view value);

// ---- messages ----

// The platform's plain message box, titled "barkit", with an OK button.
BARKIT_API void SystemMessage(std::string_view prompt);
// The host's message box: the template filled through the library's own message call
// (a translator without a database, so templates stay as written), then the application
// object's MsgBoxSub with the style. Without an application object the plain box shows it,
// so that no report is lost.
BARKIT_API void HostMessage(platform::com::IDispatch* application, std::string_view templ,
                            std::span<const platform::com::Variant> args, std::int16_t style = 1);

// ---- building ----

// What the builders read and call: the current workspace as the library hands it over.
struct BuildContext {
    std::string configFile;                            // BarsConfigFile
    std::string bitmapsDir;                            // BarsBitmapsDir, with its separator
    phrasebook::Translator* translator = nullptr;      // tips (none: as written)
    platform::com::IDispatch* application = nullptr;   // MsgBoxSub, GetBitmap, MainView, tvxView
    // The host's main map view (SetShapePictureInfo) and map control (ShapePicture); when
    // none is given the application object's MainView and tvxView are asked.
    platform::com::IDispatch* mainView = nullptr;
    platform::com::IDispatch* mapControl = nullptr;
};

// Fills bar's entries from the section "Toolbar." + its Name property, loading the sets of
// its IconSets property first; tips translated. Adds to what the bar holds: the caller
// clears it first and lays it out after (a symbol set's name is read from the bar's
// IconSetIndex). A count that is no number stops the build with 13 (past 16 bits 6), the
// entries added so far kept; so does a failure of the bar's own. A bad entry, a MENU entry
// on a bar without menus, and a failure while an image is resolved are reported to the
// host and the build goes on.
BARKIT_API void BuildBarFromProperties(platform::com::IDispatch* bar, const BuildContext& context);
// The same from the section "Toolbar." + barName, without IconSets, tips as written, and
// the direct builder's reading of TOGGLE, DIP, BUMP, SPIN, MENUITEM and MENU.
BARKIT_API void BuildBarDirect(platform::com::IDispatch* bar, std::string_view barName,
                               const BuildContext& context);

}  // namespace barkit
