#include "core/exchange/IMPSINK.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/imptest_module.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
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
            texts.push_back(r.text.substr(0, r.text.find('\n')));
            return platform::ui::IDOK;
        }
        void beep() override {}
        std::vector<std::string> texts;
    };
    Recorder* m_pRecorder;
    std::unique_ptr<platform::ui::Prompter> m_pPrevious;
};

imptest::Log& ModuleLog() {
    platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(IMPTEST_MODULE);
    EXPECT_NE(module, nullptr);
    return *module->function<imptest::LogFunction>("imptest_log")();
}

// A module record of category Import named `name`, served by the test class, with the file
// formats given (none: no registry entry at all).
void RegisterFilter(const std::string& name, int classIndex, const char* formats, std::int32_t sequence) {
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

constexpr int LINES = 0, FAIL = 1, DENY = 2, KINDS = 3, STRAY = 4, TRANSFER = 6;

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
void Listen(std::int32_t code, void* parameter, void*, void* context, bool*) {
    auto* heard = static_cast<Announced*>(context);
    if (code == IMPORT_NOTIFY_NEW_FEATURE) ++heard->features;
    if (code == IMPORT_NOTIFY_ATTRIBUTES) {
        auto* block = static_cast<clsAttributeBlock*>(parameter);
        heard->rows.push_back(std::string(block->table) + "|" + block->text + "|" + std::to_string(block->id));
    }
}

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
        for (std::size_t i = 0; i < c.filters.size(); ++i)
            RegisterFilter("CASE" + std::to_string(&c - cases) + "_" + std::to_string(i), c.filters[i].classIndex,
                           c.filters[i].formats, static_cast<std::int32_t>(i + 1));
        clsArea area("area", 0x10002, false);
        clsImportSink sink;
        sink.SetFileName(c.file);
        EXPECT_EQ(sink.RunImport(&area, nullptr, nullptr), c.result);
        EXPECT_EQ(log.imports, c.tried);
        // What a failing filter added is gone; the succeeding one's objects stay.
        EXPECT_EQ(static_cast<std::size_t>(sink.GetCreatedObjects()->GetCount()), c.objects);
    }
}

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

TEST_F(ImportSink, TranslateIsAppliedBySinkOnlyWhenTheFilterRefusesIt) {
    RegisterFilter("LINES", LINES, "DXF|*.dxf", 1);
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        imptest::Log& log = ModuleLog();
        log = imptest::Log{};
        log.acceptTranslate = accept;
        clsNamedValueArray options;
        clsNamedValue units("UNITS", CV_DOUBLE);
        units.Value.Double = 1000.0;
        options.SetValue(units);
        clsNamedValue translate("TRANSLATE", CV_POINT);
        translate.Value.Point = clsDPoint(10000.0, 20000.0);
        options.SetValue(translate);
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
    // Exploding is not offered; the second add of the same polyline is refused.
    EXPECT_EQ(ModuleLog().addResults, (std::vector<HRESULT>{E_NOTIMPL, S_OK, E_FAIL}));
    const std::vector<clsDrawnObject*> objects = Objects(sink.GetCreatedObjects());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(objects[0]->GetRefCount(), 1);  // the sink's one reference
    // The polyline and the symbol never added are gone already (the leak check sees them).
}

TEST_F(ImportSink, AModuleFillsObjectsThroughTheirTransferFaces) {
    RegisterFilter("TRANSFER", TRANSFER, "*.*", 1);
    auto* gate = new clsVectorShape("Gate");
    gate->CoreAddRef();  // held past the sink's objects, which hold it too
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
    ASSERT_EQ(objects[0]->GetCount(), static_cast<std::int32_t>(want.size()));
    for (std::int32_t i = 0; i < objects[0]->GetCount(); ++i) {
        clsDPoint point;
        objects[0]->GetPoint(i, &point);
        EXPECT_EQ(point.x, want[static_cast<std::size_t>(i)].first) << i;
        EXPECT_EQ(point.y, want[static_cast<std::size_t>(i)].second) << i;
    }
}

TEST_F(ImportSink, TheRegistryValueOfAModuleClass) {
    RegisterFilter("WITH", LINES, "DXF|*.dxf", 1);
    RegisterFilter("WITHOUT", LINES, nullptr, 2);
    Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\BARE\\BARE");
    GetModuleManager()->AddModule("Import", 3, "BARE", 0, "BARE", imptest::ClassID(LINES));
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
    auto* sink = new clsImportSink;
    sink->SetFileName("C:\\maps\\sheet.one.dxf");
    EXPECT_EQ(sink->GetFileTitle(), "sheet.one");
    Reports reports;
    ASSERT_EQ(sink->RunImport(&area, nullptr, nullptr), -1);  // no filter: only the area is kept
    Announced heard;
    sink->AddHandler(&heard, &Listen);
    IMapImportSink* face = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&face)), S_OK);

    clsNamedValue row[4] = {clsNamedValue("Table", CV_TEXT), clsNamedValue("AreaID", CV_LONG),
                            clsNamedValue("Name", CV_TEXT), clsNamedValue()};
    row[0].Value.Text = "Roads";
    row[2].Value.Text = "High St";
    EXPECT_EQ(face->Query(row), S_OK);
    EXPECT_EQ(row[1].Value.Long, 0x10002);
    clsNamedValue layer[3] = {clsNamedValue("Kind", CV_LONG), clsNamedValue("Name", CV_TEXT), clsNamedValue()};
    layer[0].Value.Long = 1;
    layer[1].Value.Text = "Water";
    EXPECT_EQ(face->Query(layer), S_FALSE);
    // An assignment whose key names no feature, with no object added yet.
    clsNamedValue assign[4] = {clsNamedValue("Kind", CV_LONG), clsNamedValue("Key", CV_WORD),
                               clsNamedValue("Name", CV_TEXT), clsNamedValue()};
    assign[0].Value.Long = 2;
    const std::int32_t key[2] = {0x10002, 0x7fffffff};
    std::memcpy(assign[1].Value.Raw, key, sizeof key);
    assign[2].Value.Text = "Water";
    EXPECT_EQ(face->Query(assign), E_FAIL);
    assign[0].Value.Long = 7;
    EXPECT_EQ(face->Query(assign), S_FALSE);
    EXPECT_EQ(face->Query(nullptr), E_INVALIDARG);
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
    sink->SetFileName("list.Icf");
    Reports reports;
    EXPECT_EQ(sink->RunImport(&area, nullptr, nullptr), 0);

    IMapImportStatus* status = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_IMapImportStatus, reinterpret_cast<void**>(&status)), S_OK);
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
