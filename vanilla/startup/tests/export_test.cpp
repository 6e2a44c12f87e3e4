// The export of areas through the real main window and the engine's document: the FID file
// read back by a reader of its own, the engine's DXF and NTF confirmed by GDAL's ogrinfo, a
// failing engine export through a proxy of the document, and the hook formats.
#include "vanilla/startup/tests/areas_testing.h"
#include "vanilla/startup/tests/ntf_testing.h"
#include "vanilla/startup/tests/proxy_document.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"

namespace export_tests {

using namespace areas_testing;
namespace fs = std::filesystem;
namespace ex = EXPORT_MODULE;
namespace im = IMPORT_MODULE;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's signed little-endian 32-bit integers, read on their own terms.
std::vector<std::int32_t> Int32s(const std::string& path) {
    const std::string bytes = Slurp(path);
    std::vector<std::int32_t> values;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v * 256 + static_cast<unsigned char>(bytes[at + i]);
        values.push_back(static_cast<std::int32_t>(v));
    }
    return values;
}

// What ogrinfo says of the file (its warnings with it); empty when it is not installed.
std::string OgrInfo(const std::string& path, const std::string& out) {
    if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0) return {};
    std::system(("ogrinfo -ro -al -so '" + path + "' > '" + out + "' 2>&1").c_str());
    return Slurp(out);
}

// The document with its list-driven export answered here: the FID file read when it is
// called, a temporary output written, and the answer given.
class ExportingDocument final : public ProxyDocument<ExportingDocument> {
public:
    using ProxyDocument::ProxyDocument;
    bool answer = true;
    int calls = 0;
    std::vector<std::int32_t> fid;
    std::int32_t features = -1, files = -1;

    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT* result) {
        if (name != "ExportFileViaFID2") return std::nullopt;
        std::vector<Variant> args;
        for (com::UINT i = params->cArgs; i-- > 0;) args.emplace_back(params->rgvarg[i]);
        ++calls;
        const std::string output = vb::CStr(args[0]);
        fid = Int32s(output.substr(0, output.size() - 3) + "FID");
        features = vb::CLng(args[2]);
        files = vb::CLng(args[3]);
        std::ofstream(output, std::ios::binary) << "new";
        Variant value(answer);
        if (result) com::VariantCopy(result, &value);
        return com::S_OK;
    }
};

class ExportTest : public AreasTest {
protected:
    void SetUp() override {
        AreasTest::SetUp();
        m::SetActiveViewForm(main_);
        folder = m::HomeDir + "out/";
        fs::create_directories(folder);
        m::SetFreeSpaceSource([] { return 1e12; });
        im::ImpSource = vb::CStr(Source().get("SourceName"));
        ReadyToImport();
        ex::ExportOneFilePerArea = false;
        ex::RunStartTime = 0;
    }
    void TearDown() override {
        if (proxy) m::MapDocument = real;
        proxy = {};
        real = {};
        SetFlag("ExportChangesOnly", false);
        host_testing::UnloadAll({"DocSink"});
        m::SetFreeSpaceSource({});
        FORMMGR_MODULE::CloseCustomDatabases();
        ATTRMGR_MODULE::AttribsDB.reset();
        AreasTest::TearDown();
    }
    // An area imported from an NTF file of `lines` line features (ids from firstID); its id.
    std::int32_t Area(const std::string& name, int lines, long long ox, int firstID = 1) {
        const std::string path = folder + name + ".ntf";
        std::ofstream(path, std::ios::binary) << ntf_testing::NtfText(name, ox, 0, lines, firstID);
        EXPECT_EQ(im::ImportFile(path, false, true), 0);
        return im::LoadedArea;
    }
    // The areas selected, none marked exported yet.
    static void Select(std::initializer_list<std::int32_t> ids) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET Selected = False, exported = Null");
        for (const std::int32_t id : ids)
            DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET Selected = True WHERE AreaID = " + std::to_string(id));
    }
    static std::string Exported() {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT group_concat(AreaID) FROM Areas WHERE exported IS NOT NULL;");
    }
    static void SetFlag(const char* key, bool on) {
        if (CONFIG_MODULE::ConfigCollection) CONFIG_MODULE::SetConfigProperty(key, Variant(on));
    }
    // The texts of the boxes shown since the first `from`.
    static std::vector<std::string> Texts(std::size_t from = 0) {
        std::vector<std::string> texts;
        const auto& boxes = platform::testing::scriptedPrompter().boxes();
        for (std::size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        return texts;
    }
    static std::size_t Shown() { return platform::testing::scriptedPrompter().boxes().size(); }
    ExportingDocument& Proxy() {
        if (!proxy) {
            real = m::MapDocument;
            proxy = com::make_object<ExportingDocument>(real);
            m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(proxy.get());
        }
        return *proxy;
    }
    std::string folder;
    com::Ptr<ExportingDocument> proxy;
    com::Ptr<com::IDispatch> real;
};

}  // namespace export_tests

using namespace export_tests;

TEST(ExportNames, TheTemporaryNamesLieInTheTargetsFolder) {
    struct Case {
        const char* target;
        const char* output;
        const char* fid;
    } const cases[] = {
        {"C:\\OUT\\roads.dxf", "C:\\OUT\\$$SAVE$$.DXF", "C:\\OUT\\$$SAVE$$.FID"},
        {"/tmp/out/roads.ntf", "/tmp/out/$$SAVE$$.NTF", "/tmp/out/$$SAVE$$.FID"},
        {"C:roads.tvx", "C:$$SAVE$$.TVX", "C:$$SAVE$$.FID"},
        {"roads.asc", "r$$SAVE$$.ASC", "r$$SAVE$$.FID"},  // no folder: its first character
    };
    for (const Case& c : cases) {
        const ex::TemporaryNames names = ex::TemporaryNamesFor(c.target);
        EXPECT_EQ(names.output, c.output) << c.target;
        EXPECT_EQ(names.fidFile, c.fid) << c.target;
    }
}

// Two selected areas into one file: the list holds each area, its features and 0, then a
// final 0, and a longer list left from before is cut at that end.
TEST_F(ExportTest, TheFidFileListsEachAreaAndItsFeatures) {
    const std::int32_t a = Area("ONE", 3, 1000, 1);
    const std::int32_t b = Area("TWO", 2, 5000, 7);
    Select({a, b});
    const std::string target = folder + "both.dxf";
    const std::string fidFile = folder + "$$SAVE$$.FID";
    std::ofstream(fidFile, std::ios::binary) << std::string(400, 'x');
    auto& document = Proxy();
    std::int32_t id = a;
    ASSERT_TRUE(ex::ExportAreas(id, target));
    EXPECT_EQ(id, DBMGR_MODULE::NoID);
    const std::vector<std::int32_t> expected = {a, 1, 2, 3, 0, b, 7, 8, 0, 0};
    EXPECT_EQ(document.fid, expected);
    EXPECT_EQ(document.features, 5);
    EXPECT_EQ(document.files, 2);
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_FALSE(fs::exists(fidFile)) << "the list goes after a success";
    EXPECT_FALSE(fs::exists(folder + "$$SAVE$$.DXF"));
    EXPECT_EQ(Exported(), std::to_string(a) + "," + std::to_string(b));
}

// A refused engine export: the target keeps its bytes, no area is marked exported, and the
// message names one area or several.
TEST_F(ExportTest, AFailingExportLeavesTheTargetAndTheMarks) {
    const std::int32_t a = Area("ONE", 2, 1000, 1);
    const std::int32_t b = Area("TWO", 1, 5000, 5);
    struct Case {
        bool perArea;
        const char* text;
    } const cases[] = {
        {false, "OrbelGIS was unable to export the selected areas."},
        {true, "OrbelGIS was unable to export the selected area."},
    };
    for (const Case& c : cases) {
        Select({a, b});
        ex::ExportOneFilePerArea = c.perArea;
        const std::string target = folder + "kept.ntf";
        std::ofstream(target, std::ios::binary) << "old";
        Proxy().answer = false;
        const std::size_t seen = Shown();
        answerNextMessage(1);
        std::int32_t id = a;
        EXPECT_FALSE(ex::ExportAreas(id, target));
        EXPECT_EQ(id, c.perArea ? b : DBMGR_MODULE::NoID);
        EXPECT_EQ(Slurp(target), "old");
        EXPECT_EQ(Exported(), "");
        EXPECT_EQ(Texts(seen), std::vector<std::string>{c.text});
    }
}

// Which features are listed: the export flag of their layer decides, and with changes only a
// deleted feature is listed whatever its layer; a negative id and an unknown layer never.
TEST_F(ExportTest, ChangesOnlyListsDeletedFeaturesOfAnyLayer) {
    const std::int32_t a = Area("ONE", 4, 1000, 1);
    Select({a});
    auto& document = Proxy();
    const std::string table = AREAS_MODULE::AreaTableName(a);
    auto& db = *DBMGR_MODULE::TrevastDB;
    db.execute("INSERT INTO Layers (LayerID, Name, Export) VALUES (9001, 'Hidden', False)");
    db.execute("UPDATE " + table + " SET LayerID = 9001 WHERE FeatureID IN (2, 3)");
    db.execute("UPDATE " + table + " SET StateFlags = " + std::to_string(FEATURES_MODULE::FlagDeleted) +
               " WHERE FeatureID = 2");
    db.execute("UPDATE " + table + " SET LayerID = 9999 WHERE FeatureID = 4");
    db.execute("INSERT INTO " + table + " (FeatureID, LayerID, StateFlags) SELECT -5, LayerID, 0 FROM " + table +
               " WHERE FeatureID = 1");
    struct Case {
        bool changesOnly;
        std::vector<std::int32_t> fid;
    } const cases[] = {
        {false, {a, 1, 0, 0}},
        {true, {a, 1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SetFlag("ExportChangesOnly", c.changesOnly);
        std::int32_t id = a;
        ASSERT_TRUE(ex::ExportAreas(id, folder + "some.dxf"));
        EXPECT_EQ(document.fid, c.fid) << c.changesOnly;
    }
}

// With nothing to list the engine is still asked, after the message.
TEST_F(ExportTest, AnAreaWithoutListedFeaturesIsTold) {
    const std::int32_t a = Area("ONE", 1, 1000, 1);
    Select({a});
    DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Export = False");
    auto& document = Proxy();
    const std::size_t seen = Shown();
    answerNextMessage(1);
    std::int32_t id = a;
    EXPECT_TRUE(ex::ExportAreas(id, folder + "none.dxf"));
    EXPECT_EQ(Texts(seen), std::vector<std::string>{"There are no features to export from area 'ONE'."});
    EXPECT_EQ(document.calls, 1);
    EXPECT_EQ(document.features, 0);
}

// The engine writes DXF and NTF itself; GDAL reads what it wrote without a warning.
TEST_F(ExportTest, TheEngineWritesDxfAndNtfThatGdalReads) {
    const std::int32_t a = Area("ONE", 3, 1000, 1);
    for (const char* name : {"roads.dxf", "roads.ntf"}) {
        Select({a});
        const std::string target = folder + name;
        std::ofstream(target, std::ios::binary) << "stale";
        std::int32_t id = a;
        ASSERT_TRUE(ex::ExportAreas(id, target)) << name;
        EXPECT_NE(Slurp(target), "stale");
        EXPECT_EQ(Exported(), std::to_string(a));
        const std::string info = OgrInfo(target, folder + "ogrinfo.txt");
        if (info.empty()) continue;
        EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
        EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
        EXPECT_NE(info.find("Feature Count: 3"), std::string::npos) << info;
    }
}

// Other formats go to the hook: no list is written; without a writer that takes the file the
// user is told once, nothing is marked and the export answers false.
TEST_F(ExportTest, AHookFormatNobodyTakesMarksNothing) {
    const std::int32_t a = Area("ONE", 1, 1000, 1);
    for (const char* name : {"roads.cli", "roads.shp", "roads.xyz"}) {
        Select({a});
        const std::size_t seen = Shown();
        answerNextMessage(1);
        std::int32_t id = a;
        EXPECT_FALSE(ex::ExportAreas(id, folder + name)) << name;
        EXPECT_EQ(id, DBMGR_MODULE::NoID);
        EXPECT_EQ(Texts(seen), std::vector<std::string>{"Sorry, unrecognised file format. Can't export."}) << name;
        EXPECT_EQ(Exported(), "");
        EXPECT_FALSE(fs::exists(folder + "$$SAVE$$.FID"));
        EXPECT_FALSE(fs::exists(folder + name));
    }
}

TEST(ExportFormats, AModuleFormatIsFoundInTheRegisteredPatterns) {
    m::ModuleExportFormats = "*.DGN*.GML";
    EXPECT_TRUE(ex::IsModuleExportFormat(".dgn"));
    EXPECT_TRUE(ex::IsModuleExportFormat(".GML"));
    EXPECT_FALSE(ex::IsModuleExportFormat(".shp"));
    EXPECT_FALSE(ex::IsModuleExportFormat(""));
    m::ModuleExportFormats.clear();
}

// A DocSink that answers takes every format but CLIFF's: the area is marked exported and no
// message shows; ".CLI" in any case goes to the CLIFF writer whatever the sink answers.
TEST_F(ExportTest, ADocSinkThatAnswersTakesTheHookFormats) {
    const std::int32_t a = Area("ONE", 1, 1000, 1);
    struct Case {
        const char* name;
        std::int32_t sinkAnswer;
        bool written;
    } const cases[] = {
        {"roads.shp", 0, true},
        {"roads.xyz", 3, true},
        {"roads.xyz", -1, false},
        {"roads.Cli", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({a});
        com::Ptr<host_testing::FakeExtension> sink = host_testing::LoadFake("DocSink");
        sink->fireAnswer = c.sinkAnswer;
        const std::size_t seen = Shown();
        if (!c.written) answerNextMessage(1);
        std::int32_t id = a;
        EXPECT_EQ(ex::ExportAreas(id, folder + c.name), c.written);
        EXPECT_EQ(Shown() - seen, c.written ? 0u : 1u);
        EXPECT_EQ(Exported(), c.written ? std::to_string(a) : "");
        const std::string told = "Fire HookExportFile " + std::to_string(a) + " " + folder + c.name;
        const bool fired = std::any_of(sink->calls.begin(), sink->calls.end(),
                                       [&](const std::string& call) { return call.rfind(told, 0) == 0; });
        EXPECT_EQ(fired, std::string(c.name) != "roads.Cli");
        host_testing::UnloadAll({"DocSink"});
    }
}

// File > Export: each chosen area asks for its file in the save-as dialog and is written
// there; a cancelled dialog ends the export without a word and writes nothing.
TEST_F(ExportTest, FileExportWritesEachChosenAreaToTheFileNamed) {
    const std::int32_t a = Area("ONE", 2, 1000, 1);
    Source().put("Capabilities", Variant(std::int16_t{13}));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        Select({});
        const std::string target = folder + (cancel ? "cancelled.dxf" : "chosen.dxf");
        answerModal<frmAreas>([a](frmAreas& w) {
            Click(w, a, true);
            w.cmdOK().setValue(true);
        });
        std::string title;
        bool save = false;
        boxes().expectFileDialog([&](const platform::ui::FileDialogRequest& r) {
            title = r.title;
            save = r.save;
            return cancel ? platform::ui::FileDialogAnswer::cancel()
                          : platform::ui::FileDialogAnswer::choose(r, target);
        });
        const std::size_t seen = Shown();
        main_->mnuFileExport().click();
        EXPECT_EQ(title.rfind("Export Area ONE", 0), 0u) << title;  // the sheet name as the engine keeps it
        EXPECT_TRUE(save);
        EXPECT_EQ(Shown(), seen);
        EXPECT_EQ(fs::exists(target), !cancel);
        EXPECT_EQ(Exported(), cancel ? "" : std::to_string(a));
        if (!cancel) {
            EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DefaultExportFilter", ""), "DXF");
        }
    }
}

// NTF holds layer codes up to 9999: a layer above it cancels the export after naming it, unless
// it is Pseudo.
TEST_F(ExportTest, LayerCodesAboveNtfsLimitCancelAnNtfExport) {
    const std::int32_t a = Area("ONE", 2, 1000, 1);
    const std::string table = AREAS_MODULE::AreaTableName(a);
    auto& db = *DBMGR_MODULE::TrevastDB;
    db.execute("INSERT INTO Layers (LayerID, Name, Code, Pseudo) VALUES (9002, 'Wide', 0, False)");
    db.execute("UPDATE " + table + " SET LayerID = 9002 WHERE FeatureID = 2");
    struct Case {
        int code;
        bool pseudo;
        bool cancelled;
    } const cases[] = {{9999, false, false}, {10000, true, false}, {10000, false, true}, {32000, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        db.execute("UPDATE Layers SET Code = " + std::to_string(c.code) + ", Pseudo = " +
                   (c.pseudo ? "True" : "False") + " WHERE LayerID = 9002");
        const std::size_t seen = Shown();
        if (c.cancelled) answerNextMessage(1);
        EXPECT_EQ(HOOKS_MODULE::CheckNTFLayerCodes(a), c.cancelled);
        // The program's box lays the lines out itself: they come to it as one text.
        EXPECT_EQ(Texts(seen), c.cancelled ? std::vector<std::string>{"The following layers have Layer Codes greater "
                                                                      "than 9999: Wide For NTF export to function "
                                                                      "correctly, these should be changed via the Layer "
                                                                      "Control. Cancelling export."}
                                           : std::vector<std::string>{});
    }
}
