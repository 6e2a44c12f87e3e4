// The one process-wide transform factory: transforms made by type name, copied by exact
// class and destroyed. Type names of classes not built yet are refused as not supported.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "modules/DATUMSHIFT/TRANSFORM.h"

namespace datumshift {

class clsTransformFactory {
public:
    static clsTransformFactory& Instance();

    // A new transform of the type, names compared without case; memberCount is the slot
    // count of a "CHAIN" and unused otherwise. The caller gives it back through Destroy.
    clsCoordinateTransform* Create(const std::string& typeName, std::int32_t memberCount = 0);
    // A deep copy of exactly the transform's class; none for a class it cannot copy.
    clsCoordinateTransform* Copy(const clsCoordinateTransform& transform);
    void Destroy(clsCoordinateTransform* transform);

private:
    clsTransformFactory() = default;
};

// Gives an owned transform back to the factory.
struct TransformDestroyer {
    void operator()(clsCoordinateTransform* transform) const { clsTransformFactory::Instance().Destroy(transform); }
};
using TransformPtr = std::unique_ptr<clsCoordinateTransform, TransformDestroyer>;

}  // namespace datumshift
