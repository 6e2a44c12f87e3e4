// Fonts made from a logical-font record. Every face maps to one of the metric-compatible
// Liberation families (Sans for Arial, Serif for Times New Roman, Mono for Courier New),
// read straight from their TrueType files: metrics, widths and outlines come from the
// files' own tables scaled in floating point, never from the font configuration of the
// machine or a hinting engine, so they are the same from run to run and machine to machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/export.h"
#include "platform/gdi/objects.h"

class QPainterPath;

namespace platform::gdi {

inline constexpr int LF_FACESIZE = 32;

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_EXTRABOLD = 800;

inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t SYMBOL_CHARSET = 2;

// Pitch and family of a logical font (low bits: pitch, high bits: family).
inline constexpr std::uint8_t DEFAULT_PITCH = 0;
inline constexpr std::uint8_t FIXED_PITCH = 1;
inline constexpr std::uint8_t VARIABLE_PITCH = 2;
inline constexpr std::uint8_t FF_DONTCARE = 0x00;
inline constexpr std::uint8_t FF_ROMAN = 0x10;
inline constexpr std::uint8_t FF_SWISS = 0x20;
inline constexpr std::uint8_t FF_MODERN = 0x30;

// Pitch and family of the text metrics. TMPF_FIXED_PITCH set means a variable pitch, as
// the callers expect.
inline constexpr std::uint8_t TMPF_FIXED_PITCH = 0x01;
inline constexpr std::uint8_t TMPF_VECTOR = 0x02;
inline constexpr std::uint8_t TMPF_TRUETYPE = 0x04;

// The logical-font record. Heights and widths are in logical units: a negative height is
// the character (em) height, a positive one the cell height (ascent + descent), 0 a
// default of 16 pixels em. Escapement is in tenths of a degree, anticlockwise; the
// orientation, precisions and quality are kept and not used. The face name keeps at most
// LF_FACESIZE - 1 bytes.
struct LogFont {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName;
};

struct TextMetric {
    std::int32_t tmHeight = 0;
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;
    std::int32_t tmAveCharWidth = 0;
    std::int32_t tmMaxCharWidth = 0;
    std::int32_t tmWeight = 0;
    std::int32_t tmOverhang = 0;
    std::int32_t tmDigitizedAspectX = 0;
    std::int32_t tmDigitizedAspectY = 0;
    std::uint8_t tmFirstChar = 0;
    std::uint8_t tmLastChar = 0;
    std::uint8_t tmDefaultChar = 0;
    std::uint8_t tmBreakChar = 0;
    std::uint8_t tmItalic = 0;
    std::uint8_t tmUnderlined = 0;
    std::uint8_t tmStruckOut = 0;
    std::uint8_t tmPitchAndFamily = 0;
    std::uint8_t tmCharSet = 0;
};

// A + B + C is the advance width; B is the inked width, A and C the spaces around it.
struct ABC {
    std::int32_t abcA = 0;
    std::uint32_t abcB = 0;
    std::int32_t abcC = 0;
};

// The family a face is drawn with, and its file name for the weight and slant asked for.
enum class FontFamily { Sans, Serif, Mono };

// The family for a face name (compared without regard to ASCII case): the metric-compatible
// faces and the fixed substitutions ("MS Sans Serif", "Helv", "System" to Sans, "MS Serif" to
// Serif, "Courier" to Mono); any other face goes by the pitch and family bits (roman to
// Serif, modern or fixed pitch to Mono, else Sans). A face's full bold name (the family and
// " Bold") is its family's, drawn bold whatever the weight asked for.
PLATFORM_GDI_API FontFamily mapFace(std::string_view face, std::uint8_t pitchAndFamily);
PLATFORM_GDI_API bool faceNamesBold(std::string_view face);
PLATFORM_GDI_API std::string fontFileName(FontFamily family, bool bold, bool italic);

// The characters of a text as the surface measures and draws it: UTF-8, where a well-formed
// sequence is one character and any other byte the character of its own number, so 8-bit
// texts of another origin still take one character a byte.
PLATFORM_GDI_API std::u32string decodeText(std::string_view text);

// The folders searched for the font files, in order ($ORBEL_FONT_DIR when set, then the
// system's folder of the Liberation 2 files), and the file found for a family and style:
// empty when it is in none of them. A face is read once per process.
PLATFORM_GDI_API std::vector<std::string> fontFolders();
PLATFORM_GDI_API std::string findFontFile(FontFamily family, bool bold, bool italic);

class FontFace;

// A logical font made at a size in device units: metrics, widths and outlines. A font whose
// file is missing or unreadable is not valid (the reason in error()) and measures nothing.
class PLATFORM_GDI_API FontInstance {
public:
    explicit FontInstance(const LogFont& lf);
    // The same from the bytes of a TrueType file instead of the installed files, so that
    // the reader can be checked on any bytes.
    FontInstance(const LogFont& lf, std::vector<std::uint8_t> fileBytes);
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    bool valid() const { return face_ != nullptr; }
    const std::string& error() const { return error_; }
    const LogFont& logFont() const { return lf_; }
    FontFamily family() const { return family_; }
    // The em height in device units (may have a fraction for a cell height).
    double emHeight() const { return em_; }
    // The font file it was read from (empty when made from bytes) and its horizontal
    // stretch, for drawing the glyphs as text (printer pages).
    const std::string& filePath() const { return path_; }
    double horizontalScale() const { return xScale_; }
    const TextMetric& metrics() const { return tm_; }

    // The advance width of a character (a code point; 0 to 255 are the 8-bit codes).
    int advance(char32_t c) const;
    ABC abcWidths(char32_t c) const;

    // Adds the outline of c with its pen position at (x, 0) on the baseline, y down, unrotated.
    void addGlyph(QPainterPath& path, char32_t c, double x) const;

    // Underline and strike-out bars: top edge below the baseline (negative = above) and
    // thickness, in device units.
    double underlineTop() const;
    double underlineThickness() const;
    double strikeoutTop() const;
    double strikeoutThickness() const;

private:
    void measure();  // the sizes and metrics, once the face is read

    LogFont lf_;
    FontFamily family_ = FontFamily::Sans;
    std::shared_ptr<const FontFace> face_;
    std::string error_;
    std::string path_;
    double em_ = 0;
    double xScale_ = 1;  // horizontal stretch asked for by lfWidth
    TextMetric tm_;
};

// The font kind of the object table: the record it was made from and the font made from it
// at one logical unit to the pixel (device contexts in other mapping modes make their own).
class PLATFORM_GDI_API FontObject : public GdiObject {
public:
    explicit FontObject(const LogFont& lf) : lf_(lf), font_(std::make_shared<FontInstance>(lf)) {}
    int type() const override { return OBJ_FONT; }
    const LogFont& logFont() const { return lf_; }
    const std::shared_ptr<const FontInstance>& font() const { return font_; }

private:
    LogFont lf_;
    std::shared_ptr<const FontInstance> font_;
};

// The font object of a handle, null for any other handle.
PLATFORM_GDI_API std::shared_ptr<FontObject> fontObjectOf(Handle h);

// A font from a logical-font record; 0 when its face's file cannot be read (the reason goes
// to the debugger output). The face name is cut to LF_FACESIZE - 1 bytes.
PLATFORM_GDI_API Handle CreateFontIndirect(const LogFont& lf);
PLATFORM_GDI_API Handle CreateFont(int height, int width, int escapement, int orientation, int weight,
                                   unsigned italic, unsigned underline, unsigned strikeOut, unsigned charSet,
                                   unsigned outPrecision, unsigned clipPrecision, unsigned quality,
                                   unsigned pitchAndFamily, std::string_view face);
PLATFORM_GDI_API bool GetObject(Handle font, LogFont& out);

}  // namespace platform::gdi
