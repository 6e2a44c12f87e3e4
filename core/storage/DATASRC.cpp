/*
 * Keeps the settings of one data source in memory and moves them to and from a block file as a
 * fixed sequence of little-endian fields. Small helpers encode bytes, shorts, longs and counted
 * strings; WriteTo and ReadFrom are built from them and must name the same fields in the same
 * order, since the record carries no field tags. Every guarded setter first asks MayBeChanged, so
 * the source ID acts as a seal: set the other guarded fields first and the ID last. ReadFrom and
 * CopySettings write the members directly and pass that seal by.
 */
#include "core/storage/DATASRC.h"

#include <exception>
#include <utility>

#include "core/objects/PROPERTY.h"
#include "core/storage/BLKFILE.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/bytes.h"

namespace sys = platform::sys;

// ---- Field encodings ----

void WriteBytes(clsBlockFile& file, const void* data, std::uint32_t n) { file.WriteBytes(data, n); }

void WriteByte(clsBlockFile& file, std::uint8_t value) { file.WriteBytes(&value, 1); }

// The cast keeps the bit pattern, so unsigned 16-bit fields go through here too: 65535 arrives as
// -1 and is stored as FF FF.
void WriteShort(clsBlockFile& file, std::int16_t value) {
    std::uint8_t b[2];
    sys::putLE16(b, static_cast<std::uint16_t>(value));
    file.WriteBytes(b, sizeof b);
}

void WriteLong(clsBlockFile& file, std::int32_t value) {
    std::uint8_t b[4];
    sys::putLE32(b, static_cast<std::uint32_t>(value));
    file.WriteBytes(b, sizeof b);
}

// The length is tested before the first byte goes out, so a refusal leaves the file position
// alone. "abc" is stored as 03 00 61 62 63 and an empty text as 00 00 alone.
bool WriteCountedString(clsBlockFile& file, const std::string& text) {
    if (text.size() > COUNTED_STRING_MAX) return false;
    WriteShort(file, static_cast<std::int16_t>(text.size()));
    if (!text.empty()) file.WriteBytes(text.data(), static_cast<std::uint32_t>(text.size()));
    return true;
}

bool ReadByte(clsBlockFile& file, std::uint8_t* value) { return file.ReadBytes(value, 1) == 1; }

// The value is stored only after both bytes have arrived, so a short read leaves the caller's
// variable as it was.
bool ReadShort(clsBlockFile& file, std::int16_t* value) {
    std::uint8_t b[2];
    if (file.ReadBytes(b, sizeof b) != sizeof b) return false;
    *value = static_cast<std::int16_t>(sys::getLE16(b));
    return true;
}

bool ReadLong(clsBlockFile& file, std::int32_t* value) {
    std::uint8_t b[4];
    if (file.ReadBytes(b, sizeof b) != sizeof b) return false;
    *value = static_cast<std::int32_t>(sys::getLE32(b));
    return true;
}

bool ReadCountedString(clsBlockFile& file, std::string* text) {
    std::int16_t length = 0;
    // The sign test comes before the buffer is made: a stored FF FF reads as -1, which would
    // otherwise turn into a huge size. What passes asks for at most 32767 bytes.
    if (!ReadShort(file, &length) || length < 0) return false;
    std::string read(static_cast<std::size_t>(length), '\0');
    if (length > 0 && file.ReadBytes(read.data(), static_cast<std::uint32_t>(length)) != static_cast<std::uint32_t>(length))
        return false;
    *text = std::move(read);
    return true;
}

// ---- clsDatasource ----

clsDatasource::clsDatasource() { SetDefaults(); }

// Name, source ID and connection string stay at their defaults, so the new record is still open to
// the guarded setters even when the other one has an ID.
clsDatasource::clsDatasource(const clsDatasource* settingsOf) {
    SetDefaults();
    if (settingsOf) CopySettings(*settingsOf);
}

clsDatasource::~clsDatasource() { m_Liveness.Clear(); }

// Clearing the source ID opens the record to the guarded setters again. The liveness token, the
// override table and the group-ID stream are not touched.
void clsDatasource::SetDefaults() {
    m_strName.clear();
    m_strDescription.clear();
    m_nSourceID = NO_SOURCE_ID;
    m_nParentSourceID = NO_SOURCE_ID;
    m_strConnect.clear();
    m_AreaNumbers.Reset();
    m_strAttributeDatabase = DEFAULT_ATTRIBUTE_DATABASE;
    m_nOverrideMask = 0;
    // -1 is none of the DSTYPE values, so a dataset that tests the type refuses the record until
    // one is set.
    m_nType = -1;
    m_nAttributes = 0xFFFF;
    m_nCapabilities = 0;
    m_nMinScale = DATASOURCE_MIN_SCALE;
    m_nMaxScale = DATASOURCE_MAX_SCALE;
    m_nOverviewScale = DATASOURCE_MAX_SCALE;
    m_nPriority = 128;
    m_bVisible = true;
    m_bActive = true;
    m_bEnabled = true;
    m_bPropertyOverride = false;
    m_bRegistered = false;
    m_bDepthOrdered = ReadProfileInt("General", "SuppressDepthOrderRedraw", 0) == 0;
}

// What identifies a source is left out: name, description, both IDs, connection string, attribute
// database and the pool of area numbers.
void clsDatasource::CopySettings(const clsDatasource& other) {
    m_nType = other.m_nType;
    m_nAttributes = other.m_nAttributes;
    m_nCapabilities = other.m_nCapabilities;
    m_nMinScale = other.m_nMinScale;
    m_nMaxScale = other.m_nMaxScale;
    m_nOverviewScale = other.m_nOverviewScale;
    m_nPriority = other.m_nPriority;
    m_bVisible = other.m_bVisible;
    m_bActive = other.m_bActive;
    m_bEnabled = other.m_bEnabled;
    m_bDepthOrdered = other.m_bDepthOrdered;
    m_nOverrideMask = 0;
    m_bPropertyOverride = false;
}

// Giving a real ID closes the record: from then on this setter refuses as well, so an ID cannot be
// replaced through it.
bool clsDatasource::SetSourceID(std::uint16_t id) {
    if (!MayBeChanged()) return false;
    m_nSourceID = id;
    return true;
}

bool clsDatasource::SetSourceName(const std::string& name) {
    if (!MayBeChanged()) return false;
    m_strName = name;
    return true;
}

bool clsDatasource::SetConnectString(const std::string& text) {
    if (!MayBeChanged()) return false;
    m_strConnect = text;
    return true;
}

bool clsDatasource::SetType(std::int32_t type) {
    if (!MayBeChanged()) return false;
    m_nType = type;
    return true;
}

bool clsDatasource::SetMetrics(std::int32_t type, std::uint16_t attributes, std::uint16_t capabilities) {
    if (!MayBeChanged()) return false;
    m_nType = type;
    m_nAttributes = attributes;
    m_nCapabilities = capabilities;
    return true;
}

bool clsDatasource::SetRenderMetrics(std::int32_t minScale, std::int32_t maxScale, std::int32_t overviewScale,
                                     std::int16_t priority) {
    if (!MayBeChanged()) return false;
    // Zeros are replaced before the order is checked, so that a 0 meaning "default" is not taken
    // for a small maximum. (5000, 0) gives 5000 to 2000000000, while (50000, 1000) trades places
    // and gives 1000 to 50000.
    if (minScale == 0) minScale = DATASOURCE_MIN_SCALE;
    if (maxScale == 0) maxScale = DATASOURCE_MAX_SCALE;
    if (overviewScale == 0) overviewScale = DATASOURCE_MAX_SCALE;
    if (maxScale < minScale) std::swap(minScale, maxScale);
    m_nMinScale = minScale;
    m_nMaxScale = maxScale;
    m_nOverviewScale = overviewScale;
    m_nPriority = priority;
    return true;
}

bool clsDatasource::SetAttributeDatabase(const std::string& name) {
    if (!MayBeChanged()) return false;
    m_strAttributeDatabase = name;
    return true;
}

bool clsDatasource::WriteTo(clsBlockFile& file) const {
    // A text that a counted string cannot hold would leave a record that reads back wrong:
    // refuse before writing anything.
    for (const std::string* text : {&m_strName, &m_strDescription, &m_strConnect}) {
        if (text->size() > COUNTED_STRING_MAX) {
            CORE_REPORT(CORE_ERROR, "Error writing datasource to file.");
            return false;
        }
    }
    try {
        WriteShort(file, static_cast<std::int16_t>(m_nSourceID));
        // The answers of the three string writes can be ignored, because the loop above has
        // already ruled out the only length they refuse.
        WriteCountedString(file, m_strName);
        WriteCountedString(file, m_strDescription);
        WriteCountedString(file, m_strConnect);
        m_AreaNumbers.Save(file);
        WriteLong(file, m_nType);
        WriteShort(file, static_cast<std::int16_t>(m_nAttributes));
        WriteShort(file, static_cast<std::int16_t>(m_nCapabilities));
        WriteLong(file, m_nMinScale);
        WriteLong(file, m_nMaxScale);
        WriteLong(file, m_nOverviewScale);
        WriteShort(file, m_nPriority);
        WriteByte(file, m_bVisible ? 1 : 0);
        WriteByte(file, m_bActive ? 1 : 0);
        // Failures show in two ways: a write that throws ends in the handler below with a report,
        // and a file that is merely no longer good answers false here.
        return file.IsGood();
    } catch (const std::exception&) {
        CORE_REPORT(CORE_ERROR, "Error writing datasource to file.");
        return false;
    }
}

bool clsDatasource::ReadFrom(clsBlockFile& file) {
    // Read into a staging copy, so that a short or damaged record changes nothing.
    std::int16_t id = 0;
    std::string name;
    std::string description;
    std::string connect;
    // The pool loads into a copy of this record's own, so a failure further on leaves the numbers
    // already handed out untouched.
    clsIDPool pool(m_AreaNumbers);
    std::int32_t type = 0;
    std::int16_t attributes = 0;
    std::int16_t capabilities = 0;
    std::int32_t minScale = 0;
    std::int32_t maxScale = 0;
    std::int32_t overviewScale = 0;
    std::int16_t priority = 0;
    std::uint8_t visible = 0;
    std::uint8_t active = 0;
    if (!ReadShort(file, &id) || !ReadCountedString(file, &name) || !ReadCountedString(file, &description) ||
        !ReadCountedString(file, &connect) || !pool.Load(file) || !ReadLong(file, &type) ||
        !ReadShort(file, &attributes) || !ReadShort(file, &capabilities) || !ReadLong(file, &minScale) ||
        !ReadLong(file, &maxScale) || !ReadLong(file, &overviewScale) || !ReadShort(file, &priority) ||
        !ReadByte(file, &visible))
        return false;

    // The database is looked up under the name just read, not m_strName, which still holds the old
    // name at this point.
    const std::string registry = GetConfigString("Connections", "Registry", "N\\A");
    std::string database = GetConfigString(name.c_str(), "DBPath", DEFAULT_ATTRIBUTE_DATABASE, registry.c_str());

    if (!ReadByte(file, &active) || !file.IsGood()) return false;

    // No read is left that could fail, so the members change together from here on. They are set
    // directly, not through the guarded setters, which would refuse on a record that already has
    // an ID.
    m_nSourceID = static_cast<std::uint16_t>(id);
    m_strName = std::move(name);
    m_strDescription = std::move(description);
    m_strConnect = std::move(connect);
    m_AreaNumbers = pool;
    m_nType = type;
    m_nAttributes = static_cast<std::uint16_t>(attributes);
    m_nCapabilities = static_cast<std::uint16_t>(capabilities);
    m_nMinScale = minScale;
    m_nMaxScale = maxScale;
    m_nOverviewScale = overviewScale;
    m_nPriority = priority;
    // Any byte other than 0 counts as true, though the writer stores just 0 or 1.
    m_bVisible = visible != 0;
    m_strAttributeDatabase = std::move(database);
    m_bActive = active != 0;
    return true;
}

// ---- Beside the record ----

clsPropertyOverrides& clsDatasource::MakePropertyOverrides(const clsPropertyList* properties) {
    // The property list matters on the first call alone; later calls answer the existing table and
    // ignore the list they are given.
    if (!m_pOverrides) m_pOverrides = std::make_unique<clsPropertyOverrides>(properties);
    return *m_pOverrides;
}

std::int16_t clsDatasource::GetGroupIDCount() const {
    // The count needs two bytes, so a shorter stream is answered before it is read. A stream
    // beginning 03 00 gives 3.
    if (m_GroupIDStream.size() < 2) return 0;
    return static_cast<std::int16_t>(sys::getLE16(reinterpret_cast<const std::uint8_t*>(m_GroupIDStream.data())));
}
