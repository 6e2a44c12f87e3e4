// The engine library as a component server: its class table, its four entry points and its
// type library. The creatable classes join the table as their objects come; until then
// registration writes the type library alone.
#include <span>

#include "core/view/COREAPP.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace {

namespace com = platform::com;

constexpr com::GUID LIBID_OrbelCore{0x6A1D3F52, 0x0C4E, 0x4B7A, {0x9E, 0x21, 0x5D, 0x8B, 0x47, 0xC3, 0x10, 0x96}};

const com::TypeLibDesc OrbelCoreLibrary{"OrbelCore", LIBID_OrbelCore, 1, 0, 0x409, "Orbel GIS Core 1.0"};

// No creatable class has its object yet.
const std::span<const com::ModuleClass> kCoreClasses{};

}  // namespace

ORB_COM_MODULE(kCoreClasses, &OrbelCoreLibrary)

const platform::com::TypeLibDesc& GetCoreTypeLibrary() { return OrbelCoreLibrary; }
