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

// Declares the binary contract between the program and its extensions: abstract interfaces over
// IDispatch, with no bodies and no state. A client holding the application interface reads its
// Configuration, layers, UNDO and GpsAPI properties to reach the four smaller interfaces, then
// calls those through their own vtables. Each call returns an HRESULT, so a value comes back
// through a pointer. The four small interfaces are written out by hand, while the application's is
// expanded from a macro list. Slot numbers follow from declaration order alone: inserting,
// removing or moving a member shifts the slots after it and breaks clients already built.
inline constexpr IID IID_IOrbelGISAPI{0x60F28563, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
// The five identifiers differ only in their first field, which runs from 0x60F28563 to 0x60F28567,
// and an interface query has to match all sixteen bytes. A wrong last digit would therefore name a
// sibling interface with other slots, not an unknown one.
inline constexpr IID IID_IGpsAPI{0x60F28564, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
// The identifiers are numbered application, GPS, undo, configuration, layers, which is not the
// order in which the structs follow below. Pair them by name, not by position.
inline constexpr IID IID_IUndoAPI{0x60F28565, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
// An inline constexpr variable is one object across all translation units, so this header can be
// included in many sources without duplicate definitions.
inline constexpr IID IID_IConfigurationAPI{
    0x60F28566, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};
// An identifier stands for one fixed slot layout. Under COM's rules a published interface does not
// change; a different layout gets a new identifier, so that a client asking for the old one is
// never handed slots it does not expect.
inline constexpr IID IID_ILayersAPI{0x60F28567, 0x041D, 0x0EA4, {0xA3, 0xB9, 0x4E, 0x57, 0xE5, 0x9B, 0xFC, 0xEE}};

// Folders, configuration sets, colours, units and the file dialogs' filters.
struct IConfigurationAPI : IDispatch {
    // This is slot 7, and the eighteen members of this interface run on to slot 24. No virtual
    // destructor is declared, because it would take up vtable entries of its own; lifetime goes
    // through Release. The flag is an argument passed by reference, as results here are named
    // result.
    virtual HRESULT MonitorResources(VARIANT_BOOL* enableMe) = 0;
    // By COM convention the caller owns the returned string and releases it with SysFreeString.
    // Pass the address of an empty BSTR variable, since an output is overwritten without freeing
    // what was there. A null BSTR counts as an empty string, so take its length with SysStringLen
    // before reading characters.
    virtual HRESULT tmpDir(BSTR* result) = 0;
    virtual HRESULT ExeDir(BSTR* result) = 0;
    virtual HRESULT HomeDir(BSTR* result) = 0;
    virtual HRESULT StatePath(BSTR* result) = 0;
    virtual HRESULT TrevastDir(BSTR* result) = 0;
    virtual HRESULT DocDBPath(BSTR* result) = 0;
    // The name goes in as the address of a BSTR variable, not as the BSTR itself. After the call
    // the caller still frees whatever string the variable then holds, which need not be the one it
    // put in.
    virtual HRESULT UpdateConfiguration(BSTR* ConfigSet) = 0;
    // This and the next four members are bare notifications. They carry no colour or unit, so the
    // implementation has to read the new value from elsewhere, and a caller must have stored it
    // there before calling.
    virtual HRESULT SelectionsColourChange() = 0;
    virtual HRESULT FocusColourChange() = 0;
    virtual HRESULT DimensionColourChange() = 0;
    virtual HRESULT ActiveDimensionColourChange() = 0;
    virtual HRESULT UnitsChanged() = 0;
    // The three registration members share one signature in slots 20 (export), 21 (both
    // directions) and 22 (import). Swapping two of them would still compile and run, but filters
    // would be registered under the wrong kind.
    virtual HRESULT RegisterExportFilter(VARIANT* exportText, VARIANT* Suffix) = 0;
    virtual HRESULT RegisterImpExpFilter(VARIANT* ImpExp, VARIANT* Suffix) = 0;
    virtual HRESULT RegisterImportFilter(VARIANT* Import, VARIANT* Suffix) = 0;
    // The extension is a BSTR by reference, but the answer is a VARIANT. Initialise it with
    // VariantInit before the call, check its type tag before reading a value, and release it with
    // VariantClear afterwards.
    virtual HRESULT SetDefaultExportFilter(BSTR* Ext, VARIANT* result) = 0;
    virtual HRESULT SetDefaultImportFilter(BSTR* Ext, VARIANT* result) = 0;
};

// The document's layers and its special layers.
struct ILayersAPI : IDispatch {
    // The thirty-six members here fill slots 7 to 42. This one takes no layer, yet it holds slot
    // 7, so moving it to another interface would shift the thirty-five members that follow.
    virtual HRESULT OrbelDoEvents() = 0;
    // The layer travels as a pointer to a whole VARIANT. For layer 12 a C++ caller sets the type
    // to VT_I4 and lVal to 12, then passes the VARIANT's address. The address of a plain integer
    // would have its number read as the type tag.
    virtual HRESULT SetDefaultLayer(VARIANT* LayerID) = 0;
    // Returns nothing but the HRESULT, so the caller does not learn a layer id from this call,
    // unlike from CreateLayer below.
    virtual HRESULT NewCurrentLayer() = 0;
    virtual HRESULT RefreshLayerCombo(VARIANT* LayerID) = 0;
    // Works on the one layer passed in. CreateLayerReferenceProperty, in slot 39, is a separate
    // member without an argument; this one is slot 11.
    virtual HRESULT CreateLayerReferencePropertyFor(VARIANT* LayerID) = 0;
    // The application interface declares a member with the same name and no arguments. They are
    // two entries in two vtables, so an implementation has to supply both.
    virtual HRESULT UpdateDeletionsReferenceProperty() = 0;
    virtual HRESULT UpdateLayerReferenceProperty(VARIANT* LayerID) = 0;
    // Pairs with RestoreDefaultLayer. A caller that overrides the default should restore it on its
    // failure paths too, or the override outlives the operation it was made for.
    virtual HRESULT OverrideDefaultLayer(VARIANT* LayerID) = 0;
    // Takes no argument, so the layer to go back to has to be remembered on the implementing side.
    // Nothing passed here tells one override from another, so callers cannot say which of two
    // nested overrides they are ending.
    virtual HRESULT RestoreDefaultLayer() = 0;
    // All three pointers have the same type, but only the last one is an output: Group and ref are
    // read through their addresses. The compiler cannot notice a swapped pair, so check the order
    // at each call.
    virtual HRESULT MakeRef(std::int32_t* Group, std::int32_t* ref, std::int32_t* result) = 0;
    virtual HRESULT GetFeatureLayerName(VARIANT* Ftr, VARIANT* fid, VARIANT* aid, BSTR* result) = 0;
    // The application interface has a GetLayerName as well, but takes the id there as a 32-bit
    // integer by value. Layer 12 is passed as plain 12 there and as the address of a VARIANT
    // holding 12 here.
    virtual HRESULT GetLayerName(VARIANT* LayerID, BSTR* result) = 0;
    // The result follows COM's rule for returned objects: the caller receives a reference of its
    // own and must Release it. The pointer is IDispatch, so the table's members are reached
    // through Invoke or after a query for a richer interface.
    virtual HRESULT LayersTable(IDispatch** result) = 0;
    virtual HRESULT LayerConfigTable(IDispatch** result) = 0;
    // Gives the id as a plain 32-bit integer, whereas most layer arguments in this interface are
    // VARIANT pointers. Wrap the id in a VT_I4 VARIANT before handing it on, for example to
    // SetDefaultLayer.
    virtual HRESULT CreateLayer(std::int32_t* result) = 0;
    // The answer is a VARIANT here, while the application interface's GetFeatureLayer writes a
    // 32-bit integer. Giving this one the address of an integer would let the call write a whole
    // VARIANT, at least 16 bytes, over 4. The feature's id also comes before the area's; both have
    // the same type, so a swap goes unnoticed by the compiler.
    virtual HRESULT GetFeatureLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, VARIANT* result) = 0;
    // The name is passed inside a VARIANT, normally of type VT_BSTR. The application interface's
    // member of the same name takes a BSTR pointer instead, so an argument prepared for one cannot
    // be handed to the other.
    virtual HRESULT GetLayerByName(VARIANT* lName, std::int32_t* result) = 0;
    // Both the id and the code are 32-bit integers once unpacked, so nothing in the types stops a
    // code from being used where an id is wanted. Keep the two in clearly named variables.
    virtual HRESULT GetLayerCode(VARIANT* LayerID, std::int32_t* result) = 0;
    // ListBox is passed by address but Flags by value, which puts the whole VARIANT in the
    // argument list. The application interface's LoadLayers takes its flags as a 32-bit integer,
    // so the two calls are not interchangeable.
    virtual HRESULT LoadLayers(VARIANT* ListBox, VARIANT Flags) = 0;
    // Ten special-layer getters with one signature fill slots 26 to 35. The application interface
    // offers the same ten as properties, but in another order: annotations come second there and
    // sixth here. Do not carry positions from one list to the other, because a mix-up compiles and
    // returns a valid-looking id of the wrong layer.
    virtual HRESULT GetTheConstructionsLayer(std::int32_t* result) = 0;
    // Spelled without the GetThe prefix of its nine neighbours. An overriding method has to use
    // exactly this name, otherwise the class stays abstract.
    virtual HRESULT theDeletionsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheStationsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheBacksightsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheRastersLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheAnnotationsLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheSketchesLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheCameraLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheRefLinesLayer(std::int32_t* result) = 0;
    virtual HRESULT GetTheLasersLayer(std::int32_t* result) = 0;
    // Takes the same arguments as GetFeatureLayer, feature id before area id, but answers with a
    // 32-bit integer instead of a VARIANT. Code that switches between the two must change its
    // result variable as well.
    virtual HRESULT GetFeatureOldLayer(VARIANT* Ftr, VARIANT* FtrID, VARIANT* AreaID, std::int32_t* result) = 0;
    virtual HRESULT RefreshLayers() = 0;
    virtual HRESULT AddToLayersTable(VARIANT* attFields) = 0;
    virtual HRESULT CreateLayerReferenceProperty() = 0;
    virtual HRESULT LayerListOverflowWarning() = 0;
    // The layer is passed by value here, not by address as in most of this interface. True comes
    // back as -1, so test the answer against zero; a comparison with 1 would fail for a true
    // result.
    virtual HRESULT HookLayerIsActive(VARIANT LayerID, VARIANT_BOOL* result) = 0;
    // Here ds is an input although its type, IDispatch**, is also that of LayersTable's output: it
    // is the address of a variable that already holds the object. This is slot 42, the last, so a
    // member appended after it leaves the earlier slots where they are.
    virtual HRESULT MakeLayerDescFromDS(IDispatch** ds, VARIANT* Flags, BSTR* result) = 0;
};

// Row changes journalled for undo.
struct IUndoAPI : IDispatch {
    // DB and Tbl are inputs by reference. The caller fills two pointer variables, passes their
    // addresses, and afterwards still answers for the references those variables hold. The first
    // three members share this signature in slots 7, 8 and 9, so only their order tells adding,
    // editing and deleting apart.
    virtual HRESULT AddNewRecordUpdate(IDispatch** DB, IDispatch** Tbl) = 0;
    // The host shell's EditRecord takes the two objects directly as IDispatch*, while this one
    // takes the addresses of the variables holding them. No row is named in the arguments, so the
    // table must already stand on the row that is meant.
    virtual HRESULT EditRecord(IDispatch** DB, IDispatch** Tbl) = 0;
    virtual HRESULT DeleteRecord(IDispatch** DB, IDispatch** Tbl) = 0;
    // The area comes first here, the reverse of GetFeatureLayer in the layers interface. Both ids
    // are VARIANT pointers, whereas the application interface's SerialiseFeature takes pointers to
    // 32-bit integers in the same order.
    virtual HRESULT SerialiseFeature(VARIANT* AreaID, VARIANT* ID, BSTR* result) = 0;
    // Four VARIANTs by value and no output. By COM convention they stay the caller's, which clears
    // them after the call, and the implementation copies whatever it wants to keep. The
    // application interface repeats this member with the same parameters.
    virtual HRESULT UndoExtractField(VARIANT t, VARIANT f, VARIANT v, VARIANT sep) = 0;
};

// The GPS input state, its menu items and the GPS position mark on the map.
struct IGpsAPI : IDispatch {
    // The lets of this interface take pointers, so a constant has to be put in a variable first.
    // The value is written under the name SetGPSInput and read back under GPSInput: two separate
    // members in slots 7 and 13, not one property with two accessors.
    virtual HRESULT put_SetGPSInput(std::int16_t* value) = 0;
    // This interface has no matching get for this member, nor for the two menu members and warn
    // below. A caller that needs the earlier state has to keep its own copy before changing it.
    virtual HRESULT put_GPSSave(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_SetGPSMenu(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_SetTransformMenu(VARIANT_BOOL* value) = 0;
    // The lower-case name matters to C++, where an override must match it exactly.
    virtual HRESULT put_warn(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_GPSEnabled(VARIANT_BOOL* result) = 0;
    virtual HRESULT get_GPSInput(std::int16_t* result) = 0;
    // The application interface has a ReadOnly property of its own, whose method there carries no
    // get_ prefix. This one belongs to the GPS object and is a separate entry, so the two must be
    // implemented separately.
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* result) = 0;
    // Returned as a 16-bit integer, not as a VARIANT_BOOL like GPSEnabled. Both types are 16 bits
    // wide, so the compiler may not object to a mix-up; do not assume that the answer is limited
    // to -1 and 0.
    virtual HRESULT get_UsingGPS(std::int16_t* result) = 0;
    // Mark is a VARIANT here but a BSTR in SetGPSMark. Passing the string variable's address to
    // this member would make the call read the string pointer as a type tag.
    virtual HRESULT ChangeGPSMark(VARIANT* Mark) = 0;
    virtual HRESULT GPSUnmark() = 0;
    // There is no output here: the final pointer is the second coordinate. To move the mark to
    // (100, 250), put both numbers in double variables and pass their addresses.
    virtual HRESULT PositionGPSMark(double* X, double* Y) = 0;
    virtual HRESULT ScaleGPSMark(double* ScaleFactor) = 0;
    // Hands over the position and the mark together, while PositionGPSMark carries only
    // coordinates and ChangeGPSMark only a mark.
    virtual HRESULT SetGPSMark(double* X, double* Y, BSTR* Mark) = 0;
    virtual HRESULT TurnGPSoff() = 0;
    // Differs from PositionGPSMark by its final pointer, through which a Boolean comes back. They
    // are distinct members, slot 18 for that one and slot 22 for this one, so choose by whether
    // the answer is needed.
    virtual HRESULT PositionMark(double* X, double* Y, VARIANT_BOOL* result) = 0;
    // Value is passed by reference and is not named as a result, so give it a defined number
    // before the call. This is slot 23, the end of the interface.
    virtual HRESULT ResetMarkVal(std::int16_t* Value) = 0;
};

// The application object's own interface. Extensions call it through its vtable, so the order
// below is the contract. Each line is (accessor, C++ name, member name, parameters): FUNC a
// method, GET a property's get, PUT its let, PUTREF its set; a property with both accessors
// takes get_/put_/putref_ names, a lone one its member name. The last pointer of a member with a
// result is that result; every other pointer is a by-reference argument.
#define ORBELGISAPI_MEMBERS(X)                                                                              \
    X(GET, AttribsDB, "AttribsDB", (IDispatch * *result))                                                   \
    X(GET, TrevastDB, "TrevastDB", (IDispatch * *result))                                                   \
    X(GET, AreasTable, "AreasTable", (IDispatch * *result))                                                 \
    X(FUNC, AreaTableName, "AreaTableName", (std::int32_t * AreaID, BSTR * result))                         \
    X(GET, ConfigDB, "ConfigDB", (IDispatch * *result))                                                     \
    X(GET, IDlgAPI, "IDlgAPI", (IDispatch * *result))                                                       \
    X(GET, ObjectsAPI, "ObjectsAPI", (IDispatch * *result))                                                 \
    X(GET, ReadOnly, "ReadOnly", (VARIANT_BOOL * result))                                                   \
    X(PUT, put_BadComm, "BadComm", (VARIANT_BOOL value))                                                    \
    X(GET, get_BadComm, "BadComm", (VARIANT_BOOL * result))                                                 \
    X(GET, Shapes, "Shapes", (IDispatch * *result))                                                         \
    X(PUT, put_OpMode, "OpMode", (std::int16_t value))                                                      \
    X(GET, get_OpMode, "OpMode", (std::int16_t * result))                                                   \
    X(FUNC, AreaIsReadOnly, "AreaIsReadOnly", (std::int32_t * AreaID, VARIANT_BOOL * result))               \
    X(FUNC, GetAreaName, "GetAreaName", (std::int32_t AreaID, BSTR * result))                               \
    X(FUNC, GetAreaByName, "GetAreaByName", (BSTR * Name, std::int16_t * Loaded, std::int32_t * result))    \
    X(FUNC, OpenFile, "OpenFile", (BSTR FileName, std::int16_t * ReadOnly, VARIANT_BOOL * result))          \
    X(FUNC, GetFeatureFlags, "GetFeatureFlags",                                                            \
      (VARIANT Ftr, std::int32_t * AreaID, std::int32_t * FeatureID, std::int16_t * result))                \
    X(FUNC, GetFeatureLayer, "GetFeatureLayer",                                                            \
      (VARIANT * Ftr, std::int32_t * FeatureID, std::int32_t * AreaID, std::int32_t * result))              \
    X(FUNC, SetFeatureLayer, "SetFeatureLayer",                                                            \
      (VARIANT * Ftr, std::int32_t * FeatureID, std::int32_t * AreaID, std::int32_t * LayerID))             \
    X(FUNC, FeatureGetTimestamp, "FeatureGetTimestamp", (std::int32_t AreaID, std::int32_t FeatureID, DATE * result)) \
    X(FUNC, RefreshFeature, "RefreshFeature",                                                              \
      (VARIANT * Ftr, std::int32_t * AreaID, std::int32_t * FeatureID, std::int32_t * PropertySet))         \
    X(FUNC, ReDimVerifyID, "ReDimVerifyID", (std::int16_t * a, std::int16_t * b))                          \
    X(GET, get_VerifyAreaID, "VerifyAreaID", (std::int16_t * Index, std::int32_t * result))                \
    X(PUT, put_VerifyAreaID, "VerifyAreaID", (std::int16_t * Index, std::int32_t value))                   \
    X(GET, get_VerifyID, "VerifyID", (std::int16_t * Index, std::int32_t * result))                        \
    X(PUT, put_VerifyID, "VerifyID", (std::int16_t * Index, std::int32_t value))                           \
    X(GET, get_VerifyNum, "VerifyNum", (std::int16_t * result))                                            \
    X(PUT, put_VerifyNum, "VerifyNum", (std::int16_t value))                                               \
    X(GET, SJCLEARBKGNDPANEL, "SJCLEARBKGNDPANEL", (BSTR * result))                                        \
    X(FUNC, SJAdd, "SJAdd", (VARIANT Delay, std::int16_t * Job))                                            \
    X(GET, Configuration, "Configuration", (IConfigurationAPI * *result))                                   \
    X(GET, layers, "layers", (ILayersAPI * *result))                                                        \
    X(FUNC, GetCurrentLayer, "GetCurrentLayer", (std::int32_t * result))                                    \
    X(GET, UNDO, "UNDO", (IUndoAPI * *result))                                                              \
    X(GET, GpsAPI, "GpsAPI", (IGpsAPI * *result))                                                           \
    X(GET, undoMgr, "undoMgr", (IDispatch * *result))                                                       \
    X(GET, Document, "Document", (IDispatch * *result))                                                     \
    X(GET, MainForm, "MainForm", (IDispatch * *result))                                                     \
    X(GET, MapSymbolsToLayer, "MapSymbolsToLayer", (std::int16_t * result))                                 \
    X(GET, MainView, "MainView", (IDispatch * *result))                                                     \
    X(GET, tvxView, "tvxView", (IDispatch * *result))                                                       \
    X(FUNC, GetFeatureBounds, "GetFeatureBounds",                                                          \
      (std::int32_t AreaID, std::int32_t FeatureID, double* MinX, double* MinY, double* MaxX, double* MaxY, \
       VARIANT Component))                                                                                  \
    X(PUT, put_LoadedArea, "LoadedArea", (std::int32_t value))                                              \
    X(GET, get_LoadedArea, "LoadedArea", (std::int32_t * result))                                           \
    X(FUNC, OpenAreaTable, "OpenAreaTable", (std::int32_t * AreaID))                                        \
    X(FUNC, Broadcast, "Broadcast", (BSTR * Message))                                                       \
    X(FUNC, ClearConfigurationSection, "ClearConfigurationSection", (VARIANT Section, VARIANT * result))    \
    X(FUNC, ClearMarkers, "ClearMarkers", ())                                                               \
    X(FUNC, ObSetFunctionState, "ObSetFunctionState", (VARIANT Function, VARIANT Value))                   \
    X(FUNC, ObTBeginScanFunction, "ObTBeginScanFunction", (VARIANT Function))                              \
    X(FUNC, ObTNextScanFunction, "ObTNextScanFunction", (VARIANT * result))                                \
    X(FUNC, ObTBuildBar, "ObTBuildBar", (VARIANT BarName))                                                  \
    X(FUNC, ObTGetProperty, "ObTGetProperty", (VARIANT Key, VARIANT Default, VARIANT * result))            \
    X(FUNC, ExtractSymbolDetails, "ExtractSymbolDetails",                                                  \
      (BSTR * Entry, BSTR * Shape, BSTR * Layer, BSTR * Form))                                              \
    X(FUNC, MsgBoxSub, "MsgBoxSub", (VARIANT Prompt, std::int16_t * Buttons))                              \
    X(FUNC, MsgBoxFn, "MsgBoxFn", (VARIANT Prompt, std::int16_t * Buttons, VARIANT * result))              \
    X(FUNC, GetFormForFeature, "GetFormForFeature", (std::int32_t * AreaID, std::int32_t * FeatureID))     \
    X(FUNC, AssignAttributesToFeature, "AssignAttributesToFeature",                                        \
      (BSTR * DatabasePath, BSTR * Statement, VARIANT_BOOL * ChangeLayer))                                  \
    X(FUNC, SelectGazetteerConfiguration, "SelectGazetteerConfiguration", ())                              \
    X(FUNC, ExportAreas, "ExportAreas", (std::int32_t * AreaID, BSTR FileName, VARIANT_BOOL * result))     \
    X(FUNC, SetConfigurationValue, "SetConfigurationValue",                                                \
      (VARIANT Section, VARIANT Key, VARIANT Value, VARIANT * result))                                      \
    X(FUNC, ShowEnquiryFor, "ShowEnquiryFor", (std::int32_t * AreaID, std::int32_t * FeatureID))           \
    X(FUNC, StandardErrorHandler, "StandardErrorHandler", (std::int32_t * ErrorCode))                      \
    X(FUNC, StatusMsg, "StatusMsg", (VARIANT Panel, VARIANT Message))                                       \
    X(FUNC, DeleteBacksight, "DeleteBacksight", (std::int32_t * AreaID, std::int32_t * FeatureID))         \
    X(FUNC, DeleteFeature, "DeleteFeature", (std::int32_t * AreaID, std::int32_t * FeatureID))             \
    X(FUNC, FeatureIsDeleted, "FeatureIsDeleted",                                                          \
      (VARIANT * Ftr, std::int32_t AreaID, std::int32_t FeatureID, VARIANT_BOOL * result))                  \
    X(FUNC, EnquiryTag, "EnquiryTag", (std::int32_t AreaID, std::int32_t FeatureID, BSTR * result))        \
    X(GET, DebugState, "DebugState", (VARIANT_BOOL * result))                                               \
    X(FUNC, LoadLayers, "LoadLayers", (VARIANT * List, std::int32_t Flags))                                 \
    X(FUNC, GetLayerName, "GetLayerName", (std::int32_t LayerID, BSTR * result))                            \
    X(FUNC, ShowSymbolCreateEdit, "ShowSymbolCreateEdit", (IDispatch * *Form, BSTR * Word))                \
    X(FUNC, GetLayerByName, "GetLayerByName", (BSTR * Name, std::int32_t * result))                         \
    X(FUNC, CreateSymbols, "CreateSymbols",                                                                \
      (BSTR ShapeName, double XScale, double YScale, double Rotation, std::int32_t* result))               \
    X(FUNC, CreateLayer, "CreateLayer", (std::int32_t * result))                                            \
    X(FUNC, GetLayersName, "GetLayersName", (std::int32_t LayerID, BSTR * result))                          \
    X(FUNC, IsReadOnlyFeature, "IsReadOnlyFeature", (VARIANT * Ftr, VARIANT_BOOL * result))                \
    X(FUNC, GetCurrentArea, "GetCurrentArea", (std::int32_t * result))                                      \
    X(FUNC, SetCurrentArea, "SetCurrentArea", (std::int32_t * AreaID))                                      \
    X(FUNC, SerialiseFeature, "SerialiseFeature", (std::int32_t * AreaID, std::int32_t * FeatureID, BSTR * result)) \
    X(FUNC, GPSMessage, "GPSMessage", (BSTR Message))                                                       \
    X(GET, ActiveView, "ActiveView", (IDispatch * *result))                                                 \
    X(FUNC, UndoExtractField, "UndoExtractField", (VARIANT t, VARIANT f, VARIANT v, VARIANT sep))           \
    X(FUNC, GetDistanceUnits, "GetDistanceUnits", (std::int16_t * result))                                  \
    X(FUNC, FloatingViewCreate, "FloatingViewCreate", (IDispatch * *result))                                \
    X(GET, Importing, "Importing", (VARIANT_BOOL * result))                                                 \
    X(PUT, put_anAreaID, "anAreaID", (std::int32_t value))                                                  \
    X(GET, get_anAreaID, "anAreaID", (std::int32_t * result))                                               \
    X(PUT, put_anID, "anID", (std::int32_t value))                                                          \
    X(GET, get_anID, "anID", (std::int32_t * result))                                                       \
    X(PUTREF, putref_aForm, "aForm", (IDispatch * value))                                                   \
    X(GET, get_aForm, "aForm", (IDispatch * *result))                                                       \
    X(FUNC, GetINIFileString, "GetINIFileString", (BSTR Section, BSTR Key, BSTR Default, BSTR * result))   \
    X(FUNC, SetINIFileString, "SetINIFileString", (BSTR Section, BSTR Key, BSTR Value, VARIANT_BOOL * result)) \
    X(FUNC, QuilGetINIFileValue, "QuilGetINIFileValue",                                                    \
      (BSTR File, BSTR Section, BSTR Key, BSTR Default, BSTR * result))                                     \
    X(FUNC, QuilSetINIFileValue, "QuilSetINIFileValue",                                                    \
      (BSTR File, BSTR Section, BSTR Key, BSTR Value, VARIANT_BOOL * result))                               \
    X(FUNC, PleaseWaitBegin, "PleaseWaitBegin", (BSTR * Caption))                                           \
    X(FUNC, PleaseWaitCancelCheck, "PleaseWaitCancelCheck", (VARIANT * result))                             \
    X(FUNC, PleaseWaitCaption, "PleaseWaitCaption", (BSTR * Caption))                                       \
    X(FUNC, PleaseWaitEnd, "PleaseWaitEnd", ())                                                             \
    X(FUNC, PleaseWaitProgress, "PleaseWaitProgress", (VARIANT Progress))                                   \
    X(FUNC, PleaseWaitShowCancel, "PleaseWaitShowCancel", (VARIANT_BOOL * Show))                            \
    X(FUNC, MsgBoxTitleFn, "MsgBoxTitleFn",                                                                \
      (VARIANT Prompt, std::int16_t * Buttons, VARIANT * Title, std::int16_t * result))                     \
    X(PUT, InMsgBox, "InMsgBox", (VARIANT_BOOL * value))                                                    \
    X(FUNC, GetCommPortCount, "GetCommPortCount", (std::int16_t * result))                                  \
    X(FUNC, GetCommPortSettings, "GetCommPortSettings", (std::int16_t * Port, BSTR * result))               \
    X(FUNC, SetCommPortSettings, "SetCommPortSettings", (std::int16_t * Port, BSTR * Settings, VARIANT * Owner)) \
    X(FUNC, SelectCommPort, "SelectCommPort", (std::int16_t * Owner, std::int16_t * result))                \
    X(FUNC, GetCommPortFor, "GetCommPortFor", (std::int16_t * Owner, std::int16_t * result))                \
    X(FUNC, GetCommPortOwner, "GetCommPortOwner", (std::int16_t * Port, std::int16_t * result))             \
    X(FUNC, PortOwnerToString, "PortOwnerToString", (std::int16_t * Owner, BSTR * result))                  \
    X(FUNC, CommPortInUse, "CommPortInUse", (std::int16_t Port, VARIANT_BOOL * result))                     \
    X(FUNC, CommPortInUseByOrbelGIS, "CommPortInUseByOrbelGIS", (std::int16_t Port, std::int16_t * result)) \
    X(FUNC, GetFilenamePathAndExtension, "GetFilenamePathAndExtension",                                    \
      (BSTR FileName, BSTR * Path, BSTR * Name, BSTR * Extension))                                          \
    X(FUNC, CreateAreaOK, "CreateAreaOK", (BSTR * Name, VARIANT * SourceID, VARIANT * result))              \
    X(FUNC, UpdateAreaExported, "UpdateAreaExported", (std::int32_t * AreaID))                              \
    X(FUNC, ImportFile, "ImportFile",                                                                      \
      (BSTR * FileName, std::int16_t * ReadOnly, std::int16_t * Flag, std::int32_t * result))               \
    X(PUT, put_ImpSource, "ImpSource", (BSTR * value))                                                      \
    X(GET, get_ImpSource, "ImpSource", (BSTR * result))                                                     \
    X(FUNC, ZoomToShow, "ZoomToShow", (IDispatch * View, double X1, double Y1, double X2, double Y2))       \
    X(FUNC, LayerIsHitable, "LayerIsHitable", (std::int32_t * LayerID, VARIANT_BOOL * result))              \
    X(FUNC, StartDelicateOperation, "StartDelicateOperation", ())                                           \
    X(FUNC, EndDelicateOperation, "EndDelicateOperation", ())                                               \
    X(FUNC, ShowTopmost, "ShowTopmost", (IDispatch * Form))                                                 \
    X(FUNC, ShowTopmostModal, "ShowTopmostModal", (IDispatch * Form))                                       \
    X(FUNC, ShowTopmostModal2, "ShowTopmostModal2", (IDispatch * Form, IDispatch * Second))                 \
    X(FUNC, HideTopmost, "HideTopmost", (IDispatch * Form))                                                 \
    X(FUNC, StayOnTop, "StayOnTop", (IDispatch * Form))                                                     \
    X(GET, theConstructionsLayer, "theConstructionsLayer", (std::int32_t * result))                         \
    X(GET, theAnnotationsLayer, "theAnnotationsLayer", (std::int32_t * result))                             \
    X(GET, theBacksightsLayer, "theBacksightsLayer", (std::int32_t * result))                               \
    X(GET, theDeletionsLayer, "theDeletionsLayer", (std::int32_t * result))                                 \
    X(GET, theLasersLayer, "theLasersLayer", (std::int32_t * result))                                       \
    X(GET, theRastersLayer, "theRastersLayer", (std::int32_t * result))                                     \
    X(GET, theRefLinesLayer, "theRefLinesLayer", (std::int32_t * result))                                   \
    X(GET, theStationsLayer, "theStationsLayer", (std::int32_t * result))                                   \
    X(GET, theCameraLayer, "theCameraLayer", (std::int32_t * result))                                       \
    X(GET, theSketchesLayer, "theSketchesLayer", (std::int32_t * result))                                   \
    X(PUT, put_Shutdown, "Shutdown", (VARIANT_BOOL value))                                                  \
    X(GET, get_Shutdown, "Shutdown", (VARIANT_BOOL * result))                                               \
    X(FUNC, GetDocumentProperty, "GetDocumentProperty",                                                    \
      (BSTR * Section, BSTR * Key, VARIANT * Default, VARIANT * result))                                    \
    X(FUNC, SetDocumentProperty, "SetDocumentProperty", (BSTR * Section, BSTR * Key, VARIANT Value))       \
    X(FUNC, GetMainMenu, "GetMainMenu", (BSTR Name, IDispatch * *result))                                   \
    X(FUNC, SetMainMenu, "SetMainMenu", (BSTR Name, IDispatch * MenuItem))                                  \
    X(FUNC, CreateNewFile, "CreateNewFile", (VARIANT_BOOL * result))                                        \
    X(FUNC, ImportFiles, "ImportFiles",                                                                    \
      (BSTR * FileName, BSTR * DataSource, std::int16_t * ReadOnly, std::int16_t * AddToGazetteer,          \
       VARIANT Object, VARIANT_BOOL * result))                                                              \
    X(FUNC, PopupDate, "PopupDate",                                                                        \
      (std::int16_t * X, std::int16_t * Y, VARIANT Value, std::int16_t * Mode, BSTR * result))              \
    X(FUNC, PopupNumeric, "PopupNumeric",                                                                  \
      (std::int16_t * X, std::int16_t * Y, VARIANT Value, VARIANT Low, VARIANT High, std::int16_t * Mode,   \
       BSTR * result))                                                                                      \
    X(FUNC, PopupResult, "PopupResult", (VARIANT * result))                                                 \
    X(FUNC, PopupText, "PopupText",                                                                        \
      (std::int16_t * X, std::int16_t * Y, VARIANT Value, std::int16_t * Mode, BSTR * result))              \
    X(FUNC, ReturnValue, "ReturnValue", (VARIANT Value))                                                    \
    X(FUNC, GetSourcesSupporting, "GetSourcesSupporting", (VARIANT * Capability, VARIANT * result))        \
    X(GET, get_InDoEvents, "InDoEvents", (VARIANT_BOOL * result))                                           \
    X(PUT, put_InDoEvents, "InDoEvents", (VARIANT_BOOL * value))                                            \
    X(FUNC, SavePosition, "SavePosition", (IDispatch * *Form, BSTR Name))                                   \
    X(FUNC, position, "position", (IDispatch * *Form, BSTR Name))                                           \
    X(FUNC, CreateCommPortTable, "CreateCommPortTable", ())                                                 \
    X(FUNC, ObCommitTrans, "ObCommitTrans", (BSTR * Tag))                                                   \
    X(FUNC, ObBeginTrans, "ObBeginTrans", (BSTR * Tag))                                                     \
    X(FUNC, ObRollback, "ObRollback", (VARIANT Tag))                                                        \
    X(FUNC, SetupClassProperties, "SetupClassProperties", ())                                               \
    X(FUNC, UpdateDeletionsReferenceProperty, "UpdateDeletionsReferenceProperty", ())                       \
    X(GET, get_DocDBIsReadOnly, "DocDBIsReadOnly", (VARIANT_BOOL * result))                                 \
    X(PUT, put_DocDBIsReadOnly, "DocDBIsReadOnly", (VARIANT_BOOL * value))                                  \
    X(FUNC, EnableResourceMonitoring, "EnableResourceMonitoring", (VARIANT_BOOL * Enable))                  \
    X(GET, ApplicationDirectory, "ApplicationDirectory", (BSTR * result))                                   \
    X(GET, StateDirectory, "StateDirectory", (BSTR * result))                                               \
    X(FUNC, SetReadOnlyFlag, "SetReadOnlyFlag", (std::int32_t a, std::int16_t b))                           \
    X(FUNC, GetRendererStyles, "GetRendererStyles", (BSTR * result))                                        \
    X(GET, Separator, "Separator", (BSTR * result))                                                         \
    X(FUNC, AddToStations, "AddToStations", (VARIANT * a, VARIANT * b))                                     \
    X(FUNC, StoreLayerConfig, "StoreLayerConfig", (VARIANT_BOOL * result))                                  \
    X(GET, HOSTCSI, "HOSTCSI", (BSTR * result))                                                             \
    X(GET, HOSTTAB, "HOSTTAB", (BSTR * result))                                                             \
    X(GET, sfxBlink, "sfxBlink", (std::int32_t * result))                                                   \
    X(GET, sfxNone, "sfxNone", (std::int32_t * result))                                                     \
    X(GET, GetBitmap, "GetBitmap", (IDispatch * *result))                                                   \
    X(GET, get_aString, "aString", (BSTR * result))                                                         \
    X(PUT, put_aString, "aString", (BSTR value))                                                            \
    X(GET, get_aValue, "aValue", (VARIANT * result))                                                        \
    X(PUT, put_aValue, "aValue", (VARIANT value))                                                           \
    X(GET, get_aCmdFlag, "aCmdFlag", (std::int16_t * result))                                               \
    X(PUT, put_aCmdFlag, "aCmdFlag", (std::int16_t value))                                                  \
    X(GET, XDict, "XDict", (IDispatch * *result))                                                           \
    X(FUNC, GetConfigProperty, "GetConfigProperty", (VARIANT Key, VARIANT * result))                        \
    X(FUNC, LoadCurrentConfigSet, "LoadCurrentConfigSet", (VARIANT_BOOL * result))                          \
    X(FUNC, SetConfigProperty, "SetConfigProperty", (VARIANT * Key, VARIANT Value))                         \
    X(FUNC, CommitConfig, "CommitConfig", ())                                                               \
    X(FUNC, InitialiseConfig, "InitialiseConfig", ())                                                       \
    X(FUNC, CreateConfig, "CreateConfig", (BSTR * Name, VARIANT_BOOL * result))                             \
    X(FUNC, DeleteConfig, "DeleteConfig", (BSTR * Name, VARIANT_BOOL * result))                             \
    X(FUNC, DeleteStoredConfig, "DeleteStoredConfig", (BSTR * Name, VARIANT_BOOL * result))                 \
    X(FUNC, LoadConfigSet, "LoadConfigSet", (BSTR * Name, VARIANT * Flag, VARIANT_BOOL * result))           \
    X(FUNC, GetCurrentConfigSetName, "GetCurrentConfigSetName", (BSTR * result))                            \
    X(FUNC, StoreCommSettings, "StoreCommSettings", (std::int16_t * Port, BSTR * Settings, VARIANT_BOOL * result)) \
    X(FUNC, StoreConfig, "StoreConfig", (BSTR * Name, std::int16_t * Flag, VARIANT_BOOL * result))          \
    X(FUNC, LoadStoredConfigSets, "LoadStoredConfigSets", (VARIANT * List))                                 \
    X(FUNC, LoadConfigSets, "LoadConfigSets", (VARIANT * List))                                             \
    X(GET, GeneralSaveLayout, "GeneralSaveLayout", (VARIANT_BOOL * result))                                 \
    X(FUNC, DefaultConfig, "DefaultConfig", ())                                                             \
    X(FUNC, InitAutoSave, "InitAutoSave", ())                                                               \
    X(FUNC, NotifyPortBeingUsed, "NotifyPortBeingUsed",                                                    \
      (std::int16_t * Owner, std::int16_t * Port, VARIANT_BOOL * InUse))                                    \
    X(FUNC, QuilFindFormTagged, "QuilFindFormTagged", (BSTR * Tag, VARIANT_BOOL * result))                  \
    X(FUNC, ObTBeginScan, "ObTBeginScan", ())                                                               \
    X(FUNC, ObTNextScan, "ObTNextScan", (VARIANT * result))                                                 \
    X(GET, aBar, "aBar", (IDispatch * *result))                                                             \
    X(FUNC, ChangeNul, "ChangeNul", (VARIANT Value, BSTR * result))                                         \
    X(FUNC, ChangeNull, "ChangeNull", (VARIANT Value, VARIANT * result))                                    \
    X(FUNC, ErrorFatal, "ErrorFatal", (BSTR * Message))                                                     \
    X(FUNC, Assert, "Assert", (VARIANT_BOOL Condition, BSTR Text))

// Turns one line of the list into one pure virtual method; the accessor kind and the quoted name
// have no place in a declaration and are dropped. The parameters arrive in their own parentheses,
// which keeps their commas from splitting the macro argument. For example, the line for put_OpMode
// becomes: virtual HRESULT put_OpMode (std::int16_t value) = 0;
#define ORBELGISAPI_DECLARE(kind, cpp, name, params) virtual HRESULT cpp params = 0;
// Counting list lines from slot 7 gives AttribsDB 7, Configuration 38, layers 39, UNDO 41 and
// GpsAPI 42. The two accessors of a property have no uniform order: put_BadComm is 15 and
// get_BadComm 16, but get_VerifyAreaID is 30 and put_VerifyAreaID 31. Putting such pairs into one
// order would make a built client call a let where it means a get.
struct IOrbelGISAPI : IDispatch {
    // The C++ names in the list have to stay distinct, which the get_, put_ and putref_ prefixes
    // ensure for properties with two accessors. Overloaded virtual methods may be grouped in the
    // vtable by some compilers, and the slots would then no longer follow the list. The list macro
    // stays defined after this struct, so an implementing class can generate its overrides from
    // the same lines.
    ORBELGISAPI_MEMBERS(ORBELGISAPI_DECLARE)
};
#undef ORBELGISAPI_DECLARE
