// ObjectsAPI: the attribute-form and feature-record operations of the main program for
// extensions (_ObjectsAPI, slots 7 to 55). It keeps nothing: each member forwards to the
// operation of its name with the arguments it was given, and passes on its failures. Served by
// name through its member table; the control-drawing members and the attribute record's wait
// for their field-support routines and answer E_NOTIMPL until then.
#pragma once

#include "platform/com/automation.h"
#include "platform/com/object.h"

inline constexpr platform::com::IID IID__ObjectsAPI{
    0xCB2A5F17, 0x5DF2, 0x479E, {0xAE, 0xCB, 0x84, 0x2A, 0xED, 0x08, 0xA7, 0xF0}};

class ObjectsAPI final
    : public platform::com::ObjectBase<ObjectsAPI, platform::com::DispatchImpl<ObjectsAPI, platform::com::IDispatch>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();
};
