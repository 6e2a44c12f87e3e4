#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orbel/SPATIALB.h"
#include "orbel_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// Items are rectangles; the bag files them by themselves.
class RectBag : public clsSpatialBag {
public:
    using clsSpatialBag::clsSpatialBag;
    Rectangle& GetItemBounds(Rectangle& out, void* item) override {
        out = *static_cast<Rectangle*>(item);
        return out;
    }
    // QueryRect's hook, so that its answers can be checked.
    void CollectEntry(const clsSpatialBagEntry& entry, void* target) override {
        static_cast<std::vector<void*>*>(target)->push_back(entry.item);
    }
};

constexpr std::uint32_t Key2x2(std::uint32_t level1, std::uint32_t level2 = 0) { return level1 << 29 | level2 << 26; }

std::vector<void*> Walk(clsSpatialBagSearch& search) {
    std::vector<void*> out;
    clsSpatialBagEntry entry;
    while (search.Next(&entry) == 0) out.push_back(entry.item);
    return out;
}

std::vector<void*> Sorted(std::vector<void*> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The cell an item belongs in, worked out apart from the bag: at each level the child
// whose half-open span holds the item's origin (the last child also takes the far edge),
// kept while it holds the item whole. Cell numbers follow the serpentine.
struct RefCell {
    Rectangle cell;
    std::uint32_t key;
};

RefCell ReferenceCell(const Rectangle& bounds, int depth, int across, int down, int bits, const Rectangle& item) {
    RefCell out{bounds, 0};
    int shift = 32 - bits;
    for (int level = 1; level < depth; ++level) {
        const double w = out.cell.Width() / across, h = out.cell.Height() / down;
        int col = -1, row = -1;
        for (int c = 0; c < across; ++c) {
            const double x0 = out.cell.MinX() + c * w, x1 = out.cell.MinX() + c * w + w;
            if ((item.MinX() >= x0 || c == 0) && (item.MinX() < x1 || c == across - 1)) { col = c; break; }
        }
        for (int r = 0; r < down; ++r) {
            const double y0 = out.cell.MinY() + r * h, y1 = out.cell.MinY() + r * h + h;
            if ((item.MinY() >= y0 || r == 0) && (item.MinY() < y1 || r == down - 1)) { row = r; break; }
        }
        const Rectangle child(out.cell.MinX() + col * w, out.cell.MinY() + row * h, w, h);
        const bool whole = child.MinX() <= item.MinX() && item.MaxX() <= child.MaxX() && child.MinY() <= item.MinY() &&
                           item.MaxY() <= child.MaxY();
        if (!whole) break;
        const int number = col % 2 == 0 ? col * down + row + 1 : col * down + down - row;
        out.key |= static_cast<std::uint32_t>(number) << shift;
        shift -= bits;
        out.cell = child;
    }
    return out;
}

}  // namespace

TEST(SpatialBag, GridParametersAndTheTooDeepReport) {
    struct Case {
        std::int16_t depth, across, down;
        std::int16_t bits, depthAfter, acrossAfter, downAfter;
        bool reported;
    };
    const Case cases[] = {
        {9, 2, 2, 3, 9, 2, 2, false},  {3, 3, 3, 4, 3, 3, 3, false}, {4, 8, 8, 7, 4, 8, 8, false},
        {5, 8, 8, 7, 4, 8, 8, true},   {3, 12, 2, 5, 3, 8, 2, false}, {3, 1, 1, 1, 3, 1, 1, false},
        {11, 2, 2, 3, 10, 2, 2, true}, {1, 2, 3, 3, 1, 2, 3, false},
    };
    auto& p = scriptedPrompter();
    for (const auto& c : cases) {
        const std::size_t before = p.boxes().size();
        if (c.reported) p.expect(ui::IDOK);
        RectBag bag(Rectangle(0, 0, 100, 100), c.depth, c.across, c.down);
        const std::string what = std::to_string(c.depth) + "/" + std::to_string(c.across) + "x" + std::to_string(c.down);
        EXPECT_EQ(bag.GetBitsPerLevel(), c.bits) << what;
        EXPECT_EQ(bag.GetDepth(), c.depthAfter) << what;
        EXPECT_EQ(bag.GetCellsAcross(), c.acrossAfter) << what;
        EXPECT_EQ(bag.GetCellsDown(), c.downAfter) << what;
        ASSERT_EQ(p.boxes().size(), before + (c.reported ? 1 : 0)) << what;
        if (c.reported) {
            EXPECT_EQ(p.boxes().back().text, "Spatial bag too deep! Reset depth to " + std::to_string(c.depthAfter) +
                                                 "\nIn file: SPATIALB At line: 252");
        }
    }
}

TEST(SpatialBag, CellNumbersRunUpEvenColumnsAndDownOddOnes) {
    // One small item in the middle of every level-1 cell; its key's top digit is the number.
    struct Grid { std::int16_t across, down; std::vector<std::vector<int>> numbers; };  // [column][row]
    const Grid grids[] = {
        {2, 2, {{1, 2}, {4, 3}}},
        {3, 3, {{1, 2, 3}, {6, 5, 4}, {7, 8, 9}}},
        {3, 2, {{1, 2}, {4, 3}, {5, 6}}},
    };
    for (const auto& g : grids) {
        RectBag bag(Rectangle(0, 0, 300, 300), 2, g.across, g.down);
        const double w = 300.0 / g.across, h = 300.0 / g.down;
        for (int c = 0; c < g.across; ++c)
            for (int r = 0; r < g.down; ++r) {
                const std::uint32_t key = bag.KeyOfRect(Rectangle(c * w + 1, r * h + 1, 2, 2));
                EXPECT_EQ(key >> (32 - bag.GetBitsPerLevel()), static_cast<std::uint32_t>(g.numbers[c][r]))
                    << g.across << "x" << g.down << " column " << c << " row " << r;
                EXPECT_EQ(key & ((1u << (32 - bag.GetBitsPerLevel())) - 1), 0u) << "lower levels stay 0";
            }
    }
}

TEST(SpatialBag, KeyOfRectAtCellEdges) {
    // 2 x 2 over 100 x 100, depth 3: level-1 cells of 50, level-2 cells of 25.
    RectBag bag(Rectangle(0, 0, 100, 100), 3, 2, 2);
    struct Case { const char* what; Rectangle r; std::uint32_t key; };
    const Case cases[] = {
        {"left edge on the boundary goes right", Rectangle(50, 10, 10, 10), Key2x2(4, 1)},
        {"ending on the boundary stays left", Rectangle(40, 10, 10, 10), Key2x2(1, 4)},
        {"lower edge on the boundary goes up", Rectangle(10, 50, 10, 10), Key2x2(2, 1)},
        {"ending on the boundary stays below", Rectangle(10, 40, 10, 10), Key2x2(1, 2)},
        {"crossing the level-1 edge stays at the root", Rectangle(45, 10, 10, 10), 0},
        {"crossing a level-2 edge stays in level 1", Rectangle(20, 10, 10, 10), Key2x2(1)},
        {"a whole level-1 cell", Rectangle(50, 50, 50, 50), Key2x2(3)},
        {"a point on the centre", Rectangle(50, 50, 0, 0), Key2x2(3, 1)},
        {"a point on the far corner", Rectangle(100, 100, 0, 0), Key2x2(3, 3)},
        {"the whole bounds", Rectangle(0, 0, 100, 100), 0},
        {"partly outside", Rectangle(-5, 10, 10, 10), 0},
        {"wholly outside", Rectangle(150, 150, 1, 1), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bag.KeyOfRect(c.r), c.key) << c.what;
        EXPECT_EQ(ReferenceCell(bag.GetBounds(), 3, 2, 2, 3, c.r).key, c.key) << "reference: " << c.what;
    }

    RectBag flat(Rectangle(0, 0, 100, 100), 1, 2, 2);
    EXPECT_EQ(flat.KeyOfRect(Rectangle(1, 1, 1, 1)), 0u) << "depth 1 files everything at the root";
}

TEST(SpatialBag, KeyToTextAndDumpKeys) {
    char buffer[64];
    RectBag bag(Rectangle(0, 0, 100, 100), 9, 2, 2);
    EXPECT_STREQ(bag.KeyToText(0x60000000u, buffer), "3000000000   (1610612736)");
    EXPECT_STREQ(bag.KeyToText(0, buffer), "0000000000   (0)");
    RectBag nine(Rectangle(0, 0, 100, 100), 3, 3, 3);
    EXPECT_STREQ(nine.KeyToText(0x95000000u, buffer), "95000000   (2499805184)");
    RectBag big(Rectangle(0, 0, 100, 100), 4, 8, 8);
    EXPECT_STREQ(big.KeyToText(0x60000000u, buffer), "Too complex");

    Rectangle a(10, 10, 1, 1), b(60, 60, 1, 1);
    bag.Add(&a);
    bag.Add(&b);
    const auto path = platform::testing::testHome() / "keys.txt";
    bag.DumpKeys(path.c_str());
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string first = bag.KeyToText(bag.KeyOfRect(a), buffer);
    const std::string second = bag.KeyToText(bag.KeyOfRect(b), buffer);
    EXPECT_EQ(text, "2 Items:\r\n" + first + "\r\n" + second + "\r\n");

    auto& p = scriptedPrompter();
    p.expect(ui::IDOK);
    const auto bad = platform::testing::testHome() / "no such folder" / "keys.txt";
    bag.DumpKeys(bad.c_str());
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, "Can't dump keys to " + bad.string() + "\nIn file: SPATIALB At line: 369");
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST(SpatialBag, EntriesKeepKeyOrderAndAddOrderWithinAKey) {
    RectBag bag(Rectangle(0, 0, 100, 100), 3, 2, 2);
    std::vector<Rectangle> items = {Rectangle(60, 60, 1, 1), Rectangle(1, 1, 1, 1), Rectangle(45, 45, 10, 10),
                                    Rectangle(2, 2, 1, 1), Rectangle(40, 40, 20, 20)};
    for (auto& r : items) EXPECT_TRUE(bag.Add(&r));
    std::vector<void*> order;
    std::uint32_t last = 0;
    for (std::int32_t i = 0; i < bag.GetCount(); ++i) {
        clsSpatialBagEntry e;
        ASSERT_EQ(bag.GetEntries().GetAt(i, &e), 0);
        EXPECT_GE(e.key, last);
        last = e.key;
        order.push_back(e.item);
    }
    // The two root items first in the order they came, then the two of cell 1, then cell 3.
    EXPECT_EQ(order, (std::vector<void*>{&items[2], &items[4], &items[1], &items[3], &items[0]}));

    RectBag bulk(Rectangle(0, 0, 100, 100), 3, 2, 2);
    for (auto& r : items) bulk.AppendItem(&r);
    EXPECT_TRUE(bulk.Resort());
    last = 0;
    for (std::int32_t i = 0; i < bulk.GetCount(); ++i) {
        clsSpatialBagEntry e;
        bulk.GetEntries().GetAt(i, &e);
        EXPECT_GE(e.key, last);
        last = e.key;
    }
}

TEST(SpatialBag, RemoveAndFindByKeyOnlyWhileTheBoundsGiveTheSameKey) {
    RectBag bag(Rectangle(0, 0, 100, 100), 3, 2, 2);
    Rectangle a(10, 10, 1, 1), b(10, 12, 1, 1), absent(5, 5, 1, 1);
    bag.Add(&a);
    bag.Add(&b);
    clsSpatialBagEntry e;
    EXPECT_TRUE(bag.FindEntryByKey(&b, &e));
    EXPECT_EQ(e.item, &b);
    EXPECT_EQ(e.key, bag.KeyOfRect(b));
    EXPECT_FALSE(bag.FindEntry(&absent, nullptr));
    EXPECT_FALSE(bag.RemoveByKey(&absent));
    EXPECT_FALSE(bag.Remove(&absent));

    // b moves to another cell without being filed again: only the linear walk finds it.
    b = Rectangle(80, 80, 1, 1);
    EXPECT_FALSE(bag.FindEntryByKey(&b, nullptr));
    EXPECT_FALSE(bag.RemoveByKey(&b));
    EXPECT_TRUE(bag.FindEntry(&b, &e));
    EXPECT_EQ(e.key, bag.KeyOfRect(Rectangle(10, 12, 1, 1)));
    EXPECT_TRUE(bag.Remove(&b));
    EXPECT_FALSE(bag.FindEntry(&b, nullptr));

    EXPECT_TRUE(bag.RemoveByKey(&a));
    EXPECT_EQ(bag.GetCount(), 0);
    bag.Add(&a);
    EXPECT_TRUE(bag.RemoveAll());
    EXPECT_EQ(bag.GetCount(), 0);
}

// Random inserts, moves and deletes; after each round every window's search and QueryRect
// must deliver exactly the live items whose cell meets the window, each once, and every
// item that really meets the window must be among them; a search with the item-bounds flag
// delivers those of them whose bounds touch the window.
TEST(SpatialBag, SearchesMatchABruteForceScanUnderChurn) {
    struct Grid { std::int16_t depth, across, down; };
    const Grid grids[] = {{6, 2, 2}, {4, 3, 3}, {3, 8, 5}};
    for (const auto& g : grids) {
        const Rectangle bounds(1000, -2000, 1024, 768);
        RectBag bag(bounds, g.depth, g.across, g.down);
        std::mt19937 rng(1234 + g.across);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Half the coordinates sit on a lattice finer than the cells, so edges are hit.
        auto coordinate = [&](double origin, double extent) {
            double t = unit(rng) * 1.1 - 0.05;
            if (unit(rng) < 0.5) t = std::round(t * 192) / 192;
            return origin + t * extent;
        };
        auto randomRect = [&] {
            const double size = std::pow(10.0, unit(rng) * 3 - 1);  // 0.1 to 100
            const double w = unit(rng) < 0.1 ? 0.0 : size * unit(rng), h = unit(rng) < 0.1 ? 0.0 : size * unit(rng);
            double x = coordinate(bounds.MinX(), bounds.Width()), y = coordinate(bounds.MinY(), bounds.Height());
            return Rectangle(x, y, unit(rng) < 0.5 ? std::round(w / 8) * 8 : w, unit(rng) < 0.5 ? std::round(h / 8) * 8 : h);
        };
        std::map<int, Rectangle*> live;
        std::vector<std::unique_ptr<Rectangle>> store;
        for (int round = 0; round < 12; ++round) {
            for (int op = 0; op < 150; ++op) {
                const double dice = unit(rng);
                if (live.empty() || dice < 0.5) {
                    store.push_back(std::make_unique<Rectangle>(randomRect()));
                    ASSERT_TRUE(bag.Add(store.back().get()));
                    live[static_cast<int>(store.size()) - 1] = store.back().get();
                    continue;
                }
                auto it = live.begin();
                std::advance(it, static_cast<long>(unit(rng) * static_cast<double>(live.size())) % static_cast<long>(live.size()));
                if (dice < 0.8) {
                    ASSERT_TRUE(bag.RemoveByKey(it->second));  // a move: out under the old bounds, in under the new
                    *it->second = randomRect();
                    ASSERT_TRUE(bag.Add(it->second));
                } else {
                    ASSERT_TRUE(dice < 0.9 ? bag.Remove(it->second) : bag.RemoveByKey(it->second));
                    live.erase(it);
                }
            }
            ASSERT_EQ(bag.GetCount(), static_cast<std::int32_t>(live.size()));

            std::vector<Rectangle> windows = {bounds, Rectangle(-1e9, -1e9, 2e9, 2e9), Rectangle(0, 0, 1, 1)};
            const double cw = bounds.Width() / g.across, ch = bounds.Height() / g.down;
            windows.emplace_back(bounds.MinX() + cw, bounds.MinY() + ch, cw / g.across, ch);  // on cell edges
            windows.emplace_back(bounds.MinX() + cw / g.across, bounds.MinY(), 0, ch);      // a line on an edge
            for (int i = 0; i < 20; ++i) windows.push_back(randomRect());
            for (int i = 0; i < 5; ++i) {
                Rectangle r = randomRect();
                r.Inflate(200, 150);
                windows.push_back(r);
            }
            for (const auto& w : windows) {
                std::vector<void*> due;
                for (const auto& [id, item] : live) {
                    const RefCell ref = ReferenceCell(bounds, g.depth, g.across, g.down, bag.GetBitsPerLevel(), *item);
                    clsSpatialBagEntry e;
                    ASSERT_TRUE(bag.FindEntryByKey(item, &e));
                    ASSERT_EQ(e.key, ref.key);
                    if (w.Overlaps(ref.cell)) due.push_back(item);
                    if (w.Overlaps(*item) && bounds.ContainsRect(*item)) {
                        ASSERT_TRUE(w.Overlaps(ref.cell));
                    }
                }
                due = Sorted(due);
                clsSpatialBagSearch search(&bag, &w, 0);
                EXPECT_EQ(Sorted(Walk(search)), due) << "search, round " << round << ", grid " << g.across << "x" << g.down;
                std::vector<void*> collected;
                bag.QueryRect(w, &collected);
                EXPECT_EQ(Sorted(collected), due) << "QueryRect, round " << round;
                // With the item-bounds flag: of those, every item that touches the window, and
                // no other beyond the rounding of the bag's float boxes.
                clsSpatialBagSearch tight(&bag, &w, SPATIAL_SEARCH_ITEM_BOUNDS);
                const std::vector<void*> kept = Sorted(Walk(tight));
                Rectangle near = w;
                near.Inflate(1e-3, 1e-3);
                for (void* item : due) {
                    const bool delivered = std::binary_search(kept.begin(), kept.end(), item);
                    const Rectangle& r = *static_cast<Rectangle*>(item);
                    EXPECT_TRUE(delivered || !r.Touches(w)) << "item-bounds search, round " << round;
                    EXPECT_TRUE(!delivered || r.Touches(near)) << "item-bounds search, round " << round;
                }
                EXPECT_TRUE(std::includes(due.begin(), due.end(), kept.begin(), kept.end()));
            }
        }
    }
}

// The item-bounds test reads the filed float boxes: an entry is delivered exactly when its
// box meets the window compared in doubles, also for window edges that fall between two
// floats, on a float or one double step beside it. Items in run order, as filed.
TEST(SpatialBag, ItemBoundsSearchTestsTheFiledBoxesExactly) {
    RectBag bag(Rectangle(0, 0, 4e6, 4e6), 3, 2, 2);
    // Far from 0, where floats are 1/16 apart: these edges are not floats.
    std::vector<Rectangle> items;
    for (int i = 0; i < 60; ++i) items.emplace_back(1e6 + 0.3 + i * 0.7, 1e6 + 0.1 + (i % 7) * 0.9, 0.2 + i % 5, 0.45);
    for (auto& r : items) ASSERT_TRUE(bag.Add(&r));
    std::vector<clsSpatialBagEntry> filed;
    for (std::int32_t i = 0; i < bag.GetCount(); ++i) {
        clsSpatialBagEntry e;
        ASSERT_EQ(bag.GetEntries().GetAt(i, &e), 0);
        filed.push_back(e);
    }
    // Window sides at each filed edge, an item's own edge and a double step to either side.
    std::vector<double> edgesX, edgesY;
    for (const auto& e : filed) {
        for (const double v : {double(e.minX), double(e.maxX)})
            edgesX.insert(edgesX.end(), {v, std::nextafter(v, -1e300), std::nextafter(v, 1e300)});
        for (const double v : {double(e.minY), double(e.maxY)})
            edgesY.insert(edgesY.end(), {v, std::nextafter(v, -1e300), std::nextafter(v, 1e300)});
    }
    for (const auto& r : items) edgesX.insert(edgesX.end(), {r.MinX(), r.MaxX()});
    std::mt19937 rng(77);
    int delivered = 0, passed = 0;
    for (int i = 0; i < 400; ++i) {
        const double x0 = edgesX[rng() % edgesX.size()], y0 = edgesY[rng() % edgesY.size()];
        // Either side of the window lands on an edge, the other far off.
        const Rectangle w = i % 2 ? Rectangle(x0, y0, 50, 50) : Rectangle(x0 - 50, y0 - 50, 50, 50);
        std::vector<void*> due;
        for (const auto& e : filed)
            if (e.maxX >= w.MinX() && w.MaxX() >= e.minX && e.maxY >= w.MinY() && w.MaxY() >= e.minY)
                due.push_back(e.item);
        clsSpatialBagSearch search(&bag, &w, SPATIAL_SEARCH_ITEM_BOUNDS);
        const std::vector<void*> got = Walk(search);
        EXPECT_EQ(got, due) << "window " << i;
        delivered += static_cast<int>(got.size());
        passed += static_cast<int>(filed.size() - got.size());
    }
    EXPECT_GT(delivered, 0);
    EXPECT_GT(passed, 0);
}

TEST(SpatialBag, WholeCoverReadsTheListAsOneRun) {
    RectBag bag(Rectangle(0, 0, 100, 100), 4, 2, 2);
    std::vector<Rectangle> items;
    for (int i = 0; i < 40; ++i) items.emplace_back(i * 2.5, 100 - i * 2.5, 1.0 + i % 3, 0.5);
    items.emplace_back(500, 500, 1, 1);  // outside: at the root
    for (auto& r : items) bag.Add(&r);
    std::vector<void*> inOrder;
    for (std::int32_t i = 0; i < bag.GetCount(); ++i) {
        clsSpatialBagEntry e;
        bag.GetEntries().GetAt(i, &e);
        inOrder.push_back(e.item);
    }
    const Rectangle cover(-1, -1, 102, 102);
    clsSpatialBagSearch search(&bag, &cover, 0);
    EXPECT_EQ(Walk(search), inOrder);
    clsSpatialBagSearch everything(&bag, nullptr, -1);
    EXPECT_EQ(everything.GetFlags(), 0);
    EXPECT_EQ(Walk(everything), inOrder);
    clsSpatialBagEntry e;
    EXPECT_EQ(everything.Next(&e), -4) << "stays over";

    // The outside item is found by any window that overlaps the bounds, and by no other.
    const Rectangle corner(99, 99, 10, 10), away(200, 200, 1, 1);
    clsSpatialBagSearch nearCorner(&bag, &corner, 0), farAway(&bag, &away, 0);
    const auto found = Walk(nearCorner);
    EXPECT_NE(std::find(found.begin(), found.end(), &items.back()), found.end());
    EXPECT_TRUE(Walk(farAway).empty());
}

TEST(SpatialBag, ACopiedSearchResumesWhereTheOtherStands) {
    RectBag bag(Rectangle(0, 0, 1000, 1000), 5, 2, 2);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 990), size(0, 60);
    std::vector<Rectangle> items;
    items.reserve(400);
    for (int i = 0; i < 400; ++i) items.emplace_back(at(rng), at(rng), size(rng), size(rng));
    for (auto& r : items) bag.Add(&r);
    const Rectangle window(130, 220, 510, 330);
    clsSpatialBagSearch whole(&bag, &window, 0);
    const auto all = Walk(whole);
    ASSERT_GT(all.size(), 60u);

    for (std::size_t stop : {std::size_t{0}, std::size_t{1}, std::size_t{37}, all.size() - 1, all.size()}) {
        clsSpatialBagSearch a(&bag, &window, 0);
        clsSpatialBagEntry e;
        for (std::size_t i = 0; i < stop; ++i) ASSERT_EQ(a.Next(&e), 0);
        clsSpatialBagSearch copy(a);
        clsSpatialBagSearch assigned(&bag, nullptr, 0);
        assigned = a;
        const std::vector<void*> rest(all.begin() + static_cast<long>(stop), all.end());
        EXPECT_EQ(Walk(a), rest) << stop;
        EXPECT_EQ(Walk(copy), rest) << "copy at " << stop;
        EXPECT_EQ(Walk(assigned), rest) << "assigned at " << stop;
    }

    // Restart: a new rectangle and flags, or the old ones kept with none and -1.
    clsSpatialBagSearch s(&bag, &window, 1);
    const Rectangle other(0, 0, 200, 200);
    s.Restart(&bag, &other, -1);
    EXPECT_EQ(s.GetFlags(), 1);
    clsSpatialBagSearch fresh(&bag, &other, 0);
    EXPECT_EQ(Walk(s), Walk(fresh));
    s.Restart(&bag, nullptr, 0);
    EXPECT_EQ(s.GetFlags(), 0);
    fresh.Reset();
    EXPECT_EQ(Walk(s), Walk(fresh));
}

TEST(SpatialBag, SizeFilterPassesOverEntriesOfSmallCells) {
    // 2 x 2 over 1600 x 1600, depth 5: cells of 800, 400, 200, 100; one item filed at each level.
    RectBag bag(Rectangle(0, 0, 1600, 1600), 5, 2, 2);
    std::vector<Rectangle> items = {Rectangle(700, 700, 200, 200), Rectangle(300, 300, 200, 200),
                                    Rectangle(150, 150, 100, 100), Rectangle(75, 75, 50, 50), Rectangle(10, 10, 5, 5)};
    for (auto& r : items) bag.Add(&r);
    for (int level = 0; level < 5; ++level) {
        int digits = 0;
        for (std::uint32_t key = bag.KeyOfRect(items[level]); key != 0; key <<= 3) ++digits;
        ASSERT_EQ(digits, level);
    }

    struct Case { double minimum; int levels; };  // entries of levels below `levels` are delivered
    const Case cases[] = {{0.0, 5}, {100, 5}, {200, 5}, {250, 4}, {400, 4}, {500, 3}, {1000, 2}, {1600, 2}, {1601, 0}};
    for (const auto& c : cases) {
        clsSpatialBagSearch search(&bag, nullptr, SPATIAL_SEARCH_SIZE_FILTER);
        search.SetFilter(UNASSIGNED_DOUBLE, c.minimum);
        std::vector<void*> want;
        for (int level = 0; level < c.levels; ++level) want.push_back(&items[level]);
        EXPECT_EQ(Sorted(Walk(search)), Sorted(want)) << c.minimum;
    }

    // Without the flag the filter is off.
    clsSpatialBagSearch off(&bag, nullptr, 0);
    off.SetFilter(UNASSIGNED_DOUBLE, 1601);
    EXPECT_EQ(off.GetSkipMask(), 0u);
    EXPECT_EQ(Walk(off).size(), items.size());

    // A window that cuts the cells does not go down into cells at or below the minimum.
    const Rectangle window(0, 0, 260, 260);
    clsSpatialBagSearch partial(&bag, &window, SPATIAL_SEARCH_SIZE_FILTER);
    partial.SetFilter(UNASSIGNED_DOUBLE, 250);
    EXPECT_EQ(Sorted(Walk(partial)), Sorted({&items[0], &items[1], &items[2]}));
}

TEST(SpatialBag, SizeFilterUsesTheSideWithTheSmallerCells) {
    // Cells 800 wide but 200 high: a minimum above the height of 400 delivers nothing.
    RectBag bag(Rectangle(0, 0, 1600, 400), 3, 2, 2);
    Rectangle root(0, 0, 1600, 400), level1(390, 10, 20, 5);
    bag.Add(&root);
    bag.Add(&level1);
    for (double minimum : {401.0, 500.0}) {
        clsSpatialBagSearch s(&bag, nullptr, SPATIAL_SEARCH_SIZE_FILTER);
        s.SetFilter(UNASSIGNED_DOUBLE, minimum);
        EXPECT_TRUE(Walk(s).empty()) << minimum;
    }
    clsSpatialBagSearch s(&bag, nullptr, SPATIAL_SEARCH_SIZE_FILTER);
    s.SetFilter(UNASSIGNED_DOUBLE, 400);
    EXPECT_EQ(Walk(s).size(), 2u);
}

TEST(SpatialBag, AWindowStartingOnACellEdgeFindsWhatEndsThere) {
    // The window's left (lower) edge lies on a cell edge; the overlap test counts touching on
    // that side, so the cells on the left (below) are visited and items ending there found.
    RectBag bag(Rectangle(0, 0, 100, 100), 3, 2, 2);
    Rectangle left(40, 10, 10, 10), below(60, 40, 10, 10), far(5, 5, 5, 5);
    for (Rectangle* r : {&left, &below, &far}) bag.Add(r);
    struct Case { Rectangle window; Rectangle* touched; };
    const Case cases[] = {{Rectangle(50, 10, 20, 20), &left}, {Rectangle(60, 50, 20, 20), &below}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.window.Overlaps(*c.touched));
        clsSpatialBagSearch search(&bag, &c.window, 0);
        std::vector<void*> walked = Walk(search), collected;
        bag.QueryRect(c.window, &collected);
        for (const auto& got : {walked, collected}) {
            EXPECT_NE(std::find(got.begin(), got.end(), c.touched), got.end());
            EXPECT_EQ(std::find(got.begin(), got.end(), &far), got.end());
        }
    }
}
