/*
 * Runs an import in a fixed order: start the toolkit, open the drawing, read layers, application
 * names, blocks and entities, then clean up in Finish. Each phase returns 0 to stop the import;
 * other values, -1 included, let it go on. The phases share the drawing number, the current entity
 * records and the name tables, so layers and blocks must be read before the entities that refer to
 * them. Finished objects reach the sink as they are converted, but block shapes wait in a map
 * until Finish hands them over.
 */
#include "modules/dwg_in/DWGIMP.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "core/exchange/DXFCOLOR.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"

namespace dwgin {
namespace {

// The file's modification time in seconds since 1970; 1 (none) when unknown.
std::uint32_t FileTime(const std::filesystem::path& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return 1;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch())
            .count();
    // Times before 1970 or past 32 bits would wrap in the cast below, so they count as unknown
    // too.
    if (seconds <= 1 || seconds > 0xFFFFFFFFll) return 1;
    return static_cast<std::uint32_t>(seconds);
}

// Changes ASCII letters only, whatever the locale; bytes above 127 stay as they are.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The default goes in as text, so a missing key and a written one pass through the same test in
// FlagIsOn.
bool ReadFlag(const char* section, const char* key, bool on, const char* file) {
    char text[20] = {};
    platform::ini::GetPrivateProfileString(section, key, on ? "1" : "0", text, sizeof text, file);
    return FlagIsOn(text);
}

}  // namespace

// ---- settings ----

bool FlagIsOn(const char* text) {
    if (!text) return false;
    for (const char* word : {"1", "ON", "YES", "ENABLED"})
        if (platform::sys::equalsNoCase(text, word)) return true;
    return false;
}

void clsDWGSettings::Load(const char* file) {
    limitChecking = ReadFlag("Clipping", "LimitChecking", true, file);
    layerIsAttribute = ReadFlag("General", "LayerIsAttribute", false, file);
    char value[512] = {};
    platform::ini::GetPrivateProfileString("LayerFilter", "Exclude", "", value, sizeof value, file);
    filterActive = value[0] != '\0';
    // An Exclude list wins: Include is read only when Exclude is empty, so the two never mix.
    excludeFilter = filterActive;
    if (!filterActive) {
        platform::ini::GetPrivateProfileString("LayerFilter", "Include", "", value, sizeof value, file);
        filterActive = value[0] != '\0';
    }
    filterNames.clear();
    if (!filterActive) return;
    // Every piece between commas, blanks kept: an empty piece is an empty name.
    const std::string names = value;
    // "a,,b" gives "A", "" and "B"; a comma at the end adds one more empty name.
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = names.find(',', from);
        filterNames.push_back(Upper(names.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
}

// With the list {"A"}, an exclude filter skips A and an include filter skips everything but A.
// With no filter set this would skip every name, so callers test filterActive first.
bool clsDWGSettings::Filters(const std::string& name) const {
    bool listed = false;
    for (const std::string& n : filterNames)
        if (n == name) listed = true;
    return excludeFilter ? listed : !listed;
}


// The struct has no destructor, so whoever holds one must call this on each way out. The pointers
// are cleared, which makes a second call do nothing.
void AutoCADImporter::ShapeFaces::Release() {
    if (basePoint) basePoint->Release();
    if (elements) elements->Release();
    basePoint = nullptr;
    elements = nullptr;
    own = anonymous = false;
}

// ---- construction and options ----

AutoCADImporter::AutoCADImporter(IUnknown* outer)
    : impkit::clsAggregatableFilter(outer),
      m_dMinX(-std::numeric_limits<double>::max()),
      m_dMinY(-std::numeric_limits<double>::max()),
      m_dMaxX(std::numeric_limits<double>::max()),
      m_dMaxY(std::numeric_limits<double>::max()) {
    // The limits above start at the full range of double, so no finite position is dropped until
    // the drawing's own attributes narrow them.
    m_Settings.Load(SETTINGS_NAME);
}

AutoCADImporter::~AutoCADImporter() {
    // Finish has normally emptied these already; the calls then find null pointers and empty maps.
    m_Filling.Release();
    ClearBlocks();
}

// An unknown name, a value of another type or an unusable factor returns E_FAIL and leaves the
// earlier setting in force.
HRESULT AutoCADImporter::SetOption(clsNamedValue option) {
    // A factor that is no positive finite number would put every position out of the map.
    const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (impkit::IsOption(option, "UNITS", CV_DOUBLE)) {
        if (!usable(option.Value.Double)) return E_FAIL;
        m_dUnits = option.Value.Double;
        return S_OK;
    }
    if (impkit::IsOption(option, "UNITSPERMETRE", CV_DOUBLE)) {
        if (!usable(option.Value.Double)) return E_FAIL;
        m_dUnitsPerMetre = option.Value.Double;
        return S_OK;
    }
    if (impkit::IsOption(option, "READZ", CV_BYTE)) {
        m_nReadZ = option.Value.Byte;
        return S_OK;
    }
    if (impkit::IsOption(option, "EXPLODEDXFBLOCKS", CV_BYTE)) {
        m_nExplode = option.Value.Byte;
        return S_OK;
    }
    return E_FAIL;
}

// ---- import ----

HRESULT AutoCADImporter::Import(const char* path, IUnknown* sink) {
    if (!path || !sink) return E_INVALIDARG;
    const HRESULT taken = m_Sink.Take(sink);
    if (FAILED(taken)) return taken;
    // Lets go of the sink's interfaces on every return below. It is declared only after Take has
    // succeeded, and it runs after Finish, which still needs the sink.
    struct Releasing {
        impkit::clsImportInterfaces& sink;
        ~Releasing() { sink.Release(); }
    } releasing{m_Sink};

    // Early ways out leave the toolkit initialised: a later Initialise still succeeds.
    if (!dwgkit::Initialise(4, 4096, 1, 4096, &m_pInfoTable) || !m_pInfoTable) return E_FAIL;
    dwgkit::EnableDWGReader();
    dwgkit::EnableDXFReader();

    const std::filesystem::path file = platform::sys::fromText(path);
    std::error_code error;
    std::ifstream probe;
    // The probe only supplies the file time and the release check. If it cannot open the file, the
    // import goes on and OpenDrawing decides.
    if (std::filesystem::is_regular_file(file, error)) probe.open(file, std::ios::binary);
    if (!probe.is_open()) {
        m_nFileTime = 1;
    } else {
        m_nFileTime = FileTime(file);
        char first[6] = {};
        probe.read(first, sizeof first);
        // A DWG file starts with a six-character release mark. A file shorter than that is not
        // refused here but left to the toolkit.
        const bool release13 = probe.gcount() == 6 && std::memcmp(first, "AC1012", 6) == 0;
        probe.close();
        if (release13) return E_FAIL;
    }

    m_Header = dwgkit::HeaderRecord();
    m_nDrawing = dwgkit::OpenDrawing(path, &m_Header);
    // The number indexes the info table below, so its range is checked first. It is put back to 0
    // on failure because 0 means "no drawing" to ReadFailed.
    if (m_nDrawing <= 0 || m_nDrawing > dwgkit::MAX_DRAWINGS) {
        m_nDrawing = 0;
        return E_FAIL;
    }
    const dwgkit::DrawingInfo info = m_pInfoTable[m_nDrawing];
    m_bDWG = info.kind == dwgkit::KIND_DWG;
    m_nLayerCount = 0;
    m_nHandle = -1;
    m_EntityHeader = dwgkit::EntityHeader();
    m_EntityData = dwgkit::EntityData();

    std::int32_t r = ReadLayers(info);
    // For a DXF drawing the name array stays empty, so SendExtendedData finds no name for an
    // application index.
    if (r != 0 && m_bDWG) r = ReadApplicationNames(info);
    m_EntityData.p10 = dwgkit::DrawingPoint();
    if (r != 0) r = ReadBlocks(info);
    // What is left here are blocks that were inserted but never defined. Only the map's extra
    // reference goes; the placeholder shape stays in m_BlockShapes, and Finish still adds it when
    // the import succeeds.
    if (m_UnresolvedBlocks.GetCount() > 0) {
        std::intptr_t value = 0;
        clsStringMapIterator unresolved(&m_UnresolvedBlocks);
        while (unresolved.Next(nullptr, &value))
            if (value) reinterpret_cast<IMapTransferShape*>(value)->Release();
        m_UnresolvedBlocks.RemoveAll();
        // Off stops the import here, as a stopped phase does.
        if (!ReadFlag("General", "AllowUnresolved", true, SETTINGS_NAME)) r = 0;
    }
    if (r != 0) r = ReadEntities();
    // A drawing that could not be read to its end is not taken for a whole one.
    if (ReadFailed()) r = 0;
    // Finish sets m_nDrawing to 0, after which ReadFailed could only answer false, so the check
    // above has to come first.
    Finish(r);
    return r == 0 ? E_FAIL : S_OK;
}

bool AutoCADImporter::ReadFailed() const { return m_nDrawing != 0 && !dwgkit::ReadError(m_nDrawing).empty(); }

std::int32_t AutoCADImporter::ReadLayers(const dwgkit::DrawingInfo& info) {
    m_Sink.ShowStatus("Reading layers");
    std::int32_t r = dwgkit::StartLayers(m_nDrawing);
    // While this is set, DefineLayer sends the colour of the record along with the name.
    m_bReadingLayerTable = true;
    for (std::int32_t i = 0; r != 0 && i < info.layers; ++i) {
        // Layers take the first 15 points of progress: the sixth of ten shows 7.
        m_Sink.Progress(static_cast<std::int32_t>(static_cast<double>(i) / info.layers * 15.0));
        r = dwgkit::NextLayer(m_nDrawing, &m_TableRecord);
        if (r == 0) break;
        // An erased layer keeps its place under an empty name, because DWG entities refer to
        // layers by position.
        if (m_TableRecord.erased) m_LayerNames.SetAtGrow(i, "");
        else r = DefineLayer(m_TableRecord.name, i, &m_TableRecord);
    }
    m_bReadingLayerTable = false;
    // Bounds the layer index of DWG entities, and is the next free code for layers that only DXF
    // entities name.
    m_nLayerCount = static_cast<std::int16_t>(info.layers);
    return r;
}

std::int32_t AutoCADImporter::ReadApplicationNames(const dwgkit::DrawingInfo& info) {
    m_Sink.ShowStatus("Reading application names");
    std::int32_t r = dwgkit::StartApplicationNames(m_nDrawing);
    for (std::int32_t j = 0; r != 0 && j < info.applicationNames; ++j) {
        r = dwgkit::NextApplicationName(m_nDrawing, &m_TableRecord);
        // Appended in table order, so a name's position is the application index that extended
        // data items carry.
        if (r != 0) m_ApplicationNames.Add(m_TableRecord.name.c_str());
    }
    return r;
}

std::int32_t AutoCADImporter::ReadBlocks(const dwgkit::DrawingInfo& info) {
    m_bReadingBlocks = true;
    m_Sink.ShowStatus("Reading blocks");
    std::int32_t r = dwgkit::StartBlocks(m_nDrawing);
    m_BlockNames.SetSize(info.blocks > 0 ? info.blocks : 0, true);
    for (std::int32_t j = 0; r != 0 && j < info.blocks; ++j) {
        // Blocks take progress from 15 to 30: halfway through them it shows 22.
        m_Sink.Progress(static_cast<std::int32_t>((static_cast<double>(j) / info.blocks + 1.0) * 15.0));
        r = dwgkit::NextBlock(m_nDrawing, &m_TableRecord);
        // In a DXF drawing the BLOCK entity follows its record, with the base point.
        if (r != 0 && !m_bDWG) r = dwgkit::NextEntity(m_nDrawing, &m_EntityHeader, &m_EntityData);
        if (r == 0) break;
        const dwgkit::TableRecord block = m_TableRecord;
        m_BlockNames.SetAtGrow(j, block.name.c_str());
        const std::string name = block.name;
        bool readEntities = true;
        // DWG inserts name a block by index, so the placeholder for block 3 is "#unresolved#3".
        // The text must match the one BlockName builds.
        const std::string placeholder = m_bDWG ? "#unresolved#" + std::to_string(j) : name;
        // A DXF drawing's base point; (0, 0, 0) in a DWG drawing.
        const clsDPoint base = m_bDWG ? clsDPoint(0.0, 0.0, 0.0, 3) : Scaled(m_EntityData.p10);
        if (block.flags & dwgkit::BLOCK_EXTERNAL) {
            // An external block has no definition to read here, so its shape must already be
            // known; otherwise the import stops.
            if (!LookupShape(name, m_Filling)) r = 0;
        } else if (m_UnresolvedBlocks.Contains(placeholder.c_str())) {
            // An insert met before this definition made a placeholder: fill it now.
            std::intptr_t value = 0;
            // Gives back only the reference of the unresolved map; m_BlockShapes still holds the
            // shape.
            m_UnresolvedBlocks.Remove(placeholder.c_str(), &value);
            if (value) reinterpret_cast<IMapTransferShape*>(value)->Release();
            if (placeholder != name) {
                // Moves the shape from its placeholder name to the real one. If the real name is
                // taken, the placeholder's reference is dropped and LookupShape below finds the
                // shape already there.
                std::intptr_t shape = 0;
                if (m_BlockShapes.Remove(placeholder.c_str(), &shape) == 0 && m_BlockShapes.Add(name.c_str(), shape) != 0)
                    reinterpret_cast<IUnknown*>(shape)->Release();
                if (m_AnonymousBlocks.Remove(placeholder.c_str())) m_AnonymousBlocks.Add(name.c_str());
            }
            // With -1 the entities are still read through, but FinishObject has nothing to add
            // them to and drops them.
            if (!LookupShape(name, m_Filling)) r = -1;
            // Inserts placed before and after the definition agree.
            else if (m_Filling.basePoint) m_Filling.basePoint->SetAnchor(base);
        } else {
            // 0 means the name already has a shape: its entities are not read, so the first
            // definition stands.
            readEntities = DefineBlock(name, base, block.flags, m_Filling) != 0;
        }
        if (r != 0 && !block.erased) {
            dwgkit::StartBlockEntities(m_nDrawing);
            // ConvertPolyline sets this when it has itself read the ENDBLK. Left set, it would
            // leave the next block empty.
            m_bEndOfBlock = false;
            while (readEntities && !m_bEndOfBlock) {
                if (dwgkit::NextEntity(m_nDrawing, &m_EntityHeader, &m_EntityData) == 0) break;
                if (m_EntityHeader.type == dwgkit::ENTITY_ENDBLK) break;
                if (Convert() == 0) {
                    // The break still passes EndBlockEntities and the release of m_Filling below.
                    r = 0;
                    break;
                }
            }
            dwgkit::EndBlockEntities(m_nDrawing);
        }
        // Drops the working faces only; the shape lives on in m_BlockShapes for later inserts.
        m_Filling.Release();
    }
    m_bReadingBlocks = false;
    return r;
}

std::int32_t AutoCADImporter::ReadEntities() {
    m_Sink.ShowStatus("Reading entities");
    std::int32_t r = dwgkit::StartEntities(m_nDrawing);
    while (r != 0) {
        // Entities take progress from 30 up: a toolkit value of 50 shows 65.
        m_Sink.Progress(static_cast<std::int32_t>(30.0 + 0.7 * dwgkit::EntityProgress(m_nDrawing)));
        // The end of the drawing and a read error both leave the loop here with r unchanged;
        // Import tells them apart through ReadFailed.
        if (dwgkit::NextEntity(m_nDrawing, &m_EntityHeader, &m_EntityData) == 0) break;
        r = Convert();
    }
    return r;
}

void AutoCADImporter::Finish(std::int32_t r) {
    const char* name = nullptr;
    std::intptr_t value = 0;
    clsStringMapIterator shapes(&m_BlockShapes);
    while (shapes.Next(&name, &value)) {
        auto* shape = reinterpret_cast<IUnknown*>(value);
        if (!shape) continue;
        // Shapes are handed over by name, only after a successful import and before ClearBlocks
        // drops this import's references.
        if (r != 0) m_Sink.Sink()->AddObject(shape, name);
    }
    ClearBlocks();
    m_ApplicationNames.RemoveAll();
    m_DefinedLayers.RemoveAll();
    m_LayerNames.RemoveAll();
    m_Sink.ShowStatus("Import complete");
    dwgkit::CloseDrawing(m_nDrawing);
    m_nDrawing = 0;
    dwgkit::ShutDown();
    // The table came from Initialise, so the pointer is not kept past ShutDown.
    m_pInfoTable = nullptr;
}

// A placeholder shape sits in both maps with one reference in each, so both walks release. Entries
// are removed only after the walk over them.
void AutoCADImporter::ClearBlocks() {
    std::intptr_t value = 0;
    clsStringMapIterator shapes(&m_BlockShapes);
    while (shapes.Next(nullptr, &value))
        if (value) reinterpret_cast<IUnknown*>(value)->Release();
    m_BlockShapes.RemoveAll();
    clsStringMapIterator unresolved(&m_UnresolvedBlocks);
    while (unresolved.Next(nullptr, &value))
        if (value) reinterpret_cast<IMapTransferShape*>(value)->Release();
    m_UnresolvedBlocks.RemoveAll();
    m_AnonymousBlocks.RemoveAll();
    m_BlockNames.RemoveAll();
}

// ---- layers ----

std::int32_t AutoCADImporter::DefineLayer(const std::string& name, std::int32_t index,
                                          const dwgkit::TableRecord* record) {
    // Returns 1 when the layer is recorded, 0 for an empty name or when the sink refuses the row.
    if (name.empty()) return 0;
    if (!m_Settings.layerIsAttribute) {
        std::vector<clsNamedValue> row{impkit::LongValue("TableName", 1), impkit::TextValue("Name", name.c_str()),
                                       impkit::LongValue("Code", index)};
        if (record && m_bReadingLayerTable)
            row.push_back(impkit::LongValue("Color", static_cast<std::int32_t>(DXFColourToRGB(record->colour))));
        // Query gets a bare pointer without a count; the empty value marks the end of the row.
        row.emplace_back();
        if (FAILED(m_Sink.Sink()->Query(row.data()))) return 0;
    }
    // Removing first makes a repeated name point to its latest index.
    m_DefinedLayers.Remove(name.c_str());
    m_DefinedLayers.Add(name.c_str(), index);
    m_LayerNames.SetAtGrow(index, name.c_str());
    return 1;
}

bool AutoCADImporter::EntityLayer(std::string& name) const {
    if (!m_bDWG) {
        name = m_EntityHeader.layer;
        return true;
    }
    const std::int16_t index = m_EntityHeader.layerIndex;
    if (index < 0 || index >= m_nLayerCount) return false;
    const char* text = nullptr;
    // An erased layer yields an empty name and still true; callers test for the empty name
    // themselves.
    name = m_LayerNames.GetAt(index, &text) && text ? text : "";
    return true;
}

// Returns 1 when the layer is sent, 0 to stop the import, and -1 when the entity has no usable
// layer but the import can go on.
std::int32_t AutoCADImporter::AssignLayer() {
    std::string name;
    std::int32_t code = 0;
    if (m_bDWG) {
        if (!EntityLayer(name)) return 0;
        if (name.empty()) return -1;
        code = m_EntityHeader.layerIndex;
    } else {
        name = m_EntityHeader.layer;
        std::intptr_t defined = 0;
        if (m_DefinedLayers.Lookup(name.c_str(), &defined) == 0) {
            code = static_cast<std::int32_t>(defined);
        } else {
            // A DXF entity may name a layer that the table lacks. After a table of three layers
            // (codes 0 to 2), the first such name gets code 3 and the count becomes 4.
            if (DefineLayer(name, m_nLayerCount, nullptr) == 0) return -1;
            code = m_nLayerCount;
            ++m_nLayerCount;
        }
    }
    if (m_Settings.layerIsAttribute) {
        clsNamedValue row[] = {impkit::TextValue("TableName", "DXF-ATTR"), impkit::TextValue("Layer", name.c_str()),
                               clsNamedValue()};
        m_Sink.Sink()->Query(row);
        return 1;
    }
    // Callers send this right after AddObject; the row carries NO_ID in place of an object's
    // number.
    clsNamedValue row[] = {impkit::LongValue("TableName", 2), impkit::IdentifierValue("ID", impkit::NO_ID, impkit::NO_ID),
                           impkit::TextValue("Name", name.c_str()), impkit::LongValue("Code", code), clsNamedValue()};
    return SUCCEEDED(m_Sink.Sink()->Query(row)) ? 1 : 0;
}

}  // namespace dwgin
