// The MapDocument construction members: dimensions and symbols from taps, a symbol at a
// given point, the crossing of features at taps, extending or cutting back a line end and
// aligning a raster by taps. The core document decides every code, operation and undo step;
// a member converts units and hands results out as wrappers.
#include <cstdint>
#include <string>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/SYMBOL.h"
#include "orbel/BASEKITS.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

namespace oadocconstruct {
namespace {

// CreateASymbol without a position uses the newest tap only.
constexpr std::int32_t NEWEST_TAP = 1;
// The precision of a point given by its ordinates (a millimetre).
constexpr int GIVEN_POINT_PRECISION = 3;
// The extend target of ExtendCutback: the point of the second tap; else the nearest point
// on the feature under it.
constexpr bool TO_TAP_POINT = true;

// The engine's narrow text of a shape name; none stays none so the default shape is used.
std::string ShapeNameOf(BSTR name) { return name ? com::bstr_to_utf8(name) : std::string(); }

// A position ordinate given as a number; false when missing or not numeric.
bool GivenOrdinate(const VARIANT& value, double* out) {
    double read = UNASSIGNED_DOUBLE;
    if (!ReadOptionalDouble(value, UNASSIGNED_DOUBLE, &read) || read == UNASSIGNED_DOUBLE) return false;
    *out = read;
    return true;
}

}  // namespace
}  // namespace oadocconstruct


HRESULT clsMapDocument::CreateDimension(std::int32_t Mode, IMapFeature** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) { return HandOutMapFeature(doc.CreateDimension(Mode), pVal); });
}

HRESULT clsMapDocument::CreateSymbols(BSTR ShapeName, double ScaleX, double ScaleY, double Rotation,
                                      std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        const std::string shape = oadocconstruct::ShapeNameOf(ShapeName);
        doc.CreateSymbolsAtTaps(ShapeName ? shape.c_str() : nullptr, ScaleX, ScaleY, DegreesToBinaryAngle(Rotation),
                                ALL_TAPS);
        *pVal = doc.GetErrorStatus();
        return S_OK;
    });
}

HRESULT clsMapDocument::CreateASymbol(BSTR ShapeName, double ScaleX, double ScaleY, double Rotation, VARIANT X,
                                      VARIANT Y, VARIANT Z, IMapFeature** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        const std::string name = oadocconstruct::ShapeNameOf(ShapeName);
        const char* shapeName = ShapeName ? name.c_str() : nullptr;
        const BinaryAngle angle = DegreesToBinaryAngle(Rotation);
        double x = 0.0;
        double y = 0.0;
        if (!oadocconstruct::GivenOrdinate(X, &x) || !oadocconstruct::GivenOrdinate(Y, &y))
            return HandOutMapFeature(
                doc.CreateSymbolsAtTaps(shapeName, ScaleX, ScaleY, angle, oadocconstruct::NEWEST_TAP), pVal);
        double z = UNASSIGNED_DOUBLE;  // stays when Z is missing or not a number
        oadocconstruct::GivenOrdinate(Z, &z);
        const clsDPoint at(ToCoreUnits(x), ToCoreUnits(y), z, oadocconstruct::GIVEN_POINT_PRECISION);
        return HandOutMapFeature(doc.CreateSymbolAt(shapeName, at, ScaleX, ScaleY, angle), pVal);
    });
}

HRESULT clsMapDocument::CreateCircle() {
    return Member([&](clsCoreDoc&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        ::CoreError("OADOC", 81, CORE_ERROR, "OBSOLETE Call: CreateCircle");
        return S_OK;
    });
}

HRESULT clsMapDocument::Intersect(std::int32_t NumberOfFeatures, IMapPoint** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) -> HRESULT {
        *pVal = NewMapPoint(doc.Intersect(nullptr, NumberOfFeatures));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT clsMapDocument::ExtendCutback(IMapFeature** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        return HandOutMapFeature(doc.ExtendCutback(oadocconstruct::TO_TAP_POINT), pVal);
    });
}

HRESULT clsMapDocument::ExtendCutbackToNearest(IMapFeature** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        return HandOutMapFeature(doc.ExtendCutback(!oadocconstruct::TO_TAP_POINT), pVal);
    });
}

HRESULT clsMapDocument::AlignRaster(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.AlignRaster();
        return S_OK;
    });
}

HRESULT clsMapDocument::DestroyDimensions() {
    return Member([&](clsCoreDoc&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        ::CoreError("OADOC", 114, CORE_WARNING, "Doc.DestroyDimensions method is no longer supported");
        return S_OK;
    });
}
