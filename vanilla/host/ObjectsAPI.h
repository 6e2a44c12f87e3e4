// ObjectsAPI: the attribute-form and feature-record operations of the main program for
// extensions (_ObjectsAPI, its members in the order extensions were built against). It
// keeps nothing: each member forwards to the operation of its name with the arguments it
// was given, and passes on its failures. Served by name through its member table. A control
// an extension hands in is a face the program made of one of its own controls (a form's
// control reached by name); Nothing answers 91, an object the program did not make 424 and a
// control of another kind 13. The attribute record is a face sharing the program's current
// attribute recordset.
#pragma once

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

inline constexpr platform::com::IID IID__ObjectsAPI{
    0xCB2A5F17, 0x5DF2, 0x479E, {0xAE, 0xCB, 0x84, 0x2A, 0xED, 0x08, 0xA7, 0xF0}};
inline constexpr platform::com::CLSID CLSID_ObjectsAPI{
    0x566A701E, 0x47A6, 0x4BE0, {0xA2, 0x19, 0x90, 0x30, 0x93, 0x3F, 0x25, 0x3E}};
inline constexpr platform::com::GUID LIBID_OrbelGISHost{
    0x3799D00A, 0x6BB8, 0x4484, {0x87, 0xD4, 0xB4, 0xB4, 0x3C, 0xD0, 0x68, 0xE5}};

class ObjectsAPI final
    : public platform::com::ObjectBase<ObjectsAPI, platform::com::DispatchImpl<ObjectsAPI, platform::com::IDispatch>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();
    // The program's own library of these classes: ObjectsAPI, ImpDlgAPI (both made by the
    // application object) and the creatable DelicateOperation, each with its default face.
    static const platform::com::TypeLibDesc& program_library();
};
