/*
 * Reads an NTF transfer file as a stream of lines, where the two digits that open a line choose
 * the State method that decodes the record. Three entry points share those methods: one imports
 * features into an area, one turns text entries into gazetteer rows, and one looks ahead for the
 * section's reference. Volume and section headers leave delimiters, field widths, multipliers and
 * origins in State, and later records are decoded with them, so headers must come first in the
 * file. Finished features go into the created list and out to the listeners, which also receive
 * layer and gazetteer rows. A file must be opened before reading; otherwise the numeric readers
 * answer -1 and the reference is "Error".
 */
#include "core/exchange/NTFREAD.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/exchange/CREATEDLIST.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/PROGRESS.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/sys/file.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::int32_t NTF_BUFFER_SIZE = 32767;
// Columns a line gives to its record data before the continuation mark.
constexpr std::int32_t LINE_BUDGET = 78;
// Sent as the id of attribute rows that belong to no feature: the layer definitions and the
// gazetteer entries.
constexpr std::int32_t NO_ID = 0x7fffffff;
// What a descriptor that is no record's reads as (descriptors are two digits).
constexpr std::int32_t UNKNOWN_DESCRIPTOR = 100;
// Stands between the parts of a layer row ("Name=..." and "Code=...") and after each of a
// gazetteer row's three values, the last included.
constexpr char SEPARATOR = '\x01';
// Points are kept to the millimetre.
constexpr int POINT_PRECISION = 3;
// The size given to features and areas when the section tells none (see README).
constexpr std::int16_t UNKNOWN_CHAR_SIZE = -3;
// Multiplied by the point size to give a text's fontSize: 12 points become about 5,291,667
// internal units.
constexpr double TEXT_HEIGHT_PER_POINT = 440972.222222;

// Pairs a height code from a name record with the point size it stands for.
struct HeightEntry {
    std::int32_t code;
    std::int32_t points;
};
// The order matters to PointSizeOf: the first row is its starting answer, and of two equally near
// codes the earlier row wins.
constexpr HeightEntry HEIGHT_TABLE[] = {{50, 24}, {44, 22}, {39, 20}, {36, 18}, {32, 16}, {29, 14}, {24, 12}, {22, 11},
                                        {20, 10}, {17, 9},  {16, 8},  {14, 7},  {12, 6},  {11, 5},  {8, 3}};

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// A single-digit column: its value, 0 for a blank or anything else.
std::int32_t DigitOf(std::uint8_t c) { return IsDigit(c) ? c - '0' : 0; }

// A numeric field: an optional leading "-", then blanks, then digits up to the first other
// character. Fields of digits only (all the engine writes) give the plain decimal value.
// Values saturate rather than overflow, whatever the width.
std::int64_t DecodeField(const std::uint8_t* p, std::int32_t width) {
    // Below this limit another digit can be appended without passing INT64_MAX. Once the value has
    // reached it, the remaining digits are stepped over and the value stays as it is, so negating
    // it cannot overflow either.
    constexpr std::int64_t LIMIT = INT64_MAX / 10 - 10;
    std::int32_t i = 0;
    bool negative = false;
    // The sign counts only in the first column: "-  12" reads as -12, but " -12" reads as 0,
    // because the minus after the blank ends the digits before they start.
    if (width > 0 && p[0] == '-') {
        negative = true;
        i = 1;
    }
    while (i < width && p[i] == ' ') ++i;
    std::int64_t value = 0;
    for (; i < width && IsDigit(p[i]); ++i) {
        if (value < LIMIT) value = value * 10 + (p[i] - '0');
    }
    return negative ? -value : value;
}

// Clamps where a plain cast would wrap, so an over-wide number becomes INT32_MAX or INT32_MIN
// instead of an unrelated value.
std::int32_t DecodeInt(const std::uint8_t* p, std::int32_t width) {
    const std::int64_t v = DecodeField(p, width);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Takes tenths of a degree: 900 is 90 degrees, which is 0.5 half turns.
BinaryAngle TenthsToBinaryAngle(std::int32_t tenths) { return HalfTurnsToBinaryAngle(tenths / 10.0 / 180.0); }

// Takes the row with the nearest code. Code 30 is 1 away from 29 and 2 away from 32, so it gives
// 14 points; 47 is 3 away from both 50 and 44, and the earlier row gives 24. A blank field reads
// as 0 and gives 3 points.
std::int32_t PointSizeOf(std::int32_t heightCode) {
    std::int32_t best = HEIGHT_TABLE[0].points;
    std::int64_t bestDiff = INT64_MAX;
    for (const HeightEntry& e : HEIGHT_TABLE) {
        const std::int64_t diff = std::llabs(static_cast<std::int64_t>(e.code) - heightCode);
        if (diff == 0) return e.points;
        if (diff < bestDiff) {
            bestDiff = diff;
            best = e.points;
        }
    }
    return best;
}


}  // namespace

// What the reader keeps from one record to the next. The record methods answer 0 when the stream
// stands at the start of the next line and -1 when the import cannot go on.
struct clsNTFReader::State {
    // The block reads through a plain pointer to this file, so the file must outlive it. Members
    // are destroyed in reverse order, which is why the file is declared first; Close keeps the
    // same order.
    std::unique_ptr<platform::sys::File> file;
    std::unique_ptr<clsBlockFile> block;
    std::string path;
    clsTimestamp timestamp;
    // Layer names by feature code, filled by the feature class records. Point uses the name to
    // find a symbol's shape, so a class must be read before the points that need it.
    std::map<std::int32_t, std::string> layers;
    clsProgressReporter progress{1, 0, 100};
    // The file's length is scaled down by this shift so that positions fit the reporter.
    int progressShift = 0;
    clsNotifier notifier;
    // The sender of the reader's notices.
    void* reader = nullptr;
    // The document and the area are borrowed from the caller of the current read; State does not
    // free them. ReadText sets the document alone and leaves the area untouched, so its record
    // methods must not use the area.
    clsCoreDoc* doc = nullptr;
    clsArea* area = nullptr;
    // Owned here until TakeCreatedFeatures hands it over and puts a fresh list in its place.
    clsList* created = exchange::NewCreatedList();
    // Grown as points arrive; kept between records.
    std::vector<clsDPoint> points;
    // The characters of the coordinate field being put together, possibly from two lines;
    // FieldValue decodes them.
    std::string fieldText;
    // The columns of a line that ended before them: its bytes, then blanks.
    std::string shortLine;
    // A read ran into the end of the file.
    bool ended = false;

    // Format state.
    std::uint8_t endOfRecord = '%';
    std::uint8_t divider = '\\';
    bool fixedForm = false;
    std::int32_t xyLen = 6;
    std::int32_t zLen = 6;
    double xyMultiplier = MICRONS_PER_METRE;
    double zMultiplier = MICRONS_PER_METRE;
    // The widths follow from the field lengths: 2 * 6 + 1 = 13 for a pair, 2 * 6 + 6 + 2 = 20 for
    // a triple. SectionFormats must set them again whenever it changes a length.
    std::int32_t pairWidth = 13;
    std::int32_t tripleWidth = 20;
    std::int16_t charSize = UNKNOWN_CHAR_SIZE;
    std::int16_t version = 200;
    std::int16_t level = 2;
    // Added to the coordinates of the features that follow the section header. The gazetteer keeps
    // its own origin next to it, so reading a text file does not move this one.
    clsDPoint origin{0.0, 0.0, UNASSIGNED_DOUBLE, POINT_PRECISION};
    clsDPoint textOrigin{0.0, 0.0, UNASSIGNED_DOUBLE, POINT_PRECISION};

    ~State() { exchange::DestroyCreatedList(created); }

    // ---- Record primitives ----

    // The next n bytes where they lie, or none (the file ended) when fewer are left.
    const std::uint8_t* Take(std::int32_t n) {
        if (!block || n < 0) {
            ended = true;
            return nullptr;
        }
        const std::uint8_t* p = block->ReadPointer(static_cast<std::uint32_t>(n));
        // Asking for no bytes at the end of the file is not counted as running past it.
        if (!p && n > 0) ended = true;
        return p;
    }
    // The next n columns of the current line. A line that ends first (at its line feed or
    // the file's end) gives the bytes it has, then blanks, and *cut is set; its line feed
    // stays for SkipLine, so a short record never takes the next record's columns. None at
    // the end of the file.
    const std::uint8_t* Columns(std::int32_t n, bool* cut = nullptr) {
        if (cut) *cut = false;
        if (!block || n < 0) {
            ended = true;
            return nullptr;
        }
        std::int32_t lineFeed = block->FindInBuffer('\n');
        if (lineFeed < 0) lineFeed = block->FindByte('\n');
        // A line feed at offset n or beyond leaves n whole columns before it, so they can be used
        // where they lie. With none found the read is still tried, because the last line may have
        // no line feed.
        if (lineFeed < 0 || lineFeed >= n) {
            if (const std::uint8_t* p = block->ReadPointer(static_cast<std::uint32_t>(n))) return p;
        }
        // The line ends before n columns: take what it has.
        shortLine.clear();
        // ReadPointer(0) looks at the next byte without moving and ReadPointer(1) then consumes
        // it, so the line feed is seen but left in place. For "12" and a line feed with n = 4 the
        // result is "12" and two blanks.
        while (static_cast<std::int32_t>(shortLine.size()) < n) {
            const std::uint8_t* c = block->ReadPointer(0);
            if (!c || *c == '\n') break;
            shortLine.push_back(static_cast<char>(*c));
            block->ReadPointer(1);
        }
        // Nothing gathered has two causes. At the end of the file there is no answer; at an empty
        // line the answer is n blanks.
        if (shortLine.empty() && !block->ReadPointer(0)) {
            ended = true;
            return nullptr;
        }
        if (cut) *cut = true;
        shortLine.resize(static_cast<std::size_t>(n), ' ');
        // This points into shortLine, so the next line that comes up short overwrites it. Callers
        // decode the columns before they read further.
        return reinterpret_cast<const std::uint8_t*>(shortLine.data());
    }
    // n columns of a coordinate list into the field text; false when the line or the file
    // ends inside them.
    bool CoordinateColumns(std::int32_t n) {
        // Reached for a field just two columns wide, where ReadBrokenField has already read the
        // whole of it.
        if (n == 0) return true;
        bool cut = false;
        const std::uint8_t* p = Columns(n, &cut);
        // Header fields may be padded with blanks, but a coordinate may not: "123456" cut after
        // four columns would decode as 1234 and put the point somewhere else.
        if (!p || cut) return false;
        fieldText.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
        return true;
    }
    // -1 when the file ended; UNKNOWN_DESCRIPTOR for two characters that are no record's.
    std::int32_t ReadDescriptor() {
        // An empty line reads as two blanks and so as an unknown descriptor. Its line feed is
        // still there, and the caller's SkipLine consumes just that line.
        const std::uint8_t* p = Columns(2);
        if (!p) return -1;
        if (!IsDigit(p[0]) || !IsDigit(p[1])) return UNKNOWN_DESCRIPTOR;
        return (p[0] - '0') * 10 + (p[1] - '0');
    }
    // Puts back both the position and the end flag, so looking ahead at the end of the file does
    // not stop the reading. The block must be open.
    std::int32_t PeekDescriptor() {
        const std::uint64_t position = block->GetPosition();
        const bool wasEnded = ended;
        const std::int32_t d = ReadDescriptor();
        block->Seek(static_cast<std::int64_t>(position), platform::sys::File::begin);
        ended = wasEnded;
        return d;
    }
    // Through the next line feed: 0, or -1 when the file ended first.
    std::int32_t SkipLine() {
        if (!block) return -1;
        std::int32_t at = block->FindInBuffer('\n');
        if (at < 0) at = block->FindByte('\n');
        if (at >= 0) {
            block->ReadPointer(static_cast<std::uint32_t>(at) + 1);
            return 0;
        }
        // A line longer than the buffer, or the last one.
        for (;;) {
            // Goes byte by byte, because no line feed was found ahead. A last line without one
            // ends here with -1, even when its record was complete.
            const std::uint8_t* p = block->ReadPointer(1);
            if (!p) {
                ended = true;
                return -1;
            }
            if (*p == '\n') return 0;
        }
    }

    // ---- Coordinates ----

    // One coordinate field: its first two characters, then, unless they end the line, the
    // rest; after a line end the whole field from the next line. The field lands in fieldText.
    bool ReadBrokenField(std::int32_t width, bool breakHere, std::int32_t* budget) {
        // Two characters are enough to tell a field from a line end: with '%' as the mark, a pair
        // such as "1%" means that the field starts on the next line. Those two are then dropped,
        // the continuation's descriptor is stepped over and the field is read at full width.
        fieldText.clear();
        if (!CoordinateColumns(2)) return false;
        if (static_cast<std::uint8_t>(fieldText[1]) == endOfRecord || breakHere) {
            fieldText.clear();
            if (SkipLine() != 0) return false;
            if (ReadDescriptor() < 0) return false;
            *budget = LINE_BUDGET;
            return CoordinateColumns(width);
        }
        return CoordinateColumns(width - 2);
    }
    double FieldValue() const {
        return static_cast<double>(
            DecodeField(reinterpret_cast<const std::uint8_t*>(fieldText.data()), static_cast<std::int32_t>(fieldText.size())));
    }
    // The coordinate list of a 21 (pairs) or 22 (triples) record into points; false when the
    // file ended inside it.
    bool ReadCoordinateList(bool triples, std::int32_t count) {
        // Clearing keeps the memory for the next line. A count of zero or less leaves the list
        // empty and still answers true; Line refuses the empty list.
        points.clear();
        const std::int32_t width = triples ? tripleWidth : pairWidth;
        // Columns left on the line, which matters only in fixed form, where the break is worked
        // out rather than marked. With pairs of 13 columns, five bring 78 down to 13, and 13 <= 13
        // moves the sixth pair to the next line. With triples of 20, three leave 18 and the fourth
        // moves.
        std::int32_t budget = LINE_BUDGET;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!ReadBrokenField(xyLen, fixedForm && budget <= width, &budget)) return false;
            const double x = FieldValue();
            if (!ReadBrokenField(xyLen, false, &budget)) return false;
            const double y = FieldValue();
            // One column follows y, and another follows z in a triple. It is dropped, but must be
            // read to keep the next field aligned.
            if (!Columns(1)) return false;
            double z = UNASSIGNED_DOUBLE;
            if (triples) {
                if (!ReadBrokenField(zLen, false, &budget)) return false;
                z = FieldValue() * zMultiplier;
                if (!Columns(1)) return false;
            }
            points.emplace_back(origin.x + x * xyMultiplier, origin.y + y * xyMultiplier, z, POINT_PRECISION);
            budget -= width;
        }
        return true;
    }
    // One pair or triple read as one piece, against the given origin.
    bool ReadOnePoint(bool triple, const clsDPoint& base, clsDPoint* out) {
        bool cut = false;
        // Unlike ReadCoordinateList, this does not follow a point onto a continuation line: one
        // cut short is refused. With lengths of 6, x is at offset 0, y at 6, the dropped column at
        // 12 and z at 13.
        const std::uint8_t* p = Columns(triple ? tripleWidth : pairWidth, &cut);
        if (!p || cut) return false;
        const double x = static_cast<double>(DecodeField(p, xyLen));
        const double y = static_cast<double>(DecodeField(p + xyLen, xyLen));
        double z = UNASSIGNED_DOUBLE;
        if (triple) z = static_cast<double>(DecodeField(p + 2 * xyLen + 1, zLen)) * zMultiplier;
        *out = clsDPoint(base.x + x * xyMultiplier, base.y + y * xyMultiplier, z, POINT_PRECISION);
        return true;
    }

    // ---- Notices ----

    void SendAttribute(const char* table, const std::string& text, std::int32_t length, std::int32_t id) {
        // The block points at the characters of the text, which may be a temporary of the caller,
        // so a listener must copy what it wants to keep after the call.
        clsAttributeBlock block{table, text.c_str(), length, id};
        notifier.Notify(IMPORT_NOTIFY_ATTRIBUTES, &block, reader);
    }
    void SendLayerOf(std::int32_t code, std::int32_t id) {
        if (level < 3) SendAttribute("Layers", "Code=" + std::to_string(code), 0, id);
    }
    // Gives the feature the area, size, properties and time, keeps it in the created list,
    // announces it with its layer and skips the rest of its line.
    std::int32_t Announce(clsDrawnObject* feature, std::int32_t code) {
        // The area, size, properties and time are set before the notice goes out, so listeners see
        // them in place. The id is asked for after that notice, so the layer row carries any id a
        // listener has given the feature meanwhile.
        feature->SetAreaID(area->GetAreaID());
        feature->SetCharSize(static_cast<std::int8_t>(charSize));
        if (doc && doc->GetPropertyMap()) feature->SetProperties(*doc->GetPropertyMap());
        feature->SetTimestamp(timestamp);
        created->Add(&feature);
        clsNewFeatureNotice notice{feature, 0};
        notifier.Notify(IMPORT_NOTIFY_NEW_FEATURE, &notice, reader);
        SendLayerOf(code, feature->GetID());
        return SkipLine();
    }

    // ---- Records ----

    std::int32_t VolumeHeader() {
        // The descriptor has taken columns 1 and 2, so p[0] is column 3 and column c is p[c - 3].
        // The other record methods count the same way.
        const std::uint8_t* p = Columns(62);  // columns 3-64
        if (!p) return -1;
        level = static_cast<std::int16_t>(DigitOf(p[57 - 3]));
        version = static_cast<std::int16_t>(DecodeInt(p + 59 - 3, 3));
        fixedForm = p[62 - 3] == 'F';
        const std::uint8_t eor = p[63 - 3];
        const std::uint8_t div = p[64 - 3];
        // A blank mark falls back to carriage return for fixed form or versions below 200, and to
        // '%' otherwise. A blank version reads as 0 and so counts as below 200.
        endOfRecord = eor != ' ' ? eor : (version < 200 || fixedForm) ? '\r' : '%';
        divider = div != ' ' ? div : '\\';
        return SkipLine();
    }

    // Takes the code, steps over 30 columns and gathers the name up to the end-of-record mark, at
    // most 100 characters. Both the listeners and the layer map get the shortened name; a code
    // defined twice keeps its later name in the map.
    std::int32_t FeatureClass() {
        const std::uint8_t* p = Columns(4);
        if (!p) return -1;
        const std::int32_t code = DecodeInt(p, 4);
        if (!Columns(30)) return -1;
        std::string name;
        while (name.size() < 100) {
            const std::uint8_t* c = block->ReadPointer(0);
            if (!c) {
                ended = true;
                break;
            }
            // A line without its end-of-record character ends the name at its line feed.
            if (*c == endOfRecord || *c == '\n') break;
            name.push_back(static_cast<char>(*c));
            block->ReadPointer(1);
        }
        // The last character gathered is the continuation digit before the end-of-record mark.
        // "Road\0%" is gathered as "Road\0", loses the 0 and is then cut at the backslash, which
        // leaves "Road". A colon also ends the name.
        if (!name.empty()) name.pop_back();
        name = name.substr(0, name.find(':'));
        name = name.substr(0, name.find('\\'));
        SendAttribute("Layers", "Name=" + name + SEPARATOR + "Code=" + std::to_string(code), 0, NO_ID);
        layers[code] = name;
        return SkipLine();
    }

    // The first line's formats: 0, or -1 for units the reader does not take. p is column 3.
    std::int32_t SectionFormats(const std::uint8_t* p) {
        std::int32_t xy = DecodeInt(p + 15 - 3, 5);
        std::int32_t z = DecodeInt(p + 31 - 3, 5);
        if (xy == 0) xy = 10;
        if (z == 0) z = 10;
        if (DigitOf(p[20 - 3]) == 1 || DigitOf(p[36 - 3]) == 1) return -1;
        // A field needs its sign position and at least one digit.
        if (xy < 2 || z < 2) return -1;
        // State changes only after the checks above, so a refused section leaves the earlier
        // formats whole.
        xyLen = xy;
        zLen = z;
        // The columns hold thousandths of a metre: 1000 gives 1,000,000 microns, one metre for
        // each coordinate unit.
        xyMultiplier = static_cast<double>(DecodeField(p + 21 - 3, 10)) * 1000.0;
        zMultiplier = static_cast<double>(DecodeField(p + 37 - 3, 10)) * 1000.0;
        pairWidth = 2 * xyLen + 1;
        tripleWidth = zLen + 2 + 2 * xyLen;
        return 0;
    }

    // The section origin, whole metres in the first line; p is column 3.
    static clsDPoint SectionOrigin(const std::uint8_t* p) {
        return clsDPoint(static_cast<double>(DecodeField(p + 47 - 3, 10)) * MICRONS_PER_METRE,
                         static_cast<double>(DecodeField(p + 57 - 3, 10)) * MICRONS_PER_METRE, UNASSIGNED_DOUBLE,
                         POINT_PRECISION);
    }

    // Sets the formats and origin for the records that follow, and the area's sheet name, bounds
    // and size. With several sections the area ends up with the last one's values, while each
    // feature keeps the origin it was read with.
    std::int32_t SectionHeader() {
        const std::uint8_t* p = Columns(74);  // columns 3-76
        if (!p) return -1;
        if (SectionFormats(p) != 0) return -1;
        area->SetSheetName(std::string(reinterpret_cast<const char*>(p), 10));
        origin = SectionOrigin(p);
        if (SkipLine() != 0) return -1;

        double boundsWidth = 0.0;
        double boundsHeight = 0.0;
        std::int64_t scale = 0;
        // Both continuation lines are optional, so the descriptor is looked at first. When it
        // opens another record it must stay unread for the main loop.
        if (PeekDescriptor() == 0) {
            ReadDescriptor();
            const std::uint8_t* q = Columns(76);  // columns 3-78
            if (!q) return -1;
            const double x0 = static_cast<double>(DecodeField(q, 10));
            const double y0 = static_cast<double>(DecodeField(q + 10, 10));
            boundsWidth = (static_cast<double>(DecodeField(q + 20, 10)) - x0) * MICRONS_PER_METRE;
            boundsHeight = (static_cast<double>(DecodeField(q + 30, 10)) - y0) * MICRONS_PER_METRE;
            if (SkipLine() != 0) return -1;
            if (PeekDescriptor() == 0) {
                ReadDescriptor();
                const std::uint8_t* s = Columns(38);  // columns 3-40
                if (!s) return -1;
                scale = version >= 200 ? DecodeField(s + 31 - 3, 9) : DecodeField(s + 31 - 3, 6);
                if (SkipLine() != 0) return -1;
            }
        }

        double size = 0.0;
        // A known scale gives the sheet's side and the character size. Any other scale leaves the
        // side at 0, so the sheet bounds shrink to the origin.
        switch (scale) {
            case 1250: size = 500.0 * MICRONS_PER_METRE; charSize = -3; break;
            case 2500: size = 1000.0 * MICRONS_PER_METRE; charSize = -2; break;
            case 10000: size = 5000.0 * MICRONS_PER_METRE; charSize = 1; break;
            case 0: {
                const double sum = boundsWidth + boundsHeight;
                // Without a scale the size is estimated from the bounds, and the test keeps zero
                // or negative sums away from the logarithm. Bounds of 1000 by 1000 metres add up
                // to 2e9 microns, and log2(2) gives 1. The clamp keeps the result within the eight
                // bits Announce casts it to.
                if (sum > 0.0) {
                    const double c = std::round(std::log2(sum / 1e9));
                    charSize = static_cast<std::int16_t>(std::clamp(c, -128.0, 127.0));
                } else {
                    charSize = UNKNOWN_CHAR_SIZE;
                }
                break;
            }
            default: charSize = -3; break;
        }
        area->SetSheetBounds(Rectangle(origin, size, size));
        area->SetCharacteristicSize(charSize);
        return 0;
    }

    // Columns 3-14 of a name record and its text; false when the file ended.
    bool NameHead(std::int32_t* id, std::int32_t* code, std::string* text) {
        const std::uint8_t* p = Columns(12);
        if (!p) return false;
        *id = DecodeInt(p, 6);
        *code = DecodeInt(p + 6, 4);
        // Two columns can also hold a negative number such as "-5", which becomes 0 and so an
        // empty text.
        const std::int32_t length = std::clamp(DecodeInt(p + 10, 2), 0, 99);
        text->clear();
        if (length == 0) return true;
        // The text runs on whatever the line ends are.
        const std::uint8_t* t = Take(length);
        if (!t) return false;
        text->assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(length));
        return true;
    }

    // A text spreads over several records: the name (11), perhaps one continuation (00), its style
    // (12) and its position (21). Any other order ends the import with -1, since the pieces cannot
    // be matched up again.
    std::int32_t Name() {
        std::int32_t id = 0;
        std::int32_t code = 0;
        std::string text;
        if (!NameHead(&id, &code, &text)) return -1;
        if (SkipLine() != 0) return -1;
        std::int32_t d = ReadDescriptor();
        if (d == 0) {
            if (SkipLine() != 0) return -1;
            d = ReadDescriptor();
        }
        if (d != 12) return -1;
        const std::uint8_t* p = Columns(14);  // columns 3-16
        if (!p) return -1;
        const std::int32_t fontCode = DecodeInt(p, 4);
        const std::int32_t points = PointSizeOf(DecodeInt(p + 7 - 3, 3));
        std::int32_t position = DigitOf(p[10 - 3]);
        // The position counts through a three by three grid: 7 gives vertical 7 % 3 = 1 and
        // horizontal 7 / 3 = 2. The digit 9 lies outside the grid and is treated as 0.
        if (position > 8) position = 0;
        clsTextStyle style{};
        style.angle = TenthsToBinaryAngle(DecodeInt(p + 11 - 3, 4));
        style.vAlignment = position % 3;
        style.hAlignment = position / 3;
        style.fontSize = points * TEXT_HEIGHT_PER_POINT;
        style.fontWeight = 0;
        if (SkipLine() != 0) return -1;
        if (ReadDescriptor() != 21) return -1;
        // Steps over columns 3-13, the count among them, because a text has a single position.
        if (!Columns(11)) return -1;
        clsDPoint point;
        if (!ReadOnePoint(false, origin, &point)) return -1;
        auto* feature = new clsText(id, text.c_str(), nullptr, point, fontCode, style);
        return Announce(feature, code);
    }

    std::int32_t Point() {
        const std::uint8_t* p = Columns(35);  // columns 3-37
        if (!p) return -1;
        const std::int32_t id = DecodeInt(p, 6);
        const BinaryAngle angle = TenthsToBinaryAngle(DecodeInt(p + 11 - 3, 6));
        const std::int32_t code = DecodeInt(p + 17 - 3, 4);
        if (SkipLine() != 0) return -1;
        const std::int32_t d = ReadDescriptor();
        if (d != 21 && d != 22) return -1;
        if (!Columns(11)) return -1;
        clsDPoint point;
        if (!ReadOnePoint(d == 22, origin, &point)) return -1;
        if (point.x == UNASSIGNED_DOUBLE) return -1;
        // The shape stays null when the code has no layer or the document has no shape dictionary;
        // the symbol is created all the same.
        clsShape* shape = nullptr;
        if (auto it = layers.find(code); it != layers.end() && doc && doc->GetShapeDictionary())
            shape = doc->GetShapeDictionary()->Find(it->second.c_str());
        auto* feature = new clsSymbol(id, point, shape, 1.0, 1.0, angle);
        return Announce(feature, code);
    }

    std::int32_t Line() {
        const std::uint8_t* p = Columns(35);  // columns 3-37
        if (!p) return -1;
        const std::int32_t id = DecodeInt(p, 6);
        const std::int32_t code = DecodeInt(p + 17 - 3, 4);
        if (SkipLine() != 0) return -1;
        const std::int32_t d = ReadDescriptor();
        if (d != 21 && d != 22) return -1;
        const std::uint8_t* g = Columns(11);  // columns 3-13
        if (!g) return -1;
        const std::int32_t count = DecodeInt(g + 10 - 3, 4);
        if (!ReadCoordinateList(d == 22, count)) return -1;
        bool closed = false;
        // A closed line repeats its first point at the end: A, B, C, A becomes A, B, C with the
        // closed flag. A line of one point is equal to itself, loses that point and is refused
        // below.
        if (!points.empty() && points.front() == points.back()) {
            points.pop_back();
            closed = true;
        }
        if (points.empty()) return -1;
        auto* feature = new clsPolyline(id, static_cast<std::int32_t>(points.size()), points.data(), closed);
        return Announce(feature, code);
    }

    // Reads the same records as Name, but allows no continuation between them, takes the text
    // origin and creates no feature. The outcome is one row of text, x and y for the listeners.
    std::int32_t GazetteerEntry() {
        std::int32_t id = 0;
        std::int32_t code = 0;
        std::string text;
        if (!NameHead(&id, &code, &text)) return -1;
        if (SkipLine() != 0) return -1;
        if (ReadDescriptor() != 12) return -1;
        if (!Columns(14)) return -1;
        if (SkipLine() != 0) return -1;
        if (ReadDescriptor() != 21) return -1;
        if (!Columns(11)) return -1;
        clsDPoint point;
        if (!ReadOnePoint(false, textOrigin, &point)) return -1;
        // Coordinates are divided by the whole part of the unit factor. The negated test also
        // catches a factor that is not a number, so the division is by 1 or more.
        double factor = std::trunc(GetUnitFactor());
        if (!(factor >= 1.0)) factor = 1.0;
        char x[64];
        char y[64];
        std::snprintf(x, sizeof x, "%f", point.x / factor);
        std::snprintf(y, sizeof y, "%f", point.y / factor);
        const std::string row = text + SEPARATOR + x + SEPARATOR + y + SEPARATOR;
        SendAttribute("Gazetteer", row, static_cast<std::int32_t>(row.size()), NO_ID);
        return SkipLine();
    }

    // Needs no area, so it works for ReadText. The field formats it sets are the ones
    // SectionHeader sets too; only the origin is kept apart.
    std::int32_t TextSectionHeader() {
        const std::uint8_t* p = Columns(74);
        if (!p) return -1;
        if (SectionFormats(p) != 0) return -1;
        textOrigin = SectionOrigin(p);
        return SkipLine();
    }

    void ReportPosition() {
        if (!block) return;
        // Shifted by the same amount as the length in OpenWithProgress, so position and total stay
        // on one scale.
        progress.SetPosition(static_cast<std::int32_t>(block->GetPosition() >> progressShift));
    }
};

// ---- clsNTFReader ----

clsNTFReader::clsNTFReader() : m_pState(std::make_unique<State>()) {
    m_pState->reader = this;
    // Stands in until Open can take the file's own modification time, which then goes onto the
    // features.
    m_pState->timestamp.SetNow();
}

clsNTFReader::~clsNTFReader() { Close(); }

std::int32_t clsNTFReader::Open(const char* path, std::uint32_t flags) {
    // Comes before the path is checked, so a failed Open also leaves the earlier file closed.
    Close();
    State& s = *m_pState;
    if (!path) return -1;
    auto file = std::make_unique<platform::sys::File>();
    try {
        if (!file->Open(path, flags)) return -1;
    } catch (const platform::sys::FileException&) {
        return -1;
    }
    platform::sys::FileStatus status;
    if (platform::sys::fileStatus(path, status) == 0)
        s.timestamp = clsTimestamp(static_cast<std::uint32_t>(status.modified));
    s.file = std::move(file);
    s.path = path;
    s.block = std::make_unique<clsBlockFile>(s.file.get(), NTF_BUFFER_SIZE);
    s.ended = false;
    try {
        // A first read, so that a read error shows up here as -1 and not in the middle of an
        // import. An empty file still opens, because the answer is not looked at.
        s.block->ReadPointer(0);
    } catch (const platform::sys::FileException&) {
        Close();
        return -1;
    }
    return 0;
}

std::int32_t clsNTFReader::OpenWithProgress(const char* path, std::uint32_t flags) {
    const std::int32_t result = Open(path, flags);
    if (result != 0) return result;
    State& s = *m_pState;
    std::uint64_t length = 0;
    // A length that cannot be read affects progress alone; the file stays open and the call
    // succeeds.
    try {
        length = s.file->GetLength();
    } catch (const platform::sys::FileException&) {
        length = 0;
    }
    // Halves the length until it fits 32 bits: 3,221,225,472 bytes need a shift of 1 and are
    // reported as 1,610,612,736.
    s.progressShift = 0;
    while ((length >> s.progressShift) > static_cast<std::uint64_t>(INT32_MAX)) ++s.progressShift;
    // Removed before it is added, so opening again does not register the reader twice. The
    // reporter's notices reach the reader's own listeners through OnNotify.
    s.progress.RemoveHandler(this);
    s.progress.AddHandler(this, GetNotifyCallback());
    s.progress.Restart(static_cast<std::int32_t>(length >> s.progressShift), 0, 66);
    return 0;
}

// Reads from the current position to the termination record (99) and answers 0, or -1 as soon as a
// record fails. Features made before a failure stay in the created list for the caller to take or
// leave.
std::int32_t clsNTFReader::ReadIntoArea(clsCoreDoc* doc, clsArea* area) {
    State& s = *m_pState;
    if (!s.block || !doc || !area) return -1;
    s.doc = doc;
    s.area = area;
    std::int32_t result = 0;
    try {
        for (;;) {
            const std::int32_t d = s.ReadDescriptor();
            if (d < 0) {
                // The file ended without its termination record.
                result = -1;
                break;
            }
            // Leaves the loop before the rest of the line is skipped, so the termination record
            // needs no line feed after it.
            if (d == 99) break;
            switch (d) {
                case 1: result = s.VolumeHeader(); break;
                case 5: result = s.FeatureClass(); break;
                case 7: result = s.SectionHeader(); break;
                case 11: result = s.Name(); break;
                case 15: result = s.Point(); break;
                case 23: result = s.Line(); break;
                // Also steps over continuation lines that a record method left unread and lines
                // with an unknown descriptor.
                default: result = s.SkipLine(); break;
            }
            s.ReportPosition();
            if (result != 0) break;
        }
    } catch (const platform::sys::FileException&) {
        result = -1;
    } catch (const std::bad_alloc&) {
        result = -1;
    }
    return result;
}

std::int32_t clsNTFReader::ReadText(clsCoreDoc* doc) {
    State& s = *m_pState;
    if (!s.block) return -1;
    s.doc = doc;
    try {
        for (;;) {
            const std::int32_t d = s.ReadDescriptor();
            // The end of the file is a normal end here, whereas ReadIntoArea insists on the
            // termination record.
            if (d < 0 || d == 99) return 0;
            std::int32_t result = 0;
            switch (d) {
                case 7: result = s.TextSectionHeader(); break;
                case 11: result = s.GazetteerEntry(); break;
                // The result is not needed: if the file ended inside the line, the next descriptor
                // reads as -1 and ends the loop.
                default: s.SkipLine(); break;
            }
            if (result != 0) return result;
        }
    } catch (const platform::sys::FileException&) {
        return -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Goes back to the start, finds the volume header and then the first section header after it.
// Position and end flag are put back afterwards, so a read can carry on, but the volume header's
// level, version and marks stay set in State.
std::string clsNTFReader::ReadSectionReference() {
    State& s = *m_pState;
    std::string result = "Error";
    if (!s.block) return result;
    const std::uint64_t position = s.block->GetPosition();
    const bool wasEnded = s.ended;
    try {
        s.block->Seek(0, platform::sys::File::begin);
        s.ended = false;
        bool found = false;
        while (!s.ended) {
            const std::int32_t d = s.ReadDescriptor();
            if (d == 1) {
                found = s.VolumeHeader() == 0;
                break;
            }
            // At the end of the file there is no line to skip; the end flag stops the loop.
            if (d >= 0) s.SkipLine();
        }
        while (found && !s.ended) {
            const std::int32_t d = s.ReadDescriptor();
            if (d == 7) {
                if (const std::uint8_t* p = s.Columns(10)) {
                    // One byte more than the ten columns, zero-filled, so the copy is always
                    // terminated.
                    char reference[11] = {};
                    std::copy_n(p, 10, reference);
                    result = TrimWhitespace(reference);
                    // A blank reference gives the file's full path, so the caller still has
                    // something that names the file.
                    if (result.empty()) result = platform::sys::absolutePath(s.path).string();
                }
                break;
            }
            if (d >= 0) s.SkipLine();
        }
        s.block->Seek(static_cast<std::int64_t>(position), platform::sys::File::begin);
    } catch (const platform::sys::FileException&) {
        result = "Error";
    }
    s.ended = wasEnded;
    return result;
}

// May be called with nothing open, as Open and the destructor do. Created features, layers and
// listeners are kept, so the features can be taken after the file is closed.
void clsNTFReader::Close() {
    State& s = *m_pState;
    s.progress.RemoveHandler(this);
    s.block.reset();
    if (s.file) {
        try {
            s.file->Close();
        } catch (const platform::sys::FileException&) {
            // A file opened for reading has nothing to lose.
        }
        s.file.reset();
    }
}

void clsNTFReader::AddHandler(void* context, NotifyCallback callback) { m_pState->notifier.AddHandler(context, callback); }

void clsNTFReader::RemoveHandler(void* context) { m_pState->notifier.RemoveHandler(context); }

NotifyCallback clsNTFReader::GetNotifyCallback() {
    // A plain function cannot carry an object, so the reader travels as the context. The callback
    // must therefore be registered with a clsNTFReader as its context.
    return [](std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
        static_cast<clsNTFReader*>(context)->OnNotify(code, parameter, sender, stop);
    };
}

// Passes a notice on with this reader as the sender. The stop flag is only ever raised here, so a
// request made by another handler is not undone.
void clsNTFReader::OnNotify(std::int32_t code, void* parameter, void*, bool* stop) {
    if (m_pState->notifier.Notify(code, parameter, this) && stop) *stop = true;
}

// The list still belongs to the reader and goes with it unless it is taken first.
const clsList* clsNTFReader::GetCreatedFeatures() const { return m_pState->created; }

// The caller owns the returned list from here on. The empty one put in its place receives later
// features, and the destructor frees that one instead.
clsList* clsNTFReader::TakeCreatedFeatures() {
    clsList* taken = m_pState->created;
    m_pState->created = exchange::NewCreatedList();
    return taken;
}
