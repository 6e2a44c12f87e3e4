// The data sources of a document as scripts see them: the document's members that find,
// list, connect and disconnect sources, and MapDatasource over one record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OASOURCE.h"
#include "core/automation/tests/collections_testing.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/CDFILE.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oasource_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;
using tapmembers::CurrentScope;

// The status that DisconnectFrom answers, as its ordinary result and not as a failure, when the
// value names no connected source. The cast is needed because 0xF78CFFFF lies above the int32
// maximum, while scripts read the status from a signed lVal.
constexpr std::int32_t UNKNOWN_SOURCE = static_cast<std::int32_t>(0xF78CFFFFu);

// Call this directly after the failing call, before another call can replace the thread's error
// information. With no error object pending it gives an empty string, so a comparison with an
// expected description then fails.
std::string ErrorText() {
    Ptr<IErrorInfo> info = com::take_error_info();
    return info ? com::read_error_info(info.get()).description : std::string();
}

// A value as text, so that values of any type compare.
std::string TextOf(const VARIANT& value) {
    // The conversion goes into a fresh Variant, leaving the caller's value as it was. A short 3
    // and a long 3 both become "3", so a value may come back in another integer type and still
    // match. Values that don't convert all become "?" and so compare equal to each other.
    Variant text;
    if (FAILED(com::VariantChangeType(&text, &value, 0, com::VT_BSTR))) return "?";
    return com::bstr_to_utf8(text.bstrVal);
}

Variant Text(std::u16string_view text) { return Variant(text); }

// The document's requests that every view redraw.
struct Redraws {
    // The object's own address is both the key of the registration and the context that Heard gets
    // back. That is why copying is deleted: a copy would not be registered, yet its destructor
    // would remove a handler.
    explicit Redraws(clsCoreDoc& doc) : m_Doc(doc) { doc.AddHandler(this, &Heard); }
    ~Redraws() { m_Doc.RemoveHandler(this); }
    Redraws(const Redraws&) = delete;
    Redraws& operator=(const Redraws&) = delete;
    // Static, because the document calls a plain function pointer; the counter is reached through
    // the context. Other notification codes pass without being counted.
    static void Heard(std::int32_t code, void*, void*, void* context, bool*) {
        if (code == NOTIFY_REDRAW_ALL) ++static_cast<Redraws*>(context)->count;
    }
    // Used again in the destructor, so the document must outlive this object. Both fixtures ensure
    // that by declaring the document first.
    clsCoreDoc& m_Doc;
    int count = 0;
};

// The current document, with records of the test's on its connected list.
class SourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        face = Ptr<IMapDocument>::adopt(NewMapDocument(&doc));
        ASSERT_TRUE(face);
    }
    // The document's list holds plain pointers to records that the test owns, and members are
    // destroyed in reverse order, so the records go before the document. Taking them off the list
    // here keeps the document's destructor from meeting freed records.
    void TearDown() override {
        face.reset();
        std::erase_if(doc.GetConnectedDatasources(), [this](const clsDatasource* s) {
            return std::any_of(records.begin(), records.end(), [s](const auto& r) { return r.get() == s; });
        });
    }
    // A record on the list; its ID, when it has one, is set last (it locks the others).
    clsDatasource& Listed(const std::string& name, std::uint16_t id, const std::string& database = "") {
        // The list gets the raw pointer before the unique_ptr moves into the vector. Neither that
        // move nor a later growth of the vector moves the record itself, so the listed pointer and
        // the returned reference stay good until the fixture ends.
        auto record = std::make_unique<clsDatasource>();
        record->SetSourceName(name);
        if (!database.empty()) record->SetAttributeDatabase(database);
        record->SetSourceID(id);
        doc.GetConnectedDatasources().push_back(record.get());
        records.push_back(std::move(record));
        return *records.back();
    }
    // A record of the test's, not on the list.
    clsDatasource& Unlisted() {
        // With no source ID set, such a record still accepts its registration fields, which the
        // tests of those fields depend on.
        records.push_back(std::make_unique<clsDatasource>());
        return *records.back();
    }
    // Adopting takes over the reference the new object comes with, without adding one. Each call
    // makes another object over the same record, so what one object puts, another reads back.
    Ptr<IMapDatasource> Over(clsDatasource& record) {
        return Ptr<IMapDatasource>::adopt(NewMapDatasource(&record, &doc));
    }
    Late LateOver(clsDatasource& record) { return Late(Ptr<com::IDispatch>::adopt(NewMapDatasource(&record, &doc))); }

    // The order of these members matters: the scope and the redraw counter take the document's
    // address on construction and must be destroyed before it.
    clsCoreDoc doc;
    CurrentScope current{&doc};
    Redraws redraws{doc};
    std::vector<std::unique_ptr<clsDatasource>> records;
    Ptr<IMapDocument> face;
};

// A source named by ID or name, by value or by reference, is found on the connected list;
// nothing else names one, and finding nothing is no error.
TEST_F(SourceTest, DatasourceAndIsConnectedResolveIDsAndNames) {
    // The ID 40000 does not fit a signed 16-bit integer, where it would read as -25536. It is here
    // to show that IDs come back unsigned.
    Listed("Roads", 3);
    Listed("Rivers", 7);
    Listed("High", 40000);
    // The by-reference values below point at this variable, not at a copy, so the string must live
    // until the loop has ended and is freed by hand after it.
    BSTR upper = com::SysAllocString(u"ROADS");
    Variant byRef;
    byRef.vt = com::VT_BYREF | com::VT_BSTR;
    byRef.pbstrVal = &upper;
    // A VARIANT by reference to a VARIANT that is itself by reference to the name.
    VARIANT inner;
    inner.vt = com::VT_BYREF | com::VT_BSTR;
    inner.pbstrVal = &upper;
    Variant byRefVariant;
    byRefVariant.vt = com::VT_BYREF | com::VT_VARIANT;
    byRefVariant.pvarVal = &inner;
    std::int32_t seven = 7;
    // The second chain ends in a number: byRefID points to innerID, which points to seven. The
    // name and the ID thus both arrive through two levels of reference.
    VARIANT innerID;
    innerID.vt = com::VT_BYREF | com::VT_I4;
    innerID.plVal = &seven;
    Variant byRefID;
    byRefID.vt = com::VT_BYREF | com::VT_VARIANT;
    byRefID.pvarVal = &innerID;
    struct Case {
        const char* name;
        Variant source;
        std::optional<std::int32_t> id;
    };
    // The misses are chosen close to hits. The double 3.0 equals a connected ID but has the wrong
    // type, and 0x10003 has 3 in its low 16 bits, so cutting it to 16 bits would wrongly find
    // Roads.
    const Case cases[] = {
        {"an ID as a short", Variant(std::int16_t{3}), 3},
        {"an ID as a long", Variant(std::int32_t{7}), 7},
        {"a name in upper case", Text(u"RIVERS"), 7},
        {"the same name in lower case", Text(u"rivers"), 7},
        {"a name by reference", byRef, 3},
        {"a VARIANT by reference to a name by reference", byRefVariant, 3},
        {"a VARIANT by reference to an ID by reference", byRefID, 7},
        {"an ID above 32767 reads back unsigned", Variant(std::int32_t{40000}), 40000},
        {"a double names nothing", Variant(3.0), std::nullopt},
        {"an unknown name", Text(u"Lakes"), std::nullopt},
        {"an ID not connected", Variant(std::int32_t{4}), std::nullopt},
        {"65535 is no source", Variant(std::int32_t{65535}), std::nullopt},
        {"an ID beyond 16 bits", Variant(std::int32_t{0x10003}), std::nullopt},
        {"empty", Variant(), std::nullopt},
    };
    // Late gets a reference of its own here, because face goes on holding the one it adopted in
    // SetUp.
    const Late late(Ptr<com::IDispatch>::retain_raw(face.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Variant found = late.call("Datasource", {c.source});
        // A miss is still an object result, with a null pointer in it, so a script can compare it
        // with Nothing instead of handling an error.
        ASSERT_EQ(found.vt, com::VT_DISPATCH);
        if (c.id) {
            ASSERT_NE(found.pdispVal, nullptr);
            EXPECT_EQ(Late(found).get("SourceID").lVal, *c.id);
        } else {
            EXPECT_EQ(found.pdispVal, nullptr);
        }
        const Variant connected = late.call("IsConnected", {c.source});
        ASSERT_EQ(connected.vt, com::VT_BOOL);
        EXPECT_EQ(connected.boolVal, c.id ? VARIANT_TRUE : VARIANT_FALSE);
        // Early-bound, the value arrives as the caller made it, not unwrapped by the dispatcher.
        VARIANT_BOOL early = 7;
        // The 7 stored beforehand is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call
        // that answered S_OK without writing its result would be noticed.
        ASSERT_EQ(face->IsConnected(c.source, &early), S_OK);
        EXPECT_EQ(early, c.id ? VARIANT_TRUE : VARIANT_FALSE);
    }
    com::SysFreeString(upper);
}

// By area: the source is the upper 16 bits of the area ID, 0xFFFF none, though a record
// waiting for its ID carries that number.
TEST_F(SourceTest, DatasourceForAndDatabasePathsFindTheSourceOfAnArea) {
    // Only Roads and Waiting name a database. Rivers has none, and its areas are expected to give
    // "Attribs.mdb" instead.
    Listed("Roads", 3, "roads.mdb");
    Listed("Rivers", 7);
    Listed("Waiting", NO_SOURCE_ID, "waiting.mdb");
    struct Case {
        const char* name;
        std::int32_t areaID;
        std::optional<std::int32_t> id;
        const char* path;  // null: a null string
    };
    // 0x30005 is area 5 of source 3, since 0x30005 >> 16 is 3. 0xFFFF0001 has 0xFFFF in its upper
    // half, the number the Waiting record carries, so a plain comparison of IDs would wrongly
    // answer with that record and "waiting.mdb".
    const Case cases[] = {
        {"area 5 of source 3", 0x30005, 3, "roads.mdb"},
        {"area 1 of source 7", 0x70001, 7, "Attribs.mdb"},
        {"a source not connected", 0x50001, std::nullopt, nullptr},
        {"no source", static_cast<std::int32_t>(0xFFFF0001u), std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pointer that is not null shows that the call itself writes null when there is no
        // source, and doesn't merely leave the variable alone.
        IMapDatasource* source = reinterpret_cast<IMapDatasource*>(1);
        ASSERT_EQ(face->DatasourceFor(c.areaID, &source), S_OK);
        // Adopted before the checks, so that the reference is released however they turn out.
        const Ptr<IMapDatasource> held = Ptr<IMapDatasource>::adopt(source);
        if (c.id) {
            ASSERT_NE(source, nullptr);
            std::int32_t id = 0;
            EXPECT_EQ(source->get_SourceID(&id), S_OK);
            EXPECT_EQ(id, *c.id);
        } else {
            EXPECT_EQ(source, nullptr);
        }
        // The same device as for the source pointer: the null string expected further down has to
        // be written by the call.
        BSTR path = reinterpret_cast<BSTR>(1);
        ASSERT_EQ(face->DBPathForArea(c.areaID, &path), S_OK);
        if (c.path) {
            EXPECT_EQ(com::bstr_to_utf8(path), c.path);
        } else {
            EXPECT_EQ(path, nullptr) << "a null string, not an empty one";
        }
        // Freeing is right in both cases, since SysFreeString ignores a null string.
        com::SysFreeString(path);
    }

    const Late late(Ptr<com::IDispatch>::retain_raw(face.get()));
    // The lookup by name ignores case and ends in the same paths as the lookup by area, the
    // fallback for Rivers included.
    EXPECT_EQ(TextOf(late.call("DBPathForDatasource", {Text(u"ROADS")})), "roads.mdb");
    EXPECT_EQ(TextOf(late.call("DBPathForDatasource", {Text(u"rivers")})), "Attribs.mdb");
    const com::BStr lakes(u"Lakes");
    BSTR path = reinterpret_cast<BSTR>(1);
    // An unknown name is answered with S_OK and a null string, just as an area without a source
    // is.
    ASSERT_EQ(face->DBPathForDatasource(lakes.get(), &path), S_OK);
    EXPECT_EQ(path, nullptr);
}

// The records are listed as 40000, 3, 7 and must come out as 3, 7, 40000. An order taken from
// signed 16-bit values would put 40000 first, as -25536.
TEST_F(SourceTest, DatasourcesListsTheIDsInAscendingOrder) {
    Listed("High", 40000);
    Listed("Three", 3);
    Listed("Seven", 7);
    const Late late(Ptr<com::IDispatch>::retain_raw(face.get()));
    std::vector<std::int32_t> ids;
    late.for_each("Datasources", [&](const Variant& id) {
        EXPECT_EQ(id.vt, com::VT_I4);
        ids.push_back(id.lVal);
    });
    EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 7, 40000}));
}

// The registration fields take puts only while the record has no source ID; afterwards the
// puts answer S_OK and change nothing. The others change whenever.
TEST_F(SourceTest, RegistrationFieldsChangeOnlyBeforeTheSourceID) {
    // The record starts without an ID, so that the first pass over the table finds every field
    // open.
    clsDatasource& record = Unlisted();
    const Late source = LateOver(record);
    struct Case {
        const char* member;
        Variant before, after;  // put while unregistered, then once registered
        bool guarded;
    };
    // The two values in each row must differ as text, or the second pass could not tell a refused
    // put from an accepted one. A guarded row must still read its first value after registration:
    // Type stays 3 when 6 is put.
    const Case cases[] = {
        {"SourceName", Text(u"Roads"), Text(u"Other"), true},
        {"Type", Variant(std::int32_t{3}), Variant(std::int32_t{6}), true},
        {"ConnectString", Text(u"tile.ntf 0 0 1 1"), Text(u"other"), true},
        {"Description", Text(u"The roads"), Text(u"Still the roads"), false},
        {"Attributes", Variant(std::int16_t{1}), Variant(std::int16_t{3}), false},
        {"Capabilities", Variant(std::int16_t{15}), Variant(std::int16_t{2}), false},
        {"Active", Variant(false), Variant(true), false},
        {"Enabled", Variant(false), Variant(true), false},
        {"DepthOrdered", Variant(false), Variant(true), false},
        // Stored as given: no default for 0, no order of minimum and maximum.
        {"MinScale", Variant(std::int32_t{0}), Variant(std::int32_t{9000}), false},
        {"MaxScale", Variant(std::int32_t{-5}), Variant(std::int32_t{0}), false},
        {"Priority", Variant(std::int16_t{-1}), Variant(std::int16_t{7}), false},
    };
    // This pass has to run before the ID is set. It shows that each member takes a put at all,
    // without which the refusals later would prove nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        source.put(c.member, c.before);
        EXPECT_EQ(TextOf(source.get(c.member)), TextOf(c.before));
    }

    // 0x50009 & 0xFFFF is 9, so the upper half is dropped without an error. Having an ID then
    // locks the ID itself too, which is why the put of 4 below leaves 9 in place.
    source.put("SourceID", Variant(std::int32_t{0x50009}));
    EXPECT_EQ(source.get("SourceID").lVal, 9) << "the low 16 bits";
    EXPECT_FALSE(record.MayBeChanged());
    source.put("SourceID", Variant(std::int32_t{4}));
    EXPECT_EQ(source.get("SourceID").lVal, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        source.put(c.member, c.after);  // answers S_OK, or Late throws
        EXPECT_EQ(TextOf(source.get(c.member)), TextOf(c.guarded ? c.before : c.after));
    }

    // The registration calls are refused the same way.
    source.call("SetMetrics", {Variant(std::int32_t{1}), Variant(std::int16_t{2}), Variant(std::int16_t{8})});
    // None of these arguments equals the value its field now holds, so a call that got through
    // would show in the checks that follow.
    source.call("SetRenderMetrics",
                {Variant(std::int32_t{10}), Variant(std::int32_t{20}), Variant(std::int32_t{30}), Variant(std::int16_t{4})});
    // These are the values left by the second pass: Type kept its first value 3, while the
    // unguarded fields took their later ones, such as 9000 for MinScale. The overview scale was
    // put by no row, so it still has its initial value.
    EXPECT_EQ(record.GetType(), 3);
    EXPECT_EQ(record.GetAttributes(), 3);
    EXPECT_EQ(record.GetCapabilities(), 2);
    EXPECT_EQ(record.GetMinScale(), 9000);
    EXPECT_EQ(record.GetMaxScale(), 0);
    EXPECT_EQ(record.GetOverviewScale(), DATASOURCE_MAX_SCALE);
    EXPECT_EQ(record.GetPriority(), 7);
}

TEST_F(SourceTest, SetRenderMetricsTakesDefaultsForZeroAndOrdersTheScales) {
    struct Case {
        std::int32_t min, max, oview;
        std::int16_t pri;
        std::int32_t minOut, maxOut, oviewOut;
    };
    // In the first row 5000 and 100 change places and the overview 0 becomes the largest scale. In
    // the second, a minimum of 0 becomes 1 and a maximum of 0 the largest scale, while the
    // overview 7 stays. The third is already in order and passes unchanged, its negative priority
    // included.
    const Case cases[] = {
        {5000, 100, 0, 3, 100, 5000, DATASOURCE_MAX_SCALE},
        {0, 0, 7, 1, 1, DATASOURCE_MAX_SCALE, 7},
        {10, 20, 30, -2, 10, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        // A fresh record for each row: it has no ID, so the call is accepted, and nothing is left
        // over from the row before.
        clsDatasource& record = Unlisted();
        const Ptr<IMapDatasource> source = Over(record);
        ASSERT_EQ(source->SetRenderMetrics(c.min, c.max, c.oview, c.pri), S_OK);
        std::int32_t min = 0, max = 0;
        std::int16_t pri = 0;
        EXPECT_EQ(source->get_MinScale(&min), S_OK);
        EXPECT_EQ(source->get_MaxScale(&max), S_OK);
        EXPECT_EQ(source->get_Priority(&pri), S_OK);
        EXPECT_EQ(min, c.minOut);
        EXPECT_EQ(max, c.maxOut);
        EXPECT_EQ(record.GetOverviewScale(), c.oviewOut);
        EXPECT_EQ(pri, c.pri);
    }

    clsDatasource& record = Unlisted();
    const Ptr<IMapDatasource> source = Over(record);
    // The arguments are type, attributes and capabilities, in that order. The three values are
    // read back one by one, so swapped arguments would be caught.
    ASSERT_EQ(source->SetMetrics(DSTYPE_DEMAND_VECTOR, dsrcAttrReadOnly, 10), S_OK);
    std::int32_t type = 0;
    std::int16_t attributes = 0;
    EXPECT_EQ(source->get_Type(&type), S_OK);
    EXPECT_EQ(source->get_Attributes(&attributes), S_OK);
    EXPECT_EQ(type, DSTYPE_DEMAND_VECTOR);
    EXPECT_EQ(attributes, dsrcAttrReadOnly);
    EXPECT_EQ(record.GetCapabilities(), 10);
}

// Visible redraws every view of the current document, SetState unless NoRedraw is passed
// at all; the other flags redraw nothing.
TEST_F(SourceTest, VisibleAndSetStateRedrawUnlessNoRedrawIsPassed) {
    // The record already has its ID, so this also shows that the state flags stay changeable after
    // registration.
    clsDatasource& record = Listed("Roads", 3);
    const Late source = LateOver(record);
    const Variant no(false), yes(true);
    struct Case {
        const char* name;
        void (*act)(const Late&);
        int redraws;
        bool visible, active, enabled;  // afterwards
    };
    // The rows build on each other and cannot be reordered: "Enabled" expects active to be false
    // because the row before switched it off. SetState takes visible, active, enabled and then
    // NoRedraw. Passing False for NoRedraw still suppresses the redraw, since its presence decides
    // and not its value.
    const Case cases[] = {
        {"Visible off", [](const Late& s) { s.put("Visible", Variant(false)); }, 1, false, true, true},
        {"Visible on", [](const Late& s) { s.put("Visible", Variant(true)); }, 1, true, true, true},
        {"Active", [](const Late& s) { s.put("Active", Variant(false)); }, 0, true, false, true},
        {"Enabled", [](const Late& s) { s.put("Enabled", Variant(false)); }, 0, true, false, false},
        {"SetState, NoRedraw omitted",
         [](const Late& s) { s.call("SetState", {Variant(false), Variant(true), Variant(false)}); }, 1, false, true,
         false},
        {"SetState, NoRedraw False",
         [](const Late& s) { s.call("SetState", {Variant(true), Variant(false), Variant(true), Variant(false)}); }, 0,
         true, false, true},
        {"SetState, NoRedraw True",
         [](const Late& s) { s.call("SetState", {Variant(false), Variant(false), Variant(false), Variant(true)}); },
         0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared just before the action, so that each row counts its own redraws and not those of
        // earlier rows.
        redraws.count = 0;
        c.act(source);
        EXPECT_EQ(redraws.count, c.redraws);
        EXPECT_EQ(record.IsVisible(), c.visible);
        EXPECT_EQ(record.IsActive(), c.active);
        EXPECT_EQ(record.IsEnabled(), c.enabled);
        EXPECT_EQ(source.get("Visible").boolVal, c.visible ? VARIANT_TRUE : VARIANT_FALSE);
    }

    // Early-bound, an omitted VARIANT is VT_ERROR DISP_E_PARAMNOTFOUND.
    const Ptr<IMapDatasource> early = Over(record);
    redraws.count = 0;
    // Shows that the explicit "omitted" value counts as not passed, although a VARIANT does arrive
    // in that position.
    ASSERT_EQ(early->SetState(VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE, tapmembers::Omitted()), S_OK);
    EXPECT_EQ(redraws.count, 1);
}

// A world that counts what it is asked and can import NTF files only.
class CountingWorld : public dstest::TestDataset {
public:
    // Each question is noted before it is answered, so a test can tell "not asked" from "asked and
    // refused". The extension is wrapped in a std::string because comparing the bare pointer with
    // a literal would compare addresses.
    bool CanImport(const char* extension, std::uint16_t sourceID) override {
        asked.emplace_back(extension, sourceID);
        return std::string(extension) == "ntf";
    }
    std::vector<std::pair<std::string, std::uint16_t>> asked;
};

TEST_F(SourceTest, CanImportAsksTheWorldOnlyWithTheImportCapability) {
    // The document takes ownership in the next statement. The raw pointer is kept only to read the
    // list of questions and is good as long as the document keeps this world.
    auto* world = new CountingWorld;
    doc.SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(world));
    clsDatasource& record = Listed("Roads", 3);
    const Ptr<IMapDatasource> source = Over(record);
    struct Case {
        const char* name;
        std::uint16_t capabilities;
        const char16_t* extension;
        bool answer;
        bool asked;
    };
    // Import is the bit of value 2, and 13 is 8 + 4 + 1, all the others. The last two rows both
    // reach the world and differ only in its answer, so the result must be the world's and not
    // just the capability's.
    const Case cases[] = {
        {"no capabilities", 0, u"ntf", false, false},
        {"every capability but import", 13, u"ntf", false, false},
        {"import, an extension the world takes", 2, u"ntf", true, true},
        {"import, one it does not", 2, u"dxf", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->asked.clear();
        record.SetCapabilities(c.capabilities);
        const com::BStr extension(c.extension);
        VARIANT_BOOL answer = 7;
        ASSERT_EQ(source->CanImport(extension.get(), &answer), S_OK);
        EXPECT_EQ(answer, c.answer ? VARIANT_TRUE : VARIANT_FALSE);
        // With the import bit missing the count must be 0: the False then comes from the record
        // alone.
        ASSERT_EQ(world->asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(world->asked[0].second, 3) << "asked for the record's source";
        }
    }

    // Each capability bit on its own.
    const Late late = LateOver(record);
    // The order is that of the bits: index 0 goes with value 1, index 1 with 2, index 2 with 4 and
    // index 3 with 8. The inner loop reads all four members for each bit, so a member that tested
    // a neighbour's bit as well would fail.
    const char* const members[] = {"AllowsAreaCreation", "AllowsImport", "AllowsUnload", "AllowsExport"};
    for (int bit = 0; bit < 4; ++bit) {
        record.SetCapabilities(static_cast<std::uint16_t>(1 << bit));
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(members[m]);
            EXPECT_EQ(late.get(members[m]).boolVal, m == bit ? VARIANT_TRUE : VARIANT_FALSE) << "bit " << bit;
        }
    }
}

// The override table comes with the first GetProperty, over the document's property sets;
// before it, the masks read 0 and take nothing.
TEST_F(SourceTest, TheOverrideTableComesWithTheFirstGetProperty) {
    const std::int32_t sets[] = {2, 7};
    // The property sets must be in place before the first GetProperty, because the table is made
    // over the sets the document has then.
    doc.GetPropertyMap()->SetSize(2, sets);
    clsDatasource& record = Listed("Roads", 3);
    const Late source = LateOver(record);

    EXPECT_EQ(source.get("OverrideMask", {Variant(std::int32_t{7})}).lVal, 0);
    // For a put with an index the value comes first and the list of indexes after it. The put
    // raises no error, yet its mask is lost, as the 0 read next shows.
    source.put("OverrideMask", Variant(std::int32_t{omColor}), std::vector<Variant>{Variant(std::int32_t{7})});
    EXPECT_EQ(source.get("OverrideMask", {Variant(std::int32_t{7})}).lVal, 0);
    EXPECT_EQ(record.GetPropertyOverrides(), nullptr) << "reading and putting masks make no table";

    // Style 99 is in no property set, so the answer is a null object. The call makes the table all
    // the same, which the assertion on the record then confirms.
    const Variant unknown = source.call("GetProperty", {Variant(std::int32_t{99})});
    EXPECT_EQ(unknown.vt, com::VT_UNKNOWN);
    EXPECT_EQ(unknown.punkVal, nullptr);
    ASSERT_NE(record.GetPropertyOverrides(), nullptr);
    const Variant seven = source.call("GetProperty", {Variant(std::int32_t{7})});
    ASSERT_EQ(seven.vt, com::VT_UNKNOWN);
    const Ptr<IMapProperty> property = Ptr<IMapProperty>::query(seven.punkVal, IID_IMapProperty);
    ASSERT_TRUE(property);
    // Written through the script's interface and read back from the record's table, which would
    // fail if GetProperty handed out a copy.
    ASSERT_EQ(property->put_Color(0x00FF00), S_OK);
    EXPECT_EQ(record.GetPropertyOverrides()->GetProperty(7)->GetColor(), 0x00FF00u) << "the table's own property";

    // Both mask members reach the same mask; an unknown style keeps none.
    source.put("OverrideMask", Variant(std::int32_t{omColor | omVisible}), std::vector<Variant>{Variant(std::int32_t{7})});
    EXPECT_EQ(source.get("SetOverrideMask", {Variant(std::int32_t{7})}).lVal, omColor | omVisible);
    source.put("SetOverrideMask", Variant(std::int32_t{omActive}), std::vector<Variant>{Variant(std::int32_t{2})});
    EXPECT_EQ(source.get("OverrideMask", {Variant(std::int32_t{2})}).lVal, omActive);
    source.put("OverrideMask", Variant(std::int32_t{omColor}), std::vector<Variant>{Variant(std::int32_t{99})});
    EXPECT_EQ(source.get("OverrideMask", {Variant(std::int32_t{99})}).lVal, 0);
    // Style 7 was given omColor | omVisible above, but while the overrides are suspended its mask
    // reads 0.
    record.GetPropertyOverrides()->Suspend(true);
    EXPECT_EQ(source.get("OverrideMask", {Variant(std::int32_t{7})}).lVal, 0) << "overrides off";

    // The flag reads as its byte, 1, early- and late-bound.
    source.put("PropertyOverride", Variant(true));
    EXPECT_TRUE(record.GetPropertyOverride());
    // VARIANT_TRUE is -1, so a comparison with it would fail here; this member has to be compared
    // with 1 or tested for not being zero.
    EXPECT_EQ(source.get("PropertyOverride").boolVal, 1);
    VARIANT_BOOL flag = 0;
    EXPECT_EQ(Over(record)->get_PropertyOverride(&flag), S_OK);
    EXPECT_EQ(flag, 1);
}

TEST_F(SourceTest, NextGroupIDReadsTheCountOfTheGroupIDStream) {
    clsDatasource& record = Listed("Roads", 3);
    const Late source = LateOver(record);
    EXPECT_EQ(source.get("NextGroupID").iVal, 0) << "no stream yet";
    // The length is passed explicitly because the streams may hold zero bytes, at which a plain C
    // string would end. One byte is too short for a count and reads as 0.
    record.SetGroupIDStream(std::string("\x01", 1));
    EXPECT_EQ(source.get("NextGroupID").iVal, 0) << "unreadable";
    // The count is two bytes, the low one first: 05 00 is 5. Read the other way round it would be
    // 1280.
    record.SetGroupIDStream(std::string("\x05\x00", 2));
    EXPECT_EQ(source.get("NextGroupID").iVal, 5);
}

// Sources registered in a registration file, connected and disconnected through the
// document's members.
class ConnectedSourceTest : public ::testing::Test {
protected:
    // doc.ini points to sources.ini as its registry, and the document must know doc.ini before a
    // test connects anything. West has no ID in the file, so tests reach it by name; East has the
    // fixed ID 12, which tests also use as a number.
    void SetUp() override {
        stgtest::SetFileBytes(stgtest::PathIn("sources.ini"),
                              "[West]\nType=3\nConnect=tile.ntf 0 0 10 10\nDBPath=west.mdb\n"
                              "[East]\nType=3\nConnect=tile.ntf 100 0 10 10\nID=12\n");
        stgtest::SetFileBytes(stgtest::PathIn("doc.ini"),
                              symtest::WithSymbolFiles("[Connections]\nRegistry=" + stgtest::PathIn("sources.ini") + "\n"));
        doc.SetIniFileName(stgtest::PathIn("doc.ini").c_str());
        face = Ptr<IMapDocument>::adopt(NewMapDocument(&doc));
        ASSERT_TRUE(face);
        late = Late(Ptr<com::IDispatch>::retain_raw(face.get()));
    }
    // Gives the connected IDs as the document reports them. A collection that can't be read comes
    // back as an empty vector, so a test expecting sources should check the size first.
    std::vector<std::int32_t> Listed() {
        IIntegers* ids = nullptr;
        EXPECT_EQ(face->get_Datasources(&ids), S_OK);
        const Ptr<IIntegers> held = Ptr<IIntegers>::adopt(ids);
        return collectionstest::ValuesOf(ids).value_or(std::vector<std::int32_t>{});
    }

    stgtest::QuietReports quiet;  // outlives the document, whose end reports what is left
    clsCoreDoc doc;
    CurrentScope current{&doc};
    Redraws redraws{doc};
    Ptr<IMapDocument> face;
    // Declared last and so destroyed first: the scripts' reference to the document object is gone
    // before the document is.
    Late late;
};

TEST_F(ConnectedSourceTest, DisconnectFromResolvesTheSourceAndAnUnknownOneChangesNothing) {
    ASSERT_EQ(late.call("ConnectTo", {Text(u"West")}).lVal, DS_OK);
    ASSERT_EQ(late.call("ConnectTo", {Text(u"East")}).lVal, DS_OK);
    // A name without a section in the registry gives a status as the result and raises no error,
    // so Late does not throw.
    EXPECT_EQ(late.call("ConnectTo", {Text(u"Lakes")}).lVal, DS_NO_TYPE) << "the core's status";
    EXPECT_EQ(TextOf(late.call("DBPathForDatasource", {Text(u"west")})), "west.mdb");
    // Only the number of IDs is checked, because the registration file doesn't fix the one West
    // gets. The list is kept to compare with after the failed calls.
    const std::vector<std::int32_t> both = Listed();
    ASSERT_EQ(both.size(), 2u);
    redraws.count = 0;

    // 12.0 has the value of East's ID but is a double, and a double names no source. East must
    // therefore still be connected after this loop.
    for (const Variant& none : {Text(u"Lakes"), Variant(std::int32_t{4}), Variant(12.0)}) {
        SCOPED_TRACE(TextOf(none));
        EXPECT_EQ(late.call("DisconnectFrom", {none}).lVal, UNKNOWN_SOURCE);
    }
    EXPECT_EQ(Listed(), both);
    EXPECT_EQ(redraws.count, 0);

    // One source goes by ID and the other by a name in different case. Each successful
    // disconnection redraws once, which makes the 2 counted below; the repeated one at the end
    // finds nothing and answers as for an unknown source.
    EXPECT_EQ(late.call("DisconnectFrom", {Variant(std::int32_t{12})}).lVal, DS_OK);
    EXPECT_EQ(late.call("IsConnected", {Text(u"East")}).boolVal, VARIANT_FALSE);
    EXPECT_EQ(late.call("DisconnectFrom", {Text(u"WEST")}).lVal, DS_OK);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(redraws.count, 2);
    EXPECT_EQ(late.call("DisconnectFrom", {Text(u"West")}).lVal, UNKNOWN_SOURCE);
}

// A MapDatasource kept past the disconnection of its source answers "Invalid object" and
// touches nothing, and a style property it handed out fails; the connect string it handed out
// went to no report.
TEST_F(ConnectedSourceTest, AMapDatasourceOfADisconnectedSourceIsAnInvalidObject) {
    ASSERT_EQ(late.call("ConnectTo", {Text(u"West")}).lVal, DS_OK);
    const Variant found = late.call("Datasource", {Text(u"West")});
    ASSERT_EQ(found.vt, com::VT_DISPATCH);
    const Late kept(found);
    ASSERT_TRUE(kept);
    EXPECT_EQ(TextOf(kept.get("ConnectString")), "tile.ntf 0 0 10 10");
    // A second reference to the same object, early-bound, so that the HRESULT and the untouched
    // results can be checked directly, which the throwing late calls don't allow.
    const Ptr<IMapDatasource> early = Ptr<IMapDatasource>::query(found.pdispVal, IID_IMapDatasource);
    ASSERT_TRUE(early);
    const std::int32_t sets[] = {2};
    // Set 2 must exist before GetProperty(2) below, or there would be no style to hold on to.
    doc.GetPropertyMap()->SetSize(1, sets);
    IMapProperty* made = nullptr;
    ASSERT_EQ(early->GetProperty(2, &made), S_OK);
    const Ptr<IMapProperty> style = Ptr<IMapProperty>::adopt(made);
    ASSERT_TRUE(style);

    ASSERT_EQ(late.call("DisconnectFrom", {Text(u"West")}).lVal, DS_OK);
    // The disconnection itself redraws, so the counter is cleared after it. What is counted from
    // here on comes from the calls on the dead object.
    redraws.count = 0;
    BSTR name = nullptr;
    EXPECT_EQ(early->get_SourceName(&name), E_INVALID_OBJECT);
    // Read straight after the failing call, since the next one could replace the error text.
    EXPECT_EQ(ErrorText(), "Invalid object");
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(early->put_Visible(VARIANT_FALSE), E_INVALID_OBJECT);
    EXPECT_EQ(early->SetState(VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, tapmembers::Omitted()), E_INVALID_OBJECT);
    EXPECT_EQ(redraws.count, 0) << "nothing redrawn";
    IMapProperty* property = nullptr;
    EXPECT_EQ(early->GetProperty(2, &property), E_INVALID_OBJECT);
    const com::BStr extension(u"ntf");
    VARIANT_BOOL answer = 7;
    EXPECT_EQ(early->CanImport(extension.get(), &answer), E_INVALID_OBJECT);
    // The 7 is still there: the call fails before it writes its result.
    EXPECT_EQ(answer, 7);
    for (const char* member : {"ConnectString", "SourceID", "OverrideMask"}) {
        SCOPED_TRACE(member);
        // Late turns a failing HRESULT into an exception, and failure_of gives the HRESULT back.
        // OverrideMask needs its style index even here, so it gets a call of its own.
        const HRESULT hr = com::failure_of([&] {
            if (std::string(member) == "OverrideMask") kept.get(member, {Variant(std::int32_t{7})});
            else kept.get(member);
        });
        EXPECT_EQ(hr, E_INVALID_OBJECT);
    }
    EXPECT_EQ(com::failure_of([&] { kept.put("Description", Text(u"gone")); }), E_INVALID_OBJECT);
    std::uint32_t colour = 0;
    // The test still holds a reference, so the property object exists, but what it stood for is
    // gone. It must notice that itself, and for reads and writes alike.
    EXPECT_EQ(style->get_Color(&colour), E_INVALID_OBJECT) << "the override table went with the record";
    EXPECT_EQ(style->put_Color(0xFF), E_INVALID_OBJECT);

    // The reports were collected from the connection on. None may contain the start of the connect
    // string, even though a script was given the whole of it.
    for (const std::string& text : quiet.Texts()) EXPECT_EQ(text.find("tile.ntf"), std::string::npos) << text;
}

}  // namespace
}  // namespace oasource_test
