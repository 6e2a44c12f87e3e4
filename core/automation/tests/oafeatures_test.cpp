// MapFeatures called as a script calls it: lookups, the cursor, edits by add mode, the
// class and area filters, the vertex and segment searches, the intersection with another
// collection, the union of areas, and collections whose list builds on first use or goes
// before them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/collections_testing.h"
#include "core/automation/tests/tap_members_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/enumvariant.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

namespace oafeatures_test {
namespace {

namespace com = platform::com;
using com::ComError;
using com::failure_of;
using com::Late;
using com::Ptr;
using com::Variant;


// Release answers the count it leaves behind, so a paired AddRef and Release reads the current
// count without changing it. The object must not be null.
ULONG RefsOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// The factories return an object that already carries one reference. Adopting it takes that
// reference over without adding another, so the collection goes when the Late does. A raw pointer
// kept beside it is good only while the Late lives.
Late LateOf(IMapFeatures* object) { return Late(Ptr<com::IDispatch>::adopt(object)); }

Variant L(std::int32_t v) { return Variant(v); }
// A by-reference argument over the caller's variable.
Variant RefTo(std::int32_t* at) {
    // The variant carries just the address. The called member writes its result through it, so the
    // variable must outlive the call.
    Variant v;
    v.vt = com::VT_BYREF | com::VT_I4;
    v.plVal = at;
    return v;
}
Variant RefTo(double* at) {
    Variant v;
    v.vt = com::VT_BYREF | com::VT_R8;
    v.pdblVal = at;
    return v;
}
Variant R(double v) { return Variant(v); }

// The drawn object behind a handed-out feature; null for none.
clsDrawnObject* CoreOf(const Variant& v) {
    // The type is checked before the union is read, because a variant of another type keeps other
    // data in the same bytes. A lookup that finds nothing answers a dispatch variant with a null
    // pointer, which gives null here too.
    if (v.vt != com::VT_DISPATCH || !v.pdispVal) return nullptr;
    return FeatureBehind(v.pdispVal);
}

// Sets the interface unit factor for a scope.
struct UnitFactorScope {
    // The initialiser runs before the body, so previous holds the old factor by the time the new
    // one is set. The factor is global, and without the destructor it would leak into the tests
    // that run afterwards.
    explicit UnitFactorScope(double factor) : previous(GetUnitFactor()) { SetUnitFactor(factor); }
    ~UnitFactorScope() { SetUnitFactor(previous); }
    double previous;
};

// A line in core units.
clsPolyline* LineAt(std::vector<clsDPoint> points, bool closed = false) { return NewLine(points, closed); }

// ---- Over a list of the test's own lines ----

// Three lines in the list, keyed (area, ID): (1, 10), (1, 20), (2, 5).
struct ThreeFeatures {
    // The keys are written in ascending (area, ID) order, so lines[i] is also the i-th member of
    // the list and the tests can compare positions directly.
    ThreeFeatures() {
        const std::pair<std::int32_t, std::int32_t> keys[] = {{1, 10}, {1, 20}, {2, 5}};
        for (auto [area, id] : keys) {
            const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(1000 * id, 0)};
            auto line = std::make_unique<clsPolyline>(id, 2, points, false);
            line->SetAreaID(area);
            lines.push_back(std::move(line));
        }
        for (auto& line : lines) list.Add(static_cast<clsDrawnObject*>(line.get()));
    }
    // The list lets go of the lines while they still exist. The order of the fields below matters
    // for the same reason: members are destroyed in reverse order, so the list goes before the
    // lines that own the objects.
    ~ThreeFeatures() { list.RemoveAll(); }

    std::vector<std::unique_ptr<clsPolyline>> lines;
    clsFeatureList list;
};

TEST(MapFeatures, HandOutTheListsFeatures) {
    ThreeFeatures f;
    Late features = LateOf(NewMapFeatures(&f.list, false, MAPFEATURES_BY_REFERENCE));
    EXPECT_EQ(features.get("Count").lVal, 3);
    // Item takes the area first and the ID second. The list's own ContainsKey takes them the other
    // way round.
    const Variant item = features.call("Item", {L(1), L(20)});
    EXPECT_EQ(item.vt, com::VT_DISPATCH) << "as the feature's IMapFeature";
    EXPECT_EQ(CoreOf(item), f.lines[1].get());
    // ID 20 exists, but in area 1. Both halves of the key must match.
    EXPECT_EQ(CoreOf(features.call("Item", {L(3), L(20)})), nullptr);
    EXPECT_EQ(CoreOf(features.call("ItemByIndex", {L(2)})), f.lines[2].get());
    // Positions run from 0, so 3 is one past the last of three. Positions outside the range answer
    // no feature instead of failing.
    EXPECT_EQ(CoreOf(features.call("ItemByIndex", {L(3)})), nullptr);
    EXPECT_EQ(CoreOf(features.call("ItemByIndex", {L(-1)})), nullptr);

    // The cursor stops at either end and does not pass it.
    std::vector<void*> walked;
    // Four steps over three members: the fourth delivers nothing and leaves the cursor on the last
    // member. That is why the Previous after it gives lines[1] and not lines[2].
    for (int i = 0; i < 4; ++i) walked.push_back(CoreOf(features.call("Next")));
    EXPECT_EQ(walked, (std::vector<void*>{f.lines[0].get(), f.lines[1].get(), f.lines[2].get(), nullptr}));
    EXPECT_EQ(CoreOf(features.call("Previous")), f.lines[1].get());
    // First puts the cursor before the first member, not on it, so a Next would deliver lines[0].
    features.call("First");
    EXPECT_EQ(CoreOf(features.call("Previous")), f.lines[2].get()) << "from before the first to the last";
}

TEST(MapFeatures, EditTheListInPlace) {
    ThreeFeatures f;
    Late features = LateOf(NewMapFeatures(&f.list, false, MAPFEATURES_BY_REFERENCE));
    const Variant second = features.call("ItemByIndex", {L(1)});
    features.call("RemoveFeature", {second});
    EXPECT_EQ(f.list.GetCount(), 2);
    // ContainsKey takes the ID first, then the area: this asks for the line keyed (1, 20).
    EXPECT_FALSE(f.list.ContainsKey(20, 1));
    features.call("AddFeature", {second});
    EXPECT_TRUE(f.list.ContainsKey(20, 1));
    features.call("Remove", {L(2), L(5)});
    // Removing a key that is not held changes nothing and is no failure.
    features.call("Remove", {L(9), L(9)});
    EXPECT_EQ(f.list.GetCount(), 2);
    // No document is current: Add finds nothing and succeeds without effect.
    ASSERT_EQ(GetCurrentDoc(), nullptr);
    features.call("Add", {L(2), L(5)});
    EXPECT_EQ(f.list.GetCount(), 2);
    // What is no feature is refused.
    const Variant notAFeature = Variant::adopt(static_cast<IUnknown*>(NewIntegers(nullptr)));
    // An integer collection is a valid automation object, so the refusal rests on what the object
    // is and not on a bad pointer.
    EXPECT_EQ(failure_of([&] { features.call("AddFeature", {notAFeature}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { features.call("AddObject", {notAFeature}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { features.call("RemoveFeature", {Variant::adopt(static_cast<IUnknown*>(nullptr))}); }),
              E_FAIL);

    // The add mode belongs to the collection and not to the list. This second collection refuses
    // additions to the same list that the first one goes on editing.
    Late readOnly = LateOf(NewMapFeatures(&f.list, false, MAPFEATURES_READ_ONLY));
    EXPECT_EQ(failure_of([&] { readOnly.call("AddFeature", {second}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { readOnly.call("AddObject", {second}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { readOnly.call("Add", {L(1), L(20)}); }), E_FAIL);
    features.call("RemoveAll");
    EXPECT_EQ(f.list.GetCount(), 0);
}

TEST(MapFeatures, TheListBehindACollection) {
    clsFeatureList list;
    IMapFeatures* features = NewMapFeatures(&list, false, MAPFEATURES_BY_REFERENCE);
    IIntegers* ints = NewIntegers(nullptr);
    // The helper answers the very list passed in, not a copy. An object of another kind and a null
    // pointer both answer null.
    EXPECT_EQ(MapFeaturesList(features), &list);
    EXPECT_EQ(MapFeaturesList(ints), nullptr);
    EXPECT_EQ(MapFeaturesList(nullptr), nullptr);
    // The count is still the one the factory gave. A reference left behind by the lookups above
    // would make it 2 and keep the collection alive after its Release.
    EXPECT_EQ(RefsOf(features), 1u) << "the class identifier takes no reference";
    features->Release();
    ints->Release();
}

TEST(MapFeatures, OwnedListsGoWithTheLastReference) {
    // Leak-checked: the collections delete what they own.
    NewMapFeatures(new clsFeatureList, true, MAPFEATURES_BY_REFERENCE)->Release();
    // No member is called before the release, so the deferred collection has only its source list
    // to delete. The list holds plain pointers, hence the element size.
    NewMapFeaturesDeferred(new clsList(sizeof(clsDrawnObject*), nullptr), true, MAPFEATURES_READ_ONLY)->Release();
}

TEST(MapFeatures, ACollectionOverNothingFailsEveryMemberAsAnInvalidObject) {
    IMapFeatures* raw = NewMapFeatures(nullptr, false, MAPFEATURES_BY_REFERENCE);
    Late features = LateOf(raw);
    // Members from each group with arguments of the right number and type, so that the failure can
    // come only from the absent list and not from a refused argument list.
    const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
        {"ItemByIndex", {L(0)}}, {"Next", {}}, {"First", {}}, {"Remove", {L(1), L(1)}},
        {"SelectByClass", {L(0x60000)}}, {"FindNearestVertex", {R(0), R(0)}}, {"_NewEnum", {}}, {"AsPolyRegion", {}}};
    EXPECT_EQ(failure_of([&] { features.get("Count"); }), E_INVALID_OBJECT);
    for (const auto& [name, args] : calls) EXPECT_EQ(failure_of([&] { features.call(name, args); }), E_INVALID_OBJECT) << name;
    try {
        // Called by hand because the text of the error matters here as well as its code.
        features.call("Last");
        ADD_FAILURE() << "no failure";
    } catch (const ComError& e) {
        EXPECT_EQ(e.description(), "Invalid object");
    }
    // Error information is offered for the collection's own face only.
    Ptr<ISupportErrorInfo> info = Ptr<ISupportErrorInfo>::query(raw, IID_ISupportErrorInfo);
    // The raw pointer is still good because the Late above holds the reference.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IMapFeatures), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

TEST(MapFeatures, ACollectionKeptOverALiveListFailsOnceTheListIsGone) {
    // A script may keep the document's selection collection past the selection itself.
    auto list = std::make_unique<clsFeatureList>();
    // The collection does not own this list, so nothing it holds keeps the list alive. It has to
    // notice the list's end by itself.
    Late features = LateOf(NewMapFeatures(list.get(), false, MAPFEATURES_BY_REFERENCE));
    // A step over an empty list succeeds, so the failure of the same call further down is due to
    // the list's end alone.
    features.call("Next");
    EXPECT_EQ(features.get("Count").lVal, 0);
    // The list is destroyed while the collection lives on. From here a member that still used the
    // old pointer would read freed memory.
    list.reset();
    EXPECT_EQ(failure_of([&] { features.get("Count"); }), E_INVALID_OBJECT);
    EXPECT_EQ(failure_of([&] { features.call("Next"); }), E_INVALID_OBJECT);
    EXPECT_EQ(MapFeaturesList(features.object()), nullptr);
}

TEST(MapFeatures, CollectionsOverADocumentsListsGoWithTheDocument) {
    // The new and changed features of the current operation are the document's lists.
    auto doc = std::make_unique<clsCoreDoc>();
    // The document gives its lists out as const, while the factory takes a list it may change.
    // While the document lives, the test only reads counts through these collections.
    Late added = LateOf(NewMapFeatures(const_cast<clsFeatureList*>(&doc->GetNewFeatures()), false,
                                       MAPFEATURES_READ_ONLY));
    Late changed = LateOf(NewMapFeatures(const_cast<clsFeatureList*>(&doc->GetChangedFeatures()), false,
                                         MAPFEATURES_COPIES));
    EXPECT_EQ(added.get("Count").lVal, 0);
    EXPECT_EQ(changed.get("Count").lVal, 0);
    doc.reset();
    EXPECT_EQ(failure_of([&] { added.call("Next"); }), E_INVALID_OBJECT);
    // An edit fails in the same way as a cursor step: a missing list gives the invalid object
    // code, not the E_FAIL of a refused addition.
    EXPECT_EQ(failure_of([&] { changed.call("Add", {L(1), L(1)}); }), E_INVALID_OBJECT);
    EXPECT_EQ(MapFeaturesList(changed.object()), nullptr);
}

// ---- Over features a document holds ----

// A document with a memory world, current while the test runs, and a list of the features
// laid in it (keys assigned in laying order, one area).
class Features : public tapmembers::TapMembers {
protected:
    // The base is set up first, and then its document is made the current one. Members such as Add
    // look keys up in the current document, so without this scope they would find nothing.
    void SetUp() override {
        TapMembers::SetUp();
        current = std::make_unique<tapmembers::CurrentScope>(&doc);
    }
    void TearDown() override {
        // The list lets go of the features before the document stops being current.
        list.RemoveAll();
        current.reset();
    }
    // A feature gets its key when it is added to the document, and the list is ordered by that
    // key. Adding to the list first would file the feature under a key it does not keep.
    std::vector<clsDrawnObject*> Lay(std::vector<clsDrawnObject*> features) {
        for (clsDrawnObject* f : features) {
            EXPECT_EQ(AddToDoc(doc, world, f), 0);
            list.Add(f);
        }
        return features;
    }
    // The collections made here do not own the list, so a test can make several over it in turn.
    // Each has a cursor of its own that starts before the first member.
    Late Over(std::int32_t mode = MAPFEATURES_BY_REFERENCE) { return LateOf(NewMapFeatures(&list, false, mode)); }
    // The collection's members by ID, in its order.
    static std::vector<std::int32_t> IDs(const Late& features) {
        // ItemByIndex leaves the cursor where it is, so a test may read the IDs first and the
        // bookmark afterwards. A null at a valid position shows up as -1 in the comparison instead
        // of being dropped.
        std::vector<std::int32_t> ids;
        const std::int32_t n = features.get("Count").lVal;
        for (std::int32_t i = 0; i < n; ++i) {
            const clsDrawnObject* object = CoreOf(features.call("ItemByIndex", {L(i)}));
            ids.push_back(object ? object->GetID() : -1);
        }
        return ids;
    }
    static std::int32_t IdOf(const Variant& v) {
        const clsDrawnObject* object = CoreOf(v);
        return object ? object->GetID() : 0;
    }

    std::unique_ptr<tapmembers::CurrentScope> current;
    clsFeatureList list;
};

// Three lines far apart, each a kilometre long.
std::vector<clsDrawnObject*> ThreeLines() {
    // One unit is a millimetre, so 1e6 is a kilometre. The lines start at x = 0, 1e6 and 2e6 and
    // run parallel, sharing no vertex.
    std::vector<clsDrawnObject*> out;
    for (int i = 0; i < 3; ++i) out.push_back(LineAt({clsDPoint(1e6 * i, 0), clsDPoint(1e6 * i, 1e6)}));
    return out;
}

TEST_F(Features, AnEmptyCollectionAnswersNothing) {
    IMapFeatures* raw = NewMapFeatures(&list, false, MAPFEATURES_BY_REFERENCE);
    Late features = LateOf(raw);
    EXPECT_EQ(features.get("Count").lVal, 0);
    using Get = std::function<HRESULT(IMapFeature**)>;
    // These go through the interface directly, because the test needs the success code S_FALSE
    // itself and control over what the out pointer holds before the call.
    const std::pair<const char*, Get> gets[] = {
        {"Next", [&](IMapFeature** f) { return raw->Next(f); }},
        {"Previous", [&](IMapFeature** f) { return raw->Previous(f); }},
        {"ItemByIndex 0", [&](IMapFeature** f) { return raw->ItemByIndex(0, f); }},
        {"Item", [&](IMapFeature** f) { return raw->Item(1, 1, f); }},
        {"MoveTo", [&](IMapFeature** f) { return raw->MoveTo(1, 1, f); }},
        {"FindNearestVertex", [&](IMapFeature** f) { return raw->FindNearestVertex(0, 0, f); }},
        {"FindNearestSegment", [&](IMapFeature** f) { return raw->FindNearestSegment(0, 0, nullptr, f); }},
    };
    for (const auto& [name, get] : gets) {
        // The pointer starts as a value that is neither null nor usable, so finding null
        // afterwards proves that the member wrote it. It is never dereferenced.
        IMapFeature* found = reinterpret_cast<IMapFeature*>(1);
        EXPECT_EQ(get(&found), S_FALSE) << name;
        EXPECT_EQ(found, nullptr) << name;
    }
    features.call("Last");
    // The last position is the count less one, which for an empty list is -1, the same as before
    // the first member.
    EXPECT_EQ(features.get("Bookmark").lVal, -1);
    std::int32_t area = 0, id = 0;
    // Unlike the lookups above, NextIDs answers S_OK when there is nothing to deliver. The caller
    // knows the end by both numbers being the largest signed 32-bit value.
    EXPECT_EQ(raw->NextIDs(&area, &id), S_OK);
    EXPECT_EQ(area, 0x7fffffff);
    EXPECT_EQ(id, 0x7fffffff);
    // No coincident vertices of nothing: a collection over nothing.
    const Variant none = features.call("FindCoincidentVertices", {R(0), R(0)});
    // The two searches say "nothing" differently. This one hands out an object whose members fail,
    // while the near-coincident search below answers a null pointer, so a caller has to check for
    // both.
    ASSERT_EQ(none.vt, com::VT_DISPATCH);
    ASSERT_NE(none.pdispVal, nullptr);
    EXPECT_EQ(failure_of([&] { Late(none.pdispVal).get("Count"); }), E_INVALID_OBJECT);
    EXPECT_EQ(features.call("FindNearCoincidentVertices", {R(0), R(0), R(1)}).pdispVal, nullptr);
}

TEST_F(Features, TheCursorWalksByPosition) {
    const auto lines = Lay(ThreeLines());
    const std::int32_t a = lines[0]->GetID(), b = lines[1]->GetID(), c = lines[2]->GetID();
    const std::int32_t area = lines[0]->GetAreaID();
    using Step = std::function<Variant(Late&)>;
    // Name and arguments are captured by value, because the steps are kept in the table and run
    // long after the temporaries they were made from are gone.
    const auto call = [](const char* name, std::vector<Variant> args = {}) {
        return Step([=](Late& f) { return f.call(name, args); });
    };
    // Setting a property delivers no feature, so the step returns an empty variant, which IdOf
    // reads as 0.
    const auto mark = [](std::int32_t at) {
        return Step([=](Late& f) {
            f.put("Bookmark", L(at));
            return Variant();
        });
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::int32_t delivered;  // the last step's feature (0 for none)
        std::int32_t bookmark;   // afterwards
    };
    // The bookmark is the zero-based position of the feature last delivered, and -1 stands before
    // the first. Setting 7 on three members is cut to 2, so Next finds nothing; setting -5 becomes
    // -1, so Next delivers a. A reset shows by what follows: after Last the cursor is at 2, a
    // Remove takes it to -1, and Next gives a at 0.
    const Case cases[] = {
        {"next from the start", {call("Next")}, a, 0},
        {"first, previous: the last", {call("First"), call("Previous")}, c, 2},
        {"last, next: none", {call("Last"), call("Next")}, 0, 2},
        {"last, previous: the one before", {call("Last"), call("Previous")}, b, 1},
        {"previous stops at the first", {call("Next"), call("Previous")}, 0, 0},
        {"next stops at the last", {call("Last"), call("Next"), call("Next")}, 0, 2},
        {"move to a missing key resets", {call("Next"), call("MoveTo", {L(area), L(999)}), call("Next")}, a, 0},
        {"move to a key", {call("MoveTo", {L(area), L(b)})}, b, 1},
        {"includes rests on it", {call("IncludesFeature", {L(area), L(b)}), call("Next")}, c, 2},
        {"includes of a missing key resets", {call("Last"), call("IncludesFeature", {L(area), L(999)}), call("Next")},
         a, 0},
        {"bookmark put", {mark(1), call("Next")}, c, 2},
        {"bookmark past the end", {mark(7), call("Next")}, 0, 2},
        {"bookmark before the start", {mark(-5), call("Next")}, a, 0},
        {"remove resets", {call("Last"), call("Remove", {L(area), L(b)}), call("Next")}, a, 0},
        {"remove all keeps no position", {call("Next"), call("Next"), call("RemoveAll"), call("Next")}, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Some cases remove members, so the shared list is refilled for each one. The collection
        // is new each time as well, which starts its cursor afresh.
        list.RemoveAll();
        for (clsDrawnObject* line : lines) list.Add(line);
        Late features = Over();
        Variant last;
        for (const Step& step : k.steps) last = step(features);
        EXPECT_EQ(IdOf(last), k.delivered);
        EXPECT_EQ(features.get("Bookmark").lVal, k.bookmark);
    }
    // NextIDs walks as Next does.
    list.RemoveAll();
    for (clsDrawnObject* line : lines) list.Add(line);
    Late features = Over();
    std::int32_t aid = 0, fid = 0;
    Variant areaOut = RefTo(&aid), idOut = RefTo(&fid);
    // On a new collection the first step delivers the key of the first line, written through the
    // two references.
    features.call("NextIDs", {areaOut, idOut});
    EXPECT_EQ(aid, area);
    EXPECT_EQ(fid, a);
}

TEST_F(Features, AddModes) {
    const auto lines = Lay(ThreeLines());
    const std::int32_t area = lines[0]->GetAreaID();
    const std::int32_t id = lines[1]->GetID();
    // The line leaves the fixture's list but stays in the document, which is where Add looks keys
    // up.
    list.Remove(lines[1]);

    // Mode 0: the document's selection.
    doc.MakeDefaultSelection();
    doc.SelectFeature(lines[0]);
    IMapFeatures* selection = nullptr;
    ASSERT_EQ(face->get_Selection(&selection), S_OK);
    Late selected = LateOf(selection);
    // Reading through a collection that refuses additions still works. The variant keeps the
    // interface of lines[0] for the attempts below and for the copying collection at the end.
    const Variant feature = selected.call("ItemByIndex", {L(0)});
    EXPECT_EQ(failure_of([&] { selected.call("Add", {L(area), L(id)}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { selected.call("AddFeature", {feature}); }), E_FAIL);
    EXPECT_EQ(failure_of([&] { selected.call("AddObject", {feature}); }), E_FAIL);
    EXPECT_EQ(selected.get("Count").lVal, 1);

    // Mode 1: a new list of the document takes the feature itself; an unknown key changes
    // nothing.
    IMapFeatures* made = nullptr;
    ASSERT_EQ(face->NewFeatureList(&made), S_OK);
    Late fresh = LateOf(made);
    fresh.call("Add", {L(area), L(id)});
    fresh.call("Add", {L(area), L(999)});
    EXPECT_EQ(fresh.get("Count").lVal, 1);
    // The same object and not a copy: a change made through this collection reaches the document's
    // own feature.
    EXPECT_EQ(CoreOf(fresh.call("Item", {L(area), L(id)})), lines[1]);

    // Mode 2: a copy under the same key, in a list that owns its copies (as the document's
    // changed features).
    clsFeatureList copies;
    // The copies belong to no document, so this list must delete them. The collection is not its
    // owner and lives in the inner block, so it is gone before the list is.
    copies.SetOwnsObjects(true);
    {
        Late changed = LateOf(NewMapFeatures(&copies, false, MAPFEATURES_COPIES));
        changed.call("Add", {L(area), L(id)});
        changed.call("Add", {L(area), L(id)});  // the key is held: the second copy is not kept
        changed.call("AddFeature", {feature});
        // Two keys from three additions: lines[1] counts once though it was added twice, and
        // lines[0] came in through AddFeature.
        EXPECT_EQ(changed.get("Count").lVal, 2);
        clsDrawnObject* copy = CoreOf(changed.call("Item", {L(area), L(id)}));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, lines[1]);
        EXPECT_EQ(copy->GetID(), id);
        // AddFeature copies as well: the object held under this key is not the one that was passed
        // in.
        EXPECT_NE(CoreOf(changed.call("Item", {L(area), L(lines[0]->GetID())})), lines[0]);
    }
}

TEST_F(Features, ClassAndAreaFilters) {
    auto* text = new clsText(0, "label", clsDPoint(5e6, 5e6));
    // The laying order gives ascending keys, so an index into laid is also the position in the
    // list: 0 and 3 are lines, 1 is the text and 2 the polygon.
    const auto laid = Lay({LineAt({clsDPoint(0, 0), clsDPoint(1e6, 0)}), text,
                           Polygon({kSquare}).release(), LineAt({clsDPoint(0, 1e6), clsDPoint(1e6, 1e6)})});
    const std::int32_t area = laid[0]->GetAreaID();
    struct Case {
        const char* member;
        std::int32_t value;
        std::vector<std::int32_t> left;  // indices into laid
    };
    // Selecting the general feature class keeps all four, so a class matches the kinds derived
    // from it. Rejecting polylines leaves the text and the polygon, so a polygon does not count as
    // a polyline. An area that no feature has empties the list.
    const Case cases[] = {
        {"SelectByClass", CLASSID_FEATURE, {0, 1, 2, 3}},
        {"RejectByClass", CLASSID_POLYLINE, {1, 2}},
        {"SelectByClass", CLASSID_TEXT, {1}},
        {"SelectByAreaID", area, {0, 1, 2, 3}},
        {"RejectByAreaID", area, {}},
        {"SelectByAreaID", area + 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.member) + " " + std::to_string(k.value));
        list.RemoveAll();
        for (clsDrawnObject* f : laid) list.Add(f);
        Late features = Over();
        // The cursor is moved to 0 first, so the -1 found below can only come from the filter. The
        // reset happens even when the filter removes nothing, as in the first case.
        features.call("Next");
        features.call(k.member, {L(k.value)});
        std::vector<std::int32_t> want;
        for (std::int32_t i : k.left) want.push_back(laid[static_cast<std::size_t>(i)]->GetID());
        EXPECT_EQ(IDs(features), want);
        EXPECT_EQ(features.get("Bookmark").lVal, -1) << "reset";
    }
}

TEST_F(Features, VertexAndSegmentSearches) {
    // Core units (a line keeps its points to the millimetre); the probe is the origin. A unit
    // factor of 1024 gives interface units that hold the tolerances exactly.
    const UnitFactorScope factor(1024.0);
    // Multiplying by a power of two changes only the exponent, so no digits are lost on the way in
    // or back: 2000 core units become 1.953125 interface units and return as exactly 2000. With a
    // factor of 1000 a boundary case could fall on the wrong side.
    const double u = 1.0 / 1024.0;
    const auto P = [](double x, double y) { return clsDPoint(x, y); };
    // About 707 metres from the origin, so this vertex never wins a search and never falls within
    // a tolerance used here.
    const clsDPoint far = P(5e5, 5e5);
    // The two fields at the end have defaults, so only the rows that need a closed line or a
    // shifted probe name them.
    struct Case {
        const char* name;
        std::vector<std::vector<clsDPoint>> lines;  // laid in order: keys ascend
        const char* member;
        double tol;            // in core units, for FindNearCoincidentVertices
        bool nextFirst;        // Next delivers the first line before the search
        std::vector<int> want;  // indices of the lines answered
        bool closed = false;
        double probeX = 0;  // in core units
    };
    const Case cases[] = {
        {"nearest vertex passes over the cursor's",
         {{P(0, 0), far}, {P(5000, 0), far}}, "FindNearestVertex", 0, true, {1}},
        {"nearest segment does not", {{P(0, 0), far}, {P(5000, 0), far}}, "FindNearestSegment", 0, true,
         {0}},
        {"the same distance: the lower key",
         {{P(0, 2000), far}, {P(2000, 0), far}}, "FindNearestVertex", 0, false, {0}},
        {"1000.5 and 1000.0001 both count as 1000: the lower key",
         {{P(1000, 0), far}, {P(0, 1000), far}}, "FindNearestVertex", 0, false, {0}, false, -0.5},
        {"coincident vertex: the lower key",
         {{P(0, 0), P(0, 1e5)}, {P(1e5, 0), P(0, 0)}}, "FindCoincidentVertex", 0, false,
         {0}},
        {"coincident end vertex: the higher key",
         {{P(0, 0), P(0, 1e5)}, {P(1e5, 0), P(0, 0)}}, "FindCoincidentEndVertex", 0,
         false, {1}},
        {"a closed line has no ends",
         {{P(0, 0), P(0, 1e5), P(1e5, 1e5)}}, "FindCoincidentEndVertex", 0, false, {}, true},
        {"coincident vertices: every one, in key order",
         {{P(0, 0), far}, {far, P(2e5, 0)}, {P(1e5, 0), P(0, 0)}},
         "FindCoincidentVertices", 0, false, {0, 2}},
        {"near-coincident with tolerance 0 finds nothing", {{P(0, 0), far}}, "FindNearCoincidentVertices", 0,
         false, {}},
        {"a vertex at exactly the tolerance is out", {{P(2000, 0), far}}, "FindNearCoincidentVertices", 2000,
         false, {}},
        {"1414.2 counts as 1414, under 1414.1", {{P(1000, 1000), far}, {P(3000, 0), far}},
         "FindNearCoincidentVertices", 1414.1, false, {0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        list.RemoveAll();
        std::vector<clsDrawnObject*> lines;
        for (const auto& points : k.lines) lines.push_back(LineAt(points, k.closed));
        // Lines of earlier cases stay in the document, but the list holds only those of this case,
        // and the search covers only the list.
        Lay(lines);
        Late features = Over();
        if (k.nextFirst) features.call("Next");
        std::vector<Variant> args = {R(k.probeX * u), R(0)};
        // The near-coincident search alone takes a third argument. Its tolerance is a length and
        // is scaled like the probe.
        if (std::string(k.member) == "FindNearCoincidentVertices") args.push_back(R(k.tol * u));
        const Variant answer = features.call(k.member, args);
        std::vector<int> got;
        const std::string member = k.member;
        if (member == "FindCoincidentVertices" || member == "FindNearCoincidentVertices") {
            // A null answer leaves got empty, which is what the rows that expect no line compare
            // with.
            if (answer.pdispVal) {
                const Late found(answer.pdispVal);
                // The IDs come in the found collection's order and are turned into indices one by
                // one, so the comparison checks the order as well as the members.
                for (std::int32_t id : IDs(found))
                    for (std::size_t i = 0; i < lines.size(); ++i)
                        if (lines[i]->GetID() == id) got.push_back(static_cast<int>(i));
            }
        } else {
            // A null answer equals none of the lines, so "nothing found" leaves got empty here
            // too.
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (CoreOf(answer) == lines[i]) got.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(got, k.want);
    }
}

TEST_F(Features, NearestSegmentGivesItsDistance) {
    Lay({LineAt({clsDPoint(0, 3000), clsDPoint(10000, 3000)})});
    Late features = Over();
    // A distance cannot be negative, so -1 would show that the result was never written.
    double dist = -1;
    Variant out = RefTo(&dist);
    // The probe is in interface units and the line in core units, 1000 to one here: (5, 0) is the
    // core point (5000, 0). The nearest point of the line is (5000, 3000), inside the segment and
    // away from both vertices, 3000 core units off.
    EXPECT_NE(CoreOf(features.call("FindNearestSegment", {R(5), R(0), out})), nullptr);
    EXPECT_DOUBLE_EQ(dist, 3.0) << "interface units";
    EXPECT_NE(CoreOf(features.call("FindNearestSegment", {R(5), R(0)})), nullptr) << "dist may be left out";
}

TEST_F(Features, SelectFromKeepsWhatTheOtherHolds) {
    const auto lines = Lay(ThreeLines());
    clsFeatureList every, some, none;
    for (clsDrawnObject* f : lines) every.Add(f);
    some.Add(lines[1]);
    // The list is filled anew for each run because SelectFrom removes members from the very list
    // behind the collection.
    const auto run = [&](clsFeatureList* other) {
        list.RemoveAll();
        for (clsDrawnObject* f : lines) list.Add(f);
        Late features = Over();
        IMapFeatures* raw = NewMapFeatures(other, false, MAPFEATURES_READ_ONLY);
        const Variant arg = Variant::adopt(static_cast<com::IDispatch*>(raw));
        features.call("SelectFrom", {arg});
        return IDs(features);
    };
    const std::vector<std::int32_t> all = {lines[0]->GetID(), lines[1]->GetID(), lines[2]->GetID()};
    EXPECT_EQ(run(&every), all);
    EXPECT_EQ(run(&some), std::vector<std::int32_t>{lines[1]->GetID()});
    // An empty collection is a valid argument and empties the list. Only a null or foreign object
    // is refused.
    EXPECT_EQ(run(&none), std::vector<std::int32_t>{});

    // The run just before left the list empty, so it can be filled without clearing it first.
    for (clsDrawnObject* f : lines) list.Add(f);
    Late features = Over();
    EXPECT_EQ(failure_of([&] { features.call("SelectFrom", {Variant::adopt(static_cast<IUnknown*>(nullptr))}); }),
              E_FAIL);
    const Variant foreign = Variant::adopt(static_cast<IUnknown*>(NewIntegers(nullptr)));
    EXPECT_EQ(failure_of([&] { features.call("SelectFrom", {foreign}); }), E_FAIL);
    EXPECT_EQ(IDs(features), all) << "nothing removed";

    // Over a list of drawn objects in its own order: what is kept is written back to it, in
    // key order, and the cursor is reset.
    auto* source = new clsList(sizeof(clsDrawnObject*), nullptr);
    // Add takes the address of the element, which here is itself a pointer. The order is the third
    // line, the first, the second, so that a result in key order can be told from one in source
    // order.
    for (clsDrawnObject* f : {lines[2], lines[0], lines[1]}) source->Add(&f);
    clsFeatureList ends;
    ends.Add(lines[0]);
    ends.Add(lines[2]);
    {
        // The collection owns the source list and deletes it at the end of this block, so the list
        // must be read inside it.
        Late deferred = LateOf(NewMapFeaturesDeferred(source, true, MAPFEATURES_READ_ONLY));
        IMapFeatures* other = NewMapFeatures(&ends, false, MAPFEATURES_READ_ONLY);
        deferred.call("SelectFrom", {Variant::adopt(static_cast<com::IDispatch*>(other))});
        std::vector<clsDrawnObject*> kept(static_cast<std::size_t>(source->GetCount()));
        for (std::size_t i = 0; i < kept.size(); ++i) source->GetAt(static_cast<std::int32_t>(i), &kept[i]);
        // In source order this would be lines[2], lines[0].
        EXPECT_EQ(kept, (std::vector<clsDrawnObject*>{lines[0], lines[2]}));
        EXPECT_EQ(deferred.get("Bookmark").lVal, -1);
    }
    ends.RemoveAll();
}

TEST_F(Features, AsPolyRegionUnitesTheAreas) {
    Lay({Polygon({Square(0, 0, 1e6)}).release(), Polygon({Square(2e6, 0, 1e6)}).release()});
    Late features = Over();
    const Variant region = features.call("AsPolyRegion");
    ASSERT_EQ(region.vt, com::VT_DISPATCH);
    // The region is borrowed from the object in the variant and is good only while that variant
    // holds it.
    clsPolyRegion* united = GetRegionOfMapPolyRegion(region.pdispVal);
    ASSERT_NE(united, nullptr);
    EXPECT_FALSE(Late(region.pdispVal).get("IsEmpty").boolVal);

    // Lines have no area: a region object over none.
    list.RemoveAll();
    // The list was emptied first; otherwise the polygons would still be in it and would supply an
    // area.
    Lay({LineAt({clsDPoint(0, 0), clsDPoint(1, 1)})});
    Late lines = Over();
    const Variant nothing = lines.call("AsPolyRegion");
    EXPECT_EQ(GetRegionOfMapPolyRegion(nothing.pdispVal), nullptr);
}

TEST_F(Features, ADeferredCollectionBuildsItsListOnFirstUse) {
    const auto lines = Lay(ThreeLines());
    // The source list in its own order, a key twice.
    auto* source = new clsList(sizeof(clsDrawnObject*), nullptr);
    for (clsDrawnObject* f : {lines[2], lines[0], lines[2], lines[1]}) source->Add(&f);
    // The document and the fixture's list have their holds on the line already, so the checks
    // below compare with this number and not with a fixed one.
    const std::int32_t held = lines[0]->GetRefCount();
    IMapFeatures* raw = NewMapFeaturesDeferred(source, true, MAPFEATURES_BY_REFERENCE);
    Late features = LateOf(raw);
    // The duplicate is counted, since the source has four entries for three keys.
    EXPECT_EQ(features.get("Count").lVal, 4) << "the source list's count";
    EXPECT_EQ(lines[0]->GetRefCount(), held) << "no feature list yet";
    std::vector<clsDrawnObject*> walked;
    for (int i = 0; i < 4; ++i) walked.push_back(CoreOf(features.call("Next")));
    EXPECT_EQ(walked, (std::vector<clsDrawnObject*>{lines[2], lines[0], lines[2], lines[1]})) << "in source order";
    // Neither counting nor stepping makes the collection take a reference, so both work on the
    // source list alone.
    EXPECT_EQ(lines[0]->GetRefCount(), held);

    // Lookups build the feature list, in key order and each key once.
    EXPECT_EQ(CoreOf(features.call("ItemByIndex", {L(0)})), lines[0]);
    // The extra reference is the feature list's own and shows that the list now exists.
    EXPECT_EQ(lines[0]->GetRefCount(), held + 1);
    EXPECT_EQ(MapFeaturesList(raw)->GetCount(), 3);

    // A change writes the feature list back to the source.
    features.call("Remove", {L(lines[0]->GetAreaID()), L(lines[0]->GetID())});
    // The source had four entries. The feature list held three keys, lost one, and replaced the
    // source's contents, so the second entry of lines[2] is gone too and two remain.
    EXPECT_EQ(features.get("Count").lVal, 2);
    std::vector<clsDrawnObject*> after(2);
    for (std::int32_t i = 0; i < 2; ++i) source->GetAt(i, &after[static_cast<std::size_t>(i)]);
    EXPECT_EQ(after, (std::vector<clsDrawnObject*>{lines[1], lines[2]}));

    // AddObject puts a new member into both lists.
    {
        // The interface comes with a reference that the variant takes over. The block ends that
        // hold before the reference count is compared for the last time.
        IMapFeature* face0 = nullptr;
        ASSERT_EQ(GetObjectInterface(lines[0], IID_IMapFeature, reinterpret_cast<void**>(&face0)), S_OK);
        const Variant arg = Variant::adopt(static_cast<com::IDispatch*>(face0));
        features.call("AddObject", {arg});
        EXPECT_EQ(features.get("Count").lVal, 3);
    }

    // RemoveAll empties both lists.
    features.call("RemoveAll");
    EXPECT_EQ(features.get("Count").lVal, 0);
    EXPECT_EQ(source->GetCount(), 0);
    EXPECT_EQ(MapFeaturesList(raw)->GetCount(), 0);
    // Back to the starting number: the feature list has released every hold it took on the line.
    EXPECT_EQ(lines[0]->GetRefCount(), held);
}

TEST_F(Features, AReadOnlyDeferredCollectionNarrowsAndSearchesAsAnyOther) {
    // As the fragments of a polygon boolean come: an owned list, read-only.
    const auto laid = Lay({Polygon({Square(0, 0, 1e6)}).release(), LineAt({clsDPoint(3e6, 0), clsDPoint(4e6, 0)}),
                           Polygon({Square(2e6, 0, 1e6)}).release()});
    auto* fragments = new clsList(sizeof(clsDrawnObject*), nullptr);
    for (clsDrawnObject* f : laid) fragments->Add(&f);
    Late features = LateOf(NewMapFeaturesDeferred(fragments, true, MAPFEATURES_READ_ONLY));
    // The refusal does not depend on the key: this feature is in the document and already a
    // member.
    EXPECT_EQ(failure_of([&] { features.call("Add", {L(laid[0]->GetAreaID()), L(laid[0]->GetID())}); }), E_FAIL);
    // The probe is (4e6, 1000) in core units, 1000 away from the line's end at (4e6, 0). A search
    // builds the feature list without needing permission to add.
    EXPECT_EQ(CoreOf(features.call("FindNearestVertex", {R(4000), R(1)})), laid[1]);
    // Read-only bars additions. Narrowing is still allowed, and it changes the source list as
    // well.
    features.call("RejectByClass", {L(CLASSID_POLYLINE)});
    EXPECT_EQ(IDs(features), (std::vector<std::int32_t>{laid[0]->GetID(), laid[2]->GetID()}));
    // The collection owns this list, so reading it directly is valid only while the collection
    // lives.
    EXPECT_EQ(fragments->GetCount(), 2) << "written back";
    const Variant region = features.call("AsPolyRegion");
    EXPECT_NE(GetRegionOfMapPolyRegion(region.pdispVal), nullptr);
}

TEST_F(Features, TheEnumeratorWalksTheSourceList) {
    const auto lines = Lay(ThreeLines());
    Late features = Over();
    // The cursor is put on the first member beforehand. An enumerator that shared it would start
    // at the second line, and would leave the bookmark somewhere other than 0.
    features.call("Next");
    std::vector<clsDrawnObject*> seen;
    features.for_each([&](const Variant& v) {
        EXPECT_EQ(v.vt, com::VT_DISPATCH);
        // A null entry is kept as null, so it fails the comparison below instead of crashing the
        // walk.
        seen.push_back(v.pdispVal ? DrawnObjectBehind(v.pdispVal) : nullptr);
    });
    EXPECT_EQ(seen, lines);
    EXPECT_EQ(features.get("Bookmark").lVal, 0) << "apart from the cursor";
}

TEST_F(Features, TheSelectionsCollectionGoesWithTheSelection) {
    const auto lines = Lay(ThreeLines());
    doc.MakeDefaultSelection();
    doc.SelectFeature(lines[0]);
    IMapFeatures* selection = nullptr;
    ASSERT_EQ(face->get_Selection(&selection), S_OK);
    Late kept = LateOf(selection);
    // The collection works while the selection exists, so the failures below are due to its
    // destruction.
    EXPECT_EQ(kept.get("Count").lVal, 1);
    // Only the selection is destroyed. The document and the selected line remain, yet the
    // collection fails, because its list belonged to the selection.
    ASSERT_EQ(doc.DestroySelection(doc.FindSelection("Default")), 0);
    EXPECT_EQ(failure_of([&] { kept.call("Next"); }), E_INVALID_OBJECT);
    EXPECT_EQ(failure_of([&] { kept.call("FindNearestVertex", {R(0), R(0)}); }), E_INVALID_OBJECT);
}

// ---- Kept past the document ----

// Collections a script keeps while the hosted control's document lives, loses its first line
// and goes: every member, each on a collection of its own. Once the document is gone every
// member answers "Invalid object" and reaches none of the freed features (the suite runs
// under the address sanitizer too).
class KeptFeatures : public collectionstest::KeptObjectsTest {
protected:
    // The maker is handed over instead of a finished collection, so that each member can be tried
    // on a fresh one. A member that empties or moves a collection then cannot affect the next.
    void TryEveryMember(const std::function<Variant()>& make) {
        KeptObjectsTest::TryEveryMember(IID_IMapFeatures, make, CollectionArguments());
    }
};

TEST_P(KeptFeatures, WhatASearchHandsOut) {
    {
        const Late found(AllLines());
        // Checked once beforehand, since a search that found nothing would hand out a collection
        // with no features to go stale.
        EXPECT_EQ(found.get("Count").lVal, 3) << "the search finds the three lines";
    }
    TryEveryMember([&] { return AllLines(); });
}

TEST_P(KeptFeatures, ANewFeatureListTheScriptFilled) {
    TryEveryMember([&] {
        const Variant made = document.call("NewFeatureList");
        // The list is filled while the document and its lines are still there, so the collection
        // holds real features when the state changes.
        for (std::size_t i = 0; i < lines.size(); ++i) Late(made).call("AddFeature", {FaceOfLine(i)});
        return made;
    });
}

TEST_P(KeptFeatures, ACollectionThatBuildsItsListOnFirstUse) {
    // As the polygon booleans and regions hand theirs out: over a plain list it owns.
    TryEveryMember([&] {
        auto* source = new clsList(sizeof(clsDrawnObject*), nullptr);
        for (clsPolyline* line : lines) {
            // The list's elements are base class pointers, and Add copies one from the address it
            // is given. The line is therefore converted into a variable of that type first,
            // instead of passing the address of a clsPolyline pointer.
            clsDrawnObject* object = line;
            source->Add(&object);
        }
        Variant made;
        made.vt = com::VT_DISPATCH;
        // The factory's reference goes straight into the variant, which releases it at its end.
        // Adding another here would leak the collection.
        made.pdispVal = NewMapFeaturesDeferred(source, true, MAPFEATURES_READ_ONLY);
        return made;
    });
}

TEST_P(KeptFeatures, WhatASearchOfACollectionHandsOut) {
    // The collection being searched is a temporary that ends with the statement, so the found
    // collection has to stand on its own.
    TryEveryMember([&] { return Late(AllLines()).call("FindCoincidentVertices", {R(10), R(10)}); });
}

// A For Each begun before the document went ends without reaching a freed feature.
TEST_P(KeptFeatures, AnEnumerationBegunBeforehand) {
    // The collection is a temporary here as well, so from the next statement on the script holds
    // nothing but the enumerator.
    const Variant made = Late(AllLines()).call("_NewEnum");
    ASSERT_EQ(made.vt, com::VT_UNKNOWN);
    const auto walk = Ptr<com::IEnumVARIANT>::query(made.punkVal, com::IID_IEnumVARIANT);
    ASSERT_TRUE(walk);
    // The state is entered only after the enumerator exists and before its first step, so the
    // first item is asked for with the document already changed or gone.
    Enter(GetParam());
    Variant item;
    ULONG fetched = 0;
    const HRESULT hr = walk->Next(1, &item, &fetched);
    // With the document gone the walk ends at once: S_FALSE and no item, which a For Each takes as
    // a normal end. In the other states the first feature is still delivered, even when its line
    // has been destroyed.
    if (collectionstest::DocumentGoes(GetParam())) {
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_EQ(fetched, 0u);
    } else {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(fetched, 1u) << "a destroyed feature the collection lists is kept for it";
    }
}

// Runs each parameterised test above once for every state in the list, so a state added there is
// covered here without further change.
INSTANTIATE_TEST_SUITE_P(States, KeptFeatures, ::testing::ValuesIn(collectionstest::kKeptStates),
                         collectionstest::KeptStateName);

}  // namespace
}  // namespace oafeatures_test
