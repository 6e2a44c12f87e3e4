/*
 * Implements one-dimensional arrays as a zeroed descriptor plus a separately allocated, zeroed
 * block of elements. Creation sets up the descriptor, then its shape (element size, bound, feature
 * bits), then the data; destruction runs the other way and is refused while the lock count is
 * above zero. The ownership bits in fFeatures, not the type in vt, decide how elements are copied
 * and freed. Zeroed slots matter throughout: a null pointer or an empty VARIANT can be freed or
 * replaced just like a filled one.
 */
#include "platform/com/safearray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::com {

namespace {

ULONG element_size(VARTYPE vt) {
    switch (vt) {
    case VT_UI1: return 1;
    case VT_I2: case VT_BOOL: return 2;
    case VT_I4: case VT_R4: case VT_ERROR: return 4;
    case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

USHORT features_of(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR: return FADF_BSTR;
    case VT_DISPATCH: return FADF_DISPATCH;
    case VT_UNKNOWN: return FADF_UNKNOWN;
    case VT_VARIANT: return FADF_VARIANT;
    default: return 0;
    }
}

// FADF_HAVEVARTYPE is left out: it says that vt is valid and nothing about ownership.
constexpr USHORT OWNED_ELEMENTS = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT;

// The element size that owned elements need, 0 when the elements are plain bytes.
ULONG owned_size(USHORT features) {
    if (features & FADF_VARIANT) return sizeof(VARIANT);
    if (features & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) return sizeof(void*);
    return 0;
}

// The upper end must stay within 32 bits (an empty array's upper bound is lower - 1).
bool bounds_fit(const SAFEARRAYBOUND& b) {
    // Summed in 64 bits so that it cannot wrap. Lower bound 2147483647 with 1 element fits, with 2
    // it does not. An empty array at -2147483648 fails too, as its upper bound would be
    // -2147483649.
    const std::int64_t upper = std::int64_t(b.lLbound) + std::int64_t(b.cElements) - 1;
    return upper >= std::numeric_limits<LONG>::min() && upper <= std::numeric_limits<LONG>::max();
}

// Checks descriptors whose fields a caller may have set. Owned slots are read as pointers or
// VARIANTs while stepping by cbElements, so the two sizes must be equal: with 8-byte pointers,
// FADF_BSTR with cbElements 4 is rejected.
bool shape_is_sound(const SAFEARRAY* psa) {
    if (psa->cDims != 1 || psa->cbElements == 0 || !bounds_fit(psa->rgsabound[0])) return false;
    ULONG need = owned_size(psa->fFeatures);
    return need == 0 || need == psa->cbElements;
}

// Widened before multiplying: 536870912 elements of 8 bytes make 4294967296, which 32-bit
// arithmetic would wrap to 0, the value SafeArrayAllocData takes for an empty array.
std::size_t data_bytes(const SAFEARRAY* psa) {
    return std::size_t(psa->rgsabound[0].cElements) * psa->cbElements;
}

void* element_at(const SAFEARRAY* psa, std::size_t i) {
    return static_cast<char*>(psa->pvData) + i * psa->cbElements;
}

// Releases what the slots own but keeps the block. Pointer slots become null, so a second pass
// would find nothing to release.
void free_elements(SAFEARRAY* psa) {
    if (!psa->pvData || !(psa->fFeatures & OWNED_ELEMENTS)) return;
    for (std::size_t i = 0; i < psa->rgsabound[0].cElements; ++i) {
        void* e = element_at(psa, i);
        if (psa->fFeatures & FADF_BSTR) {
            auto* s = static_cast<BSTR*>(e);
            SysFreeString(*s);
            *s = nullptr;
        } else if (psa->fFeatures & FADF_VARIANT) {
            VariantClear(static_cast<VARIANT*>(e));
        } else if (psa->fFeatures & FADF_DISPATCH) {
            auto* p = static_cast<IDispatch**>(e);
            if (*p) (*p)->Release();
            *p = nullptr;
        } else {
            auto* p = static_cast<IUnknown**>(e);
            if (*p) (*p)->Release();
            *p = nullptr;
        }
    }
}

// Copies one element into a slot that holds nothing owned.
HRESULT copy_element(USHORT features, void* to, const void* from, ULONG size) {
    if (features & FADF_BSTR) {
        BSTR s = *static_cast<const BSTR*>(from);
        BSTR c = nullptr;
        // Copied by byte length, so embedded zero characters survive. A null BSTR stays null;
        // testing s keeps it from being taken for a failed allocation.
        if (s && !(c = SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s))))
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(to) = c;
    } else if (features & FADF_VARIANT) {
        auto* v = static_cast<VARIANT*>(to);
        // The target may be raw caller memory, and VariantCopy clears its target first, so it must
        // be a valid empty VARIANT by then.
        VariantInit(v);
        return VariantCopy(v, static_cast<const VARIANT*>(from));
    } else if (features & FADF_DISPATCH) {
        IDispatch* p = *static_cast<IDispatch* const*>(from);
        if (p) p->AddRef();
        *static_cast<IDispatch**>(to) = p;
    } else if (features & FADF_UNKNOWN) {
        IUnknown* p = *static_cast<IUnknown* const*>(from);
        if (p) p->AddRef();
        *static_cast<IUnknown**>(to) = p;
    } else {
        std::memcpy(to, from, size);
    }
    return S_OK;
}

// Turns an index into a zero-based offset, in 64 bits because the difference of two LONGs can
// overflow. With lower bound 5 and 3 elements, index 7 gives 2, while 4 gives -1 and 8 gives 3,
// both DISP_E_BADINDEX.
HRESULT index_of(SAFEARRAY* psa, const LONG* indices, std::size_t& out) {
    if (!psa || !indices) return E_INVALIDARG;
    const std::int64_t i = std::int64_t(indices[0]) - psa->rgsabound[0].lLbound;
    if (i < 0 || i >= std::int64_t(psa->rgsabound[0].cElements)) return DISP_E_BADINDEX;
    out = static_cast<std::size_t>(i);
    return S_OK;
}

}  // namespace

HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (cDims != 1) return E_INVALIDARG;  // one dimension is all the components use
    // calloc leaves no locks, no data and cbElements 0, which shape_is_sound rejects until the
    // caller has set it.
    auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!psa) return E_OUTOFMEMORY;
    psa->cDims = 1;
    psa->vt = VT_EMPTY;
    *out = psa;
    return S_OK;
}

HRESULT SafeArrayAllocData(SAFEARRAY* psa) {
    // Existing data is refused because overwriting pvData would lose the old block.
    if (!psa || psa->pvData || !shape_is_sound(psa)) return E_INVALIDARG;
    const std::size_t bytes = data_bytes(psa);
    // An empty array succeeds with pvData still null, so null data alone is no sign of failure.
    if (bytes == 0) return S_OK;
    psa->pvData = std::calloc(psa->rgsabound[0].cElements, psa->cbElements);
    return psa->pvData ? S_OK : E_OUTOFMEMORY;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds) {
    const ULONG size = element_size(vt);
    if (size == 0 || cDims != 1 || !bounds || !bounds_fit(bounds[0])) return nullptr;
    SAFEARRAY* psa = nullptr;
    if (FAILED(SafeArrayAllocDescriptor(1, &psa))) return nullptr;
    psa->fFeatures = FADF_HAVEVARTYPE | features_of(vt);
    psa->cbElements = size;
    psa->rgsabound[0] = bounds[0];
    psa->vt = vt;
    if (FAILED(SafeArrayAllocData(psa))) {
        SafeArrayDestroyDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    SAFEARRAYBOUND b{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &b);
}

// The lock test comes before any freeing, so a refused call changes nothing. The block must come
// from SafeArrayAllocData, to match std::free. With pvData null again, the descriptor can be given
// new data.
HRESULT SafeArrayDestroyData(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    free_elements(psa);
    std::free(psa->pvData);
    psa->pvData = nullptr;
    return S_OK;
}

// Frees the descriptor alone: elements and data must go through SafeArrayDestroyData first, or the
// pointer to them is lost.
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    std::free(psa);
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    if (HRESULT hr = SafeArrayDestroyData(psa); FAILED(hr)) return hr;
    return SafeArrayDestroyDescriptor(psa);
}

// A null source gives S_OK and a null copy. The lock count is not carried over, so the copy of a
// locked array starts unlocked.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!psa) return S_OK;
    if (!shape_is_sound(psa)) return E_INVALIDARG;
    SAFEARRAY* copy = nullptr;
    if (HRESULT hr = SafeArrayAllocDescriptor(1, &copy); FAILED(hr)) return hr;
    copy->fFeatures = psa->fFeatures;
    copy->cbElements = psa->cbElements;
    copy->rgsabound[0] = psa->rgsabound[0];
    copy->vt = psa->vt;
    HRESULT hr = S_OK;
    // A source without data gives a descriptor without data.
    if (psa->pvData) {
        hr = SafeArrayAllocData(copy);
        for (std::size_t i = 0; SUCCEEDED(hr) && i < psa->rgsabound[0].cElements; ++i)
            hr = copy_element(psa->fFeatures, element_at(copy, i), element_at(psa, i), psa->cbElements);
    }
    if (FAILED(hr)) {
        SafeArrayDestroy(copy);  // slots not reached are still zero
        return hr;
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    // Wrapping to 0 would make a locked array look unlocked to the destroy functions.
    if (psa->cLocks == std::numeric_limits<ULONG>::max()) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// The data pointer is null for an empty array even on S_OK. Each success needs one
// SafeArrayUnaccessData, or the array cannot be destroyed.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
    if (!psa || !data) return E_INVALIDARG;
    if (HRESULT hr = SafeArrayLock(psa); FAILED(hr)) return hr;
    *data = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out) {
    if (!psa || !out) return E_INVALIDARG;
    if (nDim != 1) return DISP_E_BADINDEX;
    *out = psa->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out) {
    if (!psa || !out) return E_INVALIDARG;
    if (nDim != 1) return DISP_E_BADINDEX;
    if (!bounds_fit(psa->rgsabound[0])) return E_UNEXPECTED;  // a descriptor set up by hand
    *out = static_cast<LONG>(std::int64_t(psa->rgsabound[0].lLbound) + psa->rgsabound[0].cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* out) {
    if (!psa || !out) return E_INVALIDARG;
    // vt counts only when its feature bit is set. Otherwise the ownership bits name the type, and
    // plain bytes have none to report.
    if (psa->fFeatures & FADF_HAVEVARTYPE) *out = psa->vt;
    else if (psa->fFeatures & FADF_BSTR) *out = VT_BSTR;
    else if (psa->fFeatures & FADF_VARIANT) *out = VT_VARIANT;
    else if (psa->fFeatures & FADF_DISPATCH) *out = VT_DISPATCH;
    else if (psa->fFeatures & FADF_UNKNOWN) *out = VT_UNKNOWN;
    else return E_INVALIDARG;
    return S_OK;
}

// Gives a pointer into the block without locking or adding a reference; it is valid until the data
// is destroyed.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** out) {
    if (!out) return E_INVALIDARG;
    std::size_t i;
    if (HRESULT hr = index_of(psa, indices, i); FAILED(hr)) return hr;
    // Reached when a descriptor has a bound but SafeArrayAllocData has not run.
    if (!psa->pvData) return E_UNEXPECTED;
    *out = element_at(psa, i);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out) {
    if (!out) return E_INVALIDARG;
    void* e;
    if (HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &e); FAILED(hr)) return hr;
    return copy_element(psa->fFeatures, out, e, psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, const void* value) {
    void* e;
    if (HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &e); FAILED(hr)) return hr;
    if (psa->fFeatures & FADF_VARIANT) {
        if (!value) return E_INVALIDARG;
        return VariantCopy(static_cast<VARIANT*>(e), static_cast<const VARIANT*>(value));
    }
    // For these value is the BSTR or interface itself; copy it first, it may be the element.
    if (psa->fFeatures & FADF_BSTR) {
        auto s = static_cast<BSTR>(const_cast<void*>(value));
        BSTR c = nullptr;
        if (s && !(c = SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s))))
            return E_OUTOFMEMORY;
        // The old text goes only after the copy has succeeded, so running out of memory leaves the
        // element unchanged.
        SysFreeString(*static_cast<BSTR*>(e));
        *static_cast<BSTR*>(e) = c;
        return S_OK;
    }
    if (psa->fFeatures & FADF_DISPATCH) {
        auto* p = static_cast<IDispatch*>(const_cast<void*>(value));
        // AddRef comes before Release: storing the pointer the slot already holds, at a count of
        // 1, goes 1, 2, 1. The other order would reach 0 and destroy the object.
        if (p) p->AddRef();
        if (auto* old = *static_cast<IDispatch**>(e)) old->Release();
        *static_cast<IDispatch**>(e) = p;
        return S_OK;
    }
    if (psa->fFeatures & FADF_UNKNOWN) {
        auto* p = static_cast<IUnknown*>(const_cast<void*>(value));
        if (p) p->AddRef();
        if (auto* old = *static_cast<IUnknown**>(e)) old->Release();
        *static_cast<IUnknown**>(e) = p;
        return S_OK;
    }
    // Null is a storable value for BSTRs and interfaces, but plain bytes need a source to read.
    if (!value) return E_INVALIDARG;
    std::memcpy(e, value, psa->cbElements);
    return S_OK;
}

}  // namespace platform::com
