/*
 * Checks how a document takes its settings from an ini file, and how it repairs quadrant entries
 * that disagree with the feature index. A settings test writes a file into the test folder, passes
 * its name to SetIniFileName and reads the results from the document, its undo managers, its
 * storages and process-wide switches. Those switches outlive the document, so tests that rely on a
 * value load a file or set the switch first. Expected error messages are queued with the scripted
 * prompter before the call that raises them. The repair tests use a native dataset with real
 * storages in place of a settings file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/TEXT.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/storage_testing.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/ZFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "core/view/INTERRUPT.h"
#include "platform/com/classreg.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
using platform::testing::testHome;

namespace {

// Each call overwrites the same doc.ini, so a second call changes the settings behind a path
// returned earlier. The temporary stream is closed at the end of its statement, so the text is on
// disk before the path is returned.
std::string SettingsFile(const std::string& text) {
    const std::string path = (testHome() / "doc.ini").string();
    std::ofstream(path, std::ios::binary) << symtest::WithSymbolFiles(text);
    return path;
}

// The settings file holding the text as it is.
std::string RawSettingsFile(const std::string& text) {
    const std::string path = (testHome() / "doc.ini").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Gives the part of the descriptor before the first semicolon, or all of it when there is none,
// since substr accepts npos as a length. A missing storage becomes "none", which spares the
// callers a null check.
std::string TypeOf(const clsStorage* storage) {
    if (!storage) return "none";
    const std::string descriptor = storage->GetTypeDescriptor();
    return descriptor.substr(0, descriptor.find(';'));
}

}  // namespace

TEST(DocumentSettings, DefaultsFromAnEmptyFile) {
    clsCoreDoc doc;
    const std::string file = SettingsFile("");
    // These three are set to the opposite of their defaults, so the expectations below can only
    // pass if loading an empty file writes them.
    CoreTraceFlags = 0xFF;
    QDFNewStreamReclaimOK = false;
    CheckQuadtreeDuringUnload = false;
    doc.SetIniFileName(file.c_str());

    EXPECT_EQ(doc.GetIniFileName(), file);
    EXPECT_EQ(CoreTraceFlags, 0u);
    EXPECT_TRUE(QDFNewStreamReclaimOK);
    EXPECT_TRUE(CheckQuadtreeDuringUnload);
    EXPECT_FALSE(DestroyWaitingDuringUnload);
    EXPECT_FALSE(UseDCFontMeasurement);
    EXPECT_FALSE(RemeasurePagedText);
    EXPECT_FALSE(QuickZipTest);
    EXPECT_TRUE(doc.GetPreDatasetVB());
    EXPECT_TRUE(doc.GetSavePointsOfInterest());
    EXPECT_EQ(doc.GetCopyBufferSize(), 16384);
    EXPECT_FALSE(doc.GetDontCheckDLDFiles());
    EXPECT_FALSE(doc.GetAllowImportIfNotEmpty());
    EXPECT_EQ(doc.GetStateFolder(), "");
    // With no state folder the storage names stay bare; with one they are joined to it, as the
    // next test shows.
    EXPECT_EQ(doc.GetWorkStoragePath(), "WORK.STG");
    EXPECT_EQ(doc.GetCheckpointStoragePath(), "CHKPT.STG");
    EXPECT_EQ(TypeOf(doc.GetWorkStorage()), "filesystem");
    EXPECT_EQ(TypeOf(doc.GetCheckpointStorage()), "filesystem");
    EXPECT_EQ(TypeOf(doc.GetDocumentStorage()), "filesystem");
    EXPECT_EQ(GetAppFolder(), std::filesystem::current_path().string());
}

// Gives nearly every key a value other than its default, so a key that is not read shows up as a
// failure. The switches for tracing count as on for any 16-bit value but 0, including 2 and -1.
TEST(DocumentSettings, ReadFromTheFile) {
    clsCoreDoc doc;
    const std::string file = SettingsFile(
        "[Debug]\r\nOLETrace=1\r\nPaging=2\r\nStorage=-1\r\nNoTracing=65536\r\nQDFNewStreamReclaimOK=0\r\n"
        "CheckQuadtreeDuringUnload=0\r\nDestroyWaitingDuringUnload=1\r\n"
        "[Compatibility]\r\nPreDatasetVB=0\r\n"
        "[General]\r\nUseDCFontMeasurement=1\r\nRemeasurePagedText=1\r\nSavePointsOfInterest=0\r\nQuickZipTest=1\r\n"
        "DLDDontCheckFilesExist=1\r\nAllowImportIfNotEmpty=1\r\nWorkStorageName=W.STG\r\n"
        "CheckpointStorageName=sub\\C.STG\r\nWorkStorageType=none\r\nCheckpointStorageType=QDF\r\n"
        "[Paths]\r\nState=C:\\TVXSTATE\r\n");
    doc.SetIniFileName(file.c_str());

    // NoTracing=65536 is 0 as a 16-bit value: off.
    EXPECT_EQ(CoreTraceFlags, TRACE_OLE | TRACE_PAGING | TRACE_STORAGE);
    EXPECT_FALSE(QDFNewStreamReclaimOK);
    EXPECT_FALSE(CheckQuadtreeDuringUnload);
    EXPECT_TRUE(DestroyWaitingDuringUnload);
    EXPECT_TRUE(UseDCFontMeasurement);
    EXPECT_TRUE(RemeasurePagedText);
    EXPECT_TRUE(QuickZipTest);
    EXPECT_FALSE(doc.GetPreDatasetVB());
    EXPECT_FALSE(doc.GetSavePointsOfInterest());
    EXPECT_TRUE(doc.GetDontCheckDLDFiles());
    EXPECT_TRUE(doc.GetAllowImportIfNotEmpty());
    // The drive letter is dropped, backslashes become slashes and a closing slash is added:
    // C:\TVXSTATE turns into /TVXSTATE/. The storage names are put behind it, with their own
    // backslashes converted too.
    EXPECT_EQ(doc.GetStateFolder(), "/TVXSTATE/");
    EXPECT_EQ(doc.GetWorkStoragePath(), "/TVXSTATE/W.STG");
    EXPECT_EQ(doc.GetCheckpointStoragePath(), "/TVXSTATE/sub/C.STG");
    EXPECT_EQ(TypeOf(doc.GetWorkStorage()), "none");
    // The file says QDF in capitals, so type names are matched without regard to case.
    EXPECT_EQ(TypeOf(doc.GetCheckpointStorage()), "qdf");
    EXPECT_EQ(TypeOf(doc.GetDocumentStorage()), "filesystem");
}

TEST(DocumentSettings, CopyBufferSizeIsHeldWithinItsLimits) {
    struct Case {
        const char* value;
        std::int32_t size;
    };
    // Numbers are held between 4096 and 32767, and even one too large for 32 bits ends at the
    // upper limit. Text without a number gives the default 16384, not 0, which would have been
    // raised to 4096. Leading blanks are skipped and reading stops at the first character that is
    // no digit, so " 5000 bytes" is 5000.
    const Case cases[] = {{"8192", 8192}, {"100", 4096}, {"-5", 4096}, {"40000", 32767},
                          {"99999999999999", 32767}, {"abc", 16384}, {"", 16384}, {" 5000 bytes", 5000}};
    for (const Case& c : cases) {
        clsCoreDoc doc;
        const std::string file = SettingsFile(std::string("[General]\nCopyBufferSize=") + c.value + "\n");
        doc.SetIniFileName(file.c_str());
        EXPECT_EQ(doc.GetCopyBufferSize(), c.size) << c.value;
    }
}

// An unknown type gives one message for each storage and a null pointer in place of an object, so
// callers have to expect null from all three getters.
TEST(DocumentSettings, UnknownStorageTypesLeaveNoObjectAndAreReported) {
    scriptedPrompter().expect(1, "Unknown storage type specified for work storage");
    scriptedPrompter().expect(1, "Unknown storage type specified for checkpoint");
    scriptedPrompter().expect(1, "Unknown storage type specified for document");
    clsCoreDoc doc;
    // "none" is no storage for the work and checkpoint storages only.
    const std::string file =
        SettingsFile("[General]\nWorkStorageType=ole\nCheckpointStorageType=tape\nDocumentStorageType=none\n");
    doc.SetIniFileName(file.c_str());
    EXPECT_EQ(doc.GetWorkStorage(), nullptr);
    EXPECT_EQ(doc.GetCheckpointStorage(), nullptr);
    EXPECT_EQ(doc.GetDocumentStorage(), nullptr);

    // Naming the file again makes the storage objects anew.
    SettingsFile("[General]\n");
    // The path is unchanged but the file has new content: the settings are read again on each
    // call, not only when the name differs.
    doc.SetIniFileName(file.c_str());
    EXPECT_EQ(TypeOf(doc.GetWorkStorage()), "filesystem");
    EXPECT_EQ(TypeOf(doc.GetDocumentStorage()), "filesystem");
}

// The function reports false without a current document and also when that document has not loaded
// its settings yet.
TEST(DocumentSettings, TheCurrentDocumentsStorages) {
    clsStorage* work = nullptr;
    clsStorage* document = nullptr;
    bool readOnly = false;
    EXPECT_FALSE(GetDocumentStorages(&work, &document, &readOnly));

    clsCoreDoc doc;
    GetCoreApp()->SetDoc(&doc);
    EXPECT_FALSE(GetDocumentStorages(&work, &document, &readOnly));  // no settings file yet

    const std::string file = SettingsFile("[General]\nWorkStorageType=none\n");
    doc.SetIniFileName(file.c_str());
    doc.SetReadOnly(true);
    // A deliberately wrong value that is only compared, never followed. It shows that a missing
    // work storage is written as null instead of being left as the caller had it.
    work = reinterpret_cast<clsStorage*>(&doc);
    ASSERT_TRUE(GetDocumentStorages(&work, &document, &readOnly));
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(document, doc.GetDocumentStorage());
    EXPECT_NE(document, nullptr);
    EXPECT_TRUE(readOnly);
    // A caller may pass null for any result that it does not need.
    EXPECT_TRUE(GetDocumentStorages(nullptr, nullptr, nullptr));
    // The document is a local object, so the application must let go of it before the test ends.
    GetCoreApp()->SetDoc(nullptr);
}

namespace {

// Default stream formatting has six significant digits and switches to an exponent from a million
// on, which is why the import units appear as 1e+06 in the table below.
std::string Text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
// An integer converts equally well to double and to bool, so passing one would be ambiguous; that
// is why many callers cast to double.
std::string Text(bool value) { return value ? "1" : "0"; }

// The class the document publishes for the plot composition control.
constexpr CLSID MAP_SERVER_CLASS{0x210DD0C0, 0xEB13, 0x6E3B, {0x9F, 0x10, 0x61, 0xE3, 0x54, 0x0D, 0xAC, 0xE4}};

}  // namespace

// Every key of an empty settings file takes its default, wherever the value lands: the
// process-wide switches (set to the other value first), the document and its undo managers.
TEST(DocumentSettings, AnEmptyFileGivesEveryDefault) {
    // Every trace bit is set, so the later 0 has to come from the file being loaded.
    CoreTraceFlags = 0xFFFF;
    ActivateFPClear = QDFNewStreamReclaimOK = CheckQuadtreeDuringUnload = EnableGreeking = false;
    DestroyWaitingDuringUnload = UseDCFontMeasurement = RemeasurePagedText = QuickZipTest = true;
    MagScaleMode = OutlinePolygons = GlobalDrawOrder = SuppressRedrawDropout = true;
    MaxMagPixSize = MinFastDrawScale = MaxFastDrawPoints = 1;
    // Replaces the interrupt keys by a single one, so that the default pair 27,2 must have been
    // set anew.
    ParseInterruptKeycodes("9");

    // Allocated with new because the view takes the document over and destroys it when it lets go;
    // a local object would be destroyed twice.
    auto* doc = new clsCoreDoc;
    clsCoreView view;
    view.SetDocument(doc);
    doc->SetIniFileName(SettingsFile("").c_str());

    // One setting: its key, the expected text, where the value ends up, and the text of what was
    // found there. All values are compared as text so that numbers, flags and names fit into one
    // table.
    struct Row {
        const char* key;
        std::string defaultValue;
        const char* landing;
        std::string value;
    };
    const std::vector<std::int16_t> codes = GetInterruptKeycodes();
    // The values are read while the table is built, so it has to stand after the load. A switch
    // changed later would not show in it.
    const Row rows[] = {
        {"OLETrace, OLETraceArgs, Paging, Storage, NoTracing", "0", "CoreTraceFlags", Text(double(CoreTraceFlags))},
        {"ActivateFPClear", "1", "ActivateFPClear", Text(ActivateFPClear)},
        {"QDFNewStreamReclaimOK", "1", "QDFNewStreamReclaimOK", Text(QDFNewStreamReclaimOK)},
        {"CheckQuadtreeDuringUnload", "1", "CheckQuadtreeDuringUnload", Text(CheckQuadtreeDuringUnload)},
        {"DestroyWaitingDuringUnload", "0", "DestroyWaitingDuringUnload", Text(DestroyWaitingDuringUnload)},
        {"CoreWarningsOnShutdown", "1", "document", Text(doc->GetCoreWarningsOnShutdown())},
        {"PreDatasetVB", "1", "document", Text(doc->GetPreDatasetVB())},
        {"MaxMagPixSize", "16", "MaxMagPixSize", Text(MaxMagPixSize)},
        {"UseDCFontMeasurement", "0", "UseDCFontMeasurement", Text(UseDCFontMeasurement)},
        {"RemeasurePagedText", "0", "RemeasurePagedText", Text(RemeasurePagedText)},
        {"SavePointsOfInterest", "1", "document", Text(doc->GetSavePointsOfInterest())},
        {"QuickZipTest", "0", "QuickZipTest", Text(QuickZipTest)},
        {"MagScaleMode", "0", "MagScaleMode", Text(MagScaleMode)},
        {"OutlinePolygons", "0", "OutlinePolygons", Text(OutlinePolygons)},
        {"GlobalDrawOrder", "0", "GlobalDrawOrder", Text(GlobalDrawOrder)},
        {"SuppressRedrawDropout", "0", "SuppressRedrawDropout", Text(SuppressRedrawDropout)},
        {"MinFastDrawScale", "450", "MinFastDrawScale", Text(double(MinFastDrawScale))},
        {"MaxFastDrawPoints", "350", "MaxFastDrawPoints", Text(double(MaxFastDrawPoints))},
        {"EnableGreeking", "1", "EnableGreeking", Text(EnableGreeking)},
        {"textNormScale", "1250", "document", Text(double(doc->GetTextNormScale()))},
        {"textNormScale", "1250", "core application", Text(double(GetCoreApp()->GetTextNormScale()))},
        {"CopyBufferSize", "16384", "document", Text(double(doc->GetCopyBufferSize()))},
        {"State", "", "document", doc->GetStateFolder()},
        {"WorkStorageName", "WORK.STG", "document", doc->GetWorkStoragePath()},
        {"CheckpointStorageName", "CHKPT.STG", "document", doc->GetCheckpointStoragePath()},
        {"WorkStorageType", "filesystem", "document", TypeOf(doc->GetWorkStorage())},
        {"CheckpointStorageType", "filesystem", "document", TypeOf(doc->GetCheckpointStorage())},
        {"DocumentStorageType", "filesystem", "document", TypeOf(doc->GetDocumentStorage())},
        {"(import units: Metres)", "1e+06", "document", Text(doc->GetImportUnits())},
        {"DocUndoStackSize", "10", "document's undo manager", Text(double(doc->GetUndoManager().GetStackSize()))},
        {"ViewUndoStackSize", "20", "view's undo manager", Text(double(view.GetUndoManager().GetStackSize()))},
        // "Building Seed" names no shape: the document's own stays the default.
        {"Default Symbol", "Default", "default shape", doc->GetDefaultShape()->GetName()},
        {"SelectionHandleStyle", "CornerHandles", "document (style 1)",
         doc->GetSelectionHandleStyle() == 1 ? "CornerHandles" : "?"},
        {"FixMultiQuadrantReferences", "0", "document", Text(doc->GetFixMultiQuadrantReferences())},
        {"DLDRastersAreICFs", "0", "document", Text(doc->GetDLDRastersAreICFs())},
        {"DLDDontCheckFilesExist", "0", "document", Text(doc->GetDontCheckDLDFiles())},
        {"AllowImportIfNotEmpty", "0", "document", Text(doc->GetAllowImportIfNotEmpty())},
        {"InterruptKeycodes", "27,2", "interrupt keys",
         codes.size() == 2 ? Text(double(codes[0])) + "," + Text(double(codes[1])) : "?"},
    };
    // EXPECT lets the loop go on, so a single run names every default that is wrong.
    for (const Row& row : rows) EXPECT_EQ(row.value, row.defaultValue) << row.key << " -> " << row.landing;

    // What the loader makes: the three dictionaries and the scale variable of the system set.
    EXPECT_EQ(doc->GetShapeDictionary(1)->GetName(), "Shapes");
    EXPECT_EQ(doc->GetShapeDictionary(2)->GetName(), "Markers");
    EXPECT_EQ(doc->GetShapeDictionary(3)->GetName(), "Templates");
    EXPECT_EQ(doc->GetShapeVariables()->Get("_SCALE").Value.Double, 1.0);
    view.SetDocument(nullptr);  // the last view takes the document with it
}

// Follows single keys to their limits. Each case also checks the three keys it does not touch,
// which must keep their defaults.
TEST(DocumentSettings, EdgesOfTheValues) {
    struct Case {
        const char* settings;
        std::int32_t docUndo;
        std::int32_t viewUndo;
        std::int32_t copyBuffer;
        std::int32_t handleStyle;
    };
    // Undo stack sizes are held between 1 and 75: 200 becomes 75, while 0 and -5 become 1. A value
    // that is no number, such as x, gives the default 20. An unknown handle style falls back to 1,
    // and since dragbar in small letters is unknown, it does so too.
    const Case cases[] = {
        {"DocUndoStackSize=200\nViewUndoStackSize=-5\n", 75, 1, 16384, 1},
        {"DocUndoStackSize=-5\nViewUndoStackSize=200\n", 1, 75, 16384, 1},
        {"DocUndoStackSize=0\nViewUndoStackSize=x\n", 1, 20, 16384, 1},
        {"CopyBufferSize=1000\n", 10, 20, 4096, 1},
        {"CopyBufferSize=100000\n", 10, 20, 32767, 1},
        {"CopyBufferSize=0\n", 10, 20, 4096, 1},
        {"SelectionHandleStyle=dragbar\n", 10, 20, 16384, 1},  // compared exactly
        {"SelectionHandleStyle=DragBar\n", 10, 20, 16384, 2},
    };
    for (const Case& c : cases) {
        // A new document and view for each case. The view has to be attached before the settings
        // are loaded, because ViewUndoStackSize is passed on to the view's own undo manager.
        auto* doc = new clsCoreDoc;
        clsCoreView view;
        view.SetDocument(doc);
        doc->SetIniFileName(SettingsFile(std::string("[General]\n") + c.settings).c_str());
        EXPECT_EQ(doc->GetUndoManager().GetStackSize(), c.docUndo) << c.settings;
        EXPECT_EQ(view.GetUndoManager().GetStackSize(), c.viewUndo) << c.settings;
        EXPECT_EQ(doc->GetCopyBufferSize(), c.copyBuffer) << c.settings;
        EXPECT_EQ(doc->GetSelectionHandleStyle(), c.handleStyle) << c.settings;
        // Destroys this case's document before the next one is made.
        view.SetDocument(nullptr);
    }
}

// Leaving out the work or checkpoint storage is a valid choice, whatever the case of the word, and
// the prompter is given no message to expect. For the document storage the same word is an unknown
// type.
TEST(DocumentSettings, NoneLeavesAStorageOutQuietlyExceptForTheDocument) {
    clsCoreDoc doc;
    // Nothing is reported for the work and checkpoint storages.
    doc.SetIniFileName(SettingsFile("[General]\nWorkStorageType=NONE\nCheckpointStorageType=none\n").c_str());
    EXPECT_EQ(doc.GetWorkStorage(), nullptr);
    EXPECT_EQ(doc.GetCheckpointStorage(), nullptr);
    EXPECT_EQ(TypeOf(doc.GetDocumentStorage()), "filesystem");

    scriptedPrompter().expect(1, "Unknown storage type specified for document");
    doc.SetIniFileName(SettingsFile("[General]\nDocumentStorageType=none\n").c_str());
    EXPECT_EQ(doc.GetDocumentStorage(), nullptr);
    // The second file does not mention the work storage, so it returns to the default type;
    // nothing carries over from the earlier load.
    EXPECT_EQ(TypeOf(doc.GetWorkStorage()), "filesystem");
}

// Loading replaces the switches as a whole. The first document is still alive, yet it now works
// under the values that the second one read.
TEST(DocumentSettings, TheProcessWideSwitchesFollowTheLastFileLoaded) {
    clsCoreDoc first;
    clsCoreDoc second;
    first.SetIniFileName(SettingsFile("[Debug]\nPaging=1\nOLETrace=1\n[General]\nOutlinePolygons=1\n").c_str());
    EXPECT_EQ(CoreTraceFlags, TRACE_PAGING | TRACE_OLE);
    EXPECT_TRUE(OutlinePolygons);
    second.SetIniFileName(SettingsFile("[Debug]\nStorage=1\n[General]\nMinFastDrawScale=70000\n").c_str());
    // Paging and OLE tracing are gone because the second file does not name them: the flags are
    // built anew, not added to.
    EXPECT_EQ(CoreTraceFlags, TRACE_STORAGE);
    EXPECT_FALSE(OutlinePolygons);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(MinFastDrawScale, 4464);  // a signed 16-bit value
}

// Follows the symbol files through several loads. Dictionary 0 belongs to the document itself, 1
// takes the vector symbols, 2 the markers and 3 the templates. The default shape is followed
// separately, since it can outlast the dictionary it came from.
TEST(DocumentSettings, SymbolFilesAreReadIntoTheirDictionaries) {
    const auto folder = testHome() / "lib";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "v.sym", std::ios::binary) << "DEFINE VECTOR Church\r\nEND\r\nDEFINE VECTOR Mill\r\nEND\r\n";
    std::ofstream(folder / "m.sym", std::ios::binary) << "DEFINE VECTOR Pin\r\nEND\r\n";
    std::ofstream(folder / "t.sym", std::ios::binary) << "DEFINE VECTOR Fence\r\nEND\r\n";
    // Written through RawSettingsFile, so the text already names its own symbol and bitmap paths.
    // TemplateFile is a similar key that must not be mistaken for TemplatesFile.
    const std::string paths = "[Paths]\nBitmaps=" + symtest::BitmapFolder() + "\nSymbols=" + folder.string() + "\nSymbolFile=v.sym\nMarkerFile=m.sym\n"
                              "TemplatesFile=t.sym\nTemplateFile=other.sym\n";

    clsCoreDoc doc;
    doc.SetIniFileName(RawSettingsFile(paths + "[General]\nDefault Symbol=Mill\n").c_str());
    EXPECT_NE(doc.GetShapeDictionary(1)->Find("Church"), nullptr);
    EXPECT_NE(doc.GetShapeDictionary(0)->Find("Default"), nullptr);  // the document's own stays
    // The same name is missing from the marker dictionary, so a file fills only the dictionary it
    // is named for.
    EXPECT_EQ(doc.GetShapeDictionary(2)->Find("Church"), nullptr);
    EXPECT_NE(doc.GetShapeDictionary(2)->Find("Pin"), nullptr);
    EXPECT_NE(doc.GetShapeDictionary(3)->Find("Fence"), nullptr);  // TemplatesFile, not TemplateFile
    EXPECT_EQ(doc.GetDefaultShape(), doc.FindShape("Mill"));

    // A default symbol of no shape leaves the default; each load makes the dictionaries anew.
    clsShape* mill = doc.GetDefaultShape();
    // The file no longer defines Church or Mill. Church disappears with the next load, while Mill
    // stays because it is the default shape.
    std::ofstream(folder / "v.sym", std::ios::binary) << "DEFINE VECTOR Chapel\r\nEND\r\n";
    doc.SetIniFileName(RawSettingsFile(paths + "[General]\nDefault Symbol=Nothing\n").c_str());
    EXPECT_EQ(doc.FindShape("Church"), nullptr);
    EXPECT_NE(doc.FindShape("Chapel"), nullptr);
    // The same object as before the load: a default shape lives on when the dictionary it was read
    // into is replaced.
    EXPECT_EQ(doc.GetDefaultShape(), mill);
    EXPECT_EQ(doc.FindShape("Mill"), mill);

    // A file defining the default's name anew: its shape is the one found, and named again
    // it becomes the default.
    std::ofstream(folder / "v.sym", std::ios::binary) << "DEFINE VECTOR Mill\r\nEND\r\n";
    doc.SetIniFileName(RawSettingsFile(paths + "[General]\nDefault Symbol=Mill\n").c_str());
    // Two shapes now have the name Mill. The search prefers the newly read one to the kept
    // default, and the setting then makes that one the default.
    EXPECT_NE(doc.FindShape("Mill"), mill);
    EXPECT_EQ(doc.GetDefaultShape(), doc.FindShape("Mill"));

    // Files that do not open are reported with their paths; the dictionaries stay as they were.
    scriptedPrompter().expect(1, "Could not find VECTOR symbol file " + (folder / "v.sym").string());
    scriptedPrompter().expect(1, "Could not find MARKER symbol file " + (folder / "m.sym").string());
    scriptedPrompter().expect(1, "Could not find TEMPLATE symbol file " + (folder / "t.sym").string());
    // With the folder gone all three files fail to open. The loaders are called directly here,
    // since loading the settings again would also make new dictionaries.
    std::filesystem::remove_all(folder);
    doc.LoadVectorSymbols();
    doc.LoadMarkerSymbols();
    doc.LoadTemplateSymbols();
    EXPECT_NE(doc.FindShape("Mill"), nullptr);
    EXPECT_NE(doc.GetShapeDictionary(2)->Find("Pin"), nullptr);
    EXPECT_NE(doc.GetShapeDictionary(3)->Find("Fence"), nullptr);
}

// Units are counted in microns: 1e6 for a metre, 25400 for an inch and 12 * 25400 = 304800 for a
// foot. Case does not matter, and an unknown, empty or null name means metres.
TEST(DocumentSettings, UnitNames) {
    const std::pair<const char*, double> cases[] = {
        {"Metres", 1e6}, {"m", 1e6},        {"CENTIMETRES", 1e4}, {"cm", 1e4},   {"millimetres", 1e3},
        {"mm", 1e3},     {"Inches", 25400}, {"in", 25400},        {"feet", 304800}, {"FT", 304800},
        {"microns", 1},  {"furlongs", 1e6}, {"", 1e6},            {nullptr, 1e6}};
    // The fallback text is needed because a null pointer must not be streamed as a C string.
    for (const auto& [name, units] : cases) EXPECT_EQ(clsCoreDoc::UnitsOfName(name), units) << (name ? name : "(null)");
}

// The class is published by the first load of settings, not by the constructor, and it is
// withdrawn when the document is destroyed. The inner block ends the document's life before the
// last check.
TEST(DocumentSettings, OneMapServerPublicationPerDocument) {
    {
        clsCoreDoc doc;
        EXPECT_FALSE(platform::com::LocalClassRegistry::is_published(MAP_SERVER_CLASS));
        const std::string file = SettingsFile("");
        doc.SetIniFileName(file.c_str());
        EXPECT_TRUE(doc.IsMapServerPublished());
        doc.SetIniFileName(file.c_str());  // the publication in force is kept
        EXPECT_TRUE(doc.IsMapServerPublished());
        EXPECT_TRUE(platform::com::LocalClassRegistry::is_published(MAP_SERVER_CLASS));
    }
    // The one publication went with the document.
    EXPECT_FALSE(platform::com::LocalClassRegistry::is_published(MAP_SERVER_CLASS));
}

// Runs each command with its result code and then checks the switches that the toggles leave
// behind.
TEST(DocumentSettings, DebugCommands) {
    clsCoreDoc doc;
    // Both switches are process-wide, so an earlier test could have left them on, and the results
    // of the toggles depend on where they start.
    SetQuadrantOutlineDebug(false);
    RendererDebugBounds = false;
    struct Case {
        std::int32_t command;
        std::int32_t argument;
        std::int32_t result;
    };
    // Commands 3 and 4 flip a switch and return its new state, so two calls in a row give 1 and
    // then 0 and leave it off. Command 1 accepts only the arguments 0 and 1. Numbers outside 1 to
    // 10 give 4, as 9 does too. Command 8 returns 0 although this document has no area 0x30001.
    const Case cases[] = {
        {1, 0, 2}, {1, 1, 2}, {1, 2, 3}, {1, -1, 3}, {2, 0, 3},  {3, 0, 1}, {3, 0, 0}, {4, 0, 1}, {4, 0, 0},
        {5, 0, 0}, {6, 9, 0}, {7, 0, 3}, {8, 0x30001, 0}, {9, 0, 4}, {10, 0, 3}, {0, 0, 4}, {-1, 0, 4}, {11, 0, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(doc.OrbelDebug(c.command, c.argument), c.result) << c.command << " " << c.argument;
    EXPECT_FALSE(GetQuadrantOutlineDebug());
    EXPECT_FALSE(RendererDebugBounds);
    // A single call to each, to see the switches on; after the even number of calls above they
    // were off.
    doc.OrbelDebug(3, 0);
    doc.OrbelDebug(4, 0);
    EXPECT_TRUE(GetQuadrantOutlineDebug());
    EXPECT_TRUE(RendererDebugBounds);
    // Turned off again so that later tests in the same process do not draw with them.
    SetQuadrantOutlineDebug(false);
    RendererDebugBounds = false;
}

// A native dataset of source 3 behind the document's world, with its storages, and an area
// of two lines in it.
class QuadtreeRepair : public ::testing::Test {
protected:
    static constexpr std::uint16_t SOURCE = 3;

    void SetUp() override {
        doc = new clsCoreDoc;
        // The function looks at dataset when it is called, not now: the dataset is made only
        // further down, and null is returned until then.
        world = memworld::UseAreaWorld(*doc, [this] { return static_cast<clsDataset*>(dataset.get()); });
        previousDoc = GetCoreApp()->SetDoc(doc);
        work = NewStorageOfType("filesystem");
        document = NewStorageOfType("filesystem");
        ASSERT_TRUE(work->Open((testHome() / "work").string(), STG_OPEN_CREATE));
        ASSERT_TRUE(document->Open((testHome() / "doc").string(), STG_OPEN_CREATE));
        clsDocumentStorageAccess access;
        // Gives the dataset this fixture's storages in place of the current document's. Each
        // result pointer may be null, as with GetDocumentStorages.
        access.getStorages = [this](clsStorage** w, clsStorage** d, bool* readOnly) {
            if (w) *w = work.get();
            if (d) *d = document.get();
            if (readOnly) *readOnly = false;
            return true;
        };
        access.destroyStream = [](const std::string&) {};
        // Installed before the dataset is made, and the earlier access is kept so that TearDown
        // can put it back.
        previousAccess = SetDocumentStorageAccess(std::move(access));
        dataset = std::make_unique<clsNativeDataset>();
        // release gives up the record here, so the fixture must not delete it.
        ASSERT_EQ(dataset->Connect(stgtest::SourceRecord("Roads", "Native", DSTYPE_NATIVE, SOURCE).release()), DS_OK);
        world->SetSourceDataset(SOURCE, dataset.get());
        ASSERT_EQ(dataset->CreateArea("A", SOURCE, ANY_AREA_NUMBER, &areaID), DS_OK);
        stgtest::Created created;
        created.Add(stgtest::NewLine(areaID, 1, 1e6, 1e6, 1e6, 1e6));
        created.Add(stgtest::NewLine(areaID, 2, 5e6, 5e6, 1e6, 1e6));
        ASSERT_EQ(dataset->AddImportedFeatures(&created.list, dataset->GetArea(areaID)), DS_OK);
    }
    // The order matters: the world forgets the dataset before it is destroyed, and the dataset
    // goes while its storages are still open. The storage access refers to this fixture, so it is
    // replaced before the fixture dies, and the document is deleted only after the application has
    // let go of it.
    void TearDown() override {
        world->RemoveSourceDataset(SOURCE);
        dataset.reset();
        work->Close(0);
        document->Close(0);
        SetDocumentStorageAccess(std::move(previousAccess));
        GetCoreApp()->SetDoc(previousDoc);
        delete doc;
    }

    clsQuadtree* Tree() const { return dataset->GetQuadtree(); }
    // The quadrants holding the feature.
    std::vector<clsQuadrant*> Holders(clsDrawnObject* feature) {
        std::vector<clsQuadrant*> holders;
        clsQuadrantIterator quadrants(Tree(), QTI_DEFER_PAGED_OUT, nullptr);
        clsQuadrant* quadrant = nullptr;
        // A step of 0 delivers a quadrant and QT_WALK_MARKER is passed over; any other value ends
        // the walk.
        for (std::int32_t step; (step = quadrants.Next(&quadrant)) == 0 || step == QT_WALK_MARKER;)
            if (step == 0 && quadrant->FindFeature(feature->GetID(), feature->GetAreaID()) == feature)
                holders.push_back(quadrant);
        return holders;
    }

    clsCoreDoc* doc = nullptr;
    clsCoreDoc* previousDoc = nullptr;
    memworld::AreaWorld* world = nullptr;
    std::unique_ptr<clsStorage> work;
    std::unique_ptr<clsStorage> document;
    clsDocumentStorageAccess previousAccess;
    std::unique_ptr<clsNativeDataset> dataset;
    std::int32_t areaID = 0;
};

// Repair trusts the index: where a feature is held by several quadrants, the one that its record
// names keeps it and the others lose it.
TEST_F(QuadtreeRepair, AStrayEntryLeavesAndTheIndexedOneStays) {
    clsDrawnObject* line = dataset->FindFeature(1, areaID, nullptr);
    ASSERT_NE(line, nullptr);
    const std::vector<clsQuadrant*> before = Holders(line);
    ASSERT_EQ(before.size(), 1u);
    clsQuadrant* home = before.front();
    // The index and the tree agree at the start, so the disagreement below is entirely the test's
    // doing.
    EXPECT_EQ(clsFeatureIndex(areaID, Tree()).Lookup(1), home->GetID());

    // A second entry of the line in another quadrant, which the index does not know; and a
    // feature that only a quadrant holds, without a record in the index.
    clsQuadrant* stray = home->GetChild(0) ? home->GetChild(0) : home->CreateChild(0);
    ASSERT_NE(stray, nullptr);
    ASSERT_EQ(stray->AddFeature(line), 0);
    clsPolyline* loose = stgtest::NewLine(areaID, 9, 1e6, 1e6, 1e5, 1e5);
    ASSERT_EQ(stray->AddFeature(loose), 0);
    // Confirms that the damage is in place; otherwise the repair could pass by finding nothing to
    // do.
    ASSERT_EQ(Holders(line).size(), 2u);

    // The result is the number of entries taken out. The loose feature is not counted, because
    // without an index record its only entry is left alone.
    EXPECT_EQ(doc->RepairQuadtreeReferences(areaID), 1);
    EXPECT_EQ(Holders(line), std::vector<clsQuadrant*>{home});
    EXPECT_EQ(Holders(loose), std::vector<clsQuadrant*>{stray});  // nowhere else to find it
    // The second line, which was in order from the start, is not disturbed.
    EXPECT_EQ(Holders(dataset->FindFeature(2, areaID, nullptr)).size(), 1u);

    // The debug command does the same; nothing is left to take out.
    EXPECT_EQ(doc->OrbelDebug(8, areaID), 0);
    // The loose feature is still in its quadrant, so 0 also shows that such an entry is not
    // reported on later runs.
    EXPECT_EQ(doc->RepairQuadtreeReferences(areaID), 0);
    // Only a native dataset is repaired.
    EXPECT_EQ(doc->RepairQuadtreeReferences(MakeAreaID(SOURCE + 1, 1)), -1);
}
