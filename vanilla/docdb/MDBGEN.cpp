/*
 * Builds the program's Access database files from nothing, with the layout written out in code.
 * Each maker for a single file puts together a list of table definitions and passes it to Make,
 * which creates the file, appends the tables and closes it. The document database and the
 * configuration database take their three layer tables from the same builders, so those layouts
 * can't drift apart. Only the configuration database is opened again to receive rows: the system
 * layers and the default configuration set. MakeTemplateDatabases runs five of the makers over one
 * folder.
 */
#include "vanilla/docdb/MDBGEN.h"

#include <cstdint>
#include <utility>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"

namespace MDBGEN {

namespace dao = platform::dao;
using dao::FieldType;
using dao::IndexDef;
using dao::TableDef;
using platform::com::Variant;

namespace {

// A Long that numbers new rows itself and never hands a used number out again.
dao::FieldDef CounterField(const char* name) {
    // Built as a full definition because the attribute has to be set on the field itself; the
    // short add_field form used for the plain columns passes just name, type and size. Code that
    // adds rows leaves such a field alone and lets the engine fill it in.
    dao::FieldDef counter;
    counter.name = name;
    counter.type = FieldType::Long;
    counter.attributes = dao::FieldDef::AutoIncrement;
    return counter;
}

// The layers' fields, shared by the document's table and the start-up one.
TableDef LayersTable() {
    // A field added or changed here reaches both the document database and CONFIG.MDB. They have
    // to match, because StoreLayerConfig in LAYERS_MODULE replaces the rows of one with the rows
    // of the other.
    TableDef t("Layers");
    t.add_field(CounterField("LayerID"));
    t.add_field("Name", FieldType::Text, LayerNameSize);
    // A 16-bit number, in line with the std::int16_t codes of LAYERS_MODULE, so a layer code can't
    // go above 32767. LayerID is a Long and has no such limit.
    t.add_field("Code", FieldType::Integer);
    for (const char* flag : {"Visible", "Selectable", "Hitable", "Locked", "SnapRequired", "Enquirable"})
        t.add_field(flag, FieldType::Boolean);
    t.add_field("Color", FieldType::Long);
    t.add_field("FillBackcolor", FieldType::Long);
    t.add_field("FillForecolor", FieldType::Long);
    t.add_field("OutlineStyle", FieldType::Long);
    t.add_field("FillStyle", FieldType::Long);
    t.add_field("LineThickness", FieldType::Integer);
    t.add_field("Export", FieldType::Boolean);
    t.add_field("MinVisScale", FieldType::Integer);
    t.add_field("MaxVisScale", FieldType::Integer);
    t.add_field("Style", FieldType::Long);
    t.add_field("Priority", FieldType::Integer);
    t.add_field("Pseudo", FieldType::Boolean);
    t.add_field("SystemLayer", FieldType::Boolean);
    t.add_field("DGNName", FieldType::Text, 50);
    t.add_field("Level", FieldType::Integer);
    // The two flags at the end make an index unique and primary. A second row with the same
    // LayerID is therefore refused by the engine, while the indexes below leave them out and
    // accept duplicates: two layers may share a Name or a Code as far as the table is concerned,
    // so code that needs them distinct has to look first.
    t.add_index(IndexDef::make("LayerIDIDX", "LayerID", true, true));
    t.add_index(IndexDef::make("NameIDX", "Name"));
    t.add_index(IndexDef::make("CodeIDX", "Code"));
    t.add_index(IndexDef::make("DGNName", "DGNName"));
    t.add_index(IndexDef::make("LevelIDX", "Level"));
    return t;
}

// A group's name isn't indexed and may occur twice; the ID, numbered by the engine, is what tells
// groups apart and what a member row refers to.
TableDef LayerGroupsTable() {
    TableDef t("LayerGroups");
    t.add_field(CounterField("ID"));
    t.add_field("Name", FieldType::Text, 50);
    t.add_field("Pseudo", FieldType::Boolean);
    t.add_index(IndexDef::make("IDIDX", "ID", true, true));
    return t;
}

// One row per pairing, so a group can hold many layers and a layer can sit in many groups. No
// index is unique: the engine doesn't stop the same pair from being stored twice. The index on
// GroupID serves the question of which layers a group has; finding the groups of a layer has no
// index to help.
TableDef LayerGroupMembersTable() {
    TableDef t("LayerGroupMembers");
    t.add_field("GroupID", FieldType::Long);
    t.add_field("LayerID", FieldType::Long);
    t.add_index(IndexDef::make("GroupIDIDX", "GroupID"));
    return t;
}

// A file of the given tables, made whole or not at all.
void Make(const std::string& path, const std::vector<TableDef>& tables) {
    // Created outside the try block: when this call itself throws there is no open database to
    // close, and the exception goes straight to the caller.
    auto db = dao::Engine::instance().create(path);
    try {
        // Tables are appended in list order. The first one that fails ends the loop, and the
        // tables after it are not attempted.
        for (const TableDef& t : tables) db->tables().append(t);
    } catch (...) {
        // The handle is closed before the exception goes on, so a failed append doesn't leave the
        // file held open by this function; the caller still sees the original error.
        db->close();
        throw;
    }
    db->close();
}

}  // namespace

// An empty list skips the append loop, which leaves a valid database file without any tables of
// the program.
void MakeEmptyDatabase(const std::string& path) { Make(path, {}); }

// Each block has its own t, which is copied into the list, so a field or index can't leak from one
// table into the next. All definitions are complete before Make touches the disk.
void MakeTrevastDatabase(const std::string& path) {
    std::vector<TableDef> tables;
    {
        TableDef t("Areas");
        t.add_field("Name", FieldType::Text, 255);
        t.add_field("AreaID", FieldType::Long);
        t.add_field("NextObjectID", FieldType::Long);
        t.add_field("exported", FieldType::Date);
        t.add_field("changed", FieldType::Date);
        t.add_field("ReadOnly", FieldType::Boolean);
        t.add_field("loaded", FieldType::Boolean);
        t.add_field("Created", FieldType::Date);
        t.add_field("Selected", FieldType::Boolean);
        t.add_index(IndexDef::make("AreaIDIDX", "AreaID", true, true));
        t.add_index(IndexDef::make("NameIDX", "Name"));
        tables.push_back(t);
    }
    {
        TableDef t("Area0x00000001");
        t.add_field("FeatureID", FieldType::Long);
        t.add_field("LayerID", FieldType::Long);
        t.add_field("StateFlags", FieldType::Integer);
        // The compound parent of the older layout, which the compound features migrate;
        // 2147483647 for none.
        dao::FieldDef parent;
        // The default needs a full field definition. A row added without a ParentID then reads as
        // having no parent instead of holding Null, so a test against 2147483647 is enough for
        // such rows.
        parent.name = "ParentID";
        parent.type = FieldType::Long;
        parent.default_value = Variant(std::int32_t{2147483647});
        t.add_field(parent);
        t.add_index(IndexDef::make("FeatureIDIDX", "FeatureID", true, true));
        tables.push_back(t);
    }
    tables.push_back(LayersTable());
    tables.push_back(LayerGroupsTable());
    tables.push_back(LayerGroupMembersTable());
    {
        TableDef t("GroupLayer");
        t.add_field("GroupID", FieldType::Long);
        t.add_field("LayerID", FieldType::Long);
        t.add_index(IndexDef::make("GroupIDIDX", "GroupID"));
        // Field names joined by a semicolon make one index over both fields, in that order. It
        // isn't unique, so it finds a pair quickly but doesn't refuse a repeated one.
        t.add_index(IndexDef::make("GroupLayerIDIDX", "GroupID;LayerID"));
        t.add_index(IndexDef::make("LayerIDIDX", "LayerID"));
        tables.push_back(t);
    }
    {
        TableDef t("Groups");
        t.add_field("GroupID", FieldType::Long);
        t.add_field("Name", FieldType::Text, 50);
        // Unique but not primary: a GroupID can occur once, though the table has no primary key.
        t.add_index(IndexDef::make("GroupIDIDX", "GroupID", true));
        tables.push_back(t);
    }
    {
        TableDef t("MapText");
        t.add_field("AreaID", FieldType::Long);
        t.add_field("FeatureID", FieldType::Long);
        t.add_field("Text", FieldType::Text, 100);
        t.add_field("X", FieldType::Double);
        t.add_field("Y", FieldType::Double);
        t.add_field("Annotation", FieldType::Boolean);
        // A feature is identified by area and feature number together, since the key spans both.
        // Feature 7 may have a text in area 1 and another in area 2, but a second row for area 1,
        // feature 7 is refused.
        t.add_index(IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true, true));
        tables.push_back(t);
    }
    {
        // A station symbol's set-up, keyed by the symbol for the journal; the observations
        // name the station by its StationID.
        TableDef t("Stations");
        t.add_field("AreaID", FieldType::Long);
        t.add_field("FeatureID", FieldType::Long);
        t.add_field("StationID", FieldType::Long);
        t.add_field("Reference", FieldType::Text, 50);
        t.add_field("InstrumentHeight", FieldType::Double);
        t.add_field("Comments", FieldType::Text, 50);
        t.add_field("BackSightBearing", FieldType::Double);
        for (const char* f : {"BackSightAreaID", "BackSightFtrID"}) t.add_field(f, FieldType::Long);
        t.add_field("BackSightMeasuredBearing", FieldType::Double);
        t.add_field("BackSightGotReading", FieldType::Boolean);
        for (const char* f : {"PrismHeight", "HorizontalReading", "VerticalReading", "SlopeDistanceReading"})
            t.add_field(f, FieldType::Double);
        t.add_field("AdjustmentDirection", FieldType::Long);
        for (const char* f : {"Adjustment", "TrueBearing", "HorizontalDistance", "VerticalDistance"})
            t.add_field(f, FieldType::Double);
        t.add_field("GotReading", FieldType::Boolean);
        t.add_index(IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true, true));
        // Not unique, unlike the key above: the engine accepts two symbols with the same
        // StationID, and a search by StationID has to allow for more than one row.
        t.add_index(IndexDef::make("StationIDIDX", "StationID"));
        tables.push_back(t);
    }
    {
        // The total station's readings, numbered by the database in the order they were taken.
        TableDef t("Observations");
        for (const char* f : {"StationID", "PointID"}) t.add_field(f, FieldType::Long);
        for (const char* f : {"Horizontal", "Vertical", "distance", "Height"}) t.add_field(f, FieldType::Double);
        t.add_field("Description", FieldType::Text, 20);
        t.add_field("Type", FieldType::Integer);
        t.add_field(CounterField("Sequence"));
        // The key is the counter, so a station can have any number of readings, even identical
        // ones. Sorting by Sequence gives back the order in which the rows were added.
        t.add_index(IndexDef::make("SequenceIDX", "Sequence", true, true));
        t.add_index(IndexDef::make("StationIDIDX", "StationID"));
        tables.push_back(t);
    }
    {
        TableDef t("CompoundObjects");
        t.add_field("AreaID", FieldType::Long);
        t.add_field("ObjectID", FieldType::Long);
        t.add_field("LastChanged", FieldType::Text, 50);
        t.add_index(IndexDef::make("PrimaryKey", "AreaID;ObjectID", true, true));
        tables.push_back(t);
    }
    {
        TableDef t("ObjectTree");
        for (const char* f : {"AreaID", "FeatureID", "ParentAreaID", "ParentID"}) t.add_field(f, FieldType::Long);
        // The key is the child, so a feature has at most one parent. The parent index below allows
        // repeats: features 12 and 13 of area 1 can both name feature 40 as parent, but a second
        // row for feature 12 with another parent is refused. Moving a feature therefore means
        // changing its row, not adding one.
        t.add_index(IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true, true));
        t.add_index(IndexDef::make("ParentUIDIDX", "ParentAreaID;ParentID"));
        tables.push_back(t);
    }
    for (const char* list : {"ExportList", "RequestList"}) {
        TableDef t(list);
        t.add_field("Name", FieldType::Text, 255);
        t.add_field("Status", FieldType::Text, 20);
        t.add_index(IndexDef::make("NameIDX", "Name"));
        tables.push_back(t);
    }
    Make(path, tables);
}

// Works in two stages: Make writes the empty tables and closes the file, then the file is opened
// again for the rows. The rows depend on the layout made in the first stage, so a field renamed
// there must be renamed in the second stage too.
void MakeConfigDatabase(const std::string& path) {
    std::vector<TableDef> tables;
    {
        TableDef t("Errors");
        t.add_field("ErrorNumber", FieldType::Long);
        t.add_field("ErrorMessage", FieldType::Text, 255);
        t.add_index(IndexDef::make("PrimaryKey", "ErrorNumber", true, true));
        tables.push_back(t);
    }
    {
        TableDef t("LayerConfig");
        t.add_field("Code", FieldType::Integer);
        t.add_field("Hidden", FieldType::Boolean);
        t.add_field("Position", FieldType::Integer);
        t.add_index(IndexDef::make("CodeIDX", "Code"));
        tables.push_back(t);
    }
    {
        TableDef t("ConfigParameters");
        for (const char* f : {"UnitID", "HostControl_Path", "HostIn_Path", "HostOut_Path", "IOBox_Path", "Lock_Path",
                              "Import_Path", "Export_Path", "IOBox_Log"})
            t.add_field(f, FieldType::Text, 255);
        tables.push_back(t);
    }
    {
        TableDef t("LayerSchemes");
        t.add_field("Name", FieldType::Text, 50);
        t.add_field("IsCurrent", FieldType::Boolean);
        t.add_field("IsDefault", FieldType::Boolean);
        t.add_field("IsLocked", FieldType::Boolean);
        t.add_index(IndexDef::make("NameIDX", "Name"));
        tables.push_back(t);
    }
    tables.push_back(LayersTable());
    tables.push_back(LayerGroupsTable());
    tables.push_back(LayerGroupMembersTable());
    {
        // The configuration sets: a field per key of the default set, of its value's type.
        TableDef t("UserPrefs");
        t.add_field("Name", FieldType::Text, 50);
        t.add_field("Current", FieldType::Boolean);
        // The columns come from the default set itself, so a key added to that set gets its column
        // here without an edit.
        for (const CONFIG_MODULE::KeyValue& entry : CONFIG_MODULE::DefaultEntries()) {
            const auto type = entry.Value().vt;
            // A Boolean value gives a Boolean column and a 16-bit one an Integer; whatever else
            // comes gives a Long. A default of another kind, such as text, needs its own branch
            // before it joins the set.
            t.add_field(entry.Key(), type == platform::com::VT_BOOL ? FieldType::Boolean
                                     : type == platform::com::VT_I2 ? FieldType::Integer
                                                                    : FieldType::Long);
        }
        t.add_index(IndexDef::make("NameIDX", "Name", true));
        t.add_index(IndexDef::make("CurrentIDX", "Current"));
        tables.push_back(t);
    }
    {
        TableDef t("FeatureReferences");
        t.add_field("Database", FieldType::Text, 255);
        for (const char* f : {"Table", "AreaField", "FeatureField"}) t.add_field(f, FieldType::Text, 64);
        tables.push_back(t);
    }
    Make(path, tables);

    // Make hands back no handle, so the file is opened again. It must come after Make, because the
    // recordsets below need their tables to exist.
    auto db = dao::Engine::instance().open(path);
    COMPOUND_MODULE::RegisterObjectTreeReferences(*db);

    // The start-up layers: the system layers, ids 1 to 9, with a new layer's defaults.
    auto layers = db->open_recordset("Layers");
    // LayerID isn't set, because the counter supplies it. In a new table it starts at 1, so the id
    // and the Code stay in step: i = 0 gives layer 1 with code 1, and i = 8 gives layer 9 with
    // code 9. The order of SystemLayerNames therefore decides both numbers. DGNName and Level are
    // left unset. Color and OutlineStyle must have a value, since a layer description with a
    // sample can't cope with Null there.
    for (int i = 0; i < 9; ++i) {
        layers->add_new();
        auto set = [&](const char* field, const Variant& v) { (*layers)[field].set_value(v); };
        set("Name", Variant::from_utf8(SystemLayerNames[i]));
        set("Code", Variant(static_cast<std::int16_t>(i + 1)));
        for (const char* flag : {"Visible", "Selectable", "Hitable", "Enquirable", "Export", "SystemLayer"})
            set(flag, Variant(true));
        for (const char* flag : {"Locked", "SnapRequired", "Pseudo"}) set(flag, Variant(false));
        set("Color", Variant(std::int32_t{0}));
        set("FillBackcolor", Variant(std::int32_t{-16777216}));
        set("FillForecolor", Variant(std::int32_t{-16777216}));
        set("OutlineStyle", Variant(std::int32_t{0}));
        set("FillStyle", Variant(std::int32_t{15}));
        set("LineThickness", Variant(std::int16_t{0}));
        set("MinVisScale", Variant(std::int16_t{0}));
        set("MaxVisScale", Variant(std::int16_t{0}));
        set("Style", Variant(std::int32_t{0}));
        set("Priority", Variant(std::int16_t{128}));
        // Stores the row begun by add_new. Until then the values exist only in the edit buffer,
        // and the next add_new would drop them.
        layers->update();
    }
    layers->close();

    // A new document loads the default set, as the one current set "Default".
    auto prefs = db->open_recordset("UserPrefs");
    prefs->add_new();
    (*prefs)["Name"].set_value(Variant::from_utf8("Default"));
    (*prefs)["Current"].set_value(Variant(true));
    // Walks the same list that made the columns, so each key finds a field of its name and type.
    // Name and Current are set separately because they belong to the set as a whole.
    for (const CONFIG_MODULE::KeyValue& entry : CONFIG_MODULE::DefaultEntries())
        (*prefs)[entry.Key()].set_value(entry.Value());
    prefs->update();
    prefs->close();
    db->close();
}

// Written as one chain, since add_field returns the table definition. This file isn't among those
// MakeTemplateDatabases makes, so whoever needs it has to call this function directly.
void MakeComponentsDatabase(const std::string& path) {
    TableDef components("Components");
    components.add_field("ModuleName", FieldType::Text, 100)
        .add_field("ModulePath", FieldType::Text, 255)
        .add_field("Version", FieldType::Text, 50)
        .add_field("Date", FieldType::Date)
        .add_field("COMType", FieldType::Text, 50)
        .add_field("COMInfo", FieldType::Text, 255)
        .add_field("checked", FieldType::Boolean)
        // Unique, so that the rows the check changes can be journalled by their key.
        .add_index(IndexDef::make("ModuleNameIDX", "ModuleName", true));
    Make(path, {components});
}

// These tables are all made without rows. Sketches and LaserBilat have no index, so nothing in the
// layout limits how many rows an area or the laser table can hold.
void MakeAttribsDatabase(const std::string& path) {
    std::vector<TableDef> tables;
    {
        // A sketch packed into the document's storage, by the area it belongs to.
        TableDef t("Sketches");
        t.add_field("AreaID", FieldType::Long);
        t.add_field("TIFF", FieldType::Text, 255);
        tables.push_back(t);
    }
    {
        // The laser's bilateration: the laser extension adds its one row.
        TableDef t("LaserBilat");
        t.add_field("noBilats", FieldType::Integer);
        for (const char* f : {"Dim1AID", "Dim1FID", "Dim2AID", "Dim2FID"}) t.add_field(f, FieldType::Long);
        for (const char* f : {"Distance1", "Distance2"}) t.add_field(f, FieldType::Double);
        tables.push_back(t);
    }
    {
        // The saved views of the points-of-interest window. Its key is the primary key, so
        // a second entry with the same description at the same position is refused.
        TableDef t("InterestPoints");
        t.add_field("Description", FieldType::Text, 255);
        t.add_field("X", FieldType::Double);
        t.add_field("Y", FieldType::Double);
        t.add_field("Grid Reference", FieldType::Text, 50);
        t.add_field("BookSheet", FieldType::Text, 50);
        t.add_field("Layer", FieldType::Text, 255);
        t.add_field("ZoomLevel", FieldType::Double);
        t.add_field("Last Changed", FieldType::Text, 50);
        t.add_index(IndexDef::make("Primary", "Description;X;Y", true, true));
        tables.push_back(t);
    }
    {
        // Each attribute table's current record and the flags that steer copying from it:
        // one row per table; the template holds none.
        TableDef t("FormState");
        t.add_field("FormName", FieldType::Text, 255);
        t.add_field("CopyCurrent", FieldType::Boolean);
        t.add_field("FieldFlags", FieldType::Text, 255);
        t.add_field("CurrentAreaID", FieldType::Long);
        t.add_field("CurrentFeatureID", FieldType::Long);
        // The unique index is what keeps it to one row per table: a second row with the same
        // FormName is refused, so a changed state has to be written into the existing row.
        t.add_index(IndexDef::make("FormNameIDX", "FormName", true));
        tables.push_back(t);
    }
    Make(path, tables);
}

// Holds the links from classes, layers and single features to forms by name. The name columns all
// take their length from FormNameSize, so a form name that fits in one table fits in the others.
void MakeFormsDatabase(const std::string& path) {
    std::vector<TableDef> tables;
    {
        TableDef t("PerClass");
        t.add_field("ClassID", FieldType::Long);
        t.add_field("FormName", FieldType::Text, FormNameSize);
        tables.push_back(t);
    }
    {
        TableDef t("PerLayer");
        t.add_field("LayerName", FieldType::Text, FormNameSize);
        t.add_field("FormName", FieldType::Text, FormNameSize);
        // Not unique, so a layer can have several forms. In contrast, PerFeature below refuses a
        // second row for the same feature.
        t.add_index(IndexDef::make("LayerNameIDX", "LayerName"));
        tables.push_back(t);
    }
    {
        // One recorded form per feature: unique, so that the journal can take its rows by key.
        TableDef t("PerFeature");
        t.add_field("AreaID", FieldType::Long);
        t.add_field("FeatureID", FieldType::Long);
        t.add_field("FormName", FieldType::Text, FormNameSize);
        t.add_index(IndexDef::make("FeatureUIDIDX", "AreaID;FeatureID", true));
        tables.push_back(t);
    }
    {
        TableDef t("FormNames");
        t.add_field("FormName", FieldType::Text, FormNameSize);
        t.add_field("TableName", FieldType::Text, FormNameSize);
        t.add_index(IndexDef::make("FormNameIDX", "FormName"));
        t.add_index(IndexDef::make("TableNameIDX", "TableName"));
        tables.push_back(t);
    }
    Make(path, tables);
}

// The file names are appended to the folder as it stands, so it must end in a path separator:
// "C:\Data\" gives "C:\Data\EMPTY.MDB", while "C:\Data" would give "C:\DataEMPTY.MDB". The makers
// run one after the other and nothing is caught here; when one throws, the later files aren't made
// and the earlier ones remain.
void MakeTemplateDatabases(const std::string& folder) {
    MakeEmptyDatabase(folder + "EMPTY.MDB");
    MakeTrevastDatabase(folder + "TREVAST.MDB");
    MakeConfigDatabase(folder + "CONFIG.MDB");
    MakeAttribsDatabase(folder + "ATTRIBS.MDB");
    MakeFormsDatabase(folder + "FORMS.MDB");
}

}  // namespace MDBGEN
