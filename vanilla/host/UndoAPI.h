// UndoAPI: the application object's undo sub-object (IUndoAPI): an extension's row changes
// journalled as the program's own are, on the databases and recordsets the program handed out
// as faces. It keeps no state: it forwards to the undo journal. Late-bound callers reach every
// member also as "IUndoAPI_<member>".
#pragma once

#include "ifaces/OGISSHLL.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "vanilla/host/SubObjectFace.h"

inline constexpr platform::com::IID IID__UndoAPI{
    0x7A3D5E41, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

class UndoAPI final : public platform::com::ObjectBase<UndoAPI, platform::com::DispatchImpl<UndoAPI, IUndoAPI>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const host_faces::SubObjectFace& face();

    // The database and the recordset must be faces of the program's own objects: type mismatch
    // (13) for anything else, error 91 for none.
    HRESULT AddNewRecordUpdate(IDispatch** DB, IDispatch** Tbl) override;
    HRESULT EditRecord(IDispatch** DB, IDispatch** Tbl) override;
    HRESULT DeleteRecord(IDispatch** DB, IDispatch** Tbl) override;
    HRESULT SerialiseFeature(VARIANT* AreaID, VARIANT* ID, BSTR* result) override;
    // Its arguments come by value, so the field taken off reaches no caller.
    HRESULT UndoExtractField(VARIANT t, VARIANT f, VARIANT v, VARIANT sep) override;
};
