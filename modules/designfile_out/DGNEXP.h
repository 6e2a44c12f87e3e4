// The DGN exporter: the features of one map area written to a two-dimensional design file.
// The header comes from a seed file or, for an area the DGN import made, from the control
// elements stored with it; the level names come from the document's layer table; each
// feature becomes one element (or one complex element) on the level of its layer, symbols
// shared cell instances after the definitions of their shapes.
//
// The file is written beside the target and put in its place only when the export has
// succeeded, so a failed export leaves the earlier file (or none).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/exchange/EXPSRC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "modules/common/BUFFILE.h"
#include "modules/common/DGNFMT.h"

class IMapRecordset;

namespace designfile_out {

inline constexpr CLSID CLSID_DGNExporter{0x621AA5E3, 0x418D, 0xFCDE, {0x5D, 0x3D, 0x60, 0x7D, 0x08, 0x32, 0x65, 0xFB}};
// What an area the DGN import made reports of its stored header.
inline constexpr const char* STORED_HEADER_SOURCE = "DGN Import Filter (COM Interface)";
inline constexpr std::uint16_t STORED_HEADER_VERSION = 256;
inline constexpr std::int32_t WRITE_BUFFER_SIZE = 63000;
inline constexpr const char* CONFIG_SECTION = "DGN";
// The level of a feature whose layer is unknown (or whose code is no level).
inline constexpr std::int32_t FALLBACK_LEVEL = 63;
// Vertices of one line string; longer polylines become complex elements.
inline constexpr std::int32_t MAX_COMPONENT_VERTICES = 101;

// The output: a buffered file that can set a word it has written already (the total length
// of a complex element or a shared cell definition), in its buffer or in the file.
class clsDGNWriter : public clsBufferedFile {
public:
    using clsBufferedFile::clsBufferedFile;
    void PatchWord(std::uint64_t position, std::uint16_t value);
};

// The cell name of a shape: its first six letters or digits, upper-cased.
std::string CellNameOf(const std::string& shapeName);
// The DGN angle (sign and magnitude, 1/360000 degree) of a binary angle, brought into 0-360
// degrees and truncated.
std::uint32_t DgnAngleOf(std::int32_t binary);
// The justification code of the engine's horizontal and vertical origin codes.
std::uint8_t JustificationOf(std::int32_t horizontal, std::int32_t vertical);

class DGNExporter : public IMapExportFilter {
public:
    DGNExporter();
    virtual ~DGNExporter();
    DGNExporter(const DGNExporter&) = delete;
    DGNExporter& operator=(const DGNExporter&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Export(const char* path, std::int32_t count, IUnknown* source) override;
    HRESULT SetOption(clsNamedValue option) override;
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

    const std::string& ConfigPath() const { return m_strConfig; }
    bool ExportAttributes() const { return m_bExportAttributes; }

private:
    struct CellEntry {
        std::string cellName;
        std::array<std::int32_t, 6> range{};
    };

    // ---- the driver ----
    bool RunExport();
    bool ReadLayerTable();
    bool OpenAreaTable(std::int32_t areaID);
    void CloseTables();
    bool WriteHeader(std::int32_t areaID);
    bool WriteSeedHeader();
    void HandleHeaderElement(const dgn::clsElementView& element);
    void WriteLevelNames();
    void WriteEnd();
    void Progress();
    void Report(const char* text);

    // ---- the element writer ----
    // True when the feature was written.
    bool WriteFeature(IUnknown* feature);
    bool ChooseLevel(std::int32_t areaID, std::int32_t featureID);
    void WritePolyline(const clsPolylineState& state);
    void WriteLineString(const clsDPoint* points, std::int32_t count, std::int32_t first, std::int32_t vertices,
                         bool closed, const Rectangle& bounds, std::int32_t type);
    void WriteText(const clsTextState& state);
    void WriteArc(const clsCircularArcState& state);
    bool WriteSymbol(const clsSymbolState& state);
    bool DefineShape(IMapTransferShape* shape, const std::string& name);
    std::string UniqueCellName(const std::string& shapeName);

    // ---- bytes ----
    std::int32_t ToUor(double v, bool x) const;
    double ToUorReal(double v, bool x) const;
    // The 28-byte header and, for graphic elements, the display header at 28.
    void PutHeader(std::uint8_t* element, std::int32_t type, std::int32_t level, std::uint16_t wordsToFollow,
                   const Rectangle& bounds, bool complex);
    void PutDisplay(std::uint8_t* element, std::uint16_t symbology);
    std::uint16_t SymbologyOf(std::int32_t level) const { return m_Symbology[static_cast<std::size_t>((level + 63) % 64)]; }
    bool Complex() const { return m_nDepth > 0 || m_bComponent; }
    void Put(const std::uint8_t* bytes, std::uint32_t count);
    std::uint64_t Position() const { return m_nWritten; }
    // Sets the total-length word at that position to the words written after it.
    void EndTotalLength(std::uint64_t position);

    std::atomic<ULONG> m_nReferences{0};
    std::string m_strConfig;
    bool m_bExportAttributes = false;
    double m_dUORsPerMillimetre = 1.0;

    std::unique_ptr<platform::sys::File> m_pFile;
    std::unique_ptr<clsDGNWriter> m_pWriter;
    std::uint64_t m_nWritten = 0;

    IUnknown* m_pSource = nullptr;
    IMapExportSource* m_pFeatures = nullptr;
    IMapImportStatus* m_pStatus = nullptr;
    IMapRecordset* m_pLayers = nullptr;
    IMapRecordset* m_pAreaTable = nullptr;
    // Each layer's code, by its LayerID (the first record of an ID counts, as a seek finds).
    std::map<std::int32_t, std::int32_t> m_LayerCodes;
    std::int32_t m_nOpenArea = 0;
    bool m_bAreaOpen = false;

    double m_dScale = 1.0;
    double m_dOriginX = 0.0, m_dOriginY = 0.0;
    bool m_bScaleTaken = false;
    std::array<std::array<std::uint8_t, 104>, 64> m_LevelNames{};
    std::array<bool, 64> m_bWriteLevel{};
    std::array<std::uint16_t, 64> m_Symbology{};
    std::int32_t m_nLevel = 0;

    std::int32_t m_nTotal = 0;
    std::int32_t m_nWrittenFeatures = 0;

    // Shapes defined already, by name in byte order; the cell names they took; the shapes
    // being defined (a shape that holds a symbol of itself is not followed again).
    std::map<std::string, CellEntry> m_Cells;
    std::set<std::string> m_CellNames;
    std::set<std::string> m_Defining;
    std::int32_t m_nDepth = 0;
    bool m_bComponent = false;
};

}  // namespace designfile_out
