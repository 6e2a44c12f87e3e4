// The interfaces of the layer control dialog's library as the main program calls them: the
// library object, its editors and filters, and the host shell object the library calls back
// through. Each member sits in its vtable slot (IDispatch's seven first); members nobody calls
// yet are not declared, and later members are added in slot order. The shell is whole.
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

inline constexpr IID IID_IOrbelShell{0xA81AB1F7, 0x2499, 0x55A9, {0xA6, 0x64, 0x17, 0x56, 0xB5, 0x5D, 0x48, 0x98}};
inline constexpr IID IID_IStyleEditorLibrary{
    0x1BA5BA0A, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};
inline constexpr IID IID_IStyleFilter{0x1BA5BA0B, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};
inline constexpr IID IID_IStyleEditor{0x1BA5BA0C, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};

// The host shell: what the library may ask of the main program, every member a method.
// Texts and objects handed in are the caller's; results are new references and BSTRs.
struct IOrbelShell : IDispatch {
    // The layer's map reference property rebuilt from its row of the Layers table.
    virtual HRESULT UpdateLayerRefProp(std::int32_t LayerID) = 0;
    virtual HRESULT SaveColourSchemesToStartupDB() = 0;
    // The renderers of the current view's map view.
    virtual HRESULT Renderers(IDispatch** result) = 0;
    virtual HRESULT VisScaleIndex(double Scale, std::int32_t* result) = 0;
    virtual HRESULT VisScale(std::int32_t Index, double* result) = 0;
    // The document database and its open Layers table, as automation faces.
    virtual HRESULT TrevastDB(IDispatch** result) = 0;
    virtual HRESULT LayersTable(IDispatch** result) = 0;
    virtual HRESULT LayerName(std::int32_t LayerID, BSTR* result) = 0;
    virtual HRESULT LayerCode(std::int32_t LayerID, std::int32_t* result) = 0;
    // The current layer scheme's name; Locked receives its lock state (-1 or 0).
    virtual HRESULT GetCurrentLayerScheme(std::int16_t* Locked, BSTR* result) = 0;
    virtual HRESULT SetLayerScheme(BSTR Name) = 0;
    virtual HRESULT NewLayerScheme(BSTR Name, VARIANT_BOOL* result) = 0;
    virtual HRESULT SaveLayerScheme(BSTR Name) = 0;
    virtual HRESULT DeleteLayerScheme(BSTR Name, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetLayerSchemes(BSTR* result) = 0;
    virtual HRESULT RefreshLayerProperties() = 0;
    virtual HRESULT UpdateSelection() = 0;
    virtual HRESULT DocGrid(IDispatch** result) = 0;
    virtual HRESULT DocAreaAnnotationPropertyReference(std::int32_t Reference) = 0;
    virtual HRESULT PropertyChanged(std::int32_t PropertySet) = 0;
    virtual HRESULT UserLevel(std::int16_t* result) = 0;
    virtual HRESULT OSNewDefaultLayer(BSTR Name, VARIANT a, VARIANT b, VARIANT c, std::int32_t* result) = 0;
    virtual HRESULT DeleteLayer(std::int32_t LayerID) = 0;
    virtual HRESULT RenameLayer(std::int32_t LayerID, BSTR NewName) = 0;
    virtual HRESULT CreateLayer(std::int32_t* result) = 0;
    virtual HRESULT RenameLayerGroup(std::int32_t GroupID, BSTR NewName) = 0;
    // Journals the recordset's current row for undo.
    virtual HRESULT EditRecord(IDispatch* DB, IDispatch* Tbl) = 0;
    virtual HRESULT ShowTopmost(IDispatch* Form) = 0;
    virtual HRESULT ShowTopmostModal(IDispatch* Form) = 0;
    virtual HRESULT HideTopmost(IDispatch* Form) = 0;
    // The input panel for Target (a variable by reference, or a control); its answer -1 or 0.
    virtual HRESULT PopupIP(BSTR Caption, BSTR Format, double Lower, double Upper, VARIANT* Target,
                            IDispatch* FirstControl, IDispatch* SecondControl, std::int16_t* result) = 0;
    // The form's stored placement; Default receives the text stored after it.
    virtual HRESULT Position(IDispatch* Form, BSTR Name, BSTR* Default) = 0;
    virtual HRESULT SavePosition(IDispatch* Form, BSTR Name, BSTR Further) = 0;
    virtual HRESULT CodeInUse(VARIANT Code, VARIANT_BOOL* result) = 0;
    virtual HRESULT PopupIPCtrl(BSTR a, BSTR b, VARIANT c, VARIANT d, VARIANT e, VARIANT f, VARIANT g, VARIANT h,
                                VARIANT i, std::int16_t* result) = 0;
    virtual HRESULT HOSTCSI(BSTR* result) = 0;
    // The map document (IMapDocument behind the IDispatch).
    virtual HRESULT TheDoc(IDispatch** result) = 0;
    virtual HRESULT SupportsQuickModes(VARIANT_BOOL* result) = 0;
    virtual HRESULT StoreLayerConfig() = 0;
};

// A filter of the layers a style editor shows.
struct IStyleFilter : IDispatch {};

// One style editor of the library.
struct IStyleEditor : IDispatch {
    // The filter the editor uses from now on.
    virtual HRESULT putref_StyleFilter(IStyleFilter* filter) = 0;
    // Whether the editor's window shows; setting it shows or hides it.
    virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
};

// The library object: made once by the main program, which hands it the shell first.
struct IStyleEditorLibrary : IDispatch {
    // The library keeps the shell for its later calls back into the program.
    virtual HRESULT Initialise(IOrbelShell* shell) = 0;
    // The editor registered under the id; none (S_OK, a null editor) when there is none.
    virtual HRESULT GetStyleEditor(BSTR id, IStyleEditor** editor) = 0;
    // A new editor registered under the id, not yet shown.
    virtual HRESULT NewStyleEditor(BSTR id, IStyleEditor** editor) = 0;
};
