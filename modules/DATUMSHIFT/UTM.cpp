/*
 * Runs one UTM zone by configuring an inner transverse Mercator transform. SetParameters turns
 * direction, zone and hemisphere into the inner type and its parameters, and Forward and Inverse
 * then delegate to it. Until an inner transform exists, both answer (0, 0).
 */
#include "modules/DATUMSHIFT/UTM.h"

#include <cmath>
#include <memory>

#include "modules/DATUMSHIFT/TM.h"

namespace datumshift {

namespace {

constexpr double kScale = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kLatitudeLimit = 80 * kPi / 180;

}  // namespace

clsUTMParameterSet::clsUTMParameterSet(const std::string& ellipsoidName, std::int32_t direction, std::int32_t zone,
                                       std::int32_t hemisphere)
    : clsTransformParameters(ellipsoidName), m_nDirection(direction), m_nZone(zone), m_nHemisphere(hemisphere) {}

clsUTM::clsUTM(const clsUTM& other) : clsCoordinateTransform(other), m_Parameters(other.m_Parameters) {
    if (other.m_pInner) m_pInner.reset(clsTransformFactory::Instance().Copy(*other.m_pInner));
}

clsUTM::~clsUTM() = default;

int clsUTM::SetParameters(clsTransformParameters* parameters) {
    auto* set = dynamic_cast<clsUTMParameterSet*>(parameters);
    if (!set) return 0;
    if (set != &m_Parameters) m_Parameters = *set;
    // Direction picks the inner type, so Forward here always means the configured direction.
    m_pInner.reset(clsTransformFactory::Instance().Create(
        m_Parameters.m_nDirection == 0 ? "TransverseMercator" : "ITransverseMercator"));
    if (!m_pInner) return 0;
    std::int32_t zone = m_Parameters.m_nZone;
    // Zone 1 gives -177°, zone 30 gives -3° and zone 60 gives 177°; a number outside 1 to 60 falls
    // back to 0°.
    double centralMeridian = zone >= 1 && zone <= 60 ? (6 * zone - 183) * kPi / 180 : 0.0;
    // Wide enough that no hemisphere value overflows.
    double falseNorthing = static_cast<double>(static_cast<std::int64_t>(m_Parameters.m_nHemisphere) * 10000000);
    const clsEllipsoid* ellipsoid = m_Parameters.GetEllipsoid();
    // The ellipsoid is created anew by name, so scaling the inner one by 0.9996 leaves the one in
    // m_Parameters as it was.
    auto tm = std::make_unique<clsTmParameterSet>(kFalseEasting, falseNorthing, centralMeridian, 0.0, kScale,
                                                  ellipsoid ? ellipsoid->GetName() : std::string("EMPTY"));
    // Released because the inner transform takes ownership of the set.
    m_pInner->SetParameters(tm.release());
    return 0;
}

GridPoint clsUTM::Forward(GridPoint p) {
    if (!m_pInner) return {};
    // Not a number goes through, so that it comes out as one.
    if (m_Parameters.m_nDirection == 0 && !std::isnan(p.x) && !(-kLatitudeLimit < p.x && p.x < kLatitudeLimit))
        return {};
    return m_pInner->Forward(p);
}

GridPoint clsUTM::Inverse(GridPoint p) { return m_pInner ? m_pInner->Inverse(p) : GridPoint{}; }

double clsUTM::ZoneCentralMeridian(double longitude) const {
    double l = longitude * 180 / kPi;
    // Rounds away from 0 to the zone's outer edge, then steps 3° back: 5° gives 3°, 6° also 3°,
    // -6° gives -3° and 0° gives -3°.
    double meridian = l < 0 ? std::floor(l / 6) * 6 + 3 : std::ceil(l / 6) * 6 - 3;
    // 182° first gives 183°, which becomes -177°, the meridian of zone 1.
    if (meridian > 180) meridian -= 360;
    return meridian * kPi / 180;
}

}  // namespace datumshift
