// LayersAPI: the application object's layers sub-object (ILayersAPI): the document's layers,
// the current layer and its override, the layers' reference properties and lists, and the
// special layers' ids. It keeps no state: it forwards to the layer services of the document
// databases. Late-bound callers reach every member also as "ILayersAPI_<member>".
#pragma once

#include "ifaces/OGISSHLL.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "vanilla/host/SubObjectFace.h"

inline constexpr platform::com::IID IID__LayersAPI{
    0x7A3D5E21, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

class LayersAPI final : public platform::com::ObjectBase<LayersAPI, platform::com::DispatchImpl<LayersAPI, ILayersAPI>> {
public:
    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const host_faces::SubObjectFace& face();

    HRESULT OrbelDoEvents() override;
    HRESULT SetDefaultLayer(VARIANT* LayerID) override;
    // "NEWCURRENTLAYER" into the main window's Signal box; error 91 without a main window.
    HRESULT NewCurrentLayer() override;
    HRESULT RefreshLayerCombo(VARIANT* LayerID) override;
    HRESULT CreateLayerReferencePropertyFor(VARIANT* LayerID) override;
    HRESULT UpdateDeletionsReferenceProperty() override;
    HRESULT UpdateLayerReferenceProperty(VARIANT* LayerID) override;
    HRESULT OverrideDefaultLayer(VARIANT* LayerID) override;
    HRESULT RestoreDefaultLayer() override;
    // Group * 65536 + ref (a negative ref taken as its low 16 bits unsigned); overflow (6)
    // when that does not fit 32 bits.
    HRESULT MakeRef(std::int32_t* Group, std::int32_t* ref, std::int32_t* result) override;
    HRESULT GetFeatureLayerName(VARIANT* Ftr, VARIANT* fid, VARIANT* aid, BSTR* result) override;
    HRESULT GetLayerName(VARIANT* LayerID, BSTR* result) override;
    // Faces that share the program's open Layers and LayerConfig tables (the document's, the
    // configuration's): a move or a change through them is the program's.
    HRESULT LayersTable(IDispatch** result) override;
    HRESULT LayerConfigTable(IDispatch** result) override;
    HRESULT CreateLayer(std::int32_t* result) override;
    HRESULT GetFeatureLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, VARIANT* result) override;
    HRESULT GetLayerByName(VARIANT* lName, std::int32_t* result) override;
    HRESULT GetLayerCode(VARIANT* LayerID, std::int32_t* result) override;
    // The list is any object with Clear, AddItem, NewIndex and ItemData.
    HRESULT LoadLayers(VARIANT* ListBox, VARIANT Flags) override;
    HRESULT GetTheConstructionsLayer(std::int32_t* result) override;
    HRESULT theDeletionsLayer(std::int32_t* result) override;
    HRESULT GetTheStationsLayer(std::int32_t* result) override;
    HRESULT GetTheBacksightsLayer(std::int32_t* result) override;
    HRESULT GetTheRastersLayer(std::int32_t* result) override;
    HRESULT GetTheAnnotationsLayer(std::int32_t* result) override;
    HRESULT GetTheSketchesLayer(std::int32_t* result) override;
    HRESULT GetTheCameraLayer(std::int32_t* result) override;
    HRESULT GetTheRefLinesLayer(std::int32_t* result) override;
    HRESULT GetTheLasersLayer(std::int32_t* result) override;
    HRESULT GetFeatureOldLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, std::int32_t* result) override;
    HRESULT RefreshLayers() override;
    HRESULT AddToLayersTable(VARIANT* attFields) override;
    HRESULT CreateLayerReferenceProperty() override;
    HRESULT LayerListOverflowWarning() override;
    // True for any layer.
    HRESULT HookLayerIsActive(VARIANT LayerID, VARIANT_BOOL* result) override;
    // The recordset must be one of the program's recordset faces; type mismatch (13) otherwise.
    HRESULT MakeLayerDescFromDS(IDispatch** ds, VARIANT* Flags, BSTR* result) override;
};
