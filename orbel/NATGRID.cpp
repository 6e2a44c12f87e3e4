#include "orbel/NATGRID.h"

#include <cstdint>
#include <cstring>

namespace {

// Read in rows of five from the south-west; I is left out.
constexpr char GRID_LETTERS[] = "VWXYZQRSTULMNOPFGHJKABCDE";

// False origin and extent, in millimetres.
constexpr double FALSE_EASTING_MM = 1e9;
constexpr double FALSE_NORTHING_MM = 5e8;
constexpr double LETTERED_EXTENT_MM = 2.5e9;
constexpr double SQUARE_100KM_MM = 1e8;

constexpr int MAX_GRID_PRECISION = 8;

// Two letters, at most eight digits per axis, the terminating zero.
char GridReferenceBuffer[2 + 16 + 1];

// Exactly count digits of value, leading zeros kept; returns the end.
char* WriteDigits(char* out, std::int64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

}  // namespace

const char* FormatNationalGridReference(double x, double y, int p) {
    const double e = x / MICRONS_PER_MM + FALSE_EASTING_MM;
    const double n = y / MICRONS_PER_MM + FALSE_NORTHING_MM;
    // Written so that a NaN ordinate is out of range too.
    if (!(e >= 0 && e < LETTERED_EXTENT_MM && n >= 0 && n < LETTERED_EXTENT_MM) || p < 0 ||
        p > MAX_GRID_PRECISION) {
        std::memcpy(GridReferenceBuffer, GRID_REFERENCE_OUT_OF_RANGE,
                    std::strlen(GRID_REFERENCE_OUT_OF_RANGE) + 1);
        return GridReferenceBuffer;
    }

    // The 100 km square's column and row, 0..24.
    const auto column = static_cast<std::int64_t>(e / SQUARE_100KM_MM);
    const auto row = static_cast<std::int64_t>(n / SQUARE_100KM_MM);
    char* out = GridReferenceBuffer;
    *out++ = GRID_LETTERS[5 * (row / 5) + column / 5];
    *out++ = GRID_LETTERS[5 * (row % 5) + column % 5];

    double step = 1.0;
    for (int i = 0; i < p; ++i) step *= 10.0;
    const int digits = MAX_GRID_PRECISION - p;
    const auto de = static_cast<std::int64_t>((e - static_cast<double>(column) * SQUARE_100KM_MM) / step);
    const auto dn = static_cast<std::int64_t>((n - static_cast<double>(row) * SQUARE_100KM_MM) / step);
    out = WriteDigits(out, de, digits);
    out = WriteDigits(out, dn, digits);
    *out = '\0';
    return GridReferenceBuffer;
}

int GridDigitsForSpacing(double spacing) {
    double v = 1e8;
    int p = MAX_GRID_PRECISION;
    while (v > spacing && p >= 1) {
        v /= 10.0;
        --p;
    }
    return p;
}

clsDPoint EmptyNationalGridPoint() { return clsDPoint(); }
