// The configuration file: blocks found by name and read into transforms by their type, the
// messages of what cannot be read, and refused cycles.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "modules/DATUMSHIFT/CHAIN.h"
#include "modules/DATUMSHIFT/CONFIG.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/SPC.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/tests/reader_testing.h"
#include "modules/structread/tests/structread_testing.h"
#include "platform/sys/file.h"
#include "platform/testing/testing.h"

using namespace datumshift;

namespace {

// The projection is a section inside the block with an END of its own, so two END lines close the
// text.
constexpr const char* kGrid =
    "BEGIN GRID TRANSFORM ELLIPSOIDTOCARTESIAN\n"
    "    ELLIPSOID = \"AIRY\"\n"
    "    BEGIN PROJECTION \"TRANSVERSEMERCATOR\"\n"
    "        CENTRALLATITUDE = 0.5\n"
    "        CENTRALMERIDIAN = -0.03\n"
    "        SCALEFACTOR = 0.9996\n"
    "        FALSENORTHING = -100000\n"
    "        FALSEEASTING = 400000\n"
    "    END\n"
    "END\n";
// It has no X1, X2 or X3, which the case on the missing centre relies on, and its -375 tells it
// from a second SHIFT block.
constexpr const char* kShift =
    "BEGIN SHIFT TRANSFORM ELLIPSOIDTOELLIPSOID\n"
    "    IMPROVED = 0\n"
    "    OLDELLIPSOID = \"GRS80\"\n"
    "    DeltaX = -375.000\n"
    "    DeltaY = 111.000\n"
    "    DeltaZ = -431.000\n"
    "    RotateX = 0.000\n"
    "    RotateY = 0.000\n"
    "    RotateZ = 0.000\n"
    "    Scale = 0.000\n"
    "    NEWELLIPSOID = \"AIRY\"\n"
    "END\n";
// The members are looked up by name, so their blocks may stand before or after this one: the cases
// use both orders.
constexpr const char* kChain =
    "BEGIN GPSTOGRID TRANSFORM CHAIN\n"
    "    TRANSFORM = \"SHIFT\"\n"
    "    TRANSFORM = \"GRID\"\n"
    "END\n";

// The cast is unchecked, so this is only for cases whose type is clsDatumToDatum. The reference
// lives no longer than the transform.
const clsDatumParameters& DatumOf(clsCoordinateTransform* t) {
    return static_cast<clsDatumToDatum&>(*t).GetParameters();
}
clsChain& ChainOf(clsCoordinateTransform* t) { return static_cast<clsChain&>(*t); }

// A chain of n links C0 → C1 → … ending in SHIFT.
std::string Links(int n) {
    // Links(2) gives SHIFT, then C0 naming C1 and C1 naming SHIFT. The last link must name SHIFT,
    // or the text would end in a missing block instead of testing the depth.
    std::string text = kShift;
    for (int i = 0; i < n; ++i) {
        text += "BEGIN C" + std::to_string(i) + " TRANSFORM CHAIN\n    TRANSFORM = \"" +
                (i + 1 < n ? "C" + std::to_string(i + 1) : std::string("SHIFT")) + "\"\nEND\n";
    }
    return text;
}

// messages is the full list of boxes in the order shown, so an empty list with no type means a
// load that fails silently. check runs only on a transform that was built.
struct Case {
    const char* what;
    std::string file;
    const char* name;
    const std::type_info* type;  // none: nothing is built
    std::vector<std::string> messages;
    std::function<void(clsCoordinateTransform*)> check = {};
};

}  // namespace

// Each case is a whole file, the name asked for and the outcome. The same flaw can have two
// messages: an unknown type is reported one way at the top and another way as a chain member, and
// SPC is read as a member but refused at the top.
TEST(ConfigurationFile, BlocksAreReadByTypeAndRefusedWithTheirMessages) {
    const std::string all = std::string(kGrid) + kShift + kChain;
    const Case cases[] = {
        {"a projection", all, "GRID", &typeid(clsTransverseMercator), {},
         [](clsCoordinateTransform* t) {
             auto* set = static_cast<clsTransverseMercator&>(*t).GetParameters();
             // A failing ASSERT in a check returns from that lambda only, so the remaining cases
             // still run.
             ASSERT_TRUE(set && set->GetEllipsoid());
             EXPECT_EQ(set->GetEllipsoid()->GetName(), "AIRY");
             EXPECT_EQ(set->m_dFalseEasting, 400000.0);
             EXPECT_EQ(set->m_dCentralMeridian, -0.03);
         }},
        {"the projection before the ellipsoid",
         "BEGIN G TRANSFORM ELLIPSOIDTOCARTESIAN\n BEGIN PROJECTION \"ITRANSVERSEMERCATOR\"\n SCALEFACTOR = 1\n END\n"
         " ELLIPSOID = \"BESSEL\"\nEND\n",
         "G", &typeid(clsITransverseMercator), {},
         [](clsCoordinateTransform* t) {
             // The ellipsoid read after the section still reaches the projection's record. The
             // section gives only SCALEFACTOR, so it need not hold all the keys.
             EXPECT_EQ(static_cast<clsITransverseMercator&>(*t).GetParameters()->GetEllipsoid()->GetName(), "BESSEL");
         }},
        {"a chain of two", all, "GPSTOGRID", &typeid(clsChain), {},
         [](clsCoordinateTransform* t) {
             // The count comes first because the lines below index both members. Each is named
             // after its own block, in the order of the TRANSFORM lines.
             ASSERT_EQ(ChainOf(t).GetFillCount(), 2);
             EXPECT_EQ(ChainOf(t).GetMember(0)->GetName(), "SHIFT");
             EXPECT_TRUE(typeid(*ChainOf(t).GetMember(0)) == typeid(clsDatumToDatum));
             EXPECT_EQ(ChainOf(t).GetMember(1)->GetName(), "GRID");
         }},
        {"the first of two blocks of a name",
         all + "BEGIN SHIFT TRANSFORM ELLIPSOIDTOELLIPSOID\n OLDELLIPSOID = \"AIRY\"\n NEWELLIPSOID = \"AIRY\"\n"
               " DELTAX = 1\nEND\n",
         "shift", &typeid(clsDatumToDatum), {},
         [](clsCoordinateTransform* t) {
             // The second block would have given 1, so the first match in the file wins.
             EXPECT_EQ(DatumOf(t).m_dDeltaX, -375.0);
             EXPECT_EQ(t->GetName(), "shift");  // named as it was asked for
         }},
        {"lower-case names, types and keys",
         "begin lower transform ellipsoidtoellipsoid\n oldellipsoid = \"airy\"\n newellipsoid = \"grs80\"\n"
         " deltax = 12\n improved = 2.9\n x1 = 1\n x3 = -7.5\nend\n",
         "LOWER", &typeid(clsDatumToDatum), {},
         [](clsCoordinateTransform* t) {
             const clsDatumParameters& d = DatumOf(t);
             // The file says airy, so the name comes from the ellipsoid that was found and not
             // from the text.
             EXPECT_EQ(d.GetOldEllipsoid()->GetName(), "AIRY");
             EXPECT_EQ(d.GetNewEllipsoid()->GetName(), "GRS80");
             EXPECT_EQ(d.m_dDeltaX, 12.0);
             // IMPROVED = 2.9 is cut to 2, not rounded to 3.
             EXPECT_EQ(d.m_nImproved, 2);
             EXPECT_EQ(d.m_dX1, 1.0);
             // X2 is not in the file: a centre may be given in part, and what is left out stays 0.
             EXPECT_EQ(d.m_dX2, 0.0);
             EXPECT_EQ(d.m_dX3, -7.5);
         }},
        {"a shift without a centre", all, "SHIFT", &typeid(clsDatumToDatum), {},
         [](clsCoordinateTransform* t) {
             EXPECT_EQ(DatumOf(t).m_dX1, 0.0);
             EXPECT_EQ(DatumOf(t).m_dX2, 0.0);
             EXPECT_EQ(DatumOf(t).m_dX3, 0.0);
             EXPECT_EQ(DatumOf(t).m_dDeltaZ, -431.0);
         }},
        {"a word for DeltaX",
         "BEGIN S TRANSFORM ELLIPSOIDTOELLIPSOID\n OLDELLIPSOID = \"AIRY\"\n DeltaX = far\n NEWELLIPSOID = \"AIRY\"\nEND\n",
         "S", nullptr, {"Failed when reading an EToE parameter set"}},
        {"a shift without its new ellipsoid",
         "BEGIN S TRANSFORM ELLIPSOIDTOELLIPSOID\n OLDELLIPSOID = \"AIRY\"\nEND\n", "S", nullptr,
         {"Failed when reading an EToE parameter set"}},
        {"a shift with a key of another block",
         "BEGIN S TRANSFORM ELLIPSOIDTOELLIPSOID\n OLDELLIPSOID = \"AIRY\"\n ZONE = 3\nEND\n", "S", nullptr, {}},
        {"a first SCALE line",
         "BEGIN G TRANSFORM ELLIPSOIDTOCARTESIAN\n SCALE = 1\n ELLIPSOID = \"AIRY\"\n BEGIN PROJECTION "
         "\"TRANSVERSEMERCATOR\"\n END\nEND\n",
         "G", nullptr, {"Failed in CreateEToC."}},
        {"an unknown projection",
         "BEGIN G TRANSFORM ELLIPSOIDTOCARTESIAN\n ELLIPSOID = \"AIRY\"\n BEGIN PROJECTION \"MERCATOR\"\n END\nEND\n",
         "G", nullptr, {"Failed in CreateEToC."}},
        {"a projection without its ellipsoid",
         "BEGIN G TRANSFORM ELLIPSOIDTOCARTESIAN\n BEGIN PROJECTION \"TRANSVERSEMERCATOR\"\n END\nEND\n", "G", nullptr,
         {}},
        {"an empty chain", "BEGIN EMPTY TRANSFORM CHAIN\nEND\n", "EMPTY", &typeid(clsChain), {},
         [](clsCoordinateTransform* t) { EXPECT_EQ(ChainOf(t).GetMemberCount(), 0); }},
        {"a chain with a missing member", std::string(kShift) + "BEGIN C TRANSFORM CHAIN\n TRANSFORM = \"SHIFT\"\n"
                                                                " TRANSFORM = \"NOWHERE\"\nEND\n",
         "C", nullptr, {}},
        {"a chain line that is not a member", "BEGIN C TRANSFORM CHAIN\n MEMBER = \"SHIFT\"\nEND\n", "C", nullptr,
         {"Bad configuration file entry - MEMBER"}},
        {"a chain member of an unknown type",
         "BEGIN W TRANSFORM WEIRD\nEND\nBEGIN C TRANSFORM CHAIN\n TRANSFORM = \"W\"\nEND\n", "C", nullptr,
         {"Transform type not found - WEIRD"}},
        {"an unknown type at the top", "BEGIN W TRANSFORM WEIRD\nEND\n", "W", nullptr,
         {"Unknown transform type - WEIRD aborting load."}},
        {"an SPC member", "BEGIN Z TRANSFORM SPC\n P0 = 1\n P12 = 0\nEND\nBEGIN C TRANSFORM CHAIN\n TRANSFORM = \"Z\"\nEND\n",
         "C", &typeid(clsChain), {},
         [](clsCoordinateTransform* t) {
             // P0 fills value 0 and P12 is still accepted, while the next case is refused for P13:
             // the keys run from 0 to 12.
             ASSERT_EQ(ChainOf(t).GetFillCount(), 1);
             auto* zone = dynamic_cast<clsSPC*>(ChainOf(t).GetMember(0));
             ASSERT_TRUE(zone);
             EXPECT_EQ(zone->GetName(), "Z");
             EXPECT_EQ(zone->GetWorkingType(), "SPCTransverseMercator");
             EXPECT_EQ(zone->GetParameters().m_dValues[0], 1.0);
         }},
        {"an SPC key past 12", "BEGIN Z TRANSFORM SPC\n P13 = 1\nEND\nBEGIN C TRANSFORM CHAIN\n TRANSFORM = \"Z\"\nEND\n",
         "C", nullptr, {"Bad configuration file entry - P13"}},
        {"an SPC block at the top", "BEGIN Z TRANSFORM SPC\n P0 = 1\nEND\n", "Z", nullptr,
         {"Unknown transform type - SPC aborting load."}},
        {"a rubber sheet", "BEGIN R TRANSFORM RUBBERSHEET\n OLDPOINT = 10.7, 20\n NEWPOINT = 11\nEND\n", "R", nullptr,
         {"The transformation, RSTRANSFORM, is not supported."}},
        {"an eleventh control pair",
         "BEGIN R TRANSFORM RUBBERSHEET\n" + [] {
             // The lambda is called on the spot to build the text. With eleven pairs the reader
             // gives up with its own message, where the single pair of the case above gets as far
             // as the box saying the type is not supported.
             std::string lines;
             for (int i = 0; i < 11; ++i) lines += " OLDPOINT = 1, 2\n NEWPOINT = 3, 4\n";
             return lines;
         }() + "END\n",
         "R", nullptr, {"Failed in RSTransformReader"}},
        {"a UTM zone", "BEGIN Z31 TRANSFORM UTM\n Ellipsoid = \"GRS80\"\n ZONE = 31.9\n HEMISPHERE = 1\n Direction = 0\nEND\n",
         "Z31", &typeid(clsUTM), {},
         [](clsCoordinateTransform* t) {
             // ZONE = 31.9 is cut to 31, as IMPROVED is in a shift.
             const clsUTMParameterSet& set = static_cast<clsUTM&>(*t).GetParameters();
             EXPECT_EQ(set.m_nZone, 31);
             EXPECT_EQ(set.m_nHemisphere, 1);
             EXPECT_EQ(set.GetEllipsoid()->GetName(), "GRS80");
         }},
        {"a chain that names itself", "BEGIN LOOP TRANSFORM CHAIN\n TRANSFORM = \"LOOP\"\nEND\n", "LOOP", nullptr,
         {"Bad configuration file entry - LOOP"}},
        {"two chains naming each other",
         "BEGIN A TRANSFORM CHAIN\n TRANSFORM = \"B\"\nEND\nBEGIN B TRANSFORM CHAIN\n TRANSFORM = \"a\"\nEND\n", "A",
         nullptr, {"Bad configuration file entry - a"}},
        {"chains 32 deep", Links(32), "C0", &typeid(clsChain), {}},
        {"chains 33 deep", Links(33), "C0", nullptr, {"Bad configuration file entry - C32"}},
        {"a missing name", all, "NOWHERE", nullptr, {}},
        {"a block from an included file", "INCLUDE 'shift.inc'\n" + std::string(kChain) + kGrid, "GPSTOGRID",
         &typeid(clsChain), {}},
    };
    // Written once, next to transfrm.cfg, because the INCLUDE line names it without a folder; the
    // loop rewrites only transfrm.cfg. The depth cases end at 32 chains inside each other:
    // Links(32) opens C0 to C31 and then SHIFT, which is no chain, while Links(33) is refused at
    // C32.
    structread_testing::writeFile("cfg/shift.inc", kShift);
    auto& prompter = platform::testing::scriptedPrompter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = structread_testing::writeFile("cfg/transfrm.cfg", c.file);
        // The prompter keeps its boxes from case to case, so only those from this index on belong
        // to the present one.
        const std::size_t before = prompter.boxes().size();
        // The answers must be scripted before the load, which shows its boxes while it runs.
        for (std::size_t i = 0; i < c.messages.size(); ++i) prompter.expect(platform::ui::IDOK);
        // A new reader for each case, since the path stays the same while the contents change.
        auto reader = datumshift_testing::NewReader();
        TransformPtr t(LoadTransform(*reader, path, c.name));
        std::vector<std::string> shown;
        for (std::size_t i = before; i < prompter.boxes().size(); ++i) {
            shown.push_back(prompter.boxes()[i].text);
            EXPECT_EQ(prompter.boxes()[i].caption, "DATUMSHIFT");
        }
        // Whole lists are compared, so a missing box, an extra one or a changed order fails as
        // well as a wrong text.
        EXPECT_EQ(shown, c.messages);
        if (!c.type) {
            EXPECT_FALSE(t);
            // Nothing was built, so the checks below would have no object to look at.
            continue;
        }
        ASSERT_TRUE(t);
        // typeid compares the exact class, so a class derived from the expected one would not
        // pass.
        EXPECT_TRUE(typeid(*t) == *c.type);
        // The name is the one asked for, in its own case: LOWER, although the block is called
        // lower.
        EXPECT_EQ(t->GetName(), c.name);
        if (c.check) c.check(t.get());
    }
}

// Load, calibrate, append the new block to the same file and load that one. The first block of a
// name wins, so the old SHIFT would be found again if the calibrated shift still had its old name;
// hence GetName() is asked after Calibrate, for writing and for reading.
TEST(ConfigurationFile, TheSavedBlockOfACalibratedShiftReadsBackEqual) {
    const std::string path = structread_testing::writeFile("cfg/transfrm.cfg", kShift);
    auto reader = datumshift_testing::NewReader();
    TransformPtr shift(LoadTransform(*reader, path, "SHIFT"));
    ASSERT_TRUE(shift);
    // The target lies 0.00001 radians north of the source, about 64 m on the ground, and 0.00002
    // radians to the west.
    ASSERT_TRUE(shift->Calibrate({0.9, -0.02}, {0.90001, -0.02002}));
    {
        platform::sys::File file;
        // Append without modeCreate keeps the original block in front of the new one.
        ASSERT_TRUE(file.Open(path, platform::sys::File::modeWrite | platform::sys::File::modeAppend));
        SetOutputFile(&file);
        EXPECT_TRUE(shift->WriteBlock(shift->GetName()));
        // Cleared while the File still exists; its scope then ends, and the file is closed before
        // the second load.
        SetOutputFile(nullptr);
    }
    auto again = datumshift_testing::NewReader();
    TransformPtr read(LoadTransform(*again, path, shift->GetName()));
    ASSERT_TRUE(read);
    const clsDatumParameters& a = DatumOf(shift.get());
    const clsDatumParameters& b = DatumOf(read.get());
    // The file started with IMPROVED = 0, so a 1 shows that the calibrated block was read and not
    // the original.
    EXPECT_EQ(b.m_nImproved, 1);
    // The block holds numbers with a limited count of decimals, so both sides go through
    // BlockNumber; the doubles themselves may differ in the digits that were not written.
    EXPECT_EQ(BlockNumber(b.m_dDeltaX), BlockNumber(a.m_dDeltaX));
    EXPECT_EQ(BlockNumber(b.m_dDeltaY), BlockNumber(a.m_dDeltaY));
    EXPECT_EQ(BlockNumber(b.m_dDeltaZ), BlockNumber(a.m_dDeltaZ));
    EXPECT_EQ(b.GetOldEllipsoid()->GetName(), "GRS80");
    EXPECT_EQ(b.GetNewEllipsoid()->GetName(), "AIRY");
}

// X2 alone is given, yet all three centre lines are written, between RotateZ and Scale. Keys
// missing from the input, such as DeltaX, are written too, as 0.000.
TEST(ConfigurationFile, ACentredShiftWritesItsCentre) {
    const std::string path = structread_testing::writeFile(
        "cfg/transfrm.cfg",
        "BEGIN C TRANSFORM ELLIPSOIDTOELLIPSOID\n OLDELLIPSOID = \"AIRY\"\n NEWELLIPSOID = \"BESSEL\"\n X2 = -0.25\n"
        " ROTATEX = 0.0000035\n SCALE = 0.0000035\nEND\n");
    auto reader = datumshift_testing::NewReader();
    TransformPtr shift(LoadTransform(*reader, path, "C"));
    ASSERT_TRUE(shift);
    // A file of its own, so the text holds nothing but the written block. Its folder exists
    // because writeFile has already put the input there.
    const std::string written = (platform::testing::testHome() / "cfg" / "written.cfg").string();
    {
        platform::sys::File file;
        ASSERT_TRUE(file.Open(written, platform::sys::File::modeCreate | platform::sys::File::modeWrite));
        SetOutputFile(&file);
        // The block takes the name passed in, C2, and not the transform's own name, C.
        EXPECT_TRUE(shift->WriteBlock("C2"));
        SetOutputFile(nullptr);
    }
    // Binary, so that the \r\n line ends are compared as they were written.
    std::ifstream in(written, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared, so the order of the keys, their spelling, the three decimals
    // (-0.25 becomes -0.250) and the blank line after END are all fixed by this test.
    EXPECT_EQ(text,
              "BEGIN C2 TRANSFORM ELLIPSOIDTOELLIPSOID\r\n"
              "    IMPROVED = 0\r\n"
              "    OLDELLIPSOID = \"AIRY\"\r\n"
              "    DeltaX = 0.000\r\n"
              "    DeltaY = 0.000\r\n"
              "    DeltaZ = 0.000\r\n"
              "    RotateX = 0.000\r\n"
              "    RotateY = 0.000\r\n"
              "    RotateZ = 0.000\r\n"
              "    X1 = 0.000\r\n"
              "    X2 = -0.250\r\n"
              "    X3 = 0.000\r\n"
              "    Scale = 0.000\r\n"
              "    NEWELLIPSOID = \"BESSEL\"\r\n"
              "END\r\n"
              "\r\n");
}
