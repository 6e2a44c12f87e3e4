// The program's filter for the layer dialog's editors (IStyleFilter): which layers an editor
// shows and how it is titled. The layer control's plain set-up is "Layer Control" on the tab
// "Layer", without the legend's mode or a theme; the theme controls' set-ups come with them.
#pragma once

#include <string>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

class clsThematicMapper;

class clsLayerFilter final
    : public platform::com::ObjectBase<clsLayerFilter, platform::com::DispatchImpl<clsLayerFilter, IStyleFilter>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();

    // The set-up the layer control's editor takes.
    void SetUpLayerControl();

    std::string Title;
    std::string TabCaption;
    bool LegendMode = false;
    clsThematicMapper* ThemeMapper = nullptr;
};
