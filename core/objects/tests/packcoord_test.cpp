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
#include "core/view/COREAPP.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"
#include "orbel/DXFORM.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

constexpr double NUL = UNASSIGNED_DOUBLE;

using Bytes = std::vector<std::uint8_t>;

struct StreamDeleter {
    void operator()(std::uint8_t* p) const { FreePackedStream(p); }
};
using Stream = std::unique_ptr<std::uint8_t, StreamDeleter>;

Stream Encode(const std::vector<clsDPoint>& points) {
    return Stream(EncodeCoordinateStream(points.data(), static_cast<std::int32_t>(points.size())));
}

Bytes BytesOf(const Stream& s) { return Bytes(s.get(), s.get() + PackedStreamBlockSize(s.get())); }

Bytes Hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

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

std::vector<clsDPoint> RandomWalk(std::int32_t n, std::uint32_t seed, double step = 5000.0) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, step);
    std::vector<clsDPoint> points;
    points.reserve(n);
    double x = 512345678.0, y = 187654321.0;
    for (std::int32_t i = 0; i < n; ++i) {
        x += d(rng);
        y += d(rng);
        points.emplace_back(x, y);
    }
    return points;
}

}  // namespace

// ---- The two worked examples, byte for byte ----

TEST(PackedStream, WorkedExamplesEncodeByteForByteAndDecodeBack) {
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
                        "0012 000003E8"                   // 1000
                        "0204"                            // ZRun: 1000, 1000
                        "0131 4000000000000000 FFFFFE"    // absolute 2.0, then -2
                        "0013 00000007 4000000000000000"  // 7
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
    std::vector<clsDPoint> points = RandomWalk(1000000, 42);
    for (std::size_t i = 0; i < points.size(); i += 1000) points[i].z = static_cast<double>(i);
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
        {"no values at all", 1, "08000000 08000000"},
        {"only no-op headers", 1, "0E000000 10000000 0000 0000 0000 0108 0108"},
        // Found by the fuzzer (mutations of the worked examples).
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

TEST(CompressedPointList, ADamagedStoredStreamIsReportedOnceAndRefusesChanges) {
    const Bytes b = Hex("0C000000 0E000000 0310 0102 0308 0308");  // 3 points, X payload cut
    std::uint8_t* block = CopyPackedStream(b.data(), b.size());
    auto& prompter = scriptedPrompter();
    prompter.expect(ui::IDOK, "Packed coordinate stream damaged");
    clsPointListHolder holder;
    ASSERT_EQ(holder.CreateFromStored(3, block, Rectangle(0, 0, 10, 10), false), PL_DONE);
    clsPointList* list = holder.GetList();
    ASSERT_EQ(list->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    clsDPoint p;
    EXPECT_EQ(list->GetPoint(0, &p), PL_FAILED);
    clsDPoint* array = nullptr;
    std::int32_t capacity = 0;
    EXPECT_EQ(list->CopyPointsOut(&array, &capacity), 0);
    FreePointArray(array);
    EXPECT_EQ(list->AddPoint(clsDPoint(1000, 1000)), PL_FAILED);
    EXPECT_EQ(holder.GetList(), list);
    // The stored bytes go back out as they came.
    const void* raw = nullptr;
    EXPECT_EQ(list->GetRawData(&raw), b.size());
    EXPECT_EQ(std::memcmp(raw, b.data(), b.size()), 0);
    EXPECT_EQ(prompter.boxes().size(), 1u);
}

// ---- Drawing: the integer path against the general one ----

namespace {

struct DevicePairs {
    std::vector<std::int32_t> x, y;
};

DevicePairs Draw(const Stream& s, std::int32_t n, const clsTransform& t, std::int32_t limit, bool fast) {
    std::vector<clsDPoint> array(n);
    FastDrawingSwitch = fast ? 1 : 0;
    const bool ok = DecodeToDevicePoints(s.get(), PackedStreamBlockSize(s.get()), n, array.data(), t, limit);
    FastDrawingSwitch = 0;
    EXPECT_TRUE(ok);
    DevicePairs out;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t x, y;
        GetDevicePair(array.data(), i, &x, &y);
        out.x.push_back(x);
        out.y.push_back(y);
    }
    return out;
}

// Draws the points both ways. Truncated divisors cost about one unit in 5000 of the
// offset from the first point, and each truncation one unit.
void ExpectPathsAgree(const std::vector<clsDPoint>& points, const clsTransform& t, std::int32_t limit,
                      const std::string& what) {
    const auto n = static_cast<std::int32_t>(points.size());
    Stream s = Encode(points);
    const DevicePairs general = Draw(s, n, t, limit, false);
    const DevicePairs fast = Draw(s, n, t, limit, true);
    for (std::int32_t i = 0; i < n; ++i) {
        const double dx = std::fabs(points[i].x - points[0].x), dy = std::fabs(points[i].y - points[0].y);
        const double slackX = 3 + (std::fabs(t.A()) * dx + std::fabs(t.B()) * dy) / 4000;
        const double slackY = 3 + (std::fabs(t.C()) * dx + std::fabs(t.D()) * dy) / 4000;
        ASSERT_LE(std::abs(fast.x[i] - general.x[i]), slackX) << what << " point " << i;
        ASSERT_LE(std::abs(fast.y[i] - general.y[i]), slackY) << what << " point " << i;
    }
}

}  // namespace

TEST(DeviceCoding, IntegerPathAgreesWithTheGeneralPath) {
    const std::vector<clsDPoint> points = RandomWalk(5000, 5, 20000.0);
    const double k = 1.0 / 2345.6;  // about 2.3 mm a pixel
    struct Case {
        const char* what;
        clsTransform t;
    };
    const Case cases[] = {
        {"view, y up", clsTransform(k, 0, 0, k, -204000, -75000)},
        {"view, y down", clsTransform(k, 0, 0, -k, -204000, 75100)},
        {"quarter turn", clsTransform(0, -k, k, 0, 75000, -204000)},
        {"near quarter turn", clsTransform(k * 0.0174524, -k * 0.9998477, k * 0.9998477, k * 0.0174524, 71000, -207000)},
        {"rotated", clsTransform(k * 0.8, -k * 0.6, k * 0.6, k * 0.8, -120000, -180000)},
        {"shear (b = 0, c not)", clsTransform(k, 0, k * 0.3, k, -204000, -229000)},
        {"unequal axes", clsTransform(k, 0, 0, 40 * k, -204000, -3000000)},
        {"zoomed in", clsTransform(0.05, 0, 0, 0.05, -25600000, -9400000)},
    };
    for (const auto& c : cases) ExpectPathsAgree(points, c.t, 1 << 30, c.what);
}

TEST(DeviceCoding, ExactScalesGiveIdenticalPairsWithLimiting) {
    // One pixel a millimetre: every divisor is a power of two and both paths are exact.
    const std::vector<clsDPoint> points = RandomWalk(3000, 9, 3e6);
    const auto n = static_cast<std::int32_t>(points.size());
    Stream s = Encode(points);
    const clsTransform t(0.001, 0, 0, -0.001, -512345, 187654);
    for (std::int32_t limit : {32767, 1000, 1 << 30}) {
        const DevicePairs general = Draw(s, n, t, limit, false);
        const DevicePairs fast = Draw(s, n, t, limit, true);
        EXPECT_EQ(fast.x, general.x) << limit;
        EXPECT_EQ(fast.y, general.y) << limit;
    }
}

TEST(DeviceCoding, LongFeaturesAtHighZoomFallBackInsteadOfOverflowing) {
    // 4000 km end to end, up to 1000 pixels a micron: where the shifted deltas or the
    // results leave the integers, points take the general path (the sanitizer build
    // flags any overflow).
    std::vector<clsDPoint> points;
    for (int i = 0; i <= 40; ++i) points.emplace_back(-2e12 + i * 1e11, 2e12 - i * 1e11);
    points.emplace_back(-2e12 + 1000, 2e12);
    points.emplace_back(-2e12 + 3000, 2e12 - 5000);
    for (double zoom : {1000.0, 1.0, 0.05})
        ExpectPathsAgree(points, clsTransform(zoom, 0, 0, zoom, 2e12 * zoom, -2e12 * zoom), 1 << 30,
                         "zoom " + std::to_string(zoom));
}

TEST(DeviceCoding, KeptDivisorsFollowEveryCoefficient) {
    // Two transforms sharing a and c but not b and d: the second must not draw with the
    // first one's divisors.
    const std::vector<clsDPoint> points = RandomWalk(200, 21, 1e6);
    Stream s = Encode(points);
    Draw(s, 200, clsTransform(0.001, 0, 0, 0.001, 0, 0), 1 << 30, true);
    ExpectPathsAgree(points, clsTransform(0.001, 0.0005, 0, 0.004, 0, 0), 1 << 30, "second");
}

TEST(DeviceCoding, RawAndUnassignedValuesTakeTheGeneralPath) {
    const std::vector<clsDPoint> points = {{1000, 1000}, {5e12, 2000}, {NUL, 3000}, {4000, 4000}};
    Stream s = Encode(points);
    const clsTransform t(0.001, 0, 0, 0.001, 0, 0);
    const DevicePairs general = Draw(s, 4, t, 32767, false);
    const DevicePairs fast = Draw(s, 4, t, 32767, true);
    EXPECT_EQ(fast.x, general.x);
    EXPECT_EQ(fast.y, general.y);
    EXPECT_EQ(general.x[0], 1);
    EXPECT_EQ(general.y[3], 4);
}

// ---- The compressed list ----

namespace {

struct QueueDrain {
    QueueDrain() {
        while (GetCoreApp()->GetCompactionQueue().CompactOldest() == PL_DONE) {}
    }
};

std::vector<clsDPoint> Square() { return {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}; }

}  // namespace

TEST(CompressedPointList, TwoPointsAreCompressedAndTheFirstChangeExpands) {
    QueueDrain drain;
    const std::vector<clsDPoint> points = {{1000, 2000}, {3000, 5000}};
    clsPointListHolder holder;
    ASSERT_EQ(holder.Create(2, points.data()), PL_DONE);
    clsPointList* list = holder.GetList();
    EXPECT_EQ(list->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    list->SetClosed(true);  // a field only: no expansion
    EXPECT_EQ(holder.GetList(), list);
    EXPECT_TRUE(list->IsClosed());
    EXPECT_EQ(list->Compact(), list);

    EXPECT_EQ(list->AddPoint(clsDPoint(7000, 1000)), PL_DONE);
    clsPointList* now = holder.GetList();
    EXPECT_EQ(now->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(now->GetCount(), 3);
    EXPECT_TRUE(now->IsClosed());
    EXPECT_TRUE(GetCoreApp()->GetCompactionQueue().Contains(now));
    clsDPoint p;
    ASSERT_EQ(now->GetPoint(1, &p), PL_DONE);
    EXPECT_EQ(p.x, 3000);
}

TEST(CompressedPointList, RemovingOneOfTwoPointsLeavesAGenericListOfOne) {
    QueueDrain drain;
    const std::vector<clsDPoint> points = {{1000, 2000}, {3000, 5000}};
    clsPointListHolder holder;
    holder.Create(2, points.data());
    EXPECT_EQ(holder.GetList()->RemovePoint(0), PL_DONE);
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(holder.GetList()->GetCount(), 1);
    // Compaction makes it a single-point list.
    holder.GetList()->Compact();
    EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_SINGLE_POINT_LIST);
}

TEST(CompressedPointList, RawDataRebuildsTheSameListFromStoredBytes) {
    std::vector<clsDPoint> points = RandomWalk(777, 4);
    points[5].z = 12000;
    clsPointListHolder holder;
    holder.Create(777, points.data());
    const clsPointList* list = holder.GetList();
    const void* raw = nullptr;
    const std::size_t size = list->GetRawData(&raw);
    Stream again(EncodeCoordinateStream(points.data(), 777));
    ASSERT_EQ(size, PackedStreamBlockSize(again.get()));
    EXPECT_EQ(std::memcmp(raw, again.get(), size), 0);

    clsPointListHolder stored;
    ASSERT_EQ(stored.CreateFromStored(777, CopyPackedStream(static_cast<const std::uint8_t*>(raw), size),
                                      list->GetBounds(), true),
              PL_DONE);
    const clsPointList* copy = stored.GetList();
    EXPECT_EQ(copy->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_TRUE(copy->IsClosed());
    EXPECT_TRUE(copy->Is3D());
    for (std::int32_t i = 0; i < 777; ++i) {
        clsDPoint a, b;
        ASSERT_EQ(list->GetPoint(i, &a), PL_DONE);
        ASSERT_EQ(copy->GetPoint(i, &b), PL_DONE);
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << i;
    }
}

TEST(CompressedPointList, AnswersReadsFromTheStream) {
    clsPointListHolder holder;
    auto square = Square();
    square[1].x = 10400;  // bounds snap to whole millimetres around the points
    holder.Create(4, square.data());
    clsPointList* list = holder.GetList();
    const Rectangle b = list->GetBounds();
    EXPECT_EQ(b.MinX(), 0);
    EXPECT_EQ(b.MaxX(), 11000);
    EXPECT_FALSE(list->Is3D());
    EXPECT_EQ(list->GetLength(), 30000);  // 10400 came back as 10000
    list->SetClosed(true);
    EXPECT_EQ(list->GetLength(), 40000);
    EXPECT_EQ(list->GetLengthBetween(3, 1), 20000);
    const Rectangle range = list->GetRangeBounds(3, 0);
    EXPECT_EQ(range.MinX(), 0);
    EXPECT_EQ(range.MaxX(), 0);
    EXPECT_EQ(range.MaxY(), 10000);
    EXPECT_EQ(list->GetRangeBounds(2, 2).MaxX(), 11000);

    clsDPoint out[3];
    EXPECT_EQ(list->GetPoints(out, 2, 5), 2);
    EXPECT_EQ(out[0].x, 10000);
    EXPECT_EQ(out[1].y, 10000);
    EXPECT_EQ(list->GetPoints(out, 4, 1), 0);
    clsDPoint last;
    EXPECT_EQ(list->GetLastPoint(&last), PL_DONE);
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(list->GetPoint(4, &last), PL_NOT_FOUND);

    clsPointIterator it = list->GetRangeIterator(3, 1);
    std::vector<double> ys;
    for (clsDPoint p; it.Next(&p) == PL_DONE;) ys.push_back(p.y);
    EXPECT_EQ(ys, (std::vector<double>{10000, 10000, 0}));
}

TEST(CompressedPointList, FindPointReportsBoundsThatLookUnsnapped) {
    clsPointListHolder holder;
    const auto square = Square();
    holder.Create(4, square.data());
    const clsPointList* list = holder.GetList();
    std::int32_t index = -1;
    EXPECT_EQ(list->FindPoint(clsDPoint(10000, 10000), &index, POINT_INDEX_START), PL_DONE);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list->FindPoint(clsDPoint(0, 0), &index, 1), PL_NOT_FOUND);
    EXPECT_EQ(list->CountOccurrences(clsDPoint(0, 400)), 1);

    auto& prompter = scriptedPrompter();
    EXPECT_EQ(list->FindPoint(clsDPoint(1e9, 1e9), &index, 0), PL_NOT_FOUND);
    EXPECT_TRUE(prompter.boxes().empty());
    prompter.expect(ui::IDOK, "Bounding box possibly not set to precision.");
    EXPECT_EQ(list->FindPoint(clsDPoint(10001, 5000), &index, 0), PL_NOT_FOUND);
    EXPECT_EQ(prompter.boxes().size(), 1u);
}

TEST(CompressedPointList, ClonesAndCopiesIntoOtherLists) {
    clsPointListHolder holder;
    const auto square = Square();
    holder.Create(4, square.data());
    holder.GetList()->SetClosed(true);
    std::unique_ptr<clsPointList> copy(holder.GetList()->CloneInto(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(copy->GetHolder(), nullptr);
    EXPECT_TRUE(copy->IsClosed());
    clsDPoint p;
    ASSERT_EQ(copy->GetPoint(2, &p), PL_DONE);
    EXPECT_EQ(p.y, 10000);
    // Without a holder nothing can take its place: changes are refused.
    EXPECT_EQ(copy->AddPoint(clsDPoint(1, 1)), PL_FAILED);
    EXPECT_EQ(copy->GetEditable(), copy.get());
    EXPECT_EQ(copy->GetCount(), 4);

    clsGenericPointList target;
    ASSERT_EQ(holder.GetList()->CloneInto(&target), &target);
    EXPECT_EQ(target.GetCount(), 4);
    EXPECT_TRUE(target.IsClosed());

    // Into itself: the list expands in its holder while the copy still needs its bounds
    // and closed flag (the sanitizer build sees any read of the deleted list).
    clsPointList* self = holder.GetList();
    const Rectangle bounds = self->GetBounds();
    clsPointList* grown = self->CloneInto(self);
    ASSERT_EQ(grown, holder.GetList());
    EXPECT_EQ(grown->GetClassID(), CLASSID_GENERIC_POINT_LIST);
    EXPECT_EQ(grown->GetCount(), 8);
    EXPECT_TRUE(grown->IsClosed());
    EXPECT_EQ(grown->GetBounds().MaxX(), bounds.MaxX());
}

TEST(CompressedPointList, BoundsFollowTheGenericRulesWithUnassignedOrdinates) {
    // Ranges where every x (or y) is unassigned included.
    const std::vector<clsDPoint> points = {{NUL, 0}, {NUL, 1000}, {5000, 2000}, {3000, NUL}, {-2000, 4000}, {1000, NUL}};
    const auto n = static_cast<std::int32_t>(points.size());
    clsPointListHolder holder;
    holder.Create(n, points.data());
    const clsPointList* compressed = holder.GetList();
    ASSERT_EQ(compressed->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    clsGenericPointList generic;
    generic.AddPoints(n, points.data(), false);
    auto same = [](const Rectangle& a, const Rectangle& b) {
        return a.MinX() == b.MinX() && a.MinY() == b.MinY() && a.Width() == b.Width() && a.Height() == b.Height();
    };
    EXPECT_TRUE(same(compressed->GetBounds(), generic.GetBounds()));
    for (std::int32_t from = -1; from <= n; ++from) {
        for (std::int32_t to = -1; to <= n; ++to)
            EXPECT_TRUE(same(compressed->GetRangeBounds(from, to), generic.GetRangeBounds(from, to)))
                << from << ".." << to;
    }
    EXPECT_EQ(compressed->GetRangeBounds(0, 1).MinX(), NUL);
}

TEST(CompressedPointList, ChangesForwardToTheExpandedList) {
    QueueDrain drain;
    const auto square = Square();
    struct Case {
        const char* what;
        std::int32_t (*change)(clsPointList*);
        std::int32_t result;
        std::int32_t count;
    };
    const Case cases[] = {
        {"Reverse", [](clsPointList* l) { return l->Reverse(); }, 0, 4},
        {"Rotate", [](clsPointList* l) { return l->Rotate(1); }, 1, 4},  // open list: 1
        {"RemoveAll", [](clsPointList* l) { return l->RemoveAll(); }, 0, 0},
        {"RemovePoints", [](clsPointList* l) { return l->RemovePoints(1, 2); }, 0, 2},
        {"ReplacePoint out of range", [](clsPointList* l) { return l->ReplacePoint(clsDPoint(), 4); }, -3, 4},
        {"SetPoint appends", [](clsPointList* l) { return l->SetPoint(4, clsDPoint(5000, 5000)); }, 0, 5},
        {"AddPoints", [](clsPointList* l) {
             const clsDPoint more[2] = {{1, 1}, {2, 2}};
             return l->AddPoints(2, more, false);
         }, 0, 6},
        {"AddPointList of itself", [](clsPointList* l) { return l->AddPointList(l); }, 0, 8},
        {"CopyFrom itself", [](clsPointList* l) { return l->CopyFrom(l); }, 0, 4},
        {"MoveTo", [](clsPointList* l) { return l->MoveTo(clsDPoint(5000, 5000)); }, 0, 4},
        {"Transform", [](clsPointList* l) { return l->Transform(clsTransform(1, 0, 0, 1, 1000, 0)); }, 0, 4},
    };
    for (const auto& c : cases) {
        clsPointListHolder holder;
        holder.Create(4, square.data());
        EXPECT_EQ(c.change(holder.GetList()), c.result) << c.what;
        EXPECT_EQ(holder.GetList()->GetClassID(), CLASSID_GENERIC_POINT_LIST) << c.what;
        EXPECT_EQ(holder.GetList()->GetCount(), c.count) << c.what;
    }
    clsPointListHolder holder;
    holder.Create(4, square.data());
    clsPointList* editable = holder.GetList()->GetEditable();
    EXPECT_EQ(editable, holder.GetList());
    EXPECT_EQ(editable->GetClassID(), CLASSID_GENERIC_POINT_LIST);
}

TEST(CompressedPointList, ExpandingWithAFullQueueNeverLosesTheListBeingRead) {
    // The oldest queued list is the one the change reads from; making room in the queue
    // compacts it, which must not happen while the change still reads it.
    QueueDrain drain;
    const auto square = Square();
    std::vector<std::unique_ptr<clsPointListHolder>> queued;
    for (std::int32_t i = 0; i < COMPACTION_UPPER_MARK; ++i) {
        queued.push_back(std::make_unique<clsPointListHolder>());
        queued.back()->Create(4, square.data());
        queued.back()->GetList()->AddPoint(clsDPoint(20000.0 + i * 1000, 0));
    }
    ASSERT_EQ(GetCoreApp()->GetCompactionQueue().GetCount(), COMPACTION_UPPER_MARK);
    clsPointListHolder holder;
    holder.Create(4, square.data());
    ASSERT_EQ(holder.GetList()->AddPointList(queued[0]->GetList()), PL_DONE);
    EXPECT_EQ(holder.GetList()->GetCount(), 9);
    clsDPoint p;
    ASSERT_EQ(holder.GetList()->GetPoint(8, &p), PL_DONE);
    EXPECT_EQ(p.x, 20000);
    EXPECT_EQ(queued[0]->GetList()->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    EXPECT_EQ(GetCoreApp()->GetCompactionQueue().GetCount(), COMPACTION_UPPER_MARK);
}

TEST(CompressedPointList, CompactionOfAnEmptyListIsTheHeaderAlone) {
    clsPointListHolder holder;
    holder.Create(0, nullptr);
    clsPointList* compact = holder.GetList()->Compact();
    ASSERT_EQ(compact, holder.GetList());
    EXPECT_EQ(compact->GetClassID(), CLASSID_COMPRESSED_POINT_LIST);
    const void* raw = nullptr;
    ASSERT_EQ(compact->GetRawData(&raw), 8u);
    EXPECT_EQ(std::memcmp(raw, Hex("08000000 08000000").data(), 8), 0);
}

TEST(CompressedPointList, DrawsLikeTheGenericList) {
    const std::vector<clsDPoint> points = RandomWalk(1000, 8, 1e5);
    clsPointListHolder holder;
    holder.Create(1000, points.data());
    clsGenericPointList generic;
    generic.AddPoints(1000, points.data(), false);
    const clsTransform t(1.0 / 3000, 0, 0, -1.0 / 3000, -170000, 62000);
    clsDPoint* a = nullptr;
    clsDPoint* b = nullptr;
    std::int32_t ca = 0, cb = 0;
    ASSERT_EQ(holder.GetList()->ToDevicePoints(t, &a, &ca, 32767), 1000);
    ASSERT_EQ(generic.ToDevicePoints(t, &b, &cb, 32767), 1000);
    EXPECT_GE(ca, 1000);
    for (std::int32_t i = 0; i < 1000; ++i) {
        std::int32_t ax, ay, bx, by;
        GetDevicePair(a, i, &ax, &ay);
        GetDevicePair(b, i, &bx, &by);
        EXPECT_LE(std::abs(ax - bx), 1) << i;
        EXPECT_LE(std::abs(ay - by), 1) << i;
    }
    FreePointArray(a);
    FreePointArray(b);
}
