/*
 * Places a string on the map as a measured, rotated box held in the feature's point list: point 0
 * is the insertion point and points 1 to 4 are the corners. Setters that affect the box store
 * their field and call Layout, which asks Measure for the size, works out the alignment and
 * rewrites the corners around the unchanged insertion point. Moving and transforming work on the
 * stored points directly, without measuring again. Geometry is changed between BeginGeometryChange
 * and NotifyChange, and that order has to be kept. GetState and GetRenderState read the fields and
 * corners out into records for callers outside the class.
 */
#include "core/objects/TEXT.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/view/FMAP.h"
#include "core/view/SURFACE.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "orbel/DXFORM.h"

// Measure reads this on every call, so a change takes effect at a text's next Layout; boxes
// already stored keep their old size until then.
bool UseDCFontMeasurement = false;

namespace {

// A zero vector gives (0, 0) and length 0 instead of a division by zero. Transform tests the
// returned lengths before it relies on the directions.
clsDPoint Unit(double dx, double dy, double* length) {
    *length = std::hypot(dx, dy);
    return *length > 0.0 ? clsDPoint(dx / *length, dy / *length) : clsDPoint(0.0, 0.0);
}

// The current font map's code for the name: 0 without a map, a name or an entry of that name.
std::int32_t FontCodeOf(const char* fontName) {
    const clsFontMap* map = GetCurrentFontMap();
    return map && fontName ? map->FindFontCode(fontName) : 0;
}

}  // namespace

// ---- Construction ----

namespace {
// The base constructor takes its points by address, so the default text needs one point to refer
// to.
const clsDPoint EMPTY_POINT;
}

clsText::clsText() : clsFeature(0, 1, &EMPTY_POINT, false) {}

// With a null text nothing is laid out and the geometry stays the single insertion point;
// CornerPoint then answers with that point for every corner.
clsText::clsText(std::int32_t id, const char* text, const clsDPoint& point) : clsFeature(id, 1, &point, false) {
    if (text) {
        m_strText = text;
        Layout();
    }
}

clsText::clsText(std::int32_t id, const char* text, const char* fontName, const clsDPoint& point,
                 std::int32_t fontCode, const clsTextStyle& style)
    : clsFeature(id, 1, &point, false) {
    if (text) m_strText = text;
    SetTextStyle(style);
    // A name that is given wins over the code even when the font map does not know it: the result
    // is then 0, not fontCode. This has to be settled before Layout, which measures with
    // m_nFontCode.
    m_nFontCode = fontName && *fontName ? FontCodeOf(fontName) : fontCode;
    Layout();
}

clsText::clsText(std::int32_t areaID, std::int32_t id, const clsDPoint& point, const char* text,
                 const char* fontName, std::int32_t fontCode, const clsTextStyle& style, double spacing,
                 std::int8_t charSize)
    : clsFeature(id, 1, &point, false) {
    SetAreaID(areaID);
    SetCharSize(charSize);
    if (text) m_strText = text;
    SetTextStyle(style);
    // Spacing is not part of the style record, so it is set separately, and before Layout, which
    // adds it to the width.
    m_dSpacing = spacing;
    m_nFontCode = fontName && *fontName ? FontCodeOf(fontName) : fontCode;
    Layout();
}

clsText::clsText(std::int32_t areaID, std::int32_t id, std::int32_t count, const clsDPoint* points,
                 const Rectangle& bounds, const char* text, const char* fontName, std::int32_t fontCode,
                 const clsTextStyle& style, double spacing, std::int8_t charSize)
    : clsFeature(id, count, points, false) {
    SetAreaID(areaID);
    SetCharSize(charSize);
    // The stored corners and bounds are taken as they come, so the text keeps its saved box even
    // if the current fonts would measure differently. The points are expected as the insertion
    // point followed by corners 1 to 4; for a missing corner CornerPoint falls back to the
    // insertion point.
    MutableList()->SetBounds(bounds);
    if (text) m_strText = text;
    SetTextStyle(style);
    m_dSpacing = spacing;
    m_nFontCode = fontName && *fontName ? FontCodeOf(fontName) : fontCode;
}

clsText::~clsText() {
    // The most derived destructor runs first, so a class below this one that has already entered
    // its ID keeps it. The base destructors, which run after this, find a value that is no longer
    // 0.
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_TEXT;
}

// ---- Replaced operations ----

clsWrapperBase* clsText::CreateWrapper() { return NewMapTextWrapper(); }

clsWrapperPool* clsText::GetWrapperPool() { return GetTextWrapperPool(); }

// The target's kind decides how much is copied: a text takes everything, another feature only the
// feature part, anything else only the drawn-object part. The casts choose the CopyFrom overload
// for that level.
clsDrawnObject* clsText::Clone(clsDrawnObject* target) const {
    if (!target) target = new clsText();
    if (target->IsKindOf(CLASSID_TEXT))
        static_cast<clsText*>(target)->CopyFrom(this);
    else if (target->IsKindOf(CLASSID_FEATURE))
        static_cast<clsFeature*>(target)->CopyFrom(static_cast<const clsFeature*>(this));
    else
        target->CopyFrom(static_cast<const clsDrawnObject*>(this));
    return target;
}

std::int32_t clsText::GetClassID() const { return CLASSID_TEXT; }

bool clsText::IsKindOf(std::int32_t classID) const { return classID == CLASSID_TEXT || clsFeature::IsKindOf(classID); }

void clsText::MoveTo(const clsDPoint& point) {
    clsFeaturePointRef ref;
    ref.Set(point, GetAreaID(), GetID(), 0);
    MovePointTo(ref);
}

// Code in this class that needs the real number of stored points must ask the point list, as
// Transform and Layout do, since this count leaves out the corners.
std::int32_t clsText::GetCount() const { return 1; }

// The index in the reference is not looked at: whichever point it names, the whole list is shifted
// by the distance from the insertion point to the target. The corners travel along, so no layout
// is needed.
std::int32_t clsText::MovePointTo(const clsFeaturePointRef& ref) {
    clsDPoint insertion;
    List()->GetPoint(0, &insertion);
    const clsDPoint& target = ref.GetPoint();
    BeginGeometryChange();
    MutableList()->Transform(clsTransform(1.0, 0.0, 0.0, 1.0, target.x - insertion.x, target.y - insertion.y));
    NotifyChange(NOTIFY_MOVED);
    return 0;
}

void clsText::Transform(const clsTransform& transform, std::int32_t afterCode) {
    BeginGeometryChange();
    // Size and spacing are scaled for mirrors and other transforms alike, so that a later Layout
    // builds a box of the transformed size and not of the old one.
    const double scale = transform.GetScale();
    m_dFontSize *= scale;
    m_dSpacing *= scale;
    // A mirror turns the plane over; the sign of the determinant says so even where a and d
    // are both 0 (a reflection across a diagonal), which the signs of a and d alone miss.
    const double determinant = transform.A() * transform.D() - transform.B() * transform.C();
    // Written as a negation so that a determinant of 0 or NaN also takes this plain path.
    if (!(determinant < 0.0)) {
        clsFeature::Transform(transform, afterCode);
        // The turn is added in unsigned arithmetic, so the sum wraps round instead of overflowing
        // a signed type.
        m_nAngle = static_cast<BinaryAngle>(static_cast<std::uint32_t>(m_nAngle) +
                                             static_cast<std::uint32_t>(BinaryAngleOfVector(transform)));
        return;
    }
    // The general codes are replaced by the one for a transform; a more specific code from the
    // caller is passed on as it is.
    if (afterCode == 0 || afterCode == NOTIFY_GEOMETRY_CHANGED) afterCode = NOTIFY_TRANSFORMED;
    // A mirror: the box comes out the wrong way round, so its corners are renamed to make it
    // upright again and the insertion point keeps its place in the box. The box's axes are
    // the mapped directions of the text's own, not read off the rounded corners.
    const double radians = BinaryAngleToRadians(m_nAngle);
    const double cs = std::cos(radians), sn = std::sin(radians);
    double along = 0.0, up = 0.0;
    const clsDPoint e1 =
        Unit(transform.A() * cs + transform.B() * sn, transform.C() * cs + transform.D() * sn, &along);
    const clsDPoint e4 =
        Unit(-transform.A() * sn + transform.B() * cs, -transform.C() * sn + transform.D() * cs, &up);
    clsPointList* list = MutableList();
    list->Transform(transform);
    // Without all four corners, or when an axis has collapsed to zero length, there is no box to
    // rename. The points then stay as transformed and the angle is kept.
    if (list->GetCount() >= 5 && along > 0.0 && up > 0.0) {
        clsDPoint p[5];
        for (std::int32_t i = 0; i < 5; ++i) list->GetPoint(i, &p[i]);
        const clsDPoint offset(p[0].x - p[1].x, p[0].y - p[1].y);
        // The offset's share along the baseline (or across it) changes sign in the box's own
        // frame; on an unturned text that is the world x (or y) of the offset.
        double s = offset.x * e1.x + offset.y * e1.y;
        double t = offset.x * e4.x + offset.y * e4.y;
        clsDPoint direction = e1;
        // The sign of A picks which pair of sides changes names. Here top and bottom are exchanged
        // and the baseline direction stays; in the other branch left and right are exchanged.
        if (transform.A() >= 0.0) {
            std::swap(p[1], p[4]);
            std::swap(p[2], p[3]);
            t = -t;
        } else {
            std::swap(p[1], p[2]);
            std::swap(p[3], p[4]);
            s = -s;
            // After a left-right mirror the mapped baseline runs from the new right end to the new
            // left end, so the reading direction is its opposite.
            direction = clsDPoint(-e1.x, -e1.y);
        }
        // Example: an unturned box from (0, 0) to (10, 4) with insertion point (0, 1) is mirrored
        // by y to -y. The old top left becomes the bottom left at (0, -4), e4 is (0, -1) and t
        // goes from 1 to -1, so the insertion point lands on (0, -3), again 1 above the bottom.
        // Its z and precision are kept.
        p[0] = clsDPoint(p[1].x + s * e1.x + t * e4.x, p[1].y + s * e1.y + t * e4.y, p[0].z, p[0].precision);
        for (std::int32_t i = 0; i < 5; ++i) list->SetPoint(i, p[i]);
        m_nAngle = DirectionToBinaryAngle(direction.x, direction.y);
    }
    NotifyChange(afterCode);
}

HRESULT clsText::GetState(clsTrevastObjectState** out, const GUID* stateType) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // A null pointer and a null GUID both mean the default type. The output has already been
    // cleared, so a refused type leaves the caller with a null pointer.
    if (stateType && !stateType->is_null() && *stateType != TEXT_STATE_TYPE) return E_FAIL;
    auto* state = new clsTextState;
    state->header.version = TEXT_STATE_VERSION;
    state->header.size = static_cast<std::int32_t>(sizeof(clsTextState));
    state->header.stateType = TEXT_STATE_TYPE;
    FillStateHeader(&state->header);
    state->text = m_strText.c_str();
    state->fontSize = m_dFontSize;
    state->hAlignment = m_nHAlign;
    state->vAlignment = m_nVAlign;
    GetInsertionPoint(&state->position);
    state->angle = m_nAngle;
    state->fontName = GetFontName();
    state->fontCode = m_nFontCode;
    state->fontSizeAgain = m_dFontSize;
    state->fontWeight = m_nFontWeight;
    state->flags = m_nStyle & (TEXT_ITALIC | TEXT_UNDERLINE | TEXT_STRIKEOUT);
    GetBounds(&state->bounds);
    // The record's order differs from the point order, which goes round the box (3 is top right, 4
    // is top left). A plain loop over 1 to 4 would exchange the two top corners.
    state->corners[0] = CornerPoint(TEXT_CORNER_BOTTOM_LEFT);
    state->corners[1] = CornerPoint(TEXT_CORNER_BOTTOM_RIGHT);
    state->corners[2] = CornerPoint(TEXT_CORNER_TOP_LEFT);
    state->corners[3] = CornerPoint(TEXT_CORNER_TOP_RIGHT);
    *out = &state->header;
    return S_OK;
}

HRESULT clsText::FreeState(clsTrevastObjectState* state) {
    if (!state) return E_INVALIDARG;
    if (state->stateType != TEXT_STATE_TYPE) return E_FAIL;
    // The cast back relies on the header being the first member of clsTextState, as GetState hands
    // out the header's address.
    delete reinterpret_cast<clsTextState*>(state);
    return S_OK;
}

namespace {

// The weights of the text's four weight codes, as the drawing surface makes them.
constexpr std::int32_t RENDER_WEIGHTS[] = {400, 300, 700, 800};

clsTextRenderState& SharedTextRenderState() {
    static clsTextRenderState state;
    return state;
}

}  // namespace

HRESULT clsText::GetRenderState(IUnknown* renderer, clsTrevastObjectState** state) {
    clsTransform transform;
    if (const HRESULT hr = RendererTransform(renderer, state, &transform); FAILED(hr)) return hr;

    clsTextRenderState& record = SharedTextRenderState();
    // The record is shared by all texts, so it is reset first; otherwise a turn or a face name
    // from the previous text could remain where this call sets none.
    record = clsTextRenderState();
    record.header.version = TEXT_STATE_VERSION;
    record.header.size = static_cast<std::int32_t>(sizeof(clsTextRenderState));
    record.header.stateType = TEXT_STATE_TYPE;
    record.text = m_strText.c_str();
    clsDPoint insertion;
    GetInsertionPoint(&insertion);
    transform.ToDevicePoint(insertion, &record.x, &record.y, RENDER_DEVICE_LIMIT);

    // The box's left edge and baseline on the device give the cell height and the turn.
    const clsDPoint bottomLeft = transform.TransformPoint(CornerPoint(TEXT_CORNER_BOTTOM_LEFT));
    const clsDPoint bottomRight = transform.TransformPoint(CornerPoint(TEXT_CORNER_BOTTOM_RIGHT));
    const clsDPoint topLeft = transform.TransformPoint(CornerPoint(TEXT_CORNER_TOP_LEFT));
    clsRenderLogFont& font = record.font;
    const double height = std::hypot(topLeft.x - bottomLeft.x, topLeft.y - bottomLeft.y);
    // The height is held between 1 and 32767, so a text too small to see still asks for a cell of
    // 1 pixel: a height of 0.3 rounds to 0 and becomes 1. A height that is not finite also gives
    // 1.
    font.lfHeight = std::isfinite(height) ? static_cast<std::int32_t>(std::clamp(std::lround(height), 1L, 32767L)) : 1;
    const double dx = bottomRight.x - bottomLeft.x;
    const double dy = bottomRight.y - bottomLeft.y;
    if (std::isfinite(dx) && std::isfinite(dy) && (dx != 0.0 || dy != 0.0)) {
        // Device y runs downwards: anticlockwise on the screen is towards negative y.
        const long tenths = std::lround(std::atan2(-dy, dx) * 1800.0 / M_PI);
        // Brings the angle into 0 to 3599, since % keeps the sign of a negative value. A baseline
        // running straight down the screen gives -900 and ends as 2700; one running straight up
        // gives 900.
        font.lfEscapement = static_cast<std::int32_t>(((tenths % 3600) + 3600) % 3600);
    }
    // A weight code outside the table falls back to entry 0: code 2 gives 700, code 7 gives 400.
    font.lfWeight = RENDER_WEIGHTS[m_nFontWeight >= 0 && m_nFontWeight < 4 ? m_nFontWeight : 0];
    font.lfItalic = GetFontItalic() ? 1 : 0;
    font.lfUnderline = IsUnderline() ? 1 : 0;
    font.lfStrikeOut = IsStrikeout() ? 1 : 0;
    // The size limit cuts a long name to 31 bytes and keeps the closing zero.
    if (const char* face = GetFontName()) std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face);
    *state = &record.header;
    return clsDrawnObject::GetRenderState(renderer, state);
}

// This is the bottom edge of the box in reading direction, the line that TEXT_VALIGN_DESCENDER
// aligns to. TEXT_VALIGN_BASELINE aligns to a line higher by the descent.
clsSegment* clsText::GetBaseline(clsSegment* out) const {
    out->Set(CornerPoint(TEXT_CORNER_BOTTOM_LEFT), CornerPoint(TEXT_CORNER_BOTTOM_RIGHT));
    return out;
}

void clsText::IndexOfNearest(clsPointPair* query, std::int32_t) const {
    clsDPoint insertion;
    List()->GetPoint(0, &insertion);
    // The distance is rounded down to a whole number, so 7.8 is reported as 7. The corners are not
    // considered, in keeping with GetCount.
    query->distance = std::floor(insertion.Distance(query->target));
    query->found = insertion;
    query->index = 0;
}

// ---- Text operations ----

clsText* clsText::CopyFrom(const clsText* other) {
    // Every field of the class has to be listed below; a new member left out would be lost in
    // Clone as well.
    if (other == this) return this;
    m_strText = other->m_strText;
    m_nAngle = other->m_nAngle;
    m_nVAlign = other->m_nVAlign;
    m_nHAlign = other->m_nHAlign;
    m_dSpacing = other->m_dSpacing;
    m_dFontSize = other->m_dFontSize;
    m_nFontWeight = other->m_nFontWeight;
    m_nStyle = other->m_nStyle;
    m_nFontCode = other->m_nFontCode;
    clsFeature::CopyFrom(static_cast<const clsFeature*>(other));
    return this;
}

void clsText::GetAlignment(std::int32_t* vertical, std::int32_t* horizontal) const {
    if (vertical) *vertical = m_nVAlign;
    if (horizontal) *horizontal = m_nHAlign;
}

void clsText::SetAlignment(std::int32_t vertical, std::int32_t horizontal) {
    if (vertical == m_nVAlign && horizontal == m_nHAlign) return;
    m_nVAlign = vertical;
    m_nHAlign = horizontal;
    // Layout keeps the insertion point where it is, so a new alignment shifts the box around that
    // point.
    Layout();
}

std::int32_t clsText::GetHAlignment() const { return m_nHAlign; }
std::int32_t clsText::GetVAlignment() const { return m_nVAlign; }
BinaryAngle clsText::GetAngle() const { return m_nAngle; }

void clsText::SetAngle(BinaryAngle angle) {
    if (angle == m_nAngle) return;
    m_nAngle = angle;
    Layout();
}

// ---- Accessors ----

void clsText::SetText(const char* text) {
    m_strText = text ? text : "";
    Layout();
}

void clsText::SetFontSize(double size) {
    if (size == m_dFontSize) return;
    m_dFontSize = size;
    Layout();
}

std::int32_t clsText::GetFontSizeScaled() const {
    // The comparisons that follow are negated so that NaN, which fails every comparison, returns
    // INT32_MIN and never reaches the cast, where it would be undefined.
    const double scaled = std::round(m_dFontSize / FONT_SIZE_SCALE);
    // Held within 32 bits: a size from outside may be anything.
    if (!(scaled > -2147483648.0)) return INT32_MIN;
    if (!(scaled < 2147483647.0)) return INT32_MAX;
    return static_cast<std::int32_t>(scaled);
}

void clsText::SetFontCode(std::int32_t code) {
    m_nFontCode = code;
    // Lays out even when the code is unchanged, unlike SetFont, so setting the same code again
    // measures the text anew.
    Layout();
}

const char* clsText::GetFontName() const {
    const clsFontMap* map = GetCurrentFontMap();
    return map ? map->GetFontName(m_nFontCode) : DEFAULT_LOGICAL_FONT;
}

void clsText::SetFont(const char* fontName) {
    // A name the font map does not know becomes code 0, so it replaces the present font instead of
    // leaving it.
    const std::int32_t code = FontCodeOf(fontName);
    if (code == m_nFontCode) return;
    m_nFontCode = code;
    Layout();
}

void clsText::SetFontWeight(std::int32_t weight) {
    if (weight == m_nFontWeight) return;
    m_nFontWeight = weight;
    Layout();
}

void clsText::SetFontItalic(std::int32_t flag) {
    // Only bit 0 of the flag counts: 1 and -1 switch italic on, 0 and 2 switch it off. The other
    // style bits are kept.
    m_nStyle = static_cast<std::uint8_t>((m_nStyle & ~TEXT_ITALIC) | (flag & 1 ? TEXT_ITALIC : 0));
    Layout();
}

void clsText::SetUnderline(std::int32_t flag) {
    m_nStyle = static_cast<std::uint8_t>((m_nStyle & ~TEXT_UNDERLINE) | (flag & 1 ? TEXT_UNDERLINE : 0));
}

void clsText::SetStrikeout(std::int32_t flag) {
    m_nStyle = static_cast<std::uint8_t>((m_nStyle & ~TEXT_STRIKEOUT) | (flag & 1 ? TEXT_STRIKEOUT : 0));
}

void clsText::SetCharacterSpacing(double spacing) {
    if (spacing == m_dSpacing) return;
    m_dSpacing = spacing;
    Layout();
}

// The record has no place for the font code or the character spacing; a caller who wants to
// rebuild the text must fetch those separately.
void clsText::GetTextStyle(clsTextStyle* out) const {
    if (!out) return;
    out->angle = m_nAngle;
    out->vAlignment = m_nVAlign;
    out->hAlignment = m_nHAlign;
    out->fontSize = m_dFontSize;
    out->fontWeight = m_nFontWeight;
    out->italic = GetFontItalic() ? 1 : 0;
    out->underline = IsUnderline() ? 1 : 0;
    out->strikeout = IsStrikeout() ? 1 : 0;
}

void clsText::SetTextStyle(const clsTextStyle& style) {
    m_nAngle = style.angle;
    m_nVAlign = style.vAlignment;
    m_nHAlign = style.hAlignment;
    m_dFontSize = style.fontSize;
    m_nFontWeight = style.fontWeight;
    // All three bits are replaced, not merged, and any nonzero byte counts as set. A caller that
    // changes the style of a text with a box must call Layout afterwards, as the constructors do.
    m_nStyle = static_cast<std::uint8_t>((style.italic ? TEXT_ITALIC : 0) | (style.underline ? TEXT_UNDERLINE : 0) |
                                         (style.strikeout ? TEXT_STRIKEOUT : 0));
}

void clsText::GetInsertionPoint(clsDPoint* out) const {
    if (out) List()->GetPoint(0, out);
}

clsDPoint clsText::CornerPoint(std::int32_t corner) const {
    clsDPoint point;
    // A nonzero result from GetPoint means the list has no such point.
    if (List()->GetPoint(corner, &point) != 0) List()->GetPoint(0, &point);
    return point;
}

std::int32_t clsText::GetCorner(std::int32_t corner, clsDPoint* out) const {
    // The range test relies on bottom left being the lowest corner number and top left the
    // highest. Index 0, the insertion point, is refused.
    if (corner < TEXT_CORNER_BOTTOM_LEFT || corner > TEXT_CORNER_TOP_LEFT) return -1;
    if (out) *out = CornerPoint(corner);
    return 0;
}

std::int32_t clsText::SetCorner(std::int32_t corner, const clsDPoint& point) {
    if (corner < TEXT_CORNER_BOTTOM_LEFT || corner > TEXT_CORNER_TOP_LEFT) return -1;
    clsDPoint insertion;
    List()->GetPoint(0, &insertion);
    const clsDPoint at = CornerPoint(corner);
    clsFeaturePointRef ref;
    // The insertion point is sent as far as the corner has to go. With the insertion point at (10,
    // 10), the corner at (14, 12) and the wanted point (20, 20), it goes to (16, 18), a shift of
    // (6, 8) that brings the corner to (20, 20).
    ref.Set(clsDPoint(point.x + insertion.x - at.x, point.y + insertion.y - at.y, insertion.z, insertion.precision),
            GetAreaID(), GetID(), 0);
    MovePointTo(ref);
    return 0;
}

// Measured between the stored corners, so it holds at any angle; it is 0 for a text that has no
// corners yet.
double clsText::GetTextWidth() const {
    return CornerPoint(TEXT_CORNER_BOTTOM_LEFT).Distance(CornerPoint(TEXT_CORNER_BOTTOM_RIGHT));
}

void clsText::SetTextWidth(double width) {
    const auto n = static_cast<std::int16_t>(CountTextCharacters(m_strText));
    // No characters to spread the width over.
    if (n == 0) return;
    const double k = m_nHAlign == TEXT_HALIGN_CENTRE ? 2.0 : 1.0;
    // The inner bracket takes the present spacing out again to recover the natural width. For a
    // left-aligned text of 5 characters, natural width 100 and no spacing, a width of 120 gives
    // (120 - 100) / 5 = 4. Layout then makes a box of 116 with a spacing of 4 after it, and asking
    // for 120 again yields 4 once more.
    m_dSpacing = (width - (GetTextWidth() - n * m_dSpacing + k * m_dSpacing)) / n;
    Layout();
}

// ---- Layout ----

void clsText::Measure(double* width, double* height, double* h, double* a, double* d) const {
    *width = *height = *h = *a = *d = 0.0;
    const clsFontMap* map = GetCurrentFontMap();
    // Without a current view the drawing surface cannot measure: the font map does, whatever
    // UseDCFontMeasurement says.
    if (clsGdiSurface* surface = UseDCFontMeasurement ? GetCurrentSurface() : nullptr) {
        SurfaceFontDescription font;
        font.face = map ? map->GetPhysicalFontName(m_nFontCode) : "Times New Roman";
        font.height = GetFontSizeScaled();
        font.angle = BinaryAngleToDegrees(m_nAngle);
        font.weight = m_nFontWeight;
        font.italic = GetFontItalic();
        font.underline = IsUnderline();
        font.strikeOut = IsStrikeout();
        // The font has to be set before the two queries that follow, as both answer for the
        // surface's present font.
        surface->SetFont(font);
        const clsFontMetrics metrics = surface->GetTextMetrics();
        const SurfaceTextSize extent = surface->MeasureText(m_strText.c_str());
        *width = extent.cx;
        *height = extent.cy;
        *h = metrics.height;
        *a = metrics.ascent;
        *d = metrics.descent;
        return;
    }
    if (!map) return;
    const clsFontDef* font = map->GetDefaultFont(m_nFontCode);
    if (!font) return;
    const double s = GetFontSizeScaled();
    // Both ways of measuring use the whole-number scaled size. This one also adds the font's
    // average character width to the extent, which the surface's extent does not get.
    const clsDSize extent = font->MeasureText(m_strText, s);
    const clsFontMetrics metrics = font->GetMetrics(s);
    *width = extent.Width() + metrics.averageCharWidth;
    *height = extent.Height();
    *h = metrics.height;
    *a = metrics.ascent;
    *d = metrics.descent;
}

void clsText::Layout() {
    BeginGeometryChange();
    clsDPoint insertion;
    List()->GetPoint(0, &insertion);
    if (m_strText.empty()) {
        // An empty string has nothing to measure, so the corners are put on the insertion point
        // and no box from an earlier string remains.
        for (std::int32_t i = 1; i <= 4; ++i) SetPoint(i, insertion);
        NotifyChange(NOTIFY_COMMITTED);
        return;
    }

    double w = 0.0, height = 0.0, h = 0.0, a = 0.0, d = 0.0;
    Measure(&w, &height, &h, &a, &d);
    const double spacing = m_dSpacing;
    w += static_cast<double>(CountTextCharacters(m_strText)) * spacing;

    // v is the height of the insertion point above the bottom of the box. With ascent 9, descent 3
    // and metric height 12 it is 3 for the baseline, 7.5 for the middle of the ascender and 12 for
    // the top. An unknown alignment counts as descender.
    double v = 0.0;
    switch (m_nVAlign) {
        case TEXT_VALIGN_BASELINE: v = d; break;
        case TEXT_VALIGN_MID_ASCENDER: v = d + a / 2.0; break;
        case TEXT_VALIGN_TOP: v = h; break;
        default: v = 0.0; break;
    }
    // u is the insertion point's place along the spaced width w: for w = 50 it is 0 on the left,
    // 25 centred and 50 on the right. An unknown alignment counts as left.
    double u = 0.0, p = 0.0, q = spacing;
    if (m_nHAlign == TEXT_HALIGN_CENTRE) {
        u = w / 2.0;
        p = q = spacing;
    } else if (m_nHAlign == TEXT_HALIGN_RIGHT) {
        u = w;
        p = spacing;
        q = 0.0;
    }
    const clsDPoint box[4] = {clsDPoint(p, 0.0), clsDPoint(w - p - q, 0.0), clsDPoint(w - p - q, height),
                              clsDPoint(p, height)};
    const double radians = BinaryAngleToRadians(m_nAngle);
    const double c = std::cos(radians), s = std::sin(radians);
    // Turns the box and shifts it so that (u, v) lands exactly on the insertion point. At a
    // quarter turn with u = 50, v = 3 and insertion point (100, 100) the shift is (103, 50), and
    // (50, 3) maps to (-3 + 103, 50 + 50) = (100, 100).
    const clsTransform place(c, -s, s, c, insertion.x - (c * u - s * v), insertion.y - (s * u + c * v));
    clsDPoint corners[4];
    place.TransformPoints(box, corners, 4);

    clsPointList* list = MutableList();
    // The old corners go and point 0 stays, so the four new points take the indexes 1 to 4 where
    // CornerPoint looks for them.
    if (list->GetCount() > 1) list->RemovePoints(1, list->GetCount() - 1);
    // Asked again: a list may hand itself over to another form as it shrinks or grows.
    MutableList()->AddPoints(4, corners, false);
    NotifyChange(NOTIFY_COMMITTED);
}
