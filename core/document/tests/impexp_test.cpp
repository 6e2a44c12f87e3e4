// The document's imports and exports by file extension: what the world's data sets are
// handed, image lists entry by entry, areas and feature lists written as DXF and NTF and
// read back by GDAL, formats of the export modules, NTF names and the transfer object.
#include "core/document/COREDOC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/document/tests/symbol_files.h"
#include "core/exchange/IMEXPDLL.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/exchange/tests/export_module_testing.h"
#include "core/exchange/tests/export_testing.h"
#include "core/exchange/tests/ogr_testing.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/INFOBLK.h"
#include "core/storage/RASTER.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "core/view/TIMERS.h"
#include "core/view/tests/image_module.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COREVAR.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using stgtest::PathIn;

// The six options every import is given, in their order.
const std::string kImportOptions = "UNITS READZ UNITSPERMETRE EXPLODEDXFBLOCKS INIFILEPATH USETRUEARCS";
// What the catalogue reader adds for an image list's entry.
const std::string kEntryOptions = " PLOTSCALE TRANSLATE";

// A file in the test home (folders made as needed); its path.
std::string HomeFile(const std::string& name, const std::string& text = "x") {
    const fs::path path = platform::testing::testHome() / name;
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// A file named as the test sees it: relative to the home, or the name of a member
// extracted from an archive.
std::string Shown(const std::string& file) {
    const fs::path path(file);
    // The slash keeps a sibling folder whose name merely begins like the home from matching. With
    // it, home/Mixed/Roads.TaB is shown as Mixed/Roads.TaB.
    const std::string home = platform::testing::testHome().string() + "/";
    if (file.rfind(home, 0) == 0) return file.substr(home.size());
    // An extracted member is recognised by its parent folder's name beginning with "orbelzip". The
    // rest of that name is left out, so expected logs can be written down in advance.
    if (path.parent_path().filename().string().rfind("orbelzip", 0) == 0) return "(zip) " + path.filename().string();
    return file;
}

// Most options are logged by name alone; two carry a value that tests compare. BOUNDS is cut down
// to its left edge in thousands, rounded: an entry written with left edge 1 is expected as
// BOUNDS=1, so its rectangle holds about 1000 there.
std::string DescribeImportOption(const clsNamedValue& value) {
    // A null name becomes an empty string, because constructing std::string from null is
    // undefined.
    const std::string name = value.GetName() ? value.GetName() : "";
    if (name == "HELMERTPARAMETERS" && value.GetText()) return name + "=" + value.GetText();
    if (name == "BOUNDS" && value.Type == CV_RECTANGLE)
        return name + "=" + std::to_string(std::lround(value.Value.Rect.MinX() / 1000));
    return name;
}

// A data source's data set that writes each import it is asked for into the log ("file ->
// source:area options", "any" for the next free area, "(timers running)" when the core
// application's timers were not held) and answers the statuses given in turn, 0 once they
// run out. Tiling, it imports each file as an image instead and keeps the rasters.
class RecordingDataset : public dstest::SourceDataset {
public:
    // The log is borrowed and written at each import, so it must outlive the data set.
    RecordingDataset(const char* name, std::int32_t type, std::uint16_t sourceID, std::vector<std::string>* log)
        : SourceDataset(stgtest::SourceRecord(name, "", type, sourceID)), m_pLog(log) {}

    std::int32_t GetIdlePriority() override { return 1; }
    // Each idle step is counted and none is declined, so the count shows how many steps the
    // document asked for.
    bool DoIdleWork() override {
        ++pendingSteps;
        return true;
    }
    std::int32_t ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber,
                            clsNamedValueArray* options, std::int32_t*) override {
        // The entry is built from the arguments before anything is imported, so a failing import
        // is logged too.
        std::string call = Shown(path) + " -> " + std::to_string(sourceID) + ":" +
                           (areaNumber == ANY_AREA_NUMBER ? "any" : std::to_string(areaNumber));
        // The options pointer can be null, in which case the entry ends after the area.
        for (std::int32_t i = 0; options && i < options->GetCount(); ++i)
            call += (i == 0 ? " " : " ") + DescribeImportOption(options->ElementAt(i));
        // The suffix appears in no expected log, so every test that compares logs also checks that
        // the timers were held.
        if (!GetCoreApp()->AreTimersSuspended()) call += " (timers running)";
        m_pLog->push_back(call);
        // These facts are taken during the call because they don't last: an extracted file is
        // deleted after the import and the scheduler is armed again.
        files.push_back(path);
        filesThere.push_back(fs::exists(path));
        stepsBefore.push_back(pendingSteps);
        schedulerArmed.push_back(GetCoreApp()->GetTimerScheduler()->GetTimerID() > 0);
        if (tiling) {
            // The area has to exist before ImportRaster is handed it, so it is given first and
            // then looked up by the same ID. The status is the image reader's own; the prepared
            // answers are not used here.
            const std::int32_t areaID = MakeAreaID(sourceID, areaNumber);
            GiveArea(areaID);
            return ImportRaster(path, options, GetArea(areaID));
        }
        // With answers {0, -41} the first import succeeds, the second fails with -41 and later
        // ones get 0 again.
        if (m_nAnswered < answers.size()) return answers[m_nAnswered++];
        return 0;
    }
    // Its rasters keep their tiles in the data set's cache, as a raster data set's do.
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) override {
        // The sender expects the cache's address written through the parameter. Other codes go on
        // to the base class.
        if (code == NOTIFY_RASTER_GET_TILE_CACHE) {
            *static_cast<clsRasterTileCache**>(parameter) = &m_TileCache;
            if (handled) *handled = true;
            return;
        }
        dstest::SourceDataset::OnNotify(code, parameter, sender, handled);
    }
    // The rasters are the data set's from here on.
    std::int32_t AddImportedFeatures(clsList* created, clsArea*) override {
        for (std::int32_t i = 0; i < created->GetCount(); ++i) {
            clsDrawnObject* feature = nullptr;
            // Each object moves into a unique_ptr here, so this data set deletes it from now on.
            // Slots that can't be read or are null are passed over.
            if (created->GetAt(i, &feature) == 0 && feature) rasters.emplace_back(feature);
        }
        // The list is emptied because its objects now belong to the vector, and success is
        // answered however many were taken.
        created->RemoveAll();
        return DS_OK;
    }

private:
    // Members are destroyed in reverse order of declaration, so this one has to stay above the
    // vector of rasters. Moving it below would take the cache away while rasters still use it.
    clsRasterTileCache m_TileCache{nullptr};  // outlives the rasters

public:
    std::vector<std::int32_t> answers;
    bool tiling = false;
    int pendingSteps = 0;
    // This vector and the three recorded beside it grow together, one element per import, so the
    // same index in each speaks of the same call.
    std::vector<std::string> files;
    std::vector<bool> filesThere;
    std::vector<int> stepsBefore;
    std::vector<bool> schedulerArmed;  // at each import
    std::vector<std::unique_ptr<clsDrawnObject>> rasters;

private:
    std::vector<std::string>* m_pLog;
    // Index of the next answer to give. It stops at the end of the answers, after which 0 is
    // returned.
    std::size_t m_nAnswered = 0;
};

// The current document with its own world and a settings file holding the text (out of
// compatibility mode unless it says otherwise); data sources are recording data sets the
// world owns, all writing into one log.
class ImportWorld {
public:
    // The settings file is written and closed, then named to the document, and only then does the
    // document become the current one. The previous document is remembered for the destructor.
    explicit ImportWorld(const std::string& settings = "[Compatibility]\nPreDatasetVB=0\n") {
        const std::string ini = PathIn("import.ini");
        std::ofstream(ini) << symtest::WithSymbolFiles(settings);
        doc.SetIniFileName(ini.c_str());
        m_pPrevious = GetCoreApp()->SetDoc(&doc);
    }
    // The body runs before the members are destroyed, so the application has stopped pointing at
    // this document by the time it goes.
    ~ImportWorld() { GetCoreApp()->SetDoc(m_pPrevious); }
    ImportWorld(const ImportWorld&) = delete;
    ImportWorld& operator=(const ImportWorld&) = delete;

    // The data set is made with new and handed to the world, which owns it; the reference is good
    // as long as this ImportWorld lives. It is attached before it announces its connection, so the
    // announcement comes from a data set the world already has.
    RecordingDataset& Source(const char* name, std::int32_t type, std::uint16_t sourceID) {
        auto* dataset = new RecordingDataset(name, type, sourceID, &log);
        dynamic_cast<clsWorldDataset&>(*doc.GetWorldDataSource()).AttachDataset(dataset);
        dataset->AnnounceConnection();
        return *dataset;
    }
    // The defaults ask for source 0 and the next free area, with no change of source allowed.
    std::int32_t Import(const std::string& path, std::uint16_t sourceID = 0, std::uint16_t area = ANY_AREA_NUMBER,
                        bool mayChange = false) {
        return doc.ImportFile(path.c_str(), sourceID, area, mayChange);
    }

    // Declared before the document and so destroyed after it: the data sets the document's world
    // owns hold a pointer to this log.
    std::vector<std::string> log;
    clsCoreDoc doc;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

// An image list of the entries given as (file, area number, left edge in millimetres).
struct ListEntry {
    std::string file;
    int area;
    int left;
};
// Each entry becomes two lines and there is no header line. An entry {a.tif, 7, 1} is written as
// "BOUNDS 1 0 100 50" followed by "RASTER a.tif ID 7".
std::string WriteImageList(const std::string& name, const std::vector<ListEntry>& entries) {
    std::string text;
    for (const ListEntry& e : entries)
        text += "BOUNDS " + std::to_string(e.left) + " 0 100 50\nRASTER " + e.file + " ID " + std::to_string(e.area) + "\n";
    return HomeFile(name, text);
}

// A receiver of the document: what it heard, and the area ID it gives when asked for one.
struct DocumentHost {
    // While this is UNASSIGNED_AREA_ID, Hear leaves the notice untouched, like a host that doesn't
    // answer.
    std::int32_t areaID = UNASSIGNED_AREA_ID;
    std::vector<std::string> areaNames;
    std::vector<std::string> attributes;
    std::vector<bool> timersHeld;
    bool opensTables = false;
    // A static function, since the document takes a plain callback; the context is the host it was
    // registered with.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<DocumentHost*>(context);
        // Noted for each notification before its code is looked at, so one the host doesn't handle
        // counts as well.
        self->timersHeld.push_back(GetCoreApp()->AreTimersSuspended());
        if (code == TVX_NOTICE_AREA_WITHOUT_ID) {
            auto* notice = static_cast<clsAreaNotice*>(parameter);
            // The name is noted even when no area is given, so a test can tell a host that was
            // asked and stayed silent from one never asked.
            self->areaNames.push_back(Shown(notice->name));
            if (self->areaID != UNASSIGNED_AREA_ID) notice->areaID = self->areaID;
        }
        if (code == IMPORT_NOTIFY_ATTRIBUTES) {
            const auto* block = static_cast<clsAttributeBlock*>(parameter);
            // Six characters of the text are enough to recognise a name, as in "Gazetteer:Church";
            // a shorter text is taken whole.
            self->attributes.push_back(std::string(block->table) + ":" + std::string(block->text).substr(0, 6));
        }
        if (code == IMPORT_NOTIFY_OPEN_TABLE && self->opensTables)
            exporttest::OpenRequestedTable(static_cast<clsTableRequest*>(parameter));
    }
};

}  // namespace

TEST(DocumentImport, EdgeCasesOfTheImportByExtension) {
    struct Case {
        const char* label;
        std::function<std::int32_t(ImportWorld&)> run;  // the status of its last import
        std::int32_t status;
        std::vector<std::string> log;
        std::vector<std::string> reports;  // each the start of one
    };
    const std::string six = kImportOptions;
    const std::string helmert = " HELMERTPARAMETERS=SIMILARITYFIT.1,";
    // The Helmert numbers are expected in the shortest form that reads back to the same value:
    // 5e-7 as 5e-07, 1e21 as 1e+21, minus zero as -0 and a third with sixteen digits.
    // 123456789.125 keeps its fraction, which six significant digits would lose.
    const Case cases[] = {
        {"a file goes to source 0 with the six options",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             return w.Import(HomeFile("roads.tab"));
         },
         0, {"roads.tab -> 0:any " + six}, {}},
        {"the Helmert parameters go with the next import only, in the order given",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             // Set once, then followed by two imports: the first log entry carries the parameters
             // and the second doesn't, which shows that the first import used them up.
             w.doc.SetHelmertParameters(1.5, -2, 0.1, 123456789.125);
             w.Import(HomeFile("first.tab"), 0, 4);
             return w.Import(HomeFile("second.tab"), 0, 5);
         },
         0, {"first.tab -> 0:4 " + six + helmert + "1.5,-2,0.1,123456789.125", "second.tab -> 0:5 " + six}, {}},
        {"a second setting before the import replaces the first",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             w.doc.SetHelmertParameters(1, 2, 3, 4);
             w.doc.SetHelmertParameters(5e-7, 1e21, -0.0, 1.0 / 3);
             return w.Import(HomeFile("roads.tab"));
         },
         0, {"roads.tab -> 0:any " + six + helmert + "5e-07,1e+21,-0,0.3333333333333333"}, {}},
        {"names keep their case",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             w.Import(HomeFile("lower.tab"));
             return w.Import(HomeFile("Mixed/Roads.TaB"));
         },
         0, {"lower.tab -> 0:any " + six, "Mixed/Roads.TaB -> 0:any " + six}, {}},
        {"a raster source given and no change allowed: no source",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             w.Source("Photos", DSTYPE_NATIVE_RASTER, 3);
             // Source 3 holds rasters and roads.tab is no image list. With no change allowed the
             // import ends before any data set is called, so the log stays empty.
             return w.Import(HomeFile("roads.tab"), 3);
         },
         clsCoreDoc::IMPORT_NO_TARGET_SOURCE, {}, {}},
        {"a raster source given and a change allowed: source 0",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             w.Source("Photos", DSTYPE_NATIVE_RASTER, 3);
             // The same request with a change allowed goes to source 0, and the area number 7 is
             // kept.
             return w.Import(HomeFile("roads.tab"), 3, 7, true);
         },
         0, {"roads.tab -> 0:7 " + six}, {}},
        {"an image list asking for a raster source takes the one named Default",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             w.Source("Photos", DSTYPE_NATIVE_RASTER, 3);
             // The name matches in another case and in the middle of other words. It is neither
             // the first nor the last raster source, so choosing 4 can't come from position alone.
             w.Source("My DEFAULT rasters", DSTYPE_NATIVE_RASTER, 4);
             w.Source("Scans", DSTYPE_NATIVE_RASTER, 5);
             // The list is sent to source 0, which isn't a raster source, so the document has to
             // look for another.
             return w.Import(WriteImageList("sheets.icf", {{HomeFile("a.tif"), 7, 1}}), 0, ANY_AREA_NUMBER, true);
         },
         0, {"a.tif -> 4:7 " + six + kEntryOptions + " BOUNDS=1 LAYER"}, {}},
        {"without one named Default, the last raster source",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             w.Source("Photos", DSTYPE_NATIVE_RASTER, 3);
             w.Source("Scans", DSTYPE_NATIVE_RASTER, 5);
             // The mixed-case extension also shows that an image list is recognised whatever the
             // case.
             return w.Import(WriteImageList("Sheets.Icf", {{HomeFile("a.tif"), 7, 1}}), 0, ANY_AREA_NUMBER, true);
         },
         0, {"a.tif -> 5:7 " + six + kEntryOptions + " BOUNDS=1 LAYER"}, {}},
        {"an image list's entries each with its own area and settings; a failure stops the list",
         [](ImportWorld& w) {
             // The second entry fails with -41, which becomes the status of the whole list. c.tif
             // is missing from the expected log because it is not tried.
             w.Source("Photos", DSTYPE_NATIVE_RASTER, 3).answers = {0, -41};
             return w.Import(WriteImageList("three.icf", {{HomeFile("a.tif"), 3, 1}, {HomeFile("b.tif"), 5, 2},
                                                     {HomeFile("c.tif"), 7, 3}}),
                             3);
         },
         -41,
         {"a.tif -> 3:3 " + six + kEntryOptions + " BOUNDS=1 LAYER", "b.tif -> 3:5 " + six + kEntryOptions + " BOUNDS=2 LAYER"},
         {}},
        {"an image list without a raster source",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             // A change is allowed, but no raster source exists to change to; the list doesn't
             // fall back on the native source.
             return w.Import(WriteImageList("sheets.icf", {{HomeFile("a.tif"), 7, 1}}), 0, ANY_AREA_NUMBER, true);
         },
         clsCoreDoc::IMPORT_NO_TARGET_SOURCE, {}, {}},
        {"an image list that does not open",
         [](ImportWorld& w) {
             w.Source("Photos", DSTYPE_NATIVE_RASTER, 3);
             // PathIn merely builds the name and no file is made. The failure is reported to the
             // user and no data set is asked.
             return w.Import(PathIn("missing.icf"), 3);
         },
         -1, {}, {"Can't open file"}},
        {"a folder named like an image list holds a plain file",
         [](ImportWorld& w) {
             w.Source("Base", DSTYPE_NATIVE, 0);
             // The extension is taken from the last part of the path, so a folder called maps.icf
             // doesn't turn roads.tab into an image list.
             return w.Import(HomeFile("maps.icf/roads.tab"));
         },
         0, {"maps.icf/roads.tab -> 0:any " + six}, {}},
        {"nothing connected",
         [](ImportWorld& w) { return w.Import(HomeFile("roads.tab")); },
         -1, {}, {"Error: No connected datasources to import to."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stgtest::QuietReports quiet;
        // Each case gets a fresh world, as Helmert parameters, attached sources and the log would
        // otherwise carry over.
        ImportWorld world;
        EXPECT_EQ(c.run(world), c.status);
        EXPECT_EQ(world.log, c.log);
        const std::vector<std::string> reports = stgtest::Messages(quiet);
        // The counts must agree before the loop uses one index for both lists.
        ASSERT_EQ(reports.size(), c.reports.size()) << (reports.empty() ? "" : reports[0]);
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // prefix test.
        for (std::size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].rfind(c.reports[i], 0), 0u) << reports[i];
        // Each suspension must have been undone on every way out, failures included, or the
        // application's timers would stay stopped for the tests that follow.
        EXPECT_EQ(GetCoreApp()->GetTimerSuspensions(), 0);
    }
}

TEST(DocumentImport, DataSetsWorkInTheBackgroundBeforeAnImportAndAfterEachEntry) {
    ImportWorld world;
    RecordingDataset& photos = world.Source("Photos", DSTYPE_NATIVE_RASTER, 3);
    EXPECT_EQ(world.Import(WriteImageList("two.icf", {{HomeFile("a.tif"), 3, 1}, {HomeFile("b.tif"), 5, 2}}), 3), 0);
    // Fifty idle steps run ahead of the first entry and fifty after each one. The first import
    // therefore sees 50, the second 100, and the total after both is 50 + 2 * 50 = 150.
    EXPECT_EQ(photos.stepsBefore, (std::vector<int>{50, 100}));
    EXPECT_EQ(photos.pendingSteps, 150);
}

// The background tasks wait while a file comes in and are armed again afterwards, also
// after a failed import.
TEST(DocumentImport, TheSchedulerStopsForTheImportAndIsArmedAgainAfter) {
    // A task due a minute ahead keeps the scheduler armed without running during the test.
    struct Waiting : clsTimerTask {
        Waiting() : clsTimerTask(platform::sys::GetTickCount() + 60000) {}
        bool Match(std::uintptr_t) const override { return false; }
        std::uint32_t Run() override { return 0; }
    };
    clsTimerScheduler* scheduler = GetCoreApp()->GetTimerScheduler();
    auto owned = std::make_unique<Waiting>();
    // Ownership moves to the scheduler on the next line, so a plain pointer is kept to change the
    // due time later. It is valid until the task has run.
    Waiting* task = owned.get();
    scheduler->AddTask(std::move(owned));
    // A timer ID above 0 means armed. Without this the later checks could pass on a scheduler that
    // was idle all along.
    ASSERT_GT(scheduler->GetTimerID(), 0);
    for (const std::int32_t answer : {0, -5}) {
        SCOPED_TRACE(answer);
        ImportWorld world;
        RecordingDataset& base = world.Source("Base", DSTYPE_NATIVE, 0);
        base.answers = {answer};
        EXPECT_EQ(world.Import(HomeFile("roads.tab")), answer);
        // The data set saw the scheduler unarmed while it was importing; the next check finds it
        // armed again.
        EXPECT_EQ(base.schedulerArmed, (std::vector<bool>{false}));
        EXPECT_GT(scheduler->GetTimerID(), 0);
    }
    // The scheduler belongs to the application, not to this test. The task is made due and run so
    // that it leaves the queue, and the scheduler is then stopped.
    task->SetDueTime(platform::sys::GetTickCount());
    scheduler->Fire();
    EXPECT_EQ(scheduler->GetTaskCount(), 0);
    scheduler->Stop();
}

TEST(DocumentImport, AZipArchiveGivesItsFirstMemberWhichGoesAfterTheImport) {
    // Both a successful and a failing import are run, since the extracted file has to go in either
    // case.
    for (const std::int32_t answer : {0, -5}) {
        SCOPED_TRACE(answer);
        ImportWorld world;
        world.Source("Base", DSTYPE_NATIVE, 0).answers = {answer};
        // The mixed case shows that the archive's extension is matched in any case. Both rounds
        // use this name, hence the overwriting copy.
        const std::string archive = PathIn("Maps.Zip");
        fs::copy_file(fs::path(ZIP_TESTDATA) / "stored.zip", archive, fs::copy_options::overwrite_existing);
        EXPECT_EQ(world.Import(archive), answer);
        EXPECT_EQ(world.log, (std::vector<std::string>{"(zip) hello.txt -> 0:any " + kImportOptions}));
        // The one source attached above is the world's first child; the casts throw or give null
        // if the world is built otherwise.
        RecordingDataset& base =
            *dynamic_cast<RecordingDataset*>(dynamic_cast<clsWorldDataset&>(*world.doc.GetWorldDataSource()).GetChildren()[0]);
        ASSERT_EQ(base.files.size(), 1u);
        // The member was on disk during the import. Afterwards both it and the folder it was
        // extracted into must be gone.
        EXPECT_TRUE(base.filesThere[0]);
        EXPECT_FALSE(fs::exists(base.files[0]));
        EXPECT_FALSE(fs::exists(fs::path(base.files[0]).parent_path()));
    }
    // An archive that is none is reported and imports nothing.
    stgtest::QuietReports quiet;
    ImportWorld world;
    world.Source("Base", DSTYPE_NATIVE, 0);
    // The extension alone makes this an archive. Opening it fails, and the import ends with -1
    // before any data set is called.
    EXPECT_EQ(world.Import(HomeFile("broken.zip", "not an archive")), -1);
    EXPECT_TRUE(world.log.empty());
    EXPECT_EQ(GetCoreApp()->GetTimerSuspensions(), 0);
}

TEST(DocumentImport, CompatibilityModeImportsIntoTheAreaTheHostNames) {
    struct Case {
        std::int32_t hostAnswer;  // UNASSIGNED_AREA_ID: the host writes nothing
        std::int32_t status;
        std::vector<std::string> log;
    };
    // An answer of 0 counts as no area, just like no answer at all. In both cases nothing is
    // imported.
    const Case cases[] = {
        {9, 0, {"roads.tab -> 0:9"}},
        {UNASSIGNED_AREA_ID, clsCoreDoc::IMPORT_NO_HOST_AREA, {}},
        {0, clsCoreDoc::IMPORT_NO_HOST_AREA, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostAnswer);
        ImportWorld world("[Compatibility]\nPreDatasetVB=1\n");
        world.Source("Base", DSTYPE_NATIVE, 0);
        DocumentHost host;
        host.areaID = c.hostAnswer;
        world.doc.AddHandler(&host, &DocumentHost::Hear);
        world.doc.SetHelmertParameters(1, 2, 3, 4);
        // Area 4 is asked for here, yet the expected log shows 9: in this mode the host's answer
        // decides.
        EXPECT_EQ(world.Import(HomeFile("roads.tab"), 0, 4), c.status);
        // The host is destroyed before the world, so it is taken off the document while both still
        // exist.
        world.doc.RemoveHandler(&host);
        EXPECT_EQ(host.areaNames, (std::vector<std::string>{"roads.tab"}));
        // No options go: the Helmert parameters wait for the next import.
        EXPECT_EQ(world.log, c.log);
        EXPECT_FALSE(world.doc.GetHelmertText().empty());
    }
}

TEST(DocumentImport, AnImageListsRastersTakeTheDocumentsDisplayProperties) {
    // The test image module listed under "Image" for the test.
    struct ImageModule {
        // EXPECT is used because ASSERT returns from the enclosing function with a value-less
        // return, which a constructor doesn't allow.
        ImageModule() {
            EXPECT_TRUE(module.Open(IMAGE_TEST_MODULE)) << module.error();
            GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", image_test::CLSID_TestImage);
        }
        // The entry is removed in the destructor's body, before the member holding the loaded
        // module is destroyed, so the manager doesn't list a module that is gone.
        ~ImageModule() { GetModuleManager()->RemoveAll(); }
        image_test::LoadedModule module;
    } images;
    struct Case {
        bool secondThere;
        std::int32_t status;
        std::size_t rasters;
    };
    // In the second round b.txt is missing: a.txt becomes a raster, b.txt fails with the reader's
    // status and c.txt is not tried. That makes two logged calls but one raster.
    for (const Case& c : {Case{true, 0, 3}, Case{false, IMAGEFILE_UNREADABLE, 1}}) {
        SCOPED_TRACE(c.secondThere);
        ImportWorld world;
        // Two property sets with IDs 2 and 5. The colour is given to the entry at index 1, which
        // is ID 5, and every raster must show both sets in this order.
        const std::int32_t sets[] = {2, 5};
        world.doc.GetPropertyMap()->SetSize(2, sets);
        world.doc.GetPropertyMap()->EntryAt(1)->property.SetColor(0x0000FF);
        RecordingDataset& photos = world.Source("Photos", DSTYPE_NATIVE_RASTER, 3);
        // Turns on real image reading in the data set, since the recorded answers alone would
        // create no rasters.
        photos.tiling = true;
        // The first round made this file; the second needs it absent.
        fs::remove(PathIn("b.txt"));
        const std::string second = c.secondThere ? HomeFile("b.txt", "40 20") : PathIn("b.txt");
        const std::string list = WriteImageList("images.icf", {{HomeFile("a.txt", "40 20"), 3, 1}, {second, 5, 200},
                                                          {HomeFile("c.txt", "40 20"), 7, 400}});
        EXPECT_EQ(world.Import(list, 3), c.status);
        EXPECT_EQ(world.log.size(), c.secondThere ? 3u : 2u);
        // The rasters stay with the data set after the import, so their properties can be
        // inspected here.
        ASSERT_EQ(photos.rasters.size(), c.rasters);
        for (const auto& raster : photos.rasters) {
            EXPECT_EQ(raster->GetClassID(), CLASSID_RASTER);
            const clsPropertyList* properties = raster->GetPropertyRef();
            ASSERT_EQ(properties->GetCount(), 2);
            EXPECT_EQ(properties->EntryAt(0)->id, 2);
            EXPECT_EQ(properties->EntryAt(1)->id, 5);
            EXPECT_EQ(properties->EntryAt(1)->property.GetColor(), 0x0000FFu);
        }
    }
}

TEST(DocumentImport, ExtractTextReadsTheNamesOfNtfFilesOnly) {
    const fs::path data(NTF_TESTDATA);
    // A folder with the extension in its name, for the case where a text file lies inside it.
    fs::create_directories(PathIn("a.ntf"));
    struct Case {
        std::string path;
        std::int32_t status;
        std::vector<std::string> attributes;
    };
    // The name decides, not the content: the same NTF data is refused as sheet.ntf.txt and inside
    // the folder a.ntf. Matching ignores case, as Sheet.NTF and lower.ntf give the same
    // attributes.
    const Case cases[] = {
        {HomeFile("Sheet.NTF", exporttest::FileText(data / "sheet.ntf")), 0, {"Gazetteer:Church"}},
        {HomeFile("lower.ntf", exporttest::FileText(data / "sheet.ntf")), 0, {"Gazetteer:Church"}},
        // A reading that breaks off still answers that the file was read.
        {HomeFile("cut.ntf", exporttest::FileText(data / "namecont.ntf")), 0, {}},
        {HomeFile("sheet.ntf.txt", exporttest::FileText(data / "sheet.ntf")), -1, {}},
        {HomeFile("a.ntf/names.txt", exporttest::FileText(data / "sheet.ntf")), -1, {}},
        {PathIn("missing.ntf"), -1, {}},
    };
    exporttest::ExportDocument d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // One document serves all cases, but each has its own host, so the attributes heard start
        // out empty.
        DocumentHost host;
        d.doc.AddHandler(&host, &DocumentHost::Hear);
        EXPECT_EQ(d.doc.ExtractText(c.path.c_str()), c.status);
        d.doc.RemoveHandler(&host);
        EXPECT_EQ(host.attributes, c.attributes);
    }
}

// ---- Exports ----

namespace {

using exporttest::ExportDocument;

// Whether the entities of the DXF file carry handles (group 5).
bool EntitiesHaveHandles(const std::string& path) {
    const std::vector<std::string> lines = exporttest::LinesOf(exporttest::FileText(path));
    bool inEntities = false;
    // A DXF file is made of line pairs, a group code and then its value, so the loop steps by two.
    // The bound leaves out a last line without a partner.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::stoi(lines[i]);
        // A section's name comes as group 2, which switches the search on; the next ENDSEC
        // switches it off. Handles in other sections, such as tables, therefore don't count.
        if (code == 2 && lines[i + 1] == "ENTITIES") inEntities = true;
        if (code == 0 && lines[i + 1] == "ENDSEC") inEntities = false;
        if (inEntities && code == 5) return true;
    }
    return false;
}

// The vertices of each feature read back, in file order.
std::vector<std::vector<std::pair<double, double>>> PointsReadBack(const std::string& path) {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const ogrtest::OgrFeature& f : ogrtest::ReadWithOgr(path)) out.push_back(f.points);
    return out;
}

// A DXF info block for the area, its handles flag as given.
void GiveDXFInfo(clsArea* area, bool handles) {
    // The block is made with new and handed to the area; nothing here deletes it.
    auto* info = new clsDXFInfoBlock;
    info->byteValue = handles ? 1 : 0;
    area->SetInfoBlocks(info);
}

}  // namespace

TEST(DocumentExport, AreasAsDxfAndNtfWhateverTheCaseOfTheirNames) {
    const std::pair<double, double> line1[] = {{400010, 200020}, {400110.5, 200020.25}, {400200, 200300}};
    struct Case {
        const char* name;
        bool written;
        std::size_t features;  // read back: the symbol of an empty shape is none in DXF
    };
    // The last extension decides: sheet.dxf.bak is refused, and so is a text file in a folder
    // called a.ntf. A refused name must leave no file behind.
    const Case cases[] = {
        {"sheet.dxf", true, 3}, {"SHEET2.DXF", true, 3}, {"Mixed.Dxf", true, 3}, {"sheet.ntf", true, 4},
        {"Sheet2.Ntf", true, 4}, {"sheet.txt", false, 0}, {"a.ntf/sheet.txt", false, 0}, {"sheet.dxf.bak", false, 0},
    };
    ExportDocument d;
    clsArea* area = d.Area(0x00030001, 400000, 200000, 1000);
    area->SetSheetName("TQ4020");
    exporttest::AddSampleFeatures(d, area);
    // Made beforehand, so that a.ntf/sheet.txt is refused for its name and not because its folder
    // is missing.
    fs::create_directories(ExportDocument::PathIn("a.ntf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ExportDocument::PathIn(c.name).string();
        DocumentHost host;
        d.doc.AddHandler(&host, &DocumentHost::Hear);
        EXPECT_EQ(d.doc.ExportFile(path.c_str(), area->GetAreaID()), c.written);
        // The host lives for one round while the document serves all of them, so it has to be
        // removed before the round ends.
        d.doc.RemoveHandler(&host);
        EXPECT_EQ(GetCoreApp()->GetTimerSuspensions(), 0);
        EXPECT_EQ(fs::exists(path), c.written);
        if (!c.written) continue;
        // Held while the writer asked the document's receivers.
        EXPECT_FALSE(host.timersHeld.empty());
        // The host noted the state at each notice, so this covers the whole export and not just
        // its start.
        for (bool held : host.timersHeld) EXPECT_TRUE(held);
        // Line 1 is among the features read back, every vertex within a millimetre.
        const auto sameAsLine1 = [&](const std::vector<std::pair<double, double>>& points) {
            // The size is checked first because the loop indexes three points.
            if (points.size() != 3) return false;
            for (std::size_t i = 0; i < 3; ++i)
                if (std::abs(points[i].first - line1[i].first) > 0.001 ||
                    std::abs(points[i].second - line1[i].second) > 0.001)
                    return false;
            return true;
        };
        const auto read = PointsReadBack(path);
        EXPECT_EQ(read.size(), c.features);
        // Counted by shape, so the order in which the writer puts out the features doesn't matter.
        EXPECT_EQ(std::count_if(read.begin(), read.end(), sameAsLine1), 1);
    }
    EXPECT_EQ(ExportDocument::StateEntries(), std::vector<std::string>{});
    // A file that cannot be made: false, the timers running again.
    EXPECT_FALSE(d.doc.ExportFile(ExportDocument::PathIn("no/such/folder/x.dxf").string().c_str(), area->GetAreaID()));
    EXPECT_EQ(GetCoreApp()->GetTimerSuspensions(), 0);
}

TEST(DocumentExport, DxfHandlesFollowTheAreasDxfOrigin) {
    struct Case {
        const char* label;
        std::function<void(clsArea*)> prepare;
        bool allAreas;
        bool handles;
    };
    // The last case has the same flag as the first but exports every area, and then no handles are
    // written. The area's own flag counts when that area is exported by itself.
    const Case cases[] = {
        {"read from DXF with handles", [](clsArea* a) { GiveDXFInfo(a, true); }, false, true},
        {"read from DXF without handles", [](clsArea* a) { GiveDXFInfo(a, false); }, false, false},
        {"not from DXF", [](clsArea*) {}, false, false},
        {"every area", [](clsArea* a) { GiveDXFInfo(a, true); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExportDocument d;
        clsArea* area = d.Area(0x00030001, 0, 0, 100);
        c.prepare(area);
        // The handle search looks at entities alone, so the area needs at least one feature for
        // the result to mean anything.
        d.Add(exporttest::NewPolyline(1, {{1, 1}, {2, 2}}), area->GetAreaID());
        const std::string path = ExportDocument::PathIn("handles.dxf").string();
        // UNASSIGNED_AREA_ID in place of an area asks for all areas.
        ASSERT_TRUE(d.doc.ExportFile(path.c_str(), c.allAreas ? UNASSIGNED_AREA_ID : area->GetAreaID()));
        EXPECT_EQ(EntitiesHaveHandles(path), c.handles);
    }
}

// The fixture prepares two areas whose features differ in age. A test writes a list beside the
// output with List and then calls Export on a file of the same stem; the list has to be there
// first.
class DocumentExportList : public ::testing::Test {
protected:
    void SetUp() override {
        first = d.Area(0x00030001, 0, 0, 100);
        second = d.Area(0x00030002, 100, 0, 100);
        // Export passes 150 as the time. Stamps 300 and 400 are newer and pass; 150 is equal and
        // doesn't, so the comparison is strict.
        const std::uint32_t stamps[] = {300, 150, 400};
        const std::int32_t ids[] = {1, 2, 4};
        for (int i = 0; i < 3; ++i) {
            // The start moves by one unit per feature: feature 1 begins at x = 1, feature 2 at 2
            // and feature 4 at 3. Tests recognise the features read back by these values.
            clsPolyline* line = d.Add(exporttest::NewPolyline(ids[i], {{1.0 + i, 1}, {2.0 + i, 2}}), first->GetAreaID());
            line->SetTimestamp(clsTimestamp(stamps[i]));
        }
        // Stamped 500, well past the limit, so feature 7 is written whenever the list names it.
        d.Add(exporttest::NewPolyline(7, {{150, 50}, {160, 60}}), second->GetAreaID())->SetTimestamp(clsTimestamp(500));
    }
    // The list of feature 1, 2 (as old as the time given), the missing 9 and 4 of the first
    // area, and with the second area feature 7 too, beside the file.
    void List(const std::string& name, bool bothAreas = false) {
        // Each group starts with the area's ID and goes on with feature IDs. Number 9 exists
        // nowhere in the document and is there to cause the report about a missing feature.
        std::vector<std::vector<std::uint32_t>> groups{{0x00030001, 1, 2, 9, 4}};
        if (bothAreas) groups.push_back({0x00030002, 7});
        exporttest::WriteFID(groups, name);
    }
    // By default one file is asked for, without heights. The time limit of 150 is fixed here and
    // has to stay in step with the stamps in SetUp.
    bool Export(const std::string& name, std::int32_t files = 1, std::int16_t heights = 0) {
        return d.doc.ExportFileViaFID(ExportDocument::PathIn(name.c_str()).string().c_str(), 11, 12, 4, files, 150,
                                      false, heights);
    }

    ExportDocument d;
    // Both areas belong to the document; these pointers are borrowed from it.
    clsArea* first = nullptr;
    clsArea* second = nullptr;
};

TEST_F(DocumentExportList, ListedFeaturesNewerThanTheTimeAsDxfAndNtf) {
    struct Case {
        const char* file;
        const char* list;  // as it lies beside the file
    };
    // The list is found beside the file by its stem, and its case may differ: Mixed.Ntf takes
    // MIXED.FID, while low.dxf takes low.fid.
    const Case cases[] = {{"X.DXF", "X.FID"}, {"X.NTF", "X.FID"}, {"low.dxf", "low.fid"}, {"Mixed.Ntf", "MIXED.FID"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        List(c.list);
        stgtest::QuietReports quiet;
        ASSERT_TRUE(Export(c.file));
        // One message, for feature 9. Feature 2 is left out silently for its age, and the export
        // still counts as successful.
        EXPECT_EQ(stgtest::Messages(quiet), (std::vector<std::string>{"Feature Not Found during export"}));
        const auto read = PointsReadBack(ExportDocument::PathIn(c.file).string());
        // Features 1 and 4; feature 2 is as old as the time given.
        ASSERT_EQ(read.size(), 2u);
        // x = 1 is the start of feature 1 and x = 3 that of feature 4, so the age filter dropped
        // the right one.
        EXPECT_NEAR(read[0][0].first, 1, 0.001);
        EXPECT_NEAR(read[1][0].first, 3, 0.001);
    }
    EXPECT_EQ(ExportDocument::StateEntries(), std::vector<std::string>{});
}

TEST_F(DocumentExportList, NtfOverSeveralFilesIsRefusedUnreadAndAreasAreReported) {
    List("X.FID", true);
    stgtest::QuietReports quiet;
    // Two files are refused for NTF. The missing feature 9 would have been reported had the list
    // been gone through, so the empty message list shows that the refusal came first.
    EXPECT_FALSE(Export("X.NTF", 2));
    EXPECT_FALSE(fs::exists(ExportDocument::PathIn("X.NTF")));
    EXPECT_TRUE(stgtest::Messages(quiet).empty());

    // Other counts than 1 write on, telling each new area.
    ASSERT_TRUE(Export("X.NTF", 0));
    // The order follows the list: feature 9 is missed in the first area, then the second area
    // begins and is reported.
    EXPECT_EQ(stgtest::Messages(quiet), (std::vector<std::string>{"Feature Not Found during export",
                                                                  "Can't write multiple areas to NTF"}));
    // Features 1 and 4 of the first area and 7 of the second: the report doesn't stop the second
    // area from being written.
    EXPECT_EQ(PointsReadBack(ExportDocument::PathIn("X.NTF").string()).size(), 3u);
    // One file over both areas is written without a word.
    stgtest::QuietReports quieter;
    List("Y.FID", true);
    ASSERT_TRUE(Export("Y.NTF", 1));
    // The same two areas with a count of 1 bring no message about areas; what remains is the one
    // for feature 9.
    EXPECT_EQ(stgtest::Messages(quieter), (std::vector<std::string>{"Feature Not Found during export"}));
}

TEST_F(DocumentExportList, DxfOfOneFileTakesEachAreasHandles) {
    // The first area alone gets the flag, and the lists written below name that area alone.
    GiveDXFInfo(first, true);
    List("H.FID");
    stgtest::QuietReports quiet;
    ASSERT_TRUE(Export("H.DXF", 1));
    EXPECT_TRUE(EntitiesHaveHandles(ExportDocument::PathIn("H.DXF").string()));
    List("N.FID");
    // The area still has its handles flag, yet with a count of 2 no handles are written. A
    // separate file name keeps this result apart from the first.
    ASSERT_TRUE(Export("N.DXF", 2));
    EXPECT_FALSE(EntitiesHaveHandles(ExportDocument::PathIn("N.DXF").string()));
}

TEST_F(DocumentExportList, ModuleFormatsGoToTheExportModules) {
    exporttest::ExportModule module;
    List("out.fid");
    DocumentHost host;
    host.opensTables = true;
    d.doc.AddHandler(&host, &DocumentHost::Hear);
    stgtest::QuietReports quiet;
    // The extension is matched in any case, and out.fid is found for Out.Xpt. The heights value of
    // -1 goes along as the option EXPORTHEIGHTS.
    EXPECT_TRUE(Export("Out.Xpt", 1, -1));
    exptest::Log& log = exporttest::ExportLog();
    EXPECT_EQ(log.exports, 1);
    // All four listed numbers are counted, 1, 2, 9 and 4, before any is looked up or left out for
    // its age.
    EXPECT_EQ(log.lastCount, 4);
    // Features 1 and 4 are pulled; 9 is missing, 2 too old.
    EXPECT_EQ(log.features, 2);
    EXPECT_EQ(log.options, (std::vector<std::string>{"INIFILEPATH", "EXPORTHEIGHTS"}));
    // The document's host opened the table the module asked for.
    EXPECT_EQ(log.openRecordset, S_OK);

    // A module that fails, and a format no module lists, write nothing here.
    log.answer = E_FAIL;
    // The module's failure comes back as false; the document doesn't write the file in its place.
    EXPECT_FALSE(Export("Out.xpt"));
    log.answer = S_OK;
    EXPECT_FALSE(Export("out.abc"));
    EXPECT_FALSE(fs::exists(ExportDocument::PathIn("out.abc")));
    // The host is a local of this test and the document a member of the fixture, which lives
    // longer, so the handler goes first.
    d.doc.RemoveHandler(&host);
    // A DXF file no module lists is written by the document.
    EXPECT_TRUE(Export("out.dxf"));
}

TEST(DocumentExport, ExportingBindsTheTransferObjectAndEnds) {
    ExportDocument d;
    d.doc.BeginExporting();
    clsFormatDll* transfer = GetFormatDll();
    // The transfer object is reached through a global function, so the check is that
    // BeginExporting tied it to this very document.
    EXPECT_EQ(transfer->GetDoc(), &d.doc);
    EXPECT_EQ(transfer->GetState(), TRANSFER_WRITING);
    EXPECT_NE(transfer->GetIterators(), nullptr);
    d.doc.EndExporting();
    EXPECT_EQ(transfer->GetState(), TRANSFER_NONE);
    // The iterators exist just between the two calls; code that uses them has to run before
    // EndExporting.
    EXPECT_EQ(transfer->GetIterators(), nullptr);
    // The transfer object outlives this test's document, so it is unbound by hand and keeps no
    // pointer to a destroyed one.
    transfer->Bind(nullptr);
}
