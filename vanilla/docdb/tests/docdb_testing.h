// What the document database tests share: the template databases made in the test's home
// (which is also the databases folder), a new document's databases copied into the state
// folder and opened, the state reset after each test, and the map control's document as the
// main module's MapDocument.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/document/tests/symbol_files.h"
#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/dao/tests/dao_testing.h"
#include "platform/vb/error.h"
#include "platform/window/control.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace docdb_testing {

namespace com = platform::com;
namespace dao = platform::dao;

// What the sqlite3 program prints for the statement on the file (rows by newline, columns by
// "|"): the stored form, read independently of the database layer.
using dao_testing::sqlite3_cli;

// The map control in an offscreen window of its own; its document is the main module's
// MapDocument while it lives.
class MapControl {
public:
    MapControl() {
        com::CoInitialize(nullptr);
        EXPECT_EQ(OrbelRegisterEngine(), com::S_OK);
        com::CLSID clsid{};
        EXPECT_EQ(com::CLSIDFromProgID(u"OrbelView.OrbelView.1", &clsid), com::S_OK);
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                                        reinterpret_cast<void**>(control_.put())),
                  com::S_OK);
        container_ = std::make_unique<platform::win::ControlContainer>(400, 300);
        EXPECT_EQ(container_->embed(control_.get()), com::S_OK);
        const com::Late control(com::Ptr<com::IDispatch>::query(control_.get(), com::IID_IDispatch));
        const com::Late view(control.get("View"));
        document_ = com::Ptr<com::IDispatch>::query(view.get("Document").pdispVal, com::IID_IDispatch);
        TREVAST_MODULE::MapDocument = document_;
    }
    ~MapControl() {
        TREVAST_MODULE::MapDocument = {};
        document_ = {};
        if (container_) container_->remove();
        container_.reset();
        control_ = {};
        com::CoUninitialize();
    }
    MapControl(const MapControl&) = delete;
    MapControl& operator=(const MapControl&) = delete;

    com::Late Document() const { return com::Late(document_); }
    com::IUnknown* Control() const { return control_.get(); }

private:
    com::Ptr<com::IUnknown> control_;
    std::unique_ptr<platform::win::ControlContainer> container_;
    com::Ptr<com::IDispatch> document_;
};

inline void CreateMapDocument(const com::Late& document, std::int16_t attributes = 3);

class DocDbTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        vanilla_testing::AppTest::SetUp();
        namespace m = TREVAST_MODULE;
        m::TrevastDir = m::HomeDir;
        m::StatePath = m::HomeDir + "TVXSTATE/";
        std::filesystem::create_directories(m::StatePath);
        MDBGEN::MakeTemplateDatabases(m::TrevastDir);
        m::DocumentFilePath = m::HomeDir + "docs/map.tvx";
        std::filesystem::create_directories(m::HomeDir + "docs");
        ResetState();
        LoadDefaultConfigSet();
    }
    void TearDown() override {
        platform::vb::resumeNext([] { DBMGR_MODULE::CloseDocumentTables(); });
        // A reopen (after a save or a checkpoint) opened the document's forms and attribute
        // databases too: left open, their files stay attached to the workspace, whose scratch
        // file goes with this home, and a later test's commit over two files cannot finish.
        platform::vb::resumeNext([] { FORMMGR_MODULE::CloseCustomDatabases(); });
        // A test that failed inside a transaction leaves it to us.
        while (TREVAST_MODULE::TransactionLevel() > 0)
            if (!platform::vb::resumeNext([] { TREVAST_MODULE::ObRollback("test"); })) break;
        auto& ws = dao::Engine::instance().workspace();
        while (ws.depth() > 0) platform::vb::resumeNext([&] { ws.rollback(); });
        map.reset();
        ResetState();
        vanilla_testing::AppTest::TearDown();
    }
    // The program as after loading a set "Default" that holds the default values, so that
    // settings read and the databases' opening load nothing.
    static void LoadDefaultConfigSet() {
        CONFIG_MODULE::ConfigCollection = std::make_unique<CONFIG_MODULE::KeyValueCollection>();
        for (CONFIG_MODULE::KeyValue& entry : CONFIG_MODULE::DefaultEntries())
            CONFIG_MODULE::ConfigCollection->Add(std::move(entry));
        CONFIG_MODULE::CurrentConfigSet = "Default";
    }
    static void ResetState() {
        CONFIG_MODULE::ConfigCollection.reset();
        CONFIG_MODULE::CurrentConfigSet.clear();
        CONFIG_MODULE::ClearConfigLoaded();
        namespace m = TREVAST_MODULE;
        m::DocumentRestoring = false;
        m::ImportRunning = m::ImportReadOnly = m::DemandLoadRunning = m::DemandLoadOK = false;
        m::WorkingMode = "VIEW";
        m::NoChkDupLayer = false;
        IMPORT_MODULE::ImportAreaReadOnly = false;
        IMPORT_MODULE::LoadedArea = IMPORT_MODULE::NoArea;
        m::AllowReimportLayerInfo = 0;
        DBMGR_MODULE::LocalPath.clear();
        DBMGR_MODULE::DocDBReadOnly = false;
        AREAS_MODULE::OpenAreaID = DBMGR_MODULE::NoID;
        AREAS_MODULE::CurrentAreaID = 1;
        AREAS_MODULE::CurrentAreaName = "Default";
        LAYERS_MODULE::NextDefaultCode = 0;
        LAYERS_MODULE::DefaultLayerNumber = 0;
        LAYERS_MODULE::CurrentLayerID = 0;
        LAYERS_MODULE::OverrideDepth = 0;
        LAYERS_MODULE::OverflowWarned = false;
        using namespace LAYERS_MODULE;
        for (std::int32_t* id : {&ConstructionsLayerID, &DeletionsLayerID, &StationsLayerID, &BackSightsLayerID,
                                 &RastersLayerID, &AnnotationsLayerID, &CameraImageLayerID, &ReferenceLinesLayerID,
                                 &LasersLayerID})
            *id = 0;
        TREVAST_MODULE::CurrentMainForm = nullptr;
        UNDO_MODULE::UndoState = 0;
        UNDO_MODULE::UndoManager = {};
        UNDO_MODULE::UndoDatabase = {};
        // The feature services' and the hooks' state, and the extensions a test loaded.
        TREVAST_MODULE::ImportNextFeatureID = 0;
        TREVAST_MODULE::GPSEnabled = false;
        TREVAST_MODULE::aForm = nullptr;
        TREVAST_MODULE::LastDatasource.clear();
        HOOKS_MODULE::UpdateTriggerDepth = 0;
        for (const char* name : {"DocSink", "AttribSink", "GeomSink", "LayerSink", "Gps", "Photo", "Laser",
                                 "TotalStation"})
            ShellExtensionManager().Attach(name, {});
        // The feature rows' settings.
        DBMGR_MODULE::CentreLineLayerID = 0;
        DBMGR_MODULE::MoveIDClashesSetting = 0;
        TREVAST_MODULE::AddPureNumerics = true;
    }
    // The map control's document as MapDocument, until the test ends.
    void WithMapDocument() {
        if (!map) map = std::make_unique<MapControl>();
    }
    std::unique_ptr<MapControl> map;
    // A new document as the tests of single features need it: its databases and layer tables
    // with the system layers found, and the map control's document made.
    void OpenDocumentWithLayers();
    // A new document's databases: the standard ones copied into the state folder, their
    // paths set and the shared tables opened (the layer set-up is not run).
    void OpenNewDocumentTables() {
        namespace m = TREVAST_MODULE;
        for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
            std::filesystem::copy_file(m::TrevastDir + file, m::StatePath + file,
                                       std::filesystem::copy_options::overwrite_existing);
        DBMGR_MODULE::DocDBPath = m::StatePath;
        DBMGR_MODULE::TrevastPath = m::StatePath + "TREVAST.MDB";
        DBMGR_MODULE::ConfigPath = m::StatePath + "CONFIG.MDB";
        DBMGR_MODULE::StartupConfigPath = m::HomeDir + "CONFIG.MDB";
        DBMGR_MODULE::OpenDocumentTables();
    }
};

inline void DocDbTest::OpenDocumentWithLayers() {
    OpenNewDocumentTables();
    LAYERS_MODULE::InitLayersTable();
    LAYERS_MODULE::FindSystemLayers();
    WithMapDocument();
    CreateMapDocument(map->Document());
}

// Makes the map control's document a new document file in the test's home, with what the
// engine reads first (symbol files, system bitmaps, its state folder, an empty data-source
// registry) and area notices to the host on. The default data source's Attributes become
// `attributes` (3: its areas may be edited).
// The engine's settings of a test document in the home folder: the test symbols and bitmaps,
// a state folder and an empty source registry; the file's path.
inline std::string WriteCoreIni(const std::string& home) {
    std::filesystem::create_directories(home + "corestate");
    std::ofstream(home + "sources.ini");
    std::ofstream(home + "core.ini") << "[Paths]\nSymbols=" << symtest::SymbolFolder() << "\nBitmaps="
                                     << symtest::BitmapFolder() << "\nState=" << home << "corestate\n"
                                     << "[Connections]\nRegistry=" << home << "sources.ini\n"
                                     << "[Compatibility]\nPreDatasetVB=0\n";
    return home + "core.ini";
}

inline void CreateMapDocument(const com::Late& document, std::int16_t attributes) {
    namespace fs = std::filesystem;
    const std::string home = TREVAST_MODULE::HomeDir;
    document.call("SetIniFileName", {com::Variant::from_utf8(WriteCoreIni(home))});
    fs::create_directories(home + "docs");
    document.call("CreateDocument", {com::Variant::from_utf8(home + "docs/core.doc")});
    com::Late(document.call("DatasourceFor", {com::Variant(std::int32_t{1})})).put("Attributes", com::Variant(attributes));
}

}  // namespace docdb_testing
