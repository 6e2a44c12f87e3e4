// The sample map: the generator writes what the tree keeps, and the kept document opens
// and draws its whole sheet.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/document_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/SURFACE.h"
#include "core/view/maphost/SAMPLE.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;

fs::path CommittedSample() { return platform::testing::testData() / "sample"; }

std::string Bytes(const fs::path& file) {
    std::string bytes;
    EXPECT_EQ(platform::sys::readWholeFile(file, bytes), 0) << file;
    return bytes;
}

// What a stored document holds: each feature's content record by area and ID, each area's
// record, and the shapes' names.
struct Content {
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> features;
    std::map<std::int32_t, std::string> areas;
    std::vector<std::string> shapes;
    Rectangle extent;
};

// Opens a working copy of the sample folder as the current document and reads it.
Content ReadSample(const fs::path& sample, const fs::path& working) {
    Content content;
    const fs::path before = platform::sys::currentFolder();
    std::string error;
    EXPECT_TRUE(maphost::PrepareWorkingCopy(sample, working, &error)) << error;
    {
        auto doc = std::make_unique<clsCoreDoc>();
        clsCoreDoc* previous = GetCoreApp()->SetDoc(doc.get());
        EXPECT_TRUE(maphost::OpenSample(*doc, &error)) << error;
        clsDataset& world = *doc->GetWorldDataSource();
        std::vector<clsDrawnObject*> found;
        world.ForEachFeature(
            [](clsDrawnObject* feature, void* list) -> std::int32_t {
                static_cast<std::vector<clsDrawnObject*>*>(list)->push_back(feature);
                return 0;
            },
            &found, Rectangle(-1e12, -1e12, 2e12, 2e12), -1);
        for (clsDrawnObject* feature : found)
            content.features[{feature->GetAreaID(), feature->GetID()}] = doctest_fixture::ContentRecord(
                [feature](clsTvxFile& file) { return file.WriteFeature(feature); });
        for (clsArea* a = world.GetNextArea(nullptr); a; a = world.GetNextArea(a))
            content.areas[a->GetAreaID()] =
                doctest_fixture::ContentRecord([a](clsTvxFile& file) { return file.WriteArea(a); });
        clsShapeDictionary* shapes = doc->GetShapeDictionary();
        for (std::int32_t i = 0; i < shapes->GetCount(); ++i) content.shapes.push_back(shapes->ShapeAt(i)->GetName());
        doc->GetExtent(&content.extent);
        doc.reset();
        GetCoreApp()->SetDoc(previous);
    }
    platform::sys::setCurrentFolder(before);
    return content;
}

}  // namespace

// The document signs its storages and its copy of the symbol file with the time it was
// written: it is compared by what it holds, every other file byte by byte.
TEST(MapHostSample, TheGeneratorWritesTheCommittedSample) {
    stgtest::QuietReports quiet;
    const fs::path made = platform::testing::testHome() / "made";
    std::string error;
    ASSERT_TRUE(maphost::WriteSample(made, &error)) << error;
    for (const fs::path& file : maphost::SampleFiles()) {
        if (file == maphost::SAMPLE_DOCUMENT) continue;
        EXPECT_EQ(Bytes(made / file), Bytes(CommittedSample() / file)) << file;
    }
    const Content committed = ReadSample(CommittedSample(), platform::testing::testHome() / "committed-copy");
    const Content generated = ReadSample(made, platform::testing::testHome() / "made-copy");
    EXPECT_EQ(committed.features.size(), 76u);
    EXPECT_EQ(generated.features, committed.features);
    EXPECT_EQ(generated.areas, committed.areas);
    EXPECT_EQ(generated.shapes, committed.shapes);
    EXPECT_NE(std::find(committed.shapes.begin(), committed.shapes.end(), "Tree"), committed.shapes.end());
    EXPECT_EQ(committed.extent.Width(), maphost::SHEET_SIZE);
    EXPECT_EQ(committed.extent.Height(), maphost::SHEET_SIZE);
}

// The styles come from the settings; a line that does not read gives no style and costs
// none of the others.
TEST(MapHostSample, StylesComeFromTheSettingsAndBadLinesArePassedOver) {
    stgtest::QuietReports quiet;
    const fs::path before = platform::sys::currentFolder();
    const fs::path working = platform::testing::testHome() / "styles";
    std::string error;
    ASSERT_TRUE(maphost::PrepareWorkingCopy(CommittedSample(), working, &error)) << error;
    std::string settings = Bytes(working / maphost::SAMPLE_SETTINGS);
    settings = settings.substr(0, settings.find("[Styles]")) +
               "[Styles]\r\n"
               "1=0x102030,-3,15,7\r\n"
               "2=0x1000000,0,15,0\r\n"  // no colour
               "3=0x102030,40000,15,0\r\n"  // thickness past 16 bits
               "4=0x102030,0,32,0\r\n"  // no fill style
               "5=0x102030,0,0\r\n"  // no priority
               "6=0x102030,0,0,256\r\n"
               "x=0x102030,0,0,0\r\n"
               "0=0x102030,0,0,0\r\n"
               "8=0x00FF00,0,0,0\r\n";
    ASSERT_EQ(platform::sys::replaceFileAtomically(working / maphost::SAMPLE_SETTINGS, settings), 0);
    {
        auto doc = std::make_unique<clsCoreDoc>();
        clsCoreDoc* previous = GetCoreApp()->SetDoc(doc.get());
        EXPECT_TRUE(maphost::OpenSample(*doc, &error)) << error;
        clsPropertyMap& styles = *doc->GetReferenceProperties();
        const clsProperty* first = styles.Lookup(1u);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetColor(), 0x102030u);
        EXPECT_EQ(first->GetLineThickness(), -3);
        EXPECT_EQ(first->GetPriority(), 7);
        for (std::uint32_t bad : {2u, 3u, 4u, 5u, 6u}) EXPECT_EQ(styles.Lookup(bad), nullptr) << bad;
        ASSERT_NE(styles.Lookup(8u), nullptr);
        EXPECT_EQ(styles.Lookup(8u)->GetColor(), 0x00FF00u);
        doc.reset();
        GetCoreApp()->SetDoc(previous);
    }
    platform::sys::setCurrentFolder(before);
}

// The open goes through the automation document, which answers S_OK whatever happened: the
// host still tells a document that did not open from a state that did not restore.
TEST(MapHostSample, FailuresToOpenOrRestoreAreToldApart) {
    struct Case {
        const char* label;
        bool removeDocument;
        bool connectWorld;  // a world already connected takes no restored state
        std::string error;
        const char* report;  // the storage layer's message, or none
    };
    const fs::path working = platform::testing::testHome() / "failing";
    const Case cases[] = {
        {"no document", true, false, "cannot open " + (working / maphost::SAMPLE_DOCUMENT).string(),
         "Unable to open document"},
        {"no restore", false, true, "cannot restore the document's state", nullptr},
    };
    const fs::path before = platform::sys::currentFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stgtest::QuietReports quiet;
        std::string error;
        ASSERT_TRUE(maphost::PrepareWorkingCopy(CommittedSample(), working, &error)) << error;
        if (c.removeDocument) fs::remove(working / maphost::SAMPLE_DOCUMENT);
        {
            auto doc = std::make_unique<clsCoreDoc>();
            clsCoreDoc* previous = GetCoreApp()->SetDoc(doc.get());
            if (c.connectWorld) {
                auto* dataset = new dstest::SourceDataset(stgtest::SourceRecord("Held", "", DSTYPE_NATIVE, 5));
                dynamic_cast<clsWorldDataset&>(*doc->GetWorldDataSource()).AttachDataset(dataset);
                dataset->AnnounceConnection();
            }
            EXPECT_FALSE(maphost::OpenSample(*doc, &error));
            EXPECT_EQ(error, c.error);
            if (c.report) {
                EXPECT_TRUE(stgtest::Saw(quiet, c.report));
            }
            doc.reset();
            GetCoreApp()->SetDoc(previous);
        }
        platform::sys::setCurrentFolder(before);
    }
}
