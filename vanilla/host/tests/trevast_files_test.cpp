// The application object's documents, files, views, windows, settings files and serial ports,
// each member called through the interface pointer and by name on the same object: documents
// opened and made on the real main window over a working copy of the sample, imports into the
// open document, forms found by their tag (and through a scripted attribute sink), and the
// serial ports on pseudo-terminals.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "phrasebook/DISPATCH.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/registry/registry.h"
#include "platform/serial/ports.h"
#include "platform/serial/testing/instrument.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/COMM_MODULE.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/host/frmSDRLogExport.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmPleaseWait.h"
#include "vanilla/startup/tests/areas_testing.h"
#include "vanilla/startup/tests/ntf_testing.h"

// Named: the folder's tests are built as one unit.
namespace trevast_files_test {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace forms = platform::forms;
namespace ui = platform::ui;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::BSTR;
using com::Late;
using com::Variant;
using com::VARIANT_BOOL;

// The numbers match the standard message-box results, so an answer queued with expect stands for
// the button the user would press. Each answer has to be queued before the call that raises its
// box, because the box is answered while that call is still running.
constexpr int kOK = 1, kCancel = 2, kYes = 6, kNo = 7;

// The application object as an extension holds it: its interface pointer, and the same
// object by name.
struct Host {
    // Declared first because members are initialised in the order they are declared: api and late
    // both query this object, so moving it below them would make them query an empty pointer.
    com::Ptr<Trevast> object = com::make_object<Trevast>();
    // Calls through api go to the interface's own methods and return an HRESULT with the answer in
    // an out parameter. The same member called on late takes variants and returns its answer as
    // one.
    com::Ptr<IOrbelGISAPI> api = com::Ptr<IOrbelGISAPI>::query(object.get(), IID_IOrbelGISAPI);
    Late late{com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch)};
};

// A text an argument owns.
struct Text {
    // The string is public so that its address can be passed as an in-out argument. A member that
    // puts another string there leaves it in this object's ownership, and the destructor frees
    // whichever one is there at the end.
    BSTR b;
    explicit Text(const std::string& s = {}) : b(com::bstr_from_utf8(s)) {}
    ~Text() { com::SysFreeString(b); }
    // A copy would hold the same BSTR and free it a second time, so copying is ruled out.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    std::string str() const { return com::bstr_to_utf8(b); }
};

// Builds a by-reference argument: the variant carries the address and not the value, so what the
// member writes lands in the caller's variable. That variable must outlive the call. RefI4,
// RefBool, RefText and RefDispatch do the same for their types.
Variant RefI2(std::int16_t* v) {
    Variant r;
    r.vt = com::VT_BYREF | com::VT_I2;
    r.piVal = v;
    return r;
}
Variant RefI4(std::int32_t* v) {
    Variant r;
    r.vt = com::VT_BYREF | com::VT_I4;
    r.plVal = v;
    return r;
}
Variant RefBool(VARIANT_BOOL* v) {
    Variant r;
    r.vt = com::VT_BYREF | com::VT_BOOL;
    r.pboolVal = v;
    return r;
}
// Carries the address of a BSTR, usually the b of a Text. A replaced string is then freed by that
// Text, not by this variant.
Variant RefText(BSTR* v) {
    Variant r;
    r.vt = com::VT_BYREF | com::VT_BSTR;
    r.pbstrVal = v;
    return r;
}
// For members that take the object itself by reference, such as SavePosition and position. No
// reference is added here, so the caller's pointer must stay valid for the length of the call.
Variant RefDispatch(com::IDispatch** v) {
    Variant r;
    r.vt = com::VT_BYREF | com::VT_DISPATCH;
    r.ppdispVal = v;
    return r;
}
Variant Str(const std::string& s) { return Variant::from_utf8(s); }
// An object argument by value (a reference of its own).
Variant Obj(com::IDispatch* object) {
    // The variant gives back one reference when it is cleared, so one is added for it here;
    // without that the caller's own reference would be used up. A null object makes an object
    // variant that holds Nothing.
    Variant v;
    v.vt = com::VT_DISPATCH;
    v.pdispVal = object;
    if (object) object->AddRef();
    return v;
}
// Converts by the Visual Basic rules, so numbers and texts alike can be compared as strings.
std::string TextOf(const VARIANT& v) { return vb::CStr(v); }
bool BoolOf(const VARIANT& v) { return vb::CBool(v); }

// The home folder as $home expands: without its closing separator.
std::string Home() { return m::HomeDir.substr(0, m::HomeDir.size() - 1); }

// A form's face as the program hands it out.
com::Ptr<com::IDispatch> FaceOf(forms::Form& form) {
    // giveObject fills this with a reference that belongs to the caller. The adopt below takes
    // that reference over without adding another, so the form's count is balanced when the
    // returned pointer goes.
    com::IDispatch* face = nullptr;
    trevast_support::giveObject(&face, &form);
    return com::Ptr<com::IDispatch>::adopt(face);
}

// ---- documents on the real main window ----

// The main window over a working copy of the sample, opened as the user's last document.
class TrevastDocuments : public docdb_testing::DocDbTest {
protected:
    // The order matters: the engine must be registered, the mode set and the settings written
    // before the window is shown, because showing it is what opens the document.
    void SetUp() override {
        DocDbTest::SetUp();
        makeUnitsLibraryOnce();
        com::CoInitialize(nullptr);
        ASSERT_EQ(OrbelRegisterEngine(), com::S_OK);
        // With this flag on, loading the main window opens the user's last document. It is static
        // and would carry over into later tests, so TearDown switches it off again.
        frmTrevast::OpensAtLoad = true;
        // The capture mode: the viewing mode would make every document read-only.
        m::OpMode = 3;
        // A working copy, so opening and saving in the tests leave the original sample as it was.
        sample = mainwin_testing::MakeSampleDocument(0);
        // No document is named outright and the sample stands first in the recent files, so the
        // window finds it as the last one used.
        INIFILE_MODULE::SetINIFileString("General", "DocumentName", "");
        INIFILE_MODULE::SetINIFileString("MRU", "File0", sample);
        // The temporary stream creates an empty file and closes it at the end of the statement, so
        // the file is there before the setting on the next line points to it.
        std::ofstream(m::HomeDir + "DSENROL.INI") << "";
        INIFILE_MODULE::SetINIFileString("Connections", "Registry", m::HomeDir + "DSENROL.INI");
        // Opening the sample asks about its version, and that happens inside Show. The answer must
        // therefore be waiting before the window is made.
        AnswerVersion();
        window_ = std::make_unique<frmTrevast>(forms::ThisModule());
        window_->Show(forms::ShowMode::Modeless);
        // Fatal on purpose: the tests of this class start from an open document and would only
        // give misleading failures without one.
        ASSERT_TRUE(m::MapDocument);
    }
    void TearDown() override {
        // SetUp may have stopped at an assertion before the window was made, hence the test for
        // null. The window is unloaded while the rest of the fixture still stands, then destroyed.
        if (window_) mainwin_testing::UnloadWindow(*window_);
        window_.reset();
        // These are static or module variables that outlive the fixture, so each goes back to its
        // resting value for whichever test runs next.
        frmTrevast::OpensAtLoad = false;
        frmTrevast::FixedDocument = false;
        frmTrevast::ViewReady = false;
        m::OpMode = 0;
        m::OpenDocumentReadOnly = false;
        DocDbTest::TearDown();
        com::CoUninitialize();
    }
    // Queues a Yes for the version question. It is needed once for each opening of the sample,
    // since the question comes up again every time these tests open it.
    void AnswerVersion() { boxes().expect(kYes, "was created by a different version of OrbelGIS"); }
    // The close of the open document asks, and the user cancels.
    void RefuseTheClose() {
        // With automatic saving at "0" the close asks whether to save, and Cancel calls the close
        // off. The setting stays at "0" afterwards, so a test that next wants the document to
        // close without a question sets it back to "-1".
        INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "0");
        boxes().expect(kCancel, "Do you wish to save your changes?");
    }
    // Asks the engine's document object for its name instead of reading the program's own record,
    // so a match shows which file the engine really has open. Callers compare in lower case
    // because the spelling of the path may differ.
    static std::string EngineFileName() { return vb::CStr(Late(m::MapDocument).get("FileName")); }
    static bool IsDocument(const std::string& path) {
        // The check hands the version back through this argument; the tests here need just the yes
        // or no.
        std::int32_t version = -1;
        return m::IsDocumentFile(path, version);
    }
    // OpenFile through the pointer or by name.
    bool OpenFile(bool byName, const std::string& file, std::int16_t readOnly) {
        // By name the file goes by value and the read-only flag by reference, matching the pointer
        // call below, which takes the string itself and the address of the flag.
        if (byName) return BoolOf(host.late.call("OpenFile", {Str(file), RefI2(&readOnly)}));
        Text name(file);
        // Starts as non-zero so that a False answer must have been written by the member and
        // cannot be what the variable already held.
        VARIANT_BOOL result = 1;
        EXPECT_EQ(host.api->OpenFile(name.b, &readOnly, &result), com::S_OK);
        return result != 0;
    }
    bool CreateNewFile(bool byName) {
        if (byName) return BoolOf(host.late.call("CreateNewFile"));
        // Seeded with a true value for the same reason as in OpenFile: a refusal has to be written
        // to be seen.
        VARIANT_BOOL result = 1;
        EXPECT_EQ(host.api->CreateNewFile(&result), com::S_OK);
        return result != 0;
    }

    // Made together with the fixture, before SetUp runs and so before a document is open. Its
    // members work on the program's state as it stands when they are called.
    Host host;
    std::string sample;
    std::unique_ptr<frmTrevast> window_;
};

// A file that is no document is told and refused, a close the user calls off keeps the
// document, an opening sets the read-only mode as asked, and one that fails is told and
// unloads the main window.
TEST_F(TrevastDocuments, OpenFileChecksClosesOpensAndSetsTheReadOnlyMode) {
    // The file has a document's extension but plain text inside, so it can be refused only for its
    // content.
    const std::string letter = m::HomeDir + "letter.qdf";
    std::ofstream(letter) << "the user's";
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "through the pointer");
        // No answer to the save question is queued here: the file is checked before the open
        // document is asked to close, so a bad file costs the user nothing.
        boxes().expect(kOK, letter + " is not a valid OrbelGIS document.");
        EXPECT_FALSE(OpenFile(byName, letter, 0));
        // Nothing pending means the expected box was really shown; an answer left in the queue
        // would also be taken by some later box.
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
        EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(sample)) << "the document stays open";

        // This time the file is good, so the opening gets as far as closing the present document
        // and stops there. No version answer is queued, because the sample is not opened again.
        RefuseTheClose();
        EXPECT_FALSE(OpenFile(byName, sample, 0));
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_TRUE(m::MapDocument) << "the document stays open";
        EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(sample));
        // Back to saving without a question, so that the openings further down can close the
        // document and go on.
        INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "-1");
    }

    // The rows go from read-only to writable and back, so the flag is seen being cleared as well
    // as set. The value 1 in the last row shows that a non-zero number other than -1 also counts
    // as True.
    const struct {
        bool byName;
        std::int16_t readOnly;
        bool expected;
    } openings[] = {{false, -1, true}, {true, 0, false}, {true, 1, true}};
    for (const auto& o : openings) {
        SCOPED_TRACE(std::string(o.byName ? "by name" : "through the pointer") + " read-only " +
                     std::to_string(o.readOnly));
        // Queued on each pass, since each opening of the sample raises the version question anew.
        AnswerVersion();
        EXPECT_TRUE(OpenFile(o.byName, sample, o.readOnly));
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(sample));
        // DocumentReadOnly is the overall state, and the next line looks at the one reason behind
        // it. With -1 passed, the Config bit is set and the document is read-only; with 0 passed,
        // both are clear.
        EXPECT_EQ(m::DocumentReadOnly, o.expected);
        EXPECT_EQ((m::ReadOnlyReasons() & m::ReadOnlyReasonConfig) != 0, o.expected);
    }

    // The standard databases are gone: the opening fails, is told, and the window goes.
    fs::remove(m::TrevastDir + "TREVAST.MDB");
    // Three boxes come from one failure, starting with the missing database file and ending with
    // the opening as a whole. The last one carries the exclamation icon and the document's path,
    // which the checks below read from the end of the list.
    boxes().expect(kOK, "TREVAST.MDB");
    boxes().expect(kOK, "Failure initialising standard databases");
    boxes().expect(kOK, "Unable to open document");
    EXPECT_FALSE(OpenFile(true, sample, 0));
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
    EXPECT_NE(boxes().boxes().back().text.find(sample), std::string::npos);
    // By the time the databases turn out to be missing, the earlier document has already been
    // closed, so there is nothing to fall back on. The window is unloaded, though the object in
    // window_ still exists and is destroyed by TearDown.
    EXPECT_FALSE(window_->loaded());
    EXPECT_FALSE(m::MapDocument);
}

// A close the user calls off keeps the document; otherwise the untitled document of the
// state folder is made; one that cannot be made is told and the window goes.
TEST_F(TrevastDocuments, CreateNewFileMakesTheUntitledDocumentOfTheStateFolder) {
    // The new document has a fixed name and place, so a second call makes the same path again.
    const std::string untitled = m::StatePath + "untitled.qdf";
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "through the pointer");
        RefuseTheClose();
        // Read afresh on each pass. In the first it is the sample; in the second it is the
        // untitled document left by the first, so that pass also covers making the untitled
        // document while it is the one open.
        const std::string open = m::DocumentFilePath;
        EXPECT_FALSE(CreateNewFile(byName));
        EXPECT_EQ(boxes().pending(), 0u);
        EXPECT_EQ(m::DocumentFilePath, open);
        EXPECT_TRUE(m::MapDocument) << "the document stays open";
        // The refused close left the question switched on. With "-1" the document closes silently
        // and the next call can go through.
        INIFILE_MODULE::SetINIFileString("General", "AutoSaveOnExit", "-1");

        // No version answer is queued: a document the program has just made does not raise that
        // question.
        EXPECT_TRUE(CreateNewFile(byName));
        EXPECT_EQ(boxes().pending(), 0u);
        // Three views of the same result: the path the program records, a file on disk that passes
        // as a document, and the name the engine reports.
        EXPECT_EQ(m::DocumentFilePath, untitled);
        EXPECT_TRUE(IsDocument(untitled));
        EXPECT_EQ(vb::LCase(EngineFileName()), vb::LCase(untitled));
    }

    // Without the standard databases the making fails after the old document has been closed, so
    // the window goes here as it does for a failed opening.
    fs::remove(m::TrevastDir + "TREVAST.MDB");
    boxes().expect(kOK, "TREVAST.MDB");
    boxes().expect(kOK, "Failure initialising standard databases");
    boxes().expect(kOK, "Unable to create new document");
    EXPECT_FALSE(CreateNewFile(false));
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(boxes().boxes().back().icon, ui::Icon::Exclamation);
    // The last box names the path that could not be made, so the user can tell which document is
    // meant.
    EXPECT_NE(boxes().boxes().back().text.find(untitled), std::string::npos);
    EXPECT_FALSE(window_->loaded());
    EXPECT_FALSE(m::MapDocument);
}

// ---- the open document, its imports, windows and forms ----

class TrevastWindows : public areas_testing::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        // Shown, as the program's main window is: the import gives it the focus.
        main_->Show();
        // Must follow Show, and is undone in TearDown before the base class ends its own part, so
        // the program keeps no pointer to a view that has gone.
        m::SetActiveViewForm(main_);
        ReadyToImport();
    }
    void TearDown() override {
        // The sinks a test registered stay loaded in the program until told otherwise; unloading
        // one that was never registered is part of the ordinary path here, as most tests in this
        // class do not use it.
        host_testing::UnloadAll({"AttribSink"});
        // aForm is shared by the whole program and may still point at a form from the test, so it
        // is emptied before the windows are taken down.
        m::aForm = nullptr;
        m::GPSEnabled = false;
        m::AddTextOnImport = false;
        m::NoChkDupLayer = false;
        m::SaveLayout = false;
        // The import settings and counters belong to the module and not to a document, so they
        // would be carried into the next test.
        IMPORT_MODULE::ImpSource = "Default";
        IMPORT_MODULE::ImportTotal = IMPORT_MODULE::ImportDone = IMPORT_MODULE::ImportLoaded = 0;
        m::SetActiveViewForm(nullptr);
        ProgramWindowTest::TearDown();
    }
    // Writes a small NTF file into the folder "in" and returns its path. The part of the name
    // before the first point goes into the text, so "one.ntf" is built from "one". The stream is a
    // temporary that closes with its statement, so the file is complete before an import reads it.
    std::string Ntf(const std::string& name) {
        const std::string path = m::HomeDir + "in/" + name;
        fs::create_directories(m::HomeDir + "in");
        std::ofstream(path, std::ios::binary) << ntf_testing::NtfText(name.substr(0, name.find('.')), 0, 0, 1);
        return path;
    }
    Host host;
};

// ImportFiles answers True exactly when the file came in; the folder of the file is kept as
// [General] DefaultFilePath either way, and the import's switches are set from the arguments.
TEST_F(TrevastWindows, ImportFilesAnswersTheImportAndKeepsTheFolderEitherWay) {
    // The source is taken from the open program, so the import is given a name it knows.
    const std::string source = vb::CStr(Source().get("SourceName"));
    // Written to the settings and not to the variable: the check of m::NoChkDupLayer below shows
    // that the import reads the setting for itself.
    INIFILE_MODULE::SetINIFileString("General", "NoChkDupLayer", "1");
    // The two good files are written while this table is built. The folders "gone" and "elsewhere"
    // are never created, so those imports fail on a missing file while still having a folder to
    // remember.
    const struct {
        const char* what;
        bool byName;
        std::string file;
        std::int16_t addToGazetteer;
        bool imported;
    } cases[] = {
        {"a file that comes in, through the pointer", false, Ntf("one.ntf"), -1, true},
        {"a missing file, by name", true, m::HomeDir + "gone/two.ntf", 0, false},
        {"a file that comes in, by name", true, Ntf("three.ntf"), 0, true},
        {"a missing file, through the pointer", false, m::HomeDir + "elsewhere/four.ntf", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied on each pass, so the folder found afterwards is the one this import stored.
        INIFILE_MODULE::SetINIFileString("General", "DefaultFilePath", "");
        // Starts on another layer, so that finding the constructions layer current afterwards
        // shows that the import changed it.
        std::int32_t other = LAYERS_MODULE::StationsLayerID;
        LAYERS_MODULE::SetDefaultLayer(other);
        if (!c.imported) boxes().expect(kOK, "does not exist");
        // Fresh copies on each pass, because the member receives their addresses and the table
        // must stay as it is.
        std::int16_t readOnly = 0, add = c.addToGazetteer;
        bool answer = false;
        if (c.byName) {
            Text file(c.file), into(source);
            // All the named arguments go by reference here, as the pointer call passes their
            // addresses. The closing empty variant corresponds to none in the other branch.
            answer = BoolOf(host.late.call("ImportFiles", {RefText(&file.b), RefText(&into.b), RefI2(&readOnly),
                                                           RefI2(&add), Variant()}));
        } else {
            Text file(c.file), into(source);
            VARIANT_BOOL result = 1;
            // Zero-initialised, which makes it an empty variant: the last argument is passed but
            // holds nothing.
            com::VARIANT none{};
            EXPECT_EQ(host.api->ImportFiles(&file.b, &into.b, &readOnly, &add, none, &result), com::S_OK);
            answer = result != 0;
        }
        EXPECT_EQ(answer, c.imported);
        EXPECT_EQ(boxes().pending(), 0u);
        // The folder is kept with its closing separator, so ".../in/one.ntf" leaves ".../in/". It
        // is checked for the missing files too, since the folder is stored whether or not the
        // import succeeds.
        EXPECT_EQ(INIFILE_MODULE::GetINIFileString("General", "DefaultFilePath", ""),
                  c.file.substr(0, c.file.rfind('/') + 1));
        EXPECT_EQ(IMPORT_MODULE::ImpSource, source);
        EXPECT_EQ(m::AddTextOnImport, c.addToGazetteer != 0);
        EXPECT_TRUE(m::NoChkDupLayer);
        EXPECT_EQ(LAYERS_MODULE::GetCurrentLayer(), LAYERS_MODULE::ConstructionsLayerID);
        if (c.imported) {
            // Asked only of the files that came in; for a refused import the test makes no claim
            // about the loaded area.
            EXPECT_NE(IMPORT_MODULE::LoadedArea, IMPORT_MODULE::NoArea);
        }
    }
    // With GPS on, the GPS extension hears first that it is to stop.
    const com::Ptr<host_testing::FakeExtension> gps = host_testing::LoadFake("Gps");
    m::GPSEnabled = true;
    {
        // The file is missing on purpose: the notice to the GPS extension is sent even when the
        // import that follows comes to nothing.
        boxes().expect(kOK, "does not exist");
        Text file(m::HomeDir + "gone/seven.ntf"), into(source);
        std::int16_t readOnly = 0, add = 0;
        VARIANT_BOOL result = 1;
        com::VARIANT none{};
        EXPECT_EQ(host.api->ImportFiles(&file.b, &into.b, &readOnly, &add, none, &result), com::S_OK);
        EXPECT_EQ(result, 0);
    }
    m::GPSEnabled = false;
    Document().call("Busy", {Variant(false)});
    // The whole list is compared, so the extension must have received this one call and no other.
    EXPECT_EQ(gps->calls, std::vector<std::string>{"Activate DISABLEGPS"});
    host_testing::UnloadAll({"Gps"});

    // A hidden view cannot take the focus: the file still came in, and the please-wait window
    // is closed all the same.
    main_->Hide();
    {
        Text file(Ntf("eight.ntf")), into(source);
        std::int16_t readOnly = 0, add = 0;
        // Seeded with False here, the opposite of the other calls, because this import is expected
        // to answer True.
        VARIANT_BOOL result = 0;
        com::VARIANT none{};
        // The test opens the please-wait window itself, so there is one on show for the import to
        // close when setting the focus fails.
        PLEASEWAIT_MODULE::PleaseWaitBegin("Importing");
        EXPECT_EQ(host.api->ImportFiles(&file.b, &into.b, &readOnly, &add, none, &result), com::S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
        EXPECT_FALSE(forms::ThisModule().instance<frmPleaseWait>().loaded());
    }
    // Shown again so that the imports that follow work on a visible view, as at the start.
    main_->Show();

    // ImportFile itself answers the import's result: 0 imported, -1 refused.
    Text fresh(Ntf("five.ntf")), missing(m::HomeDir + "gone/six.ntf");
    std::int16_t readOnly = 0, quiet = -1;
    // Starts at 1, which is neither of the two answers, so both 0 and -1 have to come from the
    // member.
    std::int32_t result = 1;
    EXPECT_EQ(host.api->ImportFile(&fresh.b, &readOnly, &quiet, &result), com::S_OK);
    EXPECT_EQ(result, 0);
    // The third argument is still -1 in the next call, yet a missing file is told to the user all
    // the same.
    boxes().expect(kOK, "does not exist");
    EXPECT_EQ(vb::CLng(host.late.call("ImportFile", {RefText(&missing.b), RefI2(&readOnly), RefI2(&quiet)})), -1);
    EXPECT_EQ(boxes().pending(), 0u);
}

// A form is found by its tag exactly, else the attribute sink is asked and may supply one;
// neither leaves aForm empty and answers False.
TEST_F(TrevastWindows, QuilFindFormTaggedFindsByTagOrThroughTheAttributeSink) {
    // The form is loaded but not shown, which is enough for the search to find it by its tag.
    frmSDRLogExport& dialog = forms::ThisModule().instance<frmSDRLogExport>();
    dialog.Load();
    dialog.setTag("Survey:1");
    // In the script an answer of 0 says that the sink has dealt with the request. Whether a form
    // was found then depends on what the sink left in aForm, which the hook below decides.
    host_testing::RegisterScriptedSinks({"AttribSink"}, "AttribSink.FindFormTagged answer=0\n");
    struct Case {
        const char* what;
        const char* tag;
        bool sinkSupplies;
        bool found;
        forms::Form* form;
        const char* sinkLog;
    };
    // The three ways the search can end. The first expects an empty sink log, since a form with
    // the exact tag means that the sink is not asked. The second differs from it only in the case
    // of one letter.
    const Case cases[] = {
        {"the tag exactly", "Survey:1", false, true, &dialog, ""},
        {"another case is another tag; the sink supplies none", "survey:1", false, false, nullptr,
         "AttribSink Fire FindFormTagged \"survey:1\"\n"},
        {"the sink supplies the main window", "Elsewhere", true, true, main_,
         "AttribSink Fire FindFormTagged \"Elsewhere\"\n"},
    };
    for (const Case& c : cases) {
        for (bool byName : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byName ? " by name" : " through the pointer"));
            // Starts filled with a form, so the case that finds nothing shows that the search
            // empties aForm and does not leave an older result behind.
            m::aForm = &dialog;
            // Runs when the sink is fired and plays its part by putting a form in aForm. It refers
            // to the case of this pass, so it is set again on each pass and removed after the
            // loop.
            host_testing::SetSinkHook([&](std::string_view, std::string_view, com::VARIANT*[5]) {
                if (c.sinkSupplies) m::aForm = main_;
            });
            Text tag(c.tag);
            bool found = false;
            if (byName) {
                found = BoolOf(host.late.call("QuilFindFormTagged", {RefText(&tag.b)}));
            } else {
                VARIANT_BOOL result = 1;
                EXPECT_EQ(host.api->QuilFindFormTagged(&tag.b, &result), com::S_OK);
                found = result != 0;
            }
            EXPECT_EQ(found, c.found);
            EXPECT_EQ(m::aForm, c.form);
            // Each pass expects the line of its own call alone, so the log is compared once for
            // each search.
            EXPECT_EQ(host_testing::SinkLog(), c.sinkLog);
        }
    }
    host_testing::SetSinkHook({});
    // A sink that answers otherwise finds nothing, whatever it left in aForm.
    host_testing::SetSinkScript("AttribSink.FindFormTagged answer=1\n");
    // The hook supplies a form although the script now answers 1. The answer decides, so the
    // search still reports False.
    host_testing::SetSinkHook([&](std::string_view, std::string_view, com::VARIANT*[5]) { m::aForm = main_; });
    Text tag("Nowhere");
    VARIANT_BOOL result = 1;
    EXPECT_EQ(host.api->QuilFindFormTagged(&tag.b, &result), com::S_OK);
    EXPECT_EQ(result, 0);
    host_testing::SetSinkHook({});
}

// An extension of a module of its own, made by its program name, calls the members through
// the interface pointer it is handed and by name, and finds what the program holds.
TEST_F(TrevastWindows, AnOutsideExtensionReachesTheMembersThroughTheSlotsAndByName) {
    std::string error;
    auto* module = com::ModuleLoader::load(HOST_TEST_FILES_CLIENT_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    // Registration writes the program name and class of the module's objects, which the two
    // lookups below depend on.
    ASSERT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    com::CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"HostTest.FilesClient", &clsid), com::S_OK);
    com::Ptr<com::IDispatch> client;
    // The client is made by the ordinary class lookup, as the program would make an extension, and
    // is then handed the application object as its argument.
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                    reinterpret_cast<void**>(client.put())),
              com::S_OK);
    frmSDRLogExport& dialog = forms::ThisModule().instance<frmSDRLogExport>();
    dialog.Load();
    dialog.setTag("Survey:7");
    // Empty at the start, so that what is in aForm at the end comes from the client's own
    // searches.
    m::aForm = nullptr;
    // Drive does its work inside the other module and reports it as text, one line for each step.
    // The tag is the one set on the dialog above, which gives the client a form to find.
    const Variant answer = Late(client).call("Drive", {Obj(host.late.object()), Str("Survey:7")});
    // The lines come in pairs, through the slot and by name. The form searches answer -1 for the
    // one found and 0 for the one not found. The failures are both run-time error 91, object
    // variable not set, so errors reach the client with their numbers by either way.
    EXPECT_EQ(TextOf(answer),
              "slot settings: -1 by the slot\n"
              "name settings: -1 by name\n"
              "slot split: C:\\|d|x\\a.txt\n"
              "name split: D:\\maps\\|roads|ntf\n"
              "slot owner: Laser\n"
              "name owner: Station\n"
              "slot form: -1\n"
              "name form: 0\n"
              "failures: 91 91\n");
    // Read back by the program itself, which shows that the client's settings went to the same
    // file the program uses.
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Client", "Slot", ""), "by the slot");
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Client", "Name", ""), "by name");
    EXPECT_EQ(m::aForm, nullptr) << "the last search found none";
}

// The main window's menu by name, and a menu item's state copied onto it; an unknown name
// gives Nothing and changes nothing, without an error.
TEST_F(TrevastWindows, TheMainMenuByNameAndAnUnknownNameIgnored) {
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "through the pointer");
        const auto get = [&](const std::string& name) -> Late {
            if (byName) return Late(host.late.call("GetMainMenu", {Str(name)}));
            Text text(name);
            // Starts as an address that is not null, so a Nothing answer must be written by the
            // member and cannot be the starting value.
            com::IDispatch* menu = reinterpret_cast<com::IDispatch*>(1);
            EXPECT_EQ(host.api->GetMainMenu(text.b, &menu), com::S_OK);
            // The member hands out a reference of the caller's own, which adopt takes over without
            // adding one.
            return Late(com::Ptr<com::IDispatch>::adopt(menu));
        };
        const Late file = get("mnuFileOpen");
        ASSERT_TRUE(file);
        EXPECT_EQ(TextOf(file.get("Name")), "mnuFileOpen");
        EXPECT_EQ(forms::TypeName(*panelkit::formsObjectBehind(file.object())), "Menu");
        EXPECT_FALSE(get("mnuNoSuchMenu"));

        // The state of another entry copied onto the Open entry by name.
        forms::Menu& source = main_->MenuEntry("mnuFileNew");
        // Disabling the source gives it a state that differs from the Open entry's, so the copy
        // can be seen on the target.
        source.setEnabled(false);
        const Late from = get("mnuFileNew");
        if (byName) {
            host.late.call("SetMainMenu", {Str("mnuFileOpen"), Obj(from.object())});
            // The unknown name is tried after the good one, and the checks below then find the
            // Open entry as the first call left it.
            host.late.call("SetMainMenu", {Str("mnuNoSuchMenu"), Obj(from.object())});
        } else {
            Text target("mnuFileOpen"), unknown("mnuNoSuchMenu");
            EXPECT_EQ(host.api->SetMainMenu(target.b, from.object()), com::S_OK);
            EXPECT_EQ(host.api->SetMainMenu(unknown.b, from.object()), com::S_OK);
        }
        EXPECT_FALSE(main_->MenuEntry("mnuFileOpen").Enabled());
        // The copy also marks the target's tag with the entry it came from. "mnuFileNew" is ten
        // characters long, so the first ten are compared and what follows is left open.
        EXPECT_EQ(vb::Left(main_->MenuEntry("mnuFileOpen").Tag(), 10), "mnuFileNew");
        // Both entries are enabled again, since the next pass uses the same window and must start
        // from the same state.
        source.setEnabled(true);
        main_->MenuEntry("mnuFileOpen").setEnabled(true);
    }
}

// The forwarders: each called through the pointer and by name, its effect read from the
// program's state, its files and its windows.
TEST_F(TrevastWindows, TheForwardersActOnTheProgramsStateFilesAndWindows) {
    frmSDRLogExport& dialog = forms::ThisModule().instance<frmSDRLogExport>();
    dialog.Load();
    // A file already chosen: the dialog's showing asks for none.
    dialog.FileName().setCaption(m::HomeDir + "log.sdr");
    // One face is held for the whole test, so the form can be handed to the members many times
    // without its count falling to zero between calls.
    const com::Ptr<com::IDispatch> face = FaceOf(dialog);
    const std::string named = m::HomeDir + "NAMED.INI";
    const Late document = Document();
    struct Case {
        const char* what;
        // pointer and byName carry out the same action in the two ways and check says what must
        // hold once both have run. Where the two leave different values, check sees those of
        // byName, as it runs last.
        std::function<void()> pointer, byName;
        std::function<void()> check;
    };
    IOrbelGISAPI& api = *host.api;
    const Late& late = host.late;
    int modalShows = 0;
    forms::Form* modalOwner = nullptr;
    // Stands in for the user at a modal form: it notes the show and the owner, then hides the
    // form, which ends the modal show and lets the member return.
    answerModal<frmSDRLogExport>([&](frmSDRLogExport& shown) {
        ++modalShows;
        modalOwner = shown.owner();
        shown.Hide();
    });
    const std::vector<Case> cases = {
        {"SetINIFileString stores the value, GetINIFileString reads it with the macros",
         [&] {
             // The value is stored with its macro as written and expanded when it is read, so
             // "$home/x" comes back as the home folder followed by "/x".
             Text s("Tests"), k("Where"), v("$home/x"), d("");
             VARIANT_BOOL ok = 0;
             EXPECT_EQ(api.SetINIFileString(s.b, k.b, v.b, &ok), com::S_OK);
             EXPECT_EQ(ok, -1);
             BSTR got = nullptr;
             EXPECT_EQ(api.GetINIFileString(s.b, k.b, d.b, &got), com::S_OK);
             EXPECT_EQ(com::bstr_to_utf8(got), Home() + "/x");
             // A text handed out through the pointer belongs to the caller and has to be freed; by
             // name the returned variant does this for itself.
             com::SysFreeString(got);
         },
         [&] {
             EXPECT_TRUE(BoolOf(late.call("SetINIFileString", {Str("Tests"), Str("Where"), Str("$home/x")})));
             EXPECT_EQ(TextOf(late.call("GetINIFileString", {Str("Tests"), Str("Where"), Str("")})),
                       Home() + "/x");
         },
         [&] { EXPECT_EQ(INIFILE_MODULE::GetINIRawString("Tests", ""), std::string("Where") + '\0'); }},
        {"QuilSetINIFileValue writes a named file and answers True, QuilGetINIFileValue reads it",
         [&] {
             Text f(named), s("Sec"), k("Key"), v("value"), d("none");
             VARIANT_BOOL ok = 0;
             EXPECT_EQ(api.QuilSetINIFileValue(f.b, s.b, k.b, v.b, &ok), com::S_OK);
             EXPECT_EQ(ok, -1);
             BSTR got = nullptr;
             EXPECT_EQ(api.QuilGetINIFileValue(f.b, s.b, k.b, d.b, &got), com::S_OK);
             EXPECT_EQ(com::bstr_to_utf8(got), "value");
             com::SysFreeString(got);
         },
         [&] {
             EXPECT_TRUE(BoolOf(late.call("QuilSetINIFileValue", {Str(named), Str("Sec"), Str("Key"), Str("value")})));
             // Asks for a key that was never written, so the answer is the default passed in,
             // where the pointer call above reads a key that exists.
             EXPECT_EQ(TextOf(late.call("QuilGetINIFileValue", {Str(named), Str("Sec"), Str("Gone"), Str("none")})),
                       "none");
         },
         [&] {
             // Looks into the file itself, so the value is known to have reached the file named in
             // the call and not just the program's own settings.
             std::ifstream in(named);
             std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             EXPECT_NE(all.find("Key=value"), std::string::npos);
         }},
        {"GetFilenamePathAndExtension splits at the first point, then the last separator",
         [&] {
             // The first point comes right after "C:\d", which leaves "x\a.txt" as the extension.
             // The last separator of the part before the point then divides it into "C:\" and "d".
             // A point in a folder name therefore moves the split forward.
             Text full("C:\\d.x\\a.txt"), path, name, ext;
             EXPECT_EQ(api.GetFilenamePathAndExtension(full.b, &path.b, &name.b, &ext.b), com::S_OK);
             EXPECT_EQ(path.str() + "|" + name.str() + "|" + ext.str(), "C:\\|d|x\\a.txt");
         },
         [&] {
             // The outputs start with a text of their own so that writing can be told from not
             // writing: the first call replaces all three, and the second, with an empty name,
             // leaves them as the first set them.
             Text path("kept"), name("kept"), ext("kept");
             late.call("GetFilenamePathAndExtension",
                       {Str("C:\\maps\\roads.ntf"), RefText(&path.b), RefText(&name.b), RefText(&ext.b)});
             EXPECT_EQ(path.str() + "|" + name.str() + "|" + ext.str(), "C:\\maps\\|roads|ntf");
             late.call("GetFilenamePathAndExtension", {Str(""), RefText(&path.b), RefText(&name.b), RefText(&ext.b)});
             EXPECT_EQ(path.str() + "|" + name.str() + "|" + ext.str(), "C:\\maps\\|roads|ntf") << "an empty name";
         },
         [] {}},
        {"SetDocumentProperty writes DOCPROP.INI, GetDocumentProperty reads it",
         [&] {
             Text s("Survey"), k("Crew");
             // A plain VARIANT has no destructor, so the text put into it is cleared by hand once
             // the call is over; the member takes it by value and does not free it.
             com::VARIANT v{};
             v.vt = com::VT_BSTR;
             v.bstrVal = com::bstr_from_utf8("North");
             EXPECT_EQ(api.SetDocumentProperty(&s.b, &k.b, v), com::S_OK);
             com::VariantClear(&v);
             Variant fallback = Str("none"), got;
             EXPECT_EQ(api.GetDocumentProperty(&s.b, &k.b, &fallback, &got), com::S_OK);
             EXPECT_EQ(TextOf(got), "North");
         },
         [&] {
             Text s("Survey"), k("Crew");
             late.call("SetDocumentProperty", {RefText(&s.b), RefText(&k.b), Str("South")});
             Variant fallback = Str("none");
             EXPECT_EQ(TextOf(late.call("GetDocumentProperty", {RefText(&s.b), RefText(&k.b), fallback})), "South");
         },
         [] { EXPECT_EQ(TextOf(m::GetDocumentProperty("Survey", "Crew", "")), "South"); }},
        {"the transactions count their level",
         [&] {
             Text tag("ext");
             // The level is compared with where it stood at the start, not with zero, so the case
             // holds even if a transaction is already open. Begin raises it by one, and commit and
             // rollback each bring it back down.
             const std::int16_t level = m::TransactionLevel();
             EXPECT_EQ(api.ObBeginTrans(&tag.b), com::S_OK);
             EXPECT_EQ(m::TransactionLevel(), level + 1);
             EXPECT_EQ(api.ObCommitTrans(&tag.b), com::S_OK);
             EXPECT_EQ(api.ObBeginTrans(&tag.b), com::S_OK);
             // The tag goes as a variant by value here, where begin and commit take the address of
             // a string.
             EXPECT_EQ(api.ObRollback(Str("ext")), com::S_OK);
             EXPECT_EQ(m::TransactionLevel(), level);
         },
         [&] {
             Text tag("ext");
             const std::int16_t level = m::TransactionLevel();
             late.call("ObBeginTrans", {RefText(&tag.b)});
             EXPECT_EQ(m::TransactionLevel(), level + 1);
             late.call("ObRollback", {Str("ext")});
             EXPECT_EQ(m::TransactionLevel(), level);
         },
         [] {}},
        {"SetReadOnlyFlag sets and clears a reason",
         [&] {
             // The document is read-only while at least one reason is set. Setting this one makes
             // it so, and clearing it makes the document writable again because no other reason is
             // in force.
             EXPECT_EQ(api.SetReadOnlyFlag(m::ReadOnlyReasonArea, -1), com::S_OK);
             EXPECT_TRUE(m::DocumentReadOnly);
             EXPECT_EQ(api.SetReadOnlyFlag(m::ReadOnlyReasonArea, 0), com::S_OK);
         },
         [&] {
             late.call("SetReadOnlyFlag", {Variant(std::int32_t{m::ReadOnlyReasonArea}), Variant(std::int16_t{-1})});
             EXPECT_TRUE(m::DocumentReadOnly);
             late.call("SetReadOnlyFlag", {Variant(std::int32_t{m::ReadOnlyReasonArea}), Variant(std::int16_t{0})});
         },
         [] { EXPECT_FALSE(m::DocumentReadOnly); }},
        {"GetSourcesSupporting names the sources with the capability",
         [&] {
             Variant capability(std::int16_t{1}), got;
             EXPECT_EQ(api.GetSourcesSupporting(&capability, &got), com::S_OK);
             EXPECT_EQ(TextOf(got), m::GetSourcesSupporting(1));
             // Rules out the case in which both sides of the comparison above are empty and agree
             // for that reason alone.
             EXPECT_NE(TextOf(got), "");
         },
         [&] {
             Variant capability(std::int16_t{2});
             // No source here has capability 2, and the answer is then an empty text and not an
             // error.
             EXPECT_EQ(TextOf(late.call("GetSourcesSupporting", {capability})), "");
         },
         [] {}},
        {"ClearMarkers removes the document's marks",
         [&] {
             document.call("MarkAt", {Variant(100.0), Variant(100.0)});
             EXPECT_EQ(api.ClearMarkers(), com::S_OK);
         },
         [&] {
             document.call("MarkAt", {Variant(100.0), Variant(100.0)});
             late.call("ClearMarkers");
         },
         [&] {
             // After First, a Next that answers -1 has no marker left to give, so the list is
             // empty.
             const Late markers(document.get("Markers"));
             markers.call("First");
             EXPECT_EQ(vb::CLng(markers.call("Next")), -1);
         }},
        {"GetDistanceUnits answers the document's import units",
         [&] {
             document.put("ImportUnits", Variant(std::int32_t{3}));
             std::int16_t units = 0;
             EXPECT_EQ(api.GetDistanceUnits(&units), com::S_OK);
             EXPECT_EQ(units, 3);
         },
         [&] {
             // Another value than in the pointer case, so the answer must be read from the
             // document at the call and cannot be one kept from before.
             document.put("ImportUnits", Variant(std::int32_t{2}));
             EXPECT_EQ(vb::CInt(late.call("GetDistanceUnits")), 2);
         },
         [] {}},
        {"FloatingViewCreate makes a new main-window instance, not loaded",
         [&] {
             com::IDispatch* made = nullptr;
             EXPECT_EQ(api.FloatingViewCreate(&made), com::S_OK);
             // Takes over the reference handed out, so the new window stays alive for the checks
             // below and is released at the end of the case.
             const auto held = com::Ptr<com::IDispatch>::adopt(made);
             // Goes from the interface back to the form and confirms its class; the result is null
             // if the object is no main window, and the assertion stops there.
             auto* window = dynamic_cast<frmTrevast*>(trevast_support::formOf(made));
             ASSERT_NE(window, nullptr);
             EXPECT_NE(window, main_);
             EXPECT_FALSE(window->loaded());
         },
         [&] {
             auto* window = dynamic_cast<frmTrevast*>(
                 trevast_support::formOf(Late(late.call("FloatingViewCreate")).object()));
             ASSERT_NE(window, nullptr);
             EXPECT_FALSE(window->loaded());
         },
         [] {}},
        {"ZoomToShow shows the rectangle in the view",
         [&] { EXPECT_EQ(api.ZoomToShow(main_->View().object(), 1000, 2000, 500, 400), com::S_OK); },
         [&] {
             late.call("ZoomToShow", {Obj(main_->View().object()), Variant(1000.0), Variant(2000.0),
                                      Variant(500.0), Variant(400.0)});
         },
         [&] {
             const Late view = main_->View();
             // The rectangle runs from 1000 to 1500 across and from 2000 to 2400 up. The view need
             // only contain it, hence the inequalities: it may show more than was asked for to fit
             // its own shape.
             const double left = vb::CDbl(view.get("Left")), bottom = vb::CDbl(view.get("Bottom"));
             EXPECT_LE(left, 1000.0);
             EXPECT_LE(bottom, 2000.0);
             EXPECT_GE(left + vb::CDbl(view.get("Width")), 1500.0);
             EXPECT_GE(bottom + vb::CDbl(view.get("Height")), 2400.0);
         }},
        {"ShowTopmost shows the form owned by the main window, HideTopmost hides it",
         [&] {
             EXPECT_EQ(api.ShowTopmost(face.get()), com::S_OK);
             // Seen between the two calls, since the call returns with the form still on show; the
             // modal members below return only once it has been hidden.
             EXPECT_TRUE(dialog.Visible());
             EXPECT_EQ(api.HideTopmost(face.get()), com::S_OK);
         },
         [&] {
             late.call("ShowTopmost", {Obj(face.get())});
             EXPECT_TRUE(dialog.Visible());
             late.call("HideTopmost", {Obj(face.get())});
         },
         [&] { EXPECT_FALSE(dialog.Visible()); }},
        {"ShowTopmostModal shows the form modally above the main window",
         [&] {
             EXPECT_EQ(api.ShowTopmostModal(face.get()), com::S_OK);
             // No owner is given here, while the by-name call passes the main window as the owner.
             EXPECT_EQ(api.ShowTopmostModal2(face.get(), nullptr), com::S_OK);
         },
         [&] {
             late.call("ShowTopmostModal", {Obj(face.get())});
             late.call("ShowTopmostModal2", {Obj(face.get()), Obj(FaceOf(*main_).get())});
         },
         [&] {
             // Two modal shows through the pointer and two by name make four. modalOwner holds the
             // owner seen at the last of them.
             EXPECT_EQ(modalShows, 4);
             EXPECT_EQ(modalOwner, main_);
             EXPECT_FALSE(dialog.Visible());
         }},
        {"ExportAreas refuses a format no writer takes, and says so",
         [&] {
             boxes().expect(kOK, "Sorry, unrecognised file format. Can't export.");
             std::int32_t area = 1;
             Text target(m::HomeDir + "out.zzz");
             VARIANT_BOOL done = -1;
             // A refusal is an ordinary answer: the call itself succeeds, the user is told by the
             // box, and the result is False.
             EXPECT_EQ(api.ExportAreas(&area, target.b, &done), com::S_OK);
             EXPECT_EQ(done, 0);
         },
         [&] {
             boxes().expect(kOK, "Sorry, unrecognised file format. Can't export.");
             std::int32_t area = 1;
             EXPECT_FALSE(BoolOf(late.call("ExportAreas", {RefI4(&area), Str(m::HomeDir + "out.zzz")})));
         },
         [&] {
             // Both boxes have been shown, and no empty or partial file was left at the target.
             EXPECT_EQ(boxes().pending(), 0u);
             EXPECT_FALSE(fs::exists(m::HomeDir + "out.zzz"));
         }},
        {"StayOnTop makes the main window the form's owner",
         [&] { EXPECT_EQ(api.StayOnTop(face.get()), com::S_OK); },
         [&] { late.call("StayOnTop", {Obj(face.get())}); },
         [&] { EXPECT_EQ(dialog.owner(), main_); }},
        {"SavePosition stores the placement, position puts the form back there",
         [&] {
             // Placements are kept while this switch is on, so it is set before the first save. It
             // stays on for the by-name calls, and TearDown turns it off.
             m::SaveLayout = true;
             dialog.Move(1200, 900);
             // The member wants the address of an object pointer. This one borrows the reference
             // held by face, so it needs no release.
             com::IDispatch* form = face.get();
             Text key("Tests");
             EXPECT_EQ(api.SavePosition(&form, key.b), com::S_OK);
             // Moved away before the placement is read back, so that Left at 1200 can only come
             // from what was stored.
             dialog.Move(0, 0);
             EXPECT_EQ(api.position(&form, key.b), com::S_OK);
             EXPECT_EQ(dialog.Left(), 1200);
         },
         [&] {
             dialog.Move(600, 300);
             com::IDispatch* form = face.get();
             late.call("SavePosition", {RefDispatch(&form), Str("Tests")});
             dialog.Move(0, 0);
             late.call("position", {RefDispatch(&form), Str("Tests")});
             EXPECT_EQ(dialog.Left(), 600);
         },
         [&] {
             // The top is stored before the left: the last save was made after Move(600, 300),
             // with left 600 and top 300, and gives "300,600".
             EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", "Tests", ""), "300,600");
             EXPECT_EQ(dialog.Top(), 300);
         }},
    };
    // The cases run in order on one document and one dialog, so a case that changes shared state
    // either puts it back or leaves it for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("through the pointer");
            c.pointer();
        }
        {
            SCOPED_TRACE("by name");
            c.byName();
        }
        c.check();
    }
    // A window member handed Nothing, or what is no form, fails as the run time does.
    EXPECT_EQ(host.api->ShowTopmost(nullptr), phrasebook::vbHresult(91));
    EXPECT_EQ(host.api->StayOnTop(document.object()), phrasebook::vbHresult(13));
}

// ---- the serial ports on pseudo-terminals ----

// COM1 and COM3 free lines, COM2 held by the program for the GPS, the rest on paths that do
// not exist; the document's configuration database, whose port table the object makes.
// The input pop-ups an extension opens: the panel's closing word comes back as the member's
// text and the value entered as the pop-ups' result, which ReturnValue sets directly.
TEST_F(TrevastWindows, ThePopupsAnswerTheirWordAndLeaveTheValueEntered) {
    std::string error;
    auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
    ASSERT_NE(library, nullptr) << error;
    // Registered before the first pop-up opens, so that the classes in this module can be found
    // when they are asked for.
    ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    std::string typed;
    // Acts as the user: it types whatever typed holds at that moment and presses OK. Because typed
    // is taken by reference, the test can change the entry between pop-ups without setting the
    // hook again.
    answerModal<frmPopupIP>([&](frmPopupIP& panel) {
        panel.setEditText(typed);
        panel.cmdOK().setValue(true);
    });
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "through the pointer");
        std::int16_t x = 200, y = 150, mode = 40;
        // Each pass enters another text, so the result read in the second pass cannot be left over
        // from the first.
        typed = byName ? "Ash Lane" : "Oak Road";
        std::string word;
        if (byName) {
            word = vb::CStr(host.late.call("PopupText", {RefI2(&x), RefI2(&y), Variant::from_utf8("start"), RefI2(&mode)}));
        } else {
            BSTR answer = nullptr;
            ASSERT_EQ(host.api->PopupText(&x, &y, Variant::from_utf8("start"), &mode, &answer), com::S_OK);
            word = com::bstr_to_utf8(answer);
            com::SysFreeString(answer);
        }
        EXPECT_EQ(word, "OK");
        // Opening the pop-up answers just the closing word. The value is fetched by this second
        // call, and the next pop-up replaces it.
        Variant result;
        ASSERT_EQ(host.api->PopupResult(&result), com::S_OK);
        EXPECT_EQ(vb::CStr(result), typed);

        // The entry lies between the limits 0 and 20 passed below and differs from the starting
        // value 3, so the result shows the typed number was taken.
        typed = "12.5";
        std::int16_t numeric = 0;
        EXPECT_EQ(vb::CStr(host.late.call("PopupNumeric", {RefI2(&x), RefI2(&y), Variant(3.0), Variant(0.0),
                                                          Variant(20.0), RefI2(&numeric)})),
                  "OK");
        EXPECT_DOUBLE_EQ(vb::CDbl(host.late.call("PopupResult")), 12.5);

        // Sets the result with no panel opened, and the read below finds it in place of the 12.5
        // from the numeric pop-up.
        if (byName)
            host.late.call("ReturnValue", {Variant::from_utf8("set")});
        else
            ASSERT_EQ(host.api->ReturnValue(Variant::from_utf8("set")), com::S_OK);
        EXPECT_EQ(vb::CStr(host.late.call("PopupResult")), "set");
    }
    // The hook refers to the local typed, so it must be gone before this function returns.
    platform::forms::setModalShowHook({});
}

class TrevastPorts : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // Pseudo-terminals stand in for the lines of COM1 to COM3. They are kept in lines_ because
        // a line lasts only as long as its object.
        for (int port : {1, 2, 3}) {
            lines_.push_back(std::make_unique<platform::serial::testing::PtyPort>(port));
            ASSERT_TRUE(lines_.back()->ok());
        }
        auto key = platform::registry::Key::create(platform::registry::HKEY_LOCAL_MACHINE,
                                                   platform::serial::kPortsKey);
        ASSERT_TRUE(key);
        // COM4 to COM9 lead to a path that does not exist, so opening them fails whatever ports
        // the machine running the test has.
        for (int port = 4; port <= 9; ++port) key->setString("COM" + std::to_string(port), m::HomeDir + "gone");
        // Holds COM2 as another user of the line would, so that trying to open it is refused while
        // it still exists.
        gps_ = platform::serial::holdPort(2, true);
        ASSERT_GE(gps_.fd, 0);
        OpenNewDocumentTables();
    }
    void TearDown() override {
        // The record of who uses COM2 belongs to the module and would outlast the test, so it is
        // cleared even if the test stopped early. The hold on the line is then given up before the
        // line itself is destroyed.
        COMM_MODULE::NotifyPortBeingUsed(0, 2, false);
        platform::serial::releasePort(gps_);
        lines_.clear();
        DocDbTest::TearDown();
    }
    static std::string Rows() {
        // Reads the table from outside the program as port:settings:owner, in the order the rows
        // were added, with "-" for a null. "3:4800,E,7,1:3" is COM3 with those settings, owned by
        // code 3, the station.
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::ConfigPath,
                                          "SELECT group_concat(CommPort || ':' || ifnull(Settings, '-') || ':' || "
                                          "ifnull(Owner, '-'), ' ') FROM (SELECT * FROM CommPorts ORDER BY rowid);");
    }
    Host host;
    std::vector<std::unique_ptr<platform::serial::testing::PtyPort>> lines_;
    platform::serial::PortHold gps_;
};

TEST_F(TrevastPorts, ThePortMembersReadAndWriteThePortTableAndTheLines) {
    IOrbelGISAPI& api = *host.api;
    const Late& late = host.late;
    EXPECT_EQ(api.CreateCommPortTable(), com::S_OK);
    // Fatal, because the calls below read and write this table.
    ASSERT_TRUE(DBMGR_MODULE::ConfigDB->tables().contains("CommPorts"));

    // The program takes COM2 for the GPS, by the pointer; then lets it go by name.
    std::int16_t owner = COMM_MODULE::OwnerGPS, port = 2;
    VARIANT_BOOL inUse = -1;
    EXPECT_EQ(api.NotifyPortBeingUsed(&owner, &port, &inUse), com::S_OK);
    std::int16_t held = -1;
    EXPECT_EQ(api.CommPortInUseByOrbelGIS(2, &held), com::S_OK);
    // The answer is the code of the owner, not a plain yes or no; 0, as for COM1 below, means that
    // the program is not using the port.
    EXPECT_EQ(held, COMM_MODULE::OwnerGPS);
    EXPECT_EQ(vb::CInt(late.call("CommPortInUseByOrbelGIS", {Variant(std::int16_t{2})})), COMM_MODULE::OwnerGPS);
    EXPECT_EQ(vb::CInt(late.call("CommPortInUseByOrbelGIS", {Variant(std::int16_t{1})})), 0);

    // Available now: COM1 and COM3.
    std::int16_t count = 0;
    EXPECT_EQ(api.GetCommPortCount(&count), com::S_OK);
    // Of the nine ports, COM2 is held and COM4 to COM9 cannot be opened, which leaves two.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(vb::CInt(late.call("GetCommPortCount")), 2);
    // A port counts as in use when it cannot be opened, so the missing COM4 answers True just as
    // the held COM2 does.
    const struct {
        std::int16_t port;
        bool inUse;
    } looks[] = {{1, false}, {2, true}, {3, false}, {4, true}};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.port);
        VARIANT_BOOL answer = 1;
        EXPECT_EQ(api.CommPortInUse(l.port, &answer), com::S_OK);
        EXPECT_EQ(answer != 0, l.inUse);
        EXPECT_EQ(BoolOf(late.call("CommPortInUse", {Variant(l.port)})), l.inUse);
    }

    // Settings with an owner, then without one: the owner stays.
    {
        std::int16_t p = 3;
        Text settings("4800,E,7,1");
        Variant station(std::int16_t{COMM_MODULE::OwnerStation});
        EXPECT_EQ(api.SetCommPortSettings(&p, &settings.b, &station), com::S_OK);
        EXPECT_EQ(Rows(), "3:4800,E,7,1:3");
        Text again("9600,N,8,1");
        // An omitted optional argument is a value of its own, different from an owner of 0. It
        // leaves the owner column alone, so 3 stays while the settings change.
        Variant omitted = Variant::missing();
        EXPECT_EQ(api.SetCommPortSettings(&p, &again.b, &omitted), com::S_OK);
        // Still one row: a port already in the table is updated in place and not added again.
        EXPECT_EQ(Rows(), "3:9600,N,8,1:3");
        Text byName("2400,O,8,2");
        // By name the owner can simply be left out of the list, with the same effect as passing
        // the omitted value through the pointer.
        late.call("SetCommPortSettings", {RefI2(&p), RefText(&byName.b)});
        EXPECT_EQ(Rows(), "3:2400,O,8,2:3") << "an omitted owner by name";
        std::int16_t laser = COMM_MODULE::OwnerLaser;
        // With an owner given, the old one is replaced: the settings stay as they were and the
        // last field goes from 3 to 2.
        late.call("SetCommPortSettings", {RefI2(&p), RefText(&byName.b), RefI2(&laser)});
        EXPECT_EQ(Rows(), "3:2400,O,8,2:2");
    }
    {
        std::int16_t p = 3, laser = COMM_MODULE::OwnerLaser, got = 0;
        BSTR settings = nullptr;
        EXPECT_EQ(api.GetCommPortSettings(&p, &settings), com::S_OK);
        EXPECT_EQ(com::bstr_to_utf8(settings), "2400,O,8,2");
        com::SysFreeString(settings);
        EXPECT_EQ(TextOf(late.call("GetCommPortSettings", {RefI2(&p)})), "2400,O,8,2");
        EXPECT_EQ(api.GetCommPortOwner(&p, &got), com::S_OK);
        EXPECT_EQ(got, COMM_MODULE::OwnerLaser);
        EXPECT_EQ(vb::CInt(late.call("GetCommPortOwner", {RefI2(&p)})), COMM_MODULE::OwnerLaser);
        // The lookup in the other direction, from an owner to its port. It finds COM3 because the
        // laser was stored there just above.
        EXPECT_EQ(api.GetCommPortFor(&laser, &got), com::S_OK);
        EXPECT_EQ(got, 3);
        EXPECT_EQ(vb::CInt(late.call("GetCommPortFor", {RefI2(&laser)})), 3);
        // The laser's own port is free: it is the one selected, without asking.
        EXPECT_EQ(api.SelectCommPort(&laser, &got), com::S_OK);
        EXPECT_EQ(got, 3);
        EXPECT_EQ(vb::CInt(late.call("SelectCommPort", {RefI2(&laser)})), 3);
    }
    // The last row is a code that no owner has; it reads as "None", the same as 0, and raises no
    // error.
    const struct {
        std::int16_t owner;
        const char* text;
    } owners[] = {{0, "None"}, {1, "GPS"}, {2, "Laser"}, {3, "Station"}, {9, "None"}};
    for (const auto& o : owners) {
        SCOPED_TRACE(o.text);
        std::int16_t code = o.owner;
        BSTR text = nullptr;
        EXPECT_EQ(api.PortOwnerToString(&code, &text), com::S_OK);
        EXPECT_EQ(com::bstr_to_utf8(text), o.text);
        com::SysFreeString(text);
        EXPECT_EQ(TextOf(late.call("PortOwnerToString", {RefI2(&code)})), o.text);
    }

    // Gives COM2 up again, by name this time: port still holds 2, and inUse now passes False. The
    // direct call below confirms that the owner is back to 0.
    owner = COMM_MODULE::OwnerGPS;
    inUse = 0;
    late.call("NotifyPortBeingUsed", {RefI2(&owner), RefI2(&port), RefBool(&inUse)});
    EXPECT_EQ(COMM_MODULE::CommPortInUseByOrbelGIS(2), 0);
    // A port outside the table's range fails with the run time's subscript error.
    EXPECT_EQ(api.CommPortInUseByOrbelGIS(10, &held), phrasebook::vbHresult(9));
}

}  // namespace trevast_files_test
