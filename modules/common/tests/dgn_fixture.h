// Design files written element by element for the tests, so that no test needs a file from
// elsewhere: the file header with its units, origin and 3D bit, the digitiser setup, colour
// table, level symbology and level names, the graphic elements, cells and shared cells, tag
// sets and tag values, every kind of linkage, deleted elements and the end marker. Each call
// appends one element; `Bytes` and `Save` give the file.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "modules/common/DGNFMT.h"

namespace dgnfixture {

using Bytes = std::vector<std::uint8_t>;

// Byte by byte: GCC 12 warns falsely about small range inserts in optimised builds.
inline void Append(Bytes& out, const Bytes& more) {
    for (std::uint8_t b : more) out.push_back(b);
}
inline void AppendBytes(Bytes& out, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out.push_back(bytes[i]);
}
inline void AppendWord(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void AppendLong(Bytes& out, std::int32_t v) {
    std::uint8_t b[4];
    dgn::PutLong(b, v);
    AppendBytes(out, b, 4);
}
inline void AppendLELong(Bytes& out, std::int32_t v) {
    std::uint8_t b[4];
    dgn::PutLELong(b, v);
    AppendBytes(out, b, 4);
}
inline void AppendReal(Bytes& out, double v) {
    std::uint8_t b[8];
    dgn::IEEEToVax(v, b);
    AppendBytes(out, b, 8);
}
inline void AppendAngle(Bytes& out, double degrees) { AppendLong(out, static_cast<std::int32_t>(dgn::DegreesToAngle(degrees))); }
inline void AppendText(Bytes& out, const std::string& text, bool terminated = true) {
    out.insert(out.end(), text.begin(), text.end());
    if (terminated) out.push_back(0);
}
inline void PadTo(Bytes& out, std::size_t size) {
    if (out.size() < size) out.resize(size, 0);
}

// ---- linkages (each a whole linkage, its length even) ----

// A user-data linkage: words to follow, class and flags with the user-data bit, user ID, data.
inline Bytes UserLinkage(std::uint16_t userID, Bytes data, std::uint8_t classAndFlags = 0x10) {
    if (data.size() % 2) data.push_back(0);
    Bytes l;
    l.push_back(static_cast<std::uint8_t>((data.size() + 4) / 2 - 1));  // 2 x (this + 1) bytes in all
    l.push_back(classAndFlags | 0x10);
    AppendWord(l, userID);
    Append(l, data);
    return l;
}
inline Bytes AssociationLinkage(std::int32_t id) {
    Bytes d;
    AppendLELong(d, id);
    return UserLinkage(dgn::USER_ASSOCIATION, d);
}
inline Bytes DatabaseLinkage(std::uint16_t userID, std::uint16_t secondary, std::uint16_t entity, std::uint16_t msLink) {
    Bytes d;
    AppendWord(d, secondary);
    AppendWord(d, entity);
    AppendWord(d, msLink);
    return UserLinkage(userID, d);
}
// The 8-byte DMRS form (bit 12 of its first word clear).
inline Bytes DmrsLinkage(std::uint8_t type, std::uint8_t classAndFlags, std::uint16_t entity, std::int32_t msLink,
                         std::uint8_t reuse) {
    Bytes l{type, static_cast<std::uint8_t>(classAndFlags & ~0x10)};
    AppendWord(l, entity);
    AppendWord(l, static_cast<std::uint16_t>(msLink));
    l.push_back(static_cast<std::uint8_t>(msLink >> 16));
    l.push_back(reuse);
    return l;
}
inline Bytes FrammeLinkage(std::int32_t secondary, int featureNumber = -1) {
    Bytes d;
    AppendLELong(d, secondary);
    if (featureNumber >= 0) {
        d.push_back(static_cast<std::uint8_t>(featureNumber));
        d.push_back(0);
    }
    return UserLinkage(dgn::USER_FRAMME, d);
}
inline Bytes LineStyleLinkage(std::int32_t style, int featureNumber = -1) {
    Bytes d;
    AppendLELong(d, style);
    if (featureNumber >= 0) {
        d.push_back(static_cast<std::uint8_t>(featureNumber));
        d.push_back(0);
    }
    return UserLinkage(dgn::USER_LINE_STYLE, d);
}

// What graphic elements share: level, symbology parts, flags and linkages.
struct Look {
    int level = 1;
    int colour = 0, weight = 0, style = 0;
    bool deleted = false, complex = false;
    std::vector<Bytes> linkages;
    std::uint16_t Symbology() const {
        return static_cast<std::uint16_t>((colour << 8) | ((weight & 31) << 3) | (style & 7));
    }
};

struct Point {
    double x = 0, y = 0;
};

class Writer {
public:
    // An element of the type and level with this body (from offset 28); the range is that of
    // the points given (UORs), each ordinate with its top bit inverted.
    void Element(int type, int level, Bytes body, bool deleted = false, bool complex = false,
                 const std::vector<Point>& range = {}) {
        if (body.size() % 2) body.push_back(0);
        Bytes e;
        AppendWord(e, static_cast<std::uint16_t>((level & 0x3F) | (complex ? 0x80 : 0) | ((type & 0x7F) << 8) |
                                                 (deleted ? 0x8000 : 0)));
        AppendWord(e, static_cast<std::uint16_t>(12 + body.size() / 2));
        double lo[2] = {0, 0}, hi[2] = {0, 0};
        for (std::size_t i = 0; i < range.size(); ++i) {
            const double p[2] = {range[i].x, range[i].y};
            for (int k = 0; k < 2; ++k) {
                if (i == 0 || p[k] < lo[k]) lo[k] = p[k];
                if (i == 0 || p[k] > hi[k]) hi[k] = p[k];
            }
        }
        const double corners[6] = {lo[0], lo[1], 0, hi[0], hi[1], 0};
        for (double c : corners)
            AppendLong(e, static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(c)) ^ 0x80000000u));
        Append(e, body);
        Append(m_bytes, e);
    }
    // Appends bytes as they stand (damaged files).
    void Raw(const Bytes& bytes) { Append(m_bytes, bytes); }

    // The file header: level 8, 766 words to follow.
    void FileHeader(std::int32_t subunitsPerMaster = 10, std::int32_t uorsPerSubunit = 100, const char* master = "MM",
                    const char* sub = "MM", Point origin = {0, 0}, double originZ = 0.0, bool is3D = false) {
        Bytes body(1536 - dgn::HEADER_SIZE, 0);
        std::uint8_t* p = body.data() - dgn::HEADER_SIZE;
        dgn::PutLong(p + 1112, subunitsPerMaster);
        dgn::PutLong(p + 1116, uorsPerSubunit);
        std::memcpy(p + 1120, master, std::min<std::size_t>(2, std::strlen(master)));
        std::memcpy(p + 1122, sub, std::min<std::size_t>(2, std::strlen(sub)));
        p[1214] = is3D ? 0x40 : 0;
        dgn::IEEEToVax(origin.x, p + 1240);
        dgn::IEEEToVax(origin.y, p + 1248);
        dgn::IEEEToVax(originZ, p + 1256);
        Element(dgn::DESIGN_FILE, 8, body);
    }
    void DigitiserSetup() { Element(dgn::DIGITISER_SETUP, 0, Bytes(2 * (176 - 12), 0)); }
    // Colour index 255 (the background) goes first, as the file stores it.
    void ColourTable(const std::array<std::uint32_t, 256>& colours) {
        Bytes body(10, 0);
        const auto triple = [&](std::uint32_t c) {
            body.push_back(static_cast<std::uint8_t>(c));
            body.push_back(static_cast<std::uint8_t>(c >> 8));
            body.push_back(static_cast<std::uint8_t>(c >> 16));
        };
        triple(colours[255]);
        for (int i = 0; i < 255; ++i) triple(colours[static_cast<std::size_t>(i)]);
        Element(dgn::GROUP_DATA, 1, body);
    }
    // Word i for level i + 1, word 63 for level 0.
    void LevelSymbology(const std::array<std::uint16_t, 64>& words) {
        Bytes body;
        for (std::uint16_t w : words) AppendWord(body, w);
        Element(dgn::LEVEL_SYMBOLOGY, 0, body);
    }
    void LevelNames(const std::vector<std::pair<int, std::string>>& names, int count = -1) {
        Bytes body(42 - dgn::HEADER_SIZE, 0);
        body[40 - dgn::HEADER_SIZE] = static_cast<std::uint8_t>(count >= 0 ? count : static_cast<int>(names.size()));
        for (const auto& [level, name] : names) {
            Bytes entry(104, 0);
            entry[0] = static_cast<std::uint8_t>(level);
            std::memcpy(entry.data() + 2, name.data(), std::min<std::size_t>(33, name.size()));
            std::memcpy(entry.data() + 36, "comment", 7);
            Append(body, entry);
        }
        Element(dgn::APPLICATION, 6, body);
    }

    void Line(Point a, Point b, const Look& look = {}) {
        Bytes body = Graphic();
        AppendLong(body, static_cast<std::int32_t>(a.x));
        AppendLong(body, static_cast<std::int32_t>(a.y));
        AppendLong(body, static_cast<std::int32_t>(b.x));
        AppendLong(body, static_cast<std::int32_t>(b.y));
        Graphic(dgn::LINE, look, body, {a, b});
    }
    // Line string, shape or curve (a curve's first two and last two points are its tangents).
    void Vertices(int type, const std::vector<Point>& points, const Look& look = {}) {
        Bytes body = Graphic();
        AppendWord(body, static_cast<std::uint16_t>(points.size()));
        for (const Point& p : points) {
            AppendLong(body, static_cast<std::int32_t>(p.x));
            AppendLong(body, static_cast<std::int32_t>(p.y));
        }
        Graphic(type, look, body, points);
    }
    void Ellipse(double primary, double secondary, double rotation, Point origin, const Look& look = {}) {
        Bytes body = Graphic();
        AppendReal(body, primary);
        AppendReal(body, secondary);
        AppendAngle(body, rotation);
        AppendReal(body, origin.x);
        AppendReal(body, origin.y);
        Graphic(dgn::ELLIPSE, look, body, {{origin.x - primary, origin.y - primary}, {origin.x + primary, origin.y + primary}});
    }
    void Arc(double start, double sweep, double primary, double secondary, double rotation, Point origin,
             const Look& look = {}) {
        Bytes body = Graphic();
        AppendAngle(body, start);
        AppendAngle(body, sweep);
        AppendReal(body, primary);
        AppendReal(body, secondary);
        AppendAngle(body, rotation);
        AppendReal(body, origin.x);
        AppendReal(body, origin.y);
        Graphic(dgn::ARC, look, body, {{origin.x - primary, origin.y - primary}, {origin.x + primary, origin.y + primary}});
    }
    // Width and height in UORs (stored as multipliers of 0.006 UOR).
    void Text(const std::string& text, Point origin, double width = 600, double height = 600, double rotation = 0,
              int font = 0, int justification = 0, const Look& look = {}) {
        Bytes body = Graphic();
        body.push_back(static_cast<std::uint8_t>(font));
        body.push_back(static_cast<std::uint8_t>(justification));
        AppendLong(body, static_cast<std::int32_t>(std::lround(width / 0.006)));
        AppendLong(body, static_cast<std::int32_t>(std::lround(height / 0.006)));
        AppendAngle(body, rotation);
        AppendLong(body, static_cast<std::int32_t>(origin.x));
        AppendLong(body, static_cast<std::int32_t>(origin.y));
        body.push_back(static_cast<std::uint8_t>(text.size()));
        body.push_back(0);
        AppendText(body, text, false);
        Graphic(dgn::TEXT, look, body, {origin, {origin.x + width * text.size(), origin.y + height}});
    }
    // A text node header; its texts follow with the complex bit set.
    void TextNode(int count, Point origin, const Look& look = {}) {
        Bytes body = Graphic();
        AppendWord(body, static_cast<std::uint16_t>(count));  // 36 elements
        AppendWord(body, 1);                                  // 38 node number
        body.push_back(0);                                    // 40 maximum length
        body.push_back(0);                                    // 41 used
        body.push_back(0);                                    // 42 font
        body.push_back(0);                                    // 43 justification
        AppendLong(body, 0);                                  // 44 line spacing
        AppendLong(body, 100000);                             // 48 length multiplier
        AppendLong(body, 100000);                             // 52 height multiplier
        AppendLong(body, 0);                                  // 56 rotation
        AppendLong(body, static_cast<std::int32_t>(origin.x));
        AppendLong(body, static_cast<std::int32_t>(origin.y));
        Graphic(dgn::TEXT_NODE, look, body, {origin});
    }
    // A cell header (its components follow with the complex bit set); the matrix as
    // coefficients, stored divided by 4.656666666666666e-06.
    void Cell(const std::string& name, Point origin, std::array<double, 4> matrix = {1, 0, 0, 1}, const Look& look = {}) {
        Bytes body = Graphic();
        AppendWord(body, 0);  // 36 total length
        AppendLong(body, static_cast<std::int32_t>(dgn::EncodeName6(name)));
        AppendWord(body, 0);  // 42 class
        for (int i = 0; i < 4; ++i) AppendWord(body, 0);  // 44 levels used
        for (int i = 0; i < 4; ++i) AppendLong(body, 0);  // 52 range
        for (double t : matrix) AppendLong(body, static_cast<std::int32_t>(std::lround(t / 4.656666666666666e-06)));
        AppendLong(body, static_cast<std::int32_t>(origin.x));
        AppendLong(body, static_cast<std::int32_t>(origin.y));
        Graphic(dgn::CELL, look, body, {origin});
    }
    void SharedCellDefinition(const std::string& name, const Look& look = {}) {
        Bytes body = Graphic();
        PadTo(body, 164 - dgn::HEADER_SIZE);
        AppendText(body, (name + "      ").substr(0, 6), false);
        PadTo(body, 172 - dgn::HEADER_SIZE);
        Graphic(dgn::SHARED_CELL_DEFINITION, look, body, {});
    }
    void SharedCell(const std::string& name, Point origin, std::array<double, 4> matrix = {1, 0, 0, 1},
                    const Look& look = {}) {
        Bytes body = Graphic();
        PadTo(body, 76 - dgn::HEADER_SIZE);
        for (double t : matrix) AppendReal(body, t);
        PadTo(body, 148 - dgn::HEADER_SIZE);
        AppendLELong(body, static_cast<std::int32_t>(origin.x));
        AppendLELong(body, static_cast<std::int32_t>(origin.y));
        PadTo(body, 164 - dgn::HEADER_SIZE);
        AppendText(body, (name + "      ").substr(0, 6), false);
        PadTo(body, 172 - dgn::HEADER_SIZE);
        Graphic(dgn::SHARED_CELL, look, body, {origin});
    }

    struct TagDef {
        std::string name;
        std::uint16_t id = 0;
        std::string prompt;
        std::int32_t type = 1;  // 1 string, 3 long, 4 real
        std::string text;
        std::int32_t integer = 0;
        double real = 0.0;
    };
    // A tag set definition (type 66, level 24) filed under `number`; `association` is the
    // set's ID, carried by an association linkage (none when 0).
    void TagSet(std::int32_t number, const std::string& name, const std::vector<TagDef>& tags, std::int32_t association,
                const std::string& secondName = "") {
        Bytes body = Graphic();
        PadTo(body, 40 - dgn::HEADER_SIZE);
        AppendLELong(body, number);
        body.push_back(static_cast<std::uint8_t>(tags.size()));
        PadTo(body, 48 - dgn::HEADER_SIZE);
        AppendText(body, name);
        if (secondName.empty()) body.push_back(0);
        else AppendText(body, secondName);
        for (const TagDef& t : tags) {
            AppendText(body, t.name);
            AppendWord(body, t.id);
            AppendText(body, t.prompt);
            AppendLELong(body, t.type);
            body.push_back(0);  // flags
            body.push_back(0);
            body.push_back(0);
            if (t.type == 1) AppendText(body, t.text);
            else if (t.type == 3) AppendLELong(body, t.integer);
            else if (t.type == 4) AppendReal(body, t.real);
        }
        Look look;
        look.level = 24;
        if (association) look.linkages.push_back(AssociationLinkage(association));
        Graphic(dgn::APPLICATION, look, body, {});
    }
    // A tag value of the element with that association ID.
    void Tag(std::int32_t association, std::int32_t tagSet, std::uint16_t tagID, std::int32_t type,
             const std::string& text, std::int32_t integer = 0, double real = 0.0, const Look& look = {}) {
        Bytes body = Graphic();
        PadTo(body, 44 - dgn::HEADER_SIZE);
        AppendLELong(body, association);
        PadTo(body, 68 - dgn::HEADER_SIZE);
        AppendLELong(body, tagSet);
        AppendWord(body, tagID);
        AppendWord(body, static_cast<std::uint16_t>(type));
        PadTo(body, 150 - dgn::HEADER_SIZE);
        AppendWord(body, static_cast<std::uint16_t>(type == 1 ? text.size() + 1 : type == 3 ? 4 : 8));
        PadTo(body, 154 - dgn::HEADER_SIZE);
        if (type == 1) AppendText(body, text);
        else if (type == 3) AppendLELong(body, integer);
        else AppendReal(body, real);
        Graphic(dgn::TAG_VALUE, look, body, {});
    }
    // The end marker, word 0xFFFF.
    void End() {
        AppendWord(m_bytes, 0xFFFF);
        AppendWord(m_bytes, 0xFFFF);
    }

    // The usual start: file header and digitiser setup.
    void Start(std::int32_t subunitsPerMaster = 10, std::int32_t uorsPerSubunit = 100, const char* master = "MM",
               const char* sub = "MM", Point origin = {0, 0}) {
        FileHeader(subunitsPerMaster, uorsPerSubunit, master, sub, origin);
        DigitiserSetup();
    }

    const Bytes& Contents() const { return m_bytes; }
    std::string Save(const std::filesystem::path& path) const {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
        return path.string();
    }

private:
    // The graphic fields of offsets 28-35, filled in by Graphic(type, ...).
    static Bytes Graphic() { return Bytes(8, 0); }
    void Graphic(int type, const Look& look, Bytes body, const std::vector<Point>& range) {
        if (body.size() % 2) body.push_back(0);
        if (!look.linkages.empty()) {
            const std::size_t at = dgn::HEADER_SIZE + body.size();
            dgn::PutWord(body.data() + 2, static_cast<std::uint16_t>(at / 2 - 16));
            dgn::PutWord(body.data() + 4, 0x0800);
            for (const Bytes& l : look.linkages) Append(body, l);
        } else {
            dgn::PutWord(body.data() + 2, static_cast<std::uint16_t>((dgn::HEADER_SIZE + body.size()) / 2 - 16));
        }
        dgn::PutWord(body.data() + 6, look.Symbology());
        Element(type, look.level, body, look.deleted, look.complex, range);
    }

    Bytes m_bytes;
};

}  // namespace dgnfixture
