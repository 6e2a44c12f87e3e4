/*
 * Imports a DGN design file by reading it twice and creating engine objects through the sink. The
 * control pass picks up the header, scale, colours, level data and tag definitions, and the
 * element pass, which depends on them, converts the drawing elements. A conversion leaves its new
 * object in m_pLastObject, and AddCreated then moves it either to the sink or into the shape of
 * the cell being built. m_Cell records which kind of cell the reader is inside and so decides
 * whether components are collected, skipped or added directly. Shapes made on the way wait in
 * m_Shapes and reach the sink at the end of the import.
 */
#include "modules/designfile_in/DGNIMP.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/INFOBLK.h"
#include "orbel/GEORECT_ARC.h"
#include "platform/sys/sys.h"

namespace designfile {
namespace {

// Turns a text size in engine units into a symbol scale factor: a width of 25,400,000 gives a
// scale of 1.0.
constexpr double SYMBOL_TEXT_SCALE = 3.937007874015748e-08;
// A full turn is 2^32 in binary angles, so this step is a sixtieth of a turn, or 6 degrees,
// rounded down to a whole number.
constexpr BinaryAngle ARC_STEP = 0x04444444;
constexpr double PI = 3.14159265358979323846;
constexpr std::uint32_t FULL_SWEEP = impkit::FULL_TURN_SWEEP;
constexpr BinaryAngle QUARTER_TURN = 0x40000000;

// The record of the import area object: the container's own state record, with its own
// length (40 bytes, the description's address being pointer-sized), so the sink reads the
// type code too.
clsInfoBlocksState AreaObjectRecord() {
    clsInfoBlocksState record;
    record.size = static_cast<std::int32_t>(sizeof record);
    record.stateType = CLSID_MapInfoBlocks;
    record.typeName = IMPORT_AREA_DESCRIPTION;
    record.typeCode = 256;
    return record;
}

// A binary angle of radians.
BinaryAngle RadiansToBinary(double radians) { return impkit::DirectionToBinaryAngle(radians * 180.0 / PI); }

// Gives the file's last write time in seconds on the system clock. The file clock may count from
// another epoch, so the file's age is measured on its own clock and then applied to the system
// clock: a file written 60 seconds ago gives the present time less 60. An unreadable time, or one
// before the epoch, gives 0.
std::uint32_t SourceTime(const std::string& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(platform::sys::fromText(path), error);
    if (error) return 0;
    const auto system = std::chrono::system_clock::now() + (written - std::filesystem::file_time_type::clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::uint32_t>(seconds);
}

// Takes the pointer by reference and clears it, so dropping the same member twice releases it
// once.
void Drop(IUnknown*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Octal digits of the 32-bit pattern.
std::string Octal(std::uint32_t value) {
    // The largest 32-bit value takes 11 octal digits, so 16 characters leave room for the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%o", value);
    return text;
}

}  // namespace


// ---- construction ----

DGNImporter::DGNImporter(const std::string& moduleFolder, IUnknown* outer) : impkit::clsAggregatableFilter(outer) {
    std::error_code error;
    const std::filesystem::path beside = std::filesystem::path(platform::sys::fromText(moduleFolder)) / SETTINGS_NAME;
    // A settings file beside the module wins. An empty folder, a missing file or a filesystem
    // error all lead to the bare name, since the error_code overload reports failure by returning
    // false instead of throwing.
    m_strSettings = !moduleFolder.empty() && std::filesystem::is_regular_file(beside, error)
                        ? beside.string()
                        : std::string(SETTINGS_NAME);
    m_Settings.Load(m_strSettings);
    m_Body.resize(dgn::INITIAL_BODY_SIZE);
}

DGNImporter::~DGNImporter() {
    ClearShapes();
    Drop(m_pLastObject);
    // Released by hand because Drop takes an IUnknown pointer by reference and this member has an
    // interface type of its own.
    if (m_pAreaObject) m_pAreaObject->Release();
    // The settings write NextCellID back as they go.
}

HRESULT DGNImporter::SetOption(clsNamedValue option) {
    if (impkit::IsOption(option, "INIFILEPATH", CV_TEXT)) {
        const std::string path = option.Value.Text ? option.Value.Text : "";
        // Just the folder of the given path is kept: C:\Data\my.ini leads to C:\Data\ORBELGIS.INI.
        // A path without a backslash leads to the bare file name.
        const std::size_t slash = path.find_last_of('\\');
        m_strSettings = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "ORBELGIS.INI";
        m_Settings.Load(m_strSettings);
        return S_OK;
    }
    if (impkit::IsOption(option, "USETRUEARCS", CV_BYTE)) {
        m_bTrueArcs = option.Value.Byte != 0;
        return S_OK;
    }
    // An unknown option name, or a known one with the wrong value type, ends here.
    return E_FAIL;
}

// ---- import ----

HRESULT DGNImporter::Import(const char* path, IUnknown* sink) {
    if (!path || !sink) return E_INVALIDARG;
    // Leftovers of an earlier import are released first and the feature numbers restart at 1, so
    // one importer object can run several imports.
    if (m_pAreaObject) m_pAreaObject->Release();
    m_pAreaObject = nullptr;
    Drop(m_pLastObject);
    m_nFeature = 1;
    const HRESULT taken = m_Sink.Take(sink);
    if (FAILED(taken)) return taken;
    // Runs on every return from here on, early failures included. The records let go of the sink
    // before m_Sink releases it, so they are not left with a pointer to a released object.
    struct Closing {
        DGNImporter& self;
        ~Closing() {
            self.m_File.Close();
            self.m_Records.SetSink(nullptr);
            self.m_Sink.Release();
        }
    } closing{*this};

    // A file that cannot be read imports nothing: the engine must not take that for success.
    if (!m_File.Open(path)) return E_ACCESSDENIED;
    {
        // A file is accepted as DGN when its first two elements are the design file header and the
        // digitiser setup, each with the exact length expected. The rewind lets the control pass
        // meet both again and store them.
        std::uint8_t header[dgn::HEADER_SIZE];
        std::uint32_t length = 0;
        if (!m_File.ReadElement(header, m_Body, length)) return E_FAIL;
        const dgn::ElementHeader first = dgn::ParseHeader(header);
        if (first.Type() != dgn::DESIGN_FILE || first.wordsToFollow != dgn::FILE_HEADER_WORDS) return E_FAIL;
        if (!m_File.ReadElement(header, m_Body, length)) return E_FAIL;
        const dgn::ElementHeader second = dgn::ParseHeader(header);
        if (second.Type() != dgn::DIGITISER_SETUP || second.wordsToFollow != dgn::DIGITISER_SETUP_WORDS) return E_FAIL;
        m_File.Rewind();
    }
    m_nSourceTime = SourceTime(path);
    m_Sink.ShowStatus("Importing DGN File");
    m_Sink.Progress(0);
    m_TypeCounts.fill(0);
    m_Records.ResetLevels();
    // The records borrow the sink for this import; Closing takes it away again.
    m_Records.SetSink(m_Sink.Sink());
    m_Records.SetAreaID(NO_AREA);
    m_Symbology.Reset();

    const clsInfoBlocksState record = AreaObjectRecord();
    IUnknown* area = nullptr;
    // The area object has to exist before the passes run, because StoreRawBytes writes its blocks
    // into it and drops them when it is absent.
    if (FAILED(m_Sink.Sink()->CreateObject(CLSID_MapInfoBlocks, IID_IUnknown, reinterpret_cast<void**>(&area),
                                           reinterpret_cast<const clsTrevastObjectState*>(&record))) ||
        !area)
        return E_FAIL;
    // The query gives m_pAreaObject a reference of its own, so the creation reference can be
    // released below. The result is tested after that release, which keeps the failure path from
    // leaking the object.
    area->QueryInterface(IID_IMapInfoBlocks, reinterpret_cast<void**>(&m_pAreaObject));
    m_Sink.Sink()->AddObject(area, nullptr);
    area->Release();
    if (!m_pAreaObject) return E_FAIL;

    // The passes report failure for a 3D file. Shapes gathered so far are released without being
    // added.
    if (!ElementPasses()) {
        ClearShapes();
        m_Sink.ShowStatus("Import cancelled");
        return E_FAIL;
    }

    // With the override on, the control pass leaves out the file's own level symbology element,
    // and this one is built in its place. It must follow the passes, since the element pass fills
    // the table. The size is 28 leading bytes plus 64 words of 2 bytes, which makes 156.
    if (!m_bSymbologyTaken && m_Settings.OverrideLevelSymbology) {
        std::uint8_t element[156] = {};
        dgn::PutWord(element, 0x0A00);
        dgn::PutWord(element + 2, dgn::LEVEL_SYMBOLOGY_WORDS);
        for (std::size_t i = 0; i < 64; ++i) dgn::PutWord(element + 28 + 2 * i, m_Symbology.Words()[i]);
        StoreRawBytes(element, sizeof element);
    }
    if (m_bLevelNames || m_bSymbologyTaken || !m_Settings.UseLevelSymbology) {
        for (std::int32_t level = 0; level < 64; ++level) {
            const LevelEntry& entry = m_Records.Level(level);
            // A level is sent if an element used it, or if it merely has a name and empty levels
            // are wanted. The registered flag keeps a level from being sent twice.
            if ((entry.used || (entry.named && m_Settings.RegisterEmptyLevels)) && !entry.registered)
                m_Records.SendLevel(level);
        }
    }
    // The counts come from both passes: the control pass counts a fixed list of types and Dispatch
    // counts those it has no case for. Types without a name are governed by WarnUnknown, named
    // ones by WarnUnsupported.
    for (std::int32_t type = 0; type < 128; ++type) {
        const std::uint16_t count = m_TypeCounts[static_cast<std::size_t>(type)];
        if (count == 0) continue;
        const char* name = dgn::ElementTypeName(type);
        char text[256];
        if (!name || !*name) {
            if (!m_Settings.WarnUnknown) continue;
            std::snprintf(text, sizeof text,
                          count == 1 ? "DGN Warning:\n%i unknown (type %i) element encountered."
                                     : "DGN Warning:\n%i unknown (type %i) elements encountered.",
                          static_cast<int>(count), static_cast<int>(type));
        } else {
            if (!m_Settings.WarnUnsupported) continue;
            std::snprintf(text, sizeof text,
                          count == 1 ? "DGN Warning:\n%i unsupported '%s' element encountered."
                                     : "DGN Warning:\n%i unsupported '%s' elements encountered.",
                          static_cast<int>(count), name);
        }
        m_Sink.ReportMessage(text, 0);
    }
    if (m_bZeroTransform && m_Settings.WarnZeroTransform)
        m_Sink.ReportMessage("DGN Warning:\nEncountered a scale/rotation transform with t11==t12==t21==t22==0.\n"
                             "Interpreting as Identity.",
                             0);
    // The shapes created by this import are handed over under their names once their contents are
    // complete. Shapes that FindShape got from the sink are not in the map and are not added
    // again.
    std::size_t at = 0;
    const char* name = nullptr;
    void* value = nullptr;
    while (m_Shapes.GetNext(&at, &name, &value)) m_Sink.Sink()->AddObject(static_cast<IUnknown*>(value), name);
    ClearShapes();
    m_Sink.ShowStatus("Import complete");
    return S_OK;
}

// The map owns one reference to each shape, the one NewShape obtained on creation. These are
// released during the walk, and the entries are deleted afterwards.
void DGNImporter::ClearShapes() {
    std::size_t at = 0;
    void* value = nullptr;
    while (m_Shapes.GetNext(&at, nullptr, &value))
        if (value) static_cast<IUnknown*>(value)->Release();
    m_Shapes.DeleteAll();
    m_CellNumbers.clear();
}

// Runs both passes over the open file. False means that the file is 3D; an element that fails to
// convert ends the element pass early with a message, but the result is still true and what was
// already added stays.
bool DGNImporter::ElementPasses() {
    // At least 1, because both passes divide by it to work out progress.
    m_nFileLength = m_File.GetLength() > 0 ? static_cast<std::uint64_t>(m_File.GetLength()) : 1;
    m_Cell = CellState::IDLE;
    m_bCaptureLevel = false;
    m_bHeaderSeen = m_bLevelNames = m_bSymbologyTaken = m_bZeroTransform = m_b3D = false;
    m_Placement = dgn::Placement();
    if (m_Body.size() < dgn::INITIAL_BODY_SIZE) m_Body.resize(dgn::INITIAL_BODY_SIZE);
    if (!ControlPass()) {
        m_Sink.ReportMessage("DGN Error:\nImport Cancelled: Cannot import 3D DGN Files.", 1);
        return false;
    }
    m_File.Rewind();
    // Tag sets go out between the passes: their definitions were read in the control pass, and the
    // tag values follow in the element pass.
    if (m_Settings.ImportAttributes != 0) m_Records.SendTagSets();
    ElementPass();
    return true;
}

// Reads everything that later conversions depend on, wherever in the file it stands, and returns
// false for a 3D header. Drawing elements are passed over here.
bool DGNImporter::ControlPass() {
    std::uint8_t header[dgn::HEADER_SIZE];
    std::uint32_t length = 0;
    while (m_File.ReadElement(header, m_Body, length)) {
        const dgn::clsElementView element(header, m_Body.data(), length);
        const dgn::ElementHeader h = element.Header();
        const std::uint64_t at = static_cast<std::uint64_t>(m_File.GetPosition());
        // This pass takes the first 2 per cent of the progress bar and the element pass the other
        // 98.
        m_Sink.Progress(static_cast<std::int32_t>(2 * at / m_nFileLength));
        if (h.Type() == dgn::END_OF_DESIGN) break;
        if (h.IsDeleted()) continue;
        switch (h.Type()) {
            case dgn::DESIGN_FILE:
                // The first readable header sets scale and origin for the whole import. A later
                // header element is stored as a raw block but does not move the placement.
                if (!m_bHeaderSeen) {
                    m_bHeaderSeen = true;
                    dgn::FileHeader file;
                    if (dgn::ReadFileHeader(element, file)) {
                        if (file.is3D) {
                            m_b3D = true;
                            return false;
                        }
                        m_Placement.scale = dgn::ComputeScale(file, m_Settings.UORsPerMillimetre);
                        m_Placement.originX = file.originX;
                        m_Placement.originY = file.originY;
                    }
                }
                StoreRaw(element);
                break;
            case dgn::GROUP_DATA:
                StoreRaw(element);
                // Group data on level 1 holds the colour table, which replaces colours in the
                // settings as well as being stored raw.
                if (h.Level() == 1) dgn::ReadColourTable(element, m_Settings.Colours);
                break;
            case dgn::DIGITISER_SETUP: StoreRaw(element); break;
            case dgn::LEVEL_SYMBOLOGY:
                // Under the override the element is neither stored nor read, which leaves
                // m_bSymbologyTaken false and lets Import write its own table.
                if (m_Settings.OverrideLevelSymbology) break;
                StoreRaw(element);
                if (m_Settings.UseLevelSymbology) {
                    std::array<std::uint16_t, 64> words{};
                    if (dgn::ReadLevelSymbology(element, words)) {
                        m_Symbology.Replace(words);
                        m_bSymbologyTaken = true;
                    }
                }
                break;
            case dgn::APPLICATION:
                // The level number tells application elements apart: 6 carries level names, 24 a
                // tag set definition. A definition is kept as a raw block when attributes are not
                // being imported, and other levels are kept if the settings ask for it.
                if (h.Level() == 6) {
                    m_bLevelNames = true;
                    m_Records.TakeLevelNames(element);
                } else if (h.Level() == 24) {
                    if (m_Settings.ImportAttributes != 0) m_Records.ReadTagSetDefinition(element);
                    else StoreRaw(element);
                } else if (m_Settings.StoreUnknown66Elements) {
                    StoreRaw(element);
                }
                break;
            // These types are listed again in Dispatch as doing nothing. They must stay in both
            // lists: without the entry there, its default case would count them a second time.
            case 18: case 19: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 33:
            case 36: case 56: case 87: case 88:
                ++m_TypeCounts[static_cast<std::size_t>(h.Type())];
                break;
            default: break;
        }
    }
    return true;
}

// Header and body sit in separate buffers, so the element is first copied into one continuous run
// of bytes.
void DGNImporter::StoreRaw(const dgn::clsElementView& element) {
    std::vector<std::uint8_t> bytes(element.Length());
    if (!element.Bytes(0, element.Length(), bytes.data())) return;
    StoreRawBytes(bytes.data(), element.Length());
}

void DGNImporter::StoreRawBytes(const std::uint8_t* bytes, std::uint32_t length) {
    // AddBlock takes a 16-bit length. A block of 70,000 bytes would be cut to 4,464 by the cast,
    // so anything above 65,535 is left out.
    if (!m_pAreaObject || length > 0xFFFF) return;
    std::int32_t number = 0;
    std::uint8_t* data = nullptr;
    if (FAILED(m_pAreaObject->AddBlock(&number, &data, static_cast<std::uint16_t>(length))) || !data) return;
    std::memcpy(data, bytes, length);
}

// Closes whatever cell is open. A new cell's symbol is placed now that its shape is complete; a
// shared definition just stops collecting, and a known cell that never met a live component is
// dropped without a symbol.
void DGNImporter::EndComplexGroup() {
    if (m_pCellElements) m_pCellElements->Release();
    m_pCellElements = nullptr;
    if (m_Cell == CellState::NEW_CELL) {
        // The symbol goes on its first component's level, as a known cell's does.
        m_Cell = CellState::IDLE;
        // The state must already be IDLE here. In NEW_CELL, AddCreated would treat the symbol as a
        // component of the cell and, with the element list closed, release it without adding it.
        if (PlaceSymbol(m_pCellShape, m_CellOrigin, m_dCellScaleX, m_dCellScaleY, m_nCellRotation)) {
            AddCreated(m_nCellLevel);
            ++m_nFeature;
        }
    }
    Drop(m_pCellShape);
    m_Cell = CellState::IDLE;
    m_bCaptureLevel = false;
}

void DGNImporter::ElementPass() {
    std::uint8_t header[dgn::HEADER_SIZE];
    std::uint32_t length = 0;
    std::uint64_t previous = 0;
    bool failed = false;
    while (m_File.ReadElement(header, m_Body, length)) {
        // Shows the position reached after the previous element: 500 bytes into a file of 1,000
        // gives 2 + 49 = 51.
        m_Sink.Progress(static_cast<std::int32_t>(2 + 98 * previous / m_nFileLength));
        previous = static_cast<std::uint64_t>(m_File.GetPosition());
        const dgn::clsElementView element(header, m_Body.data(), length);
        const dgn::ElementHeader h = element.Header();
        const bool endMarker = h.Type() == dgn::END_OF_DESIGN;
        // A complex element belongs to the group opened before it. The first element without that
        // mark ends the group, and deleted elements count for this, because the deleted test comes
        // later.
        if (h.IsComplex()) {
            if (m_Cell == CellState::KNOWN_PENDING) {
                // A known cell is placed at its first component, on that component's level.
                if (m_bCaptureLevel && !h.IsDeleted()) {
                    m_bCaptureLevel = false;
                    m_nCellLevel = h.Level();
                    if (PlaceSymbol(m_pCellShape, m_CellOrigin, m_dCellScaleX, m_dCellScaleY, m_nCellRotation)) {
                        AddCreated(m_nCellLevel);
                        ++m_nFeature;
                    }
                    Drop(m_pCellShape);
                }
                // The remaining components are skipped, since the known shape already supplies the
                // geometry.
                continue;
            }
            if (m_Cell == CellState::SKIP_DEFINITION) continue;
        } else if (m_Cell != CellState::IDLE) {
            EndComplexGroup();
        }
        m_bCaptureLevel = m_bCaptureLevel && m_Cell == CellState::NEW_CELL;
        // Tested after the group handling, so a cell that runs up to the end marker is closed and
        // placed first.
        if (endMarker) break;
        if (h.IsDeleted()) continue;
        // The first component that is not itself a cell header sets the level of the symbol. Until
        // then m_nCellLevel holds the level of the outer cell header.
        if (m_Cell == CellState::NEW_CELL && m_bCaptureLevel && h.Type() != dgn::CELL) {
            m_bCaptureLevel = false;
            m_nCellLevel = h.Level();
        }

        bool created = false;
        if (!Dispatch(element, created)) {
            char text[256];
            std::snprintf(text, sizeof text, "DGN Error:\nError while processing element: %s",
                          dgn::ElementTypeName(h.Type()));
            m_Sink.ReportMessage(text, 1);
            failed = true;
            break;
        }
        // Components inside a new cell or shared definition are left out, as they do not become
        // features of their own. Cell, text node and complex chain headers are read although they
        // create nothing. This must come before AddCreated, which reports the feature to the same
        // records.
        if (m_Settings.ImportAttributes != 0 &&
            ((created && m_Cell != CellState::NEW_CELL && m_Cell != CellState::SHARED_DEFINITION) ||
             h.Type() == dgn::CELL || h.Type() == dgn::TEXT_NODE || h.Type() == dgn::COMPLEX_CHAIN))
            m_Records.ParseLinkages(element);
        if (created) {
            // Collects the symbology word used on each level, for the table Import may write after
            // the passes.
            if (!m_Settings.UseLevelSymbology) {
                std::uint16_t word = 0;
                if (element.Symbology(word)) m_Symbology.SetWord(h.Level(), word);
            }
            AddCreated(h.Level());
            // The number goes up for cell components too, so feature numbers on the sink can have
            // gaps.
            ++m_nFeature;
        }
    }
    if (failed) return;
    // A cell the data ends in is placed, so its components are not lost.
    if (m_Cell != CellState::IDLE) EndComplexGroup();
    // Follows the closing of the last cell, so its symbol is already with the records when the tag
    // records are flushed.
    m_Records.FlushTagRecords();
    m_Sink.Progress(100);
}

// Converts one element and sets created when an object waits in m_pLastObject. False stops the
// whole pass and comes from a line, vertex list or text whose object could not be made. Unreadable
// and unsupported elements return true, so the import goes on without them.
bool DGNImporter::Dispatch(const dgn::clsElementView& element, bool& created) {
    const std::int32_t type = element.Type();
    switch (type) {
        case dgn::CELL_LIBRARY: m_Placement.UseCellLibrary(); return true;
        case dgn::CELL:
            // A cell header nested in a cell being collected opens no shape of its own; its
            // components join the outer shape.
            if (m_Cell == CellState::NEW_CELL || m_Cell == CellState::SHARED_DEFINITION) return true;
            return ConvertCell(element);
        case dgn::LINE: return ConvertLine(element, created);
        case dgn::LINE_STRING: case dgn::SHAPE: case dgn::CURVE: return ConvertVertices(element, created);
        case dgn::TEXT_NODE: return true;
        case dgn::ELLIPSE: return ConvertEllipse(element, created);
        case dgn::ARC: return ConvertArc(element, created);
        case dgn::TEXT: return ConvertText(element, created);
        case dgn::SHARED_CELL_DEFINITION:
            // A definition met while another group is open is ignored, because m_Cell and
            // m_pCellElements can describe one group at a time.
            if (m_Cell != CellState::IDLE) return true;
            return ConvertSharedDefinition(element);
        case dgn::SHARED_CELL: return ConvertSharedCell(element, created);
        case dgn::TAG_VALUE:
            if (m_Settings.ImportAttributes != 0) m_Records.RecordTagValue(element);
            return true;
        case dgn::COMPLEX_CHAIN: case dgn::COMPLEX_SHAPE: return true;
        case 5: case 8: case 9: case 10: case 18: case 19: case 21: case 22: case 23: case 24: case 25: case 26:
        case 27: case 28: case 33: case 36: case 56: case 66: case 87: case 88:
            return true;
        default:
            if (type >= 0 && type < 128) ++m_TypeCounts[static_cast<std::size_t>(type)];
            return true;
    }
}

// ---- conversions ----

clsDPoint DGNImporter::Point(double x, double y) const {
    // Scales a file coordinate to engine units and, for a component of a cell, moves it on into
    // the cell's own coordinates. The z value stays unassigned, as 3D files are refused.
    const dgn::EnginePoint e = dgn::ToEngine(m_Placement, x, y, InSharedDefinition());
    const clsDPoint p(e.x, e.y, UNASSIGNED_DOUBLE, 3);
    return InCell() ? IntoCell(p) : p;
}

// Undoes the cell's placement, because the symbol will apply it again. With the cell at (100, 50)
// and no turn or scale, a component at (110, 50) is stored as (10, 0).
clsDPoint DGNImporter::IntoCell(const clsDPoint& p) const {
    clsDPoint out = p;
    m_CellTransform.InverseTransformPoints(&p, &out, 1);
    return clsDPoint(out.x, out.y, UNASSIGNED_DOUBLE, 3);
}

// Creates the object through the sink and keeps its reference in m_pLastObject. One object can
// wait at a time: an earlier one that nobody collected is released first. The record may point
// into member buffers, so these must stay unchanged until CreateObject returns.
bool DGNImporter::MakeObject(const CLSID& kind, REFIID iid, const clsTrevastObjectState& record) {
    Drop(m_pLastObject);
    IUnknown* object = nullptr;
    if (FAILED(m_Sink.Sink()->CreateObject(kind, iid, reinterpret_cast<void**>(&object), &record)) || !object)
        return false;
    m_pLastObject = object;
    return true;
}

namespace {
// Fills the header fields shared by all created objects. The current feature number becomes the
// object's id, so m_nFeature must not move on before AddCreated has used the same number.
template <class Record>
Record Head(const CLSID& kind, std::uint32_t time, std::int32_t feature) {
    Record record = impkit::NewCreationRecord<Record>(kind, time);
    record.header.areaID = NO_AREA;
    record.header.id = feature;
    return record;
}
}  // namespace

bool DGNImporter::ConvertLine(const dgn::clsElementView& element, bool& created) {
    dgn::LineElement line;
    if (!dgn::ReadLine(element, line)) return true;
    m_Points.assign({Point(line.x1, line.y1), Point(line.x2, line.y2)});
    auto record = Head<clsPolylineState>(CLSID_MapPolyline, m_nSourceTime, m_nFeature);
    record.points = m_Points.data();
    record.count = 2;
    if (!MakeObject(CLSID_MapPolyline, IID_IMapTransferPolyline, record.header)) return false;
    created = true;
    return true;
}

bool DGNImporter::ConvertVertices(const dgn::clsElementView& element, bool& created) {
    if (!dgn::ReadVertices(element, m_Vertices)) return true;
    std::size_t count = m_Vertices.size();
    const bool closed = element.Type() == dgn::SHAPE;
    // A shape repeats its first vertex at the end, while the engine record has a closed flag
    // instead. A square stored as five vertices becomes four points. The comparison is exact
    // because it uses file coordinates, before any scaling.
    if (closed && count > 1 && m_Vertices[count - 1].x == m_Vertices[0].x && m_Vertices[count - 1].y == m_Vertices[0].y)
        --count;
    if (count == 0) return true;
    m_Points.clear();
    for (std::size_t i = 0; i < count; ++i) m_Points.push_back(Point(m_Vertices[i].x, m_Vertices[i].y));
    auto record = Head<clsPolylineState>(CLSID_MapPolyline, m_nSourceTime, m_nFeature);
    record.points = m_Points.data();
    record.count = static_cast<std::int32_t>(count);
    record.closed = closed ? 1 : 0;
    if (!MakeObject(CLSID_MapPolyline, IID_IMapTransferPolyline, record.header)) return false;
    created = true;
    return true;
}

// Draws an ellipse or arc as a polyline. Start and sweep are in degrees, measured from the rotated
// primary axis, and are ignored when whole is set. If no points or no object result, created is
// left as it was and the import continues.
void DGNImporter::ApproximateArc(const clsDPoint& centre, double primary, double secondary, double rotation,
                                 double start, double sweep, bool whole, bool& created) {
    EllipticalArcRequest request;
    request.centre = centre;
    request.a = primary;
    request.b = secondary;
    request.rotation = impkit::DirectionToBinaryAngle(rotation);
    // A binary angle has the same value for 0 and 360 degrees, so a full ellipse needs its own
    // start and end constants; computed angles would describe an empty arc.
    if (whole) {
        request.start = WHOLE_ELLIPSE_START;
        request.end = WHOLE_ELLIPSE_END;
    } else {
        request.start = impkit::DirectionToBinaryAngle(start);
        request.end = impkit::DirectionToBinaryAngle(start + sweep);
    }
    request.step = ARC_STEP;
    // Room for the most points the routine writes, kept across elements.
    std::vector<clsDPoint>& points = m_ArcPoints;
    // The buffer is enlarged to the maximum before the call, as the routine writes straight into
    // it, and is cut to the real count afterwards.
    points.resize(static_cast<std::size_t>(ARC_MAX_POINTS));
    request.points = points.data();
    if (ArcToPoints(&request) != 0 || request.count <= 0) return;
    points.resize(static_cast<std::size_t>(request.count));
    // The closed flag already joins the ends, so a last point equal to the first would add an edge
    // of zero length.
    if (whole && points.size() > 1 && points.back().EqualsXY(points.front())) points.pop_back();
    // Inside a cell the points go into the cell's coordinates, whatever the centre.
    if (InCell())
        for (clsDPoint& p : points) p = IntoCell(p);
    auto record = Head<clsPolylineState>(CLSID_MapPolyline, m_nSourceTime, m_nFeature);
    record.points = points.data();
    record.count = static_cast<std::int32_t>(points.size());
    record.closed = whole ? 1 : 0;
    if (MakeObject(CLSID_MapPolyline, IID_IMapTransferPolyline, record.header)) created = true;
}

bool DGNImporter::ConvertEllipse(const dgn::clsElementView& element, bool& created) {
    dgn::EllipseElement e;
    if (!dgn::ReadEllipse(element, e)) return true;
    const dgn::EnginePoint c = dgn::ToEngine(m_Placement, e.originX, e.originY, InSharedDefinition());
    const clsDPoint centre(c.x, c.y, UNASSIGNED_DOUBLE, 3);
    const double primary = e.primary * m_Placement.scale;
    const double secondary = e.secondary * m_Placement.scale;
    // A true arc needs the option switched on, a place outside any cell, and radii that differ by
    // less than one engine unit after scaling. Rotation can then be ignored, since a turned circle
    // looks the same.
    if (m_bTrueArcs && !InCell() && std::fabs(primary - secondary) < 1.0) {
        auto record = Head<clsCircularArcState>(CLSID_MapCircularArc, m_nSourceTime, m_nFeature);
        record.centre = centre;
        record.radius = primary;
        record.start = 0;
        record.sweep = FULL_SWEEP;
        if (MakeObject(CLSID_MapCircularArc, IID_IMapTransferArc, record.header)) created = true;
        return true;
    }
    ApproximateArc(centre, primary, secondary, e.rotation, 0.0, 360.0, true, created);
    return true;
}

bool DGNImporter::ConvertArc(const dgn::clsElementView& element, bool& created) {
    dgn::ArcElement a;
    if (!dgn::ReadArc(element, a)) return true;
    // The true arc below has no rotation field, so the element's rotation is added to its start
    // angle.
    double start = a.start + a.rotation;
    double sweep = a.sweep;
    // A clockwise arc is described from its other end: start 90 with sweep -30 becomes start 60
    // with sweep 30.
    if (sweep < 0.0) {
        start += sweep;
        sweep = -sweep;
    }
    const dgn::EnginePoint c = dgn::ToEngine(m_Placement, a.originX, a.originY, InSharedDefinition());
    const clsDPoint centre(c.x, c.y, UNASSIGNED_DOUBLE, 3);
    const double primary = a.primary * m_Placement.scale;
    const double secondary = a.secondary * m_Placement.scale;
    if (m_bTrueArcs && !InCell() && std::fabs(primary - secondary) < 1.0) {
        auto record = Head<clsCircularArcState>(CLSID_MapCircularArc, m_nSourceTime, m_nFeature);
        record.centre = centre;
        record.radius = primary;
        record.start = impkit::DirectionToBinaryAngle(start);
        record.sweep = impkit::SweepToBinaryAngle(sweep);
        if (MakeObject(CLSID_MapCircularArc, IID_IMapTransferArc, record.header)) created = true;
        return true;
    }
    // The routine takes rotation on its own, so it is subtracted from the start again. With start
    // 10 and rotation 20, the true arc begins at 30, while this call gets rotation 20 and start
    // 10.
    ApproximateArc(centre, primary, secondary, a.rotation, start - a.rotation, sweep, false, created);
    return true;
}

bool DGNImporter::ConvertText(const dgn::clsElementView& element, bool& created) {
    dgn::TextElement t;
    if (!dgn::ReadText(element, t)) return true;
    const dgn::EnginePoint o = dgn::ToEngine(m_Placement, t.originX, t.originY, InSharedDefinition());
    clsDPoint origin(o.x, o.y, UNASSIGNED_DOUBLE, 3);
    double height = t.height * m_Placement.scale;
    const double width = t.width * m_Placement.scale;
    double rotation = t.rotation;
    // The base and top of the text are both taken into the cell's coordinates, and the distance
    // between them is the new height. In a cell scaled by 2, text 10 high is stored as 5 and
    // regains its size when the symbol is placed.
    if (InCell()) {
        const double r = rotation * PI / 180.0;
        const clsDPoint top(origin.x - std::sin(r) * height, origin.y + std::cos(r) * height, UNASSIGNED_DOUBLE, 3);
        const clsDPoint a = IntoCell(origin);
        const clsDPoint b = IntoCell(top);
        height = std::hypot(b.x - a.x, b.y - a.y);
        origin = a;
        // Takes off the cell's own turn, converted to degrees: the binary angle 0x40000000 is 90.
        // The symbol puts it back.
        rotation -= static_cast<double>(m_nCellRotation) * 180.0 / 2147483648.0;
    }
    // Text in one of the symbol fonts stands for a symbol chosen by its first character. Font 3
    // with the text A looks for the shape 3OCT101, as A is 65, or 101 in octal. If there is no
    // such shape, the element becomes ordinary text.
    for (std::int32_t font : m_Settings.SymbolFonts) {
        if (font != t.font || t.text.empty()) continue;
        // The character is widened with its sign, so codes from 128 up give long names: 0xE9
        // becomes 37777777751. Shape names must follow the same pattern to be found.
        const auto first = static_cast<std::int32_t>(static_cast<signed char>(t.text[0]));
        const std::string name = std::to_string(font) + "OCT" + Octal(static_cast<std::uint32_t>(first));
        IUnknown* shape = FindShape(name);
        if (!shape) break;
        const bool placed = PlaceSymbol(shape, origin, width * SYMBOL_TEXT_SCALE, height * SYMBOL_TEXT_SCALE,
                                        impkit::DirectionToBinaryAngle(rotation));
        shape->Release();
        if (placed) created = true;
        return true;
    }
    const dgn::Justification j = dgn::MapJustification(t.justification);
    auto record = Head<clsTextState>(CLSID_MapText, m_nSourceTime, m_nFeature);
    record.text = t.text.c_str();
    record.hAlignment = j.horizontal;
    record.vAlignment = j.vertical;
    record.position = origin;
    record.angle = impkit::DirectionToBinaryAngle(rotation);
    record.fontName = "";
    record.fontCode = t.font;
    record.fontSizeAgain = height;
    if (!MakeObject(CLSID_MapText, IID_IMapTransferText, record.header)) return false;
    created = true;
    return true;
}

bool DGNImporter::CellTransform(double t11, double t12, double t21, double t22, const clsDPoint& origin,
                                clsTransform& out, double& scaleX, double& scaleY, BinaryAngle& rotation) {
    // A matrix of four zeros would flatten the cell to a point, so the identity is used instead
    // and false is returned for the caller to note the warning.
    const bool zero = t11 == 0.0 && t12 == 0.0 && t21 == 0.0 && t22 == 0.0;
    // The reader has scaled a cell's matrix terms already; a shared cell's are plain reals.
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0;
    if (!zero) {
        a = t11;
        b = t12;
        c = t21;
        d = t22;
    }
    // The origin is the translation either way.
    out.SetCoefficients(a, b, c, d, origin.x, origin.y);
    // The scales are the lengths of the matrix columns, and the rotation is the direction of the
    // first column.
    scaleX = std::hypot(a, c);
    scaleY = std::hypot(b, d);
    rotation = RadiansToBinary(std::atan2(c, a));
    const BinaryAngle yDirection = RadiansToBinary(std::atan2(d, b));
    // The difference taken round the circle, so directions either side of the half turn
    // are near.
    const auto difference = static_cast<BinaryAngle>(static_cast<std::uint32_t>(yDirection) -
                                                     static_cast<std::uint32_t>(QUARTER_TURN) -
                                                     static_cast<std::uint32_t>(rotation));
    // The second column should point a quarter turn on from the first. If it is a quarter turn or
    // more away from there, the cell is mirrored, shown by a negative y scale. With a = 1 and d =
    // -1, the second column points to -90 degrees, the difference is a half turn, and scaleY
    // becomes -1.
    if (difference >= QUARTER_TURN || difference <= -QUARTER_TURN) scaleY = -scaleY;
    return !zero;
}

// Looks among the shapes of this import first, then asks the sink. Lookup adds no reference, so
// one is added here; the caller releases a non-null result in either case.
IUnknown* DGNImporter::FindShape(const std::string& name) {
    void* value = nullptr;
    if (m_Shapes.Lookup(name.c_str(), &value) == 0 && value) {
        auto* shape = static_cast<IUnknown*>(value);
        shape->AddRef();
        return shape;
    }
    IUnknown* shape = nullptr;
    if (SUCCEEDED(m_Sink.Sink()->GetShape(name.c_str(), &shape)) && shape) return shape;
    return nullptr;
}

bool DGNImporter::NewShape(const std::string& name, IMapTransferShapeElements** elements) {
    *elements = nullptr;
    // Creates an empty shape and files it in m_Shapes under its name. On success the map keeps the
    // creation reference and the caller owns the element interface. On failure both are released
    // and *elements is null.
    IUnknown* shape = nullptr;
    if (FAILED(m_Sink.Sink()->CreateObject(CLSID_MapVectorShape, IID_IUnknown, reinterpret_cast<void**>(&shape),
                                           nullptr)) ||
        !shape)
        return false;
    if (FAILED(shape->QueryInterface(IID_IMapTransferShapeElements, reinterpret_cast<void**>(elements))) ||
        m_Shapes.Add(name.c_str(), shape) != 0) {
        if (*elements) (*elements)->Release();
        *elements = nullptr;
        shape->Release();
        return false;
    }
    return true;
}

bool DGNImporter::PlaceSymbol(IUnknown* shape, const clsDPoint& at, double scaleX, double scaleY,
                              BinaryAngle rotation) {
    // Callers may pass a null shape and get false. On success the symbol waits in m_pLastObject,
    // and AddCreated has to follow.
    if (!shape) return false;
    IMapTransferShape* face = nullptr;
    if (FAILED(shape->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&face))) || !face) return false;
    auto record = Head<clsSymbolState>(CLSID_MapSymbol, m_nSourceTime, m_nFeature);
    record.position = at;
    record.angle = rotation;
    record.scaleX = scaleX;
    record.scaleY = scaleY;
    record.shape = face;
    const bool made = MakeObject(CLSID_MapSymbol, IID_IMapTransferSymbol, record.header);
    face->Release();
    return made;
}

// Opens a cell: works out its placement, names it and decides between reusing a known shape and
// collecting a new one. Nothing is placed here, since the symbol's level comes from a component
// that is yet to be read.
bool DGNImporter::ConvertCell(const dgn::clsElementView& element) {
    dgn::CellElement cell;
    if (!dgn::ReadCell(element, cell)) return true;
    const dgn::EnginePoint o = dgn::ToEngine(m_Placement, cell.originX, cell.originY);
    m_CellOrigin = clsDPoint(o.x, o.y, UNASSIGNED_DOUBLE, 3);
    if (!CellTransform(cell.t11, cell.t12, cell.t21, cell.t22, m_CellOrigin, m_CellTransform, m_dCellScaleX,
                       m_dCellScaleY, m_nCellRotation))
        m_bZeroTransform = true;
    std::uint32_t number = cell.name;
    // With this setting each cell header gets a fresh number and so a name of its own. Otherwise
    // cells of the same name share the shape built from the first one.
    if (m_Settings.DuplicateCells) {
        number = static_cast<std::uint32_t>(m_Settings.NextCellID);
        ++m_Settings.NextCellID;
    }
    std::string name = dgn::DecodeName6(number, m_Settings.DuplicateCells);
    if (m_Settings.DuplicateCells) m_CellNumbers[number] = name;
    // Shapes are found by name, so a cell whose name decodes to nothing still needs a key.
    if (name.empty()) name = "Well I never";
    m_strCellName = name;
    m_nCellLevel = element.Level();
    Drop(m_pCellShape);
    if (IUnknown* known = FindShape(name)) {
        m_pCellShape = known;
        m_Cell = CellState::KNOWN_PENDING;
        m_bCaptureLevel = true;
        return true;
    }
    IMapTransferShapeElements* elements = nullptr;
    // The state stays IDLE, so the components that follow are imported as ordinary features at
    // their drawing positions.
    if (!NewShape(name, &elements)) return true;
    void* value = nullptr;
    // NewShape does not return the shape itself, so it is fetched from the map. The extra
    // reference belongs to m_pCellShape and is dropped in EndComplexGroup, while the map keeps its
    // own.
    m_Shapes.Lookup(name.c_str(), &value);
    m_pCellShape = static_cast<IUnknown*>(value);
    m_pCellShape->AddRef();
    m_pCellElements = elements;
    m_Cell = CellState::NEW_CELL;
    m_bCaptureLevel = true;  // the symbol takes its first component's level
    return true;
}

bool DGNImporter::ConvertSharedDefinition(const dgn::clsElementView& element) {
    std::string name;
    if (!dgn::ReadSharedCellName(element, name)) return true;
    // An existing shape of that name is kept. Its reference is released at once, as just its
    // presence matters, and the components of this definition are skipped.
    if (IUnknown* known = FindShape(name)) {
        known->Release();
        m_Cell = CellState::SKIP_DEFINITION;
        return true;
    }
    IMapTransferShapeElements* elements = nullptr;
    if (!NewShape(name, &elements)) {
        char text[128];
        std::snprintf(text, sizeof text, "Failed to create shape '%s'", name.c_str());
        m_Sink.ReportMessage(text, 1);
        return true;
    }
    m_pCellElements = elements;
    // m_pCellShape is not set: a definition draws nothing by itself, and shared cell elements
    // place it later.
    m_Cell = CellState::SHARED_DEFINITION;
    return true;
}

bool DGNImporter::ConvertSharedCell(const dgn::clsElementView& element, bool& created) {
    dgn::SharedCellElement cell;
    if (!dgn::ReadSharedCell(element, cell)) return true;
    // The definition must have been read before its instances, or the sink must already know the
    // shape, because the element pass does not go back. An instance without a shape is reported
    // and skipped.
    IUnknown* shape = FindShape(cell.name);
    if (!shape) {
        char text[128];
        std::snprintf(text, sizeof text, "Shape not found for shared cell instance: '%s'", cell.name.c_str());
        m_Sink.ReportMessage(text, 1);
        return true;
    }
    const dgn::EnginePoint o = dgn::ToEngine(m_Placement, cell.originX, cell.originY);
    const clsDPoint origin(o.x, o.y, UNASSIGNED_DOUBLE, 3);
    // Kept in local variables, so an instance does not disturb the placement of a cell that is
    // open at the time.
    clsTransform transform;
    double sx = 1.0, sy = 1.0;
    BinaryAngle rotation = 0;
    if (!CellTransform(cell.t11, cell.t12, cell.t21, cell.t22, origin, transform, sx, sy, rotation))
        m_bZeroTransform = true;
    if (PlaceSymbol(shape, origin, sx, sy, rotation)) created = true;
    shape->Release();
    return true;
}

// Takes the waiting object out of m_pLastObject and releases that reference on both paths, so
// nothing remains for a second call.
void DGNImporter::AddCreated(std::int32_t level) {
    if (!m_pLastObject) return;
    IUnknown* object = m_pLastObject;
    m_pLastObject = nullptr;
    // Components go into the open shape and are not reported as features to the records.
    if (m_Cell == CellState::NEW_CELL || m_Cell == CellState::SHARED_DEFINITION) {
        if (m_pCellElements) m_pCellElements->Add(object);
        object->Release();
        return;
    }
    // The records learn of a feature once the sink has accepted it; after a refusal, the linkages
    // for its number are reported instead.
    if (SUCCEEDED(m_Sink.Sink()->AddObject(object, nullptr))) m_Records.FeatureAdded(m_nFeature, level);
    else m_Records.ReportLinkages(m_nFeature);
    object->Release();
}

}  // namespace designfile
