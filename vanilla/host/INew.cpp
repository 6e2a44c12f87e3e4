#include "vanilla/host/INew.h"

using namespace platform::com;

namespace {

constexpr InterfaceDesc newInterface{"_INew", IID__INew, InterfaceKind::Dual, {}};

}  // namespace

InterfaceMap INew::interface_map() {
    static const InterfaceEntry map[] = {own<INew, IDispatch>(IID__INew), own<INew, IDispatch>(IID_IDispatch)};
    return map;
}

const MemberTable& INew::member_table() {
    static const MemberTable table({}, &newInterface);
    return table;
}

const InterfaceDesc& INew::interface_desc() { return newInterface; }
