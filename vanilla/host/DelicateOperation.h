// DelicateOperation: a creatable class of the program with no members of its own. Making one
// opens a delicate operation (the auto-save waits), letting it go closes it, so that a client
// holds one for the length of its delicate work. Made in-process by its ProgID through
// CreateProgramObject.
#pragma once

#include "phrasebook/DISPATCH.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"

inline constexpr platform::com::IID IID__DelicateOperation{
    0x5C2E8B51, 0x3B7D, 0x4F19, {0x9A, 0x62, 0x1E, 0x84, 0xD0, 0x37, 0xB5, 0xC9}};
inline constexpr platform::com::CLSID CLSID_DelicateOperation{
    0x5C2E8B52, 0x3B7D, 0x4F19, {0x9A, 0x62, 0x1E, 0x84, 0xD0, 0x37, 0xB5, 0xC9}};

class DelicateOperation final : public phrasebook::DualObject<DelicateOperation, IID__DelicateOperation> {
public:
    static constexpr const char* kProgID = "orbelgis.DelicateOperation";

    // Starts a delicate operation; its overflow fails the creation.
    explicit DelicateOperation(platform::com::ModuleState& module);
    // Ends it.
    ~DelicateOperation() override;

    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();

    // The class object, for CreateProgramObject.
    static platform::com::HRESULT GetClassObject(platform::com::REFIID iid, void** out);
};
