#include "core/automation/OASEL.h"

#include "core/automation/OABASE.h"
#include "core/document/SELECTN.h"

namespace oasel {
namespace {

class clsMapSelection final
    : public clsLinkedObject<clsMapSelection, IMapSelection, IID_IMapSelection, CLSID_MapSelection, clsSelection> {
public:
    static const platform::com::MemberTable& member_table();
};

const platform::com::InterfaceDesc kIMapSelectionDesc{"IMapSelection", IID_IMapSelection,
                                                      platform::com::InterfaceKind::Dual, {}};
const platform::com::ImplDesc kMapSelectionFaces[] = {{&kIMapSelectionDesc, platform::com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: selections come from the document.
const platform::com::CoClassDesc kMapSelectionClassDesc{"MapSelection", CLSID_MapSelection, false,
                                                        kMapSelectionFaces};
const clsOrbelCoreEntry kIMapSelectionEntry(kIMapSelectionDesc, &clsMapSelection::member_table);
const clsOrbelCoreEntry kMapSelectionClassEntry(kMapSelectionClassDesc);

const platform::com::MemberTable& clsMapSelection::member_table() {
    static const platform::com::MemberTable table({}, &kIMapSelectionDesc);
    return table;
}

}  // namespace
}  // namespace oasel

using oasel::clsMapSelection;

IMapSelection* NewMapSelection(clsSelection* selection) { return NewLinkedObject<clsMapSelection>(selection); }

clsSelection* MapSelectionTarget(IUnknown* object) {
    clsMapSelection* found = ObjectOfClass<clsMapSelection>(object);
    return found ? found->GetTarget() : nullptr;
}
