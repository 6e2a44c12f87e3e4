// The basekit exports, called through the module as the programs that declare them do.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "modules/basekit/BASEKIT.h"
#include "platform/com/bstr.h"
#include "platform/com/categories.h"
#include "platform/com/loader.h"
#include "platform/com/oledate.h"
#include "platform/registry/registry.h"
#include "platform/sys/library.h"
#include "platform/testing/testing.h"

namespace fs = std::filesystem;
using namespace platform::com;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::Key;
using platform::testing::testData;
using platform::testing::testHome;

namespace {

// The exports, bound by name from the module.
struct Basekit {
    // Must stay the first member: the pointers below are initialised in order of declaration, and
    // fn looks them up in lib.
    platform::sys::NativeLibrary* lib = ModuleLoader::open(BASEKIT_MODULE);
    template <class F>
    F* fn(const char* name) {
        // A missing module or export fails the check and leaves a null pointer, so the failure
        // names the function before any test calls it.
        auto* f = lib ? lib->function<F*>(name) : nullptr;
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    // decltype takes only the type from the header and does not refer to the function itself, so
    // each call goes to the export found by name.
    decltype(&OpenBinaryBuffer) open = fn<decltype(OpenBinaryBuffer)>("OpenBinaryBuffer");
    decltype(&CloseBinaryBuffer) close = fn<decltype(CloseBinaryBuffer)>("CloseBinaryBuffer");
    decltype(&BinaryBufferError) error = fn<decltype(BinaryBufferError)>("BinaryBufferError");
    decltype(&GetFilePos) pos = fn<decltype(GetFilePos)>("GetFilePos");
    decltype(&GetI2LE) i2le = fn<decltype(GetI2LE)>("GetI2LE");
    decltype(&GetI2BE) i2be = fn<decltype(GetI2BE)>("GetI2BE");
    decltype(&GetI4LE) i4le = fn<decltype(GetI4LE)>("GetI4LE");
    decltype(&GetI4BE) i4be = fn<decltype(GetI4BE)>("GetI4BE");
    decltype(&GetR8LE) r8le = fn<decltype(GetR8LE)>("GetR8LE");
    decltype(&GetR8BE) r8be = fn<decltype(GetR8BE)>("GetR8BE");
    decltype(&FlipMe) flip = fn<decltype(FlipMe)>("FlipMe");
    decltype(&ClassifyChain) classify = fn<decltype(ClassifyChain)>("ClassifyChain");
    decltype(&GetRECT) getRect = fn<decltype(GetRECT)>("GetRECT");
    decltype(&SetRECT) setRect = fn<decltype(SetRECT)>("SetRECT");
    decltype(&MkDate) mkDate = fn<decltype(MkDate)>("MkDate");
    decltype(&CalcXSum) xsum = fn<decltype(CalcXSum)>("CalcXSum");
    decltype(&GetProgIDsImplementing) progIds = fn<decltype(GetProgIDsImplementing)>("GetProgIDsImplementing");
    decltype(&GetProgIDUserType) userType = fn<decltype(GetProgIDUserType)>("GetProgIDUserType");

    // Takes over the string: the copy of the variant shares the caller's BSTR, and clearing it
    // frees that string. Use it once per result.
    std::string text(VARIANT v) {
        EXPECT_EQ(v.vt, VT_BSTR);
        std::string out = utf8_from_utf16(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)));
        VariantClear(&v);
        return out;
    }
};

// Loaded at the first use and shared by all tests, so what one test leaves in the module's state
// is there for the next.
Basekit& kit() {
    static Basekit k;
    return k;
}

// The buffer is one per process: every test leaves it closed.
class BinaryBufferTest : public ::testing::Test {
protected:
    // Closing when nothing is open succeeds, so this suits tests that never opened a file. The
    // error flag is not cleared by it.
    void TearDown() override { kit().close(); }
    static std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = testHome() / name;
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before an export opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
};

TEST_F(BinaryBufferTest, AShortFileSetsTheFlagAndKeepsItsLastBytes) {
    std::vector<std::uint8_t> bytes(100);
    // Each byte holds its own offset, so a wrong position shows up in the value read.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    const std::string path = write("hundred.bin", bytes);
    ASSERT_EQ(kit().open(path.c_str()), 1);
    EXPECT_EQ(kit().open(path.c_str()), 0);  // one file at a time; the open one stays
    // Twelve doubles use up 96 of the 100 bytes. The expected value is copied straight from
    // memory, which suits a little-endian host.
    for (int i = 0; i < 12; ++i) {
        double want;
        std::memcpy(&want, bytes.data() + 8 * i, 8);
        EXPECT_EQ(kit().r8le(), want) << i;
        EXPECT_EQ(kit().error(), 0);
    }
    EXPECT_EQ(kit().pos(), 96);
    // Only 4 bytes are left for 8. The failed read must not use them up, as the next integer read
    // shows.
    EXPECT_EQ(kit().r8le(), 0.0);
    EXPECT_EQ(kit().error(), 1);
    EXPECT_EQ(kit().i4le(), 0x63626160);  // the last four bytes are still there
    // A good read after a failed one does not clear the flag.
    EXPECT_EQ(kit().error(), 1);
    EXPECT_EQ(kit().i2be(), 0);
    EXPECT_EQ(kit().close(), 1);
    EXPECT_EQ(kit().error(), 1);  // until the next successful open
    ASSERT_EQ(kit().open(path.c_str()), 1);
    EXPECT_EQ(kit().error(), 0);
    // Bytes 0 and 1 are 00 01, little-endian 0x0100; bytes 2 and 3 are 02 03, big-endian 0x0203.
    // With the next four that makes position 8.
    EXPECT_EQ(kit().i2le(), 0x0100);
    EXPECT_EQ(kit().i2be(), 0x0203);
    EXPECT_EQ(kit().i4be(), 0x04050607);
    EXPECT_EQ(kit().pos(), 8);
}

TEST_F(BinaryBufferTest, RefusesWhatIsNoReadableFile) {
    // Opening a folder has to be refused too, not just a missing path.
    fs::create_directory(testHome() / "folder");
    for (const std::string& name : {std::string(), (testHome() / "missing.bin").string(),
                                    (testHome() / "folder").string()})
        EXPECT_EQ(kit().open(name.c_str()), 0) << name;
    EXPECT_EQ(kit().open(nullptr), 0);
    EXPECT_EQ(kit().close(), 1);  // nothing was open
    // Reading without an open file gives 0 like a read past the end.
    EXPECT_EQ(kit().i4le(), 0);
    // An empty file opens; every read fails.
    const std::string empty = write("empty.bin", {});
    ASSERT_EQ(kit().open(empty.c_str()), 1);
    EXPECT_EQ(kit().i2le(), 0);
    EXPECT_EQ(kit().error(), 1);
}

TEST_F(BinaryBufferTest, ReadsAcrossBlocksOfTheBuffer) {
    // 16-bit counters starting one byte in, so numbers straddle the end of the first block.
    std::vector<std::uint8_t> bytes(65536 + 7);
    // Each pair holds a big-endian counter, i / 2, which reaches 32770 and so still fits 16 bits.
    // Neighbouring numbers differ, so a skipped or repeated byte cannot go unseen.
    for (std::size_t i = 1; i + 1 < bytes.size(); i += 2) {
        bytes[i] = static_cast<std::uint8_t>((i / 2) >> 8);
        bytes[i + 1] = static_cast<std::uint8_t>(i / 2);
    }
    const std::string path = write("blocks.bin", bytes);
    ASSERT_EQ(kit().open(path.c_str()), 1);
    std::int32_t first = kit().i4be();  // bytes 0..3
    EXPECT_EQ(first, 0x00000000 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
    std::uint32_t at = 4;
    // The read at 65536 finds the first block used up and needs the second. The loop ends at 65540
    // with 3 bytes left, too few for the read after it.
    while (at + 4 <= bytes.size()) {
        // The top byte is widened first, since shifting a promoted int by 24 could reach the sign
        // bit.
        std::uint32_t want = std::uint32_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        ASSERT_EQ(static_cast<std::uint32_t>(kit().i4be()), want) << at;
        at += 4;
        // Checked after each read, so the position must also be right just after a refill.
        ASSERT_EQ(kit().pos(), static_cast<std::int32_t>(at));
    }
    EXPECT_EQ(kit().error(), 0);
    EXPECT_EQ(kit().i4be(), 0);
    EXPECT_EQ(kit().error(), 1);
}

// A point shapefile made by ogr2ogr: file code 9994 big-endian at 0, version 1000
// little-endian at 28, shape type 1 at 32, then the bounding box.
TEST_F(BinaryBufferTest, ReadsAShapefileHeader) {
    const std::string path = (testData() / "basekit" / "points.shp").string();
    ASSERT_EQ(kit().open(path.c_str()), 1);
    EXPECT_EQ(kit().i4be(), 9994);
    // The five unused integers between the file code and the length.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kit().i4be(), 0);
    // The length in the header counts 16-bit words, hence the doubling below. The offset is then 4
    // + 20 + 4 = 28.
    const std::int32_t words = kit().i4be();
    EXPECT_EQ(words * 2, static_cast<std::int32_t>(fs::file_size(path)));
    EXPECT_EQ(kit().pos(), 28);
    EXPECT_EQ(kit().i4le(), 1000);
    EXPECT_EQ(kit().i4le(), 1);
    // A braced list is evaluated from left to right, so the four reads come in file order: least
    // x, least y, greatest x, greatest y. Arguments of a function call would not guarantee that.
    const double box[4] = {kit().r8le(), kit().r8le(), kit().r8le(), kit().r8le()};
    EXPECT_EQ(box[0], 1.5);
    EXPECT_EQ(box[1], -2.25);
    EXPECT_EQ(box[2], 10.0);
    EXPECT_EQ(box[3], 20.5);
    // Four more doubles bring the offset from 68 to 100, the end of the header.
    for (int i = 0; i < 4; ++i) kit().r8le();  // z and m ranges
    EXPECT_EQ(kit().pos(), 100);
    EXPECT_EQ(kit().error(), 0);
}

TEST(Basekit, FlipMeSwapsTheFourBytes) {
    // 0x80000001 has the sign bit set: a signed right shift would smear ones into the low bytes of
    // the result.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0x12345678u, 0x78563412u}, {0x000000FFu, 0xFF000000u}, {0x80000001u, 0x01000080u}, {0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (auto [in, out] : cases) {
        EXPECT_EQ(static_cast<std::uint32_t>(kit().flip(static_cast<std::int32_t>(in))), out) << std::hex << in;
        // Swapping twice must give the number back.
        EXPECT_EQ(kit().flip(kit().flip(static_cast<std::int32_t>(in))), static_cast<std::int32_t>(in));
    }
}

TEST(Basekit, RectanglesRoundTrip) {
    BASEKIT_RECT r{};
    kit().setRect(&r, -1, 2, 300, 40000);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.bottom, 40000);
    std::int32_t l = 0, t = 0, rr = 0, b = 0;
    kit().getRect(&r, &l, &t, &rr, &b);
    EXPECT_EQ((std::vector{l, t, rr, b}), (std::vector{-1, 2, 300, 40000}));
    // With no rectangle the outputs keep what they held, so l is still -1 below.
    kit().getRect(nullptr, &l, &t, &rr, &b);  // nothing to copy: nothing happens
    kit().setRect(nullptr, 1, 2, 3, 4);
    EXPECT_EQ(l, -1);
}

// An array of 24-byte point records (x, y, z) with a lower bound that indexes ignore.
struct Chain {
    SAFEARRAY* psa = nullptr;
    explicit Chain(const std::vector<std::pair<double, double>>& points, LONG lower = 1, ULONG size = 24) {
        // The descriptor is allocated alone so that element size and bounds can be set by hand.
        // SafeArrayAllocData works out the memory from them, so they must be filled in first.
        SafeArrayAllocDescriptor(1, &psa);
        psa->cbElements = size;
        psa->rgsabound[0] = {static_cast<ULONG>(points.size()), lower};
        SafeArrayAllocData(psa);
        auto* bytes = static_cast<std::uint8_t*>(psa->pvData);
        // Points are written only for 24-byte elements; with a smaller size the copies would run
        // past the data. z is 7 throughout, a value that must not affect the result.
        for (std::size_t i = 0; i < points.size() && size == 24; ++i) {
            const double xyz[3] = {points[i].first, points[i].second, 7.0};
            std::memcpy(bytes + 24 * i, xyz, 24);
        }
    }
    ~Chain() { SafeArrayDestroy(psa); }
    // A copy would destroy the same array a second time.
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
};

TEST(Basekit, ClassifyChainCases) {
    // The same square walked both ways, neither repeating its first point, so the chain has to be
    // closed by the function.
    const std::vector<std::pair<double, double>> clockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::vector<std::pair<double, double>> counter = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Chain cw(clockwise), ccw(counter);
    // Elements 0 to 3 are the counter-clockwise square, 5 to 8 the clockwise one.
    std::vector<std::pair<double, double>> padded = counter;
    padded.push_back({5, 5});
    padded.insert(padded.end(), clockwise.begin(), clockwise.end());
    padded.push_back({-3, 8});
    // With a lower bound of -4, index 5 still means the sixth record: positions count from the
    // start of the data.
    Chain offset(padded, -4);
    // Points on one line enclose no area, and a sum of 0 counts as 1.
    Chain line({{0, 0}, {1, 1}, {2, 2}});
    // 16-byte elements, to be refused before any record is read.
    Chain wrongSize({{0, 0}}, 0, 16);
    SAFEARRAY* none = nullptr;
    // want is 1 for counter-clockwise, 0 for clockwise and negative for refused input. A count of
    // 0 or -5 gives 1 without reading a point, and first = 0x7FFFFFFF with count 2 tests that the
    // range sum does not overflow.
    struct Case {
        SAFEARRAY** array;
        std::int32_t first, count;
        std::int16_t want;
    } cases[] = {
        {&cw.psa, 0, 4, 0},        {&ccw.psa, 0, 4, 1},      {&offset.psa, 5, 4, 0},   {&offset.psa, 0, 4, 1},
        {&line.psa, 0, 3, 1},      {&cw.psa, 0, 0, 1},       {&cw.psa, 0, -5, 1},      {&wrongSize.psa, 0, 1, -1},
        {&none, 0, 4, -2},         {nullptr, 0, 4, -2},
        // Ranges that leave the array read nothing.
        {&cw.psa, 1, 4, -3},       {&cw.psa, -1, 2, -3},     {&cw.psa, 0x7FFFFFFF, 2, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit().classify(c.array, c.first, c.count), c.want) << c.first << " " << c.count;
    // The lock count is back at 0 only if the refused ranges released the data as well as the good
    // ones.
    EXPECT_EQ(cw.psa->cLocks, 0u);  // released every time
}

// Against GEOS's orientation test on random simple rings of either direction.
TEST(Basekit, ClassifyChainAgreesWithGeos) {
    GEOSContextHandle_t geos = GEOS_init_r();
    // A fixed seed, so a ring that fails can be found again by its number.
    std::mt19937 random(85);
    std::uniform_real_distribution<double> radius(1.0, 100.0), shift(-1e4, 1e4);
    std::uniform_int_distribution<int> sides(3, 40);
    for (int ring = 0; ring < 200; ++ring) {
        const int n = sides(random);
        std::vector<double> angles(n);
        for (double& a : angles) a = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
        // Sorted angles make the points go round the centre in one direction; every second ring is
        // reversed to bring in the other.
        std::sort(angles.begin(), angles.end());
        if (ring % 2) std::reverse(angles.begin(), angles.end());
        // Centres up to 10000 away make the products far larger than the area they add up to,
        // which puts rounding to the test.
        const double cx = shift(random), cy = shift(random);
        std::vector<std::pair<double, double>> points;
        for (double a : angles) {
            const double r = radius(random);
            points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        Chain chain(points);
        // GEOS wants a closed ring, so k % n repeats the first point at the end. The export closes
        // the chain itself and gets only the n points.
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(n + 1), 2);
        for (int k = 0; k <= n; ++k) GEOSCoordSeq_setXY_r(geos, seq, k, points[k % n].first, points[k % n].second);
        char ccw = 0;
        ASSERT_EQ(GEOSCoordSeq_isCCW_r(geos, seq, &ccw), 1);
        GEOSCoordSeq_destroy_r(geos, seq);
        EXPECT_EQ(kit().classify(&chain.psa, 0, n), ccw ? 1 : 0) << ring;
    }
    GEOS_finish_r(geos);
}

TEST(Basekit, MkDateReadsThePicture) {
    // Dereferences the result unchecked, so it may be given only dates that exist.
    auto date = [](int y, int m, int d) { return *ole_date_from_civil({y, m, d}); };
    // An expected 0 stands for a refused value as well as for 30 December 1899, which is day 0; 31
    // December 1899 is 1.
    struct Case {
        const char* value;
        const char* picture;
        double want;
    } cases[] = {
        {"20000229", "YYYYMMDD", date(2000, 2, 29)},  // divisible by 400
        {"19000229", "yyyymmdd", 0},                  // by 100, not by 400
        {"19960229", "yyyymmdd", date(1996, 2, 29)},  // by 4
        {"19970229", "yyyymmdd", 0},
        {"21000228", "yyyymmdd", date(2100, 2, 28)},
        {"29022000", "ddmmyyyy", date(2000, 2, 29)},
        {"12312024", "mmddyyyy", date(2024, 12, 31)},
        {"20240431", "yyyymmdd", 0},
        {"20241301", "yyyymmdd", 0},
        {"20240001", "yyyymmdd", 0},
        {"20240100", "yyyymmdd", 0},
        {"18991230", "yyyymmdd", 0.0},  // the epoch is day 0
        {"18991231", "yyyymmdd", 1.0},
        {"2000229", "yyyymmdd", 0},    // a character short of the picture
        {"200002290", "yyyymmdd", 0},  // a character more than the picture
        {"20000229", "yyyymmd", 0},
        {"20000229", "yyyymmxx", 0},   // no dd
        {"2000-2-9", "yyyymmdd", 0},   // non-digits
        {"20:00229", "yyyymmdd", 0},   // ':' is just past '9'
        {"2000 229", "yyyymmdd", 0},
        {"", "", 0},
    };
    // Whole days are exact in a double, so they are compared without a tolerance.
    for (const Case& c : cases) EXPECT_EQ(kit().mkDate(c.value, c.picture), c.want) << c.value << " " << c.picture;
    EXPECT_EQ(kit().mkDate(nullptr, "yyyymmdd"), 0);
    EXPECT_EQ(kit().mkDate("20000229", nullptr), 0);
}

// A second way to the same checksum, without a table, to judge the table-driven export by.
std::uint8_t bitwiseCrc(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x9B : crc << 1);
    }
    return crc;
}

TEST(Basekit, CalcXSumIsCrc8Lte) {
    const fs::path check = testHome() / "check.txt";
    std::ofstream(check) << "123456789";
    // 0xEA is the published check value of CRC-8/LTE for the digits 1 to 9.
    EXPECT_EQ(kit().xsum(check.string().c_str()), 0xEA);
    const fs::path empty = testHome() / "empty.txt";
    // Creates an empty file. Braces are needed, as parentheses would declare a variable named
    // empty. No bytes leave the checksum at its initial 0.
    std::ofstream{empty};
    EXPECT_EQ(kit().xsum(empty.string().c_str()), 0);
    // Longer than one block.
    std::vector<std::uint8_t> bytes(150000);
    std::mt19937 random(7);
    // 150000 bytes make two full blocks of 65536 and one of 18928, so the checksum has to carry
    // over from block to block.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const fs::path big = testHome() / "big.bin";
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(kit().xsum(big.string().c_str()), bitwiseCrc(bytes));
    EXPECT_EQ(kit().xsum((testHome() / "missing").string().c_str()), -1);
    // A folder is refused like a missing file.
    EXPECT_EQ(kit().xsum(testHome().string().c_str()), -1);
    EXPECT_EQ(kit().xsum(nullptr), -1);
}

// A class registered with a ProgID (and a ProgID key back to it).
void registerClass(const char* clsid, const char* progid) {
    // Writes both directions of the lookup: the ProgID under the class for finding the name, and
    // the class under the ProgID for finding the class. Without a ProgID only the class key
    // exists.
    auto key = Key::create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + clsid);
    if (progid) {
        key->createSub("ProgID")->setString({}, progid);
        Key::create(HKEY_CLASSES_ROOT, std::string(progid) + "\\CLSID")->setString({}, clsid);
    }
}

TEST(Basekit, ProgIdsAndUserTypesOfRegisteredClasses) {
    const char* kCat = "{0DE86A52-2BAA-11CF-A229-00AA003D7352}";
    const GUID cat = *GUID::parse(kCat);
    // Second is registered before First, yet the list expected below begins with First, so it does
    // not follow the order of registration.
    registerClass("{B0000000-0000-0000-0000-000000000002}", "Orbel.Second.1");
    registerClass("{A0000000-0000-0000-0000-000000000001}", "Orbel.First");
    registerClass("{C0000000-0000-0000-0000-000000000003}", nullptr);  // no ProgID: left out
    // Has a ProgID but is not put into the category, so it must not be listed.
    registerClass("{D0000000-0000-0000-0000-000000000004}", "Orbel.Other");
    for (const char* c : {"{B0000000-0000-0000-0000-000000000002}", "{A0000000-0000-0000-0000-000000000001}",
                          "{C0000000-0000-0000-0000-000000000003}"})
        Categories::register_implemented(*GUID::parse(c), std::vector{cat});
    EXPECT_EQ(kit().text(kit().progIds(kCat)), "Orbel.First,Orbel.Second.1,");
    // The case of the identifier's letters makes no difference.
    EXPECT_EQ(kit().text(kit().progIds("{0de86a52-2baa-11cf-a229-00aa003d7352}")), "Orbel.First,Orbel.Second.1,");
    // One digit away from the category: a valid identifier that no class implements.
    EXPECT_EQ(kit().text(kit().progIds("{0DE86A53-2BAA-11CF-A229-00AA003D7352}")), "");
    EXPECT_EQ(kit().text(kit().progIds("not a guid")), "");
    EXPECT_EQ(kit().text(kit().progIds(nullptr)), "");

    // Forms 1 and 3 are set and 2 is not, so asking for 2 must give an empty text and not one of
    // its neighbours.
    Categories::set_user_type(*GUID::parse("{A0000000-0000-0000-0000-000000000001}"), 1, "Orbel First Thing");
    Categories::set_user_type(*GUID::parse("{A0000000-0000-0000-0000-000000000001}"), 3, "Orbel");
    EXPECT_EQ(kit().text(kit().userType("Orbel.First", 1)), "Orbel First Thing");
    EXPECT_EQ(kit().text(kit().userType("Orbel.First", 2)), "");
    EXPECT_EQ(kit().text(kit().userType("Orbel.First", 3)), "Orbel");
    // Outside the forms 1 to 3, for a class that is registered.
    EXPECT_EQ(kit().text(kit().userType("Orbel.First", 4)), "");
    EXPECT_EQ(kit().text(kit().userType("Orbel.Missing", 1)), "");
    EXPECT_EQ(kit().text(kit().userType(nullptr, 1)), "");
}

// Programs ask for the module by its DLL name, which the loader maps to the shared library's file.
TEST(Basekit, IsFoundByItsWindowsName) { EXPECT_EQ(ModuleLoader::alias("BASEKIT.DLL"), "basekit.so"); }

}  // namespace
