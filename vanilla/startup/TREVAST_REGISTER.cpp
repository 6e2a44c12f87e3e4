// The main module's registration of the modules [MODULES] lists: the import and export
// modules' filters in the file dialogs, the standard renderer in the main view.
#include <string>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/REGISTRY_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/COMPNTS_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

// Walks the keys of the [MODULES] section twice over: once to register file filters and gather
// their patterns in these two strings, once to add renderers to a view. GetRendererStyles later
// reads that view's renderer collection back as one joined list of style names, so it reports what
// the view holds, not what the settings list.
std::string ModuleImportFormats, ModuleExportFormats;

namespace {

namespace com = platform::com;
namespace vb = platform::vb;

constexpr const char* kModules = "MODULES";
constexpr std::int16_t kOKExclamation = 48;

// The registry name of a [MODULES] value: its part before the first ",".
std::string ModuleOf(const std::string& key) {
    std::string value = INIFILE_MODULE::GetINIFileString(kModules, key, "");
    return stringlib::Token2(value, ",");
}

}  // namespace

// Rebuilds both format strings from nothing, so a second run does not double their contents. The
// filters themselves are handed to IOBOX_MODULE again on each run.
void RegisterModules() {
    ModuleImportFormats.clear();
    ModuleExportFormats.clear();
    std::string keys = INIFILE_MODULE::GetINIKeyList(kModules);
    std::string key;
    while (INIFILE_MODULE::NextNulToken(keys, key)) {
        const std::string upper = vb::UCase(key);
        // Keys match in any letter case. One that contains both words counts as an import only,
        // and one with neither is skipped.
        const bool importing = upper.find("IMPORT") != std::string::npos;
        if (!importing && upper.find("EXPORT") == std::string::npos) continue;
        // A description, "|" and the patterns.
        std::string patterns = REGISTRY_MODULE::GetModuleFileFormats(ModuleOf(key));
        // Token2 takes the description off the front and leaves the rest in patterns, so this must
        // run before text is built. "Drawings|*.abc" gives the text "Drawings (*.abc)" and the
        // pattern "*.abc".
        const std::string description = stringlib::Token2(patterns, "|");
        const std::string text = description + " (" + patterns + ")";
        if (importing) {
            IOBOX_MODULE::RegisterImportFilter(text, patterns);
            ModuleImportFormats += vb::UCase(patterns);
        } else {
            IOBOX_MODULE::RegisterExportFilter(text, patterns);
            ModuleExportFormats += vb::UCase(patterns);
        }
    }
}

// Errors are caught at two levels. A failed Add is reported and the loop goes on to the next key;
// a VbError from elsewhere in the walk is reported and ends it. Neither reaches the caller, so
// opening a document carries on.
void RegisterExternalRenderers(const com::Late& view) {
    try {
        std::string keys = INIFILE_MODULE::GetINIKeyList(kModules);
        std::string key;
        while (INIFILE_MODULE::NextNulToken(keys, key)) {
            // Case-sensitive, as the settings have always been written.
            if (key.find("Renderer") == std::string::npos) continue;
            const std::string module = ModuleOf(key);
            // The module name only decides whether a renderer is added; the arguments of Add are
            // the same for every key that passes.
            if (module.empty() || !COMPNTS_MODULE::IsModuleRecorded(module)) continue;
            // Fetched outside the inner try, so failing to get the collection ends the whole walk
            // instead of being reported as a configuration file problem.
            const com::Late renderers = ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(view.get("Renderers")); });
            try {
                ENGINECALL::Engine([&] {
                    renderers.call("Add", {com::Variant::from_utf8("StandardExternalRenderer"),
                                           com::Variant::from_utf8(HomeDir + "RENDERER.CFG"), com::Variant(std::int32_t{0}),
                                           com::Variant(std::int32_t{1000})});
                });
            } catch (const vb::VbError& e) {
                MsgBoxSub(STDFMT_MODULE::StdFmtMsg("OrbelGIS was unable to process renderer configuration file "
                                                   "RENDERER.CFG: ^1",
                                                   {com::Variant::from_utf8(e.description())}),
                          kOKExclamation);
            }
        }
    } catch (const vb::VbError& e) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Unexpected error in Sub RegisterExternalRenderers :^1",
                                           {com::Variant::from_utf8(e.description())}),
                  kOKExclamation);
    }
}

std::string GetRendererStyles() {
    auto* main = dynamic_cast<frmTrevast*>(CurrentMainForm);
    // With no loaded main window or no view the result is empty, the same as for a view without
    // styles.
    if (!main || !main->loaded()) return {};
    const com::Late view = main->View();
    if (!view) return {};
    return ENGINECALL::Engine([&] {
        std::string names;
        const com::Late renderers = ENGINECALL::ObjectOf(view.get("Renderers"));
        const std::int32_t count = vb::CLng(renderers.get("Count"));
        // Both collections are indexed from 0, and the names keep renderer order, then style order
        // within each renderer.
        for (std::int32_t r = 0; r < count; ++r) {
            const com::Late renderer = ENGINECALL::ObjectOf(renderers.call("Item", {com::Variant(r)}));
            const com::Late styles = ENGINECALL::ObjectOf(renderer.get("Styles"));
            const std::int32_t styleCount = vb::CLng(styles.get("Count"));
            for (std::int32_t s = 0; s < styleCount; ++s) {
                const com::Late style = ENGINECALL::ObjectOf(styles.call("Item", {com::Variant(s)}));
                // The separator goes in only once there is text before it, so the list never
                // starts with one on account of the first name.
                if (!names.empty()) names += Separator;
                names += vb::CStr(style.get("Name"));
            }
        }
        return names;
    });
}

}  // namespace TREVAST_MODULE
