/*
 * Ties a delicate operation to the lifetime of a COM object: the constructor starts one in the
 * main module and the destructor ends it. The class object comes from a one-entry module table,
 * and the member table is empty.
 */
#include "vanilla/host/DelicateOperation.h"

#include <span>

#include "platform/vb/error.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

namespace {

constexpr InterfaceDesc delicateInterface{"_DelicateOperation", IID__DelicateOperation, InterfaceKind::Dual, {}};

const ModuleClass delicateClasses[] = {
    {CLSID_DelicateOperation, &phrasebook::makeObject<DelicateOperation>, false, nullptr}};

ModuleState& delicateModule() {
    static ModuleState module(delicateClasses);
    return module;
}

}  // namespace

// When the start raises, construction fails and the destructor never runs, so no end is sent for
// an operation that did not start.
DelicateOperation::DelicateOperation(ModuleState& module) : DualObject(module) {
    TREVAST_MODULE::StartDelicateOperation();
}

DelicateOperation::~DelicateOperation() {
    // The level's own message is all a client hears of an unmatched end.
    try {
        // An exception leaving a destructor would terminate the program, so it stops here.
        TREVAST_MODULE::EndDelicateOperation();
    } catch (const std::exception&) {
    }
}

const MemberTable& DelicateOperation::member_table() {
    static const MemberTable table(std::span<const Member>{}, &delicateInterface);
    return table;
}

const InterfaceDesc& DelicateOperation::interface_desc() { return delicateInterface; }

HRESULT DelicateOperation::GetClassObject(REFIID iid, void** out) {
    return delicateModule().get_class_object(CLSID_DelicateOperation, iid, out);
}
