// The field reader and the sub-formats of the item-text commands: font, colour and DR
// position texts and command arguments. Arguments are read in place; only a font's face
// name is copied out.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "obctrls/ITEMPAINT.h"
#include "obctrls/ITEMPAINT_internal.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"

namespace gdi = platform::gdi;

namespace itempaint {

// ASCII and stray continuation bytes give 0 as well, so 0 means "not a multi-byte sequence" rather
// than an error. The bytes E2 82 AC give 3. At least one byte must be readable at p.
int Utf8SequenceLength(const char* p, const char* end) {
    const auto b = [&](int i) { return static_cast<unsigned char>(p[i]); };
    // With a null end the text must be zero-terminated: the zero fails the continuation test, and
    // the checks run left to right, so nothing beyond it is read.
    const auto cont = [&](int i) { return (end ? p + i < end : true) && (b(i) & 0xC0) == 0x80; };
    const unsigned char lead = b(0);
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which a
    // single byte already covers.
    if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (lead == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogates
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        // Below 0x90 the value would fit in three bytes; after lead 0xF4, 0x90 and up would pass
        // U+10FFFF.
        if (lead == 0xF0 && b(1) < 0x90) return 0;
        if (lead == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// "-12ab" gives -12 and leaves p at the 'a'. With a null end a terminating zero stops the scan,
// since it is no digit.
std::int32_t ReadLeadingNumber(const char*& p, const char* end, bool* hadSign) {
    const auto more = [&] { return !end || p < end; };
    bool negative = false;
    bool sign = false;
    if (more() && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        sign = true;
        ++p;
    }
    std::int64_t value = 0;
    while (more() && std::isdigit(static_cast<unsigned char>(*p))) {
        // Digits past the limit are still consumed, so p ends behind the whole number: 12345678
        // reads as 1000000 with no digits left over.
        value = std::min<std::int64_t>(value * 10 + (*p - '0'), kNumberLimit);
        ++p;
    }
    if (hadSign) *hadSign = sign;
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace itempaint

using itempaint::kNumberLimit;

// ---- clsFieldReader ----

void clsFieldReader::Init(const char* text, std::int32_t length, char delimiter) {
    // The text is borrowed and must outlive the reader. Null text or a negative length reads as an
    // empty text.
    m_pText = text;
    m_nLength = text ? std::max(length, 0) : 0;
    m_chDelimiter = delimiter;
    Reset();
}

void clsFieldReader::Reset() {
    // Field -1 means before the first field and -2 past the last one, so Next can tell a fresh
    // reader from a finished one.
    m_nField = -1;
    m_nStart = m_nEnd = m_nChar = 0;
}

// Moves to the next field, whose bytes run from m_nStart up to but not including m_nEnd. "a,,b"
// gives "a", "" and "b"; "a," gives "a" and a final empty field; an empty text still has one empty
// field.
bool clsFieldReader::Next() {
    if (m_nField == -2) return false;
    std::int32_t start = 0;
    if (m_nField >= 0) {
        if (m_nEnd >= m_nLength) {  // the last field ended at the text's end
            m_nField = -2;
            return false;
        }
        start = m_nEnd + 1;
    }
    std::int32_t end = start;
    while (end < m_nLength && m_pText[end] != m_chDelimiter) ++end;
    ++m_nField;
    m_nStart = start;
    m_nEnd = end;
    m_nChar = start;
    return true;
}

bool clsFieldReader::Seek(std::int32_t index) {
    if (index < 0) return false;
    // Fields are found by scanning forward, so going back, or on from the finished state, starts
    // again at the beginning.
    if (m_nField == -2 || index < m_nField) Reset();
    while (m_nField < index)
        if (!Next()) return false;
    // Seeking the current field again rewinds NextChar to its first character.
    m_nChar = m_nStart;
    return true;
}

bool clsFieldReader::CopyField(std::int32_t index, char* buffer, std::int32_t size) {
    if (!buffer || !Seek(index)) return false;
    const std::int32_t n = m_nEnd - m_nStart;
    // A size of -1 means no limit. Otherwise the terminating zero must fit too: 31 bytes go into a
    // buffer of 32, while 32 bytes are refused rather than cut, with the buffer untouched.
    if (size != -1 && (size < 0 || n + 1 > size)) return false;
    if (n > 0) std::memcpy(buffer, m_pText + m_nStart, static_cast<std::size_t>(n));
    buffer[n] = 0;
    return true;
}

namespace {

// Digits only from p to end (none reads 0); false on any other byte.
bool ReadDigits(const char* p, const char* end, std::int64_t& value) {
    value = 0;
    for (; p < end; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        // The value stops at the largest 32-bit number, so long digit strings cannot overflow the
        // 64-bit sum.
        value = std::min<std::int64_t>(value * 10 + (*p - '0'), std::int64_t{0xFFFFFFFF});
    }
    return true;
}

}  // namespace

// Accepts leading spaces and a minus, then digits to the field's end. "+5" and "5 " fail and leave
// *out alone, while an empty field reads as 0.
bool clsFieldReader::ReadSigned(std::int32_t index, std::int32_t* out) {
    if (!out || !Seek(index)) return false;
    const char* p = m_pText + m_nStart;
    const char* end = m_pText + m_nEnd;
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    std::int64_t value = 0;
    if (!ReadDigits(p, end, value)) return false;
    value = std::min(value, kNumberLimit);
    *out = static_cast<std::int32_t>(negative ? -value : value);
    return true;
}

// As ReadSigned but without a sign, and with values up to 4294967295.
bool clsFieldReader::ReadUnsigned(std::int32_t index, std::uint32_t* out) {
    if (!out || !Seek(index)) return false;
    const char* p = m_pText + m_nStart;
    const char* end = m_pText + m_nEnd;
    while (p < end && *p == ' ') ++p;
    std::int64_t value = 0;
    if (!ReadDigits(p, end, value)) return false;
    *out = static_cast<std::uint32_t>(value);
    return true;
}

// Takes "=255" as a whole colour number or "255,0,0" as three parts. The second form needs a
// reader whose own delimiter is not a comma, or the field would end after the first part.
bool clsFieldReader::ReadColor(std::int32_t index, gdi::Colour* out) {
    if (!out || !Seek(index)) return false;
    const char* p = m_pText + m_nStart;
    const char* end = m_pText + m_nEnd;
    if (p == end) return false;
    if (*p == '=') {
        std::int64_t value = 0;
        if (!ReadDigits(p + 1, end, value)) return false;
        *out = static_cast<gdi::Colour>(value);
        return true;
    }
    // The first part must start with a digit, so a leading space or minus is refused here although
    // ReadSigned would take it.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    clsFieldReader parts;
    parts.Init(p, static_cast<std::int32_t>(end - p), ',');
    std::int32_t r = 0, g = 0, b = 0;
    if (!parts.ReadSigned(0, &r) || !parts.ReadSigned(1, &g) || !parts.ReadSigned(2, &b)) return false;
    *out = gdi::RGB(r, g, b);
    return true;
}

// Returns 0 at the field's end or when there is no current field, which is what ends the caller's
// loop.
char clsFieldReader::NextChar() {
    if (m_nField < 0 || m_nChar >= m_nEnd) return 0;
    return m_pText[m_nChar++];
}

// ---- Parsers ----

gdi::Handle ParseFontSpec(const char* text, std::int32_t length, gdi::DeviceContext* dc) {
    // Reads "face,size,letters", as in "Arial,12,BI". Face and size are required, the letters are
    // optional and unknown ones are skipped. The caller owns the returned font; 0 means the text
    // could not be used.
    if (!text) return 0;
    clsFieldReader fields;
    fields.Init(text, length, ',');
    char face[gdi::LF_FACESIZE];  // 31 bytes and the zero
    if (!fields.CopyField(0, face, sizeof face)) return 0;
    std::int32_t size = 0;
    if (!fields.ReadSigned(1, &size)) return 0;
    gdi::LogFont lf;
    lf.lfFaceName = face;
    lf.lfWeight = gdi::FW_NORMAL;
    if (fields.Seek(2)) {
        for (char c = fields.NextChar(); c; c = fields.NextChar()) {
            switch (std::toupper(static_cast<unsigned char>(c))) {
            case 'B': lf.lfWeight = gdi::FW_BOLD; break;
            case 'I': lf.lfItalic = 1; break;
            case 'S': lf.lfStrikeOut = 1; break;
            case 'U': lf.lfUnderline = 1; break;
            default: break;
            }
        }
    }
    // Points become pixels: 12 points at 96 dots per inch give -12 * 96 / 72 = -16. The negative
    // sign asks GDI for a character height rather than a cell height. Without a dc the size is
    // taken as pixels.
    lf.lfHeight = dc ? static_cast<std::int32_t>(-static_cast<std::int64_t>(size) * dc->GetDeviceCaps(gdi::LOGPIXELSY) / 72)
                     : -size;
    return gdi::CreateFontIndirect(lf);
}

gdi::Colour ParseColorSpec(const char* text, std::int32_t length) {
    // CLR_INVALID tells the caller that there was no readable colour.
    if (!text || length <= 0) return gdi::CLR_INVALID;
    if (text[0] == '=') {
        const char* p = text + 1;
        // The number as it stands, so a negative one wraps to its 32-bit pattern.
        return static_cast<gdi::Colour>(itempaint::ReadLeadingNumber(p, text + length, nullptr));
    }
    clsFieldReader fields;
    fields.Init(text, length, ',');
    std::int32_t r = 0, g = 0, b = 0;
    if (!fields.ReadSigned(0, &r) || !fields.ReadSigned(1, &g) || !fields.ReadSigned(2, &b)) return gdi::CLR_INVALID;
    return gdi::RGB(r, g, b);
}

// Reads "x" or "x,y" and updates the point. An unsigned number counts from origin, a signed one
// from the current point, and a leading '!' makes the numbers percentages of reference. With
// origin 10 and width 200, "!50" gives 110; with the point at 20, "+5" gives 25. The text must be
// zero-terminated.
void ParsePositionSpec(const char** cursor, gdi::PointL* point, gdi::PointL origin, gdi::Size reference) {
    if (!cursor || !*cursor || !point) return;
    const char* p = *cursor;
    const bool percent = *p == '!';
    if (percent) ++p;
    const auto value = [&](std::int32_t current, std::int32_t base, std::int32_t ref) {
        bool relative = false;
        std::int64_t v = itempaint::ReadLeadingNumber(p, nullptr, &relative);
        if (percent) v = v * ref / 100;
        // The sum is made in 64 bits and clamped before narrowing, so a large current value cannot
        // overflow it.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>((relative ? current : base) + v, -kNumberLimit, kNumberLimit));
    };
    point->x = value(point->x, origin.x, reference.cx);
    // Without a comma directly after the first number, y keeps its value.
    if (*p == ',') {
        ++p;
        point->y = value(point->y, origin.y, reference.cy);
    }
    // On to the next comma (the list goes on) or past the next colon, never past a full stop.
    while (*p && *p != ',' && *p != ':' && *p != '.') ++p;
    if (*p == ':') ++p;
    *cursor = p;
}

// Hands out the bytes between the skipped prefix and the terminator. With skip 1 and ';', "F12;x"
// gives "12" with length 2 and leaves the cursor at "x".
void TakeArgument(std::int32_t skip, const char** cursor, const char** start, std::int32_t* length, char terminator) {
    if (!cursor || !*cursor) return;
    const char* p = *cursor;
    for (std::int32_t i = 0; i < skip && *p; ++i) ++p;
    const char* s = p;
    while (*p && *p != terminator) ++p;
    if (start) *start = s;
    if (length) *length = static_cast<std::int32_t>(p - s);
    // A missing terminator takes the rest of the text and leaves the cursor on the zero, so a
    // further call gives an empty argument.
    if (*p) ++p;
    *cursor = p;
}
