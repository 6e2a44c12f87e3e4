// Input pop-up support: what the input pop-up forms share. Here the edit box they are built
// around.
#pragma once

#include "platform/com/object.h"

namespace IPSUPP_MODULE {

// A new edit box of the form controls' library (ObEdit); none when its class is not registered.
platform::com::Ptr<platform::com::IUnknown> MakePopupEdit();

}  // namespace IPSUPP_MODULE
