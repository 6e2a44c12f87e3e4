/*
 * Checks the enumerator that NewEnumerator makes from a list and a converter, the IEnumVARIANT
 * behind a script's for-each loop. It works on the live list and not on a snapshot, so much of the
 * testing removes elements, or the whole list, during a walk. The first tests call it directly on
 * integer lists through Take and Rest. The later ones reach it through the integer, string and
 * feature collections, which offer it apart from their own Next cursor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OAENUM.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

// Add copies the value behind the pointer, so the address of the loop variable is enough although
// it changes on each round.
std::unique_ptr<clsList> IntList(std::initializer_list<std::int32_t> values) {
    auto list = std::make_unique<clsList>(4, nullptr);
    for (std::int32_t v : values) list->Add(&v);
    return list;
}

// The list stays the caller's. Tests may shrink or destroy it while the enumerator is still held.
Ptr<IEnumVARIANT> EnumOf(clsList& list) {
    return Ptr<IEnumVARIANT>::adopt(NewEnumerator(&list, &IntegerToVariant));
}

// What one Next of n elements gives: its result and the values delivered (-99 for an entry
// that is not a VT_I4), the entries beyond checked empty.
struct Taken {
    HRESULT hr;
    std::vector<std::int32_t> values;
    // Lets a test compare the result and the values in one EXPECT_EQ.
    friend bool operator==(const Taken&, const Taken&) = default;
};

Taken Take(IEnumVARIANT* e, ULONG n) {
    std::vector<VARIANT> out(n + 1);
    for (VARIANT& v : out) v.vt = com::VT_ERROR;  // garbage the enumerator must overwrite
    // A junk start value shows that Next writes the count even when nothing is asked for.
    ULONG fetched = 12345;
    Taken taken{e->Next(n, n ? out.data() : nullptr, &fetched), {}};
    // Pins the count only for n = 0. For a larger n the count shows in how many values are
    // collected below, which the caller compares.
    EXPECT_EQ(fetched, n ? fetched : 0u);
    for (ULONG i = 0; i < n; ++i) {
        if (i < fetched) {
            taken.values.push_back(out[i].vt == com::VT_I4 ? out[i].lVal : -99);
        } else {
            EXPECT_EQ(out[i].vt, com::VT_EMPTY) << "entry " << i << " beyond the fetched ones";
        }
        // Next hands its entries over to the caller, who has to clear them.
        com::VariantClear(&out[i]);
    }
    return taken;
}

// The values left to walk, one Next at a time.
std::vector<std::int32_t> Rest(IEnumVARIANT* e) {
    std::vector<std::int32_t> out;
    // S_OK for one wanted element means one was delivered, so values[0] exists whenever the loop
    // body runs.
    for (Taken t = Take(e, 1); t.hr == S_OK; t = Take(e, 1)) out.push_back(t.values[0]);
    return out;
}

}  // namespace

TEST(Enumerator, NextAndSkipCases) {
    struct Step {
        char op;  // 'N' Next, 'S' Skip, 'R' Reset
        ULONG n;
        Taken want;  // Skip: hr only
    };
    struct Case {
        const char* what;
        std::initializer_list<std::int32_t> list;
        std::vector<Step> steps;
    };
    // Next and Skip answer S_FALSE as soon as they fall short: asking for 3 of {4, 5} delivers
    // both and still gives S_FALSE. Asking for exactly 2 gives S_OK, and only the following call
    // reports the end. A Skip of 5 over three elements moves to the end and stays there.
    const Case cases[] = {
        {"celt 0 without buffers", {1, 2}, {{'N', 0, {S_OK, {}}}}},
        {"three wanted, two there", {4, 5}, {{'N', 3, {S_FALSE, {4, 5}}}}},
        {"skip one, then the second", {4, 5, 6}, {{'S', 1, {S_OK, {}}}, {'N', 1, {S_OK, {5}}}}},
        {"skip past the end stays there", {4, 5, 6}, {{'S', 5, {S_FALSE, {}}}, {'N', 1, {S_FALSE, {}}}}},
        {"exactly to the end", {4, 5}, {{'N', 2, {S_OK, {4, 5}}}, {'N', 1, {S_FALSE, {}}}, {'S', 1, {S_FALSE, {}}}}},
        {"reset starts again", {4, 5}, {{'N', 2, {S_OK, {4, 5}}}, {'R', 0, {S_OK, {}}}, {'N', 1, {S_OK, {4}}}}},
        {"empty list", {}, {{'N', 1, {S_FALSE, {}}}, {'S', 1, {S_FALSE, {}}}}},
        {"a stored -1 is a value", {-1}, {{'N', 1, {S_OK, {-1}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = IntList(c.list);
        Ptr<IEnumVARIANT> e = EnumOf(*list);
        ASSERT_TRUE(e);
        for (const Step& s : c.steps) {
            if (s.op == 'N') {
                EXPECT_EQ(Take(e.get(), s.n), s.want);
            } else if (s.op == 'S') {
                EXPECT_EQ(e->Skip(s.n), s.want.hr);
            } else {
                EXPECT_EQ(e->Reset(), S_OK);
            }
        }
    }
    auto list = IntList({1});
    Ptr<IEnumVARIANT> e = EnumOf(*list);
    // A null buffer is accepted only when no element is wanted, as in the first row above.
    EXPECT_EQ(e->Next(1, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(NewEnumerator(nullptr, &IntegerToVariant), nullptr);
    EXPECT_EQ(NewEnumerator(list.get(), nullptr), nullptr);
}

TEST(Enumerator, CloneKeepsThePositionAndWalksOnItsOwn) {
    auto list = IntList({1, 2, 3});
    Ptr<IEnumVARIANT> e = EnumOf(*list);
    EXPECT_EQ(Take(e.get(), 1), (Taken{S_OK, {1}}));
    Ptr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    // Both stand before 2 when the clone is made. Walking the clone to its end must leave the
    // original before 2, which the next line checks.
    EXPECT_EQ(Rest(clone.get()), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(Rest(e.get()), (std::vector<std::int32_t>{2, 3})) << "the original did not move";
    // A clone follows the list's changes as its original does.
    ASSERT_EQ(e->Reset(), S_OK);
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    // The element goes after the clone was made, and the clone no longer delivers it; a copied
    // list would still give 1.
    list->RemoveAt(0);
    EXPECT_EQ(Rest(clone.get()), (std::vector<std::int32_t>{2, 3}));
}

TEST(Enumerator, SurvivesAListThatLosesElementsWhileItRuns) {
    auto list = IntList({1, 2, 3, 4, 5, 6});
    Ptr<IEnumVARIANT> e = EnumOf(*list);
    EXPECT_EQ(Take(e.get(), 1), (Taken{S_OK, {1}}));
    std::int32_t current = 1;
    // The remaining elements move down by one. A plain index of 1 would now point at 3 and lose
    // the 2, so the position has to be corrected on removal.
    list->Remove(&current);  // the element just delivered
    EXPECT_EQ(Take(e.get(), 1), (Taken{S_OK, {2}}));
    // The list is now {2, 3, 4, 5, 6}, so index 1 is the 3 that would come next.
    list->RemoveAt(1);  // 3, ahead of the walk
    EXPECT_EQ(Take(e.get(), 1), (Taken{S_OK, {4}}));
    list->RemoveAt(list->GetCount() - 1);  // 6, the last
    EXPECT_EQ(Take(e.get(), 3), (Taken{S_FALSE, {5}}));

    // Everything removed mid-walk, and a list destroyed under the enumerator: the walk ends.
    auto second = IntList({7, 8, 9});
    Ptr<IEnumVARIANT> f = EnumOf(*second);
    EXPECT_EQ(Take(f.get(), 1), (Taken{S_OK, {7}}));
    second->RemoveAll();
    EXPECT_EQ(Take(f.get(), 2), (Taken{S_FALSE, {}}));
    // Puts an element back first, so that the list is not empty when it is destroyed and the walk
    // must end because the list is gone.
    second->Add(&current);
    second.reset();
    EXPECT_EQ(Take(f.get(), 1), (Taken{S_FALSE, {}}));
    EXPECT_EQ(f->Skip(1), S_FALSE);
    // Reset succeeds even without a list; it is Next and Skip that report the end.
    EXPECT_EQ(f->Reset(), S_OK);
}

TEST(Enumerator, ConvertersRefuseNullsAndAFailureStopsTheWalk) {
    VARIANT out;
    com::VariantInit(&out);
    const std::int32_t value = 42;
    clsDrawnObject* none = nullptr;
    EXPECT_EQ(IntegerToVariant(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(IntegerToVariant(&value, nullptr), E_INVALIDARG);
    EXPECT_EQ(DrawnObjectToVariant(nullptr, &out), E_INVALIDARG);
    // The converter receives the address of the list's slot, not the object itself, so a null can
    // sit at either level and both are refused.
    EXPECT_EQ(DrawnObjectToVariant(&none, &out), E_INVALIDARG) << "a null object in the slot";
    EXPECT_EQ(out.vt, com::VT_EMPTY);
    EXPECT_EQ(IntegerToVariant(&value, &out), 0);
    EXPECT_EQ(out.vt, com::VT_I4);
    EXPECT_EQ(out.lVal, 42);

    // A converter that refuses 3 stops there without counting it.
    auto list = IntList({1, 2, 3, 4});
    // Converters return 0 for success, so the 1 for element 3 counts as a failure. The lambda
    // captures nothing and can therefore be passed as a plain function.
    Ptr<IEnumVARIANT> e = Ptr<IEnumVARIANT>::adopt(NewEnumerator(list.get(), [](const void* element, VARIANT* v) {
        return *static_cast<const std::int32_t*>(element) == 3 ? 1 : IntegerToVariant(element, v);
    }));
    EXPECT_EQ(Take(e.get(), 4), (Taken{S_FALSE, {1, 2}}));
    // The walk has moved past the refused element: the next call gives 4 and does not meet 3
    // again.
    EXPECT_EQ(Take(e.get(), 1), (Taken{S_OK, {4}}));
}

// ---- Through the collections ----

TEST(Enumerator, CollectionsEnumerateApartFromTheirCursor) {
    // With true the collection owns the list and deletes it, which is why the list is released
    // from its smart pointer.
    IIntegers* made = NewIntegers(IntList({5, 6, 7}).release(), true);
    Late ints(Ptr<IDispatch>::adopt(made));
    EXPECT_EQ(ints.call("Next").lVal, 5);
    std::vector<std::int32_t> seen;
    ints.for_each([&](const Variant& v) {
        EXPECT_EQ(v.vt, com::VT_I4);
        seen.push_back(v.lVal);
    });
    EXPECT_EQ(seen, (std::vector<std::int32_t>{5, 6, 7}));
    EXPECT_EQ(ints.call("Next").lVal, 6) << "the cursor stayed where it was";

    // An enumerator keeps a collection that owns its list alive after the client let go.
    Ptr<IEnumVARIANT> e;
    {
        const Variant unknown = ints.call("_NewEnum");
        ASSERT_EQ(unknown.vt, com::VT_UNKNOWN);
        e = Ptr<IEnumVARIANT>::query(unknown.punkVal, IID_IEnumVARIANT);
    }
    ASSERT_TRUE(e);
    // Drops the client's last reference; the variant from _NewEnum is already gone, so only the
    // enumerator can still keep the list alive.
    ints = Late(nullptr);
    EXPECT_EQ(Rest(e.get()), (std::vector<std::int32_t>{5, 6, 7}));

    clsStringList texts{"A", "Höhe"};
    Late strings(Ptr<IDispatch>::adopt(NewStringsCollection(&texts)));
    std::vector<std::string> read;
    strings.for_each([&](const Variant& v) {
        EXPECT_EQ(v.vt, com::VT_BSTR);
        read.push_back(com::bstr_to_utf8(v.bstrVal));
    });
    EXPECT_EQ(read, texts);
}

TEST(Enumerator, FeaturesComeOutAsTheirWrappers) {
    // Owns the polylines; the feature list and the collection over it only refer to them.
    std::vector<std::unique_ptr<clsPolyline>> lines;
    clsFeatureList list;
    for (std::int32_t id : {10, 20, 30}) {
        const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(1000 * id, 0)};
        lines.push_back(std::make_unique<clsPolyline>(id, 2, points, false));
        lines.back()->SetAreaID(1);
        list.Add(static_cast<clsDrawnObject*>(lines.back().get()));
    }
    Late features(Ptr<IDispatch>::adopt(NewMapFeatures(&list, false, MAPFEATURES_BY_REFERENCE)));
    std::vector<std::int32_t> ids;
    features.for_each([&](const Variant& v) {
        // A fatal failure in here leaves just this lambda, and the loop goes on with the next
        // element.
        ASSERT_TRUE(v.vt == com::VT_DISPATCH || v.vt == com::VT_UNKNOWN);
        void* core = nullptr;
        ASSERT_EQ(v.punkVal->QueryInterface(CLSID_MapFeature, &core), S_OK);
        // The pointer comes back as void, so it must first be cast to the type the wrapper stored,
        // clsAutomationLink. Casting straight to clsDrawnObject could give a wrong address, as the
        // base part need not lie at its start.
        auto* object = static_cast<clsDrawnObject*>(static_cast<clsAutomationLink*>(core));
        ids.push_back(object->GetID());
        if (object->GetID() == 10) {
            clsDrawnObject* removed = nullptr;
            // The key is the feature's ID together with its area, here 20 in area 1, as set above.
            list.RemoveByKey(20, 1, &removed);  // the next one goes while the walk runs
        }
    });
    EXPECT_EQ(ids, (std::vector<std::int32_t>{10, 30}));
    list.RemoveAll();
}
