// The design-file layout: number codes, units and scale, engine angles and positions, element
// fields read from generated elements, and the linkage walk.
#include "modules/common/DGNFMT.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "modules/common/tests/dgn_fixture.h"

using dgnfixture::Bytes;
using dgnfixture::Look;
using dgnfixture::Writer;

namespace {

// The first element the writer made, as a view over its bytes.
struct FirstElement {
    // View() hands out a pointer into this buffer, so the FirstElement has to live as long as the
    // view is read. Tests may change the bytes first and then take the view, as the properties and
    // attribute index checks do.
    Bytes bytes;
    // The writer's whole contents are copied in, not just one element, so the tests that use this
    // struct write a single element and the view's size is that element's size.
    explicit FirstElement(const Writer& w) : bytes(w.Contents()) {}
    dgn::clsElementView View() const { return dgn::clsElementView::FromBytes(bytes.data(), bytes.size()); }
};

// Both names are copied as exactly two characters with no terminator, so a one-letter unit is
// passed with its blank, as in "M ". Fields not set here keep the defaults of dgn::FileHeader.
dgn::FileHeader Header(const char* master, const char* sub, std::int32_t subunits, std::int32_t uors) {
    dgn::FileHeader h;
    std::memcpy(h.masterName, master, 2);
    std::memcpy(h.subName, sub, 2);
    h.subunitsPerMaster = subunits;
    h.uorsPerSubunit = uors;
    return h;
}

}  // namespace

TEST(DgnFormat, StatedCases) {
    struct Case {
        const char* what;
        // The checks return void because the ASSERT_ macros leave with a plain return. A failed
        // ASSERT_ ends just its own lambda, and the loop below goes on to the next case.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a negative angle is sign and magnitude",
         [] { EXPECT_DOUBLE_EQ(dgn::AngleToDegrees(0x80000000u | 9000000u), -25.0); }},
        {"MM with 10 subunits of 100 UORs is 1 micro-unit per UOR",
         [] { EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("MM", "XX", 10, 100), 1.0), 1.0); }},
        {"an unknown master with subunit IN is 25400 / UORs per subunit",
         [] { EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("QQ", "IN", 12, 8), 1.0), 25400.0 / 8); }},
        {"neither name known falls back to 1000 / UORs per millimetre",
         [] { EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("QQ", "RR", 12, 8), 1.0), 1000.0); }},
        {"the name of codes 1, 2, 3 is ABC; numbered, ABC___",
         [] {
             // A name is two 16-bit words of three base-40 digits each, the first word in the
             // upper half. The factors are 1600, 40 and 1, each times 65536, so the upper word is
             // 1600 + 80 + 3 = 1683. The lower word is 0, three codes of 0, which end the plain
             // name and print as underscores in the numbered form.
             const std::uint32_t v = 1 * 104857600u + 2 * 2621440u + 3 * 65536u;
             EXPECT_EQ(dgn::DecodeName6(v, false), "ABC");
             EXPECT_EQ(dgn::DecodeName6(v, true), "ABC___");
         }},
        {"properties bit 11 clear: no linkages, whatever follows",
         [] {
             // The element is written with a real linkage and the flag is cleared afterwards. The
             // linkage bytes are therefore still there, and an empty result can come from nothing
             // but the flag.
             Writer w;
             Look look;
             look.linkages.push_back(dgnfixture::AssociationLinkage(5));
             w.Line({0, 0}, {1, 1}, look);
             FirstElement e(w);
             // The properties word starts at byte 32 with its low byte first, so bit 11 is bit 3
             // of byte 33, mask 0x08.
             e.bytes[33] &= static_cast<std::uint8_t>(~0x08);  // bit 11 of the properties word
             EXPECT_TRUE(dgn::WalkLinkages(e.View()).empty());
         }},
        {"a shape of five vertices repeats its first",
         [] {
             Writer w;
             w.Vertices(dgn::SHAPE, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
             std::vector<dgn::Vertex> v;
             // The temporary FirstElement lives until ReadVertices has returned, and the vertices
             // are copied out into v, so nothing refers to its bytes afterwards.
             ASSERT_TRUE(dgn::ReadVertices(FirstElement(w).View(), v));
             // The closing vertex counts: five are written and five come back, so a caller that
             // wants the distinct corners has to drop the last one itself.
             ASSERT_EQ(v.size(), 5u);
             EXPECT_EQ(v.front().x, v.back().x);
             EXPECT_EQ(v.front().y, v.back().y);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check();
    }
}

TEST(DgnFormat, NumberCodes) {
    // Four different bytes make each order show. The words are 0x1234 and 0x5678, each low byte
    // first, and the two long forms differ only in which word is the upper half.
    const std::uint8_t bytes[4] = {0x34, 0x12, 0x78, 0x56};
    EXPECT_EQ(dgn::GetWord(bytes), 0x1234);
    EXPECT_EQ(dgn::GetLong(bytes), 0x12345678);  // the more significant word first
    EXPECT_EQ(dgn::GetLELong(bytes), 0x56781234);
    std::uint8_t out[4];
    // 70000 is 0x00011170, so both of its words are in use, and the two limits cover the sign bit.
    // A round trip alone would pass if reader and writer swapped words alike; the fixed bytes
    // above rule that out.
    for (std::int32_t v : {0, 1, -1, 70000, INT32_MIN, INT32_MAX}) {
        dgn::PutLong(out, v);
        EXPECT_EQ(dgn::GetLong(out), v);
        dgn::PutLELong(out, v);
        EXPECT_EQ(dgn::GetLELong(out), v);
    }
    // Angles both ways, the sign apart from the magnitude.
    EXPECT_EQ(dgn::DegreesToAngle(-25.0), 0x80000000u | 9000000u);
    // One degree is 360000 units: 90 * 360000 = 32400000, and the 25 degrees above give 9000000
    // with the top bit set for the sign.
    EXPECT_EQ(dgn::DegreesToAngle(90.0), 32400000u);
    EXPECT_DOUBLE_EQ(dgn::AngleToDegrees(0x80000000u), 0.0);  // minus zero is zero
}

TEST(DgnFormat, VaxRealsRoundTripAndHoldTheirRange) {
    // The exponent is kept in excess 128 and the fraction is at least one half, so exponent 1
    // stands for 0.5 * 2^-127 = 2^-128. Exponent 0 is taken by zero, which makes this the smallest
    // magnitude.
    const double smallest = std::ldexp(1.0, -128);                             // exponent 1, fraction 0
    const double largest = std::ldexp(1.0, 126) * (2.0 - std::ldexp(1.0, -52));  // exponent 255
    // The comparison is exact, without a tolerance: after the sign and 8 exponent bits, 55 bits
    // are left for the fraction, more than the 52 of a double, so nothing is rounded inside the
    // range.
    for (double v : {0.0, 1.0, -1.0, 1e-30, -1e-30, 1e30, -1e30, 0.1, 123456.789, smallest, largest, -largest}) {
        std::uint8_t vax[8];
        dgn::IEEEToVax(v, vax);
        EXPECT_EQ(dgn::VaxToIEEE(vax), v) << v;
    }
    // 1.0 is 0x4080 0000 0000 0000 stored word by word, each little-endian.
    std::uint8_t one[8];
    dgn::IEEEToVax(1.0, one);
    // 1.0 is 0.5 * 2^1, so the exponent field is 129. Shifted left by 7 bits that gives 0x4080,
    // with sign and fraction 0.
    EXPECT_EQ(dgn::GetWord(one), 0x4080);
    EXPECT_EQ(dgn::GetWord(one + 2) | dgn::GetWord(one + 4) | dgn::GetWord(one + 6), 0);
    // An exponent of 0 is 0 whatever the fraction and sign.
    const std::uint8_t dirtyZero[8] = {0x7F, 0x80, 1, 2, 3, 4, 5, 6};
    // The first word is 0x807F: the sign is set, the exponent is 0 and the seven fraction bits in
    // that word are all 1. A reader that tested the whole value for zero instead of the exponent
    // would return a number here.
    EXPECT_EQ(dgn::VaxToIEEE(dirtyZero), 0.0);
    // Outside the VAX range: the largest value of the sign, or 0.
    struct Case {
        double in, out;
    };
    // Magnitudes from 2^127 up, about 1.7e38, have no exponent left. They must be clamped,
    // infinity included, because an exponent that wrapped round would store a small, plausible
    // number. NaN has no counterpart and becomes 0.
    for (const Case c : {Case{1e300, largest}, Case{-1e300, -largest}, Case{HUGE_VAL, largest}, Case{1e-300, 0.0},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
        std::uint8_t vax[8];
        dgn::IEEEToVax(c.in, vax);
        EXPECT_EQ(dgn::VaxToIEEE(vax), c.out) << c.in;
    }
}

TEST(DgnFormat, CellNamesForEveryDigitCode) {
    // The character for a code stands at index code - 1: A is 1, Z is 26, "<" is 27, "0" is 30,
    // "9" is 39 and "#" is 40.
    const std::string codes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ<>?0123456789#";
    for (std::uint32_t code = 1; code <= 40; ++code) {
        SCOPED_TRACE(code);
        // As the first digit even 40 fits, since 40 * 1600 = 64000 is still below 65536.
        EXPECT_EQ(dgn::DecodeName6(code * 104857600u, false), std::string(1, codes[code - 1]));
        // Code 40 cannot stand in the last place: there 40 is the same number as a 1 in the middle
        // place followed by a 0, so it would read as another name.
        if (code < 40) {
            EXPECT_EQ(dgn::DecodeName6(code, true), "_____" + std::string(1, codes[code - 1]));
        }
    }
    EXPECT_EQ(dgn::DecodeName6(40 * 1600u, false), "");  // code 0 first ends the name at once
    EXPECT_EQ(dgn::DecodeName6(0, true), "______");
    // A name shorter than six characters is filled up with code 0, which ends the name on
    // decoding, so "ZZ9" comes back without padding.
    EXPECT_EQ(dgn::DecodeName6(dgn::EncodeName6("ZZ9"), false), "ZZ9");
    EXPECT_EQ(dgn::DecodeName6(dgn::EncodeName6("CELL01"), false), "CELL01");
    // Any other character is code 27; a seventh is dropped.
    EXPECT_EQ(dgn::DecodeName6(dgn::EncodeName6("a-b"), false), "<<<");
    EXPECT_EQ(dgn::EncodeName6("ABCDEFG"), dgn::EncodeName6("ABCDEF"));
}

TEST(DgnFormat, UnitTableAndScale) {
    struct Case {
        const char name[3];
        double units;
    };
    // The table covers upper and lower case, and a blank or a null after a one-letter unit. A
    // leading blank, a leading null or an unknown name gives 0, which ComputeScale takes as no
    // unit. The values are micro-units per unit, so 12 IN of 25400 make one FT of 304800.
    const Case cases[] = {{"KM", 1e9},  {"M ", 1e6},  {{'M', 0, 0}, 1e6}, {"MT", 1e6},    {"CM", 10000}, {"MM", 1000},
                          {"FT", 304800}, {"IN", 25400}, {"km", 1e9},       {"m ", 1e6},     {"mm", 1000},  {"Ft", 304800},
                          {" M", 0},    {"YD", 0},    {{0, 0, 0}, 0},     {{0, 'M', 0}, 0}};
    for (const Case& c : cases) EXPECT_EQ(dgn::UnitMicroUnits(c.name), c.units) << c.name;

    // Rules that would divide by zero pass to the next one; the fallback takes only a
    // positive, finite UORs per millimetre.
    EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("M ", "CM", 0, 10), 1.0), 1000.0);       // subunit rule
    // The case above has 0 subunits, so the master rule would divide by 0 and the subunit rule
    // gives 10000 / 10 = 1000. Here the UORs per subunit are 0, neither unit rule can be used, and
    // the setting decides: 1000 / 4 = 250.
    EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("M ", "CM", 100, 0), 4.0), 250.0);      // to the setting
    EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("M ", "CM", 100, -10), 1.0), 1000.0);   // negative: next rules
    // A setting that cannot be used counts as 1, hence 1000 each time. 1e-320 is positive and
    // finite, but 1000 / 1e-320 would overflow to infinity, so it has to be turned down as well.
    for (double bad : {0.0, -2.0, std::nan(""), HUGE_VAL, 1e-320})
        EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("QQ", "RR", 1, 1), bad), 1000.0) << bad;
    EXPECT_DOUBLE_EQ(dgn::ComputeScale(Header("QQ", "RR", 1, 1), 4.0), 250.0);
}

TEST(DgnFormat, EngineAnglesAndPositions) {
    struct Case {
        double degrees;
        std::int32_t direction;
        std::uint32_t sweep;
    };
    // A full turn is 2^32 units, so one unit is 90 / 2^30 degrees and half of it is 90 / 2^31.
    const double halfUnit = 90.0 / 2147483648.0;
    // Direction and sweep hold the same 32 bits in each row, read as signed and as unsigned. -90
    // is -0x40000000 as a direction and 0xC0000000 as a sweep. A sweep of 360 comes out as 0, so a
    // full circle cannot be told from no sweep by this value.
    const Case cases[] = {
        {0, 0, 0},
        {90, 0x40000000, 0x40000000u},
        {180, INT32_MIN, 0x80000000u},   // into [-180, 180)
        {-180, INT32_MIN, 0x80000000u},
        {360, 0, 0},                     // the whole turn: 0
        {-360, 0, 0},
        {-90, -0x40000000, 0xC0000000u},
        {450, 0x40000000, 0x40000000u},
        {halfUnit, 1, 1},                // half a unit rounds away from zero
        {-2 * halfUnit, -1, 0xFFFFFFFFu},
        {179.99999999999, INT32_MIN, 0x80000000u},  // rounds up to 2^31, which wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dgn::DirectionToBinary(c.degrees), c.direction) << c.degrees;
        EXPECT_EQ(dgn::SweepToBinary(c.degrees), c.sweep) << c.degrees;
    }

    dgn::Placement p;
    p.scale = 2.0;
    p.originX = 100;
    p.originY = -50;
    // The origin is taken off before scaling: (110 - 100) * 2 = 20 and (0 + 50) * 2 = 100. No
    // height is passed, so z is marked as unassigned instead of being 0.
    const dgn::EnginePoint a = dgn::ToEngine(p, 110, 0);
    EXPECT_DOUBLE_EQ(a.x, 20.0);
    EXPECT_DOUBLE_EQ(a.y, 100.0);
    EXPECT_EQ(a.z, dgn::UNASSIGNED);
    // Inside a definition the origin is left out and just the scale applies: 110 * 2 = 220.
    const dgn::EnginePoint inDefinition = dgn::ToEngine(p, 110, 0, true);
    EXPECT_DOUBLE_EQ(inDefinition.x, 220.0);
    // This changes the placement in place: the scale is replaced by 10000 and both origin
    // coordinates end up 3000 higher, from 100 to 3100 and from -50 to 2950.
    p.UseCellLibrary();
    EXPECT_EQ(p.scale, 10000.0);
    EXPECT_EQ(p.originX, 3100.0);
    EXPECT_EQ(p.originY, 2950.0);
}

TEST(DgnFormat, ElementTypeNames) {
    EXPECT_STREQ(dgn::ElementTypeName(3), "Line");
    EXPECT_STREQ(dgn::ElementTypeName(8), "Digitiser Setup Data");
    EXPECT_STREQ(dgn::ElementTypeName(56), "ieds-wms");
    EXPECT_STREQ(dgn::ElementTypeName(90), "Raster Reference Attachment");
    int named = 0;
    // The range runs one past each end of the 7-bit type numbers. The result is dereferenced
    // without a check, so an unknown type must give an empty string and not a null pointer.
    for (int t = -1; t <= 128; ++t) named += *dgn::ElementTypeName(t) != 0;
    // This total has to change whenever a type name is added or removed.
    EXPECT_EQ(named, 37);
    for (int t : {-1, 0, 20, 29, 38, 127, 128}) EXPECT_STREQ(dgn::ElementTypeName(t), "") << t;
}

TEST(DgnFormat, ElementFieldsAsWritten) {
    Writer w;
    Look look;
    look.level = 5;
    look.colour = 3;
    look.weight = 2;
    look.style = 6;
    // The order of the writer calls fixes the indices below: file header 0, arc 1, ellipse 2, text
    // 3, cell 4, shared cell 5, curve 6.
    w.FileHeader(1000, 10, "M ", "MM", {1000, -2000}, 5.5);
    w.Arc(-45, -90, 500, 250, 30, {1234.5, -99});
    w.Ellipse(300, 200, -10, {7, 8});
    w.Text("Hello", {100, 200}, 60, 120, 15, 3, 7, look);
    w.Cell("TREE1", {500, 600}, {0.5, 0, 0, 0.5});
    w.SharedCell("SHRD", {-10, 20}, {2, 0.25, -0.25, 2});
    w.Vertices(dgn::CURVE, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    const Bytes all = w.Contents();
    std::vector<dgn::clsElementView> views;
    for (std::size_t at = 0; at < all.size();) {
        // The second word of an element counts the words after the first two, so its length in
        // bytes is 4 + 2 * that count. A count of 24, for example, makes 52 bytes. The step is at
        // least 4, so the loop moves on even for a count of 0.
        const std::size_t len = 4 + 2 * dgn::GetWord(all.data() + at + 2);
        views.push_back(dgn::clsElementView::FromBytes(all.data() + at, len));
        at += len;
    }
    ASSERT_EQ(views.size(), 7u);

    dgn::FileHeader h;
    ASSERT_TRUE(dgn::ReadFileHeader(views[0], h));
    EXPECT_EQ(views[0].Header().wordsToFollow, dgn::FILE_HEADER_WORDS);
    EXPECT_EQ(h.subunitsPerMaster, 1000);
    EXPECT_EQ(h.uorsPerSubunit, 10);
    // The master rule applies: 1000000 / (1000 * 10) = 100 micro-units per UOR.
    EXPECT_DOUBLE_EQ(dgn::ComputeScale(h, 1.0), 100.0);
    EXPECT_EQ(h.originX, 1000);
    EXPECT_EQ(h.originY, -2000);
    EXPECT_EQ(h.originZ, 5.5);
    EXPECT_FALSE(h.is3D);

    dgn::ArcElement arc;
    ASSERT_TRUE(dgn::ReadArc(views[1], arc));
    EXPECT_DOUBLE_EQ(arc.start, -45);
    // A clockwise sweep keeps its sign instead of being turned into 270.
    EXPECT_DOUBLE_EQ(arc.sweep, -90);
    EXPECT_EQ(arc.primary, 500);
    EXPECT_EQ(arc.secondary, 250);
    EXPECT_DOUBLE_EQ(arc.rotation, 30);
    // The half survives, so an arc's origin is not rounded to whole UORs.
    EXPECT_EQ(arc.originX, 1234.5);
    EXPECT_EQ(arc.originY, -99);

    dgn::EllipseElement el;
    ASSERT_TRUE(dgn::ReadEllipse(views[2], el));
    EXPECT_EQ(el.primary, 300);
    EXPECT_DOUBLE_EQ(el.rotation, -10);
    EXPECT_EQ(el.originY, 8);

    dgn::TextElement t;
    ASSERT_TRUE(dgn::ReadText(views[3], t));
    EXPECT_EQ(t.text, "Hello");
    EXPECT_EQ(t.font, 3);
    EXPECT_EQ(t.justification, 7);
    // Width and height are compared with a tolerance, unlike the font and the origin, which must
    // come back exactly.
    EXPECT_NEAR(t.width, 60, 1e-9);
    EXPECT_NEAR(t.height, 120, 1e-9);
    EXPECT_DOUBLE_EQ(t.rotation, 15);
    EXPECT_EQ(t.originX, 100);
    EXPECT_EQ(views[3].Level(), 5);
    std::uint16_t sym = 0;
    // The symbology word comes through an argument, and the result tells whether the element has
    // one, so sym may be used only after this check.
    ASSERT_TRUE(views[3].Symbology(sym));
    EXPECT_EQ(dgn::SymbologyColour(sym), 3);
    EXPECT_EQ(dgn::SymbologyWeight(sym), 2);
    EXPECT_EQ(dgn::SymbologyStyle(sym), 6);
    EXPECT_EQ(dgn::MapJustification(7).horizontal, 1);
    EXPECT_EQ(dgn::MapJustification(7).vertical, 2);
    EXPECT_EQ(dgn::MapJustification(14).vertical, 0);
    EXPECT_EQ(dgn::MapJustification(3).horizontal, 0);
    EXPECT_EQ(dgn::MapJustification(3).vertical, 1);

    dgn::CellElement cell;
    ASSERT_TRUE(dgn::ReadCell(views[4], cell));
    EXPECT_EQ(dgn::DecodeName6(cell.name, false), "TREE1");
    EXPECT_NEAR(cell.t11, 0.5, 1e-6);
    EXPECT_EQ(cell.t12, 0.0);
    EXPECT_EQ(cell.originY, 600);

    dgn::SharedCellElement shared;
    ASSERT_TRUE(dgn::ReadSharedCell(views[5], shared));
    // A shared cell name keeps its blanks up to six characters; a caller that compares it with a
    // trimmed name has to trim it first.
    EXPECT_EQ(shared.name, "SHRD  ");
    EXPECT_EQ(shared.t12, 0.25);  // as it stands
    EXPECT_EQ(shared.originX, -10);

    std::vector<dgn::Vertex> v;
    ASSERT_TRUE(dgn::ReadVertices(views[6], v));
    // Six points are written, and the first two and last two of a curve serve as tangent points,
    // so (2, 2) and (3, 3) remain.
    ASSERT_EQ(v.size(), 2u);  // the four tangent points left out
    EXPECT_EQ(v[0].x, 2);
    EXPECT_EQ(v[1].x, 3);
}

TEST(DgnFormat, TablesAndApplicationElements) {
    Writer w;
    std::array<std::uint32_t, 256> colours{};
    // The marked entries lie at both ends of the table, so a reader that starts one entry early or
    // late, or forgets a wrap between 255 and 0, gives a different table.
    colours[255] = 0xFFFFFF;
    colours[0] = 0x000000;
    colours[1] = 0x0000FF;
    colours[254] = 0x123456;
    w.ColourTable(colours);
    std::array<std::uint16_t, 64> words{};
    words[0] = 0x0102;
    words[63] = 0xFFFF;
    w.LevelSymbology(words);
    // The last entry has a valid level but stands after level 64, so it shows that the bad level
    // ends the reading and is not just skipped.
    w.LevelNames({{1, "Roads"}, {63, "Top"}, {64, "Bad"}, {2, "After"}});
    // The tags carry the ids 2, 1 and 5, out of order on purpose of the check: the reader must
    // keep the order of the element. Their types differ too, with one text, one real and one
    // integer default.
    w.TagSet(9, "Parcel", {{"Owner", 2, "Who", 1, "nobody"}, {"Area", 1, "How big", 4, "", 0, 2.5},
                            {"Count", 5, "", 3, "", 42}},
             77, "second");
    const Bytes all = w.Contents();
    std::vector<dgn::clsElementView> views;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t len = 4 + 2 * dgn::GetWord(all.data() + at + 2);
        views.push_back(dgn::clsElementView::FromBytes(all.data() + at, len));
        at += len;
    }
    std::array<std::uint32_t, 256> table{};
    ASSERT_TRUE(dgn::ReadColourTable(views[0], table));
    EXPECT_EQ(table, colours);
    std::array<std::uint16_t, 64> symbology{};
    ASSERT_TRUE(dgn::ReadLevelSymbology(views[1], symbology));
    EXPECT_EQ(views[1].Header().wordsToFollow, dgn::LEVEL_SYMBOLOGY_WORDS);
    EXPECT_EQ(symbology, words);

    const std::vector<dgn::LevelName> names = dgn::ReadLevelNames(views[2]);
    ASSERT_EQ(names.size(), 2u);  // level 64 stops the list
    EXPECT_EQ(names[0].name, "Roads");
    EXPECT_EQ(names[0].comment, "comment");
    EXPECT_EQ(names[1].level, 63);

    dgn::TagSetDefinition set;
    ASSERT_TRUE(dgn::ReadTagSetDefinition(views[3], set));
    EXPECT_EQ(set.number, 9);
    EXPECT_EQ(set.name, "Parcel");
    ASSERT_EQ(set.tags.size(), 3u);
    EXPECT_EQ(set.tags[0].name, "Owner");
    EXPECT_EQ(set.tags[0].id, 2);
    EXPECT_EQ(set.tags[0].prompt, "Who");
    EXPECT_EQ(set.tags[0].text, "nobody");
    EXPECT_EQ(set.tags[1].real, 2.5);
    EXPECT_EQ(set.tags[2].integer, 42);
    // The association is found behind the tag data, whose length varies, so the walk has to start
    // from the element's own attribute index.
    const auto links = dgn::WalkLinkages(views[3]);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].kind, dgn::ASSOCIATION);
    EXPECT_EQ(links[0].associationID, 77);
}

TEST(DgnFormat, LinkageWalkOfEveryKind) {
    Writer w;
    Look look;
    // Each linkage kind stands between others, so a wrong length for one of them puts the walk out
    // of step and spoils the entries after it.
    look.linkages = {dgnfixture::AssociationLinkage(123456),
                     dgnfixture::DatabaseLinkage(dgn::USER_DATABASE_A, 7, 8, 9),
                     dgnfixture::DatabaseLinkage(dgn::USER_DATABASE_B, 1, 2, 65535),
                     dgnfixture::DmrsLinkage(3, 0x20, 11, 70000, 4),
                     dgnfixture::FrammeLinkage(-5, 5),
                     dgnfixture::FrammeLinkage(6),
                     dgnfixture::LineStyleLinkage(12, 9),
                     dgnfixture::UserLinkage(0x1234, {0xAB, 0x01, 0xFF})};
    w.Line({0, 0}, {10, 10}, look);
    FirstElement e(w);
    const auto l = dgn::WalkLinkages(e.View());
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0].kind, dgn::ASSOCIATION);
    EXPECT_EQ(l[0].associationID, 123456);
    // A flat line takes 36 bytes up to and including the symbology and 16 for its four
    // coordinates, together 52.
    EXPECT_EQ(l[0].offset, 52u);  // right after the line's own data
    EXPECT_EQ(l[1].kind, dgn::DATABASE);
    EXPECT_EQ(l[1].secondaryID, 7);
    EXPECT_EQ(l[1].entityNumber, 8);
    EXPECT_EQ(l[1].msLink, 9);
    EXPECT_EQ(l[2].userID, dgn::USER_DATABASE_B);
    EXPECT_EQ(l[2].msLink, 65535);
    EXPECT_EQ(l[3].kind, dgn::DMRS);
    EXPECT_EQ(l[3].length, 8u);
    EXPECT_EQ(l[3].type, 3);
    EXPECT_EQ(l[3].classAndFlags, 0x20);
    EXPECT_EQ(l[3].entityNumber, 11);
    // 70000 does not fit in 16 bits, so the check fails if the upper part of a DMRS link number is
    // lost.
    EXPECT_EQ(l[3].msLink, 70000);
    EXPECT_EQ(l[3].reuseCounter, 4);
    EXPECT_EQ(l[4].kind, dgn::FRAMME);
    EXPECT_EQ(l[4].frammeSecondary, -5);
    EXPECT_TRUE(l[4].hasFeatureNumber);
    EXPECT_EQ(l[4].featureNumber, 5);
    EXPECT_FALSE(l[5].hasFeatureNumber);  // four bytes of user data
    EXPECT_EQ(l[6].kind, dgn::GENERIC);
    EXPECT_EQ(l[6].lineStyle, 12);
    EXPECT_EQ(l[6].featureNumber, 9);
    EXPECT_EQ(l[7].userID, 0x1234);
    // Three bytes were given and four come back: linkages are counted in 16-bit words, so an odd
    // length is filled up with a 0.
    EXPECT_EQ(l[7].userData, (Bytes{0xAB, 0x01, 0xFF, 0x00}));

    // A linkage that runs past the element ends the walk; the ones before it stay.
    Bytes cut = e.bytes;
    // The last linkage is 8 bytes long: 2 for its header, 2 for the user ID and 4 of data.
    const std::size_t last = cut.size() - 8;  // the generic linkage's first byte
    // The first byte of a linkage gives its length in words. 200 words reach far beyond the 8
    // bytes that are left, so the seven earlier linkages are what remains.
    cut[last] = 200;
    const auto shortened = dgn::WalkLinkages(dgn::clsElementView::FromBytes(cut.data(), cut.size()));
    EXPECT_EQ(shortened.size(), 7u);
    // An attribute index beyond the element: nothing.
    Bytes far = e.bytes;
    // Bytes 30 and 31 hold the index to the attribute data. 0xFFFF words lie far behind the
    // element's end, and the walk has to notice that before it reads anything.
    dgn::PutWord(far.data() + 30, 0xFFFF);
    EXPECT_TRUE(dgn::WalkLinkages(dgn::clsElementView::FromBytes(far.data(), far.size())).empty());
}
