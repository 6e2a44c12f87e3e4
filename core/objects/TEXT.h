// The drawn text: a feature that places a string on the map at an insertion point, in a
// font of the document's font map, at a size, angle and alignment. It lays itself out by
// measuring the string and keeping the four corners of its box as points 1 to 4 of its
// geometry, so that bounds, hit tests and drawing use the box without measuring again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/export.h"
#include "core/objects/FEATURE.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/com/com.h"

class clsWrapperPool;

// Vertical alignment: the line of the box the insertion point lies on.
inline constexpr std::int32_t TEXT_VALIGN_DESCENDER = 0;
inline constexpr std::int32_t TEXT_VALIGN_BASELINE = 1;
inline constexpr std::int32_t TEXT_VALIGN_MID_ASCENDER = 2;
inline constexpr std::int32_t TEXT_VALIGN_TOP = 3;
// Horizontal alignment.
inline constexpr std::int32_t TEXT_HALIGN_LEFT = 0;
inline constexpr std::int32_t TEXT_HALIGN_CENTRE = 1;
inline constexpr std::int32_t TEXT_HALIGN_RIGHT = 2;
// Corners (points 1 to 4), bottom and left taken in the text's own direction.
inline constexpr std::int32_t TEXT_CORNER_BOTTOM_LEFT = 1;
inline constexpr std::int32_t TEXT_CORNER_BOTTOM_RIGHT = 2;
inline constexpr std::int32_t TEXT_CORNER_TOP_RIGHT = 3;
inline constexpr std::int32_t TEXT_CORNER_TOP_LEFT = 4;
// Bits of the style flags, as the filter contract's flags word carries them.
inline constexpr std::uint8_t TEXT_ITALIC = 1;
inline constexpr std::uint8_t TEXT_UNDERLINE = 2;
inline constexpr std::uint8_t TEXT_STRIKEOUT = 4;

// The default font size: the scaled size 200.
inline constexpr double TEXT_DEFAULT_FONT_SIZE = 200 * 22048.6111111;

// The style record stored with a text (32 bytes).
struct clsTextStyle {
    BinaryAngle angle = 0;
    std::int32_t vAlignment = TEXT_VALIGN_BASELINE;
    std::int32_t hAlignment = TEXT_HALIGN_LEFT;
    double fontSize = TEXT_DEFAULT_FONT_SIZE;
    std::int32_t fontWeight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeout = 0;
};
static_assert(sizeof(clsTextStyle) == 32);

inline constexpr std::int32_t TEXT_STATE_VERSION = 256;
inline constexpr GUID TEXT_STATE_TYPE{0x8A070342, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};

// The export state record of a text, made by GetState and freed by FreeState. The string
// and font name point into the text and the font map: valid while both live unchanged.
struct ORBEL_API clsTextState {
    clsTrevastObjectState header;
    const char* text = nullptr;
    double fontSize = 0.0;
    double width = 1e308;  // the natural width
    std::int32_t hAlignment = 0;
    std::int32_t vAlignment = 0;
    std::int32_t corner = 0;  // the corner the position names; 0 the insertion point
    clsDPoint position;
    BinaryAngle angle = 0;
    const char* fontName = nullptr;
    std::int32_t fontCode = 0;
    double fontSizeAgain = 0.0;
    std::int32_t fontWeight = 0;
    std::int32_t flags = 0;  // TEXT_ITALIC, TEXT_UNDERLINE, TEXT_STRIKEOUT
    Rectangle bounds;
    // Bottom-left, bottom-right, top-left, top-right.
    clsDPoint corners[4];
};
static_assert(offsetof(clsTextState, text) == 40);
static_assert(offsetof(clsTextState, fontSize) == 48);
static_assert(offsetof(clsTextState, width) == 56);
static_assert(offsetof(clsTextState, hAlignment) == 64);
static_assert(offsetof(clsTextState, position) == 80);
static_assert(offsetof(clsTextState, angle) == 112);

// The logical font of a text's render record as it crosses to a renderer module: the
// fixed-size record with a single-byte face name (at most 31 bytes and a zero).
struct ORBEL_API clsRenderLogFont {
    std::int32_t lfHeight = 0;  // the cell height in device pixels (positive)
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;  // tenths of a degree, anticlockwise on the screen
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 400;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
static_assert(sizeof(clsRenderLogFont) == 60);

// What GetRenderState hands a renderer for a text: the header (MapText's class ID), the
// text, the device position of its insertion point and its font on the device. One record
// for every text, valid until the next GetRenderState of any text; with a pointer-sized text
// address the position follows at 48 and the font at 56.
struct ORBEL_API clsTextRenderState {
    clsTrevastObjectState header;
    const char* text = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    clsRenderLogFont font;
};
static_assert(offsetof(clsTextRenderState, text) == 40);
static_assert(offsetof(clsTextRenderState, font) == 56);

// Process-wide, from the settings file's [General] UseDCFontMeasurement.
extern ORBEL_API bool UseDCFontMeasurement;

// Layout measures with the current font map; the switch UseDCFontMeasurement
// asks for the current view's drawing surface, which falls back to the font map while there
// is no view.
class ORBEL_API clsText : public clsFeature {
public:
    // No ID, one empty insertion point; not laid out.
    clsText();
    // The one point; laid out when a text is given.
    clsText(std::int32_t id, const char* text, const clsDPoint& point);
    // The style applied, spacing 0; an empty (or null) font name takes the code, any other
    // the font map's code for it (SetFont). Laid out in every case.
    clsText(std::int32_t id, const char* text, const char* fontName, const clsDPoint& point, std::int32_t fontCode,
            const clsTextStyle& style);
    // Stored texts to be measured again.
    clsText(std::int32_t areaID, std::int32_t id, const clsDPoint& point, const char* text, const char* fontName,
            std::int32_t fontCode, const clsTextStyle& style, double spacing, std::int8_t charSize);
    // Stored geometry (insertion point and corners) and bounds; not laid out.
    clsText(std::int32_t areaID, std::int32_t id, std::int32_t count, const clsDPoint* points,
            const Rectangle& bounds, const char* text, const char* fontName, std::int32_t fontCode,
            const clsTextStyle& style, double spacing, std::int8_t charSize);
    ~clsText() override;

    // ---- Replaced drawn-object and feature operations ----
    clsWrapperBase* CreateWrapper() override;
    clsWrapperPool* GetWrapperPool() override;
    clsDrawnObject* Clone(clsDrawnObject* target = nullptr) const override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    void MoveTo(const clsDPoint& point) override;
    // 1 whatever the geometry holds: for editing, snapping and vertex walks a text is its
    // insertion point. The corners stay readable by index (GetPoint, GetCorner).
    std::int32_t GetCount() const override;
    std::int32_t GetPointCount() const { return GetCount(); }
    void Transform(const clsTransform& transform, std::int32_t afterCode) override;
    HRESULT GetState(clsTrevastObjectState** out, const GUID* stateType) override;
    HRESULT FreeState(clsTrevastObjectState* state) override;
    // The shared text render record in the device coordinates of the transform object's
    // IMapCoreObject face; E_INVALIDARG without either argument, E_FAIL without that face.
    HRESULT GetRenderState(IUnknown* renderer, clsTrevastObjectState** state) override;
    clsSegment* GetBaseline(clsSegment* out) const override;
    void IndexOfNearest(clsPointPair* query, std::int32_t excluded) const override;
    std::int32_t MovePointTo(const clsFeaturePointRef& ref) override;

    // ---- Text operations, in slot order ----
    using clsFeature::CopyFrom;
    // The text's fields, then the feature's copy; no new layout.
    virtual clsText* CopyFrom(const clsText* other);
    virtual void GetAlignment(std::int32_t* vertical, std::int32_t* horizontal) const;
    virtual void SetAlignment(std::int32_t vertical, std::int32_t horizontal);
    virtual std::int32_t GetHAlignment() const;
    virtual std::int32_t GetVAlignment() const;
    virtual BinaryAngle GetAngle() const;
    virtual void SetAngle(BinaryAngle angle);

    // ---- Accessors ----
    const std::string& GetText() const { return m_strText; }
    void SetText(const char* text);
    double GetFontSize() const { return m_dFontSize; }
    void SetFontSize(double size);
    std::int32_t GetFontSizeScaled() const;
    std::int32_t GetFontCode() const { return m_nFontCode; }
    void SetFontCode(std::int32_t code);
    // The current font map's name for the code ("Roman" without a map or for an unknown code).
    const char* GetFontName() const;
    void SetFont(const char* fontName);
    std::int32_t GetFontWeight() const { return m_nFontWeight; }
    void SetFontWeight(std::int32_t weight);
    bool GetFontItalic() const { return (m_nStyle & TEXT_ITALIC) != 0; }
    void SetFontItalic(std::int32_t flag);
    // Bit 0 of the flag sets the bit; neither lays out.
    bool IsUnderline() const { return (m_nStyle & TEXT_UNDERLINE) != 0; }
    void SetUnderline(std::int32_t flag);
    bool IsStrikeout() const { return (m_nStyle & TEXT_STRIKEOUT) != 0; }
    void SetStrikeout(std::int32_t flag);
    std::uint8_t GetStyleFlags() const { return m_nStyle; }
    double GetCharacterSpacing() const { return m_dSpacing; }
    void SetCharacterSpacing(double spacing);
    void GetTextStyle(clsTextStyle* out) const;
    // Copies the record in; no layout, spacing untouched.
    void SetTextStyle(const clsTextStyle& style);
    void GetInsertionPoint(clsDPoint* out) const;
    // Corners 1 to 4: 0; any other: -1 and nothing done.
    std::int32_t GetCorner(std::int32_t corner, clsDPoint* out) const;
    // Moves the whole text so that the corner lies on the point; no layout.
    std::int32_t SetCorner(std::int32_t corner, const clsDPoint& point);
    double GetTextWidth() const;
    // Sets the spacing so that the box and the spacing left out of it (before and after a
    // centred box, after any other) make the width; nothing for an empty string.
    void SetTextWidth(double width);
    void Layout();


private:
    // The corner's point, or the insertion point when the geometry lacks it.
    clsDPoint CornerPoint(std::int32_t corner) const;
    // Measures into the extent (w, height) and metrics (h, a, d).
    void Measure(double* width, double* height, double* h, double* a, double* d) const;

    std::string m_strText;
    BinaryAngle m_nAngle = 0;
    std::int32_t m_nVAlign = TEXT_VALIGN_BASELINE;
    std::int32_t m_nHAlign = TEXT_HALIGN_LEFT;
    std::int32_t m_nFontCode = 0;
    double m_dSpacing = 0.0;
    double m_dFontSize = TEXT_DEFAULT_FONT_SIZE;
    std::int32_t m_nFontWeight = 0;
    std::uint8_t m_nStyle = 0;
};
