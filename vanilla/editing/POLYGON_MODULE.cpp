/*
 * Turns taps on the map document into polygon edits through late-bound engine calls. A command
 * reads the tap positions, gathers candidate features in an engine collection, narrows it until
 * one is left, then has the engine change that feature or tells the user why it can't. Results
 * leave the Engine lambdas in local variables, and messages are shown after the lambda has
 * returned. Tap 0 is the newest, and positions must be read before the taps are cleared.
 */
#include "vanilla/editing/POLYGON_MODULE.h"

#include <string_view>
#include <vector>

#include "platform/vb/convert.h"
#include "vanilla/editing/VERIFY_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace POLYGON_MODULE {

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

constexpr std::int16_t kPlain = 0;
constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kInformation = 64;
constexpr std::int32_t kAnyPropertySet = 0x7fffffff;
// The same number as kAnyPropertySet in another role: IndexOf's answer when the position is no
// vertex of the polygon.
constexpr std::int32_t kNoVertex = 0x7fffffff;
// A shortage of taps noticed here goes to the same error handler as the engine's own status codes.
constexpr std::int32_t kTooFewTaps = -15;
constexpr std::int32_t kSymbolClass = 0xB0000;
constexpr std::int32_t kTextClass = 0x3E0000;
constexpr std::int32_t kDimensionClass = 0x290000;
// The engine's boolean results this module tells of.
constexpr std::int32_t kBooleanNoChange = 0;
constexpr std::int32_t kBooleanNothingLeft = 4;

Late Document() { return Late(TREVAST_MODULE::MapDocument); }

// An object handed to the engine as an argument (the argument keeps its own reference).
Variant ObjectArg(const Late& object) {
    return Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(object.object()).detach());
}

void Tell(std::string_view text, std::int16_t style) {
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(text), style);
}

void Report(std::int32_t code) { TREVAST_MODULE::StandardErrorHandler(code); }

std::int32_t TapCount() { return vb::CLng(ENGINECALL::Engine([] { return Document().get("TapCount"); })); }

struct XY {
    double x = 0, y = 0;
};

XY TapPoint(std::int32_t index) {
    XY at;
    ENGINECALL::Engine([&] {
        const Late tap = ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(index)}));
        at = {vb::CDbl(tap.get("X")), vb::CDbl(tap.get("Y"))};
    });
    return at;
}

// An empty object counts as 0, so callers need no separate test for a search that gave no
// collection.
std::int32_t CountOf(const Late& features) { return features ? vb::CLng(features.get("Count")) : 0; }

// The collection's features in its order.
std::vector<Late> Members(const Late& features) {
    // First and Next move a cursor inside the collection, and a removal disturbs that walk.
    // Copying the members out first lets callers remove features while they loop over the vector.
    std::vector<Late> members;
    if (!features) return members;
    features.call("First");
    for (Late f = ENGINECALL::ObjectOf(features.call("Next")); f; f = ENGINECALL::ObjectOf(features.call("Next")))
        members.push_back(f);
    return members;
}

// The polygons the engine's search finds in the rectangle.
Late PolygonsIn(double x, double y) {
    // (x, y) is a corner, not the centre. A caller that wants the square centred on a tap at (100,
    // 200) must pass (99.5, 199.5), as PolygonsContainingTaps does.
    return ENGINECALL::ObjectOf(Document().call("FeaturesIn", {Variant(x), Variant(y), Variant(1.0), Variant(1.0),
                                                               Variant(kAnyPropertySet), Variant(ClassNTPolygon)}));
}

// Several candidates: only those the user selected.
void NarrowToSelection(const Late& features) {
    // A lone candidate is kept whether or not it is selected. With several, the selection may
    // leave none: two candidates, neither selected, become 0, and the caller then sees nothing
    // found.
    if (CountOf(features) > 1) features.call("SelectFrom", {Document().get("Selection")});
}

// The polygon's ring at the position: a vertex's own ring when the position is one, else -1
// outside the polygon, 0 in its solid part or the number of the hole that holds it.
std::int32_t RingAt(const Late& polygon, double x, double y) {
    // The vertex test comes first and settles the ring by the vertex number. Other positions go to
    // RingIDContaining, which takes a point object, so a new point list is made to hold one.
    const std::int32_t vertex = vb::CLng(polygon.call("IndexOf", {Variant(x), Variant(y)}));
    if (vertex != kNoVertex) return vb::CLng(polygon.call("RingIDOfPoint", {Variant(vertex)}));
    const Late points = ENGINECALL::ObjectOf(Document().call("NewPointList"));
    const Late point = ENGINECALL::ObjectOf(points.call("Add", {Variant(x), Variant(y)}));
    return vb::CLng(polygon.call("RingIDContaining", {ObjectArg(point)}));
}

// The polygon and its ring under the newest tap for the hole commands; no polygon when the
// search found none (and told so).
struct TappedRing {
    Late polygon;
    std::int32_t ring = -1;
};

TappedRing RingUnderNewestTap() {
    TappedRing found;
    const XY at = TapPoint(0);
    // The search is not quiet, so the user has already been told when no polygon comes back and
    // the commands can simply return. That return leaves the tap in place.
    found.polygon = FindPolygonAt(at.x, at.y, false, {}, true);
    if (found.polygon) found.ring = ENGINECALL::Engine([&] { return RingAt(found.polygon, at.x, at.y); });
    return found;
}

}  // namespace

Late FindPolygonAt(double x, double y, bool quiet, const Late& leaveOut, bool interiorOnly) {
    std::int32_t left = 0;
    Late single;
    ENGINECALL::Engine([&] {
        const Late candidates = PolygonsIn(x, y);
        if (!candidates) return;
        // The order of the filters matters, since the selection is consulted only if several
        // candidates remain. With two overlapping polygons and one of them left out, the count is
        // 1 and the other is returned even if it is not selected.
        if (leaveOut) candidates.call("RemoveFeature", {ObjectArg(leaveOut)});
        if (interiorOnly) {
            // Outside the polygon altogether is no more in its hole than its solid part is.
            for (const Late& polygon : Members(candidates))
                if (RingAt(polygon, x, y) < 1) candidates.call("RemoveFeature", {ObjectArg(polygon)});
        }
        NarrowToSelection(candidates);
        left = CountOf(candidates);
        if (left == 1) {
            candidates.call("First");
            single = ENGINECALL::ObjectOf(candidates.call("Next"));
        }
    });
    if (left == 1) return single;
    if (!quiet) {
        if (left == 0) Tell(kNoPolygonAtPosition, kExclamation);
        else Tell(kPolygonNotUnique, kInformation);
    }
    return {};
}

Late PolygonsContainingTaps() {
    // A polygon holding all the taps must hold the newest, so one search there yields every
    // possible candidate. The other taps can then only remove some, and the loop stops once none
    // is left.
    return ENGINECALL::Engine([] {
        const XY newest = TapPoint(0);
        const Late candidates = PolygonsIn(newest.x - 0.5, newest.y - 0.5);
        if (!candidates || CountOf(candidates) == 0) return candidates;
        const std::int32_t taps = TapCount();
        for (std::int32_t i = 0; i < taps; ++i) {
            const XY at = TapPoint(i);
            for (const Late& polygon : Members(candidates))
                if (!vb::CBool(polygon.call("ContainsPoint", {Variant(at.x), Variant(at.y)})))
                    candidates.call("RemoveFeature", {ObjectArg(polygon)});
            if (CountOf(candidates) == 0) break;
        }
        return candidates;
    });
}

void CreatePolygonFromTaps() {
    Report(vb::CLng(ENGINECALL::Engine([] { return Document().call("TapsToNTPolygon"); })));
}

void ConvertToPolygon(const Late& view) {
    if (TapCount() == 0) return Report(kTooFewTaps);
    std::int32_t left = 0;
    Late single;
    ENGINECALL::Engine([&] {
        const XY at = TapPoint(0);
        // FeaturesAt is asked of the view, so the tap's map position is first converted to view
        // coordinates.
        const Variant px = view.call("FromMapX", {Variant(at.x)});
        const Variant py = view.call("FromMapY", {Variant(at.y)});
        const Late found = ENGINECALL::ObjectOf(view.call("FeaturesAt", {px, py, Variant(true)}));
        if (found)
            for (const std::int32_t classID : {kSymbolClass, kTextClass, kDimensionClass, ClassNTPolygon})
                found.call("RejectByClass", {Variant(classID)});
        // The tap goes before the outcome is known, so it is used up even when no feature fits.
        // Its position has already been read.
        Document().call("TapsClearLast");
        if (!found) return;
        // Fewer than three points make no ring; the walk starts over after each removal.
        for (bool removed = true; removed;) {
            // A pass removes at most one feature, and the loop ends after a pass that removes
            // none. With point counts 2, 5 and 1, the first pass drops the 2, the second the 1,
            // and the third finds nothing to drop.
            removed = false;
            for (const Late& feature : Members(found))
                if (vb::CLng(feature.get("Count")) < 3) {
                    found.call("RemoveFeature", {ObjectArg(feature)});
                    removed = true;
                    break;
                }
        }
        NarrowToSelection(found);
        left = CountOf(found);
        if (left == 1) {
            found.call("First");
            single = ENGINECALL::ObjectOf(found.call("Next"));
        }
    });
    if (left == 0) return Tell(kNoValidFeature, kPlain);
    if (left > 1) return Tell(kFeatureNotUnique, kInformation);
    // Reached only with exactly one feature left, so single is set. EndChange closes the change
    // that Mutate makes.
    ENGINECALL::Engine([&] {
        single.call("Mutate", {Variant(ClassNTPolygon)});
        single.call("EndChange");
    });
}

void CreatePolygonHole() {
    Late candidates = PolygonsContainingTaps();
    if (CountOf(candidates) == 0) return Tell(kNoPolygonForTaps, kInformation);
    if (CountOf(candidates) > 1) {
        Late view = TREVAST_MODULE::MainMapView();
        std::int16_t mode = VERIFY_MODULE::kModeFeatures;
        bool enquiry = false;
        if (!VERIFY_MODULE::VerifyPick(view, candidates, mode, enquiry)) return;
        ENGINECALL::Engine([&] {
            // The same collection is emptied and refilled with the picked features. The step below
            // takes its first member, so if several were picked, the first one gets the hole.
            candidates.call("RemoveAll");
            for (std::int16_t i = 0; i < VERIFY_MODULE::VerifyNum(); ++i)
                candidates.call("Add", {Variant(VERIFY_MODULE::VerifyAreaID(i)), Variant(VERIFY_MODULE::VerifyID(i))});
        });
    }
    Late polygon;
    ENGINECALL::Engine([&] {
        candidates.call("First");
        polygon = ENGINECALL::ObjectOf(candidates.call("Next"));
    });
    if (!polygon) return;
    Report(vb::CLng(ENGINECALL::Engine([&] { return Document().call("TapsToNTPolygonRing", {ObjectArg(polygon)}); })));
}

void CreatePolygonIsland() {
    if (TapCount() == 0) return;
    const TappedRing tapped = RingUnderNewestTap();
    if (!tapped.polygon) return;
    if (tapped.ring > 0) {
        const std::int32_t code = vb::CLng(ENGINECALL::Engine([&] {
            // The hole's own outline is the new polygon's point list; the surrounding polygon is
            // not changed here.
            const Late ring = ENGINECALL::ObjectOf(tapped.polygon.call("Ring", {Variant(tapped.ring)}));
            return Document().call("PointsToNTPolygon", {ring.get("PointsList")});
        }));
        Report(code);
    }
    ENGINECALL::Engine([] { Document().call("TapsClearLast"); });
}

void DeletePolygonHole() {
    if (TapCount() == 0) return;
    const TappedRing tapped = RingUnderNewestTap();
    if (!tapped.polygon) return;
    if (tapped.ring < 1) Tell(kNoInteriorRing, kInformation);
    else ENGINECALL::Engine([&] { tapped.polygon.call("DeleteRing", {Variant(tapped.ring)}); });
    ENGINECALL::Engine([] { Document().call("TapsClearLast"); });
}

void PolygonBooleanOperation(std::int32_t code) {
    // With this guard the default case of the switch below can only mean 3.
    if (code < 0 || code > 3) return;
    if (TapCount() < 2) return Report(kTooFewTaps);
    const XY earlier = TapPoint(1), newest = TapPoint(0);
    // Both searches are quiet because one message below covers every failure. Suppose A and B
    // overlap at the earlier tap, only B lies at the newest, and neither is selected. The first
    // search finds two and keeps none, the second gives B, and the third, leaving B out, gives A
    // as master.
    Late master = FindPolygonAt(earlier.x, earlier.y, true, {}, false);
    const Late other = FindPolygonAt(newest.x, newest.y, true, master, false);
    // Where both overlap at the earlier tap, the one at the newest is not the master.
    if (!master && other) master = FindPolygonAt(earlier.x, earlier.y, true, other, false);
    if (!master || !other) return Tell(kPolygonsNotFound, kInformation);
    std::int32_t result = 0;
    ENGINECALL::Engine([&] {
        // The engine fills it (the union's region, the others' minor fragments); not read here.
        Variant filled;
        Variant out;
        // out points at filled, so filled must live until the engine call returns; both are local
        // to this lambda.
        out.vt = com::VT_BYREF | com::VT_VARIANT;
        out.pvarVal = &filled;
        const Variant with = ObjectArg(other);
        switch (code) {
        case 0: result = vb::CLng(master.call("Union", {with, out})); break;
        case 1: result = vb::CLng(master.call("Intersect", {with, out})); break;
        case 2: result = vb::CLng(master.call("Subtract", {with, out})); break;
        default: result = vb::CLng(master.call("XOR", {with, out})); break;
        }
    });
    if (result == kBooleanNoChange) Tell(kNoChange, kInformation);
    else if (result == kBooleanNothingLeft) Tell(kEmptySubtraction, kInformation);
    // All taps go whatever the result, even when the polygons did not intersect.
    ENGINECALL::Engine([] { Document().call("TapsClear"); });
}

}  // namespace POLYGON_MODULE
