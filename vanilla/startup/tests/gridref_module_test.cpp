// Grid references: the origin's settings, the letter table and the length rules, and the
// references against GeographicLib's national-grid references over random positions.
#include <gtest/gtest.h>

#include <GeographicLib/OSGB.hpp>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace g = GRIDREF_MODULE;

class GridRef : public vanilla_testing::AppTest {
protected:
    void TearDown() override {
        Origin(0, 0);
        g::UseGridReferences = 1;
        AppTest::TearDown();
    }
    static void Origin(double east, double north) {
        g::GridOriginEast = east;
        g::GridOriginNorth = north;
    }
    // ORBELGIS.INI as exactly these [Gazetteer] lines.
    static void WriteGazetteer(const std::vector<std::string>& lines) {
        std::ofstream ini(TREVAST_MODULE::MainIniPath, std::ios::trunc);
        ini << "[Gazetteer]\n";
        for (const std::string& line : lines) ini << line << "\n";
    }
};

// The national grid's origin in map units: its false origin lies 1,000 km east and 500 km
// north of the lettered grid's south-west corner.
constexpr double kNationalEast = -1000000000.0;
constexpr double kNationalNorth = -500000000.0;

TEST_F(GridRef, LoadGridOriginReadsBothOriginsOrNeitherAndTheReadOut) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        double east, north;
        std::int16_t use;
    } cases[] = {
        {"defaults", {}, 0, 0, 1},
        {"the national grid", {"GridOriginNorth=-500000000", "GridOriginEast=-1e9", "UseGridReferences=2"},
         kNationalEast, kNationalNorth, 2},
        {"fractions in the English format", {"GridOriginNorth= 12.5 ", "GridOriginEast=+0.25"}, 0.25, 12.5, 1},
        {"one origin not a number: both 0", {"GridOriginNorth=100", "GridOriginEast=1,5"}, 0, 0, 1},
        {"the other not a number", {"GridOriginNorth=abc", "GridOriginEast=100"}, 0, 0, 1},
        {"an empty origin", {"GridOriginNorth=", "GridOriginEast=100"}, 0, 0, 1},
        {"read-out: the text's leading number", {"UseGridReferences=3 refs"}, 0, 0, 3},
        {"read-out: a word is 0", {"UseGridReferences=yes"}, 0, 0, 0},
        {"read-out: held within 16 bits", {"UseGridReferences=99999"}, 0, 0, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Origin(7, 7);
        g::UseGridReferences = 9;
        WriteGazetteer(c.lines);
        g::LoadGridOrigin();
        EXPECT_DOUBLE_EQ(g::GridOriginEast, c.east);
        EXPECT_DOUBLE_EQ(g::GridOriginNorth, c.north);
        EXPECT_EQ(g::UseGridReferences, c.use);
    }
}

TEST_F(GridRef, FormatGivesTheLettersAndTruncatedDigitsOrStarsOffTheGrid) {
    const struct {
        double originEast, originNorth;
        double x, y;
        std::int16_t length;
        const char* expected;
    } cases[] = {
        {0, 0, 0, 0, 2, "VV"},
        {0, 0, 0, 0, 6, "VV0000"},
        {0, 0, 2499999999, 2499999999, 6, "EE9999"},
        {0, 0, 2499999999.9, 0, 4, "ZZ90"},
        {kNationalEast, kNationalNorth, 1000000, 1000000, 6, "SV0101"},
        // Truncation, not rounding: 1,999,999 mm is still in the first kilometre.
        {kNationalEast, kNationalNorth, 1999999, 1999999.9, 6, "SV0101"},
        {kNationalEast, kNationalNorth, 1000000, 1000000, 12, "SV0100001000"},
        {kNationalEast, kNationalNorth, 100000000, 0, 2, "SW"},
        {kNationalEast, kNationalNorth, 0, 100000000, 2, "SQ"},
        {kNationalEast, kNationalNorth, -1, 0, 2, "RZ"},
        {kNationalEast, kNationalNorth, 500000000, 0, 2, "TV"},
        {kNationalEast, kNationalNorth, 0, 500000000, 2, "NV"},
        // Off the block: west, south, east, north and not a number.
        {0, 0, -0.001, 0, 6, "******"},
        {0, 0, 0, -0.001, 6, "******"},
        {0, 0, 2500000000, 0, 6, "******"},
        {0, 0, 0, 2500000000, 6, "******"},
        {0, 0, std::nan(""), 0, 4, "****"},
        // Lengths: 0 the empty text, odd or 1 stars, negative the empty text.
        {0, 0, 0, 0, 0, ""},
        {0, 0, 0, 0, 7, "*******"},
        {0, 0, 0, 0, 1, "*"},
        {0, 0, 0, 0, -4, ""},
        // Beyond seventeen digits the rest are 0.
        {0, 0, 12345678.5, 0, 40, "VV1234567850000000000" "0000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " L" << c.length);
        Origin(c.originEast, c.originNorth);
        EXPECT_EQ(g::FormatGridReference(c.x, c.y, c.length), c.expected);
    }
}

TEST_F(GridRef, ParseGivesTheSquaresSouthWestCornerOrFalseWithWhatWasRead) {
    Origin(kNationalEast, kNationalNorth);
    const struct {
        const char* reference;
        bool valid;
        double x, y;
    } cases[] = {
        {"SV0101", true, 1000000, 1000000},
        {"sv0101", true, 1000000, 1000000},
        {"sV0101", true, 1000000, 1000000},
        {"SV", true, 0, 0},
        {"TQ3080", true, 530000000, 180000000},
        {"NN1234567890", true, 212345000, 767890000},
        {"EE9999", true, 1499000000, 1999000000},
        // Faults, with the origin and the letters read before them.
        {"", false, kNationalEast, kNationalNorth},
        {"S", false, kNationalEast, kNationalNorth},
        {"SV010", false, kNationalEast, kNationalNorth},
        {"IV0101", false, kNationalEast, kNationalNorth},
        {"SI0101", false, 0, 0},
        {"SV01A1", false, 0, 0},
        {"SV-1-1", false, 0, 0},
        {"SV 1 1", false, 0, 0},
        {"SV0.01", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        double x = -1, y = -1;
        EXPECT_EQ(g::ParseGridReference(c.reference, x, y), c.valid);
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
}

// The national grid's own references (GeographicLib, in metres) for random positions inside
// the lettered grid, at every length up to a millimetre; each parses back to the south-west
// corner of a square that holds the position.
TEST_F(GridRef, ReferencesAgreeWithGeographicLibAndParseBackIntoTheirSquare) {
    Origin(kNationalEast, kNationalNorth);
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> east(-1000000000.0, 1500000000.0);
    std::uniform_real_distribution<double> north(-500000000.0, 2000000000.0);
    int mismatches = 0;
    for (int i = 0; i < 10000; ++i) {
        const double x = east(random), y = north(random);
        for (int digits = 0; digits <= 8; ++digits) {
            const auto length = static_cast<std::int16_t>(2 + 2 * digits);
            const std::string ours = g::FormatGridReference(x, y, length);
            std::string theirs;
            GeographicLib::OSGB::GridReference(x / 1000, y / 1000, digits, theirs);
            if (ours != theirs && ++mismatches <= 10)
                ADD_FAILURE() << x << "," << y << " L" << length << ": " << ours << " against " << theirs;
            double cornerX = 0, cornerY = 0;
            ASSERT_TRUE(g::ParseGridReference(ours, cornerX, cornerY)) << ours;
            const double unit = 100000000.0 / std::pow(10.0, digits);
            EXPECT_LE(cornerX, x) << ours;
            EXPECT_LT(x - cornerX, unit) << ours;
            EXPECT_LE(cornerY, y) << ours;
            EXPECT_LT(y - cornerY, unit) << ours;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
