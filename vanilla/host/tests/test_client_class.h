// What the test modules' client classes share: each module serves one late-bound class,
// made through the module's class table and registered as an in-process server under its
// program name.
#pragma once

#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"

namespace host_test_modules {

// A client whose one member is Drive: its parameters (a constexpr array) and its invoker.
template <const auto& Params, platform::com::Invoker Drive>
class DriveClient final
    : public platform::com::ObjectBase<DriveClient<Params, Drive>,
                                       platform::com::DispatchImpl<DriveClient<Params, Drive>, platform::com::IDispatch>> {
public:
    static platform::com::InterfaceMap interface_map() {
        static const platform::com::InterfaceEntry map[] = {
            platform::com::own<DriveClient, platform::com::IDispatch>(platform::com::IID_IDispatch)};
        return map;
    }
    static const platform::com::MemberTable& member_table() {
        static const platform::com::Member members[] = {
            {"Drive", platform::com::DISPID_AUTO, platform::com::INVOKE_FUNC, Params, Drive}};
        static const platform::com::MemberTable table(members);
        return table;
    }
};

template <class T>
platform::com::HRESULT MakeClient(platform::com::ModuleState&, platform::com::IUnknown*,
                                  platform::com::IUnknown** object) {
    *object = static_cast<platform::com::IDispatch*>(platform::com::make_object<T>().detach());
    return platform::com::S_OK;
}

}  // namespace host_test_modules

// The registry script of a client class: its program name, description and class id (as text
// in braces).
#define HOST_TEST_CLIENT_SCRIPT(PROGID, DESCRIPTION, CLSID)        \
    "\nHKCR\n{\n"                                                  \
    "    " PROGID " = s '" DESCRIPTION "'\n"                       \
    "    {\n"                                                      \
    "        CLSID = s '" CLSID "'\n"                              \
    "    }\n"                                                      \
    "    NoRemove CLSID\n"                                         \
    "    {\n"                                                      \
    "        ForceRemove " CLSID " = s '" DESCRIPTION "'\n"        \
    "        {\n"                                                  \
    "            ProgID = s '" PROGID "'\n"                        \
    "            InprocServer32 = s '%MODULE%'\n"                  \
    "            {\n"                                              \
    "                val ThreadingModel = s 'Apartment'\n"         \
    "            }\n"                                              \
    "        }\n"                                                  \
    "    }\n"                                                      \
    "}\n"
