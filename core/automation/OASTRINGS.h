// The list behind the string collections the engine hands out (IStrings, made by
// NewStringsCollection in OAEVENT), its enumerator and the element converter it uses.
#pragma once

#include <string>
#include <vector>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "platform/com/enumvariant.h"
#include "platform/com/variant.h"

// Texts in UTF-8, in the order added. The list carries a liveness token: a collection or an
// enumerator over a list that its owner keeps finds the list missing once the owner has let
// it go, instead of reading freed memory. A copy is another list with a token of its own.
class clsStringList : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
    clsStringList(const clsStringList&) = default;
    clsStringList& operator=(const clsStringList&) = default;
    ~clsStringList() { m_Liveness.Clear(); }

    clsLiveness& GetLiveness() { return m_Liveness; }

private:
    clsLiveness m_Liveness;
};

// The element converter of the enumerator: element points to one std::string of the list.
// A null element or target gives E_INVALIDARG with nothing written; otherwise out becomes a
// VT_BSTR holding a new BSTR of the text, and the answer is 0 (S_OK).
ORBEL_API int StringToVariant(const void* element, VARIANT* out);

// A new enumerator at the start of the list, each element through StringToVariant; one
// reference for the caller, null for a null list or when it cannot be made. It walks by
// position, clamped to the list as it is now, so strings added meanwhile are seen, and a list
// that is gone ends the walk. The enumerator and its clones hold a reference on `owner` (the
// collection, which may own the list).
ORBEL_API IEnumVARIANT* NewStringsEnumerator(clsStringList* list, IUnknown* owner = nullptr);
