// The OLE container control: an object embedded by class name, from the embeddable classes
// only (embed.h); nothing is ever linked to a document. A component with a window sits in
// the container as a hosted control does; one without is held as an object alone, the
// container a blank rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/hosted.h"

namespace platform::forms {

class PLATFORM_FORMS_API OLEContainer : public HostedControl {
public:
    OLEContainer(Form& form, std::string name, Control* container);
    ~OLEContainer() override;
    std::string typeName() const override { return "OLE"; }

    // The class of the embedded object ("" when empty).
    std::string Class() const { return class_; }
    // A source (a linked or embedded document) raises 31004; a class not embeddable 31032.
    // What was embedded before is released first.
    void CreateEmbed(const std::string& className, const std::string& source = {});
    // The object's IDispatch, else its IUnknown; null when empty.
    com::Ptr<IUnknown> Object() const;
    // Releases the object.
    void Delete();
    // 0 and -1 show the object's window (a windowless object: nothing); others raise 438.
    void DoVerb(std::int32_t verb = 0);
    bool hasWindow() const { return HostedControl::object() != nullptr; }

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<OLEContainer>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;
    bool unlistedMember(std::string_view name, Use use, Args args, const Variant* value, Variant& result) override;
    bool hasUnlistedMember(std::string_view name) const override;

private:
    std::string class_;
    com::Ptr<IUnknown> held_;  // the object, windowed or not
};

}  // namespace platform::forms
