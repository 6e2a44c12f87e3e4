// Feature records of the content file: a common head, the class part, the property
// references and the block word, each value in the content file's own encoding.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/ANNOT.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DIMGRID.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/RASTER.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREAPP.h"

bool RemeasurePagedText = false;

namespace {

using platform::sys::FileException;

// Thrown when the stream ends inside a value; the record reader turns it into a quiet false.
struct ShortRead {};

// The content file's readers answer false for a value they could not read whole.
void Need(bool ok) {
    if (!ok) throw ShortRead{};
}

// The reads that follow an object already built: a failure of any kind is answered, never
// thrown, so the object still reaches the caller.
template <typename Reads>
bool AfterBuilt(Reads&& reads) {
    try {
        return reads();
    } catch (const ShortRead&) {
        return false;
    } catch (const FileException&) {
        return false;
    }
}

// The geometry block: count, byte length, the list's stored form. A list that stays
// generic after compaction is packed here, so the block is always the stored form.
void PutGeometry(clsTvxFile& f, clsDrawnObject* object) {
    object->CompactPoints();
    const clsPointList* list = object->GetGeometry()->GetList();
    const std::int32_t count = list ? list->GetCount() : 0;
    if (count == 0) {
        f.WriteI32(0);
        f.WriteI32(0);
        return;
    }
    if (list->GetClassID() == CLASSID_GENERIC_POINT_LIST && count > 1) {
        std::uint8_t* packed = EncodeCoordinateStreamFromList(list);
        const std::size_t size = PackedStreamBlockSize(packed);
        f.WriteI32(count);
        f.WriteI32(static_cast<std::int32_t>(size));
        f.WriteBytes(packed, static_cast<std::uint32_t>(size));
        FreePackedStream(packed);
        return;
    }
    const void* data = nullptr;
    const std::size_t size = list->GetRawData(&data);
    f.WriteI32(count);
    f.WriteI32(static_cast<std::int32_t>(size));
    if (size) f.WriteBytes(data, static_cast<std::uint32_t>(size));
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

// A length read from the stream is not trusted with memory: the bytes come in steps, so a
// length the stream does not hold fails on the bytes that are there.
void ReadStepwise(clsTvxFile& f, std::vector<std::uint8_t>& bytes, std::size_t length) {
    constexpr std::size_t STEP = 65536;
    while (bytes.size() < length) {
        const std::size_t at = bytes.size();
        const std::size_t n = std::min(STEP, length - at);
        bytes.resize(at + n);
        Need(f.ReadExact(bytes.data() + at, static_cast<std::uint32_t>(n)));
    }
}

bool GetGeometry(clsTvxFile& f, StoredGeometry* g) {
    std::int32_t length = 0;
    Need(f.ReadI32(g->count));
    Need(f.ReadI32(length));
    if (g->count < 0 || length < 0) return false;
    g->size = static_cast<std::size_t>(length);
    if (length == 0) return true;
    std::vector<std::uint8_t> bytes;
    ReadStepwise(f, bytes, g->size);
    if (g->count > 1) {
        g->block = AllocPackedStream(g->size);
        if (!g->block) return false;
        std::memcpy(g->block, bytes.data(), g->size);
    } else {
        g->single = std::move(bytes);
    }
    return true;
}

// The record's class part. False, nothing written, for a class without a layout.
bool HasLayout(std::int32_t classID) {
    switch (classID) {
    case CLASSID_POLYLINE:
    case CLASSID_CIRCULAR_ARC:
    case CLASSID_SYMBOL:
    case CLASSID_NT_POLYGON:
    case CLASSID_TEXT:
    case CLASSID_ANNOTATION:
    case CLASSID_RASTER:
    case CLASSID_DIMENSION:
    case CLASSID_NETWORK_DIMENSION_BASE:
    case CLASSID_NETWORK_DIMENSION:
    case CLASSID_USER_OBJECT:
        return true;
    default:
        return false;
    }
}

// A raster record holds four corners and the tile numbers in 16 bits.
constexpr std::int32_t RASTER_CORNERS = 4;

// The name a symbol's record stores: that of the shape it holds, unresolved ones included.
const std::string& ShapeNameOf(const clsSymbol* symbol) {
    static const std::string none;
    const clsShape* shape = symbol->GetHeldShape();
    if (!shape) shape = symbol->GetShape();
    return shape ? shape->GetNameRef() : none;
}

// Checked before the first byte goes out, so that a record is written whole or not at all:
// the class has a layout, and a symbol's shape name fits its 16-bit count.
bool CanWriteWhole(const clsDrawnObject* object, std::int32_t classID) {
    if (!HasLayout(classID)) return false;
    if (classID == CLASSID_SYMBOL) return ShapeNameOf(static_cast<const clsSymbol*>(object)).size() <= TVX_STRING_MAX;
    if (classID == CLASSID_TEXT || classID == CLASSID_ANNOTATION) {
        const auto* text = static_cast<const clsText*>(object);
        return text->GetText().size() <= TVX_STRING_MAX && std::strlen(text->GetFontName()) <= TVX_STRING_MAX;
    }
    if (classID == CLASSID_RASTER) {
        const auto* raster = static_cast<const clsRaster*>(object);
        return raster->GetImagePath().size() <= TVX_STRING_MAX && raster->GetCount() >= RASTER_CORNERS;
    }
    return true;
}

// The geometry block, the list's bounds, and (for lines) whether it is closed.
void PutStoredList(clsTvxFile& f, clsDrawnObject* object, bool withClosed) {
    PutGeometry(f, object);
    Rectangle bounds;
    const clsPointList* list = object->GetGeometry()->GetList();
    if (list) list->CopyBounds(&bounds);
    f.WriteRect(bounds);
    if (withClosed) f.WriteFlag(list && list->IsClosed());
}

void PutRaster(clsTvxFile& f, clsRaster* raster) {
    // CanWriteWhole has seen to the path's length and the four corners.
    f.WriteString(raster->GetImagePath());
    for (std::int32_t i = 0; i < RASTER_CORNERS; ++i) {
        clsDPoint corner;
        raster->GetPoint(i, &corner);
        f.WritePoint(corner);
    }
    f.WriteI32(raster->GetImageWidth());
    f.WriteI32(raster->GetImageHeight());
    f.WriteI32(raster->GetTileWidth());
    f.WriteI32(raster->GetTileHeight());
    const std::vector<std::int32_t>& scales = raster->GetScaleList();
    f.WriteI32(static_cast<std::int32_t>(scales.size()));
    for (std::int32_t scale : scales) f.WriteI32(scale);
    const std::vector<clsRasterTile*>& tiles = raster->GetTileList();
    f.WriteI32(static_cast<std::int32_t>(tiles.size()));
    for (const clsRasterTile* tile : tiles) {
        f.WriteI16(tile->GetRasterNumber());
        f.WriteI16(tile->GetTileIndex());
        f.WriteI16(tile->GetColumn());
        f.WriteI16(tile->GetRow());
        f.WriteI32(tile->GetWidth());
        f.WriteI32(tile->GetHeight());
        f.WriteI32(tile->GetScaleFactor());
    }
}

// The end of a dimension record; readers do not check it.
constexpr std::int32_t DIMENSION_END_MARK = 0x0000F0F0;

void PutDimension(clsTvxFile& f, clsDimension* dimension) {
    PutStoredList(f, dimension, true);
    // The references are a vector, so the count written is the number walked.
    const std::vector<clsFeaturePointRef>& refs = dimension->GetRefs();
    f.WriteI32(static_cast<std::int32_t>(refs.size()));
    for (const clsFeaturePointRef& ref : refs) f.WritePointRef(ref);
    f.WriteGrid(dimension->GetGrid());
    f.WriteI16(dimension->GetGridExtentVisible());
    f.WriteFlag(dimension->IsMarkedDeleted());
    f.WriteFlag(dimension->GetMadeReferenceMeasurement());
    f.WriteF64(dimension->GetGroundMeasurement());
    f.WriteI32(dimension->GetEffect());
    f.WriteI32(DIMENSION_END_MARK);
}

void PutClassPart(clsTvxFile& f, clsDrawnObject* object, std::int32_t classID) {
    switch (classID) {
    case CLASSID_POLYLINE:
        PutStoredList(f, object, true);
        break;
    case CLASSID_CIRCULAR_ARC: {
        auto* arc = static_cast<clsCircularArc*>(object);
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        arc->GetAngles(&start, &sweep);
        f.WriteI32(start);
        f.WriteU32(sweep);
        f.WritePoint(arc->GetCentre());
        f.WriteF64(arc->GetRadius());
        PutStoredList(f, object, true);
        break;
    }
    case CLASSID_SYMBOL: {
        auto* symbol = static_cast<clsSymbol*>(object);
        clsDPoint position;
        symbol->GetPoint(0, &position);
        f.WritePoint(position);
        // CanWriteWhole has seen to the length, so the name is not refused here.
        f.WriteString(ShapeNameOf(symbol));
        f.WriteF64(symbol->GetScaleX());
        f.WriteF64(symbol->GetScaleY());
        f.WriteI32(symbol->GetAngle());
        break;
    }
    case CLASSID_NT_POLYGON: {
        auto* polygon = static_cast<clsNTPolygon*>(object);
        PutStoredList(f, object, false);
        const std::int32_t rings = polygon->GetRingCount();
        f.WriteI32(rings);
        for (std::int32_t i = 0; i < rings; ++i) {
            const clsRingRange ring = polygon->GetRing(i);
            f.WriteI32(ring.first);
            f.WriteI32(ring.count);
        }
        break;
    }
    case CLASSID_TEXT:
    case CLASSID_ANNOTATION: {
        auto* text = static_cast<clsText*>(object);
        clsTextStyle style;
        text->GetTextStyle(&style);
        // CanWriteWhole has seen to both lengths.
        f.WriteString(text->GetText());
        f.WriteString(text->GetFontName());
        f.WriteTextStyle(style);
        clsDPoint insertion;
        text->GetInsertionPoint(&insertion);
        f.WritePoint(insertion);
        if (classID == CLASSID_TEXT) {
            PutStoredList(f, object, false);
            f.WriteF64(text->GetCharacterSpacing());
            break;
        }
        auto* annotation = static_cast<clsAnnotation*>(object);
        clsDPoint offset;
        const std::uint32_t flags = annotation->GetPositionFlags(&offset);
        f.WriteF64(text->GetCharacterSpacing());
        f.WriteU32(flags);
        f.WritePoint(offset);
        f.WriteObjectKey(annotation->GetTargetKey());
        f.WriteFlag(annotation->IsMarkedDeleted());
        break;
    }
    case CLASSID_RASTER:
        PutRaster(f, static_cast<clsRaster*>(object));
        break;
    case CLASSID_DIMENSION:
    case CLASSID_NETWORK_DIMENSION_BASE:
    case CLASSID_NETWORK_DIMENSION:
        PutDimension(f, static_cast<clsDimension*>(object));
        break;
    case CLASSID_USER_OBJECT:
        // The type name was fetched before the head (PrepareUserObjectRecord).
        f.WriteUserObjectName();
        PutStoredList(f, object, true);
        f.WriteUserObjectData(object);
        break;
    default:
        break;
    }
}

// An i32 count and that many values, each handed to readOne as it is read, so memory grows
// with the values read, never with the count the stream claims. False for a negative count.
template <class ReadOne>
bool GetCounted(clsTvxFile& f, ReadOne readOne) {
    std::int32_t count = 0;
    Need(f.ReadI32(count));
    if (count < 0) return false;
    for (std::int32_t i = 0; i < count; ++i) readOne();
    return true;
}

// The raster built from its head; scales and tiles follow. The raster takes the number of
// the last tile read; without tiles it keeps the one it was built with.
bool GetRasterParts(clsTvxFile& f, clsRaster* raster) {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Need(f.ReadI32(width));
    Need(f.ReadI32(height));
    raster->SetImageSize(width, height);
    Need(f.ReadI32(width));
    Need(f.ReadI32(height));
    raster->SetTileSize(width, height);
    const bool scalesRead = GetCounted(f, [&] {
        std::int32_t scale = 0;
        Need(f.ReadI32(scale));
        raster->GetScaleList().push_back(scale);
    });
    if (!scalesRead) return false;
    return GetCounted(f, [&] {
        std::int16_t number = 0;
        std::int16_t index = 0;
        std::int16_t column = 0;
        std::int16_t row = 0;
        std::int32_t scale = 0;
        Need(f.ReadI16(number));
        Need(f.ReadI16(index));
        Need(f.ReadI16(column));
        Need(f.ReadI16(row));
        Need(f.ReadI32(width));
        Need(f.ReadI32(height));
        Need(f.ReadI32(scale));
        raster->AddTile(new clsRasterTile(width, height, column, row, scale, number, index));
        raster->SetRasterNumber(number);
    });
}

clsDimension* NewDimension(std::int32_t classID) {
    if (classID == CLASSID_DIMENSION) return new clsDimension();
    if (classID == CLASSID_NETWORK_DIMENSION_BASE) return new clsNetworkDimensionBase();
    return new clsNetworkDimension();
}

// Everything of a dimension record after its construction.
bool GetDimensionParts(clsTvxFile& f, clsDimension* dimension) {
    StoredGeometry g;
    if (!GetGeometry(f, &g)) return false;
    Rectangle bounds;
    bool closed = false;
    Need(f.ReadRect(bounds));
    Need(f.ReadFlag(closed));
    dimension->GetGeometry()->CreateFromStored(g.count, g.Data(), g.size, bounds, closed);
    g.Settle(dimension);
    dimension->ClearRefs();
    const bool refsRead = GetCounted(f, [&] {
        clsFeaturePointRef ref;
        Need(f.ReadPointRef(ref));
        dimension->AddRef(ref);
    });
    if (!refsRead || !f.ReadGrid(&dimension->GetGrid())) return false;
    std::int16_t visible = 0;
    bool deleted = false;
    bool madeReference = false;
    double ground = 0.0;
    std::int32_t effect = 0;
    std::int32_t endMark = 0;
    Need(f.ReadI16(visible));
    Need(f.ReadFlag(deleted));
    Need(f.ReadFlag(madeReference));
    Need(f.ReadF64(ground));
    Need(f.ReadI32(effect));
    Need(f.ReadI32(endMark));
    dimension->SetGridExtentVisible(visible);
    if (deleted) dimension->MarkDeleted();
    dimension->SetMadeReferenceMeasurement(madeReference);
    dimension->SetGroundMeasurement(ground);
    dimension->SetEffect(effect);
    // The targets are found again once all reading is done.
    f.RegisterForReconnect(dimension);
    if (clsCoreDoc* doc = GetCurrentDoc()) {
        if (clsDimensionList* list = doc->GetDimensionList()) list->AddObject(dimension);
    }
    return true;
}

std::int8_t CharSizeByte(std::int16_t value) { return static_cast<std::int8_t>(value); }

// Ring tables up to this many rings are read into a fixed array.
constexpr std::int32_t FIXED_RINGS = 64;

clsDrawnObject* ReadClassPart(clsTvxFile& f, std::int32_t areaID, std::int32_t classID, std::int32_t id,
                              std::int16_t charSize, bool* ok) {
    *ok = true;
    switch (classID) {
    case CLASSID_POLYLINE: {
        StoredGeometry g;
        if (!GetGeometry(f, &g)) {
            *ok = false;
            return nullptr;
        }
        Rectangle bounds;
        bool closed = false;
        Need(f.ReadRect(bounds));
        Need(f.ReadFlag(closed));
        auto* polyline =
            new clsPolyline(areaID, id, g.count, g.Data(), g.size, bounds, closed, CharSizeByte(charSize));
        g.Settle(polyline);
        return polyline;
    }
    case CLASSID_CIRCULAR_ARC: {
        BinaryAngle start = 0;
        std::uint32_t sweep = 0;
        clsDPoint centre;
        double radius = 0.0;
        Need(f.ReadI32(start));
        Need(f.ReadU32(sweep));
        Need(f.ReadPoint(centre));
        Need(f.ReadF64(radius));
        auto* arc = new clsCircularArc(id, centre, radius, start, sweep);
        arc->SetAreaID(areaID);
        // From here on the arc exists: a record that fails is handed out with the points the
        // arc made itself.
        StoredGeometry g;
        Rectangle bounds;
        bool closed = false;
        if (!AfterBuilt([&] { return GetGeometry(f, &g) && f.ReadRect(bounds) && f.ReadFlag(closed); })) {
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
        clsDPoint position;
        std::string name;
        double scaleX = 0.0;
        double scaleY = 0.0;
        BinaryAngle angle = 0;
        Need(f.ReadPoint(position));
        // A negative count fails the record like a cut one.
        Need(f.ReadString(name));
        Need(f.ReadF64(scaleX));
        Need(f.ReadF64(scaleY));
        Need(f.ReadI32(angle));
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
        Rectangle bounds;
        std::int32_t rings = 0;
        Need(f.ReadRect(bounds));
        Need(f.ReadI32(rings));
        if (rings < 0) {
            *ok = false;
            return nullptr;
        }
        clsRingRange fixed[FIXED_RINGS];
        std::vector<clsRingRange> many;
        clsRingRange* table = fixed;
        // A longer table grows with the entries read, not with the count the stream claims.
        for (std::int32_t i = 0; i < rings; ++i) {
            clsRingRange ring;
            Need(f.ReadI32(ring.first));
            Need(f.ReadI32(ring.count));
            if (rings > FIXED_RINGS)
                many.push_back(ring);
            else
                fixed[i] = ring;
        }
        if (rings > FIXED_RINGS) table = many.data();
        auto* polygon = new clsNTPolygon(areaID, id, g.count, g.Data(), g.size, bounds, CharSizeByte(charSize),
                                         table, rings);
        g.Settle(polygon);
        return polygon;
    }
    case CLASSID_TEXT: {
        std::string text;
        std::string fontName;
        clsTextStyle style;
        clsDPoint insertion;
        Need(f.ReadString(text));
        Need(f.ReadString(fontName));
        Need(f.ReadTextStyle(&style));
        Need(f.ReadPoint(insertion));
        StoredGeometry g;
        if (!GetGeometry(f, &g)) {
            *ok = false;
            return nullptr;
        }
        Rectangle bounds;
        double spacing = 0.0;
        Need(f.ReadRect(bounds));
        Need(f.ReadF64(spacing));
        // The stored corners are those of the font measures of the writer; the setting asks
        // for them to be laid out again with ours.
        if (RemeasurePagedText)
            return new clsText(areaID, id, insertion, text.c_str(), fontName.c_str(), 0, style, spacing,
                               CharSizeByte(charSize));
        auto* stored = new clsText(areaID, id, 1, &insertion, bounds, text.c_str(), fontName.c_str(), 0, style,
                                   spacing, CharSizeByte(charSize));
        // The stored points replace the insertion point alone; a block the list refuses
        // leaves the text with that point.
        stored->GetGeometry()->CreateFromStored(g.count, g.Data(), g.size, bounds, false);
        g.Settle(stored);
        return stored;
    }
    case CLASSID_ANNOTATION: {
        std::string text;
        std::string fontName;
        clsTextStyle style;
        clsDPoint insertion;
        double spacing = 0.0;
        std::uint32_t flags = 0;
        clsDPoint offset;
        clsObjectKey target;
        bool deleted = false;
        Need(f.ReadString(text));
        Need(f.ReadString(fontName));
        Need(f.ReadTextStyle(&style));
        Need(f.ReadPoint(insertion));
        Need(f.ReadF64(spacing));
        Need(f.ReadU32(flags));
        Need(f.ReadPoint(offset));
        Need(f.ReadObjectKey(target));
        Need(f.ReadFlag(deleted));
        const Rectangle bounds(insertion, 0.0, 0.0);
        auto* annotation = new clsAnnotation(areaID, id, 1, &insertion, bounds, text.c_str(), fontName.c_str(), 0,
                                             style, 0.0, CharSizeByte(charSize), target, flags, offset);
        if (deleted) annotation->MarkDeleted();
        annotation->SetCharacterSpacing(spacing);
        annotation->SetFontItalic(style.italic);
        // Annotations find their target once all reading is done.
        f.RegisterForReconnect(annotation);
        return annotation;
    }
    case CLASSID_RASTER: {
        std::string path;
        clsDPoint corners[RASTER_CORNERS];
        Need(f.ReadString(path));
        for (clsDPoint& corner : corners) Need(f.ReadPoint(corner));
        auto* raster = new clsRaster(id, RASTER_CORNERS, corners, path);
        raster->SetAreaID(areaID);
        *ok = AfterBuilt([&] { return GetRasterParts(f, raster); });
        return raster;
    }
    case CLASSID_DIMENSION:
    case CLASSID_NETWORK_DIMENSION_BASE:
    case CLASSID_NETWORK_DIMENSION: {
        clsDimension* dimension = NewDimension(classID);
        dimension->SetAreaID(areaID);
        dimension->SetID(id);
        *ok = AfterBuilt([&] { return GetDimensionParts(f, dimension); });
        return dimension;
    }
    case CLASSID_USER_OBJECT: {
        clsDrawnObject* user = f.CreateUserObject(areaID);
        if (!user) {
            *ok = false;
            return nullptr;
        }
        const bool whole = AfterBuilt([&] {
            StoredGeometry g;
            Rectangle bounds;
            bool closed = false;
            if (!GetGeometry(f, &g) || !f.ReadRect(bounds) || !f.ReadFlag(closed)) return false;
            user->SetID(id);
            user->GetGeometry()->CreateFromStored(g.count, g.Data(), g.size, bounds, closed);
            g.Settle(user);
            return true;
        });
        if (!whole) {
            *ok = false;
            return user;
        }
        *ok = f.ReadUserObjectData(user);
        return user;
    }
    default:
        return nullptr;
    }
}

}  // namespace

// ---- Text style ----

void clsTvxFile::WriteTextStyle(const clsTextStyle& style) {
    WriteI32(style.angle);
    WriteI32(style.vAlignment);
    WriteI32(style.hAlignment);
    WriteI32(0);
    WriteF64(style.fontSize);
    WriteI32(style.fontWeight);
    WriteByte(style.italic);
    WriteByte(style.underline);
    WriteByte(style.strikeout);
    WriteByte(0);
}

bool clsTvxFile::ReadTextStyle(clsTextStyle* style) {
    std::uint8_t raw[32];
    if (!ReadExact(raw, sizeof raw)) return false;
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

// ---- Dimension grid ----

namespace {

void PutGridLines(clsTvxFile& f, const clsSortedList* lines) {
    const std::int32_t count = lines ? lines->GetCount() : 0;
    f.WriteI32(count);
    for (std::int32_t i = count - 1; i >= 0; --i) {
        clsGridLineEntry entry{0, 0.0};
        lines->GetAt(i, &entry);
        f.WriteF64(entry.position);
    }
}

bool GetGridLines(clsTvxFile& f, std::vector<double>* positions) {
    return GetCounted(f, [&] {
        double position = 0.0;
        Need(f.ReadF64(position));
        positions->push_back(position);
    });
}

}  // namespace

bool clsTvxFile::WriteGrid(const clsDimensionGrid& grid) {
    WriteF64(grid.GetExtentAcrossA());
    WriteF64(grid.GetExtentAlongMin());
    WriteF64(grid.GetExtentAcrossB());
    WriteF64(grid.GetExtentAlongMax());
    double limit[4] = {};
    grid.GetLimit(&limit[0], &limit[1], &limit[2], &limit[3]);
    for (double value : limit) WriteF64(value);
    PutGridLines(*this, grid.GetParallels());
    PutGridLines(*this, grid.GetPerpendiculars());
    return true;
}

bool clsTvxFile::ReadGrid(clsDimensionGrid* grid) {
    double extent[4] = {};
    double limit[4] = {};
    std::vector<double> parallels;
    std::vector<double> perpendiculars;
    try {
        for (double& value : extent) Need(ReadF64(value));
        for (double& value : limit) Need(ReadF64(value));
        if (!GetGridLines(*this, &parallels) || !GetGridLines(*this, &perpendiculars)) return false;
    } catch (const ShortRead&) {
        return false;
    }
    if (!grid) return true;
    // The lines go in under a limit that refuses none: a line the stored limit leaves out
    // (a limit narrowed after the line was drawn) is kept as the grid kept it.
    constexpr double inf = std::numeric_limits<double>::infinity();
    grid->SetLimit(-inf, inf, -inf, inf);
    grid->SetExtent(extent[0], extent[1], extent[2], extent[3]);
    for (double offset : parallels) grid->SetParallels(offset, 0.0);
    for (double chainage : perpendiculars) grid->SetPerpendiculars(chainage, 0.0);
    grid->SetLimit(limit[0], limit[1], limit[2], limit[3]);
    return true;
}

// ---- Feature records ----

bool clsTvxFile::WriteFeature(clsDrawnObject* object) {
    if (!object) return false;
    const std::int32_t classID = object->GetClassID();
    // A record is written whole or not at all.
    if (!HasLayout(classID)) return false;
    if (!CanWriteWhole(object, classID)) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 735, CORE_ERROR, "Error writing feature to file.");
        return false;
    }
    if (classID == CLASSID_USER_OBJECT && !PrepareUserObjectRecord(object)) return false;
    try {
        WriteI32(classID);
        WriteI32(object->GetID());
        WriteI32(object->GetAnnotationID());
        WriteI16(object->GetCharSize());
        WriteTimestamp(object->GetTimestamp());
        WriteI32(object->GetMarkupFilter());
        WriteI32(object->GetClientData());
        PutClassPart(*this, object, classID);
        const clsPropertyList* list = object->GetPropertyRef();
        const std::int16_t n = list->GetCount();
        WriteI16(n);
        for (std::int16_t i = 0; i < n; ++i) {
            std::int32_t set = 0;
            const clsProperty* property = list->GetAt(i, &set);
            const std::uint32_t style = property && property->IsReference() ? property->GetReference() : 0;
            WriteI32(set);
            WriteU32(style);
        }
        WriteBlockWord();
    } catch (const FileException&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 760, CORE_ERROR, "Error writing feature to file.");
        return false;
    }
    return IsGood();
}

bool clsTvxFile::ReadFeatureBounds(std::int32_t classID, Rectangle* bounds, bool* known, std::int32_t* id,
                                   std::int32_t* annotationID) {
    *known = false;
    if (classID != CLASSID_POLYLINE) return true;
    try {
        // The head and the class part as ReadFeature reads them, the values not kept.
        std::int32_t i32 = 0;
        std::int16_t i16 = 0;
        clsTimestamp timestamp;
        Need(ReadI32(i32));
        if (id) *id = i32;
        Need(ReadI32(i32));
        if (annotationID) *annotationID = i32;
        Need(ReadI16(i16));
        Need(ReadTimestamp(timestamp));
        Need(ReadI32(i32));
        Need(ReadI32(i32));
        std::int32_t count = 0;
        std::int32_t length = 0;
        Need(ReadI32(count));
        Need(ReadI32(length));
        if (count < 0 || length < 0) return false;
        // A single point's list answers its point's bounds, not the stored ones.
        if (count < 2) return true;
        // Passed over in steps, so a damaged length fails on the bytes that are there.
        for (std::int32_t left = length; left > 0;) {
            const std::int32_t step = std::min<std::int32_t>(left, 4096);
            Need(ReadPointer(static_cast<std::uint32_t>(step)) != nullptr);
            left -= step;
        }
        bool closed = false;
        Need(ReadRect(*bounds));
        Need(ReadFlag(closed));
        std::int16_t n = 0;
        Need(ReadI16(n));
        for (std::int16_t i = 0; i < n; ++i) {
            std::uint32_t style = 0;
            Need(ReadI32(i32));
            Need(ReadU32(style));
        }
        if (!ReadBlockWord()) return false;
    } catch (const ShortRead&) {
        return false;
    } catch (const FileException&) {
        return false;
    }
    *known = true;
    return true;
}

bool clsTvxFile::ReadFeature(std::int32_t areaID, std::int32_t classID, clsDrawnObject** out) {
    if (out) *out = nullptr;
    if (classID == 0) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 769, CORE_ERROR, "zero sentinel");
        return false;
    }
    if (!HasLayout(classID)) return false;
    clsDrawnObject* object = nullptr;
    try {
        std::int32_t id = 0;
        std::int32_t annotationID = 0;
        std::int16_t charSize = 0;
        clsTimestamp timestamp;
        std::int32_t markup = 0;
        std::int32_t clientData = 0;
        Need(ReadI32(id));
        Need(ReadI32(annotationID));
        Need(ReadI16(charSize));
        Need(ReadTimestamp(timestamp));
        Need(ReadI32(markup));
        Need(ReadI32(clientData));
        bool ok = true;
        object = ReadClassPart(*this, areaID, classID, id, charSize, &ok);
        if (!object) return false;
        if (out) *out = object;
        if (!ok) return false;
        object->SetAnnotationID(annotationID);
        object->SetCharSize(CharSizeByte(charSize));
        object->SetMarkupFilter(markup);
        object->SetTimestamp(timestamp);
        object->SetClientData(clientData);
        if (annotationID != UNASSIGNED_LONG) RegisterForReconnect(object);
        object->SetProperties(GetDefaultProperties());
        std::int16_t n = 0;
        Need(ReadI16(n));
        for (std::int16_t i = 0; i < n; ++i) {
            std::int32_t set = 0;
            std::uint32_t style = 0;
            Need(ReadI32(set));
            Need(ReadU32(style));
            if (style == 0) continue;
            const clsProperty reference(style);
            object->GetPropertyRef()->Set(set, &reference);
        }
        // A stream cut short fails quietly; only an extension that is not optional is reported.
        bool refused = false;
        if (!ReadBlockWord(&refused)) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            if (refused) CoreError("TVXFILE", 813, CORE_ERROR, "FF_OPTIONALBLOCK failed");
            return false;
        }
    } catch (const ShortRead&) {
        return false;
    } catch (const FileException&) {
        return false;
    }
    return true;
}
