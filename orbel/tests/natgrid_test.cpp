/*
 * Checks the text form of British National Grid references, made from eastings and northings in
 * microns, and the helpers that choose a precision and build an empty point. Fixed tables cover
 * the lettering, the digits and the limits of the area, where a refusal gives stars. A final test
 * feeds real places through PROJ into the same formatter, so lettering and projection are checked
 * together, and is skipped if PROJ cannot build the transformation.
 */
#include <gtest/gtest.h>

#include <proj.h>

#include <cmath>
#include <limits>
#include <string>

#include "orbel/NATGRID.h"
#include "orbel/tests/orbel_testing.h"

namespace {

constexpr double KM = 1e9;  // microns

}  // namespace

// ---- National grid references ----

TEST(NationalGrid, FormatsLettersAndDigits) {
    struct Case { double x, y; int p; const char* expected; };
    // The precision p is a power of ten in millimetres and leaves 8 - p digits per axis: 3 gives
    // metres with five digits, 8 the letters alone. Digits are cut, not rounded, so 51409 and
    // 13177 at p 5 become 514 and 131.
    const Case cases[] = {
        {0, 0, 3, "SV0000000000"},
        {651409 * M, 313177 * M, 3, "TG5140913177"},
        {651409 * M, 313177 * M, 5, "TG514131"},
        {651409 * M, 313177 * M, 8, "TG"},
        {651409 * M, 313177 * M, 0, "TG5140900013177000"},
        {651409 * M + 999, 313177 * M + 999.9, 0, "TG5140900013177000"},  // truncated to the mm
        // Corners of the lettered area: south-west VV, north-east EE.
        {-1000 * KM, -500 * KM, 3, "VV0000000000"},
        {1500 * KM - MM, 2000 * KM - MM, 0, "EE9999999999999999"},
        {1500 * KM - MM, 2000 * KM - MM, 7, "EE99"},
        // Last square of a 500 km row and column, and the first of the next.
        {0, 0, 6, "SV0000"},
        {-MM, -MM, 6, "WE9999"},
        {400 * KM, 800 * KM, 8, "NK"},
        {-1000 * KM, 1500 * KM, 8, "AV"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatNationalGridReference(c.x, c.y, c.p), c.expected) << c.x << "," << c.y << " p" << c.p;
}

TEST(NationalGrid, OffTheLetteredAreaOrBadPrecisionGivesStars) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double x, y; int p; };
    // The area is half open: its west and south edges belong to it, its east and north edges do
    // not. NaN compares false with everything, so a range check that only looks for values outside
    // the limits would let it through.
    const Case cases[] = {
        {-1000 * KM - MM, -500 * KM, 3},  // one millimetre west of the origin
        {-1000 * KM, -500 * KM - MM, 3},  // one millimetre south
        {1500 * KM, 0, 3},                // shifted easting exactly 2,500 km
        {0, 2000 * KM, 3},
        {0, 0, 9},
        {0, 0, -1},
        {UNASSIGNED_DOUBLE, 0, 3},
        {nan, 0, 3},
        {0, nan, 3},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FormatNationalGridReference(c.x, c.y, c.p), "******") << c.x << "," << c.y << " p" << c.p;
}

TEST(NationalGrid, EveryCallOverwritesTheOneBuffer) {
    // Both calls return the same address, so a caller must copy a reference before asking for the
    // next one.
    const char* first = FormatNationalGridReference(0, 0, 3);
    const char* second = FormatNationalGridReference(0, 0, 9);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "******");
    // A shorter reference after a longer one ends where it should.
    FormatNationalGridReference(0, 0, 0);
    EXPECT_STREQ(FormatNationalGridReference(0, 0, 7), "SV00");
}

TEST(NationalGrid, DigitsForSpacing) {
    struct Case { double spacingMm; int p; };
    // The result is the whole power of ten at or below the spacing, 999 giving 2 and 1000 giving
    // 3, held to the 0 to 8 that the formatter accepts.
    const Case cases[] = {
        {0.5, 0}, {0, 0}, {-5, 0}, {1, 0}, {9.99, 0}, {10, 1}, {999, 2}, {1000, 3},
        {1500, 3}, {1e7, 7}, {99999999, 7}, {1e8, 8}, {1e12, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(GridDigitsForSpacing(c.spacingMm), c.p) << c.spacingMm;
}

TEST(NationalGrid, EmptyPoint) {
    const clsDPoint p = EmptyNationalGridPoint();
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_TRUE(IsNullOrdinate(p.z));
    EXPECT_EQ(p.precision, 3);
}

// Places across Great Britain: PROJ projects their latitude and longitude onto the national
// grid, our lettering must give their published references.
TEST(NationalGrid, PlacesProjectedByProjGetTheirReferences) {
    PJ_CONTEXT* ctx = proj_context_create();
    ASSERT_NE(ctx, nullptr);
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:27700", nullptr);
    if (raw == nullptr) {
        // The skip leaves the function at once, so the context has to be freed first.
        proj_context_destroy(ctx);
        GTEST_SKIP() << "PROJ's database has no EPSG:27700 (British National Grid); reference check skipped";
    }
    // EPSG:4326 is defined with latitude first; normalising yields a new transformation that takes
    // longitude first, after which the raw one is no longer needed.
    PJ* toGrid = proj_normalize_for_visualization(ctx, raw);
    proj_destroy(raw);
    ASSERT_NE(toGrid, nullptr);

    struct Place { const char* name; double lat, lon; int p; const char* expected; };
    // At p 6 a reference names a one kilometre square, so a difference of a few metres in the
    // datum shift matters only close to a square's edge.
    const Place places[] = {
        {"Ben Nevis", 56.796891, -5.003675, 6, "NN1671"},
        {"Snowdon", 53.068496, -4.076231, 6, "SH6054"},
        {"Scafell Pike", 54.454222, -3.211528, 6, "NY2107"},
        {"Greenwich", 51.477811, -0.001475, 6, "TQ3877"},
        {"Edinburgh Castle", 55.9486, -3.1999, 6, "NT2573"},
        {"Dover Castle", 51.1295, 1.3213, 6, "TR3241"},
        {"Norwich Cathedral", 52.6320, 1.3010, 6, "TG2308"},
        {"Lerwick", 60.1546, -1.1494, 6, "HU4741"},
        {"Land's End", 50.0657, -5.7147, 7, "SW32"},
        {"John o' Groats", 58.6440, -3.0700, 7, "ND37"},
    };
    for (const auto& place : places) {
        // Longitude goes first, in degrees, to match the normalised axis order.
        PJ_COORD in = proj_coord(place.lon, place.lat, 0, 0);
        PJ_COORD out = proj_trans(toGrid, PJ_FWD, in);
        // PROJ reports a failed transformation through infinite coordinates, which would otherwise
        // show up only as stars.
        ASSERT_TRUE(std::isfinite(out.xy.x) && std::isfinite(out.xy.y)) << place.name;
        // PROJ returns metres, while the formatter takes microns.
        EXPECT_STREQ(FormatNationalGridReference(out.xy.x * M, out.xy.y * M, place.p), place.expected)
            << place.name << " at " << out.xy.x << " E " << out.xy.y << " N";
    }
    // The transformation was created in the context, so it is destroyed before it.
    proj_destroy(toGrid);
    proj_context_destroy(ctx);
}
