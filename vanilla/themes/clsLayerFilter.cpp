#include "vanilla/themes/clsLayerFilter.h"

using namespace platform::com;

InterfaceMap clsLayerFilter::interface_map() {
    static const InterfaceEntry map[] = {own<clsLayerFilter, IStyleFilter>(IID_IStyleFilter),
                                         own<clsLayerFilter, IStyleFilter>(IID_IDispatch)};
    return map;
}

const MemberTable& clsLayerFilter::member_table() {
    static const MemberTable table({});
    return table;
}

void clsLayerFilter::SetUpLayerControl() {
    Title = "Layer Control";
    TabCaption = "Layer";
    LegendMode = false;
    ThemeMapper = nullptr;
}
