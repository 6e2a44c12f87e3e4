// Input pop-up support: what the input pop-up forms share. Here the edit box they are built
// around and the result value: the value of the last confirmed pop-up, kept until the next one
// or ReturnValue changes it.
#pragma once

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace IPSUPP_MODULE {

// A new edit box of the form controls' library (ObEdit); none when its class is not registered.
platform::com::Ptr<platform::com::IUnknown> MakePopupEdit();

// A copy of the result value (Empty at start).
platform::com::Variant PopupResult();
// Replaces the result value with a copy of the value.
void ReturnValue(const platform::com::VARIANT& value);

}  // namespace IPSUPP_MODULE
