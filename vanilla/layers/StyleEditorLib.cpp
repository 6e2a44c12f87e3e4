#include "vanilla/layers/StyleEditorLib.h"

using namespace platform::com;

InterfaceMap StyleEditorLib::interface_map() {
    static const InterfaceEntry map[] = {own<StyleEditorLib, IStyleEditorLibrary>(IID_IStyleEditorLibrary),
                                         own<StyleEditorLib, IStyleEditorLibrary>(IID_IDispatch)};
    return map;
}

const MemberTable& StyleEditorLib::member_table() {
    static const MemberTable table({});
    return table;
}

HRESULT StyleEditorLib::Initialise(IOrbelShell* shell) {
    if (!shell) return E_POINTER;
    shell_ = Ptr<IOrbelShell>::retain_raw(shell);
    return S_OK;
}
