// The DGN importer: two passes over a design file, the control elements first (header,
// colour table, level names and symbology, tag set definitions, kept raw in the import area
// object), then every element converted into map objects through the import sink, cells and
// shared cells becoming symbols of shapes made from their components.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/exchange/IMPSINK.h"
#include "core/objects/SHAPE.h"
#include "modules/common/DGNFILE.h"
#include "modules/common/DGNFMT.h"
#include "modules/common/IMPKIT.h"
#include "modules/common/STRDICT.h"
#include "modules/designfile_in/DGNREC.h"
#include "modules/designfile_in/DGNSET.h"
#include "orbel/DXFORM.h"

struct IMapInfoBlocks;

namespace designfile {

inline constexpr CLSID CLSID_DGNImporter{0xAC42149D, 0x5264, 0x81B2, {0xA9, 0x03, 0x7F, 0x9C, 0x18, 0x86, 0xE1, 0x09}};
inline constexpr const char* IMPORT_AREA_DESCRIPTION = "DGN Import Filter (COM Interface)";
inline constexpr const char* SETTINGS_NAME = "Orbelgis.ini";

class DGNImporter : public impkit::clsAggregatableFilter {
public:
    // The settings file: "Orbelgis.ini" in the module's folder, else the bare name. With an
    // outer object, IUnknown calls go to it (Inner() is the object's own IUnknown).
    DGNImporter(const std::string& moduleFolder, IUnknown* outer = nullptr);
    virtual ~DGNImporter();
    DGNImporter(const DGNImporter&) = delete;
    DGNImporter& operator=(const DGNImporter&) = delete;

    HRESULT Import(const char* path, IUnknown* sink) override;
    HRESULT SetOption(clsNamedValue option) override;
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

    const std::string& SettingsPath() const { return m_strSettings; }
    const clsDGNSettings& Settings() const { return m_Settings; }
    bool UseTrueArcs() const { return m_bTrueArcs; }

private:
    enum class CellState { IDLE, NEW_CELL, SHARED_DEFINITION, KNOWN_PENDING, SKIP_DEFINITION };

    // ---- passes ----
    bool ElementPasses();
    bool ControlPass();
    void ElementPass();
    void EndComplexGroup();
    // false: the conversion failed.
    bool Dispatch(const dgn::clsElementView& element, bool& created);
    void StoreRaw(const dgn::clsElementView& element);
    void StoreRawBytes(const std::uint8_t* bytes, std::uint32_t length);

    // ---- conversions ----
    bool InCell() const { return m_Cell == CellState::NEW_CELL; }
    bool InSharedDefinition() const { return m_Cell == CellState::SHARED_DEFINITION; }
    // The engine position of a UOR position; inside a new cell mapped into its coordinates.
    clsDPoint Point(double x, double y) const;
    clsDPoint IntoCell(const clsDPoint& p) const;
    bool MakeObject(const CLSID& kind, REFIID iid, const clsTrevastObjectState& record);
    bool ConvertLine(const dgn::clsElementView& element, bool& created);
    bool ConvertVertices(const dgn::clsElementView& element, bool& created);
    bool ConvertEllipse(const dgn::clsElementView& element, bool& created);
    bool ConvertArc(const dgn::clsElementView& element, bool& created);
    bool ConvertText(const dgn::clsElementView& element, bool& created);
    bool ConvertCell(const dgn::clsElementView& element);
    bool ConvertSharedDefinition(const dgn::clsElementView& element);
    bool ConvertSharedCell(const dgn::clsElementView& element, bool& created);
    // The polyline approximating an ellipse or arc (whole: start and sweep ignored).
    void ApproximateArc(const clsDPoint& centre, double primary, double secondary, double rotation, double start,
                        double sweep, bool whole, bool& created);
    // The matrix's transform about the origin; false and the identity for an all-zero one.
    bool CellTransform(double t11, double t12, double t21, double t22, const clsDPoint& origin, clsTransform& out,
                       double& scaleX, double& scaleY, BinaryAngle& rotation);
    // The shape of that name: this import's first, then the sink's (a reference for the caller).
    IUnknown* FindShape(const std::string& name);
    // A new vector shape entered in the dictionary; its elements face in `elements`.
    bool NewShape(const std::string& name, IMapTransferShapeElements** elements);
    bool PlaceSymbol(IUnknown* shape, const clsDPoint& at, double scaleX, double scaleY, BinaryAngle rotation);
    void AddCreated(std::int32_t level);
    void ClearShapes();


    std::string m_strSettings;
    clsDGNSettings m_Settings;
    clsLevelSymbology m_Symbology;
    clsDGNRecordBuilder m_Records{m_Settings, m_Symbology};
    bool m_bTrueArcs = true;

    impkit::clsImportInterfaces m_Sink;
    IMapInfoBlocks* m_pAreaObject = nullptr;
    IUnknown* m_pLastObject = nullptr;
    std::int32_t m_nFeature = 1;
    std::uint32_t m_nSourceTime = 0;
    clsDGNFile m_File;
    std::vector<std::uint8_t> m_Body;
    std::uint64_t m_nFileLength = 1;
    std::array<std::uint16_t, 128> m_TypeCounts{};
    dgn::Placement m_Placement;
    bool m_bHeaderSeen = false, m_bLevelNames = false, m_bSymbologyTaken = false, m_bZeroTransform = false,
         m_b3D = false;

    // The cell being collected or pending.
    CellState m_Cell = CellState::IDLE;
    bool m_bCaptureLevel = false;
    clsDPoint m_CellOrigin;
    clsTransform m_CellTransform;
    double m_dCellScaleX = 1.0, m_dCellScaleY = 1.0;
    BinaryAngle m_nCellRotation = 0;
    IUnknown* m_pCellShape = nullptr;
    IMapTransferShapeElements* m_pCellElements = nullptr;
    std::int32_t m_nCellLevel = 0;
    std::string m_strCellName;

    clsStringDictionary m_Shapes;  // this import's shapes (IUnknown*, one reference each)
    std::map<std::uint32_t, std::string> m_CellNumbers;
    std::vector<clsDPoint> m_Points;
    std::vector<dgn::Vertex> m_Vertices;
    std::vector<clsDPoint> m_ArcPoints;
};

}  // namespace designfile
