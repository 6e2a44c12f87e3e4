/*
 * Checks the objects a script handler works with during an event: numbers that stand for lent
 * objects and inks, the integer and string collections, and the undo manager's wrapper. A number
 * resolves only while the clsEventObjectScope it was lent in exists, and the table behind it holds
 * a reference for that time. The collections move a cursor over a live list, which stays the
 * caller's unless ownership is handed over. The undo wrapper passes calls to a clsUndoManager and
 * returns the host's own records through a clsClientUndoOwner.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OAEVENT.h"
#include "core/automation/OAWRAP.h"
#include "core/document/UNDO.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/view/CLNTUNDO.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

namespace {

using platform::com::ComError;
using platform::com::Late;
using platform::com::Ptr;
using platform::com::Variant;

// The number of references an object holds now.
ULONG RefsOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Reads the field without looking at the variant's type, so it fits only members known to answer a
// long.
std::int32_t I4(const Variant& v) { return v.lVal; }
std::string Text(const Variant& v) { return platform::com::bstr_to_utf8(v.bstrVal); }

std::vector<std::int32_t> IntsOf(clsList& list) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(list.GetCount()));
    // The vector already has its full size, because GetAt copies the element to the address it is
    // given.
    for (std::int32_t i = 0; i < list.GetCount(); ++i) list.GetAt(i, &out[static_cast<std::size_t>(i)]);
    return out;
}

std::unique_ptr<clsList> IntList(std::initializer_list<std::int32_t> values) {
    auto list = std::make_unique<clsList>(4, nullptr);
    for (std::int32_t v : values) list->Add(&v);
    return list;
}

// A template, since the factories return different interfaces. It takes over the reference that
// the factory created.
template <class I>
Late LateOf(I* object) {
    return Late(Ptr<IDispatch>::adopt(object));
}

using platform::com::failure_of;

}  // namespace

// ---- The lent numbers ----

TEST(EventObjects, LentNumbersResolveOnlyWhileTheirEventRuns) {
    // Collections over no list are enough here, as only their addresses and reference counts are
    // looked at.
    IIntegers* first = NewIntegers(nullptr);
    IIntegers* second = NewIntegers(nullptr);
    EXPECT_EQ(LendEventObject(first), 0) << "outside an event nothing could withdraw it";
    std::int32_t a = 0, b = 0, inner = 0;
    {
        clsEventObjectScope event;
        EXPECT_EQ(LendEventObject(nullptr), 0);
        a = LendEventObject(first);
        EXPECT_NE(a, 0);
        // One reference is the test's own and the second is the table's, so a lent object cannot
        // disappear while its number is valid.
        EXPECT_EQ(RefsOf(first), 2u) << "the table holds its own reference";
        {
            clsEventObjectScope nested;
            inner = LendEventObject(second);
            // The object is already lent by the outer event, but gets a second number that belongs
            // to the nested one. When that scope ends b stops resolving while a goes on.
            b = LendEventObject(first);
            EXPECT_EQ(LongToObject(inner), second);
            EXPECT_EQ(LongToObject(a), first) << "the outer event's objects stay reachable";
        }
        EXPECT_EQ(LongToObject(inner), nullptr) << "the nested event withdrew its own";
        EXPECT_EQ(LongToObject(b), nullptr);
        EXPECT_EQ(LongToObject(a), first);
        EXPECT_EQ(RefsOf(second), 1u);
        EXPECT_NE(a, b);
        EXPECT_NE(a, inner);
    }
    // Tries the withdrawn numbers together with 0, a negative one, one never given out and both
    // ends of the range. A script can pass any number, so each must simply find nothing.
    for (std::int32_t n : {a, b, inner, 0, -1, 12345, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()})
        EXPECT_EQ(LongToObject(n), nullptr) << n;
    // The table has returned both of its references, leaving the test's own one to release.
    EXPECT_EQ(RefsOf(first), 1u);
    first->Release();
    second->Release();
}

TEST(EventObjects, AnInksNumberStandsForTheInkOnly) {
    // The table never reads the ink: any address stands for one here.
    alignas(8) char storage[8];
    auto* ink = reinterpret_cast<clsInk*>(storage);
    IIntegers* object = NewIntegers(nullptr);
    EXPECT_EQ(LendEventInk(ink), 0);
    std::int32_t inkNumber = 0, objectNumber = 0;
    {
        clsEventObjectScope event;
        EXPECT_EQ(LendEventInk(nullptr), 0);
        inkNumber = LendEventInk(ink);
        objectNumber = LendEventObject(object);
        EXPECT_EQ(LongToInk(inkNumber), ink);
        // Inks and objects are kept apart by kind. An ink's number resolved as an object would
        // hand out an address that is not a COM object at all.
        EXPECT_EQ(LongToObject(inkNumber), nullptr);
        EXPECT_EQ(LongToInk(objectNumber), nullptr);
        EXPECT_EQ(LongToInk(0), nullptr);
    }
    EXPECT_EQ(LongToInk(inkNumber), nullptr);
    object->Release();
}

// ---- Integers ----

TEST(EventObjects, IntegersWalkAndEditTheLiveList) {
    // The host edits the list in place: the owner's list changes.
    auto list = IntList({1, 2});
    // Without the second argument the collection does not own the list, so the test can go on
    // reading it.
    Late ints = LateOf(NewIntegers(list.get()));
    EXPECT_EQ(I4(ints.get("Count")), 2);
    ints.call("Add", {Variant(std::int32_t{7})});
    EXPECT_EQ(IntsOf(*list), (std::vector<std::int32_t>{1, 2, 7}));
    EXPECT_EQ(I4(ints.call("Previous")), 7) << "after Add the cursor stands past the last";
    EXPECT_EQ(I4(ints.call("Previous")), 2);

    // First places the cursor before the first element and delivers nothing, so the Next after it
    // gives 1.
    ints.call("First");
    EXPECT_EQ(I4(ints.call("Next")), 1);
    EXPECT_EQ(I4(ints.call("Next")), 2);
    // Removes the 2 that Next delivered last, not the 7 that the cursor would reach next.
    ints.call("Remove");
    EXPECT_EQ(IntsOf(*list), (std::vector<std::int32_t>{1, 7}));
    EXPECT_EQ(I4(ints.call("Next")), 1) << "Remove puts the cursor back at the start";
    EXPECT_EQ(I4(ints.call("Next")), 7);
    EXPECT_EQ(I4(ints.call("Next")), -1);
    // Asking again at the end stays at the end; the cursor does not wrap round to the start.
    EXPECT_EQ(I4(ints.call("Next")), -1);
    ints.call("Last");
    EXPECT_EQ(I4(ints.call("Previous")), 7);

    // The list is now {1, 7, 1}. First and Next deliver the 1 at the front, and Remove takes that
    // copy, which leaves {7, 1}.
    ints.call("Add", {Variant(std::int32_t{1})});
    EXPECT_TRUE(ints.call("Includes", {Variant(std::int32_t{1})}).boolVal != 0);
    EXPECT_FALSE(ints.call("Includes", {Variant(std::int32_t{5})}).boolVal != 0);
    ints.call("First");
    ints.call("Next");
    ints.call("Remove");
    EXPECT_EQ(IntsOf(*list), (std::vector<std::int32_t>{7, 1})) << "only the first equal element goes";
    ints.call("RemoveAll");
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(I4(ints.call("Next")), -1) << "an empty collection";
    EXPECT_EQ(I4(ints.call("Previous")), -1);
}

TEST(EventObjects, ACursorOutlivesTheListShrinkingUnderIt) {
    auto list = IntList({1, 2, 3});
    Late ints = LateOf(NewIntegers(list.get()));
    ints.call("Last");
    // Emptied behind the collection's back while the cursor stands past the third element.
    // Stepping back must compare its position with the present count before it reads.
    list->RemoveAll();
    EXPECT_EQ(I4(ints.call("Previous")), -1);
    EXPECT_EQ(I4(ints.call("Next")), -1);
    std::int32_t four = 4;
    list->Add(&four);
    ints.call("First");
    EXPECT_EQ(I4(ints.call("Next")), 4);
}

TEST(EventObjects, IntegersRemoveTheFirstCopyOfTheValueLastDelivered) {
    // Each row starts from {4, 0, -3, 4}. Remove looks for a remembered value, not for a position:
    // after Last and Previous the value is the 4 at the end, yet the 4 at the front goes. With
    // nothing delivered the remembered value is 0, so the 0 in the list is removed. First does not
    // change the memory, so 0 goes in the last row as well.
    struct Case {
        const char* name;
        std::vector<const char*> steps;
        std::vector<std::int32_t> left;
    } cases[] = {
        {"nothing delivered yet: the first 0", {}, {4, -3, 4}},
        {"the value Next gave", {"Next", "Next", "Next"}, {4, 0, 4}},
        {"the value Previous gave, first of two", {"Last", "Previous"}, {0, -3, 4}},
        {"First moves the cursor only", {"Next", "Next", "First"}, {4, -3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = IntList({4, 0, -3, 4});
        Late ints = LateOf(NewIntegers(list.get()));
        for (const char* step : c.steps) ints.call(step);
        ints.call("Remove");
        EXPECT_EQ(IntsOf(*list), c.left);
        EXPECT_EQ(I4(ints.call("Next")), c.left.front()) << "the cursor is back at the start";
    }
    // A value that is not there removes nothing.
    auto list = IntList({1, 2});
    Late ints = LateOf(NewIntegers(list.get()));
    // Nothing was delivered, so the value looked for is 0, which this list does not hold.
    ints.call("Remove");
    EXPECT_EQ(IntsOf(*list), (std::vector<std::int32_t>{1, 2}));
}

TEST(EventObjects, IntegersEnumerateAsLongsApartFromTheCursor) {
    Late empty = LateOf(NewIntegers(IntList({}).release(), true));
    EXPECT_EQ(I4(empty.call("Next")), -1);
    int seen = 0;
    empty.for_each([&](const Variant&) { ++seen; });
    EXPECT_EQ(seen, 0);

    // The -1 in the middle cannot be told from the end by Next alone. The enumerator reports the
    // end separately and so delivers all three values.
    auto list = IntList({5, -1, 5});
    Late ints = LateOf(NewIntegers(list.get()));
    EXPECT_EQ(I4(ints.call("Next")), 5);
    std::vector<std::int32_t> values;
    ints.for_each([&](const Variant& v) {
        EXPECT_EQ(v.vt, platform::com::VT_I4);
        values.push_back(v.lVal);
    });
    EXPECT_EQ(values, (std::vector<std::int32_t>{5, -1, 5}));
    // Only the first 5 was delivered before the loop, so the cursor continues with the stored -1
    // and then the last 5, and only the -1 after that is the real end.
    EXPECT_EQ(I4(ints.call("Next")), -1) << "a stored -1 reads as the end would";
    EXPECT_EQ(I4(ints.call("Next")), 5) << "the loop left the cursor where it was";
    EXPECT_EQ(I4(ints.call("Next")), -1);
    EXPECT_TRUE(ints.call("Includes", {Variant(std::int32_t{5})}).boolVal != 0);
}

TEST(EventObjects, OwnedListsGoWithTheLastReference) {
    // Leak-checked: the collections delete what they own.
    NewIntegers(IntList({1}).release(), true)->Release();
    NewStringsCollection(new clsStringList{"a"}, true)->Release();
}

TEST(EventObjects, ACollectionOverNothingFailsEveryMemberAsAnInvalidObject) {
    // The failure code that the wrappers share when there is nothing behind them; reads and calls
    // both have to give it.
    const HRESULT invalid = platform::com::make_hresult(0x80040200u);
    Late ints = LateOf(NewIntegers(nullptr));
    Late strings = LateOf(NewStringsCollection(nullptr));
    Late undo = LateOf(NewUndoManager(nullptr, nullptr));
    // failure_of runs the call and returns its error code, which keeps each check on one line.
    EXPECT_EQ(failure_of([&] { ints.get("Count"); }), invalid);
    EXPECT_EQ(failure_of([&] { ints.call("Add", {Variant(std::int32_t{1})}); }), invalid);
    EXPECT_EQ(failure_of([&] { strings.call("Next"); }), invalid);
    EXPECT_EQ(failure_of([&] { undo.get("Tag"); }), invalid);
    EXPECT_EQ(failure_of([&] { undo.call("Undo"); }), invalid);
    try {
        ints.call("Next");
        ADD_FAILURE() << "no failure";
    } catch (const ComError& e) {
        EXPECT_EQ(e.description(), "Invalid object");
    }
    // Error information is offered for the collection's own face only.
    Ptr<ISupportErrorInfo> info = Ptr<ISupportErrorInfo>::query(ints.object(), IID_ISupportErrorInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IIntegers), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

// ---- Strings ----

TEST(EventObjects, StringsWalkTheListAndAppendToIt) {
    clsStringList fields;
    Late strings = LateOf(NewStringsCollection(&fields));
    EXPECT_EQ(I4(strings.get("Count")), 0);
    // Text turns a null string into an empty one, so these two lines cannot tell the two apart.
    // The check on bstrVal further down does.
    EXPECT_EQ(Text(strings.call("Next")), "");
    EXPECT_EQ(Text(strings.call("Previous")), "");
    // The names go in as UTF-16 strings and must be stored as UTF-8, which the letter outside
    // ASCII puts to the test.
    for (const char* name : {"NAME", "Höhe", "ROAD_NO"}) strings.call("Add", {Variant::from_utf8(name)});
    EXPECT_EQ(fields, (std::vector<std::string>{"NAME", "Höhe", "ROAD_NO"})) << "the host's strings reach the list";
    strings.call("First");
    EXPECT_EQ(Text(strings.call("Next")), "NAME");
    EXPECT_EQ(Text(strings.call("Next")), "Höhe");
    EXPECT_EQ(Text(strings.call("Next")), "ROAD_NO");
    const Variant past = strings.call("Next");
    EXPECT_EQ(past.vt, platform::com::VT_BSTR);
    EXPECT_EQ(past.bstrVal, nullptr) << "past the end: the null string";
    strings.call("Last");
    EXPECT_EQ(Text(strings.call("Previous")), "ROAD_NO");
}

// ---- UndoManager ----

namespace {

// Stands in for the host: each record that is undone is kept as "code:information", so one
// comparison covers content and order.
struct UndoRecorder final : clsClientUndoOwner {
    void RaiseUndo(std::int32_t code, const std::string& information) override {
        raised.push_back(std::to_string(code) + ":" + information);
    }
    std::vector<std::string> raised;
};

}  // namespace

TEST(EventObjects, TheUndoManagerAddsTheHostsRecords) {
    clsUndoManager manager;
    UndoRecorder host;
    Late undo = LateOf(NewUndoManager(&manager, &host));
    // An empty stack answers 0, 0 and an empty text, without an error.
    EXPECT_EQ(I4(undo.get("Tag")), 0);
    EXPECT_EQ(I4(undo.get("Serial")), 0);
    EXPECT_EQ(Text(undo.get("Text")), "");

    // Opens a step, adds the record and closes the step in one call. Undo then gives the record
    // back to the host with the tag as its code and takes the step off the stack.
    undo.call("AddAsTransaction", {Variant(std::int32_t{500}), Variant::from_utf8("row 17")});
    EXPECT_EQ(I4(undo.get("Tag")), 500);
    EXPECT_NE(I4(undo.get("Serial")), 0);
    undo.call("Undo");
    EXPECT_EQ(host.raised, (std::vector<std::string>{"500:row 17"}));
    EXPECT_EQ(manager.GetCount(), 0);

    // Nested steps keep the outer tag; so does a step of its own added inside one.
    undo.call("Begin", {Variant(std::int32_t{7})});
    undo.call("Begin", {Variant(std::int32_t{9})});
    undo.call("Add", {Variant::from_utf8("a")});
    EXPECT_TRUE(undo.get("TransactionIsOpen").boolVal != 0);
    undo.call("end");
    undo.call("AddAsTransaction", {Variant(std::int32_t{500}), Variant::from_utf8("b")});
    undo.call("end");
    EXPECT_FALSE(undo.get("TransactionIsOpen").boolVal != 0);
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(I4(undo.get("Tag")), 7);
    host.raised.clear();
    undo.call("Undo");
    // The record "a" comes back with 7, the tag of the open step, and not with the inner 9. The
    // record "b" keeps the 500 it was added with, although the step around it is tagged 7.
    EXPECT_EQ(host.raised, (std::vector<std::string>{"500:b", "7:a"})) << "newest record first";

    // Without an open step the record is dropped, and that is no failure.
    undo.call("Add", {Variant::from_utf8("lost")});
    EXPECT_EQ(manager.GetCount(), 0);
    // An aborted step leaves the stack as it was.
    undo.call("AddAsTransaction", {Variant(std::int32_t{1}), Variant::from_utf8("x")});
    undo.call("Begin", {Variant(std::int32_t{7})});
    // Abort does not replace end: the step is still closed by the call after it, and only the step
    // with "x" remains.
    undo.call("Abort");
    undo.call("end");
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST(EventObjects, TheUndoManagersStackMembers) {
    clsUndoManager manager;
    // No host is given, as the members tested here need none.
    Late undo = LateOf(NewUndoManager(&manager, nullptr));
    for (std::int32_t tag : {1, 2}) undo.call("AddAsTransaction", {Variant(tag), Variant::from_utf8("t")});
    // Merging and reopening change nothing while a step is open.
    undo.call("Begin", {Variant(std::int32_t{3})});
    undo.call("MergeTransactions");
    undo.call("ReopenTransaction");
    undo.call("end");
    // Two steps from the loop plus the third, which counts although it holds no record. Had the
    // merge worked while the step was open, there would be fewer.
    EXPECT_EQ(manager.GetCount(), 3);
    // With no step open the same call takes effect and joins two steps into one, 3 becoming 2.
    undo.call("MergeTransactions");
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(I4(undo.get("StackSize")), clsUndoManager::DEFAULT_STACK_SIZE);
    undo.put("StackSize", Variant(std::int32_t{clsUndoManager::DEFAULT_STACK_SIZE}));
    EXPECT_EQ(manager.GetCount(), 0) << "setting the size clears the stack, even to the same size";
    undo.put("StackSize", Variant(std::int32_t{4}));
    EXPECT_EQ(manager.GetStackSize(), 4);
    undo.call("AddAsTransaction", {Variant(std::int32_t{1}), Variant::from_utf8("t")});
    undo.call("ClearTransactions");
    EXPECT_EQ(manager.GetCount(), 0);
    undo.call("Undo");  // an empty stack: nothing, no failure
}
