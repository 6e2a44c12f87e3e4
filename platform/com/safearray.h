// SAFEARRAY: a descriptor of one dimension (any lower bound) over a block of elements.
// Arrays of BSTR, VARIANT and interfaces own their elements: destroying the array frees the
// texts, clears the variants and releases the interfaces. Made and freed only by the
// SafeArray* functions below.
#pragma once

#include "platform/com/export.h"
#include "platform/com/variant.h"

namespace platform::com {

struct PLATFORM_COM_API SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// fFeatures bits.
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

struct PLATFORM_COM_API SAFEARRAY {
    USHORT cDims;  // always 1 here
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt;  // element type, VT_EMPTY for a descriptor made without one
};

// An array of elements of type vt (I2, I4, R4, R8, CY, DATE, BSTR, DISPATCH, ERROR, BOOL,
// VARIANT, UNKNOWN, UI1), zeroed. Null for another type, a dimension count other than 1,
// bounds whose upper end passes the 32-bit range, or when out of memory.
PLATFORM_COM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds);
PLATFORM_COM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// A descriptor without element type or data: the caller sets cbElements, the bound (and
// fFeatures, when the elements are owned) before SafeArrayAllocData.
PLATFORM_COM_API HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out);
PLATFORM_COM_API HRESULT SafeArrayAllocData(SAFEARRAY* psa);
// Frees the elements as fFeatures says, then the data block.
PLATFORM_COM_API HRESULT SafeArrayDestroyData(SAFEARRAY* psa);
PLATFORM_COM_API HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa);
// Frees elements, data and descriptor; DISP_E_ARRAYISLOCKED while the data is accessed.
PLATFORM_COM_API HRESULT SafeArrayDestroy(SAFEARRAY* psa);

// A deep copy (texts copied, interfaces AddRef'd, variants copied).
PLATFORM_COM_API HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);

PLATFORM_COM_API HRESULT SafeArrayLock(SAFEARRAY* psa);
PLATFORM_COM_API HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Locks the array and gives its data block.
PLATFORM_COM_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
PLATFORM_COM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

PLATFORM_COM_API UINT SafeArrayGetDim(SAFEARRAY* psa);  // 0 for null
PLATFORM_COM_API UINT SafeArrayGetElemsize(SAFEARRAY* psa);  // 0 for null
// nDim counts from 1. DISP_E_BADINDEX for another dimension. An empty array's upper bound
// is one below its lower bound.
PLATFORM_COM_API HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out);
PLATFORM_COM_API HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out);
PLATFORM_COM_API HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* out);

// The address of the element at an index (one index: the array has one dimension);
// DISP_E_BADINDEX outside the bounds.
PLATFORM_COM_API HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** out);
// Copies an element out, overwriting what out holds without freeing it: a new BSTR, an
// AddRef'd interface, a deep copy of a VARIANT, else the bytes. The caller owns the copy.
PLATFORM_COM_API HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out);
// Replaces an element by a copy of the value: for BSTR arrays value is the BSTR, for
// interface arrays the interface pointer, for VARIANT arrays a VARIANT*, else the bytes.
PLATFORM_COM_API HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, const void* value);

}  // namespace platform::com

// Global vocabulary.
using platform::com::SAFEARRAY;
using platform::com::SAFEARRAYBOUND;
using platform::com::SafeArrayAccessData;
using platform::com::SafeArrayAllocData;
using platform::com::SafeArrayAllocDescriptor;
using platform::com::SafeArrayCopy;
using platform::com::SafeArrayCreate;
using platform::com::SafeArrayCreateVector;
using platform::com::SafeArrayDestroy;
using platform::com::SafeArrayDestroyData;
using platform::com::SafeArrayDestroyDescriptor;
using platform::com::SafeArrayGetDim;
using platform::com::SafeArrayGetElement;
using platform::com::SafeArrayGetElemsize;
using platform::com::SafeArrayGetLBound;
using platform::com::SafeArrayGetUBound;
using platform::com::SafeArrayGetVartype;
using platform::com::SafeArrayLock;
using platform::com::SafeArrayPtrOfIndex;
using platform::com::SafeArrayPutElement;
using platform::com::SafeArrayUnaccessData;
using platform::com::SafeArrayUnlock;
