// The shell interface library the main program implements for its extensions: the application
// object's sub-objects (configuration, layers, undo journal, GPS). Each member sits in its
// vtable slot from 7 (after IDispatch's seven); a property's get and let take a slot each.
// Booleans are VARIANT_BOOL (True -1); by-reference arguments come as pointers, untyped ones
// as VARIANT*.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

inline constexpr IID IID_IOrbelGISAPI{0x60F28563, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
inline constexpr IID IID_IGpsAPI{0x60F28564, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
inline constexpr IID IID_IUndoAPI{0x60F28565, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
inline constexpr IID IID_IConfigurationAPI{
    0x60F28566, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
inline constexpr IID IID_ILayersAPI{0x60F28567, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};

// Folders, configuration sets, colours, units and the file dialogs' filters.
struct IConfigurationAPI : IDispatch {
    virtual HRESULT MonitorResources(VARIANT_BOOL* enableMe) = 0;
    virtual HRESULT tmpDir(BSTR* result) = 0;
    virtual HRESULT ExeDir(BSTR* result) = 0;
    virtual HRESULT HomeDir(BSTR* result) = 0;
    virtual HRESULT StatePath(BSTR* result) = 0;
    virtual HRESULT TrevastDir(BSTR* result) = 0;
    virtual HRESULT DocDBPath(BSTR* result) = 0;
    virtual HRESULT UpdateConfiguration(BSTR* ConfigSet) = 0;
    virtual HRESULT SelectionsColourChange() = 0;
    virtual HRESULT FocusColourChange() = 0;
    virtual HRESULT DimensionColourChange() = 0;
    virtual HRESULT ActiveDimensionColourChange() = 0;
    virtual HRESULT UnitsChanged() = 0;
    virtual HRESULT RegisterExportFilter(VARIANT* exportText, VARIANT* Suffix) = 0;
    virtual HRESULT RegisterImpExpFilter(VARIANT* ImpExp, VARIANT* Suffix) = 0;
    virtual HRESULT RegisterImportFilter(VARIANT* Import, VARIANT* Suffix) = 0;
    virtual HRESULT SetDefaultExportFilter(BSTR* Ext, VARIANT* result) = 0;
    virtual HRESULT SetDefaultImportFilter(BSTR* Ext, VARIANT* result) = 0;
};

// The document's layers and its special layers.
struct ILayersAPI : IDispatch {
    virtual HRESULT OrbelDoEvents() = 0;
    virtual HRESULT SetDefaultLayer(VARIANT* LayerID) = 0;
    virtual HRESULT NewCurrentLayer() = 0;
    virtual HRESULT RefreshLayerCombo(VARIANT* LayerID) = 0;
    virtual HRESULT CreateLayerReferencePropertyFor(VARIANT* LayerID) = 0;
    virtual HRESULT UpdateDeletionsReferenceProperty() = 0;
    virtual HRESULT UpdateLayerReferenceProperty(VARIANT* LayerID) = 0;
    virtual HRESULT OverrideDefaultLayer(VARIANT* LayerID) = 0;
    virtual HRESULT RestoreDefaultLayer() = 0;
    virtual HRESULT MakeRef(std::int32_t* Group, std::int32_t* ref, std::int32_t* result) = 0;
    virtual HRESULT GetFeatureLayerName(VARIANT* Ftr, VARIANT* fid, VARIANT* aid, BSTR* result) = 0;
    virtual HRESULT GetLayerName(VARIANT* LayerID, BSTR* result) = 0;
    virtual HRESULT LayersTable(IDispatch** result) = 0;
    virtual HRESULT LayerConfigTable(IDispatch** result) = 0;
    virtual HRESULT CreateLayer(std::int32_t* result) = 0;
    virtual HRESULT GetFeatureLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, VARIANT* result) = 0;
    virtual HRESULT GetLayerByName(VARIANT* lName, std::int32_t* result) = 0;
    virtual HRESULT GetLayerCode(VARIANT* LayerID, std::int32_t* result) = 0;
    virtual HRESULT LoadLayers(VARIANT* ListBox, VARIANT Flags) = 0;
    virtual HRESULT GetTheConstructionsLayer(std::int32_t* result) = 0;
    virtual HRESULT theDeletionsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheStationsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheBacksightsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheRastersLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheAnnotationsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheSketchesLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheCameraLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheRefLinesLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheLasersLayer(std::int32_t* result) = 0;
    virtual HRESULT GetFeatureOldLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, std::int32_t* result) = 0;
    virtual HRESULT RefreshLayers() = 0;
    virtual HRESULT AddToLayersTable(VARIANT* attFields) = 0;
    virtual HRESULT CreateLayerReferenceProperty() = 0;
    virtual HRESULT LayerListOverflowWarning() = 0;
    virtual HRESULT HookLayerIsActive(VARIANT LayerID, VARIANT_BOOL* result) = 0;
    virtual HRESULT MakeLayerDescFromDS(IDispatch** ds, VARIANT* Flags, BSTR* result) = 0;
};

// Row changes journalled for undo.
struct IUndoAPI : IDispatch {
    virtual HRESULT AddNewRecordUpdate(IDispatch** DB, IDispatch** Tbl) = 0;
    virtual HRESULT EditRecord(IDispatch** DB, IDispatch** Tbl) = 0;
    virtual HRESULT DeleteRecord(IDispatch** DB, IDispatch** Tbl) = 0;
    virtual HRESULT SerialiseFeature(VARIANT* AreaID, VARIANT* ID, BSTR* result) = 0;
    virtual HRESULT UndoExtractField(VARIANT t, VARIANT f, VARIANT v, VARIANT sep) = 0;
};

// The GPS input state, its menu items and the GPS position mark on the map.
struct IGpsAPI : IDispatch {
    virtual HRESULT put_SetGPSInput(std::int16_t* value) = 0;
    virtual HRESULT put_GPSSave(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_SetGPSMenu(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_SetTransformMenu(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_warn(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_GPSEnabled(VARIANT_BOOL* result) = 0;
    virtual HRESULT get_GPSInput(std::int16_t* result) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* result) = 0;
    virtual HRESULT get_UsingGPS(std::int16_t* result) = 0;
    virtual HRESULT ChangeGPSMark(VARIANT* Mark) = 0;
    virtual HRESULT GPSUnmark() = 0;
    virtual HRESULT PositionGPSMark(double* X, double* Y) = 0;
    virtual HRESULT ScaleGPSMark(double* ScaleFactor) = 0;
    virtual HRESULT SetGPSMark(double* X, double* Y, BSTR* Mark) = 0;
    virtual HRESULT TurnGPSoff() = 0;
    virtual HRESULT PositionMark(double* X, double* Y, VARIANT_BOOL* result) = 0;
    virtual HRESULT ResetMarkVal(std::int16_t* Value) = 0;
};

// IOrbelGISAPI, the application object's own interface, is declared here with its members
// once they come; until then only its identifier is.
