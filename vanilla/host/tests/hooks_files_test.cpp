// The file hooks: the file dialogs' filter lists of a new document, the formats that reach
// the CLIFF and ASCII exchanges, DocSink or nobody, and the layer-code check before NTF.
#include "vanilla/host/HOOKS_MODULE.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/startup/EXPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;

constexpr int kNoSink = -2, kFailingSink = -3;
constexpr const char* kNoAscii = "No ASCII definition is registered for this kind of file.";
constexpr const char* kNoCliff = "CLIFF files cannot be imported yet.";
constexpr const char* kNoWriter = "Sorry, unrecognised file format. Can't export.";

struct FileCase {
    const char* what;
    bool exporting;
    const char* name;
    int sink;             // DocSink's answer, or kNoSink, kFailingSink (it raises on every member)
    std::int32_t result;  // the read status, or 1 written and 0 not
    const char* message;  // the one box shown (contains), or none
    bool sinkTold;
};

class FileHooks : public docdb_testing::DocDbTest {
protected:
    void TearDown() override {
        host_testing::SetSinkHook({});
        host_testing::UnloadAll({"DocSink"});
        IOBOX_MODULE::ImportFilterList.clear();
        IOBOX_MODULE::ExportFilterList.clear();
        IOBOX_MODULE::DefaultImportFilterIndex = 1;
        EXPORT_MODULE::ExportFilterIndex = 1;
        TREVAST_MODULE::IDFilterIndex = 0;
        DocDbTest::TearDown();
    }
    void Check(const FileCase& c);
    static std::size_t Shown() { return platform::testing::scriptedPrompter().boxes().size(); }
};

// The modules' file formats in the registry, as the module registry gives them.
void RegisterModuleFormats(const std::vector<std::pair<const char*, const char*>>& modules) {
    for (const auto& [module, formats] : modules) {
        auto key = platform::registry::Key::create(
            platform::registry::HKEY_LOCAL_MACHINE,
            std::string("SOFTWARE\\Orbel\\Modules\\") + module + "\\" + module + "\\FileFormats");
        ASSERT_TRUE(key && key->setString({}, formats));
    }
}

constexpr const char* kBuiltInImports =
    "DXF Files (*.dxf)|*.dxf|Import Control Files (*.icf)|*.icf|Compressed files (*.zip)|*.zip|"
    "DWG Files (*.dwg)|*.dwg|NTF Files (*.ntf)|*.ntf|ArcView ShapeFiles (*.shp)|*.shp|"
    "CLIFF files (*.cli)|*.cli|DGN Files (*.dgn)|*.dgn";
constexpr const char* kBuiltInExports =
    "NTF Files (*.ntf)|*.ntf|DXF Files (*.dxf)|*.dxf|ArcView ShapeFiles (*.shp)|*.shp|"
    "CLIFF files (*.cli)|*.cli|DGN Files (*.dgn)|*.dgn";

// The built-in filters first, the modules' next (a pattern listed already, whatever its case,
// is not listed again; keys without IMPORT or EXPORT passed over), what DocSink adds while it
// is told, "All Files" last in the import list; the settings' extensions choose the defaults.
// A second initialisation builds the same lists, not longer ones. DocSink hears of each, and
// of the document's initialisation after it.
TEST_F(FileHooks, InitialiseDocumentBuildsTheFilterListsInOrder) {
    RegisterModuleFormats({{"Shape", "Shapefile|*.SHP"}, {"Gml", "GML|*.gml"}, {"Dgn", "Design|*.dgn"},
                           {"Clf", "CLIFF|*.clf"}, {"Skip", "Skipped|*.skp"}});
    std::ofstream(TREVAST_MODULE::MainIniPath) << "[MODULES]\nShapeImport=Shape,D\nGmlImport=Gml\nDgnExport=Dgn\n"
                                                  "cliff.export.2=Clf\nRenderer=Skip\n"
                                                  "[General]\nDefaultImportFilter=GML\nDefaultExportFilter=Clf\n";
    host_testing::RegisterScriptedSinks({"DocSink"}, "DocSink.HookInitialiseDocument answer=0");
    host_testing::SetSinkHook([](std::string_view, std::string_view event, com::VARIANT*[5]) {
        if (event != "HookInitialiseDocument") return;
        IOBOX_MODULE::RegisterImportFilter("GPS logs (*.gps)", "*.gps");
        IOBOX_MODULE::RegisterImpExpFilter("Keyhole (*.kml)", "*.kml");
        IOBOX_MODULE::RegisterExportFilter("Drawings (*.DXF)", "*.DXF");
    });
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        HOOKS_MODULE::HookInitialiseDocument();
        EXPECT_EQ(IOBOX_MODULE::ImportFilterList, std::string(kBuiltInImports) +
                                                      "|GML (*.gml)|*.gml|GPS logs (*.gps)|*.gps|Keyhole (*.kml)|*.kml"
                                                      "|All Files (*.*)|*.*");
        EXPECT_EQ(IOBOX_MODULE::ExportFilterList, std::string(kBuiltInExports) + "|CLIFF (*.clf)|*.clf|Keyhole (*.kml)|*.kml");
        // The modules are the readers and writers of their formats all the same.
        EXPECT_EQ(TREVAST_MODULE::ModuleImportFormats, "*.SHP*.GML");
        EXPECT_EQ(TREVAST_MODULE::ModuleExportFormats, "*.DGN*.CLF");
        EXPECT_EQ(IOBOX_MODULE::DefaultImportFilterIndex, 9);
        EXPECT_EQ(TREVAST_MODULE::IDFilterIndex, 9);
        EXPECT_EQ(EXPORT_MODULE::ExportFilterIndex, 6);
    }
    HOOKS_MODULE::HookInitialise();
    EXPECT_EQ(host_testing::SinkLog(),
              "DocSink Fire HookInitialiseDocument\nDocSink Fire HookInitialiseDocument\nDocSink Fire HookInitialise\n");
}

// Without settings NTF is both lists' default; an extension no pair has leaves the default as
// it was. A sink that declines or fails changes nothing of the lists.
TEST_F(FileHooks, InitialiseDocumentDefaultsToNtf) {
    struct Case {
        const char* settings;
        bool failingSink;
        std::int16_t importIndex, exportIndex;
    } const cases[] = {
        {"", false, 5, 1},
        {"[General]\nDefaultImportFilter=zip\nDefaultExportFilter=DGN\n", true, 3, 5},
        {"[General]\nDefaultImportFilter=xyz\nDefaultExportFilter=icf\n", false, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        std::ofstream(TREVAST_MODULE::MainIniPath) << c.settings;
        if (c.failingSink)
            host_testing::RegisterRaisingExtension({"DocSink"});
        else
            host_testing::RegisterScriptedSinks({"DocSink"});
        IOBOX_MODULE::DefaultImportFilterIndex = EXPORT_MODULE::ExportFilterIndex = 7;
        HOOKS_MODULE::HookInitialiseDocument();
        EXPECT_EQ(IOBOX_MODULE::ImportFilterList, std::string(kBuiltInImports) + "|All Files (*.*)|*.*");
        EXPECT_EQ(IOBOX_MODULE::ExportFilterList, kBuiltInExports);
        EXPECT_EQ(IOBOX_MODULE::DefaultImportFilterIndex, c.importIndex);
        EXPECT_EQ(EXPORT_MODULE::ExportFilterIndex, c.exportIndex);
    }
}

// Reads or writes the case's file through its hook with the case's DocSink, a registered
// module: what the hook answers, the boxes, the sink's calls and no file written.
void FileHooks::Check(const FileCase& c) {
    SCOPED_TRACE(c.what);
    const std::string folder = TREVAST_MODULE::HomeDir + "files/";
    fs::create_directories(folder);
    const std::string path = folder + c.name;
    fs::remove(path);
    if (!c.exporting) std::ofstream(path) << "x\n";
    if (c.sink == kFailingSink)
        host_testing::RegisterRaisingExtension({"DocSink"});
    else if (c.sink != kNoSink)
        host_testing::RegisterScriptedSinks({"DocSink"}, "DocSink.* answer=" + std::to_string(c.sink));
    const std::size_t seen = Shown();
    if (c.message) boxes().expect(1, c.message);
    std::int32_t area = 1;
    const std::int32_t result = c.exporting ? (HOOKS_MODULE::HookExportFile(area, path) ? 1 : 0)
                                            : HOOKS_MODULE::HookReadFile(path, "options", "Source");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Shown() - seen, c.message ? 1u : 0u);
    EXPECT_EQ(boxes().pending(), 0u);
    if (c.exporting) {
        EXPECT_FALSE(fs::exists(path));
        if (c.message) {
            EXPECT_EQ(boxes().boxes().back().style(), 64u + 4096u);
        }
    }
    const std::string told = c.exporting ? "DocSink Fire HookExportFile 1 \"" + path + "\"\n"
                                         : "DocSink Fire HookReadFile \"" + path + "\" \"options\"\n";
    if (c.sink == kFailingSink) {
        EXPECT_EQ(host_testing::RaisingLog(), c.sinkTold ? "Fire\n" : "");
    } else if (c.sink != kNoSink) {
        EXPECT_EQ(host_testing::SinkLog(), c.sinkTold ? told : "");
    }
    host_testing::UnloadAll({"DocSink"});
    // Listed no more, so that the next case's "no sink" finds none to load again.
    ShellExtensionManager().Configure("DocSink", "");
}

// Who reads or writes a file the engine does not: ".CLI" in any case goes to the CLIFF
// exchange whatever DocSink would say; any other file to DocSink, whose answer other than -1
// is its own reading or writing; a sink that declines leaves it to the built-in exchanges
// (here refusing every file), and an export nobody takes is told once and writes nothing.
TEST_F(FileHooks, TheFileNameChoosesWhoReadsOrWritesIt) {
    OpenNewDocumentTables();
    const FileCase cases[] = {
        {"read CLIFF, a sink that would read it", false, "SURVEY.CLI", 0, -1, kNoCliff, false},
        {"read CLIFF in mixed case, no sink", false, "survey.cLi", kNoSink, -1, kNoCliff, false},
        {"read .cli that is not the ending", false, "survey.cli.txt", kNoSink, -1, kNoAscii, false},
        {"read, no sink", false, "notes.txt", kNoSink, -1, kNoAscii, false},
        {"read, the sink reads it", false, "notes.txt", 0, 0, nullptr, true},
        {"read, the sink answers a number of its own", false, "notes.txt", 7, 0, nullptr, true},
        {"read, the sink declines", false, "notes.txt", -1, -1, kNoAscii, true},
        {"write CLIFF, a sink that would write it", true, "roads.Cli", 0, 0, kNoWriter, false},
        {"write, no sink", true, "roads.xyz", kNoSink, 0, kNoWriter, false},
        {"write a shapefile, no sink", true, "roads.shp", kNoSink, 0, kNoWriter, false},
        {"write, the sink writes it", true, "roads.xyz", 0, 1, nullptr, true},
        {"write, the sink answers a number of its own", true, "roads.xyz", 3, 1, nullptr, true},
        {"write, the sink declines", true, "roads.xyz", -1, 0, kNoWriter, true},
    };
    for (const FileCase& c : cases) Check(c);
}

// A DocSink whose Fire fails has read or written nothing: the file goes to the built-in
// exchanges as when it declines (its error number is no answer).
TEST_F(FileHooks, AFailingDocSinkLeavesTheFileToTheBuiltInExchanges) {
    OpenNewDocumentTables();
    const FileCase cases[] = {
        {"read", false, "notes.txt", kFailingSink, -1, kNoAscii, true},
        {"read CLIFF", false, "notes.cli", kFailingSink, -1, kNoCliff, false},
        {"write", true, "roads.xyz", kFailingSink, 0, kNoWriter, true},
    };
    for (const FileCase& c : cases) Check(c);
}

// NTF holds layer codes up to 9999: every layer of the area's features above it that is not
// Pseudo is named once, one a line, and the export is cancelled; Pseudo layers, layers at the
// limit, rows without a layer and layers the table lacks pass.
TEST_F(FileHooks, LayerCodesAboveNtfsLimitAreNamedOnceEach) {
    OpenDocumentWithLayers();
    auto& db = *DBMGR_MODULE::TrevastDB;
    struct Layer {
        std::int32_t id;
        const char* name;
        int code;
        const char* pseudo;
    } const layers[] = {{9001, "Wide", 10000, "False"}, {9002, "Pseudo wide", 10000, "True"},
                        {9003, "At the limit", 9999, "False"}, {9004, "Wider", 32767, "Null"},
                        {9005, "Unused", 20000, "False"}};
    for (const Layer& l : layers)
        db.execute("INSERT INTO Layers (LayerID, Name, Code, Pseudo) VALUES (" + std::to_string(l.id) + ", '" + l.name +
                   "', " + std::to_string(l.code) + ", " + l.pseudo + ")");
    auto& areaDb = AREAS_MODULE::AreaTableDatabase(1);
    const std::string table = AREAS_MODULE::AreaTableName(1);
    const auto add = [&](int feature, const char* layer) {
        areaDb.execute("INSERT INTO " + table + " (FeatureID, LayerID, StateFlags) VALUES (" + std::to_string(feature) +
                       ", " + layer + ", 0)");
    };
    add(1, "9003");
    add(2, "9002");
    add(3, "Null");
    add(4, "8888");
    EXPECT_FALSE(HOOKS_MODULE::CheckNTFLayerCodes(1));
    EXPECT_EQ(Shown(), 0u);

    add(5, "9004");
    add(6, "9001");
    add(7, "9004");
    add(8, "9001");
    boxes().expect(1, "Layer Codes");
    EXPECT_TRUE(HOOKS_MODULE::CheckNTFLayerCodes(1));
    ASSERT_EQ(Shown(), 1u);
    EXPECT_EQ(boxes().boxes().back().style(), 64u);
    // Without the main window the box is the system's, its text as given.
    const std::string text = boxes().boxes().back().text;
    const bool wideFirst = text.find("Wide\r") < text.find("Wider\r");
    EXPECT_EQ(text, std::string("The following layers have Layer Codes greater than 9999:\r") +
                        (wideFirst ? "Wide\rWider\r" : "Wider\rWide\r") +
                        "For NTF export to function correctly, these should be changed via the Layer Control. "
                        "Cancelling export.");
}

}  // namespace
