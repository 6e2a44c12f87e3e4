/*
 * Keeps the Areas rows and the per-area feature tables in step as areas come and go, and answers
 * questions about them. Much of the code shares one Areas recordset: SeekArea moves it to a row,
 * and the caller then reads or edits that current row. A second shared recordset, OpenAreaTableRs,
 * holds one area's feature table at a time and is switched by OpenAreaTable. CreateAreaOK settles
 * the name, AddAreaRecord makes row and table, and DeleteAreaRecords takes them away again.
 * Queries that must see rows of an open transaction use their own dynasets instead of the shared
 * recordset.
 */
#include "vanilla/docdb/AREAS_MODULE.h"

#include <array>
#include <optional>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace AREAS_MODULE {

namespace dao = platform::dao;
namespace vb = platform::vb;
using platform::com::Variant;
using DBMGR_MODULE::NoID;

DBMGR_MODULE::RecordsetPtr OpenAreaTableRs{};
std::int32_t OpenAreaID = NoID;
// The starting pair, id 1 and "Default", is the same one that CreateAreaOK accepts without a
// question and AddAreaRecord leaves without a new row.
std::int32_t CurrentAreaID = 1;
std::string CurrentAreaName = "Default";

namespace {

constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kYesNoExclamation = 52;
constexpr std::int16_t kYes = 6;
constexpr const char* kFeatureIndex = "FeatureIDIDX";
constexpr const char* kAreaIndex = "AreaIDIDX";

// Null (a row written elsewhere) counts as False.
bool IsTrue(const Variant& v) { return v.vt != platform::com::VT_NULL && v.vt != platform::com::VT_EMPTY && vb::CBool(v); }

void Say(std::string_view format, const Variant& argument) {
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(format, {argument}), kExclamation);
}

// Makes AreaIDIDX current on the Areas recordset and seeks the area's row.
bool SeekArea(std::int32_t areaID) {
    // On success the shared recordset stands on the area's row, and callers go on to read
    // AreasTable directly. Another seek or move in between would make them read a different area's
    // row.
    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
    areas.set_index(kAreaIndex);
    return areas.seek("=", Variant(areaID));
}

// Opens the area's table on its database as the open area table, FeatureIDIDX current and on
// its first row when it has one.
void OpenTableOf(std::int32_t areaID) {
    OpenAreaTableRs = AreaTableDatabase(areaID).open_recordset(AreaTableName(areaID));
    OpenAreaTableRs->set_index(kFeatureIndex);
    if (!OpenAreaTableRs->eof()) OpenAreaTableRs->move_first();
}

// OpenAreaID keeps its old value here. OpenAreaTable tests the recordset before it compares ids,
// so an id left behind is not taken for an open table.
void CloseOpenAreaTable() {
    DBMGR_MODULE::CloseTable(OpenAreaTableRs);
    OpenAreaTableRs.reset();
}

// The data source's attributes: 3 is a source whose areas may be edited.
constexpr std::int32_t kEditableSource = 3;

// Late-bound call into the map document; both users wrap it in ENGINECALL::Engine together with
// the property they read from the result.
platform::com::Late DatasourceFor(std::int32_t areaID) {
    const platform::com::Late document(TREVAST_MODULE::MapDocument);
    return platform::com::Late(document.call("DatasourceFor", {Variant(areaID)}));
}

void RefuseDemandLoad() {
    TREVAST_MODULE::MsgBoxSub(
        STDFMT_MODULE::StdFmtMsg("Demand Load Setup cannot use a file that has already been used for import. "
                                 "Please unload this area before attempting Demand Load Setup again."),
        kExclamation);
    TREVAST_MODULE::DemandLoadOK = false;
}

// The list controls' marker in front of an entry: code 2 for a read-only area, 1 otherwise.
std::string Marked(const std::string& text, bool flag) { return vb::Chr(flag ? 2 : 1) + text; }

}  // namespace

// The fixed width gives every id a name of the same length: 65537 is hex 10001, padded to
// "Area0x00010001".
std::string AreaTableName(std::int32_t areaID) {
    return "Area0x" + stringlib::Pad(vb::Hex(Variant(areaID)), 8, "0");
}

void OpenAreaTable(std::int32_t& areaID) {
    try {
        if (OpenAreaTableRs) {
            if (OpenAreaID == areaID) {
                // The table is already the right one, but its index may have been changed since,
                // so FeatureIDIDX is made current again. The row position is not reset to the
                // first row as it is after a fresh open.
                OpenAreaTableRs->set_index(kFeatureIndex);
                return;
            }
            CloseOpenAreaTable();
        }
        OpenTableOf(areaID);
        // Recorded only after the open has succeeded; an error in OpenTableOf skips this line and
        // goes to the fallback below.
        OpenAreaID = areaID;
    } catch (const vb::VbError& e) {
        Say("An error has occurred in OpenAreaTable: ^1", Variant::from_utf8(e.description()));
        // Area 1's table stands in, under its own id, so that a later call for the failed
        // area opens that area's table afresh; the caller still learns of the failure, so no
        // row of that area goes into area 1's table.
        try {
            if (OpenAreaTableRs) CloseOpenAreaTable();
            OpenTableOf(1);
            OpenAreaID = 1;
        } catch (const vb::VbError&) {
            // Area 1 could not be opened either, so the state becomes "nothing open": no recordset
            // and NoID.
            OpenAreaTableRs.reset();
            OpenAreaID = NoID;
        }
        // The inner handler has ended by now, so this raises the first error again, the one for
        // the requested area, even when opening area 1 failed as well.
        throw;
    }
}

bool CreateAreaOK(const std::string& name, std::int32_t areaID) {
    // AreaNameExists counts loaded areas only, so the name of an area that is present but not
    // loaded passes without a question.
    if ((name == "Default" && areaID == 1) || !AreaNameExists(name)) return true;
    std::int16_t loaded = 0;
    const std::int32_t other = GetAreaByName(name, loaded);
    // The high 16 bits name the data source (the id divided by 65536, toward zero).
    const bool sameSource = other / 65536 == areaID / 65536;
    // During a demand load a taken name is refused outright, with no choice offered to the user.
    if (TREVAST_MODULE::DemandLoadRunning) {
        RefuseDemandLoad();
        return false;
    }
    std::string question;
    // Ids 65537 and 65540 both divide to 1 and share a source, so the question names it; 131073
    // divides to 2 and gets the other wording.
    if (sameSource) {
        const std::string source =
            ENGINECALL::Engine([&] { return vb::CStr(DatasourceFor(areaID).get("SourceName")); });
        question = STDFMT_MODULE::StdFmtMsg(
            "Area called '^1' already exists in datasource '^2'. Do you want to create an area with a duplicate name?",
            {Variant::from_utf8(name), Variant::from_utf8(source)});
    } else {
        question = STDFMT_MODULE::StdFmtMsg(
            "Area called '^1' already exists in another datasource. Do you want to create an area with a duplicate "
            "name?",
            {Variant::from_utf8(name)});
    }
    return TREVAST_MODULE::MsgBoxFn(question, kYesNoExclamation) == kYes;
}

// Both parameters also carry results: a blank name comes back as "NoName", and an id of 0 tells
// the caller that no area was set up. A VbError during the set-up is shown and ends here, so the
// id is the caller's sign of failure.
void AddAreaRecord(std::string& name, std::int32_t& areaID) {
    namespace m = TREVAST_MODULE;
    if (name == "Default" && areaID == 1) return;
    if (areaID == 0 || areaID == NoID) {
        Say("Bad AreaID (^1)", Variant(areaID));
        areaID = 0;
        return;
    }
    if (vb::Trim(name).empty()) name = "NoName";
    const std::string table = AreaTableName(areaID);
    std::optional<dao::Bookmark> row;
    bool tableMade = false;
    try {
        const std::int32_t attributes =
            ENGINECALL::Engine([&] { return vb::CLng(DatasourceFor(areaID).get("Attributes")); });
        // Writable takes both conditions: the source's attributes equal kEditableSource, and no
        // import is running unless the mode is CAPTURE.
        const bool readOnly = attributes != kEditableSource || (m::ImportRunning && m::WorkingMode != "CAPTURE");

        // A table of this name that no Areas row owns is what an interrupted removal left:
        // it gives way to the returning area's new table.
        const bool orphanTable = !SeekArea(areaID) && DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB).tables().contains(table);

        dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
        const Variant now = Variant::from_date(vb::Now());
        areas.add_new();
        areas["Name"].set_value(Variant::from_utf8(name));
        areas["AreaID"].set_value(Variant(areaID));
        areas["NextObjectID"].set_value(Variant(std::int32_t{-1}));
        // A new area starts as exported now, so AreaChangedSinceExport does not report it before a
        // later change. During a restore the field is not written; if it is Null, the area counts
        // as changed.
        if (!m::DocumentRestoring) areas["exported"].set_value(now);
        // The import's request for the file it reads now; a batch's flag outlives its batch.
        const bool importAsked = m::ImportRunning && IMPORT_MODULE::ImportAreaReadOnly;
        areas["ReadOnly"].set_value(Variant(importAsked || readOnly));
        areas["loaded"].set_value(Variant(true));
        areas["Created"].set_value(now);
        areas.update();
        // The bookmark identifies the new row for the clean-up below, which cannot rely on the
        // recordset still standing on it.
        row = areas.last_modified();

        REFPROPS_MODULE::UpdateAreaReferenceProperty(areaID);
        if (orphanTable) {
            // The open recordset has to let go of the leftover table before that table is removed.
            if (OpenAreaTableRs && OpenAreaID == areaID) CloseOpenAreaTable();
            DBMGR_MODULE::TrevastDB->tables().remove(table);
        }
        // Set before the call, so that a table left half made by a failing CreateAreaTable is
        // removed too.
        tableMade = true;
        FEATURES_MODULE::CreateAreaTable(areaID);
    } catch (const vb::VbError& e) {
        Say("Error while setting up new area:^n^1", Variant::from_utf8(e.description()));
        // The engine drops the area: what was made for it goes too, so that it can come back.
        if (tableMade && DBMGR_MODULE::TrevastDB->tables().contains(table))
            vb::resumeNext([&] { DBMGR_MODULE::TrevastDB->tables().remove(table); });
        // Each clean-up step has its own resumeNext, so a failure to remove the table does not
        // keep the row from being removed. Without a bookmark no row was added and there is
        // nothing to undo.
        if (row) vb::resumeNext([&] {
            DBMGR_MODULE::AreasTable->go_to(*row);
            DBMGR_MODULE::AreasTable->remove();
        });
        areaID = 0;
    }
}

void DeleteAreaRecords(std::int32_t areaID) {
    namespace d = DBMGR_MODULE;
    // Area 1 is exempt because it is the fallback table that OpenAreaTable and the steps below
    // depend on.
    if (areaID == 1) return;
    if (!SeekArea(areaID) || !IsTrue((*d::AreasTable)["loaded"].value())) return;
    // The row goes first, while the document's tables are still open; from here on the area's
    // table has no owner until it is dropped at the end.
    d::AreasTable->remove();

    // A variable because OpenAreaTable takes its id by reference.
    std::int32_t first = 1;
    try {
        // The document's tables are closed so that the databases can be opened anew, without them,
        // for emptying the feature table.
        d::CloseDocumentTables();
        const bool readOnly = d::DocDBReadOnly;
        dao::Workspace& ws = dao::Engine::instance().workspace();
        d::TrevastDB = ws.open(d::TrevastPath, {.exclusive = readOnly, .read_only = readOnly});
        // LOCAL.MDB is the working copy of a read-only document: shared and writable.
        d::WorkDB = d::LocalPath.empty() ? ws.open(d::TrevastPath, {.exclusive = readOnly, .read_only = readOnly})
                                         : ws.open(d::LocalPath);
        d::TrevastDB->execute("DELETE FROM " + dao::quote_name(AreaTableName(areaID)));
    } catch (const vb::VbError&) {
        // The document's tables open again, whole, before the caller hears of it.
        vb::resumeNext([&] {
            d::CloseDocumentTables();
            d::OpenDocumentTables();
            OpenAreaTable(first);
        });
        throw;
    }
    d::OpenDocumentTables();
    // With area 1's table open, OpenAreaTableRs no longer holds the deleted area's table, which is
    // about to be dropped.
    OpenAreaTable(first);
    d::DeleteAreaReferences(areaID);

    // The feature rows are already deleted, so errors from here on are swallowed. If the empty
    // table stays behind, AddAreaRecord finds it without an owner and removes it when the id
    // returns. A failed drop also skips the PerFeature rows, since both share one try block.
    try {
        d::TrevastDB->tables().remove(AreaTableName(areaID));
        if (FORMMGR_MODULE::FormsDB) {
            auto rows = FORMMGR_MODULE::FormsDB->query(
                "PARAMETERS [pAreaID] Long; DELETE FROM PerFeature WHERE AreaID = [pAreaID]");
            rows->set_param("pAreaID", Variant(areaID));
            rows->execute();
        }
    } catch (const vb::VbError&) {
    }
}

std::int32_t GetAreaByName(const std::string& name, std::int16_t& loaded) {
    // A dynaset sees rows added inside the workspace's transaction (an import's areas).
    const std::array<Variant, 1> parameters{Variant::from_utf8(name)};
    auto rows = DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB)
                    .open_recordset("SELECT AreaID, loaded FROM Areas WHERE Name = ?", dao::Database::Kind::Dynaset,
                                    dao::Database::None, parameters);
    if (rows->eof()) {
        loaded = 0;
        return NoID;
    }
    // -1 is True in Visual Basic's convention; callers should compare with 0, as AreaNameExists
    // does.
    loaded = IsTrue((*rows)["loaded"].value()) ? -1 : 0;
    return vb::CLng((*rows)["AreaID"].value());
}

bool AreaNameExists(const std::string& name) {
    std::int16_t loaded = 0;
    return GetAreaByName(name, loaded) != NoID && loaded != 0;
}

std::string GetAreaName(std::int32_t areaID) {
    if (!SeekArea(areaID) || !IsTrue((*DBMGR_MODULE::AreasTable)["loaded"].value())) return "Unknown";
    return VALUE_MODULE::ChangeNul((*DBMGR_MODULE::AreasTable)["Name"].value());
}

bool AreaIsReadOnly(std::int32_t areaID) {
    // An area without a row answers False, the same as a writable one.
    return SeekArea(areaID) && IsTrue((*DBMGR_MODULE::AreasTable)["ReadOnly"].value());
}

// Errs towards "changed": no row or no export time gives True, while an export time without a
// change time gives False. Times are compared in whole seconds: exported 10:00:00 and changed
// 10:00:05 gives 5 and True, the same second gives 0 and False.
bool AreaChangedSinceExport(std::int32_t areaID) {
    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
    bool onRow = false;
    try {
        if (!areas.eof() && !areas.bof()) onRow = vb::CLng(areas["AreaID"].value()) == areaID;
    } catch (const vb::VbError&) {
        // No current row (a removed one reads as an error): seek.
    }
    // When the recordset already stands on the area, the seek is left out and neither its position
    // nor its index changes.
    if (!onRow && !SeekArea(areaID)) return true;
    const Variant exported = areas["exported"].value();
    if (exported.vt == platform::com::VT_NULL) return true;
    const Variant changed = areas["changed"].value();
    if (changed.vt == platform::com::VT_NULL) return false;
    return vb::DateDiff("s", vb::CDate(exported), vb::CDate(changed)) > 0;
}

void UpdateAreaExported(std::int32_t areaID) {
    if (!SeekArea(areaID)) return;
    dao::Recordset& areas = *DBMGR_MODULE::AreasTable;
    areas.edit();
    areas["exported"].set_value(Variant::from_date(vb::Now()));
    areas.update();
}

std::int32_t GetCurrentArea() { return CurrentAreaID; }

// The previous id comes back whether or not the switch took place. A missing or unloaded area
// leaves everything as it was, so GetCurrentArea tells which happened.
std::int32_t SetCurrentArea(std::int32_t areaID) {
    const std::int32_t previous = CurrentAreaID;
    if (!SeekArea(areaID)) return previous;
    dao::Recordset& areas = *DBMGR_MODULE::AreasTable;
    if (!IsTrue(areas["loaded"].value())) return previous;
    const bool rowReadOnly = IsTrue(areas["ReadOnly"].value());
    CurrentAreaID = areaID;
    CurrentAreaName = VALUE_MODULE::ChangeNul(areas["Name"].value());
    TREVAST_MODULE::SetDocumentProperty("General", "CurrentArea", std::to_string(areaID));
    // A read-only document locks every area but area 1, whose table lies in the working database;
    // the row's own flag locks any area, area 1 included.
    const bool readOnly = (areaID != 1 && DBMGR_MODULE::DocDBReadOnly) || rowReadOnly;
    TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonArea, readOnly ? -1 : 0);
    return previous;
}

// Flags combine by addition: 3 leaves out both read-only areas and area 1, and 6 leaves out area 1
// and marks the rest.
void LoadAreaList(platform::forms::Object& list, std::uint8_t flags) {
    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
    areas.set_index(kAreaIndex);
    if (!DBMGR_MODULE::TryMoveFirst(areas)) return;
    const platform::com::Late document(TREVAST_MODULE::MapDocument);
    for (; !areas.eof(); areas.move_next()) {
        if (!IsTrue(areas["loaded"].value())) continue;
        const std::int32_t id = vb::CLng(areas["AreaID"].value());
        const bool readOnly = IsTrue(areas["ReadOnly"].value());
        if ((flags & AreaListNoReadOnly) && readOnly) continue;
        if ((flags & AreaListNoDefault) && id == 1) continue;
        // A loaded row is not enough: the document is asked for the area too, and rows it has no
        // area for are left out.
        const bool inDocument =
            ENGINECALL::Engine([&] { return bool(platform::com::Late(document.get("Area", {Variant(id)}))); });
        if (!inDocument) continue;
        const std::string name = VALUE_MODULE::ChangeNul(areas["Name"].value());
        list.call("AddItem", {Variant::from_utf8(flags & AreaListMarked ? Marked(name, readOnly) : name)});
        // The list reports where the entry landed, which in a sorted list need not be the end. The
        // id is stored at that index, so a chosen line can be traced back to its area even when
        // names repeat.
        const Variant index = list.get("NewIndex");
        list.put("ItemData", Variant(id), {index});
    }
}

// Keeps no state between calls; the caller passes the last result back in. With areas 2 and 65537
// selected, NoID gives 2, 2 gives 65537, and 65537 gives NoID.
std::int32_t NextSelectedArea(std::int32_t after) {
    dao::Recordset& areas = DBMGR_MODULE::Opened(DBMGR_MODULE::AreasTable);
    areas.set_index(kAreaIndex);
    if (after == NoID) {
        if (!DBMGR_MODULE::TryMoveFirst(areas)) return NoID;
    } else if (!areas.seek(">", Variant(after))) {
        // The row after `after`, found even when that area's row has gone meanwhile.
        return NoID;
    }
    for (; !areas.eof(); areas.move_next())
        if (IsTrue(areas["Selected"].value())) return vb::CLng(areas["AreaID"].value());
    return NoID;
}

// Stops at the first area with a row on the layer. With no loaded areas the loop does not run and
// the answer is True.
bool LayerHasNoFeatures(std::int32_t layerID) {
    // Dynasets: they see rows written inside the workspace's transaction.
    auto loaded = DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB)
                      .open_recordset("SELECT AreaID FROM Areas WHERE loaded = True", dao::Database::Kind::Dynaset);
    const std::array<Variant, 1> layer{Variant(layerID)};
    for (; !loaded->eof(); loaded->move_next()) {
        const std::int32_t id = vb::CLng((*loaded)["AreaID"].value());
        // The count runs on the database that holds the area's table, since area 1's is not in the
        // same one as the others.
        auto count = AreaTableDatabase(id).open_recordset(
            "SELECT Count(*) AS N FROM " + dao::quote_name(AreaTableName(id)) + " WHERE LayerID = ?",
            dao::Database::Kind::Dynaset, dao::Database::None, layer);
        if (vb::CLng((*count)["N"].value()) != 0) return false;
    }
    return true;
}

dao::Database& AreaTableDatabase(std::int32_t areaID) {
    return DBMGR_MODULE::Opened(areaID == 1 ? DBMGR_MODULE::WorkDB : DBMGR_MODULE::TrevastDB);
}

std::vector<LoadedArea> LoadedAreas() {
    std::vector<LoadedArea> out;
    auto rows = DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB)
                    .open_recordset("SELECT AreaID, ReadOnly, Name FROM Areas WHERE Loaded = True",
                                    dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption);
    for (; !rows->eof(); rows->move_next()) {
        const Variant readOnly = (*rows)["ReadOnly"].value();
        // Null and empty are tested first because CBool raises an error on Null.
        const bool isReadOnly = !VALUE_MODULE::IsNullOrEmpty(readOnly) && vb::CBool(readOnly);
        out.push_back({vb::CLng((*rows)["AreaID"].value()), isReadOnly,
                       VALUE_MODULE::ChangeNul((*rows)["Name"].value())});
    }
    // The rows have been copied out, so the caller's walk over the result does not depend on this
    // recordset or on later moves in Areas.
    rows->close();
    return out;
}

}  // namespace AREAS_MODULE
