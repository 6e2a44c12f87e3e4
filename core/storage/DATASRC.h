// The data source record: name, connection string, source ID, type, display metrics, flags
// and the pool of area numbers that the source's areas take; and the small field encodings
// that its writer and the document content file share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/automation/OABASE_LIVE.h"
#include "core/export.h"
#include "core/storage/IDPOOL.h"

class clsBlockFile;
class clsPropertyList;
class clsPropertyOverrides;

// ---- Field encodings (little-endian) ----
// A failed write throws the file's exception; a short read answers false (and shows in the
// file's good state).
ORBEL_API void WriteBytes(clsBlockFile& file, const void* data, std::uint32_t n);
ORBEL_API void WriteByte(clsBlockFile& file, std::uint8_t value);
ORBEL_API void WriteShort(clsBlockFile& file, std::int16_t value);
ORBEL_API void WriteLong(clsBlockFile& file, std::int32_t value);
// Longest text a counted string holds (its length is a signed 16-bit value).
inline constexpr std::size_t COUNTED_STRING_MAX = 32767;
// The 16-bit length, then the bytes, no terminator. False, writing nothing, for a text
// longer than COUNTED_STRING_MAX.
ORBEL_API bool WriteCountedString(clsBlockFile& file, const std::string& text);
ORBEL_API bool ReadByte(clsBlockFile& file, std::uint8_t* value);
ORBEL_API bool ReadShort(clsBlockFile& file, std::int16_t* value);
ORBEL_API bool ReadLong(clsBlockFile& file, std::int32_t* value);
// False for a short read or a negative length; the text is then left as it was.
ORBEL_API bool ReadCountedString(clsBlockFile& file, std::string* text);

// ---- The record ----

inline constexpr std::uint16_t NO_SOURCE_ID = 0xFFFF;
inline constexpr std::uint32_t AREA_NUMBER_MIN = 1;
inline constexpr std::uint32_t AREA_NUMBER_MAX = 65534;
inline constexpr std::int32_t DATASOURCE_MIN_SCALE = 1;
inline constexpr std::int32_t DATASOURCE_MAX_SCALE = 2000000000;
inline constexpr const char* DEFAULT_ATTRIBUTE_DATABASE = "Attribs.mdb";

// Data source types.
inline constexpr std::int32_t DSTYPE_NATIVE = 1;
inline constexpr std::int32_t DSTYPE_NATIVE_RASTER = 2;
inline constexpr std::int32_t DSTYPE_DEMAND_VECTOR = 3;
inline constexpr std::int32_t DSTYPE_DEMAND_MANAGER = 4;
inline constexpr std::int32_t DSTYPE_DEMAND_RASTER = 6;

// Owned by whoever made it. While the source ID is NO_SOURCE_ID the record may be changed;
// once an ID is given, the guarded setters refuse every change.
class ORBEL_API clsDatasource {
public:
    clsDatasource();
    // The defaults, then the settings of the other record (CopySettings): not a copy, so
    // it is not the copy constructor, which there is none of.
    explicit clsDatasource(const clsDatasource* settingsOf);
    // The liveness token is cleared first as the record goes: a MapDatasource over it then
    // answers "Invalid object".
    ~clsDatasource();
    clsDatasource(const clsDatasource&) = delete;
    clsDatasource& operator=(const clsDatasource&) = delete;

    // The defaults of a new record, every field (the source ID and the pool included);
    // depth ordered is off while [General] SuppressDepthOrderRedraw is on.
    void SetDefaults();
    // Type, attributes, capabilities, the three scales, priority, visible, active, enabled
    // and depth ordered from the other record; the override mask and property override 0.
    void CopySettings(const clsDatasource& other);
    bool MayBeChanged() const { return m_nSourceID == NO_SOURCE_ID; }

    // Guarded: true and changed only while MayBeChanged.
    bool SetSourceID(std::uint16_t id);
    bool SetSourceName(const std::string& name);
    bool SetConnectString(const std::string& text);
    bool SetType(std::int32_t type);
    bool SetMetrics(std::int32_t type, std::uint16_t attributes, std::uint16_t capabilities);
    // A scale of 0 takes its default; a maximum below the minimum trades places with it.
    bool SetRenderMetrics(std::int32_t minScale, std::int32_t maxScale, std::int32_t overviewScale,
                          std::int16_t priority);
    bool SetAttributeDatabase(const std::string& name);

    // Not guarded.
    void SetAttributes(std::uint16_t attributes) { m_nAttributes = attributes; }
    void SetCapabilities(std::uint16_t capabilities) { m_nCapabilities = capabilities; }
    void SetParentSourceID(std::uint16_t id) { m_nParentSourceID = id; }
    void SetDescription(const std::string& text) { m_strDescription = text; }
    // Stored as given whatever the source ID (SetRenderMetrics alone applies its defaults).
    void SetMinScale(std::int32_t scale) { m_nMinScale = scale; }
    void SetMaxScale(std::int32_t scale) { m_nMaxScale = scale; }
    void SetPriority(std::int16_t priority) { m_nPriority = priority; }
    void SetOverrideMask(std::uint32_t mask) { m_nOverrideMask = mask; }
    void SetVisible(bool on) { m_bVisible = on; }
    void SetActive(bool on) { m_bActive = on; }
    void SetEnabled(bool on) { m_bEnabled = on; }
    void SetPropertyOverride(bool on) { m_bPropertyOverride = on; }
    void SetDepthOrdered(bool on) { m_bDepthOrdered = on; }
    // Set for a record made from the registration file; not stored.
    void SetRegistered(bool on) { m_bRegistered = on; }

    const std::string& GetSourceName() const { return m_strName; }
    const std::string& GetDescriptionRef() const { return m_strDescription; }
    std::uint16_t GetSourceID() const { return m_nSourceID; }
    std::uint16_t GetParentSourceID() const { return m_nParentSourceID; }
    bool HasParentSource() const { return m_nParentSourceID < NO_SOURCE_ID; }
    const std::string& GetConnectString() const { return m_strConnect; }
    const std::string& GetAttributeDatabase() const { return m_strAttributeDatabase; }
    std::int32_t GetType() const { return m_nType; }
    std::uint16_t GetAttributes() const { return m_nAttributes; }
    std::uint16_t GetCapabilities() const { return m_nCapabilities; }
    std::int32_t GetMinScale() const { return m_nMinScale; }
    std::int32_t GetMaxScale() const { return m_nMaxScale; }
    std::int32_t GetOverviewScale() const { return m_nOverviewScale; }
    std::int16_t GetPriority() const { return m_nPriority; }
    bool IsVisible() const { return m_bVisible; }
    bool IsActive() const { return m_bActive; }
    bool IsEnabled() const { return m_bEnabled; }
    bool GetPropertyOverride() const { return m_bPropertyOverride; }
    bool IsDepthOrdered() const { return m_bDepthOrdered; }
    bool IsRegistered() const { return m_bRegistered; }
    std::uint32_t GetOverrideMask() const { return m_nOverrideMask; }

    // Area numbers of this source.
    bool TakeAreaNumber(std::uint32_t* number) { return m_AreaNumbers.TakeNext(number); }
    bool ReserveAreaNumber(std::uint32_t number) { return m_AreaNumbers.Take(number); }
    void ReleaseAreaNumber(std::uint32_t number) { m_AreaNumbers.Release(number); }
    const clsIDPool& GetAreaNumbers() const { return m_AreaNumbers; }

    // The stored record: source ID, name, description, connection string, the area-number
    // pool, type, attributes, capabilities, the three scales, priority, visible, active.
    // False with the report "Error writing datasource to file." when writing fails.
    bool WriteTo(clsBlockFile& file) const;
    // Reads the stored record and looks up the attribute database again: [name] DBPath of
    // the registration file named by the settings' [Connections] Registry, "Attribs.mdb"
    // when missing. Fields not stored stay as they were; so does the whole record when the
    // stored one is short or damaged (false).
    bool ReadFrom(clsBlockFile& file);

    // ---- What the automation face keeps beside the record (none of it stored) ----
    clsLiveness& GetLiveness() { return m_Liveness; }
    // The per-style override table; none until made.
    clsPropertyOverrides* GetPropertyOverrides() const { return m_pOverrides.get(); }
    // Makes the table over a copy of the property list (none: an empty table) unless the
    // record has one; answers the table.
    clsPropertyOverrides& MakePropertyOverrides(const clsPropertyList* properties);
    // The group-ID stream: a 16-bit count first. No record has one until something writes it.
    void SetGroupIDStream(std::string bytes) { m_GroupIDStream = std::move(bytes); }
    // The count the stream begins with; 0 without a stream or with one too short to hold it.
    std::int16_t GetGroupIDCount() const;

private:
    clsLiveness m_Liveness;
    std::unique_ptr<clsPropertyOverrides> m_pOverrides;
    std::string m_GroupIDStream;
    std::string m_strName;
    std::string m_strDescription;
    std::uint16_t m_nSourceID = NO_SOURCE_ID;
    std::uint16_t m_nParentSourceID = NO_SOURCE_ID;
    std::string m_strConnect;
    clsIDPool m_AreaNumbers{AREA_NUMBER_MIN, AREA_NUMBER_MAX};
    std::string m_strAttributeDatabase = DEFAULT_ATTRIBUTE_DATABASE;
    std::uint32_t m_nOverrideMask = 0;
    std::int32_t m_nType = -1;
    std::uint16_t m_nAttributes = 0xFFFF;
    std::uint16_t m_nCapabilities = 0;
    std::int32_t m_nMinScale = DATASOURCE_MIN_SCALE;
    std::int32_t m_nMaxScale = DATASOURCE_MAX_SCALE;
    std::int32_t m_nOverviewScale = DATASOURCE_MAX_SCALE;
    std::int16_t m_nPriority = 128;
    bool m_bVisible = true;
    bool m_bActive = true;
    bool m_bEnabled = true;
    bool m_bPropertyOverride = false;
    bool m_bDepthOrdered = true;
    bool m_bRegistered = false;
};
