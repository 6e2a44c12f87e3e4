// The registration tools' test module: two classes with their scripts and a type library.
// The component answers IOrbelComponent (three implemented categories, one required, its
// three names) unless the module is built as the plain one, whose classes answer only
// IUnknown and the test interface.
#pragma once

#include "platform/com/com.h"

namespace toolstest {

inline constexpr CLSID CLSID_Component{0x6E4A1F01, 0x3C2B, 0x4D5E, {0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76}};
inline constexpr CLSID CLSID_Helper{0x6E4A1F02, 0x3C2B, 0x4D5E, {0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76}};
inline constexpr IID IID_ITestDual{0x6E4A1F03, 0x3C2B, 0x4D5E, {0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76}};
inline constexpr GUID LIBID_ToolsTest{0x6E4A1F00, 0x3C2B, 0x4D5E, {0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76}};

inline constexpr const char* kComponent = "{6E4A1F01-3C2B-4D5E-9F10-213243546576}";
inline constexpr const char* kHelper = "{6E4A1F02-3C2B-4D5E-9F10-213243546576}";
inline constexpr const char* kDual = "{6E4A1F03-3C2B-4D5E-9F10-213243546576}";
inline constexpr const char* kLibrary = "{6E4A1F00-3C2B-4D5E-9F10-213243546576}";

inline constexpr const char* kImplemented[] = {"{7A000001-0000-0000-0000-0000000000A1}",
                                               "{7A000002-0000-0000-0000-0000000000A2}",
                                               "{7A000003-0000-0000-0000-0000000000A3}"};
inline constexpr const char* kRequired = "{7B000001-0000-0000-0000-0000000000B1}";

}  // namespace toolstest
