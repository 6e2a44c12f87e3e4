// ConfigurationAPI: the application object's configuration sub-object (IConfigurationAPI): the
// program's folders, the configuration sets, the configured colours, the units and the file
// dialogs' filters. It keeps no state: it forwards to the main module, the configuration store,
// the units library and the IO box's filter lists. Late-bound callers reach every member also
// as "IConfigurationAPI_<member>".
#pragma once

#include "ifaces/OGISSHLL.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "vanilla/host/SubObjectFace.h"

inline constexpr platform::com::IID IID__ConfigurationAPI{
    0x7A3D5E31, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

class ConfigurationAPI final
    : public platform::com::ObjectBase<ConfigurationAPI, platform::com::DispatchImpl<ConfigurationAPI, IConfigurationAPI>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const host_faces::SubObjectFace& face();

    HRESULT MonitorResources(VARIANT_BOOL* enableMe) override;
    HRESULT tmpDir(BSTR* result) override;
    HRESULT ExeDir(BSTR* result) override;
    HRESULT HomeDir(BSTR* result) override;
    HRESULT StatePath(BSTR* result) override;
    HRESULT TrevastDir(BSTR* result) override;
    HRESULT DocDBPath(BSTR* result) override;
    // Loads the set, forced.
    HRESULT UpdateConfiguration(BSTR* ConfigSet) override;
    // The colours from the configuration; the selection and focus colours then "UpdateSel" to
    // the main window (error 91 without one), the dimension colour the class properties, the
    // active dimension colour "Update" to the dimension window when it is loaded.
    HRESULT SelectionsColourChange() override;
    HRESULT FocusColourChange() override;
    HRESULT DimensionColourChange() override;
    HRESULT ActiveDimensionColourChange() override;
    HRESULT UnitsChanged() override;
    HRESULT RegisterExportFilter(VARIANT* exportText, VARIANT* Suffix) override;
    HRESULT RegisterImpExpFilter(VARIANT* ImpExp, VARIANT* Suffix) override;
    HRESULT RegisterImportFilter(VARIANT* Import, VARIANT* Suffix) override;
    // Empty results.
    HRESULT SetDefaultExportFilter(BSTR* Ext, VARIANT* result) override;
    HRESULT SetDefaultImportFilter(BSTR* Ext, VARIANT* result) override;
};
