#include "vanilla/editing/POLYGON_MODULE.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace POLYGON_MODULE {

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

constexpr std::int16_t kExclamation = 48;
constexpr std::int32_t kFlagsPropertySet = 2;
constexpr std::int32_t kMergeDone = 1;
constexpr std::int32_t kMergeNoIntersection = 0;

Late Document() { return Late(TREVAST_MODULE::MapDocument); }

// An object handed to the engine as an argument (the argument keeps its own reference).
Variant ObjectArg(const Late& object) {
    return Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(object.object()).detach());
}

void Tell(std::string_view text) { TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(text), kExclamation); }

void Report(std::int32_t code) { TREVAST_MODULE::StandardErrorHandler(code); }

std::int32_t TapCount() { return vb::CLng(ENGINECALL::Engine([] { return Document().get("TapCount"); })); }

// The taps as the engine's points, the newest first.
std::vector<Late> Taps() {
    std::vector<Late> taps;
    const std::int32_t n = TapCount();
    for (std::int32_t i = 0; i < n; ++i)
        taps.push_back(ENGINECALL::Engine(
            [&] { return ENGINECALL::ObjectOf(Document().call("TapsRetrieve", {Variant(i)})); }));
    return taps;
}

// The features of the class whose bounds meet the rectangle, in the document's order.
std::vector<Late> FeaturesIn(double x, double y, double width, double height, std::int32_t classID) {
    std::vector<Late> found;
    ENGINECALL::Engine([&] {
        const Late features = ENGINECALL::ObjectOf(Document().call(
            "FeaturesIn", {Variant(x), Variant(y), Variant(width), Variant(height), Variant(kFlagsPropertySet)}));
        if (!features) return;
        if (classID != 0) features.call("SelectByClass", {Variant(classID)});
        features.call("First");
        for (Late f = ENGINECALL::ObjectOf(features.call("Next")); f; f = ENGINECALL::ObjectOf(features.call("Next")))
            found.push_back(f);
    });
    return found;
}

// The document's polygons, to be asked which holds a point: the engine's searches by rectangle
// find a polygon by its edges, so one whose inside alone meets a small box is not found.
std::vector<Late> PolygonsAt(const Late&) {
    double left = 0, bottom = 0, width = 0, height = 0;
    ENGINECALL::Engine([&] {
        const Late document = Document();
        left = vb::CDbl(document.get("Left"));
        bottom = vb::CDbl(document.get("Bottom"));
        width = vb::CDbl(document.get("Width"));
        height = vb::CDbl(document.get("Height"));
    });
    return FeaturesIn(left - 1, bottom - 1, width + 2, height + 2, ClassNTPolygon);
}

// The polygon's ring that holds the point: -1 outside it, 0 in its filled part, a hole's
// number inside that hole.
std::int32_t RingAt(const Late& polygon, const Late& point) {
    return vb::CLng(ENGINECALL::Engine([&] { return polygon.call("RingIDContaining", {ObjectArg(point)}); }));
}

// The first polygon in which every tap lies in the same ring, that ring being filled (0) or a
// hole (above 0) as asked; none when no polygon holds them so.
Late PolygonHoldingTaps(bool inHole) {
    const std::vector<Late> taps = Taps();
    if (taps.empty()) return {};
    for (const Late& polygon : PolygonsAt(taps.front())) {
        const std::int32_t ring = RingAt(polygon, taps.front());
        if (inHole ? ring < 1 : ring != 0) continue;
        bool all = true;
        for (std::size_t i = 1; all && i < taps.size(); ++i) all = RingAt(polygon, taps[i]) == ring;
        if (all) return polygon;
    }
    return {};
}

// The taps' ring added to the polygon by the engine, its status reported.
void RingFromTaps(const Late& polygon) {
    Report(vb::CLng(ENGINECALL::Engine([&] { return Document().call("TapsToNTPolygonRing", {ObjectArg(polygon)}); })));
}

// The first polygon whose filled part holds the point.
Late PolygonUnder(const Late& point) {
    for (const Late& polygon : PolygonsAt(point))
        if (RingAt(polygon, point) == 0) return polygon;
    return {};
}

bool SameFeature(const Late& a, const Late& b) {
    std::int32_t aArea = 0, aID = 0, bArea = 0, bID = 0;
    ENGINECALL::IdsOf(a, aArea, aID);
    ENGINECALL::IdsOf(b, bArea, bID);
    return aArea == bArea && aID == bID;
}

}  // namespace

void CreatePolygonFromTaps() {
    Report(vb::CLng(ENGINECALL::Engine([] { return Document().call("TapsToNTPolygon"); })));
}

void CreatePolygonHole() {
    const Late polygon = PolygonHoldingTaps(false);
    if (!polygon) return Tell(kNoPolygonForTaps);
    RingFromTaps(polygon);
}

void CreatePolygonIsland() {
    const Late polygon = PolygonHoldingTaps(true);
    if (!polygon) return Tell(kNoHoleForTaps);
    RingFromTaps(polygon);
}

void DeletePolygonHole() {
    const std::vector<Late> taps = Taps();
    if (!taps.empty())
        for (const Late& polygon : PolygonsAt(taps.front())) {
            const std::int32_t ring = RingAt(polygon, taps.front());
            if (ring < 1) continue;
            ENGINECALL::Engine([&] { polygon.call("DeleteRing", {Variant(ring)}); });
            return Report(0);
        }
    Tell(kNoInteriorRing);
}

void ConvertToPolygon(const Late&) {
    std::vector<Late> hit;
    if (TapCount() > 0) {
        // The newest tap's hit rectangle, as the engine's own tap edits find their feature.
        ENGINECALL::Engine([&] {
            const Late box = ENGINECALL::ObjectOf(Document().call("TapsGetHitRectangle", {Variant(std::int32_t{0})}));
            hit = FeaturesIn(vb::CDbl(box.get("Left")), vb::CDbl(box.get("Bottom")), vb::CDbl(box.get("Width")),
                             vb::CDbl(box.get("Height")), 0);
        });
    }
    if (hit.size() != 1) return Tell(kNotOneFeature);
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::IdsOf(hit.front(), areaID, featureID);
    // The engine converts the selection in place: the user's selection is set aside for the
    // feature alone and comes back afterwards (the feature keeps its ids).
    std::vector<std::pair<std::int32_t, std::int32_t>> selected;
    ENGINECALL::Engine([&] {
        const Late document = Document();
        const Late selection = ENGINECALL::ObjectOf(document.get("Selection"));
        if (selection) {
            // First rewinds; Next hands each feature.
            selection.call("First");
            for (Late f = ENGINECALL::ObjectOf(selection.call("Next")); f;
                 f = ENGINECALL::ObjectOf(selection.call("Next")))
                selected.emplace_back(vb::CLng(f.get("AreaID")), vb::CLng(f.get("ID")));
        }
        document.call("SelectionClear");
        document.call("SelectFeature", {Variant(areaID), Variant(featureID)});
    });
    std::int32_t classID = 0;
    try {
        ENGINECALL::Engine([&] {
            const Late document = Document();
            document.call("SelectionToPolygons");
            const Late made =
                ENGINECALL::ObjectOf(document.call("TryFindFeature", {Variant(areaID), Variant(featureID)}));
            if (made) classID = vb::CLng(made.get("ClassID"));
        });
    } catch (const vb::VbError&) {
        classID = 0;
    }
    ENGINECALL::Engine([&] {
        const Late document = Document();
        document.call("SelectionClear");
        for (const auto& [area, id] : selected) document.call("SelectFeature", {Variant(area), Variant(id)});
    });
    // A kind the engine cannot make a polygon of: the feature and the taps stay.
    if (classID != ClassNTPolygon) return Tell(kNotConverted);
    Report(0);
}

void PolygonBooleanOperation(std::int16_t operation) {
    if (operation < 0 || operation > 3) return;
    const std::vector<Late> taps = Taps();
    Late receiver, other;
    if (taps.size() >= 2) {
        receiver = PolygonUnder(taps[1]);
        other = PolygonUnder(taps[0]);
    }
    if (!receiver || !other || SameFeature(receiver, other)) return Tell(kNoPolygonPair);
    const std::int32_t result = vb::CLng(ENGINECALL::Engine([&] {
        const Variant with = ObjectArg(other);
        switch (operation) {
        case 0: return receiver.call("Union", {with});
        case 1: return receiver.call("Intersect", {with});
        case 2: return receiver.call("Subtract", {with});
        default: return receiver.call("XOR", {with});
        }
    }));
    if (result == kMergeDone) return Report(0);
    Tell(result == kMergeNoIntersection ? kPolygonsApart : kNotCombined);
}

}  // namespace POLYGON_MODULE
