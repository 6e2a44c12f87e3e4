#include "vanilla/attribforms/IPSUPP_MODULE.h"

#include "platform/com/runtime.h"

namespace IPSUPP_MODULE {

namespace com = platform::com;

com::Ptr<com::IUnknown> MakePopupEdit() {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid("ObEdit.ObEdit", nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

}  // namespace IPSUPP_MODULE
