// The formwidgets library itself: its class table, its entry points and what loading and
// unloading it do.
#include "obctrls/CTLFRAME.h"
#include "obctrls/OBCOMBO.h"
#include "obctrls/OBEDIT.h"
#include "obctrls/OBGRID.h"
#include "obctrls/OBLIST.h"
#include "obctrls/OBSPIN.h"

namespace {

namespace com = platform::com;

const com::ModuleClass kClassTable[] = {
    {CLSID_ObCombo, &CreateControl<ObCombo>, true, ControlRegistryScript(FormWidgetsClasses()[0])},
    {CLSID_ObList, &CreateControl<ObList>, true, ControlRegistryScript(FormWidgetsClasses()[1])},
    {CLSID_ObGrid, &CreateControl<ObGrid>, true, ControlRegistryScript(FormWidgetsClasses()[2])},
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
