// The interfaces of the layer control dialog's library as the main program calls them: the
// library object, its editors and filters, and the host shell object the library calls back
// through. Each member sits in its vtable slot (IDispatch's seven first); members nobody calls
// yet are not declared, and later members are added in slot order.
#pragma once

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

inline constexpr IID IID_IOrbelShell{0xA81AB1F7, 0x2499, 0x55A9, {0xA6, 0x64, 0x17, 0x56, 0xB5, 0x5D, 0x48, 0x98}};
inline constexpr IID IID_IStyleEditorLibrary{
    0x1BA5BA0A, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};
inline constexpr IID IID_IStyleFilter{0x1BA5BA0B, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};
inline constexpr IID IID_IStyleEditor{0x1BA5BA0C, 0xE629, 0x373F, {0x48, 0x30, 0x0A, 0x6F, 0x45, 0x98, 0x22, 0x28}};

// The host shell: what the library may ask of the main program.
struct IOrbelShell : IDispatch {};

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
