#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/objects/COMPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/DXFORM.h"

namespace {

// What a round trip must give back: each ordinate rounded to whole millimetres.
double Quantised(double v) { return IsNullOrdinate(v) ? v : QuantiseOrdinate(v, 3) * 1000.0; }

bool SameOrdinate(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void ExpectRoundTrip(const std::vector<clsDPoint>& points, const std::string& what) {
    const auto n = static_cast<std::int32_t>(points.size());
    Stream s = Encode(points);
    ASSERT_TRUE(s) << what;
    const std::size_t size = PackedStreamBlockSize(s.get());
    ASSERT_TRUE(CheckPackedStream(s.get(), size, n)) << what;
    std::size_t used = 0;
    ASSERT_TRUE(PackedStreamSize(s.get(), size, n, &used)) << what;
    EXPECT_EQ(used, size) << what;
    std::vector<clsDPoint> decoded(points.size());
    ASSERT_TRUE(DecodeCoordinateStream(s.get(), size, n, 3, decoded.data())) << what;
    for (std::int32_t i = 0; i < n; ++i) {
        const clsDPoint& p = points[i];
        const clsDPoint& d = decoded[i];
        ASSERT_TRUE(SameOrdinate(d.x, Quantised(p.x)) && SameOrdinate(d.y, Quantised(p.y)) &&
                    SameOrdinate(d.z, Quantised(p.z)))
            << what << ": point " << i << " (" << p.x << ", " << p.y << ", " << p.z << ") came back as (" << d.x
            << ", " << d.y << ", " << d.z << ")";
        EXPECT_EQ(d.precision, 3);
    }
    // Points that do not lie on a 16-byte boundary get the very same, past the caches or not.
    {
        std::vector<unsigned char> room(sizeof(clsDPoint) * points.size() + 16);
        unsigned char* at = room.data() + (reinterpret_cast<std::uintptr_t>(room.data()) % 16 == 0 ? 8 : 0);
        auto* shifted = reinterpret_cast<clsDPoint*>(at);
        ASSERT_TRUE(DecodeCoordinateStream(s.get(), size, n, 3, shifted)) << what;
        for (std::int32_t i = 0; i < n; ++i) {
            const clsDPoint& d = decoded[i];
            ASSERT_TRUE(SameOrdinate(shifted[i].x, d.x) && SameOrdinate(shifted[i].y, d.y) &&
                        SameOrdinate(shifted[i].z, d.z) && shifted[i].precision == 3)
                << what << ": point " << i << " off a 16-byte boundary";
        }
    }
    // Plain x and y give the very ordinates of the whole points.
    std::vector<double> x(points.size()), y(points.size());
    ASSERT_TRUE(DecodeCoordinateXY(s.get(), size, n, 3, x.data(), y.data())) << what;
    for (std::int32_t i = 0; i < n; ++i) {
        ASSERT_TRUE(SameOrdinate(x[i], decoded[i].x) && SameOrdinate(y[i], decoded[i].y))
            << what << ": point " << i << " came back as (" << x[i] << ", " << y[i] << ")";
    }
}

// The run headers of one value stream, read independently of the decoder.
struct Header {
    int count;
    int flags;
    int type() const { return (flags >> 2) & 3; }
    int width() const { return flags >> 4; }
    bool absolute() const { return (flags & 3) != 0; }
};

std::vector<Header> Headers(const Bytes& b, int axis) {
    auto le = [&b](std::size_t at) {
        return static_cast<std::size_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    };
    const std::size_t bounds[4] = {8, le(0), le(4), b.size()};
    std::vector<Header> out;
    for (std::size_t p = bounds[axis]; p < bounds[axis + 1];) {
        Header h{b[p], b[p + 1]};
        p += 2 + ((h.flags & 2) ? 4 : (h.flags & 1) ? 8 : 0);
        p += static_cast<std::size_t>(h.count) * (h.type() == PACKED_BRUN ? 8 : h.type() == PACKED_DELTA_RUN ? h.width() : 0);
        out.push_back(h);
    }
    return out;
}

}  // namespace

// ---- Golden streams: deltas behind an absolute start, and raw values beyond 32 bits ----

TEST(PackedStream, GoldenStreamsEncodeByteForByteAndDecodeBack) {
    struct Case {
        const char* name;
        std::vector<clsDPoint> points;
        const char* bytes;
    };
    const Case cases[] = {
        {"deltas",
         {{500000000, 250000000}, {500012000, 250000000}, {500020000, 249995000}},
         "10000000 18000000 0212 0007A120 0C08 0212 0003D090 00FB 0308"},
        {"raw values",
         {{1000000, 0}, {1002000, 0}, {5000000000000, 0}, {1004000, 0}},
         "21000000 2A000000 0112 000003E8 02 028C 41F2A05F20000000 408F600000000000 0312 00000000 000000 0408"},
    };
    for (const auto& c : cases) {
        Stream s = Encode(c.points);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(BytesOf(s), Hex(c.bytes)) << c.name;
        // The golden bytes themselves decode, sequentially and point by point.
        const Bytes golden = Hex(c.bytes);
        const auto n = static_cast<std::int32_t>(c.points.size());
        std::vector<clsDPoint> out(c.points.size());
        ASSERT_TRUE(DecodeCoordinateStream(golden.data(), golden.size(), n, 3, out.data())) << c.name;
        for (std::int32_t i = 0; i < n; ++i) {
            clsDPoint one;
            ASSERT_TRUE(DecodeCoordinatePoint(golden.data(), golden.size(), n, i, 3, &one));
            for (const clsDPoint& p : {out[i], one}) {
                EXPECT_EQ(p.x, c.points[i].x) << c.name << " " << i;
                EXPECT_EQ(p.y, c.points[i].y) << c.name << " " << i;
                EXPECT_EQ(p.z, NUL) << c.name << " " << i;
            }
        }
    }
}

TEST(PackedStream, NoPointsIsTheHeaderAlone) {
    Stream s = Encode({});
    ASSERT_TRUE(s);
    EXPECT_EQ(BytesOf(s), Hex("08000000 08000000"));
    std::size_t used = 0;
    EXPECT_TRUE(PackedStreamSize(s.get(), 8, 0, &used));
    EXPECT_EQ(used, 8u);
}

TEST(PackedStream, DecodesRunsTheEncoderNeverWrites) {
    // A header of count 0 carrying only an absolute value, a ZRun repeating the running
    // value, a width-3 run after an absolute double, and both absolute bits set (the
    // integer wins; the bytes after it are never reached).
    const Bytes b = Hex("2B000000 2D000000"
                        "0012 000003E8"                   // absolute 1000, no deltas
                        "0204"                            // ZRun: 1000, 1000
                        "0131 4000000000000000 FFFFFE"    // absolute 2.0, then -2
                        "0013 00000007 4000000000000000"  // both absolutes: 7 is read
                        "0608"                            // Y: 6 unassigned
                        "0608");                          // Z: 6 unassigned
    const std::int32_t n = 6;
    std::vector<double> q(n);
    bool raw = false;
    ASSERT_TRUE(DecodeValueStream(b.data(), b.size(), n, 0, q.data(), &raw));
    EXPECT_EQ(q, (std::vector<double>{1000, 1000, 1000, 2, 0, 7}));
    EXPECT_TRUE(raw);
    for (std::int32_t i = 0; i < n; ++i) {
        clsDPoint p;
        ASSERT_TRUE(DecodeCoordinatePoint(b.data(), b.size(), n, i, 3, &p));
        EXPECT_EQ(p.x, q[i] * 1000) << i;
        EXPECT_EQ(p.y, NUL);
    }
    bool has3D = true;
    ASSERT_TRUE(StreamHas3D(b.data(), b.size(), n, &has3D));
    EXPECT_FALSE(has3D);
}

TEST(PackedStream, LongNarrowRunsDecodeAsTheirSums) {
    // Runs of up to 255 items at the extremes of each width, counts that are not multiples
    // of four, from an integer start and from one that is not (an absolute double), into
    // whole points, plain x and y and the quantised values alike.
    struct Run {
        int count;
        int width;
        std::int32_t item;
    };
    struct Case {
        const char* name;
        const char* start;  // the opening header: count 0 with an absolute value
        double first;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"largest items", "0012 7FFFFF00", 2147483392.0, {{255, 1, 127}, {255, 2, 32767}, {255, 3, 8388607}}},
        {"smallest items", "0012 80000100", -2147483392.0, {{255, 1, -128}, {255, 2, -32768}, {255, 3, -8388608}}},
        {"short and odd runs", "0012 00000000", 0.0, {{1, 1, -1}, {2, 2, 300}, {3, 3, -70000}, {5, 1, 9}, {7, 2, -9}}},
        {"after a start that is not whole", "0011 3FF8000000000000", 1.5, {{6, 2, 1000}, {9, 1, -3}, {13, 3, 65536}}},
    };
    for (const auto& c : cases) {
        Bytes x = Hex(c.start);
        std::vector<double> want{c.first};
        for (const Run& r : c.runs) {
            x.push_back(static_cast<std::uint8_t>(r.count));
            x.push_back(static_cast<std::uint8_t>(r.width << 4));
            for (int i = 0; i < r.count; ++i) {
                for (int b = r.width - 1; b >= 0; --b) x.push_back(static_cast<std::uint8_t>(r.item >> (8 * b)));
                want.push_back(want.back() + r.item);
            }
        }
        const auto n = static_cast<std::int32_t>(want.size());
        // Y and Z: unassigned runs of at most 255.
        Bytes rest;
        for (std::int32_t left = n; left > 0; left -= 255) {
            rest.push_back(static_cast<std::uint8_t>(std::min(left, 255)));
            rest.push_back(0x08);
        }
        Bytes b(8);
        const auto yOffset = static_cast<std::uint32_t>(8 + x.size());
        const auto zOffset = static_cast<std::uint32_t>(yOffset + rest.size());
        for (int i = 0; i < 4; ++i) {
            b[i] = static_cast<std::uint8_t>(yOffset >> (8 * i));
            b[4 + i] = static_cast<std::uint8_t>(zOffset >> (8 * i));
        }
        b.insert(b.end(), x.begin(), x.end());
        for (int axis = 1; axis < 3; ++axis) b.insert(b.end(), rest.begin(), rest.end());

        std::vector<double> q(n), px(n), py(n);
        std::vector<clsDPoint> points(n);
        ASSERT_TRUE(DecodeValueStream(b.data(), b.size(), n, 0, q.data(), nullptr)) << c.name;
        ASSERT_TRUE(DecodeCoordinateStream(b.data(), b.size(), n, 3, points.data())) << c.name;
        ASSERT_TRUE(DecodeCoordinateXY(b.data(), b.size(), n, 3, px.data(), py.data())) << c.name;
        for (std::int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(q[i], want[i]) << c.name << " " << i;
            ASSERT_EQ(points[i].x, want[i] * 1000) << c.name << " " << i;
            ASSERT_EQ(px[i], want[i] * 1000) << c.name << " " << i;
            ASSERT_EQ(points[i].y, NUL) << c.name << " " << i;
            ASSERT_EQ(py[i], NUL) << c.name << " " << i;
        }
    }
}

// ---- Round trips ----

TEST(PackedStream, RoundTripsEveryShapeOfValues) {
    struct Case {
        std::string name;
        std::vector<clsDPoint> points;
    };
    std::vector<Case> cases;
    cases.push_back({"single point", {{123456789.4, -987654321.6, 1500}}});
    cases.push_back({"half steps round away from zero", {{1500, -1500}, {1499, -1499}, {-500, 500}, {0, 0}}});
    {
        std::vector<clsDPoint> p;
        for (int i = 0; i < 700; ++i) p.emplace_back(i < 100 || i > 400 ? i * 1000.0 : NUL, 5000.0, NUL);
        cases.push_back({"301 unassigned x in a row", p});
    }
    {
        std::vector<clsDPoint> p;
        for (int i = 0; i < 100; ++i) p.emplace_back(1e9 + i * 7000.0, -2e9 - i * 300000.0, i * 1000.0);
        cases.push_back({"delta runs longer than 30", p});
    }
    for (int n : {499, 500, 501, 1000, 1001, 1499}) cases.push_back({"block edge " + std::to_string(n), RandomWalk(n, n)});
    {
        // Blocks that open with unassigned values and then an assigned one, after an
        // earlier block left the running value elsewhere.
        std::vector<clsDPoint> p = RandomWalk(1200, 7);
        for (int i = 500; i < 530; ++i) p[i].x = NUL;
        for (int i = 1000; i < 1001; ++i) p[i].y = NUL;
        cases.push_back({"blocks opening unassigned", p});
    }
    cases.push_back({"beyond 2^31 steps",
                     {{5e12, -5e12}, {-5e12, 5e12}, {5e12 + 1000, 1e15}, {1000, 1e15 + 3000}, {2147483648000.0, -2147483649000.0},
                      {2147483647000.0, -2147483648000.0}, {-1e18, 1e18}, {7, 7}}});
    cases.push_back({"a lone raw value between small ones", {{1000, 0}, {3e12, 0}, {3e12 + 2000, 0}, {4000, 0}, {5000, 0}}});
    // The raw value 0 after a raw start and the class-4 value from 0 right after it both
    // want the same header as their absolute value.
    cases.push_back({"two absolutes for one header", {{3e12, 0}, {3e12 + 1000, 0}, {0, 0}, {1e11, 0}}});
    cases.push_back({"two absolutes with a run after", {{3e12, 0}, {3e12 + 1000, 0}, {0, 0}, {1e11, 0}, {1e11 + 5000, 0}}});
    cases.push_back({"not numbers and infinities",
                     {{std::numeric_limits<double>::infinity(), 1000}, {-std::numeric_limits<double>::infinity(), 2000},
                      {std::nan(""), 3000}, {4000, 4000}, {-1e308, 1e307}}});
    {
        std::vector<clsDPoint> p;
        for (int i = 0; i < 20; ++i) p.emplace_back(i % 2 ? 8388607000.0 * (i % 4 - 2) : -128000.0 * i, i * 32768000.0, NUL);
        cases.push_back({"every width and class edge", p});
    }
    for (const auto& c : cases) ExpectRoundTrip(c.points, c.name);
}

TEST(PackedStream, AStepAsLargeAsTheUnassignedMarkKeepsItsValue) {
    // At precision 0 two values can lie exactly UNASSIGNED_DOUBLE apart: the step must be
    // stored whole, not taken for a missing value.
    const double low = std::ldexp(1.0, 1020), high = UNASSIGNED_DOUBLE + std::ldexp(1.0, 1020);
    ASSERT_EQ(high - low, UNASSIGNED_DOUBLE);
    const std::vector<clsDPoint> points = {{low, 1000}, {high, 2000}, {low, 3000}};
    Stream s(EncodeCoordinateStream(points.data(), 3, 0));
    ASSERT_TRUE(s);
    std::vector<clsDPoint> back(3);
    ASSERT_TRUE(DecodeCoordinateStream(s.get(), PackedStreamBlockSize(s.get()), 3, 0, back.data()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i].x, points[i].x) << i;
}

TEST(PackedStream, LongRunsSplitIntoChunksThatReopenWithAnAbsolute) {
    std::vector<clsDPoint> points;
    for (int i = 0; i < 2000; ++i) points.emplace_back(1e6 + i * 1000.0, i < 600 ? NUL : 2e6, NUL);
    Stream s = Encode(points);
    const Bytes b = BytesOf(s);

    // X: every header opens with an absolute value (the first of each block of 500, then
    // one taken out of the run after each chunk) and carries at most 30 deltas.
    const auto x = Headers(b, 0);
    int values = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].type(), PACKED_DELTA_RUN);
        EXPECT_LE(x[i].count, PACKED_MAX_DELTA_RUN);
        EXPECT_TRUE(x[i].absolute()) << "header " << i;
        values += x[i].count + 1;
    }
    EXPECT_EQ(values, 2000);

    // Y: 600 unassigned values: 255 + 245 in the first block, 100 in the second.
    const auto y = Headers(b, 1);
    ASSERT_GE(y.size(), 3u);
    EXPECT_EQ(y[0].count, 255);
    EXPECT_EQ(y[1].count, 245);
    EXPECT_EQ(y[2].count, 100);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(y[i].type(), PACKED_UARUN);

    // Z: unassigned throughout: 255 + 245 per block and nothing else.
    const auto z = Headers(b, 2);
    ASSERT_EQ(z.size(), 8u);
    for (const auto& h : z) {
        EXPECT_EQ(h.type(), PACKED_UARUN);
        EXPECT_EQ(h.flags, 0x08);
    }
    bool has3D = true;
    ASSERT_TRUE(StreamHas3D(b.data(), b.size(), 2000, &has3D));
    EXPECT_FALSE(has3D);
    points[1999].z = 0;
    s = Encode(points);
    ASSERT_TRUE(StreamHas3D(s.get(), PackedStreamBlockSize(s.get()), 2000, &has3D));
    EXPECT_TRUE(has3D);
}

TEST(PackedStream, AMillionPointRandomWalkRoundTrips) {
    // Large enough to be written past the caches: heights now and then, in long stretches
    // and not at all; y unassigned, repeated and beyond 32 bits, each across chunk edges.
    std::vector<clsDPoint> points = RandomWalk(1000000, 42);
    for (std::size_t i = 0; i < 300000; i += 1000) points[i].z = static_cast<double>(i);
    for (std::size_t i = 400100; i < 402000; ++i) points[i].z = static_cast<double>(i % 97) * 1000.0;
    for (std::size_t i = 500300; i < 501000; ++i) points[i].y = NUL;
    for (std::size_t i = 600000; i < 600700; ++i) points[i].y = 12345000.0;
    for (std::size_t i = 700500; i < 700600; ++i) points[i].y = 7e15 + static_cast<double>(i) * 3e12;
    ExpectRoundTrip(points, "random walk");
}

TEST(PackedStream, RandomAccessEqualsSequentialDecoding) {
    std::mt19937 rng(3);
    std::vector<clsDPoint> points = RandomWalk(3000, 11, 2e7);
    for (auto& p : points) {
        const auto r = rng() % 40;
        if (r == 0) p.x = NUL;
        if (r == 1) p.y = 4e12 + (rng() % 7) * 1000.0;
        if (r == 2) p.z = (rng() % 3) * 1e6;
        if (r == 3) p.x = 0;
    }
    const auto n = static_cast<std::int32_t>(points.size());
    Stream s = Encode(points);
    const std::size_t size = PackedStreamBlockSize(s.get());
    std::vector<clsDPoint> all(points.size());
    ASSERT_TRUE(DecodeCoordinateStream(s.get(), size, n, 3, all.data()));
    for (std::int32_t i = 0; i < n; ++i) {
        clsDPoint p;
        ASSERT_TRUE(DecodeCoordinatePoint(s.get(), size, n, i, 3, &p));
        ASSERT_TRUE(p.x == all[i].x && p.y == all[i].y && p.z == all[i].z) << i;
    }
    clsDPoint p;
    EXPECT_FALSE(DecodeCoordinatePoint(s.get(), size, n, n, 3, &p));
    EXPECT_FALSE(DecodeCoordinatePoint(s.get(), size, n, -1, 3, &p));
}

TEST(PackedStream, FindsPointsByTheirQuantisedValues) {
    // Quantised: (1, 2), (5, 6, 7), (1, 2, 9), (1, 2).
    const std::vector<clsDPoint> points = {{1000, 2000}, {5000, 6000, 7000}, {1000, 2000, 9000}, {1400, 1600}};
    Stream s = Encode(points);
    const std::size_t size = PackedStreamBlockSize(s.get());
    struct Case {
        clsDPoint probe;
        bool compareZ;
        std::int32_t start;
        std::int32_t found;
    };
    const Case cases[] = {
        {{1000, 2000}, false, POINT_INDEX_START, 0},
        {{1000, 2000}, false, 1, 2},
        {{1000, 2000}, false, 3, 3},
        {{1000, 2000}, false, 4, -1},
        {{1499, 1501}, false, 0, 0},
        {{1000, 2000, 9000}, true, 0, 2},
        {{1000, 2000}, true, 1, 2},  // an unassigned probe z is not compared
        {{5000, 6000, 7400}, true, 0, 1},
        {{5000, 6000, 7600}, true, 0, -1},
    };
    for (const auto& c : cases) {
        std::int32_t found = 99;
        ASSERT_TRUE(FindPackedPoint(s.get(), size, 4, c.probe, c.compareZ, c.start, &found));
        EXPECT_EQ(found, c.found) << c.probe.x << "," << c.probe.y << "," << c.probe.z << " from " << c.start;
    }
    std::int32_t count = 0;
    ASSERT_TRUE(CountPackedPoint(s.get(), size, 4, clsDPoint(1000, 2000), &count));
    EXPECT_EQ(count, 3);
}

// ---- Damaged streams ----

TEST(PackedStream, DamagedStreamsAreRefusedNeverReadBeyond) {
    struct Case {
        const char* what;
        std::int32_t n;
        const char* bytes;
        bool zOnly = false;  // drawing reads X and Y only
    };
    const Case cases[] = {
        {"shorter than the offsets", 2, "0800 0000"},
        {"y offset inside the offsets", 1, "04000000 08000000 0108"},
        {"z offset before y", 1, "0A000000 09000000 0108 0108"},
        {"z offset beyond the end", 1, "0A000000 40000000 0108 0108"},
        {"negative offset", 1, "FFFFFFFF 0A000000 0108 0108"},
        {"header cut short", 1, "09000000 0B000000 01 0108 0108"},
        {"absolute int cut short", 1, "0C000000 0E000000 0012 0000 0108 0108"},
        {"absolute double cut short", 1, "0E000000 10000000 0011 000000000000 0108 0108"},
        {"payload beyond its stream", 3, "0C000000 0E000000 0310 0102 0308 0308"},
        {"payload beyond the end", 3, "0A000000 0C000000 0308 0308 0310 01", true},
        {"delta width 0", 1, "0A000000 0C000000 0100 0108 0108"},
        {"delta width 5", 1, "0B000000 0D000000 0150 01 0108 0108"},
        {"raw run of width 4", 1, "0E000000 10000000 014C 00000001 0108 0108"},
        {"unassigned run with items", 1, "0A000000 0C000000 0128 0108 0108"},
        {"fewer values than points", 4, "0A000000 0C000000 0308 0408 0408"},
        {"unassigned heights, then a header cut short", 3, "0A000000 0C000000 0308 0308 0208 01", true},
        {"no values at all", 1, "08000000 08000000"},
        {"only no-op headers", 1, "0E000000 10000000 0000 0000 0000 0108 0108"},
        // Found by the fuzzer (mutations of the golden streams).
        {"sound X and Y, no Z at all", 2, "10000000 18000000 0212 0007A520 0C7E 0212 62626262 6230", true},
        {"unassigned run of width 2 after a header with both absolutes", 4,
         "21000000 2A000000 0110 00 0003 E8020206 002B 0000002D000000001200F8F8F8F8F80000000020037070"},
        {"thousands of points in a stream of four", 3334,
         "21000000 23000000 0112 000003E8 02 028C 41F2A05F20000000 0000001200000000 0000 000408"},
    };
    for (const auto& c : cases) {
        const Bytes b = Hex(c.bytes);
        // A copy of exactly the stream's size, so that the sanitizer sees any read past it.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[b.size()]);
        std::memcpy(exact.get(), b.data(), b.size());
        const std::uint8_t* data = exact.get();
        const std::size_t size = b.size();
        std::vector<clsDPoint> out(c.n + 1);
        std::size_t used = 0;
        EXPECT_FALSE(CheckPackedStream(data, size, c.n)) << c.what;
        EXPECT_FALSE(DecodeCoordinateStream(data, size, c.n, 3, out.data())) << c.what;
        std::vector<double> x(c.n + 1), y(c.n + 1);
        EXPECT_FALSE(DecodeCoordinateXY(data, size, c.n, 3, x.data(), y.data())) << c.what;
        EXPECT_FALSE(DecodeCoordinatePoint(data, size, c.n, c.n - 1, 3, out.data())) << c.what;
        EXPECT_EQ(DecodeToDevicePoints(data, size, c.n, out.data(), clsTransform(), 32767), c.zOnly) << c.what;
        bool has3D = false;
        std::int32_t found = 0;
        // These read only part of the string; they may succeed, but never read outside it.
        PackedStreamSize(data, size, c.n, &used);
        StreamHas3D(data, size, c.n, &has3D);
        FindPackedPoint(data, size, c.n, clsDPoint(0, 0), true, 0, &found);
    }
}
