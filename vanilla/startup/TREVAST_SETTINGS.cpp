// A document's settings: what the engine's document is given before it is worked on, what the
// program reads for it from ORBELGIS.INI, and the document's own property file DOCPROP.INI.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/mainwin/LISTMARKERS_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/services/frmResourcesFree.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

bool MapSymbolsToLayers = true;
bool AllowSelectionToCompound = false;
double MinZoomScale = 50;
double MaxZoomScale = 5000000;
std::string VersionText;

namespace {

// The leading number of a [General] setting (0 when it starts with none).
double GeneralNumber(std::string_view key, std::string_view defaultValue) {
    return vb::Val(INIFILE_MODULE::GetINIFileString("General", key, defaultValue));
}

// A pick size of at least 4 pixels, rounded half to even as the engine takes it.
std::int32_t PickSizeSetting(std::string_view key, std::string_view defaultValue) {
    return vb::CLng(VALUE_MODULE::MaxOf(Variant(GeneralNumber(key, defaultValue)), Variant(4.0)));
}

}  // namespace

void MapStandardFonts() {
    struct StandardFont {
        std::int32_t code;
        const char* logical;
        const char* physical;
    };
    static constexpr StandardFont fonts[] = {
        {0, "Arial", "Arial"},
        {1, "Times New Roman Bold", "Times New Roman Bold"},
        {2, "Times New Roman", "Times New Roman"},
        {3, "Courier New", "Courier New"},
    };
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] {
        for (const StandardFont& font : fonts)
            document.call("MapFont", {Variant(font.code), Variant::from_utf8(font.logical),
                                      Variant::from_utf8(font.physical)});
        document.put("FontUnits", Variant(1000.0));
    });
}

void RegisterColourSchemes() {
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] {
        for (const std::int32_t set : {100, 3, 102}) document.call("RegisterPropertySet", {Variant(set)});
        document.call("CommitPropertySets");
    });
    SetupClassProperties();
}

void LoadViewSettings() {
    MapStandardFonts();
    RegisterColourSchemes();
    const com::Late document(MapDocument);
    VersionText = vb::CStr(ENGINECALL::Engine([&] { return document.get("Version"); }));
    const std::int32_t hitSize = PickSizeSetting("HitSize", "12");
    const std::int32_t snapSize = PickSizeSetting("SnapSize", "10");
    ENGINECALL::Engine([&] {
        document.put("HitSize", Variant(hitSize));
        document.put("SnapSize", Variant(snapSize));
    });
    HOOKS_MODULE::HookInitialiseDocument();
}

void LoadDocumentSettings() {
    DBMGR_MODULE::OpenDocumentDatabases();
    // The databases are open: the configuration start-up reads the current set from them.
    SetDatabasesOpen(true);
    InitConfiguration();
    LISTMARKERS_MODULE::InitListMarkers();
    // The forms and attribute databases, their tables and DocSink told, then the form schema.
    HOOKS_MODULE::InitCustomDatabases();
    HOOKS_MODULE::HookOpenDatabase();
    FORMMGR_MODULE::OpenFormSchema();
    GRIDREF_MODULE::LoadGridOrigin();
    REFPROPS_MODULE::CreateLayerReferenceProperties();
    HOOKS_MODULE::HookInitialise();

    MapSymbolsToLayers = GeneralNumber("MapSymbolsToLayers", "1") != 0;
    AllowSelectionToCompound = GeneralNumber("AllowSelectionToCompound", "0") != 0;
    MinZoomScale = GeneralNumber("MinZoomScale", "50");
    MaxZoomScale = GeneralNumber("MaxZoomScale", "5000000");
    AllowReimportLayerInfo = vb::CInt(Variant(GeneralNumber("AllowReimportLayerInfo", "0")));
    // Only the exact text switches the test on: "1 " and "yes" leave it off.
    const bool testInternals = INIFILE_MODULE::GetINIFileString("General", "TestPolygonInternals", "0") == "1";
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] { document.put("TestPolygonInternals", Variant(testInternals)); });
    ClosingDown = false;

    platform::forms::ThisModule().instance<frmResourcesFree>().Load();
    if (auto* main = dynamic_cast<frmTrevast*>(CurrentMainForm); main && main->loaded())
        RegisterExternalRenderers(main->View());
    ResetTransactionLevel();
}

Variant GetDocumentProperty(std::string_view section, std::string_view key, std::string_view defaultValue) {
    // The file's reads hold 255 characters, as the values it was written with.
    return INIFILE_MODULE::QuilGetINIFileValue(StatePath + "DOCPROP.INI", section, key, defaultValue);
}

void LoadFontList(platform::forms::ListControl& list, bool logical) {
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] {
        const com::Late names =
            ENGINECALL::ObjectOf(logical ? document.get("LogicalFonts") : document.get("PhysicalFonts"));
        names.call("First");
        for (std::string name = vb::CStr(names.call("Next")); !name.empty(); name = vb::CStr(names.call("Next")))
            list.AddItem(name);
    });
}

}  // namespace TREVAST_MODULE
