// The thirteen values of a state plane zone. The zone transforms come later.
#pragma once

#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift {

inline constexpr int kSpcValueCount = 13;

class clsSPCParameterSet : public clsTransformParameters {
public:
    // All thirteen 0.0; no ellipsoid.
    clsSPCParameterSet() = default;
    clsSPCParameterSet(const clsSPCParameterSet& other) = default;
    clsSPCParameterSet& operator=(const clsSPCParameterSet& other) = default;

    double m_dValues[kSpcValueCount] = {};
};

}  // namespace datumshift
