// Feature records of the content file: a common head, the class part, the property
// references and the block word. Values are read and written one at a time through the
// content file's buffer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/TVXFILE.h"

namespace {

using platform::sys::FileException;

// Thrown by the readers below when the stream ends inside a value.
struct ShortRead {};

void Put(clsBlockFile& f, const void* p, std::uint32_t n) { f.WriteBytes(p, n); }
void Get(clsBlockFile& f, void* p, std::uint32_t n) {
    if (f.ReadBytes(p, n) != n) throw ShortRead{};
}

template <class T>
void PutValue(clsBlockFile& f, T v) {
    Put(f, &v, sizeof v);
}
template <class T>
T GetValue(clsBlockFile& f) {
    T v{};
    Get(f, &v, sizeof v);
    return v;
}

void PutFlag(clsBlockFile& f, bool v) { PutValue<std::uint8_t>(f, v ? 0x0F : 0x00); }
bool GetFlag(clsBlockFile& f) { return GetValue<std::uint8_t>(f) != 0; }

void PutString(clsBlockFile& f, const std::string& s) {
    // A longer text cannot be counted in 16 bits; it is cut rather than miscounted.
    const std::size_t n = s.size() > 32767 ? 32767 : s.size();
    PutValue<std::int16_t>(f, static_cast<std::int16_t>(n));
    Put(f, s.data(), static_cast<std::uint32_t>(n));
}
std::string GetString(clsBlockFile& f) {
    const std::int16_t n = GetValue<std::int16_t>(f);
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n), '\0');
    Get(f, s.data(), static_cast<std::uint32_t>(n));
    return s;
}

void PutPoint(clsBlockFile& f, const clsDPoint& p) {
    PutValue(f, p.x);
    PutValue(f, p.y);
    PutValue(f, p.z);
}
clsDPoint GetPoint(clsBlockFile& f) {
    const double x = GetValue<double>(f);
    const double y = GetValue<double>(f);
    const double z = GetValue<double>(f);
    return clsDPoint(x, y, z, DEFAULT_PRECISION);
}

void PutRect(clsBlockFile& f, const Rectangle& r) {
    PutPoint(f, r.Origin());
    PutValue(f, r.Width());
    PutValue(f, r.Height());
}
Rectangle GetRect(clsBlockFile& f) {
    const clsDPoint o = GetPoint(f);
    const double w = GetValue<double>(f);
    const double h = GetValue<double>(f);
    return Rectangle(o, w, h);
}

// The geometry block: count, byte length, the list's stored form. A list that stays
// generic after compaction is packed here, so the block is always the stored form.
void PutGeometry(clsBlockFile& f, clsDrawnObject* object) {
    object->CompactPoints();
    const clsPointList* list = object->GetGeometry()->GetList();
    const std::int32_t count = list ? list->GetCount() : 0;
    if (count == 0) {
        PutValue<std::int32_t>(f, 0);
        PutValue<std::int32_t>(f, 0);
        return;
    }
    if (list->GetClassID() == CLASSID_GENERIC_POINT_LIST && count > 1) {
        std::uint8_t* packed = EncodeCoordinateStreamFromList(list);
        const std::size_t size = PackedStreamBlockSize(packed);
        PutValue<std::int32_t>(f, count);
        PutValue<std::int32_t>(f, static_cast<std::int32_t>(size));
        Put(f, packed, static_cast<std::uint32_t>(size));
        FreePackedStream(packed);
        return;
    }
    const void* data = nullptr;
    const std::size_t size = list->GetRawData(&data);
    PutValue<std::int32_t>(f, count);
    PutValue<std::int32_t>(f, static_cast<std::int32_t>(size));
    if (size) Put(f, data, static_cast<std::uint32_t>(size));
}

// The geometry block as read: a packed stream block for two points or more, the stored
// one-point record otherwise.
struct StoredGeometry {
    std::int32_t count = 0;
    std::size_t size = 0;
    std::uint8_t* block = nullptr;  // AllocPackedStream, when count > 1
    std::vector<std::uint8_t> single;

    StoredGeometry() = default;
    StoredGeometry(const StoredGeometry&) = delete;
    StoredGeometry& operator=(const StoredGeometry&) = delete;
    ~StoredGeometry() {
        if (block) FreePackedStream(block);
    }
    void* Data() { return block ? static_cast<void*>(block) : (single.empty() ? nullptr : single.data()); }
    // After the block was offered to an object: the list keeps it when its stored form is
    // this very block; otherwise it stays ours and goes with us.
    void Settle(const clsDrawnObject* object) {
        if (!block) return;
        const clsPointList* list = object->GetGeometry()->GetList();
        const void* data = nullptr;
        if (list && list->GetClassID() == CLASSID_COMPRESSED_POINT_LIST && list->GetRawData(&data) && data == block)
            block = nullptr;
    }
};

bool GetGeometry(clsBlockFile& f, StoredGeometry* g) {
    g->count = GetValue<std::int32_t>(f);
    const std::int32_t length = GetValue<std::int32_t>(f);
    if (g->count < 0 || length < 0) return false;
    g->size = static_cast<std::size_t>(length);
    if (length == 0) return true;
    if (g->count > 1) {
        g->block = AllocPackedStream(g->size);
        if (!g->block) return false;
        Get(f, g->block, static_cast<std::uint32_t>(length));
    } else {
        g->single.resize(g->size);
        Get(f, g->single.data(), static_cast<std::uint32_t>(length));
    }
    return true;
}

void PutObjectKey(clsBlockFile& f, std::int32_t areaID, std::int32_t id) {
    PutValue(f, areaID);
    PutValue(f, id);
}

// The record's class part. False, nothing written, for a class without a layout.
bool HasLayout(std::int32_t classID) {
    switch (classID) {
    case CLASSID_POLYLINE:
    case CLASSID_CIRCULAR_ARC:
    case CLASSID_SYMBOL:
    case CLASSID_NT_POLYGON:
        return true;
    default:
        return false;
    }
}

void PutClassPart(clsBlockFile& f, clsDrawnObject* object, std::int32_t classID) {
    switch (classID) {
    case CLASSID_POLYLINE: {
        PutGeometry(f, object);
        Rectangle bounds;
        object->GetGeometry()->GetList()->CopyBounds(&bounds);
        PutRect(f, bounds);
        PutFlag(f, object->GetGeometry()->GetList()->IsClosed());
        break;
    }
    case CLASSID_CIRCULAR_ARC: {
        auto* arc = static_cast<clsCircularArc*>(object);
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        PutValue<std::int32_t>(f, start);
        PutValue<std::uint32_t>(f, sweep);
        PutPoint(f, arc->GetCentre());
        PutValue(f, arc->GetRadius());
        PutGeometry(f, object);
        Rectangle bounds;
        object->GetGeometry()->GetList()->CopyBounds(&bounds);
        PutRect(f, bounds);
        PutFlag(f, object->GetGeometry()->GetList()->IsClosed());
        break;
    }
    case CLASSID_SYMBOL: {
        auto* symbol = static_cast<clsSymbol*>(object);
        clsDPoint position;
        symbol->GetPoint(0, &position);
        PutPoint(f, position);
        // The shape the symbol holds, unresolved ones included, keeps its name.
        const clsShape* shape = symbol->GetHeldShape();
        if (!shape) shape = symbol->GetShape();
        PutString(f, shape ? shape->GetNameRef() : std::string());
        PutValue(f, symbol->GetScaleX());
        PutValue(f, symbol->GetScaleY());
        PutValue<std::int32_t>(f, symbol->GetAngle());
        break;
    }
    case CLASSID_NT_POLYGON: {
        auto* polygon = static_cast<clsNTPolygon*>(object);
        PutGeometry(f, object);
        Rectangle bounds;
        object->GetGeometry()->GetList()->CopyBounds(&bounds);
        PutRect(f, bounds);
        const std::int32_t rings = polygon->GetRingCount();
        PutValue(f, rings);
        for (std::int32_t i = 0; i < rings; ++i) {
            const clsRingRange ring = polygon->GetRing(i);
            PutObjectKey(f, ring.first, ring.count);
        }
        break;
    }
    default:
        break;
    }
}

std::int8_t CharSizeByte(std::int16_t value) { return static_cast<std::int8_t>(value); }

// Ring tables up to this many rings are read into a fixed array.
constexpr std::int32_t FIXED_RINGS = 64;

clsDrawnObject* ReadClassPart(clsBlockFile& f, std::int32_t areaID, std::int32_t classID, std::int32_t id,
                              std::int16_t charSize, bool* ok) {
    *ok = true;
    switch (classID) {
    case CLASSID_POLYLINE: {
        StoredGeometry g;
        if (!GetGeometry(f, &g)) {
            *ok = false;
            return nullptr;
        }
        const Rectangle bounds = GetRect(f);
        const bool closed = GetFlag(f);
        auto* polyline =
            new clsPolyline(areaID, id, g.count, g.Data(), g.size, bounds, closed, CharSizeByte(charSize));
        g.Settle(polyline);
        return polyline;
    }
    case CLASSID_CIRCULAR_ARC: {
        const BinaryAngle start = GetValue<std::int32_t>(f);
        const std::uint32_t sweep = GetValue<std::uint32_t>(f);
        const clsDPoint centre = GetPoint(f);
        const double radius = GetValue<double>(f);
        auto* arc = new clsCircularArc(id, centre, radius, start, sweep);
        arc->SetAreaID(areaID);
        // From here on the arc exists: a record that fails is handed out with the points the
        // arc made itself.
        StoredGeometry g;
        Rectangle bounds;
        bool closed = false;
        try {
            if (!GetGeometry(f, &g)) {
                *ok = false;
                return arc;
            }
            bounds = GetRect(f);
            closed = GetFlag(f);
        } catch (const ShortRead&) {
            *ok = false;
            return arc;
        }
        // The stored points replace the ones the arc made; a block the list refuses stays
        // with the arc's own points.
        arc->GetGeometry()->CreateFromStored(g.count, g.Data(), g.size, bounds, closed);
        g.Settle(arc);
        return arc;
    }
    case CLASSID_SYMBOL: {
        const clsDPoint position = GetPoint(f);
        const std::string name = GetString(f);
        const double scaleX = GetValue<double>(f);
        const double scaleY = GetValue<double>(f);
        const BinaryAngle angle = GetValue<std::int32_t>(f);
        clsShape* shape = FindShapeInCurrentDoc(name.c_str());
        // An unknown name stays with the symbol, which draws the default shape meanwhile.
        // The symbol's core reference is the new shape's only one.
        if (!shape && !name.empty()) shape = new clsUnresolvedShape(name.c_str());
        auto* symbol = new clsSymbol(id, position, shape, scaleX, scaleY, angle);
        symbol->SetAreaID(areaID);
        return symbol;
    }
    case CLASSID_NT_POLYGON: {
        StoredGeometry g;
        if (!GetGeometry(f, &g)) {
            *ok = false;
            return nullptr;
        }
        const Rectangle bounds = GetRect(f);
        const std::int32_t rings = GetValue<std::int32_t>(f);
        if (rings < 0) {
            *ok = false;
            return nullptr;
        }
        clsRingRange fixed[FIXED_RINGS];
        std::vector<clsRingRange> many;
        clsRingRange* table = fixed;
        if (rings > FIXED_RINGS) {
            many.resize(static_cast<std::size_t>(rings));
            table = many.data();
        }
        for (std::int32_t i = 0; i < rings; ++i) {
            table[i].first = GetValue<std::int32_t>(f);
            table[i].count = GetValue<std::int32_t>(f);
        }
        auto* polygon = new clsNTPolygon(areaID, id, g.count, g.Data(), g.size, bounds, CharSizeByte(charSize),
                                         table, rings);
        g.Settle(polygon);
        return polygon;
    }
    default:
        return nullptr;
    }
}

}  // namespace

// ---- Text style ----

void clsTvxFile::WriteTextStyle(const clsTextStyle& style) {
    PutValue<std::int32_t>(*this, style.angle);
    PutValue<std::int32_t>(*this, style.vAlignment);
    PutValue<std::int32_t>(*this, style.hAlignment);
    PutValue<std::int32_t>(*this, 0);
    PutValue<double>(*this, style.fontSize);
    PutValue<std::int32_t>(*this, style.fontWeight);
    PutValue<std::uint8_t>(*this, style.italic);
    PutValue<std::uint8_t>(*this, style.underline);
    PutValue<std::uint8_t>(*this, style.strikeout);
    PutValue<std::uint8_t>(*this, 0);
}

bool clsTvxFile::ReadTextStyle(clsTextStyle* style) {
    std::uint8_t raw[32];
    if (ReadBytes(raw, sizeof raw) != sizeof raw) return false;
    clsTextStyle s;
    std::memcpy(&s.angle, raw + 0, 4);
    std::memcpy(&s.vAlignment, raw + 4, 4);
    std::memcpy(&s.hAlignment, raw + 8, 4);
    std::memcpy(&s.fontSize, raw + 16, 8);
    std::memcpy(&s.fontWeight, raw + 24, 4);
    s.italic = raw[28];
    s.underline = raw[29];
    s.strikeout = raw[30];
    *style = s;
    return true;
}

// ---- Feature records ----

bool clsTvxFile::WriteFeature(clsDrawnObject* object) {
    if (!object) return false;
    const std::int32_t classID = object->GetClassID();
    // A record is written whole or not at all.
    if (!HasLayout(classID)) return false;
    try {
        PutValue(*this, classID);
        PutValue(*this, object->GetID());
        PutValue(*this, object->GetAnnotationID());
        PutValue<std::int16_t>(*this, object->GetCharSize());
        PutValue<std::int32_t>(*this, static_cast<std::int32_t>(object->GetTimestamp().GetValue()));
        PutValue(*this, object->GetMarkupFilter());
        PutValue(*this, object->GetClientData());
        PutClassPart(*this, object, classID);
        const clsPropertyList* list = object->GetPropertyRef();
        const std::int16_t n = list->GetCount();
        PutValue(*this, n);
        for (std::int16_t i = 0; i < n; ++i) {
            std::int32_t set = 0;
            const clsProperty* property = list->GetAt(i, &set);
            const std::uint32_t style = property && property->IsReference() ? property->GetReference() : 0;
            PutValue(*this, set);
            PutValue<std::int32_t>(*this, static_cast<std::int32_t>(style));
        }
        PutValue<std::int32_t>(*this, 0);
    } catch (const FileException&) {
        CoreError("TVXFILE", __LINE__, CORE_ERROR, "Error writing feature to file.");
        return false;
    }
    return IsGood();
}

bool clsTvxFile::ReadFeature(std::int32_t areaID, std::int32_t classID, clsDrawnObject** out) {
    if (out) *out = nullptr;
    if (classID == 0) {
        CoreError("TVXFILE", __LINE__, CORE_ERROR, "zero sentinel");
        return false;
    }
    if (!HasLayout(classID)) return false;
    clsDrawnObject* object = nullptr;
    try {
        const std::int32_t id = GetValue<std::int32_t>(*this);
        const std::int32_t annotationID = GetValue<std::int32_t>(*this);
        const std::int16_t charSize = GetValue<std::int16_t>(*this);
        const std::int32_t timestamp = GetValue<std::int32_t>(*this);
        const std::int32_t markup = GetValue<std::int32_t>(*this);
        const std::int32_t clientData = GetValue<std::int32_t>(*this);
        bool ok = true;
        object = ReadClassPart(*this, areaID, classID, id, charSize, &ok);
        if (!object) return false;
        if (out) *out = object;
        if (!ok) return false;
        object->SetAnnotationID(annotationID);
        object->SetCharSize(CharSizeByte(charSize));
        object->SetMarkupFilter(markup);
        object->SetTimestamp(clsTimestamp(static_cast<std::uint32_t>(timestamp)));
        object->SetClientData(clientData);
        if (annotationID != UNASSIGNED_LONG) RegisterForReconnect(object);
        object->SetProperties(GetDefaultProperties());
        const std::int16_t n = GetValue<std::int16_t>(*this);
        for (std::int16_t i = 0; i < n; ++i) {
            const std::int32_t set = GetValue<std::int32_t>(*this);
            const std::int32_t style = GetValue<std::int32_t>(*this);
            if (style == 0) continue;
            const clsProperty reference(static_cast<std::uint32_t>(style));
            object->GetPropertyRef()->Set(set, &reference);
        }
        // The word is read here rather than through ReadBlockWord so that a record cut short
        // fails quietly and only an extension that is not optional is reported.
        const std::uint32_t word = GetValue<std::uint32_t>(*this);
        if (word & TVX_BLOCK_EXTENSION) {
            std::uint8_t skip[256];
            for (std::uint32_t left = word & TVX_BLOCK_LENGTH; left > 0;) {
                const std::uint32_t n = left < sizeof skip ? left : static_cast<std::uint32_t>(sizeof skip);
                Get(*this, skip, n);
                left -= n;
            }
            if (!(word & TVX_BLOCK_OPTIONAL)) {
                CoreError("TVXFILE", __LINE__, CORE_ERROR, "FF_OPTIONALBLOCK failed");
                return false;
            }
        }
    } catch (const ShortRead&) {
        return false;
    } catch (const FileException&) {
        return false;
    }
    return true;
}
