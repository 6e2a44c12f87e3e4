// The demand raster dataset and its area cursor.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/DATASRC.h"
#include "core/storage/DLDREAD.h"
#include "core/storage/DMNDMGR.h"
#include "core/storage/QUERY.h"
#include "core/storage/RASTER.h"
#include "core/storage/RASTERDS.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "platform/sys/clock.h"

namespace {

clsDrawnObject* ObjectAt(const clsList* list, std::int32_t index) {
    clsDrawnObject* object = nullptr;
    if (list) list->GetAt(index, &object);
    return object;
}

// Connection strings part at spaces and tabs only, not at line breaks as the manager's do.
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipSpacesAndTabs(const std::string& text, std::size_t at) {
    while (at < text.size() && IsSpaceOrTab(text[at])) ++at;
    return at;
}

// The leading text of a connection string: in double quotes when the string holds one (the
// quotes must open it), else up to the first blank. Answers the position after it, or npos
// when there is none.
std::size_t ReadLeadingText(const std::string& text, std::string* out) {
    std::size_t at = SkipSpacesAndTabs(text, 0);
    std::size_t end = 0;
    if (text.find('"') != std::string::npos) {
        if (at >= text.size() || text[at] != '"') return std::string::npos;
        end = text.find('"', ++at);
        if (end == std::string::npos) return std::string::npos;
        *out = text.substr(at, end - at);
        ++end;
    } else {
        end = at;
        while (end < text.size() && !IsSpaceOrTab(text[end])) ++end;
        *out = text.substr(at, end - at);
    }
    return out->empty() ? std::string::npos : end;
}

// Four finite numbers, each a whole word in the English format; what follows them is not read.
bool ReadFourNumbers(const std::string& text, std::size_t at, double values[4]) {
    for (int i = 0; i < 4; ++i) {
        const std::size_t begin = SkipSpacesAndTabs(text, at);
        std::size_t end = begin;
        while (end < text.size() && !IsSpaceOrTab(text[end])) ++end;
        if (begin == end) return false;
        const char* first = text.data() + begin;
        const char* last = text.data() + end;
        if (*first == '+') ++first;
        const auto [stop, error] = std::from_chars(first, last, values[i]);
        if (error != std::errc() || stop != last || !std::isfinite(values[i])) return false;
        at = end;
    }
    return true;
}

// A reference into a DLD catalogue: its path and an entity name (none: its first DLD
// entity), giving that entity's first tile.
std::int32_t ParseCatalogueReference(const std::string& catalogue, const std::string& entity, std::string* path,
                                     Rectangle* rect, std::int32_t* areaNumber) {
    clsDLDCatalogueReader reader;
    if (!reader.Open(catalogue, 0)) return DS_WRONG_SOURCE;
    const std::int32_t found =
        entity.empty() ? reader.FindEntityOfKind(DLD_ENTITY_DLD, false) : reader.FindEntity(entity, false);
    if (found != DLD_OK || reader.GetEntityKind() != DLD_ENTITY_DLD || reader.NextTile() != DLD_OK)
        return DS_WRONG_SOURCE;
    if (path) *path = reader.GetTileFilePath();
    if (rect) *rect = reader.GetTileBounds();
    if (areaNumber) *areaNumber = reader.GetTileID() & 0xFFFF;
    return DS_OK;
}

}  // namespace

// ===================================================================================
// clsDemandRasterCursor
// ===================================================================================

clsDemandRasterCursor::clsDemandRasterCursor(clsDemandRaster* owner) : clsDatasetCursor(owner, nullptr) {}

clsDemandRasterCursor::~clsDemandRasterCursor() = default;

std::int32_t clsDemandRasterCursor::Next(clsArea** area) {
    if (area) *area = nullptr;
    if (m_bDone) return AREA_CURSOR_END;
    m_bDone = true;
    clsArea* only = GetOwner() ? GetOwner()->GetNextArea(nullptr) : nullptr;
    if (!only) return AREA_CURSOR_END;
    if (const Rectangle* rect = GetRect()) {
        Rectangle sheet = only->GetSheetBounds();
        if (!sheet.Intersect(*rect)) return AREA_CURSOR_END;
    }
    if (area) *area = only;
    return DS_OK;
}

// ===================================================================================
// clsDemandRaster: life
// ===================================================================================

clsDemandRaster::clsDemandRaster(std::uint32_t id) : clsRasterDataset(id) {
    // Every raster shows with default properties of any sequence, one per property set the
    // document knows.
    const clsPropertyList* map = GetCurrentPropertyMap();
    if (!map) return;
    m_DisplayProperties.Assign(*map);
    clsProperty plain;
    plain.SetSequence(PROPERTY_ANY_SEQUENCE);
    for (std::int32_t i = 0; i < m_DisplayProperties.GetCount(); ++i)
        if (clsPropertyEntry* entry = m_DisplayProperties.EntryAt(i)) entry->property = plain;
}

clsDemandRaster::~clsDemandRaster() { ReleaseArea(); }

void clsDemandRaster::ReleaseArea() {
    if (m_pArea && m_bAreaOwned) m_pArea->Release();
    m_pArea = nullptr;
    m_bAreaOwned = false;
}

bool clsDemandRaster::HasArea(std::int32_t areaID) const { return m_pArea && m_pArea->GetAreaID() == areaID; }

std::int32_t clsDemandRaster::AcceptsDatasource(const clsDatasource* source) {
    return source && source->GetType() == DSTYPE_DEMAND_RASTER ? DS_OK : DS_WRONG_SOURCE;
}

std::int32_t clsDemandRaster::ParseConnection(const clsDatasource* source, std::string* path, Rectangle* rect,
                                              std::int32_t* areaNumber) {
    if (!source) return DS_WRONG_SOURCE;
    const std::string& text = source->GetConnectString();
    std::string first;
    const std::size_t after = ReadLeadingText(text, &first);
    if (after == std::string::npos) return DS_WRONG_SOURCE;
    double numbers[4] = {0, 0, 0, 0};
    if (!ReadFourNumbers(text, after, numbers)) {
        // The rest of the line names the entity.
        std::size_t begin = SkipSpacesAndTabs(text, after);
        std::size_t end = text.size();
        while (end > begin && IsSpaceOrTab(text[end - 1])) --end;
        return ParseCatalogueReference(first, text.substr(begin, end - begin), path, rect, areaNumber);
    }
    if (path) *path = first;
    if (rect)
        *rect = Rectangle(numbers[0] * MICRONS_PER_CONNECTION_UNIT, numbers[1] * MICRONS_PER_CONNECTION_UNIT,
                          numbers[2] * MICRONS_PER_CONNECTION_UNIT, numbers[3] * MICRONS_PER_CONNECTION_UNIT);
    if (areaNumber) *areaNumber = UNASSIGNED_AREA_ID;
    return DS_OK;
}

// ===================================================================================
// Connection
// ===================================================================================

std::int32_t clsDemandRaster::CanConnect(clsDatasource* source) {
    if (GetConnectionStatus() == DS_OK) return DS_ALREADY_CONNECTED;
    return AcceptsDatasource(source);
}

void clsDemandRaster::AbandonConnection(clsDatasource* source, bool wasKept) {
    ReleaseArea();
    clsRasterDataset::Disconnect();
    if (!wasKept) ReleaseDatasource(source);
}

std::int32_t clsDemandRaster::Connect(clsDatasource* source) {
    if (GetConnectionStatus() == DS_OK) return DS_ALREADY_CONNECTED;
    if (AcceptsDatasource(source) != DS_OK) return DS_WRONG_SOURCE;
    std::string path;
    Rectangle sheet;
    std::int32_t number = 0;
    if (ParseConnection(source, &path, &sheet, &number) != DS_OK) {
        CORE_REPORT(CORE_ERROR, "Unsupported connection string:\n%s", source->GetConnectString().c_str());
        return DS_WRONG_SOURCE;
    }
    const bool wasKept = source == GetRecord();
    if (clsRasterDataset::Connect(source) != DS_OK) return DS_FAILED;
    // Tiles are cut from the image as they are drawn and never stored.
    SetTileCache(new clsRasterTileCache(nullptr));
    m_strImagePath = path;
    m_bLoaded = false;
    if (number == UNASSIGNED_AREA_ID) {
        std::uint32_t free = 0;
        if (!source->TakeAreaNumber(&free)) {
            AbandonConnection(source, wasKept);
            return DS_NO_AREA_NUMBER;
        }
        // Not kept taken: the record, saved while connected, must give a restored dataset
        // the same number. Nothing else numbers areas from a record of this type.
        source->ReleaseAreaNumber(free);
        number = static_cast<std::int32_t>(free);
    }
    const std::int32_t areaID = MakeAreaID(source->GetSourceID(), static_cast<std::uint16_t>(number & 0xFFFF));
    const std::string& name = source->GetSourceName();
    bool owned = false;
    const std::int32_t made = CreateAreaObject(name.c_str(), name.c_str(), areaID, &m_pArea, &owned);
    m_bAreaOwned = owned;
    if (made != DS_OK || !m_pArea) {
        AbandonConnection(source, wasKept);
        return made != DS_OK ? made : DS_FAILED;
    }
    if (owned) m_pArea->SetTileKind(AREA_TILE_RASTER);
    // The image is placed over the sheet the connection names unless the area has its own.
    if (m_pArea->GetSheetBounds().IsEmpty()) m_pArea->SetSheetBounds(sheet);
    // Announced as Disconnect announces their end, so that a parent maps the area and marks
    // the source ID as used (the demand manager keeps its own account and passes them over).
    clsDatasetPair areaPair{this, m_pArea};
    Notify(DSN_AREA_ADDED, &areaPair);
    clsDatasetPair sourcePair{this, source};
    Notify(DSN_SOURCE_CONNECTED, &sourcePair);
    return DS_OK;
}

std::int32_t clsDemandRaster::Disconnect() {
    clsDatasource* source = GetRecord();
    if (!source) return DS_WRONG_SOURCE;
    if (GetConnectionStatus() != DS_OK) return DS_NOT_SUPPORTED;
    if (clsRasterDataset::Disconnect() != DS_OK) return DS_FAILED;
    if (m_pArea) {
        m_pArea->ClearAuxValue();
        clsDatasetPair pair{this, m_pArea};
        Notify(DSN_AREA_DROPPED, &pair);
        ReleaseArea();
    }
    m_bLoaded = false;
    clsDatasetPair pair{this, source};
    Notify(DSN_SOURCE_DISCONNECTED, &pair);
    return DS_OK;
}

std::int32_t clsDemandRaster::Reconnect() {
    clsDatasource* source = GetRecord();
    if (!source) return DS_WRONG_SOURCE;
    return Connect(source);
}

std::int32_t clsDemandRaster::Flush() { return DS_OK; }

// ===================================================================================
// Loading
// ===================================================================================

std::int32_t clsDemandRaster::EnsureLoaded() {
    // A use while the import runs (a notice handler asking) sees the rasters made so far.
    if (m_bLoaded || m_bLoading) {
        SetLastUse(platform::sys::GetTickCount());
        return DS_OK;
    }
    if (!m_pArea || GetConnectionStatus() != DS_OK) return DS_NOT_SUPPORTED;
    clsNamedValueArray options;
    clsVariant bounds(CV_RECTANGLE);
    bounds.Value.Rect = m_pArea->GetSheetBounds();
    options.SetValue(clsNamedValue("BOUNDS", bounds));
    options.SetValue(clsNamedValue("LAZYTILING", MakeBoolVariant(true)));
    m_bLoading = true;
    const std::int32_t status = ImportIntoArea(m_strImagePath.c_str(), &options, m_pArea, GetCurrentPropertyMap());
    m_bLoading = false;
    SetLastUse(platform::sys::GetTickCount());
    // A failed import is tried again at the next use.
    m_bLoaded = status == DS_OK;
    return status;
}

std::int32_t clsDemandRaster::AddImportedFeatures(clsList* created, clsArea* area) {
    clsFeatureList* rasters = GetRasters();
    if (!created || !area || !rasters) return DS_FAILED;
    if (!AdmitImportedRasters(created, area)) return DS_FAILED;
    while (created->GetCount() > 0) {
        clsDrawnObject* raster = ObjectAt(created, 0);
        // Subscribed first, so that what the raster says while it is added reaches the dataset.
        raster->AddHandler(this, GetNotifyCallback());
        if (rasters->Add(raster) != 0) {
            raster->RemoveHandler(this);
            return DS_FAILED;
        }
        created->RemoveAt(0);
    }
    return DS_OK;
}

// ===================================================================================
// Root operations
// ===================================================================================

Rectangle clsDemandRaster::GetBounds() { return m_pArea ? m_pArea->GetFeatureBounds() : Rectangle(0, 0, 0, 0); }

std::int32_t clsDemandRaster::GetFeatureCount(std::int32_t areaID) {
    if (!m_pArea) return 0;
    if (!m_bLoaded) return -1;
    return clsRasterDataset::GetFeatureCount(areaID);
}

clsDrawnObject* clsDemandRaster::FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    if (!HasArea(areaID)) return nullptr;
    if (EnsureLoaded() != DS_OK) return nullptr;
    return clsRasterDataset::FindFeature(id, areaID, hint);
}

clsDrawnObject* clsDemandRaster::FindFeatureResident(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    if (!HasArea(areaID) || !m_bLoaded) return nullptr;
    return clsRasterDataset::FindFeature(id, areaID, hint);
}

std::int32_t clsDemandRaster::ForEachFeature(DatasetFeatureFunc callback, void* context, const Rectangle& region,
                                             std::int16_t mode) {
    if (const std::int32_t status = EnsureLoaded(); status != DS_OK) return status;
    return clsRasterDataset::ForEachFeature(callback, context, region, mode);
}

std::int32_t clsDemandRaster::RunQuery(clsQuery* query, std::int16_t flags) {
    if (m_bLoaded || m_bLoading) {
        EnsureLoaded();
        return clsRasterDataset::RunQuery(query, flags);
    }
    if (!query) return DS_FAILED;
    if (query->TestDatasource(GetRecord()) != 0) return DS_OK;
    // What the query collects during the load is delivered at once.
    m_pWaitingQuery = query;
    m_bWaitingStopped = false;
    query->RaiseDirect();
    const std::int32_t status = EnsureLoaded();
    query->LowerDirect();
    m_pWaitingQuery = nullptr;
    return status;
}

std::int32_t clsDemandRaster::AddFeature(clsDrawnObject* feature) {
    if (const std::int32_t status = EnsureLoaded(); status != DS_OK) return status;
    return clsRasterDataset::AddFeature(feature);
}

std::int32_t clsDemandRaster::AddFeatures(clsFeatureList* features) {
    if (const std::int32_t status = EnsureLoaded(); status != DS_OK) return status;
    return clsRasterDataset::AddFeatures(features);
}

std::int32_t clsDemandRaster::RemoveFeature(clsDrawnObject* feature) {
    if (const std::int32_t status = EnsureLoaded(); status != DS_OK) return status;
    return clsRasterDataset::RemoveFeature(feature);
}

std::int32_t clsDemandRaster::RemoveFeatureByID(std::int32_t id, std::int32_t areaID, const Rectangle* hint) {
    if (!HasArea(areaID)) return -3;
    if (const std::int32_t status = EnsureLoaded(); status != DS_OK) return status;
    return clsRasterDataset::RemoveFeatureByID(id, areaID, hint);
}

std::int32_t clsDemandRaster::RemoveFeatures(clsFeatureList* features) {
    if (const std::int32_t status = EnsureLoaded(); status != DS_OK) return status;
    return clsRasterDataset::RemoveFeatures(features);
}

// ===================================================================================
// Type and area
// ===================================================================================

const char* clsDemandRaster::GetTypeName() const { return "DSDmdRas"; }
std::uint32_t clsDemandRaster::GetTypeID() const { return DSCLASS_DEMAND_RASTER; }
bool clsDemandRaster::IsKindOf(std::uint32_t typeID) const {
    return typeID == DSCLASS_DEMAND_RASTER || clsRasterDataset::IsKindOf(typeID);
}

clsDatasetCursor* clsDemandRaster::NewAreaCursor(const Rectangle*) { return new clsDemandRasterCursor(this); }

clsArea* clsDemandRaster::GetNextArea(clsArea* area) { return area ? nullptr : m_pArea; }

std::int32_t clsDemandRaster::GetAreaCount() { return m_pArea ? 1 : 0; }

clsArea* clsDemandRaster::GetArea(std::int32_t areaID) { return HasArea(areaID) ? m_pArea : nullptr; }

// ===================================================================================
// Notices
// ===================================================================================

void clsDemandRaster::OnNotify(std::int32_t code, void* parameter, void* sender, bool* handled) {
    switch (code) {
        case IMAGEFILE_NOTIFY_PROGRESS:
        case TVX_NOTICE_AREA_WITHOUT_ID:
        case IMAGEFILE_NOTIFY_ATTRIBUTES:
            return;
        case NOTIFY_REFERENCED:
            Lock();
            return;
        case NOTIFY_UNREFERENCED:
            Unlock();
            return;
        case IMAGEFILE_NOTIFY_NEW_RASTER: {
            // The tiler's raster announces itself; the same code from another reader (the
            // import sink, whose notice is of another kind) is not read here.
            auto* notice = static_cast<clsImageRasterNotice*>(parameter);
            clsDrawnObject* raster = notice ? notice->raster : nullptr;
            if (!raster || static_cast<void*>(raster) != sender) return;
            raster->SetProperties(m_DisplayProperties);
            if (m_pWaitingQuery && !m_bWaitingStopped) m_bWaitingStopped = m_pWaitingQuery->Examine(raster);
            return;
        }
        default:
            clsRasterDataset::OnNotify(code, parameter, sender, handled);
    }
}
