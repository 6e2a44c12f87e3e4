// What the application object's member files share: a member's body runs guarded (a run-time
// error reaches the extension as a failed call with its number and text), arguments are read
// as the program's types and results handed out as the interface wants them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "panelkit/FACES.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/bstr.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"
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

// An extension's list reached by its member names, as the program's routines fill their own.
class LateList final : public platform::forms::Object {
public:
    explicit LateList(platform::com::Late list) : list_(std::move(list)) {}
    std::string typeName() const override { return "Object"; }

protected:
    bool unlistedMember(std::string_view name, Use use, platform::forms::Args args,
                        const platform::com::Variant* value, platform::com::Variant& result) override {
        std::vector<platform::com::Variant> given;
        for (const platform::com::Variant& a : args) given.emplace_back(a);
        if (use == Use::put)
            list_.put(name, *value, given);
        else if (use == Use::get)
            result = list_.get(name, given);
        else
            result = list_.call(name, given);
        return true;
    }
    bool hasUnlistedMember(std::string_view) const override { return true; }

private:
    platform::com::Late list_;
};

// Runs body on the list an argument names: the program's own control behind its face, else the
// object reached by name; 91 for Nothing or what is no object.
template <class F>
void withList(const VARIANT& argument, F&& body) {
    const VARIANT& list = phrasebook::valueOf(argument);
    if (list.vt != platform::com::VT_DISPATCH || !list.pdispVal) platform::vb::raise(platform::vb::err::ObjectNotSet);
    if (platform::forms::Object* own = panelkit::formsObjectBehind(list.pdispVal)) return body(*own);
    LateList given{platform::com::Late(list.pdispVal)};
    body(given);
}

}  // namespace trevast_support
