// The transform test module: one class that stands between the import sink and a filter,
// moves, scales and turns the points of every object record the filter hands on, and records
// the calls the engine makes. Its record is reached through helmerttest_log().
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/com.h"

namespace helmerttest {

inline constexpr CLSID kClassID{0x7D410100u, 0x2E15, 0x4A77, {0x81, 0x3C, 0x5B, 0x02, 0x9D, 0x6E, 0x44, 0x10}};
inline constexpr const char* kProgID = "OrbelTest.Helmert";

// The similarity the parameter text "dx,dy,scale,degrees" gives: turn by the angle and scale
// about the origin, then move.
struct Similarity {
    double dx = 0.0;
    double dy = 0.0;
    double scale = 1.0;
    double degrees = 0.0;

    std::pair<double, double> Apply(double x, double y) const {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        return {dx + scale * (x * std::cos(r) - y * std::sin(r)), dy + scale * (x * std::sin(r) + y * std::cos(r))};
    }
};

struct Log {
    // Each SetParameters text, in order.
    std::vector<std::string> parameters;
    // How many times SetImporter and Import were called.
    int setImporter = 0;
    int imports = 0;
    // Records passed on after their points were transformed.
    int transformed = 0;
    // Transforms alive (the engine must release the one it made).
    int alive = 0;
};
using LogFunction = Log* (*)();

}  // namespace helmerttest
