/*
 * Walks a live engine list as a COM enumerator: a list iterator copies each element into a byte
 * buffer, and the collection's converter turns those bytes into a VARIANT. NewEnumerator wraps
 * that cursor in a VariantEnum. A clone copies the iterator, so it goes on from the same position
 * on its own.
 */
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
    // The buffer has at least one byte, so an element size of 0 still gives Next a real address; a
    // size of 4 gives 4 bytes.
    clsListEnumCursor(clsList* list, EnumElementConverter convert, IUnknown* owner)
        : m_Owner(Ptr<IUnknown>::retain_raw(owner)), m_Iterator(list),
          m_Element(static_cast<std::size_t>(std::max(list->GetElementSize(), 1))), m_pConvert(convert) {}
    // The buffer is only scratch between the iterator and the converter, so a copy gets a fresh
    // one of equal size.
    clsListEnumCursor(const clsListEnumCursor& other)
        : m_Owner(other.m_Owner), m_Iterator(other.m_Iterator), m_Element(other.m_Element.size()),
          m_pConvert(other.m_pConvert) {}
    ~clsListEnumCursor() override { clsMemberFrame frame; }

    Step next(VARIANT* out) override {
        clsMemberFrame frame;
        // LIST_DONE is the success answer here: an element was copied out.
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

}  // namespace

IEnumVARIANT* NewEnumerator(clsList* list, EnumElementConverter convert, IUnknown* owner) {
    if (!list || !convert) return nullptr;
    return VariantEnum::make(std::make_unique<clsListEnumCursor>(list, convert, owner)).detach();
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
    // The element is itself a pointer, so its bytes are copied out instead of the element being
    // treated as the object.
    std::memcpy(&object, element, sizeof object);
    if (!object) return E_INVALIDARG;
    VariantInit(out);
    out->vt = VT_DISPATCH;
    void* face = nullptr;
    const HRESULT hr = GetObjectInterface(object, IID_IDispatch, &face);
    out->pdispVal = static_cast<IDispatch*>(face);
    return hr;
}
