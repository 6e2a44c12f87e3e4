// The control pairs of the rubber-sheet transform: up to ten old positions and the new
// positions they move to. The transform itself comes later.
#pragma once

#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift {

inline constexpr int kMaxControlPairs = 10;

class clsRSParameterSet : public clsTransformParameters {
public:
    // Every point (0, 0), no pairs; no ellipsoid.
    clsRSParameterSet() = default;
    clsRSParameterSet(const clsRSParameterSet& other) = default;
    clsRSParameterSet& operator=(const clsRSParameterSet& other) = default;

    GridPoint m_OldPoints[kMaxControlPairs] = {};
    GridPoint m_NewPoints[kMaxControlPairs] = {};
    double m_dPairCount = 0;  // the entries in use, a whole number
};

}  // namespace datumshift
