// Calls on the engine's automation objects (late-bound by name) as the program's own code
// sees them: a failing member raises the run time's error, numbered as the language numbers
// an automation failure, so that the program's handlers catch it like any other.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/com/late.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace ENGINECALL {

// An engine answer as an object reached by name: the engine hands features and properties out
// as plain IUnknown, which is asked for its IDispatch; no object for anything else.
inline platform::com::Late ObjectOf(const platform::com::VARIANT& answer) {
    namespace com = platform::com;
    if (answer.vt == com::VT_UNKNOWN) {
        if (!answer.punkVal) return com::Late();
        return com::Late(com::Ptr<com::IDispatch>::query(answer.punkVal, com::IID_IDispatch));
    }
    return com::Late(answer);
}

template <class F>
decltype(auto) Engine(F&& call) {
    try {
        return std::forward<F>(call)();
    } catch (const platform::com::ComError& e) {
        throw platform::vb::VbError(platform::vb::numberOf(e.hr()), e.source(), e.description());
    }
}

// Runs a window's handler of a control event: a failure goes to the forms' uncaught handler,
// never back into the control, and answers false.
template <class F>
bool RelayEvent(const F& body) {
    try {
        Engine(body);
    } catch (const platform::vb::VbError& e) {
        platform::forms::reportUncaught(e);
        return false;
    }
    return true;
}

// A feature argument, when given, names the feature in place of the ids: its AreaID and ID.
inline void IdsOf(const platform::com::Late& feature, std::int32_t& areaID, std::int32_t& featureID) {
    if (!feature) return;
    Engine([&] {
        areaID = platform::vb::CLng(feature.get("AreaID"));
        featureID = platform::vb::CLng(feature.get("ID"));
    });
}

}  // namespace ENGINECALL
