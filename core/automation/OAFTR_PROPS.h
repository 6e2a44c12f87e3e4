// The feature face's members on what is not geometry: display properties and reference
// properties, a symbol's shape, scales and last position, the locked and updatable state,
// the markup filter and client data tags, tracking marks and a raster's image export. The
// face's frame has already found the object and checked the result pointer; these make the
// class checks. None records undo or opens an operation.
#pragma once

#include <cstdint>

#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "platform/com/variant.h"

class clsDrawnObject;

namespace ftrprops {

HRESULT GetProperty(clsDrawnObject& object, std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal);
HRESULT SetReferenceProperty(clsDrawnObject& object, std::int32_t PropertySet, std::int32_t Reference);
// The five (set, reference) pairs in order; a pair with a zero member is skipped.
HRESULT SetReferenceProperties(clsDrawnObject& object, const std::int32_t (&pairs)[10]);
HRESULT GetShapeName(clsDrawnObject& object, BSTR* pVal);
HRESULT PutShapeName(clsDrawnObject& object, BSTR newVal);
HRESULT GetShape(clsDrawnObject& object, IUnknown** pVal);
HRESULT PutShape(clsDrawnObject& object, IUnknown* newVal);
// The x factor, or the y factor when `y`.
HRESULT GetScale(clsDrawnObject& object, bool y, double* pVal);
HRESULT PutScale(clsDrawnObject& object, bool y, double newVal);
HRESULT LastPosition(clsDrawnObject& object, std::int32_t Index, IMapPoint** pVal);
HRESULT IsLocked(clsDrawnObject& object, VARIANT_BOOL* pVal);
HRESULT IsUpdatable(clsDrawnObject& object, VARIANT_BOOL* pVal);
HRESULT PutMarkupFilter(clsDrawnObject& object, std::int32_t newVal);
HRESULT DestroyTrackingMarks(clsDrawnObject& object, std::int16_t MarkerGroup);
HRESULT Export(clsDrawnObject& object, BSTR FileName);

}  // namespace ftrprops
