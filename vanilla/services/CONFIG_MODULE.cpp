/*
 * Keeps the program's settings as key/value pairs in memory, a copy of one named row of the
 * UserPrefs table, and applies them to the map document, the units library and program-wide state.
 * Loading a set first fills the collection with defaults, then replaces them with the row's fields
 * and ends in UpdateConfig. A changed property stays in memory until CommitConfig writes the row
 * and applies it. InitialiseConfig has to create the collection before anything fills it, and a
 * set loads only while the loaded flag is on. The template database holds further sets, written
 * inside transactions.
 */
#include "vanilla/services/CONFIG_MODULE.h"

#include <cstdint>

#include "lib/units/UNITS.h"
#include "platform/dao/dao.h"
#include "platform/forms/object.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/host/COMM_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace CONFIG_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Variant;

// Null until InitialiseConfig. Resetting replaces the object, so pointers and references into the
// old collection do not outlive a reset.
std::unique_ptr<KeyValueCollection> ConfigCollection;
// The set last read from UserPrefs. Empty means that none has been loaded, in which case
// CommitConfig refuses to write.
std::string CurrentConfigSet;

namespace configset {

// While this is false, LoadConfigSet turns down a named set before it touches the collection or
// the map document.
bool loaded = false;

constexpr const char* kUserPrefs = "UserPrefs";
constexpr const char* kNameIndex = "NameIDX";
constexpr const char* kCurrentIndex = "CurrentIDX";
constexpr const char* kCommPorts = "CommPorts";

// The arguments fill the marks in the text by position: the first goes to ^1, the second to ^2.
void Say(std::string_view text, std::int16_t style, std::initializer_list<Variant> args = {}) {
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(text, args), style);
}

// The collection; before InitialiseConfig there is none ("object not set").
KeyValueCollection& Collection() {
    if (!ConfigCollection) vb::raise(vb::err::ObjectNotSet);
    return *ConfigCollection;
}

Variant Text(std::string_view text) { return Variant::from_utf8(text); }

// Yes/No fields may hold Null, which counts as No.
bool IsYes(const Variant& value) {
    // Tested before the conversion because VB's CBool raises an error on Null.
    if (VALUE_MODULE::IsNullOrEmpty(value)) return false;
    return vb::CBool(value);
}

dao::Database& DocumentDB() { return DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB); }

// Callers that seek pass an index, which DAO requires for a seek on a table; those that walk all
// rows in no special order pass null.
std::unique_ptr<dao::Recordset> OpenPrefs(dao::Database& db, const char* index, bool readOnly = false) {
    auto table = db.open_recordset(kUserPrefs, dao::Database::Kind::Table,
                                   readOnly ? dao::Database::ReadOnlyOption : dao::Database::None);
    if (index) table->set_index(index);
    return table;
}

// On success the found row is the current one, and the edit, remove or read that follows works on
// it.
bool SeekName(dao::Recordset& table, std::string_view name) { return table.seek("=", Text(name)); }

// Selects the Variant type a default is stored with. CommPorts is the exception: its value is
// asked of the machine and the number in the table is not used.
enum class Type { Boolean, Integer, Long, CommPorts };
struct Default {
    const char* key;
    Type type;
    // For Boolean, 0 is No and anything else Yes. For Integer the number has to fit 16 bits.
    std::int32_t value;
};

// The default set, in its order.
constexpr Default kDefaults[] = {
    {"GridMinorSpace", Type::Long, 100000},
    {"GridMajorInterval", Type::Integer, 5},
    {"GridVisible", Type::Boolean, 1},
    {"GridOutlinesVisible", Type::Boolean, 1},
    {"GridAtFront", Type::Boolean, 0},
    {"ExportChangesOnly", Type::Boolean, 0},
    {"ExportElevations", Type::Boolean, 0},
    {"AutoSaveEnabled", Type::Boolean, 1},
    {"AutoSaveCount", Type::Integer, 20},
    {"AutoSaveTime", Type::Integer, 20},
    {"AutoSaveFullCount", Type::Integer, 20},
    {"ColourBackground", Type::Long, 16777215},
    {"ColourReadOnly", Type::Long, 12566463},
    {"ColourGridMajor", Type::Long, 8421376},
    {"ColourGridMinor", Type::Long, 8421376},
    {"ColourGridOutline", Type::Long, 8421376},
    {"ColourModified", Type::Integer, 255},
    {"ColourNotChanged", Type::Long, 8421504},
    {"ColourDeleted", Type::Integer, 0},
    {"ColourNotDeleted", Type::Long, 8421504},
    {"ColourSelected", Type::Long, 16711680},
    {"ColourFocus", Type::Long, 16711680},
    {"ColourDimension", Type::Long, 16711935},
    {"ColourActiveDimension", Type::Long, 16711680},
    {"SelectionHandlesVisible", Type::Boolean, 1},
    {"SelectionFlash", Type::Boolean, 1},
    {"SelectionNewMode", Type::Integer, 0},
    {"SelectionFlashOn", Type::Integer, 800},
    {"SelectionFlashOff", Type::Integer, 95},
    {"UnitsDistance", Type::Long, 0},
    {"UnitsAngle", Type::Long, 0},
    {"GeneralTrueArcs", Type::Boolean, 1},
    {"GeneralExplodeDXF", Type::Boolean, 0},
    {"GeneralImportUnits", Type::Integer, 1},
    {"GeneralCompression", Type::Integer, 66},
    {"GeneralRetainAttributes", Type::Boolean, 0},
    {"GeneralSaveLayout", Type::Boolean, 0},
    {"GeneralMonitorResources", Type::Boolean, 1},
    {"GeneralImportFCInterval", Type::Integer, 10},
    {"TapSnappingModes", Type::Integer, 3},
    {"TapStackLineColour", Type::Integer, 255},
    {"TapStackLineStyle", Type::Integer, 0},
    {"TapStackNodes", Type::Integer, 3},
    {"TapStackTrail", Type::Boolean, 0},
    {"TapDistanceCount", Type::Integer, 2},
    {"ReadOnly", Type::Boolean, 0},
    {"RecodeFeatureOnAssign", Type::Boolean, 1},
    {"NoCommPorts", Type::CommPorts, 0},
};

Variant CommPortCount() { return Variant(std::int16_t(COMM_MODULE::GetCommPortCount())); }

// Gives the default the type its entry names: ColourModified becomes a 16-bit 255, while
// GridMinorSpace with 100000 exceeds the 16-bit limit of 32767 and has to be a Long.
Variant DefaultValue(const Default& d) {
    switch (d.type) {
        case Type::Boolean: return Variant(d.value != 0);
        case Type::Integer: return Variant(static_cast<std::int16_t>(d.value));
        case Type::Long: return Variant(d.value);
        case Type::CommPorts: return CommPortCount();
    }
    return Variant();
}

// ResetConfigCollection: only an existing collection is replaced.
void ResetConfigCollection() {
    // Without a collection nothing happens here, and the caller's next use of Collection() raises
    // "object not set".
    if (ConfigCollection) ConfigCollection = std::make_unique<KeyValueCollection>();
}

// Raises DuplicateKey when the key is already there, so callers reset the collection or remove the
// key first.
void AddConfigKey(std::string_view key, const com::VARIANT& value) {
    KeyValue entry;
    entry.Key(std::string(key));
    entry.Value(value);
    Collection().Add(std::move(entry));
}

// Turns every field of the current row into a key, so the table's columns decide which keys exist.
// The collection is replaced as a whole: a default whose key has no column is gone afterwards.
void ReadConfigRow(dao::Recordset& row) {
    ResetConfigCollection();
    dao::FieldList fields = row.fields();
    for (int i = 0; i < fields.count(); ++i) {
        const dao::Field field = fields.at(i);
        const std::string& name = field.name();
        // These two identify and mark the row. Kept out of the collection, they cannot be written
        // back as settings by WriteConfigRow.
        if (platform::sys::equalsNoCase(name, "Name") || platform::sys::equalsNoCase(name, "Current")) continue;
        // The stored count may come from another machine or an earlier state, so the present count
        // takes its place.
        if (platform::sys::equalsNoCase(name, "NoCommPorts"))
            AddConfigKey("NoCommPorts", CommPortCount());
        else
            AddConfigKey(name, field.value());
    }
}

// The row must already be in edit or add_new, and the caller has to call update afterwards. Each
// key serves as a field name.
void WriteConfigRow(dao::Recordset& row) {
    for (const KeyValue& entry : Collection().Entries())
        row[entry.Key()].set_value(entry.Value());
}

// Seeks by CurrentConfigSet, which must be assigned before the call. An unknown name only gives a
// message; the collection keeps what it held.
void ReloadCurrentConfigSet() {
    auto table = OpenPrefs(DocumentDB(), kNameIndex, true);
    if (SeekName(*table, CurrentConfigSet))
        ReadConfigRow(*table);
    else
        Say("Unknown Configuration Set '^1'", 64, {Text(CurrentConfigSet)});
    table->close();
}

// Compares exactly, including case. A text that is not in the list selects entry 0.
void SelectListEntry(platform::forms::Object& list, std::string_view text) {
    const std::int32_t count = vb::CLng(list.get("ListCount"));
    std::int32_t index = 0;
    for (std::int32_t i = 0; i < count; ++i)
        if (vb::CStr(list.get("List", {Variant(i)})) == text) {
            index = i;
            break;
        }
    // Skipped when the entry is already selected, because in VB setting ListIndex fires the list's
    // Click event.
    if (vb::CLng(list.get("ListIndex")) != index) list.put("ListIndex", Variant(index));
}

void FillNames(platform::forms::Object& list, dao::Database& db) {
    auto table = OpenPrefs(db, nullptr, true);
    for (; !table->eof(); table->move_next())
        list.call("AddItem", {Text(VALUE_MODULE::ChangeNul((*table)["Name"].value()))});
    table->close();
}

// Opens the template anew for its caller, who has to close it on every path.
std::shared_ptr<dao::Database> OpenTemplate() { return dao::Engine::instance().open(TemplatePath()); }

// The map document's members as the engine answers them.
com::Late Member(const com::Late& object, std::string_view name, std::initializer_list<Variant> args = {}) {
    return ENGINECALL::ObjectOf(object.get(name, args));
}

std::int32_t Long(std::string_view key) { return vb::CLng(GetConfigProperty(key)); }
// For values within 16 bits only; colours and the grid spacing go through Long, as 100000 would
// overflow here.
std::int16_t Integer(std::string_view key) { return vb::CInt(GetConfigProperty(key)); }
// Goes through IsYes, so a Null field reads as No instead of raising.
bool Boolean(std::string_view key) { return IsYes(GetConfigProperty(key)); }

// Reads the collection and pushes it out step by step. An error ends it at that step: what was set
// before stays set, and the rest is not reached. UpdateConfig is the way in, since it turns such
// an error into a message.
void ApplyConfig() {
    const com::Late document(TREVAST_MODULE::MapDocument);

    const com::Late grid = Member(document, "Grid");
    const com::Late outline = Member(grid, "OutlineProperty");
    outline.put("Visible", Variant(Boolean("GridOutlinesVisible")));
    outline.put("Color", Variant(Long("ColourGridOutline")));
    const com::Late minor = Member(grid, "MinorProperty");
    minor.put("Visible", Variant(Boolean("GridVisible")));
    minor.put("Color", Variant(Long("ColourGridMinor")));
    const com::Late major = Member(grid, "MajorProperty");
    // The interval alone decides about the major grid, not GridVisible: 5 shows it, 0 hides it.
    major.put("Visible", Variant(Integer("GridMajorInterval") > 0));
    major.put("Color", Variant(Long("ColourGridMajor")));
    // Multiplied as a double: the default 100000 gives 100000000, but from 2147484 on the product
    // would no longer fit 32 bits.
    grid.put("Spacing", Variant(static_cast<double>(Long("GridMinorSpace")) * 1000.0));
    grid.put("MajorSpacing", Variant(Integer("GridMajorInterval")));
    grid.put("DrawAtFront", Variant(Boolean("GridAtFront")));
    // Comes after all grid properties are set, so one call covers every change.
    grid.call("Changed");

    const std::int32_t readOnly = Long("ColourReadOnly");
    const std::int32_t background = Long("ColourBackground");
    // Equal colours are replaced by -1: with 12566463 on 16777215 the read-only colour is sent as
    // it is, with 16777215 for both -1 is sent.
    document.put("ReadOnlyColor", Variant(readOnly == background ? std::int32_t{-1} : readOnly));
    document.put("BackgroundColor", Variant(background));

    document.put("TrueArcs", Variant(Boolean("GeneralTrueArcs")));
    document.put("ExplodeDXFBlocks", Variant(Boolean("GeneralExplodeDXF")));
    document.put("ImportUnits", Variant(Long("GeneralImportUnits")));
    document.put("Compression", Variant(Integer("GeneralCompression")));
    document.put("TapSnappingModes", Variant(Long("TapSnappingModes")));

    const com::Late sets = Member(document, "RegisteredPropertySets");
    // Starts the enumeration over; each Next then answers a set's number, and -1 ends the loop.
    sets.call("First");
    for (std::int32_t set = vb::CLng(sets.call("Next")); set != -1; set = vb::CLng(sets.call("Next"))) {
        const com::Late tapStack = Member(document, "TapStackProperty", {Variant(set)});
        tapStack.put("Color", Variant(Long("TapStackLineColour")));
        if (Boolean("TapStackTrail")) {
            // Two bits, one for each end: bit 0 turns on the near node's bitmap, bit 1 the far
            // one's. The default 3 gives 3 and 1, while 2 gives 0 and 1.
            const std::int16_t nodes = Integer("TapStackNodes");
            tapStack.put("LineStyleOnly", Variant(Integer("TapStackLineStyle")));
            tapStack.put("NearNodeBitmapNumber", Variant(std::int16_t(nodes & 1 ? 3 : 0)));
            tapStack.put("FarNodeBitmapNumber", Variant(std::int16_t(nodes & 2 ? 1 : 0)));
        } else {
            // Without a trail the configured style and nodes are not read; fixed values overwrite
            // whatever an earlier configuration left in the property set.
            tapStack.put("LineStyleOnly", Variant(std::int16_t{15}));
            tapStack.put("NearNodeBitmapNumber", Variant(std::int16_t{0}));
            tapStack.put("FarNodeBitmapNumber", Variant(std::int16_t{0}));
        }
        tapStack.put("NodeBitmapNumber", Variant(std::int16_t{2}));
    }
    // Once after the loop, for all property sets together.
    document.call("RefreshTapStack");

    TREVAST_MODULE::TapDistanceCount = Long("TapDistanceCount");

    document.put("SelectionHandlesVisible", Variant(Boolean("SelectionHandlesVisible")));
    document.put("NewSelectMode", Variant(Long("SelectionNewMode")));

    const com::Late selection = ENGINECALL::ObjectOf(document.call("GetSelection", {Text("Default")}));
    selection.put("EffectParameter1", Variant(Long("SelectionFlashOn")));
    selection.put("EffectParameter2", Variant(Long("SelectionFlashOff")));
    selection.put("Effect", Variant(std::int32_t{Boolean("SelectionFlash") ? 2 : 1}));

    // Both units are set before the broadcast, so a receiver that asks UnitsLibrary in answer to
    // it gets the new ones.
    UnitsLibrary().SetDistanceUnits(Integer("UnitsDistance"));
    UnitsLibrary().SetAngleUnits(Integer("UnitsAngle"));
    TREVAST_MODULE::Broadcast("Units");

    TREVAST_MODULE::SelectionColour = Long("ColourSelected");
    TREVAST_MODULE::FocusColour = Long("ColourFocus");
    // The two dimension colours are handed on as Variants, with the type they have in the
    // collection, unlike the two colours above.
    TREVAST_MODULE::DimensionColour = GetConfigProperty("ColourDimension");
    TREVAST_MODULE::ActiveDimensionColour = GetConfigProperty("ColourActiveDimension");
    // Follows the colour assignments so that it can work with the new values.
    TREVAST_MODULE::SetupClassProperties();

    TREVAST_MODULE::Broadcast("UpdateSel");
    TREVAST_MODULE::Broadcast("Update");

    REFPROPS_MODULE::UpdateDeletionsReferenceProperty();

    document.call("PropertyChanged", {Variant(std::int32_t{102})});
    document.call("PropertyChanged", {Variant(std::int32_t{3})});

    TREVAST_MODULE::SaveLayout = Boolean("GeneralSaveLayout");
    // Compared with 0 and not with 1, because VB converts True to the integer -1.
    TREVAST_MODULE::MonitorResources(Integer("GeneralMonitorResources") != 0);
    TREVAST_MODULE::SetReadOnlyFlag(TREVAST_MODULE::ReadOnlyReasonConfig, Integer("ReadOnly"));
}

}  // namespace configset

using namespace configset;

// ---- the collection ----

void KeyValueCollection::Add(KeyValue entry) {
    // The check ignores case, so "gridvisible" clashes with "GridVisible". It keeps keys unique,
    // which Find and Remove rely on when they stop at the first match.
    if (Find(entry.Key())) vb::raise(vb::err::DuplicateKey);
    entries_.push_back(std::move(entry));
}

// Searches from the front, ignoring case. The pointer leads into the vector and is valid only
// until the next Add or Remove.
const KeyValue* KeyValueCollection::Find(std::string_view key) const {
    for (const KeyValue& entry : entries_)
        if (platform::sys::equalsNoCase(entry.Key(), key)) return &entry;
    return nullptr;
}

void KeyValueCollection::Remove(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (platform::sys::equalsNoCase(it->Key(), key)) {
            // Erasing invalidates the iterator, so the function returns at once instead of going
            // on with the loop.
            entries_.erase(it);
            return;
        }
    // A key that is not there is an error, and SetConfigProperty therefore changes existing keys
    // only.
    vb::raise(vb::err::InvalidCall);
}

// Builds a new list on each call, in the order of the table, so the port count in it is the one at
// the time of the call.
std::vector<KeyValue> DefaultEntries() {
    std::vector<KeyValue> entries;
    for (const Default& d : kDefaults) {
        KeyValue entry;
        entry.Key(d.key);
        entry.Value(DefaultValue(d));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// One library for the whole program, created on first use; units set through the reference hold
// for every caller.
units::cUnitsFunctions& UnitsLibrary() {
    static units::cUnitsFunctions library;
    return library;
}

// The file name is appended directly, so the directory has to end with its separator.
std::string TemplatePath() { return TREVAST_MODULE::TrevastDir + "CONFIG.MDB"; }

// ---- lifecycle ----

void InitialiseConfig() {
    // Has to come before the load, because DefaultConfig and ReadConfigRow replace a collection
    // but do not create one.
    ConfigCollection = std::make_unique<KeyValueCollection>();
    CurrentConfigSet.clear();
    LoadConfigSet(GetCurrentConfigSetName(), false);
}

void SetConfigLoaded() {
    loaded = true;
    // Before the configuration start-up there is no store to load into: it loads the set.
    if (CurrentConfigSet.empty() && ConfigCollection) LoadCurrentConfigSet();
}

// Affects later loads only; the collection and the applied settings stay.
void ClearConfigLoaded() { loaded = false; }
bool ConfigLoaded() { return loaded; }

bool LoadCurrentConfigSet() { return LoadConfigSet(GetCurrentConfigSetName(), false); }

// Lets callers pass a literal such as false, which cannot bind to a plain reference. Inside, the
// named parameter is an lvalue, so the call goes to the overload below and not back to itself.
bool LoadConfigSet(std::string_view setName, bool&& force) { return LoadConfigSet(setName, force); }

// True means that the named set is in the collection, freshly read or already current. False
// covers an empty name, the flag being off, a closed database and an unknown set; in the last two
// cases defaults are applied all the same. The force argument is read but not changed.
bool LoadConfigSet(std::string_view setName, bool& force) {
    if (setName.empty()) {
        vb::MsgBox("Cannot open Config Set ''", 0);
        return false;
    }
    if (!loaded) return false;
    if (!DBMGR_MODULE::ConfigDB || !DBMGR_MODULE::ConfigDB->is_open()) {
        Say("Can't access config DB - Using Defaults", 64);
        DefaultConfig();
        UpdateConfig();
        return false;
    }
    // Asking for the current set again keeps uncommitted changes in the collection; force reads
    // the row anew and drops them.
    if (setName == CurrentConfigSet && !force) return true;

    auto table = OpenPrefs(DocumentDB(), kNameIndex);
    // Done before the seek, so that an unknown name leaves a full set of defaults to apply.
    DefaultConfig();
    bool result = false;
    if (!SeekName(*table, setName)) {
        Say("Unknown Configuration Set '^1' - Using Defaults", 64, {Text(setName)});
    } else {
        // A read-only database can still load a set; only the move of the Current mark is left
        // out.
        if (!DBMGR_MODULE::DocDBReadOnly) {
            table->move_first();
            for (; !table->eof(); table->move_next()) {
                // Rows without the mark are passed over, which saves an edit and update for each
                // of them.
                if (!IsYes((*table)["Current"].value())) continue;
                table->edit();
                (*table)["Current"].set_value(Variant(false));
                table->update();
            }
            // The walk has left the table past its last row, so the set is sought again before the
            // edit.
            SeekName(*table, setName);
            table->edit();
            (*table)["Current"].set_value(Variant(true));
            table->update();
        }
        // Assigned before the reload, which finds its row by this name.
        CurrentConfigSet = std::string(setName);
        ReloadCurrentConfigSet();
        result = true;
    }
    UpdateConfig();
    table->close();
    return result;
}

std::string GetCurrentConfigSetName() {
    auto table = OpenPrefs(DocumentDB(), kCurrentIndex);
    // Looks for the row marked Current. Without one the first row in index order is taken, so the
    // table needs at least one row.
    if (!table->seek("=", Variant(true))) table->move_first();
    const std::string name = VALUE_MODULE::ChangeNul((*table)["Name"].value());
    table->close();
    return name;
}

// ---- keys ----

Variant GetConfigProperty(std::string_view key) {
    // A missing collection is treated like a missing key: a message and an Empty value, where
    // Collection() would raise.
    const KeyValue* entry = ConfigCollection ? ConfigCollection->Find(key) : nullptr;
    if (!entry) {
        Say("Config: '^1' not found!", 48, {Text(key)});
        return Variant();
    }
    return entry->Value();
}

void SetConfigProperty(std::string_view key, const com::VARIANT& value) {
    // Replaces by removing and adding, which moves the key to the end of the collection. The
    // change reaches neither the table nor the map document before CommitConfig.
    Collection().Remove(key);
    AddConfigKey(key, value);
}

// Writes the whole collection, not just changed keys, into the current set's row and then applies
// it. If the row is gone, nothing is written or applied.
void CommitConfig() {
    if (CurrentConfigSet.empty()) {
        Say("No current config loaded. CommitConfig cancelled.", 48);
        return;
    }
    auto table = OpenPrefs(DocumentDB(), kNameIndex);
    if (!SeekName(*table, CurrentConfigSet)) {
        Say("Unknown Configuration Set '^1'", 64, {Text(CurrentConfigSet)});
        table->close();
        return;
    }
    table->edit();
    WriteConfigRow(*table);
    table->update();
    table->close();
    UpdateConfig();
}

bool CreateConfig(std::string_view setName) {
    auto table = OpenPrefs(DocumentDB(), kNameIndex);
    if (SeekName(*table, setName)) {
        Say("Duplicate Configuration Set not added!", 64);
        table->close();
        return false;
    }
    table->add_new();
    // The new set takes the values now in memory, including changes not yet committed. Its name
    // and mark are set separately, since the collection has neither.
    WriteConfigRow(*table);
    (*table)["Name"].set_value(Text(setName));
    (*table)["Current"].set_value(Variant(false));
    table->update();
    table->close();
    return true;
}

// Removes the row only; CurrentConfigSet and the collection are not touched.
bool DeleteConfig(std::string_view setName) {
    auto table = OpenPrefs(DocumentDB(), kNameIndex);
    if (!SeekName(*table, setName)) {
        Say("Unknown Configuration Set not deleted!", 64);
        table->close();
        return false;
    }
    table->remove();
    table->close();
    return true;
}

// ---- defaults and applying ----

void DefaultConfig() {
    // Changes memory alone. The defaults reach a table only when a later call writes the
    // collection.
    ResetConfigCollection();
    for (KeyValue& entry : DefaultEntries()) Collection().Add(std::move(entry));
    try {
        std::unique_ptr<dao::Recordset> ports;
        try {
            ports = DocumentDB().open_recordset(kCommPorts, dao::Database::Kind::Table);
        } catch (const vb::VbError& e) {
            // Only a table that does not exist leads to its creation; other errors go to the outer
            // handler and its message.
            if (e.number() != dao::err::ObjectNotFound) throw;
            COMM_MODULE::CreateCommPortTable();
            // A creation that failed has told the user already.
            if (!DocumentDB().tables().contains(kCommPorts)) return;
            ports = DocumentDB().open_recordset(kCommPorts, dao::Database::Kind::Table);
        }
        // The table was opened just to make sure that it exists; no row is read.
        ports->close();
    } catch (const vb::VbError& e) {
        Say("Error (^1) opening Comm Port Table: ^2", 65, {Variant(e.number()), Text(e.description())});
    }
}

// An error while applying ends in a message and not in the caller, so a load or commit runs on to
// close its table.
void UpdateConfig() {
    try {
        ENGINECALL::Engine([] { ApplyConfig(); });
    } catch (const vb::VbError& e) {
        Say("An error has occurred in UpdateConfig: ^1", 64, {Text(e.description())});
    }
}

// ---- lists ----

void LoadConfigSets(platform::forms::Object& list) {
    // Cleared first, as FillNames only appends.
    list.call("Clear");
    FillNames(list, DocumentDB());
    SelectListEntry(list, CurrentConfigSet);
}

void LoadStoredConfigSets(platform::forms::Object& list) {
    try {
        auto db = OpenTemplate();
        // Cleared only after the template has opened, so a template that cannot be opened leaves
        // the list as it was.
        list.call("Clear");
        try {
            FillNames(list, *db);
        } catch (...) {
            // Closes the template on any exception before passing it on; a VbError then ends
            // silently in the outer handler.
            db->close();
            throw;
        }
        db->close();
        list.put("ListIndex", Variant(std::int32_t{0}));
    } catch (const vb::VbError&) {
    }
}

// ---- the template ----

bool StoreConfig(std::string_view setName, bool makeCurrent) {
    constexpr std::string_view tag = "CONFIG_MODULE::StoreConfig";
    std::shared_ptr<dao::Database> db;
    // Tells the handler whether a rollback is due. It is cleared right after the commit, so an
    // error in the later close does not roll back a finished transaction.
    bool inTransaction = false;
    try {
        db = OpenTemplate();
        // Clearing the other sets' marks and writing the set stand or fall together.
        TREVAST_MODULE::ObBeginTrans(tag);
        inTransaction = true;
        if (makeCurrent) {
            auto all = OpenPrefs(*db, nullptr);
            for (; !all->eof(); all->move_next()) {
                all->edit();
                (*all)["Current"].set_value(Variant(false));
                all->update();
            }
            all->close();
        }
        auto table = OpenPrefs(*db, kNameIndex);
        // A name already in the template is overwritten, a new one gets its own row.
        if (!SeekName(*table, setName)) {
            table->add_new();
            (*table)["Name"].set_value(Text(setName));
        } else {
            table->edit();
        }
        WriteConfigRow(*table);
        (*table)["Current"].set_value(Variant(makeCurrent));
        table->update();
        table->close();
        TREVAST_MODULE::ObCommitTrans(tag);
        inTransaction = false;
        db->close();
        return true;
    } catch (const vb::VbError&) {
        // The rollback comes before the close, and an error in it is passed over so that the close
        // still runs and the caller gets False.
        if (inTransaction) vb::resumeNext([&] { TREVAST_MODULE::ObRollback(tag); });
        if (db) vb::resumeNext([&] { db->close(); });
        return false;
    }
}

bool DeleteStoredConfig(std::string_view setName) {
    std::shared_ptr<dao::Database> db;
    bool deleted = false;
    try {
        db = OpenTemplate();
        auto table = OpenPrefs(*db, kNameIndex);
        if (SeekName(*table, setName)) {
            // A deletion that fails answers False: the set is still there.
            table->remove();
            // Set only once the removal has returned, so an error in it leaves False.
            deleted = true;
        } else {
            Say("'^1' not found in template.", 64, {Text(setName)});
        }
        table->close();
    } catch (const vb::VbError&) {
    }
    // Outside the try block, so the template is closed after success, an unknown name or an error
    // alike.
    if (db) vb::resumeNext([&] { db->close(); });
    return deleted;
}

// Both arguments are ignored: the document database's whole port table replaces the template's.
bool StoreCommSettings(bool, std::string_view) {
    constexpr std::string_view tag = "CONFIG_MODULE::StoreCommSettings";
    std::shared_ptr<dao::Database> db;
    bool inTransaction = false;
    try {
        db = OpenTemplate();
        // The template's rows go only together with the copy: one transaction, undone when
        // any step fails.
        TREVAST_MODULE::ObBeginTrans(tag);
        inTransaction = true;
        db->execute("DELETE FROM " + dao::bracketed(kCommPorts));
        auto target = db->open_recordset(kCommPorts, dao::Database::Kind::Table);
        // Read-only, since the document database is just the source of the copy.
        auto source = DocumentDB().open_recordset(kCommPorts, dao::Database::Kind::Table, dao::Database::ReadOnlyOption);
        for (; !source->eof(); source->move_next()) {
            target->add_new();
            // Only these three fields are carried over, and both tables need them under the same
            // names.
            for (const char* field : {"CommPort", "Settings", "Owner"})
                (*target)[field].set_value((*source)[field].value());
            target->update();
        }
        source->close();
        target->close();
        TREVAST_MODULE::ObCommitTrans(tag);
        inTransaction = false;
        db->close();
        return true;
    } catch (const vb::VbError&) {
        if (inTransaction) vb::resumeNext([&] { TREVAST_MODULE::ObRollback(tag); });
        if (db) vb::resumeNext([&] { db->close(); });
        return false;
    }
}

}  // namespace CONFIG_MODULE
