// The component interface: a class that answers it tells the registration tool its user
// type names and the component categories it implements and requires, which the tool
// records for it. Categories are numbered 0 to count - 1 on both sides (the tool asks for
// exactly those indexes); texts are new BSTRs that the caller frees.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/com.h"

inline constexpr IID IID_IOrbelComponent{0xC7140267, 0x7A28, 0x61C5, {0x79, 0xAB, 0x58, 0x7C, 0xE6, 0xC3, 0xA9, 0xA3}};

class IOrbelComponent : public IUnknown {
public:
    virtual HRESULT GetProgID(BSTR* progId) = 0;
    // 0 the full name, 1 the short name, 2 the application's name.
    virtual HRESULT GetName(std::int32_t index, BSTR* name) = 0;
    virtual HRESULT GetImplCategoryCount(std::int32_t* count) = 0;
    // A category as a GUID in braces.
    virtual HRESULT GetImplCategory(std::int32_t index, BSTR* category) = 0;
    virtual HRESULT GetReqCategoryCount(std::int32_t* count) = 0;
    virtual HRESULT GetReqCategory(std::int32_t index, BSTR* category) = 0;

protected:
    ~IOrbelComponent() = default;
};
