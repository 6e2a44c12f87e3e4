// The DGN exporter's driver: options, the configuration file, the output beside the target,
// the layer table, the header from the seed or the stored header, level names, the end of
// the design file and progress.
#include "modules/designfile_out/DGNEXP.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/objects/AREA.h"
#include "core/storage/INFOBLK.h"
#include "core/storage/RECORDSET.h"
#include "core/view/MAPOBJ.h"
#include "modules/common/DGNFILE.h"
#include "modules/common/IMPKIT.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/ini/ini.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

namespace designfile_out {

using platform::com::Variant;
using platform::sys::File;

// The word is stored low byte first. Position counts from the start of the file, not of the
// buffer.
void clsDGNWriter::PatchWord(std::uint64_t position, std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    // Both bytes must lie in the buffered part: with a base of 63000 and a fill of 100, position
    // 63098 is the last one changed in memory.
    if (m_nMode == modeWriting && position >= m_nBase && position + 2 <= m_nBase + m_nFill) {
        std::memcpy(m_pBuffer + (position - m_nBase), bytes, 2);
        return;
    }
    // The buffer goes out first, so that a word lying partly in it is wholly in the file before it
    // is overwritten and no later flush puts the old bytes back.
    Flush();
    m_pInner->WriteAt(bytes, 2, position);
}

namespace {

void Drop(auto*& face) {
    if (face) face->Release();
    face = nullptr;
}

std::string Profile(const std::string& file, const char* key, const char* fallback) {
    // The buffer is cleared beforehand, so the returned string is terminated even if nothing is
    // put into it. Its size limits a value to 1023 characters.
    char buffer[1024] = {};
    platform::ini::GetPrivateProfileString(CONFIG_SECTION, key, fallback, buffer, sizeof buffer, file.c_str());
    return buffer;
}

// A field of the current record as a long; false when it cannot be read as one.
bool LongField(IMapRecordset* table, const char* field, std::int32_t& out) {
    Variant value;
    // The value is converted in place, so a code held as another numeric type or as text can still
    // be read. The output is touched only on success, which lets callers preset a default.
    if (table->GetField(field, &value) != S_OK || value.change_type(platform::com::VT_I4) != S_OK) return false;
    out = value.lVal;
    return true;
}

bool Seek(IMapRecordset* table, std::int32_t key) {
    Variant value(key);
    return table->Seek("=", value) == S_OK;
}

// Returns a table with one reference that the caller must release, or null when the source offers
// no tables, the name cannot be opened or the result is no recordset.
IMapRecordset* OpenTable(IUnknown* source, const char* name) {
    IMapRecordsetSource* tables = nullptr;
    if (FAILED(source->QueryInterface(IID_IMapRecordsetSource, reinterpret_cast<void**>(&tables))) || !tables)
        return nullptr;
    IUnknown* opened = nullptr;
    IMapRecordset* table = nullptr;
    if (SUCCEEDED(tables->OpenRecordset(name, &opened)) && opened)
        opened->QueryInterface(IID_IMapRecordset, reinterpret_cast<void**>(&table));
    // The table has its own reference from QueryInterface, so the two intermediate ones can go
    // whatever the outcome.
    if (opened) opened->Release();
    tables->Release();
    return table;
}

}  // namespace

DGNExporter::DGNExporter() = default;

// Export releases everything it opened before it returns; this covers tables still held when the
// object goes.
DGNExporter::~DGNExporter() { CloseTables(); }

HRESULT DGNExporter::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The filter interface also stands for IUnknown, so both requests give the same pointer, as
    // COM identity requires.
    if (iid != IID_IUnknown && iid != IID_IMapExportFilter) return E_NOINTERFACE;
    *out = static_cast<IMapExportFilter*>(this);
    AddRef();
    return S_OK;
}

ULONG DGNExporter::AddRef() { return ++m_nReferences; }

ULONG DGNExporter::Release() {
    // The count is kept in a local because the member no longer exists once the object has deleted
    // itself.
    const ULONG count = --m_nReferences;
    if (count == 0) delete this;
    return count;
}

HRESULT DGNExporter::SetOption(clsNamedValue option) {
    // The one option taken is the path of the configuration file, as text; other names or types
    // are refused and leave the path set earlier in force.
    if (!impkit::IsOption(option, "inifilepath", CV_TEXT)) return E_FAIL;
    m_strConfig = option.Value.Text ? option.Value.Text : "";
    return S_OK;
}

// Runs one export from start to end: checks the target, borrows the source, writes a temporary
// file through RunExport, then renames or removes it. The clean-up at the end is shared by success
// and failure, so the object can be used for another export afterwards.
HRESULT DGNExporter::Export(const char* path, std::int32_t count, IUnknown* source) {
    if (!path || !source) return E_INVALIDARG;
    const std::string target = path;
    // The last three characters are compared without regard to case, so plan.DGN is accepted. The
    // length test comes first, because substr with a wrapped start position would throw.
    if (target.size() < 3 || platform::sys::lowerAscii(target.substr(target.size() - 3)) != "dgn") return E_INVALIDARG;
    m_nTotal = count;
    m_nWrittenFeatures = 0;
    // Borrowed without a reference: it is valid only during this call and is cleared on the ways
    // out below.
    m_pSource = source;
    if (FAILED(source->QueryInterface(IID_IMapExportSource, reinterpret_cast<void**>(&m_pFeatures))) || !m_pFeatures) {
        m_pFeatures = nullptr;
        m_pSource = nullptr;
        return E_NOINTERFACE;
    }
    // The status interface is optional; without it Report and Progress do nothing.
    if (FAILED(source->QueryInterface(IID_IMapImportStatus, reinterpret_cast<void**>(&m_pStatus)))) m_pStatus = nullptr;

    // Written beside the target and put in its place only when whole.
    const std::filesystem::path destination =
        platform::sys::linkedFile(platform::sys::fromText(platform::sys::normalizeSeparators(target)));
    std::filesystem::path temporary;
    bool created = false;
    try {
        // A name new to the process at each call, beside the target, so the rename stays
        // on its file system.
        temporary = platform::sys::temporaryBeside(destination);
        m_pFile = std::make_unique<File>();
        created = m_pFile->Open(temporary.string(), File::modeCreate | File::modeWrite | File::modeNoFollow);
        if (created) m_pWriter = std::make_unique<clsDGNWriter>(m_pFile.get(), WRITE_BUFFER_SIZE);
    } catch (const std::bad_alloc&) {
        created = false;
    }

    bool done = false;
    if (created) {
        // EndTotalLength and WriteEnd reckon with this count as the file position, so it has to
        // start at zero with each new file.
        m_nWritten = 0;
        try {
            done = RunExport();
            // Flushing and closing stay within the try block: an error that shows only when the
            // last bytes go out must also prevent the rename.
            m_pWriter->Flush();
            m_pWriter->Detach();
            m_pFile->Close();
        } catch (const platform::sys::FileException&) {
            done = false;
        } catch (const std::bad_alloc&) {
            done = false;
        }
        // The writer holds a plain pointer to the file, so it is destroyed first.
        m_pWriter.reset();
        if (m_pFile) m_pFile->Abort();
        m_pFile.reset();
        // Reached only when the file object is gone, so the temporary file is no longer open when
        // it takes the target's place. A failed rename counts as a failed export, and the
        // temporary file is then removed.
        if (done && platform::sys::replaceFileWith(destination, temporary) != 0) done = false;
        if (!done) platform::sys::removeFile(temporary);
    } else {
        m_pWriter.reset();
        m_pFile.reset();
    }
    // The cells belong to the file just written. If they were kept, the next export would place
    // instances of shapes its own file never defines.
    m_Cells.clear();
    m_CellNames.clear();
    m_Defining.clear();
    CloseTables();
    Drop(m_pStatus);
    Drop(m_pFeatures);
    m_pSource = nullptr;
    return done ? S_OK : E_FAIL;
}

void DGNExporter::CloseTables() {
    if (m_pLayers) m_pLayers->Close();
    Drop(m_pLayers);
    if (m_pAreaTable) m_pAreaTable->Close();
    Drop(m_pAreaTable);
    m_bAreaOpen = false;
}

void DGNExporter::Report(const char* text) {
    if (m_pStatus) m_pStatus->ReportMessage(text, 1);
}

void DGNExporter::Progress() {
    if (!m_pStatus) return;
    // A count of zero reports 100 and avoids a division by zero. The product is formed in 64 bits,
    // as 30 million features times 100 would overflow 32. Example: 3 of 8 features give 37.
    const std::int64_t percent =
        m_nTotal == 0 ? 100 : static_cast<std::int64_t>(m_nWrittenFeatures) * 100 / m_nTotal;
    // The total comes from the caller and may be lower than the number written, or negative, so
    // the result is held to 0-100 before it is narrowed.
    m_pStatus->SetProgress(static_cast<std::int16_t>(std::clamp<std::int64_t>(percent, 0, 100)));
}

// Writes the whole file in order: header elements, level names, features, end mark. Returns false
// when the layer table, the first area or the header cannot be had; a feature that cannot be
// written does not stop the export.
bool DGNExporter::RunExport() {
    m_dOriginX = m_dOriginY = 0.0;
    // An exception in an earlier export can leave the depth and the component flag set, as
    // DefineShape and WritePolyline undo them only on their normal way out.
    m_nDepth = 0;
    m_bComponent = false;
    m_bScaleTaken = false;
    m_Symbology.fill(0);
    for (auto& entry : m_LevelNames) entry.fill(0);
    m_bWriteLevel.fill(false);
    m_bExportAttributes = false;
    m_dUORsPerMillimetre = 1.0;
    if (!m_strConfig.empty()) {
        m_bExportAttributes = platform::ini::GetPrivateProfileInt(CONFIG_SECTION, "ExportAttributes", 0,
                                                                  m_strConfig.c_str()) != 0;
        m_dUORsPerMillimetre = dgn::UORsPerMillimetreOf(Profile(m_strConfig, "UORsPerMillimetre", "1.0"));
    }
    // The scale is the number of document units in one unit of resolution: at 10 units per
    // millimetre it is 100, and a coordinate of 2500 becomes 25. A readable file header element
    // replaces this value later.
    m_dScale = 1000.0 / m_dUORsPerMillimetre;

    if (!ReadLayerTable()) return false;

    bool headerWritten = false;
    for (;;) {
        IUnknown* feature = nullptr;
        if (m_pFeatures->NextFeature(&feature) != S_OK || !feature) {
            if (feature) feature->Release();
            break;
        }
        IMapObject* object = nullptr;
        // An object that is no map object is passed over; it neither starts the header nor counts
        // as written.
        if (FAILED(feature->QueryInterface(IID_IMapObject, reinterpret_cast<void**>(&object))) || !object) {
            feature->Release();
            continue;
        }
        // The header waits for the first feature, because that feature's area decides whether a
        // stored header or the seed file is used. It also sets scale and origin, so it must come
        // before any coordinate is converted.
        if (!headerWritten) {
            std::int32_t areaID = 0;
            if (object->get_AreaID(&areaID) != S_OK || !OpenAreaTable(areaID) || !WriteHeader(areaID)) {
                object->Release();
                feature->Release();
                return false;
            }
            headerWritten = true;
        }
        object->Release();
        // WriteFeature may return false, for instance for a polyline of one point. The feature is
        // then left out of the count, but progress is still reported.
        if (WriteFeature(feature)) ++m_nWrittenFeatures;
        feature->Release();
        Progress();
    }
    if (m_pLayers) m_pLayers->Close();
    Drop(m_pLayers);
    WriteEnd();
    return true;
}

// Fills the layer codes used by ChooseLevel and the name entries used by WriteLevelNames. A table
// that opens but has no first record is no error: the features then fall back to the default
// level.
bool DGNExporter::ReadLayerTable() {
    m_LayerCodes.clear();
    m_pLayers = OpenTable(m_pSource, "STD::Layers");
    if (!m_pLayers) return false;
    m_pLayers->SetIndex("LayerIDIDX");
    Seek(m_pLayers, 1);
    if (m_pLayers->MoveFirst() != S_OK) return true;
    for (;;) {
        // Preset to the end, so that a call that succeeds without setting it stops the loop.
        std::int16_t eof = 1;
        if (m_pLayers->GetEOF(&eof) != S_OK || eof) break;
        std::int32_t code = -1, id = 0;
        const bool coded = LongField(m_pLayers, "Code", code);
        // The codes by layer, for the level of each feature: the table read once.
        if (coded && LongField(m_pLayers, "LayerID", id)) m_LayerCodes.emplace(id, code);
        // An unreadable code fails here, and so does one outside the 64 name entries.
        if (coded && code >= 0 && code <= 63) {
            Variant name;
            std::string text;
            if (m_pLayers->GetField("Name", &name) == S_OK && name.change_type(platform::com::VT_BSTR) == S_OK)
                text = platform::com::bstr_to_utf8(name.bstrVal);
            char unnamed[64];
            // A layer with code 12 named "<No Name> DGN:12" has only a generated name, so no level
            // name is written for it.
            std::snprintf(unnamed, sizeof unnamed, "<No Name> DGN:%i", static_cast<int>(code));
            if (text != unnamed) {
                auto& entry = m_LevelNames[static_cast<std::size_t>(code)];
                // Two layers may share a code. The later one wins, and clearing the entry keeps
                // the tail of a longer earlier name from showing behind it.
                entry.fill(0);
                entry[0] = static_cast<std::uint8_t>(code);
                // The entry holds the level number at 0 and the name from 2. The name is cut at 34
                // bytes and the rest of the 104 stays zero.
                std::memcpy(entry.data() + 2, text.data(), std::min<std::size_t>(text.size(), 34));
                m_bWriteLevel[static_cast<std::size_t>(code)] = true;
            }
        }
        if (m_pLayers->MoveNext() != S_OK) break;
    }
    return true;
}

bool DGNExporter::OpenAreaTable(std::int32_t areaID) {
    if (m_pAreaTable) m_pAreaTable->Close();
    Drop(m_pAreaTable);
    m_bAreaOpen = false;
    char name[64];
    std::snprintf(name, sizeof name, "STD::Area:%ld", static_cast<long>(areaID));
    m_pAreaTable = OpenTable(m_pSource, name);
    if (!m_pAreaTable) return false;
    m_pAreaTable->SetIndex("FeatureIDIDX");
    // ChooseLevel compares against this number to see whether the table can be used again; it is
    // set only once the table is open.
    m_nOpenArea = areaID;
    m_bAreaOpen = true;
    return true;
}

// Uses the control elements stored with the area if they are of the expected source and version,
// otherwise the seed file. The level names follow in both cases, since HandleHeaderElement leaves
// out the ones it meets.
bool DGNExporter::WriteHeader(std::int32_t areaID) {
    void* face = nullptr;
    if (FAILED(m_pFeatures->GetArea(areaID, &face)) || !face) return false;
    auto* area = static_cast<IMapTransferArea*>(face);
    IMapInfoBlocks* stored = nullptr;
    void* info = nullptr;
    if (SUCCEEDED(area->GetInfoObject(&info)) && info) {
        stored = static_cast<IMapInfoBlocks*>(info);
        const char* name = nullptr;
        std::uint16_t version = 0;
        // Information of another source or version is released and set to null, which sends the
        // code below to the seed file.
        if (stored->GetTypeName(&name) != S_OK || !name || std::strcmp(name, STORED_HEADER_SOURCE) != 0 ||
            stored->GetTypeCode(&version) != S_OK || version != STORED_HEADER_VERSION)
            Drop(stored);
    }
    area->Release();

    bool ok = true;
    if (stored) {
        stored->ResetBlockWalk();
        std::int32_t number = 0;
        std::uint8_t* data = nullptr;
        std::uint16_t size = 0;
        while (stored->NextBlock(&number, &data, &size) == S_OK) {
            // A block too short for an element header is skipped before it is parsed; the walk
            // goes on with the next block.
            if (!data || size < dgn::HEADER_SIZE) continue;
            const dgn::ElementHeader h = dgn::ParseHeader(data);
            // The words to follow do not count the first four bytes: 766 words make an element of
            // 1536 bytes.
            const std::uint32_t length = 4u + 2u * h.wordsToFollow;
            // A block that does not hold its whole element is no element.
            if (h.BodyLength() < 0 || length > size) continue;
            HandleHeaderElement(dgn::clsElementView(data, data + dgn::HEADER_SIZE, length - dgn::HEADER_SIZE));
        }
        stored->ResetBlockWalk();
        stored->Release();
    } else {
        ok = WriteSeedHeader();
    }
    if (ok) WriteLevelNames();
    return ok;
}

bool DGNExporter::WriteSeedHeader() {
    if (m_strConfig.empty()) {
        Report("DGN Error:\nCannot Export non-DGN without seed file\n(no config file specified)");
        return false;
    }
    clsDGNFile seed;
    if (!seed.Open(Profile(m_strConfig, "SeedFile", ""))) {
        Report("DGN Error:\nCannot Export non-DGN without seed file\n(specified in the configuration file)");
        return false;
    }
    std::uint8_t header[dgn::HEADER_SIZE];
    std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
    std::uint32_t length = 0;
    while (seed.ReadElement(header, body, length)) {
        const dgn::clsElementView element(header, body.data(), length);
        // The seed's own end mark must not be copied, as everything written after it would lie
        // beyond the end of the design.
        if (element.Type() == dgn::END_OF_DESIGN) break;
        HandleHeaderElement(element);
    }
    seed.Close();
    return true;
}

// Takes what the export needs from a control element, then copies the element unchanged to the
// output. Stored blocks and seed elements both pass through here, so they have the same effect.
void DGNExporter::HandleHeaderElement(const dgn::clsElementView& element) {
    const std::int32_t type = element.Type();
    if (type == dgn::DESIGN_FILE && !m_bScaleTaken) {
        // Set before the element is read: only the first file header counts, and if it cannot be
        // read the scale from the configuration stays in force with an origin of zero.
        m_bScaleTaken = true;
        dgn::FileHeader file;
        if (dgn::ReadFileHeader(element, file)) {
            m_dScale = dgn::ComputeScale(file, m_dUORsPerMillimetre);
            m_dOriginX = file.originX;
            m_dOriginY = file.originY;
        }
    } else if (type == dgn::LEVEL_SYMBOLOGY) {
        // Word 0 belongs to level 1 and word 62 to level 63, the order SymbologyOf expects. Level
        // 0 falls on entry 63, which stays zero. Words missing from a short element keep their
        // zero too.
        for (std::uint32_t i = 0; i < 63; ++i) {
            std::uint16_t word = 0;
            if (element.Word(dgn::HEADER_SIZE + 2 * i, word)) m_Symbology[i] = word;
        }
    } else if (type == dgn::APPLICATION && element.Level() == 6) {
        return;  // the level names are written from the layer table
    }
    std::vector<std::uint8_t> bytes(element.Length());
    if (element.Bytes(0, element.Length(), bytes.data())) Put(bytes.data(), element.Length());
}

void DGNExporter::WriteLevelNames() {
    std::vector<std::int32_t> levels;
    for (std::int32_t level = 0; level < 64; ++level)
        if (m_bWriteLevel[static_cast<std::size_t>(level)]) levels.push_back(level);
    // One element holds at most eight names, so 20 named levels give three elements of 8, 8 and 4.
    // With no named level nothing is written.
    for (std::size_t first = 0; first < levels.size(); first += 8) {
        const std::size_t n = std::min<std::size_t>(8, levels.size() - first);
        std::vector<std::uint8_t> element(42 + n * 104, 0);
        dgn::PutWord(element.data(), 0x4206);
        // Three names make 42 + 312 = 354 bytes; less the first four, that is 175 words.
        dgn::PutWord(element.data() + 2, static_cast<std::uint16_t>((n * 104 + 38) / 2));
        // A range of zero in the form PutHeader writes, with the sign bit inverted.
        for (int i = 0; i < 6; ++i) dgn::PutLong(element.data() + 4 + 4 * i, static_cast<std::int32_t>(0x80000000u));
        element[40] = static_cast<std::uint8_t>(n);
        for (std::size_t i = 0; i < n; ++i)
            std::memcpy(element.data() + 42 + i * 104, m_LevelNames[static_cast<std::size_t>(levels[first + i])].data(),
                        104);
        Put(element.data(), static_cast<std::uint32_t>(element.size()));
    }
}

void DGNExporter::WriteEnd() {
    std::uint8_t end[dgn::HEADER_SIZE] = {0xFF, 0xFF};
    Put(end, sizeof end);
    // The count already includes the end mark. With 1000 bytes written, 24 zeros follow; at an
    // exact multiple of 256 a full block of 256 is added.
    const std::uint32_t padding = 256 - static_cast<std::uint32_t>(m_nWritten % 256);
    const std::vector<std::uint8_t> zeros(padding, 0);
    Put(zeros.data(), padding);
}

// All output goes through here, so that m_nWritten stays equal to the file position. Bytes written
// directly to the writer would shift the later length patches.
void DGNExporter::Put(const std::uint8_t* bytes, std::uint32_t count) {
    m_pWriter->Write(bytes, count);
    m_nWritten += count;
}

void DGNExporter::EndTotalLength(std::uint64_t position) {
    // The word itself is not counted. With the word at 36 and 232 bytes written, the result is
    // (232 - 36 - 2) / 2 = 97 words.
    const std::uint64_t words = (m_nWritten - position - 2) / 2;
    // A length beyond 16 bits is held at 65535 instead of wrapping round to a small number.
    m_pWriter->PatchWord(position, static_cast<std::uint16_t>(std::min<std::uint64_t>(words, 0xFFFF)));
}

}  // namespace designfile_out
