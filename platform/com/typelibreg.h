// Registration of a static type library in the registry store (HKEY_CLASSES_ROOT):
//   TypeLib\{LIBID}\<major>.<minor>          = help string (else the library's name)
//   TypeLib\{LIBID}\<major>.<minor>\<lcid>\linux64 = the module's file
//   TypeLib\{LIBID}\<major>.<minor>\FLAGS    = "0",  HELPDIR = the module's folder
//   Interface\{IID}                          = name, TypeLib = {LIBID} with Version, for each
//                                              dual or dispatch-only interface
// Versions and the locale are written in hexadecimal, as the registry holds them. Nothing
// removes these keys: a module's unregistration leaves its type library registered.
#pragma once

#include <string_view>

#include "platform/com/com.h"
#include "platform/com/runtime_export.h"
#include "platform/com/typelib.h"

namespace platform::com {

inline constexpr HRESULT TYPE_E_REGISTRYACCESS = make_hresult(0x8002801Cu);

PLATFORM_COM_RUNTIME_API HRESULT register_type_library(const TypeLibDesc& lib, std::string_view modulePath);

}  // namespace platform::com
