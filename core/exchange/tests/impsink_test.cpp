/*
 * Runs imports through clsImportSink with filters from a separately loaded test module, and checks
 * what ends up in the sink, the area and the document. A test registers filter classes, names a
 * file and calls RunImport; the sink then drives the filters, which call back through
 * IMapImportSink. The module's log carries switches to the filters and brings records back. In the
 * later tests it also carries a script, so that the test body itself plays the filter. Modules and
 * log outlive a single test, so the fixture resets both.
 */
#include "core/exchange/IMPSINK.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/export_testing.h"
#include "core/exchange/tests/helmert_test_module.h"
#include "core/exchange/tests/imptest_module.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/INFOBLK.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/loader.h"
#include "platform/registry/registry.h"
#include "platform/sys/library.h"
#include "platform/ui/prompter.h"

using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

// Takes every report box, keeping its first line.
class Reports {
public:
    // The prompter takes ownership of the recorder, so a plain pointer is kept first for reading
    // the texts. The previous prompter is held here and put back by the destructor, so nested
    // Reports must end in reverse order.
    Reports() {
        auto recorder = std::make_unique<Recorder>();
        m_pRecorder = recorder.get();
        m_pPrevious = platform::ui::installPrompter(std::move(recorder));
    }
    ~Reports() { platform::ui::installPrompter(std::move(m_pPrevious)); }
    const std::vector<std::string>& Texts() const { return m_pRecorder->texts; }

private:
    struct Recorder : platform::ui::Prompter {
        int messageBox(const platform::ui::MessageBoxRequest& r) override {
            // Text without a line break is kept whole, since find then gives npos. Answering IDOK
            // lets the code that raised the box carry on without a user.
            texts.push_back(r.text.substr(0, r.text.find('\n')));
            return platform::ui::IDOK;
        }
        void beep() override {}
        std::vector<std::string> texts;
    };
    Recorder* m_pRecorder;
    std::unique_ptr<platform::ui::Prompter> m_pPrevious;
};

// Returns the log inside the loaded module, not a copy, so assigning to the result resets what the
// filters see. The check is an EXPECT because an ASSERT can only be used in a function that
// returns void.
imptest::Log& ModuleLog() {
    platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(IMPTEST_MODULE);
    EXPECT_NE(module, nullptr);
    return *module->function<imptest::LogFunction>("imptest_log")();
}

// A module record of category Import named `name`, served by the test class, with the file
// formats given (none: no registry entry at all).
void RegisterFilter(const std::string& name, int classIndex, const char* formats, std::int32_t sequence) {
    // The class ID leads to the module's file through InprocServer32, and the file formats sit
    // under the module's name given twice, once as module and once as class. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    const std::string clsid = imptest::ClassID(classIndex).to_string();
    auto server = Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->setString("", IMPTEST_MODULE));
    if (formats) {
        auto key = Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\" + name + "\\" + name + "\\FileFormats");
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->setString("", formats));
    }
    GetModuleManager()->AddModule("Import", sequence, name, 0, name, imptest::ClassID(classIndex));
}

// Indices for imptest::ClassID. The filters log the same numbers in imports, so a test can compare
// the order in which they were tried with these names.
constexpr int LINES = 0, FAIL = 1, DENY = 2, KINDS = 3, STRAY = 4, TRANSFER = 6, SCRIPT = 7;

// The same arrangement as ModuleLog, for the transform's module: a reference to the live record,
// to be reset only while no transform exists.
helmerttest::Log& TransformLog() {
    platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(HELMERTTEST_MODULE);
    EXPECT_NE(module, nullptr);
    return *module->function<helmerttest::LogFunction>("helmerttest_log")();
}

// The test transform under its program name, in this test's store.
void RegisterTransform() {
    // Two steps lead from the option to the code: the program name gives the class ID, and the
    // class ID gives the module's file. Both keys are needed, because the option holds only the
    // program name.
    const std::string clsid = helmerttest::kClassID.to_string();
    auto server = Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->setString("", HELMERTTEST_MODULE));
    auto progid = Key::create(HKEY_CLASSES_ROOT, std::string(helmerttest::kProgID) + "\\CLSID");
    ASSERT_TRUE(progid);
    ASSERT_TRUE(progid->setString("", clsid));
}

// Lists the objects without taking references, so tests can still read a count of 1 afterwards.
// The pointers are good only as long as the list's owner keeps the objects.
std::vector<clsDrawnObject*> Objects(clsList* list) {
    std::vector<clsDrawnObject*> out;
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        clsDrawnObject* object = nullptr;
        list->GetAt(i, &object);
        out.push_back(object);
    }
    return out;
}

struct Announced {
    int features = 0;
    std::vector<std::string> rows;
};
// The context is the Announced that was given to AddHandler. A row is kept as table, text and ID
// joined by bars, so one string comparison covers the whole notice. Other codes are ignored.
void Listen(std::int32_t code, void* parameter, void*, void* context, bool*) {
    auto* heard = static_cast<Announced*>(context);
    if (code == IMPORT_NOTIFY_NEW_FEATURE) ++heard->features;
    if (code == IMPORT_NOTIFY_ATTRIBUTES) {
        auto* block = static_cast<clsAttributeBlock*>(parameter);
        heard->rows.push_back(std::string(block->table) + "|" + block->text + "|" + std::to_string(block->id));
    }
}

// The module manager is shared by all tests, so modules are removed both before and after each
// one. The log is reset before only, which leaves it readable until the test ends.
class ImportSink : public testing::Test {
protected:
    void SetUp() override {
        GetModuleManager()->RemoveAll();
        ModuleLog() = imptest::Log{};
    }
    void TearDown() override { GetModuleManager()->RemoveAll(); }
};

}  // namespace

TEST_F(ImportSink, FiltersForTheExtensionGoFirstAndFailuresPassToTheNext) {
    struct Filter {
        int classIndex;
        const char* formats;
    };
    struct Case {
        const char* file;
        std::vector<Filter> filters;  // sequence 1, 2, ...
        std::vector<int> tried;
        std::int32_t result;
        std::size_t objects;
    };
    // In the first case the file matches "*.*" and "*.DXF" but not "*.shp", so FAIL is tried, then
    // KINDS. KINDS succeeds with 7 objects, and LINES, although first in the list, is not reached.
    // In the refusal case LINES would have succeeded, yet IMPORT_ACCESS_DENIED ends the walk
    // before its turn.
    const Case cases[] = {
        // The extension's and the "*.*" module in list order, ahead of an earlier other one.
        {"x.dxf", {{LINES, "SHP|*.shp"}, {FAIL, "All|*.*"}, {KINDS, "DXF|*.DXF"}}, {FAIL, KINDS}, 0, 7},
        {"x.dxf", {{FAIL, "DXF|*.dxf"}, {LINES, "*.*"}}, {FAIL, LINES}, 0, 2},
        // A module that matches nothing is still tried, last.
        {"x.dxf", {{LINES, "SHP|*.shp"}, {FAIL, "DXF|*.dxf"}}, {FAIL, LINES}, 0, 2},
        // A refusal for good stops the walk.
        {"x.DXF", {{LINES, "SHP|*.shp"}, {FAIL, "*.*"}, {DENY, "DXF|*.dxf"}}, {FAIL, DENY}, IMPORT_ACCESS_DENIED, 0},
        {"x.dxf", {{FAIL, "DXF|*.dxf"}}, {FAIL}, -1, 0},
        {"x.dxf", {}, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.filters.size() << " " << c.result);
        GetModuleManager()->RemoveAll();
        imptest::Log& log = ModuleLog();
        log = imptest::Log{};
        // The names hold the case and filter index, such as CASE0_2. RemoveAll clears the manager,
        // not the registry keys written here, so a reused name could leave one case reading
        // another's formats. Sequences start at 1 and follow the order in the table.
        for (std::size_t i = 0; i < c.filters.size(); ++i)
            RegisterFilter("CASE" + std::to_string(&c - cases) + "_" + std::to_string(i), c.filters[i].classIndex,
                           c.filters[i].formats, static_cast<std::int32_t>(i + 1));
        clsArea area("area", 0x10002, false);
        clsImportSink sink;
        sink.SetFileName(c.file);
        EXPECT_EQ(sink.RunImport(&area, nullptr, nullptr), c.result);
        // The order of attempts is compared as well as the result, since a wrong order could still
        // end in the right number of objects.
        EXPECT_EQ(log.imports, c.tried);
        // What a failing filter added is gone; the succeeding one's objects stay.
        EXPECT_EQ(static_cast<std::size_t>(sink.GetCreatedObjects()->GetCount()), c.objects);
    }
}

// The area's next ID is set to 100. The first object comes without an ID and takes it, while the
// second brings 42 and keeps it. A quiet filter still gets its objects added, only without the
// notices.
TEST_F(ImportSink, AddedFeaturesTakeTheAreaAndAnIDAndAreAnnounced) {
    RegisterFilter("LINES", LINES, "DXF|*.dxf", 1);
    struct Case {
        bool quiet;
        int notices;
    };
    for (const Case c : {Case{false, 2}, Case{true, 0}}) {
        ModuleLog().quiet = c.quiet;
        clsArea area("area", 0x10002, false);
        area.SetNextFeatureID(100);
        clsImportSink sink;
        Announced heard;
        sink.AddHandler(&heard, &Listen);
        sink.SetFileName("/data/x.dxf");
        ASSERT_EQ(sink.RunImport(&area, nullptr, nullptr), 0);
        // heard is declared after the sink and so is destroyed first. Removing the handler keeps
        // the sink from holding a pointer to it beyond that.
        sink.RemoveHandler(&heard);
        EXPECT_EQ(ModuleLog().areaID, 0x10002);
        EXPECT_EQ(heard.features, c.notices) << c.quiet;
        const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
        ASSERT_EQ(objects.size(), 2u);
        EXPECT_EQ(objects[0]->GetID(), 100);  // had none
        EXPECT_EQ(objects[1]->GetID(), 42);
        for (clsDrawnObject* object : objects) {
            EXPECT_EQ(object->GetAreaID(), 0x10002);
            EXPECT_EQ(object->GetRefCount(), 1);  // the sink's reference
        }
        EXPECT_EQ(sink.GetLastObject(), objects[1]);
        sink.ReleaseCreatedObjects();
        EXPECT_EQ(objects[0]->GetRefCount(), 0);
    }
}

// The filter's answer to TRANSLATE decides who moves the points. If it refuses, the sink adds the
// offset, so (0, 0) becomes (10000, 20000). If it accepts, the sink must leave the points alone,
// or they would be moved twice; the test filter accepts without moving, so (0, 0) stays.
TEST_F(ImportSink, TranslateIsAppliedBySinkOnlyWhenTheFilterRefusesIt) {
    RegisterFilter("LINES", LINES, "DXF|*.dxf", 1);
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        imptest::Log& log = ModuleLog();
        log = imptest::Log{};
        log.acceptTranslate = accept;
        // Built anew for each pass, because the import takes HELMERTPARAMETERS out of the caller's
        // array.
        clsNamedValueArray options;
        clsNamedValue units("UNITS", CV_DOUBLE);
        units.Value.Double = 1000.0;
        options.SetValue(units);
        clsNamedValue translate("TRANSLATE", CV_POINT);
        translate.Value.Point = clsDPoint(10000.0, 20000.0);
        options.SetValue(translate);
        // This test does not register the class named here, so no transform takes part, yet the
        // filter is still given the option along with the others.
        options.SetValue(clsNamedVariant("HELMERTPARAMETERS", MakeTextVariant("Helmert.Transform,1,2,3,4")));

        clsArea area("area", 0x10002, false);
        clsImportSink sink;
        sink.SetFileName("x.dxf");
        ASSERT_EQ(sink.RunImport(&area, &options, nullptr), 0);
        EXPECT_EQ(log.options, (std::vector<std::string>{"UNITS", "TRANSLATE", "HELMERTPARAMETERS"}));
        const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
        ASSERT_EQ(objects.size(), 2u);
        clsDPoint first;
        objects[0]->GetPoint(0, &first);
        EXPECT_EQ(first.x, accept ? 0.0 : 10000.0);
        EXPECT_EQ(first.y, accept ? 0.0 : 20000.0);
        // The transform's parameters are for one import only.
        EXPECT_EQ(options.GetCount(), 2);
        EXPECT_EQ(options.Find("HELMERTPARAMETERS", CV_ANY)->GetType(), CV_NONE);
    }
}

// One filter makes symbols, arcs, texts and a polyline, which are checked by class in the order
// added. IDs 11 and 13 come from the filter, and the sheet name and characteristic size show that
// its area details reached the area.
TEST_F(ImportSink, FiltersMakeEveryKindWithAndWithoutARecordAndSetTheAreaDetails) {
    RegisterFilter("KINDS", KINDS, "*.*", 1);
    clsArea area("area", 0x10002, false);
    clsImportSink sink;
    sink.SetFileName("x.any");
    ASSERT_EQ(sink.RunImport(&area, nullptr, nullptr), 0);
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    std::vector<std::int32_t> classes;
    for (clsDrawnObject* object : objects) classes.push_back(object->GetClassID());
    EXPECT_EQ(classes, (std::vector<std::int32_t>{CLASSID_SYMBOL, CLASSID_CIRCULAR_ARC, CLASSID_TEXT, CLASSID_POLYLINE,
                                                  CLASSID_SYMBOL, CLASSID_CIRCULAR_ARC, CLASSID_TEXT}));
    ASSERT_EQ(objects.size(), 7u);
    EXPECT_EQ(objects[0]->GetID(), 11);
    EXPECT_EQ(objects[2]->GetID(), 13);
    EXPECT_EQ(area.GetSheetName(), "SHEET 7");
    EXPECT_EQ(area.GetCharacteristicSize(), 9);
}

TEST_F(ImportSink, AnObjectIsAddedOnceAndWhatAFilterNeverAddedGoesWithTheAttempt) {
    RegisterFilter("STRAY", STRAY, "*.*", 1);
    clsArea area("area", 0x10002, false);
    clsImportSink sink;
    sink.SetFileName("x.any");
    ASSERT_EQ(sink.RunImport(&area, nullptr, nullptr), 0);
    // A symbol over no shape explodes into nothing; the second add of the same polyline is
    // refused.
    EXPECT_EQ(ModuleLog().addResults, (std::vector<HRESULT>{S_OK, S_OK, E_FAIL}));
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetClassID(), CLASSID_POLYLINE);
    // The refused second add must not leave a reference behind, or this would be 2.
    EXPECT_EQ(objects[0]->GetRefCount(), 1);  // the sink's one reference
    // The polyline and the symbol never added are gone already (the leak check sees them).
}

// Here the filter fills its objects by calling their own interfaces, and logs each call with its
// answer. The test compares that whole list, then checks that the values arrived in the objects
// themselves.
TEST_F(ImportSink, AModuleFillsObjectsThroughTheirTransferFaces) {
    RegisterFilter("TRANSFER", TRANSFER, "*.*", 1);
    auto* gate = new clsVectorShape("Gate");
    gate->CoreAddRef();  // held past the sink's objects, which hold it too
    // Declared before the sink, so it is destroyed after it. The sink's symbol lets go of the
    // shape first, and the last reference goes here.
    const std::unique_ptr<clsShape, void (*)(clsShape*)> held(gate, &clsShape::ReleaseAndDestroy);
    ModuleLog().transferShape = static_cast<IMapTransferShape*>(gate);
    clsArea area("area", 0x10002, false);
    clsImportSink sink;
    sink.SetFileName("x.any");
    ASSERT_EQ(sink.RunImport(&area, nullptr, nullptr), 0);
    using Calls = std::vector<std::pair<std::string, HRESULT>>;
    // The empty polyline takes the points once; the other kinds' stubs are not implemented;
    // the symbol takes its place, scale, angle and shape.
    Calls calls{{"polyline CreateObject", S_OK}, {"polyline AppendPoints", S_OK},
               {"polyline AppendPoints again", E_NOTIMPL}, {"polyline Reserved1", E_NOTIMPL},
               {"polyline Reserved2", E_NOTIMPL}, {"polyline Reserved4", E_NOTIMPL},
               {"polyline Reserved5", E_NOTIMPL}, {"polyline Reserved6", E_NOTIMPL},
               {"polyline AddObject", S_OK}, {"text CreateObject", S_OK}};
    // The remaining methods are listed by number to match the names the module logs: eight on the
    // text and six on the arc, each answering E_NOTIMPL. The add that follows still succeeds.
    for (int i = 1; i <= 8; ++i) calls.emplace_back("text Reserved" + std::to_string(i), E_NOTIMPL);
    calls.emplace_back("text AddObject", S_OK);
    calls.emplace_back("arc CreateObject", S_OK);
    for (int i = 1; i <= 6; ++i) calls.emplace_back("arc Reserved" + std::to_string(i), E_NOTIMPL);
    calls.emplace_back("arc AddObject", S_OK);
    for (const char* call : {"symbol CreateObject", "symbol MoveTo", "symbol SetScale", "symbol SetAngle",
                             "symbol SetShape", "symbol GetPosition", "symbol GetScale", "symbol GetAngle",
                             "symbol AddObject"})
        calls.emplace_back(call, S_OK);
    EXPECT_EQ(ModuleLog().transferCalls, calls);
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[1]->GetClassID(), CLASSID_TEXT);
    EXPECT_EQ(objects[2]->GetClassID(), CLASSID_CIRCULAR_ARC);
    // Core units and binary angles pass as they are, read back and held.
    ASSERT_EQ(objects[3]->GetClassID(), CLASSID_SYMBOL);
    const auto* symbol = static_cast<const clsSymbol*>(objects[3]);
    const imptest::Log& log = ModuleLog();
    // Each value is checked twice: as the filter read it back through the interface, and below as
    // the symbol holds it. A conversion on the way in, undone on the way out, would pass the first
    // check and fail the second.
    EXPECT_EQ(log.readPosition, log.transferPosition);
    EXPECT_EQ(log.readScale, log.transferScale);
    EXPECT_EQ(log.readAngle, log.transferAngle);
    EXPECT_EQ(symbol->GetScaleX(), log.transferScale);
    EXPECT_EQ(symbol->GetScaleY(), log.transferScale);
    EXPECT_EQ(symbol->GetAngle(), log.transferAngle);
    EXPECT_EQ(symbol->GetHeldShape(), gate);
    EXPECT_EQ(objects[0]->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(objects[0]->GetAreaID(), 0x10002);
    const auto& want = ModuleLog().transferPoints;
    // The counts must agree before the loop uses i as an index into want.
    ASSERT_EQ(objects[0]->GetCount(), static_cast<std::int32_t>(want.size()));
    for (std::int32_t i = 0; i < objects[0]->GetCount(); ++i) {
        clsDPoint point;
        objects[0]->GetPoint(i, &point);
        EXPECT_EQ(point.x, want[static_cast<std::size_t>(i)].first) << i;
        EXPECT_EQ(point.y, want[static_cast<std::size_t>(i)].second) << i;
    }
}

// Three states of the registry: WITH has the value, WITHOUT has no key at all, and BARE has the
// key without the value. The last two both give empty text, but only the missing key is reported.
TEST_F(ImportSink, TheRegistryValueOfAModuleClass) {
    RegisterFilter("WITH", LINES, "DXF|*.dxf", 1);
    RegisterFilter("WITHOUT", LINES, nullptr, 2);
    Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\BARE\\BARE");
    GetModuleManager()->AddModule("Import", 3, "BARE", 0, "BARE", imptest::ClassID(LINES));
    // BARE is asked before WITHOUT, so the list can be seen empty first. The one report then
    // surely comes from the module without a key.
    Reports reports;
    EXPECT_EQ(GetModuleManager()->GetModule(0)->GetRegistryValue("FileFormats"), "DXF|*.dxf");
    EXPECT_EQ(GetModuleManager()->GetModule(2)->GetRegistryValue("FileFormats"), "");
    EXPECT_TRUE(reports.Texts().empty());
    EXPECT_EQ(GetModuleManager()->GetModule(1)->GetRegistryValue("FileFormats"), "");
    EXPECT_EQ(reports.Texts(),
              (std::vector<std::string>{"Module WITHOUT has no registry entry under SOFTWARE\\Orbel\\Modules\\WITHOUT\\WITHOUT"}));
}

TEST_F(ImportSink, QueryPassesRowsWithTheAreaIDFilledIn) {
    clsArea area("area", 0x10002, false);
    // Made with new because the test follows its count to the end. It starts with one reference,
    // QueryInterface adds another, and the last Release answers 0.
    auto* sink = new clsImportSink;
    sink->SetFileName("C:\\maps\\sheet.one.dxf");
    // The directory goes and so does the last extension only: "sheet.one.dxf" gives "sheet.one".
    EXPECT_EQ(sink->GetFileTitle(), "sheet.one");
    Reports reports;
    ASSERT_EQ(sink->RunImport(&area, nullptr, nullptr), -1);  // no filter: only the area is kept
    Announced heard;
    sink->AddHandler(&heard, &Listen);
    IMapImportSink* face = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&face)), S_OK);

    // A row is an array ended by a value without a name. AreaID is left empty by the caller, and
    // Query writes it into the caller's own array: 0x10002, which reads 65538 in the text sent on.
    clsNamedValue row[4] = {clsNamedValue("Table", CV_TEXT), clsNamedValue("AreaID", CV_LONG),
                            clsNamedValue("Name", CV_TEXT), clsNamedValue()};
    row[0].Value.Text = "Roads";
    row[2].Value.Text = "High St";
    EXPECT_EQ(face->Query(row), S_OK);
    EXPECT_EQ(row[1].Value.Long, 0x10002);
    // There is no Table here. Kind 1 is enough for the row to go out under "Layers", and the
    // answer is S_FALSE where the row with a table got S_OK.
    clsNamedValue layer[3] = {clsNamedValue("Kind", CV_LONG), clsNamedValue("Name", CV_TEXT), clsNamedValue()};
    layer[0].Value.Long = 1;
    layer[1].Value.Text = "Water";
    EXPECT_EQ(face->Query(layer), S_FALSE);
    // An assignment whose key names no feature, with no object added yet.
    clsNamedValue assign[4] = {clsNamedValue("Kind", CV_LONG), clsNamedValue("Key", CV_WORD),
                               clsNamedValue("Name", CV_TEXT), clsNamedValue()};
    assign[0].Value.Long = 2;
    const std::int32_t key[2] = {0x10002, 0x7fffffff};
    // The key is two 32-bit numbers, area ID then object ID, copied as raw bytes into the value's
    // storage.
    std::memcpy(assign[1].Value.Raw, key, sizeof key);
    assign[2].Value.Text = "Water";
    EXPECT_EQ(face->Query(assign), E_FAIL);
    // A kind that Query does not handle is answered with S_FALSE and announces nothing.
    assign[0].Value.Long = 7;
    EXPECT_EQ(face->Query(assign), S_FALSE);
    EXPECT_EQ(face->Query(nullptr), E_INVALIDARG);
    // A first record without a name ends the array there: an empty array sends nothing.
    clsNamedValue unnamed[2] = {clsNamedValue(nullptr, CV_TEXT), clsNamedValue()};
    unnamed[0].Value.Text = "Roads";
    EXPECT_EQ(face->Query(unnamed), E_FAIL);
    // Only the first two queries were announced. The values in a row are joined by the character
    // \x01; the escape ends there because the N that follows is not a hexadecimal digit.
    EXPECT_EQ(heard.rows, (std::vector<std::string>{"Roads|AreaID=65538\x01Name=High St|2147483647",
                                                     "Layers|Name=Water|2147483647"}));

    clsNamedValue unknown("OTHER", CV_BYTE);
    EXPECT_EQ(face->Notify(unknown), E_FAIL);
    face->Release();
    sink->RemoveHandler(&heard);
    EXPECT_EQ(sink->Release(), 0u);
}

TEST_F(ImportSink, AnICFFileIsReportedYetOfferedAndFilterMessagesAreShownAsGiven) {
    RegisterFilter("LINES", LINES, "*.*", 1);
    clsArea area("area", 0x10002, false);
    auto* sink = new clsImportSink;
    // The extension is recognised whatever its case. The report does not stop the import: the
    // filter for "*.*" still gets the file, and the result is 0.
    sink->SetFileName("list.Icf");
    Reports reports;
    EXPECT_EQ(sink->RunImport(&area, nullptr, nullptr), 0);

    IMapImportStatus* status = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_IMapImportStatus, reinterpret_cast<void**>(&status)), S_OK);
    // Levels 1 and 0 are shown, while level 2 is dropped and still answered with S_OK. The
    // messages hold %s and %d on purpose: they must appear as they stand and not be used as format
    // strings.
    EXPECT_EQ(status->ReportMessage("bad %s record", 1), S_OK);
    EXPECT_EQ(status->ReportMessage("odd %d value", 0), S_OK);
    EXPECT_EQ(status->ReportMessage("ignored", 2), S_OK);
    EXPECT_EQ(status->ShowStatus("reading %s"), S_OK);  // level 0: not shown
    status->Release();
    EXPECT_EQ(reports.Texts(), (std::vector<std::string>{"clsImportSink - given ICF file!!!", "bad %s record",
                                                          "odd %d value"}));
    // Its count back to one, the sink goes with its last release.
    EXPECT_EQ(sink->Release(), 0u);
}

// The option splits at its first comma into a program name and the parameter text. Where the name
// leads to a class, the transform is driven in place of each filter. In the other cases the import
// runs plain and still succeeds, with the points unchanged.
TEST_F(ImportSink, ATransformNamedByTheOptionStandsBetweenTheSinkAndEachFilter) {
    RegisterTransform();
    RegisterFilter("FAIL", FAIL, "*.*", 1);
    RegisterFilter("LINES", LINES, "*.*", 2);
    // The lines filter's points, as it gives them.
    const std::vector<std::pair<double, double>> given = {{0.0, 0.0}, {1000.0, 2000.0}, {5000.0, 5000.0},
                                                          {6000.0, 7000.0}};
    struct Case {
        const char* option;
        bool wrapped;
    };
    const Case cases[] = {
        {"OrbelTest.Helmert,1000,-5000,2,90", true},
        {"orbeltest.helmert,1000,-5000,2,90", true},  // the store's names are found whatever their case
        {"OrbelTest.Helmert", false},                // no comma
        {"Unknown.Transform,1000,-5000,2,90", false},  // a class the store does not know
        {",1000,-5000,2,90", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ModuleLog() = imptest::Log{};
        // Reset between imports, when no transform is alive, so alive counts up from zero.
        TransformLog() = helmerttest::Log{};
        clsNamedValueArray options;
        options.SetValue(clsNamedVariant("HELMERTPARAMETERS", MakeTextVariant(c.option)));
        clsNamedValue units("UNITS", CV_DOUBLE);
        units.Value.Double = 1000.0;
        options.SetValue(units);

        clsArea area("area", 0x10002, false);
        clsImportSink sink;
        sink.SetFileName("x.dxf");
        ASSERT_EQ(sink.RunImport(&area, &options, nullptr), 0);
        // The filters themselves get every option, in order.
        EXPECT_EQ(ModuleLog().options,
                  (std::vector<std::string>{"HELMERTPARAMETERS", "UNITS", "HELMERTPARAMETERS", "UNITS"}));
        EXPECT_EQ(ModuleLog().imports, (std::vector<int>{FAIL, LINES}));
        const helmerttest::Log& transform = TransformLog();
        // The parameters arrive once while SetImporter is called twice: one transform serves the
        // whole import and is given FAIL first, then LINES.
        EXPECT_EQ(transform.parameters,
                  c.wrapped ? std::vector<std::string>{"1000,-5000,2,90"} : std::vector<std::string>{});
        EXPECT_EQ(transform.setImporter, c.wrapped ? 2 : 0);
        EXPECT_EQ(transform.imports, c.wrapped ? 2 : 0);
        EXPECT_EQ(transform.alive, 0);  // released after the last filter

        // Whole millimetres, as the points are kept.
        const helmerttest::Similarity similarity{1000.0, -5000.0, 2.0, 90.0};
        std::vector<std::pair<double, double>> got;
        for (clsDrawnObject* object : Objects(sink.GetCreatedObjects()))
            for (std::int32_t i = 0; i < object->GetCount(); ++i) {
                clsDPoint p;
                object->GetPoint(i, &p);
                got.emplace_back(p.x, p.y);
            }
        ASSERT_EQ(got.size(), given.size());
        for (std::size_t i = 0; i < given.size(); ++i) {
            const auto want = c.wrapped ? similarity.Apply(given[i].first, given[i].second) : given[i];
            EXPECT_NEAR(got[i].first, want.first, 1e-6) << i;
            EXPECT_NEAR(got[i].second, want.second, 1e-6) << i;
        }
        // The transform's option is for one import only.
        EXPECT_EQ(options.GetCount(), 1);
        EXPECT_EQ(options.Find("HELMERTPARAMETERS", CV_ANY)->GetType(), CV_NONE);
    }
}

namespace {

// Fills in the header that an object record starts with. The size covers the whole record, and a
// test that wants a shorter one lowers it afterwards. The remaining fields keep the values Record
// starts with.
template <class Record>
Record StateOf(const GUID& kind, std::int32_t areaID, std::int32_t id) {
    Record record;
    record.header.version = 256;
    record.header.size = static_cast<std::int32_t>(sizeof(Record));
    record.header.stateType = kind;
    record.header.areaID = areaID;
    record.header.id = id;
    record.header.timestamp = 1;
    return record;
}

// A container's record has the leading fields as members of its own instead of a header member, so
// the pointer has to be cast. The receiver can then read stateType before it knows the kind.
const clsTrevastObjectState* Header(const clsInfoBlocksState& record) {
    return reinterpret_cast<const clsTrevastObjectState*>(&record);
}

// Runs the script as the filter's import into the document's area 3; S_OK expected.
class ImportSinkObjects : public ImportSink {
protected:
    void SetUp() override {
        // The base must run first: it removes all modules and resets the log, and would otherwise
        // take away the filter registered next.
        ImportSink::SetUp();
        RegisterFilter("SCRIPT", SCRIPT, "*.*", 1);
        area = document.Area(3, 0.0, 0.0, 1000.0);
    }
    void Run(clsImportSink& sink, std::function<HRESULT(IMapImportSink*)> script) {
        // The script usually captures locals of the test by reference, so it is dropped again as
        // soon as the import is over. A failure it returns makes the import fail and is caught by
        // the check on RunImport.
        ModuleLog().script = std::move(script);
        sink.SetFileName("x.any");
        EXPECT_EQ(sink.RunImport(area, nullptr, nullptr), 0);
        ModuleLog().script = nullptr;
    }

    exporttest::ExportDocument document;
    clsArea* area = nullptr;
};

// Accepts null, so a script can release whatever a call gave it without checking first.
HRESULT Release(IUnknown* object) {
    if (object) object->Release();
    return S_OK;
}

std::vector<double> Box(const Rectangle& r) { return {r.MinX(), r.MinY(), r.Width(), r.Height()}; }

}  // namespace

TEST_F(ImportSinkObjects, CreateObjectMakesShapesAndContainersAndRefusesWhatItCannotHandOut) {
    clsInfoBlocksState typed;
    typed.stateType = CLSID_MapInfoBlocks;
    typed.typeName = "NTF";
    typed.typeCode = 7;
    auto shapeRecord = StateOf<clsPolylineState>(CLSID_MapVectorShape, 3, 1);  // shapes have no record
    struct Case {
        const char* what;
        CLSID classID;
        IID iid;
        const clsTrevastObjectState* state;
        HRESULT result;
    };
    // A face that cannot be had gives E_FAIL when the object was asked for by class, but
    // E_NOINTERFACE when it was made from a record. A shape is refused with a record, even though
    // the same class works without one.
    const Case cases[] = {
        {"vector shape", CLSID_MapVectorShape, IID_IUnknown, nullptr, S_OK},
        {"vector shape elements", CLSID_MapVectorShape, IID_IMapTransferShapeElements, nullptr, S_OK},
        {"vector shape, no such face", CLSID_MapVectorShape, IID_IMapTransferShapeName, nullptr, E_FAIL},
        {"vector shape, identity", CLSID_MapVectorShape, IID_ShapeIdentity, nullptr, E_FAIL},
        {"unresolved shape", CLSID_MapUnresolvedShape, IID_IMapTransferShapeName, nullptr, S_OK},
        {"unresolved shape, no such face", CLSID_MapUnresolvedShape, IID_IMapTransferShapeElements, nullptr, E_FAIL},
        {"container", CLSID_MapInfoBlocks, IID_IMapInfoBlocks, nullptr, S_OK},
        {"container, no such face", CLSID_MapInfoBlocks, IID_IMapTransferShape, nullptr, E_FAIL},
        {"container, typed part", CLSID_MapInfoBlocks, IID_TypedInfoBlock, nullptr, E_FAIL},
        // With a record, the record's kind decides whatever the class argument says.
        {"container record", CLSID_MapPolyline, IID_IMapInfoBlocks, Header(typed), S_OK},
        {"container record, no such face", CLSID_MapInfoBlocks, IID_IMapTransferShape, Header(typed), E_NOINTERFACE},
        {"shape record", CLSID_MapVectorShape, IID_IUnknown, &shapeRecord.header, E_FAIL},
        {"unknown class", CLSID_MapObject, IID_IUnknown, nullptr, E_FAIL},
    };
    std::vector<std::string> failures;
    std::vector<std::string> containers;
    clsImportSink sink;
    Run(sink, [&](IMapImportSink* face) {
        for (const Case& c : cases) {
            // Starts as an address that is not null, so a refusal that leaves the pointer
            // untouched is noticed. The check below wants null exactly when the call failed.
            void* out = &failures;
            const HRESULT hr = face->CreateObject(c.classID, c.iid, &out, c.state);
            if (hr != c.result) failures.push_back(std::string(c.what) + ": " + std::to_string(hr));
            if (FAILED(hr) != (out == nullptr)) failures.push_back(std::string(c.what) + ": out pointer");
            if (FAILED(hr)) continue;
            // Two cases get this far: the bare container gives "/0", and the one from a record
            // gives "NTF/7" although its class argument named a polyline.
            if (c.iid == IID_IMapInfoBlocks) {
                auto* blocks = static_cast<IMapInfoBlocks*>(out);
                const char* name = nullptr;
                std::uint16_t code = 0;
                blocks->GetTypeName(&name);
                blocks->GetTypeCode(&code);
                containers.push_back(std::string(name) + "/" + std::to_string(code));
            }
            static_cast<IUnknown*>(out)->Release();  // nothing made here outlives it
        }
        return S_OK;
    });
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_EQ(containers, (std::vector<std::string>{"/0", "NTF/7"}));
    // Making an object does not add it. Only AddObject puts something in this list.
    EXPECT_EQ(sink.GetCreatedObjects()->GetCount(), 0);
}

TEST_F(ImportSinkObjects, AShortRecordKeepsOurDefaultsForTheFieldsItLacks) {
    auto line = StateOf<clsPolylineState>(CLSID_MapPolyline, 3, 1);
    clsDPoint points[] = {clsDPoint(0.0, 0.0), clsDPoint(1000.0, 0.0)};
    line.points = points;
    line.count = 2;
    // The size ends the record just before points, so the two points set above must not be read
    // and the line comes out empty.
    line.header.size = static_cast<std::int32_t>(offsetof(clsPolylineState, points));
    auto symbol = StateOf<clsSymbolState>(CLSID_MapSymbol, 3, 2);
    symbol.position = clsDPoint(3000.0, 4000.0);
    symbol.angle = 0x40000000;
    symbol.scaleX = 3.0;
    symbol.scaleY = 4.0;
    // Cut off before the angle. The position is kept, while the quarter turn and the scales 3 and
    // 4 are ignored, which leaves angle 0 and scale 1.
    symbol.header.size = static_cast<std::int32_t>(offsetof(clsSymbolState, angle));
    auto text = StateOf<clsTextState>(CLSID_MapText, 3, 3);
    text.text = "Quay";
    text.fontSizeAgain = 2000.0;
    text.position = clsDPoint(5000.0, 6000.0);
    text.width = 50.0;
    text.corner = 3;
    // Read up to the font size the width follows: the position and the later fields are ours.
    text.header.size = static_cast<std::int32_t>(offsetof(clsTextState, width));
    // A complete record that spells out what the short one should fall back to: no set width,
    // corner 0 and a default position. The two texts must then agree in width and insertion point.
    auto full = text;
    full.header.size = static_cast<std::int32_t>(sizeof(clsTextState));
    full.width = 1e308;
    full.corner = 0;
    full.position = clsDPoint();

    clsImportSink sink;
    Run(sink, [&](IMapImportSink* face) {
        for (const clsTrevastObjectState* state : {&line.header, &symbol.header, &text.header, &full.header}) {
            IUnknown* object = nullptr;
            // The class argument says polyline for all four, and the record decides what is made.
            HRESULT hr = face->CreateObject(CLSID_MapPolyline, IID_IUnknown, reinterpret_cast<void**>(&object), state);
            if (FAILED(hr)) return hr;
            hr = face->AddObject(object, nullptr);
            // The sink holds its own reference once the object is added, so the script gives up
            // the one it got.
            object->Release();
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(objects[0]->GetCount(), 0);  // no points
    ASSERT_EQ(objects[1]->GetClassID(), CLASSID_SYMBOL);
    const auto* placed = static_cast<const clsSymbol*>(objects[1]);
    clsDPoint at;
    placed->GetPoint(0, &at);
    EXPECT_EQ(at.x, 3000.0);
    EXPECT_EQ(placed->GetScaleX(), 1.0);
    EXPECT_EQ(placed->GetScaleY(), 1.0);
    EXPECT_EQ(placed->GetAngle(), 0);
    ASSERT_EQ(objects[2]->GetClassID(), CLASSID_TEXT);
    const auto* shortText = static_cast<const clsText*>(objects[2]);
    const auto* fullText = static_cast<const clsText*>(objects[3]);
    EXPECT_EQ(shortText->GetText(), "Quay");
    EXPECT_EQ(shortText->GetTextWidth(), fullText->GetTextWidth());  // the natural width
    clsDPoint shortAt, fullAt;
    shortText->GetInsertionPoint(&shortAt);
    fullText->GetInsertionPoint(&fullAt);
    EXPECT_EQ(shortAt, fullAt);  // no corner placed
}

// Follows shapes from CreateObject into the document's dictionary. A shape can be named once, and
// a name that is already there, has no letter or digit, or is null is refused. What was accepted
// must still be there after the script has released everything.
TEST_F(ImportSinkObjects, ANamedShapeJoinsTheDocumentsDictionaryOnce) {
    std::vector<HRESULT> answers;
    clsVectorShape* gate = nullptr;
    clsImportSink sink;
    Run(sink, [&](IMapImportSink* face) {
        IMapTransferShapeElements* shape = nullptr;
        IMapTransferShapeElements* other = nullptr;
        IMapTransferShapeName* later = nullptr;
        face->CreateObject(CLSID_MapVectorShape, IID_IMapTransferShapeElements, reinterpret_cast<void**>(&shape), nullptr);
        face->CreateObject(CLSID_MapVectorShape, IID_IMapTransferShapeElements, reinterpret_cast<void**>(&other), nullptr);
        face->CreateObject(CLSID_MapUnresolvedShape, IID_IMapTransferShapeName, reinterpret_cast<void**>(&later), nullptr);
        // Leaves with a failure instead of calling through null. Run then reports the failed
        // import.
        if (!shape || !other || !later) return E_FAIL;
        auto record = StateOf<clsPolylineState>(CLSID_MapPolyline, 3, 1);
        clsDPoint points[] = {clsDPoint(-1000.0, -2000.0), clsDPoint(3000.0, 4000.0)};
        record.points = points;
        record.count = 2;
        IUnknown* member = nullptr;
        face->CreateObject(CLSID_MapPolyline, IID_IUnknown, reinterpret_cast<void**>(&member), &record.header);
        shape->Add(member);
        Release(member);  // the shape holds it now
        for (auto [object, name] : std::vector<std::pair<IUnknown*, const char*>>{
                 {shape, "Gate"},
                 {shape, "Gate 2"},   // named twice
                 {other, "gate"},     // the name is there (names compare on letters and digits)
                 {other, "- -"},      // no letter or digit
                 {other, nullptr},    // a shape without a name is nothing to add
                 {later, "Later"}})
            answers.push_back(face->AddObject(object, name));
        gate = static_cast<clsVectorShape*>(clsShape::FromInterface(shape));
        IUnknown* found = nullptr;
        answers.push_back(face->GetShape("GATE", &found));
        // Pushed only on a mismatch. That makes the list longer than expected, so the comparison
        // below fails.
        if (clsShape::FromInterface(found) != gate) answers.push_back(E_UNEXPECTED);
        Release(found);
        Release(shape);
        Release(other);
        Release(later);
        return S_OK;
    });
    EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, E_FAIL, E_FAIL, E_FAIL, E_FAIL, S_OK, S_OK}));
    clsShapeDictionary* dictionary = document.doc.GetShapeDictionary();
    ASSERT_EQ(dictionary->Find("Gate"), gate);
    EXPECT_STREQ(gate->GetName(), "Gate");
    EXPECT_EQ(gate->GetFeatureCount(), 1);  // its member outlived the filter's import
    // The member runs from (-1000, -2000) to (3000, 4000), so the box is 4000 wide and 6000 high.
    EXPECT_EQ(Box(gate->GetBounds()), (std::vector<double>{-1000.0, -2000.0, 4000.0, 6000.0}));
    ASSERT_NE(dictionary->Find("Later"), nullptr);
    EXPECT_EQ(dictionary->Find("Later")->GetClassID(), CLASSID_UNRESOLVED_SHAPE);
    EXPECT_EQ(sink.GetCreatedObjects()->GetCount(), 0);
}

// The faces an import module fills a cell's shape through and an export walks a symbol's
// shape with: one script, each answer recorded in order against the table below.
TEST_F(ImportSinkObjects, ShapeFacesAddRemoveCountEnumerateAndAnchorAndGetShapeHandsAReference) {
    struct Step {
        const char* what;
        HRESULT answer;
        long value;  // a count, a number fetched, or -1 when nothing is counted
    };
    std::vector<Step> got;
    clsVectorShape* made = nullptr;
    clsImportSink sink;
    Run(sink, [&](IMapImportSink* face) {
        IMapTransferShapeElements* shape = nullptr;
        face->CreateObject(CLSID_MapVectorShape, IID_IMapTransferShapeElements, reinterpret_cast<void**>(&shape), nullptr);
        if (!shape) return E_FAIL;
        made = static_cast<clsVectorShape*>(clsShape::FromInterface(shape));
        std::vector<IUnknown*> lines;
        // Six lines, each 100 further right than the one before. The test keeps its own reference
        // to each, so their addresses can be compared after the shape has let one go.
        for (int i = 0; i < 6; ++i) {
            auto record = StateOf<clsPolylineState>(CLSID_MapPolyline, 3, i + 1);
            clsDPoint points[] = {clsDPoint(i * 100.0, 0.0), clsDPoint(i * 100.0 + 50.0, 10.0)};
            record.points = points;
            record.count = 2;
            IUnknown* line = nullptr;
            face->CreateObject(CLSID_MapPolyline, IID_IUnknown, reinterpret_cast<void**>(&line), &record.header);
            if (!line) return E_FAIL;
            got.push_back({"add a line", shape->Add(line), -1});
            lines.push_back(line);
        }
        IUnknown* container = nullptr;
        face->CreateObject(CLSID_MapInfoBlocks, IID_IUnknown, reinterpret_cast<void**>(&container), nullptr);
        got.push_back({"add what is no drawn object", shape->Add(container), -1});
        Release(container);
        // The sixth line is taken out, which leaves five for the count and the walk. Removing it
        // again must fail, since the shape no longer has it.
        got.push_back({"remove a line", shape->Remove(lines[5]), -1});
        got.push_back({"remove it again", shape->Remove(lines[5]), -1});
        std::int32_t count = -1;
        // The values inside the braces are evaluated from left to right, so count is read after
        // GetCount has written it.
        got.push_back({"count", shape->GetCount(&count), count});

        IUnknown* enumerator = nullptr;
        shape->NewEnum(&enumerator);
        IMapTransferElementEnum* walk = nullptr;
        if (enumerator) enumerator->QueryInterface(IID_IMapTransferElementEnum, reinterpret_cast<void**>(&walk));
        Release(enumerator);
        if (!walk) return E_FAIL;
        std::size_t next = 0;
        bool inOrder = true;
        // Five lines are fetched in batches of 1, 3, 4 and 2. The third finds one left and the
        // fourth none, and both answer S_FALSE with the number really delivered.
        for (ULONG batch : {1u, 3u, 4u, 2u}) {
            IUnknown* fetched[4] = {};
            // Starts at a number no batch can give, so a call that leaves it unwritten shows up in
            // the table.
            ULONG n = 99;
            const HRESULT hr = walk->Next(batch, fetched, &n);
            for (ULONG k = 0; k < n && k < 4; ++k) {
                // Each element comes with a reference of the caller's own.
                inOrder = inOrder && next < lines.size() && fetched[k] == lines[next++];
                Release(fetched[k]);
            }
            got.push_back({batch == 1 ? "next 1" : batch == 3 ? "next 3" : batch == 4 ? "next 4 of 1 left" : "next past the end",
                           hr, static_cast<long>(n)});
        }
        walk->Release();
        got.push_back({"fetched in the order added", inOrder ? S_OK : E_UNEXPECTED, -1});

        // Another face of the same shape, which reads and sets its base point.
        IMapTransferShape* based = nullptr;
        shape->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&based));
        if (!based) return E_FAIL;
        got.push_back({"set the base point", based->SetAnchor(clsDPoint(125.0, -250.0)), -1});
        clsDPoint anchor;
        const HRESULT read = based->GetAnchor(&anchor);
        got.push_back({"read the base point", anchor.x == 125.0 && anchor.y == -250.0 ? read : E_UNEXPECTED, -1});
        based->Release();

        got.push_back({"name the shape", face->AddObject(shape, "Kerb12"), -1});
        for (IUnknown* line : lines) Release(line);
        // Taken just before the call, so the recorded difference of 1 is the reference GetShape
        // hands to the caller.
        const long before = made->GetCOMRefCount();
        IUnknown* found = nullptr;
        HRESULT hr = face->GetShape("KERB12", &found);
        got.push_back({"get a known name", clsShape::FromInterface(found) == made ? hr : E_UNEXPECTED,
                       made->GetCOMRefCount() - before});
        Release(found);
        // Not null beforehand, so the check sees whether GetShape clears it when the name is
        // unknown.
        found = reinterpret_cast<IUnknown*>(&got);  // overwritten with none
        hr = face->GetShape("Kerb13", &found);
        got.push_back({"get an unknown name", found == nullptr ? hr : E_UNEXPECTED, -1});
        hr = face->GetShape(nullptr, &found);
        got.push_back({"get no name", found == nullptr ? hr : E_UNEXPECTED, -1});
        Release(shape);
        // The dictionary's reference outlives both of the filter's.
        found = nullptr;
        // Finds "Kerb12" with other capitals and a space, since names compare on letters and
        // digits only. The script has released its own references by now, so the dictionary keeps
        // the shape alive.
        hr = face->GetShape("kerb 12", &found);
        got.push_back({"get it after the caller let go", clsShape::FromInterface(found) == made ? hr : E_UNEXPECTED, -1});
        Release(found);
        return S_OK;
    });
    const std::vector<Step> want{
        {"add a line", S_OK, -1}, {"add a line", S_OK, -1}, {"add a line", S_OK, -1},
        {"add a line", S_OK, -1}, {"add a line", S_OK, -1}, {"add a line", S_OK, -1},
        {"add what is no drawn object", E_FAIL, -1},
        {"remove a line", S_OK, -1},
        {"remove it again", E_FAIL, -1},
        {"count", S_OK, 5},
        {"next 1", S_OK, 1},
        {"next 3", S_OK, 3},
        {"next 4 of 1 left", S_FALSE, 1},
        {"next past the end", S_FALSE, 0},
        {"fetched in the order added", S_OK, -1},
        {"set the base point", S_OK, -1},
        {"read the base point", S_OK, -1},
        {"name the shape", S_OK, -1},
        {"get a known name", S_OK, 1},
        {"get an unknown name", E_FAIL, -1},
        {"get no name", E_FAIL, -1},
        {"get it after the caller let go", S_OK, -1},
    };
    // The sizes must match before the loop, which uses the same index in both lists.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_STREQ(got[i].what, want[i].what) << i;
        EXPECT_EQ(got[i].answer, want[i].answer) << want[i].what;
        EXPECT_EQ(got[i].value, want[i].value) << want[i].what;
    }
    ASSERT_EQ(document.doc.GetShapeDictionary()->Find("Kerb12"), made);
    EXPECT_EQ(made->GetFeatureCount(), 5);
}

// An area has room for one container. Adding a second makes the area let go of the first, and the
// one it keeps must survive the release by the filter that made it.
TEST_F(ImportSinkObjects, TheAreaKeepsTheLastContainerAddedPastTheFiltersRelease) {
    clsImportSink sink;
    std::vector<HRESULT> answers;
    clsInfoBlocks* first = nullptr;
    Run(sink, [&](IMapImportSink* face) {
        clsInfoBlocksState typed;
        typed.stateType = CLSID_MapInfoBlocks;
        typed.typeName = "FIRST";
        IMapInfoBlocks* blocks = nullptr;
        answers.push_back(face->CreateObject(CLSID_MapInfoBlocks, IID_IMapInfoBlocks,
                                             reinterpret_cast<void**>(&blocks), Header(typed)));
        if (!blocks) return E_FAIL;
        // Traced through: created 1, this one 2, the area's 3, the release below 2, and 1 once the
        // second container replaces it. The test reads that last count.
        blocks->AddRef();  // kept to see it let go
        first = static_cast<clsInfoBlocks*>(blocks);
        answers.push_back(face->AddObject(blocks, nullptr));
        blocks->Release();

        blocks = nullptr;
        face->CreateObject(CLSID_MapInfoBlocks, IID_IMapInfoBlocks, reinterpret_cast<void**>(&blocks), nullptr);
        if (!blocks) return E_FAIL;
        blocks->SetTypeName("SECOND");
        // The blocks are made as 5, then 0, and the walk below gives 0 first, so it goes by number
        // and not by age.
        for (std::int32_t number : {5, 0}) {
            std::uint8_t* data = nullptr;
            blocks->AllocBlock(number, &data, 3);
            // Copies three bytes without a terminator, "fiv" and "zer", which is why the walk
            // builds its strings from the size.
            std::memcpy(data, number == 5 ? "five" : "zero", 3);
        }
        answers.push_back(face->AddObject(blocks, nullptr));
        blocks->Release();  // as interface rules ask: the area holds its own
        return S_OK;
    });
    EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, S_OK, S_OK}));
    EXPECT_EQ(first->GetRefCount(), 1u);  // the area let go of it for the second
    first->Release();

    IMapTransferArea* transfer = nullptr;
    ASSERT_EQ(area->QueryInterface(IID_IMapTransferArea, reinterpret_cast<void**>(&transfer)), S_OK);
    void* out = nullptr;
    ASSERT_EQ(transfer->GetInfoObject(&out), S_OK);
    transfer->Release();
    auto* blocks = static_cast<IMapInfoBlocks*>(out);
    const char* name = nullptr;
    blocks->GetTypeName(&name);
    EXPECT_STREQ(name, "SECOND");
    std::vector<std::string> walked;
    std::int32_t number = 0;
    std::uint8_t* data = nullptr;
    std::uint16_t size = 0;
    while (blocks->NextBlock(&number, &data, &size) == S_OK)
        walked.push_back(std::to_string(number) + ":" + std::string(reinterpret_cast<char*>(data), size));
    EXPECT_EQ(walked, (std::vector<std::string>{"0:zer", "5:fiv"}));
    // The call that ends the walk also sets the number to this value.
    EXPECT_EQ(number, NO_BLOCK_NUMBER);
    // GetInfoObject handed out a reference of its own. Returning it leaves the one held by the
    // area.
    EXPECT_EQ(blocks->Release(), 1u);  // the area's own reference stays
}

namespace {

// An object reduced to what the placing tests compare: its class and its points.
struct Placed {
    std::int32_t classID;
    std::vector<std::pair<double, double>> points;
};

std::vector<Placed> PlacedOf(const std::vector<clsDrawnObject*>& objects) {
    std::vector<Placed> out;
    for (clsDrawnObject* object : objects) {
        Placed placed{object->GetClassID(), {}};
        // A text is compared by its insertion point, which is read through its own method. The
        // other kinds list their points one by one.
        if (object->GetClassID() == CLASSID_TEXT) {
            clsDPoint at;
            static_cast<clsText*>(object)->GetInsertionPoint(&at);
            placed.points.emplace_back(at.x, at.y);
        } else {
            for (std::int32_t i = 0; i < object->GetCount(); ++i) {
                clsDPoint p;
                object->GetPoint(i, &p);
                placed.points.emplace_back(p.x, p.y);
            }
        }
        out.push_back(placed);
    }
    return out;
}

constexpr double kM = exporttest::METRE;

// A line (0, 0) (10, 0) (10, 20) and the text "Gate" at (5, 4), IDs 1 and 2, as a symbol at
// (100, 200) scaled by 2 and 0.5 and turned a quarter places them (metres).
const std::vector<Placed> kExploded = {{CLASSID_POLYLINE, {{100 * kM, 200 * kM}, {100 * kM, 220 * kM}, {90 * kM, 220 * kM}}},
                                       {CLASSID_TEXT, {{98 * kM, 210 * kM}}}};

// The comparison goes in order and allows 1e-6, because turning and scaling leave small rounding
// errors. A failed ASSERT leaves only this helper.
void ExpectPlaced(const std::vector<clsDrawnObject*>& objects, const std::vector<Placed>& want) {
    const std::vector<Placed> got = PlacedOf(objects);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].classID, want[i].classID) << i;
        ASSERT_EQ(got[i].points.size(), want[i].points.size()) << i;
        for (std::size_t j = 0; j < got[i].points.size(); ++j) {
            EXPECT_NEAR(got[i].points[j].first, want[i].points[j].first, 1e-6) << i << " " << j;
            EXPECT_NEAR(got[i].points[j].second, want[i].points[j].second, 1e-6) << i << " " << j;
        }
    }
}

// Has the same font size as the text record in MakeMembers, so a text built directly and one made
// from a record can be held against the same expected place.
clsTextStyle GateStyle() {
    clsTextStyle style;
    style.fontSize = 2000.0;
    return style;
}

// The member records: the line, the text.
HRESULT MakeMembers(IMapImportSink* face, std::int32_t areaID, std::vector<IUnknown*>* out) {
    static clsDPoint points[] = {clsDPoint(0.0, 0.0), clsDPoint(10 * kM, 0.0), clsDPoint(10 * kM, 20 * kM)};
    auto line = StateOf<clsPolylineState>(CLSID_MapPolyline, areaID, 1);
    line.points = points;
    line.count = 3;
    auto text = StateOf<clsTextState>(CLSID_MapText, areaID, 2);
    text.text = "Gate";
    text.position = clsDPoint(5 * kM, 4 * kM);
    text.fontSizeAgain = 2000.0;
    for (const clsTrevastObjectState* state : {&line.header, &text.header}) {
        IUnknown* member = nullptr;
        const HRESULT hr = face->CreateObject(CLSID_MapPolyline, IID_IUnknown, reinterpret_cast<void**>(&member), state);
        // Members made before a failure are already in out, so the caller must release what is
        // there even when the answer is an error.
        if (FAILED(hr)) return hr;
        // The reference from CreateObject passes to the caller along with the pointer.
        out->push_back(member);
    }
    return S_OK;
}

// A symbol over the shape at (100, 200) m, scales 2 and 0.5, a quarter turn, exploded.
HRESULT Explode(IMapImportSink* face, IUnknown* shape) {
    auto symbol = StateOf<clsSymbolState>(CLSID_MapSymbol, 0x7fffffff, 0x7fffffff);
    // QueryInterface writes the shape into the record with a reference. It is returned right after
    // CreateObject, before the result is checked, so it is let go on failure too.
    if (FAILED(shape->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&symbol.shape)))) return E_FAIL;
    symbol.position = clsDPoint(100 * kM, 200 * kM);
    symbol.scaleX = 2.0;
    symbol.scaleY = 0.5;
    // A full turn is 2^32, so this is a quarter. Scaling comes first, then the turn, then the
    // move: the member point (10, 20) becomes (20, 10), then (-10, 20), and lands at (90, 220)
    // metres. The text at (5, 4) goes through (10, 2) and (-2, 10) to (98, 210).
    symbol.angle = 0x40000000;
    IUnknown* made = nullptr;
    HRESULT hr = face->CreateObject(CLSID_MapSymbol, IID_IUnknown, reinterpret_cast<void**>(&made), &symbol.header);
    symbol.shape->Release();
    if (FAILED(hr)) return hr;
    // With this text the add explodes the symbol: the placed members go into the import, not the
    // symbol.
    hr = face->AddObject(made, "\x01");
    made->Release();
    return hr;
}

}  // namespace

// The shape exists only for this import, so its members are moved into the import and not copied.
// Afterwards the shape is empty, and the members have the area's ID and new IDs of their own.
TEST_F(ImportSinkObjects, AnExplodedSymbolPlacesTheMembersOfTheShapeTheFilterMade) {
    clsVectorShape* made = nullptr;
    IUnknown* held = nullptr;
    clsImportSink sink;
    Run(sink, [&](IMapImportSink* face) {
        IMapTransferShapeElements* shape = nullptr;
        HRESULT hr = face->CreateObject(CLSID_MapVectorShape, IID_IMapTransferShapeElements,
                                        reinterpret_cast<void**>(&shape), nullptr);
        if (FAILED(hr)) return hr;
        std::vector<IUnknown*> members;
        hr = MakeMembers(face, area->GetAreaID(), &members);
        // Every member is released even after an earlier step has failed. Only the Add is skipped
        // then.
        for (IUnknown* member : members) {
            if (SUCCEEDED(hr)) hr = shape->Add(member);
            member->Release();
        }
        if (SUCCEEDED(hr)) hr = Explode(face, shape);
        made = static_cast<clsVectorShape*>(clsShape::FromInterface(shape));
        // The script's reference is not released but kept, since made is read after the import and
        // needs the shape alive. It goes on the last line of the test.
        held = shape;  // kept to look at after the import
        return hr;
    });
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    ExpectPlaced(objects, kExploded);  // the symbol itself is not added
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(sink.GetLastObject(), objects[1]);
    for (clsDrawnObject* object : objects) {
        EXPECT_EQ(object->GetAreaID(), area->GetAreaID());
        EXPECT_NE(object->GetID(), 0x7fffffff);  // new IDs from the area
    }
    // The members are the import's now.
    EXPECT_EQ(made->GetFeatureCount(), 0);
    EXPECT_TRUE(made->GetBounds().IsEmpty());
    held->Release();
}

// Here the shape belongs to the document, and another symbol draws it, so exploding must leave its
// members where they are and add copies.
TEST_F(ImportSinkObjects, ExplodingOverADocumentShapeCopiesItsMembersAndLeavesItWhole) {
    // The document's shape, drawn by a symbol of its own.
    auto* mast = new clsVectorShape("Mast");
    document.doc.GetShapeDictionary()->Add(mast);
    clsDPoint points[] = {clsDPoint(0.0, 0.0), clsDPoint(10 * kM, 0.0), clsDPoint(10 * kM, 20 * kM)};
    mast->AddElement(new clsPolyline(1, 3, points, false));
    mast->AddElement(new clsText(2, "Gate", nullptr, clsDPoint(5 * kM, 4 * kM), 0, GateStyle()));
    // Draws the same shape at the origin. Its box before and after, and what it explodes into,
    // show whether the shape was changed.
    auto* other = document.Add(new clsSymbol(9, clsDPoint(0.0, 0.0), mast, 1.0, 1.0, 0), area->GetAreaID());
    Rectangle before;
    other->GetBounds(&before);

    clsImportSink sink;
    Run(sink, [&](IMapImportSink* face) {
        IUnknown* shape = nullptr;
        HRESULT hr = face->GetShape("Mast", &shape);
        if (FAILED(hr)) return hr;
        hr = Explode(face, shape);
        // Had the first pass moved the members out, the second would find nothing to place and the
        // expected list would come up short.
        if (SUCCEEDED(hr)) hr = Explode(face, shape);  // again: the shape is still whole
        shape->Release();
        return hr;
    });
    std::vector<Placed> twice = kExploded;
    twice.insert(twice.end(), kExploded.begin(), kExploded.end());
    ExpectPlaced(Objects(sink.GetCreatedObjects()), twice);

    EXPECT_EQ(mast->GetFeatureCount(), 2);
    Rectangle after;
    other->GetBounds(&after);
    EXPECT_EQ(Box(after), Box(before));
    std::unique_ptr<clsList> drawn(other->Explode());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetCount(), 2);  // what the other symbol draws
    // The unique_ptr frees only the list, so the elements are deleted here one by one.
    for (clsDrawnObject* element : Objects(drawn.get())) delete element;
}

// The shape has a line, a text and a second line, and the text is added to the import on its own
// first. Exploding places the first line, then fails on the text and stops before the third
// member.
TEST_F(ImportSinkObjects, AMemberTheImportHoldsAlreadyStopsTheExplodingWithItsError) {
    clsImportSink sink;
    std::vector<HRESULT> answers;
    Run(sink, [&](IMapImportSink* face) {
        IMapTransferShapeElements* shape = nullptr;
        face->CreateObject(CLSID_MapVectorShape, IID_IMapTransferShapeElements, reinterpret_cast<void**>(&shape),
                           nullptr);
        if (!shape) return E_FAIL;
        std::vector<IUnknown*> members;
        MakeMembers(face, area->GetAreaID(), &members);
        auto third = StateOf<clsPolylineState>(CLSID_MapPolyline, area->GetAreaID(), 3);
        IUnknown* last = nullptr;
        face->CreateObject(CLSID_MapPolyline, IID_IUnknown, reinterpret_cast<void**>(&last), &third.header);
        members.push_back(last);
        for (IUnknown* member : members) shape->Add(member);
        answers.push_back(face->AddObject(members[1], nullptr));  // the text, before the symbol
        answers.push_back(Explode(face, shape));
        for (IUnknown* member : members) member->Release();
        shape->Release();
        // The script answers S_OK although the explode failed. Passing that error on would fail
        // the whole import and remove the objects the test wants to see.
        return S_OK;
    });
    EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, E_FAIL}));
    // The text as it was added, then the line placed; the third member never came.
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    // The text stands where its record put it, at (5, 4) metres, since it was not placed through
    // the symbol. The line placed before the failure stays.
    ExpectPlaced(objects, {{CLASSID_TEXT, {{5 * kM, 4 * kM}}}, kExploded[0]});
}
