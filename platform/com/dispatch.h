// IDispatch: the automation interface that VARIANTs carry as VT_DISPATCH. Only its identity
// is needed by the value types; the late-binding members come with the dispatch layer.
#pragma once

#include "platform/com/com.h"
#include "platform/com/export.h"

namespace platform::com {

inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class PLATFORM_COM_API IDispatch : public IUnknown {
protected:
    ~IDispatch() = default;
};

}  // namespace platform::com

using platform::com::IDispatch;
using platform::com::IID_IDispatch;
