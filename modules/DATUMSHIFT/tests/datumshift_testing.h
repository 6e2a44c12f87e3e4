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
#include "modules/DATUMSHIFT/OTM.h"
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

// The sphere PROJ's oblique stereographic maps the ellipsoid onto for an origin at lat0
// degrees: the exponent n, the constant m = ln K, the radius r and the origin's latitude on it.
struct ConformalSphere {
    double n, m, r, phiS0;
};

inline ConformalSphere ConformalSphereOf(const datumshift::clsEllipsoid& e, double lat0) {
    const double phi0 = Radians(lat0), ecc = e.GetE(), e2 = ecc * ecc, s = std::sin(phi0);
    const double quarter = datumshift::kPi / 4;
    ConformalSphere sphere{};
    sphere.n = std::sqrt(1 + e2 * std::pow(std::cos(phi0), 4) / (1 - e2));
    sphere.phiS0 = std::asin(s / sphere.n);
    double k = std::tan(sphere.phiS0 / 2 + quarter) /
               (std::pow(std::tan(phi0 / 2 + quarter), sphere.n) *
                std::pow((1 - ecc * s) / (1 + ecc * s), sphere.n * ecc / 2));
    sphere.m = std::log(k);
    sphere.r = e.GetA() * std::sqrt(1 - e2) / (1 - e2 * s * s);
    return sphere;
}

// The oblique Mercator's u is measured from the natural origin, PROJ's two-point form from
// the projection's centre: u0 = (A/B)·atan(√(D² − 1)/cos αc) apart, D raised to 1 as the
// library does.
inline double OtmCentreOffset(const datumshift::clsOTM& c) {
    const datumshift::clsOtmParameters& set = *c.GetParameters();
    const double e2 = set.GetEllipsoid()->GetE() * set.GetEllipsoid()->GetE(), s = std::sin(set.CentralLatitude);
    double d = c.B * std::sqrt(1 - e2) / (std::cos(set.CentralLatitude) * std::sqrt(1 - e2 * s * s));
    if (d * d < 1) d = 1;
    return (c.A / c.B) * std::atan(std::sqrt(d * d - 1) / std::cos(c.AlphaC));
}

}  // namespace datumshift_testing
