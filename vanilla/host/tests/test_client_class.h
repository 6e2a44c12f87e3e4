// What the test modules' client classes share: each module serves one late-bound class,
// made through the module's class table and registered as an in-process server under its
// program name.
#pragma once

#include "platform/com/factory.h"
#include "platform/com/object.h"

namespace host_test_modules {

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
