#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/objects/PCLIP.h"
#include "core/objects/PREGION.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/sys/bytes.h"
#include "platform/sys/file.h"
#include "platform/testing/testing.h"

using platform::sys::File;
using platform::testing::scriptedPrompter;

namespace {

// Points are in millimetres (P), so that the default precision (a millimetre) never merges
// two of them.
clsPointRing RingOf(const std::vector<clsDPoint>& points) {
    clsPointRing ring(static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) ring.points[i] = points[i];
    return ring;
}

clsPointRing MmRing(std::initializer_list<std::pair<double, double>> mm) { return RingOf(PointsOf(mm, MILLIMETRE)); }

clsPointRing SquareRing(double x, double y, double side) { return RingOf(Square(x, y, side, MILLIMETRE)); }

// A region holding exactly these rings, in order, as the text form carries them.
std::string TextOf(std::initializer_list<clsPointRing> rings) {
    std::string text = std::to_string(rings.size());
    for (const clsPointRing& ring : rings) {
        text += " " + std::to_string(ring.count) + " 0,0";
        for (std::int32_t i = 0; i < ring.count; ++i) {
            text += " " + std::to_string(std::llround(ring.points[i].x)) + "," +
                    std::to_string(std::llround(ring.points[i].y));
        }
    }
    return text;
}

std::vector<clsDPoint> RingPoints(const clsPolyRegion& region, std::int32_t ring) {
    PointRun run;
    EXPECT_TRUE(region.GetRing(&run, ring));
    return std::vector<clsDPoint>(run.points, run.points + run.count);
}

// Points at the centres of a 10 mm grid: 5 mm off any edge of the fixtures below, further
// than the millimetre within which points count as on a vertex.
template <typename Check>
void ForGrid(double from, double to, Check check) {
    for (double x = from + 5; x < to; x += 10)
        for (double y = from + 5; y < to; y += 10) check(P(x, y));
}

}  // namespace

// ---- Rings ----

TEST(PointRing, RectangleCircleAndPointClasses) {
    const clsPointRing rect(Rectangle(10, 20, 30, 40));
    ASSERT_EQ(rect.count, 4);
    const std::pair<double, double> corners[] = {{10, 20}, {10, 60}, {40, 60}, {40, 20}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rect.points[i].x, corners[i].first);
        EXPECT_EQ(rect.points[i].y, corners[i].second);
        EXPECT_TRUE(IsNullOrdinate(rect.points[i].z));
        EXPECT_EQ(rect.points[i].precision, 3);
    }

    const clsPointRing circle(P(100, 100), 50000);
    ASSERT_EQ(circle.count, 100);
    for (std::int32_t i = 0; i < circle.count; ++i) EXPECT_NEAR(circle.points[i].Distance(P(100, 100)), 50000, 1e-6);
    EXPECT_FALSE(IsRingClockwise(&circle));

    const clsPointRing square = SquareRing(0, 0, 10);
    EXPECT_EQ(square.Classify(P(5, 5)), POINT_RING_INSIDE);
    EXPECT_EQ(square.Classify(P(15, 5)), POINT_RING_OUTSIDE);
    EXPECT_EQ(square.Classify(P(10, 10)), POINT_RING_ON_VERTEX);

    // Copies own their points; a moved-from ring is empty.
    clsPointRing copy = square;
    EXPECT_NE(copy.points, square.points);
    clsPointRing moved = std::move(copy);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(moved.points[2].x, 10000);
}

// ---- Booleans ----

TEST(PolyRegion, BooleansGiveTheSetOperationsAtEveryGridPoint) {
    // Overlapping squares, a square with a hole against a square across the hole, and
    // disjoint squares: each operation is checked against the sets at grid points.
    struct Case {
        const char* name;
        std::string a, b;
    };
    const Case cases[] = {
        {"overlap", TextOf({SquareRing(0, 0, 100)}), TextOf({SquareRing(50, 50, 100)})},
        {"hole", TextOf({SquareRing(0, 0, 200), SquareRing(50, 50, 100)}), TextOf({SquareRing(80, -20, 40)})},
        {"disjoint", TextOf({SquareRing(0, 0, 50)}), TextOf({SquareRing(100, 100, 50)})},
        {"shared edge", TextOf({SquareRing(0, 0, 100)}), TextOf({SquareRing(100, 0, 100)})},
    };
    using Op = std::function<bool(bool, bool)>;
    const std::pair<const char*, Op> ops[] = {
        {"union", [](bool a, bool b) { return a || b; }},
        {"subtract", [](bool a, bool b) { return a && !b; }},
        {"intersect", [](bool a, bool b) { return a && b; }},
        {"xor", [](bool a, bool b) { return a != b; }},
    };
    for (const Case& c : cases) {
        const clsPolyRegion a(c.a), b(c.b);
        for (int op = 0; op < 4; ++op) {
            SCOPED_TRACE(std::string(c.name) + " " + ops[op].first);
            clsPolyRegion r(c.a);
            r.TakeDirtyFlag();
            const bool done = op == 0 ? r.Union(b) : op == 1 ? r.Subtract(b) : op == 2 ? r.Intersect(b) : r.XOR(b);
            EXPECT_TRUE(done);
            int wrong = 0;
            ForGrid(-30, 210, [&](const clsDPoint& p) {
                if (r.ContainsPoint(p) != ops[op].second(a.ContainsPoint(p), b.ContainsPoint(p))) ++wrong;
            });
            EXPECT_EQ(wrong, 0);
            // The result's points are the region's own kind.
            for (std::int32_t i = 0; i < r.GetRingCount(); ++i) {
                for (const clsDPoint& p : RingPoints(r, i)) {
                    EXPECT_TRUE(IsNullOrdinate(p.z));
                    EXPECT_EQ(p.precision, 3);
                }
            }
            if (!r.IsEmpty()) {
                EXPECT_TRUE(r.TakeDirtyFlag());
            }
        }
    }
}

TEST(PolyRegion, EmptyOperandsFollowTheSetRules) {
    const std::string square = TextOf({SquareRing(0, 0, 10)});
    const clsPolyRegion other(square), empty;
    auto ringsOf = [](const clsPolyRegion& r) { return r.AsString(); };

    clsPolyRegion r(square);
    EXPECT_TRUE(r.Intersect(empty));
    EXPECT_EQ(ringsOf(r), square);  // unchanged, not emptied
    EXPECT_TRUE(r.Subtract(empty));
    EXPECT_TRUE(r.XOR(empty));
    EXPECT_TRUE(r.Union(empty));
    EXPECT_EQ(ringsOf(r), square);

    clsPolyRegion e;
    EXPECT_TRUE(e.XOR(other));
    EXPECT_TRUE(e.Intersect(other));
    EXPECT_TRUE(e.Subtract(other));
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_TRUE(e.Union(other));  // a copy of the other's rings as they stand
    EXPECT_EQ(ringsOf(e), square);

    clsPolyRegion s;
    const clsPointRing ring = SquareRing(0, 0, 10);
    EXPECT_TRUE(s.SubtractRing(ring));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.UnionRing(ring));
    ASSERT_EQ(s.GetRingCount(), 1);
    EXPECT_TRUE(s.ContainsPoint(P(5, 5)));
    const clsPolyRegion fromRing(ring);
    EXPECT_EQ(fromRing.GetRingCount(), 1);
    EXPECT_NEAR(RingArea(&ring), 1e8, 1e-3);

    const Rectangle none = clsPolyRegion().GetBounds();
    EXPECT_EQ(none.MinX(), 0);
    EXPECT_EQ(none.MinY(), 0);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.Height(), 0);
    const Rectangle both = clsPolyRegion(TextOf({SquareRing(0, 0, 10), SquareRing(20, 5, 10)})).GetBounds();
    EXPECT_EQ(both.MaxX(), 30000);
    EXPECT_EQ(both.MaxY(), 15000);
}

TEST(PolyRegion, AssignCopiesThePoints) {
    const clsPolyRegion source(TextOf({SquareRing(0, 0, 10), SquareRing(2, 2, 2)}));
    clsPolyRegion copy;
    EXPECT_TRUE(copy.Assign(source));
    EXPECT_EQ(copy.AsString(), source.AsString());
    PointRun a, b;
    copy.GetRing(&a, 0);
    source.GetRing(&b, 0);
    EXPECT_NE(a.points, b.points);
    EXPECT_FALSE(copy.GetRing(&a, 2));
}

TEST(PolyRegion, AClipOutOfMemoryKeepsTheRegion) {
    // Fail the n-th allocation of the clipper for every n until the union runs through.
    static int countdown = 0;
    auto failing = [](std::size_t bytes) -> void* { return --countdown == 0 ? nullptr : std::malloc(bytes); };
    class Counting : public platform::ui::Prompter {
    public:
        int messageBox(const platform::ui::MessageBoxRequest&) override { return ++boxes, platform::ui::IDOK; }
        void beep() override {}
        int boxes = 0;
    };
    const std::string before = clsPolyRegion(TextOf({SquareRing(0, 0, 10), SquareRing(2, 2, 3)})).AsString();
    const clsPolyRegion other(TextOf({SquareRing(5, 5, 10), SquareRing(30, 30, 5)}));
    bool succeeded = false;
    for (int n = 1; n < 10000 && !succeeded; ++n) {
        clsPolyRegion r(before);
        auto* counting = new Counting;
        std::unique_ptr<platform::ui::Prompter> previousPrompter =
            platform::ui::installPrompter(std::unique_ptr<Counting>(counting));
        countdown = n;
        PolygonClipAllocFunc previous = SetPolygonClipAllocator(failing);
        succeeded = r.Union(other);
        SetPolygonClipAllocator(previous);
        const int boxes = counting->boxes;
        platform::ui::installPrompter(std::move(previousPrompter));
        if (!succeeded) {
            EXPECT_EQ(r.AsString(), before) << "failing allocation " << n;
            EXPECT_EQ(boxes, 1) << "failing allocation " << n;
        } else {
            EXPECT_EQ(boxes, 0);
            EXPECT_TRUE(r.ContainsPoint(P(12, 12)));
        }
    }
    EXPECT_TRUE(succeeded);
}

// ---- Point tests ----

TEST(PolyRegion, PointsInHolesAndOnEdges) {
    const clsPolyRegion r(TextOf({SquareRing(0, 0, 20), SquareRing(5, 5, 10)}));
    struct Case {
        clsDPoint p;
        bool contains, inclusive, onEdge;
    };
    const Case cases[] = {
        {P(2, 2), true, true, false},     // between the rings
        {P(10, 10), false, false, false}, // in the hole: inside two rings
        {P(5, 10), false, true, true},    // on the hole's edge
        {P(0, 10), false, true, true},    // on the outer edge
        {P(30, 10), false, false, false}, // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(r.ContainsPointInclusive(c.p), c.inclusive);
        EXPECT_EQ(r.IsPointOnEdge(c.p), c.onEdge);
        if (!c.onEdge) {
            EXPECT_EQ(r.ContainsPoint(c.p), c.contains);
        }
    }
}

// ---- Growing ----

TEST(PolyRegion, GrowingMovesOuterBoundariesOutAndHolesIn) {
    // Either orientation of either ring grows the same way.
    for (bool reversed : {false, true}) {
        clsPointRing outer = SquareRing(0, 0, 20), hole = SquareRing(5, 5, 10);
        if (reversed) {
            std::swap(outer.points[1], outer.points[3]);
        } else {
            std::swap(hole.points[1], hole.points[3]);
        }
        clsPolyRegion r(TextOf({outer, hole}));
        r.TakeDirtyFlag();
        ASSERT_TRUE(r.GrowBy(2000));
        EXPECT_TRUE(r.TakeDirtyFlag());
        const Rectangle o(RingPoints(r, 0).data(), 4), h(RingPoints(r, 1).data(), 4);
        EXPECT_EQ(o.MinX(), -2000);
        EXPECT_EQ(o.MaxY(), 22000);
        EXPECT_EQ(h.MinX(), 7000);
        EXPECT_EQ(h.MaxX(), 13000);
        EXPECT_EQ(h.MaxY(), 13000);
        // Corners sit where the moved sides meet.
        for (const clsDPoint& p : RingPoints(r, 0)) {
            EXPECT_TRUE(std::fabs(p.x) == 2000 || p.x == 22000);
            EXPECT_TRUE(std::fabs(p.y) == 2000 || p.y == 22000);
        }
        // And back.
        ASSERT_TRUE(r.GrowBy(-2000));
        EXPECT_EQ(Rectangle(RingPoints(r, 1).data(), 4).MinX(), 5000);
        EXPECT_EQ(Rectangle(RingPoints(r, 0).data(), 4).MaxX(), 20000);
    }
}

TEST(PolyRegion, AGrowThatWouldTangleARingIsRefused) {
    // A slot 10 mm wide: growing by 6 mm makes its sides cross; shrinking a 10 mm square by
    // 6 mm turns it inside out.
    const std::string slot =
        TextOf({MmRing({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}})});
    const std::string small = TextOf({SquareRing(0, 0, 10)});
    for (auto [text, d] : {std::pair{slot, 6000.0}, std::pair{small, -6000.0}}) {
        clsPolyRegion r(text);
        r.TakeDirtyFlag();
        EXPECT_FALSE(r.GrowBy(d));
        EXPECT_EQ(r.AsString(), text);
        EXPECT_FALSE(r.TakeDirtyFlag());
    }
    // A grow that leaves the slot open goes through.
    clsPolyRegion r(slot);
    EXPECT_TRUE(r.GrowBy(4000));
    PointRun run;
    r.GetRing(&run, 0);
    EXPECT_EQ(CountSelfIntersections(&run), 0);

    clsPolyRegion unchanged(small), empty;
    EXPECT_TRUE(unchanged.GrowBy(0));
    EXPECT_EQ(unchanged.AsString(), small);
    EXPECT_TRUE(empty.GrowBy(1000));
    EXPECT_FALSE(unchanged.GrowBy(NAN));
    // Offsets past the largest number are refused, not written as infinities.
    const std::string far = "1 3 1.79e308,0 0,0 1e150,0 0,1e150";
    clsPolyRegion edge(far);
    ASSERT_FALSE(edge.IsEmpty());
    EXPECT_FALSE(edge.GrowBy(1e307));
    EXPECT_EQ(edge.AsString(), clsPolyRegion(far).AsString());
}

// ---- Text form ----

namespace {

// A decimal comma in the process's number formats for the test's life: the C++ global locale
// through a numpunct facet of its own (no locale files needed), and the C library's as well
// when a comma locale is installed.
class CommaLocale {
public:
    CommaLocale()
        : m_OldC(std::setlocale(LC_ALL, nullptr)),
          m_OldGlobal(std::locale::global(std::locale(std::locale::classic(), new Comma))) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
            if (std::setlocale(LC_NUMERIC, name)) break;
        }
    }
    ~CommaLocale() {
        std::locale::global(m_OldGlobal);
        std::setlocale(LC_ALL, m_OldC.c_str());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Whether a stream made now writes 1.5 as "1,5".
    static bool StreamsUseComma() {
        std::ostringstream out;
        out << 1.5;
        return out.str() == "1,5";
    }

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::string m_OldC;
    std::locale m_OldGlobal;
};

}  // namespace

TEST(PolyRegion, TextFormAsWrittenAndRead) {
    const clsPolyRegion one(TextOf({MmRing({{0.1, 0.2}, {0.3, 0.2}, {0.3, 0.5}})}));
    EXPECT_EQ(one.AsString(), "1 3 100,200 0,0 200,0 200,300");

    EXPECT_EQ(clsPolyRegion().AsString(), "0");
    EXPECT_TRUE(clsPolyRegion("0").IsEmpty());

    // Fractions go; negative coordinates and long rings (past the ten-point chunks) stay.
    clsPointRing ring(23);
    for (std::int32_t i = 0; i < ring.count; ++i) {
        const double a = i * 2 * M_PI / ring.count;
        ring.points[i] = clsDPoint(std::round(-5e6 + 1e6 * std::cos(a)) + 0.4, std::round(1e6 * std::sin(a)) - 0.4);
    }
    clsPolyRegion many;
    many.UnionRing(ring);
    many.UnionRing(SquareRing(-3000, -3000, 10));
    const clsPolyRegion back(many.AsString());
    ASSERT_EQ(back.GetRingCount(), many.GetRingCount());
    for (std::int32_t i = 0; i < many.GetRingCount(); ++i) {
        const std::vector<clsDPoint> a = RingPoints(many, i), b = RingPoints(back, i);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(b[k].x, std::round(a[k].x));
            EXPECT_EQ(b[k].y, std::round(a[k].y));
        }
    }
    EXPECT_EQ(back.AsString(), many.AsString());

    // Whatever the locale says of decimal separators, the text stays the same both ways.
    CommaLocale comma;
    ASSERT_TRUE(CommaLocale::StreamsUseComma());
    EXPECT_EQ(one.AsString(), "1 3 100,200 0,0 200,0 200,300");
    EXPECT_EQ(clsPolyRegion(many.AsString()).AsString(), many.AsString());
    const clsPolyRegion decimals("1 3 0.5,1e3 0,0 1000.25,0 0,1000");
    ASSERT_EQ(decimals.GetRingCount(), 1);
    EXPECT_EQ(RingPoints(decimals, 0)[1].x, 1000.75);
}

TEST(PolyRegion, TextThatDoesNotFollowTheFormLeavesTheRegionEmpty) {
    const char* texts[] = {
        "",                       // no ring count
        "x",                      //
        "-1",                     // negative count
        "1 --3 0,0 0,0 10,0 10,10", // two signs
        "1 -3 0,0 0,0 1,0 1,1",   // negative point count
        "2 3 0,0 0,0 10,0 10,10", // second ring missing
        "1 3 0,0 0,0 10,0",       // a point short
        "1 3 0,0 0,0 10;0 10,10", // wrong separator
        "1 3 0,0 0,0 10,0 10,",   // cut in a point
        "1 3 0,0 0,0 10,0 1e999,10",  // not finite
        "1 3 0,0 0,0 nan,0 10,10",    //
        "1 3 1.7e308,0 0,0 1e308,0 0,10", // a sum beyond the largest number
        "1 3 0,0 0,0 10,0 10,10 junk", // more than the form
        "1 2000000000 0,0 0,0",   // a count the text cannot hold
        "99999999999",            // beyond 32 bits
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        scriptedPrompter().expect(1, "Polygon region text");
        EXPECT_TRUE(clsPolyRegion(text).IsEmpty());
    }
    // Leading and trailing white space and signs are the scanner's.
    scriptedPrompter();
    const clsPolyRegion spaced("  1\t3 +0,-0 0,0\n10,0 10,10  ");
    EXPECT_EQ(spaced.GetRingCount(), 1);
    // Only the view is read: the same characters followed by more in memory.
    const std::string longer = "1 3 0,0 0,0 10,0 10,10999";
    EXPECT_EQ(clsPolyRegion(std::string_view(longer).substr(0, longer.size() - 3)).AsString(), "1 3 0,0 0,0 10,0 10,10");
}

// ---- Binary record ----

namespace {

std::filesystem::path RecordPath() { return platform::testing::testHome() / "region.bin"; }

std::vector<std::uint8_t> WriteRecord(const clsPolyRegion& region) {
    {
        File file;
        EXPECT_TRUE(file.Open(RecordPath().string(), File::modeCreate | File::modeWrite));
        EXPECT_TRUE(region.Write(file));
    }
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(RecordPath()));
    File file;
    EXPECT_TRUE(file.Open(RecordPath().string(), File::modeRead));
    file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

void PutFile(const std::vector<std::uint8_t>& bytes) {
    File file;
    ASSERT_TRUE(file.Open(RecordPath().string(), File::modeCreate | File::modeWrite));
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

}  // namespace

TEST(PolyRegion, BinaryRecordFieldByField) {
    clsPolyRegion region(TextOf({SquareRing(0, 0, 10), MmRing({{1, 1}, {2, 1}, {1, 2}})}));
    const std::vector<std::uint8_t> bytes = WriteRecord(region);
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 * 32 + 4 + 3 * 32);
    EXPECT_EQ(platform::sys::getLE32(bytes.data()), 2u);
    EXPECT_EQ(platform::sys::getLE32(bytes.data() + 4), 4u);
    const std::uint8_t* second = bytes.data() + 8 + 32;  // the square's second point
    const std::uint64_t x = platform::sys::getLE64(second), z = platform::sys::getLE64(second + 16);
    double dx, dz;
    std::memcpy(&dx, &x, 8);
    std::memcpy(&dz, &z, 8);
    EXPECT_EQ(dx, 10000.0);
    EXPECT_EQ(dz, 1e308);
    EXPECT_EQ(second[24], 3);
    for (std::size_t p = 0; p < 7; ++p) {
        for (int k = 25; k < 32; ++k) EXPECT_EQ(bytes[8 + p * 32 + k + (p >= 4 ? 4 : 0)], 0) << p;
    }

    // Round trip, into a region that had rings of its own.
    clsPolyRegion back(TextOf({SquareRing(50, 50, 1)}));
    File file;
    ASSERT_TRUE(file.Open(RecordPath().string(), File::modeRead));
    ASSERT_TRUE(back.Read(file));
    EXPECT_EQ(back.AsString(), region.AsString());
    EXPECT_EQ(file.GetPosition(), bytes.size());

    // An empty region is its count alone.
    EXPECT_EQ(WriteRecord(clsPolyRegion()).size(), 4u);

    // A file that refuses the bytes answers false.
    File readOnly;
    ASSERT_TRUE(readOnly.Open(RecordPath().string(), File::modeRead));
    EXPECT_FALSE(region.Write(readOnly));
}

TEST(PolyRegion, ARecordTheBytesCannotHoldLeavesTheRegionEmpty) {
    const std::vector<std::uint8_t> good = WriteRecord(clsPolyRegion(TextOf({SquareRing(0, 0, 10)})));
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::vector<std::uint8_t> b = good;
        platform::sys::putLE32(b.data() + at, v);
        return b;
    };
    std::vector<std::uint8_t> nan = good;
    const double notANumber = NAN;
    std::memcpy(nan.data() + 8 + 8, &notANumber, 8);
    std::vector<std::uint8_t> badPrecision = good;
    badPrecision[8 + 24] = 0x7f;
    const std::vector<std::uint8_t> damaged[] = {
        {},                                                      // nothing
        {1, 0},                                                  // a count cut short
        std::vector<std::uint8_t>(good.begin(), good.end() - 1), // a point cut short
        with(0, 2),                                              // a ring more than there is
        with(0, 0xffffffffu),                                    //
        with(4, 5),                                              // a point more than there is
        with(4, 0x80000000u),                                    //
        nan,                                                     // not a number
    };
    for (const std::vector<std::uint8_t>& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        PutFile(bytes);
        clsPolyRegion r(TextOf({SquareRing(0, 0, 1)}));
        File file;
        ASSERT_TRUE(file.Open(RecordPath().string(), File::modeRead));
        EXPECT_FALSE(r.Read(file));
        EXPECT_TRUE(r.IsEmpty());
        EXPECT_LE(file.GetPosition(), bytes.size());
    }
    // A precision index out of range reads as the default; the point is kept.
    PutFile(badPrecision);
    clsPolyRegion r;
    File file;
    ASSERT_TRUE(file.Open(RecordPath().string(), File::modeRead));
    ASSERT_TRUE(r.Read(file));
    EXPECT_EQ(RingPoints(r, 0)[0].precision, DEFAULT_PRECISION);
}
