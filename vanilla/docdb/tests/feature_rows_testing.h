// What the feature-row and recoding tests share: a scripted automation object that stands in
// for an engine feature, document or undo manager (properties answered from a table, calls
// logged in order), and a fresh document with its system layers and a few layers of its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/clsShellExtensionManager.h"

namespace feature_rows_testing {

namespace com = platform::com;
using com::Variant;

// Properties read from `values` (an indexed one as "Name(index)"), puts stored there and
// logged as "Name=value"; calls logged as "Name(arg,arg)", answering values["Name(arg,arg)"]
// or else values[Name] when set; a call whose name is in `failing` fails.
class ScriptedObject final : public com::ObjectBase<ScriptedObject, com::DispatchImpl<ScriptedObject, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ScriptedObject, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table();

    std::map<std::string, Variant> values;
    // Puts and calls share this one list, so their order relative to each other can be checked.
    // Property reads leave no entry.
    std::vector<std::string> log;
    std::set<std::string> failing;

    // The returned Late holds a reference of its own, so it stays usable apart from the Ptr the
    // test keeps. The test can go on reading `log` and `values` through that Ptr.
    com::Late late() { return com::Late(com::Ptr<com::IDispatch>::retain_raw(this)); }
    // The object as a value (a property answering it, say).
    Variant value() {
        // Adopting takes over a reference without adding one, so it has to be added here first.
        AddRef();
        return Variant::adopt(static_cast<com::IDispatch*>(this));
    }
    // The calls logged whose text begins with `prefix`.
    std::vector<std::string> logged(const std::string& prefix = {}) const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the entry. The empty
        // default prefix matches there too, so logged() gives the whole log.
        for (const std::string& entry : log)
            if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
        return out;
    }

    // Every member ends up here with its name and kind. The arguments are first turned into text,
    // which then serves both as the log entry and as part of the key into `values`.
    com::HRESULT handle(const char* name, com::WORD kind, const com::Call& c) {
        std::string args;
        for (UINT i = 0; i < c.count; ++i) {
            if (i) args += ",";
            const VARIANT& given = c.arg(i);
            // An argument passed by reference as a Variant is replaced by what it points to, so it
            // gives the same log text as one passed by value.
            const Variant v(given.vt == (com::VT_BYREF | com::VT_VARIANT) ? *given.pvarVal : given);
            // Objects are logged by presence only, as their addresses differ from run to run. The
            // pointers in the variant share storage, so punkVal tells null for both kinds.
            if (v.vt == com::VT_DISPATCH || v.vt == com::VT_UNKNOWN)
                args += v.punkVal ? "object" : "Nothing";
            else if (v.vt == com::VT_ERROR)
                args += "missing";
            else
                args += platform::vb::CStr(v);
        }
        if (kind == com::INVOKE_PROPERTYPUT) {
            // The put is stored under the plain name, so a later read gives it back. Code that
            // reads CharSize 10 and puts 13 will read 13 the next time. Puts do not consult
            // `failing`.
            values[name] = Variant(c.arg(0));
            log.push_back(std::string(name) + "=" + args);
            return com::S_OK;
        }
        // Only a property read with arguments gets them into its key: PointX with index 0 looks
        // for "PointX(0)". A call keeps its plain name here, which serves as the fallback below.
        const std::string key = kind == com::INVOKE_PROPERTYGET && c.count ? std::string(name) + "(" + args + ")" : name;
        if (kind == com::INVOKE_FUNC) {
            // Logged before the failure test, so a call that is made to fail still shows that it
            // was attempted.
            log.push_back(std::string(name) + "(" + args + ")");
            if (failing.contains(name)) return com::E_FAIL;
        }
        // A call tries its exact text first and then its plain name. Feature(5,3) looks for
        // "Feature(5,3)" and then "Feature", so one entry can answer every argument list. An
        // indexed property has no such fallback.
        auto it = values.find(kind == com::INVOKE_FUNC ? std::string(name) + "(" + args + ")" : key);
        if (it == values.end()) it = values.find(key);
        // A copy is detached, which leaves the table's value in place for the next read. When
        // nothing is found the result stays unwritten and the call still succeeds.
        if (it != values.end()) Variant(it->second).detach(c.result);
        return com::S_OK;
    }
};

namespace scripted_detail {
inline constexpr com::ParamDesc kRet[] = {{"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kOneRet[] = {{"a", com::VT_VARIANT}, {"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kTwoRet[] = {
    {"a", com::VT_VARIANT}, {"b", com::VT_VARIANT}, {"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kSixRet[] = {{"a", com::VT_VARIANT}, {"b", com::VT_VARIANT},
                                             {"c", com::VT_VARIANT}, {"d", com::VT_VARIANT},
                                             {"e", com::VT_VARIANT}, {"f", com::VT_VARIANT},
                                             {"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kPut[] = {{"v", com::VT_VARIANT}};

// One callable member. A name that can be both read and put needs two rows, as ID, CharSize and
// Timestamp have.
struct Shape {
    const char* name;
    com::WORD kind;
    int args;  // -1: a put
};
// The names tests can reach on a ScriptedObject. A row's position is also the template index of
// its handler, so adding a row here is enough to make the member callable.
inline constexpr Shape kShapes[] = {
    {"AreaID", com::INVOKE_PROPERTYGET, 0}, {"ID", com::INVOKE_PROPERTYGET, 0},
    {"ID", com::INVOKE_PROPERTYPUT, -1},    {"ClassID", com::INVOKE_PROPERTYGET, 0},
    {"CharSize", com::INVOKE_PROPERTYGET, 0}, {"CharSize", com::INVOKE_PROPERTYPUT, -1},
    {"Text", com::INVOKE_PROPERTYGET, 0},   {"IsLocked", com::INVOKE_PROPERTYGET, 0},
    {"Undo", com::INVOKE_PROPERTYGET, 0},   {"Tag", com::INVOKE_PROPERTYGET, 0},
    {"Timestamp", com::INVOKE_PROPERTYGET, 0}, {"Timestamp", com::INVOKE_PROPERTYPUT, -1},
    {"PointX", com::INVOKE_PROPERTYGET, 1},
    {"PointY", com::INVOKE_PROPERTYGET, 1}, {"Begin", com::INVOKE_FUNC, 1},
    {"Add", com::INVOKE_FUNC, 1},           {"AddAsTransaction", com::INVOKE_FUNC, 2},
    {"Abort", com::INVOKE_FUNC, 0},         {"end", com::INVOKE_FUNC, 0},
    {"Reassign", com::INVOKE_FUNC, 0},      {"IsUpdatable", com::INVOKE_FUNC, 0},
    {"Feature", com::INVOKE_FUNC, 2},       {"DestroyFeature", com::INVOKE_FUNC, 2},
    {"PropertyChanged", com::INVOKE_FUNC, 1}, {"Changed", com::INVOKE_FUNC, 0},
    {"Fire", com::INVOKE_FUNC, 6},          {"GetResult", com::INVOKE_FUNC, 0},
    {"GetReferenceProperty", com::INVOKE_FUNC, 1}, {"SelectionClear", com::INVOKE_FUNC, 0},
    {"TapsClear", com::INVOKE_FUNC, 0},     {"ClearTransactions", com::INVOKE_FUNC, 0},
    {"Serial", com::INVOKE_PROPERTYGET, 0},  {"IsKindOf", com::INVOKE_FUNC, 1},
    {"ShapeName", com::INVOKE_PROPERTYGET, 0},
    // The document's data sources as the writable region counts them.
    {"Datasources", com::INVOKE_PROPERTYGET, 0}, {"Count", com::INVOKE_PROPERTYGET, 0},
};
inline constexpr std::size_t kCount = std::size(kShapes);

// Gives each row of kShapes a function of its own. The member entry takes a plain function with no
// room for captured data, so the row index has to be part of the type.
template <std::size_t I>
com::HRESULT invoke(void* self, const com::Call& c) {
    return static_cast<ScriptedObject*>(self)->handle(kShapes[I].name, kShapes[I].kind, c);
}

// Understands the counts -1, 0, 1, 2 and 6. A count of 3 to 5 would fall through to the
// six-argument list, so a row with such a count needs a new list and a new branch.
inline std::span<const com::ParamDesc> paramsOf(const Shape& s) {
    if (s.args < 0) return kPut;
    if (s.args == 0) return kRet;
    if (s.args == 1) return kOneRet;
    if (s.args == 2) return kTwoRet;
    return kSixRet;
}

template <std::size_t... I>
std::array<com::Member, kCount> members(std::index_sequence<I...>) {
    return {com::Member{kShapes[I].name, com::DISPID_AUTO, kShapes[I].kind, paramsOf(kShapes[I]), &invoke<I>}...};
}
}  // namespace scripted_detail

inline const com::MemberTable& ScriptedObject::member_table() {
    // Built on first use and shared by all scripted objects. What differs between objects is held
    // in their `values`, `log` and `failing`.
    static const std::array<com::Member, scripted_detail::kCount> members =
        scripted_detail::members(std::make_index_sequence<scripted_detail::kCount>{});
    static const com::MemberTable table(members);
    return table;
}

// A scripted feature of the area with the id (CharSize 10).
inline com::Ptr<ScriptedObject> ScriptedFeature(std::int32_t areaID, std::int32_t id) {
    com::Ptr<ScriptedObject> feature = com::make_object<ScriptedObject>();
    feature->values["AreaID"] = Variant(areaID);
    feature->values["ID"] = Variant(id);
    feature->values["CharSize"] = Variant(std::int16_t{10});
    return feature;
}

// A fresh document: system layers 1 to 9 (Constructions current), then "Roads" (10),
// "Rails" (11) and "Centre Line of Road" (12); area 5's table made.
class FeatureRowsTest : public docdb_testing::DocDbTest {
protected:
    // These ids are what the Layers table hands out after the nine system layers, in the order
    // SetUp inserts the names.
    static constexpr std::int32_t kRoads = 10, kRails = 11, kCentreLine = 12;
    // The order matters: the tables must be open before the layers are filled in, and the system
    // layers must take ids 1 to 9 before the three further names are inserted.
    void SetUp() override {
        DocDbTest::SetUp();
        OpenNewDocumentTables();
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        // Incremented before use, so the three layers get codes 601, 602 and 603.
        int code = 600;
        for (const char* name : {"Roads", "Rails", "Centre Line of Road"})
            DBMGR_MODULE::TrevastDB->execute(std::string("INSERT INTO Layers (Name, Code) VALUES ('") + name + "', " +
                                              std::to_string(++code) + ")");
        // Stops the test at once if the numbering has shifted; otherwise the constants would point
        // at other layers and the later failures would mislead.
        ASSERT_EQ(LAYERS_MODULE::GetLayerByName("Roads"), kRoads);
        ASSERT_EQ(LAYERS_MODULE::GetLayerByName("Centre Line of Road"), kCentreLine);
        DBMGR_MODULE::CentreLineLayerID = kCentreLine;
        FEATURES_MODULE::CreateAreaTable(5);
    }
    void TearDown() override {
        // The sinks, the document, the undo manager and the settings are globals that outlive the
        // fixture. They are cleared so that no scripted object or changed setting reaches the next
        // test, and before the base class takes down its own part.
        for (const char* sink : {"AttribSink", "GeomSink", "DocSink"}) ShellExtensionManager().Attach(sink, {});
        TREVAST_MODULE::MapDocument = {};
        UNDO_MODULE::UndoState = 0;
        UNDO_MODULE::UndoManager = {};
        DBMGR_MODULE::CentreLineLayerID = 0;
        DBMGR_MODULE::MoveIDClashesSetting = 0;
        TREVAST_MODULE::ImportNextFeatureID = 0;
        DocDbTest::TearDown();
    }
    // Rows of the area's table as the file holds them: "id:layer:flags" by id, blank-separated.
    static std::string Rows(std::int32_t areaID) {
        const std::string table = AREAS_MODULE::AreaTableName(areaID);
        // The inner query sorts before the rows are joined. A null flag is turned into text
        // because joining text with null gives null, and group_concat would then drop the row from
        // the answer. An empty table gives an empty string.
        std::string out = docdb_testing::sqlite3_cli(
            DBMGR_MODULE::TrevastPath, "SELECT group_concat(r, ' ') FROM (SELECT FeatureID || ':' || LayerID || ':' || "
                                       "ifnull(StateFlags, 'null') AS r FROM \"" + table + "\" ORDER BY FeatureID)");
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
    // Flags as the 16-bit column holds them (0x8000 is -32768).
    static void PutRow(std::int32_t areaID, std::int32_t id, std::int32_t layer, int flagBits = 0) {
        // Narrowing to 16 bits wraps the top bit into the sign: 0x8002 is 32770, which is stored
        // as 32770 - 65536 = -32766.
        const int flags = static_cast<std::int16_t>(flagBits);
        // Inserts by SQL, past AddFeatureRecord and the journal, so preparing a row adds nothing
        // to a scripted undo manager's log. The area's table must already exist.
        DBMGR_MODULE::TrevastDB->execute("INSERT INTO " + platform::dao::quote_name(AREAS_MODULE::AreaTableName(areaID)) +
                                         " (FeatureID, LayerID, StateFlags) VALUES (" + std::to_string(id) + ", " +
                                         std::to_string(layer) + ", " + std::to_string(flags) + ")");
    }
};

}  // namespace feature_rows_testing
