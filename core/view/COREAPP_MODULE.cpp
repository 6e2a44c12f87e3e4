// The engine library as a component server: its class table, its four entry points and its
// type library (OrbelCore, which the automation units fill). The creatable classes join the
// table as their objects come.
#include <span>

#include "core/automation/OABASE.h"
#include "core/automation/OALINE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARING.h"
#include "core/automation/OASERVER.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPUSER.h"
#include "core/view/OCX.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace {

namespace com = platform::com;

// The control's faces and class in the engine's library; the automation units add theirs.
const clsOrbelCoreEntry kViewInterfaceEntry(OrbelViewInterface(), &clsViewControl::member_table);
const clsOrbelCoreEntry kViewEventsEntry(OrbelViewEventsInterface());
const clsOrbelCoreEntry kViewClassEntry(OrbelViewClass());

const com::ModuleClass kCoreClasses[] = {OrbelViewModuleClass(), clsMapUserObject::module_class(),
                                          MapPointModuleClass(), MapRectangleModuleClass(), MapServerModuleClass(),
                                          MapNTPolygonRingModuleClass(), MapLineModuleClass()};

}  // namespace

ORB_COM_MODULE(kCoreClasses, &OrbelCoreTypeLib())

// Programs that link the engine register it by this name: every module has its own
// DllRegisterServer, and a direct call binds to whichever library the loader met first.
PLATFORM_MODULE_ENTRY platform::com::HRESULT OrbelRegisterEngine() { return orb_com_module_state.register_server(); }

const platform::com::TypeLibDesc& GetCoreTypeLibrary() { return OrbelCoreTypeLib(); }

platform::com::ModuleState& GetCoreModuleState() { return orb_com_module_state; }
