// The formwidgets library itself: its class table, its entry points and what loading and
// unloading it do.
#include "obctrls/CTLFRAME.h"
#include "obctrls/OBEDIT.h"
#include "obctrls/OBSPIN.h"

namespace {

namespace com = platform::com;

// A class whose control is not in this library yet: its class object answers, creation
// does not.
HRESULT NotAvailable(com::ModuleState&, com::IUnknown*, com::IUnknown** object) {
    if (object) *object = nullptr;
    return com::CLASS_E_CLASSNOTAVAILABLE;
}

const com::ModuleClass kClassTable[] = {
    {CLSID_ObCombo, &NotAvailable, true, ControlRegistryScript(FormWidgetsClasses()[0])},
    {CLSID_ObList, &NotAvailable, true, ControlRegistryScript(FormWidgetsClasses()[1])},
    {CLSID_ObGrid, &NotAvailable, true, ControlRegistryScript(FormWidgetsClasses()[2])},
    {CLSID_ObEdit, &CreateControl<ObEdit>, true, ControlRegistryScript(FormWidgetsClasses()[3])},
    {CLSID_ObSpin, &CreateControl<ObSpin>, true, ControlRegistryScript(FormWidgetsClasses()[4])},
};

// Process attach and detach: the loader's dlopen and the process's end.
struct Lifetime {
    Lifetime() { FormWidgetsAttach(); }
    ~Lifetime() { FormWidgetsDetach(); }
};

}  // namespace

ORB_COM_MODULE(kClassTable, &FormWidgetsLibrary)

namespace {
const Lifetime g_Lifetime;
}
