#include "vanilla/attribforms/IPSUPP_MODULE.h"

#include "platform/com/runtime.h"

namespace IPSUPP_MODULE {

namespace com = platform::com;

namespace {
com::Variant& ResultValue() {
    static com::Variant value;
    return value;
}
}  // namespace

com::Ptr<com::IUnknown> MakePopupEdit() {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid("ObEdit.ObEdit", nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

com::Variant PopupResult() { return ResultValue(); }

void ReturnValue(const com::VARIANT& value) { ResultValue() = com::Variant(value); }

}  // namespace IPSUPP_MODULE
