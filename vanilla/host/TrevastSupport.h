// What the application object's member files share: a member's body runs guarded (a run-time
// error reaches the extension as a failed call with its number and text), arguments are read
// as the program's types and results handed out as the interface wants them.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "panelkit/FACES.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"

namespace trevast_support {

template <class F>
platform::com::HRESULT run(F&& body) {
    return phrasebook::guarded("Trevast", std::forward<F>(body));
}

inline std::string text(platform::com::BSTR value) { return platform::com::bstr_to_utf8(value); }
inline std::string text(const platform::com::BSTR* value) { return value ? text(*value) : std::string(); }

// A by-reference text written back (what was there is freed).
inline void setText(platform::com::BSTR* out, std::string_view value) {
    if (!out) return;
    platform::com::SysFreeString(*out);
    *out = platform::com::bstr_from_utf8(value);
}

inline VARIANT_BOOL boolean(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The value of an untyped argument, through one level of reference, as a copy.
inline platform::com::Variant value(const VARIANT& v) { return platform::com::Variant(phrasebook::valueOf(v)); }
inline platform::com::Variant value(const VARIANT* v) { return v ? value(*v) : platform::com::Variant(); }

// An object argument (none for Nothing, Empty or anything that is no object).
inline platform::com::Late object(platform::com::IDispatch* value) { return platform::com::Late(value); }
inline platform::com::Late object(const VARIANT& value) { return platform::com::Late(phrasebook::valueOf(value)); }
inline platform::com::Late object(const VARIANT* value) { return value ? object(*value) : platform::com::Late(); }

// An object result: a new reference, or none.
inline void giveObject(platform::com::IDispatch** out, const platform::com::Late& value) {
    *out = value.object();
    if (*out) (*out)->AddRef();
}
inline void giveObject(platform::com::IDispatch** out, const VARIANT& value) { giveObject(out, object(value)); }

// A form an extension hands in: the program's form behind a face it gave out; none for
// Nothing or any other object.
inline platform::forms::Form* formOf(platform::com::IDispatch* value) {
    return value ? dynamic_cast<platform::forms::Form*>(panelkit::formsObjectBehind(value)) : nullptr;
}
// The same where the member needs one: Nothing raises 91, any other object 13.
inline platform::forms::Form& requireForm(platform::com::IDispatch* value) {
    if (!value) platform::vb::raise(91);
    platform::forms::Form* form = formOf(value);
    if (!form) platform::vb::raise(13);
    return *form;
}
// A form or control result: its late-bound face (a new reference), or none. The face does not
// own the object, which the program keeps.
inline void giveObject(platform::com::IDispatch** out, platform::forms::Object* value) {
    *out = value ? panelkit::formsObjectFace(std::shared_ptr<platform::forms::Object>(std::shared_ptr<void>(), value))
                       .detach()
                 : nullptr;
}

// A Variant result handed over.
inline void giveValue(VARIANT* out, platform::com::Variant value) { value.detach(out); }

}  // namespace trevast_support
