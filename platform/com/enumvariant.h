// IEnumVARIANT, the enumerator behind `_NewEnum` (DISPID_NEWENUM) and For Each, and
// VariantEnum, the one enumerator class of the collections: a cursor over the collection's
// list that turns each element into a VARIANT with the collection's converter.
//
// Next: E_INVALIDARG for a null array with celt > 0; every entry asked for starts empty; a
// converter failure stops without counting the element; S_OK when celt came, else S_FALSE.
// Skip: S_FALSE when the end came first. Clone: a new enumerator at the same position.
#pragma once

#include <iterator>
#include <memory>

#include "platform/com/export.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace platform::com {

inline constexpr IID IID_IEnumVARIANT{0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class PLATFORM_COM_API IEnumVARIANT : public IUnknown {
public:
    virtual HRESULT Next(ULONG celt, VARIANT* rgelt, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** out) = 0;

protected:
    ~IEnumVARIANT() = default;
};

// A position in a list that the enumerator walks.
class PLATFORM_COM_API EnumCursor {
public:
    enum class Step { End, Converted, Failed };
    virtual ~EnumCursor();
    // Moves past the next element and converts it into out (empty on entry).
    virtual Step next(VARIANT* out) = 0;
    // Moves past the next element; false at the end.
    virtual bool skip() = 0;
    virtual void reset() = 0;
    virtual std::unique_ptr<EnumCursor> clone() const = 0;
};

class PLATFORM_COM_API VariantEnum final : public ObjectBase<VariantEnum, IEnumVARIANT> {
public:
    explicit VariantEnum(std::unique_ptr<EnumCursor> cursor);
    ~VariantEnum() override;

    // Null when there is no cursor.
    static Ptr<IEnumVARIANT> make(std::unique_ptr<EnumCursor> cursor);
    static InterfaceMap interface_map();

    HRESULT Next(ULONG celt, VARIANT* rgelt, ULONG* fetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** out) override;

private:
    std::unique_ptr<EnumCursor> cursor_;
};

// A cursor over a list whose iterators stay valid while other elements are inserted or
// removed (std::list and its kind), so removing the element just delivered does not disturb
// the walk. The converter answers 0 on success, as the collections' converters do. The list
// must outlive the enumerator.
template <class List>
class ListCursor final : public EnumCursor {
public:
    using Converter = int (*)(const typename List::value_type& element, VARIANT* out);
    ListCursor(const List& list, Converter convert) : list_(list), at_(list.begin()), convert_(convert) {}

    Step next(VARIANT* out) override {
        if (at_ == list_.end()) return Step::End;
        const auto& element = *at_++;
        return convert_(element, out) == 0 ? Step::Converted : Step::Failed;
    }
    bool skip() override {
        if (at_ == list_.end()) return false;
        ++at_;
        return true;
    }
    void reset() override { at_ = list_.begin(); }
    std::unique_ptr<EnumCursor> clone() const override { return std::make_unique<ListCursor>(*this); }

private:
    const List& list_;
    typename List::const_iterator at_;
    Converter convert_;
};

template <class List>
Ptr<IEnumVARIANT> make_list_enum(const List& list, typename ListCursor<List>::Converter convert) {
    return VariantEnum::make(std::make_unique<ListCursor<List>>(list, convert));
}

}  // namespace platform::com

using platform::com::IEnumVARIANT;
using platform::com::IID_IEnumVARIANT;
