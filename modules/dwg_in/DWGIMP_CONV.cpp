// What each drawing entity becomes: polylines, circular arcs, texts and symbols made through
// the sink, block definitions as vector shapes, inserts placed or exploded, and the rows of
// attribute definitions, attributes and extended data.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "core/automation/OAFTR.h"
#include "core/automation/OASINK.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/view/MAPOBJ.h"
#include "modules/dwg_in/DWGIMP.h"
#include "orbel/DXFORM.h"
#include "platform/sys/sys.h"

namespace dwgin {
namespace {

// Still finite, since double reaches about 1.8e308. It is the z of the last corner when
// ConvertPolyline turns a tapering segment into a triangle.
constexpr double NO_HEIGHT = 1e308;
constexpr std::size_t MAX_EXTENDED_ITEMS = 100;

// Numbers objects when the drawing carries no handles; one counter per process.
std::int32_t g_nObjectCounter = 1;

BinaryAngle Binary(double radians) { return RadiansToBinaryAngle(radians); }

// A decimal number in the C locale; 0 when the text holds none.
double DecimalOf(const std::string& text) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here. "
    // +12.5m" gives 12.5, as text after the number is ignored; a number too large for double gives
    // 0.
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

// True when the shape's elements place the target, at any depth: a block inserted into
// itself, directly or through others, would never end being drawn.
bool Places(const clsShape* shape, const clsShape* target, std::unordered_set<const clsShape*>& seen) {
    // `seen` makes each shape be searched once, which ends the recursion on loops and saves work
    // on shapes placed many times.
    if (!shape || !seen.insert(shape).second) return false;
    const clsFeatureList* elements = shape->GetFeatureList();
    for (std::int32_t i = 0; elements && i < elements->GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        // Only symbols can place another shape; other elements are passed over.
        if (elements->GetAt(i, &element) != 0 || !element || !element->IsKindOf(CLASSID_SYMBOL)) continue;
        const clsShape* placed = static_cast<clsSymbol*>(element)->GetShape();
        if (placed == target || Places(placed, target, seen)) return true;
    }
    return false;
}

template <class Record>
Record NewRecord(const CLSID& kind, std::uint32_t time) {
    return impkit::NewCreationRecord<Record>(kind, time);
}

}  // namespace

clsDPoint AutoCADImporter::Scaled(const dwgkit::DrawingPoint& p) const {
    return clsDPoint(p.x * m_dUnits, p.y * m_dUnits, p.z * m_dUnits, 3);
}

// Compares in drawing units, before Scaled is applied, because the limits come from the drawing's
// own attributes. The bounds themselves count as inside, and one point outside rejects the whole
// set.
bool AutoCADImporter::WithinLimits(const dwgkit::DrawingPoint* points, std::size_t count) const {
    if (!m_Settings.limitChecking || !points) return true;
    for (std::size_t i = 0; i < count; ++i) {
        const dwgkit::DrawingPoint& p = points[i];
        if (p.x < m_dMinX || p.x > m_dMaxX || p.y < m_dMinY || p.y > m_dMaxY) return false;
    }
    return true;
}

// ---- one entity ----

std::int32_t AutoCADImporter::Convert() {
    // Returns 0 to stop the import; 1 covers both made and skipped entities, and -1 an object that
    // was dropped while the import goes on.
    const std::int16_t type = m_EntityHeader.type;
    // Attribute rows go out before the layer filter, so limits given by attributes take effect
    // even when their layer is filtered.
    if (type == dwgkit::ENTITY_ATTDEF) SendAttributeDefinition();
    if (type == dwgkit::ENTITY_ATTRIB) SendAttribute();
    if (m_Settings.filterActive) {
        std::string layer;
        // The filter cannot judge a DWG entity whose layer is out of range or erased, so this
        // stops the import.
        if (!EntityLayer(layer) || (m_bDWG && layer.empty())) return 0;
        if (m_Settings.Filters(layer)) return 1;
    }
    // A handle of 0 (none given) or one past the identifiers' range numbers by the counter.
    const std::uint32_t low = m_EntityHeader.LowHandle();
    // Identifiers are signed 32-bit numbers: handle 0x2A becomes 42, while 0x80000000 would turn
    // negative and so falls back to the counter.
    m_nHandle = low == 0 || low >= 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(low);
    switch (type) {
        case dwgkit::ENTITY_LINE:
        case dwgkit::ENTITY_POINT:
        case dwgkit::ENTITY_CIRCLE:
        case dwgkit::ENTITY_TEXT:
        case dwgkit::ENTITY_ARC:
        case dwgkit::ENTITY_SOLID:
        case dwgkit::ENTITY_INSERT:
        case dwgkit::ENTITY_POLYLINE: break;
        default: return 1;  // nothing to make, so no extended data either
    }
    const std::int32_t result = ConvertByType();
    // -2 means the entity was left out on purpose. It is tested before the extended data is sent,
    // as there is no object for that data to belong to.
    if (result == -2) return 1;
    if (result == 0) return 0;
    // Sent after the object and its layer, and also when the result was -1; the entity then counts
    // as done.
    if (m_EntityHeader.hasExtendedData) {
        SendExtendedData();
        return 1;
    }
    return result;
}

// Besides the results of FinishObject, the converters return -2 for an entity they leave out.
std::int32_t AutoCADImporter::ConvertByType() {
    switch (m_EntityHeader.type) {
        case dwgkit::ENTITY_LINE: return ConvertLine();
        case dwgkit::ENTITY_POINT: return ConvertPoint();
        case dwgkit::ENTITY_CIRCLE: return ConvertCircle();
        case dwgkit::ENTITY_TEXT: return ConvertText();
        case dwgkit::ENTITY_ARC: return ConvertArc();
        case dwgkit::ENTITY_SOLID: return ConvertSolid();
        case dwgkit::ENTITY_INSERT: return ConvertInsert();
        case dwgkit::ENTITY_POLYLINE: return ConvertPolyline();
        default: return 1;
    }
}

// `record` is the header inside a larger state record, which must live until CreateObject returns.
// The new object's reference passes to FinishObject, which releases it on every path.
std::int32_t AutoCADImporter::Create(const CLSID& kind, REFIID iid, const clsTrevastObjectState& record) {
    IUnknown* object = nullptr;
    if (FAILED(m_Sink.Sink()->CreateObject(kind, iid, reinterpret_cast<void**>(&object), &record)) || !object)
        return 0;
    return FinishObject(object);
}

std::int32_t AutoCADImporter::MakePolyline(bool closed) {
    auto record = NewRecord<clsPolylineState>(CLSID_MapPolyline, m_nFileTime);
    // The record borrows the array, so m_Points must not change before the object is created.
    record.points = m_Points.data();
    record.count = static_cast<std::int32_t>(m_Points.size());
    record.closed = closed ? 1 : 0;
    return Create(CLSID_MapPolyline, IID_IMapTransferPolyline, record.header);
}

std::int32_t AutoCADImporter::ConvertLine() {
    const dwgkit::DrawingPoint ends[] = {m_EntityData.p10, m_EntityData.p11};
    // A line with one end outside the limits is dropped whole, not clipped.
    if (!WithinLimits(ends, 2)) return -2;
    m_Points.assign({Scaled(ends[0]), Scaled(ends[1])});
    return MakePolyline(false);
}

std::int32_t AutoCADImporter::ConvertPoint() {
    if (!WithinLimits(&m_EntityData.p10, 1)) return -2;
    auto record = NewRecord<clsSymbolState>(CLSID_MapSymbol, m_nFileTime);
    record.position = Scaled(m_EntityData.p10);
    record.scaleX = 1.0;
    record.scaleY = 1.0;
    record.angle = 0;
    // A plain point becomes a symbol without a shape, at scale 1 and angle 0.
    record.shape = nullptr;
    return Create(CLSID_MapSymbol, IID_IUnknown, record.header);
}

std::int32_t AutoCADImporter::ConvertCircle() {
    // Only the centre is tested, so a circle may reach beyond the limits.
    if (!WithinLimits(&m_EntityData.p10, 1)) return -2;
    auto record = NewRecord<clsCircularArcState>(CLSID_MapCircularArc, m_nFileTime);
    record.centre = Scaled(m_EntityData.p10);
    record.radius = m_EntityData.g40 * m_dUnits;
    record.start = 0;
    record.sweep = 0;  // the engine's full circle
    return Create(CLSID_MapCircularArc, IID_IMapTransferArc, record.header);
}

std::int32_t AutoCADImporter::ConvertArc() {
    if (!WithinLimits(&m_EntityData.p10, 1)) return -2;
    auto record = NewRecord<clsCircularArcState>(CLSID_MapCircularArc, m_nFileTime);
    record.centre = Scaled(m_EntityData.p10);
    record.radius = m_EntityData.g40 * m_dUnits;
    // The drawing's angles arrive in radians. Equal start and end angles give a sweep of 0, which
    // is the full circle, as in ConvertCircle.
    record.start = Binary(m_EntityData.g50);
    // Wraps in 32 bits: 350 to 10 degrees is a sweep of 20.
    record.sweep = static_cast<std::uint32_t>(Binary(m_EntityData.g51)) - static_cast<std::uint32_t>(record.start);
    return Create(CLSID_MapCircularArc, IID_IMapTransferArc, record.header);
}

std::int32_t AutoCADImporter::ConvertText() {
    if (!WithinLimits(&m_EntityData.p10, 1)) return -2;
    const clsDPoint position = Scaled(m_EntityData.p10);
    // A text at the very origin is not made, nor its extended data sent.
    if (position.x == 0.0 && position.y == 0.0) return -2;
    auto record = NewRecord<clsTextState>(CLSID_MapText, m_nFileTime);
    // Borrowed from the entity record, which the next NextEntity overwrites; the object is created
    // before that.
    record.text = m_EntityData.g1.c_str();
    record.position = position;
    record.angle = Binary(m_EntityData.g50);
    // In DXF, 1 is centred and 2 is right; the other codes (left, aligned, middle, fit) become 0.
    record.hAlignment = m_EntityData.g72 == 1 ? 1 : m_EntityData.g72 == 2 ? 2 : 0;
    // DXF counts 0 baseline, 1 bottom, 2 middle, 3 top. Bottom becomes 0, top stays 3, and
    // baseline and middle both become 1.
    record.vAlignment = m_EntityData.g73 == 1 ? 0 : m_EntityData.g73 == 3 ? 3 : 1;
    // A height of 0 is read as 96 drawing units. At the default factor, a height of 2.5 becomes
    // 2500000.
    const double height = (m_EntityData.g40 == 0.0 ? 96.0 : m_EntityData.g40) * m_dUnits;
    record.fontSize = height;
    record.fontSizeAgain = height;
    record.fontName = "";
    return Create(CLSID_MapText, IID_IMapTransferText, record.header);
}

std::int32_t AutoCADImporter::ConvertSolid() {
    // DXF writes a triangle by repeating the third corner, which here gives the same point twice.
    // A square given as (0,0), (1,0), (0,1), (1,1) is outlined as (0,0), (1,0), (1,1), (0,1).
    const dwgkit::DrawingPoint corners[] = {m_EntityData.p10, m_EntityData.p11, m_EntityData.p12, m_EntityData.p13};
    if (!WithinLimits(corners, 4)) return -2;
    // The third and fourth corners cross: the outline runs 1, 2, 4, 3.
    m_Points.assign({Scaled(corners[0]), Scaled(corners[1]), Scaled(corners[3]), Scaled(corners[2])});
    return MakePolyline(true);
}

// ---- polylines ----

void AutoCADImporter::AppendArc(const clsDPoint& to, double bulge) {
    // Needs a point in m_Points to start from. It is copied because adding points may move the
    // array.
    const clsDPoint from = m_Points.back();
    // A bulge is the tangent of a quarter of the arc's angle, positive when the arc runs
    // counterclockwise: 1 is a half circle, about 0.414 a quarter.
    const double theta = 4.0 * std::atan(std::fabs(bulge));
    // The angle between the chord and the line from the start point to the centre. For a half
    // circle it is 0, which puts the centre in the middle of the chord.
    const double beta = PI / 2.0 - theta / 2.0;
    // The cosine nears 0 for an almost straight segment and for an almost full circle. The radius
    // would then grow without bound, so only the end point is added.
    if (std::fabs(std::cos(beta)) > 1e-6) {
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double radius = std::fabs((std::sqrt(dx * dx + dy * dy) / 2.0) / std::cos(beta));
        const double alpha = std::atan2(dy, dx);
        // The sign of the bulge picks the side of the chord on which the centre lies.
        const double delta = bulge > 0 ? alpha + beta : alpha - beta;
        const double cx = from.x + radius * std::cos(delta), cy = from.y + radius * std::sin(delta);
        const double phi0 = std::atan2(from.y - cy, from.x - cx);
        // One step for every 20 degrees and two more: a quarter circle gives 4.5 + 2, cut to 6
        // steps of 15 degrees.
        const auto n = static_cast<std::int32_t>(theta * 180.0 / PI * 0.05 + 2.0);
        const double step = (bulge < 0 ? -theta : theta) / n;
        // k = 0 falls on the start point. The end is not computed but added below as given, so it
        // stays free of rounding and keeps its own height.
        for (std::int32_t k = 0; k < n; ++k) {
            const double phi = phi0 + k * step;
            m_Points.emplace_back(cx + radius * std::cos(phi), cy + radius * std::sin(phi), from.z, 3);
        }
    }
    m_Points.push_back(to);
}

std::int32_t AutoCADImporter::ConvertPolyline() {
    // The vertices overwrite the entity records: the polyline's own header is kept for its
    // layer and extended data.
    const dwgkit::EntityHeader polyline = m_EntityHeader;
    // Bit 1 of the polyline's flags marks it as closed.
    const bool closed = (m_EntityData.g70 & 1) != 0;
    double firstWidth = m_EntityData.g40, lastWidth = m_EntityData.g41, bulge = 0.0;
    m_Points.clear();
    dwgkit::EntityData first;
    bool haveFirst = false;

    const auto vertex = [&](const dwgkit::EntityData& v) {
        // Bit 16 marks a control point of a spline frame, which is not on the curve and adds no
        // point.
        if ((v.g70 & 16) == 0) {
            const clsDPoint at = Scaled(v.p10);
            // `bulge` is still the one of the vertex before, since a vertex describes the segment
            // that leaves it. That is why it is replaced only after the point is added.
            if (bulge == 0.0 || m_Points.empty()) m_Points.push_back(at);
            else AppendArc(at, bulge);
        }
        lastWidth = v.g40;
        if (m_Points.size() == 1) firstWidth = v.g40;
        // A bulge that is not finite counts as straight, so it cannot put NaN into the points.
        bulge = std::isfinite(v.g42) ? v.g42 : 0.0;
    };
    for (;;) {
        if (dwgkit::NextEntity(m_nDrawing, &m_EntityHeader, &m_EntityData) == 0) break;
        const std::int16_t type = m_EntityHeader.type;
        if (type == dwgkit::ENTITY_VERTEX) {
            // One vertex outside the limits drops the whole polyline. The vertices still unread
            // then reach Convert one by one, which makes nothing of that type.
            if (!WithinLimits(&m_EntityData.p10, 1)) {
                m_EntityHeader = polyline;
                return -2;
            }
            if (!haveFirst) {
                // Kept for the closing segment, since each further vertex overwrites m_EntityData.
                first = m_EntityData;
                haveFirst = true;
            }
            vertex(m_EntityData);
            continue;
        }
        if (type == dwgkit::ENTITY_SEQEND) {
            // The last vertex's bulge bends the segment back to the first, so that arc is drawn
            // out here. A straight closing segment is left to the closed flag.
            if (closed && bulge != 0.0 && haveFirst) vertex(first);
            break;
        }
        // The entity that ended the list is not converted; an ENDBLK still ends its block.
        if (type == dwgkit::ENTITY_ENDBLK) m_bEndOfBlock = true;
        break;
    }
    // Restores the polyline's own header for all ways out of the loop, because AssignLayer and
    // SendExtendedData read it next.
    m_EntityHeader = polyline;

    // A single straight segment that changes width, such as an arrowhead, becomes a closed
    // triangle: its base is as wide as the wider end, its tip is the other end.
    if (firstWidth != lastWidth && m_Points.size() == 2) {
        double width = firstWidth;
        if (firstWidth < lastWidth) {
            // Puts the wide end first, so the base is always built at point 0.
            std::swap(m_Points[0], m_Points[1]);
            width = lastWidth;
        }
        const double dx = m_Points[1].x - m_Points[0].x, dy = m_Points[1].y - m_Points[0].y;
        // Points that nearly coincide give no direction, so the angle is taken as 0.
        const double a = std::fabs(dx) < 0.0001 && std::fabs(dy) < 0.0001 ? 0.0 : -std::atan2(dy, dx);
        const double h = width * m_dUnits * 0.5;
        const clsDPoint p0 = m_Points[0], p1 = m_Points[1];
        // The base corners lie half the width to each side of p0, square to the segment. At a
        // factor of 1, a segment from (0,0) to (10,0) with width 4 falling to 0 gives (0,2),
        // (10,0) and (0,-2).
        m_Points.assign({clsDPoint(p0.x + std::sin(a) * h, p0.y + std::cos(a) * h, p0.z, 3), p1,
                         clsDPoint(p0.x - std::sin(a) * h, p0.y - std::cos(a) * h, NO_HEIGHT, 3)});
        return MakePolyline(true);
    }
    return MakePolyline(closed);
}

// ---- inserts and blocks ----

std::string AutoCADImporter::BlockName(const std::string& dxfName, std::int16_t index) const {
    // DXF inserts carry the block's name, DWG inserts its index. A negative index gives an empty
    // name; an index without a name yet gives the placeholder that ReadBlocks looks for.
    if (!m_bDWG) return dxfName;
    if (index < 0) return std::string();
    const char* text = nullptr;
    if (index >= m_BlockNames.GetCount() || !m_BlockNames.GetAt(index, &text) || !text)
        return "#unresolved#" + std::to_string(index);
    return text;
}

bool AutoCADImporter::LookupShape(const std::string& name, ShapeFaces& faces) {
    // Whatever `faces` held is released first. After true, the caller owns the new references and
    // must release them.
    faces.Release();
    IUnknown* shape = nullptr;
    if (FAILED(m_Sink.Sink()->GetShape(name.c_str(), &shape)) || !shape) {
        shape = nullptr;
        std::intptr_t value = 0;
        if (m_BlockShapes.Lookup(name.c_str(), &value) != 0 || !value) return false;
        shape = reinterpret_cast<IUnknown*>(value);
        // GetShape hands out a reference of its own. Adding one here lets both cases share the
        // Release below without taking the map's.
        shape->AddRef();
        // Only shapes of this import are marked, so ConvertInsert never explodes one that came
        // from the sink.
        faces.own = true;
        faces.anonymous = m_AnonymousBlocks.Contains(name.c_str());
    }
    const bool based =
        SUCCEEDED(shape->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&faces.basePoint))) &&
        faces.basePoint;
    // A shape without the elements interface can still be placed by an insert, but not filled or
    // exploded.
    if (based && FAILED(shape->QueryInterface(IID_IMapTransferShapeElements, reinterpret_cast<void**>(&faces.elements))))
        faces.elements = nullptr;
    shape->Release();
    if (!based) {
        // Cleared first, so that Release does not act on what a failed query left behind.
        faces.basePoint = nullptr;
        faces.Release();
        return false;
    }
    return true;
}

std::int32_t AutoCADImporter::DefineBlock(const std::string& name, const clsDPoint& base, std::uint8_t flags,
                                          ShapeFaces& faces) {
    faces.Release();
    // An empty name is not looked up; it goes straight to a new shape.
    if (!name.empty() && LookupShape(name, faces)) {
        faces.Release();
        return 0;
    }
    IUnknown* shape = nullptr;
    if (FAILED(m_Sink.Sink()->CreateObject(CLSID_MapVectorShape, IID_IUnknown, reinterpret_cast<void**>(&shape),
                                           nullptr)) ||
        !shape)
        return -1;
    // Adding to the map comes last, so the map holds only shapes that have both interfaces. On
    // success the creation reference becomes the map's own; on failure it is released here.
    if (FAILED(shape->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&faces.basePoint))) ||
        !faces.basePoint ||
        FAILED(shape->QueryInterface(IID_IMapTransferShapeElements, reinterpret_cast<void**>(&faces.elements))) ||
        !faces.elements || m_BlockShapes.Add(name.c_str(), reinterpret_cast<std::intptr_t>(shape)) != 0) {
        faces.Release();
        shape->Release();
        return -1;
    }
    // For a placeholder this is the position of the insert, until ReadBlocks sets the real base
    // point.
    faces.basePoint->SetAnchor(base);
    if (flags & dwgkit::BLOCK_ANONYMOUS) m_AnonymousBlocks.Add(name.c_str());
    faces.own = true;
    faces.anonymous = (flags & dwgkit::BLOCK_ANONYMOUS) != 0;
    return 1;
}

std::int32_t AutoCADImporter::ConvertInsert() {
    if (!WithinLimits(&m_EntityData.p10, 1)) return -2;
    const clsDPoint at = Scaled(m_EntityData.p10);
    const std::string name = BlockName(m_EntityData.g2, m_EntityData.blockIndex);
    ShapeFaces block;
    if (!LookupShape(name, block)) {
        // Once the blocks phase is over, no definition can follow, so an unknown name stops the
        // import.
        if (!m_bReadingBlocks) return 0;
        // A block not read yet: a placeholder that its definition fills later.
        if (DefineBlock(name, at, 0, block) == 1) {
            // The unresolved map needs a reference of its own beside the one in `block`; it is
            // given back if the name cannot be added.
            block.basePoint->AddRef();
            if (m_UnresolvedBlocks.Add(name.c_str(), reinterpret_cast<std::intptr_t>(block.basePoint)) != 0)
                block.basePoint->Release();
        } else {
            // No shape could be made, so the symbol below is created without one.
            block.Release();
        }
    }
    if (m_bReadingBlocks && m_Filling.basePoint && block.basePoint) {
        const clsShape* filling = clsShape::FromInterface(m_Filling.basePoint);
        const clsShape* placed = clsShape::FromInterface(block.basePoint);
        std::unordered_set<const clsShape*> seen;
        // Skips an insert that would close a loop. If A already places B, an insert of A met while
        // B is being filled is left out and the import goes on.
        if (filling && (placed == filling || Places(placed, filling, seen))) {
            block.Release();
            return 1;
        }
    }
    bool explode = false;
    // Exploding empties the shape, so it is limited to this import's anonymous blocks and waits
    // until all definitions have been read.
    if (block.own && block.anonymous && !m_bReadingBlocks) {
        std::int32_t count = 0;
        if (block.elements) block.elements->GetCount(&count);
        // Even with the option off, a block whose name starts with "*DYN" in any case is exploded
        // when it holds one element and attributes follow the insert (code 66).
        explode = m_nExplode != 0 ||
                  (name.size() >= 4 && platform::sys::equalsNoCase(name.substr(0, 4), "*DYN") && count == 1 &&
                   m_EntityData.g66 != 0);
    }
    const double scaleX = m_EntityData.g41, scaleY = m_EntityData.g42;
    const BinaryAngle rotation = Binary(m_EntityData.g50);
    auto record = NewRecord<clsSymbolState>(CLSID_MapSymbol, m_nFileTime);
    // Borrowed from `block`, which is therefore released only after the symbol has been created.
    record.shape = block.basePoint;
    record.position = at;
    record.scaleX = scaleX;
    record.scaleY = scaleY;
    record.angle = rotation;
    IUnknown* symbol = nullptr;
    if (FAILED(m_Sink.Sink()->CreateObject(CLSID_MapSymbol, IID_IUnknown, reinterpret_cast<void**>(&symbol),
                                           &record.header)) ||
        !symbol) {
        block.Release();
        return 0;
    }
    std::int32_t result = 1;
    if (!explode) {
        FinishObject(symbol);
    } else {
        // The symbol is not needed when the elements themselves go into the document.
        symbol->Release();
        result = Explode(block, name, at, scaleX, scaleY, rotation);
    }
    block.Release();
    return result;
}

// Moves the block's elements into the document at the insert's place. Returns 0 when an element
// cannot be added.
std::int32_t AutoCADImporter::Explode(const ShapeFaces& block, const std::string& name, const clsDPoint& at,
                                      double scaleX, double scaleY, BinaryAngle rotation) {
    std::int32_t count = 0;
    std::vector<IUnknown*> elements;
    // All elements are collected before the loop, because the loop removes them from the list
    // being walked.
    if (block.elements && SUCCEEDED(block.elements->GetCount(&count)) && count > 0) {
        IUnknown* unknown = nullptr;
        IMapTransferElementEnum* walk = nullptr;
        if (SUCCEEDED(block.elements->NewEnum(&unknown)) && unknown) {
            unknown->QueryInterface(IID_IMapTransferElementEnum, reinterpret_cast<void**>(&walk));
            unknown->Release();
        }
        if (walk) {
            elements.assign(static_cast<std::size_t>(count), nullptr);
            ULONG fetched = 0;
            walk->Next(static_cast<ULONG>(count), elements.data(), &fetched);
            // Fewer may arrive than were counted; this cuts off the null entries at the end.
            elements.resize(fetched);
            walk->Release();
        }
    }
    clsTransform placing;
    // Scales and turns about the origin; the move to `at` follows separately, so the position
    // itself is neither scaled nor turned.
    placing.ScaleRotateAbout(scaleX, scaleY, rotation, clsDPoint(0.0, 0.0));
    const clsTransformHandout handout(placing);
    const bool turns = rotation != 0 || scaleX != 1.0 || scaleY != 1.0;
    const bool moves = at.x != 0.0 || at.y != 0.0;
    // TranslateBy is given millimetres. At the default 1000000 units per metre there are 1000
    // units in one, so an x of 5000 moves the element by 5.
    const double perMillimetre = m_dUnitsPerMetre * 0.001;
    std::int32_t result = 1;
    for (IUnknown* element : elements) {
        // After a failure the remaining elements stay in the block; only the references from the
        // walk are released.
        if (result == 0) {
            element->Release();
            continue;
        }
        IMapObject* object = nullptr;
        IMapFeature* feature = nullptr;
        element->QueryInterface(IID_IMapObject, reinterpret_cast<void**>(&object));
        element->QueryInterface(IID_IMapFeature, reinterpret_cast<void**>(&feature));
        if (!object || !feature) {
            result = 0;
        } else {
            // The reference from the walk keeps the element alive between leaving the block and
            // joining the document.
            block.elements->Remove(element);
            if (turns) feature->Transform(handout.GetNumber());
            if (moves) feature->TranslateBy(at.x / perMillimetre, at.y / perMillimetre);
            // AssignLayer reads the current entity header, so each element gets the layer of the
            // insert.
            if (FAILED(m_Sink.Sink()->AddObject(element, nullptr)) || AssignLayer() == 0) result = 0;
        }
        if (feature) feature->Release();
        if (object) object->Release();
        element->Release();
    }
    // The emptied shape is not added to the document.
    std::intptr_t value = 0;
    if (m_BlockShapes.Remove(name.c_str(), &value) == 0 && value) reinterpret_cast<IUnknown*>(value)->Release();
    return result;
}

// ---- finishing ----

std::int32_t AutoCADImporter::FinishObject(IUnknown* object) {
    // Takes over the caller's reference and releases the object on every path below.
    if (!object) return 0;
    std::int32_t id = 0;
    // The handle counts only when the drawing's header says handles are in use; otherwise the
    // process-wide counter gives the number.
    if (m_Header.handling != 0 && m_nHandle != -1) id = m_nHandle;
    else id = g_nObjectCounter++;
    IMapObject* face = nullptr;
    if (FAILED(object->QueryInterface(IID_IMapObject, reinterpret_cast<void**>(&face))) || !face) {
        object->Release();
        return m_bReadingBlocks ? -1 : 0;
    }
    // An element of a block gets a number but no layer row. Without a shape to fill, it is dropped
    // with -1 and the import goes on.
    if (m_bReadingBlocks) {
        std::int32_t result = -1;
        if (m_Filling.elements) {
            face->put_ID(id);
            m_Filling.elements->Add(object);
            result = 1;
        }
        face->Release();
        object->Release();
        return result;
    }
    // The number is set before the object joins the document, and the layer row follows once it is
    // in.
    face->put_ID(id);
    face->Release();
    const HRESULT added = m_Sink.Sink()->AddObject(object, nullptr);
    object->Release();
    if (FAILED(added)) return 0;
    return AssignLayer();
}

// ---- rows ----

std::int32_t AutoCADImporter::SendAttributeDefinition() {
    // In DXF, code 3 is the prompt, 2 the tag and 1 the text; the tag serves as the name of the
    // last value. The strings are borrowed from the entity record for the length of the call.
    clsNamedValue row[] = {impkit::TextValue("TableName", "DXF-ATTDEF"),
                           impkit::TextValue("Prompt", m_EntityData.g3.c_str()),
                           impkit::TextValue(m_EntityData.g2.c_str(), m_EntityData.g1.c_str()), clsNamedValue()};
    m_Sink.Sink()->Query(row);
    return 1;
}

std::int32_t AutoCADImporter::SendAttribute() {
    clsNamedValue row[] = {impkit::TextValue("TableName", "DXF-ATTR"),
                           impkit::TextValue(m_EntityData.g2.c_str(), m_EntityData.g1.c_str()), clsNamedValue()};
    m_Sink.Sink()->Query(row);
    const std::string& tag = m_EntityData.g2;
    // Four tags, in any case, also set the limits for entities read afterwards: MAXX with the text
    // "500" drops later points whose x is above 500.
    double* limit = platform::sys::equalsNoCase(tag, "MINX")   ? &m_dMinX
                    : platform::sys::equalsNoCase(tag, "MINY") ? &m_dMinY
                    : platform::sys::equalsNoCase(tag, "MAXX") ? &m_dMaxX
                    : platform::sys::equalsNoCase(tag, "MAXY") ? &m_dMaxY
                                                               : nullptr;
    if (limit) {
        const double value = DecimalOf(m_EntityData.g1);
        // Every comparison with NaN is false, so storing one would switch that limit off.
        if (!std::isnan(value)) *limit = value;
    }
    return 1;
}

void AutoCADImporter::SendExtendedData() {
    std::vector<std::string> texts;
    std::vector<const char*> names;
    // texts and names grow in step, so an index means the same item in both.
    texts.reserve(MAX_EXTENDED_ITEMS);
    dwgkit::ExtendedItem item;
    if (dwgkit::StartExtendedData(m_nDrawing)) {
        // The cap counts items kept, not items read; codes passed over do not use it up.
        while (texts.size() < MAX_EXTENDED_ITEMS && dwgkit::NextExtendedData(m_nDrawing, &item)) {
            if (item.code == 1000) {
                names.push_back("<anon>");
                texts.push_back(item.text);
            } else if (item.code == 1001) {
                const char* text = nullptr;
                // The index comes from the drawing, so it is checked against the table; an item
                // without a known name is left out.
                if (item.applicationIndex >= 0 && item.applicationIndex < m_ApplicationNames.GetCount() &&
                    m_ApplicationNames.GetAt(item.applicationIndex, &text) && text) {
                    names.push_back("AppName");
                    texts.push_back(text);
                }
            } else if (item.code == 1003) {
                names.push_back("AppName");
                texts.push_back(item.text);
            }
        }
    }
    std::vector<clsNamedValue> row{impkit::TextValue("TableName", "DXF-EE")};
    // Built only once all texts are in, since the row points into those strings and they must not
    // move any more.
    for (std::size_t i = 0; i < texts.size(); ++i) row.push_back(impkit::TextValue(names[i], texts[i].c_str()));
    row.emplace_back();
    m_Sink.Sink()->Query(row.data());
}

}  // namespace dwgin
