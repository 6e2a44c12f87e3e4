#include "vanilla/editing/SYMBAR_MODULE.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/ini/ini.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/mainwin/frmToolbarSetup.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace SYMBAR_MODULE {

void ShowSymbolBar() {
    frmToolbarSetup& setup = platform::forms::ThisModule().instance<frmToolbarSetup>();
    setup.Signal().setText("REFRESH");
    TOPMOST_MODULE::ShowTopmost(setup);
}

namespace {

constexpr std::string_view kIconSet = "!SYMBOL_PALETTE";
constexpr std::string_view kEntryPrefix = "Create Symbol:";
constexpr std::string_view kBreak = "!SOFTBREAK";

Variant text(std::string_view s) { return Variant::from_utf8(s); }

// A count or number read from the file: what Val makes of it, held to 16 bits as the
// library's counts are, so that a damaged value can neither wrap nor run a loop for ever.
std::int32_t FileCount(const std::string& value) {
    const double v = vb::Val(value);
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -32768.0, 32767.0));
}

// Numbers in the file are in the English form whatever the user's locale, as the library
// reads them back with Val.
std::string English(const Variant& value) { return phrasebook::TypeConversion().CStr_EnglishFormat(value); }

std::string Tooltip(const std::string& name, const std::string& layer, const std::string& form) {
    using STDFMT_MODULE::StdFmtMsg;
    if (layer.empty())
        return form.empty() ? StdFmtMsg("^1 - current layer", {text(name)})
                            : StdFmtMsg("^1 - current layer, '^2' attributes", {text(name), text(form)});
    return form.empty() ? StdFmtMsg("^1 - '^2' layer", {text(name), text(layer)})
                        : StdFmtMsg("^1 - '^2' layer, '^3' attributes", {text(name), text(layer), text(form)});
}

std::string& At(std::vector<std::string>& list, std::size_t i) {
    if (list.size() <= i) list.resize(i + 1);
    return list[i];
}

}  // namespace

void WriteSymbolPalette(SymbolPaletteSetup& setup) {
    namespace m = TREVAST_MODULE;
    // No library, no bars to define; an empty name names no palette.
    if (!m::ObctrlsLibrary || setup.barName.empty()) return;
    ENGINECALL::Engine([&] {
        const com::Late library(m::ObctrlsLibrary);
        const auto get = [&](std::string_view section, std::string_view item, std::string_view def) {
            return vb::CStr(library.call("GetConfigValue", {text(section), text(item), text(def)}));
        };
        const auto set = [&](std::string_view section, std::string_view key, std::string_view value) {
            library.call("SetConfigValue", {text(section), text(key), text(value)});
        };
        const std::string section = "Toolbar." + setup.barName;
        // The icon set is looked up before anything is written: a damaged count of sets
        // raises here and leaves the file as it was.
        std::int16_t iconSet = 0;
        Variant number;
        number.vt = com::VT_BYREF | com::VT_I2;
        number.piVal = &iconSet;
        const bool iconSetFound = vb::CBool(library.call("GetIconSetNumber", {text(kIconSet), number}));

        // The old buttons' functions go first, whatever the case their entries were written in;
        // the library cannot drop a single key, so that is done on its file directly.
        const std::string configFile = vb::CStr(library.get("BarsConfigFile"));
        const std::int32_t oldCount = FileCount(get(section, "ButtonCount", "0"));
        for (std::int32_t i = 0; i < oldCount; ++i) {
            const std::string entry = get(section, "Button" + std::to_string(i), "");
            if (vb::UCase(entry.substr(0, kEntryPrefix.size())) == vb::UCase(kEntryPrefix))
                platform::ini::WritePrivateProfileString("Functions", entry.c_str(), nullptr, configFile.c_str());
        }
        library.call("ClearConfigSection", {text(section)});

        if (!iconSetFound) {
            const std::int32_t last = FileCount(get("Functions", "IconSetCount", "-1"));
            set("Functions", "IconSetCount", English(Variant(last + 1)));
            set("Functions", "IconSet" + English(Variant(iconSet)), kIconSet);
        }
        const std::string push = "PUSH," + English(Variant(iconSet)) + "/0";

        std::int32_t k = 0;
        const auto button = [&](std::string_view entry) {
            set(section, "Button" + std::to_string(k), entry);
            set(section, "Button" + std::to_string(k + 1), kBreak);
            k += 2;
        };
        if (setup.hasEditButton) {
            button("EditSymbolPalette");
            set("Functions", "EditSymbolPalette", push + ",Edit symbol palette");
        }
        if (m::GPSEnabled) button("USEGPS");
        for (std::size_t i = 0; i < setup.symbolNames.size(); ++i) {
            if (i >= setup.symbolChecked.size() || !setup.symbolChecked[i]) continue;
            const std::string& name = setup.symbolNames[i];
            std::string& layer = At(setup.symbolLayer, i);
            std::string& form = At(setup.symbolForm, i);
            const std::string entry = std::string(kEntryPrefix) + name + "\\\\" + layer + "\\\\" + form;
            button(entry);
            // The entry keeps what was chosen; the palette's tip says where the symbol goes now.
            if (m::MapSymbolsToLayers) layer.clear(), form.clear();
            set("Functions", entry, push + "," + Tooltip(name, layer, form));
        }
        Variant single;
        single.vt = com::VT_R4;
        single.fltVal = setup.buttonSize;
        const std::string size = English(single);
        set(section, "ButtonSize", size);
        set(section, "BitmapWidth", size);
        set(section, "BitmapHeight", size);
        set(section, "ButtonCount", std::to_string(k));

        // Every bar of the palette's name is built anew, and a floating one once more.
        const auto barsNamed = [&] {
            std::vector<Variant> bars;
            library.call("ObTBeginScan", {Variant::adopt(static_cast<com::IDispatch*>(nullptr))});
            while (vb::CBool(library.call("OBTNextScan"))) {
                Variant bar = library.get("aBar");
                if (vb::CStr(library.call("ObTGetProp", {bar, text("Name"), text("")})) == setup.barName)
                    bars.push_back(std::move(bar));
            }
            return bars;
        };
        // The library lays a built bar out but leaves its old picture on the screen.
        const auto build = [&](const Variant& bar) {
            library.call("ObTBuildBar", {bar, text(setup.barName), Variant(false)});
            com::Late(bar).call("Refresh");
        };
        for (const Variant& bar : barsNamed()) build(bar);
        for (const Variant& bar : barsNamed())
            if (vb::UCase(vb::CStr(library.call("ObTGetProp", {bar, text("State"), text("")}))) == "FLOATING") build(bar);
    });
}

}  // namespace SYMBAR_MODULE
