// The area windows' and the unloading's tests: the real main window over a new engine
// document, its databases and layers, with the form controls' library registered; areas made
// through the engine (the main window's report adds their rows) and the dialog answered
// through the modal hook.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/units/UNITS.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/forms/app.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/shapefile/ARCVIEW_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmAreas.h"

namespace areas_testing {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
namespace av = ARCVIEW_MODULE;
using com::Late;
using com::Variant;
constexpr std::int32_t NoID = DBMGR_MODULE::NoID;

// The real main window (the default instance, which owns the dialogs) over a new engine
// document, its databases and layers, the form controls' classes registered; area 1's source
// lets areas be made and unloaded.
class ProgramWindowTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        com::CoInitialize(nullptr);
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
        // The form controls' classes, registered again for every test as the map engine's are.
        std::string error;
        auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
        ASSERT_NE(library, nullptr) << error;
        ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
        makeUnitsLibraryOnce();
        // Another test of the program may have made the units library first: its question
        // then never came, and the answer kept for it is let go here.
        if (boxes().pending() > 0) boxes().messageBox(platform::ui::MessageBoxRequest::fromStyle("UNITS.LRT", "", 0));
        OpenNewDocumentTables();
        main_ = &forms::ThisModule().instance<frmTrevast>();
        main_->Load();
        docdb_testing::CreateMapDocument(Late(m::MapDocument));
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        // A new document's database has no row for the Default area yet.
        if (AREAS_MODULE::GetAreaName(1) == "Unknown")
            DBMGR_MODULE::TrevastDB->execute(
                "INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) "
                "VALUES ('Default', 1, -1, True, False)");
        Source().put("Capabilities", Variant(std::int16_t{5}));
    }
    void TearDown() override {
        host_testing::UnloadAll({"Recorder"});
        if (main_ && main_->loaded()) main_->Unload();
        DocDbTest::TearDown();
        com::CoUninitialize();
    }
    frmTrevast* main_ = nullptr;
    // What a batch's import needs: the engine's success has an empty message, as in the
    // program's own Errors table, the databases a save packs lie beside the others, and areas
    // an import makes are writable (outside CAPTURE they are read-only).
    static void ReadyToImport() {
        DBMGR_MODULE::ConfigDB->execute("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (0, '')");
        for (const char* file : {"FORMS.MDB", "ATTRIBS.MDB"})
            docdb_testing::sqlite3_cli(DBMGR_MODULE::DocDBPath + file, "CREATE TABLE Kept (ID INTEGER)");
        m::WorkingMode = "CAPTURE";
        m::AssociatedExtensions.clear();
        m::ModuleImportFormats.clear();
    }
    static Late Document() { return Late(m::MapDocument); }
    static Late Source() { return Late(Document().call("DatasourceFor", {Variant(std::int32_t{1})})); }
};

class AreasTest : public ProgramWindowTest {
protected:
    std::int32_t MakeArea(const std::string& name) {
        const Late area(Document().call(
            "NewAreaIn", {Variant::from_utf8(name), Source().get("SourceName"), Variant(std::int16_t{-1})}));
        EXPECT_TRUE(area);
        return area ? vb::CLng(area.get("AreaID")) : 0;
    }
    static std::vector<std::string> Entries(frmAreas& w) {
        std::vector<std::string> entries;
        const std::int32_t n = vb::CLng(w.lstAreas().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i) entries.push_back(vb::CStr(w.lstAreas().get("List", {Variant(i)})));
        return entries;
    }
    // Each id's entry selected or deselected, one click after each.
    static void Click(frmAreas& w, std::int32_t id, bool on) {
        const std::int32_t n = vb::CLng(w.lstAreas().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i)
            if (vb::CLng(w.lstAreas().get("ItemData", {Variant(i)})) == id)
                w.lstAreas().put("Selected", Variant(on), {Variant(i)});
        w.lstAreas_Click();
    }
    // The AreaIDs whose Selected is true on disk.
    static std::string SelectedOnDisk() {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT group_concat(AreaID) FROM Areas WHERE Selected <> 0;");
    }
    std::int32_t Pick(std::function<void(frmAreas&)> answer, std::int32_t capabilities = 4) {
        answerModal<frmAreas>(std::move(answer));
        return m::PickAreas("Unload Area...", capabilities);
    }
};

}  // namespace areas_testing
