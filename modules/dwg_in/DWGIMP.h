// The CAD drawing importer: a drawing read through the drawing toolkit (modules/common/DWGKIT)
// in three phases (the layer table, the block definitions, the entities) and turned into map
// features, symbols and vector shapes through the engine's import sink. A settings file,
// DWGMOD.INI, filters layers, enables a limit check and chooses how layers are recorded.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/exchange/IMPSINK.h"
#include "core/objects/SHAPE.h"
#include "modules/common/DWGKIT.h"
#include "modules/common/IMPKIT.h"
#include "orbel/COREVAR.h"
#include "orbel/DPOINT.h"
#include "orbel/STRLIST.h"

namespace dwgin {

// DWGMOD.1, "Autocad DWG/DXF Import".
inline constexpr CLSID CLSID_AutoCADImporter{0x369D6B40, 0x14C5, 0xD284, {0xBE, 0xB8, 0xAB, 0xBF, 0xBE, 0x93, 0x86, 0x9B}};
// Read by its bare name, so the platform finds it in the data folder.
inline constexpr const char* SETTINGS_NAME = "DWGMOD.INI";

// The settings of DWGMOD.INI, read when the importer is made.
struct clsDWGSettings {
    bool limitChecking = true;
    bool layerIsAttribute = false;
    bool filterActive = false;
    bool excludeFilter = false;  // else an include filter
    std::vector<std::string> filterNames;  // upper-cased, blanks kept

    void Load(const char* file);
    // True when an entity on the layer is skipped.
    bool Filters(const std::string& name) const;
};

// A flag's text: on for "1", "ON", "YES" or "ENABLED" in any case, off for anything else.
bool FlagIsOn(const char* text);

class AutoCADImporter : public impkit::clsAggregatableFilter {
public:
    // With an outer object, IUnknown calls go to it (Inner() is the object's own IUnknown).
    explicit AutoCADImporter(IUnknown* outer = nullptr);
    virtual ~AutoCADImporter();
    AutoCADImporter(const AutoCADImporter&) = delete;
    AutoCADImporter& operator=(const AutoCADImporter&) = delete;

    HRESULT Import(const char* path, IUnknown* sink) override;
    HRESULT SetOption(clsNamedValue option) override;
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

    const clsDWGSettings& Settings() const { return m_Settings; }

private:
    // The interfaces of a shape the importer places or fills.
    struct ShapeFaces {
        IMapTransferShape* basePoint = nullptr;
        IMapTransferShapeElements* elements = nullptr;
        bool own = false;        // one of this import's block shapes
        bool anonymous = false;  // and named in the set of anonymous blocks
        void Release();
    };

    // ---- phases ----
    std::int32_t ReadLayers(const dwgkit::DrawingInfo& info);
    std::int32_t ReadApplicationNames(const dwgkit::DrawingInfo& info);
    std::int32_t ReadBlocks(const dwgkit::DrawingInfo& info);
    std::int32_t ReadEntities();
    void Finish(std::int32_t r);
    bool ReadFailed() const;

    // ---- layers ----
    std::int32_t DefineLayer(const std::string& name, std::int32_t index, const dwgkit::TableRecord* record);
    std::int32_t AssignLayer();
    // The entity's layer name; false when a DWG entity's layer index lies outside the table.
    bool EntityLayer(std::string& name) const;

    // ---- conversion ----
    std::int32_t Convert();
    std::int32_t ConvertByType();
    bool WithinLimits(const dwgkit::DrawingPoint* points, std::size_t count) const;
    clsDPoint Scaled(const dwgkit::DrawingPoint& p) const;
    std::int32_t ConvertLine();
    std::int32_t ConvertPoint();
    std::int32_t ConvertCircle();
    std::int32_t ConvertArc();
    std::int32_t ConvertText();
    std::int32_t ConvertSolid();
    std::int32_t ConvertPolyline();
    std::int32_t ConvertInsert();
    std::int32_t SendAttributeDefinition();
    std::int32_t SendAttribute();
    void SendExtendedData();
    void AppendArc(const clsDPoint& to, double bulge);
    std::int32_t MakePolyline(bool closed);
    // The new object finished: numbered, then added to the block being filled or to the
    // document with its layer.
    std::int32_t Create(const CLSID& kind, REFIID iid, const clsTrevastObjectState& record);
    std::int32_t FinishObject(IUnknown* object);
    std::int32_t Explode(const ShapeFaces& block, const std::string& name, const clsDPoint& at, double scaleX,
                         double scaleY, BinaryAngle rotation);

    // ---- blocks and shapes ----
    std::string BlockName(const std::string& dxfName, std::int16_t index) const;
    // The shape of that name (the sink's first, then this import's); false when none answers.
    bool LookupShape(const std::string& name, ShapeFaces& faces);
    // 1 defined (its faces in `faces`), 0 a shape of that name exists, -1 it cannot be made.
    std::int32_t DefineBlock(const std::string& name, const clsDPoint& base, std::uint8_t flags, ShapeFaces& faces);
    void ClearBlocks();


    // Options.
    double m_dUnits = 1000000.0;
    double m_dUnitsPerMetre = 1000000.0;
    std::uint8_t m_nReadZ = 1;
    std::uint8_t m_nExplode = 0;

    clsDWGSettings m_Settings;
    double m_dMinX, m_dMinY, m_dMaxX, m_dMaxY;

    // One import.
    impkit::clsImportInterfaces m_Sink;
    const dwgkit::DrawingInfo* m_pInfoTable = nullptr;
    std::int16_t m_nDrawing = 0;
    dwgkit::HeaderRecord m_Header;
    bool m_bDWG = false;
    dwgkit::EntityHeader m_EntityHeader;
    dwgkit::EntityData m_EntityData;
    dwgkit::TableRecord m_TableRecord;
    bool m_bReadingLayerTable = false;
    std::uint32_t m_nFileTime = 1;
    std::int32_t m_nHandle = -1;
    std::vector<clsDPoint> m_Points;

    std::int16_t m_nLayerCount = 0;
    clsStringArray m_LayerNames;
    clsStringMap m_DefinedLayers;  // name -> the index it was defined under
    clsStringArray m_ApplicationNames;

    clsStringArray m_BlockNames;
    clsStringMap m_BlockShapes;       // name -> IUnknown*, one reference each
    clsStringMap m_UnresolvedBlocks;  // name -> IMapTransferShape*, one reference each
    clsStringSet m_AnonymousBlocks;
    bool m_bReadingBlocks = false;
    bool m_bEndOfBlock = false;  // an ENDBLK ended a vertex list
    ShapeFaces m_Filling;        // the block being filled
};

}  // namespace dwgin
