// Fonts: IFont / IFontDisp over platform/gdi's fonts, made from a description by
// OleCreateFontIndirect. The font object keeps the description (face, size in points as
// currency, weight, character set, italic, underline, strike-through) and makes its font
// handle on first use at the display profile's dots per inch, scaled by the ratio SetRatio
// gives; a change of any property drops that handle (the object deletes it), so a caller
// that keeps one across changes takes it with AddRefHfont. Faces reach the Liberation files
// through gdi's face mapping ("Helv" and "Arial" draw with Liberation Sans).
#pragma once

#include <cstdint>

#include "platform/com/com.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/gdi/gdi.h"
#include "platform/ole/export.h"

namespace platform::com {

using HFONT = gdi::Handle;

inline constexpr DISPID DISPID_FONT_NAME = 0;
inline constexpr DISPID DISPID_FONT_SIZE = 2;
inline constexpr DISPID DISPID_FONT_BOLD = 3;
inline constexpr DISPID DISPID_FONT_ITALIC = 4;
inline constexpr DISPID DISPID_FONT_UNDER = 5;
inline constexpr DISPID DISPID_FONT_STRIKE = 6;
inline constexpr DISPID DISPID_FONT_WEIGHT = 7;
inline constexpr DISPID DISPID_FONT_CHARSET = 8;

inline constexpr IID IID_IFont{0xBEF6E002, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
inline constexpr IID IID_IFontDisp{0xBEF6E003, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

// What OleCreateFontIndirect makes a font of. cySize is in points (currency: ten-thousandths).
struct FONTDESC {
    std::uint32_t cbSizeofstruct = sizeof(FONTDESC);
    const OLECHAR* lpstrName = nullptr;
    CY cySize{};
    std::int16_t sWeight = 400;
    std::int16_t sCharset = 0;
    std::int32_t fItalic = 0;
    std::int32_t fUnderline = 0;
    std::int32_t fStrikethrough = 0;
};

class PLATFORM_OLE_API IFont : public IUnknown {
public:
    virtual HRESULT get_Name(BSTR* out) = 0;  // a new BSTR for the caller
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Size(CY* out) = 0;
    virtual HRESULT put_Size(CY size) = 0;
    virtual HRESULT get_Bold(std::int32_t* out) = 0;
    virtual HRESULT put_Bold(std::int32_t bold) = 0;  // weight 700, else 400
    virtual HRESULT get_Italic(std::int32_t* out) = 0;
    virtual HRESULT put_Italic(std::int32_t italic) = 0;
    virtual HRESULT get_Underline(std::int32_t* out) = 0;
    virtual HRESULT put_Underline(std::int32_t underline) = 0;
    virtual HRESULT get_Strikethrough(std::int32_t* out) = 0;
    virtual HRESULT put_Strikethrough(std::int32_t strike) = 0;
    virtual HRESULT get_Weight(std::int16_t* out) = 0;
    virtual HRESULT put_Weight(std::int16_t weight) = 0;
    virtual HRESULT get_Charset(std::int16_t* out) = 0;
    virtual HRESULT put_Charset(std::int16_t charset) = 0;
    // The font handle, owned by the font object (see the top of this file).
    virtual HRESULT get_hFont(HFONT* out) = 0;
    // A new font object with the same description and ratio.
    virtual HRESULT Clone(IFont** out) = 0;
    // S_OK when the other font has the same description, else S_FALSE.
    virtual HRESULT IsEqual(IFont* other) = 0;
    // Logical units per HIMETRIC: the handle's height is the size scaled by cyLogical /
    // cyHimetric (both positive) instead of the display's dots per inch.
    virtual HRESULT SetRatio(std::int32_t cyLogical, std::int32_t cyHimetric) = 0;
    // Keeps (or lets go of) a handle that this object made, beyond later changes.
    virtual HRESULT AddRefHfont(HFONT font) = 0;
    virtual HRESULT ReleaseHfont(HFONT font) = 0;

protected:
    ~IFont() = default;
};

// The dispatch face: Name, Size, Bold, Italic, Underline, Strikethrough, Weight, Charset.
class PLATFORM_OLE_API IFontDisp : public IDispatch {
protected:
    ~IFontDisp() = default;
};

// A font of the description, answering the interface asked for. A null description gives
// 8-point "MS Sans Serif", weight 400. Errors: E_POINTER (null out), E_INVALIDARG (size
// field), E_NOINTERFACE.
PLATFORM_OLE_API HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** out);

}  // namespace platform::com

using platform::com::FONTDESC;
using platform::com::IFont;
using platform::com::IFontDisp;
using platform::com::IID_IFont;
using platform::com::IID_IFontDisp;
using platform::com::OleCreateFontIndirect;
