// The kind faces of texts and annotations: IMapText (a text's string, font, size, angle,
// alignment and laid-out corners) and IMapAnnotation (IMapText and an annotation's position
// flags, offset and target), the inner objects that the text and annotation wrappers
// (core/automation/OAWRAP) answer them with, and IMapTransferText, the text's face of the
// import contract.
//
// Both faces begin with IMapObject's members (core/view/MAPOBJ), of which Position get gives
// the insertion point; the annotation face reuses the text face's members. Every member
// first takes the wrapper's current object and answers E_FAIL, writing nothing, when it is
// no text (a detached wrapper). Lengths cross in interface units, font sizes in the current
// document's font units, angles in degrees; setters validate nothing and record no undo.
#pragma once

#include <cstdint>

#include "core/automation/OAWRAP.h"
#include "core/export.h"
#include "core/view/MAPOBJ.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"

class clsObjectWrapper;
class clsText;

inline constexpr IID IID_IMapText{0x8A070341, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};
inline constexpr IID IID_IMapAnnotation{0x8A070347, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};

// The core's own codes (core/objects/TEXT.h): they pass to and from the text unchanged.
enum HAlignmentConstants : std::int32_t {
    mapTextHAlignLeft = 0,
    mapTextHAlignCentre = 1,
    mapTextHAlignRight = 2,
};
enum VAlignmentConstants : std::int32_t {
    mapTextVAlignDescender = 0,
    mapTextVAlignBaseline = 1,
    mapTextVAlignMidAscender = 2,
    mapTextVAlignTop = 3,
};
// A corner is its index in the text's point list: 3 is top right, 4 top left.
enum TextCornerConstants : std::int32_t {
    mapTextBottomLeft = 1,
    mapTextBottomRight = 2,
    mapTextTopLeft = 4,
    mapTextTopRight = 3,
};

// IMapObject's members, then these in slot order (dispatch ids 27 to 42).
struct IMapText : IMapObject {
    virtual HRESULT get_Text(BSTR* pVal) = 0;
    virtual HRESULT put_Text(BSTR newVal) = 0;
    virtual HRESULT get_HAlignment(HAlignmentConstants* pVal) = 0;
    virtual HRESULT put_HAlignment(HAlignmentConstants newVal) = 0;
    virtual HRESULT get_VAlignment(VAlignmentConstants* pVal) = 0;
    virtual HRESULT put_VAlignment(VAlignmentConstants newVal) = 0;
    virtual HRESULT get_Angle(double* pVal) = 0;
    virtual HRESULT put_Angle(double newVal) = 0;
    virtual HRESULT get_CharacterSpacing(double* pVal) = 0;
    virtual HRESULT put_CharacterSpacing(double newVal) = 0;
    virtual HRESULT get_TextWidth(double* pVal) = 0;
    virtual HRESULT put_TextWidth(double newVal) = 0;
    virtual HRESULT get_TextBoundsWidth(double* pVal) = 0;
    // E_FAIL always: the bounds follow from the layout.
    virtual HRESULT put_TextBoundsWidth(double newVal) = 0;
    virtual HRESULT get_TextBoundsHeight(double* pVal) = 0;
    virtual HRESULT put_TextBoundsHeight(double newVal) = 0;
    virtual HRESULT get_CornerPosition(TextCornerConstants corner, IMapPoint** pVal) = 0;
    virtual HRESULT put_CornerPosition(TextCornerConstants corner, IMapPoint* newVal) = 0;
    virtual HRESULT get_FontCode(std::int32_t* pVal) = 0;
    virtual HRESULT put_FontCode(std::int32_t newVal) = 0;
    virtual HRESULT get_FontName(BSTR* pVal) = 0;
    virtual HRESULT put_FontName(BSTR newVal) = 0;
    // E_FAIL without a current document, whose font units they need.
    virtual HRESULT get_FontSize(double* pVal) = 0;
    virtual HRESULT put_FontSize(double newVal) = 0;
    virtual HRESULT get_FontWeight(std::int32_t* pVal) = 0;
    virtual HRESULT put_FontWeight(std::int32_t newVal) = 0;
    virtual HRESULT get_FontItalic(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_FontItalic(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_FontUnderline(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_FontUnderline(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_FontStrikeout(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_FontStrikeout(VARIANT_BOOL newVal) = 0;
};

// IMapText's members, then these (dispatch ids 43 to 45).
struct IMapAnnotation : IMapText {
    virtual HRESULT get_PositionFlags(std::int32_t* pVal) = 0;
    // The low 16 bits, sign-extended, become the flags; the annotation is placed again.
    virtual HRESULT put_PositionFlags(std::int32_t newVal) = 0;
    // The offset in core units, unscaled both ways.
    virtual HRESULT get_Delta(IMapPoint** pVal) = 0;
    virtual HRESULT put_Delta(IMapPoint* newVal) = 0;
    // S_FALSE and null when the target cannot be found.
    virtual HRESULT get_Target(IMapObject** pVal) = 0;
};

// The text's face of the import contract: only its slots and the sizes of their arguments
// are fixed (a point record by value, then 4, 4, 4, 8, 4, 24 and 4 bytes). Every method
// answers E_NOTIMPL and changes nothing; an importer needs only the query to succeed
// (IID_IMapTransferText, OAWRAP.h).
struct clsTransferTextRecord {
    std::uint8_t bytes[24];
};
static_assert(sizeof(clsDPoint) == 32 && sizeof(clsTransferTextRecord) == 24);
struct IMapTransferText : IUnknown {
    virtual HRESULT Reserved1(clsDPoint point) = 0;
    virtual HRESULT Reserved2(std::int32_t value) = 0;
    virtual HRESULT Reserved3(std::int32_t value) = 0;
    virtual HRESULT Reserved4(std::int32_t value) = 0;
    virtual HRESULT Reserved5(double value) = 0;
    virtual HRESULT Reserved6(std::int32_t value) = 0;
    virtual HRESULT Reserved7(clsTransferTextRecord record) = 0;
    virtual HRESULT Reserved8(std::int32_t value) = 0;
};

extern template class clsMapObjectMembers<IMapText>;
extern template class clsMapObjectMembers<IMapAnnotation>;

// The inner face of a text's wrapper, aggregated by outer (the wrapper's identity):
// IMapText, IMapObject and IDispatch at one pointer, IMapTransferText at a second. Its own
// IUnknown, one reference; null without an outer object or wrapper.
ORBEL_API IUnknown* NewMapTextFace(IUnknown* outer, const clsObjectWrapper* wrapper);
// The same for an annotation's wrapper: IMapAnnotation, IMapText, IMapObject and IDispatch
// at one pointer; no transfer face.
ORBEL_API IUnknown* NewMapAnnotationFace(IUnknown* outer, const clsObjectWrapper* wrapper);

// ---- The text operations both text faces share ----
// The feature face (OAFTR) and IMapText convert the same way; each finds its text and
// answers for a missing one itself.
namespace maptext {

// The string as a new BSTR; the put converts to the engine's 8-bit text.
ORBEL_API BSTR GetText(const clsText& text);
ORBEL_API void SetText(clsText& text, BSTR value);
// The pair is written together: the other half keeps its current value.
ORBEL_API void SetHAlignment(clsText& text, std::int32_t horizontal);
ORBEL_API void SetVAlignment(clsText& text, std::int32_t vertical);
// Degrees in [-180, 180) out of the binary angle.
ORBEL_API double GetAngle(const clsText& text);
ORBEL_API void SetAngle(clsText& text, double degrees);
// Interface units.
ORBEL_API double GetCharacterSpacing(const clsText& text);
ORBEL_API void SetCharacterSpacing(clsText& text, double spacing);
ORBEL_API double GetTextWidth(const clsText& text);
ORBEL_API void SetTextWidth(clsText& text, double width);
// The name of the text's code in the current font map; the put takes the code of the
// first entry of that name whatever its case, 0 when none has it.
ORBEL_API BSTR GetFontName(const clsText& text);
ORBEL_API void SetFontName(clsText& text, BSTR name);
// Sizes in font units of which `units` core units make one.
ORBEL_API double GetFontSize(const clsText& text, double units);
ORBEL_API void SetFontSize(clsText& text, double size, double units);
// Flags out as VARIANT_TRUE or 0; in, any non-zero value sets.
ORBEL_API VARIANT_BOOL GetFontItalic(const clsText& text);
ORBEL_API void SetFontItalic(clsText& text, VARIANT_BOOL flag);
ORBEL_API VARIANT_BOOL GetFontUnderline(const clsText& text);
ORBEL_API void SetFontUnderline(clsText& text, VARIANT_BOOL flag);
ORBEL_API VARIANT_BOOL GetFontStrikeout(const clsText& text);
ORBEL_API void SetFontStrikeout(clsText& text, VARIANT_BOOL flag);

}  // namespace maptext
