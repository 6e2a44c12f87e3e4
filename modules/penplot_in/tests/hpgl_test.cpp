// The plotter command interpreter through the module: streams and the objects, layers and
// styles they give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modules/penplot_in/tests/penplot_testing.h"

using importtest::ObjectFields;
using importtest::Read;
using importtest::RecordingSink;
using pptest::Same;
using pptest::Importer;
using pptest::P;
using pptest::SCALE;

namespace {

using Points = std::vector<std::pair<double, double>>;

// One drawn object as a case describes it. Which fields count depends on kind: closed for a
// polyline; radius, start and sweep for an arc; text for a text. The points and the layer are
// compared for each kind.
struct Expected {
    std::string kind;
    Points points;
    bool closed = false;
    std::string layer;
    double radius = 0.0;
    // Angles are binary: a full turn is 2^32 units, so 0x40000000 is 90 degrees and -0x40000000
    // stands for 270.
    BinaryAngle start = 0;
    // Unsigned, so that 180 degrees fits as 0x80000000. A full turn wraps to 0, which is why a
    // circle has sweep 0.
    std::uint32_t sweep = 0;
    std::string text;
};

// Compares the objects with the expected list in drawing order. A failed ASSERT here returns from
// this helper only; the calling test goes on with its next case.
void ExpectObjects(const RecordingSink& sink, const std::vector<clsDrawnObject*>& objects,
                   const std::vector<Expected>& expected) {
    // The loop indexes three lists by one counter, so their lengths must agree before it starts.
    ASSERT_EQ(objects.size(), expected.size());
    const std::vector<std::string> layers = pptest::LayerNames(sink);
    ASSERT_EQ(layers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const ObjectFields f = Read(objects[i]);
        const Expected& e = expected[i];
        EXPECT_EQ(f.kind, e.kind);
        EXPECT_TRUE(Same(f.points, e.points));
        EXPECT_EQ(layers[i], e.layer);
        if (e.kind == "polyline") {
            EXPECT_EQ(f.closed, e.closed);
        }
        if (e.kind == "arc") {
            // The radius is a scaled floating-point length and gets a tolerance, while the binary
            // angles after it are integers and must match exactly.
            EXPECT_NEAR(f.radius, e.radius, pptest::STEP);
            EXPECT_EQ(f.start, e.start);
            EXPECT_EQ(f.sweep, e.sweep);
        }
        if (e.kind == "text") {
            EXPECT_EQ(f.text, e.text);
        }
    }
}

// An expected polyline. The default layer 90 is the one pen 1 draws on in these streams; pen 2
// gives 130 and pen 3 gives 170. A closed line lists its first point once, not again at the end.
Expected Line(Points points, const std::string& layer = "90", bool closed = false) {
    Expected e;
    e.kind = "polyline";
    e.points = std::move(points);
    e.closed = closed;
    e.layer = layer;
    return e;
}
// An expected arc on pen 1's layer. Its only point is the centre; the ends follow from the radius,
// start and sweep.
Expected Arc(std::pair<double, double> centre, double radius, BinaryAngle start, std::uint32_t sweep) {
    Expected e;
    e.kind = "arc";
    e.points = {centre};
    e.layer = "90";
    e.radius = radius;
    e.start = start;
    e.sweep = sweep;
    return e;
}

class HPGLStreams : public testing::Test {
protected:
    // The module manager is shared by the whole process, so it is emptied before each test and no
    // test sees what an earlier one left there.
    void SetUp() override { GetModuleManager()->RemoveAll(); }
};

}  // namespace

// Each stream must give exactly the listed objects. Points gather while the pen is down and become
// a polyline when something ends the run: PU, a command that is read past such as TR, or the end
// of the file. After TR1 the lone PA200,0 gives no second line, whereas the unknown ZZ leaves the
// run open.
TEST_F(HPGLStreams, StreamsGiveTheirObjectsOnTheLayersOfTheirPens) {
    struct Case {
        const char* label;
        std::string plot;
        std::vector<Expected> objects;
    };
    // A radius is a length, so it is scaled but does not get the 1e11 origin offset that positions
    // carry.
    const double r10 = 10 * SCALE;
    const Case cases[] = {
        {"pen-down run", "IN;SP1;PU100,100;PD200,100,200,200;PU;",
         {Line({P(100, 100), P(200, 100), P(200, 200)})}},
        {"the repeated first point closes", "IN;SP1;PU0,0;PD;PA0,100,100,100,0,0;PU;",
         {Line({P(0, 0), P(0, 100), P(100, 100)}, "90", true)}},
        {"IN's current point is the document's origin", "IN;PD;PA100,100;PU;", {Line({{0, 0}, P(100, 100)}, "")}},
        {"a blank separates nothing", "IN;SP1;PU0,0;PD;PA 100 200;PA300,300;PU;", {Line({P(0, 0), P(300, 300)})}},
        {"relative pairs", "IN;SP2;PU10,10;PD;PR10,0,0,10;PU;", {Line({P(10, 10), P(20, 10), P(20, 20)}, "130")}},
        {"PM closes onto the first point", "IN;SP1;PU0,0;PD10,0,10,10;PM1;PU;",
         {Line({P(0, 0), P(10, 0), P(10, 10)}, "90", true)}},
        {"an unknown command keeps the run", "IN;SP1;PU0,0;PD100,0;ZZ;PA200,0;PU;",
         {Line({P(0, 0), P(100, 0), P(200, 0)})}},
        {"a read-past command ends it", "IN;SP1;PU0,0;PD100,0;TR1;PA200,0;PU;", {Line({P(0, 0), P(100, 0)})}},
        {"a comment is read past", "IN;SP1;PU0,0;PD100,0;CO\"PA9,9;\";PU;", {Line({P(0, 0), P(100, 0)})}},
        {"the run the file ends in", "IN;SP3;PU0,0;PD100,0", {Line({P(0, 0), P(100, 0)}, "170")}},
        {"a rectangle to a corner, pen up", "IN;SP1;PU10,10;EA30,20;",
         {Line({P(30, 20), P(10, 20), P(10, 10), P(30, 10)}, "90", true)}},
        {"a relative rectangle", "IN;SP1;PU10,10;RR20,10;",
         {Line({P(30, 20), P(10, 20), P(10, 10), P(30, 10)}, "90", true)}},
        {"a circle is sweep 0", "IN;SP1;PU10,10;CI5;", {Arc(P(10, 10), 5 * SCALE, 0, 0)}},
        {"a circle with the pen up and a negative radius", "IN;SP1;PU10,10;CI-5,3;", {Arc(P(10, 10), 5 * SCALE, 0, 0)}},
        {"an arc", "IN;SP1;PU10,0;PD;AA0,0,90;PU;", {Arc(P(0, 0), r10, 0, 0x40000000u)}},
        // A negative sweep starts at the end: 0 - 90 is 270 degrees; the pen then stands there.
        {"a negative sweep", "IN;SP1;PU10,0;PD;AA0,0,-90;PU;PD0,-20;PU;",
         {Arc(P(0, 0), r10, -0x40000000, 0x40000000u), Line({P(0, -10), P(0, -20)})}},
        {"a relative arc", "IN;SP1;PU10,0;PD;AR-10,0,180;PU;", {Arc(P(0, 0), r10, 0, 0x80000000u)}},
        {"an arc with the pen up moves only", "IN;SP1;PU10,0;AA0,0,90;PD0,20;PU;", {Line({P(0, 10), P(0, 20)})}},
        {"three-point arcs are read past", "IN;SP1;PU0,0;AT5,5,10,0;PD20,0;PU;", {Line({P(10, 0), P(20, 0)})}},
        // Base 32 from the first flag: a is 1, b is -1, _ is 0; ":" a selects pen 1.
        {"encoded, base 32", "IN;PE7:a<=aab_;", {Line({P(1, 1), P(0, 1)})}},
        {"encoded, base 64", "IN;SP1;PE<=\xC1\xC1\xC2\xBF;", {Line({P(1, 1), P(0, 1)})}},
        {"encoded, two digits", "IN;SP1;PE<=?\xC1\xBF\xC1\xBF;", {Line({P(64, 0), P(65, 0)})}},
        {"encoded, pen changes keep the run joined", "IN;SP1;PE<=\xBF\xBF\xC1\xBF:\xC3\xC1\xBF;",
         {Line({P(0, 0), P(1, 0)}), Line({P(1, 0), P(2, 0)}, "130")}},
        // ">" 1 asks for 4 decimal places: the multiplier 0.5e-4 makes 8192 0.4096.
        {"encoded, fractional precision", "IN;SP1;PE>\xC1<=\xBF\xBF??\xC1??\xC1;", {Line({P(0, 0), P(0.4096, 0.4096)})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new importer for each case, so that pen, scaling and current point start from their
        // defaults.
        Importer importer;
        RecordingSink sink;
        ASSERT_EQ(importer.Import(c.plot, sink), S_OK);
        ExpectObjects(sink, sink.Objects(), c.objects);
    }
}

TEST_F(HPGLStreams, ScalingTypesAndFrames) {
    struct Case {
        const char* label;
        const char* commands;
        // Expected from the frame's size: 9980 units of 0.025 mm are 249.5 mm, and over 100 user
        // units that makes 2.495 mm each. PS names the y extent first, so PS2000,1000 gives 0.25
        // mm in x and 0.5 mm in y.
        double sx, sy;  // micro-units per plotter or user unit afterwards
    };
    // The default frame is 9980 x 7200 plotter units; SC 0,100,0,100 makes a user unit
    // 2.495 by 1.8 mm, and a millimetre is 1.25e6 micro-units at the default plot scale.
    const Case cases[] = {
        {"type 0", "SC0,100,0,100;", 2.495 * 1.25e6, 1.8 * 1.25e6},
        {"no type", "SC0,100,0,100,0;", 2.495 * 1.25e6, 1.8 * 1.25e6},
        {"type 1 takes the larger", "SC0,100,0,100,1;", 2.495 * 1.25e6, 2.495 * 1.25e6},
        {"type 2 changes nothing", "SC0,100,0,100,2;", SCALE, SCALE},
        {"no numbers go back to plotter units", "SC0,100,0,100;SC;", SCALE, SCALE},
        {"an empty range is refused", "SC0,0,0,100;", SCALE, SCALE},
        {"a frame of its own", "IP0,0,1000,2000;SC0,100,0,100;", 0.25 * 1.25e6, 0.5 * 1.25e6},
        {"the frame by paper size", "PS2000,1000;SC0,100,0,100;", 0.25 * 1.25e6, 0.5 * 1.25e6},
        {"IP without four numbers is the default", "IP0,0;SC0,100,0,100;", 2.495 * 1.25e6, 1.8 * 1.25e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Importer importer;
        RecordingSink sink;
        // The tested commands stand before the two moves, so both ends of the line are mapped with
        // the new scale.
        ASSERT_EQ(importer.Import(std::string("IN;SP1;") + c.commands + "PU10,10;PD20,10;PU;", sink), S_OK);
        ASSERT_EQ(sink.Objects().size(), 1u);
        // User 0,0 lands on the 1e11 origin even with the default frame, whose lower corner is
        // 623,521: only the frame's size enters the scale, not its position. The known origin lets
        // this one horizontal line check both axes.
        EXPECT_TRUE(Same(Read(sink.Objects()[0]).points,
                               {{10 * c.sx + 1e11, 10 * c.sy + 1e11}, {20 * c.sx + 1e11, 10 * c.sy + 1e11}}));
    }
}

TEST_F(HPGLStreams, LabelsTakeTheirOriginDirectionAndSize) {
    // The vertical code by LO's number, 1 to 21; 10 and what lies outside fail and leave LO4's.
    const std::int32_t h[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0};
    const std::int32_t v[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2};
    // Runs one past each end of the range, so 0 and 22 are tried as well as the gap at 10.
    for (int n = 0; n <= 22; ++n) {
        SCOPED_TRACE(n);
        Importer importer;
        RecordingSink sink;
        // LO4 comes first because its horizontal code 1 differs from the initial 0. A refused
        // number must keep LO4's codes, and a reset to the defaults would show.
        ASSERT_EQ(importer.Import("IN;SP1;LO4;LO" + std::to_string(n) + ";LBA\x03", sink), S_OK);
        ASSERT_EQ(sink.Objects().size(), 1u);
        const ObjectFields f = Read(sink.Objects()[0]);
        // Numbers 11 and up use the table from its start again: LO13 gives index 2, the same codes
        // as LO3. Refused numbers give index 3, the entry of LO4.
        const int i = n >= 1 && n <= 9 ? n - 1 : (n >= 11 && n <= 21 ? n - 11 : 3);
        EXPECT_EQ(f.hAlignment, h[i]);
        EXPECT_EQ(f.vAlignment, v[i]);
    }

    struct Case {
        const char* label;
        std::string plot;
        std::string text;
        // The character height; the width is not checked. SI1,2 therefore expects 2 times the
        // scale, taken from its second number.
        double size;
        double degrees;
    };
    // Micro-units per centimetre, ten times the 1.25e6 of a millimetre. The default height of
    // 0.269 cm becomes 3362500. The relative default is 1.5 percent of the frame's 7200 units, 108
    // units or 0.27 cm.
    const double scale = 12500000.0;
    const Case cases[] = {
        {"defaults", "IN;SP1;PU10,10;LBHello\x03", "Hello", 0.269 * scale, 0},
        {"a terminator of its own, control characters dropped", "IN;SP1;PU10,10;DT*;LBHel\r\nlo*", "Hello",
         0.269 * scale, 0},
        {"absolute size", "IN;SP1;PU10,10;SI1,2;LBA\x03", "A", 2 * scale, 0},
        {"size without two numbers", "IN;SP1;PU10,10;SI1,2;SI1;LBA\x03", "A", 0.269 * scale, 0},
        {"relative size by default", "IN;SP1;PU10,10;SR;LBA\x03", "A", 7200 * 1.5 * 0.01 * 0.0025 * scale, 0},
        {"direction", "IN;SP1;PU10,10;DI0,1;LBA\x03", "A", 0.269 * scale, 90},
        {"direction, run alone fails", "IN;SP1;PU10,10;DI0,1;DI5;LBA\x03", "A", 0.269 * scale, 90},
        {"relative direction", "IN;SP1;PU10,10;DR1,1;LBA\x03", "A", 0.269 * scale,
         std::atan2(72.0, 99.8) * 180.0 / 3.14159265358979323846},
        {"the label ends with the file", "IN;SP1;PU10,10;LBto the end", "to the endPD20,10;PU;", 0.269 * scale, 0},
        {"2047 characters at most", "IN;SP1;PU10,10;LB" + std::string(3000, 'x') + "\x03", std::string(2047, 'x'),
         0.269 * scale, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Importer importer;
        RecordingSink sink;
        // The line added after each label shows where the pen stands afterwards. In the case
        // without a terminator these commands become part of the label's text, so only one object
        // comes out.
        ASSERT_EQ(importer.Import(c.plot + "PD20,10;PU;", sink), S_OK);
        const auto objects = sink.Objects();
        ASSERT_GE(objects.size(), 1u);
        const ObjectFields f = Read(objects[0]);
        EXPECT_EQ(f.kind, "text");
        EXPECT_EQ(f.text, c.text);
        EXPECT_TRUE(Same(f.points, {P(10, 10)}));
        EXPECT_DOUBLE_EQ(f.size, c.size);
        // The angle is compared after conversion to binary units. DR takes percentages of the
        // frame, so DR1,1 means 99.8 across and 72 up, about 35.8 degrees and not 45.
        EXPECT_EQ(f.angle, DegreesToBinaryAngle(c.degrees));
        // The label leaves the pen where it was.
        if (objects.size() == 2) {
            EXPECT_TRUE(Same(Read(objects[1]).points, {P(10, 10), P(20, 10)}));
        }
    }
}

// Each case changes the colours before SP2 selects the pen, and the style row sent to the sink
// shows the result. Colours have red in the lowest byte, so 255 is red and 65280 is green. PC
// values are mapped from the CR range to 0 to 255: 100 in a range of 0 to 100 gives 255, and 300
// in a range of 0 to 1 is held at 255.
TEST_F(HPGLStreams, PenColoursComeFromPCWithinTheColourRanges) {
    struct Case {
        const char* label;
        const char* commands;
        const char* style;  // the style row pen 2 then gives
    };
    const Case cases[] = {
        {"the settings' green", "", "TableName=1;Name=130;Code=-1;Color=65280;LineStyle=240"},
        {"pure red after CR", "CR;PC2,255,0,0;", "TableName=1;Name=90;Code=-1;Color=255;LineStyle=240"},
        {"ranges of its own", "CR0,100,0,100,0,100;PC2,100,0,0;", "TableName=1;Name=90;Code=-1;Color=255;LineStyle=240"},
        {"a partial CR changes nothing", "CR0,100;PC2,255,0,0;", "TableName=1;Name=90;Code=-1;Color=255;LineStyle=240"},
        {"red alone fails", "PC2,255;", "TableName=1;Name=130;Code=-1;Color=65280;LineStyle=240"},
        {"a pen past the table fails", "PC9,255,0,0;", "TableName=1;Name=130;Code=-1;Color=65280;LineStyle=240"},
        {"reloaded from the settings", "PC2,255,0,0;PC2;", "TableName=1;Name=130;Code=-1;Color=65280;LineStyle=240"},
        {"pens 1 to 7 reloaded", "PC2,255,0,0;PC;", "TableName=1;Name=130;Code=-1;Color=65280;LineStyle=240"},
        {"NP reloads", "PC2,255,0,0;NP;", "TableName=1;Name=130;Code=-1;Color=65280;LineStyle=240"},
        {"channels held within a byte", "CR0,1,0,1,0,1;PC2,300,0,0;", "TableName=1;Name=90;Code=-1;Color=255;LineStyle=240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Importer importer;
        RecordingSink sink;
        ASSERT_EQ(importer.Import(std::string("IN;") + c.commands + "SP2;PU0,0;PD1,1;PU;", sink), S_OK);
        ASSERT_FALSE(sink.queries.empty());
        std::string last;
        // Only rows that begin with this table name count, and the last one wins, since earlier
        // rows may describe another style. With no such row the string stays empty and the
        // comparison fails.
        for (const std::string& row : sink.queries)
            if (row.rfind("TableName=1;", 0) == 0) last = row;
        EXPECT_EQ(last, c.style);
    }
}

TEST_F(HPGLStreams, AQuarterTurnFromTheSettingsTurnsAbsoluteAndRelativePairs) {
    Importer importer("[General]\nRotation=1\n[LineTypes]\n0=0\n");
    RecordingSink sink;
    // RO and IN keep the settings' mapping; RO 45 is refused.
    ASSERT_EQ(importer.Import("IN;RO90;RO45;PU;PA100,0;PD;PR0,50;PU;", sink), S_OK);
    ASSERT_EQ(sink.Objects().size(), 1u);
    // The turn takes x,y to -y,x. PA100,0 lands 100 units up from the origin, and the relative
    // 0,50 then moves 50 units to the left. The origin offset enters once, with the absolute pair.
    const double x = 1e11, y = 100 * SCALE + 1e11;
    EXPECT_TRUE(Same(Read(sink.Objects()[0]).points, {{x, y}, {x - 50 * SCALE, y}}));
}

TEST_F(HPGLStreams, AnOverlongNumberIsReadAsItsFirst255Characters) {
    Importer importer;
    RecordingSink sink;
    // 599 zeros then a 5: the kept characters are all zeros, the 5 is read past.
    const std::string number = std::string(599, '0') + "5";
    ASSERT_EQ(importer.Import("IN;SP1;PU" + number + ",7;PD10,7;PU;", sink), S_OK);
    ASSERT_EQ(sink.Objects().size(), 1u);
    EXPECT_TRUE(Same(Read(sink.Objects()[0]).points, {P(0, 7), P(10, 7)}));
}

// Checks that neither the number of points nor the change from one PA to the next splits or
// shortens a long run.
TEST_F(HPGLStreams, APenDownRunOf40000PointsIsOnePolylineWithEveryPoint) {
    std::string plot = "IN;SP1;PU0,0;PD;";
    // Two coordinate lists (each under its 32767-pair limit) continue one run.
    for (int part = 0; part < 2; ++part) {
        plot += "PA";
        // PU0,0 supplies point 0, the first list points 1 to 19999 and the second 20000 to 39999,
        // 40000 in all. Each point's x therefore equals its index.
        const int first = part == 0 ? 1 : 20000;
        const int last = part == 0 ? 19999 : 39999;
        for (int i = first; i <= last; ++i) {
            plot += std::to_string(i) + "," + std::to_string(i % 2);
            // A comma after the final pair would announce another parameter, so the list's last
            // pair ends with the semicolon.
            plot += i == last ? ";" : ",";
        }
    }
    plot += "PU;";
    Importer importer;
    RecordingSink sink;
    ASSERT_EQ(importer.Import(plot, sink), S_OK);
    const auto objects = sink.Objects();
    ASSERT_EQ(objects.size(), 1u);
    const ObjectFields f = Read(objects[0]);
    // Must hold before the next check reads index 39999.
    ASSERT_EQ(f.points.size(), 40000u);
    // Looks at both ends and at index 32767, the largest signed 16-bit value, where a narrow
    // counter would go wrong. Odd indices have y = 1.
    EXPECT_TRUE(Same({f.points[0], f.points[32767], f.points[39999]}, {P(0, 0), P(32767, 1), P(39999, 1)}));
}
