/*
 * Serves For Each style enumeration by driving an EnumCursor, which knows the list and converts
 * its elements, while VariantEnum applies the counting and result rules. The enumerator owns its
 * cursor, and the position lives there alone.
 */
#include "platform/com/enumvariant.h"

namespace platform::com {

EnumCursor::~EnumCursor() = default;

VariantEnum::VariantEnum(std::unique_ptr<EnumCursor> cursor) : cursor_(std::move(cursor)) {}
VariantEnum::~VariantEnum() = default;

Ptr<IEnumVARIANT> VariantEnum::make(std::unique_ptr<EnumCursor> cursor) {
    if (!cursor) return nullptr;
    return Ptr<IEnumVARIANT>::adopt(make_object<VariantEnum>(std::move(cursor)).detach());
}

InterfaceMap VariantEnum::interface_map() {
    static const InterfaceEntry map[] = {own<VariantEnum, IEnumVARIANT>(IID_IEnumVARIANT)};
    return map;
}

HRESULT VariantEnum::Next(ULONG celt, VARIANT* rgelt, ULONG* fetched) {
    if (!rgelt && celt != 0) return E_INVALIDARG;
    if (fetched) *fetched = 0;
    // Every entry is emptied before the first conversion, so the caller can clear the whole array
    // even after a short result.
    for (ULONG i = 0; i < celt; ++i) VariantInit(&rgelt[i]);
    ULONG got = 0;
    while (got < celt) {
        EnumCursor::Step step = cursor_->next(&rgelt[got]);
        // End and Failed both end in S_FALSE. ListCursor has already moved past an element that
        // fails, so the following call goes on with the one after it.
        if (step != EnumCursor::Step::Converted) {
            VariantClear(&rgelt[got]);
            break;
        }
        ++got;
        if (fetched) *fetched = got;
    }
    return got == celt ? S_OK : S_FALSE;
}

HRESULT VariantEnum::Skip(ULONG celt) {
    for (ULONG i = 0; i < celt; ++i)
        if (!cursor_->skip()) return S_FALSE;
    return S_OK;
}

HRESULT VariantEnum::Reset() {
    cursor_->reset();
    return S_OK;
}

HRESULT VariantEnum::Clone(IEnumVARIANT** out) {
    if (!out) return E_POINTER;
    *out = make(cursor_->clone()).detach();
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform::com
