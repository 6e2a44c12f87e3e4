/*
 * Checks the string collection that scripts get over a clsStringList, mostly late-bound as a
 * script would call it. The collection has one cursor, moved by Next, Previous, First and Last,
 * while each enumerator keeps its own place. Both read the list itself and not a snapshot, so
 * strings added later appear in them. Lifetime is the other theme: a list may belong to the
 * collection or to someone else, and once it is gone members fail with "Invalid object" and
 * enumerators simply end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OASTRINGS.h"
#include "platform/com/bstr.h"
#include "platform/com/enumvariant.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

namespace com = platform::com;
using com::failure_of;
using com::Late;
using com::Ptr;
using com::Variant;

namespace {

// With owns false the list stays the caller's; with owns true the collection deletes it. Adopting
// takes over the new object's reference, so the returned Late holds the only one.
Late StringsOver(clsStringList* list, bool owns = false) {
    return Late(Ptr<IDispatch>::adopt(NewStringsCollection(list, owns)));
}

// What a script sees of a text result: the text, or "<null>" for the null BSTR.
std::string Shown(const Variant& v) {
    EXPECT_EQ(v.vt, com::VT_BSTR);
    return v.bstrVal ? com::bstr_to_utf8(v.bstrVal) : "<null>";
}

// Each call asks for a new enumerator, which starts at the first string wherever others stand.
Ptr<IEnumVARIANT> EnumOf(const Late& strings) {
    const Variant unknown = strings.call("_NewEnum");
    EXPECT_EQ(unknown.vt, com::VT_UNKNOWN);
    return Ptr<IEnumVARIANT>::query(unknown.punkVal, IID_IEnumVARIANT);
}

// The rest of an enumeration, one element per Next.
std::vector<std::string> Rest(IEnumVARIANT* e) {
    // Anything but S_OK ends the loop, and that last call must report 0 elements. The enumerator
    // is left at its end, so a second walk needs a Reset.
    std::vector<std::string> texts;
    for (;;) {
        Variant v;
        ULONG fetched = 0;
        if (e->Next(1, &v, &fetched) != S_OK) {
            EXPECT_EQ(fetched, 0u);
            return texts;
        }
        EXPECT_EQ(v.vt, com::VT_BSTR);
        texts.push_back(com::bstr_to_utf8(v.bstrVal));
    }
}

}  // namespace

// ---- The cursor ----

TEST(Strings, TheCursorWalksBothWaysAndRestsPastEitherEnd) {
    clsStringList list;
    Late strings = StringsOver(&list);
    EXPECT_EQ(strings.get("Count").lVal, 0);
    EXPECT_EQ(Shown(strings.call("Next")), "<null>") << "an empty list";
    EXPECT_EQ(Shown(strings.call("Previous")), "<null>");

    // The list holds UTF-8 and scripts get UTF-16; the ß takes more than one byte in UTF-8, so a
    // conversion byte by byte would show.
    for (const char* text : {"Arial", "Straße", "Courier"}) strings.call("Add", {Variant::from_utf8(text)});
    EXPECT_EQ(list, (clsStringList{"Arial", "Straße", "Courier"}));
    EXPECT_EQ(strings.get("Count").lVal, 3);

    // Each script step and what it answers.
    struct Step {
        const char* member;
        const char* answer;  // null for a member with no result
    };
    // The cursor stands between strings: Next gives the one after it, Previous the one before.
    // Further calls past the end don't push it on, so after two "<null>" answers a single Previous
    // gives "Courier" again. Last puts it behind the final string, where Previous gives "Courier"
    // and Next nothing.
    const Step steps[] = {
        {"First", nullptr},     {"Next", "Arial"},        {"Next", "Straße"},      {"Next", "Courier"},
        {"Next", "<null>"},     {"Next", "<null>"},       {"Previous", "Courier"}, {"Last", nullptr},
        {"Previous", "Courier"}, {"Previous", "Straße"},  {"Previous", "Arial"},   {"Previous", "<null>"},
        {"Previous", "<null>"}, {"Next", "Arial"},        {"Last", nullptr},       {"Next", "<null>"},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << n++ << " " << step.member);
        const Variant answer = strings.call(step.member);
        if (step.answer) {
            EXPECT_EQ(Shown(answer), step.answer);
        }
    }
}

TEST(Strings, AddLeavesTheCursorWhereItIs) {
    clsStringList list{"a", "b"};
    Late strings = StringsOver(&list);
    EXPECT_EQ(Shown(strings.call("Next")), "a");
    // The cursor stands between "a" and "b" at this point. A cursor reset by Add would answer "a"
    // next, and one moved to the end would skip "b".
    strings.call("Add", {Variant::from_utf8("c")});
    EXPECT_EQ(Shown(strings.call("Next")), "b");
    EXPECT_EQ(Shown(strings.call("Next")), "c") << "the cursor sees the string added";
    // A null BSTR adds the empty string.
    Variant none;
    none.vt = com::VT_BSTR;
    none.bstrVal = nullptr;
    strings.call("Add", {none});
    EXPECT_EQ(list.back(), "");
    EXPECT_EQ(strings.get("Count").lVal, 4);
}

// ---- The enumerator ----

TEST(Strings, EnumerationYieldsBstrsApartFromTheCursor) {
    clsStringList list{"first", "zweite"};
    Late strings = StringsOver(&list);
    EXPECT_EQ(Shown(strings.call("Next")), "first");
    std::vector<std::string> seen;
    strings.for_each([&](const Variant& v) {
        EXPECT_EQ(v.vt, com::VT_BSTR);
        seen.push_back(com::bstr_to_utf8(v.bstrVal));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "zweite"}));
    EXPECT_EQ(Shown(strings.call("Next")), "zweite") << "the walk did not move the cursor";

    // The cursor does not move an enumerator; one made after an Add sees the new string.
    Ptr<IEnumVARIANT> e = EnumOf(strings);
    ASSERT_TRUE(e);
    strings.call("First");
    strings.call("Next");
    strings.call("Add", {Variant::from_utf8("third")});
    // The enumerator e was made before "third" was added and yields it as well, because it looks
    // at the list on each step.
    EXPECT_EQ(Rest(EnumOf(strings).get()), (std::vector<std::string>{"first", "zweite", "third"}));
    EXPECT_EQ(Rest(e.get()), (std::vector<std::string>{"first", "zweite", "third"}));

    // Skip, Reset and Clone as the shared enumerator has them.
    ASSERT_EQ(e->Reset(), S_OK);
    // Two are skipped, so the copy starts at "third". Reading the copy to its end leaves e where
    // it was, with one string left, so skipping two more falls short and gives S_FALSE.
    EXPECT_EQ(e->Skip(2), S_OK);
    Ptr<IEnumVARIANT> copy;
    ASSERT_EQ(e->Clone(copy.put()), S_OK);
    EXPECT_EQ(Rest(copy.get()), (std::vector<std::string>{"third"}));
    EXPECT_EQ(e->Skip(2), S_FALSE) << "one was left";
}

TEST(Strings, TheElementConverterRefusesNullsAndWritesNothing) {
    const std::string text = "Höhe";
    struct Case {
        const char* name;
        const void* element;
        bool target;
        int answer;
    };
    const Case cases[] = {
        {"a text", &text, true, S_OK},
        {"no element", nullptr, true, E_INVALIDARG},
        {"no target", &text, false, E_INVALIDARG},
        {"neither", nullptr, false, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT out;
        com::VariantInit(&out);
        out.vt = com::VT_I4;
        // A recognisable value, so that a refusal which first cleared or overwrote the target
        // would be noticed.
        out.lVal = 77;
        EXPECT_EQ(StringToVariant(c.element, c.target ? &out : nullptr), c.answer);
        if (c.answer == S_OK) {
            ASSERT_EQ(out.vt, com::VT_BSTR);
            EXPECT_EQ(com::bstr_to_utf8(out.bstrVal), text);
            // On success the target owns a new string, which the caller must clear.
            com::VariantClear(&out);
        } else {
            EXPECT_EQ(out.vt, com::VT_I4) << "nothing written";
            EXPECT_EQ(out.lVal, 77);
        }
    }
}

// ---- Missing lists ----

namespace {

// Every member, called as a script would.
const std::pair<const char*, std::function<void(const Late&)>> kEveryMember[] = {
    {"Count", [](const Late& s) { s.get("Count"); }},
    {"Add", [](const Late& s) { s.call("Add", {Variant::from_utf8("x")}); }},
    {"Next", [](const Late& s) { s.call("Next"); }},
    {"Previous", [](const Late& s) { s.call("Previous"); }},
    {"First", [](const Late& s) { s.call("First"); }},
    {"Last", [](const Late& s) { s.call("Last"); }},
    {"_NewEnum", [](const Late& s) { s.call("_NewEnum"); }},
};

}  // namespace

TEST(Strings, OverNoListEveryMemberIsAnInvalidObject) {
    // Ownership of a null list is allowed: there is nothing to delete, and the object can still be
    // made and called.
    Late strings = StringsOver(nullptr, true);
    for (const auto& [name, call] : kEveryMember) {
        SCOPED_TRACE(name);
        // Caught here and not through failure_of, because the description is checked along with
        // the HRESULT.
        try {
            call(strings);
            ADD_FAILURE() << "no failure";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.hr(), E_INVALID_OBJECT);
            EXPECT_EQ(e.description(), "Invalid object");
        }
    }
    Ptr<ISupportErrorInfo> info = Ptr<ISupportErrorInfo>::query(strings.object(), IID_ISupportErrorInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IStrings), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

TEST(Strings, AListItsOwnerLetGoLeavesAnInvalidObjectAndEndsTheWalk) {
    // A list the control keeps and then drops while the host still holds the collection and
    // an enumerator (clean under ASan: nothing reads the freed list).
    auto kept = std::make_unique<clsStringList>(clsStringList{"one", "two"});
    Late strings = StringsOver(kept.get());
    Ptr<IEnumVARIANT> e = EnumOf(strings);
    ASSERT_TRUE(e);
    // Shows that the enumerator works while the list lives. The Reset after it matters: without it
    // the walk would already be at its end, and the S_FALSE below would prove nothing.
    ASSERT_EQ(Rest(e.get()).size(), 2u);
    ASSERT_EQ(e->Reset(), S_OK);
    kept.reset();

    for (const auto& [name, call] : kEveryMember) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure_of([&] { call(strings); }), E_INVALID_OBJECT);
    }
    Variant v;
    ULONG fetched = 7;
    // Unlike the members, an enumerator whose list is gone reports no error. It answers as at a
    // normal end, so a script's loop just stops.
    EXPECT_EQ(e->Next(1, &v, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Skip(1), S_FALSE);

    // A copy of a list is a list of its own: its collection outlives the original.
    auto original = std::make_unique<clsStringList>(clsStringList{"kept"});
    clsStringList copy = *original;
    Late overCopy = StringsOver(&copy);
    original.reset();
    EXPECT_EQ(Shown(overCopy.call("Next")), "kept");
}

TEST(Strings, AnOwnedListGoesWithTheLastReferenceNotBefore) {
    // Leak-checked: the collection deletes the list it owns, after the enumerator let go.
    Late strings = StringsOver(new clsStringList{"a", "b"}, true);
    Ptr<IEnumVARIANT> e = EnumOf(strings);
    // Lets go of the only reference outside the enumerator. The walk still yields both strings, so
    // the enumerator itself keeps the list alive.
    strings = Late(nullptr);
    EXPECT_EQ(Rest(e.get()), (std::vector<std::string>{"a", "b"}));
}

TEST(Strings, TheClassIsDescribedButNotCreatable) {
    const com::CoClassDesc* found = nullptr;
    // Looks the class up by name in the type library's table; the assertion after the loop stops
    // the test before a null entry is used.
    for (const com::CoClassDesc& coclass : OrbelCoreTypeLib().coclasses)
        if (std::string(coclass.name) == "Strings") found = &coclass;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->clsid, CLSID_Strings);
    EXPECT_FALSE(found->creatable);
    // A collection answers its class identifier with itself, uncounted.
    Late strings = StringsOver(nullptr);
    void* self = nullptr;
    // The pointer carries no reference of its own, unlike a usual QueryInterface result, so it
    // must not be released and is good only while strings lives.
    EXPECT_EQ(strings.object()->QueryInterface(CLSID_Strings, &self), S_OK);
    EXPECT_NE(self, nullptr);
}
