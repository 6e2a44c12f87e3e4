#include "core/automation/OAENUM.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/automation/OABASE.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/BASEKITS_LIST.h"

using namespace platform::com;

namespace {

// Walks a list with an iterator registered on it.
class clsListEnumCursor final : public EnumCursor {
public:
    clsListEnumCursor(clsList* list, EnumElementConverter convert, IUnknown* owner)
        : m_Owner(Ptr<IUnknown>::retain_raw(owner)), m_Iterator(list),
          m_Element(static_cast<std::size_t>(std::max(list->GetElementSize(), 1))), m_pConvert(convert) {}
    clsListEnumCursor(const clsListEnumCursor& other)
        : m_Owner(other.m_Owner), m_Iterator(other.m_Iterator), m_Element(other.m_Element.size()),
          m_pConvert(other.m_pConvert) {}
    ~clsListEnumCursor() override { clsMemberFrame frame; }

    Step next(VARIANT* out) override {
        clsMemberFrame frame;
        if (m_Iterator.Next(m_Element.data()) != LIST_DONE) return Step::End;
        return m_pConvert(m_Element.data(), out) == 0 ? Step::Converted : Step::Failed;
    }
    bool skip() override {
        clsMemberFrame frame;
        return m_Iterator.Next(m_Element.data()) == LIST_DONE;
    }
    void reset() override {
        clsMemberFrame frame;
        m_Iterator.Reset();
    }
    std::unique_ptr<EnumCursor> clone() const override {
        clsMemberFrame frame;
        return std::make_unique<clsListEnumCursor>(*this);
    }

private:
    // First, so the list outlives the iterator registered on it.
    Ptr<IUnknown> m_Owner;
    clsListIterator m_Iterator;
    std::vector<unsigned char> m_Element;
    EnumElementConverter m_pConvert;
};

// Walks a vector of texts by position, clamped to its size as it is now.
class clsStringsEnumCursor final : public EnumCursor {
public:
    clsStringsEnumCursor(const std::vector<std::string>* list, IUnknown* owner)
        : m_Owner(Ptr<IUnknown>::retain_raw(owner)), m_pList(list) {}
    clsStringsEnumCursor(const clsStringsEnumCursor&) = default;
    ~clsStringsEnumCursor() override { clsMemberFrame frame; }

    Step next(VARIANT* out) override {
        clsMemberFrame frame;
        if (m_nAt >= m_pList->size()) return Step::End;
        out->vt = VT_BSTR;
        out->bstrVal = bstr_from_utf8((*m_pList)[m_nAt++]);
        return Step::Converted;
    }
    bool skip() override {
        clsMemberFrame frame;
        if (m_nAt >= m_pList->size()) return false;
        ++m_nAt;
        return true;
    }
    void reset() override {
        clsMemberFrame frame;
        m_nAt = 0;
    }
    std::unique_ptr<EnumCursor> clone() const override {
        clsMemberFrame frame;
        return std::make_unique<clsStringsEnumCursor>(*this);
    }

private:
    Ptr<IUnknown> m_Owner;
    const std::vector<std::string>* m_pList;
    std::size_t m_nAt = 0;
};

}  // namespace

IEnumVARIANT* NewEnumerator(clsList* list, EnumElementConverter convert, IUnknown* owner) {
    if (!list || !convert) return nullptr;
    return VariantEnum::make(std::make_unique<clsListEnumCursor>(list, convert, owner)).detach();
}

IEnumVARIANT* NewStringsEnumerator(const std::vector<std::string>* list, IUnknown* owner) {
    if (!list) return nullptr;
    return VariantEnum::make(std::make_unique<clsStringsEnumCursor>(list, owner)).detach();
}

int IntegerToVariant(const void* element, VARIANT* out) {
    if (!element || !out) return E_INVALIDARG;
    std::int32_t value = 0;
    std::memcpy(&value, element, sizeof value);
    out->vt = VT_I4;
    out->lVal = value;
    return 0;
}

int DrawnObjectToVariant(const void* element, VARIANT* out) {
    if (!element || !out) return E_INVALIDARG;
    clsDrawnObject* object = nullptr;
    std::memcpy(&object, element, sizeof object);
    if (!object) return E_INVALIDARG;
    VariantInit(out);
    out->vt = VT_DISPATCH;
    void* face = nullptr;
    const HRESULT hr = GetObjectInterface(object, IID_IDispatch, &face);
    out->pdispVal = static_cast<IDispatch*>(face);
    return hr;
}
