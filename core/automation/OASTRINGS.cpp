/*
 * Drives a generic enumerator over a string list: each step finds the list through a weak link,
 * converts the string at the current position and moves on.
 */
#include "core/automation/OASTRINGS.h"

#include <cstddef>
#include <memory>

#include "core/automation/OABASE.h"

using namespace platform::com;

namespace {

class clsStringsEnumCursor final : public EnumCursor {
public:
    clsStringsEnumCursor(clsStringList* list, IUnknown* owner)
        : m_Owner(Ptr<IUnknown>::retain_raw(owner)), m_List(list) {}
    clsStringsEnumCursor(const clsStringsEnumCursor&) = default;
    ~clsStringsEnumCursor() override { clsMemberFrame frame; }

    Step next(VARIANT* out) override {
        clsMemberFrame frame;
        const clsStringList* list = m_List.Get();
        if (!list || m_nAt >= list->size()) return Step::End;
        // The position moves on before the result is judged, so a string that fails to convert is
        // passed over and the following call starts at the next one.
        return StringToVariant(&(*list)[m_nAt++], out) == S_OK ? Step::Converted : Step::Failed;
    }
    bool skip() override {
        clsMemberFrame frame;
        const clsStringList* list = m_List.Get();
        if (!list || m_nAt >= list->size()) return false;
        ++m_nAt;
        return true;
    }
    void reset() override {
        clsMemberFrame frame;
        m_nAt = 0;
    }
    std::unique_ptr<EnumCursor> clone() const override {
        clsMemberFrame frame;
        // The copy takes the position along: a clone made after two strings starts at the third.
        return std::make_unique<clsStringsEnumCursor>(*this);
    }

private:
    // Declared before the link so that it is destroyed after it: letting the owner go may free the
    // list.
    Ptr<IUnknown> m_Owner;
    clsWeakLink<clsStringList> m_List;
    std::size_t m_nAt = 0;
};

}  // namespace

int StringToVariant(const void* element, VARIANT* out) {
    if (!element || !out) return E_INVALIDARG;
    VariantInit(out);
    out->vt = VT_BSTR;
    out->bstrVal = bstr_from_utf8(*static_cast<const std::string*>(element));
    return S_OK;
}

IEnumVARIANT* NewStringsEnumerator(clsStringList* list, IUnknown* owner) {
    if (!list) return nullptr;
    return VariantEnum::make(std::make_unique<clsStringsEnumCursor>(list, owner)).detach();
}
