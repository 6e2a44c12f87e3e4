// The document's files as scripts reach them: creating, opening, updating, checkpointing,
// reverting, compacting, moving and deleting a document, storage conversion, packed files,
// and imports through the core's driver, every member called late-bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/tests/export_testing.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/STGMGR.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/document_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

namespace oadoc_files_test {
namespace {

namespace com = platform::com;
namespace fs = std::filesystem;
using com::Late;
using com::Ptr;
using com::Variant;
using namespace doctest_fixture;
using stgtest::Messages;
using stgtest::QuietReports;
using stgtest::Saw;

// Strings enter a script call through here and come back through TextOf, so a path can be compared
// with the std::string it was built from.
Variant Text(const std::string& text) { return Variant::from_utf8(text); }

// Conversion goes through VariantChangeType, so a result of another variant type is read as text
// if it has a text form. A failed conversion gives "?" rather than "", because many tests expect
// an empty string and would otherwise pass on a value that could not be read.
std::string TextOf(const VARIANT& value) {
    Variant text;
    if (FAILED(com::VariantChangeType(&text, &value, 0, com::VT_BSTR))) return "?";
    return com::bstr_to_utf8(text.bstrVal);
}

// The marker -12345 for a failed conversion differs from the literal results the tests expect,
// such as 0, 1, 2, 7, 42 and -1. A VT_BOOL converts to its stored number, which lets a VT_BOOL
// holding 42 be read as 42.
std::int32_t LongOf(const VARIANT& value) {
    Variant number;
    if (FAILED(com::VariantChangeType(&number, &value, 0, com::VT_I4))) return -12345;
    return number.lVal;
}

// Strict on purpose of the check: both the type VT_BOOL and the exact value VARIANT_TRUE (-1) are
// needed. A VT_I4 of 1 or a VT_BOOL holding 42 is not true here, and neither is an empty variant.
bool TrueOf(const VARIANT& value) { return value.vt == com::VT_BOOL && value.boolVal == VARIANT_TRUE; }

// A MapDocument over a document, called by name.
struct Script {
    // The reference that NewMapDocument returns is adopted, so face owns it. late is built from
    // face.get(), which is why face must stay declared before late: members are initialised in
    // declaration order. The document is only pointed at, and the tests declare it before the
    // Script so that it is destroyed after it.
    explicit Script(clsCoreDoc& doc) : face(Ptr<IMapDocument>::adopt(NewMapDocument(&doc))), late(face.get()) {}
    Ptr<IMapDocument> face;
    Late late;
};

// Searches the default area only; a feature with the same ID in another area does not count.
bool HasLine(TestDocument& d, std::int32_t id) { return d.world().FindFeature(id, DEFAULT_AREA, nullptr) != nullptr; }

// A document with its own settings file naming the three storage types, current for its
// lifetime; it keeps no storages open, so it only asks about files.
class TypedDocument {
public:
    // The three type names go unchanged into the [General] section, in the order document, work,
    // checkpoint. The temporary stream is closed at the end of its statement, so the settings are
    // complete on disk before SetIniFileName names the file. Each new object overwrites the same
    // typed.ini.
    TypedDocument(const std::string& document, const std::string& work, const std::string& checkpoint) {
        const std::string ini = Home("typed.ini");
        std::ofstream(ini) << "[Paths]\nSymbols=" << symtest::SymbolFolder() << "\nBitmaps=" << symtest::BitmapFolder()
                           << "\nState=" << StateDir() << "\n[General]\nDocumentStorageType=" << document
                           << "\nWorkStorageType=" << work << "\nCheckpointStorageType=" << checkpoint << "\n";
        // SetDoc hands back the document that was current until now; the destructor needs it to
        // undo the switch.
        m_pPrevious = GetCoreApp()->SetDoc(&doc);
        doc.SetIniFileName(ini.c_str());
    }
    // The body runs before the member doc is destroyed, so the application has already been
    // switched back when doc goes away.
    ~TypedDocument() { GetCoreApp()->SetDoc(m_pPrevious); }
    // A copy would put the previous document back a second time, hence no copying.
    TypedDocument(const TypedDocument&) = delete;
    TypedDocument& operator=(const TypedDocument&) = delete;

    clsCoreDoc doc;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

// A data source's data set that logs each import it is handed ("file -> source:area").
class RecordingDataset : public dstest::SourceDataset {
public:
    // The log is borrowed, not owned, and must outlive the data set. Several data sets may share
    // one log, which then shows the order of imports across them.
    RecordingDataset(const char* name, std::uint16_t sourceID, std::vector<std::string>* log)
        : SourceDataset(stgtest::SourceRecord(name, "", DSTYPE_NATIVE, sourceID)), m_pLog(log) {}
    // Nothing is read from the file. Only the file name goes into the log, without its folder, so
    // expected entries such as "roads.tab -> 3:9" do not depend on where the home folder lies.
    std::int32_t ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber, clsNamedValueArray*,
                            std::int32_t*) override {
        m_pLog->push_back(fs::path(path).filename().string() + " -> " + std::to_string(sourceID) + ":" +
                          std::to_string(areaNumber));
        return answer;
    }
    // What ImportFile returns; a test sets it to a recognisable number to see whether the result
    // travels back to the script.
    std::int32_t answer = 0;

private:
    std::vector<std::string>* m_pLog;
};

// The current document with its own world, data sources "Base" (0) and "Other" (3).
class ImportDocument {
public:
    ImportDocument() {
        const std::string ini = Home("import.ini");
        // The temporary stream closes with this statement, before the document is told about the
        // file.
        std::ofstream(ini) << symtest::WithSymbolFiles("[Compatibility]\nPreDatasetVB=0\n");
        doc.SetIniFileName(ini.c_str());
        m_pPrevious = GetCoreApp()->SetDoc(&doc);
        // The second source's ID (3) differs from its position (1), so a lookup that took the ID
        // for an index would not produce the logged 3.
        for (auto [name, id] : {std::pair{"Base", 0}, std::pair{"Other", 3}}) {
            auto* dataset = new RecordingDataset(name, static_cast<std::uint16_t>(id), &log);
            // The cast is to a reference, so a world data source of another class throws
            // std::bad_cast here instead of giving a null pointer.
            dynamic_cast<clsWorldDataset&>(*doc.GetWorldDataSource()).AttachDataset(dataset);
            dataset->AnnounceConnection();
            // These pointers are kept so that a test can set answer on each data set.
            sources.push_back(dataset);
        }
    }
    // As in TypedDocument, the application is switched back before doc is destroyed.
    ~ImportDocument() { GetCoreApp()->SetDoc(m_pPrevious); }
    ImportDocument(const ImportDocument&) = delete;
    ImportDocument& operator=(const ImportDocument&) = delete;

    // Declared before doc so that it is destroyed after it: the data sets attached to doc's world
    // hold a pointer to this vector.
    std::vector<std::string> log;
    clsCoreDoc doc;
    std::vector<RecordingDataset*> sources;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

}  // namespace

// ---- The life of a document ----

TEST(DocumentFiles, CreateCheckpointRevertCompactMoveOpenAndDelete) {
    QuietReports quiet;
    ResetHome();
    const std::string path = DocumentPath();
    const std::string moved = Home("moved.doc");
    const std::string copy = Home("copy.doc");
    {
        // Each block is one session. Its document is gone at the closing brace, so the next
        // session has to find everything through the files left behind.
        TestDocument d;
        Script s(d.doc());
        s.late.call("CreateDocument", {Text(path)});
        EXPECT_TRUE(TrueOf(s.late.call("IsDocument", {Text(path)})));
        EXPECT_EQ(TextOf(s.late.get("FileName")), path);
        ASSERT_TRUE(AddLine(d, DEFAULT_AREA, 1, 0, 0));
        // With an empty name the checkpoint belongs to the open document, as CheckpointDocument
        // shows two lines on.
        s.late.call("CheckpointState", {Text("")});
        EXPECT_TRUE(TrueOf(s.late.get("CheckpointIsRestorable")));
        EXPECT_EQ(TextOf(s.late.get("CheckpointDocument")), path);
        // Work after the checkpoint, saved with the working state only.
        ASSERT_TRUE(AddLine(d, DEFAULT_AREA, 2, 5e6, 0));
        s.late.call("SaveState");
    }
    {
        TestDocument d;
        Script s(d.doc());
        EXPECT_TRUE(TrueOf(s.late.get("StateIsRestorable")));
        EXPECT_EQ(TextOf(s.late.get("StateDocument")), path);
        s.late.call("RevertDocument");
        s.late.call("RestoreState");
        EXPECT_TRUE(HasLine(d, 1));
        EXPECT_FALSE(HasLine(d, 2));
        ASSERT_TRUE(AddLine(d, DEFAULT_AREA, 3, 1e7, 0));
        s.late.call("UpdateDocument", {Text("")});
        s.late.call("CompactDocument", {Text("")});
        EXPECT_TRUE(HasLine(d, 3));
        // The document follows its storage: FileName is the new path after the move.
        s.late.call("MoveDocument", {Text(moved), Variant(false)});
        EXPECT_EQ(TextOf(s.late.get("FileName")), moved);
        // With true the source storage stays, so moved is still a document afterwards, while the
        // open document goes on under the name copy.
        s.late.call("MoveDocument", {Text(copy), Variant(true)});
        EXPECT_EQ(TextOf(s.late.get("FileName")), copy);
        EXPECT_TRUE(TrueOf(s.late.call("IsDocument", {Text(moved)})));
        s.late.call("UpdateDocument", {Text("")});
    }
    TestDocument d;
    Script s(d.doc());
    // The open restores the state too.
    s.late.call("OpenDocument", {Text(moved)});
    EXPECT_EQ(TextOf(s.late.get("FileName")), moved);
    EXPECT_TRUE(HasLine(d, 1));
    EXPECT_FALSE(HasLine(d, 2));
    EXPECT_TRUE(HasLine(d, 3));
    // The open document is moved, so copy is free to be deleted. The first call answers true; once
    // the storage is gone, both IsDocument and a second delete answer false.
    EXPECT_TRUE(TrueOf(s.late.call("DeleteDocument", {Text(copy)})));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(TrueOf(s.late.call("IsDocument", {Text(copy)})));
    EXPECT_FALSE(TrueOf(s.late.call("DeleteDocument", {Text(copy)})));
}

TEST(DocumentFiles, RefusalsAnswerSOkAndTheStorageLayerReports) {
    QuietReports quiet;
    ResetHome();
    {
        TestDocument d;
        Script s(d.doc());
        s.late.call("CreateDocument", {Text(DocumentPath())});
        // No report may be pending yet, so the messages looked for below can come only from the
        // refused calls.
        ASSERT_TRUE(quiet.Texts().empty());
    }
    {
        TestDocument d;
        Script s(d.doc());
        // S_OK means the script sees no error at all. The refusal shows in two other ways: the
        // reported message, and a FileName that stays empty.
        EXPECT_EQ(com::failure_of([&] { s.late.call("CreateDocument", {Text(DocumentPath())}); }), S_OK);
        EXPECT_TRUE(Saw(quiet, "Document storage '" + DocumentPath() + "' already exists"));
        EXPECT_EQ(TextOf(s.late.get("FileName")), "");
    }
    TestDocument d;
    Script s(d.doc());
    EXPECT_EQ(com::failure_of([&] { s.late.call("OpenDocument", {Text(Home("missing.doc"))}); }), S_OK);
    EXPECT_TRUE(Saw(quiet, "Unable to open document '" + Home("missing.doc") + "'"));
    EXPECT_EQ(TextOf(s.late.get("FileName")), "");
}

TEST(DocumentFiles, VersionsAreNumbers) {
    QuietReports quiet;
    ResetHome();
    TestDocument d({"qdf", "filesystem", ""});
    Script s(d.doc());
    s.late.call("CreateDocument", {Text(DocumentPath())});
    // The storage's own version, not a truth value, in the VARIANT_BOOL.
    const Variant version = s.late.call("GetDocumentVersion", {Text(DocumentPath())});
    // LongOf reads the number because TrueOf would say false for 42, which is not VARIANT_TRUE.
    EXPECT_EQ(version.vt, com::VT_BOOL);
    EXPECT_EQ(LongOf(version), 42);
    // A missing document gives -1, the same number as VARIANT_TRUE, so a caller has to compare the
    // value and not test it for truth.
    EXPECT_EQ(LongOf(s.late.call("GetDocumentVersion", {Text(Home("missing.doc"))})), -1);
    // This member takes numbers of another scale: 0x0403 is accepted, while 42, the version just
    // read from the storage, is not.
    EXPECT_TRUE(TrueOf(s.late.call("SupportsDocumentVersion", {Variant(std::int16_t{0x0403})})));
    EXPECT_FALSE(TrueOf(s.late.call("SupportsDocumentVersion", {Variant(std::int16_t{42})})));
}

TEST(DocumentFiles, StatePathIsTheDocumentsText) {
    TypedDocument t("filesystem", "filesystem", "filesystem");
    Script s(t.doc);
    // Empty although the settings file has a State entry: the property holds only what was set on
    // the document.
    EXPECT_EQ(TextOf(s.late.get("StatePath")), "");
    // The text is kept as given, and the property and GetStatePath read the same value.
    s.late.put("StatePath", Text("C:\\state"));
    EXPECT_EQ(TextOf(s.late.get("StatePath")), "C:\\state");
    EXPECT_EQ(t.doc.GetStatePath(), "C:\\state");
}

// ---- Storage types ----

TEST(DocumentFiles, StorageVerdictsAndConversions) {
    QuietReports quiet;
    ResetHome();
    const std::string folderDoc = DocumentPath();
    const std::string singleDoc = Home("single.doc");
    {
        TestDocument d;
        ASSERT_TRUE(d->CreateDocument(folderDoc.c_str()));
        // The checkpoint is needed here so that CHKPT.STG exists beside WORK.STG; the rows below
        // with an empty file name judge those two.
        ASSERT_TRUE(d->CheckpointState(""));
    }
    {
        TestDocument d({"qdf", "filesystem", ""});
        ASSERT_TRUE(d->CreateDocument(singleDoc.c_str()));
    }
    // The verdicts rest on these types, so the test stops here if the setup did not produce them.
    ASSERT_STREQ(DetectStorageType(StateDir() + "/WORK.STG"), "filesystem");
    ASSERT_STREQ(DetectStorageType(StateDir() + "/CHKPT.STG"), "filesystem");

    struct Verdict {
        std::string file;  // empty: the document's own working and checkpoint storages
        const char* document;
        const char* work;
        const char* checkpoint;
        // 0 when the types already agree, 1 when a conversion is needed, 2 when there is no
        // document storage at the path.
        std::int32_t verdict;
    };
    // Type names match without regard to case in the "qdf" rows, and "none" asks for no
    // conversion. For a named file the document type decides: folderDoc is a filesystem storage,
    // so "QDF" gives 1. For an empty name one differing storage is enough: in the last row the
    // checkpoint is "none", but work is "qdf" over a filesystem storage, so the verdict is 1.
    const Verdict verdicts[] = {
        {folderDoc, "filesystem", "filesystem", "filesystem", 0},
        {folderDoc, "QDF", "filesystem", "filesystem", 1},
        {folderDoc, "none", "filesystem", "filesystem", 0},
        {singleDoc, "filesystem", "filesystem", "filesystem", 1},
        {singleDoc, "qdf", "filesystem", "filesystem", 0},
        {Home("missing.doc"), "filesystem", "filesystem", "filesystem", 2},
        {"", "filesystem", "filesystem", "filesystem", 0},
        {"", "filesystem", "qdf", "filesystem", 1},
        {"", "filesystem", "filesystem", "qdf", 1},
        {"", "filesystem", "qdf", "none", 1},
    };
    for (const Verdict& v : verdicts) {
        SCOPED_TRACE(v.file + " " + v.document + "/" + v.work + "/" + v.checkpoint);
        TypedDocument t(v.document, v.work, v.checkpoint);
        Script s(t.doc);
        EXPECT_EQ(LongOf(s.late.call("IsStorageConversionRequired", {Text(v.file)})), v.verdict);
    }

    struct Conversion {
        std::string file;
        const char* document;
        // Null means that no storage is found at the path afterwards.
        const char* typeAfter;
    };
    // These run after the verdicts because they change the files: singleDoc turns from qdf into
    // filesystem, which would upset the rows above. folderDoc already has the wanted type and
    // keeps it. A missing file also answers true, and nothing is created for it.
    const Conversion conversions[] = {
        {folderDoc, "filesystem", "filesystem"},
        {singleDoc, "filesystem", "filesystem"},
        {Home("missing.doc"), "qdf", nullptr},
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(c.file);
        TypedDocument t(c.document, "filesystem", "filesystem");
        Script s(t.doc);
        EXPECT_TRUE(TrueOf(s.late.call("ConvertStorage", {Text(c.file)})));
        const char* type = DetectStorageType(c.file);
        // Either pointer may be null, and a std::string must not be built from null, so null
        // becomes an empty string on both sides.
        EXPECT_EQ(type ? std::string(type) : "", c.typeAfter ? std::string(c.typeAfter) : "");
        // Asking again confirms the conversion: 0 for a storage that now agrees, 2 for the file
        // that is still missing.
        EXPECT_EQ(LongOf(s.late.call("IsStorageConversionRequired", {Text(c.file)})), c.typeAfter ? 0 : 2);
    }
}

// ---- Packed files ----

TEST(DocumentFiles, PackListUnpackAndDeletePackedFiles) {
    QuietReports quiet;
    ResetHome();
    TestDocument d;
    Script s(d.doc());
    // No document storage yet.
    EXPECT_FALSE(TrueOf(s.late.call("DeletePackedFile", {Text("one.txt")})));
    EXPECT_EQ(TextOf(s.late.get("PackedFiles")), "");

    s.late.call("CreateDocument", {Text(DocumentPath())});
    EXPECT_EQ(TextOf(s.late.get("PackedFiles")), "");
    EXPECT_FALSE(TrueOf(s.late.call("DeletePackedFile", {Text("one.txt")})));
    fs::create_directories(Home("ext"));
    std::ofstream(Home("ext/one.txt")) << "first";
    std::ofstream(Home("ext/two.txt")) << "second";
    // One argument carries both paths, separated by a semicolon. The list that comes back uses the
    // same separator but holds file names without their folders.
    EXPECT_TRUE(TrueOf(s.late.call("PackFiles", {Text(Home("ext/one.txt") + ";" + Home("ext/two.txt"))})));
    EXPECT_EQ(TextOf(s.late.get("PackedFiles")), "one.txt;two.txt");

    // The text "two" is enough to pick two.txt. It is unpacked into the state folder, and one.txt,
    // which does not match, stays packed.
    EXPECT_TRUE(TrueOf(s.late.call("UnpackFiles", {Text("two")})));
    EXPECT_FALSE(fs::exists(InState("one.txt")));
    std::ifstream unpacked(InState("two.txt"));
    std::string text;
    // Reads up to the first white space, which is the whole content here; a missing file would
    // leave text empty and fail the comparison.
    unpacked >> text;
    EXPECT_EQ(text, "second");

    // A packed file can be deleted once; the repeat below answers false and the other file stays
    // listed.
    EXPECT_TRUE(TrueOf(s.late.call("DeletePackedFile", {Text("one.txt")})));
    EXPECT_EQ(TextOf(s.late.get("PackedFiles")), "two.txt");
    EXPECT_FALSE(TrueOf(s.late.call("DeletePackedFile", {Text("one.txt")})));
}

// ---- Obsolete and unimplemented members ----

TEST(DocumentFiles, ObsoleteMembersWarnAndUnimplementedOnesFail) {
    TypedDocument t("filesystem", "filesystem", "filesystem");
    Script s(t.doc);
    auto& prompter = platform::testing::scriptedPrompter();
    // The expected box is queued before the call that raises it. RebuildIndexes shows a text
    // naming ConvertDocumentFormat, and then answers false.
    prompter.expect(platform::ui::IDOK, "ConvertDocumentFormat is currently disabled.");
    const Variant rebuilt = s.late.call("RebuildIndexes", {Variant(true)});
    EXPECT_EQ(rebuilt.vt, com::VT_BOOL);
    EXPECT_EQ(rebuilt.boolVal, VARIANT_FALSE);
    prompter.expect(platform::ui::IDOK, "CheckDocumentFormat is currently disabled.");
    EXPECT_EQ(LongOf(s.late.call("CheckDocumentFormat", {Text("state"), Text("map.doc")})), 0);
    // Stops the test on a wrong count, since the next lines index both boxes.
    ASSERT_EQ(prompter.boxes().size(), 2u);
    EXPECT_EQ(prompter.boxes()[0].text, "ConvertDocumentFormat is currently disabled.");
    EXPECT_EQ(prompter.boxes()[1].text, "CheckDocumentFormat is currently disabled.");

    // Called directly, this member fails with E_NOTIMPL and shows no box, so the count checked at
    // the end is still 2.
    EXPECT_EQ(com::failure_of([&] {
                  s.late.call("ConvertDocumentFormat", {Text("a"), Text("b"), Text("c"), Text("d")});
              }),
              com::E_NOTIMPL);
    EXPECT_EQ(com::failure_of([&] { s.late.call("GetFileFilterInfo", {Text("x.dll"), Text("Name")}); }),
              com::E_NOTIMPL);
    EXPECT_EQ(prompter.boxes().size(), 2u);
}

// ---- Imports ----

TEST(DocumentFiles, ImportsReachTheCoresDriver) {
    struct Case {
        const char* label;
        std::vector<Variant> args;  // after the file name
        const char* member;
        // The imports expected to reach a data set, in order; empty when the call must stop before
        // any of them.
        std::vector<std::string> log;
        std::int32_t result;  // for members with one
    };
    constexpr auto NO_TARGET = clsCoreDoc::IMPORT_NO_TARGET_SOURCE;
    // Without a target the import goes to source 0 with area 65535, the largest 16-bit number. A
    // target may be text, matched without regard to case ("other" finds "Other", ID 3), or a
    // number taken as the ID. For an unknown name the last argument decides: 256 does not count as
    // permission, but true sends the import to source 0 and keeps area 9.
    const Case cases[] = {
        {"plain", {}, "ImportFile", {"roads.tab -> 0:65535"}, 0},
        {"a filter is not used", {Text("filter.dll")}, "ImportFile2", {"roads.tab -> 0:65535"}, 0},
        {"the core's result", {Text("filter.dll"), Text("cfg.ini")}, "ImportFile3", {"roads.tab -> 0:65535"}, 7},
        {"by name", {Text("other"), Variant(std::int32_t{9})}, "ImportFileTo", {"roads.tab -> 3:9"}, 7},
        {"by ID", {Variant(std::int32_t{3}), Variant(std::int32_t{9})}, "ImportFileTo", {"roads.tab -> 3:9"}, 7},
        {"no such source", {Text("none"), Variant(std::int32_t{9})}, "ImportFileTo", {}, NO_TARGET},
        {"no such source, no change allowed",
         {Text("none"), Variant(std::int32_t{9}), Variant(std::int32_t{256})},
         "ImportFileTo",
         {},
         NO_TARGET},
        {"no such source, change allowed",
         {Text("none"), Variant(std::int32_t{9}), Variant(true)},
         "ImportFileTo",
         {"roads.tab -> 0:9"},
         7},
    };
    std::ofstream(Home("roads.tab")) << "x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new document for each case, so the log starts empty.
        ImportDocument w;
        // Both sources answer 7, so a result of 7 shows that the data set's own answer came back,
        // whichever source was chosen.
        for (RecordingDataset* source : w.sources) source->answer = 7;
        Script s(w.doc);
        std::vector<Variant> args{Text(Home("roads.tab"))};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Variant result = s.late.call(c.member, Late::Args(args));
        EXPECT_EQ(w.log, c.log);
        // Members without a result leave the variant empty, and the result column is not checked
        // for them.
        if (result.vt != com::VT_EMPTY) {
            EXPECT_EQ(LongOf(result), c.result);
        }
    }
    ImportDocument w;
    Script s(w.doc);
    // The text "yes" is not accepted for the last argument: the call fails with E_FAIL, and the
    // empty log shows that no import was started.
    EXPECT_EQ(com::failure_of([&] {
                  s.late.call("ImportFileTo", {Text("roads.tab"), Text("Base"), Variant(std::int32_t{1}), Text("yes")});
              }),
              com::E_FAIL);
    EXPECT_TRUE(w.log.empty());
    // The names of NTF files only: the core's -1 for another kind.
    EXPECT_EQ(LongOf(s.late.call("ExtractText", {Text(Home("roads.tab"))})), -1);
}

}  // namespace oadoc_files_test

namespace oadoc_files_test {
namespace {

// The feature-ID list the export reads beside the file: area 0x30001, features 1 and 2.
void WriteFeatureList(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    // Five 32-bit values, 20 bytes in all, each written lowest byte first whatever the host's byte
    // order: 0x00030001 becomes 01 00 03 00.
    for (std::uint32_t v : {0x00030001u, 1u, 2u, 0u, 0u})
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The lines a DXF file holds (a line of two points is a LINE entity).
int LinesIn(const fs::path& path) {
    // Binary mode leaves carriage returns in place, so the loop trims them and trailing spaces
    // before comparing.
    std::ifstream in(path, std::ios::binary);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // Adds 1 for a line that is exactly "LINE"; a longer word such as "POLYLINE" is not
        // counted.
        count += line == "LINE";
    }
    return count;
}

// Turns Unix seconds into an automation date, which counts days; 25569 is the day number of 1
// January 1970. For example, 86400 seconds give 25570.0. No time zone is applied here.
double DateOfStamp(double seconds) { return 25569.0 + seconds / 86400.0; }

}  // namespace

TEST(DocumentFiles, ExportsThroughTheCoresDrivers) {
    exporttest::ExportDocument d;
    clsArea* area = d.Area(0x00030001, 0, 0, 100);
    // The two stamps lie on either side of the 1300000000 limit used below, so that limit lets
    // through this line and not the next. The area ID must be the one WriteFeatureList writes.
    d.Add(exporttest::NewPolyline(1, {{1, 1}, {2, 2}}), area->GetAreaID())->SetTimestamp(clsTimestamp(1600000000u));
    d.Add(exporttest::NewPolyline(2, {{3, 1}, {4, 2}}), area->GetAreaID())->SetTimestamp(clsTimestamp(1000000000u));
    Script s(d.doc);

    const fs::path whole = exporttest::ExportDocument::PathIn("whole.dxf");
    s.late.call("ExportFile", {Text(whole.string()), Text("any.dll"), Variant(area->GetAreaID()), Variant(false)});
    EXPECT_EQ(LinesIn(whole), 2);

    // The date is local time (TZ).
    struct Case {
        const char* label;
        const char* zone;
        // An automation date in days, not a stamp; 0 stands for no limit.
        double modTime;
        int lines;
    };
    // The fourth limit, 5e9 seconds, is beyond the largest unsigned 32-bit number, 4294967295, and
    // must not wrap round to an earlier time. In the last row the zone "XXX-2" is two hours east,
    // as the sign in TZ runs the other way: 01:00 local time is 3600 - 7200 = -3600 seconds, below
    // zero, and so counts as no limit.
    const Case cases[] = {
        {"no time limit", "UTC0", 0, 2},
        {"newer than 2011", "UTC0", DateOfStamp(1300000000), 1},
        {"a date before 1970 limits nothing", "UTC0", 1.0, 2},
        {"a date past the stamps leaves nothing newer", "UTC0", DateOfStamp(5e9), 0},
        // 01:00 on 1 Jan 1970 two hours east is before the stamps begin.
        {"the first hours of 1970 east of Greenwich limit nothing", "XXX-2", DateOfStamp(3600), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Holds the zone for this pass only, so each case converts its date under its own zone.
        platform::testing::PinnedZone zone(c.zone);
        const fs::path file = exporttest::ExportDocument::PathIn("listed.dxf");
        // The list has the export's name with the extension FID. It is written once in each pass
        // and serves both exports below.
        WriteFeatureList(exporttest::ExportDocument::PathIn("listed.FID"));
        // Removing the file before each export makes sure that the lines counted were written by
        // that call; a file that is not there is no error.
        fs::remove(file);
        const Variant written = s.late.call("ExportFileViaFID2", {Text(file.string()), Text("any.dll"),
                                                                   Variant(std::int32_t{10}), Variant(std::int32_t{1}),
                                                                   Variant(c.modTime), Variant(false), Variant(false)});
        EXPECT_TRUE(TrueOf(written));
        EXPECT_EQ(LinesIn(file), c.lines);
        fs::remove(file);
        // This variant takes no filter name, and its result is not looked at, so the file alone
        // shows that it applied the same limit.
        s.late.call("ExportFileViaFID", {Text(file.string()), Variant(std::int32_t{10}), Variant(std::int32_t{1}),
                                         Variant(c.modTime), Variant(false), Variant(false)});
        EXPECT_EQ(LinesIn(file), c.lines);
    }
    // The driver's refusal comes back: NTF is one file.
    WriteFeatureList(exporttest::ExportDocument::PathIn("listed.FID"));
    EXPECT_FALSE(TrueOf(s.late.call("ExportFileViaFID2",
                                    {Text(exporttest::ExportDocument::PathIn("listed.ntf").string()), Text(""),
                                     Variant(std::int32_t{10}), Variant(std::int32_t{2}), Variant(0.0), Variant(false),
                                     Variant(false)})));
}

TEST(DocumentFiles, ImportBatchesEndOrAreAbandoned) {
    // The same batch is set up for both members, and they differ only in what becomes of the line.
    for (const char* member : {"EndImport", "AbortImport"}) {
        SCOPED_TRACE(member);
        exporttest::ExportDocument d;
        const std::int32_t areaID = d.Area(0x00030001, 0, 0, 100)->GetAreaID();
        clsPolyline* line = exporttest::NewPolyline(5, {{1, 1}, {2, 2}});
        line->SetAreaID(areaID);
        d.doc.AddToImportList(line);
        Script s(d.doc);
        s.late.call(member, {Variant(areaID)});
        // The pending list is empty either way; the lookup that follows shows that only EndImport
        // put the line into the world.
        EXPECT_EQ(d.doc.GetImportCount(), 0);
        const bool added = d.doc.GetWorldDataSource()->FindFeature(5, areaID, nullptr) != nullptr;
        EXPECT_EQ(added, std::string(member) == "EndImport");
    }
}

TEST(DocumentFiles, ExportingBindsTheTransferObjectToThisDocument) {
    exporttest::ExportDocument d;
    Script s(d.doc);
    s.late.call("BeginExporting");
    // Fetched after BeginExporting, this is the object that the late-bound call has bound to the
    // document and set to writing.
    clsFormatDll* transfer = GetFormatDll();
    EXPECT_EQ(transfer->GetDoc(), &d.doc);
    EXPECT_EQ(transfer->GetState(), TRANSFER_WRITING);
    s.late.call("EndExporting");
    EXPECT_EQ(transfer->GetState(), TRANSFER_NONE);
    // EndExporting is checked for the state only, so the binding is cleared here: d is local, and
    // the transfer object must not keep a pointer to its document.
    transfer->Bind(nullptr);
}

}  // namespace oadoc_files_test
