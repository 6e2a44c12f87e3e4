// The layerpanel library itself: its class table and entry points.
#include "platform/com/factory.h"
#include "vanilla/layers/StyleEditorLib.h"

namespace {

namespace com = platform::com;

// Detaching gives up the local reference without releasing it, so the new object's first reference
// passes to the caller through identity().
com::HRESULT MakeStyleEditorLib(com::ModuleState&, com::IUnknown* outer, com::IUnknown** object) {
    if (outer) return com::CLASS_E_NOAGGREGATION;
    *object = com::make_object<StyleEditorLib>().detach()->identity();
    return com::S_OK;
}

constexpr const char* kStyleEditorLibScript = R"(
HKCR
{
    ObLayerDialog.StyleEditorLib = s 'StyleEditorLib'
    {
        CLSID = s '{1BA5BA09-E629-373F-4830-0A6F45982228}'
    }
    NoRemove CLSID
    {
        ForceRemove {1BA5BA09-E629-373F-4830-0A6F45982228} = s 'StyleEditorLib'
        {
            ProgID = s 'ObLayerDialog.StyleEditorLib'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

// The class id is spelled twice in the script and once in CLSID_StyleEditorLib. Change them
// together, or the registration names a class this table does not offer.
const com::ModuleClass kClassTable[] = {{CLSID_StyleEditorLib, &MakeStyleEditorLib, false, kStyleEditorLibScript}};

}  // namespace

ORB_COM_MODULE(kClassTable)
