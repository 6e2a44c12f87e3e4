#include "vanilla/docdb/DBMGR_MODULE.h"

#include "platform/vb/error.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace DBMGR_MODULE {

namespace dao = platform::dao;
namespace vb = platform::vb;

std::string DocDBPath;
std::string TrevastPath;
std::string ConfigPath;
std::string StartupConfigPath;
std::string LocalPath;
bool DocDBReadOnly = false;

DatabasePtr TrevastDB;
DatabasePtr WorkDB;
DatabasePtr ConfigDB;

RecordsetPtr ErrorsTable;
RecordsetPtr LayerConfigTable;
RecordsetPtr MapTextTable;
RecordsetPtr AreasTable;
RecordsetPtr StationsTable;
RecordsetPtr LayersTable;
RecordsetPtr LayerGroupsTable;

std::int32_t CentreLineLayerID = 0;
std::int16_t MoveIDClashesSetting = 0;

namespace {

void OpenTable(RecordsetPtr& table, dao::Database& db, const char* name) {
    if (!table) table = db.open_recordset(name);
}

DatabasePtr Open(const std::string& path, bool exclusiveReadOnly) {
    return dao::Engine::instance().open(path, {.exclusive = exclusiveReadOnly, .read_only = exclusiveReadOnly});
}

// The link that shows the document's LayerConfig inside TREVAST.MDB, renewed on each open.
void RenewLayerConfigLink() {
    dao::TableList tables = TrevastDB->tables();
    for (int i = 0; i < tables.count(); ++i) {
        if (platform::vb::StrComp(tables.at(i).name, "LAYERCONFIG", platform::vb::CompareMethod::Text) == 0) {
            tables.remove(tables.at(i).name);
            break;
        }
    }
    dao::TableDef link("LAYERCONFIG");
    link.connect = ";database=" + ConfigPath + ";";
    link.source_table = "LAYERCONFIG";
    tables.append(link);
}

}  // namespace

void OpenDocumentTables() {
    if (!ConfigDB) ConfigDB = dao::Engine::instance().open(ConfigPath);
    OpenTable(ErrorsTable, *ConfigDB, "Errors");
    OpenTable(LayerConfigTable, *ConfigDB, "LayerConfig");
    if (!TrevastDB) {
        TrevastDB = Open(TrevastPath, DocDBReadOnly);
        if (!DocDBReadOnly) {
            WorkDB = Open(TrevastPath, DocDBReadOnly);
            RenewLayerConfigLink();
        } else {
            WorkDB = Open(LocalPath, DocDBReadOnly);
        }
    }
    OpenTable(MapTextTable, *TrevastDB, "MapText");
    OpenTable(AreasTable, *TrevastDB, "Areas");
    dao::Database& layersDB = LocalPath.empty() ? *TrevastDB : *WorkDB;
    if (!LayersTable) {
        OpenTable(LayersTable, layersDB, "Layers");
        if (!LayersTable->eof()) LayersTable->move_first();
    }
    if (!LayerGroupsTable) {
        OpenTable(LayerGroupsTable, layersDB, "LayerGroups");
        if (!LayerGroupsTable->eof()) LayerGroupsTable->move_first();
    }
    OpenTable(StationsTable, *TrevastDB, "Stations");
    IOBOX_MODULE::OpenIOBoxTables();
    if (AREAS_MODULE::OpenAreaID != 0 && AREAS_MODULE::OpenAreaID != NoID) {
        std::int32_t id = AREAS_MODULE::OpenAreaID;
        vb::resumeNext([&] { AREAS_MODULE::OpenAreaTable(id); });
    }
    COMPOUND_MODULE::OpenCompoundTables();
}

void CloseDocumentTables() {
    COMPOUND_MODULE::CloseCompoundTables();
    for (RecordsetPtr* table : {&AREAS_MODULE::OpenAreaTableRs, &LayersTable, &LayerGroupsTable, &MapTextTable,
                                &AreasTable, &ErrorsTable, &StationsTable, &LayerConfigTable}) {
        CloseTable(*table);
        table->reset();
    }
    IOBOX_MODULE::CloseIOBoxTables();
    if (ConfigDB) ConfigDB->close();
    ConfigDB.reset();
    if (TrevastDB) TrevastDB->close();
    TrevastDB.reset();
    if (!LocalPath.empty() && WorkDB) WorkDB->close();
    WorkDB.reset();
}

void CloseTable(RecordsetPtr& table) {
    if (!table) return;
    try {
        table->close();
    } catch (const dao::Error& e) {
        if (e.number() != dao::err::InTransaction) return;
        TREVAST_MODULE::MsgBoxSub("Attempt to close table during open transaction", 64);
        TREVAST_MODULE::ObCommitTrans("DBMGR::CloseTable");
        vb::resumeNext([&] { table->close(); });
    } catch (const vb::VbError&) {
    }
}

bool TryMoveFirst(dao::Recordset& table) {
    try {
        table.move_first();
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

// Built with the document databases' opening.
void OpenDocumentDatabases() { vb::raise(5); }
void InitDocumentTables() { vb::raise(5); }
void ReopenDocumentTables() { vb::raise(5); }
void CloseDocumentDatabases() { vb::raise(5); }
bool CheckpointDatabases(std::string&) { vb::raise(5); }
void OpenDBForImport() { vb::raise(5); }
void CloseDBForImport(bool) { vb::raise(5); }
void CreateTableFromList(const std::string&, const std::string&, const std::string&) { vb::raise(5); }
std::int16_t FieldTypeFromCode(const platform::com::VARIANT&) { vb::raise(5); }
void DeleteFeatureRow(std::int32_t, std::int32_t) { vb::raise(5); }

void DeleteAreaReferences(std::int32_t) {}

}  // namespace DBMGR_MODULE
