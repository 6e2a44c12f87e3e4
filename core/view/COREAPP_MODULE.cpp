// The engine library as a component server: its class table, its four entry points and its
// type library. The creatable classes join the table as their objects come.
#include <span>

#include "core/view/COREAPP.h"
#include "core/view/OCX.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace {

namespace com = platform::com;

// The library's interfaces and classes, in its order.
const com::InterfaceDesc* const kCoreInterfaces[] = {&OrbelViewEventsInterface(), &OrbelViewInterface()};
const com::CoClassDesc kCoreCoclasses[] = {OrbelViewClass()};

// Registered hosts find the type library under this identifier.
const com::TypeLibDesc OrbelCoreLibrary{"OrbelCore",    LIBID_OrbelView, 1, 0, 0x409, "Orbel GIS Core 1.0",
                                        kCoreCoclasses, kCoreInterfaces};

const com::ModuleClass kCoreClasses[] = {OrbelViewModuleClass()};

}  // namespace

ORB_COM_MODULE(kCoreClasses, &OrbelCoreLibrary)

const platform::com::TypeLibDesc& GetCoreTypeLibrary() { return OrbelCoreLibrary; }

platform::com::ModuleState& GetCoreModuleState() { return orb_com_module_state; }
