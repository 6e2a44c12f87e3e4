// The data sources connected to a document: registered ones connected by name, new ones
// created and connected, and disconnection.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/symbol_files.h"
#include "core/document/SELECTN.h"
#include "core/objects/AREA.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/WORLDDS.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "orbel/BASEKITS_SORTED.h"
#include "platform/sys/clock.h"

using stgtest::PathIn;
using stgtest::QuietReports;
using stgtest::Saw;
using stgtest::SetFileBytes;

namespace {

// A document made current with its own world; its settings file holds the text, and the
// registration file "sources.ini" of the test home, when given, is named by [Connections]
// Registry. Counts the redraws of every view it broadcasts.
class ConnectingDocument {
public:
    explicit ConnectingDocument(const std::string& registration, const char* settings = nullptr) {
        std::string text = settings ? settings : "[Connections]\nRegistry=" + PathIn("sources.ini") + "\n";
        SetFileBytes(PathIn("sources.ini"), registration);
        SetFileBytes(PathIn("doc.ini"), symtest::WithSymbolFiles(text));
        m_pDoc = std::make_unique<clsCoreDoc>();
        m_pPrevious = GetCoreApp()->SetDoc(m_pDoc.get());
        m_pDoc->SetIniFileName(PathIn("doc.ini").c_str());
        m_pDoc->AddHandler(this, &Heard);
    }
    ~ConnectingDocument() {
        m_pDoc->RemoveHandler(this);
        m_pDoc.reset();
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    ConnectingDocument(const ConnectingDocument&) = delete;
    ConnectingDocument& operator=(const ConnectingDocument&) = delete;

    clsCoreDoc* operator->() { return m_pDoc.get(); }
    clsCoreDoc& doc() { return *m_pDoc; }
    clsWorldDataset& world() { return *dynamic_cast<clsWorldDataset*>(m_pDoc->GetWorldDataSource()); }
    std::vector<std::string> Connected() {
        std::vector<std::string> names;
        for (clsDatasource* source : m_pDoc->GetConnectedDatasources()) names.push_back(source->GetSourceName());
        return names;
    }
    int redraws = 0;

private:
    static void Heard(std::int32_t code, void*, void*, void* context, bool*) {
        if (code == NOTIFY_REDRAW_ALL) ++static_cast<ConnectingDocument*>(context)->redraws;
    }
    std::unique_ptr<clsCoreDoc> m_pDoc;
    clsCoreDoc* m_pPrevious = nullptr;
};

// A demand-loaded vector source whose area covers the rectangle (millimetres), without a
// file to load until something needs its features.
std::string Section(const std::string& name, const std::string& keys) { return "[" + name + "]\n" + keys + "\n"; }
std::string BoundedSource(const std::string& name, const std::string& bounds, const std::string& more = "") {
    return Section(name, "Type=3\nConnect=tile.ntf " + bounds + "\n" + more);
}

// A dataset serving every record it is given, each connected on its own, announced as a
// connected dataset announces it; its answers to the disconnection are the test's.
class SharedDataset : public dstest::TestDataset {
public:
    ~SharedDataset() override {
        for (auto& [id, record] : m_Records) delete record;
    }
    void Serve(clsDatasource* record) {
        m_Records[record->GetSourceID()] = record;
        Announce(DSN_SOURCE_CONNECTED, record);
    }
    clsDatasource* GetNextDatasource(clsDatasource* source) override {
        auto it = source ? m_Records.upper_bound(source->GetSourceID()) : m_Records.begin();
        return it == m_Records.end() ? nullptr : it->second;
    }
    clsDatasource* GetDatasource(std::uint16_t id) override {
        auto it = m_Records.find(id);
        return it == m_Records.end() ? nullptr : it->second;
    }
    std::int32_t GetConnectionStatus() override { return m_Connected.empty() ? DS_NOT_SUPPORTED : DS_OK; }
    std::int32_t DisconnectSource(std::uint16_t id) override {
        if (!m_Connected.count(id)) return DS_WRONG_SOURCE;
        m_Connected.erase(id);
        Announce(DSN_SOURCE_DISCONNECTED, m_Records[id]);
        return DS_OK;
    }
    std::int32_t ReconnectSource(std::uint16_t id) override {
        if (reconnectResult != DS_OK || !m_Records.count(id)) return DS_FAILED;
        Announce(DSN_SOURCE_CONNECTED, m_Records[id]);
        return DS_OK;
    }
    std::int32_t ReleaseDatasource(clsDatasource* source) override {
        if (releaseResult != DS_OK) return releaseResult;
        if (!source || m_Connected.count(source->GetSourceID())) return DS_STILL_CONNECTED;
        m_Records.erase(source->GetSourceID());
        return DS_OK;
    }

    std::int32_t releaseResult = DS_OK;
    std::int32_t reconnectResult = DS_OK;

private:
    void Announce(std::int32_t code, clsDatasource* record) {
        if (code == DSN_SOURCE_CONNECTED) m_Connected.insert({record->GetSourceID(), true});
        clsDatasetPair pair{this, record};
        Notify(code, &pair);
    }
    std::map<std::uint16_t, clsDatasource*> m_Records;
    std::map<std::uint16_t, bool> m_Connected;
};

// A shared dataset in the document's world serving records of these IDs.
SharedDataset* ServeShared(ConnectingDocument& doc, std::vector<std::uint16_t> ids) {
    auto* shared = new SharedDataset;
    doc.world().AttachDataset(shared);
    for (std::uint16_t id : ids)
        shared->Serve(stgtest::SourceRecord("shared " + std::to_string(id), "", 9, id).release());
    return shared;
}

}  // namespace

TEST(DatasourceConnection, ConnectToTakesEverySettingOfTheSection) {
    struct Case {
        const char* name;
        std::string keys;
        std::string description;
        std::string database;
        std::uint16_t attributes;
        std::uint16_t capabilities;
        std::int32_t minScale, maxScale, overview;
        std::int16_t priority;
        std::int32_t sourceID;  // -1: the world's choice
    };
    const std::int32_t top = DATASOURCE_MAX_SCALE;
    const Case cases[] = {
        {"defaults", "", "defaults", "Attribs.mdb", 2, 4, 1, top, top, 128, -1},
        {"given", "Description=The roads\nDBPath=roads.mdb\nAttributes=1\nCapabilities=9\nPriority=7\nID=12",
         "The roads", "roads.mdb", 1, 9, 1, top, top, 7, 12},
        {"attributes 3", "Attributes=3", "attributes 3", "Attribs.mdb", 2, 4, 1, top, top, 128, -1},
        {"attributes 0", "Attributes=0", "attributes 0", "Attribs.mdb", 0, 4, 1, top, top, 128, -1},
        {"scales as the default", "Scales=1,2E9,2E9", "scales as the default", "Attribs.mdb", 2, 4, 1, top, top, 128,
         -1},
        {"zero scales", "Scales=0,0,5000", "zero scales", "Attribs.mdb", 2, 4, 1, top, 5000, 128, -1},
        {"reversed scales", "Scales=500,100", "reversed scales", "Attribs.mdb", 2, 4, 100, 500, top, 128, -1},
        {"words keep their defaults", "Scales=x, 300 ,nan", "words keep their defaults", "Attribs.mdb", 2, 4, 1, 300,
         top, 128, -1},
        {"held to 32 bits", "Scales=1e12,-1e12", "held to 32 bits", "Attribs.mdb", 2, 4, -2147483647 - 1, 2147483647,
         top, 128, -1},
        {"auto in lower case", "ID=auto", "auto in lower case", "Attribs.mdb", 2, 4, 1, top, top, 128, -1},
    };
    std::string registration;
    for (const Case& c : cases) registration += BoundedSource(c.name, "0 0 10 10", c.keys);
    ConnectingDocument doc(registration);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsDatasource* source = nullptr;
        ASSERT_EQ(doc->ConnectTo(c.name, &source), DS_OK);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetSourceName(), c.name);
        EXPECT_EQ(source->GetDescriptionRef(), c.description);
        EXPECT_EQ(source->GetConnectString(), "tile.ntf 0 0 10 10");
        EXPECT_EQ(source->GetAttributeDatabase(), c.database);
        EXPECT_EQ(source->GetType(), DSTYPE_DEMAND_VECTOR);
        EXPECT_EQ(source->GetAttributes(), c.attributes);
        EXPECT_EQ(source->GetCapabilities(), c.capabilities);
        EXPECT_EQ(source->GetMinScale(), c.minScale);
        EXPECT_EQ(source->GetMaxScale(), c.maxScale);
        EXPECT_EQ(source->GetOverviewScale(), c.overview);
        EXPECT_EQ(source->GetPriority(), c.priority);
        EXPECT_TRUE(source->IsRegistered());
        if (c.sourceID >= 0) {
            EXPECT_EQ(source->GetSourceID(), c.sourceID);
        }
        EXPECT_EQ(doc->FindDataSourceByID(source->GetSourceID()), source) << "listed once its dataset announced it";
    }
}

TEST(DatasourceConnection, ConnectToFailuresAreReportedAndLeaveNoRecord) {
    const std::string registry = "[Connections]\nRegistry=" + PathIn("sources.ini") + "\n";
    struct Case {
        const char* label;
        std::string settings;
        const char* name;
        std::int32_t status;
        std::string report;
    };
    const Case cases[] = {
        {"no registration file named", "[General]\n", "a", DS_FAILED,
         "Datasource registration file not found in .INI file (N\\A)"},
        {"N\\A", "[Connections]\nRegistry=N\\A\n", "a", DS_FAILED,
         "Datasource registration file not found in .INI file (N\\A)"},
        {"a missing file", "[Connections]\nRegistry=" + PathIn("none.ini") + "\n", "a", DS_FAILED,
         ".INI Specified registration file (" + PathIn("none.ini") + ") does not exist"},
        {"no section", registry, "missing", DS_NO_TYPE,
         "'Type' not specified for Data-Source (missing) in .INI file (" + PathIn("sources.ini") + ")"},
        {"type 0", registry, "zero", DS_NO_TYPE, "'Type' not specified for Data-Source (zero)"},
        {"a type as a word", registry, "word", DS_NO_TYPE, "'Type' not specified for Data-Source (word)"},
        {"a type no dataset takes", registry, "five", DS_WRONG_SOURCE,
         "Could not find a DataSet type compatible with this DataSource: 'five'"},
        {"a source ID in use", registry, "twelve again", DS_SOURCE_ID_IN_USE,
         "DataSource-ID for 'twelve again' (12) is already in use - not connecting."},
    };
    const std::string registration = BoundedSource("twelve", "0 0 1 1", "ID=12") +
                                     BoundedSource("twelve again", "0 0 1 1", "ID=12") + Section("zero", "Type=0") +
                                     Section("word", "Type=native") + Section("five", "Type=5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string settings = c.settings;
        ConnectingDocument doc(registration, settings.c_str());
        if (c.settings == registry) {
            ASSERT_EQ(doc->ConnectTo("twelve", nullptr), DS_OK);
        }
        const std::vector<std::string> before = doc.Connected();
        const std::size_t children = doc.world().GetChildren().size();
        QuietReports quiet;
        clsDatasource* place = reinterpret_cast<clsDatasource*>(1);
        EXPECT_EQ(doc->ConnectTo(c.name, &place), c.status);
        EXPECT_EQ(place, nullptr);
        EXPECT_TRUE(Saw(quiet, c.report)) << (quiet.Texts().empty() ? "" : quiet.Texts()[0]);
        EXPECT_EQ(doc.Connected(), before);
        EXPECT_EQ(doc.world().GetChildren().size(), children);
    }
}

TEST(DatasourceConnection, TheViewIsBroughtToTheNewDataOnlyWhenItMissesIt) {
    struct Case {
        const char* label;
        const char* bounds;  // millimetres: x y width height
        bool view;
        int redraws;
        bool pans;  // to the bounds' centre, (1.2, 2.3) metres
    };
    // A window of 100 x 100 pixels at scale 1 (about 26 mm a side), its corner at the origin.
    const Case cases[] = {
        {"a view that misses the bounds pans to their centre", "1000 2000 400 600", true, 1, true},
        {"a view that meets them stays", "0 -100 400 600", true, 1, false},
        {"without a view only the redraw", "1000 2000 400 600", false, 1, false},
        {"bounds of the whole plane", "", true, 0, false},
        {"empty bounds", "1000 2000 0 0", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clsCoreView view;  // outlives the document, which is not its own
        ConnectingDocument doc(BoundedSource("tile", c.bounds));
        view.SetClientSize(100, 100);
        const clsDPoint before = view.GetViewExtent().Centre();
        if (c.view) doc->AttachView(&view);
        ASSERT_EQ(doc->ConnectTo("tile", nullptr), DS_OK);
        EXPECT_EQ(doc.redraws, c.redraws);
        const clsDPoint after = view.GetViewExtent().Centre();
        // A pan puts the window's corner on a whole pixel: the centre is within half of one.
        const double halfPixel = c.pans ? 0.5 * 25400 / 96 : 0;
        EXPECT_NEAR(after.x, c.pans ? 1.2e6 : before.x, halfPixel);
        EXPECT_NEAR(after.y, c.pans ? 2.3e6 : before.y, halfPixel);
        EXPECT_EQ(view.GetUndoManager().GetCurrentCode(), 0) << "the pan is no undo step";
    }
}

TEST(DatasourceConnection, RegisteredSourcesAreFoundByIDAndNameAndListedInOrder) {
    const std::string registration = BoundedSource("High", "0 0 1 1", "ID=40000\nAutoConnect=1") +
                                     BoundedSource("Auto", "0 0 1 1", "AutoConnect=1") +
                                     BoundedSource("Seven", "0 0 1 1", "ID=7\nAutoConnect=1") +
                                     BoundedSource("Manual", "0 0 1 1");
    QuietReports quiet;  // the record left waiting is reported as the document goes
    ConnectingDocument doc(registration);
    doc->LoadRegisteredDatasources();
    EXPECT_EQ(doc.Connected(), (std::vector<std::string>{"High", "Auto", "Seven"}));

    EXPECT_EQ(doc->FindDataSourceByID(7), doc->FindDataSource("seven"));
    ASSERT_NE(doc->FindDataSource("SEVEN"), nullptr);
    EXPECT_EQ(doc->FindDataSource("auto")->GetSourceID(), 0);
    EXPECT_EQ(doc->FindDataSource("Manual"), nullptr);
    EXPECT_EQ(doc->FindDataSourceByID(8), nullptr);
    EXPECT_EQ(doc->FindDataSource(nullptr), nullptr);

    doc->CreateDatasource("waiting");
    std::unique_ptr<clsSortedList> ids = doc->GetDatasourceList();
    std::vector<std::uint32_t> listed;
    for (std::int32_t i = 0; i < ids->GetCount(); ++i) {
        std::uint32_t id = 0;
        ids->GetAt(i, &id);
        listed.push_back(id);
    }
    EXPECT_EQ(listed, (std::vector<std::uint32_t>{0, 7, 40000, NO_SOURCE_ID}));
}

TEST(DatasourceConnection, CreatedSourcesWaitUntilConnectedToNew) {
    platform::sys::useManualClock(true);
    platform::sys::setManualTickCount(0x00abcdef);
    ConnectingDocument doc("");
    clsDatasource* first = doc->CreateDatasource("Fresh");
    clsDatasource* second = doc->CreateDatasource("Other");
    platform::sys::useManualClock(false);

    // Made within one millisecond, they differ by the counter's digits.
    const std::string a = first->GetConnectString(), b = second->GetConnectString();
    ASSERT_EQ(a.size(), 11u);
    ASSERT_EQ(b.size(), 11u);
    EXPECT_EQ(a.substr(0, 3), "NEW");
    EXPECT_EQ(a.substr(5), "abcdef");
    EXPECT_EQ(b.substr(5), "abcdef");
    EXPECT_EQ(b[3], '0' + (a[3] - '0' + 1) % 10);
    EXPECT_NE(a, b);

    EXPECT_EQ(first->GetDescriptionRef(), "New datasource");
    EXPECT_EQ(first->GetType(), DSTYPE_NATIVE);
    EXPECT_EQ(first->GetAttributes(), 3);
    EXPECT_EQ(first->GetCapabilities(), 15);
    EXPECT_EQ(first->GetMinScale(), 1);
    EXPECT_EQ(first->GetMaxScale(), DATASOURCE_MAX_SCALE);
    EXPECT_EQ(first->GetOverviewScale(), DATASOURCE_MAX_SCALE);
    EXPECT_EQ(first->GetPriority(), 128);
    EXPECT_EQ(first->GetSourceID(), NO_SOURCE_ID);
    EXPECT_FALSE(first->IsRegistered());
    EXPECT_EQ(doc.Connected(), (std::vector<std::string>{"Fresh", "Other"}));
    EXPECT_EQ(doc->FindDataSource("fresh"), first);
    EXPECT_TRUE(doc.world().GetChildren().empty()) << "not connected yet";

    // A waiting record that does not connect is gone: no type, or a type no dataset takes.
    QuietReports quiet;
    first->SetType(0);
    EXPECT_EQ(doc->ConnectToNew("FRESH"), DS_NO_TYPE);
    EXPECT_TRUE(Saw(quiet, "'Type' not specified for Data-Source"));
    second->SetType(5);
    EXPECT_EQ(doc->ConnectToNew("Other"), DS_WRONG_SOURCE);
    EXPECT_TRUE(doc.Connected().empty());
    EXPECT_EQ(doc->ConnectToNew("Fresh"), DS_FAILED) << "nothing of that name waits";

    // One that connects comes back on the list through its dataset.
    clsDatasource* demand = doc->CreateDatasource("Demand");
    demand->SetType(DSTYPE_DEMAND_VECTOR);
    demand->SetConnectString("tile.ntf 0 0 5 5");
    ASSERT_EQ(doc->ConnectToNew("Demand"), DS_OK);
    EXPECT_EQ(doc.Connected(), (std::vector<std::string>{"Demand"}));
    EXPECT_NE(demand->GetSourceID(), NO_SOURCE_ID);
    EXPECT_EQ(doc.world().GetChildren().size(), 1u);
    EXPECT_EQ(doc->ConnectToNew("Demand"), DS_FAILED) << "a connected record is its dataset's";
    EXPECT_EQ(doc->FindDataSource("Demand"), demand);
}

TEST(DatasourceConnection, ARecordLeftWaitingIsReportedWhenTheDocumentGoes) {
    QuietReports quiet;
    {
        ConnectingDocument doc("");
        doc->CreateDatasource("never connected");
    }
    EXPECT_TRUE(Saw(quiet, "Registered connections on exit!"));
}

TEST(DatasourceConnection, DisconnectFromDestroysTheRecordAndADatasetThatServesNothing) {
    QuietReports quiet;  // the record left waiting is reported as the document goes
    ConnectingDocument doc(BoundedSource("West", "0 0 10 10") + BoundedSource("East", "100 0 10 10"));
    clsDatasource* west = nullptr;
    ASSERT_EQ(doc->ConnectTo("West", &west), DS_OK);
    ASSERT_EQ(doc->ConnectTo("East", nullptr), DS_OK);
    SharedDataset* shared = ServeShared(doc, {20, 21});
    EXPECT_EQ(doc.Connected(), (std::vector<std::string>{"West", "East", "shared 20", "shared 21"}));
    const std::uint16_t westID = west->GetSourceID();
    ASSERT_EQ(doc.world().GetChildren().size(), 3u);
    doc.redraws = 0;

    ASSERT_EQ(doc->DisconnectFrom(west), DS_OK);
    EXPECT_EQ(doc.Connected(), (std::vector<std::string>{"East", "shared 20", "shared 21"}));
    EXPECT_EQ(doc.world().GetChildren().size(), 2u) << "its dataset served nothing more";
    EXPECT_FALSE(doc.world().GetSourceIDs().IsUsed(westID));
    EXPECT_EQ(doc.redraws, 1);

    // A dataset that still serves another source stays.
    ASSERT_EQ(doc->DisconnectFrom(doc->FindDataSourceByID(20)), DS_OK);
    EXPECT_EQ(doc.Connected(), (std::vector<std::string>{"East", "shared 21"}));
    EXPECT_EQ(doc.world().GetChildren().size(), 2u);
    EXPECT_EQ(shared->GetNextDatasource(nullptr)->GetSourceID(), 21);
    ASSERT_EQ(doc->DisconnectFrom(doc->FindDataSourceByID(21)), DS_OK);
    EXPECT_EQ(doc.world().GetChildren().size(), 1u);
    EXPECT_EQ(doc.redraws, 3);

    // What is no connection of the world.
    clsDatasource* waiting = doc->CreateDatasource("waiting");
    auto stranger = stgtest::SourceRecord("stranger", "", 3, doc->FindDataSource("East")->GetSourceID());
    for (clsDatasource* none : {waiting, stranger.get(), static_cast<clsDatasource*>(nullptr)})
        EXPECT_EQ(doc->DisconnectFrom(none), DS_FAILED);
    EXPECT_EQ(doc.Connected(), (std::vector<std::string>{"East", "waiting"}));
    EXPECT_EQ(doc.redraws, 3);
}

TEST(DatasourceConnection, ADisconnectionTheDatasetRefusesConnectsTheSourceAgain) {
    for (bool reconnects : {true, false}) {
        SCOPED_TRACE(reconnects ? "connected again" : "lost");
        ConnectingDocument doc("");
        SharedDataset* shared = ServeShared(doc, {5});
        shared->releaseResult = DS_FAILED;
        shared->reconnectResult = reconnects ? DS_OK : DS_FAILED;
        QuietReports quiet;
        clsDatasource* source = doc->FindDataSourceByID(5);
        EXPECT_EQ(doc->DisconnectFrom(source), DS_FAILED);
        EXPECT_EQ(doc.redraws, 0);
        EXPECT_EQ(doc.world().GetChildren().size(), 1u);
        EXPECT_EQ(shared->GetDatasource(5), source) << "the record stays its dataset's";
        EXPECT_EQ(doc->FindDataSourceByID(5) == source, reconnects);
        EXPECT_EQ(doc.world().GetSourceIDs().IsUsed(5), reconnects);
        EXPECT_EQ(Saw(quiet, "Lost connection after failure to detach."), !reconnects);
    }
}

TEST(DatasourceConnection, TheDocumentLetsGoOfTheFeaturesOfASourceItDisconnects) {
    // A document file of its own, so that the native dataset has storages to write to.
    std::filesystem::create_directories(PathIn("state"));
    const std::string settings = "[Connections]\nRegistry=" + PathIn("sources.ini") + "\n[Paths]\nState=" +
                                 PathIn("state") + "\n[General]\nDocumentStorageType=filesystem\n" +
                                 "WorkStorageType=filesystem\nCheckpointStorageType=filesystem\n";
    ConnectingDocument doc(Section("Native", "Type=1\nConnect=Native"), settings.c_str());
    ASSERT_TRUE(doc->CreateDocument(PathIn("map.doc").c_str()));
    QuietReports quiet;
    clsDatasource* source = nullptr;
    ASSERT_EQ(doc->ConnectTo("Native", &source), DS_OK);
    clsArea* area = nullptr;
    ASSERT_EQ(doc->NewAreaIn("Sheet", source->GetSourceID(), 1, &area), DS_OK);
    const std::int32_t areaID = area->GetAreaID();
    clsSelection* selection = doc->MakeDefaultSelection();
    doc->BeginOperation(200);
    clsPolyline* line = stgtest::NewLine(areaID, 0, 0, 0, 1e6, 1e6);
    ASSERT_EQ(doc->AddFeature(line), DOC_DONE);
    selection->Add(line);
    ASSERT_TRUE(doc->HoldsFeature(line));
    ASSERT_EQ(doc->GetNewFeatures().GetCount(), 1);

    // The operation's new features and the selection held the line: they let go first.
    ASSERT_EQ(doc->DisconnectFrom(source), DS_OK);
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_EQ(doc->GetNewFeatures().GetCount(), 0);
    doc->EndOperation();
    EXPECT_EQ(doc->GetArea(areaID), nullptr);
    EXPECT_TRUE(quiet.Texts().empty()) << (quiet.Texts().empty() ? "" : quiet.Texts()[0]);
}
