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

// The host shell: what the library may ask of the main program, every member a method, one
// line each (C++ name, parameters) in slot order from slot 7. The class that implements it
// declares its overrides from the same lines. Texts and objects handed in are the caller's;
// results are new references and BSTRs. Of note: UpdateLayerRefProp rebuilds the layer's
// map reference property from its Layers row; TrevastDB and LayersTable are automation faces
// of the program's own open database and table; GetCurrentLayerScheme's Locked receives the
// scheme's lock state (-1 or 0); EditRecord journals the recordset's current row for undo;
// PopupIP's Target is a variable by reference or a control, its answer -1 or 0; Position's
// Default receives the text stored after the placement; TheDoc is the map document
// (IMapDocument behind the IDispatch).
#define IORBELSHELL_MEMBERS(X)                                                                                  \
    X(UpdateLayerRefProp, (std::int32_t LayerID))                                                               \
    X(SaveColourSchemesToStartupDB, ())                                                                         \
    X(Renderers, (IDispatch** result))                                                                          \
    X(VisScaleIndex, (double Scale, std::int32_t* result))                                                      \
    X(VisScale, (std::int32_t Index, double* result))                                                           \
    X(TrevastDB, (IDispatch** result))                                                                          \
    X(LayersTable, (IDispatch** result))                                                                        \
    X(LayerName, (std::int32_t LayerID, BSTR* result))                                                          \
    X(LayerCode, (std::int32_t LayerID, std::int32_t* result))                                                  \
    X(GetCurrentLayerScheme, (std::int16_t* Locked, BSTR* result))                                              \
    X(SetLayerScheme, (BSTR Name))                                                                              \
    X(NewLayerScheme, (BSTR Name, VARIANT_BOOL* result))                                                        \
    X(SaveLayerScheme, (BSTR Name))                                                                             \
    X(DeleteLayerScheme, (BSTR Name, VARIANT_BOOL* result))                                                     \
    X(GetLayerSchemes, (BSTR* result))                                                                          \
    X(RefreshLayerProperties, ())                                                                               \
    X(UpdateSelection, ())                                                                                      \
    X(DocGrid, (IDispatch** result))                                                                            \
    X(DocAreaAnnotationPropertyReference, (std::int32_t Reference))                                             \
    X(PropertyChanged, (std::int32_t PropertySet))                                                              \
    X(UserLevel, (std::int16_t* result))                                                                        \
    X(OSNewDefaultLayer, (BSTR Name, VARIANT a, VARIANT b, VARIANT c, std::int32_t* result))                    \
    X(DeleteLayer, (std::int32_t LayerID))                                                                      \
    X(RenameLayer, (std::int32_t LayerID, BSTR NewName))                                                        \
    X(CreateLayer, (std::int32_t* result))                                                                      \
    X(RenameLayerGroup, (std::int32_t GroupID, BSTR NewName))                                                   \
    X(EditRecord, (IDispatch* DB, IDispatch* Tbl))                                                              \
    X(ShowTopmost, (IDispatch* Form))                                                                           \
    X(ShowTopmostModal, (IDispatch* Form))                                                                      \
    X(HideTopmost, (IDispatch* Form))                                                                           \
    X(PopupIP, (BSTR Caption, BSTR Format, double Lower, double Upper, VARIANT* Target,                         \
                IDispatch* FirstControl, IDispatch* SecondControl, std::int16_t* result))                       \
    X(Position, (IDispatch* Form, BSTR Name, BSTR* Default))                                                    \
    X(SavePosition, (IDispatch* Form, BSTR Name, BSTR Further))                                                 \
    X(CodeInUse, (VARIANT Code, VARIANT_BOOL* result))                                                          \
    X(PopupIPCtrl, (BSTR a, BSTR b, VARIANT c, VARIANT d, VARIANT e, VARIANT f, VARIANT g, VARIANT h,           \
                    VARIANT i, std::int16_t* result))                                                           \
    X(HOSTCSI, (BSTR* result))                                                                                  \
    X(TheDoc, (IDispatch** result))                                                                             \
    X(SupportsQuickModes, (VARIANT_BOOL* result))                                                               \
    X(StoreLayerConfig, ())

#define IORBELSHELL_DECLARE(cpp, params) virtual HRESULT cpp params = 0;
struct IOrbelShell : IDispatch {
    IORBELSHELL_MEMBERS(IORBELSHELL_DECLARE)
};
#undef IORBELSHELL_DECLARE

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
