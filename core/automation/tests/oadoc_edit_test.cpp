// The MapDocument members that edit existing features at the taps: what each does to the
// lines under the taps, the code it answers, the operation and undo step it leaves, the taps
// it takes, and the features it hands out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/late.h"

namespace oadocedit_test {
namespace {

namespace com = platform::com;
using namespace tapmembers;

// A feature as the cases write it, in interface units: "x,y x,y ...", "closed" at the end
// for a closed one, and a kind word first for anything but a polyline.
std::string Describe(const clsDrawnObject* f) {
    // Scene::Now passes on what the lookup by key gives, so a deleted feature shows up as this
    // word in the expected lists.
    if (!f) return "gone";
    std::ostringstream out;
    // Polygon and lineal feature are matched by exact class ID, text by kind, so classes derived
    // from the text class get the prefix too. A polyline gets none.
    if (f->GetClassID() == CLASSID_NT_POLYGON) out << "polygon ";
    if (f->GetClassID() == CLASSID_LINEAL_FEATURE) out << "lineal ";
    if (f->IsKindOf(CLASSID_TEXT)) out << "text ";
    bool first = true;
    for (const auto& [x, y] : VerticesOf(f)) {
        // Two numbers in %g form take at most 13 characters each, so the buffer has ample room.
        // The form keeps six significant digits, which hides tiny rounding differences from the
        // comparison.
        char xy[64];
        // A compressed copy gives a 0 ordinate back as -0.
        std::snprintf(xy, sizeof xy, "%g,%g", x + 0.0, y + 0.0);
        out << (first ? "" : " ") << xy;
        first = false;
    }
    // A polygon is closed by nature and its prefix says so already. The word is kept for lines,
    // where it tells two states apart.
    if (f->IsClosed() && f->GetClassID() != CLASSID_NT_POLYGON) out << " closed";
    return out.str();
}

// The feature a description stands for, in core units, not yet in a document.
clsDrawnObject* Make(const std::string& text) {
    // Reads the notation Describe writes, so a case can use the same string for its input and its
    // expected result. Words are tried as "closed", then as a coordinate pair, and whatever is
    // left is the kind.
    std::istringstream in(text);
    std::string word, kind;
    std::vector<clsDPoint> points;
    bool closed = false;
    while (in >> word) {
        double x = 0, y = 0;
        if (word == "closed")
            closed = true;
        else if (std::sscanf(word.c_str(), "%lf,%lf", &x, &y) == 2)
            points.emplace_back(x * GetUnitFactor(), y * GetUnitFactor());
        else
            kind = word;
    }
    const auto n = static_cast<std::int32_t>(points.size());
    // The caller receives a raw pointer for each kind. The polygon helper returns an owning
    // pointer, which has to let go here so that the document can take the feature over.
    if (kind == "polygon") return Polygon({points}).release();
    if (kind == "lineal") return new clsLinealFeature(0, n, points.data(), closed);
    // A text stands at its first point and further points are ignored. A description without one
    // throws from at(0).
    if (kind == "text") return new clsText(0, "label", points.at(0));
    return NewLine(points, closed);
}

// What the document tells while a member runs: the operations begun, and the merge
// validation requests, which it may refuse.
struct DocumentHeard {
    // The object's own address serves as the context handed to the static callback and as the key
    // for removing the handler. It must therefore stay at one address and be destroyed before the
    // document.
    explicit DocumentHeard(clsCoreDoc& doc) : m_Doc(doc) { doc.AddHandler(this, &DocumentHeard::Heard); }
    ~DocumentHeard() { m_Doc.RemoveHandler(this); }
    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<DocumentHeard*>(context);
        // For this notification the parameter points to the number of the operation. It is copied
        // at once, so nothing depends on the pointer after the call.
        if (code == NOTIFY_OPERATION_BEGUN) self->operations.push_back(*static_cast<std::int32_t*>(parameter));
        if (code != NOTIFY_DOCUMENT_REQUEST || !parameter) return;
        auto* request = static_cast<clsValidationRequest*>(parameter);
        // Requests for other operations are neither recorded nor changed.
        if (request->operation != VALIDATE_TAPS_MERGE) return;
        // Each request gets a list of its own, so the size of asked is the number of times the
        // host was asked.
        self->asked.emplace_back();
        clsDrawnObject* f = nullptr;
        // The list is walked until GetAt gives a nonzero result, and a request without a list
        // leaves an empty entry. The features are described now, before the merge can alter them.
        for (std::int32_t i = 0; request->features && request->features->GetAt(i, &f) == 0; ++i)
            self->asked.back().push_back(Describe(f));
        // A handler refuses by setting the request's operation to 0. The member that asked then
        // answers stsMergeBadLayer.
        if (self->refuse) request->operation = 0;
    }
    clsCoreDoc& m_Doc;
    // Off by default, so in the other tests the handler listens without influencing the outcome.
    bool refuse = false;
    std::vector<std::vector<std::string>> asked;  // the features of each request
    std::vector<std::int32_t> operations;         // every operation begun, in order
};

// The keys of the scene's features, in the order they were laid out.
using Keys = std::vector<std::pair<std::int32_t, std::int32_t>>;  // (area ID, ID)

// A document with the given features, each in the world's default area, and taps.
struct Scene {
    explicit Scene(const std::vector<std::string>& features) {
        face = com::Ptr<IMapDocument>::adopt(NewMapDocument(&doc));
        for (const std::string& text : features) {
            clsDrawnObject* f = Make(text);
            EXPECT_EQ(AddToDoc(doc, world, f), 0) << text;
            // The key is read once the document has taken the feature, and serves from then on to
            // find it again.
            keys.emplace_back(f->GetAreaID(), f->GetID());
        }
        // Laying out the scene must not count as a step of its own: the tests expect exactly one
        // step after a successful edit and none after a failed one.
        doc.GetUndoManager().ClearTransactions();
        // The scene's features are reached through keys. Left in this list as well, they would
        // appear twice in Now.
        added.features.clear();
    }
    // Writeable only inside the rectangle (interface units).
    void WriteableOnly(double x, double y, double w, double h) {
        // Regions are kept in core units, so corner and size are both scaled. Only the region of
        // dataset 0 is set, the one whose area the scene's features are in.
        const double k = GetUnitFactor();
        memworld::SetRectangleRegion(world.Dataset(0).WriteableRegion(), Rectangle(x * k, y * k, w * k, h * k));
    }
    // The laid-out features as they now stand, then (while none was undone) those added.
    std::vector<std::string> Now(bool withAdded = true) const {
        std::vector<std::string> out;
        // Features are looked up afresh by key on each call, not kept as pointers, so the result
        // shows what the document holds now and a deleted feature reads "gone".
        for (const auto& [area, id] : keys) out.push_back(Describe(doc.TryFindFeature(id, area, nullptr)));
        if (withAdded)
            for (const clsDrawnObject* f : added.features) out.push_back(Describe(f));
        return out;
    }
    std::string UndoText() {
        return UndoTextOf(*face);
    }

    // The order of these members matters. Destruction runs backwards, so the face, the list of
    // added features and the listener go while the document they refer to still exists.
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc};
    // Listening starts before the constructor body runs, so operations begun while the scene is
    // laid out are recorded as well. A test that compares the list has to clear it first.
    DocumentHeard heard{doc};
    AddedFeatures added{doc};
    com::Ptr<IMapDocument> face;
    Keys keys;
};

// One member called through the face: the status it answers.
using Member = std::function<std::int32_t(IMapDocument&, const Keys&)>;

// Turns a call that writes its status through a pointer into one that returns it, so that members
// with different arguments fit in one table.
template <class F>
Member Status(F call) {
    return [call](IMapDocument& f, const Keys& keys) {
        // 99 is none of the codes the cases expect, so a member that writes nothing is noticed.
        std::int32_t r = 99;
        // Refusals and failed lookups travel in the status. The HRESULT stays S_OK for them, which
        // is why it is checked here for all cases alike.
        EXPECT_EQ(call(f, keys, &r), S_OK);
        return r;
    };
}

// The first tap picks an end vertex of a line, and the remaining taps continue the line from
// there. Reaching its other end closes it.
const Member polylineMerge = Status([](IMapDocument& f, const Keys&, std::int32_t* r) {
    return f.TapsToPolylineAndMerge(r);
});
// The first and last taps lie on the line and bound the section to replace. The taps between them
// become its new course, so at least three are needed.
const Member polylineInsert = Status([](IMapDocument& f, const Keys&, std::int32_t* r) {
    return f.TapsToPolylineAndInsert(r);
});
// On a line running east, side 0 puts the offset towards larger y and side 1 towards smaller y.
// Without insert the line stays as it is and the jut becomes a polyline of its own.
Member Jut(double offset, std::int16_t side, bool insert) {
    return Status([=](IMapDocument& f, const Keys&, std::int32_t* r) {
        return f.TapsToRectangularJut(offset, side, insert ? com::VARIANT_TRUE : com::VARIANT_FALSE, r);
    });
}
// The curve's optional argument is left out, so the member's default applies.
const Member curveMerge = Status([](IMapDocument& f, const Keys&, std::int32_t* r) {
    return f.TapsToCurveAndMerge(Omitted(), r);
});
const Member curveInsert = Status([](IMapDocument& f, const Keys&, std::int32_t* r) {
    return f.TapsToCurveAndInsert(Omitted(), r);
});
// The line found at the newest tap takes in the other one and keeps its key. Merging the line
// along the x axis with the east line leaves the east line, now running from 350 down to 0.
const Member merge = Status([](IMapDocument& f, const Keys&, std::int32_t* r) { return f.TapsMerge(r); });
// Needs two line ends at the same place. Here the first feature of the scene survives, whereas
// TapsMerge keeps the second.
const Member osMerge = Status([](IMapDocument& f, const Keys&, std::int32_t* r) { return f.TapsOSMerge(r); });
// The first feature at one of its ends onto the second at one of its ends.
Member FeaturesMerge(std::int32_t masterIndex, std::int32_t subIndex) {
    // The two index arguments choose the ends by vertex. For a line of three points, 0 is its
    // first end and 2 its last.
    return Status([=](IMapDocument& f, const Keys& k, std::int32_t* r) {
        return f.FeaturesOSMerge(k[0].first, k[0].second, k[1].first, k[1].second, masterIndex, subIndex, r);
    });
}
// With exact the new vertex goes to the tap itself, otherwise to the nearest place on the line: a
// tap at (50, 3) gives (50, 3) or (50, 0). The status is the number of vertices put in.
Member InsertPoints(std::int32_t count, bool exact) {
    return Status([=](IMapDocument& f, const Keys&, std::int32_t* r) {
        return f.TapsInsertPoints(count, exact ? com::VARIANT_TRUE : com::VARIANT_FALSE, r);
    });
}
const Member split = Status([](IMapDocument& f, const Keys&, std::int32_t* r) { return f.TapsSplit(r); });
// Splits at the nearest place on the line, putting a vertex there when there is none, while
// TapsSplit insists on a vertex under the tap.
const Member splitNear = Status([](IMapDocument& f, const Keys&, std::int32_t* r) { return f.TapsSplitNear(r); });
const Member deletePart = Status([](IMapDocument& f, const Keys&, std::int32_t* r) { return f.TapsDeletePart(r); });
// With the count left out, the member works through every tap.
const Member deletePoints = Status([](IMapDocument& f, const Keys&, std::int32_t* r) {
    return f.TapsDeletePoints(Omitted(), r);
});

// The lines of most cases: an open line along the x axis, and a second one to its east.
const std::string kLine = "0,0 100,0 200,0";
const std::string kLong = "0,0 100,0 200,0 300,0 400,0";
// Its near end lies 50 beyond the end of the x-axis line, so the merge styles differ in how they
// bridge the gap.
const std::string kEast = "250,0 350,0";
// Starts exactly where the x-axis line ends, which gives the coincident ends that merging at a
// single tap needs.
const std::string kNorth = "200,0 200,100";

}  // namespace

// Runs each member in a scene of its own and checks the same things after it: status, features,
// operations begun, taps left and undo step. With a step, a single undo has to restore the scene.
TEST(EditMembers, EachMemberEditsAnswersAndLeavesItsStep) {
    struct Case {
        const char* what;
        std::vector<std::string> features;
        std::vector<XY> taps;  // in tapping order
        Member member;
        std::int32_t code;
        // The laid-out features afterwards ("gone" when deleted), then any added; "*" for one
        // not compared (a fitted curve). Left empty: as before the call.
        std::vector<std::string> after = {};
        // Null means that no step is expected, which holds for each failure, including those where
        // an operation had already begun.
        const char* undo = nullptr;       // with a step: its name
        std::vector<std::int32_t> operations = {};
        std::int32_t tapsLeft = -1;       // -1: all stay
        std::int32_t mergeStyle = 0;
        std::optional<Rectangle> writeable = {};  // interface units
    };
    // A writeable area far away from all the features, so that any edit of them is refused.
    const Rectangle nowhere(1e6, 1e6, 10, 10);
    // Merge styles, for ends at 200 and 250: style 0 keeps both vertices, style 1 keeps 250, style
    // 2 puts one at 225. In the case of the forbidden section, writing is allowed up to y = 50.
    // The taps reach no higher than 0, but the bend to be replaced goes up to 100.
    const Case cases[] = {
        // Continuing a line from its end.
        {"merge onto the end", {kLine}, {{200, 0}, {300, 0}, {300, 100}}, polylineMerge, stsOK,
         {"0,0 100,0 200,0 300,0 300,100"}, "Join/Merge", {204}},
        {"merge onto the start", {kLine}, {{0, 0}, {0, 100}}, polylineMerge, stsOK, {"0,100 0,0 100,0 200,0"},
         "Join/Merge", {204}},
        {"merge back to the other end closes", {kLine}, {{200, 0}, {200, 100}, {0, 0}}, polylineMerge, stsOK,
         {"0,0 100,0 200,0 200,100 closed"}, "Join/Merge", {204}},
        {"merge with one tap", {kLine}, {{200, 0}}, polylineMerge, stsNotEnoughTaps},
        {"merge from an inner vertex", {kLine}, {{100, 0}, {100, 100}}, polylineMerge, stsMergeFeatureNotFound},
        {"merge refused", {kLine}, {{200, 0}, {300, 0}}, polylineMerge, DOC_REFUSED, {}, nullptr, {}, -1, 0,
         nowhere},

        // Replacing a section of a line.
        {"insert", {kLine}, {{50, 0}, {100, 50}, {150, 0}}, polylineInsert, stsOK, {"0,0 50,0 100,50 150,0 200,0"},
         "Join/Insert", {205}},
        {"insert with two taps", {kLine}, {{50, 0}, {150, 0}}, polylineInsert, stsNotEnoughTaps},
        {"insert off the line", {kLine}, {{50, 50}, {100, 80}, {150, 0}}, polylineInsert, stsFeatureNotFound},
        {"insert refused", {kLine}, {{50, 0}, {100, 50}, {150, 0}}, polylineInsert, DOC_REFUSED, {}, nullptr, {},
         -1, 0, nowhere},
        // The taps' bounds may be written, the bend of the section between them may not.
        {"insert over a section that may not be written", {"0,0 100,0 100,100 200,100 200,0 300,0"},
         {{50, 0}, {150, -20}, {250, 0}}, polylineInsert, DOC_REFUSED, {}, nullptr, {205}, -1, 0,
         Rectangle(-1000, -1000, 2000, 1050)},

        // Juts and recesses.
        {"jut into the line", {kLine}, {{50, 0}, {150, 0}}, Jut(20, 0, true), stsOK,
         {"0,0 50,0 50,20 150,20 150,0 200,0"}, "Jut/Recess Insert", {206}},
        {"recess to the other side", {kLine}, {{50, 0}, {150, 0}}, Jut(20, 1, true), stsOK,
         {"0,0 50,0 50,-20 150,-20 150,0 200,0"}, "Jut/Recess Insert", {206}},
        {"jut as a line of its own", {kLine}, {{50, 0}, {150, 0}}, Jut(20, 0, false), stsOK,
         {kLine, "50,0 50,20 150,20 150,0"}, "Jut/Recess Add", {206}},
        {"jut with one tap", {kLine}, {{50, 0}}, Jut(20, 0, true), stsNotEnoughTaps},
        {"jut off the line", {kLine}, {{50, 50}, {150, 0}}, Jut(20, 0, true), stsFeatureNotFound},
        {"jut from past the end", {kLine}, {{-5, 0}, {50, 0}}, Jut(20, 0, true), stsFailed},
        {"jut refused", {kLine}, {{50, 0}, {150, 0}}, Jut(20, 0, true), DOC_REFUSED, {}, nullptr, {206}, -1,
         0, nowhere},
        {"jut line refused", {kLine}, {{50, 0}, {150, 0}}, Jut(20, 0, false), DOC_REFUSED, {}, nullptr, {206}, -1,
         0, nowhere},

        // Curves continuing a line or replacing a section of it.
        {"curve merged", {kLine}, {{200, 0}, {250, 50}, {300, 0}, {350, 50}}, curveMerge, stsOK, {"*"},
         "Curve/Merge", {207}},
        {"curve merged with two taps", {kLine}, {{200, 0}, {300, 0}}, curveMerge, stsCurve3TapsRequired},
        {"curve merged through a repeated tap", {kLine}, {{200, 0}, {250, 50}, {200, 0}}, curveMerge,
         TAPS_UNFIT_FOR_CURVE},
        {"curve merged from no end", {kLine}, {{100, 0}, {150, 50}, {200, 80}}, curveMerge, stsMergeFeatureNotFound},
        {"curve merged refused", {kLine}, {{200, 0}, {250, 50}, {300, 0}}, curveMerge, DOC_REFUSED, {}, nullptr,
         {}, -1, 0, nowhere},
        {"curve inserted", {kLine}, {{50, 0}, {100, 30}, {150, 0}}, curveInsert, stsOK, {"*"}, "Curve/Insert",
         {208}},
        {"curve inserted with two taps", {kLine}, {{50, 0}, {150, 0}}, curveInsert, stsCurve3TapsRequired},
        {"curve inserted off the line", {kLine}, {{50, 50}, {100, 80}, {150, 50}}, curveInsert, stsFeatureNotFound},
        {"curve inserted refused", {kLine}, {{50, 0}, {100, 30}, {150, 0}}, curveInsert, DOC_REFUSED, {}, nullptr,
         {208}, -1, 0, nowhere},

        // Merging two lines at the taps: the line picked last stays.
        {"merge style 0 keeps both ends", {kLine, kEast}, {{200, 0}, {250, 0}}, merge, stsOK,
         {"gone", "350,0 250,0 200,0 100,0 0,0"}, "Merge Lines", {209}},
        {"merge style 1 drops the second end", {kLine, kEast}, {{200, 0}, {250, 0}}, merge, stsOK,
         {"gone", "350,0 250,0 100,0 0,0"}, "Merge Lines", {209}, -1, 1},
        {"merge style 2 meets halfway", {kLine, kEast}, {{200, 0}, {250, 0}}, merge, stsOK,
         {"gone", "350,0 225,0 100,0 0,0"}, "Merge Lines", {209}, -1, 2},
        {"one tap where two lines end", {kLine, kNorth}, {{200, 0}}, merge, stsOK,
         {"gone", "200,100 200,0 100,0 0,0"}, "Merge Lines", {209}, -1, 2},
        {"merge without a tap", {kLine, kEast}, {}, merge, stsNotEnoughTaps},
        {"merge at an inner vertex", {kLine, kEast}, {{100, 0}}, merge, stsMergeFeatureNotFound},
        {"merge of a line with itself", {kLine}, {{0, 0}, {200, 0}}, merge, MERGE_NO_SECOND_LINE},
        {"merge where three lines end, none selected", {kLine, kNorth, "200,0 300,-100"}, {{200, 0}}, merge,
         MERGE_NO_SECOND_LINE},
        {"merge refused", {kLine, kEast}, {{200, 0}, {250, 0}}, merge, DOC_REFUSED, {}, nullptr, {}, -1, 0, nowhere},

        // Merging on coincident ends, and by key.
        {"coincident ends merged", {kLine, kNorth}, {{200, 0}}, osMerge, stsOK, {"0,0 100,0 200,0 200,100", "gone"},
         "Merge Lines", {209}},
        {"coincident ends without a tap", {kLine, kNorth}, {}, osMerge, stsNotEnoughTaps},
        {"three ends, none selected", {kLine, kNorth, "200,0 300,-100"}, {{200, 0}}, osMerge, stsMergeTooFew},
        {"coincident ends refused", {kLine, kNorth}, {{200, 0}}, osMerge, DOC_REFUSED, {}, nullptr, {}, -1, 0,
         nowhere},
        {"by key, last end to first", {kLine, "200,0 300,0"}, {}, FeaturesMerge(2, 0), stsOK,
         {"0,0 100,0 200,0 300,0", "gone"}, "Merge Lines", {209}},
        {"by key, last end to last", {kLine, "300,0 200,0"}, {}, FeaturesMerge(2, 1), stsOK,
         {"0,0 100,0 200,0 300,0", "gone"}, "Merge Lines", {209}},
        {"by key, no such sub", {kLine}, {}, Status([](IMapDocument& f, const Keys& k, std::int32_t* r) {
             // The master is a real feature, while no feature of the scene has ID 999 as the sub.
             // The answer is the same as for too few lines at a tap.
             return f.FeaturesOSMerge(k[0].first, k[0].second, k[0].first, 999, 2, 0, r);
         }),
         stsMergeTooFew},
        {"by key, refused", {kLine, "200,0 300,0"}, {}, FeaturesMerge(2, 0), DOC_REFUSED, {}, nullptr, {}, -1, 0,
         nowhere},

        // Vertices put in; the taps go in every case.
        {"vertex at the foot", {kLine}, {{50, 3}}, InsertPoints(1, false), 1, {"0,0 50,0 100,0 200,0"},
         "Insert Point(s)", {210}, 0},
        {"vertex at the tap", {kLine}, {{50, 3}}, InsertPoints(1, true), 1, {"0,0 50,3 100,0 200,0"},
         "Insert Point(s)", {210}, 0},
        {"two vertices", {kLine}, {{50, 3}, {150, -3}}, InsertPoints(2, false), 2, {"0,0 50,0 100,0 150,0 200,0"},
         "Insert Point(s)", {210}, 0},
        {"only the newest tap", {kLine}, {{50, 3}, {150, -3}}, InsertPoints(1, false), 1, {"0,0 100,0 150,0 200,0"},
         "Insert Point(s)", {210}, 1},
        {"no segment near", {kLine}, {{50, 50}}, InsertPoints(1, false), 0, {}, nullptr, {}, 0},
        {"vertices refused", {kLine}, {{50, 3}}, InsertPoints(1, false), 0, {}, nullptr, {}, 0, 0, nowhere},

        // Splits at a vertex under the tap.
        {"split at an inner vertex", {kLine}, {{100, 0}}, split, stsOK, {"0,0 100,0", "100,0 200,0"}, "Split Line",
         {212}},
        {"split at the end of an open line", {kLine}, {{200, 0}}, split, stsFeatureNotFound},
        {"split at the same vertex closed", {"0,0 100,0 200,0 closed"}, {{200, 0}}, split, stsOK,
         {"200,0 0,0 100,0 200,0"}, "Split Line", {212}},
        {"split without a tap", {kLine}, {}, split, stsNotEnoughTaps},
        {"split on no vertex", {kLine}, {{50, 0}}, split, stsFeatureNotFound},
        {"split of a polygon", {"polygon 0,0 100,0 100,100"}, {{100, 0}}, split, stsBadFeatureType},
        {"split refused", {kLine}, {{100, 0}}, split, DOC_REFUSED, {}, nullptr, {}, -1, 0, nowhere},

        // Splits next to the tap, which goes.
        {"split near", {kLine}, {{50, 3}}, splitNear, stsOK, {"0,0 50,0", "50,0 100,0 200,0"}, "Split Line", {212},
         0},
        {"split near a vertex", {kLine}, {{100, 3}}, splitNear, stsOK, {"0,0 100,0", "100,0 200,0"}, "Split Line",
         {212}, 0},
        {"split near without a tap", {kLine}, {}, splitNear, stsNotEnoughTaps},
        {"split near no line", {kLine}, {{50, 50}}, splitNear, stsFeatureNotFound},
        {"split near refused", {kLine}, {{50, 3}}, splitNear, DOC_REFUSED, {}, nullptr, {}, -1, 0, nowhere},

        // Parts between two taps.
        {"part deleted", {kLong}, {{100, 0}, {300, 0}}, deletePart, stsOK, {"0,0 100,0", "300,0 400,0"},
         "Delete Part", {213}},
        {"part deleted from the end", {kLong}, {{300, 0}, {400, 0}}, deletePart, stsOK, {"0,0 100,0 200,0 300,0"},
         "Delete Part", {213}},
        {"part with one tap", {kLong}, {{100, 0}}, deletePart, stsNotEnoughTaps},
        {"part off the line", {kLong}, {{100, 0}, {300, 50}}, deletePart, stsFeatureNotFound},
        {"part between the two ends", {kLong}, {{0, 0}, {400, 0}}, deletePart, stsFailed},
        {"part refused", {kLong}, {{100, 0}, {300, 0}}, deletePart, DOC_REFUSED, {}, nullptr, {}, -1, 0, nowhere},

        // Vertices taken out.
        {"vertex deleted", {kLine}, {{100, 0}}, deletePoints, stsOK, {"0,0 200,0"}, "Delete Point(s)", {211}, 0},
        {"no vertex to delete", {kLine}, {{50, 0}}, deletePoints, stsFeatureNotFound},
        {"vertex deletion refused", {kLine}, {{100, 0}}, deletePoints, DOC_REFUSED, {}, nullptr, {}, -1, 0, nowhere},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene scene(k.features);
        TapOn(*scene.face, k.taps);
        // The style belongs to the document and not to the call, so it must be set before the
        // member runs.
        scene.doc.SetMergeParams(k.mergeStyle, 0);
        if (k.writeable) {
            const Rectangle& w = *k.writeable;
            scene.WriteableOnly(w.MinX(), w.MinY(), w.Width(), w.Height());
        }
        const std::vector<std::string> before = scene.Now();
        // Drops the operations begun while the scene was laid out, leaving those of the member
        // under test.
        scene.heard.operations.clear();

        EXPECT_EQ(k.member(*scene.face, scene.keys), k.code);
        const std::vector<std::string> now = scene.Now();
        // An empty list in the table means that nothing may have changed, so failures need not
        // repeat their input.
        const std::vector<std::string>& expected = k.after.empty() ? before : k.after;
        EXPECT_EQ(now.size(), expected.size()) << ::testing::PrintToString(now);
        // The loop below indexes both lists with one counter. A different length was reported just
        // above, and the next case can still run.
        if (now.size() != expected.size()) continue;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (expected[i] != "*") {
                EXPECT_EQ(now[i], expected[i]) << i;
            }
        // Some refusals come before an operation begins and some after. A refused merge lists
        // none, while a refused jut lists 206 and still must leave no undo step.
        EXPECT_EQ(scene.heard.operations, k.operations);
        EXPECT_EQ(scene.doc.TapCount(), k.tapsLeft < 0 ? static_cast<std::int32_t>(k.taps.size()) : k.tapsLeft);
        if (!k.undo) {
            EXPECT_EQ(scene.doc.GetUndoManager().GetCount(), 0) << "no step";
            continue;
        }
        // Exactly one step, even where the edit both changed a line and added or deleted another.
        ASSERT_EQ(scene.doc.GetUndoManager().GetCount(), 1);
        EXPECT_EQ(scene.UndoText(), k.undo);
        // One step takes it all back.
        ASSERT_EQ(scene.doc.GetUndoManager().Undo(), 0);
        // Pieces the edit added are out of the document after the undo, so they are left out here.
        // Nothing had been added when the earlier list was taken, so the two lists match in
        // length.
        EXPECT_EQ(scene.Now(false), before);
    }
}

}  // namespace oadocedit_test

namespace oadocedit_test {
namespace {

// The feature behind a member's result, and the result let go.
clsDrawnObject* Behind(IUnknown* result) {
    // The feature is looked up while the reference is still held, since the release may destroy
    // the automation object. The feature itself belongs to the document and can be used
    // afterwards.
    clsDrawnObject* feature = FeatureBehind(result);
    if (result) result->Release();
    return feature;
}

}  // namespace

TEST(EditMembers, SplittingNearTheTapTakesTheTap) {
    Scene scene({kLine});
    TapOn(*scene.face, {{50, 3}});
    std::int32_t r = 99;
    ASSERT_EQ(scene.face->TapsSplitNear(&r), S_OK);
    ASSERT_EQ(r, stsOK);
    EXPECT_EQ(scene.doc.TapCount(), 0);
    // The document still has a line near (50, 3), so a tap left behind would let this call split
    // again. An answer of too few taps shows that the first call used it up.
    ASSERT_EQ(scene.face->TapsSplitNear(&r), S_OK);
    EXPECT_EQ(r, stsNotEnoughTaps) << "no tap left to split at";
    EXPECT_EQ(scene.Now(), (std::vector<std::string>{"0,0 50,0", "50,0 100,0 200,0"}));
}

TEST(EditMembers, InsertingPointsTakesTheTapsAndTellsARefusalInTheErrorStatus) {
    Scene scene({kLine});
    scene.WriteableOnly(1e6, 1e6, 10, 10);
    // A value that is neither success nor the refusal code, so the check below shows that the
    // member really wrote the status.
    scene.doc.SetErrorStatus(5);
    TapOn(*scene.face, {{50, 3}, {150, 3}});
    std::int32_t r = 99;
    ASSERT_EQ(scene.face->TapsInsertPoints(2, com::VARIANT_FALSE, &r), S_OK);
    EXPECT_EQ(r, 0) << "nothing inserted";
    // The result is a count, and 0 also means that no segment was near. Only the error status
    // tells a caller that writing was refused.
    EXPECT_EQ(scene.doc.GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(scene.doc.TapCount(), 0) << "the taps go even so";
    EXPECT_EQ(scene.Now(), std::vector<std::string>{kLine});
    EXPECT_EQ(scene.doc.GetUndoManager().GetCount(), 0);

    // Written, the status is cleared again.
    scene.WriteableOnly(-1e4, -1e4, 2e4, 2e4);
    // The refused call took both taps, so a new one is needed. One vertex in return for one tap
    // also shows that the earlier two are not used again.
    TapOn(*scene.face, {{50, 3}});
    ASSERT_EQ(scene.face->TapsInsertPoints(1, com::VARIANT_FALSE, &r), S_OK);
    EXPECT_EQ(r, 1);
    // The refusal code of the first call is replaced on success, so a caller does not read an old
    // failure.
    EXPECT_EQ(scene.doc.GetErrorStatus(), stsOK);
}

TEST(EditMembers, AMergeTheHostRefusesChangesNothing) {
    struct Case {
        const char* what;
        Member member;
    } const cases[] = {
        {"by key", FeaturesMerge(2, 0)},
        {"at the tap", osMerge},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene scene({kLine, kNorth});
        // Only the merge at the tap needs this. The merge by key finds its ends through the
        // indices: vertex 2 of the first line and vertex 0 of the second, both at (200, 0).
        TapOn(*scene.face, {{200, 0}});
        scene.heard.refuse = true;
        EXPECT_EQ(k.member(*scene.face, scene.keys), stsMergeBadLayer);
        ASSERT_EQ(scene.heard.asked.size(), 1u) << "asked once";
        EXPECT_EQ(scene.heard.asked[0], (std::vector<std::string>{kLine, kNorth})) << "master, then sub";
        EXPECT_EQ(scene.Now(), (std::vector<std::string>{kLine, kNorth}));
        // The host is asked before an operation begins, so a refusal leaves nothing to close or
        // undo.
        EXPECT_TRUE(scene.heard.operations.empty());
        EXPECT_EQ(scene.doc.GetUndoManager().GetCount(), 0);
    }
}

TEST(EditMembers, PointsAreDeletedAtAsManyTapsAsTheCountSays) {
    const auto text = [](const char16_t* s) {
        com::Variant v;
        v.vt = com::VT_BSTR;
        v.bstrVal = com::SysAllocString(s);
        return v;
    };
    // A 16-bit integer, as a script may pass for a small number. The member has to accept it as
    // readily as a 32-bit one.
    com::Variant one;
    one.vt = com::VT_I2;
    one.iVal = 1;
    // Taps are at (100, 0) and then (200, 0). Without a count both vertices go. A count of 1 takes
    // the newest tap, so 200 goes and 100 stays.
    struct Case {
        const char* what;
        com::Variant count;
        HRESULT hr;
        std::int32_t code;  // 99: none written
        std::string line;
    } const cases[] = {
        {"missing: every tap", com::Variant(Omitted()), S_OK, stsOK, "0,0 300,0 400,0"},
        {"a short", one, S_OK, stsOK, "0,0 100,0 300,0 400,0"},
        {"a number as text", text(u"1"), S_OK, stsOK, "0,0 100,0 300,0 400,0"},
        {"text that is no number", text(u"both"), E_FAIL, 99, kLong},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene scene({kLong});
        TapOn(*scene.face, {{100, 0}, {200, 0}});
        // For text that is no number the call itself fails with E_FAIL and must leave this value
        // untouched.
        std::int32_t r = 99;
        EXPECT_EQ(scene.face->TapsDeletePoints(k.count, &r), k.hr);
        EXPECT_EQ(r, k.code);
        EXPECT_EQ(scene.Now(), std::vector<std::string>{k.line});
    }
}

TEST(EditMembers, FeaturesByKeyAreEditedOnlyWhenTheyAreLines) {
    // Keys of: a line, a closed line, a text, a polygon.
    using Call = std::function<HRESULT(IMapDocument&, const Keys&, IUnknown**)>;
    // The first number picks the feature by its place in the scene, 0 to 3, and the second is the
    // vertex to split at.
    const auto splitAt = [](std::size_t which, std::int32_t index) {
        return Call([=](IMapDocument& f, const Keys& k, IUnknown** out) {
            return f.SplitFeatureAtIndex(k[which].first, k[which].second, index, out);
        });
    };
    // The feature comes from the key and the taps merely mark the part, so a text can be named
    // even though the taps lie on a line.
    const auto deletePart2 = [](std::size_t which) {
        return Call([=](IMapDocument& f, const Keys& k, IUnknown** out) {
            return f.TapsDeletePart2(k[which].first, k[which].second, out);
        });
    };
    // The result column is the feature handed out. For an open line that is the new piece behind
    // the cut. A closed line gives no second piece: it opens at the vertex and is itself handed
    // out.
    struct Case {
        const char* what;
        std::vector<XY> taps;
        Call member;
        std::string result;  // the feature handed out; empty: none (S_FALSE)
        std::vector<std::string> after;  // the two lines, then any piece
    } const cases[] = {
        {"split a line", {}, splitAt(0, 2), "200,0 300,0 400,0",
         {"0,0 100,0 200,0", "0,0 100,0 200,0 closed", "200,0 300,0 400,0"}},
        {"split a closed line: it opens", {}, splitAt(1, 1), "100,0 200,0 0,0 100,0",
         {kLong, "100,0 200,0 0,0 100,0"}},
        {"split at an end", {}, splitAt(0, 4), "", {kLong, "0,0 100,0 200,0 closed"}},
        {"split past the points", {}, splitAt(0, 9), "", {kLong, "0,0 100,0 200,0 closed"}},
        {"split a text", {}, splitAt(2, 0), "", {kLong, "0,0 100,0 200,0 closed"}},
        {"split a polygon", {}, splitAt(3, 1), "", {kLong, "0,0 100,0 200,0 closed"}},
        {"split a key of nothing", {}, [](IMapDocument& f, const Keys& k, IUnknown** out) {
             // The area is a valid one but no feature in it has ID 999. The answer is S_FALSE and
             // null, the same as for a feature of the wrong kind.
             return f.SplitFeatureAtIndex(k[0].first, 999, 1, out);
         },
         "", {kLong, "0,0 100,0 200,0 closed"}},
        {"part of a line", {{100, 0}, {300, 0}}, deletePart2(0), "300,0 400,0",
         {"0,0 100,0", "0,0 100,0 200,0 closed", "300,0 400,0"}},
        {"part off the end: no piece", {{300, 0}, {400, 0}}, deletePart2(0), "",
         {"0,0 100,0 200,0 300,0", "0,0 100,0 200,0 closed"}},
        {"part of a text", {{100, 0}, {300, 0}}, deletePart2(2), "", {kLong, "0,0 100,0 200,0 closed"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene scene({kLong, "0,0 100,0 200,0 closed", "text 500,500", "polygon 1000,0 1100,0 1100,100"});
        const std::vector<std::string> before = scene.Now();
        TapOn(*scene.face, k.taps);
        // Starts as a pointer that is not null, so finding null afterwards proves that the member
        // wrote it. The value is never used as an object.
        IUnknown* out = reinterpret_cast<IUnknown*>(&scene);
        const HRESULT hr = k.member(*scene.face, scene.keys, &out);
        // S_FALSE says that there is no feature to hand out, which does not mean that nothing was
        // done: cutting off the end of a line succeeds and gives S_FALSE too.
        EXPECT_EQ(hr, k.result.empty() ? S_FALSE : S_OK);
        EXPECT_EQ(out == nullptr, k.result.empty());
        if (!k.result.empty()) {
            EXPECT_EQ(Describe(Behind(out)), k.result);
        }
        std::vector<std::string> now = scene.Now();
        EXPECT_EQ(now[2], before[2]) << "the text as it was";
        EXPECT_EQ(now[3], before[3]) << "the polygon as it was";
        // Entries 2 and 3 are the text and the polygon, checked just above. Taking them out leaves
        // the two lines followed by any added piece, the form the table uses.
        now.erase(now.begin() + 2, now.begin() + 4);
        EXPECT_EQ(now, k.after);
    }
}

TEST(EditMembers, PointsBetweenIndicesGoFromTheCurrentDocument) {
    Scene scene({"0,0 100,0 200,0 300,0 400,0 500,0"});
    Scene other({kLine});
    // Makes the first scene's document the current one for the rest of the test. The member works
    // on that document, not on the one its face belongs to.
    const CurrentScope current(&scene.doc);
    const auto [area, id] = scene.keys[0];
    // A cut at the start leaves no piece to hand out.
    IUnknown* out = reinterpret_cast<IUnknown*>(&scene);
    // Removes the stretch from vertex 0 to vertex 1, so the line now starts at 100.
    ASSERT_EQ(scene.face->DeleteBetweenIndices(area, id, 0, 1, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(scene.Now(), std::vector<std::string>{"100,0 200,0 300,0 400,0 500,0"});
    EXPECT_EQ(scene.UndoText(), "Delete Part");

    // The other document's face edits the current one too; a middle cut makes a piece.
    ASSERT_EQ(other.face->DeleteBetweenIndices(area, id, 3, 1, &out), S_OK);
    EXPECT_EQ(Describe(Behind(out)), "400,0 500,0");
    EXPECT_EQ(scene.Now(), (std::vector<std::string>{"100,0 200,0", "400,0 500,0"}));
    EXPECT_EQ(other.Now(), std::vector<std::string>{kLine});

    // Nothing to cut: the whole line, or no such key.
    ASSERT_EQ(scene.face->DeleteBetweenIndices(area, id, 0, 1, &out), S_FALSE);
    ASSERT_EQ(scene.face->DeleteBetweenIndices(area, 999, 0, 1, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(scene.Now(), (std::vector<std::string>{"100,0 200,0", "400,0 500,0"}));
    // One step for each of the two cuts that took place and none for the two calls that found
    // nothing to cut.
    EXPECT_EQ(scene.doc.GetUndoManager().GetCount(), 2);
}

TEST(EditMembers, TheFeatureForAPointDeletionIsTheOneTheDeletionWouldTake) {
    Scene scene({kLine, "300,0 400,0"});
    // The argument counts taps from the newest, starting at 0. Index 0 is therefore (100, 0) on
    // the three-point line, and index 1 is (300, 0) on the two-point line.
    TapOn(*scene.face, {{300, 0}, {100, 0}});
    IUnknown* out = nullptr;
    ASSERT_EQ(scene.face->FeatureForPointDeletion(0, &out), S_OK);
    EXPECT_EQ(Describe(Behind(out)), kLine);
    // A line of two points keeps them; a tap that is not there picks nothing.
    for (const std::int32_t tap : {1, 2, -1}) {
        SCOPED_TRACE(tap);
        out = reinterpret_cast<IUnknown*>(&scene);
        EXPECT_EQ(scene.face->FeatureForPointDeletion(tap, &out), S_FALSE);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(scene.Now(), (std::vector<std::string>{kLine, "300,0 400,0"})) << "nothing deleted";
    EXPECT_EQ(scene.doc.TapCount(), 2);
}

// Runs the members one after another on the same line, so each step starts from the vertices and
// taps the one before it left.
TEST(EditMembers, ScriptsReachTheMembersByName) {
    Scene scene({kLong, "400,0 500,0"});
    const com::Late late(com::Ptr<com::IDispatch>::retain_raw(scene.face.get()));
    const auto [area, id] = scene.keys[0];
    TapOn(*scene.face, {{100, 0}, {200, 0}});
    // The jut uses both taps but leaves them standing for the calls that follow.
    EXPECT_EQ(late.call("TapsToRectangularJut", {com::Variant(20.0), com::Variant(std::int16_t{1}), com::Variant(true)})
                  .lVal,
              stsOK);
    EXPECT_EQ(scene.Now()[0], "0,0 100,0 100,-20 200,-20 200,0 300,0 400,0");
    // The newest tap, (200, 0), already has a vertex, so none is put in. The tap is taken even so,
    // leaving the one at (100, 0).
    EXPECT_EQ(late.call("TapsInsertPoints", {com::Variant(1), com::Variant(false)}).lVal, 0) << "on a vertex";
    EXPECT_EQ(scene.doc.TapCount(), 1);
    // Called without its optional count. The remaining tap removes the vertex at (100, 0), and the
    // line now goes straight from (0, 0) to (100, -20).
    EXPECT_EQ(late.call("TapsDeletePoints").lVal, stsOK) << "every tap left";
    EXPECT_EQ(scene.Now()[0], "0,0 100,-20 200,-20 200,0 300,0 400,0");
    // The line has six vertices by now, with indices 0 to 5. Index 6 is still taken as its last
    // end, which joins the second line's start at (400, 0).
    EXPECT_EQ(late.call("FeaturesOSMerge", {com::Variant(area), com::Variant(id), com::Variant(scene.keys[1].first),
                                            com::Variant(scene.keys[1].second), com::Variant(6), com::Variant(0)})
                  .lVal,
              stsOK);
    const com::Variant piece =
        late.call("SplitFeatureAtIndex", {com::Variant(area), com::Variant(id), com::Variant(2)});
    ASSERT_EQ(piece.vt, com::VT_UNKNOWN);
    // The variant keeps its own reference to the piece, so the feature is read without the
    // releasing helper used for raw results.
    EXPECT_EQ(Describe(FeatureBehind(piece.punkVal)), "200,-20 200,0 300,0 400,0 500,0");
    // S_FALSE does not become an error for a late-bound caller. The script receives an empty
    // object reference and has to test for it.
    const com::Variant none = late.call("TapsDeletePart2", {com::Variant(area), com::Variant(999)});
    EXPECT_EQ(none.vt, com::VT_UNKNOWN);
    EXPECT_EQ(none.punkVal, nullptr);
    // The calls above used up both taps.
    EXPECT_EQ(late.call("TapsMerge").lVal, stsNotEnoughTaps);
    try {
        late.call("TapsDeletePoints", {com::Variant(std::u16string_view(u"all"))});
        // Reached only if the call did not throw, which would otherwise let the test pass without
        // having checked anything.
        ADD_FAILURE() << "no failure";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), E_FAIL);
    }
}

TEST(EditMembers, ADeletedDocumentMakesEveryEditMemberAnInvalidObject) {
    auto gone = std::make_unique<clsCoreDoc>();
    const com::Ptr<IMapDocument> orphan = com::Ptr<IMapDocument>::adopt(NewMapDocument(gone.get()));
    // The face outlives its document from here on. It has to notice that by itself, since nothing
    // tells its callers.
    gone.reset();
    std::int32_t r = 99;
    // Any address that is not null will do. It is compared at the end to show that no failing call
    // wrote to it.
    IUnknown* out = reinterpret_cast<IUnknown*>(&r);
    EXPECT_EQ(orphan->TapsToPolylineAndMerge(&r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsToRectangularJut(1, 0, com::VARIANT_TRUE, &r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsToCurveAndInsert(Omitted(), &r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->FeaturesOSMerge(1, 2, 3, 4, 0, 0, &r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsInsertPoints(1, com::VARIANT_FALSE, &r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsDeletePoints(Omitted(), &r), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->TapsSplitNear(&r), E_INVALID_OBJECT);
    EXPECT_EQ(r, 99);
    EXPECT_EQ(orphan->SplitFeatureAtIndex(1, 2, 1, &out), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->DeleteBetweenIndices(1, 2, 0, 1, &out), E_INVALID_OBJECT);
    EXPECT_EQ(orphan->FeatureForPointDeletion(0, &out), E_INVALID_OBJECT);
    EXPECT_EQ(out, reinterpret_cast<IUnknown*>(&r)) << "nothing written";
    // Even with a null result pointer the answer is the invalid object code, so the document is
    // checked before the argument.
    EXPECT_EQ(orphan->TapsSplit(nullptr), E_INVALID_OBJECT);
}

}  // namespace oadocedit_test
