// The sheet designer's application object: the one object the toolbar library calls back
// into, late-bound by member name (MainView, tvxView, Broadcast, MsgBoxSub and the command
// mailbox aString, aValue, aCmdFlag). It holds nothing of its own: the mailbox members read
// and write the main window's mailbox, the broadcast is the main window's.
#pragma once

#include "platform/com/automation.h"
#include "platform/com/object.h"

namespace plot {

class CStub final
    : public platform::com::ObjectBase<CStub, platform::com::DispatchImpl<CStub, platform::com::IDispatch>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();

    // The application object the designer hands the toolbar library (a new one each call).
    static platform::com::Ptr<platform::com::IDispatch> Make();
};

}  // namespace plot
