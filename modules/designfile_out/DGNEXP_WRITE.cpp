// The DGN exporter's element writer: the level of a feature, coordinates in units of
// resolution, element and display headers, lines, line strings, shapes, complex chains and
// shapes, texts, arcs and ellipses, and symbols as shared cell instances after the
// definitions of their shapes.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/storage/RECORDSET.h"
#include "core/view/MAPOBJ.h"
#include "modules/designfile_out/DGNEXP.h"
#include "platform/com/variant.h"

namespace designfile_out {

namespace {

constexpr double PI = 3.14159265358979323846;
// Binary angles divide the full turn into 2^32 steps, so 2^31 steps are 180 degrees.
constexpr double BINARY_HALF_TURN = 2147483648.0;
constexpr std::uint32_t FULL_SWEEP = 0xFFFFFFFFu;
// Inverting the sign bit maps signed values to unsigned ones in the same order: -1 becomes
// 0x7FFFFFFF and 0 becomes 0x80000000. Element ranges are stored in this form.
constexpr std::int32_t FLIP = static_cast<std::int32_t>(0x80000000u);
// The words a shared cell header and instance carry at 36.
constexpr std::uint16_t CELL_WORDS[6] = {57, 0, 0, 1, 1, 0};

// Truncated toward zero and held within 32 bits; not a number gives 0.
std::int32_t Truncated(double v) {
    // Converting a NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are settled before the cast.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// In a definition the first of these words, at 36, is only provisional: DefineShape overwrites it
// with the total length once the contents are written.
void PutCellWords(std::uint8_t* element) {
    for (int i = 0; i < 6; ++i) dgn::PutWord(element + 36 + 2 * i, CELL_WORDS[i]);
}

void PutName(std::uint8_t* element, const std::string& name) {
    // At most six bytes are copied. A shorter name is followed by the zeros of the cleared
    // element, so callers must pass one that is zero-filled.
    std::memcpy(element + 164, name.data(), std::min<std::size_t>(name.size(), 6));
}

// The elements of a vector shape, each with a reference of the caller's.
std::vector<IUnknown*> ElementsOf(IMapTransferShapeElements* elements) {
    std::vector<IUnknown*> out;
    IUnknown* unknown = nullptr;
    if (FAILED(elements->NewEnum(&unknown)) || !unknown) return out;
    IMapTransferElementEnum* walk = nullptr;
    unknown->QueryInterface(IID_IMapTransferElementEnum, reinterpret_cast<void**>(&walk));
    unknown->Release();
    if (!walk) return out;
    IUnknown* batch[16];
    for (;;) {
        ULONG fetched = 0;
        const HRESULT hr = walk->Next(16, batch, &fetched);
        // The elements are taken before the result is looked at, because the last batch may be
        // short and come with S_FALSE.
        for (ULONG i = 0; i < fetched; ++i) out.push_back(batch[i]);
        // An empty batch also ends the walk, so an enumerator that keeps returning S_OK without
        // elements cannot hold the loop forever.
        if (hr != S_OK || fetched == 0) break;
    }
    walk->Release();
    return out;
}

}  // namespace

std::string CellNameOf(const std::string& shapeName) {
    std::string name;
    for (char c : shapeName) {
        // Only the characters kept are counted, so "Oak tree-7" gives OAKTRE: the space is passed
        // over and the hyphen is never reached.
        if (name.size() == 6) break;
        const auto u = static_cast<unsigned char>(c);
        // The test for values below 128 keeps letters of the current locale out. The unsigned type
        // matters, as isalnum is undefined for negative characters.
        if (u < 128 && std::isalnum(u)) name.push_back(static_cast<char>(std::toupper(u)));
    }
    return name;
}

std::uint32_t DgnAngleOf(std::int32_t binary) {
    // Example: -1073741824 is -90 degrees, becomes 270 and is returned as 97200000. The largest
    // result, 129600000, fits easily in 32 bits.
    double degrees = static_cast<double>(binary) * 180.0 / BINARY_HALF_TURN;
    while (degrees < 0.0) degrees += 360.0;
    while (degrees > 360.0) degrees -= 360.0;
    return static_cast<std::uint32_t>(degrees * 360000.0);
}

std::uint8_t JustificationOf(std::int32_t horizontal, std::int32_t vertical) {
    // An unknown horizontal or vertical code gives 2, the same as codes 0 and 0. Otherwise the
    // horizontal code selects a group of six: horizontal 1 with vertical 2 gives 6 + 1 = 7, and
    // vertical 3 adds nothing.
    if (horizontal < 0 || horizontal > 2) return 2;
    std::int32_t code = horizontal * 6;
    if (vertical == 0) code += 2;
    else if (vertical == 2) code += 1;
    else if (vertical != 3) return 2;
    return static_cast<std::uint8_t>(code);
}

// ---- coordinates and headers ----

double DGNExporter::ToUorReal(double v, bool x) const {
    // Inside a shape definition coordinates are relative to the shape's own origin; the design's
    // origin is added only when an instance is placed.
    const double origin = m_nDepth > 0 ? 0.0 : (x ? m_dOriginX : m_dOriginY);
    return origin + v / m_dScale;
}

// The origin is added before the value is cut to an integer, so there is one truncation per
// coordinate.
std::int32_t DGNExporter::ToUor(double v, bool x) const { return Truncated(ToUorReal(v, x)); }

void DGNExporter::PutHeader(std::uint8_t* element, std::int32_t type, std::int32_t level, std::uint16_t wordsToFollow,
                            const Rectangle& bounds, bool complex) {
    // The type fills the high byte, the level the low six bits, and 0x80 marks an element inside a
    // complex one. Type 4 on level 10 within a complex element gives 0x048A.
    dgn::PutWord(element, static_cast<std::uint16_t>((type << 8) | (level & 0x3F) | (complex ? 0x80 : 0)));
    dgn::PutWord(element + 2, wordsToFollow);
    // The bounds go through the same conversion as the vertices, so range and points agree inside
    // and outside definitions. The file is two-dimensional, hence the zero for both z values.
    const std::int32_t range[6] = {ToUor(bounds.MinX(), true), ToUor(bounds.MinY(), false), 0,
                                   ToUor(bounds.MaxX(), true), ToUor(bounds.MaxY(), false), 0};
    for (int i = 0; i < 6; ++i) dgn::PutLong(element + 4 + 4 * i, range[i] ^ FLIP);
}

void DGNExporter::PutDisplay(std::uint8_t* element, std::uint16_t symbology) {
    dgn::PutWord(element + 28, 0);  // graphics group
    dgn::PutWord(element + 30, 0);  // attribute index
    dgn::PutWord(element + 32, 0x2000);
    dgn::PutWord(element + 34, symbology);
}

// ---- choosing ----

bool DGNExporter::ChooseLevel(std::int32_t areaID, std::int32_t featureID) {
    // Set first, so that each early return below leaves the feature on the fallback level and not
    // on that of the feature before it.
    m_nLevel = FALLBACK_LEVEL;
    // The table stays open between calls and is replaced only when the area changes, so features
    // that come grouped by area cost one opening per area.
    if ((!m_bAreaOpen || areaID != m_nOpenArea) && !OpenAreaTable(areaID)) return false;
    std::int32_t layer = 0;
    platform::com::Variant key(featureID), value;
    if (m_pAreaTable->Seek("=", key) != S_OK || m_pAreaTable->GetField("LayerID", &value) != S_OK ||
        value.change_type(platform::com::VT_I4) != S_OK)
        return false;
    layer = value.lVal;
    // The layer table was read whole at the start: its codes are at hand.
    const auto found = m_LayerCodes.find(layer);
    if (found == m_LayerCodes.end()) return false;
    const std::int32_t code = found->second;
    // Only 0-63 are levels: a larger code would run into the element's type bits.
    if (code >= 0 && code <= 63) m_nLevel = code;
    return true;
}

// Handles the features of the source as well as the members of a shape, for which DefineShape
// calls it with a depth above zero. Objects of other kinds give false and write nothing.
bool DGNExporter::WriteFeature(IUnknown* feature) {
    IMapObject* object = nullptr;
    if (FAILED(feature->QueryInterface(IID_IMapObject, reinterpret_cast<void**>(&object))) || !object) return false;
    GUID kind{};
    bool written = false;
    if (object->GetType(&kind) == S_OK &&
        (kind == CLSID_MapPolyline || kind == CLSID_MapText || kind == CLSID_MapSymbol || kind == CLSID_MapCircularArc)) {
        clsTrevastObjectState* state = nullptr;
        if (object->GetState(&state, &kind) == S_OK && state) {
            // Members of a shape have no record in the area table to look up; they keep the level
            // of the feature whose symbol caused the definition.
            if (m_nDepth == 0) ChooseLevel(state->areaID, state->id);
            if (kind == CLSID_MapPolyline) {
                // The state's layout depends on the kind of object, so each cast is valid only in
                // the branch for its own kind.
                const auto& polyline = *reinterpret_cast<const clsPolylineState*>(state);
                // WritePolyline relies on at least two points: it reads the first two without a
                // further test.
                written = polyline.count >= 2;
                if (written) WritePolyline(polyline);
            } else if (kind == CLSID_MapText) {
                WriteText(*reinterpret_cast<const clsTextState*>(state));
                written = true;
            } else if (kind == CLSID_MapCircularArc) {
                WriteArc(*reinterpret_cast<const clsCircularArcState*>(state));
                written = true;
            } else {
                written = WriteSymbol(*reinterpret_cast<const clsSymbolState*>(state));
            }
            // The writers finish with the state, its points and its text before it is freed;
            // nothing of it may be kept beyond this line.
            object->FreeState(state);
        }
    }
    object->Release();
    return written;
}

// ---- polylines ----

void DGNExporter::WriteLineString(const clsDPoint* points, std::int32_t count, std::int32_t first,
                                  std::int32_t vertices, bool closed, const Rectangle& bounds, std::int32_t type) {
    // 38 bytes of headers and vertex count, then 8 per vertex. The largest string, 101 vertices,
    // takes 846 bytes, which is 4 * 101 + 17 = 421 words after the first four bytes.
    std::vector<std::uint8_t> element(38 + 8 * static_cast<std::size_t>(vertices), 0);
    PutHeader(element.data(), type, m_nLevel, static_cast<std::uint16_t>(vertices * 4 + 17), bounds, Complex());
    PutDisplay(element.data(), SymbologyOf(m_nLevel));
    dgn::PutWord(element.data() + 36, static_cast<std::uint16_t>(vertices));
    for (std::int32_t i = 0; i < vertices; ++i) {
        // A closed polyline's point past its last is its first again.
        const std::int32_t at = first + i;
        const clsDPoint& p = at < count ? points[at] : points[closed ? 0 : count - 1];
        dgn::PutLong(element.data() + 38 + 8 * i, ToUor(p.x, true));
        dgn::PutLong(element.data() + 42 + 8 * i, ToUor(p.y, false));
    }
    Put(element.data(), static_cast<std::uint32_t>(element.size()));
}

void DGNExporter::WritePolyline(const clsPolylineState& state) {
    const std::int32_t n = state.count;
    const clsDPoint* p = state.points;
    // Two points always become a plain line, whether or not the polyline is marked as closed.
    if (n == 2) {
        std::uint8_t element[52] = {};
        PutHeader(element, dgn::LINE, m_nLevel, 24, state.bounds, Complex());
        PutDisplay(element, SymbologyOf(m_nLevel));
        dgn::PutLong(element + 36, ToUor(p[0].x, true));
        dgn::PutLong(element + 40, ToUor(p[0].y, false));
        dgn::PutLong(element + 44, ToUor(p[1].x, true));
        dgn::PutLong(element + 48, ToUor(p[1].y, false));
        Put(element, sizeof element);
        return;
    }
    const bool closed = state.closed != 0;
    // The closing vertex is written out, so it counts towards the limit: a closed polyline of 100
    // points still fits in one shape, one of 101 points has 102 vertices and becomes complex.
    const std::int32_t v = n + (closed ? 1 : 0);
    if (v <= MAX_COMPONENT_VERTICES) {
        WriteLineString(p, n, 0, v, closed, state.bounds, closed ? dgn::SHAPE : dgn::LINE_STRING);
        return;
    }
    // Components overlap by one vertex, so each full one advances by 100. For 250 vertices there
    // are two of 101, starting at 0 and 100, and a rest of 50 starting at 200. For 201 vertices
    // the two full ones reach the end and the rest is 1.
    const std::int32_t whole = (v - 1) / 100;
    const std::int32_t rest = v - 100 * whole;
    // A rest of one vertex is the last component's end again: no component of its own.
    const bool restComponent = rest > 1;
    std::uint8_t header[48] = {};
    PutHeader(header, closed ? dgn::COMPLEX_SHAPE : dgn::COMPLEX_CHAIN, 0, 22, state.bounds, Complex());
    PutDisplay(header, SymbologyOf(0));
    dgn::PutWord(header + 38, static_cast<std::uint16_t>(whole + (restComponent ? 1 : 0)));
    // Taken before the header is written, so it is the file position of the total-length word at
    // offset 36, which EndTotalLength fills in once the components are out.
    const std::uint64_t total = Position() + 36;
    Put(header, sizeof header);
    // Makes Complex() true for the components alone. The enclosing header above was built before
    // this, so it carries the mark only when it lies in a shape definition itself.
    m_bComponent = true;
    const auto component = [&](std::int32_t first, std::int32_t vertices) {
        // Each component gets the range of its own vertices, not that of the whole polyline.
        std::vector<clsDPoint> corners;
        for (std::int32_t i = 0; i < vertices; ++i)
            corners.push_back(first + i < n ? p[first + i] : p[closed ? 0 : n - 1]);
        WriteLineString(p, n, first, vertices, closed,
                        Rectangle(corners.data(), static_cast<std::int32_t>(corners.size())), dgn::LINE_STRING);
    };
    for (std::int32_t k = 0; k < whole; ++k) component(100 * k, MAX_COMPONENT_VERTICES);
    if (restComponent) component(100 * whole, rest);
    m_bComponent = false;
    // Must follow the last component directly, as everything written since the header counts
    // towards the length.
    EndTotalLength(total);
}

// ---- texts and arcs ----

void DGNExporter::WriteText(const clsTextState& state) {
    const std::size_t length = state.text ? std::strlen(state.text) : 0;
    // The length is stored in one byte at 58, so longer texts are cut to 255 bytes. A null text is
    // written as an element of length zero.
    const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(length, 255));
    // Rounded up to an even number, because element lengths are counted in words. Five characters
    // give 38, an element of 66 bytes and 31 words to follow.
    const std::uint32_t data = (32 + count + 1) & ~1u;
    std::vector<std::uint8_t> element(dgn::HEADER_SIZE + data, 0);
    PutHeader(element.data(), dgn::TEXT, m_nLevel, static_cast<std::uint16_t>((data + 24) / 2), state.bounds, Complex());
    PutDisplay(element.data(), SymbologyOf(m_nLevel));
    element[36] = static_cast<std::uint8_t>(state.fontCode);
    element[37] = JustificationOf(state.hAlignment, state.vAlignment);
    // The font size is first brought to units of resolution, then multiplied by 1000 / 6. A size
    // of 60 at a scale of 10 gives 1000. Height and width use the same multiplier.
    const std::int32_t multiplier = Truncated(state.fontSize / m_dScale * 1000.0 / 6.0);
    dgn::PutLong(element.data() + 38, multiplier);
    dgn::PutLong(element.data() + 42, multiplier);
    dgn::PutLong(element.data() + 46, static_cast<std::int32_t>(DgnAngleOf(state.angle)));
    dgn::PutLong(element.data() + 50, ToUor(state.position.x, true));
    dgn::PutLong(element.data() + 54, ToUor(state.position.y, false));
    element[58] = static_cast<std::uint8_t>(count);
    if (count) std::memcpy(element.data() + 60, state.text, count);
    Put(element.data(), static_cast<std::uint32_t>(element.size()));
}

void DGNExporter::WriteArc(const clsCircularArcState& state) {
    // Both axes get this one value, since the engine's arcs are circular.
    const double axis = state.radius / m_dScale;
    const double x = ToUorReal(state.centre.x, true), y = ToUorReal(state.centre.y, false);
    // A sweep of 0 is the engine's own full circle, as is the all-bits sweep.
    if (state.sweep == FULL_SWEEP || state.sweep == 0) {
        // The bytes from 52 to 55, between the axes and the centre, keep the zero of the cleared
        // element; a full circle looks the same at any rotation.
        std::uint8_t element[72] = {};
        PutHeader(element, dgn::ELLIPSE, m_nLevel, 34, state.bounds, Complex());
        PutDisplay(element, SymbologyOf(m_nLevel));
        dgn::IEEEToVax(axis, element + 36);
        dgn::IEEEToVax(axis, element + 44);
        dgn::IEEEToVax(x, element + 56);
        dgn::IEEEToVax(y, element + 64);
        Put(element, sizeof element);
        return;
    }
    std::uint8_t element[80] = {};
    PutHeader(element, dgn::ARC, m_nLevel, 38, state.bounds, Complex());
    PutDisplay(element, SymbologyOf(m_nLevel));
    dgn::PutLong(element + 36, static_cast<std::int32_t>(DgnAngleOf(state.start)));
    // Read as signed, a sweep above half a turn is negative, and DgnAngleOf brings it back:
    // 0xC0000000 is -90 degrees and is written as 270.
    dgn::PutLong(element + 40, static_cast<std::int32_t>(DgnAngleOf(static_cast<std::int32_t>(state.sweep))));
    dgn::IEEEToVax(axis, element + 44);
    dgn::IEEEToVax(axis, element + 52);
    dgn::IEEEToVax(x, element + 64);
    dgn::IEEEToVax(y, element + 72);
    Put(element, sizeof element);
}

// ---- symbols ----

std::string DGNExporter::UniqueCellName(const std::string& shapeName) {
    const std::string base = CellNameOf(shapeName);
    if (!m_CellNames.count(base)) return base;
    // Another shape has the name: a counter takes its last characters, from "01".
    for (std::uint32_t counter = 1; counter < 1000000; ++counter) {
        char digits[16];
        const auto length = static_cast<std::size_t>(std::snprintf(digits, sizeof digits, "%02u", counter));
        // The counter replaces as many characters as it needs: after OAKTRE come OAKT01 to OAKT99,
        // then OAK100, while a short OAK becomes OAK01. The loop's limit keeps the counter to six
        // digits, so the subtraction cannot wrap.
        std::string candidate = base.substr(0, std::min<std::size_t>(base.size(), 6 - length));
        candidate.append(digits, length);
        if (!m_CellNames.count(candidate)) return candidate;
    }
    return base;
}

bool DGNExporter::DefineShape(IMapTransferShape* shape, const std::string& name) {
    // A shape that holds a symbol of itself is not followed again.
    if (m_Defining.count(name)) return false;
    m_Defining.insert(name);
    // From here on coordinates leave out the design's origin, levels are no longer looked up, and
    // elements carry the complex mark.
    ++m_nDepth;

    IMapTransferShapeElements* elements = nullptr;
    if (FAILED(shape->QueryInterface(IID_IMapTransferShapeElements, reinterpret_cast<void**>(&elements))))
        elements = nullptr;
    std::vector<IUnknown*> members;
    // Each member comes with a reference that is held through both passes below and released at
    // the end.
    if (elements) members = ElementsOf(elements);

    // Shapes of member symbols first: nested definitions come before the one that uses them.
    for (IUnknown* member : members) {
        IMapObject* object = nullptr;
        if (FAILED(member->QueryInterface(IID_IMapObject, reinterpret_cast<void**>(&object))) || !object) continue;
        GUID kind{};
        clsTrevastObjectState* state = nullptr;
        if (object->GetType(&kind) == S_OK && kind == CLSID_MapSymbol && object->GetState(&state, &kind) == S_OK &&
            state) {
            // The inner shape belongs to the symbol's state, so it has to be defined before that
            // state is freed.
            IMapTransferShape* inner = reinterpret_cast<const clsSymbolState*>(state)->shape;
            const char* innerName = nullptr;
            if (inner && inner->GetName(&innerName) == S_OK && innerName && !m_Cells.count(innerName))
                DefineShape(inner, innerName);
            object->FreeState(state);
        }
        object->Release();
    }

    // The name is chosen after the nested shapes have taken theirs, so it cannot collide with one
    // of them.
    CellEntry entry;
    entry.cellName = UniqueCellName(name);
    Rectangle bounds;
    // The range is relative to the shape's origin and is kept for the instances, which repeat it.
    // Without bounds it stays zero.
    if (elements && elements->GetBounds(&bounds) == S_OK)
        entry.range = {Truncated(bounds.MinX() / m_dScale), Truncated(bounds.MinY() / m_dScale), 0,
                       Truncated(bounds.MaxX() / m_dScale), Truncated(bounds.MaxY() / m_dScale), 0};
    m_CellNames.insert(entry.cellName);
    m_Cells[name] = entry;

    std::uint8_t header[180] = {};
    dgn::PutWord(header, static_cast<std::uint16_t>(dgn::SHARED_CELL_DEFINITION << 8));
    // 180 bytes less the first four are 88 words. This covers the header alone; the total length
    // at 36 covers the members too.
    dgn::PutWord(header + 2, 88);
    for (int i = 0; i < 6; ++i) dgn::PutLong(header + 4 + 4 * i, FLIP);
    PutDisplay(header, 0);
    PutCellWords(header);
    for (int i = 0; i < 6; ++i) dgn::PutLELong(header + 52 + 4 * i, entry.range[static_cast<std::size_t>(i)]);
    // The identity matrix: a definition is neither scaled nor turned, this is left to each
    // instance.
    dgn::IEEEToVax(1.0, header + 76);
    dgn::IEEEToVax(0.0, header + 84);
    dgn::IEEEToVax(0.0, header + 92);
    dgn::IEEEToVax(1.0, header + 100);
    PutName(header, entry.cellName);
    const std::uint64_t total = Position() + 36;
    Put(header, sizeof header);

    if (elements) {
        // Member symbols find their shapes in m_Cells now and write plain instances. A symbol of a
        // shape still being defined is refused by WriteSymbol, which also ends longer cycles such
        // as A holding B holding A.
        for (IUnknown* member : members) WriteFeature(member);
    } else {
        // A shape that offers no elements still gets a definition, holding one line of zero length
        // at its origin, so that its instances refer to an existing cell.
        std::uint8_t line[52] = {};
        PutHeader(line, dgn::LINE, m_nLevel, 24, Rectangle(0.0, 0.0, 0.0, 0.0), true);
        PutDisplay(line, SymbologyOf(m_nLevel));
        Put(line, sizeof line);
    }
    // The length is set after the last member and before anything else is written, so it ends
    // exactly with the definition.
    EndTotalLength(total);

    for (IUnknown* member : members) member->Release();
    if (elements) elements->Release();
    --m_nDepth;
    m_Defining.erase(name);
    return true;
}

bool DGNExporter::WriteSymbol(const clsSymbolState& state) {
    IMapTransferShape* shape = state.shape;
    const char* text = nullptr;
    if (!shape || shape->GetName(&text) != S_OK || !text) return false;
    const std::string name = text;
    // Inside its own definition a symbol would make the cell hold itself.
    if (m_Defining.count(name)) return false;
    // Shapes are found by their full name, not by the cell name, which several shapes could share
    // after shortening. The first symbol of a shape writes the definition, later ones only an
    // instance.
    auto found = m_Cells.find(name);
    if (found == m_Cells.end()) {
        // The level is kept across the definition, so that the instance lies on its own feature's
        // level whatever was written in between.
        const std::int32_t level = m_nLevel;
        if (!DefineShape(shape, name)) return false;
        m_nLevel = level;
        found = m_Cells.find(name);
        if (found == m_Cells.end()) return false;
    }
    const CellEntry& entry = found->second;
    std::uint8_t element[180] = {};
    PutHeader(element, dgn::SHARED_CELL, m_nLevel, 88, state.bounds, Complex());
    PutDisplay(element, SymbologyOf(m_nLevel));
    PutCellWords(element);
    for (int i = 0; i < 6; ++i) dgn::PutLELong(element + 52 + 4 * i, entry.range[static_cast<std::size_t>(i)]);
    // The matrix is stored row by row, with scaleX in the first row and scaleY in the second. A
    // quarter turn at scale 1 gives 0, -1, 1, 0, up to rounding.
    const double theta = static_cast<double>(state.angle) * PI / BINARY_HALF_TURN;
    dgn::IEEEToVax(state.scaleX * std::cos(theta), element + 76);
    dgn::IEEEToVax(-state.scaleX * std::sin(theta), element + 84);
    dgn::IEEEToVax(state.scaleY * std::sin(theta), element + 92);
    dgn::IEEEToVax(state.scaleY * std::cos(theta), element + 100);
    const double originX = m_nDepth > 0 ? 0.0 : m_dOriginX, originY = m_nDepth > 0 ? 0.0 : m_dOriginY;
    // Here the scaled position is cut to an integer before the origin is added, unlike in ToUor.
    // With a scale of 10 and an origin of -3, a position of 15 gives 1 - 3 = -2. The outer call
    // holds the sum within 32 bits.
    dgn::PutLELong(element + 148, Truncated(Truncated(state.position.x / m_dScale) + originX));
    dgn::PutLELong(element + 152, Truncated(Truncated(state.position.y / m_dScale) + originY));
    PutName(element, entry.cellName);
    Put(element, sizeof element);
    return true;
}

}  // namespace designfile_out
