#include "core/objects/ANNOT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/DIM.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"

namespace {

constexpr double SIZE = 5e6;
constexpr BinaryAngle EIGHTH = 0x20000000;

// A target line held by the document and its annotation, made through the target's
// Annotate as the document's users make them.
class AnnotationTest : public DocumentTest {
protected:
    // From (0, 0) to (100 m, 0) and on to (100 m, 100 m): the middle segment is the first.
    clsPolyline* Line(double dx = 0) {
        const clsDPoint points[] = {P(dx, 0), P(dx + 100000, 0), P(dx + 100000, 100000)};
        return Held(new clsPolyline(0, 3, points, false));
    }
    static clsDPoint Insertion(const clsDrawnObject* object) {
        clsDPoint p;
        object->GetPoint(0, &p);
        return p;
    }
    static void ExpectAt(const clsDrawnObject* object, const clsDPoint& at, const std::string& what) {
        const clsDPoint p = Insertion(object);
        EXPECT_DOUBLE_EQ(p.x, at.x) << what;
        EXPECT_DOUBLE_EQ(p.y, at.y) << what;
    }
    // Moves the object with its notifications held back, so that a test sends the one it
    // means.
    static void MoveSilently(clsFeature* object, const clsDPoint& by) {
        object->SuspendNotifications();
        object->TranslateBy(by);
        object->ResumeNotifications();
    }
    static std::int32_t Count(const NotificationLog& log, std::int32_t code) {
        std::int32_t n = 0;
        for (std::int32_t c : log.Codes()) n += c == code;
        return n;
    }
};

}  // namespace

// Annotate makes one annotation in the system area that names the target and sits on its
// middle segment; a second Annotate changes that one and sends nothing.
TEST_F(AnnotationTest, TargetAnnotatesOnce) {
    clsPolyline* line = Line();
    NotificationLog log(line);
    clsAnnotation* annotation = line->Annotate("Mill Lane", nullptr, SIZE, 0, P(0, 2000));
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->GetAreaID(), SYSTEM_AREA_ID);
    EXPECT_TRUE(m_pDoc->HoldsFeature(annotation));
    EXPECT_EQ(line->GetAnnotationID(), annotation->GetID());
    EXPECT_EQ(Count(log, NOTIFY_GEOMETRY_CHANGED), 1);
    EXPECT_EQ(annotation->GetTarget(true), line);
    EXPECT_EQ(annotation->GetTarget(false), line);
    EXPECT_EQ(line->GetRefCount(), 2);  // the document and the annotation
    EXPECT_EQ(annotation->GetText(), "Mill Lane");
    EXPECT_TRUE(annotation->GetFontItalic());
    EXPECT_EQ(annotation->GetFontSize(), SIZE);
    // Resolved for a line: automatic, above, on the middle segment.
    clsDPoint offset;
    EXPECT_EQ(annotation->GetPositionFlags(&offset), 0x2011u);
    EXPECT_EQ(offset.y, 2e6);
    ExpectAt(annotation, P(50000, 2000), "middle of the first segment plus the offset");
    EXPECT_EQ(line->GetAnnotation(), annotation);

    log.Clear();
    EXPECT_EQ(line->Annotate("Mill Road", nullptr, 2 * SIZE, 0x1001, clsDPoint()), annotation);
    EXPECT_EQ(Count(log, NOTIFY_GEOMETRY_CHANGED), 0);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), 2);
    EXPECT_EQ(annotation->GetText(), "Mill Road");
    EXPECT_EQ(annotation->GetFontSize(), 2 * SIZE);
    EXPECT_EQ(annotation->GetPositionFlags(nullptr), 0x1011u);
    ExpectAt(annotation, P(50000, 0), "the first segment's middle");
    EXPECT_EQ(line->GetRefCount(), 2);
}

// Without a document to hold it, no annotation is made and the object is left as it was.
TEST_F(AnnotationTest, NoDocumentNoAnnotation) {
    const clsDPoint points[] = {P(0, 0), P(1000, 0)};
    clsPolyline line(0, 2, points, false);
    GetCoreApp()->SetDoc(nullptr);
    NotificationLog log(&line);
    EXPECT_EQ(line.Annotate("Lost", nullptr, SIZE, 0, clsDPoint()), nullptr);
    GetCoreApp()->SetDoc(m_pDoc);
    EXPECT_FALSE(line.IsAnnotated());
    EXPECT_EQ(line.GetRefCount(), 0);
    EXPECT_TRUE(log.Codes().empty());
}

// Every code that says the target changed places the text again at the target; the same
// code from a neighbour moves nothing.
TEST_F(AnnotationTest, FollowsItsTarget) {
    clsPolyline* line = Line();
    clsPolyline* neighbour = Line(500000);
    clsAnnotation* annotation = line->Annotate("Mill Lane", nullptr, SIZE, 0, clsDPoint());
    ASSERT_NE(annotation, nullptr);
    neighbour->AddHandler(annotation, clsDrawnObject::GetNotifyCallback());

    // A real move first: the feature's own notification.
    line->TranslateBy(P(0, 10000));
    ExpectAt(annotation, P(50000, 10000), "after TranslateBy");

    clsFeatureChangeRecord lineRecord{line, 0, 1, 0};
    clsFeatureChangeRecord neighbourRecord{neighbour, 0, 1, 0};
    struct Case {
        std::int32_t code;
        void* own;
        void* other;
    };
    const Case cases[] = {
        {NOTIFY_COMMITTED, line, neighbour},
        {NOTIFY_MOVED, line, neighbour},
        {NOTIFY_TRANSFORMED, line, neighbour},
        {NOTIFY_POINT_MOVED, &lineRecord, &neighbourRecord},
        {NOTIFY_POINTS_ADDED, &lineRecord, &neighbourRecord},
        {NOTIFY_POINTS_REMOVED, &lineRecord, &neighbourRecord},
        {NOTIFY_REBIND, &lineRecord, &neighbourRecord},
    };
    double y = 10000;
    for (const Case& c : cases) {
        const std::string what = "code " + std::to_string(c.code);
        y += 1000;
        MoveSilently(line, P(0, 1000));
        neighbour->Notify(c.code, c.other);
        ExpectAt(annotation, P(50000, y - 1000), what + " from the neighbour");
        line->Notify(c.code, c.own);
        ExpectAt(annotation, P(50000, y), what);
    }
    neighbour->RemoveHandler(annotation);
    // A record that names no object is no object: nothing moves.
    MoveSilently(line, P(0, 1000));
    clsFeatureChangeRecord blank{nullptr, 0, 1, 0};
    line->Notify(NOTIFY_POINT_MOVED, &blank);
    ExpectAt(annotation, P(50000, y), "a record naming nothing");

    // A region operation's record names the NT polygon it changed.
    const clsDPoint ring[] = {P(0, 0), P(100000, 0), P(100000, 100000), P(0, 100000)};
    const clsRingRange rings[] = {{0, 4}};
    auto* polygon = Held(new clsNTPolygon(0, rings, 1, 4, ring));
    auto* otherPolygon = Held(new clsNTPolygon(0, rings, 1, 4, ring));
    clsAnnotation* label = polygon->Annotate("Park", nullptr, SIZE, 0, clsDPoint());
    ASSERT_NE(label, nullptr);
    otherPolygon->AddHandler(label, clsDrawnObject::GetNotifyCallback());
    const clsDPoint at = Insertion(label);
    MoveSilently(polygon, P(0, 1000));
    clsNTPolygonMergeRecord otherMerge{};
    otherMerge.polygon = otherPolygon;
    otherPolygon->Notify(NOTIFY_NTPOLYGON_MERGED, &otherMerge);
    ExpectAt(label, at, "region operation on the neighbour");
    clsNTPolygonMergeRecord merge{};
    merge.polygon = polygon;
    polygon->Notify(NOTIFY_NTPOLYGON_MERGED, &merge);
    ExpectAt(label, clsDPoint(at.x, at.y + 1e6), "region operation on the target");
    otherPolygon->RemoveHandler(label);
}

// A target that leaves the document, or drops its annotation, leaves the annotation marked
// deleted on the pending list, listening to nothing: later changes move it no more.
TEST_F(AnnotationTest, MarkedDeletedAndDeafWhenTheTargetGoes) {
    for (const bool unannotate : {false, true}) {
        SCOPED_TRACE(unannotate ? "Unannotate" : "removed from the document");
        clsPolyline* line = Line(unannotate ? 1000000 : 0);
        clsAnnotation* annotation = line->Annotate("Mill Lane", nullptr, SIZE, 0, clsDPoint());
        ASSERT_NE(annotation, nullptr);
        const clsDPoint before = Insertion(annotation);
        NotificationLog heard(annotation);
        if (unannotate) {
            NotificationLog log(line);
            line->Unannotate();
            EXPECT_FALSE(line->IsAnnotated());
            EXPECT_EQ(Count(log, NOTIFY_GEOMETRY_CHANGED), 1);
        } else {
            line->Notify(NOTIFY_REMOVING, line);
        }
        EXPECT_TRUE(annotation->IsMarkedDeleted());
        EXPECT_TRUE(m_pDoc->IsPending(annotation));
        EXPECT_TRUE(annotation->GetTargetKey().IsUnassigned());
        EXPECT_EQ(annotation->GetTarget(true), nullptr);
        EXPECT_EQ(line->GetRefCount(), 1);
        EXPECT_EQ(heard.Codes(), (std::vector<std::int32_t>{NOTIFY_DIMENSION_DELETED, NOTIFY_EFFECTS_CHANGED}));

        // Deaf: neither its old target nor any object moves it now, even when told directly.
        line->TranslateBy(P(0, 5000));
        annotation->OnNotify(NOTIFY_MOVED, line, line, nullptr);
        annotation->OnNotify(NOTIFY_REMOVING, line, line, nullptr);
        ExpectAt(annotation, before, "after the target moved");
        const std::int32_t pending = m_pDoc->GetPendingCount();
        annotation->MarkDeleted();
        EXPECT_EQ(m_pDoc->GetPendingCount(), pending);
    }
}

// The document replacing the target: the annotation moves its listener and its place to
// the new object.
TEST_F(AnnotationTest, RetargetedOnReplacement) {
    clsPolyline* line = Line();
    clsPolyline* replacement = Line(300000);
    clsAnnotation* annotation = line->Annotate("Mill Lane", nullptr, SIZE, 0, clsDPoint());
    ASSERT_NE(annotation, nullptr);
    clsObjectReplacement stranger{replacement, line};
    line->Notify(NOTIFY_WRAPPER_REATTACH, &stranger);
    EXPECT_EQ(annotation->GetTarget(true), line);

    clsObjectReplacement pair{line, replacement};
    line->Notify(NOTIFY_WRAPPER_REATTACH, &pair);
    EXPECT_EQ(annotation->GetTargetKey(), replacement->GetKey());
    EXPECT_EQ(annotation->GetTarget(true), replacement);
    ExpectAt(annotation, P(350000, 0), "at the replacement");
    EXPECT_EQ(line->GetRefCount(), 1);
    EXPECT_EQ(replacement->GetRefCount(), 2);

    line->TranslateBy(P(0, 7000));
    ExpectAt(annotation, P(350000, 0), "the old target moved");
    replacement->TranslateBy(P(0, 7000));
    ExpectAt(annotation, P(350000, 7000), "the new target moved");
}

// While the alignment follows the flags it cannot be set, nor the angle while the text
// sits along a segment; the placement itself turns the text along the segment.
TEST_F(AnnotationTest, AlignmentAndAngleGuards) {
    const clsDPoint points[] = {P(0, 0), P(100000, 100000)};
    clsPolyline* line = Held(new clsPolyline(0, 2, points, false));
    clsAnnotation* annotation = line->Annotate("Diagonal", nullptr, SIZE, 0x1011, clsDPoint());
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->GetAngle(), EIGHTH);
    EXPECT_EQ(annotation->GetVAlignment(), TEXT_VALIGN_MID_ASCENDER);
    EXPECT_EQ(annotation->GetHAlignment(), TEXT_HALIGN_CENTRE);

    annotation->SetAngle(0);
    EXPECT_EQ(annotation->GetAngle(), EIGHTH);
    annotation->SetAlignment(TEXT_VALIGN_TOP, TEXT_HALIGN_RIGHT);
    EXPECT_EQ(annotation->GetVAlignment(), TEXT_VALIGN_MID_ASCENDER);

    // At the target's position plus the offset, a horizontal choice so that no segment is
    // filled in: neither guard holds.
    annotation->SetPosition(0x0112, P(0, 1000));
    EXPECT_EQ(annotation->GetPositionFlags(nullptr) & 0xF001u, 0u);
    EXPECT_EQ(annotation->GetVAlignment(), TEXT_VALIGN_BASELINE);
    EXPECT_EQ(annotation->GetHAlignment(), TEXT_HALIGN_LEFT);
    annotation->SetAlignment(TEXT_VALIGN_TOP, TEXT_HALIGN_RIGHT);
    EXPECT_EQ(annotation->GetVAlignment(), TEXT_VALIGN_TOP);
    EXPECT_EQ(annotation->GetHAlignment(), TEXT_HALIGN_RIGHT);
    annotation->SetAngle(0);
    EXPECT_EQ(annotation->GetAngle(), 0);
}

// An absolute offset is kept relative to the target's position.
TEST_F(AnnotationTest, AbsoluteOffsetBecomesRelative) {
    clsPolyline* line = Line();
    clsAnnotation* annotation = line->Annotate("Mill Lane", nullptr, SIZE, 0x0004, P(20000, 30000));
    ASSERT_NE(annotation, nullptr);
    clsDPoint offset, at;
    const std::uint32_t flags = annotation->GetPositionFlags(&offset);
    EXPECT_EQ(flags & 0xFu, 0x2u);
    line->GetPosition(&at);
    EXPECT_DOUBLE_EQ(offset.x, 20e6 - at.x);
    EXPECT_DOUBLE_EQ(offset.y, 30e6 - at.y);
    ExpectAt(annotation, P(20000, 30000), "at the absolute point");
}

// A default annotation: flags 1057, an empty offset, no target, so SetPosition does
// nothing; GetPositionFlags needs no offset pointer.
TEST_F(AnnotationTest, DefaultAnnotation) {
    clsAnnotation annotation;
    EXPECT_EQ(annotation.GetPositionFlags(nullptr), ANNOTATION_DEFAULT_FLAGS);
    clsDPoint offset(1, 1);
    annotation.GetPositionFlags(&offset);
    EXPECT_EQ(offset.x, 0.0);
    EXPECT_EQ(offset.y, 0.0);
    EXPECT_EQ(offset.precision, DEFAULT_PRECISION);
    EXPECT_FALSE(annotation.IsMarkedDeleted());
    EXPECT_EQ(annotation.GetTarget(false), nullptr);
    EXPECT_EQ(annotation.GetClassID(), CLASSID_ANNOTATION);
    EXPECT_TRUE(annotation.IsKindOf(CLASSID_TEXT));
    annotation.SetPosition(0x2011, P(5, 5));
    EXPECT_EQ(annotation.GetPositionFlags(nullptr), ANNOTATION_DEFAULT_FLAGS);
}

// Attaching again to the current target, and reconnecting, leave one registration and one
// reference; a stored annotation reconnects to the target it names; Detach lets go; the
// target finds its annotation by ID when it is not heard, and forgets one it cannot find.
TEST_F(AnnotationTest, RegisteredOnceAndReconnected) {
    clsPolyline* line = Line();
    clsAnnotation* annotation = line->Annotate("Mill Lane", nullptr, SIZE, 0, clsDPoint());
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->SetTarget(line), 0);
    annotation->ReconnectAnnotation();
    line->ReconnectAnnotation();
    EXPECT_EQ(line->GetRefCount(), 2);
    line->RemoveHandler(annotation);
    const clsDPoint before = Insertion(annotation);
    line->TranslateBy(P(0, 3000));
    ExpectAt(annotation, before, "one registration removed: it listens no more");

    // As read from a document: the key alone, until it reconnects.
    clsTextStyle style;
    const clsDPoint corners[] = {P(0, 0), P(0, 0), P(1000, 0), P(1000, 500), P(0, 500)};
    auto* stored = new clsAnnotation(UNASSIGNED_LONG, 0, 5, corners, Rectangle(corners, 5), "Stored", nullptr, 0,
                                     style, 0.0, 0, line->GetKey(), 0x2011, clsDPoint());
    ASSERT_EQ(AddToDoc(*m_pDoc, *m_pWorld, stored), 0);  // area 2, the default
    EXPECT_EQ(stored->GetTarget(true), line);
    EXPECT_EQ(line->GetRefCount(), 2);  // the first annotation still holds its own
    stored->ReconnectAnnotation();
    EXPECT_EQ(line->GetRefCount(), 3);
    line->TranslateBy(P(0, 3000));
    ExpectAt(stored, P(50000, 6000), "the stored annotation follows after reconnecting");

    stored->Detach();
    EXPECT_TRUE(stored->GetTargetKey().IsUnassigned());
    EXPECT_EQ(line->GetRefCount(), 2);
    line->TranslateBy(P(0, 3000));
    ExpectAt(stored, P(50000, 6000), "detached");

    // Unheard, the first annotation is found by its ID and heard again.
    EXPECT_EQ(line->GetAnnotation(), annotation);
    line->TranslateBy(P(0, 3000));
    ExpectAt(annotation, P(50000, 12000), "heard again");
    // Reconnecting where its annotation cannot be found, the target forgets it.
    GetCoreApp()->SetDoc(nullptr);
    line->ReconnectAnnotation();
    GetCoreApp()->SetDoc(m_pDoc);
    EXPECT_FALSE(line->IsAnnotated());
    EXPECT_EQ(line->GetAnnotation(), nullptr);
}

// The annotation answers the target's query whatever names it; its copy carries the
// target key, flags and offset but listens to nothing.
TEST_F(AnnotationTest, QueryAndClone) {
    clsPolyline* line = Line();
    clsAnnotation* annotation = line->Annotate("Mill Lane", nullptr, SIZE, 0x1011, P(0, 1000));
    ASSERT_NE(annotation, nullptr);
    clsDrawnObject* found = nullptr;
    EXPECT_TRUE(line->Notify(NOTIFY_FIND_ANNOTATION, &found));
    EXPECT_EQ(found, annotation);

    clsDrawnObject* copy = annotation->Clone();
    auto* clone = dynamic_cast<clsAnnotation*>(copy);
    ASSERT_NE(clone, nullptr);
    clsDPoint offset;
    EXPECT_EQ(clone->GetTargetKey(), line->GetKey());
    EXPECT_EQ(clone->GetPositionFlags(&offset), annotation->GetPositionFlags(nullptr));
    EXPECT_EQ(offset.y, 1e6);
    EXPECT_EQ(clone->GetText(), "Mill Lane");
    EXPECT_EQ(line->GetRefCount(), 2);
    delete copy;
    EXPECT_EQ(line->GetRefCount(), 2);
    EXPECT_EQ(line->GetAnnotation(), annotation);
}

// A document going with annotations in the system area and their targets after them:
// every annotation lets go of its target before any object is deleted.
TEST_F(AnnotationTest, DocumentGoesWithAnnotatedFeatures) {
    auto* doc = new clsCoreDoc;
    auto world = std::make_unique<memworld::MemoryWorld>(*doc);
    GetCoreApp()->SetDoc(doc);
    for (int i = 0; i < 3; ++i) {
        const clsDPoint points[] = {P(i * 1000, 0), P(i * 1000 + 500, 0)};
        auto* line = new clsPolyline(0, 2, points, false);
        ASSERT_EQ(AddToDoc(*doc, *world, line), 0);
        ASSERT_NE(line->Annotate("Line", nullptr, SIZE, 0, clsDPoint()), nullptr);
    }
    // Not the current document when it goes: nothing reaches the current one's pending list.
    GetCoreApp()->SetDoc(m_pDoc);
    world.reset();
    delete doc;
    EXPECT_EQ(GetCoreApp()->GetDoc(), m_pDoc);
    EXPECT_EQ(m_pDoc->GetPendingCount(), 0);
}
