// The enumerator that collections hand out for `_NewEnum` (DISPID -4, the host language's For
// Each): a cursor over one of the engine's lists that turns each element into a VARIANT with
// the collection's converter. The walk does not move the collection's own cursor.
#pragma once

#include <string>
#include <vector>

#include "core/export.h"
#include "platform/com/enumvariant.h"
#include "platform/com/variant.h"

class clsList;

// Turns one element (the list's element bytes) into out, which is empty on entry; 0 on
// success, anything else stops the walk without counting the element.
using EnumElementConverter = int (*)(const void* element, VARIANT* out);

// A new enumerator at the start of the list, one reference for the caller; null for a null
// list or converter, or when it cannot be made. The list's own iterator carries the position,
// so elements inserted or removed meanwhile (the one just delivered too) never leave it
// pointing outside the list, and a list destroyed under it ends the walk. The enumerator and
// its clones hold a reference on `owner` (the collection that owns the list), so a For Each
// over a collection the client let go of still walks a live list.
ORBEL_API IEnumVARIANT* NewEnumerator(clsList* list, EnumElementConverter convert, IUnknown* owner = nullptr);
// The string collections' enumerator is NewStringsEnumerator (OASTRINGS).

// Converters. A 32-bit integer as VT_I4. A feature list's element (a drawn object's address)
// as VT_DISPATCH with its wrapper's IDispatch; the interface request's answer (a failure
// leaves the dispatch null). A null element, object or target: E_INVALIDARG, nothing written.
ORBEL_API int IntegerToVariant(const void* element, VARIANT* out);
ORBEL_API int DrawnObjectToVariant(const void* element, VARIANT* out);
