/*
 * Keeps compound objects: groups of map features, and of other compound objects, recorded in two
 * database tables. An id below zero is a compound object with a row in CompoundObjects; an id of
 * zero or more is a plain feature that the map engine holds. ObjectTree has one row per member,
 * naming its parent, so FeatureParent climbs by a seek, while walks downwards query by parent and
 * copy the children into an iterator slot. Most operations branch on the sign of the id and
 * recurse through ForEachChild until they reach plain features. OpenCompoundTables has to run
 * before the rest, since the two shared recordsets and their chosen indexes are used throughout.
 */
#include "vanilla/docdb/COMPOUND_MODULE.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "phrasebook/TYPECONV.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/services/ASSERT_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace COMPOUND_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Late;
using com::Variant;
using DBMGR_MODULE::NoID;
using DBMGR_MODULE::Opened;

// One cursor shared by the whole module: a seek moves the row for everyone. Most seeks here rely
// on the PrimaryKey index chosen at opening, so code that picks another index must put this one
// back.
DBMGR_MODULE::RecordsetPtr CompoundObjectsTable;
// Also a shared cursor, kept on FeatureUIDIDX, so it is sought by a member's area and id, not by
// its parent.
DBMGR_MODULE::RecordsetPtr ObjectTreeTable;

namespace compound_detail {

using Member = std::pair<std::int32_t, std::int32_t>;

// One iterator slot: empty, or the children of one object copied at the start of the walk,
// so that a walk that deletes members as it goes still sees each child once.
struct ChildSlot {
    std::vector<Member> rows;
    // Index of the row handed out next; once it equals the number of rows the walk is over.
    std::size_t next = 0;
};
// A recursive walk holds one slot for each level it is inside, so the pool's size also limits how
// deeply objects can be nested.
std::array<std::optional<ChildSlot>, IteratorSlots> childSlots;

// The error the application raises when the user refuses the conversion.
constexpr std::int32_t RefusedConversion = static_cast<std::int32_t>(0x80040001u);

// The stored form of a time: day first, 24-hour clock, the separators written as literals so
// that the locale's date and time separators never enter the table.
std::string StampText(double time) {
    return phrasebook::TypeConversion().XFormat(Variant::from_date(time), "dd\\/mm\\/yyyy hh\\:nn\\:ss", 1, 1);
}

// "dd/mm/yyyy hh:nn:ss" back as a day number, whatever the locale; any other text as the
// run time reads a date.
double StampValue(const Variant& stored) {
    // Text is read as up to six runs of digits, with whatever lies between them skipped.
    // "05/03/2021 14:30:00" gives 5, 3, 2021, 14, 30, 0; parts that are missing stay 0, so a bare
    // date means midnight.
    if (stored.vt == com::VT_BSTR) {
        const std::string text = vb::CStr(stored);
        int parts[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
        std::size_t i = 0;
        while (i < text.size() && count < 6) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            int value = 0;
            int digits = 0;
            // Five digits at most keep the value far from overflow; a longer run is split and its
            // rest becomes the next part.
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 5) {
                value = value * 10 + (text[i] - '0');
                ++i;
                ++digits;
            }
            parts[count++] = value;
        }
        // Rejects text that is not day first: "2021-03-05" puts 2021 in the day's place and falls
        // through to CDate. Years below 100 go there as well.
        if (count >= 3 && parts[1] >= 1 && parts[1] <= 12 && parts[0] >= 1 && parts[0] <= 31 && parts[2] >= 100) {
            const double day = vb::DateSerial(parts[2], parts[1], parts[0]);
            // The time is a fraction of a day. For day -1 at 06:00 the result must be -1.25;
            // simply adding 0.25 would give -0.75, which is a time on another day.
            const double time = vb::TimeSerial(parts[3], parts[4], parts[5]);
            // Before 30 December 1899 the day numbers run backwards while the time still counts on.
            return day < 0 ? day - time : day + time;
        }
    }
    return vb::CDate(stored);
}

// The map document's feature, or no object.
Late MapFeature(std::int32_t areaID, std::int32_t id) {
    return ENGINECALL::Engine([&] {
        const Late document(TREVAST_MODULE::MapDocument);
        return ENGINECALL::ObjectOf(document.call("Feature", {Variant(areaID), Variant(id)}));
    });
}

// The rows of a query that sees the open transaction's changes too (a snapshot would read
// only what is committed).
std::unique_ptr<dao::Recordset> ChildQuery(const char* select, std::int32_t areaID, std::int32_t objectID) {
    Opened(ObjectTreeTable);
    // The values follow the order of the question marks, the parent's id before its area, which is
    // the reverse of this function's arguments.
    const Variant parameters[] = {Variant(objectID), Variant(areaID)};
    return Opened(DBMGR_MODULE::TrevastDB)
        .open_recordset(std::string(select) + " FROM ObjectTree WHERE ParentID = ? AND ParentAreaID = ?",
                        dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption, parameters);
}

// The slot of a context other than -1; a number outside the pool is the caller's error.
std::optional<ChildSlot>& SlotAt(std::int16_t context) {
    // Raises the run time's subscript error instead of reaching past the array. Callers deal with
    // -1 before they come here.
    if (context < 0 || context >= IteratorSlots) vb::raise(vb::err::Subscript);
    return childSlots[static_cast<std::size_t>(context)];
}

// Iterate, Next until False, Stop, with the slot given back when the body fails.
template <class F>
void ForEachChild(std::int32_t areaID, std::int32_t id, F&& body) {
    // For a plain feature Iterate stores no rows, so Next is False at once and the body never
    // runs. Callers can therefore use this on any id without testing it first.
    std::int16_t context = -1;
    CompoundChildrenIterate(context, areaID, id);
    try {
        std::int32_t childArea = NoID;
        std::int32_t childID = NoID;
        while (CompoundChildrenNext(context, childArea, childID)) body(childArea, childID);
    } catch (...) {
        // Without this each failed walk would keep its slot until the tables are closed, and the
        // pool would run dry.
        CompoundChildrenStop(context);
        throw;
    }
    // After a full walk Next has already emptied the slot, so this call changes nothing.
    CompoundChildrenStop(context);
}

// True when `member` is `object` or one of its ancestors: adding it would close a loop.
bool WouldMakeLoop(std::int32_t objectAreaID, std::int32_t objectID, std::int32_t memberAreaID,
                   std::int32_t memberID) {
    // Remembers the nodes visited, so a loop already stored in the tree ends the climb instead of
    // running for ever.
    std::set<Member> seen;
    Member at{objectAreaID, objectID};
    while (seen.insert(at).second) {
        // The first pass compares the object with itself, which catches an object added to itself.
        // If -2 is a member of -1, adding -1 to -2 climbs from -2 to -1, meets the member and is
        // refused.
        if (at == Member{memberAreaID, memberID}) return true;
        Member up;
        if (!FeatureParent(at.first, at.second, up.first, up.second)) return false;
        at = up;
    }
    return false;
}

}  // namespace compound_detail

using namespace compound_detail;

// ---- opening and closing ----

bool OpenCompoundTables() {
    // A second call keeps the recordset that is already open.
    if (!CompoundObjectsTable) {
        CompoundObjectsTable = Opened(DBMGR_MODULE::TrevastDB).open_recordset("CompoundObjects");
        CompoundObjectsTable->set_index("PrimaryKey");
    }
    return OpenObjectTree();
}

// Tries the table first and offers the conversion just when the error says that it does not exist;
// any other error is shown and gives false. A refusal raised inside CreateObjectTree is caught
// here too, so the caller sees false and not an exception.
bool OpenObjectTree() {
    const auto report = [](const vb::VbError& e) {
        vb::Err().set(e);
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Error number: ^1 opening Object Tree Table: ^2",
                                                           {Variant(e.number()), Variant::from_utf8(e.description())}),
                                  48);
        return false;
    };
    try {
        if (!ObjectTreeTable) ObjectTreeTable = Opened(DBMGR_MODULE::TrevastDB).open_recordset("ObjectTree");
        // Set again even when the table was already open, because the seeks by member depend on
        // this index.
        ObjectTreeTable->set_index("FeatureUIDIDX");
        return true;
    } catch (const vb::VbError& e) {
        if (e.number() != dao::err::ObjectNotFound) return report(e);
        vb::Err().set(e);
    }
    try {
        const bool open = CreateObjectTree();
        // CreateObjectTree opens the table without choosing an index, so it is chosen here before
        // anyone seeks.
        if (open && ObjectTreeTable) ObjectTreeTable->set_index("FeatureUIDIDX");
        return open;
    } catch (const vb::VbError& e) {
        ObjectTreeTable.reset();
        return report(e);
    }
}

void CloseCompoundTables() {
    // Gives back the slots of walks that were left unfinished, so that the next document starts
    // with the whole pool.
    for (auto& slot : childSlots) slot.reset();
    DBMGR_MODULE::CloseTable(CompoundObjectsTable);
    CompoundObjectsTable.reset();
    CloseObjectTree();
}

void CloseObjectTree() {
    DBMGR_MODULE::CloseTable(ObjectTreeTable);
    ObjectTreeTable.reset();
}

// Adds two rows, because an ObjectTree row refers to features twice: once as the member and once
// as the parent. It does not look for existing rows; CreateObjectTree does that before calling.
void RegisterObjectTreeReferences(dao::Database& config) {
    auto references = config.open_recordset("FeatureReferences");
    for (const auto& [areaField, featureField] : {std::pair{"AreaID", "FeatureID"}, std::pair{"ParentAreaID", "ParentID"}}) {
        references->add_new();
        (*references)["Database"].set_value(Variant::from_utf8("Trevast"));
        (*references)["Table"].set_value(Variant::from_utf8("ObjectTree"));
        (*references)["AreaField"].set_value(Variant::from_utf8(areaField));
        (*references)["FeatureField"].set_value(Variant::from_utf8(featureField));
        references->update();
    }
    references->close();
}

// Opens the table if it exists; otherwise asks the user, creates the table, registers its fields
// in the configuration database and copies the old links. The steps run in that order because the
// copy inserts into the new table.
bool CreateObjectTree() {
    namespace m = TREVAST_MODULE;
    dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
    try {
        ObjectTreeTable = db.open_recordset("ObjectTree");
        return true;
    } catch (const vb::VbError& e) {
        vb::Err().set(e);
    }
    m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Document has outdated compound object support"), 48);
    const std::int16_t answer = m::MsgBoxFn(
        STDFMT_MODULE::StdFmtMsg("Do you wish to convert to the new compound object format? You will no longer be able "
                                 "to use older versions to access the data"),
        36);
    // Answer 7 is the refusal. The error is raised outside the try blocks of this function, so it
    // passes to the caller instead of becoming a false here.
    if (answer == 7) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Object processing will cause a crash because you have chosen not to convert"), 64);
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Exit the system without saving if it does not exit automatically"), 64);
        vb::Err().Raise(RefusedConversion, "COMPOUND_MODULE",
                        STDFMT_MODULE::StdFmtMsg("User chose not to convert to new compound object format"));
    }
    try {
        dao::TableDef tree("ObjectTree");
        for (const char* name : {"AreaID", "FeatureID", "ParentAreaID", "ParentID"}) {
            dao::FieldDef field;
            FEATURES_MODULE::SetupField(field, name, static_cast<std::int16_t>(dao::FieldType::Long), 0);
            tree.add_field(field);
        }
        // The field order matches the seeks, which pass the area first and then the id.
        tree.add_index(dao::IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true, true));
        // Serves the opposite direction, finding the members of a given parent.
        tree.add_index(dao::IndexDef::make("ParentUIDIDX", "ParentAreaID;ParentID"));
        db.tables().append(tree);
        ObjectTreeTable = db.open_recordset("ObjectTree");

        // The configuration is a database separate from the document, so an earlier conversion may
        // have registered the table already. The count keeps the two rows from being added again.
        dao::Database& config = Opened(DBMGR_MODULE::ConfigDB);
        const Variant key[] = {Variant::from_utf8("Trevast"), Variant::from_utf8("ObjectTree")};
        bool registered = false;
        {
            auto found = config.open_recordset("SELECT Count(*) AS Tally FROM FeatureReferences WHERE [Database] = ? "
                                               "AND [Table] = ?",
                                               dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption, key);
            registered = vb::CLng(found->fields().at(0).value()) > 0;
            found->close();
        }
        if (!registered) {
            RegisterObjectTreeReferences(config);
        }
        MigrateCompoundLinks();
        return true;
    } catch (const vb::VbError& e) {
        vb::Err().set(e);
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Error number: ^1 opening Object Tree Table: ^2",
                                              {Variant(e.number()), Variant::from_utf8(e.description())}),
                     48);
        return false;
    }
}

// Older area tables keep the parent in a ParentID field of the feature's own row. For each loaded
// area that still has this field, one INSERT copies the links into ObjectTree; the old field is
// left as it is.
void MigrateCompoundLinks() {
    dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
    // The loaded areas by id: the user's Selected flags stay as they are.
    std::vector<std::int32_t> areas;
    {
        auto loaded = db.open_recordset("SELECT AreaID FROM Areas WHERE loaded <> 0 AND AreaID IS NOT NULL",
                                        dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption, {});
        // The ids are read out and the query is closed before the inserts begin.
        for (; !loaded->eof(); loaded->move_next()) areas.push_back(vb::CLng(loaded->fields().at(0).value()));
        loaded->close();
    }
    for (const std::int32_t area : areas) {
        const std::string table = AREAS_MODULE::AreaTableName(area);
        // A table of the newer layout has no links to move.
        dao::TableList tables = db.tables();
        // A loaded area without a table of its own is passed over, since the field search below
        // needs one.
        if (!tables.contains(table)) continue;
        bool hasParent = false;
        // Field names are compared without regard to case.
        for (const dao::FieldDef& field : tables.find(table).fields)
            if (vb::StrComp(field.name, "ParentID", vb::CompareMethod::Text) == 0) hasParent = true;
        if (!hasParent) continue;
        const std::string id = std::to_string(area);
        // The old form had no field for the parent's area, so both area columns get the same
        // number: area 12 yields rows of the form 12, FeatureID, 12, ParentID. Rows holding
        // 2147483647 as parent produce no link.
        db.execute("INSERT INTO ObjectTree (AreaID, FeatureID, ParentAreaID, ParentID) SELECT " + id + ", FeatureID, " +
                   id + ", ParentID FROM " + dao::bracketed(table) + " WHERE ParentID <> 2147483647");
    }
}

// ---- objects and members ----

std::int32_t AreaGetNextObjectID(std::int32_t areaID) {
    // Ids are handed out downwards from -1, which keeps them apart from plain features. With -5
    // stored, the call returns -5 and stores -6. An area without a row gives NoID, which
    // CompoundCreate passes on.
    dao::Recordset& areas = Opened(DBMGR_MODULE::AreasTable);
    areas.set_index("AreaIDIDX");
    if (!areas.seek("=", Variant(areaID))) return NoID;
    const Variant stored = areas["NextObjectID"].value();
    std::int32_t id = -1;
    if (stored.vt != com::VT_NULL && stored.vt != com::VT_EMPTY) id = vb::CLng(stored);
    // A stored value of zero or more would be taken for a plain feature everywhere else, so
    // counting restarts at -1; an empty field does the same.
    if (id >= 0) id = -1;
    // The edit goes through the undo module, and it must come before the field is set.
    UNDO_MODULE::EditRecord(Opened(DBMGR_MODULE::TrevastDB), areas);
    // The lowest id has no successor: the counter starts again.
    areas["NextObjectID"].set_value(Variant(id == INT32_MIN ? std::int32_t{-1} : id - 1));
    areas.update();
    return id;
}

// Adds the object's own row and then its record as a feature of the area. A wanted id is used just
// when it is negative and still free in that area; otherwise the area's counter supplies one.
// Database errors are kept in Err and turned into NoID, so callers must test the result.
std::int32_t CompoundCreate(std::int32_t areaID, std::int32_t wanted) {
    try {
        dao::Recordset& objects = Opened(CompoundObjectsTable);
        dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
        std::int32_t id = NoID;
        if (wanted == NoID || wanted >= 0) {
            id = AreaGetNextObjectID(areaID);
        } else {
            objects.set_index("PrimaryKey");
            id = objects.seek("=", Variant(areaID), Variant(wanted)) ? AreaGetNextObjectID(areaID) : wanted;
        }
        if (id == NoID) return NoID;
        objects.add_new();
        objects["AreaID"].set_value(Variant(areaID));
        objects["ObjectID"].set_value(Variant(id));
        objects["LastChanged"].set_value(Variant::from_utf8(StampText(vb::Now())));
        UNDO_MODULE::AddNewRecordUpdate(db, objects);
        // The call works on a copy, so nothing it does to the number can alter the id returned.
        std::int32_t rowID = id;
        FEATURES_MODULE::AddFeatureRecord(Late(), Late(), areaID, rowID, FEATURES_MODULE::ClassCompound);
        return id;
    } catch (const vb::VbError& e) {
        vb::Err().set(e);
        // An add that was begun but not stored would leave the shared recordset in edit mode. The
        // cancel may fail as well, and that error must not escape from this handler.
        if (CompoundObjectsTable && CompoundObjectsTable->edit_mode() != dao::EditMode::None)
            vb::resumeNext([] { CompoundObjectsTable->cancel_update(); });
        return NoID;
    }
}

// Puts a member under an object, moving it if it already has a parent; with NoID as the object it
// is only detached. A missing object, or a member that is the object itself or one of its
// ancestors, is a fatal error. Plain features skip the loop test because they have no children.
void CompoundAddFeature(std::int32_t objectAreaID, std::int32_t objectID, std::int32_t memberAreaID,
                        std::int32_t memberID) {
    const auto badObject = [&] {
        TREVAST_MODULE::ErrorFatal("CompoundAddFeature:Bad parameter `ObjectID'=" + std::to_string(objectID));
    };
    dao::Recordset& tree = Opened(ObjectTreeTable);
    dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
    if (objectID == NoID) {
        // Detached: no row names a parent that no compound object has.
        RemoveFromObjectTree(memberAreaID, memberID);
        return;
    }
    dao::Recordset& objects = Opened(CompoundObjectsTable);
    if (!objects.seek("=", Variant(objectAreaID), Variant(objectID))) badObject();
    // The walks up and down the tree assume it has no loops.
    if (memberID < 0 && WouldMakeLoop(objectAreaID, objectID, memberAreaID, memberID)) badObject();

    // Makes the member's area the open area table, and it stays open afterwards, so callers that
    // rely on another one must open it again.
    std::int32_t area = memberAreaID;
    AREAS_MODULE::OpenAreaTable(area);
    dao::Recordset& features = Opened(AREAS_MODULE::OpenAreaTableRs);
    features.set_index("FeatureIDIDX");
    // A member without a row in its area is not linked. The user hears of it just when DebugLevel
    // is above 1; otherwise the call returns silently.
    if (!features.seek("=", Variant(memberID))) {
        const Variant level = Variant::from_utf8(INIFILE_MODULE::GetINIFileString("Debug", "DebugLevel", "0"));
        double debugLevel = 0;
        // A level that is not a number leaves 0, which means no message.
        vb::resumeNext([&] { debugLevel = vb::CDbl(level); });
        if (debugLevel > 1)
            TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Attempt to add non-existant component to compound feature."),
                                      48);
        return;
    }

    // Editing the existing row is what keeps a member under one parent at a time. This seek also
    // places the shared cursor on the row to edit, which the loop test may have moved, so no other
    // seek on the tree may come between.
    const bool moving = tree.seek("=", Variant(memberAreaID), Variant(memberID));
    if (moving)
        UNDO_MODULE::EditRecord(db, tree);
    else
        tree.add_new();
    tree["ParentID"].set_value(Variant(objectID));
    tree["ParentAreaID"].set_value(Variant(objectAreaID));
    tree["FeatureID"].set_value(Variant(memberID));
    tree["AreaID"].set_value(Variant(memberAreaID));
    if (moving)
        tree.update();
    else
        UNDO_MODULE::AddNewRecordUpdate(db, tree);
}

// Removes just the link to the parent. The feature itself and any members of its own stay, and an
// id without a parent is no error.
void RemoveFromObjectTree(std::int32_t areaID, std::int32_t id) {
    dao::Recordset& tree = Opened(ObjectTreeTable);
    if (tree.seek("=", Variant(areaID), Variant(id))) UNDO_MODULE::DeleteRecord(Opened(DBMGR_MODULE::TrevastDB), tree);
}

// The sign alone decides; the area is not used and no table is read.
bool FeatureIsCompound(std::int32_t, std::int32_t id) { return id < 0; }

bool FeatureParent(std::int32_t areaID, std::int32_t id, std::int32_t& parentAreaID, std::int32_t& parentID) {
    dao::Recordset& tree = Opened(ObjectTreeTable);
    // For an id at the top the outputs are the id itself, so they hold usable values even when the
    // result is false.
    if (!tree.seek("=", Variant(areaID), Variant(id))) {
        parentAreaID = areaID;
        parentID = id;
        return false;
    }
    parentAreaID = vb::CLng(tree["ParentAreaID"].value());
    parentID = vb::CLng(tree["ParentID"].value());
    return true;
}

// Climbs parent by parent: if 7 is in -3 and -3 is in -1, the answer for 7 is -1. An id without a
// parent is its own top.
void GetTopLevelFeature(std::int32_t areaID, std::int32_t id, std::int32_t& topAreaID, std::int32_t& topID) {
    // A loop left in the stored tree ends the walk where it comes round again.
    std::set<Member> seen;
    Member at{areaID, id};
    while (seen.insert(at).second) {
        Member up;
        if (!FeatureParent(at.first, at.second, up.first, up.second)) break;
        at = up;
    }
    topAreaID = at.first;
    topID = at.second;
}

// ---- the children of a compound object ----

void CompoundChildrenIterate(std::int16_t& context, std::int32_t areaID, std::int32_t objectID) {
    // Takes the first free slot. The context stays -1 if there is none, which is a fatal error.
    context = -1;
    for (std::size_t i = 0; i < childSlots.size(); ++i)
        if (!childSlots[i]) {
            context = static_cast<std::int16_t>(i);
            break;
        }
    if (context == -1) TREVAST_MODULE::ErrorFatal("CompoundChildrenIterate:No more iterators available.");
    // The rows are gathered in a local slot and moved into the pool at the end, so a query that
    // fails leaves the pool as it was.
    if (objectID < 0) {
        ChildSlot slot;
        auto rows = ChildQuery("SELECT AreaID, FeatureID", areaID, objectID);
        for (; !rows->eof(); rows->move_next())
            slot.rows.emplace_back(vb::CLng(rows->fields().at(0).value()), vb::CLng(rows->fields().at(1).value()));
        rows->close();
        childSlots[static_cast<std::size_t>(context)] = std::move(slot);
    } else if (objectID == NoID) {
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("CompoundChildrenIterate called with UNASSIGNED Parent ID - No longer supported"), 0);
    }
}

bool CompoundChildrenNext(std::int16_t context, std::int32_t& areaID, std::int32_t& id) {
    // The outputs are NoID whenever the result is False, so no child from an earlier call lingers
    // in them.
    areaID = id = NoID;
    if (context == -1) return false;
    auto& slot = SlotAt(context);
    if (!slot) return false;
    if (slot->next >= slot->rows.size()) {
        // The end of the walk frees the slot, so a caller that runs until False needs no Stop.
        slot.reset();
        return false;
    }
    areaID = slot->rows[slot->next].first;
    id = slot->rows[slot->next].second;
    ++slot->next;
    return true;
}

// Needed when a walk is left early; calling it on an empty slot or with -1 does nothing.
void CompoundChildrenStop(std::int16_t context) {
    if (context == -1) return;
    SlotAt(context).reset();
}

// Counts direct members only, not those of nested objects. The result has 16 bits, so CInt has to
// fit the database's count into it.
std::int16_t CompoundChildrenCount(std::int32_t areaID, std::int32_t objectID) {
    if (objectID >= 0 && objectID != NoID) return 0;
    auto tally = ChildQuery("SELECT Count(FeatureID) AS Tally", areaID, objectID);
    const Variant count = tally->fields().at(0).value();
    tally->close();
    return vb::CInt(count);
}

// The third statement is needed because a member may lie in another area than its parent: without
// it, links from other areas would still name objects that are gone.
void DeleteAreaCompounds(std::int32_t areaID) {
    dao::Database& db = Opened(DBMGR_MODULE::TrevastDB);
    const std::string id = std::to_string(areaID);
    db.execute("DELETE FROM CompoundObjects WHERE AreaID = " + id);
    db.execute("DELETE FROM ObjectTree WHERE AreaID = " + id);
    db.execute("DELETE FROM ObjectTree WHERE ParentAreaID = " + id);
}

// ---- timestamps and existence ----

double CompoundLastChanged(std::int32_t areaID, std::int32_t id) {
    dao::Recordset& objects = Opened(CompoundObjectsTable);
    const bool found = objects.seek("=", Variant(areaID), Variant(id));
    ASSERT_MODULE::Assert(found, "FeatureGetTimestamp:Compound feature doesn't exist");
    // The throw stands apart from the assertion, so the field is never read when the seek found no
    // row.
    if (!found) throw dao::make_error(dao::err::NoCurrentRecord);
    return StampValue(objects["LastChanged"].value());
}

// A plain feature answers with the engine's timestamp, or 0 when there is none. A compound object
// answers with the newest of its own time and those of everything below it, so a change deep in
// the tree shows at the top without being written there.
double FeatureGetTimestamp(std::int32_t areaID, std::int32_t id) {
    if (id >= 0) {
        const Late feature = MapFeature(areaID, id);
        if (!feature) return 0;
        return ENGINECALL::Engine([&] { return vb::CDate(feature.get("Timestamp")); });
    }
    double newest = CompoundLastChanged(areaID, id);
    ForEachChild(areaID, id, [&](std::int32_t childArea, std::int32_t childID) {
        newest = std::max(newest, FeatureGetTimestamp(childArea, childID));
    });
    return newest;
}

void FeatureSetTimeStamp(std::int32_t areaID, std::int32_t id, double time) {
    if (id >= 0) {
        const Late feature = MapFeature(areaID, id);
        ENGINECALL::Engine([&] { feature.put("Timestamp", Variant::from_date(time)); });
        return;
    }
    dao::Recordset& objects = Opened(CompoundObjectsTable);
    // An object that has no row is skipped quietly, whereas CompoundLastChanged raises an error
    // for it. Only the object's own row is written; members and parents keep their times.
    if (!objects.seek("=", Variant(areaID), Variant(id))) return;
    UNDO_MODULE::EditRecord(Opened(DBMGR_MODULE::TrevastDB), objects);
    objects["LastChanged"].set_value(Variant::from_utf8(StampText(time)));
    objects.update();
}

// Stamps the current time first, then has the feature's record brought up to date.
void FeatureTouch(std::int32_t areaID, std::int32_t id) {
    FeatureSetTimeStamp(areaID, id, vb::Now());
    FEATURES_MODULE::UpdateFeatureRecord(Late(), areaID, id, true);
}

void MarkObjectChanged(std::int32_t areaID, std::int32_t id) {
    if (id >= 0) {
        const Late feature = MapFeature(areaID, id);
        // The engine is told that its feature changed and no time is passed; for a compound object
        // the time has to be written here.
        ENGINECALL::Engine([&] { feature.call("Changed"); });
        return;
    }
    FeatureSetTimeStamp(areaID, id, vb::Now());
}

bool FeatureExists(std::int32_t areaID, std::int32_t id) {
    // Opens a recordset of its own, so the shared open area table keeps both its area and its
    // current row.
    auto table = Opened(DBMGR_MODULE::TrevastDB).open_recordset(AREAS_MODULE::AreaTableName(areaID));
    table->set_index("FeatureIDIDX");
    const bool found = table->seek("=", Variant(id));
    table->close();
    return found;
}

// ---- refreshing ----

void RefreshCompoundChildren(std::int32_t areaID, std::int32_t id, std::int32_t propertySet) {
    // Compound objects only pass the call down; the engine is notified for the plain features at
    // the ends of the tree.
    if (id < 0) {
        ForEachChild(areaID, id, [&](std::int32_t childArea, std::int32_t childID) {
            RefreshCompoundChildren(childArea, childID, propertySet);
        });
        return;
    }
    const Late feature = MapFeature(areaID, id);
    ENGINECALL::Engine([&] { feature.call("PropertyChanged", {Variant(propertySet)}); });
}

void RefreshCompoundDescendants(std::int32_t areaID, std::int32_t id, std::int32_t propertySet) {
    // Compound objects have no picture to refresh, so just plain features are passed on. The walk
    // below runs for any id and finds nothing under a plain feature.
    if (id >= 0) TREVAST_MODULE::RefreshFeature(Late(), areaID, id, propertySet);
    ForEachChild(areaID, id, [&](std::int32_t childArea, std::int32_t childID) {
        RefreshCompoundDescendants(childArea, childID, propertySet);
    });
}

// ---- compound objects in the map view ----

LeafList LeafFeatures;

namespace compound_detail {

// The rectangle's four values, read through the engine.
void ReadRectangle(const Late& rect, double& left, double& bottom, double& width, double& height) {
    ENGINECALL::Engine([&] {
        left = vb::CDbl(rect.get("Left"));
        bottom = vb::CDbl(rect.get("Bottom"));
        width = vb::CDbl(rect.get("Width"));
        height = vb::CDbl(rect.get("Height"));
    });
}

// The bounds of the document's feature; no object when the document does not hold it.
Late FoundFeatureBounds(std::int32_t areaID, std::int32_t id) {
    return ENGINECALL::Engine([&] {
        const Late document(TREVAST_MODULE::MapDocument);
        const Late feature = ENGINECALL::ObjectOf(document.call("TryFindFeature", {Variant(areaID), Variant(id)}));
        if (!feature) return Late();
        return ENGINECALL::ObjectOf(feature.get("Bounds"));
    });
}

// Whether a leaf of the area counts under the filter.
bool FilterTakes(std::int32_t filter, std::int32_t leafArea) {
    // Filter 0 takes every area. A filter whose low byte is 0 stands for all areas that share its
    // upper 24 bits: 0x1200 takes 0x1203 but not 0x1303. Any other filter takes just its own area.
    if (filter == 0 || leafArea == filter) return true;
    const auto f = static_cast<std::uint32_t>(filter), a = static_cast<std::uint32_t>(leafArea);
    return (f & 0xFFu) == 0 && ((f ^ a) & 0xFFFFFF00u) == 0;
}

}  // namespace compound_detail

std::int32_t FeatureClassID(std::int32_t areaID, std::int32_t id) {
    // Answered without asking the engine, which is called for plain features only; a feature that
    // is not found gives 0.
    if (id < 0) return CompoundClassID;
    const Late feature = MapFeature(areaID, id);
    if (!feature) return 0;
    return ENGINECALL::Engine([&] { return vb::CLng(feature.get("ClassID")); });
}

// Fills the shared LeafFeatures list with the plain features below an id, or with the id itself if
// it is one. It calls itself for nested objects, and the depth counter tells the outermost call,
// which empties the list, from the inner ones, which append.
void CollectLeafFeatures(std::int32_t areaID, std::int32_t id) {
    LeafList& list = LeafFeatures;
    if (list.depth == 0) list = LeafList{};
    ++list.depth;
    // A walk that fails still ends its level, so the next outermost call starts afresh.
    struct Level {
        ~Level() { --LeafFeatures.depth; }
    } level;
    if (id >= 0) {
        if (list.count == list.capacity) {
            // The capacity is a 16-bit number growing by 8. From 32752 it can still reach 32760,
            // but the next step would overflow, so an error is raised instead.
            if (list.capacity > INT16_MAX - 8) vb::raise(vb::err::Overflow);
            list.capacity = static_cast<std::int16_t>(list.capacity + 8);
            // The vector is as long as the capacity, so entries past count are unused; readers
            // must stop at count and not at the vector's end.
            list.entries.resize(static_cast<std::size_t>(list.capacity));
        }
        list.entries[static_cast<std::size_t>(list.count)] = LeafEntry{areaID, id};
        ++list.count;
        return;
    }
    ForEachChild(areaID, id, [](std::int32_t childArea, std::int32_t childID) { CollectLeafFeatures(childArea, childID); });
}

bool GetFeatureBounds(std::int32_t areaID, std::int32_t id, double& left, double& bottom, double& width,
                      double& height, std::optional<std::int32_t> areaFilter) {
    // The outputs are zero whenever the result is false.
    left = bottom = width = height = 0;
    // Without a filter only leaves in the object's own area count. A plain feature is measured
    // whatever the filter says.
    const std::int32_t filter = areaFilter.value_or(areaID);
    Late rect;
    if (!FeatureIsCompound(areaID, id)) {
        rect = FoundFeatureBounds(areaID, id);
    } else {
        CollectLeafFeatures(areaID, id);
        // Read out before any later call refills the shared list.
        const std::vector<LeafEntry> leaves(LeafFeatures.entries.begin(),
                                            LeafFeatures.entries.begin() + LeafFeatures.count);
        for (const LeafEntry& leaf : leaves) {
            if (!FilterTakes(filter, leaf.AreaID)) continue;
            const Late bounds = FoundFeatureBounds(leaf.AreaID, leaf.ID);
            if (!bounds) continue;
            if (!rect)
                rect = bounds;
            else
                ENGINECALL::Engine([&] {
                    // The variant takes over one reference and releases it later. The added
                    // reference is for the variant, since bounds still releases its own.
                    bounds.object()->AddRef();
                    rect.call("Union", {Variant::adopt(bounds.object())});
                });
        }
    }
    if (!rect) return false;
    ReadRectangle(rect, left, bottom, width, height);
    return true;
}

void BlinkFeature(const Late& view, std::int32_t areaID, std::int32_t id, std::int32_t delay, std::int16_t count) {
    // Resets the depth as well as the entries, so the walk below always starts as an outermost
    // call.
    LeafFeatures = LeafList{};
    CollectLeafFeatures(areaID, id);
    if (LeafFeatures.count == 0 || count < 1) return;
    const std::vector<LeafEntry> leaves(LeafFeatures.entries.begin(), LeafFeatures.entries.begin() + LeafFeatures.count);
    ENGINECALL::Engine([&] {
        // Passes are the outer loop, so the whole object blinks together: three leaves and a count
        // of 2 give 1, 2, 3, 1, 2, 3.
        for (std::int16_t pass = 1; pass <= count; ++pass)
            for (const LeafEntry& leaf : leaves)
                view.call("BlinkFeature", {Variant(leaf.AreaID), Variant(leaf.ID), Variant(delay), Variant(std::int32_t{1})});
    });
}

// Groups the selected features under a new object in the current area. The members are collected
// first, so the selection is not being walked while the tables change.
void CreateCompoundFromSelection(Late& selection) {
    std::vector<Member> members;
    ENGINECALL::Engine([&] {
        selection.call("First");
        const std::int32_t count = vb::CLng(selection.get("Count"));
        for (std::int32_t i = 0; i < count; ++i) {
            const Late feature = ENGINECALL::ObjectOf(selection.call("Next"));
            // The selection may yield fewer features than it counted; the walk then ends early.
            if (!feature) break;
            std::int32_t area = vb::CLng(feature.get("AreaID"));
            std::int32_t id = vb::CLng(feature.get("ID"));
            std::int32_t parentArea = NoID, parentID = NoID;
            // A feature that already has a parent is left where it is, so grouping never takes
            // members away from another object.
            if (FeatureParent(area, id, parentArea, parentID)) continue;
            members.emplace_back(area, id);
        }
    });
    // With nothing to group no object is created, and the selection is kept.
    if (members.empty()) return;
    const std::int32_t current = AREAS_MODULE::GetCurrentArea();
    // Cleared so that an error number found after CompoundCreate is known to come from it.
    vb::Err().Clear();
    const std::int32_t object = CompoundCreate(current, NoID);
    if (object == NoID) {
        // Members added under no object would be detached, not grouped: say why instead.
        if (vb::Err().Number() != 0) throw vb::VbError(vb::Err().Number(), vb::Err().Source, vb::Err().Description);
        vb::Err().Raise(vb::err::ObjectError, "COMPOUND_MODULE",
                        STDFMT_MODULE::StdFmtMsg("CreateCompoundFromSelection: the compound object could not be created"));
    }
    // The object belongs to the current area, but each member keeps its own, so one object can
    // join features from several areas.
    for (const auto& [area, id] : members) CompoundAddFeature(current, object, area, id);
    selection = Late();
}

}  // namespace COMPOUND_MODULE
