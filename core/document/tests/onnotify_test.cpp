// The document's notification handler as one table of codes, and its outside sinks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OASINK.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/AREA.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/DATASET.h"
#include "core/storage/DATASRC.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREAPP.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Differs from both OTHER_AREA and SYSTEM_AREA_ID, so that growth in the wrong area shows up in a
// check of its own.
constexpr std::int32_t AREA = 7;
constexpr std::int32_t OTHER_AREA = 8;

// A counted object standing for a feature's IMapObject face.
class Face : public IUnknown {
public:
    // Answers both ids with the same address, that of the IUnknown part. A Face has no IMapObject
    // methods of its own, so a holder of the pointer may call nothing on it but the three IUnknown
    // methods. The tests compare against this very address.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IMapObject) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    // Release does not delete at zero, because a Face is a member of its FacedLine and lives and
    // dies with it.
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    // Starts at 0 rather than 1: it counts just the references handed out, so 0 means that
    // everyone who asked for the face has given it back.
    ULONG count = 0;
};

// A line that gives its face as its automation interface.
class FacedLine : public clsPolyline {
public:
    FacedLine(std::int32_t id, const std::vector<clsDPoint>& points)
        : clsPolyline(id, static_cast<std::int32_t>(points.size()), points.data(), false) {}
    // Every question goes to the face and none to the base class, so face.count shows whether
    // anyone asked the line for an interface and kept it.
    HRESULT GetInterface(REFIID iid, void** out) override { return face.QueryInterface(iid, out); }
    Face face;
};

// A polygon that gives the face of the line it copies, with the line's key, so that its
// record in the table stands for the line.
class FacedPolygon : public clsNTPolygon {
public:
    // Reads the area, the id and the points once, at construction. The line must therefore have
    // its final key by then, which is why the fixture builds the polygon after Held.
    explicit FacedPolygon(FacedLine* line) : m_pLine(line) {
        SetAreaID(line->GetAreaID());
        SetID(line->GetID());
        // With the same points the polygon has the same bounds as the line, so the merge row can
        // be checked against BoundsOf(line) like the other rows.
        for (std::int32_t i = 0; i < line->GetCount(); ++i) {
            clsDPoint p;
            line->GetPoint(i, &p);
            AddPoint(p);
        }
    }
    HRESULT GetInterface(REFIID iid, void** out) override { return m_pLine->GetInterface(iid, out); }

private:
    // Not owned. The line has to be alive for as long as anyone may ask the polygon for its
    // interface.
    FacedLine* m_pLine;
};

// A sink that records which of its slots was called with what, and its count.
class RecordingSink : public IMapNotificationSink {
public:
    struct Call {
        int slot;
        IMapObject* feature;
        ULONG faceCount;  // the count of the face while the sink holds it
    };
    // Registering and deregistering both come through here, so each of them takes a reference that
    // shows in count until it is given back.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IMapNotificationSink) return E_NOINTERFACE;
        *out = static_cast<IMapNotificationSink*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    // Does not delete: the tests keep their sinks on the stack and read count after the document
    // has let go.
    ULONG Release() override { return --count; }
    // The numbers 1 to 9 are the ones used in Row::slot. Each method passes its own, so a call to
    // the wrong method is seen as a wrong slot.
    HRESULT FeatureAdded(IMapObject* f) override { return Record(1, f); }
    HRESULT FeatureRemoved(IMapObject* f) override { return Record(2, f); }
    HRESULT FeaturePointsAdded(IMapObject* f) override { return Record(3, f); }
    HRESULT FeaturePointsDeleted(IMapObject* f) override { return Record(4, f); }
    HRESULT FeaturePointsMoved(IMapObject* f) override { return Record(5, f); }
    HRESULT FeaturePointsReversed(IMapObject* f) override { return Record(6, f); }
    HRESULT FeaturePointsCycled(IMapObject* f) override { return Record(7, f); }
    HRESULT FeatureClosedFlagChanged(IMapObject* f) override { return Record(8, f); }
    HRESULT FeatureChanged(IMapObject* f) override { return Record(9, f); }

    ULONG count = 0;
    std::vector<Call> calls;
    // Set: the sink deregisters itself from this document at its first call.
    clsCoreDoc* leaveFrom = nullptr;

private:
    // Measures the count without changing it: AddRef returns the new count, one more than before,
    // and Release takes that one away. With a single reference held for the call, AddRef returns 2
    // and 1 is recorded. A null feature is recorded with 0.
    HRESULT Record(int slot, IMapObject* f) {
        ULONG faceCount = 0;
        if (f) {
            // The tests' Face is an IMapObject by address alone, so the pointer is used here as
            // IUnknown.
            auto* unknown = reinterpret_cast<IUnknown*>(f);
            faceCount = unknown->AddRef() - 1;
            unknown->Release();
        }
        calls.push_back({slot, f, faceCount});
        // exchange clears leaveFrom before the call is made, so the sink deregisters once even if
        // it is called again. The call has already been recorded, and the document is still in the
        // middle of telling its sinks at this moment.
        if (leaveFrom) std::exchange(leaveFrom, nullptr)->DeregisterNotificationSink(this);
        return E_FAIL;  // the document relies on no answer
    }
};

// An object with no sink face.
class NotASink : public IUnknown {
public:
    // Refuses every id, even IID_IUnknown, so no reference is handed out here and count stays 0
    // unless the document calls AddRef on its own.
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    ULONG count = 0;
};

// What the document's receivers hear.
struct Heard {
    std::vector<std::int32_t> codes;
    std::vector<void*> parameters;
    // The context is the pointer given to AddHandler, here the Heard itself. Code and parameter
    // are appended together, so after a notice the last entries of both lists belong to each
    // other.
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Heard*>(context);
        self->codes.push_back(code);
        self->parameters.push_back(parameter);
    }
    std::int32_t Count(std::int32_t code) const {
        std::int32_t n = 0;
        for (std::int32_t c : codes) n += c == code;
        return n;
    }
};

Rectangle BoundsOf(const clsDrawnObject* object) {
    Rectangle r;
    object->GetBounds(&r);
    return r;
}

// Compares the doubles exactly, without a tolerance. This suits bounds that were taken over or
// merged from the same coordinates, not ones that went through rounding.
bool SameRect(const Rectangle& a, const Rectangle& b) {
    return a.MinX() == b.MinX() && a.MinY() == b.MinY() && a.MaxX() == b.MaxX() && a.MaxY() == b.MaxY();
}

// A current document with a line in area 7 that a placed tracking marker follows, and
// another line in area 8; the bounds of both areas and the base area's sheet start empty.
struct OnNotifyTest : ::testing::Test {
    // The order matters: the areas must exist before features are added to them, the line must be
    // in the document before the polygon copies its key and before a marker can follow it, and the
    // listener comes last so that the notices of the setup are not in its lists.
    OnNotifyTest() {
        previous = GetCoreApp()->SetDoc(&doc);
        world.MakeArea(OTHER_AREA);
        line = Held(new FacedLine(0, {P(0, 0), P(10, 0), P(10, 10)}), AREA);
        // A polygon over the same points, in the same area: the merge row's feature.
        polygon = new FacedPolygon(line);
        // Lies far from the first line, so bounds that took in both could not equal those of the
        // first line alone.
        other = Held(new FacedLine(0, {P(500, 500), P(600, 500)}), OTHER_AREA);
        clsMarker* marker = nullptr;
        EXPECT_NE(doc.GetMarkStore()->CreateTrackingMark(0, line->GetKey(), 1, 0, nullptr, &marker), 0u);
        EXPECT_EQ(doc.GetMarkStore()->GetTrackingCount(), 1);
        // Adding the two lines has grown the bounds by now. Starting from empty ones, a test can
        // tell growth caused by its own notice.
        ClearBounds();
        doc.AddHandler(&heard, &Heard::Callback);
    }
    // The polygon was never added to the document, so it is deleted here. The handler has to be
    // removed because heard is declared after doc and is destroyed before it: a notice sent while
    // the document goes would reach a dead object.
    ~OnNotifyTest() override {
        delete polygon;
        doc.RemoveHandler(&heard);
        GetCoreApp()->SetDoc(previous);
    }

    // The area is set before the feature is added, since it is part of the key the document gets
    // to see. The fixture does not delete the lines itself.
    FacedLine* Held(FacedLine* feature, std::int32_t area) {
        feature->SetAreaID(area);
        EXPECT_EQ(doc.AddFeature(feature), DOC_DONE);
        return feature;
    }
    // The base area is included because its sheet grows along with the bounds of the other areas.
    void ClearBounds() {
        for (std::int32_t id : {SYSTEM_AREA_ID, AREA, OTHER_AREA}) {
            doc.GetArea(id)->SetFeatureBounds(Rectangle());
            doc.GetArea(id)->SetSheetBounds(Rectangle());
        }
    }
    Rectangle FeatureBounds(std::int32_t area) { return doc.GetArea(area)->GetFeatureBounds(); }
    Rectangle BaseSheet() { return doc.GetArea(SYSTEM_AREA_ID)->GetSheetBounds(); }
    // Delivers as the world does, through the document's notification callback.
    bool Tell(std::int32_t code, void* parameter) {
        bool stop = false;
        // The document itself is the context of its own callback. Calling it directly delivers
        // exactly one notice, without the further ones a real change of the feature would send.
        doc.GetNotifyCallback()(code, parameter, nullptr, &doc, &stop);
        return stop;
    }

    clsCoreDoc doc;
    // Declared after doc because it is built on a reference to it; members are destroyed in
    // reverse order, so the world goes first.
    memworld::MemoryWorld world{doc, AREA};
    clsCoreDoc* previous = nullptr;
    FacedLine* line = nullptr;
    FacedLine* other = nullptr;
    FacedPolygon* polygon = nullptr;
    Heard heard;
};

// ---- The table ----

// How the table row's parameter is built around the line.
enum class Param { none, object, record, added, key, merge, code };

// One code and all that the document is expected to do with it. A false, a 0 or a null is checked
// as well: it demands that the effect does not occur.
struct Row {
    std::int32_t code;
    Param param;
    bool bounds;        // the line's bounds reach its area and the base sheet
    bool markStore;     // the tracking marker moved (its change notice 0x550001 follows); the
                        // store follows neither 0x60001 nor 0x60011
    int slot;           // the sink method (1 FeatureAdded .. 9 FeatureChanged), 0 none
    // The document's own listeners hear the code once, after all else, with the same parameter
    // pointer.
    bool rebroadcast;
    const char* report;  // the box's text, or none
};

// Every row starts from the same state, with empty bounds, empty lists and the marker back in its
// place, so rows can be added or reordered freely. A new row needs the parameter kind that its
// code really carries, because the handler reads the pointer as that type.
TEST_F(OnNotifyTest, EachCodeGetsItsBookkeepingMarkerStoreSinkAndRebroadcast) {
    RecordingSink sink;
    ASSERT_EQ(doc.RegisterNotificationSink(&sink), S_OK);
    const Row rows[] = {
        {6, Param::none, false, false, 0, true, nullptr},
        {7, Param::none, false, false, 0, true, nullptr},
        {0x20001, Param::none, false, false, 0, true, nullptr},
        {0x20002, Param::none, false, false, 0, true, nullptr},
        {0x20006, Param::none, false, false, 0, true, nullptr},
        {0x20065, Param::none, false, false, 0, true, nullptr},
        {0x30003, Param::none, false, false, 0, false, nullptr},
        {0x50002, Param::object, false, false, 0, true, nullptr},
        {0x50003, Param::object, false, false, 0, true, nullptr},
        {0x50004, Param::object, false, false, 0, true, nullptr},
        {0x50005, Param::object, false, false, 0, true, nullptr},
        {0x50006, Param::object, false, false, 0, true, nullptr},
        {0x60001, Param::added, true, false, 1, true, nullptr},
        {0x60004, Param::record, true, true, 5, true, nullptr},
        {0x60005, Param::record, true, true, 3, true, nullptr},
        {0x60006, Param::record, true, true, 4, true, nullptr},
        {0x60017, Param::record, true, true, 3, true, nullptr},
        {0x60007, Param::object, true, true, 9, true, nullptr},
        {0x60008, Param::object, true, true, 9, true, nullptr},
        {0x6001F, Param::object, true, true, 9, true, nullptr},
        {0xB0001, Param::object, true, true, 0, true, nullptr},
        {0x940001, Param::merge, true, true, 9, true, nullptr},
        {0x60009, Param::none, false, false, 0, false, nullptr},
        {0x6000A, Param::none, false, false, 0, false, nullptr},
        {0x6000B, Param::record, false, true, 6, true, nullptr},
        {0x6000C, Param::record, false, true, 7, true, nullptr},
        {0x6001E, Param::record, false, true, 8, true, nullptr},
        {0x6000D, Param::object, false, false, 0, true, nullptr},
        {0x6000F, Param::object, false, false, 0, true, nullptr},
        {0x60011, Param::key, true, false, 9, true, nullptr},
        {0x60019, Param::object, false, false, 0, true, nullptr},
        {0xE0001, Param::object, false, false, 0, true, nullptr},
        {0xE0002, Param::object, false, false, 0, true, nullptr},
        {0x110001, Param::none, false, false, 0, true, nullptr},
        {0x110002, Param::none, false, false, 0, true, nullptr},
        {0x110003, Param::none, false, false, 0, true, nullptr},
        {0x290001, Param::none, false, false, 0, true, nullptr},
        {0x290002, Param::object, false, false, 0, false, nullptr},
        {0x330001, Param::none, false, false, 0, true, nullptr},
        {0x330004, Param::none, false, false, 0, true, nullptr},
        {0x3D0001, Param::none, false, false, 0, true, nullptr},
        {0x3D0002, Param::none, false, false, 0, true, nullptr},
        {0x3D0005, Param::none, false, false, 0, true, nullptr},
        {0x3D000B, Param::none, false, false, 0, true, nullptr},
        {0x510001, Param::none, false, false, 0, true, nullptr},
        {0x510002, Param::none, false, false, 0, true, nullptr},
        {0x550001, Param::none, false, false, 0, true, nullptr},
        {0x570001, Param::none, false, false, 0, true, nullptr},
        {0x570003, Param::none, false, false, 0, true, nullptr},
        {0x930001, Param::code, false, false, 0, true, nullptr},
        {0x930002, Param::code, false, false, 0, true, nullptr},
        {0x750001, Param::none, false, false, 0, false, "CoreDoc asked for storgage manager!"},
        {0x60003, Param::object, false, false, 0, true, "Unexpected notification to Core Document:60003"},
        {0x60010, Param::object, false, false, 0, true, "Unexpected notification to Core Document:60010"},
        {0x3D0003, Param::none, false, false, 0, true, nullptr},
        {0x3D0004, Param::none, false, false, 0, true, "Unexpected notification to Core Document:3d0004"},
        {0x730004, Param::none, false, false, 0, true, "Unexpected notification to Core Document:730004"},
        {static_cast<std::int32_t>(0xA1B2C3D4), Param::none, false, false, 0, true,
         "Unexpected notification to Core Document:a1b2c3d4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << row.code);
        ClearBounds();
        heard.codes.clear();
        heard.parameters.clear();
        sink.calls.clear();
        // The marker is placed at the line's vertex 1 again before each row.
        doc.GetMarkStore()->OnFeatureNotify(NOTIFY_COMMITTED, line);
        // Putting the marker back makes the store send its own change notice, which would count as
        // one caused by the row. The parameters keep such leftovers, which does no harm since just
        // their last entry is compared.
        heard.codes.clear();

        // The parameter objects live on the stack for one pass of the loop, long enough because
        // Tell returns after the notice has been handled.
        clsFeatureChangeRecord record{line, 0, 0, 0};
        clsFeatureAdded added{line, nullptr};
        // Carries the area and id the line has now, so the bounds expected to grow are still those
        // of area 7.
        clsKeyChange key{line, AREA, line->GetID()};
        clsNTPolygonMergeRecord merge;
        std::int32_t operation = 5;
        void* parameter = nullptr;
        switch (row.param) {
            case Param::none: break;
            case Param::object: parameter = line; break;
            case Param::record: parameter = &record; break;
            case Param::added: parameter = &added; break;
            case Param::key: parameter = &key; break;
            case Param::merge:
                merge.polygon = polygon;
                parameter = &merge;
                break;
            case Param::code: parameter = &operation; break;
        }
        // Has to be scripted before the notice, because the box comes up inside Tell.
        if (row.report) scriptedPrompter().expect(ui::IDOK, row.report);
        Tell(row.code, parameter);
        // Zero pending means that the expected box did appear.
        EXPECT_EQ(scriptedPrompter().pending(), 0u);

        // Tests both ways: where the row says false, the bounds must differ from the line's, as
        // they do while they are still empty.
        EXPECT_EQ(SameRect(FeatureBounds(AREA), BoundsOf(line)), row.bounds);
        EXPECT_EQ(SameRect(BaseSheet(), BoundsOf(line)), row.bounds);
        EXPECT_TRUE(FeatureBounds(OTHER_AREA).IsEmpty());
        // The row for NOTIFY_MARKERS_CHANGED hears its own code passed on, with no marker moved,
        // hence the second condition.
        EXPECT_EQ(heard.Count(NOTIFY_MARKERS_CHANGED) > 0, row.markStore || row.code == NOTIFY_MARKERS_CHANGED);
        // Looking at the last entry also fixes the order: for 0x60004 the store's 0x550001 must
        // come first and 0x60004 after it.
        const bool passedOn = !heard.codes.empty() && heard.codes.back() == row.code &&
                              heard.parameters.back() == parameter;
        EXPECT_EQ(passedOn, row.rebroadcast);
        EXPECT_EQ(heard.Count(row.code), row.rebroadcast ? 1 : 0);
        if (row.slot == 0) {
            EXPECT_TRUE(sink.calls.empty());
        } else if (sink.calls.size() != 1) {
            ADD_FAILURE() << sink.calls.size() << " sink calls";
        } else {
            EXPECT_EQ(sink.calls[0].slot, row.slot);
            // The casts rebuild the address that Face::QueryInterface gives out. The merge row
            // expects it too, since the polygon answers with the face of its line.
            EXPECT_EQ(sink.calls[0].feature, reinterpret_cast<IMapObject*>(static_cast<IUnknown*>(&line->face)));
            // One reference for the call, given back afterwards.
            EXPECT_EQ(sink.calls[0].faceCount, 1u);
            EXPECT_EQ(line->face.count, 0u);
        }
    }
    EXPECT_EQ(doc.DeregisterNotificationSink(&sink), S_OK);
    // The sink is destroyed before the document, so the document must hold no reference to it at
    // the end of the test.
    EXPECT_EQ(sink.count, 0u);
}

TEST_F(OnNotifyTest, TrackingMarksReachTheMarkerStoreOnly) {
    RecordingSink sink;
    ASSERT_EQ(doc.RegisterNotificationSink(&sink), S_OK);
    // Asks for the marks of the line in all groups, which takes the tracking count from the
    // fixture's 1 to 0.
    clsTrackingMarks marks{line, TRACKING_MARKS_ALL_GROUPS};
    Tell(NOTIFY_TRACKING_MARKS, &marks);
    EXPECT_EQ(doc.GetMarkStore()->GetTrackingCount(), 0);
    EXPECT_EQ(heard.Count(NOTIFY_TRACKING_MARKS), 0);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_TRUE(FeatureBounds(AREA).IsEmpty());
    doc.DeregisterNotificationSink(&sink);
}

// ---- Edge cases ----

TEST_F(OnNotifyTest, WithoutSinksFeatureEventsStillGrowBoundsReachTheMarkersAndArePassedOn) {
    clsFeatureChangeRecord record{line, 0, 0, 0};
    Tell(NOTIFY_POINT_MOVED, &record);
    EXPECT_TRUE(SameRect(FeatureBounds(AREA), BoundsOf(line)));
    EXPECT_TRUE(SameRect(BaseSheet(), BoundsOf(line)));
    EXPECT_GT(heard.Count(NOTIFY_MARKERS_CHANGED), 0);
    EXPECT_EQ(heard.Count(NOTIFY_POINT_MOVED), 1);
    // Nothing asked the line for its face.
    EXPECT_EQ(line->face.count, 0u);
}

// The pair names the old feature first and the new one second. The old one is in area 8, so the
// empty bounds there show that it was not used.
TEST_F(OnNotifyTest, AReplacementHandsTheNewFeatureToTheSinksAndGrowsOnlyItsBounds) {
    RecordingSink sink;
    ASSERT_EQ(doc.RegisterNotificationSink(&sink), S_OK);
    clsObjectReplacement pair{other, line};
    Tell(NOTIFY_WRAPPER_REATTACH, &pair);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].slot, 9);
    EXPECT_EQ(sink.calls[0].feature, reinterpret_cast<IMapObject*>(static_cast<IUnknown*>(&line->face)));
    EXPECT_TRUE(SameRect(FeatureBounds(AREA), BoundsOf(line)));
    EXPECT_TRUE(SameRect(BaseSheet(), BoundsOf(line)));
    EXPECT_TRUE(FeatureBounds(OTHER_AREA).IsEmpty());
    EXPECT_EQ(heard.Count(NOTIFY_WRAPPER_REATTACH), 1);
    doc.DeregisterNotificationSink(&sink);
}

TEST_F(OnNotifyTest, ConnectionsKeepTheListOfDataSourcesAndAreNotPassedOn) {
    // Both sources are locals and go before the document does, so each is disconnected again
    // before the test ends.
    clsDatasource first;
    clsDatasource second;
    clsDatasetPair one{nullptr, &first};
    clsDatasetPair two{nullptr, &second};
    Tell(DSN_SOURCE_CONNECTED, &one);
    Tell(DSN_SOURCE_CONNECTED, &two);
    // The list keeps the order of connecting, and disconnecting the first leaves the second in
    // place.
    EXPECT_EQ(doc.GetConnectedDatasources(), (std::vector<clsDatasource*>{&first, &second}));
    Tell(DSN_SOURCE_DISCONNECTED, &one);
    EXPECT_EQ(doc.GetConnectedDatasources(), (std::vector<clsDatasource*>{&second}));
    Tell(DSN_SOURCE_DISCONNECTED, &two);
    EXPECT_TRUE(doc.GetConnectedDatasources().empty());
    // Swallowed as well, silently: drag-undo, hand-over notices, a dimension marked deleted.
    for (std::int32_t code : {NOTIFY_DRAG_BEGIN, NOTIFY_POINTS_HANDED_OVER, NOTIFY_POINTS_TAKEN_OVER, 0x290002})
        Tell(code, nullptr);
    EXPECT_TRUE(heard.codes.empty());
}

TEST_F(OnNotifyTest, AnUnexpectedCodeIsReportedByItsNumberAndStillPassedOn) {
    scriptedPrompter().expect(ui::IDOK, "Unexpected notification to Core Document:60003");
    Tell(0x60003, line);
    ASSERT_FALSE(scriptedPrompter().boxes().empty());
    EXPECT_NE(scriptedPrompter().boxes().back().text.find("Unexpected notification to Core Document:60003"),
              std::string::npos);
    EXPECT_EQ(heard.codes, (std::vector<std::int32_t>{0x60003}));
    EXPECT_EQ(heard.parameters.back(), static_cast<void*>(line));
}

// An undo record that announces a coming change of the feature as it undoes, as the
// records that write copies back do.
class ChangingRecord : public clsUndoRecord {
public:
    explicit ChangingRecord(clsDrawnObject* feature) : m_pFeature(feature) {}
    std::int32_t Undo() override {
        // Goes out by the feature's own route rather than through Tell, so it reaches the document
        // while its undo manager is still at work.
        m_pFeature->Notify(NOTIFY_GEOMETRY_CHANGING, m_pFeature);
        return 0;
    }

private:
    clsDrawnObject* m_pFeature;
};

// The same notice is sent three times: during an undo, within an operation and outside one. It is
// recorded the second time alone, though the listeners heard it in the first case as well.
TEST_F(OnNotifyTest, BeforeAChangeTheOperationRecordsTheFeatureButNotWhileUndoing) {
    doc.BeginOperation(15);
    clsUndoManager& undo = doc.GetUndoManager();
    ASSERT_EQ(undo.AddAsTransaction(1, new ChangingRecord(line)), 0);
    ASSERT_EQ(undo.Undo(), 0);
    // The operation is open here too, so it is the running undo that keeps the feature off the
    // list.
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 0);
    EXPECT_EQ(heard.Count(NOTIFY_GEOMETRY_CHANGING), 1);

    line->Notify(NOTIFY_GEOMETRY_CHANGING, line);
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 1);
    EXPECT_TRUE(doc.IsChangedInOperation(line));
    EXPECT_EQ(heard.Count(NOTIFY_GEOMETRY_CHANGING), 2);
    doc.EndOperation();
    // Outside an operation nothing is recorded.
    line->Notify(NOTIFY_GEOMETRY_CHANGING, line);
    // A new operation is opened to look at the list: had the notice sent between the two been
    // recorded, the count would be 1.
    doc.BeginOperation(16);
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 0);
    doc.EndOperation();
}

// NOTIFY_REMOVING is only announced here; both lines stay in the document. The other line was
// added within the operation and is dropped from the new features, while the first line existed
// before it and is recorded as changed.
TEST_F(OnNotifyTest, AFeatureLeavingIsForgottenAsNewAndRecordedAsChanged) {
    doc.BeginOperation(15);
    clsFeatureAdded added{other, nullptr};
    Tell(NOTIFY_FEATURE_ADDED, &added);
    EXPECT_TRUE(doc.GetNewFeatures().Contains(other));
    Tell(NOTIFY_REMOVING, other);
    EXPECT_FALSE(doc.GetNewFeatures().Contains(other));
    Tell(NOTIFY_REMOVING, line);
    EXPECT_TRUE(doc.IsChangedInOperation(line));
    // Its tracking marker went with it.
    EXPECT_EQ(doc.GetMarkStore()->GetTrackingCount(), 0);
    doc.EndOperation();
}

TEST_F(OnNotifyTest, AnAreaBoundsNoticeRecomputesTheBaseSheetFromEveryArea) {
    doc.GetArea(AREA)->SetSheetBounds(Rectangle(0, 0, 100, 100));
    doc.GetArea(OTHER_AREA)->SetFeatureBounds(Rectangle(-50, -50, 10, 10));
    doc.GetArea(SYSTEM_AREA_ID)->SetFeatureBounds(Rectangle(0, 0, 300, 10));
    // Area 1's own sheet counts for nothing.
    doc.GetArea(SYSTEM_AREA_ID)->SetSheetBounds(Rectangle(-1e9, -1e9, 2e9, 2e9));
    // Passed because the notice carries a rectangle; its values leave no mark on the result.
    Rectangle old(0, 0, 1, 1);
    Tell(0x2000D, &old);
    // Rectangles are given as corner, width and height. The parts span x 0 to 100, -50 to -40 and
    // 0 to 300, and y 0 to 100, -50 to -40 and 0 to 10. Together that is -50 to 300 by -50 to 100,
    // so 350 wide and 150 high. An ordinary area counts with its sheet as well as its features.
    EXPECT_TRUE(SameRect(BaseSheet(), Rectangle(-50, -50, 350, 150)));
    EXPECT_EQ(heard.Count(0x2000D), 1);
}

// The area id is changed on the line directly, without a notice, so that the one call under test
// is all that can grow any bounds.
TEST_F(OnNotifyTest, ExtendBoundsGrowsTheBaseSheetOnlyForOtherAreas) {
    line->SetAreaID(SYSTEM_AREA_ID);
    doc.ExtendBoundsForObject(line);
    EXPECT_TRUE(SameRect(FeatureBounds(SYSTEM_AREA_ID), BoundsOf(line)));
    EXPECT_TRUE(BaseSheet().IsEmpty());
    line->SetAreaID(0x7FFF0001);  // no such area: nothing grows
    doc.ExtendBoundsForObject(line);
    doc.ExtendBoundsForObject(nullptr);
    // Gives the line back the area it was added under before the fixture is taken down.
    line->SetAreaID(AREA);
    EXPECT_TRUE(FeatureBounds(AREA).IsEmpty());
    EXPECT_TRUE(BaseSheet().IsEmpty());
}

TEST_F(OnNotifyTest, TheFeaturesOwnNoticesReachItThroughTheWorld) {
    RecordingSink sink;
    ASSERT_EQ(doc.RegisterNotificationSink(&sink), S_OK);
    doc.BeginOperation(15);
    clsFeaturePointRef vertex;
    // Aims at vertex 2, which moves from (10,10) to (20,20).
    vertex.Set(P(20, 20), AREA, line->GetID(), 2);
    ASSERT_EQ(line->MovePointTo(vertex), 0);
    EXPECT_TRUE(doc.IsChangedInOperation(line));
    doc.EndOperation();
    // The bounds must contain the moved line, now 0 to 20 both ways. Whether they hold more is
    // left open, which is why this is not a SameRect.
    EXPECT_TRUE(FeatureBounds(AREA).Encloses(BoundsOf(line)));
    EXPECT_TRUE(BaseSheet().Encloses(BoundsOf(line)));
    ASSERT_FALSE(sink.calls.empty());
    // Only the last call is fixed, since one move may send more than one notice.
    EXPECT_EQ(sink.calls.back().slot, 5);
    doc.DeregisterNotificationSink(&sink);
}

// ---- Sinks ----

TEST_F(OnNotifyTest, ASinkRegisteredTwiceHoldsOneEntryAndOneReference) {
    RecordingSink sink;
    EXPECT_EQ(doc.RegisterNotificationSink(&sink), S_OK);
    EXPECT_EQ(doc.RegisterNotificationSink(&sink), S_OK);
    EXPECT_EQ(doc.GetNotificationSinkCount(), 1);
    // Each registration asks the sink for its face and so takes a reference; the second one must
    // be given back for the count to stay at 1.
    EXPECT_EQ(sink.count, 1u);
    clsFeatureChangeRecord record{line, 0, 0, 0};
    Tell(NOTIFY_REVERSED, &record);
    EXPECT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(doc.DeregisterNotificationSink(&sink), S_OK);
    EXPECT_EQ(doc.GetNotificationSinkCount(), 0);
    EXPECT_EQ(sink.count, 0u);
    // Not registered: nothing to drop, and the question's reference is given back.
    EXPECT_EQ(doc.DeregisterNotificationSink(&sink), S_OK);
    EXPECT_EQ(sink.count, 0u);
}

TEST_F(OnNotifyTest, AnObjectWithoutTheFaceIsRefusedWithTheFailingResult) {
    NotASink object;
    // The caller gets the result of the object's own QueryInterface, and a null pointer gives
    // E_POINTER. Neither leaves an entry in the list.
    EXPECT_EQ(doc.RegisterNotificationSink(&object), E_NOINTERFACE);
    EXPECT_EQ(doc.DeregisterNotificationSink(&object), E_NOINTERFACE);
    EXPECT_EQ(doc.RegisterNotificationSink(nullptr), E_POINTER);
    EXPECT_EQ(doc.GetNotificationSinkCount(), 0);
    EXPECT_EQ(object.count, 0u);
}

// The first sink leaves while the document is going through its list. The second must still be
// called in that same round, not skipped because the entries moved up; in the next round it is
// called alone, which gives 1 and 2 calls.
TEST_F(OnNotifyTest, SinksAreCalledInOrderAndOneMayLeaveDuringItsCall) {
    RecordingSink first;
    RecordingSink second;
    doc.RegisterNotificationSink(&first);
    doc.RegisterNotificationSink(&second);
    first.leaveFrom = &doc;
    Tell(NOTIFY_COMMITTED, line);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    // Both the reference of the entry and any held for the length of the call are gone.
    EXPECT_EQ(first.count, 0u);
    EXPECT_EQ(doc.GetNotificationSinkCount(), 1);
    Tell(NOTIFY_COMMITTED, line);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 2u);
    doc.DeregisterNotificationSink(&second);
    EXPECT_EQ(second.count, 0u);
}

TEST_F(OnNotifyTest, ExternalNotifyReportsACodeWithoutASinkMethodAndCallsNoSink) {
    RecordingSink sink;
    doc.RegisterNotificationSink(&sink);
    // One box is scripted although the code is sent twice below: the second time no sink is
    // registered, and no box may come up.
    scriptedPrompter().expect(ui::IDOK, "Unknown notification code in ExternalNotify");
    doc.ExternalNotify(0x60003, line);
    EXPECT_TRUE(sink.calls.empty());
    // The symbol change goes to no sink, silently; nothing is reported without sinks.
    doc.ExternalNotify(NOTIFY_SYMBOL_CHANGED, line);
    EXPECT_TRUE(sink.calls.empty());
    doc.DeregisterNotificationSink(&sink);
    doc.ExternalNotify(0x60003, line);
    EXPECT_EQ(line->face.count, 0u);
}

TEST_F(OnNotifyTest, AFeatureWithoutAFaceReachesTheSinksAsNull) {
    // A line whose automation side gives no face at all.
    class FacelessLine : public clsPolyline {
    public:
        HRESULT GetInterface(REFIID, void** out) override {
            if (out) *out = nullptr;
            return E_NOINTERFACE;
        }
    };
    RecordingSink sink;
    doc.RegisterNotificationSink(&sink);
    // Never added to the document; it needs just an area, since the notice makes the document look
    // up the bounds to grow.
    FacelessLine faceless;
    faceless.SetAreaID(AREA);
    Tell(NOTIFY_MOVED, &faceless);
    ASSERT_EQ(sink.calls.size(), 1u);
    // The sink is still called, so a sink has to expect a null feature.
    EXPECT_EQ(sink.calls[0].feature, nullptr);

    // A plain line answers through its wrapper's IMapObject face.
    clsPolyline* plain = NewLine({P(0, 0), P(1, 1)}, false, 0);
    plain->SetAreaID(AREA);
    Tell(NOTIFY_MOVED, plain);
    ASSERT_EQ(sink.calls.size(), 2u);
    void* face = nullptr;
    // Asking again must give the same pointer the sink saw. This takes a reference of its own,
    // which is released below before the line is deleted.
    ASSERT_EQ(plain->GetInterface(IID_IMapObject, &face), S_OK);
    EXPECT_EQ(sink.calls[1].feature, face);
    static_cast<IUnknown*>(face)->Release();
    doc.DeregisterNotificationSink(&sink);
    // Was not added to the document, so the test deletes it, after the sink that was told of it
    // has been deregistered.
    delete plain;
}

// Works without the fixture because the document has to be destroyed inside the test. The sink is
// declared outside the inner block, so it is still alive when the document's destructor releases
// it.
TEST(DocumentSinks, TheDocumentReleasesItsSinksWhenItGoes) {
    RecordingSink sink;
    {
        clsCoreDoc doc;
        doc.RegisterNotificationSink(&sink);
        EXPECT_EQ(sink.count, 1u);
    }
    EXPECT_EQ(sink.count, 0u);
}

}  // namespace
