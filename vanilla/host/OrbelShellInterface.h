// The host shell object the layer control dialog's library calls back into the program
// through (IOrbelShell). One is made for each library object the program makes. It keeps
// nothing: each member reads the open document, its databases, the current view and the main
// window, or forwards to the program's operation of the same name.
#pragma once

#include <string>

#include "ifaces/LAYERDLG.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

class OrbelShellInterface final
    : public platform::com::ObjectBase<OrbelShellInterface,
                                       platform::com::DispatchImpl<OrbelShellInterface, IOrbelShell>> {
public:
    static platform::com::InterfaceMap interface_map();
    // IOrbelShell's members in slot order, by their own names.
    static const platform::com::MemberTable& member_table();

    HRESULT UpdateLayerRefProp(std::int32_t LayerID) override;
    HRESULT SaveColourSchemesToStartupDB() override;
    HRESULT Renderers(IDispatch** result) override;
    HRESULT VisScaleIndex(double Scale, std::int32_t* result) override;
    HRESULT VisScale(std::int32_t Index, double* result) override;
    HRESULT TrevastDB(IDispatch** result) override;
    HRESULT LayersTable(IDispatch** result) override;
    HRESULT LayerName(std::int32_t LayerID, BSTR* result) override;
    HRESULT LayerCode(std::int32_t LayerID, std::int32_t* result) override;
    HRESULT GetCurrentLayerScheme(std::int16_t* Locked, BSTR* result) override;
    HRESULT SetLayerScheme(BSTR Name) override;
    HRESULT NewLayerScheme(BSTR Name, VARIANT_BOOL* result) override;
    HRESULT SaveLayerScheme(BSTR Name) override;
    HRESULT DeleteLayerScheme(BSTR Name, VARIANT_BOOL* result) override;
    HRESULT GetLayerSchemes(BSTR* result) override;
    HRESULT RefreshLayerProperties() override;
    HRESULT UpdateSelection() override;
    HRESULT DocGrid(IDispatch** result) override;
    HRESULT DocAreaAnnotationPropertyReference(std::int32_t Reference) override;
    HRESULT PropertyChanged(std::int32_t PropertySet) override;
    HRESULT UserLevel(std::int16_t* result) override;
    HRESULT OSNewDefaultLayer(BSTR Name, VARIANT a, VARIANT b, VARIANT c, std::int32_t* result) override;
    HRESULT DeleteLayer(std::int32_t LayerID) override;
    HRESULT RenameLayer(std::int32_t LayerID, BSTR NewName) override;
    HRESULT CreateLayer(std::int32_t* result) override;
    HRESULT RenameLayerGroup(std::int32_t GroupID, BSTR NewName) override;
    HRESULT EditRecord(IDispatch* DB, IDispatch* Tbl) override;
    HRESULT ShowTopmost(IDispatch* Form) override;
    HRESULT ShowTopmostModal(IDispatch* Form) override;
    HRESULT HideTopmost(IDispatch* Form) override;
    HRESULT PopupIP(BSTR Caption, BSTR Format, double Lower, double Upper, VARIANT* Target, IDispatch* FirstControl,
                    IDispatch* SecondControl, std::int16_t* result) override;
    HRESULT Position(IDispatch* Form, BSTR Name, BSTR* Default) override;
    HRESULT SavePosition(IDispatch* Form, BSTR Name, BSTR Further) override;
    HRESULT CodeInUse(VARIANT Code, VARIANT_BOOL* result) override;
    HRESULT PopupIPCtrl(BSTR a, BSTR b, VARIANT c, VARIANT d, VARIANT e, VARIANT f, VARIANT g, VARIANT h, VARIANT i,
                        std::int16_t* result) override;
    HRESULT HOSTCSI(BSTR* result) override;
    HRESULT TheDoc(IDispatch** result) override;
    HRESULT SupportsQuickModes(VARIANT_BOOL* result) override;
    HRESULT StoreLayerConfig() override;

private:
    // The home folder's CONFIG.MDB; kept with the class though nothing asks for it.
    static std::string ConfigDatabasePath();
};
