// One zone of the universal transverse Mercator grid, through an inner transverse Mercator
// transform of the direction that the zone's parameters build.
#pragma once

#include <cstdint>
#include <string>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift {

class clsUTMParameterSet : public clsTransformParameters {
public:
    clsUTMParameterSet() = default;
    clsUTMParameterSet(const std::string& ellipsoidName, std::int32_t direction, std::int32_t zone,
                       std::int32_t hemisphere);
    clsUTMParameterSet(const clsUTMParameterSet& other) = default;
    clsUTMParameterSet& operator=(const clsUTMParameterSet& other) = default;

    std::int32_t m_nDirection = 0;   // 0: geographic to grid; any other value: grid to geographic
    std::int32_t m_nZone = 30;       // 1 to 60
    std::int32_t m_nHemisphere = 0;  // 0 northern, 1 southern
};

class clsUTM : public clsCoordinateTransform {
public:
    clsUTM() = default;
    clsUTM(const clsUTM& other);
    clsUTM& operator=(const clsUTM&) = delete;
    ~clsUTM() override;

    // Copies the set (the caller keeps it) and builds the zone's inner transform in place of
    // the one held before. A set without an ellipsoid leaves the zone answering (0, 0).
    int SetParameters(clsTransformParameters* parameters) override;
    // Direction 0: (0, 0) unless the latitude lies strictly within ±80°.
    GridPoint Forward(GridPoint p) override;
    GridPoint Inverse(GridPoint p) override;

    // The central meridian of the zone a longitude lies in (radians both); a longitude on a
    // zone boundary belongs to the zone nearer the 0° meridian.
    double ZoneCentralMeridian(double longitude) const;

    const clsUTMParameterSet& GetParameters() const { return m_Parameters; }
    const clsCoordinateTransform* GetInner() const { return m_pInner.get(); }

private:
    TransformPtr m_pInner;
    clsUTMParameterSet m_Parameters;
};

}  // namespace datumshift
