// The settings, statistics and diagnostics members of MapDocument, called late-bound as a
// script calls them: what they store in the document, the application and the engine's
// scale table, and the constants the members kept for old clients answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/tests/document_testing.h"
#include "core/view/COREAPP.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

namespace oadoc_settings_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// These helpers fix the variant's type at the call, so a table row shows whether a member is given
// a long or a double, as the script's own value would be.
Variant Long(std::int32_t value) { return Variant(value); }
Variant Double(double value) { return Variant(value); }
Variant Text(const std::string& text) { return Variant::from_utf8(text); }
// Any answer that is not a string becomes "?", so the string pointer is never read from a variant
// of another type. The mark also differs from the empty text some tests expect, so a wrong type
// cannot pass for an empty answer.
std::string Utf8(const Variant& text) { return text.vt == com::VT_BSTR ? com::bstr_to_utf8(text.bstrVal) : "?"; }

// A document current for the test and a MapDocument over it. The scale table and the module
// registry belong to the process: what a test changes there is put back.
class DocumentSettingsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        face = Ptr<IMapDocument>::adopt(NewMapDocument(m_pDoc));
        ASSERT_TRUE(face);
        // Saves all 256 steps, 0 to 255, through the engine's own getter. The raw integers are
        // kept, negative entries included, which the script's property would turn into fractions.
        for (std::int32_t i = 0; i < 256; ++i) scales.push_back(GetVisScale(i));
        modulesBefore = GetModuleManager()->GetCount();
    }
    void TearDown() override {
        // Written back raw for the same reason: the script's put drops the sign and would change a
        // negative entry on its way in.
        for (std::int32_t i = 0; i < 256; ++i) SetVisScale(i, scales[i]);
        // The registry is emptied only if it was empty at the start; otherwise modules registered
        // by others would be lost with the test's own.
        if (modulesBefore == 0) GetModuleManager()->RemoveAll();
        // The automation object is released before the base fixture takes the document down.
        face = nullptr;
        DocumentTest::TearDown();
    }
    Late Script() const { return Late(face.get()); }
    std::vector<std::int32_t> Table() const {
        std::vector<std::int32_t> table;
        // Reads the engine directly, so a comparison of two snapshots does not depend on the
        // property under test.
        for (std::int32_t i = 0; i < 256; ++i) table.push_back(GetVisScale(i));
        return table;
    }

    Ptr<IMapDocument> face;
    std::vector<std::int32_t> scales;
    std::int32_t modulesBefore = 0;
};

}  // namespace

TEST_F(DocumentSettingsTest, PutsAreClampedEncodedOrMappedAsStored) {
    struct Case {
        const char* what;
        std::function<void(const Late&)> put;
        std::function<Variant(const Late&)> read;
        // One type for every row: whatever a member answers is converted to a double before it is
        // compared.
        double expected;
    };
    const auto get = [](const char* name, std::vector<Variant> index = {}) {
        return [name, index](const Late& s) { return s.get(name, index); };
    };
    const auto scaleAt = [](std::int32_t index, double value) {
        // VisScale is an indexed property: the value and the step number travel separately, as in
        // a script's VisScale(40) = 2500.
        return [index, value](const Late& s) { s.put("VisScale", Double(value), std::vector<Variant>{Long(index)}); };
    };
    const auto filter = [](std::int32_t level) {
        return [level](const Late& s) { s.put("VertexFilterLevel", Long(level)); };
    };
    const auto units = [](std::int32_t code) { return [code](const Late& s) { s.put("ImportUnits", Long(code)); }; };
    // Used by rows that only read, to check the table as it stands before any row has changed it.
    const auto nothing = [](const Late&) {};
    // Rows run in order on one document, and the checks after the loop rely on that: the last
    // filter row leaves level 2 and the last units row leaves millimetres. The rows that look up
    // 1500 also expect the untouched table, where step 1 is 50 and step 30 is 1500. A put of 0.5
    // reads back as 2, not 0.5; a fraction is read only from a negative entry set in the engine,
    // as -4 gives 0.25.
    const Case cases[] = {
        {"filter level 1 kept", filter(1), get("VertexFilterLevel"), 1},
        {"filter level -1 clamped up", filter(-1), get("VertexFilterLevel"), 0},
        {"filter level 5 clamped down", filter(5), get("VertexFilterLevel"), 2},
        {"first step", nothing, get("VisScale", {Long(1)}), 50},
        {"end of the first run", nothing, get("VisScale", {Long(30)}), 1500},
        {"last step", nothing, get("VisScale", {Long(255)}), 7500000},
        {"outside the table", nothing, get("VisScale", {Long(256)}), 0},
        {"negative index", nothing, get("VisScale", {Long(-1)}), 0},
        {"step of a scale", nothing, get("VisScaleIndex", {Double(1500)}), 30},
        {"step of its reciprocal", nothing, get("VisScaleIndex", {Double(1.0 / 1500)}), 30},
        {"step of no scale", nothing, get("VisScaleIndex", {Double(0)}), 0},
        {"sign dropped", scaleAt(40, -2500), get("VisScale", {Long(40)}), 2500},
        {"below 1 stored as its reciprocal", scaleAt(41, 0.5), get("VisScale", {Long(41)}), 2},
        {"rounded half away", scaleAt(42, 2500.5), get("VisScale", {Long(42)}), 2501},
        {"zero", scaleAt(43, 0), get("VisScale", {Long(43)}), 0},
        {"a negative entry reads as -1 over it", [](const Late&) { SetVisScale(44, -4); }, get("VisScale", {Long(44)}),
         0.25},
        {"feet", units(2), get("ImportUnits"), 2},
        {"microns", units(5), get("ImportUnits"), 5},
        {"an unknown code sets metres", units(9), get("ImportUnits"), 1},
        {"a negative code sets metres", units(-1), get("ImportUnits"), 1},
        {"millimetres", units(0), get("ImportUnits"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.put(Script());
        Variant value = c.read(Script());
        // Converts in place, so members answering a long and members answering a double share the
        // one comparison below.
        ASSERT_EQ(value.change_type(com::VT_R8), S_OK);
        EXPECT_EQ(value.dblVal, c.expected);
    }
    EXPECT_EQ(m_pDoc->GetVertexFilterLevel(), 2);
    EXPECT_EQ(m_pDoc->GetImportUnits(), 1000.0) << "millimetres, the last row";
    EXPECT_EQ(GetVisScale(40), 2500) << "the engine's one table";

    // A factor without a code reads as metres.
    m_pDoc->SetImportUnits(0.5);
    EXPECT_EQ(Script().get("ImportUnits").lVal, 1);
    Script().put("ImportUnits", Long(9));
    EXPECT_EQ(m_pDoc->GetImportUnits(), 1000000.0);

    // Puts outside the table change nothing at all.
    const std::vector<std::int32_t> before = Table();
    for (std::int32_t index : {300, 256, -1})
        Script().put("VisScale", Double(1234), std::vector<Variant>{Long(index)});
    EXPECT_EQ(Table(), before);
}

TEST_F(DocumentSettingsTest, ImportUnitsAreTheCurrentDocumentsEvenThroughAnother) {
    // A second document that is never made current. Its own import units should stay at 1.0
    // whatever is put through its automation object.
    clsCoreDoc other;
    const auto otherFace = Ptr<IMapDocument>::adopt(NewMapDocument(&other));
    ASSERT_TRUE(otherFace);
    Late(otherFace.get()).put("ImportUnits", Long(3));
    EXPECT_EQ(m_pDoc->GetImportUnits(), 25400.0) << "the current document took it";
    EXPECT_EQ(other.GetImportUnits(), 1.0);
    // The read goes to the current document as well, so the code comes back as 3 although this
    // document's own units never changed.
    EXPECT_EQ(Late(otherFace.get()).get("ImportUnits").lVal, 3);
}

TEST_F(DocumentSettingsTest, ImportOffsetReadsBackInInterfaceUnitsWhateverTheFactor) {
    const double kept = GetUnitFactor();
    // The second factor shows that the conversion uses the factor in force and not a fixed number:
    // at 1e6, an offset of 12.5 is held as 12,500,000.
    for (const double factor : {kept, 1e6}) {
        SCOPED_TRACE(factor);
        SetUnitFactor(factor);
        Script().call("SetImportOffset", {Double(12.5), Double(-3)});
        EXPECT_EQ(m_pDoc->GetImportOffset().x, 12.5 * factor) << "held in core units, as the importer adds it";
        EXPECT_EQ(m_pDoc->GetImportOffset().y, -3 * factor);
        const Variant point = Script().call("GetImportOffset");
        ASSERT_EQ(point.vt, com::VT_UNKNOWN);
        // The answer comes back as a plain IUnknown, so the dispatch interface has to be asked for
        // before the point's members can be called by name.
        const auto dispatch = Ptr<IDispatch>::query(point.punkVal, com::IID_IDispatch);
        ASSERT_TRUE(dispatch);
        EXPECT_EQ(Late(dispatch.get()).get("X").dblVal, 12.5);
        EXPECT_EQ(Late(dispatch.get()).get("Y").dblVal, -3.0);

        // Each read is a new point: changing one leaves the stored offset alone.
        Late(dispatch.get()).put("X", Double(99));
        const Variant again = Script().call("GetImportOffset");
        EXPECT_EQ(Late(Ptr<IDispatch>::query(again.punkVal, com::IID_IDispatch)).get("X").dblVal, 12.5);
    }
    SetUnitFactor(kept);
}

TEST_F(DocumentSettingsTest, StatusWordsAndStubsAnswerWhatTheyKeep) {
    m_pDoc->SetErrorStatus(stsMergeBadLayer);
    EXPECT_EQ(Script().get("ErrorStatus").lVal, stsMergeBadLayer);
    // The two numbers are read back through separate members: the first as the merge style, the
    // second as the convert style.
    Script().call("SetMergeParams", {Long(2), Long(-7)});
    EXPECT_EQ(Script().call("GetMergeStyle").lVal, 2);
    EXPECT_EQ(Script().call("GetConvertStyle").lVal, -7) << "stored unchecked";
    EXPECT_EQ(Utf8(Script().get("Version")), m_pDoc->GetVersion());

    struct Stub {
        const char* member;
        std::vector<Variant> args;
        std::int32_t answer;
    };
    // The answers are constants and do not depend on the argument: drive 0 and drive 25 report the
    // same free space.
    const Stub stubs[] = {
        {"FreeDiskSpace", {Long(0)}, 1048576}, {"FreeDiskSpace", {Long(25)}, 1048576},
        {"UsedDiskSpace", {Long(3)}, 0},       {"GetSysStats", {Long(1)}, -1},
    };
    for (const Stub& s : stubs) EXPECT_EQ(Script().call(s.member, s.args).lVal, s.answer) << s.member;
    EXPECT_EQ(com::failure_of([&] { Script().call("GetSKBHandle"); }), E_NOTIMPL);
    // Only reading this property is refused; putting it works and switches the application's log.
    EXPECT_EQ(com::failure_of([&] { Script().get("Logging"); }), E_NOTIMPL);
    // The last two members do nothing that is checked here, but an old script that calls them must
    // not get an error.
    EXPECT_EQ(com::failure_of([&] { Script().call("ResetDisk"); }), S_OK);
    EXPECT_EQ(com::failure_of([&] { Script().call("Busy", {Variant(true)}); }), S_OK);
}

TEST_F(DocumentSettingsTest, DebugSwitchPassesOnlyItsOwnCommandsToTheCore) {
    struct Case {
        std::int32_t command, argument, answer;
    };
    // The switch belongs to the process and may be on already, so the expected answers are worked
    // out from its present state.
    const bool outlines = GetQuadrantOutlineDebug();
    // Answer 3 is what commands outside the table's range get, such as 0, 11, -1 and 1000.
    // Commands 2 and 10 give it too, and so does command 1 when its argument is 7 and not 0. The
    // last two rows have to stay a pair: starting from off they answer 1 and then 0, which leaves
    // the switch as it was found.
    const Case cases[] = {
        {1, 0, 2},  {1, 7, 3},  {5, 0, 0},  {2, 0, 3},   {10, 0, 3},
        {0, 0, 3},  {11, 0, 3}, {-1, 0, 3}, {1000, 0, 3},
        {3, 0, outlines ? 0 : 1},  // toggled: the new state
        {3, 0, outlines ? 1 : 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Script().call("OrbelDebug", {Long(c.command), Long(c.argument)}).lVal, c.answer) << c.command;
    // Confirms that the two toggles cancelled out and that no other command in the table touched
    // the switch.
    EXPECT_EQ(GetQuadrantOutlineDebug(), outlines);
}

TEST_F(DocumentSettingsTest, LoggingPutSwitchesTheApplicationsChangeLog) {
    // The log state is kept by the application, not by the document, so the test ends with it
    // switched off.
    clsCoreApp* app = GetCoreApp();
    Script().put("Logging", Variant(true));
    EXPECT_EQ(app->GetLogState(), 1);
    Script().put("Logging", Variant(false));
    EXPECT_EQ(app->GetLogState(), 0);
    // Early-bound callers may pass any non-zero word for true, not only VARIANT_TRUE.
    ASSERT_EQ(face->put_Logging(1), S_OK);
    // The word 1 is not VARIANT_TRUE, which is -1, yet the stored state is the same 1 that a
    // script's True gives.
    EXPECT_EQ(app->GetLogState(), 1);
    ASSERT_EQ(face->put_Logging(0), S_OK);
    EXPECT_EQ(app->GetLogState(), 0);
}

TEST_F(DocumentSettingsTest, ModulesAreNamedByCategoryAndListedWithSemicolons) {
    // The lists below are compared in full, so one module left by something else in the process
    // would spoil them.
    ASSERT_EQ(modulesBefore, 0) << "the registry is the test's own";
    EXPECT_EQ(Utf8(Script().get("LoadedModules")), "");
    // With nothing registered, a name asked for by index is empty text and not an error, the same
    // answer as for an index past the end.
    EXPECT_EQ(Utf8(Script().get("ModuleName", {Text("Import"), Long(0)})), "");

    clsModuleManager& registry = *GetModuleManager();
    // Added out of order on purpose: DXFIN with sequence 2 comes before NTFIN with sequence 1, and
    // the latter's category is spelt in lower case. Both must end up in one category, sorted by
    // sequence and not by time of adding.
    registry.AddModule("Import", 2, "DXFIN", 0, "Dxf.In", GUID{});
    registry.AddModule("Export", 1, "DXFOUT", 0, "Dxf.Out", GUID{});
    registry.AddModule("import", 1, "NTFIN", 0, "Ntf.In", GUID{});
    struct Case {
        const char* category;
        std::int32_t index;
        const char* name;
    };
    const Case cases[] = {
        {"Import", 0, "NTFIN"},  // by sequence within the category
        {"IMPORT", 1, "DXFIN"},  // case ignored
        {"Import", 2, ""},       // past the last
        {"Import", -1, ""},
        {"Export", 0, "DXFOUT"},
        {"Image", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(Script().get("ModuleName", {Text(c.category), Long(c.index)})), c.name)
            << c.category << " " << c.index;
    // Every name is followed by a semicolon, the last one too, so a client that splits the text
    // gets an empty piece at the end.
    EXPECT_EQ(Utf8(Script().get("LoadedModules")), "DXFOUT;NTFIN;DXFIN;");
}

TEST_F(DocumentSettingsTest, SettingsFileNamedByScriptIsRead) {
    const std::string file = (platform::testing::testHome() / "settings_by_script.ini").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file is complete before the script names it.
    std::ofstream(file, std::ios::binary) << symtest::WithSymbolFiles("[General]\nFixMultiQuadrantReferences=1\n");
    // The setting has to be off beforehand; otherwise finding it on at the end would not show that
    // the file was read.
    ASSERT_FALSE(m_pDoc->GetFixMultiQuadrantReferences());
    Script().call("SetIniFileName", {Text(file)});
    EXPECT_EQ(m_pDoc->GetIniFileName(), file);
    EXPECT_TRUE(m_pDoc->GetFixMultiQuadrantReferences());
}

TEST_F(DocumentSettingsTest, EveryMemberOfADeletedDocumentIsAnInvalidObject) {
    // Runs at once and returns an automation object whose document is already deleted. The object
    // is made first and survives the document, as one kept in a script's variable would.
    const auto orphan = [] {
        auto* doc = new clsCoreDoc;
        auto f = Ptr<IMapDocument>::adopt(NewMapDocument(doc));
        delete doc;
        return f;
    }();
    const Late script(orphan.get());
    // One call of each kind: a method, an indexed put, a property read and a method that answers
    // an object. The free disk space is a constant that needs no document, yet the call must still
    // be refused.
    const std::function<void()> calls[] = {
        [&] { script.call("FreeDiskSpace", {Long(0)}); },
        [&] { script.put("VisScale", Double(5), std::vector<Variant>{Long(40)}); },
        [&] { script.get("LoadedModules"); },
        [&] { script.call("GetImportOffset"); },
    };
    for (const auto& call : calls) EXPECT_EQ(com::failure_of(call), E_INVALID_OBJECT);
    // The put must be refused before it writes. The scale table is shared by the process and would
    // take the value even with the document gone.
    EXPECT_EQ(GetVisScale(40), scales[40]);
}

namespace {

// A MapDocument over the storage fixture's document, created by script and given the
// fixture's features in two areas.
Ptr<IMapDocument> CreatedWithContent(doctest_fixture::TestDocument& d) {
    // The document is created by the script's call before the features are added, since they
    // belong in the document at that path. The caller keeps the fixture alive for as long as it
    // uses the returned object.
    auto face = Ptr<IMapDocument>::adopt(NewMapDocument(&d.doc()));
    Late(face.get()).call("CreateDocument", {Text(doctest_fixture::DocumentPath())});
    doctest_fixture::AddContent(d);
    return face;
}

}  // namespace

TEST(DocumentQuadrants, CountsComeFromTheNativeTreeAndZeroWithoutOne) {
    using namespace doctest_fixture;
    stgtest::QuietReports quiet;
    ResetHome();
    {
        // The inner block ends this document's life before the second half of the test, which
        // needs a process without a native tree.
        TestDocument d;
        const auto face = CreatedWithContent(d);
        const Late script(face.get());
        clsQuadtree* tree = d.world().Native().GetQuadtree();
        ASSERT_NE(tree, nullptr);
        // Makes sure that the tree compared below is the first one of the process, so the figures
        // do not come from another document's tree.
        ASSERT_EQ(clsNativeDataset::GetFirstQuadtree(), tree);
        const std::int32_t quadrants = script.call("GetNumQuadrants").lVal;
        // Without this check the comparison on the next line could pass as 0 against 0.
        EXPECT_GT(quadrants, 0);
        EXPECT_EQ(quadrants, tree->GetNumQuadrants());
        const std::int32_t pagedIn = script.get("NumPagedInQuadrants").lVal;
        EXPECT_GE(pagedIn, tree->GetPagedInCount()) << "every paged tree of the process counts";
        // The paged-in count is held between two bounds, not to one value: at least this tree's
        // own count and at most the total the engine keeps for all trees.
        EXPECT_LE(pagedIn, clsQuadtree::GetPagedInQuadrantCount());
    }
    // A plain document, never created on disk, has no quadrants to count. The member answers 0 for
    // it and does not fail.
    clsCoreDoc doc;
    const auto face = Ptr<IMapDocument>::adopt(NewMapDocument(&doc));
    EXPECT_EQ(Late(face.get()).call("GetNumQuadrants").lVal, 0) << "no native tree left";
}

TEST(DocumentFeatureIds, DumpOfMinusOneIsTheWholeDocument) {
    using namespace doctest_fixture;
    stgtest::QuietReports quiet;
    ResetHome();
    TestDocument d;
    const auto face = CreatedWithContent(d);
    const Late script(face.get());
    // Reads in binary mode, so the bytes compared are those written, with no line-end conversion.
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string byScript = Home("script.fid"), byCore = Home("core.fid");
    struct Case {
        std::int32_t asked, meant;
    };
    // Only -1 is translated, to the engine's own value for no particular area. That value passes
    // through unchanged, and so does a real area number.
    const Case cases[] = {{-1, mapUnassignedLong}, {mapUnassignedLong, mapUnassignedLong}, {SECOND_AREA, SECOND_AREA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        script.call("DumpIDs", {Long(c.asked), Text(byScript)});
        // The core writes its dump with the meaning the script's argument should have had, from
        // the same document, so equal bytes show the same choice of features in the same order.
        d.doc().DumpIDs(c.meant, byCore.c_str());
        EXPECT_EQ(bytes(byScript), bytes(byCore));
        EXPECT_GT(bytes(byScript).size(), 8u) << "some feature written, not the empty file of no area";
    }
}

}  // namespace oadoc_settings_test
