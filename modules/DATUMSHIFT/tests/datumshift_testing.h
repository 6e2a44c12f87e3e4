// PROJ as the judge of the library's numbers: operations made from definitions, points
// taken through them in bulk, and the five table ellipsoids as PROJ's +a +b.
#pragma once

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/ELLIPSOID.h"
#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift_testing {

inline constexpr const char* kEllipsoidNames[] = {"GRS80", "AIRY", "BESSEL", "CLARKE1866", "HAYFORD"};

inline double Radians(double degrees) { return degrees * datumshift::kPi / 180; }
inline double Degrees(double radians) { return radians * 180 / datumshift::kPi; }

// "+a=... +b=..." with every digit of the ellipsoid's axes.
inline std::string AxesOf(const datumshift::clsEllipsoid& e) {
    char text[96];
    std::snprintf(text, sizeof text, "+a=%.17g +b=%.17g", e.GetA(), e.GetB());
    return text;
}

// One PROJ operation from a definition; angles in radians both ways.
class Proj {
public:
    explicit Proj(const std::string& definition) : ctx_(proj_context_create()) {
        pj_ = proj_create(ctx_, definition.c_str());
        if (!pj_) {
            proj_context_destroy(ctx_);
            throw std::runtime_error("PROJ refuses " + definition);
        }
    }
    ~Proj() {
        proj_destroy(pj_);
        proj_context_destroy(ctx_);
    }
    Proj(const Proj&) = delete;
    Proj& operator=(const Proj&) = delete;

    // x and y (and z when given) in place.
    void Trans(PJ_DIRECTION direction, std::vector<double>& x, std::vector<double>& y,
               std::vector<double>* z = nullptr) const {
        proj_trans_generic(pj_, direction, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                           z ? z->data() : nullptr, z ? sizeof(double) : 0, z ? z->size() : 0, nullptr, 0, 0);
    }

private:
    PJ_CONTEXT* ctx_;
    PJ* pj_;
};

// The largest difference seen, with where it was.
struct Worst {
    double value = 0;
    double at1 = 0, at2 = 0;
    void See(double difference, double a1, double a2) {
        if (!(std::fabs(difference) <= value)) {
            value = std::fabs(difference);
            at1 = a1;
            at2 = a2;
        }
    }
};

// Geographic points (radians) through the library's forward class against PROJ's forward,
// and PROJ's grid of them through the inverse class against the points themselves.
struct Judged {
    Worst east, north, lat, lon;  // metres; degrees
    void Print(const std::string& what) const {
        std::printf("%s: easting %.3g m (%.2f, %.2f), northing %.3g m (%.2f, %.2f), latitude %.3g deg, longitude %.3g deg\n",
                    what.c_str(), east.value, east.at1, east.at2, north.value, north.at1, north.at2, lat.value,
                    lon.value);
    }
};

inline Judged JudgeAgainst(const Proj& proj, datumshift::clsCoordinateTransform& forward,
                           datumshift::clsCoordinateTransform& inverse, const std::vector<double>& lat,
                           const std::vector<double>& lon) {
    std::vector<double> e = lon, n = lat;
    proj.Trans(PJ_FWD, e, n);
    Judged j;
    for (std::size_t i = 0; i < lat.size(); ++i) {
        datumshift::GridPoint grid = forward.Forward({lat[i], lon[i]});
        j.east.See(grid.x - e[i], Degrees(lat[i]), Degrees(lon[i]));
        j.north.See(grid.y - n[i], Degrees(lat[i]), Degrees(lon[i]));
        datumshift::GridPoint geo = inverse.Forward({e[i], n[i]});
        j.lat.See(Degrees(geo.x - lat[i]), Degrees(lat[i]), Degrees(lon[i]));
        j.lon.See(Degrees(geo.y - lon[i]), Degrees(lat[i]), Degrees(lon[i]));
    }
    return j;
}

}  // namespace datumshift_testing
