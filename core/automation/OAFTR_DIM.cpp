/*
 * Carries measurement, chainage and offset calls from the automation interface to a core dimension
 * and brings the answers back. Apart from the length reading, the members run their bodies through
 * OnDimension, which checks the kind before handing over a clsDimension. Lengths, positions and
 * angles are converted in both directions, while effects, sides and indices cross as they are.
 * *pVal is written only after the core call has returned and a new object exists, so a failing
 * answer leaves it untouched.
 */
#include "core/automation/OAFTR_DIM.h"

#include <memory>

#include "core/automation/OABASE.h"
#include "core/automation/OACONSTR.h"
#include "core/objects/CONSTRNR.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"

namespace com = platform::com;

namespace ftrdim {
namespace {

// A new point value object, or the out-of-memory answer when none can be made.
HRESULT GiveOutPoint(const clsDPoint& point, IMapPoint** out) {
    IMapPoint* made = NewMapPoint(point);
    if (!made) return E_OUTOFMEMORY;
    *out = made;
    return S_OK;
}

// Where the interface point lies against the dimension.
clsProjectionResult Projection(clsDimension& dimension, double x, double y, std::int32_t startAt) {
    // Chainage, offset and side each run their own projection and keep one field of the result, so
    // asking all three about one point projects it three times.
    return dimension.ProjectPoint(CorePointFromXY(x, y), startAt);
}

}  // namespace

HRESULT CreateConstrainer(clsDrawnObject& object, IDispatch** pVal) {
    return OnDimension(object, [&](clsDimension& dimension) -> HRESULT {
        // The unique_ptr frees the constrainer if NewMapConstrainer gives null. Releasing it
        // before that test would leak it on failure; not releasing it afterwards would delete it
        // under its new owner.
        auto core = std::make_unique<clsConstrainer>(&dimension);
        IMapConstrainer* made = NewMapConstrainer(core.get());
        if (!made) return E_OUTOFMEMORY;
        core.release();  // the MapConstrainer owns it now
        *pVal = made;
        return S_OK;
    });
}

// A dimension's own length is its drawn-object length, so one reading serves every object.
HRESULT GetLength(clsDrawnObject& object, double* pVal) {
    *pVal = ToInterfaceUnits(object.GetLength());
    return S_OK;
}

HRESULT PutLength(clsDrawnObject& object, double newVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        dimension.SetLength(ToCoreUnits(newVal));
        return S_OK;
    });
}

HRESULT GetBearing(clsDrawnObject& object, double* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = BinaryAngleToRadians(dimension.GetBearing());
        return S_OK;
    });
}

HRESULT PutBearing(clsDrawnObject& object, double newVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        // The core takes a binary angle, not radians, and GetBearing converts back, so a bearing
        // read after a put can differ slightly from the double put in.
        dimension.SetBearing(RadiansToBinaryAngle(newVal));
        return S_OK;
    });
}

HRESULT GetEffect(clsDrawnObject& object, std::int32_t* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = dimension.GetEffect();
        return S_OK;
    });
}

HRESULT PutEffect(clsDrawnObject& object, std::int32_t newVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        dimension.SetEffect(newVal);
        return S_OK;
    });
}

HRESULT GetGroundMeasurement(clsDrawnObject& object, double* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        // The marker -1 must be tested before scaling: divided by a unit factor of 1000, say, it
        // would come out as -0.001 and no longer read as none.
        const double ground = dimension.GetGroundMeasurement();
        *pVal = ground == -1.0 ? ground : ground / GetUnitFactor();
        return S_OK;
    });
}

HRESULT PutGroundMeasurement(clsDrawnObject& object, double newVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        // Folds every value at or below 0 into the exact marker the getter compares with: 0 and -5
        // both pass -1.0, while 12.5 with a unit factor of 1000 passes 12500.
        dimension.SetGroundMeasurement(newVal <= 0.0 ? -1.0 : newVal * GetUnitFactor());
        return S_OK;
    });
}

HRESULT GetMadeReferenceMeasurement(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = ToVariantBool(dimension.GetMadeReferenceMeasurement());
        return S_OK;
    });
}

HRESULT IsFeatureInternal(clsDrawnObject& object, VARIANT_BOOL* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = ToVariantBool(dimension.IsFeatureInternal());
        return S_OK;
    });
}

HRESULT ChainAndOffset(clsDrawnObject& object, double Chain, double Offset, std::int32_t Side, std::int32_t StartAt,
                       BSTR, const VARIANT& Angle, IMapPoint** pVal) {
    return OnDimension(object, [&](clsDimension& dimension) -> HRESULT {
        double degrees = 90.0;
        // An angle that cannot be read ends the call before the core is asked. This angle is in
        // degrees, unlike the radians of the bearing members.
        if (!ReadOptionalDouble(Angle, 90.0, &degrees)) return E_FAIL;
        const clsDPoint point = dimension.ChainAndOffset(ToCoreUnits(Chain), ToCoreUnits(Offset), Side, StartAt,
                                                         DegreesToBinaryAngle(degrees));
        return GiveOutPoint(point, pVal);
    });
}

HRESULT ChainageToPoint(clsDrawnObject& object, double X, double Y, std::int16_t StartAt, double* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = ToInterfaceUnits(Projection(dimension, X, Y, StartAt).chainage);
        return S_OK;
    });
}

HRESULT OffsetToPoint(clsDrawnObject& object, double X, double Y, std::int16_t StartAt, double* pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = ToInterfaceUnits(Projection(dimension, X, Y, StartAt).offset);
        return S_OK;
    });
}

HRESULT SideOfPoint(clsDrawnObject& object, double X, double Y, std::int32_t* pVal) {
    // This member has no StartAt of its own, so the projection is given 0.
    return OnDimension(object, [&](clsDimension& dimension) {
        *pVal = Projection(dimension, X, Y, 0).side;
        return S_OK;
    });
}

HRESULT VertexOffset(clsDrawnObject& object, std::int32_t Index, double Offset, std::int32_t Side, IMapPoint** pVal) {
    return OnDimension(object, [&](clsDimension& dimension) {
        return GiveOutPoint(dimension.VertexOffset(Index, ToCoreUnits(Offset), Side, false), pVal);
    });
}

}  // namespace ftrdim
