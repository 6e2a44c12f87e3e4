// The classes a form may embed by name. A form database travels inside a document, so a
// name it holds must never start whatever in-process server the machine has: a class is
// embeddable only when its own registration says it implements the form-component category,
// or when the program registered a factory for it in code. Names compare case-blind; any
// other name raises 31032 before any module is loaded.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/com/object.h"
#include "platform/forms/export.h"

namespace platform::forms {

// {3F0A6C21-7B4E-4D19-9E52-C1A8F04D7B63}
inline constexpr GUID CATID_OrbelFormComponents{
    0x3F0A6C21, 0x7B4E, 0x4D19, {0x9E, 0x52, 0xC1, 0xA8, 0xF0, 0x4D, 0x7B, 0x63}};
inline constexpr const char* kFormComponentsDescription = "Orbel GIS Form Components";

class PLATFORM_FORMS_API EmbeddableClasses {
public:
    using Factory = std::function<com::Ptr<IUnknown>()>;

    // The program's own component under a program name (replacing one of that name).
    static void add(std::string progID, Factory factory);
    static void remove(std::string_view progID);
    // Writes the category's description, for a component's registration to name it.
    static HRESULT register_category();
    // Whether the name may be embedded: a factory of the program's, or a registered class
    // implementing the category. Nothing is loaded to answer.
    static bool allowed(std::string_view progID);
    // A new object of the class; 31032 "Unable to create embedded object" for a name not
    // allowed or a creation that fails.
    static com::Ptr<IUnknown> create(std::string_view progID);
};

}  // namespace platform::forms
