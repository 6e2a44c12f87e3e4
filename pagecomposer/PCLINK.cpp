// The count of the module's live automation objects.
#include "pagecomposer/PCLINK.h"

#include "platform/com/factory.h"

namespace pagecomposer {
namespace {
platform::com::ModuleState* g_pModule = nullptr;
}

void SetModuleState(platform::com::ModuleState* module) { g_pModule = module; }

clsModuleHold::clsModuleHold() : m_pModule(g_pModule) {
    if (m_pModule) m_pModule->add_object();
}

clsModuleHold::~clsModuleHold() {
    if (m_pModule) m_pModule->remove_object();
}

}  // namespace pagecomposer
