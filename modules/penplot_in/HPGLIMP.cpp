// The importer's settings, its import driver and input reader, and the features and rows it
// hands to the sink.
#include "modules/penplot_in/HPGLIMP.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "orbel/BASEKITS.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"

namespace penplot {
namespace {

constexpr std::int32_t READ_BUFFER = 32000;
// Must not exceed READ_BUFFER, because ReadChar writes this many semicolons into the same buffer.
constexpr std::int32_t END_FILL = 256;
constexpr std::int32_t SECTION_KEYS = 2048;
// Pen and line type numbers the settings file may name; a larger one is passed over, so a
// stray key never makes a table of millions of entries.
constexpr std::int32_t MAX_TABLE_NUMBER = 32767;
constexpr const char* kSettingsName = "penplot_in.ini";
constexpr const char* kNoStyles =
    "HPGL Error: Either no styles are defined in the config file \"penplot_in.ini\" or \"penplot_in.ini\" could not "
    "be found.";

// Shared by all importers and not reset between imports. It wraps from 65535 to 0, and as 65536 is
// a multiple of 32 the progress steps in AddFeature stay even.
std::uint16_t g_nFeatures = 0;

// The keys of a section: one block of at most 2048 characters.
std::vector<std::string> SectionKeys(const char* section, const std::string& file) {
    std::vector<char> block(SECTION_KEYS, '\0');
    // A null key asks for the names of all keys in the section. They come back one after another,
    // each closed by a null, which is why the loop steps by length plus one.
    const std::uint32_t n = platform::ini::GetPrivateProfileString(section, nullptr, "", block.data(),
                                                                   static_cast<std::uint32_t>(block.size()), file.c_str());
    std::vector<std::string> keys;
    for (std::uint32_t at = 0; at < n && block[at];) {
        const std::string key(block.data() + at);
        keys.push_back(key);
        at += static_cast<std::uint32_t>(key.size()) + 1;
    }
    return keys;
}

std::string ProfileText(const char* section, const char* key, const std::string& file) {
    char value[256] = {};
    platform::ini::GetPrivateProfileString(section, key, "", value, sizeof value, file.c_str());
    return value;
}

// A table number from a key's decimal text; -1 when it is none we keep.
std::int32_t TableNumber(const std::string& key) {
    const std::int32_t n = StrToLongBase(key.c_str(), 10);
    return n < 0 || n > MAX_TABLE_NUMBER ? -1 : n;
}

}  // namespace

// Two fixed entries and eight ramps of four steps make 34 entries, with red in the lowest byte.
// Integer division rounds down: the second red step is 255 * 2 / 4 = 127. The ramps start at 1
// because step 0 would be black again.
const std::array<std::uint32_t, PALETTE_SIZE>& Palette() {
    static const std::array<std::uint32_t, PALETTE_SIZE> palette = [] {
        std::array<std::uint32_t, PALETTE_SIZE> p{};
        p[0] = 0x000000;
        p[1] = 0xFFFFFF;
        // The ramps' end colours: grey, red, green, blue, yellow, magenta, cyan, orange.
        constexpr std::uint32_t ends[8][3] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                              {255, 255, 0},   {255, 0, 255}, {0, 255, 255}, {255, 128, 64}};
        std::size_t at = 2;
        for (const auto& end : ends)
            for (std::uint32_t i = 1; i <= 4; ++i)
                p[at++] = end[0] * i / 4 | (end[1] * i / 4) << 8 | (end[2] * i / 4) << 16;
        return p;
    }();
    return palette;
}

// Picks the smallest sum of squared channel differences and ignores the top byte. The strict
// comparison lets the first of equal entries win, so white gives entry 1 although the grey ramp
// ends in white as well. The result is a valid index into Palette.
std::int32_t NearestPaletteEntry(std::uint32_t colour) {
    const auto& palette = Palette();
    std::int32_t best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        std::int64_t d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::int64_t a = (colour >> shift) & 0xFF;
            const std::int64_t b = (palette[i] >> shift) & 0xFF;
            d += (a - b) * (a - b);
        }
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::int32_t>(i);
        }
    }
    return best;
}

// Hexadecimal, with red in the lowest byte as in the palette, so FF0000 is blue.
std::uint32_t ParsePenColour(const char* text) { return static_cast<std::uint32_t>(StrToLongBase(text, 16)); }

std::uint16_t FeatureCount() { return g_nFeatures; }

HPGLImporter::HPGLImporter(const std::string& moduleFolder) : m_Current(0.0, 0.0, UNASSIGNED_DOUBLE, 3) {
    Defaults();
    // Has to run before LoadSettings: it sets up the nine pen slots that the settings then fill in
    // or extend.
    Initialise();
    m_Points.reserve(200);
    std::error_code error;
    const std::filesystem::path beside = std::filesystem::path(platform::sys::fromText(moduleFolder)) / kSettingsName;
    // A settings file in the module's folder comes first; otherwise the bare name is used. The
    // error code overload keeps a failed lookup from throwing.
    m_strSettings = !moduleFolder.empty() && std::filesystem::is_regular_file(beside, error)
                        ? beside.string()
                        : std::string(kSettingsName);
    LoadSettings();
    SelectMapping();
}

HPGLImporter::~HPGLImporter() = default;

HRESULT HPGLImporter::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IMapImportFilter) return E_NOINTERFACE;
    *out = static_cast<IMapImportFilter*>(this);
    AddRef();
    return S_OK;
}

// The count is copied because the object, and the member with it, may be gone by the return.
ULONG HPGLImporter::Release() {
    const ULONG count = --m_nReferences;
    if (count == 0) delete this;
    return count;
}

void HPGLImporter::LoadSettings() {
    for (const std::string& key : SectionKeys("Pens", m_strSettings)) {
        const std::string value = ProfileText("Pens", key.c_str(), m_strSettings);
        const std::int32_t pen = TableNumber(key);
        if (value.empty() || pen < 0) continue;
        // Grows the table to reach the pen; gaps get palette entry 0. TableNumber has already
        // limited how large it can become.
        if (static_cast<std::size_t>(pen) >= m_Pens.size()) m_Pens.resize(static_cast<std::size_t>(pen) + 1, 0);
        m_Pens[static_cast<std::size_t>(pen)] = NearestPaletteEntry(ParsePenColour(value.c_str()));
    }
    // If no entry is accepted here m_LineTypes stays empty, and Import then refuses to run and
    // reports it through the sink.
    for (const std::string& key : SectionKeys("LineTypes", m_strSettings)) {
        const std::string value = ProfileText("LineTypes", key.c_str(), m_strSettings);
        const std::int32_t type = TableNumber(key);
        if (value.empty() || type < 0) continue;
        if (static_cast<std::size_t>(type) >= m_LineTypes.size())
            m_LineTypes.resize(static_cast<std::size_t>(type) + 1, 0);
        m_LineTypes[static_cast<std::size_t>(type)] =
            static_cast<std::int16_t>(StrToLongBase(value.c_str(), 10) | 0xF0);
    }
    m_nRotation =
        platform::ini::GetPrivateProfileInt("General", "Rotation", 0, m_strSettings.c_str()) != 0 ? 1 : 0;
    const auto prologue =
        static_cast<std::int32_t>(platform::ini::GetPrivateProfileInt("General", "MaxPrologue", 512, m_strSettings.c_str()));
    // Held to 0 to 2048 before the cast, so it fits the 16-bit member.
    m_nPrologue = static_cast<std::int16_t>(prologue > 2048 ? 2048 : (prologue < 0 ? 0 : prologue));
}

// Reads the colour from the settings file again, which undoes a change made by PC. A pen without
// an entry becomes black, and a number outside the table is ignored.
void HPGLImporter::LoadPen(std::int32_t pen) {
    if (pen < 0 || static_cast<std::size_t>(pen) >= m_Pens.size()) return;
    const std::string value = ProfileText("Pens", std::to_string(pen).c_str(), m_strSettings);
    m_Pens[static_cast<std::size_t>(pen)] = NearestPaletteEntry(value.empty() ? 0 : ParsePenColour(value.c_str()));
}

HRESULT HPGLImporter::SetOption(clsNamedValue option) {
    if (impkit::IsOption(option, "PLOTSCALE", CV_DOUBLE)) {
        const double s = option.Value.Double;
        if (!std::isfinite(s)) return E_FAIL;
        // DoSC relies on this form: scale divided by unit gives back s * 1000, so the option
        // survives a change of user units.
        m_dScaleX = m_dUnitX * s * 1000.0;
        m_dScaleY = s * m_dUnitY * 1000.0;
        // Ten times the factor used for coordinates, as character sizes are in centimetres and
        // units in millimetres.
        m_dTextScale = s * 10000.0;
        return S_OK;
    }
    if (impkit::IsOption(option, "TRANSLATE", CV_POINT)) {
        const clsDPoint& p = option.Value.Point;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return E_FAIL;
        m_dOriginX = p.x;
        m_dOriginY = p.y;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT HPGLImporter::Import(const char* path, IUnknown* sink) {
    if (!path || !sink) return E_INVALIDARG;
    // The extension is looked for anywhere in the path, so ".hpgl" passes as well.
    if (!StrStrNoCase(path, ".hpg") && !StrStrNoCase(path, ".hgl")) return E_FAIL;
    try {
        // The sink is taken before the line types are checked because the error message goes out
        // through it. The early returns below must therefore release it again; after ImportStream
        // its own cleanup has done so.
        const HRESULT taken = m_Sink.Take(sink);
        if (FAILED(taken)) return taken;
        if (m_LineTypes.empty()) {
            m_Sink.ReportMessage(kNoStyles, 0);
            m_Sink.Release();
            return E_FAIL;
        }
        // Only a regular file: a device or a pipe could block the import for good.
        std::error_code error;
        const std::filesystem::path file = platform::sys::fromText(path);
        std::FILE* stream = std::filesystem::is_regular_file(file, error) ? std::fopen(path, "rb") : nullptr;
        if (!stream) {
            m_Sink.Release();
            return E_ACCESSDENIED;
        }
        const std::uintmax_t length = std::filesystem::file_size(file, error);
        // An unknown length is passed as 0, which affects only the progress figures.
        const HRESULT hr = ImportStream(stream, error ? 0 : length, sink);
        std::fclose(stream);
        return hr;
    } catch (const std::bad_alloc&) {
        m_Sink.Release();
        return E_OUTOFMEMORY;
    }
}

// Can also be called directly with an open file; it takes the sink itself if none is held. The
// file is not closed here and remains the caller's.
HRESULT HPGLImporter::ImportStream(std::FILE* file, std::uint64_t length, IUnknown* sink) {
    if (!file || !sink) return E_INVALIDARG;
    struct Finish {
        HPGLImporter* self;
        // Runs on each return below, early ones included, so the file pointer, the buffer and the
        // sink do not outlast the import.
        ~Finish() {
            self->m_pFile = nullptr;
            self->m_Buffer.clear();
            self->m_Buffer.shrink_to_fit();
            self->m_Sink.Release();
        }
    } finish{this};
    if (!m_Sink.Sink()) {
        const HRESULT taken = m_Sink.Take(sink);
        if (FAILED(taken)) return taken;
        if (m_LineTypes.empty()) {
            m_Sink.ReportMessage(kNoStyles, 0);
            return E_FAIL;
        }
    }
    m_pFile = file;
    // Bytes per percent, at least 1 because AddFeature divides by it: a file of 250000 bytes gives
    // 2500, one of 50 bytes gives 1.
    m_nProgressDivisor = length / 100 > 0 ? length / 100 : 1;
    m_Buffer.assign(READ_BUFFER, '\0');
    m_nFill = 0;
    m_nRead = 0;
    m_nFilePosition = 0;
    m_bEnd = false;
    m_nPushed = -1;
    // Style rows belong to one sink, so the names must be forgotten before the next import or its
    // rows would not be sent.
    m_Styles.RemoveAll();
    m_Points.clear();

    if (!FindFirstCommand()) return E_FAIL;
    // The command found by the search has already run, so these two bring the label settings, pen
    // position and frame back to their defaults before the main loop.
    DoDF();
    DoIN();
    RunCommands();
    m_Sink.ShowStatus("Import complete");
    return S_OK;
}

int HPGLImporter::ReadChar() {
    // There is a single slot, with -1 for empty, so at most one character can be put back between
    // reads. It is returned even after the end of the file.
    if (m_nPushed >= 0) {
        const int c = m_nPushed;
        m_nPushed = -1;
        return c;
    }
    if (m_nRead >= m_nFill) {
        const std::size_t n = m_pFile && !m_bEnd ? std::fread(m_Buffer.data(), 1, READ_BUFFER, m_pFile) : 0;
        // m_bEnd is set only when a read finds nothing more, so the last real character is still
        // returned with the flag clear. Callers test the flag after the call, not before.
        if (n == 0) {
            // Every reader of parameters meets a terminator from here on.
            m_bEnd = true;
            std::memset(m_Buffer.data(), ';', END_FILL);
            m_nFill = END_FILL;
        } else {
            m_nFilePosition += n;
            m_nFill = static_cast<std::int32_t>(n);
        }
        m_nRead = 0;
    }
    // The cast keeps bytes above 127 positive, as base 64 digits need, and clear of the -1 that
    // marks an empty slot.
    return static_cast<unsigned char>(m_Buffer[static_cast<std::size_t>(m_nRead++)]);
}

// Bytes taken from the file less those still unread in the buffer: with 32000 loaded and 10
// consumed it is 10. After the end the buffer holds only filler semicolons, so the total is
// returned as it is. A character put back still counts as read.
std::uint64_t HPGLImporter::Position() const {
    if (m_bEnd) return m_nFilePosition;
    const std::int64_t at = static_cast<std::int64_t>(m_nFilePosition) + m_nRead - m_nFill;
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

// ---- features ----

void HPGLImporter::AddFeature(const CLSID& kind, REFIID iid, const clsTrevastObjectState& record) {
    IMapImportSink* sink = m_Sink.Sink();
    if (!sink) return;
    IUnknown* object = nullptr;
    if (FAILED(sink->CreateObject(kind, iid, reinterpret_cast<void**>(&object), &record)) || !object) return;
    sink->AddObject(object, nullptr);
    clsNamedValue layer[] = {impkit::LongValue("TableName", 2),
                             impkit::IdentifierValue("ID", impkit::NO_ID, impkit::NO_ID),
                             impkit::TextValue("Name", m_strStyle.c_str()), impkit::LongValue("Code", -1),
                             clsNamedValue()};
    sink->Query(layer);
    // Gives up the reference obtained from CreateObject.
    object->Release();
    if (++g_nFeatures % 32 == 0) {
        // The position can pass a hundred times the divisor through rounding, or when the length
        // was unknown, so the figure is capped.
        const std::uint64_t percent = Position() / m_nProgressDivisor;
        m_Sink.Progress(percent > 100 ? 100 : static_cast<std::int32_t>(percent));
    }
}

void HPGLImporter::EmitPolyline(const clsDPoint* points, std::size_t count, bool closed) {
    if (count == 0 || count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return;
    // A line that ends where it began becomes a closed one without the repeated point: four points
    // with the last equal to the first give a closed shape of three. The count test stops a single
    // point from being compared with itself.
    if (!closed && count > 1 && points[count - 1].EqualsXY(points[0])) {
        closed = true;
        --count;
    }
    auto record = impkit::NewCreationRecord<clsPolylineState>(CLSID_MapPolyline, 0);
    record.points = const_cast<clsDPoint*>(points);
    record.count = static_cast<std::int32_t>(count);
    record.closed = closed ? 1 : 0;
    AddFeature(CLSID_MapPolyline, IID_IMapTransferPolyline, record.header);
}

void HPGLImporter::EmitPointList() {
    EmitPolyline(m_Points.data(), m_Points.size(), false);
    // Keeps the run from being drawn twice, since Run, RunCommands and DoPE all emit whatever list
    // of two or more points they find.
    m_Points.clear();
}

void HPGLImporter::EmitArc(const clsDPoint& centre, double radius, double startDegrees, double sweepDegrees) {
    auto record = impkit::NewCreationRecord<clsCircularArcState>(CLSID_MapCircularArc, 0);
    record.centre = centre;
    record.radius = radius;
    record.start = impkit::DirectionToBinaryAngle(startDegrees);
    record.sweep = impkit::SweepToBinaryAngle(sweepDegrees);
    AddFeature(CLSID_MapCircularArc, IID_IMapTransferArc, record.header);
}

void HPGLImporter::EmitText(const std::string& text) {
    auto record = impkit::NewCreationRecord<clsTextState>(CLSID_MapText, 0);
    // Only a pointer is stored, which is enough because text outlives the AddFeature call below.
    record.text = text.c_str();
    record.fontSize = 0.0;
    record.width = 1e308;
    record.hAlignment = m_nHOrigin;
    record.vAlignment = m_nVOrigin;
    record.position = m_Current;
    record.angle = impkit::DirectionToBinaryAngle(m_dDirection);
    record.fontName = "";
    record.fontSizeAgain = m_dCharHeight * m_dTextScale;
    AddFeature(CLSID_MapText, IID_IMapTransferText, record.header);
}

// Names a style after line type and palette index and sends its row to the sink the first time the
// name turns up. Line type 3 with palette entry 12 gives "123". Pens with the same palette entry
// share a style.
void HPGLImporter::SelectStyle() {
    IMapImportSink* sink = m_Sink.Sink();
    const auto at = [](std::int32_t n, std::size_t size) {
        const auto s = static_cast<std::int32_t>(size);
        // Wraps any number into the table, negative ones too: with nine pens, 10 gives 1 and -1
        // gives 8. The size must not be zero, so both callers test for an empty table first.
        return static_cast<std::size_t>(((n % s) + s) % s);
    };
    const std::int32_t p = m_Pens.empty() ? 0 : m_Pens[at(m_nPen, m_Pens.size())];
    const std::string name = std::to_string(static_cast<std::int32_t>(m_nLineType) + 10 * p);
    if (!m_Styles.Contains(name.c_str()) && sink) {
        const std::int32_t style = m_LineTypes.empty() ? 0 : m_LineTypes[at(m_nLineType, m_LineTypes.size())];
        clsNamedValue row[] = {impkit::LongValue("TableName", 1), impkit::TextValue("Name", name.c_str()),
                               impkit::LongValue("Code", -1),
                               impkit::LongValue("Color", static_cast<std::int32_t>(Palette()[static_cast<std::size_t>(p)])),
                               impkit::LongValue("LineStyle", style), clsNamedValue()};
        // The name is remembered only once the sink has accepted the row, so a refused one is sent
        // again at the next selection.
        if (sink->Query(row) >= 0) m_Styles.Add(name.c_str());
    }
    m_strStyle = name;
}

}  // namespace penplot
