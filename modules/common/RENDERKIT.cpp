/*
 * Keeps renderer styles by ID, loads them from a sectioned file and draws map objects with them.
 * Loading hands each section to the renderer's own style reader and stores the result in a counted
 * collection, which is also open to automation callers. Drawing needs a device context and a
 * transform set beforehand; it looks up the style, fetches the object's record and picks line or
 * text drawing by the record's class. The free functions at the end shift a polyline sideways, in
 * doubles, and write it back as integer device points.
 */
#include "modules/common/RENDERKIT.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/syscolours.h"
#include "platform/sys/sys.h"

namespace renderkit {

namespace {

constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRetText[] = {{"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr com::ParamDesc kItem[] = {{"Index", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// The map's records compared as their bytes, unsigned: the ID's four bytes from the least
// significant one, then the address's.
int CompareIDBytes(std::int32_t a, std::int32_t b) {
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    // The order is not numeric: 256 has a lowest byte of 0 and 1 has a lowest byte of 1, so 256
    // compares below 1. Code that walks the styles by position must not expect rising IDs.
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned x = (ua >> shift) & 0xFF;
        const unsigned y = (ub >> shift) & 0xFF;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Looks at the ID alone, so a pair can be found without knowing the style's address.
int CompareFirstWords(const void* a, const void* b, std::intptr_t) {
    const auto* pa = static_cast<const clsBiMapPair*>(a);
    const auto* pb = static_cast<const clsBiMapPair*>(b);
    return CompareIDBytes(static_cast<std::int32_t>(pa->first), static_cast<std::int32_t>(pb->first));
}

// The address decides between pairs of equal ID; two different styles under one ID therefore do
// not compare equal.
int ComparePairs(const void* a, const void* b, std::intptr_t context) {
    if (const int first = CompareFirstWords(a, b, context); first != 0) return first;
    const auto sa = static_cast<std::uintptr_t>(static_cast<const clsBiMapPair*>(a)->second);
    const auto sb = static_cast<std::uintptr_t>(static_cast<const clsBiMapPair*>(b)->second);
    for (unsigned shift = 0; shift < 8 * sizeof(std::uintptr_t); shift += 8) {
        const unsigned x = (sa >> shift) & 0xFF;
        const unsigned y = (sb >> shift) & 0xFF;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The caller owns the one reference returned and must release it; null means the component could
// not be created.
IStructuredFileReader* MakeRegisteredReader() {
    void* made = nullptr;
    if (FAILED(com::CoCreateInstance(structread::CLSID_StructuredFileReader, nullptr, com::CLSCTX_INPROC_SERVER,
                                     structread::IID_IStructuredFileReader, &made)))
        return nullptr;
    return static_cast<IStructuredFileReader*>(made);
}

ReaderMaker g_ReaderMaker = &MakeRegisteredReader;

}  // namespace

// Null puts the registered maker back. The setting is shared by all renderers and takes effect at
// the next DoLoadStyles.
void SetReaderMaker(ReaderMaker maker) { g_ReaderMaker = maker ? maker : &MakeRegisteredReader; }

// ---- clsRendererStyle ----

HRESULT clsRendererStyle::get_StyleID(std::int32_t* id) {
    if (!id) return E_FAIL;
    *id = m_nStyleID;
    return S_OK;
}

HRESULT clsRendererStyle::get_Name(BSTR* name) {
    if (!name) return E_FAIL;
    *name = com::BStr::from_utf8(m_strName).detach();
    return S_OK;
}

// The base refuses text and lines alike, and DrawWith hands that E_FAIL on as the result of the
// draw.
HRESULT clsRendererStyle::DrawText(const clsStyleDraw&) { return E_FAIL; }
HRESULT clsRendererStyle::DrawLine(const clsStyleDraw&) { return E_FAIL; }

com::InterfaceMap clsRendererStyle::interface_map() {
    // IDispatch is answered with the IRendererStyle pointer, which is itself a dispatch interface,
    // so both requests lead to the same base of the object.
    static const com::InterfaceEntry map[] = {com::own<clsRendererStyle, IRendererStyle>(IID_IRendererStyle),
                                              com::own<clsRendererStyle, IRendererStyle>(com::IID_IDispatch)};
    return map;
}

const com::MemberTable& clsRendererStyle::member_table() {
    static const com::Member members[] = {
        {"StyleID", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong,
         [](void* s, const com::Call& c) {
             // The void pointer is cast straight to the class, so it must have been made from a
             // clsRendererStyle pointer and not from one to another base.
             c.return_i4(static_cast<clsRendererStyle*>(s)->m_nStyleID);
             return S_OK;
         }},
        {"Name", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetText, [](void* s, const com::Call& c) {
             c.return_text(com::utf16_from_utf8(static_cast<clsRendererStyle*>(s)->m_strName));
             return S_OK;
         }}};
    static const com::MemberTable table(members);
    return table;
}

// ---- clsStyleCollection ----

clsStyleCollection::clsStyleCollection() : m_Map(&ComparePairs, &CompareFirstWords) {}

clsStyleCollection::~clsStyleCollection() {
    // The map holds addresses as plain words and knows nothing of reference counts, so the
    // reference taken in Add is given back here for each entry.
    for (std::int32_t i = GetCount() - 1; i >= 0; --i)
        if (clsRendererStyle* style = At(i)) style->Release();
}

// Stores the style under the ID and takes a reference of its own; the caller keeps, and still has
// to release, the one it came with. An ID already present gets the new style in place of the old
// one.
bool clsStyleCollection::Add(std::int32_t id, clsRendererStyle* style) {
    if (!style) return false;
    clsBiMapPair old{};
    const bool replacing = m_Map.FindByFirst(id, &old) == 0;
    if (replacing) m_Map.RemoveByFirst(id);
    if (m_Map.Add(clsBiMapPair{id, reinterpret_cast<BiMapWord>(style)}) < 0) {
        // No reference count has changed yet, so putting the former pair back is all the undoing
        // needed.
        if (replacing) m_Map.Add(old);
        return false;
    }
    // The new reference comes before the old one is released: when the same style is stored again
    // under its ID, its count goes from 1 to 2 and back, and never touches 0.
    style->AddRef();
    if (replacing) reinterpret_cast<clsRendererStyle*>(old.second)->Release();
    return true;
}

// The pointer is borrowed: no reference is added, so a caller that keeps it past a change to the
// collection must take its own, as DoDraw does.
clsRendererStyle* clsStyleCollection::Find(std::int32_t id) const {
    clsBiMapPair pair{};
    if (m_Map.FindByFirst(id, &pair) != 0) return nullptr;
    return reinterpret_cast<clsRendererStyle*>(pair.second);
}

std::int32_t clsStyleCollection::GetCount() const { return m_Map.GetCount(); }

clsRendererStyle* clsStyleCollection::At(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    clsBiMapPair pair{};
    if (m_Map.GetAt(index, &pair) != 0) return nullptr;
    return reinterpret_cast<clsRendererStyle*>(pair.second);
}

HRESULT clsStyleCollection::Item(std::int32_t index, com::IDispatch** style) {
    if (!style) return E_FAIL;
    *style = nullptr;
    // The index is a position from 0 to Count - 1, not a style ID. A position out of range gives
    // the same error as an unknown ID in DoDraw.
    clsRendererStyle* found = At(index);
    if (!found) return E_STYLE_UNKNOWN;
    *style = static_cast<IRendererStyle*>(found);
    found->AddRef();
    return S_OK;
}

HRESULT clsStyleCollection::Reserved(IUnknown** out) {
    if (out) *out = nullptr;
    return E_FAIL;
}

HRESULT clsStyleCollection::get_Count(std::int32_t* count) {
    if (!count) return E_FAIL;
    *count = GetCount();
    return S_OK;
}

com::InterfaceMap clsStyleCollection::interface_map() {
    static const com::InterfaceEntry map[] = {com::own<clsStyleCollection, IRendererStyles>(IID_IRendererStyles),
                                              com::own<clsStyleCollection, IRendererStyles>(com::IID_IDispatch)};
    return map;
}

const com::MemberTable& clsStyleCollection::member_table() {
    static const com::Member members[] = {
        {"Item", com::DISPID_AUTO, com::INVOKE_FUNC, kItem,
         [](void* s, const com::Call& c) {
             com::IDispatch* style = nullptr;
             const HRESULT hr = static_cast<clsStyleCollection*>(s)->Item(c.i4(0), &style);
             if (FAILED(hr)) return hr;
             c.result->vt = com::VT_DISPATCH;
             // The reference added by Item passes to the result, so it is not released here.
             c.result->pdispVal = style;
             return S_OK;
         }},
        {"Count", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong, [](void* s, const com::Call& c) {
             c.return_i4(static_cast<clsStyleCollection*>(s)->GetCount());
             return S_OK;
         }}};
    static const com::MemberTable table(members);
    return table;
}

// ---- Values ----

bool ReadInteger(const clsNamedValue& item, std::int32_t* out) {
    if (item.Type == CV_LONG) {
        *out = item.Value.Long;
        return true;
    }
    if (item.Type == CV_SHORT) {
        *out = item.Value.Short;
        return true;
    }
    return false;
}

bool ReadReal(const clsNamedValue& item, double* out) {
    std::int32_t whole = 0;
    // Integers are tried first, so a file may write 2 where a real such as 2.0 is expected.
    if (ReadInteger(item, &whole)) {
        *out = whole;
        return true;
    }
    if (item.Type != CV_DOUBLE) return false;
    *out = item.Value.Double;
    return true;
}

bool ReadText(const clsNamedValue& item, std::string* out) {
    if (!item.IsText()) return false;
    *out = item.GetText() ? item.GetText() : "";
    return true;
}

// A set top bit marks a system colour whose index is in the other 31 bits: -2147483633 is
// 0x8000000F and asks for system colour 15. Without that bit the value is the colour itself. The
// cast to unsigned makes the bit test work on negative values.
bool ReadColour(const clsNamedValue& item, gdi::Colour* out) {
    std::int32_t value = 0;
    if (!ReadInteger(item, &value)) return false;
    const auto bits = static_cast<std::uint32_t>(value);
    *out = (bits & 0x80000000u) ? gdi::GetSysColor(static_cast<int>(bits & 0x7FFFFFFFu)) : bits;
    return true;
}

const char* KeywordOf(const clsNamedValue& item) { return item.Name && *item.Name ? item.Name : nullptr; }

bool IsKeyword(const clsNamedValue& item, const char* keyword) {
    const char* name = KeywordOf(item);
    return name && platform::sys::equalsNoCase(name, keyword);
}

bool ElementItem(IStructuredFileReader* reader, std::int32_t index, clsNamedValue* item) {
    std::int32_t count = 0;
    // The count is asked first, so a header with too few items gives false here and GetElement
    // never sees an index beyond the end.
    if (FAILED(reader->Count(&count)) || index < 0 || index >= count) return false;
    return SUCCEEDED(reader->GetElement(index, item));
}

// ---- clsRendererCore ----

clsRendererCore::clsRendererCore(clsRendererStyle* defaultStyle, StyleSectionReader reader, bool measuresDevice)
    : m_Styles(com::make_object<clsStyleCollection>()), m_pReader(reader), m_bMeasuresDevice(measuresDevice) {
    // The collection takes its own reference. A loaded style whose final ID equals this key
    // replaces the default.
    if (defaultStyle) m_Styles->Add(DEFAULT_STYLE_KEY, defaultStyle);
    // A negative height asks GDI for the height of the characters rather than of the whole cell.
    m_FontTemplate.lfHeight = -12;
    m_FontTemplate.lfWidth = 0;
    m_FontTemplate.lfEscapement = 0;
    m_FontTemplate.lfOrientation = 0;
    m_FontTemplate.lfWeight = 400;
    m_FontTemplate.lfCharSet = 0;
    m_FontTemplate.lfOutPrecision = 7;
    m_FontTemplate.lfClipPrecision = 0x20;
    m_FontTemplate.lfQuality = 0;
    m_FontTemplate.lfPitchAndFamily = 0;
    m_FontTemplate.lfFaceName = "Arial";
}

clsRendererCore::~clsRendererCore() {
    // Gives up the renderer's reference only; a caller that got the collection from DoStyles keeps
    // it alive.
    m_Styles = nullptr;
    if (m_pTransform) m_pTransform->Release();
}

HRESULT clsRendererCore::DoLoadStyles(BSTR configSource, std::int32_t firstStyleID, std::int32_t*) {
    IStructuredFileReader* reader = g_ReaderMaker();
    if (!reader) return E_FAIL;
    const std::string path = com::bstr_to_utf8(configSource);
    if (FAILED(reader->Open(path.c_str()))) {
        reader->Release();
        return E_INVALIDARG;
    }
    // The result is held back until the reader is closed and released, so a failed load lets go of
    // the file as a good one does. Styles stored before the failure stay in the collection.
    const HRESULT hr = LoadFrom(reader, firstStyleID);
    reader->Close();
    reader->Release();
    return hr;
}

// Each round expects a section whose header holds the STYLE keyword, a type keyword, an integer
// number and optionally a name. The style reader must consume the section to its end: whatever it
// leaves would come back from the next MoveNext as something other than a section, and the load
// would fail.
HRESULT clsRendererCore::LoadFrom(IStructuredFileReader* reader, std::int32_t firstStyleID) {
    for (;;) {
        std::int32_t kind = 0;
        if (const HRESULT hr = reader->MoveNext(&kind); FAILED(hr)) return hr;
        if (kind == structread::etEOF) return S_OK;
        if (kind != structread::etSubSection) return E_FAIL;
        clsNamedValue head, type, number, name;
        if (!ElementItem(reader, 0, &head) || !IsKeyword(head, "STYLE")) return E_FAIL;
        if (!ElementItem(reader, 1, &type)) return E_FAIL;
        std::int32_t styleNumber = 0;
        if (!ElementItem(reader, 2, &number) || !ReadInteger(number, &styleNumber)) return E_FAIL;
        std::string styleName;
        // A fourth item that is no text leaves the name empty.
        if (ElementItem(reader, 3, &name) && name.IsText() && !KeywordOf(name)) ReadText(name, &styleName);
        const char* typeKeyword = KeywordOf(type);
        if (!typeKeyword) return E_FAIL;
        // The type keyword's text outlives the header: the reader reads on.
        const std::string typeName = typeKeyword;
        clsRendererStyle* style = m_pReader ? m_pReader(reader, typeName.c_str()) : nullptr;
        if (!style) return E_FAIL;
        // Set after the style reader returns, so the header's name, even an empty one, replaces a
        // name the reader gave.
        style->m_strName = styleName;
        // Wraps as the engine's 32-bit arithmetic does rather than overflow.
        const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(styleNumber) +
                                                  static_cast<std::uint32_t>(firstStyleID));
        style->m_nStyleID = id;
        // The key is the file's number plus the caller's base: number 5 with base 1000 is stored
        // as 1005. A number that occurs twice leaves the later style in place.
        const bool added = m_Styles->Add(id, style);
        style->Release();  // the maker's reference; the collection keeps its own
        if (!added) return E_OUTOFMEMORY;
    }
}

HRESULT clsRendererCore::DoTransform(IUnknown* transform) {
    // Taken before the old one is released, so setting the same transform again cannot destroy it
    // in between. Null clears the transform, and DoDraw then fails until another is set.
    if (transform) transform->AddRef();
    if (m_pTransform) m_pTransform->Release();
    m_pTransform = transform;
    return S_OK;
}

HRESULT clsRendererCore::DoDC(std::intptr_t hDC) {
    m_hDC = hDC;
    if (m_bMeasuresDevice) {
        // Cleared first, so the scale of an earlier device does not linger when the new handle
        // names none or reports no size.
        m_dPixelsPerMmX = m_dPixelsPerMmY = 0.0;
        if (gdi::DeviceContext* dc = GetDC()) {
            const int horzSize = dc->GetDeviceCaps(gdi::HORZSIZE);
            const int vertSize = dc->GetDeviceCaps(gdi::VERTSIZE);
            // Pixels across divided by millimetres across: 1920 pixels on 480 mm give 4 pixels per
            // millimetre. A size of 0 is skipped, which avoids the division and leaves the scale
            // at 0.
            if (horzSize > 0) m_dPixelsPerMmX = static_cast<double>(dc->GetDeviceCaps(gdi::HORZRES)) / horzSize;
            if (vertSize > 0) m_dPixelsPerMmY = static_cast<double>(dc->GetDeviceCaps(gdi::VERTRES)) / vertSize;
        }
    }
    return S_OK;
}

gdi::DeviceContext* clsRendererCore::GetDC() const { return gdi::DeviceContext::fromHandle(m_hDC); }

HRESULT clsRendererCore::DoDraw(IMapRenderObject* object, std::int32_t styleID, const clsRenderAttributes* attributes) {
    // A handle that names no device context is as good as none.
    if (!m_hDC || !m_pTransform || !GetDC()) return E_FAIL;
    if (!object) return E_INVALIDARG;
    // There is no fallback: an ID that is not in the collection fails instead of drawing with the
    // default style.
    clsRendererStyle* style = m_Styles->Find(styleID);
    if (!style) return E_STYLE_UNKNOWN;
    clsTrevastObjectState* record = nullptr;
    if (FAILED(object->GetRenderData(m_pTransform, &record)) || !record) return E_FAIL;
    clsStyleDraw draw;
    draw.renderer = this;
    draw.object = object;
    draw.data = record;
    draw.attributes = attributes;
    draw.pixelsPerMmX = m_dPixelsPerMmX;
    draw.pixelsPerMmY = m_dPixelsPerMmY;
    // Held while it draws: nothing it calls may let it go under it.
    com::Ptr<clsRendererStyle> held = com::Ptr<clsRendererStyle>::retain_raw(style);
    // The class in the record's head, not the object's own type, decides between line and text;
    // other classes are refused.
    if (record->stateType == CLSID_MapPolyline) return DrawWith(style, draw, false);
    if (record->stateType == CLSID_MapText) return DrawWith(style, draw, true);
    return E_FAIL;
}

HRESULT clsRendererCore::DrawWith(clsRendererStyle* style, const clsStyleDraw& draw, bool text) {
    return text ? style->DrawText(draw) : style->DrawLine(draw);
}

HRESULT clsRendererCore::DoStyles(IRendererStyles** styles) {
    if (!styles) return E_FAIL;
    *styles = m_Styles.get();
    // The caller gets a reference to the live collection, not a copy, so styles loaded later show
    // up in it too.
    m_Styles->AddRef();
    return S_OK;
}

// ---- Polyline offsetting ----

namespace {

// A line through two points: its base and unit direction; no direction when they coincide.
struct OffsetLine {
    clsOffsetPoint base;
    double dx = 0.0;
    double dy = 0.0;
    bool directed = false;
};

OffsetLine LineThrough(const clsOffsetPoint& from, const clsOffsetPoint& to) {
    OffsetLine line;
    line.base = from;
    const double ex = to.x - from.x;
    const double ey = to.y - from.y;
    const double length = std::hypot(ex, ey);
    // Coinciding points have no direction to divide out, and an infinite or NaN length would spoil
    // the later sums; both leave the line undirected.
    if (length > 0.0 && std::isfinite(length)) {
        line.dx = ex / length;
        line.dy = ey / length;
        line.directed = true;
    }
    return line;
}

// P + d x (dy, -dx); a line without direction moves nothing.
clsOffsetPoint MovedFrom(const OffsetLine& line, const clsOffsetPoint& p, double d) {
    // For a line running along +x, dx is 1 and dy is 0, so a distance of 2 moves the point from y
    // to y - 2. A negative distance moves it to the other side.
    return {p.x + d * line.dy, p.y - d * line.dx};
}

bool SamePoint(const clsOffsetPoint& a, const clsOffsetPoint& b) { return a.x == b.x && a.y == b.y; }

constexpr double MITRE_LIMIT = 4.0;

}  // namespace

clsOffsetPoint OffsetVertex(const std::vector<clsOffsetPoint>& list, std::int32_t i, double distance) {
    const auto n = static_cast<std::int32_t>(list.size());
    if (i < 0 || i >= n) return {};
    const clsOffsetPoint& v = list[static_cast<std::size_t>(i)];
    if (n < 2) return v;
    // The end points have a single neighbour and move square to that one segment; the polyline is
    // not treated as closed.
    if (i == 0) return MovedFrom(LineThrough(list[0], list[1]), v, distance);
    if (i == n - 1) return MovedFrom(LineThrough(list[static_cast<std::size_t>(n - 2)], v), v, distance);

    std::int32_t previous = i;
    // Steps over neighbours lying on the vertex itself, since they give no direction. In A, B, B,
    // C both copies of B find A and C and so move to the same place. The walk wraps round the list
    // and stops on coming back to i, which ends it even when all points coincide.
    do {
        previous = previous == 0 ? n - 1 : previous - 1;
    } while (previous != i && SamePoint(list[static_cast<std::size_t>(previous)], v));
    std::int32_t next = i;
    do {
        next = next == n - 1 ? 0 : next + 1;
    } while (next != i && SamePoint(list[static_cast<std::size_t>(next)], v));
    const OffsetLine in = LineThrough(list[static_cast<std::size_t>(previous)], v);
    const OffsetLine out = LineThrough(v, list[static_cast<std::size_t>(next)]);
    if (!in.directed) return MovedFrom(out, v, distance);
    // For unit directions this is the sine of the turn. Near 0 the lines run straight on or double
    // back, they have no usable crossing, and dividing by it would throw the corner far away; the
    // incoming line's shift is used instead.
    const double cross = in.dx * out.dy - in.dy * out.dx;
    if (!out.directed || std::abs(cross) < 1e-12) return MovedFrom(in, v, distance);

    // Both lines moved sideways; their crossing is the mitred corner.
    const clsOffsetPoint a = MovedFrom(in, v, distance);
    const clsOffsetPoint b = MovedFrom(out, v, distance);
    // Distance along the incoming line to the crossing. With in (1, 0), out (0, 1), v (10, 0) and
    // distance 2, a is (10, -2), b is (12, 0), cross is 1 and t is 2, so the corner is (12, -2).
    const double t = ((b.x - a.x) * out.dy - (b.y - a.y) * out.dx) / cross;
    clsOffsetPoint corner{a.x + t * in.dx, a.y + t * in.dy};
    const double reach = std::hypot(corner.x - v.x, corner.y - v.y);
    const double limit = MITRE_LIMIT * std::abs(distance);
    // A sharp turn pushes the crossing far out. The corner is then pulled back towards the vertex
    // in the same direction: at distance 2 the limit is 8, so a reach of 20 is scaled by 0.4.
    if (reach > limit && reach > 0.0) {
        const double k = limit / reach;
        corner = {v.x + (corner.x - v.x) * k, v.y + (corner.y - v.y) * k};
    }
    return corner;
}

std::vector<clsOffsetPoint> OffsetPolyline(const std::vector<clsOffsetPoint>& list, double distance) {
    // A separate list is needed because each corner is worked out from its neighbours' unmoved
    // positions.
    std::vector<clsOffsetPoint> moved(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        moved[i] = OffsetVertex(list, static_cast<std::int32_t>(i), distance);
    return moved;
}

// Converting an out-of-range double to an integer is undefined in C++, so the value is clamped
// first: 1e12 becomes 2147483647. Fractions are cut towards zero, so -3.7 gives -3.
std::int32_t Truncated(double value) {
    if (std::isnan(value)) return 0;
    const double limit = 2147483647.0;
    return static_cast<std::int32_t>(std::trunc(std::clamp(value, -limit, limit)));
}

// Capacity counts points, not integers: 10 points take 20 integers, x before y. A buffer that is
// large enough is reused, so start with a null pointer and capacity 0 and pass the same pair each
// time.
bool PointListToPoints(const std::vector<clsOffsetPoint>& list, std::int32_t** buffer, std::int32_t* capacity) {
    if (!buffer || !capacity) return false;
    const auto length = static_cast<std::int32_t>(list.size());
    if (*capacity < length) {
        if (length > MAX_OFFSET_ALLOCATION) return false;
        auto* grown = new (std::nothrow) std::int32_t[static_cast<std::size_t>(length) * 2];
        if (!grown) return false;
        // Freed after the new block is in hand, so a failed allocation leaves the caller's buffer
        // and capacity as they were. The buffer must therefore come from new[]; its old contents
        // are not carried over.
        delete[] *buffer;
        *buffer = grown;
        *capacity = length;
    }
    for (std::int32_t i = 0; i < length; ++i) {
        (*buffer)[2 * i] = Truncated(list[static_cast<std::size_t>(i)].x);
        (*buffer)[2 * i + 1] = Truncated(list[static_cast<std::size_t>(i)].y);
    }
    return true;
}

void OffsetDevicePolyline(const std::int32_t* points, std::int32_t count, std::int32_t** buffer,
                          std::int32_t* capacity, double distance) {
    if (!points || count < 0) return;
    std::vector<clsOffsetPoint> list(static_cast<std::size_t>(count));
    // The input is copied before the output buffer is touched, so the points may lie in that
    // buffer.
    for (std::int32_t i = 0; i < count; ++i) list[static_cast<std::size_t>(i)] = {points[2 * i] * 1.0, points[2 * i + 1] * 1.0};
    PointListToPoints(OffsetPolyline(list, distance), buffer, capacity);
}

// Pairs with the new[] in PointListToPoints; null is accepted. The caller must reset its pointer
// and capacity before using them again.
void FreePoints(std::int32_t* buffer) { delete[] buffer; }

}  // namespace renderkit
