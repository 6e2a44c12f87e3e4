/*
 * Holds one embedded COM object by class name and shows it as a hosted control when it can sit in
 * a window. CreateEmbed makes the new object first, empties the container through Delete, then
 * stores the reference in held_ and offers the same object to the base class's create. Object and
 * the member table read held_, while hasWindow asks the hosting base, so an object without a
 * window is still reachable.
 */
#include "platform/forms/olecontainer.h"

#include "platform/com/dispatch.h"
#include "platform/forms/embed.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {
constexpr std::int32_t kCannotLink = 31004;
}  // namespace

OLEContainer::OLEContainer(Form& form, std::string name, Control* container)
    : HostedControl(form, std::move(name), container) {}

OLEContainer::~OLEContainer() = default;

void OLEContainer::CreateEmbed(const std::string& className, const std::string& source) {
    // Any source at all is refused, before the class name is looked at, so the present object
    // stays.
    if (!source.empty()) throw vb::VbError(kCannotLink, {}, "No object");
    // Refused names raise before anything of the old object is let go.
    com::Ptr<IUnknown> made = EmbeddableClasses::create(className);
    // Must come before the assignments below, because it resets both held_ and class_.
    Delete();
    held_ = made;
    // A control of the hosting layer goes in place; any other object is held alone.
    if (FAILED(create([made] { return made; }))) create({});
    class_ = className;
}

com::Ptr<IUnknown> OLEContainer::Object() const {
    if (!held_) return {};
    if (auto d = com::Ptr<com::IDispatch>::query(held_.get(), com::IID_IDispatch))
        return com::Ptr<IUnknown>::retain_raw(static_cast<IUnknown*>(d.get()));
    return held_;
}

// CreateEmbed runs this on an empty container too.
void OLEContainer::Delete() {
    // Closing the site releases a windowed object; the last reference is ours.
    create({});
    held_.reset();
    class_.clear();
}

void OLEContainer::DoVerb(std::int32_t verb) {
    if (verb != 0 && verb != -1)
        throw vb::VbError(438, {}, "Object doesn't support this property or method");
    // Without a window both accepted verbs end here quietly.
    if (hasWindow()) setVisible(true);
}

bool OLEContainer::hasUnlistedMember(std::string_view) const { return false; }

// Members of the embedded object are not merged into the container's own; they are reached through
// Object.
bool OLEContainer::unlistedMember(std::string_view, Use, Args, const Variant*, Variant&) { return false; }

void OLEContainer::copyFrom(const Control& from) {
    // A new element starts empty: an object is never shared between elements.
    Control::copyFrom(from);
}

const MemberMap& OLEContainer::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Class", getter<&OLEContainer::Class>},
        {.name = "Object", .get = [](forms::Object& o, Args) {
             // An empty container answers this Variant untouched. Otherwise detach gives up the
             // pointer's reference, which the Variant then carries.
             Variant v;
             const com::Ptr<IUnknown> obj = static_cast<OLEContainer&>(o).Object();
             if (auto d = com::Ptr<com::IDispatch>::query(obj.get(), com::IID_IDispatch)) {
                 v.vt = com::VT_DISPATCH;
                 v.pdispVal = d.detach();
             } else if (obj) {
                 v.vt = com::VT_UNKNOWN;
                 v.punkVal = com::Ptr<IUnknown>(obj).detach();
             }
             return v;
         }},
        {.name = "CreateEmbed", .call = [](forms::Object& o, Args a) {
             static_cast<OLEContainer&>(o).CreateEmbed(fromVariant<std::string>(argument(a, 0)),
                                                       hasArgument(a, 1) ? fromVariant<std::string>(a[1]) : "");
             return Variant();
         }},
        {.name = "Delete", .call = method<&OLEContainer::Delete>},
        {.name = "DoVerb", .call = [](forms::Object& o, Args a) {
             // A call without a verb means 0.
             static_cast<OLEContainer&>(o).DoVerb(hasArgument(a, 0) ? fromVariant<std::int32_t>(a[0]) : 0);
             return Variant();
         }},
    });
    return table;
}

}  // namespace platform::forms
