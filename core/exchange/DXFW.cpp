/*
 * Writes features as DXF text lines through three files: the output takes the header and tables,
 * and two temporary files take the blocks and the entities, because a feature with attributes adds
 * a block while the entities are still being written. Join then appends blocks and entities to the
 * output in that order. After Open, a caller either calls WriteArea, which does a whole export, or
 * BeginFeatures, WriteFeature per feature and Finish, which writes the header last, from the
 * bounds gathered on the way. Text lines go through State::Line to the file that current points
 * to, and the first failure sets DxfError, which silences the lines after it. Layers and
 * attributes are not read from the features but asked of the listeners by notices.
 */
#include "core/exchange/DXFW.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/DXFCOLOR.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/STRUTIL.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"

namespace {

// Shared by every DXF writer of the process.
bool DxfError = false;
// The area last announced. WriteFeature sends EXPORT_NOTIFY_AREA when a feature's area differs
// from it, so a run of features from one area gives one notice.
std::int32_t DxfLastArea = 0x7fffffff;

// Bytes moved per read when Append copies a temporary file; the buffer Join allocates must hold
// this many.
constexpr std::uint32_t COPY_BUFFER = 30000;
// Set in stateFlags while current is the blocks file. WriteFeature tests it so that no BLOCK is
// begun inside another.
constexpr std::int16_t STATE_BLOCKS = 1;
// Attribute texts are 0.2 m high, one below the other at 1.1 times that.
constexpr double ATTRIBUTE_HEIGHT = 0.2 * MICRONS_PER_METRE;
// The step down from one attribute to the next: 1.1 times 0.2 m is 0.22 m, in document units
// before scaling.
constexpr double ATTRIBUTE_SPACING = 1.1 * ATTRIBUTE_HEIGHT;

// One row of the LTYPE table. The definition holds alternating group code and value lines which
// Tables writes as they stand, so the codes carry their own padding and the count of strings must
// be even.
struct LineType {
    std::int32_t code;
    const char* name;
    std::vector<const char*> definition;
};
const LineType LINE_TYPES[] = {
    {0, "CONTINUOUS", {" 3", "Solid line", " 72", "65", " 73", "0", " 40", "0.00"}},
    {1,
     "DASHED",
     {"  3", "__ __ __ __ __ __ __ __ __ __ __ __ __ __ __", " 72", "65", " 73", "2", " 40", "0.75", " 49", "0.50",
      " 49", "-0.25"}},
    {3,
     "DASHDOT",
     {"  3", "__ . __ . __ . __ . __ . __ . __ . __ . __ . __", " 72", "65", " 73", "4", " 40", "1.00", " 49", "0.50",
      " 49", "-0.25", " 49", "0.00", " 49", "-0.25"}},
    {2,
     "DOT",
     {"  3", "...............................................", " 72", "65", " 73", "2", " 40", "0.25", " 49", "0.00",
      " 49", "-0.25"}},
    {4,
     "HIDDEN",
     {"  3", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", " 72", "65", " 73", "2", " 40", "0.38", " 49", "0.25",
      " 49", "-0.12"}},
};

// Just the remainder by 16 selects the type: style 18 gives 2, hence DOT. A remainder without a
// row, such as 5 or a negative one, falls back to CONTINUOUS.
const char* LineTypeName(std::int32_t style) {
    for (const LineType& type : LINE_TYPES)
        if (type.code == style % 16) return type.name;
    return "CONTINUOUS";
}

// The gate in front of Entities, used for features and for the elements of vector shapes. A kind
// added here also needs a case in Entities, otherwise it is counted as progress but gets no
// entity.
bool IsWrittenKind(std::int32_t classID) {
    return classID == CLASSID_POLYLINE || classID == CLASSID_SYMBOL || classID == CLASSID_TEXT ||
           classID == CLASSID_ANNOTATION || classID == CLASSID_CIRCULAR_ARC;
}

// Changes the letters a to z alone, whatever the locale, so bytes of accented or multi-byte
// characters pass through unaltered.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

double Degrees(BinaryAngle angle) { return NormalizeDegrees(BinaryAngleToDegrees(angle)); }

// Rounded to hundredths, halves up: a size meant to end in a half (2.345 m) rounds up even
// where the scaling lands it a hair below in binary.
double HalfUpHundredths(double v) {
    // The tolerance grows with the value because the binary error does. For 2.345 the product may
    // land just under 234.5; adding 0.5 and about 0.00000023 lifts it past 235, and the result is
    // 2.35 instead of 2.34.
    const double hundredths = v * 100;
    return std::floor(hundredths + 0.5 + 1e-9 * std::max(1.0, std::fabs(hundredths))) / 100;
}

}  // namespace

// What one writer keeps between its calls. The section methods write to current without naming a
// file, so a method that switches it must put it back before it returns or leave it where its
// caller expects it.
struct clsDXFWriter::State {
    clsDXFWriter* owner;
    clsCoreDoc* doc = nullptr;
    std::unique_ptr<clsLineFile> output;
    std::unique_ptr<clsLineFile> blocks;
    std::unique_ptr<clsLineFile> entities;
    // Not owned: one of the three files above, or null once they are closed, in which case Line
    // raises the error.
    clsLineFile* current = nullptr;
    // Where the eight-digit placeholder of $HANDSEED starts in the output. Header records it and
    // Join writes over it.
    std::uint64_t seedPosition = 0;
    std::filesystem::path folder;
    std::filesystem::path blocksPath;
    std::filesystem::path entitiesPath;
    double scale;
    std::int32_t decimals;
    bool writeZ;
    bool upperCaseNames;
    std::int16_t stateFlags = 0;
    // The union of the bounds of the features written, unscaled. Finish makes the header from it,
    // while WriteArea takes its header rectangle from the document or the area.
    Rectangle bounds;
    bool writeHandles;
    // While set, HandleOf ignores the feature's ID. It is set around the contents of blocks and
    // restored to its earlier value afterwards.
    bool forceNewHandles = false;
    // The first handle not yet given out, and so also the value Join stores as $HANDSEED.
    std::uint32_t nextHandle = 1;
    // The whole per cent last sent; -1 makes the first feature send one even when it is 0.
    std::int16_t lastPercent = -1;
    std::int32_t total = 0;
    std::int32_t done = 0;
    std::uint32_t lineCount = 0;
    // Names the anonymous blocks: one number per block of the export.
    std::uint32_t nextBlockKey = 0;
    // Subtracted from the points written: a feature inside its anonymous block lies relative
    // to its origin. The feature itself is never moved.
    double shiftX = 0;
    double shiftY = 0;
    clsNotifier notifier;

    // A negative number of decimals means 6, and more than 100 is cut to 100, which keeps the text
    // within the buffer of Number.
    State(clsDXFWriter* writer, bool z, bool upper, bool handles, double s, std::int16_t d)
        : owner(writer), scale(s), decimals(d < 0 ? 6 : d > 100 ? 100 : d), writeZ(z), upperCaseNames(upper),
          writeHandles(handles) {}

    // ---- Lines ----

    void Line(const char* text) {
        // After the first error this returns at once, so the methods above it can write long runs
        // of groups without testing each one. The DxfError tests in their loops just end useless
        // work early.
        if (DxfError) return;
        if (!current || current->WriteLine(text) != clsLineFile::WRITE_DONE) {
            DxfError = true;
            return;
        }
        ++lineCount;
    }
    void Code(std::int32_t code) {
        // Codes are right-aligned to three columns: 0 becomes "  0", 10 becomes " 10".
        char text[16];
        std::snprintf(text, sizeof text, "%3d", code);
        Line(text);
    }
    void Group(std::int32_t code, const char* value) {
        Code(code);
        Line(value);
    }
    // A value of outside text: a line end in it would end the value's line.
    void TextGroup(std::int32_t code, const std::string& value) {
        if (value.find_first_of("\r\n") == std::string::npos) return Group(code, value.c_str());
        // A copy is made just when a line end is present. Each of its characters becomes a space,
        // so "\r\n" gives two spaces and the length stays the same.
        std::string flat = value;
        for (char& c : flat)
            if (c == '\r' || c == '\n') c = ' ';
        Group(code, flat.c_str());
    }
    void Integer(std::int32_t code, long long value) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld", value);
        Group(code, text);
    }
    void Number(std::int32_t code, double value, std::int32_t digits) {
        // Fixed notation in the English format, whatever the locale.
        char text[512];
        // The largest double has 309 digits before the point; with a sign, the point and 100
        // decimals that makes 411 characters, which fits. If the conversion failed, the value line
        // would be empty but still there, so codes and values stay paired.
        const auto result = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, digits);
        *(result.ec == std::errc() ? result.ptr : text) = '\0';
        Group(code, text);
    }
    // For document units turned into larger file units: with a scale of 0.000001 and six decimals,
    // 2500000 is written as 2.500000.
    void Scaled(std::int32_t code, double value) { Number(code, value * scale, decimals); }
    // " 10" X and " 20" Y (" 11", " 21" for a second point), and " 30" Z when heights are
    // written, the caller allows it and the point has one.
    void Point(const clsDPoint& p, bool second, bool allowZ) {
        // The codes follow from the base: 10, 20, 30 for the first point and 11, 21, 31 for the
        // second. The shift is taken off before scaling, as it is in document units, and Z is not
        // shifted.
        const std::int32_t base = second ? 11 : 10;
        Scaled(base, p.x - shiftX);
        Scaled(base + 10, p.y - shiftY);
        if (writeZ && allowZ && !IsNullOrdinate(p.z)) Scaled(base + 20, p.z);
    }
    // Goes through Point and is therefore subject to the shift. It must be called while the shift
    // is 0, as AnonymousBlock does, or the block's base would not be at 0,0.
    void BasePoint() { Point(clsDPoint(0.0, 0.0, 0.0), false, true); }

    // ---- Names and handles ----

    std::string Name(const std::string& name) const {
        // With upper-case names on, "Main Road (A/B)" becomes "MAIN_ROAD__A_B_", cut to 30 bytes.
        // Layers and blocks must pass through here both where they are defined and where they are
        // referred to, or an INSERT would name a block that the file does not define. The "*" of
        // an anonymous block's name is kept.
        if (!upperCaseNames) return name;
        std::string out = name.substr(0, 30);
        for (char& c : out) c = c == ' ' || c == '&' || c == '(' || c == ')' || c == '/' ? '_' : UpperAscii(c);
        return out;
    }
    // For attribute keys: unlike Name it replaces spaces alone and does not shorten the key.
    std::string Tag(const std::string& key) const {
        if (!upperCaseNames) return key;
        std::string out = key;
        for (char& c : out) c = c == ' ' ? '_' : UpperAscii(c);
        return out;
    }
    std::uint32_t NewHandle() { return nextHandle++; }
    std::uint32_t HandleOf(const clsDrawnObject* feature) {
        // A feature keeps its ID as its handle, so the handle leads back to it. Without an ID, or
        // inside a block, it takes the next counted one.
        const std::int32_t id = feature->GetID();
        return id == UNASSIGNED_LONG || forceNewHandles ? NewHandle() : static_cast<std::uint32_t>(id);
    }
    // The entity type, its layer (a normalised name; "0" for none) and its handle.
    void EntityStart(const char* type, const std::string& layer, std::uint32_t handle) {
        Group(0, type);
        TextGroup(8, layer.empty() ? std::string("0") : layer);
        if (writeHandles) {
            char text[16];
            // Handles are hexadecimal without leading zeros: ID 255 is written as "ff".
            std::snprintf(text, sizeof text, "%x", handle);
            Group(5, text);
        }
    }

    // ---- Progress and notices ----

    void SendPercent(std::int16_t percent) {
        // Listeners receive the address of the local copy, valid during the notice alone; what
        // they write there does not disturb lastPercent.
        lastPercent = percent;
        owner->Notify(PROGRESS_NOTICE, &percent);
    }
    // Rows of the whole layer table, or the layer and attribute rows of a feature.
    std::vector<std::string> LayerRows() {
        clsRowsRequest request;
        // The listeners fill request.rows. If none answers, the list is empty and Tables writes a
        // LAYER table without entries.
        request.table = "LAYERS";
        request.id = UNASSIGNED_LONG;
        owner->Notify(EXPORT_NOTIFY_ROWS, &request);
        return std::move(request.rows);
    }
    // Asks for the feature's rows table by table: the layer name (from a row of a table whose
    // name holds "LAYERS") and the rows of every other table.
    void FeatureRows(const clsDrawnObject* feature, std::string* layer, std::vector<std::string>* attributes) {
        *layer = "0";
        clsRowsRequest request;
        // "?" opens the walk. A listener replaces it with the name of the table it answers for,
        // and that name goes back in the next round as the point to continue from. A name shorter
        // than two characters ends the walk, so an unanswered "?" ends it in the first round.
        request.table = "?";
        request.id = feature->GetID();
        for (;;) {
            const std::string asked = request.table;
            // The same request serves all rounds, so rows left from the previous table must not be
            // taken for this one's. Just the first row of an answer is used.
            request.rows.clear();
            owner->Notify(EXPORT_NOTIFY_ROWS, &request);
            if (!request.rows.empty()) {
                std::string row = std::move(request.rows.front());
                request.rows.clear();
                std::string table = request.table;
                // Works on a copy, so that "Layers" is recognised while the request keeps the
                // table name exactly as the listener gave it.
                clsKeyValueText::UpperCase(table);
                if (table.find("LAYERS") != std::string::npos)
                    clsKeyValueText(row).GetString("NAME", *layer);
                else
                    attributes->push_back(std::move(row));
            }
            // A listener that answers the same table again would never let the walk end.
            if (request.table.size() < 2 || request.table == asked) break;
        }
    }

    // ---- Sections ----

    void Header(const Rectangle& rect) {
        // Extents and limits come from the same two corners. The extents get a Z of 0 when heights
        // are written, the limits never get one.
        const clsDPoint low(rect.MinX(), rect.MinY(), 0.0), high(rect.MaxX(), rect.MaxY(), 0.0);
        Group(0, "SECTION");
        Group(2, "HEADER");
        Group(9, "$ACADVER");
        // AC1009 is the Release 12 format, which has no LWPOLYLINE; polylines therefore go out as
        // POLYLINE, VERTEX and SEQEND.
        Group(1, "AC1009");
        Group(9, "$EXTMIN");
        Point(low, false, true);
        Group(9, "$EXTMAX");
        Point(high, false, true);
        if (writeHandles) {
            Group(9, "$HANDLING");
            Group(70, "1");
            Group(9, "$HANDSEED");
            Code(5);
            // Taken between the code line and its value, so that it points at the first zero. The
            // placeholder must keep eight characters, the length Join writes over it.
            if (current && !DxfError) seedPosition = current->GetPosition();
            Line("00000000");
        }
        Group(9, "$LIMMIN");
        Point(low, false, false);
        Group(9, "$LIMMAX");
        Point(high, false, false);
        Group(0, "ENDSEC");
    }

    // Writes the line types before the layers, which refer to them by name.
    void Tables() {
        Group(0, "SECTION");
        Group(2, "TABLES");
        Group(0, "TABLE");
        Group(2, "LTYPE");
        Group(70, "5");
        for (const LineType& type : LINE_TYPES) {
            Group(0, "LTYPE");
            Group(2, type.name);
            Group(70, "0");
            for (const char* line : type.definition) Line(line);
        }
        Group(0, "ENDTAB");

        const std::vector<std::string> rows = LayerRows();
        Group(0, "TABLE");
        Group(2, "LAYER");
        Integer(70, static_cast<long long>(rows.size()));
        for (const std::string& row : rows) {
            clsKeyValueText values(row);
            std::string name;
            if (!values.GetString("NAME", name)) continue;
            Group(0, "LAYER");
            TextGroup(2, Name(name));
            Integer(70, values.GetLong("LOCKED") != 0 ? 1 : 0);
            // A layer without a COLOR entry gets colour 7.
            std::int32_t colour = 7;
            if (values.HasKey("COLOR")) colour = RGBToDXFColour(static_cast<std::uint32_t>(values.GetLong("COLOR")));
            // In DXF a negative colour marks a layer that is switched off: colour 3 on a hidden
            // layer is written as -3.
            if (values.HasKey("VISIBLE") && values.GetLong("VISIBLE") == 0) colour = -colour;
            Integer(62, colour);
            if (values.HasKey("LINESTYLE")) Group(6, LineTypeName(values.GetLong("LINESTYLE")));
        }
        Group(0, "ENDTAB");
        Group(0, "ENDSEC");
    }

    // Starts the BLOCKS section and leaves it open, because AnonymousBlock may add to it until
    // Append writes its ENDSEC. It returns with current at the entities file, and its callers
    // count on that when they write the ENTITIES heading next. Without shapes just the heading is
    // written.
    void Blocks(clsShapeDictionary* shapes) {
        stateFlags |= STATE_BLOCKS;
        current = blocks.get();
        Group(0, "SECTION");
        Group(2, "BLOCKS");
        if (shapes)
            for (std::int32_t i = 0; i < shapes->GetCount() && !DxfError; ++i) ShapeBlock(shapes->ShapeAt(i));
        stateFlags &= ~STATE_BLOCKS;
        current = entities.get();
    }

    // Writes one shape of the dictionary as a block; shapes that are neither vector nor bitmap are
    // passed over. A vector shape's elements become the block's entities, a bitmap becomes a
    // reference to its file.
    void ShapeBlock(const clsShape* shape) {
        if (!shape) return;
        const bool vector = shape->IsKindOf(CLASSID_VECTOR_SHAPE);
        const bool bitmap = shape->GetClassID() == CLASSID_BITMAP_SHAPE;
        if (!vector && !bitmap) return;
        const std::string name = Name(shape->GetNameRef());
        EntityStart("BLOCK", "0", NewHandle());
        TextGroup(2, name);
        if (vector) {
            // The flag 1 marks an anonymous block, recognised by the "*" in front of its name;
            // other vector shapes get 64.
            Group(70, shape->GetNameRef().compare(0, 1, "*") == 0 ? "1" : "64");
        } else {
            // 68 is 64 plus 4, the flag of an external reference, whose file is named in group 1.
            Group(70, "68");
            // The name is cut at its first dot: "plan.bmp" gives "plan". Without a dot, find
            // returns npos and the whole name is kept.
            const std::string& file = static_cast<const clsBitmapShape*>(shape)->GetFileName();
            TextGroup(1, Name(file.substr(0, file.find('.'))));
        }
        BasePoint();
        TextGroup(3, name);
        if (vector) {
            // The old value is saved rather than assumed false, so the method does not change the
            // mode it was called in.
            const bool force = forceNewHandles;
            forceNewHandles = true;
            const clsFeatureList& elements = static_cast<const clsVectorShape*>(shape)->Elements();
            for (std::int32_t i = 0; i < elements.GetCount() && !DxfError; ++i) {
                clsDrawnObject* element = nullptr;
                // Elements that cannot be fetched or have no DXF form are left out of the block.
                // The rest go on layer "0", which in DXF lets them take the layer of the INSERT
                // that places them.
                if (elements.GetAt(i, &element) == 0 && element && IsWrittenKind(element->GetClassID()))
                    Entities(element, "0");
            }
            forceNewHandles = force;
        }
        EntityStart("ENDBLK", "0", NewHandle());
    }

    // ---- Entities ----

    // The symbol's placement after its point: the scales and the rotation when they are not
    // the plain ones.
    void Placement(const clsDPoint& point, double scaleX, double scaleY, double degrees) {
        // A Z of 0 is left out, as 0 is what a reader assumes when the group is missing.
        Point(point, false, !IsNullOrdinate(point.z) && point.z != 0);
        // Both scales are written as soon as one differs from 1: scales 1 and 2 give 41 with 1.000
        // and 42 with 2.000.
        if (scaleX != 1 || scaleY != 1) {
            Number(41, scaleX, 3);
            Number(42, scaleY, 3);
        }
        if (degrees != 0) Number(50, degrees, 2);
    }

    static std::string ShapeNameOf(const clsSymbol* symbol) {
        // A symbol without a shape yields an empty name instead of a null access.
        const clsShape* shape = symbol->GetShape();
        return shape ? shape->GetNameRef() : std::string();
    }

    // The entities of the feature's kind, on the layer given.
    void Entities(clsDrawnObject* feature, const std::string& layer) {
        switch (feature->GetClassID()) {
        case CLASSID_POLYLINE: {
            const std::int32_t count = feature->GetCount();
            clsDPoint p;
            // Exactly two points make a LINE, whose second point uses the codes 11 and 21. Any
            // other count, even 0 or 1, is written as a POLYLINE.
            if (count == 2) {
                EntityStart("LINE", layer, HandleOf(feature));
                feature->GetPoint(0, &p);
                Point(p, false, true);
                feature->GetPoint(1, &p);
                Point(p, true, true);
                break;
            }
            EntityStart("POLYLINE", layer, HandleOf(feature));
            // Announces that VERTEX entities follow, up to the SEQEND. The polyline alone carries
            // the feature's handle; its vertices and the SEQEND take counted ones.
            Group(66, "1");
            Group(70, feature->IsClosed() ? "1" : "0");
            for (std::int32_t i = 0; i < count && !DxfError; ++i) {
                EntityStart("VERTEX", layer, NewHandle());
                feature->GetPoint(i, &p);
                Point(p, false, true);
            }
            EntityStart("SEQEND", layer, NewHandle());
            break;
        }
        case CLASSID_SYMBOL: {
            const auto* symbol = static_cast<const clsSymbol*>(feature);
            EntityStart("INSERT", layer, HandleOf(feature));
            TextGroup(2, Name(ShapeNameOf(symbol)));
            clsDPoint p;
            feature->GetPoint(0, &p);
            Placement(p, symbol->GetScaleX(), symbol->GetScaleY(), Degrees(symbol->GetAngle()));
            break;
        }
        case CLASSID_TEXT:
        case CLASSID_ANNOTATION: {
            const auto* text = static_cast<const clsText*>(feature);
            clsDPoint p;
            feature->GetPoint(0, &p);
            std::int32_t vertical = 0, horizontal = 0;
            text->GetAlignment(&vertical, &horizontal);
            EntityStart("TEXT", layer, HandleOf(feature));
            Point(p, false, true);
            Number(40, HalfUpHundredths(text->GetFontSize() * scale), 2);
            TextGroup(1, text->GetText());
            Number(50, Degrees(text->GetAngle()), 2);
            // Maps the text's vertical alignment to DXF's: 0 becomes 1 (bottom), 3 stays 3 (top),
            // and other values become 0 (baseline).
            Integer(73, vertical == 0 ? 1 : vertical == 3 ? 3 : 0);
            Integer(72, horizontal == 1 || horizontal == 2 ? horizontal : 0);
            // When 72 or 73 is not 0, DXF readers place the text by the second point, so the same
            // point is given twice.
            Point(p, true, true);
            break;
        }
        case CLASSID_CIRCULAR_ARC: {
            const auto* arc = static_cast<const clsCircularArc*>(feature);
            const clsDPoint centre = arc->GetCentre();
            // A full circle must be told apart first: as an ARC its start and end angles would
            // coincide and its extent would be lost.
            if (arc->IsCircle()) {
                EntityStart("CIRCLE", layer, HandleOf(feature));
                Point(centre, false, true);
                Scaled(40, arc->GetRadius());
                break;
            }
            BinaryAngle start = 0;
            std::uint32_t sweep = 0;
            arc->GetAngles(&start, &sweep);
            const double from = BinaryAngleToDegrees(start);
            EntityStart("ARC", layer, HandleOf(feature));
            Point(centre, false, true);
            Scaled(40, arc->GetRadius());
            Number(50, NormalizeDegrees(from), decimals);
            // The sweep is unsigned, with 2147483648 standing for 180 degrees, so 1073741824 adds
            // 90. The sum is formed in degrees, where it cannot wrap around as 32-bit angles
            // would, and is normalised afterwards.
            Number(51, NormalizeDegrees(from + sweep * 180.0 / 2147483648.0), decimals);
            break;
        }
        default: break;
        }
    }

    // The feature's entities relative to its origin, as a block of their own in the blocks
    // file. They take new handles: the feature's ID is its INSERT's.
    void AnonymousBlock(clsDrawnObject* feature, const std::string& layer, const std::string& blockName) {
        // Interrupts the entities: current moves to the blocks file here and returns at the end,
        // so the INSERT that follows lands in the right file.
        stateFlags |= STATE_BLOCKS;
        current = blocks.get();
        EntityStart("BLOCK", "0", NewHandle());
        TextGroup(2, Name(blockName));
        BasePoint();
        // 64 plus 1, the flag of an anonymous block.
        Group(70, "65");
        clsDPoint origin;
        feature->CopyOrigin(&origin);
        // With the origin at (1000, 2000), a point at (1500, 2300) is written as (500, 300); the
        // INSERT at (1000, 2000) brings it back to its place. The scale is applied to both and
        // does not disturb this.
        shiftX = origin.x;
        shiftY = origin.y;
        const bool force = forceNewHandles;
        forceNewHandles = true;
        Entities(feature, layer);
        forceNewHandles = force;
        // Without this reset, the INSERT and all entities after it would be displaced by this
        // feature's origin.
        shiftX = shiftY = 0;
        EntityStart("ENDBLK", "0", NewHandle());
        stateFlags &= ~STATE_BLOCKS;
        current = entities.get();
    }

    // The INSERT of the feature's block with one ATTRIB per item of the first attribute row.
    void InsertWithAttributes(clsDrawnObject* feature, const std::string& layer, const std::string& blockName,
                              const std::string& row) {
        // A symbol refers to its own shape's block with its own scales and rotation, and blockName
        // is ignored. Another feature is placed at its origin, unscaled and unrotated, because
        // AnonymousBlock has already written it in its true size and direction.
        clsDPoint point;
        double scaleX = 1, scaleY = 1, degrees = 0;
        std::string name = blockName;
        if (feature->GetClassID() == CLASSID_SYMBOL) {
            const auto* symbol = static_cast<const clsSymbol*>(feature);
            feature->GetPoint(0, &point);
            scaleX = symbol->GetScaleX();
            scaleY = symbol->GetScaleY();
            degrees = Degrees(symbol->GetAngle());
            name = ShapeNameOf(symbol);
        } else {
            feature->CopyOrigin(&point);
        }
        EntityStart("INSERT", layer, HandleOf(feature));
        // Tells the reader that ATTRIB entities follow, closed by the SEQEND.
        Group(66, "1");
        TextGroup(2, Name(name));
        Placement(point, scaleX, scaleY, degrees);
        clsKeyValueText values(row);
        std::string key, value;
        while (!DxfError && values.NextEntry(key, value)) {
            EntityStart("ATTRIB", "0", NewHandle());
            Point(point, false, !IsNullOrdinate(point.z) && point.z != 0);
            Scaled(40, ATTRIBUTE_HEIGHT);
            TextGroup(2, Tag(key));
            TextGroup(1, value);
            Group(70, "0");
            // Changes the local point alone: three attributes lie at y, y less 0.22 m and y less
            // 0.44 m, whatever the symbol's rotation.
            point.y -= ATTRIBUTE_SPACING;
        }
        EntityStart("SEQEND", "0", NewHandle());
    }

    // Returns false just after an error. A feature of a kind not written counts as success and
    // does not add to done, so progress may stop short of 100 until Join sends it.
    bool WriteFeature(clsDrawnObject* feature) {
        if (!feature || !IsWrittenKind(feature->GetClassID())) return !DxfError;
        ++done;
        // Computed in 64 bits since done times 100 could overflow 32, and capped because total may
        // be too low. 30 of 400 gives 7; a notice goes out when the whole per cent changes.
        // Without a positive total it is 100 from the start.
        const std::int32_t percent = total > 0 ? std::min<std::int64_t>(std::int64_t{done} * 100 / total, 100) : 100;
        if (percent != lastPercent) SendPercent(static_cast<std::int16_t>(percent));
        // The area is announced before the feature's rows are asked for, so a listener knows which
        // area the ID belongs to.
        if (feature->GetAreaID() != DxfLastArea) {
            DxfLastArea = feature->GetAreaID();
            clsAreaNotice notice;
            notice.areaID = DxfLastArea;
            owner->Notify(EXPORT_NOTIFY_AREA, &notice);
        }
        std::string layer;
        std::vector<std::string> attributes;
        FeatureRows(feature, &layer, &attributes);
        layer = Name(layer);
        if (attributes.empty()) {
            Entities(feature, layer);
        } else {
            char blockName[32];
            // The first name is "*DYNX00000001". A number is used up even when the feature is a
            // symbol and needs no block of its own.
            std::snprintf(blockName, sizeof blockName, "*DYNX%08X", ++nextBlockKey);
            if (feature->GetClassID() != CLASSID_SYMBOL && !(stateFlags & STATE_BLOCKS))
                AnonymousBlock(feature, layer, blockName);
            // Just the first attribute row becomes ATTRIBs; rows from further tables still make
            // the feature an INSERT but are not written.
            InsertWithAttributes(feature, layer, blockName, attributes.front());
        }
        Rectangle featureBounds;
        feature->GetBounds(&featureBounds);
        bounds.Union(featureBounds);
        return !DxfError;
    }

    // ---- Assembly ----

    // Appends the temporary file, ended by ENDSEC, to the output.
    void Append(clsLineFile& piece, std::vector<char>& buffer) {
        // The ENDSEC goes into the temporary file itself, closing the section it holds, before the
        // file is copied. Afterwards current is the output, where Join goes on to write EOF.
        current = &piece;
        Group(0, "ENDSEC");
        current = output.get();
        if (DxfError) return;
        // Buffered lines must reach the file before it is read again from the start.
        piece.Flush();
        piece.Seek(0, File::begin);
        for (;;) {
            const std::uint32_t n = piece.Read(buffer.data(), COPY_BUFFER);
            if (n == 0) break;
            output->Write(buffer.data(), n);
        }
    }

    void Join() {
        // Completes the output in file order: header and tables are already there, then blocks,
        // entities and EOF. It also reports errors raised during the earlier steps, which
        // themselves stay silent, so an export gives one message at its end.
        if (!DxfError) {
            SendPercent(100);
            try {
                output->Flush();
                std::vector<char> buffer(COPY_BUFFER);
                Append(*blocks, buffer);
                if (!DxfError) Append(*entities, buffer);
                Group(0, "EOF");
                if (!DxfError) output->Flush();
                if (!DxfError && writeHandles) {
                    // The final value is known just now, after the last handle is given out. With
                    // nextHandle at 300 the placeholder becomes "0000012c".
                    char seed[16];
                    std::snprintf(seed, sizeof seed, "%08x", nextHandle);
                    output->Seek(static_cast<std::int64_t>(seedPosition), File::begin);
                    output->Write(seed, 8);
                    output->Flush();
                }
            } catch (const platform::sys::FileException&) {
                DxfError = true;
            }
        }
        if (DxfError)
            CORE_REPORT(CORE_ERROR, "%s",
                        "Error occurred while generating DXF file.\nCheck there is sufficient space on target drive.\n");
    }

    bool IsOpen() const { return output && blocks && entities; }

    void CloseFiles() {
        // Each file has its own try block, so a failure to close one does not leave the others
        // open.
        for (clsLineFile* file : {output.get(), blocks.get(), entities.get()}) {
            if (!file) continue;
            try {
                file->Close();
            } catch (const platform::sys::FileException&) {
                // What could not be written was reported when the file was finished.
                DxfError = true;
            }
        }
        current = nullptr;
    }

    // Files are closed and released before they are deleted, and the folder goes last, when they
    // are out of it. The output file stays on disk. Cleared paths make a second call harmless,
    // which matters as Open, a failed Open and the destructor all come here.
    void RemoveTemporaries() {
        CloseFiles();
        blocks.reset();
        entities.reset();
        output.reset();
        for (const std::filesystem::path& path : {blocksPath, entitiesPath})
            if (!path.empty()) platform::sys::removeFile(path);
        if (!folder.empty()) platform::sys::removeFolder(folder);
        blocksPath.clear();
        entitiesPath.clear();
        folder.clear();
    }

    // First drops whatever an earlier export left behind. The output is kept in a local until
    // everything has opened, so after a failure IsOpen is false and the writing methods refuse to
    // run.
    bool Open(const char* path, unsigned mode, const clsCoreDoc* document) {
        RemoveTemporaries();
        if (!path) return false;
        auto out = std::make_unique<clsLineFile>(BUFFER_SIZE);
        if (!out->Open(path, mode)) return false;
        if (!document) document = GetCurrentDoc();
        const std::string state = document ? document->GetStateFolder() : std::string();
        std::filesystem::path made;
        if (platform::sys::makePrivateFolder(platform::sys::fromText(state), "DXF", made) != 0) {
            // An answer lost after the folder was made still names it.
            if (!made.empty()) platform::sys::removeFolder(made);
            out->Abort();
            return false;
        }
        folder = made;
        blocksPath = folder / "DXB";
        entitiesPath = folder / "DXE";
        // Read access is needed as well because Append reads these files back.
        const unsigned temporary = File::modeCreate | File::modeReadWrite | File::modeNoFollow;
        auto b = std::make_unique<clsLineFile>(BUFFER_SIZE);
        auto e = std::make_unique<clsLineFile>(BUFFER_SIZE);
        // A failed creation may still have left its file: both names are removed with the folder.
        const bool opened = b->Open(blocksPath.string(), temporary) && e->Open(entitiesPath.string(), temporary);
        // Handed to the members before the result is tested, so that RemoveTemporaries closes and
        // deletes them on failure too.
        blocks = std::move(b);
        entities = std::move(e);
        if (!opened) {
            out->Abort();
            RemoveTemporaries();
            return false;
        }
        output = std::move(out);
        done = 0;
        lineCount = 0;
        stateFlags = 0;
        DxfError = false;
        lastPercent = -1;
        current = output.get();
        return true;
    }
};

clsDXFWriter::clsDXFWriter(bool writeZ, bool upperCaseNames, bool writeHandles, double scale, std::int16_t decimals)
    : m_pState(std::make_unique<State>(this, writeZ, upperCaseNames, writeHandles, scale, decimals)) {
    DxfError = false;
}

clsDXFWriter::~clsDXFWriter() { m_pState->RemoveTemporaries(); }

// To be set before the export: Header and Join must see the same value, as Join writes the seed at
// the place Header recorded. WriteArea turns handles off when it writes all areas.
void clsDXFWriter::SetWriteHandles(bool on) { m_pState->writeHandles = on; }

bool clsDXFWriter::Open(const char* path, unsigned mode, const clsCoreDoc* doc) {
    return m_pState->Open(path, mode, doc);
}

// Runs a whole export and needs a successful Open. A null document, files not open or an unknown
// area return false before anything is written.
bool clsDXFWriter::WriteArea(clsCoreDoc* doc, std::int32_t areaID, clsShapeDictionary* shapes) {
    State& s = *m_pState;
    if (!doc || !s.IsOpen()) return false;
    s.doc = doc;
    Rectangle header;
    if (areaID == ALL_AREAS) {
        s.total = doc->GetFeatureCount();
        // Feature IDs are counted per area, so across areas the same ID could turn up as a handle
        // twice.
        s.writeHandles = false;
        doc->GetExtent(&header);
    } else {
        clsArea* area = doc->GetAreaByID(areaID);
        if (!area) return false;
        s.total = doc->CountFeatures(areaID);
        // Counted handles start where the area's own IDs end, which keeps the two apart: with 501
        // as the next ID, the first counted handle is 1f5.
        s.nextHandle = area->PeekNextFeatureID();
        header = area->GetFeatureBounds();
    }
    s.current = s.output.get();
    // The order matters: Header and Tables need current at the output, and Blocks then leaves it
    // at the entities file for the ENTITIES heading.
    s.Header(header);
    s.Tables();
    s.Blocks(shapes);
    s.Group(0, "SECTION");
    s.Group(2, "ENTITIES");
    if (!DxfError)
        doc->ForEachFeatureOfArea(
            areaID,
            [](clsDrawnObject* feature, void* state) -> std::int32_t {
                return static_cast<State*>(state)->WriteFeature(feature) ? 0 : 1;
            },
            &s);
    s.Join();
    return !DxfError;
}

// Writes no header, because the extents are not known yet; Finish does that. The total serves the
// progress notices alone.
bool clsDXFWriter::BeginFeatures(clsCoreDoc* doc, clsShapeDictionary* shapes, std::int32_t total) {
    State& s = *m_pState;
    if (!s.IsOpen()) return false;
    s.doc = doc;
    s.total = total;
    s.Blocks(shapes);
    s.Group(0, "SECTION");
    s.Group(2, "ENTITIES");
    return !DxfError;
}

bool clsDXFWriter::WriteFeature(clsDrawnObject* feature) {
    if (!m_pState->IsOpen()) return false;
    return m_pState->WriteFeature(feature);
}

// The output is still empty here, since BeginFeatures and WriteFeature fill just the temporary
// files, so the header still comes first in the finished file.
bool clsDXFWriter::Finish() {
    State& s = *m_pState;
    if (!s.IsOpen()) return false;
    s.current = s.output.get();
    s.Header(s.bounds);
    s.Tables();
    s.Join();
    return !DxfError;
}

// The temporary files are closed but stay on disk until the next Open or the destructor removes
// them.
void clsDXFWriter::Close() { m_pState->CloseFiles(); }

void clsDXFWriter::AddHandler(void* context, NotifyCallback callback) {
    m_pState->notifier.AddHandler(context, callback);
}

void clsDXFWriter::RemoveHandler(void* context) { m_pState->notifier.RemoveHandler(context); }

// Listeners get this writer as the sender, so one callback can serve several writers.
bool clsDXFWriter::Notify(std::int32_t code, void* parameter) {
    return m_pState->notifier.Notify(code, parameter, this);
}

void clsDXFWriter::OnNotify(std::int32_t, void*, void*, bool*) {}
