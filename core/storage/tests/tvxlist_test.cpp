#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "core/view/COREAPP.h"
#include "platform/sys/memfile.h"

namespace {

using platform::sys::FileException;
using platform::sys::MemoryFile;
using stgtest::Bytes;
using stgtest::ContentStream;
using stgtest::Messages;
using stgtest::NO_AREA;
using stgtest::PutI32;

// A line of the area placed by its ID.
clsPolyline* StampedLine(std::int32_t areaID, std::int32_t id) {
    clsPolyline* line =
        stgtest::NewLine(areaID, id, clsDPoint(1000.0 * id, 1000.0), clsDPoint(1000.0 * id + 2000.0, 3000.0));
    // A fixed time stamp: records made a second apart must still compare equal.
    line->SetTimestamp(clsTimestamp(1700000000u));
    return line;
}

// The record of the line as the content file writes it (header left out).
Bytes RecordOfLine(std::int32_t areaID, std::int32_t id) {
    clsPolyline* line = StampedLine(areaID, id);
    bool written = false;
    Bytes record = stgtest::RecordOf(line, &written);
    EXPECT_TRUE(written);
    delete line;
    return record;
}

// The stream bytes after the header.
Bytes Body(const MemoryFile& stream) { return Bytes(stream.data.begin() + TVX_HEADER_SIZE, stream.data.end()); }

// A document holding areas 2 and 3, current while the test runs.
class FeatureListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pDoc = new clsCoreDoc;
        stgtest::AreaWorld* world = stgtest::UseAreaWorld(*m_pDoc);
        for (std::int32_t id : {2, 3}) {
            m_Areas.push_back(new clsArea("a.dat", id, false));
            world->AddArea(m_Areas.back());
        }
        m_pPrevious = GetCoreApp()->SetDoc(m_pDoc);
    }
    void TearDown() override {
        GetCoreApp()->SetDoc(m_pPrevious);
        for (clsArea* area : m_Areas) area->Release();
        delete m_pDoc;
    }

    // Reads the body into a new list; the keys read, in order, and the answer.
    struct Outcome {
        bool ok = false;
        std::vector<std::pair<std::int32_t, std::int32_t>> keys;
    };
    static Outcome Read(const Bytes& body) {
        Outcome outcome;
        std::unique_ptr<MemoryFile> stream = ContentStream(body);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        EXPECT_TRUE(file);
        clsFeatureList* list = nullptr;
        outcome.ok = file->ReadFeaturesIntoNewList(&list);
        EXPECT_NE(list, nullptr);
        if (!list) return outcome;
        EXPECT_FALSE(list->OwnsObjects());
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            clsDrawnObject* object = nullptr;
            list->GetAt(i, &object);
            outcome.keys.emplace_back(object->GetAreaID(), object->GetID());
        }
        list->SetOwnsObjects(true);
        delete list;
        return outcome;
    }

    clsCoreDoc* m_pDoc = nullptr;
    clsCoreDoc* m_pPrevious = nullptr;
    std::vector<clsArea*> m_Areas;
};

TEST_F(FeatureListTest, AListIsItsCountThenAreaIDAndRecordPerObjectThenTheBlockWord) {
    clsFeatureList list;
    list.SetOwnsObjects(true);
    list.Add(StampedLine(3, 20));
    list.Add(StampedLine(2, 11));
    MemoryFile stream;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        ASSERT_TRUE(file->WriteFeatures(&list));
    }
    // In the list's order (by key): area 2 first.
    Bytes expected;
    PutI32(expected, 2);
    PutI32(expected, 2);
    const Bytes first = RecordOfLine(2, 11);
    expected.insert(expected.end(), first.begin(), first.end());
    PutI32(expected, 3);
    const Bytes second = RecordOfLine(3, 20);
    expected.insert(expected.end(), second.begin(), second.end());
    PutI32(expected, 0);
    EXPECT_EQ(Body(stream), expected);

    clsFeatureList empty;
    MemoryFile emptyStream;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&emptyStream);
        ASSERT_TRUE(file->WriteFeatures(&empty));
    }
    EXPECT_EQ(Body(emptyStream), Bytes(8, 0));
}

TEST_F(FeatureListTest, EntriesGoToTheListByTheirAreaAndAReadFailureStopsIt) {
    struct Entry {
        std::int32_t areaID;
        std::int32_t id;  // 0: a record with class ID 0
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::int32_t count;  // -1: the number of entries
        bool ok;
        std::vector<std::pair<std::int32_t, std::int32_t>> keys;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases = {
        {"empty", {}, -1, true, {}, {}},
        {"leading unassigned areas find none",
         {{NO_AREA, 1}, {NO_AREA, 2}, {2, 3}},
         -1,
         true,
         {{2, 3}},
         {}},
        {"areas changing back and forth",
         {{2, 1}, {2, 2}, {3, 3}, {2, 4}, {3, 5}},
         -1,
         true,
         {{2, 1}, {2, 2}, {2, 4}, {3, 3}, {3, 5}},
         {}},
        {"an area the document lacks is skipped", {{2, 1}, {9, 2}, {2, 3}}, -1, true, {{2, 1}, {2, 3}}, {}},
        {"class ID 0 stops the list",
         {{2, 1}, {2, 2}, {2, 0}, {2, 4}},
         -1,
         false,
         {{2, 1}, {2, 2}},
         {"zero sentinel", "Feature read failed", "Incomplete quadrant pagein due to bad file.."}},
        {"a count the stream does not hold",
         {{2, 1}},
         3,
         false,
         {{2, 1}},
         {"Incomplete quadrant pagein due to bad file.."}},
        {"a damaged count reserves nothing", {}, 0x7fffffff, false, {}, {"Incomplete quadrant pagein due to bad file.."}},
        {"an entry listed twice keeps the first",
         {{2, 1}, {2, 1}, {2, 2}},
         -1,
         true,
         {{2, 1}, {2, 2}},
         {"Feature 2:1 is listed twice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body;
        PutI32(body, static_cast<std::uint32_t>(c.count < 0 ? static_cast<std::int32_t>(c.entries.size()) : c.count));
        for (const Entry& e : c.entries) {
            PutI32(body, static_cast<std::uint32_t>(e.areaID));
            if (e.id == 0) {
                PutI32(body, 0);
                continue;
            }
            const Bytes record = RecordOfLine(e.areaID, e.id);
            body.insert(body.end(), record.begin(), record.end());
        }
        if (c.count < 0) PutI32(body, 0);
        stgtest::QuietReports quiet;
        const Outcome outcome = Read(body);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.keys, c.keys);
        EXPECT_EQ(Messages(quiet), c.reports);
    }
}

TEST_F(FeatureListTest, ObjectsOfAnAreaTheDocumentLacksAreReleasedAlsoWhenWaitingForReconnection) {
    // Lines with an annotation wait for the reconnection pass; those of area 9 (not in the
    // document) are given up at once and deleted (the leak check of the sanitizer build sees
    // the rest).
    Bytes body;
    const std::pair<std::int32_t, std::int32_t> keys[] = {{9, 1}, {2, 2}, {9, 3}, {9, 2}};
    PutI32(body, 4);
    for (const auto& [areaID, id] : keys) {
        clsPolyline* line = StampedLine(areaID, id);
        line->SetAnnotationID(100 + id);
        bool written = false;
        const Bytes record = stgtest::RecordOf(line, &written);
        EXPECT_TRUE(written);
        delete line;
        PutI32(body, static_cast<std::uint32_t>(areaID));
        body.insert(body.end(), record.begin(), record.end());
    }
    PutI32(body, 0);
    stgtest::QuietReports quiet;
    std::unique_ptr<MemoryFile> stream = ContentStream(body);
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
    ASSERT_TRUE(file);
    const std::int32_t waiting = clsTvxFile::GetReconnectCount();
    clsFeatureList* list = nullptr;
    ASSERT_TRUE(file->ReadFeaturesIntoNewList(&list));
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(clsTvxFile::GetReconnectCount(), waiting + 1);  // only the line kept waits
    file.reset();                                               // the reconnection pass
    clsDrawnObject* kept = nullptr;
    list->GetAt(0, &kept);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetRefCount(), 1);  // the list's alone
    list->SetOwnsObjects(true);
    delete list;
}

TEST_F(FeatureListTest, ABlockWordWithAnExtensionNotOptionalFailsTheListButKeepsItsObjects) {
    Bytes body;
    PutI32(body, 1);
    PutI32(body, 2);
    const Bytes record = RecordOfLine(2, 5);
    body.insert(body.end(), record.begin(), record.end());
    PutI32(body, 0x80000002u);
    body.push_back(0xEE);
    body.push_back(0xEE);
    const Outcome outcome = Read(body);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.keys, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 5}}));
}

TEST_F(FeatureListTest, AnObjectWithoutPropertiesTakesTheCurrentPropertyMap) {
    clsPropertyList map;
    const std::int32_t sets[] = {4, 7};
    map.SetSize(2, sets);
    const clsProperty reference(0x33u);
    map.Set(7, &reference);
    clsTvxFile::SetCurrentPropertyMap(&map);

    clsFeatureList list;
    list.SetOwnsObjects(true);
    list.Add(StampedLine(2, 1));
    MemoryFile stream;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        ASSERT_TRUE(file->WriteFeatures(&list));
    }
    stream.pos = 0;
    clsFeatureList read;
    read.SetOwnsObjects(true);
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->ReadFeatures(&read));
    }
    clsTvxFile::SetCurrentPropertyMap(nullptr);
    ASSERT_EQ(read.GetCount(), 1);
    clsDrawnObject* object = nullptr;
    read.GetAt(0, &object);
    const clsPropertyList* properties = object->GetPropertyRef();
    ASSERT_EQ(properties->GetCount(), 2);
    ASSERT_NE(properties->Find(7), nullptr);
    EXPECT_TRUE(properties->Find(7)->IsReference());
    EXPECT_EQ(properties->Find(7)->GetReference(), 0x33u);
}

TEST_F(FeatureListTest, AnObjectThatCannotBeWrittenIsLeftOutWithATrueCountAndTheListReadsBackWhole) {
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "left out last" : "left out in the middle");
        clsFeatureList list;
        list.SetOwnsObjects(true);
        list.Add(StampedLine(2, 1));
        list.Add(StampedLine(2, last ? 2 : 3));
        auto* user = new clsUserObject();  // no type name: it has no record
        user->SetAreaID(2);
        user->SetID(last ? 3 : 2);
        list.Add(user);
        MemoryFile stream;
        stgtest::QuietReports quiet;
        {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
            EXPECT_TRUE(file->WriteFeatures(&list));
        }
        const std::string key = last ? "2:3" : "2:2";
        EXPECT_EQ(Messages(quiet),
                  std::vector<std::string>{"Feature Write Failed (feature " + key + " left out of the list)"});

        // The same bytes as a list of the two lines alone.
        clsFeatureList whole;
        whole.SetOwnsObjects(true);
        whole.Add(StampedLine(2, 1));
        whole.Add(StampedLine(2, last ? 2 : 3));
        MemoryFile expected;
        {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&expected);
            ASSERT_TRUE(file->WriteFeatures(&whole));
        }
        EXPECT_EQ(Body(stream), Body(expected));
        const Outcome outcome = Read(Body(stream));
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.keys,
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}, {2, last ? 2 : 3}}));
    }
}

// A stream whose writes fail while it is full, as a full device does.
class FullStream : public MemoryFile {
public:
    void Write(const void* buffer, std::uint32_t count) override {
        if (full) throw FileException(FileException::diskFull);
        MemoryFile::Write(buffer, count);
    }
    bool full = false;
};

TEST_F(FeatureListTest, AStreamThatFailsOrNoListFailsTheWriteReported) {
    stgtest::QuietReports quiet;
    clsFeatureList list;
    list.SetOwnsObjects(true);
    list.Add(StampedLine(2, 1));
    FullStream stream;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        ASSERT_TRUE(file);
        stream.full = true;
        EXPECT_FALSE(file->WriteFeatures(&list));
        EXPECT_FALSE(file->WriteFeatures(nullptr));
        stream.full = false;
    }
    EXPECT_EQ(Messages(quiet), std::vector<std::string>(2, "Error writing features to file."));
}


// The bounds reader answers, in list order, the bounds of exactly the objects the full
// reader builds, over lines of every length and of present and absent areas; a list it
// cannot answer from stored bounds alone (a one-point line, another class, bytes cut
// short) is refused, so that its caller reads it whole.
TEST_F(FeatureListTest, TheBoundsReaderAgreesWithTheFullReaderOrRefuses) {
    std::mt19937 random(126);
    auto coordinate = [&] { return std::round(std::uniform_real_distribution<double>(-1e9, 1e9)(random)); };
    auto write = [](clsFeatureList& list) {
        MemoryFile stream;
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        EXPECT_TRUE(file->WriteFeatures(&list));
        file.reset();
        return Body(stream);
    };
    auto bounds = [](const Bytes& body, std::vector<Rectangle>* out) {
        std::unique_ptr<MemoryFile> stream = ContentStream(body);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        return file && file->ReadFeatureListBounds(out);
    };
    std::size_t met = 0;
    for (int round = 0; round < 20; ++round) {
        clsFeatureList list;
        list.SetOwnsObjects(true);
        for (std::int32_t id = 1; id <= 30; ++id) {
            std::vector<clsDPoint> points(2 + random() % 40);
            for (clsDPoint& p : points) p = clsDPoint(coordinate(), coordinate());
            auto* line = new clsPolyline(id, static_cast<std::int32_t>(points.size()), points.data(), id % 3 == 0);
            // Area 4 is not in the document.
            line->SetAreaID(2 + static_cast<std::int32_t>(random() % 3));
            if (id % 4 == 0) {
                const clsProperty reference(0x10000u + static_cast<std::uint32_t>(id));
                line->GetPropertyRef()->Set(id % 7, &reference);
            }
            list.Add(line);
        }
        const Bytes body = write(list);
        std::vector<Rectangle> stored;
        ASSERT_TRUE(bounds(body, &stored));
        std::unique_ptr<MemoryFile> stream = ContentStream(body);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        clsFeatureList* read = nullptr;
        ASSERT_TRUE(file->ReadFeaturesIntoNewList(&read));
        std::vector<Rectangle> built;
        for (std::int32_t i = 0; i < read->GetCount(); ++i) {
            clsDrawnObject* object = nullptr;
            read->GetAt(i, &object);
            Rectangle r;
            object->GetBounds(&r);
            built.push_back(r);
        }
        // Building only what meets a window gives the full reader's objects that meet, in
        // its order, with the same bounds.
        for (int w = 0; w < 4; ++w) {
            const double x = coordinate(), y = coordinate();
            const Rectangle window(x, y, w == 0 ? 0.0 : 1e9, w == 0 ? 0.0 : 1e9);
            std::vector<std::int32_t> due, got;
            for (std::int32_t i = 0; i < read->GetCount(); ++i) {
                clsDrawnObject* object = nullptr;
                read->GetAt(i, &object);
                Rectangle r;
                object->GetBounds(&r);
                if (r.Touches(window)) due.push_back(object->GetID());
            }
            std::unique_ptr<MemoryFile> again = ContentStream(body);
            std::unique_ptr<clsTvxFile> reader = clsTvxFile::OpenForRead(again.get());
            clsFeatureList hits;
            std::vector<Rectangle> all;
            ASSERT_TRUE(reader->ReadFeaturesMeeting(window, &hits, &all));
            EXPECT_EQ(all.size(), built.size());
            for (std::int32_t i = 0; i < hits.GetCount(); ++i) {
                clsDrawnObject* object = nullptr;
                hits.GetAt(i, &object);
                got.push_back(object->GetID());
                clsDrawnObject* whole = read->FindObject(object->GetID(), object->GetAreaID());
                ASSERT_NE(whole, nullptr);
                Rectangle a, b;
                object->GetBounds(&a);
                whole->GetBounds(&b);
                EXPECT_EQ(a.MinX(), b.MinX());
                EXPECT_EQ(a.MaxY(), b.MaxY());
            }
            EXPECT_EQ(got, due) << w;
            met += got.size();
            hits.SetOwnsObjects(true);
        }
        read->SetOwnsObjects(true);
        delete read;
        ASSERT_EQ(stored.size(), built.size());
        for (std::size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(stored[i].MinX(), built[i].MinX());
            EXPECT_EQ(stored[i].MinY(), built[i].MinY());
            EXPECT_EQ(stored[i].MaxX(), built[i].MaxX());
            EXPECT_EQ(stored[i].MaxY(), built[i].MaxY());
        }
        // Cut anywhere, the list is refused.
        for (std::size_t cut = 0; cut + 1 < body.size(); cut += 1 + body.size() / 13)
            EXPECT_FALSE(bounds(Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut)), &stored)) << cut;
    }
    EXPECT_GT(met, 0u);
    struct Case {
        const char* what;
        std::function<clsDrawnObject*()> make;
    };
    const Case refused[] = {
        {"one point", [] {
             const clsDPoint point(5.0, 6.0);
             auto* line = new clsPolyline(9, 1, &point, false);
             line->SetAreaID(2);
             return static_cast<clsDrawnObject*>(line);
         }},
        {"a symbol", [] {
             auto* symbol = new clsSymbol(9, clsDPoint(5.0, 6.0));
             symbol->SetAreaID(2);
             return static_cast<clsDrawnObject*>(symbol);
         }},
    };
    {
        // A key listed twice: the full reader keeps the first, so building from the bounds is
        // refused.
        clsFeatureList first, second;
        first.SetOwnsObjects(true);
        second.SetOwnsObjects(true);
        first.Add(StampedLine(2, 1));
        second.Add(StampedLine(2, 1));
        Bytes a = write(first), b = write(second);
        // One list of two entries: the count, then each list's entry bytes, then the end.
        Bytes twice = a;
        twice.resize(a.size() - 4);
        twice.insert(twice.end(), b.begin() + 4, b.end());
        twice[0] = 2;
        std::unique_ptr<MemoryFile> stream = ContentStream(twice);
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(stream.get());
        clsFeatureList hits;
        std::vector<Rectangle> all;
        EXPECT_FALSE(file->ReadFeaturesMeeting(Rectangle(-1e12, -1e12, 2e12, 2e12), &hits, &all));
        hits.SetOwnsObjects(true);
        std::unique_ptr<MemoryFile> whole = ContentStream(twice);
        std::unique_ptr<clsTvxFile> reader = clsTvxFile::OpenForRead(whole.get());
        clsFeatureList read;
        read.SetOwnsObjects(true);
        stgtest::QuietReports quiet;
        EXPECT_TRUE(reader->ReadFeatures(&read));
        EXPECT_EQ(read.GetCount(), 1);
        EXPECT_EQ(Messages(quiet), std::vector<std::string>{"Feature 2:1 is listed twice"});
    }
    for (const Case& c : refused) {
        clsFeatureList list;
        list.SetOwnsObjects(true);
        list.Add(StampedLine(2, 1));
        list.Add(c.make());
        std::vector<Rectangle> stored;
        EXPECT_FALSE(bounds(write(list), &stored)) << c.what;
    }
}

}  // namespace
