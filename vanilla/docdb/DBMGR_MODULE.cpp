/*
 * Opens, reopens and closes the databases behind one map document and keeps their handles, paths
 * and shared recordsets in namespace variables. OpenDocumentDatabases settles the paths and
 * whether the document is writable, then runs a list of restartable steps that ends in
 * OpenDocumentTables. Later closes and reopens reuse those paths, and they work because closing
 * resets the pointers and opening fills in just what is null. For a read-only document the layer
 * tables live in LOCAL.MDB, and a non-empty LocalPath is the sign of that. The last part deletes
 * or renumbers features and carries the change into the tables listed in FeatureReferences.
 */
#include "vanilla/docdb/DBMGR_MODULE.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace DBMGR_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;

// File names are appended to it directly, so it has to end in a path separator.
std::string DocDBPath;
std::string TrevastPath;
// For a read-only document this moves from the document's folder to the copy in the state folder
// while the databases are being opened.
std::string ConfigPath;
std::string StartupConfigPath;
// Empty for a writable document; code that must pick the database holding the layer tables tests
// this rather than DocDBReadOnly.
std::string LocalPath;
bool DocDBReadOnly = false;

// Errors from the cancel are swallowed, so this can run inside a catch block without replacing the
// exception being handled.
void DropPendingRow(dao::Recordset& table) {
    if (table.edit_mode() != dao::EditMode::None) vb::resumeNext([&] { table.cancel_update(); });
}

DatabasePtr TrevastDB;
// A second handle on TREVAST.MDB when the document is writable, the handle on LOCAL.MDB when it is
// read-only.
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

// A recordset that is already open is left alone with its position and index. Whoever wants it
// opened on another database must reset the pointer first.
void OpenTable(RecordsetPtr& table, dao::Database& db, const char* name) {
    if (!table) table = db.open_recordset(name);
}

// One flag sets both options: a writable document is opened shared, a read-only one exclusive and
// read-only.
DatabasePtr Open(const std::string& path, bool exclusiveReadOnly) {
    return dao::Engine::instance().open(path, {.exclusive = exclusiveReadOnly, .read_only = exclusiveReadOnly});
}

// The link that shows the document's LayerConfig inside TREVAST.MDB, renewed on each open.
void RenewLayerConfigLink() {
    dao::TableList tables = TrevastDB->tables();
    for (int i = 0; i < tables.count(); ++i) {
        if (platform::vb::StrComp(tables.at(i).name, "LAYERCONFIG", platform::vb::CompareMethod::Text) == 0) {
            tables.remove(tables.at(i).name);
            // The loop must not go on after a removal, since the collection it counts through has
            // just changed.
            break;
        }
    }
    dao::TableDef link("LAYERCONFIG");
    // Nothing stands before the first semicolon, which in a DAO connect string means that the
    // linked file is itself a Jet database.
    link.connect = ";database=" + ConfigPath + ";";
    link.source_table = "LAYERCONFIG";
    tables.append(link);
}

}  // namespace

void OpenDocumentTables() {
    // ConfigPath must have its final value by now, because a handle that is already open is kept
    // even if the path changes later.
    if (!ConfigDB) ConfigDB = dao::Engine::instance().open(ConfigPath);
    OpenTable(ErrorsTable, *ConfigDB, "Errors");
    OpenTable(LayerConfigTable, *ConfigDB, "LayerConfig");
    // Skipped on the first open, where the steps of OpenDocumentDatabases have already set both
    // handles. It does its work after CloseDocumentTables has reset them.
    if (!TrevastDB) {
        TrevastDB = Open(TrevastPath, DocDBReadOnly);
        if (!DocDBReadOnly) {
            WorkDB = Open(TrevastPath, DocDBReadOnly);
            RenewLayerConfigLink();
        } else {
            // LOCAL.MDB is the read-only document's only writable store: shared and writable
            // after every reopen, as after the first open.
            WorkDB = Open(LocalPath, false);
        }
    }
    OpenTable(MapTextTable, *TrevastDB, "MapText");
    OpenTable(AreasTable, *TrevastDB, "Areas");
    // Layers and LayerGroups have to accept changes even for a read-only document, so there they
    // come from LOCAL.MDB.
    dao::Database& layersDB = LocalPath.empty() ? *TrevastDB : *WorkDB;
    // The move to the first row happens just on a fresh open, so a recordset still in use keeps
    // its row. The eof test spares an empty table the error that move_first would raise.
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
    // Gives back the area table that was open before a close. A failure is ignored, so an area
    // table that cannot be opened does not stop the other tables from reopening.
    if (AREAS_MODULE::OpenAreaID != 0 && AREAS_MODULE::OpenAreaID != NoID) {
        std::int32_t id = AREAS_MODULE::OpenAreaID;
        vb::resumeNext([&] { AREAS_MODULE::OpenAreaTable(id); });
    }
    // The result is not looked at: a document whose ObjectTree cannot be opened still opens.
    COMPOUND_MODULE::OpenCompoundTables();
}

// Recordsets go before the databases they belong to, and each pointer is reset as well as closed,
// because the open functions take a non-null pointer to mean open.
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
    // Closed explicitly when it is LOCAL.MDB; for a writable document the second handle on
    // TREVAST.MDB is simply released.
    if (!LocalPath.empty() && WorkDB) WorkDB->close();
    WorkDB.reset();
}

// Closes but does not reset the pointer, which is left to the caller. If a transaction is still
// open, the user is told, the transaction is committed and the close is tried once more, so
// pending changes are kept rather than rolled back. Other database errors are swallowed.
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

// An empty table makes move_first raise an error, which is turned into False here.
bool TryMoveFirst(dao::Recordset& table) {
    try {
        table.move_first();
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

namespace {

namespace fs = std::filesystem;

// The tables a read-only document keeps writable in LOCAL.MDB, in the order they are copied.
// LayerGroups is among them because the LayerGroups recordset lives in the working database.
constexpr const char* LocalTables[] = {"Layers", "GroupLayer", "Groups", "Area0x00000001", "LayerGroups"};

// The indexes of a new LOCAL.MDB (the copies carry none), in the order they are made.
struct LocalIndex {
    const char* table;
    const char* name;
    // Several fields are separated by semicolons, as in GroupID;LayerID.
    const char* fields;
    bool unique;
};
// An entry is applied when its table was copied during this open, matched by exact spelling, so
// the table names here must be written as in LocalTables.
constexpr LocalIndex LocalIndexes[] = {
    {"Layers", "CodeIDX", "Code", false},
    {"Layers", "DGNName", "DGNName", false},
    {"Layers", "LayerIDIDX", "LayerID", true},
    {"Layers", "LevelIDX", "Level", false},
    {"Layers", "NameIDX", "Name", false},
    {"GroupLayer", "GroupIDIDX", "GroupID", false},
    {"GroupLayer", "GroupLayerIDIDX", "GroupID;LayerID", false},
    {"GroupLayer", "LayerIDIDX", "LayerID", false},
    {"Groups", "GroupIDIDX", "GroupID", true},
    {"Area0x00000001", "FeatureIDIDX", "FeatureID", true},
    {"LayerGroups", "IDIDX", "ID", true},
};

// LOCAL.MDB's record of the TREVAST.MDB it was made from: one row, the canonical path.
constexpr const char* LocalSourceTable = "LocalSource";
constexpr const char* LocalSourceField = "TrevastPath";

// A file's path as every spelling of it reads the same (case found on disk, absolute,
// without "." and ".." and links).
std::string CanonicalPath(const std::string& path) {
    const fs::path found = platform::sys::absolutePath(platform::sys::findPath(platform::sys::fromText(path)));
    std::error_code ec;
    // Also works when the end of the path does not exist. If resolving fails, the absolute path is
    // used instead of raising an error.
    const fs::path canonical = fs::weakly_canonical(found, ec);
    return (ec ? found : canonical).string();
}

// A path as a quoted SQL literal.
std::string QuotedLiteral(const std::string& text) { return "'" + LAYERS_MODULE::QuoteSQL(text) + "'"; }

// What the read-only open found of LOCAL.MDB: the tables to copy into it and whether it was
// made now (then its source is recorded).
struct LocalState {
    // Drives both the copy steps and the index steps, so a table that was already in LOCAL.MDB is
    // neither filled nor indexed again.
    std::vector<std::string> copy;
    bool madeNow = false;
};

// The LOCAL.MDB of the state folder for the read-only document at TrevastPath: one made from
// another document's TREVAST.MDB goes; one without a record of its source is kept as it is.
// A missing one is made from EMPTY.MDB with the document files beside it.
LocalState PrepareLocalDatabase() {
    namespace m = TREVAST_MODULE;
    LocalState state;
    if (FILEPATH_MODULE::FileExists(LocalPath)) {
        bool stale = false;
        {
            // The enclosing block releases these handles before Kill, which could not delete a
            // file that is still open here.
            DatabasePtr local = dao::Engine::instance().open(LocalPath, {.read_only = true});
            dao::TableList tables = local->tables();
            if (tables.contains(LocalSourceTable)) {
                auto source = local->open_recordset(LocalSourceTable);
                if (!source->eof()) {
                    const com::Variant recorded = (*source)[LocalSourceField].value();
                    // A recorded value that is not text counts as no record, so the file is kept.
                    // Both sides are canonical paths, so two spellings of one folder do not make
                    // the file stale.
                    stale = recorded.vt == VT_BSTR && com::bstr_to_utf8(recorded.bstrVal) != CanonicalPath(TrevastPath);
                }
                source->close();
            }
            // A kept file gets just what it lacks. If LayerGroups alone is missing, copy holds
            // that one name, and later one copy step and the index IDIDX do work while the others
            // pass through.
            if (!stale)
                for (const char* table : LocalTables)
                    if (!tables.contains(table)) state.copy.emplace_back(table);
            local->close();
        }
        if (!stale) return state;
        vb::Kill(LocalPath);
    }
    for (const char* file : {"STATE.SYM", "VERSION.INF", "DOCPROP.INI"}) FILEPATH_MODULE::CopyToStateFolder(DocDBPath + file);
    FILEPATH_MODULE::CopyToStateFolderAs(m::TrevastDir + "EMPTY.MDB", "LOCAL.MDB");
    // ConfigPath still names the document's own CONFIG.MDB at this point; it is turned to the copy
    // in the step that opens WorkDB.
    FILEPATH_MODULE::CopyToStateFolder(ConfigPath);
    state.copy.assign(std::begin(LocalTables), std::end(LocalTables));
    state.madeNow = true;
    return state;
}

bool Contains(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A table of TREVAST.MDB with every row into LOCAL.MDB. Its fields are made first as they
// are defined, so that a counter (LayerID, a group's ID) goes on numbering new rows, which a
// make-table query would turn into a plain Long left Null; the indexes come afterwards.
void CopyToLocalDatabase(const char* table) {
    const dao::TableDef source = TrevastDB->tables().find(table);
    {
        DatabasePtr localDB = dao::Engine::instance().open(LocalPath);
        try {
            // The test lets the step run a second time after a repair without failing on a table
            // it has already made.
            if (!localDB->tables().contains(table)) {
                dao::TableDef copy(source.name);
                copy.fields = source.fields;
                localDB->tables().append(copy);
            }
        } catch (...) {
            // LOCAL.MDB is closed on both ways out, and before the INSERT below, which reaches the
            // file by its path through TrevastDB.
            localDB->close();
            throw;
        }
        localDB->close();
    }
    const std::string name = dao::bracketed(table);
    TrevastDB->execute("INSERT INTO " + name + " IN " + QuotedLiteral(LocalPath) + " SELECT * FROM " + name);
}

// Needs WorkDB to be open on LOCAL.MDB. It stores the canonical spelling that PrepareLocalDatabase
// compares against on the next open.
void RecordLocalSource() {
    dao::TableDef def(LocalSourceTable);
    def.add_field(LocalSourceField, dao::FieldType::Memo);
    WorkDB->tables().append(def);
    auto source = WorkDB->open_recordset(LocalSourceTable);
    source->add_new();
    (*source)[LocalSourceField].set_value(com::Variant::from_utf8(CanonicalPath(TrevastPath)));
    source->update();
    source->close();
}

// [General] MoveIDClashes: 0 unless it is a number that fits 16 bits.
std::int16_t ReadMoveIDClashes() {
    const com::Variant value = com::Variant::from_utf8(INIFILE_MODULE::GetINIFileString("General", "MoveIDClashes", "0"));
    if (!vb::IsNumeric(value)) return 0;
    std::int16_t setting = 0;
    // A text such as 70000 is numeric but too large for CInt; the error is swallowed and the
    // setting stays 0.
    vb::resumeNext([&] { setting = vb::CInt(value); });
    return setting;
}

// The end of an open that cannot go on: the message, then the program ends.
[[noreturn]] void FatalOpenError(const vb::VbError& e) {
    const com::Variant description = com::Variant::from_utf8(e.description());
    // A missing file brings two messages, the hint about the working directory and then the fatal
    // one.
    if (e.number() == dao::err::FileNotFound)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("^1^nIs the working directory correct?", {description}), 32);
    TREVAST_MODULE::MsgBoxSub(
        STDFMT_MODULE::StdFmtMsg("^1^nFatal error in database^n^2^ninitialisation. Program will exit.",
                                 {description, com::Variant::from_utf8(TrevastPath)}),
        48);
    TREVAST_MODULE::EndProgram();
}

}  // namespace

// The work is cut into small steps so that, after a repair or the switch to read-only, the failed
// step alone is repeated and the ones before it keep their results.
void OpenDocumentDatabases() {
    namespace m = TREVAST_MODULE;
    DocDBPath = m::StatePath;
    // A TREVAST.MDB in the state folder takes precedence over the one beside the document file.
    if (!FILEPATH_MODULE::FileExists(DocDBPath + "TREVAST.MDB")) {
        DocDBPath = FILEPATH_MODULE::ParentDirectory(m::DocumentFilePath);
        if (!FILEPATH_MODULE::FileExists(DocDBPath + "TREVAST.MDB")) {
            m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No databases found for document"), 48);
            m::EndProgram();
        }
    }
    TrevastPath = DocDBPath + "TREVAST.MDB";
    ConfigPath = DocDBPath + "CONFIG.MDB";
    StartupConfigPath = m::HomeDir + "CONFIG.MDB";

    bool repaired = false;
    // OpenTable would keep recordsets left from an earlier document, so the pointers are dropped
    // here.
    for (RecordsetPtr* table :
         {&AREAS_MODULE::OpenAreaTableRs, &LayersTable, &LayerGroupsTable, &MapTextTable, &StationsTable, &ErrorsTable})
        table->reset();
    DocDBReadOnly = false;

    // Each step is one statement the handler may run again; the read-only branch's steps
    // do nothing for a writable document.
    LocalState local;
    // The closures hold local by reference and test it when they run, not when they are listed.
    // That is why copy and index steps can be added here before PrepareLocalDatabase has said
    // which tables need them.
    std::vector<std::function<void()>> steps;
    // If this open is refused, the loop below sets DocDBReadOnly and runs the step again, now
    // exclusive and read-only.
    steps.emplace_back([] { TrevastDB = Open(TrevastPath, DocDBReadOnly); });
    steps.emplace_back([&] {
        LocalPath.clear();
        if (!DocDBReadOnly) return;
        LocalPath = m::StatePath + "LOCAL.MDB";
        local = PrepareLocalDatabase();
    });
    for (const char* table : LocalTables) {
        steps.emplace_back([&local, table] {
            if (DocDBReadOnly && Contains(local.copy, table)) CopyToLocalDatabase(table);
        });
    }
    steps.emplace_back([] {
        if (DocDBReadOnly) {
            WorkDB = Open(LocalPath, false);
            // Must come before OpenDocumentTables opens ConfigDB, or the read-only document would
            // work on its original configuration instead of the copy.
            ConfigPath = TREVAST_MODULE::StatePath + "CONFIG.MDB";
        } else {
            WorkDB = Open(TrevastPath, DocDBReadOnly);
            // The link follows the document's folder from its first open on.
            RenewLayerConfigLink();
        }
    });
    for (const LocalIndex& index : LocalIndexes) {
        steps.emplace_back([&local, &index] {
            if (!DocDBReadOnly || !Contains(local.copy, index.table)) return;
            WorkDB->tables().find(index.table).append_index(dao::IndexDef::make(index.name, index.fields, index.unique));
        });
    }
    steps.emplace_back([&local] {
        if (DocDBReadOnly && local.madeNow) RecordLocalSource();
    });
    steps.emplace_back([] {
        // An area id left from an earlier document would make OpenDocumentTables try to open that
        // area's table here.
        AREAS_MODULE::OpenAreaID = NoID;
        OpenDocumentTables();
    });
    steps.emplace_back([] { LAYERS_MODULE::InitLayersTable(); });
    steps.emplace_back([] { LAYERS_MODULE::FindSystemLayers(); });
    steps.emplace_back([] { CentreLineLayerID = LAYERS_MODULE::GetLayerByName("Centre Line of Road"); });
    steps.emplace_back([] { MoveIDClashesSetting = ReadMoveIDClashes(); });
    steps.emplace_back([] { HOOKS_MODULE::InitCustomDatabases(); });

    // The index moves on only after a step has succeeded, so handling an error and falling through
    // means trying the same step again.
    for (std::size_t step = 0; step < steps.size();) {
        try {
            steps[step]();
            ++step;
        } catch (const vb::VbError& e) {
            vb::Err().set(e);
            // The repaired flag allows one repair for the whole open. A second error of this kind,
            // from whichever step, is fatal, so the loop cannot go round for ever.
            if (e.number() == dao::err::NotADatabase && !repaired) {
                // A repair that fails leaves the file as it was; the step's second failure ends.
                vb::resumeNext([] { dao::Engine::instance().repair(TrevastPath); });
                repaired = true;
            } else if (e.number() == dao::err::CannotOpenFile && !TrevastDB && !DocDBReadOnly) {
                DocDBReadOnly = true;
            } else {
                FatalOpenError(e);
            }
        }
    }
}

// Relies on the paths and the read-only flag that OpenDocumentDatabases has set. The layer id is
// looked up again because the layer table has been reopened.
void InitDocumentTables() {
    OpenDocumentTables();
    CentreLineLayerID = LAYERS_MODULE::GetLayerByName("Centre Line of Road");
    HOOKS_MODULE::HookOpenDatabase();
    FORMMGR_MODULE::OpenFormSchema();
}

void ReopenDocumentTables() { InitDocumentTables(); }

// HookCloseDatabases runs while the tables are still open, BroadcastCloseDatabases after they and
// the form schema are closed.
void CloseDocumentDatabases() {
    HOOKS_MODULE::HookCloseDatabases();
    CloseDocumentTables();
    FORMMGR_MODULE::CloseFormSchema();
    HOOKS_MODULE::BroadcastCloseDatabases();
}

// True leaves the databases closed, so the caller has to reopen them when it has finished with the
// files. On False they are reopened here, and an error in doing so is swallowed.
bool CheckpointDatabases(std::string& files) {
    try {
        CloseDocumentDatabases();
        // Added once the files are closed. Each name ends in a semicolon, so a hook can append
        // more. The configuration is taken from DocDBPath, not ConfigPath, which for a read-only
        // document names the copy.
        files += TrevastPath + ";" + DocDBPath + "CONFIG.MDB;";
        if (HOOKS_MODULE::HookBeginCheckPointDatabases(files)) return true;
    } catch (const vb::VbError& e) {
        vb::Err().set(e);
    }
    vb::resumeNext([] { InitDocumentTables(); });
    return false;
}

// To be paired with CloseDBForImport, which ends the transaction. The area table is closed before
// the transaction begins, because CloseTable commits an open transaction when it stands in the way
// of a close.
void OpenDBForImport() {
    OpenDocumentTables();
    CloseTable(AREAS_MODULE::OpenAreaTableRs);
    AREAS_MODULE::OpenAreaTableRs.reset();
    TREVAST_MODULE::ObBeginTrans("DBMGR::OpenDBForImport");
}

void CloseDBForImport(bool rollback) {
    try {
        if (rollback)
            TREVAST_MODULE::ObRollback("DBMGR::CloseDBForImport");
        else
            TREVAST_MODULE::ObCommitTrans("DBMGR::CloseDBForImport");
    } catch (const vb::VbError& e) {
        vb::Err().set(e);
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("An error has occurred in CloseDBForImport: ^1",
                                                           {com::Variant::from_utf8(e.description())}),
                                  48);
    }
    // Done after the transaction has ended, and also when ending it failed, since that error is
    // shown and not passed on.
    CloseTable(AREAS_MODULE::OpenAreaTableRs);
    AREAS_MODULE::OpenAreaTableRs.reset();
}

// Codes 0 to 6 pick a type and text is accepted too, so "2" gives Long. A code that is not numeric
// or matches none, such as 7 or 2.5, gives Integer.
std::int16_t FieldTypeFromCode(const com::VARIANT& code) {
    using dao::FieldType;
    FieldType type = FieldType::Integer;
    const com::Variant value(code);
    if (vb::IsNumeric(value)) {
        double number = 0;
        vb::resumeNext([&] { number = vb::CDbl(value); });
        if (number == 0) type = FieldType::Boolean;
        else if (number == 1) type = FieldType::Integer;
        else if (number == 2) type = FieldType::Long;
        else if (number == 3) type = FieldType::Single;
        else if (number == 4) type = FieldType::Double;
        else if (number == 5) type = FieldType::Date;
        else if (number == 6) type = FieldType::Text;
    }
    return static_cast<std::int16_t>(type);
}

void CreateTableFromList(const std::string& tableName, const std::string& fieldList, const std::string& keyField) {
    dao::TableDef def(tableName);
    // A copy, because ParseFieldToken takes each token off the front; the loop ends when nothing
    // is left.
    std::string list = fieldList;
    while (!list.empty()) {
        std::string name;
        com::Variant code;
        std::int16_t size = 0;
        FEATURES_MODULE::ParseFieldToken(list, name, code, size, TREVAST_MODULE::Separator);
        dao::FieldDef field;
        // A token without a size gets 80.
        FEATURES_MODULE::SetupField(field, name, FieldTypeFromCode(code), size == 0 ? std::int16_t{80} : size);
        def.add_field(field);
    }
    // The index name is the field name plus IDX: a key of FeatureID gives FeatureIDIDX, the name
    // that DeleteFeatureRow and RenumberFeature seek by.
    if (!keyField.empty()) def.add_index(dao::IndexDef::make(keyField + "IDX", keyField, true, true));
    Opened(TrevastDB).tables().append(def);
}

// A feature without a row is passed over silently. The table is that of the given area, which
// becomes the open one.
void DeleteFeatureRow(std::int32_t areaID, std::int32_t featureID) {
    std::int32_t area = areaID;
    AREAS_MODULE::OpenAreaTable(area);
    dao::Recordset& table = Opened(AREAS_MODULE::OpenAreaTableRs);
    dao::Database& db = Opened(TrevastDB);
    // Seek works on the current index, so it has to be chosen first.
    table.set_index("FeatureIDIDX");
    if (!table.seek("=", com::Variant(featureID))) return;
    UNDO_MODULE::DeleteRecord(db, table);
    // The current row has just been deleted, so the recordset is moved to a valid one; an empty
    // table is no error here.
    TryMoveFirst(table);
}

void AppendRowsFrom(const std::string& table, const std::string& path) {
    // The same choice as in OpenDocumentTables, so the rows land in the database that the layer
    // recordsets read.
    dao::Database& db = LocalPath.empty() ? *TrevastDB : *WorkDB;
    const std::string name = dao::bracketed(table);
    // Here IN belongs to the source: rows come from the table of the same name in the other file.
    db.execute("INSERT INTO " + name + " SELECT * FROM " + name + " IN " + QuotedLiteral(path));
}

namespace references_detail {

// One row of FeatureReferences: a table of another database that points at features.
struct Reference {
    std::string table;
    std::string areaField;
    std::string featureField;
};

// FeatureReferences, read-only, in its stored order.
std::unique_ptr<dao::Recordset> OpenReferences() {
    return Opened(ConfigDB).open_recordset("FeatureReferences", dao::Database::Kind::Table,
                                           dao::Database::ReadOnlyOption);
}

// The referring database's file: a bare name in the state folder. A name that reaches into
// another folder names no file there.
std::string ReferringPath(const std::string& name) {
    const std::string path = TREVAST_MODULE::StatePath + name + ".MDB";
    // A plain name such as NOTES becomes NOTES.MDB in the state folder. One with a slash, a
    // backslash or two dots in a row raises the file-not-found error, which ends the walk.
    if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        throw dao::make_error(dao::err::FileNotFound, path);
    return path;
}

// Runs each row's statement on its database; consecutive rows of one database share one
// opening. A failure ends the walk where it stands (the rows before it stay changed).
void WalkReferences(dao::Recordset& references, const std::function<std::string(const Reference&)>& statement) {
    // Closes the caller's references recordset on both ways out, so the caller must not use it
    // afterwards.
    DatabasePtr open;
    std::string last;
    const auto closeOpen = [&] {
        // A failing close is ignored, because this also runs in the catch block, where the first
        // error has to survive.
        if (open) vb::resumeNext([&] { open->close(); });
        open.reset();
    };
    try {
        if (!references.eof()) references.move_first();
        for (; !references.eof(); references.move_next()) {
            const std::string database = vb::CStr(references["Database"].value());
            // Only the previous name is remembered: rows for A, A, B, A open A, then B, then A
            // again.
            if (database != last) {
                closeOpen();
                open = dao::Engine::instance().open(ReferringPath(database));
                last = database;
            }
            // Nothing is open while the leading rows have a blank Database, which equals the
            // initial value of last; such rows are skipped.
            if (!open) continue;
            const Reference row{vb::CStr(references["Table"].value()), vb::CStr(references["AreaField"].value()),
                                vb::CStr(references["FeatureField"].value())};
            open->execute(statement(row));
        }
    } catch (...) {
        closeOpen();
        references.close();
        throw;
    }
    closeOpen();
    references.close();
}

// Serves both as a condition in WHERE and as an assignment in SET, since the two are written
// alike.
std::string Equals(const std::string& field, std::int32_t id) {
    return dao::quote_name(field) + " = " + std::to_string(id);
}

}  // namespace references_detail

// Matches on the area field alone, so references to every feature of the area go at once.
void DeleteAreaReferences(std::int32_t areaID) {
    using namespace references_detail;
    auto references = OpenReferences();
    WalkReferences(*references, [&](const Reference& r) {
        return "DELETE FROM " + dao::quote_name(r.table) + " WHERE " + Equals(r.areaField, areaID);
    });
}

void DeleteFeatureReferences(std::int32_t areaID, std::int32_t featureID) {
    using namespace references_detail;
    auto references = OpenReferences();
    WalkReferences(*references, [&](const Reference& r) {
        return "DELETE FROM " + dao::quote_name(r.table) + " WHERE " + Equals(r.areaField, areaID) + " AND " +
               Equals(r.featureField, featureID);
    });
}

void RenumberFeature(std::int32_t& oldAreaID, std::int32_t& oldFeatureID, std::int32_t& newAreaID,
                     std::int32_t& newFeatureID) {
    using namespace references_detail;
    // Opened before anything is changed, so a FeatureReferences table that cannot be opened leaves
    // the feature as it was.
    auto references = OpenReferences();
    const std::string oldTable = AREAS_MODULE::AreaTableName(oldAreaID);
    const std::string newTable = AREAS_MODULE::AreaTableName(newAreaID);
    dao::Database& db = Opened(TrevastDB);
    // Each area has its own table, so a change of area means moving the row, while a change of
    // number within one area is a plain update.
    if (oldAreaID != newAreaID) {
        auto from = db.open_recordset(oldTable);
        auto to = db.open_recordset(newTable);
        from->set_index("FeatureIDIDX");
        // No old row: both tables stay as they are.
        if (from->seek("=", com::Variant(oldFeatureID))) {
            // Adding the new row and removing the old one must succeed together, or the feature
            // would exist twice or not at all.
            TREVAST_MODULE::ObBeginTrans("DBMGR1::RenumberFeature");
            try {
                to->add_new();
                (*to)["FeatureID"].set_value(com::Variant(newFeatureID));
                (*to)["LayerID"].set_value((*from)["LayerID"].value());
                (*to)["StateFlags"].set_value((*from)["StateFlags"].value());
                // Only the older layout keeps the compound parent in the feature table.
                bool hasParent = false;
                const dao::FieldList fields = to->fields();
                for (int i = 0; i < fields.count(); ++i)
                    if (vb::StrComp(fields.at(i).name(), "ParentID", vb::CompareMethod::Text) == 0) hasParent = true;
                // The old parent link is not carried over; the moved feature starts without a
                // parent.
                if (hasParent) (*to)["ParentID"].set_value(com::Variant(NoID));
                from->remove();
                to->update();
            } catch (...) {
                // A move cut short leaves neither table changed.
                DropPendingRow(*to);
                // A failing rollback is ignored so that the error which stopped the move is the
                // one passed on. The recordsets are closed here because WalkReferences, which
                // would close references, is not reached.
                vb::resumeNext([] { TREVAST_MODULE::ObRollback("DBMGR3::RenumberFeature"); });
                from->close();
                to->close();
                references->close();
                throw;
            }
            TREVAST_MODULE::ObCommitTrans("DBMGR2::RenumberFeature");
        }
        from->close();
        to->close();
    } else {
        db.execute("UPDATE " + dao::bracketed(oldTable) + " SET FeatureID = " + std::to_string(newFeatureID) +
                   " WHERE FeatureID = " + std::to_string(oldFeatureID));
    }
    // Moving feature 17 of area 3 to number 2 in area 5 sets the fields to 5 and 2 where they hold
    // 3 and 17. This runs even when no old row was found.
    WalkReferences(*references, [&](const Reference& r) {
        return "UPDATE " + dao::quote_name(r.table) + " SET " + Equals(r.areaField, newAreaID) + ", " +
               Equals(r.featureField, newFeatureID) + " WHERE " + Equals(r.areaField, oldAreaID) + " AND " +
               Equals(r.featureField, oldFeatureID);
    });
    // Called last, when both the feature row and the references carry the new numbers.
    HOOKS_MODULE::EmptyHook4(oldAreaID, oldFeatureID, newAreaID, newFeatureID);
}

}  // namespace DBMGR_MODULE
