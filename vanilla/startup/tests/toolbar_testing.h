// A recording stand-in for the toolbar library object the main module drives.
#pragma once

#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "vanilla/host/tests/host_testing.h"

namespace toolbar_testing {

namespace com = platform::com;

// The toolbar library as read-only mode and the taps drive it: every function state and
// button enabling it is given, as "member form/Nothing function value" (the button without
// its form).
class RecordingLibrary final
    : public com::ObjectBase<RecordingLibrary, com::DispatchImpl<RecordingLibrary, com::IDispatch>> {
public:
    // The entries stand in the order the calls arrived. Only the two setters add to it, so a scan
    // or a window's set-up leaves no trace here, and nothing in the class empties it between
    // steps.
    std::vector<std::string> calls;
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<RecordingLibrary, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        // Shared by both setters, so argument 0 is the form, 1 the function or button and 2 the
        // value in either handler. The parameter arrays are static because the member table below
        // refers to them after this call has returned.
        static constexpr ParamDesc state[] = {{"frm", VT_VARIANT}, {"fn", VT_BSTR}, {"Value", VT_BOOL}};
        static constexpr ParamDesc form[] = {{"frm", VT_VARIANT}};
        static constexpr ParamDesc setup[] = {{"frm", VT_VARIANT}, {"barSet", VT_BSTR}, {"excludeBars", VT_BSTR}};
        static constexpr ParamDesc found[] = {{"value", VT_VARIANT, PARAM_RETVAL}};
        static const Member members[] = {{"ObSetFunctionState", DISPID_AUTO, INVOKE_FUNC, state,
                                          [](void* s, const Call& c) {
                                              const VARIANT& form = c.arg(0);
                                              // Nothing is an object variant whose pointer is
                                              // null. The type is tested first because pdispVal
                                              // means something only for an object; a variant of
                                              // another type, even an empty one, is recorded as
                                              // "form".
                                              const bool none = (form.vt == VT_DISPATCH || form.vt == VT_UNKNOWN) &&
                                                                !form.pdispVal;
                                              static_cast<RecordingLibrary*>(s)->calls.push_back(
                                                  std::string("ObSetFunctionState ") + (none ? "Nothing" : "form") +
                                                  " " + host_testing::ArgText(c.arg(1)) + " " +
                                                  host_testing::ArgText(c.arg(2)));
                                              return S_OK;
                                          }},
                                         // A scan finds no bar.
                                         {"ObTBeginScan", DISPID_AUTO, INVOKE_FUNC, form, [](void*, const Call&) {
                                              return S_OK;
                                          }},
                                         // A window's set-up builds no bar.
                                         {"ObTSetup", DISPID_AUTO, INVOKE_FUNC, setup, [](void*, const Call&) {
                                              return S_OK;
                                          }},
                                         {"OBTNextScan", DISPID_AUTO, INVOKE_FUNC, found, [](void*, const Call&) {
                                              // Succeeds without writing the return value and
                                              // without an entry in calls.
                                              return S_OK;
                                          }},
                                         // The taps cleared disable their button.
                                         {"ObSetButtonEnable", DISPID_AUTO, INVOKE_FUNC, state,
                                          [](void* s, const Call& c) {
                                              // The form is dropped from the entry, so the same
                                              // button disabled through two windows gives two
                                              // equal entries.
                                              static_cast<RecordingLibrary*>(s)->calls.push_back(
                                                  "ObSetButtonEnable " + host_testing::ArgText(c.arg(1)) + " " +
                                                  host_testing::ArgText(c.arg(2)));
                                              return S_OK;
                                          }}};
        // Built once, on the first call, from the static members above, and handed out by
        // reference from then on; every recorder shares the table, while each keeps its own calls.
        static const MemberTable table(members);
        return table;
    }
};

}  // namespace toolbar_testing
