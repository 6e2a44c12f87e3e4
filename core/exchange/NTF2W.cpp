/*
 * Writes map features as NTF text: records of fixed fields, broken into lines that end in "%".
 * Fields are built in NtfLine and passed to Text or LineEnd, which track the column and the line
 * count. After Open, WriteArea does a whole export, while BeginFeatures, BeginArea, WriteFeature
 * and Finish do it step by step. The section header must come before the features, as it sets the
 * origin and the coordinate width they use. The first failed write sets NtfError, later output is
 * skipped, and Finish reports the failure.
 */
#include "core/exchange/NTF2W.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/PROGRESS.h"
#include "core/storage/TVXFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/STRUTIL.h"

namespace {

// Shared by every NTF writer of the process.
bool NtfError = false;
// The record under construction. Handing it on does not empty it, so each builder starts by
// assigning or clearing it; otherwise the part already written would go out again.
std::string NtfLine;
std::int32_t NtfLastArea = 0x7fffffff;

constexpr std::int32_t DEFAULT_CODE = 30;
// With 78 columns used, the continuation mark "1" and the closing "%" bring the line to 80.
constexpr std::int32_t LAST_COLUMN = 78;
// The widest fields: a name's text length, a geometry's coordinate count.
constexpr std::size_t MAX_TEXT = 99;
// The count is written with four digits, so 9999 is the most one geometry record can announce.
constexpr std::int32_t MAX_COORDINATES = 9999;

struct NameHeight {
    std::int32_t code;
    std::int32_t points;
};
// Pairs of height code and point size, largest first; HeightCodeOf relies on this order for ties.
constexpr NameHeight NAME_HEIGHTS[] = {{50, 24}, {44, 22}, {39, 20}, {36, 18}, {32, 16}, {29, 14}, {24, 12}, {22, 11},
                                        {20, 10}, {17, 9},  {16, 8},  {14, 7},  {12, 6},  {11, 5},  {8, 3}};

// Appends the formatted text to the line being built.
[[gnu::format(printf, 1, 2)]] void Put(const char* format, ...) {
    char small[128];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the same arguments needs its own
    // copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // The length n leaves out the closing zero, so 127 characters still fit the small buffer and
    // 128 do not. A negative n is a format error and adds nothing.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        NtfLine.append(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        NtfLine.append(big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

// Left-justified in the width, blank-padded and cut.
void PutPadded(const std::string& text, std::size_t width) {
    NtfLine.append(text, 0, width);
    if (text.size() < width) NtfLine.append(width - text.size(), ' ');
}

// IDs get six columns: their last six digits.
long long SixDigits(std::int32_t id) {
    // The remainder keeps the sign of the ID, so negatives are lifted into range: 12345678 gives
    // 345678 and -7 gives 999993. IDs a million apart share the same six digits.
    long long v = id % 1000000;
    return v < 0 ? v + 1000000 : v;
}

// Truncated toward zero, held where a 64-bit field can take it.
long long Whole(double v) {
    // NaN is the one value unequal to itself. It becomes 0, because converting NaN or a number
    // beyond 64 bits to an integer is undefined; the limit of 9e18 lies just inside the range.
    if (!(v == v)) return 0;
    return static_cast<long long>(std::clamp(std::trunc(v), -9e18, 9e18));
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The section origin uses this, while
// coordinates are cut by Whole.
long long RoundHalfAway(double v) {
    if (!(v == v)) return 0;
    return static_cast<long long>(std::clamp(std::round(v), -9e18, 9e18));
}

// Expects a value of zero or more: 0 gives 1, 999 gives 3 and 1000 gives 4.
std::int32_t DecimalDigits(long long v) {
    std::int32_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

std::int32_t TenthsOf(BinaryAngle angle) {
    // Cut, not rounded: 45.67 degrees gives 456.
    return static_cast<std::int32_t>(NormalizeDegrees(BinaryAngleToDegrees(angle)) * 10);
}

std::int32_t HeightCodeOf(const clsText* text) {
    // The scaled size is divided by 20 with rounding, so 240 gives 250 / 20 = 12 points and code
    // 24.
    const std::int64_t points = (std::int64_t{text->GetFontSizeScaled()} + 10) / 20;
    std::int32_t best = NAME_HEIGHTS[0].code;
    std::int64_t bestDiff = INT64_MAX;
    for (const NameHeight& e : NAME_HEIGHTS) {
        const std::int64_t diff = std::llabs(points - e.points);
        // Strictly less, so on a tie the earlier and larger size stays: 23 points lies between 24
        // and 22 and gets code 50.
        if (diff < bestDiff) {
            bestDiff = diff;
            best = e.code;
        }
    }
    return best;
}

// A layer code from a row: CODE as a 16-bit number, negatives counted back from 10000; 0
// when it fits no four-digit field.
std::int32_t LayerCodeOf(clsKeyValueText& row) {
    // The cast wraps first: 65535 becomes -1 and then 9999, while 40000 becomes -25536, is still
    // negative after the addition, and gives 0.
    std::int32_t code = static_cast<std::int16_t>(row.GetLong("CODE"));
    if (code < 0) code += 10000;
    return code >= 1 && code <= 9999 ? code : 0;
}

}  // namespace

// The working data of one export; the public methods forward to it. Notices go back through owner,
// so listeners see the writer as the sender and not this struct.
struct clsNTFWriter::State {
    clsNTFWriter* owner;
    bool heights;
    double scale;
    clsCoreDoc* doc = nullptr;
    std::unique_ptr<clsLineFile> output;
    // Where the section header's sixteen date characters begin; 0 means that no header has been
    // written and Finish has nothing to fill in.
    std::uint64_t patchPosition = 0;
    clsTimestamp newest;
    double originX = 0;
    double originY = 0;
    // Columns per coordinate, sign place included. SectionHeader widens it when the features need
    // more than eight.
    std::int32_t xyLen = 8;
    // No real percentage is -1, so the first feature sends a notice even at 0 percent.
    std::int16_t lastPercent = -1;
    std::int32_t total = 0;
    std::int32_t written = 0;
    std::uint32_t lines = 0;
    std::int32_t column = 0;
    clsNotifier notifier;

    State(clsNTFWriter* writer, bool h, double s) : owner(writer), heights(h), scale(s) {}

    // ---- Line output ----

    void Text(const std::string& text) {
        // After a failure nothing more is written, so the record builders need not check each
        // call.
        if (NtfError) return;
        column += static_cast<std::int32_t>(text.size());
        if (!output || output->WriteString(text.c_str()) != clsLineFile::WRITE_DONE) NtfError = true;
    }
    void Text(const char* text) { Text(std::string(text)); }
    // The text ends the line: it holds the end-of-record character.
    void LineEnd(const std::string& text) {
        if (NtfError) return;
        ++lines;
        column = 0;
        if (!output || output->WriteLine(text.c_str()) != clsLineFile::WRITE_DONE) NtfError = true;
    }
    void Break() {
        // The "1" before the end mark says that the record goes on, and "00" opens the
        // continuation line. LineEnd resets the column between them, so a broken line starts with
        // 2 columns used.
        Text("1");
        LineEnd("%");
        Text("00");
    }
    // The line built so far, ended.
    void EndBuiltLine() {
        NtfLine += '%';
        LineEnd(NtfLine);
    }
    void TextOfBuiltLine() { Text(NtfLine); }

    // ---- Fields ----

    void PutCoordinate(long long v) { Put("%c%0*lld", v < 0 ? '-' : '0', xyLen - 1, v < 0 ? -v : v); }
    // Writes x and y as offsets from the section's origin, scaled and cut to whole numbers. At
    // width 8, 12345 becomes "00012345" and -12345 becomes "-0012345", so the sign takes the first
    // place and the width stays fixed. The two halves are tested apart, so a pair may be split
    // over two lines.
    void Pair(const clsDPoint& p) {
        // At width 8 the x may start at column 69 at the latest and ends at 77, leaving room for
        // the mark and "%". The y needs one column more for its blank, so its limit is 68.
        if (column > 77 - xyLen) Break();
        NtfLine.clear();
        PutCoordinate(Whole((p.x - originX) * scale));
        TextOfBuiltLine();
        if (column > 77 - (xyLen + 1)) Break();
        NtfLine.clear();
        PutCoordinate(Whole((p.y - originY) * scale));
        NtfLine += ' ';
        TextOfBuiltLine();
    }
    void Height(double z) {
        if (column > 77 - (xyLen + 1)) Break();
        NtfLine.clear();
        // A missing height is written as blanks of the full width, so the fields after it keep
        // their places. Heights are scaled but, unlike x and y, not shifted by an origin.
        if (IsNullOrdinate(z))
            NtfLine.append(static_cast<std::size_t>(xyLen), ' ');
        else
            PutCoordinate(Whole(z * scale));
        NtfLine += ' ';
        TextOfBuiltLine();
    }
    // The feature's date and the record's end: " 0000000", whose last "0" is the mark.
    void PutDateAndEnd(const clsDrawnObject* feature) {
        char date[clsTimestamp::YYMMDD_SIZE];
        feature->GetTimestamp().FormatYYMMDD(date, sizeof date);
        NtfLine += "  ";
        NtfLine += date;
        NtfLine += " 0000000";
    }

    // ---- Headers ----

    void FileHeader() {
        if (NtfError) return;
        clsTimestamp now;
        now.SetNow();
        char date[clsTimestamp::YYYYMMDD_SIZE], time[clsTimestamp::HHMM_SIZE];
        now.FormatYYYYMMDD(date, sizeof date);
        now.FormatHHMM(time, sizeof time);
        NtfLine = "01";
        // Without a document the field is 20 blanks.
        PutPadded(doc ? doc->GetVersion() : "", 20);
        NtfLine.append(20, ' ');
        NtfLine += date;
        NtfLine += time;
        NtfLine += "01" "2" "0200" "V" " " "\\" "0";
        EndBuiltLine();

        NtfLine = "02";
        PutPadded("FIELD COLLECTION", 20);
        PutPadded("DEFAULT_02.00", 20);
        NtfLine += "19920515";
        NtfLine.append(20, ' ');
        // The closing "1" ties this line to the "00" line after it. The fields are of fixed
        // length, so the continuation is written directly and not left to Break.
        NtfLine += "00000000" "1";
        EndBuiltLine();
        NtfLine = "00";
        PutPadded("USER DEFINED", 20);
        NtfLine += "00000000";
        NtfLine.append(20, ' ');
        NtfLine += "00000000" "03" "0";
        EndBuiltLine();
        // Declares the OR attribute that PointRecords fills with the symbol's angle.
        LineEnd("40OR004R4,1 ORIENTATION\\ORIENTATION FROM GRID EAST (ANTI-CLOCKWISE)\\0%");

        clsRowsRequest request;
        request.table = "LAYERS";
        request.id = UNASSIGNED_LONG;
        // Listeners fill request.rows during this call. Without a listener the list stays empty
        // and no layer records are written.
        owner->Notify(EXPORT_NOTIFY_ROWS, &request);
        for (const std::string& text : request.rows) {
            clsKeyValueText row(text);
            std::string name;
            // A row needs both a name and a usable code; otherwise the layer gets no "05" record.
            if (!row.GetString("NAME", name)) continue;
            const std::int32_t code = LayerCodeOf(row);
            if (code == 0) continue;
            NtfLine = "05";
            Put("%04d", code);
            NtfLine.append(30, ' ');
            NtfLine += name;
            NtfLine += '0';
            EndBuiltLine();
        }
    }

    void SectionHeader(const std::string& sheetName, const Rectangle& sheet, const Rectangle& features) {
        if (NtfError) return;
        // Whole metres, within the ten columns of the field.
        const long long x0 = std::clamp(RoundHalfAway(sheet.MinX() * 0.000001), -999999999LL, 9999999999LL);
        const long long y0 = std::clamp(RoundHalfAway(sheet.MinY() * 0.000001), -999999999LL, 9999999999LL);
        // The origin is taken back from the rounded metres, not from the sheet's corner, so that
        // the header and the offsets agree. A corner at 400000400000 gives 400000 in the header
        // and an origin of 400000000000; a point on that corner then has offset 400000 before
        // scaling.
        originX = static_cast<double>(x0) * 1000000;
        originY = static_cast<double>(y0) * 1000000;
        double d = 0;
        // Features may lie outside the sheet on any side, so the farthest of the four edges sets
        // the width.
        for (const double offset : {features.MinX() - originX, features.MaxX() - originX, features.MaxY() - originY,
                                    features.MinY() - originY})
            d = std::max(d, std::fabs(offset));
        // One column for the sign and the rest for digits: a largest scaled offset of 500000 needs
        // 7 and gets the minimum of 8, while 123456789 needs 10.
        xyLen = std::max(8, 1 + DecimalDigits(Whole(d * scale)));

        NtfLine = "07";
        PutPadded(sheetName, 10);
        Put("21%05d2%010d%05d2%010d%010lld%010lld%010d1", xyLen, 1, xyLen, 1, x0, y0, 0);
        EndBuiltLine();

        NtfLine = "00";
        Put("%010d%010d%010d%010d%05d%05d00000000", 0, 0, 0, 0, 0, 0);
        TextOfBuiltLine();
        // Must be read right before the zeros are written, since Finish overwrites exactly sixteen
        // characters from here.
        if (!NtfError) patchPosition = output->GetPosition();
        Text("0000000000000000");

        std::int32_t standard = 0;
        if (sheet.Width() == 1e9 && sheet.Height() == 1e9)
            standard = 2500;
        else if (sheet.Width() == 5e9 && sheet.Height() == 5e9)
            standard = 10000;
        else if (sheet.Width() == 5e8 && sheet.Height() == 5e8)
            standard = 1250;
        // Only the three square sheet sizes of 1000, 5000 and 500 metres, matched exactly, get the
        // extra line with their number. For others the "0" ends the record here.
        if (!standard) {
            Text("0");
            LineEnd("%");
            return;
        }
        Text("1");
        LineEnd("%");
        NtfLine = "00";
        PutPadded(" ", 20);
        NtfLine += "00000000";
        // 2500 becomes "000002500", and the "0" after it marks the end of the record.
        Put("%09d0", standard);
        EndBuiltLine();
    }

    // ---- Feature records ----

    void PointRecords(const clsSymbol* symbol, std::int32_t code) {
        clsDPoint p;
        symbol->GetPoint(0, &p);
        NtfLine = "15";
        // The point goes out as a "15" record and a geometry record, which carry the same six ID
        // digits to tie them together.
        Put("%06lldOR%06d%04d", SixDigits(symbol->GetID()), TenthsOf(symbol->GetAngle()), code);
        PutDateAndEnd(symbol);
        EndBuiltLine();
        // The three-part form needs both the writer's setting and a height on this point;
        // otherwise the plain "21" record is used.
        const bool triple = heights && !IsNullOrdinate(p.z);
        NtfLine.clear();
        Put("%02d%06lld10001", triple ? 22 : 21, SixDigits(symbol->GetID()));
        TextOfBuiltLine();
        Pair(p);
        if (triple) Height(p.z);
        Text("0");
        LineEnd("%");
    }

    // One line record with its geometry; a line of more coordinates than the count field
    // takes goes out as several, each starting where the one before ended.
    void LineRecords(const clsDrawnObject* line, std::int32_t code) {
        const bool triple = heights && line->Is3D();
        const std::int32_t n = line->GetCount();
        // A closed line repeats its first point at the end, so a ring of 4 points is written with
        // 5 coordinates. Closing makes no sense for 2 points or fewer.
        const std::int32_t coordinates = line->IsClosed() && n > 2 ? n + 1 : n;
        for (std::int32_t start = 0;;) {
            // With 20000 coordinates the records cover 0 to 9998, 9998 to 19996 and 19996 to
            // 19999, with counts 9999, 9999 and 4.
            const std::int32_t end = std::min(coordinates, start + MAX_COORDINATES);
            NtfLine = "23";
            Put("%06lld        %04d", SixDigits(line->GetID()), code);
            PutDateAndEnd(line);
            EndBuiltLine();
            NtfLine.clear();
            Put("%02d%06lld2%04d", triple ? 22 : 21, SixDigits(line->GetID()), end - start);
            TextOfBuiltLine();
            for (std::int32_t i = start; i < end && !NtfError; ++i) {
                clsDPoint p;
                // The index one past the last point wraps to 0, which supplies the closing point.
                // A line without points never gets here, so n is not 0.
                line->GetPoint(i % n, &p);
                Pair(p);
                if (triple) Height(p.z);
            }
            Text("0");
            LineEnd("%");
            if (end >= coordinates || NtfError) break;
            // The shared point keeps the pieces joined; without it there would be a gap between
            // two records.
            start = end - 1;
        }
    }

    void NameRecords(const clsText* text, std::int32_t code) {
        const std::string& full = text->GetText();
        // The length field has two digits, so the text is cut to 99 bytes before its size is
        // written.
        const std::string name = full.substr(0, MAX_TEXT);
        NtfLine = "11";
        Put("%06lld%04d%02d", SixDigits(text->GetID()), code, static_cast<int>(name.size()));
        TextOfBuiltLine();
        for (std::size_t i = 0; i < name.size() && !NtfError; ++i) {
            // Written a character at a time, so that the column can be checked after each and a
            // long name can break anywhere.
            Text(std::string(1, name[i]));
            if (column >= LAST_COLUMN && i + 1 < name.size()) Break();
        }
        // The date part takes 16 columns with a six-character date. Starting at column 63 it ends
        // at 79, and "%" makes 80; from column 64 on it needs a new line.
        if (LAST_COLUMN - column < 15) Break();
        NtfLine.clear();
        PutDateAndEnd(text);
        EndBuiltLine();

        std::int32_t vertical = 0, horizontal = 0;
        text->GetAlignment(&vertical, &horizontal);
        // Horizontal 1 and vertical 2 give 5. A result outside 0 to 9 would not fit the single
        // digit and becomes 0.
        std::int32_t position = 3 * horizontal + vertical;
        if (position < 0 || position > 9) position = 0;
        NtfLine = "12";
        Put("%04d%03d%d%04d0", text->GetFontCode(), HeightCodeOf(text), position, TenthsOf(text->GetAngle()));
        EndBuiltLine();

        clsDPoint p;
        text->GetPoint(0, &p);
        NtfLine.clear();
        // Text uses the plain geometry record even when heights are switched on.
        Put("21%06lld10001", SixDigits(text->GetID()));
        TextOfBuiltLine();
        Pair(p);
        Text("0");
        LineEnd("%");
    }

    bool WriteFeature(clsDrawnObject* feature) {
        if (NtfError || !output) return false;
        // A null feature is skipped without counting, and true lets the caller go on.
        if (!feature) return true;
        // Counted before the class is looked at, so features that produce no record still move the
        // progress on.
        ++written;
        // Feature 50 of 200 gives 25. The product is formed in 64 bits because it could overflow
        // 32, and the cap holds when more features come than were announced.
        const std::int32_t percent =
            total > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{written} * 100 / total, 100))
                      : 100;
        if (percent != lastPercent) {
            // Listeners get the address of a copy, so whatever they write there cannot disturb the
            // comparison for the next feature.
            std::int16_t sent = static_cast<std::int16_t>(percent);
            lastPercent = sent;
            owner->Notify(PROGRESS_NOTICE, &sent);
        }
        // The latest timestamp is known only after the last feature, which is why the header holds
        // zeros until Finish.
        if (feature->GetTimestamp().GetValue() > newest.GetValue()) newest = feature->GetTimestamp();

        // Sent before the layer row is asked for, so a listener knows the new area when that
        // request arrives.
        if (feature->GetAreaID() != NtfLastArea) {
            NtfLastArea = feature->GetAreaID();
            clsAreaNotice notice;
            notice.areaID = NtfLastArea;
            owner->Notify(EXPORT_NOTIFY_AREA, &notice);
        }
        std::int32_t code = DEFAULT_CODE;
        clsRowsRequest request;
        request.table = "LAYERS";
        request.id = feature->GetID();
        owner->Notify(EXPORT_NOTIFY_ROWS, &request);
        if (!request.rows.empty()) {
            clsKeyValueText row(request.rows.front());
            // Only the first row counts. A row without a name keeps the default code, and so does
            // a named row whose code is unusable.
            if (row.HasKey("NAME")) code = LayerCodeOf(row);
            if (code == 0) code = DEFAULT_CODE;
        }

        switch (feature->GetClassID()) {
        case CLASSID_SYMBOL: PointRecords(static_cast<const clsSymbol*>(feature), code); break;
        case CLASSID_POLYLINE: LineRecords(feature, code); break;
        case CLASSID_TEXT:
        case CLASSID_ANNOTATION: NameRecords(static_cast<const clsText*>(feature), code); break;
        default: break;
        }
        return !NtfError;
    }

    bool Finish() {
        if (!output) return false;
        NtfLine = "99  END OF TRANSFER ";
        // The count is taken before this last line is written, so it does not include it.
        Put("%10u LINES USED 0", lines);
        EndBuiltLine();
        try {
            output->Flush();
            // The dates are filled in only when the records before them went out and a section
            // header exists.
            if (!NtfError && patchPosition != 0) {
                char date[clsTimestamp::YYYYMMDD_SIZE];
                newest.FormatYYYYMMDD(date, sizeof date);
                // Two eight-character dates replace the sixteen zeros exactly, so nothing after
                // them in the file shifts.
                const std::string twice = std::string(date) + date;
                output->Seek(static_cast<std::int64_t>(patchPosition), File::begin);
                output->Write(twice.data(), static_cast<std::uint32_t>(twice.size()));
                output->Flush();
                // Back to the end, so that anything written later does not overwrite the section
                // header.
                output->Seek(0, File::end);
            }
        } catch (const platform::sys::FileException&) {
            NtfError = true;
        }
        if (NtfError)
            // The unit and line shown are fixed: users know the report by them.
            CoreError("NTF2W", 578, CORE_ERROR, "%s",
                      "Error occurred while generating NTF file.\nCheck there is sufficient space on target drive.\n");
        return !NtfError;
    }

    void Close() {
        if (!output) return;
        try {
            output->Close();
        } catch (const platform::sys::FileException&) {
            // What could not be written was reported when the file was finished.
            NtfError = true;
        }
    }
};

clsNTFWriter::clsNTFWriter(bool heights, double scale) : m_pState(std::make_unique<State>(this, heights, scale)) {
    NtfError = false;
}

// Closing does not finish the export: the end record and the dates are written only by Finish.
clsNTFWriter::~clsNTFWriter() { m_pState->Close(); }

bool clsNTFWriter::Open(const char* path, unsigned flags) {
    State& s = *m_pState;
    // The old file is closed before the new one is tried. If opening fails the writer has no
    // output, and the export calls return false until an Open succeeds.
    s.Close();
    s.output.reset();
    if (!path) return false;
    auto file = std::make_unique<clsLineFile>(BUFFER_SIZE);
    if (!file->Open(path, flags)) return false;
    s.output = std::move(file);
    // Counters start again for each file, while the document and the registered listeners stay.
    s.written = 0;
    s.lines = 0;
    s.column = 0;
    s.lastPercent = -1;
    s.patchPosition = 0;
    s.newest = clsTimestamp();
    NtfError = false;
    return true;
}

bool clsNTFWriter::WriteArea(clsCoreDoc* doc, std::int32_t areaID) {
    State& s = *m_pState;
    if (!doc || !s.output) return false;
    s.doc = doc;
    std::string sheetName = "UNKNOWN";
    Rectangle sheet, features;
    if (areaID == ALL_AREAS) {
        s.total = doc->GetFeatureCount();
        doc->GetExtent(&sheet);
        // The whole document has no sheet of its own, so its extent serves as both sheet and
        // feature bounds, under the name "UNKNOWN".
        features = sheet;
    } else {
        clsArea* area = doc->GetAreaByID(areaID);
        // Left before any record is written, so an unknown area adds nothing to the file.
        if (!area) return false;
        s.total = doc->CountFeatures(areaID);
        sheetName = area->GetSheetName();
        sheet = area->GetSheetBounds();
        features = area->GetFeatureBounds();
    }
    s.FileHeader();
    s.SectionHeader(sheetName, sheet, features);
    if (!NtfError)
        doc->ForEachFeatureOfArea(
            areaID,
            [](clsDrawnObject* feature, void* state) -> std::int32_t {
                // A failed write returns 1 from the callback, any other feature 0.
                return static_cast<State*>(state)->WriteFeature(feature) ? 0 : 1;
            },
            &s);
    // Called after an error as well, because the failure is reported to the user there.
    return s.Finish();
}

// Starts an export whose features the caller supplies. The total serves only the progress notices;
// with 0, each feature counts as 100 percent. BeginArea has to follow before the first feature,
// and Finish ends the file.
bool clsNTFWriter::BeginFeatures(clsCoreDoc* doc, std::int32_t total) {
    State& s = *m_pState;
    if (!s.output) return false;
    s.doc = doc;
    s.total = total;
    s.FileHeader();
    return !NtfError;
}

bool clsNTFWriter::BeginArea(clsCoreDoc* doc, clsArea* area) {
    State& s = *m_pState;
    if (!s.output || !area) return false;
    // A null document keeps the one given to BeginFeatures.
    if (doc) s.doc = doc;
    s.SectionHeader(area->GetSheetName(), area->GetSheetBounds(), area->GetFeatureBounds());
    return !NtfError;
}

bool clsNTFWriter::WriteFeature(clsDrawnObject* feature) { return m_pState->WriteFeature(feature); }

bool clsNTFWriter::Finish() { return m_pState->Finish(); }

void clsNTFWriter::Close() { m_pState->Close(); }

void clsNTFWriter::AddHandler(void* listener, NotifyCallback callback) {
    m_pState->notifier.AddHandler(listener, callback);
}

void clsNTFWriter::RemoveHandler(void* listener) { m_pState->notifier.RemoveHandler(listener); }

bool clsNTFWriter::Notify(std::int32_t code, void* parameter) {
    // The writer passes itself as the sender, so one callback can tell several writers apart.
    return m_pState->notifier.Notify(code, parameter, this);
}

// Notices that reach the writer itself are ignored.
void clsNTFWriter::OnNotify(std::int32_t, void*, void*, bool*) {}
