#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/PMAP.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// A plain property told apart by its style number.
clsProperty Plain(std::uint32_t style) {
    clsProperty p;
    p.SetStyle(style);
    return p;
}

std::vector<std::uint32_t> Keys(const clsPropertyMap& map) {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t k = map.NextKey(0); k != 0; k = map.NextKey(k)) keys.push_back(k);
    return keys;
}

std::vector<std::uint32_t> Elements(clsList& list) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(list.GetCount()));
    for (std::int32_t i = 0; i < list.GetCount(); ++i) list.GetAt(i, &out[static_cast<std::size_t>(i)]);
    return out;
}

// A list that claims one element more than it yields, as a copy that comes out short sees.
class ShortList : public clsList {
public:
    ShortList() : clsList(4, nullptr) {}
    std::int32_t GetCount() const override { return clsList::GetCount() + 1; }
};

}  // namespace

TEST(PropertyMap, SetStoresOneEntryPerIdWithSequence63AndIgnoresIdZero) {
    clsPropertyMap map;
    EXPECT_EQ(map.NextKey(0), 0u) << "empty map";
    EXPECT_EQ(map.GetDefaultProperty().GetSequence(), PROPERTY_ANY_SEQUENCE);
    EXPECT_FALSE(map.GetDefaultProperty().IsReference());

    const clsProperty p = Plain(42);
    map.Set(0, &p);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.Lookup(0), nullptr);

    // An absent ID without a property gets a default entry; a later Set assigns that same
    // entry.
    map.Set(5, nullptr);
    clsProperty* entry = map.Lookup(5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetStyle(), 0u);
    EXPECT_EQ(entry->GetSequence(), PROPERTY_ANY_SEQUENCE);
    EXPECT_FALSE(entry->IsNull());

    clsProperty q = Plain(42);
    q.SetSequence(4);
    map.Set(5, &q);
    EXPECT_EQ(map.Lookup(5), entry) << "the same entry";
    EXPECT_EQ(entry->GetStyle(), 42u);
    EXPECT_EQ(entry->GetSequence(), PROPERTY_ANY_SEQUENCE) << "63 whatever the source's sequence";
    EXPECT_NE(entry, &q) << "a copy";
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(PropertyMap, LookupAnswersTheEntryOrNoneAndCachesOnlyHits) {
    clsPropertyMap map;
    const clsProperty a = Plain(1), b = Plain(2);
    map.Set(30, &a);
    map.Set(10, &b);
    ASSERT_NE(map.Lookup(30), nullptr);
    EXPECT_EQ(map.Lookup(30)->GetStyle(), 1u);
    EXPECT_EQ(map.Lookup(10)->GetStyle(), 2u);
    EXPECT_EQ(map.Lookup(20), nullptr);
    // A miss leaves the cache on the last hit, and the cached answer is the stored entry.
    clsProperty* ten = map.Lookup(10);
    EXPECT_EQ(map.Lookup(99), nullptr);
    EXPECT_EQ(map.Lookup(10), ten);
    EXPECT_EQ(map.Lookup(30)->GetStyle(), 1u);
    EXPECT_EQ(map.Lookup(10), ten);
    // A Set of another ID moves the cache there; the earlier entry is still found.
    map.Set(20, &a);
    EXPECT_EQ(map.Lookup(10), ten);
    EXPECT_EQ(map.Lookup(20)->GetStyle(), 1u);
}

TEST(PropertyMap, NextKeyEnumeratesInAscendingOrder) {
    clsPropertyMap map;
    for (std::uint32_t id : {70u, 0x10005u, 3u, 0x80000001u, 12u}) map.Set(id, nullptr);
    EXPECT_EQ(Keys(map), (std::vector<std::uint32_t>{3u, 12u, 70u, 0x10005u, 0x80000001u}));
    EXPECT_EQ(map.NextKey(0x80000001u), 0u) << "after the last";
    EXPECT_EQ(map.NextKey(13), 0u) << "a key that is not stored";
}

TEST(PropertyMap, LookupChainedFollowsReferencesToAPlainEntry) {
    clsPropertyMap map;
    // Nothing stored: the default property, nothing reported.
    EXPECT_EQ(map.LookupChained(7), &map.GetDefaultProperty());

    const clsProperty plain = Plain(9);
    map.Set(1, &plain);
    EXPECT_EQ(map.LookupChained(1), map.Lookup(1)) << "a single plain property";
    EXPECT_EQ(map.Resolve(1), map.Lookup(1)) << "the same operation by its other name";

    // 4 -> 3 -> 2 -> 1 (plain).
    for (std::uint32_t id : {2u, 3u, 4u}) {
        const clsProperty ref(id - 1);
        map.Set(id, &ref);
    }
    EXPECT_EQ(map.LookupChained(4), map.Lookup(1));
    EXPECT_EQ(map.LookupChained(4)->GetStyle(), 9u);

    // A chain that ends at an absent ID answers the default property and is not circular,
    // however long it is.
    const clsProperty dangling(100);
    map.Set(1, &dangling);
    EXPECT_EQ(map.LookupChained(4), &map.GetDefaultProperty());
    clsPropertyMap one;
    one.Set(7, &dangling);
    EXPECT_EQ(one.LookupChained(7), &one.GetDefaultProperty());
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(PropertyMap, CircularChainEndsWithOneReportAndTheDefaultProperty) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> refs;  // ID -> referenced ID
        std::uint32_t start;
    };
    const Case cases[] = {
        {"7 -> 8 -> 7", {{7, 8}, {8, 7}}, 7},
        {"onto itself", {{5, 5}}, 5},
        {"a tail into a loop", {{1, 2}, {2, 3}, {3, 2}}, 1},
    };
    for (const Case& c : cases) {
        clsPropertyMap map;
        const clsProperty plain = Plain(3);
        map.Set(1000, &plain);  // an unrelated plain entry
        for (const auto& [id, to] : c.refs) {
            const clsProperty ref(to);
            map.Set(id, &ref);
        }
        scriptedPrompter().expect(ui::IDOK, "Appears to be circular ref in property map!");
        EXPECT_EQ(map.LookupChained(c.start), &map.GetDefaultProperty()) << c.what;
        EXPECT_EQ(scriptedPrompter().pending(), 0u) << c.what;
    }
    EXPECT_EQ(scriptedPrompter().boxes().size(), 3u) << "one report per look-up";
}

TEST(PropertyMap, CopyListGivesTheKeysOfTheMapOrAnotherListsElements) {
    clsPropertyMap map;
    for (std::uint32_t id : {9u, 4u, 6u}) map.Set(id, nullptr);
    std::unique_ptr<clsList> keys(map.CopyList(&map));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetElementSize(), 4);
    EXPECT_EQ(Elements(*keys), (std::vector<std::uint32_t>{4u, 6u, 9u}));

    clsList plain(4, nullptr);
    for (std::uint32_t v : {5u, 1u, 5u}) plain.Add(&v);
    std::unique_ptr<clsList> copy(map.CopyList(&plain));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Elements(*copy), (std::vector<std::uint32_t>{5u, 1u, 5u})) << "in order, duplicates kept";
    EXPECT_EQ(plain.GetCount(), 3);

    clsList empty(4, nullptr);
    std::unique_ptr<clsList> none(map.CopyList(&empty));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0);
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(PropertyMap, CopyListRefusesWhatItCannotCopyWhole) {
    clsPropertyMap map;
    // A short copy is reported and dropped: the caller never gets a list lacking entries.
    ShortList source;
    const std::uint32_t v = 3;
    source.Add(&v);
    scriptedPrompter().expect(ui::IDOK, "AddAll doesn't work!");
    EXPECT_EQ(map.CopyList(&source), nullptr);

    // No list, or elements too small to give four bytes: nothing to copy from.
    EXPECT_EQ(map.CopyList(nullptr), nullptr);
    clsList shorts(2, nullptr);
    const std::uint16_t s = 1;
    shorts.Add(&s);
    EXPECT_EQ(map.CopyList(&shorts), nullptr);
    EXPECT_EQ(scriptedPrompter().boxes().size(), 1u);
}
