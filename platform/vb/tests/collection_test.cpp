/*
 * Drives a Collection through its public calls and checks contents and order by joining its items
 * into one string. Failing calls are checked for their error number and, in places, for leaving
 * the collection as it was. The last test changes the collection while an iterator is walking it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vb/collection.h"
#include "platform/vb/convert.h"
#include "vb_testing.h"

namespace platform::vb {
namespace {

using namespace testing;

// Uses the collection's own iteration, so one comparison covers order, content and count.
std::string items(const Collection& c) {
    std::string out;
    for (const auto& item : c) out += CStr(item);
    return out;
}

TEST(Collection, KeysMatchWhateverTheirCase) {
    Collection c;
    c.Add(V("a"), V("Alpha"));
    c.Add(V("ü"), V("Über"));
    c.Add(V("n"));
    EXPECT_EQ(CStr(c.Item(V("ALPHA"))), "a");
    EXPECT_EQ(CStr(c.Item(V("üBER"))), "ü");
    EXPECT_EQ(CStr(c.Item(V(3))), "n");
    EXPECT_EQ(CStr(c.Item(V(1.5))), "ü");  // positions round half to even
    EXPECT_EQ(errorOf([&] { c.Add(V("again"), V("alpha")); }), err::DuplicateKey);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(items(c), "aün");
    c.Remove(V("aLpHa"));
    c.Add(V("b"), V("alpha"));  // the key is free again
    EXPECT_EQ(items(c), "ünb");
}

TEST(Collection, MissingKeysAndPositionsRaise) {
    Collection c;
    EXPECT_EQ(errorOf([&] { c.Item(V(1)); }), err::Subscript);
    c.Add(V("a"), V("k"));
    struct Case {
        Variant index;
        std::int32_t error;
    } cases[] = {{V(0), 9}, {V(2), 9}, {V(-1), 9}, {V("nope"), 5}, {Variant::null(), 94}};
    // Item and Remove must refuse a bad index with the same error.
    for (const auto& k : cases) {
        EXPECT_EQ(errorOf([&] { c.Item(k.index); }), k.error);
        EXPECT_EQ(errorOf([&] { c.Remove(k.index); }), k.error);
    }
    EXPECT_EQ(errorOf([&] { c.Add(V("x"), V(5)); }), err::TypeMismatch);  // a key is text
    EXPECT_EQ(c.Count(), 1);
}

TEST(Collection, BeforeAndAfterByPositionOrKey) {
    Collection c;
    c.Add(V("b"), V("kb"));
    c.Add(V("d"));
    // "a" goes before position 1, "c" after the key of "b" in another case, and "e" after position
    // 4, the last item by then.
    c.Add(V("a"), Variant::missing(), V(1));
    c.Add(V("c"), Variant::missing(), Variant::missing(), V("KB"));
    c.Add(V("e"), Variant::missing(), Variant::missing(), V(4));
    EXPECT_EQ(items(c), "abcde");
    EXPECT_EQ(errorOf([&] { c.Add(V("x"), Variant::missing(), V(1), V(2)); }), err::InvalidCall);
    // Position 6 is one past the five items.
    EXPECT_EQ(errorOf([&] { c.Add(V("x"), Variant::missing(), V(6)); }), err::Subscript);
    EXPECT_EQ(errorOf([&] { c.Add(V("x"), V("new"), V("nope")); }), err::InvalidCall);
    EXPECT_EQ(items(c), "abcde");
    EXPECT_EQ(errorOf([&] { c.Item(V("new")); }), err::InvalidCall);  // nothing added
}

TEST(Collection, WalkGoesOnPastRemovals) {
    Collection c;
    for (const char* s : {"a", "b", "c", "d", "e"}) c.Add(V(s), V(s));
    std::string seen;
    for (auto it = c.begin(); it != c.end(); ++it) {
        std::string item = CStr(*it);
        seen += item;
        // Removing the current item, and the one after "c" before the walk gets there.
        if (item == "b") c.Remove(V("b"));
        if (item == "c") {
            c.Remove(V("d"));
            c.Remove(V("c"));
        }
    }
    // "d" was removed before the walk reached it, while "b" and "c" were read before they went.
    EXPECT_EQ(seen, "abce");
    EXPECT_EQ(items(c), "ae");
    // Emptying the collection under the walk ends it.
    auto it = c.begin();
    c.Remove(V(1));
    c.Remove(V(1));
    // The item the iterator stood on is gone, and so is every item after it.
    ++it;
    EXPECT_TRUE(it == c.end());
}

}  // namespace
}  // namespace platform::vb
