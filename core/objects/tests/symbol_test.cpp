/*
 * Checks how a symbol places, transforms, shares and hands out its shape, and how texts and
 * symbols are positioned against other features. The tests typically give a shape to a symbol, act
 * on it and compare its point, scales, angle and bounds, in places also the notifications heard
 * and their order. Stored coordinates are thousandths of a millimetre while P takes millimetres,
 * so P(100, 100) is (100000, 100000). Shapes are shared by reference count, and a HeldShape keeps
 * one reference for the test, so the shape can still be inspected after a symbol lets go of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/CIRCARC.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DXFORM.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

// A vector shape with the given bounds and anchor; tests hold it (HeldShape) until they let
// go, the symbols' references coming on top.
clsShape* BoxShape(const Rectangle& bounds, const clsDPoint& anchor = clsDPoint()) {
    // A new shape starts without a core reference: the first holder brings the count to 1. A shape
    // that is never given to a symbol or a HeldShape is therefore not released by anyone.
    auto* shape = new clsVectorShape("box");
    shape->SetBounds(bounds);
    static_cast<IMapTransferShape*>(shape)->SetAnchor(anchor);
    return shape;
}

clsDPoint PositionOf(const clsDrawnObject& o) {
    clsDPoint p;
    o.GetPosition(&p);
    return p;
}

// Deleting the list does not delete its elements, so the elements go first and the list last.
// Pointers taken from the list earlier, such as the items vectors in the tests, dangle after this
// call.
void DeleteAll(clsList* list) {
    for (clsDrawnObject* o : ObjectsOf(list)) delete o;
    delete list;
}

}  // namespace

// The expected boxes come from scaling the shape's box, turning it about the shape's origin and
// then moving it to the insertion point. The result is again an upright box, given as left,
// bottom, width and height.
TEST(Symbol, PlacedBoundsFollowScalesAngleAndAnchor) {
    struct Case {
        const char* name;
        double sx, sy;
        BinaryAngle angle;
        Rectangle shapeBounds;
        clsDPoint anchor;
        Rectangle expected;  // already moved to the insertion point (100 mm, 100 mm)
    };
    // For the quarter turn, 10000 x 4000 is first scaled to 20000 x 4000. The turn takes (x, y) to
    // (-y, x), so x runs from -4000 to 0 and y from 0 to 20000; adding 100000 gives the corner
    // (96000, 100000). With the anchor at (-5, -5) the box is widened to run from -5000 to 10000,
    // hence 15000 on each side.
    const Case cases[] = {
        {"neutral", 1, 1, 0, Rectangle(0, 0, 10000, 4000), P(0, 0), Rectangle(100000, 100000, 10000, 4000)},
        {"scale 2 then quarter turn", 2, 1, QUARTER, Rectangle(0, 0, 10000, 4000), P(0, 0),
         Rectangle(96000, 100000, 4000, 20000)},
        {"negative scale mirrors the box", -1, 1, 0, Rectangle(0, 0, 10000, 4000), P(0, 0),
         Rectangle(90000, 100000, 10000, 4000)},
        {"anchor outside reaches the anchor", 1, 1, 0, Rectangle(0, 0, 10000, 10000), P(-5, -5),
         Rectangle(95000, 95000, 15000, 15000)},
        {"anchor outside above the box", 1, 1, 0, Rectangle(0, 0, 10000, 10000), P(3, 20),
         Rectangle(100000, 100000, 10000, 21000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldShape held(BoxShape(c.shapeBounds, c.anchor));
        clsSymbol symbol(1, P(100, 100), held.shape, c.sx, c.sy, c.angle);
        Rectangle r;
        symbol.GetBounds(&r);
        ExpectSameRect(r, c.expected);
    }
    // Without any shape (no document, so no default shape): a point-sized box at the point.
    clsSymbol bare(1, P(7, 8));
    // The shape pointer may be null, so code that reads it from a symbol outside a document has to
    // allow for that.
    EXPECT_EQ(bare.GetShape(), nullptr);
    Rectangle r;
    bare.GetBounds(&r);
    ExpectBounds(r, 7000, 8000, 0, 0);
}

// The bottom edge runs from (0, 0) to (10, 0) in the shape. Scaled by 2 and turned by a quarter it
// points straight up and is 20 mm long, so it ends at (100, 120). Without a shape both ends fall
// on the insertion point.
TEST(Symbol, BaselineIsTheShapesBottomEdgePlaced) {
    HeldShape held(BoxShape(Rectangle(0, 0, 10000, 4000)));
    clsSymbol turned(1, P(100, 100), held.shape, 2, 1, QUARTER);
    clsSegment base;
    turned.GetBaseline(&base);
    EXPECT_TRUE(NearPoint(base.GetStart(), P(100, 100), 1e-3));
    EXPECT_TRUE(NearPoint(base.GetEnd(), P(100, 120), 1e-3));
    clsSymbol bare(1, P(7, 8));
    bare.GetBaseline(&base);
    EXPECT_TRUE(NearPoint(base.GetStart(), P(7, 8), 1e-3));
    EXPECT_TRUE(NearPoint(base.GetEnd(), P(7, 8), 1e-3));
}

// After a transform the symbol draws its shape where the transform takes the old drawing:
// the placing transform of every shape point follows, mirrors and turns included.
TEST(Symbol, TransformKeepsTheDrawingInStep) {
    struct Case {
        const char* name;
        clsTransform t;
    };
    clsTransform turn30;
    turn30.Rotate(Deg(30));
    clsTransform turn200;
    turn200.Rotate(Deg(200));
    // The last two constructor arguments are the shift in stored units, here 5 mm and -3 mm.
    clsTransform mirrorThenTurn(-1, 0, 0, 1, 5000, -3000);
    mirrorThenTurn.Rotate(Deg(75));
    // Each of these transforms keeps right angles. An uneven scale applied to a turned symbol
    // would shear the drawing, and two scales with one angle cannot express a shear.
    const Case cases[] = {
        {"mirror about the y axis", clsTransform(-1, 0, 0, 1, 0, 0)},
        {"mirror about the x axis", clsTransform(1, 0, 0, -1, 0, 0)},
        {"turn 30 degrees", turn30},
        {"turn 200 degrees", turn200},
        {"scale 3 and move", clsTransform(3, 0, 0, 3, 20000, 10000)},
        {"mirror, move and turn", mirrorThenTurn},
    };
    // The three points do not lie on one line, so they fix an affine transform completely: if they
    // land correctly, so does the rest of the drawing.
    const std::vector<clsDPoint> shapePoints = {P(10, 0), P(0, 4), P(7, -3)};
    const BinaryAngle starts[] = {0, Deg(40), Deg(-120)};
    for (const Case& c : cases) {
        for (BinaryAngle start : starts) {
            SCOPED_TRACE(::testing::Message() << c.name << ", start angle " << start);
            HeldShape held(BoxShape(Rectangle(0, 0, 10000, 4000)));
            // The scales differ from each other so that exchanging them, or applying them after
            // the turn instead of before it, would move the compared points.
            clsSymbol symbol(1, P(100, 50), held.shape, 2, 0.5, start);
            // Relative to the insertion point, which the point list rounds to the millimetre.
            std::vector<clsDPoint> expected;
            // The old placing transform and the old position must be read before Transform, which
            // changes the symbol in place.
            const clsTransform before = symbol.GetPlacingTransform();
            const clsDPoint movedPoint = c.t.TransformPoint(PositionOf(symbol));
            for (const clsDPoint& q : shapePoints)
                expected.push_back(c.t.TransformPoint(before.TransformPoint(q)) - movedPoint);
            symbol.Transform(c.t, 0);
            // 500 units are half a millimetre, the most that rounding to the nearest millimetre
            // can shift a coordinate. The shape points below are compared relative to the stored
            // position, so this shift drops out and a tolerance of 1 unit is enough.
            EXPECT_TRUE(NearPoint(PositionOf(symbol), movedPoint, 500.0));
            const clsTransform after = symbol.GetPlacingTransform();
            for (std::size_t i = 0; i < shapePoints.size(); ++i)
                EXPECT_TRUE(NearPoint(after.TransformPoint(shapePoints[i]) - PositionOf(symbol), expected[i], 1.0))
                    << "point " << i;
        }
    }
}

TEST(Symbol, TransformCases) {
    HeldShape held(BoxShape(Rectangle(0, 0, 10000, 4000)));
    // Mirrored about the y axis at angle 0: the angle stays, x scale turns negative.
    clsSymbol mirrored(1, P(10, 20), held.shape, 1, 1, 0);
    mirrored.Transform(clsTransform(-1, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(mirrored.GetAngle(), 0);
    EXPECT_DOUBLE_EQ(mirrored.GetScaleX(), -1.0);
    EXPECT_DOUBLE_EQ(mirrored.GetScaleY(), 1.0);
    EXPECT_TRUE(NearPoint(PositionOf(mirrored), P(-10, 20), 1e-3));
    // A plain turn of 30 degrees adds 30 degrees and leaves the scales.
    clsSymbol turned(1, P(10, 0), held.shape, 2, 3, Deg(10));
    clsTransform turn;
    turn.Rotate(Deg(30));
    {
        // The inner block ends the log's life before the symbol's state is examined further.
        NotificationLog log(&turned);
        turned.Transform(turn, NOTIFY_GEOMETRY_CHANGED);
        // The code passed to Transform is not among those heard: the symbol announces the coming
        // change first and reports NOTIFY_TRANSFORMED once it is done.
        EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_TRANSFORMED}));
    }
    EXPECT_NEAR(BinaryAngleToDegrees(turned.GetAngle()), 40.0, 1e-6);
    EXPECT_DOUBLE_EQ(turned.GetScaleX(), 2.0);
    EXPECT_DOUBLE_EQ(turned.GetScaleY(), 3.0);
    // The exact target of (10, 0) turned by 30 degrees is (8660, 5000) units. The stored point is
    // rounded to the millimetre, so x may come out as 9000, and the tolerance has to cover that.
    EXPECT_TRUE(NearPoint(PositionOf(turned), clsDPoint(10000 * std::cos(PI / 6), 10000 * std::sin(PI / 6)), 1000));
}

// With a bitmap shape only the insertion point follows the transform. Doubling takes (10, 10) to
// (20, 20) and the quarter turn takes that to (-20, 20), while the scales and the angle stay as
// they were, unlike with a vector shape.
TEST(Symbol, BitmapShapeKeepsScalesAndAngleUnderTransform) {
    auto* bitmap = new clsBitmapShape("picture");
    bitmap->SetBounds(Rectangle(0, 0, 16, 16));
    HeldShape held(bitmap);
    clsSymbol symbol(1, P(10, 10), held.shape, 1, 1, 0);
    clsTransform t(2, 0, 0, 2, 0, 0);
    t.Rotate(QUARTER);
    symbol.Transform(t, 0);
    EXPECT_DOUBLE_EQ(symbol.GetScaleX(), 1.0);
    EXPECT_DOUBLE_EQ(symbol.GetScaleY(), 1.0);
    EXPECT_EQ(symbol.GetAngle(), 0);
    EXPECT_TRUE(NearPoint(PositionOf(symbol), P(-20, 20), 1e-3));
}

TEST(Symbol, ShapeReferencesFollowTheHolders) {
    HeldShape a(BoxShape(Rectangle(0, 0, 1000, 1000)));
    HeldShape b(BoxShape(Rectangle(0, 0, 2000, 2000)));
    auto symbol = std::make_unique<clsSymbol>(1, P(0, 0), a.shape, 1, 1, 0);
    // One reference belongs to the HeldShape and one to the symbol.
    EXPECT_EQ(a.shape->GetCoreRefCount(), 2);
    {
        NotificationLog log(symbol.get());
        symbol->SetShape(b.shape);
        EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_SYMBOL_CHANGED}));
    }
    EXPECT_EQ(a.shape->GetCoreRefCount(), 1);
    EXPECT_EQ(b.shape->GetCoreRefCount(), 2);
    symbol->SetShape(b.shape);  // again: the reference is kept, not lost
    EXPECT_EQ(b.shape->GetCoreRefCount(), 2);

    // A clone holds its own reference and copies scales, angle and the point.
    clsSymbol source(5, P(3, 4), a.shape, 2, 3, QUARTER);
    std::unique_ptr<clsDrawnObject> clone(source.Clone());
    auto* copy = dynamic_cast<clsSymbol*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetShape(), a.shape);
    // The three holders are now the HeldShape, source and the clone; symbol still refers to the
    // other shape.
    EXPECT_EQ(a.shape->GetCoreRefCount(), 3);
    EXPECT_DOUBLE_EQ(copy->GetScaleX(), 2.0);
    EXPECT_DOUBLE_EQ(copy->GetScaleY(), 3.0);
    EXPECT_EQ(copy->GetAngle(), QUARTER);
    EXPECT_EQ(copy->GetID(), 5);
    EXPECT_TRUE(NearPoint(PositionOf(*copy), P(3, 4), 1e-3));
    // CopyFrom moves the reference from the old shape to the other's.
    symbol->CopyFrom(&source);
    EXPECT_EQ(b.shape->GetCoreRefCount(), 1);
    // The fourth reference is the one symbol took in CopyFrom, and the other shape is back to its
    // HeldShape alone.
    EXPECT_EQ(a.shape->GetCoreRefCount(), 4);
    symbol.reset();
    clone.reset();
    // With symbol and the clone destroyed, the HeldShape and source remain.
    EXPECT_EQ(a.shape->GetCoreRefCount(), 2);
}

TEST(Symbol, ShapeHeldOnlyBySymbolGoesWithIt) {
    // ASan's leak check stands behind this one: the last holder deletes the shape.
    auto* shape = BoxShape(Rectangle(0, 0, 1000, 1000));
    auto symbol = std::make_unique<clsSymbol>(1, P(0, 0), shape, 1, 1, 0);
    // No HeldShape is used here, so the symbol is the sole owner and the count is 1, not 2.
    EXPECT_EQ(shape->GetCoreRefCount(), 1);
    // This releases the last reference to the first shape and deletes it, so the local pointer
    // must not be used from here on. The replacement is owned by the symbol alone and goes when
    // the symbol does.
    symbol->SetShape(BoxShape(Rectangle(0, 0, 2000, 2000)));
    Rectangle r;
    symbol->GetBounds(&r);
    ExpectBounds(r, 0, 0, 2000, 2000);
}

// The fixture supplies a document, and with it a default shape. Symbols made in these tests
// therefore report that shape where the same symbol outside a document reports null.
class SymbolInDocument : public DocumentTest {};

TEST_F(SymbolInDocument, NullShapeIsReportedAndStandsForTheDefault) {
    clsShape* fallback = m_pDoc->GetDefaultShape();
    ASSERT_NE(fallback, nullptr);
    clsSymbol fresh;
    EXPECT_EQ(fresh.GetShape(), fallback);
    HeldShape held(BoxShape(Rectangle(0, 0, 1000, 1000)));
    clsSymbol symbol(1, P(1, 1), held.shape, 1, 1, 0);
    // The expected message has to be registered before SetShape, which raises it during the call.
    scriptedPrompter().expect(1, "Shape set to NULL");
    symbol.SetShape(nullptr);
    EXPECT_EQ(symbol.GetShape(), fallback);
    // Falling back to the default also gives up the old shape, leaving only the HeldShape's
    // reference.
    EXPECT_EQ(held.shape->GetCoreRefCount(), 1);
}

TEST(Symbol, PointOperations) {
    HeldShape held(BoxShape(Rectangle(0, 0, 1000, 1000)));
    clsSymbol symbol(1, P(10, 20), held.shape, 1, 1, 0);

    // Only vertex 0 moves.
    clsFeaturePointRef ref;
    // The last argument is the vertex index. A symbol has the single vertex 0, so index 1 is
    // refused, and the refusal comes before any notification is sent.
    ref.Set(P(30, 40), 2, 1, 1);
    {
        NotificationLog log(&symbol);
        EXPECT_EQ(symbol.MovePointTo(ref), PL_NOT_FOUND);
        EXPECT_TRUE(log.heard.empty());
        ref.Set(P(30, 40), 2, 1, 0);
        EXPECT_EQ(symbol.MovePointTo(ref), 0);
        // A fatal check, because the lines below index the second entry of the log.
        ASSERT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_POINT_MOVED}));
        EXPECT_EQ(log.heard[1].record.first, 0);
        EXPECT_EQ(log.heard[1].record.count, 1);
        EXPECT_EQ(log.heard[1].record.closed, 0);
    }
    EXPECT_TRUE(NearPoint(PositionOf(symbol), P(30, 40), 1e-3));

    // IndexOf: the insertion point with a start of 0 or unassigned.
    struct Find {
        clsDPoint point;
        std::int32_t start, result;
    };
    for (const Find& f : {Find{P(30, 40), 0, 0}, Find{P(30, 40), UNASSIGNED_LONG, 0}, Find{P(30, 40), 1, PL_NOT_FOUND},
                          Find{P(31, 40), 0, PL_NOT_FOUND}}) {
        clsFeaturePointRef probe;
        // 99 is a marker. On a hit IndexOf overwrites it with vertex index 0; on a miss, whether
        // through the point or the start index, it leaves the probe untouched.
        probe.Set(f.point, 2, 1, 99);
        EXPECT_EQ(symbol.IndexOf(&probe, f.start), f.result);
        EXPECT_EQ(probe.GetVertexIndex(), f.result == 0 ? 0 : 99);
    }

    // The nearest point is always the insertion point.
    clsPointPair query;
    // The target is 3 mm and 4 mm away from (30, 40), which makes a distance of 5 mm, or 5000
    // units.
    query.target = P(33, 44);
    symbol.IndexOfNearest(&query, 0);
    EXPECT_DOUBLE_EQ(query.distance, 5000.0);
    EXPECT_EQ(query.index, 0);
    EXPECT_TRUE(NearPoint(query.found, P(30, 40), 1e-3));

    // TranslateBy moves the point between the two notifications.
    {
        NotificationLog log(&symbol);
        // The shift is given in stored units, not millimetres: (30, 40) moved by 1000 and -2000
        // becomes (31, 38). Both notifications are sent even though the last argument is 0.
        EXPECT_EQ(symbol.TranslateBy(1000, -2000, 0), 0);
        EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_MOVED}));
    }
    EXPECT_TRUE(NearPoint(PositionOf(symbol), P(31, 38), 1e-3));

    // Touches: another symbol at the same point; no other relation holds.
    clsSymbol same(2, P(31, 38)), elsewhere(3, P(0, 0));
    EXPECT_TRUE(symbol.Touches(&same));
    EXPECT_FALSE(symbol.Touches(&elsewhere));
    // The line starts exactly at the symbol's point and still does not count as touching it.
    clsPolyline line(4, 0, nullptr, false);
    line.AddPoint(P(31, 38));
    line.AddPoint(P(50, 50));
    EXPECT_FALSE(symbol.Touches(&line));
    EXPECT_FALSE(symbol.Contains(&same));
    EXPECT_FALSE(symbol.Intersects(&same));
}

// A state record is lent out and must go back through FreeState. It carries a COM reference to the
// shape, counted apart from the core references that symbols hold, and that reference is returned
// only when the record is freed.
TEST(Symbol, StateRecordCarriesThePlacementAndTheShapeInterface) {
    HeldShape held(BoxShape(Rectangle(0, 0, 10000, 4000)));
    clsSymbol symbol(9, P(100, 100), held.shape, 2, 1, QUARTER);
    symbol.SetAreaID(3);
    // The COM count is compared with its value before the call, so the test does not depend on
    // what the count starts from.
    const ULONG comBefore = static_cast<ULONG>(held.shape->GetCOMRefCount());

    EXPECT_EQ(symbol.GetState(nullptr, nullptr), E_INVALIDARG);
    // A non-null junk pointer shows that GetState clears the output when it fails. It must never
    // be dereferenced.
    clsTrevastObjectState* state = reinterpret_cast<clsTrevastObjectState*>(1);
    const GUID other{0x8A070342, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};
    EXPECT_EQ(symbol.GetState(&state, &other), E_FAIL);
    EXPECT_EQ(state, nullptr);

    ASSERT_EQ(symbol.GetState(&state, &SYMBOL_STATE_TYPE), S_OK);
    ASSERT_NE(state, nullptr);
    // The cast relies on the record's common header being the start of the symbol's own record;
    // the header's type and size are checked below.
    auto* record = reinterpret_cast<clsSymbolState*>(state);
    EXPECT_EQ(record->header.stateType, SYMBOL_STATE_TYPE);
    EXPECT_EQ(record->header.size, static_cast<std::int32_t>(sizeof(clsSymbolState)));
    EXPECT_EQ(record->header.id, 9);
    EXPECT_EQ(record->header.areaID, 3);
    EXPECT_TRUE(NearPoint(record->position, P(100, 100), 1e-3));
    EXPECT_EQ(record->angle, QUARTER);
    EXPECT_DOUBLE_EQ(record->scaleX, 2.0);
    EXPECT_DOUBLE_EQ(record->scaleY, 1.0);
    ExpectBounds(record->bounds, 96000, 100000, 4000, 20000);
    ASSERT_NE(record->shape, nullptr);
    const char* name = nullptr;
    EXPECT_EQ(record->shape->GetName(&name), S_OK);
    EXPECT_STREQ(name, "box");
    // Exactly one reference is added for the record, and reading the shape's name does not change
    // the count.
    EXPECT_EQ(static_cast<ULONG>(held.shape->GetCOMRefCount()), comBefore + 1);

    clsTrevastObjectState wrong;
    EXPECT_EQ(symbol.FreeState(nullptr), E_INVALIDARG);
    // The record on the stack does not carry the symbol's state type, so FreeState must reject it
    // without trying to free it.
    EXPECT_EQ(symbol.FreeState(&wrong), E_FAIL);
    EXPECT_EQ(symbol.FreeState(state), S_OK);
    EXPECT_EQ(static_cast<ULONG>(held.shape->GetCOMRefCount()), comBefore);

    // No shape to hand over: no record.
    clsSymbol bare(1, P(0, 0));
    state = reinterpret_cast<clsTrevastObjectState*>(1);
    EXPECT_EQ(bare.GetState(&state, nullptr), E_FAIL);
    EXPECT_EQ(state, nullptr);
}

// The element is placed like the shape itself: (10, 5) is scaled to (20, 5), turned to (-5, 20)
// and moved by (100, 200) to (95, 220).
TEST(Symbol, ExplodeAndElementPointsPlaceTheShapesElements) {
    auto* shape = new clsVectorShape("arrow");
    HeldShape held(shape);
    const clsDPoint linePoints[] = {P(0, 0), P(10, 0), P(10, 5)};
    auto* line = new clsPolyline(1, 3, linePoints, false);
    // From here on the shape owns the line, so the test does not delete it.
    ASSERT_EQ(shape->AddElement(line), 0);
    clsSymbol symbol(1, P(100, 200), shape, 2, 1, QUARTER);
    const std::vector<clsDPoint> placed = {P(100, 200), P(100, 220), P(95, 220)};

    clsList* exploded = symbol.Explode();
    ASSERT_NE(exploded, nullptr);
    const auto items = ObjectsOf(exploded);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->GetCount(), 3);
    // Explode hands out a placed copy. The caller owns both the list and its objects, and the copy
    // must be a different object from the shape's element, or deleting it would damage the shape.
    EXPECT_NE(items[0], line);
    for (std::int32_t i = 0; i < 3; ++i) {
        clsDPoint p;
        items[0]->GetPoint(i, &p);
        EXPECT_TRUE(NearPoint(p, placed[static_cast<std::size_t>(i)], 1e-3)) << "point " << i;
    }
    DeleteAll(exploded);
    // The shape's own element is left where it was.
    clsDPoint first;
    line->GetPoint(1, &first);
    EXPECT_TRUE(NearPoint(first, P(10, 0), 1e-3));

    // Starting from null and 0 leaves the allocation to GetElementPoints. The same buffer and
    // capacity are passed again in the second call, and the caller frees the buffer once at the
    // end.
    clsDPoint* buffer = nullptr;
    std::int32_t capacity = 0;
    ASSERT_EQ(symbol.GetElementPoints(line, &buffer, &capacity), 3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(NearPoint(buffer[i], placed[i], 1.0)) << "point " << i;
    clsSymbol notALine(2, P(0, 0));
    EXPECT_EQ(symbol.GetElementPoints(&notALine, &buffer, &capacity), 0);
    FreePointArray(buffer);
}

// The line has a single point, the insertion point, and takes over the id, area id and character
// size. The list and the line belong to the caller.
TEST(Symbol, ToPolylinesGivesOnePointLineWithTheSymbolsKey) {
    clsSymbol symbol(12, P(5, 6));
    symbol.SetAreaID(4);
    symbol.SetCharSize(7);
    clsList* list = symbol.ToPolylines(0);
    const auto items = ObjectsOf(list);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0]->GetClassID(), CLASSID_POLYLINE);
    EXPECT_EQ(items[0]->GetID(), 12);
    EXPECT_EQ(items[0]->GetAreaID(), 4);
    EXPECT_EQ(items[0]->GetCharSize(), 7);
    ASSERT_EQ(items[0]->GetCount(), 1);
    EXPECT_TRUE(NearPoint(PositionOf(*items[0]), P(5, 6), 1e-3));
    DeleteAll(list);
}

// ---- AutoPosition of texts and symbols ----

namespace {

// An L whose centroid (11, 11) lies outside it, so that the centroid and the seed point differ.
std::unique_ptr<clsNTPolygon> LShape() {
    // The L consists of a 30 x 10 bar and a 10 x 20 bar, so the centroid is (300 * 15 + 200 * 5) /
    // 500 = 11 in x and likewise in y. The notch begins beyond 10 in both directions, which puts
    // (11, 11) just outside.
    const std::vector<clsDPoint> points = {P(0, 0), P(30, 0), P(30, 10), P(10, 10), P(10, 30), P(0, 30)};
    const clsRingRange ring(0, 6);
    return std::make_unique<clsNTPolygon>(1, &ring, 1, 6, points.data());
}

// Five points whose middle segment (1, from point 1 to point 2) runs up and to the left, so
// that the turn along it is folded back by a half turn.
std::unique_ptr<clsPolyline> FivePointLine() {
    // Segment 1 runs from (10, 0) to (0, 10), so its middle is (5, 5) and its direction 135
    // degrees, folded to -45.
    const std::vector<clsDPoint> points = {P(0, 0), P(10, 0), P(0, 10), P(0, 20), P(-10, 20)};
    return std::make_unique<clsPolyline>(1, 5, points.data(), false);
}

clsDPoint Point0(const clsDrawnObject& o) {
    clsDPoint p;
    o.GetPoint(0, &p);
    return p;
}

}  // namespace

TEST(AutoPosition, PlacesTextsAndSymbolsByTargetAndFlags) {
    auto line = FivePointLine();
    auto lShape = LShape();
    clsDPoint seed;
    lShape->SeedPoint(&seed);
    // The seed point must lie inside the polygon, unlike the centroid; otherwise the two polygon
    // cases below would not tell the placements apart.
    ASSERT_TRUE(lShape->ContainsPoint(seed));
    const std::vector<clsDPoint> squarePoints = {P(0, 0), P(10, 0), P(10, 10), P(0, 10)};
    // A target of no special class: placed by its bounds (0..20, 40..50).
    clsSymbol other(2, P(0, 40), BoxShape(Rectangle(0, 0, 20000, 10000)), 1, 1, 0);
    const BinaryAngle upLeftFolded = Deg(135 - 180);
    // Stand-ins for the annotation (bounds 0..20, 60..70) and dimension classes.
    StraightFeature annotation({P(0, 60), P(20, 70)}, false, CLASSID_ANNOTATION);
    StraightFeature dimension({P(0, 0), P(10, 0), P(10, 10)}, false, CLASSID_DIMENSION);

    struct Case {
        const char* name;
        clsDrawnObject* target;
        std::int32_t flags;
        clsDPoint expected;  // where point 0 lands, before the offset
        // Where the bounds decide, the alignment follows the chosen edge: horizontal is 2 at the
        // left, 1 in the centre and 0 at the right; vertical is 0 at the top, 1 in the middle and
        // 3 at the bottom.
        std::int32_t vertical, horizontal;
        bool turned;
        BinaryAngle angle;
    };
    // The middle segment has the number count / 2 - 1 in whole numbers. The six-point polygon
    // gives 2, the edge from (30, 10) to (10, 10): its middle is (20, 10), and its direction of
    // 180 degrees folds to 0.
    const Case cases[] = {
        {"polyline, defaults: middle segment 5 / 2 - 1", line.get(), 0, P(5, 5), 0, 1, true, upLeftFolded},
        {"polyline, first segment", line.get(), 0x1001, P(5, 0), 2, 1, true, 0},
        {"polyline, last segment (pointing left, folded)", line.get(), 0x3001, P(-5, 20), 2, 1, true, 0},
        {"polyline, mode bit clear: its position", line.get(), 0x2, PositionOf(*line), 1, 0, false, 0},
        {"polyline, horizontal only: by its bounds", line.get(), 0x101, P(-10, 20), 0, 2, false, 0},
        {"NT polygon, centroid", lShape.get(), 0x4000, P(11, 11), 2, 1, false, 0},
        {"NT polygon, defaults: seed point", lShape.get(), 0, seed, 2, 1, false, 0},
        {"NT polygon, middle segment", lShape.get(), 0x2000, P(20, 10), 0, 1, true, Deg(180 - 180)},
        {"other class, defaults: middle right", &other, 0, P(20, 45), 1, 0, false, 0},
        {"other class, top left", &other, 0x111, P(0, 50), 0, 2, false, 0},
        {"other class, part bits dropped, centre", &other, 0x4201, P(10, 45), 1, 1, false, 0},
        {"annotation, defaults: bottom centre", &annotation, 0, P(10, 60), 3, 1, false, 0},
        {"annotation, a part alone is dropped and the defaults hold", &annotation, 0x1001, P(10, 60), 3, 1, false, 0},
        {"dimension, defaults: middle segment 3 / 2 - 1", &dimension, 0, P(5, 0), 0, 1, true, 0},
    };
    const clsDPoint offset = P(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text and symbol are made anew for each case, so no angle or alignment carries over, and
        // they start away from the expected points, so an item that did not move would fail.
        clsText text(5, "Label", P(-7, 3));
        text.AutoPosition(c.target, c.flags, offset);
        EXPECT_TRUE(NearPoint(Point0(text), c.expected + offset, 1.0));
        // No case expects -1, so a value that GetAlignment failed to fill in would be noticed.
        std::int32_t vertical = -1, horizontal = -1;
        text.GetAlignment(&vertical, &horizontal);
        EXPECT_EQ(vertical, c.vertical);
        EXPECT_EQ(horizontal, c.horizontal);
        EXPECT_EQ(text.GetAngle(), c.turned ? c.angle : 0);

        clsSymbol symbol(6, P(50, -60));
        symbol.AutoPosition(c.target, c.flags, offset);
        EXPECT_TRUE(NearPoint(Point0(symbol), c.expected + offset, 1.0));
        EXPECT_EQ(symbol.GetAngle(), c.turned ? c.angle : 0);
    }
}

TEST(AutoPosition, AbsoluteOffsetAndItemsThatAreNotPlaced) {
    auto line = FivePointLine();
    // Bit 2: the offset is the point where the item goes.
    clsSymbol symbol(6, P(50, -60));
    {
        NotificationLog log(&symbol);
        // The target's segments play no part here: the symbol lands on (33, 44) itself and keeps
        // angle 0.
        symbol.AutoPosition(line.get(), 0x4, P(33, 44));
        EXPECT_EQ(log.Codes(), (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_MOVED}));
    }
    EXPECT_TRUE(NearPoint(Point0(symbol), P(33, 44), 1e-3));
    EXPECT_EQ(symbol.GetAngle(), 0);

    // A line of one point has no segment: the item goes to its position.
    const clsDPoint one = P(8, 9);
    // With one point the segment number would be 1 / 2 - 1 = -1, so the position has to serve
    // instead.
    clsPolyline dot(2, 1, &one, false);
    clsSymbol onDot(7, P(0, 0));
    onDot.AutoPosition(&dot, 0, clsDPoint(DEFAULT_PRECISION));
    EXPECT_TRUE(NearPoint(Point0(onDot), P(8, 9), 1e-3));

    // Features other than texts and symbols, and no target, are left alone.
    const clsDPoint start = P(1, 1);
    clsPolyline item(3, 1, &start, false);
    {
        NotificationLog log(&item);
        item.AutoPosition(line.get(), 0, P(5, 5));
        symbol.AutoPosition(nullptr, 0, P(5, 5));
        // Nothing may be announced for an unsuitable item, so the check on its kind has to come
        // before the first notification.
        EXPECT_TRUE(log.heard.empty());
    }
    EXPECT_TRUE(NearPoint(Point0(item), P(1, 1), 1e-3));
    EXPECT_TRUE(NearPoint(Point0(symbol), P(33, 44), 1e-3));
}
