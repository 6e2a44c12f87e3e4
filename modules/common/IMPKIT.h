// What the import modules share on their side of the import sink: angles in the engine's
// binary form, creation records filled as the engine reads them, option matching, the rows
// handed to Query, and the sink and status interfaces one import holds.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/exchange/IMPSINK.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/COREVAR.h"
#include "orbel/DPOINT.h"
#include "platform/com/com.h"

namespace impkit {

// The identifier fields of a record that names no area or feature yet.
inline constexpr std::int32_t NO_ID = 0x7FFFFFFF;
// A sweep one unit short of the whole turn: a full circle for the DGN and DXF readers.
inline constexpr std::uint32_t FULL_TURN_SWEEP = 0xFFFFFFFFu;

// A direction in degrees (any value) as a binary angle, half away from zero.
BinaryAngle DirectionToBinaryAngle(double degrees);
// A sweep in degrees: a negative one first gets a turn added, so 360 (and -360) give 0,
// the engine's own full circle.
std::uint32_t SweepToBinaryAngle(double degrees);

// The common head of a creation record: word 256, the record's length and class, both
// identifiers unassigned, the timestamp (1: none) and the 0x7FFF word. The rest of the
// record keeps the engine's defaults.
void FillCreationHead(clsTrevastObjectState& head, const CLSID& kind, std::int32_t length, std::uint32_t timestamp);
template <class Record>
Record NewCreationRecord(const CLSID& kind, std::uint32_t timestamp) {
    Record record;
    FillCreationHead(record.header, kind, static_cast<std::int32_t>(sizeof(Record)), timestamp);
    return record;
}

// True when the option has this name (case ignored) and this type; a text option matches
// either text type. A known name with another type is no match: the caller refuses it as
// it refuses an unknown one.
bool IsOption(const clsNamedValue& option, const char* name, std::int32_t type);

// Row values for Query; the texts stay the caller's.
clsNamedValue LongValue(const char* name, std::int32_t value);
clsNamedValue TextValue(const char* name, const char* text);
// An identifier pair (area, feature).
clsNamedValue IdentifierValue(const char* name, std::int32_t area, std::int32_t feature);

// The sink's two faces for one import, released on every way out. The status face may be
// missing; the calls below then do nothing.
class clsImportInterfaces {
public:
    clsImportInterfaces() = default;
    ~clsImportInterfaces() { Release(); }
    clsImportInterfaces(const clsImportInterfaces&) = delete;
    clsImportInterfaces& operator=(const clsImportInterfaces&) = delete;

    // S_OK with the sink's IMapImportSink (and its IMapImportStatus when it has one);
    // E_NOINTERFACE when it lacks the first, E_INVALIDARG without a sink.
    HRESULT Take(IUnknown* sink);
    void Release();

    IMapImportSink* Sink() const { return m_pSink; }
    IMapImportStatus* Status() const { return m_pStatus; }
    // Held within 0..100.
    void Progress(std::int32_t percent) const;
    void ShowStatus(const char* text) const;
    void ReportMessage(const char* text, std::int32_t level) const;

private:
    IMapImportSink* m_pSink = nullptr;
    IMapImportStatus* m_pStatus = nullptr;
};

// An import filter that may be aggregated: with an outer object its IUnknown calls go to the
// outer one, which holds Inner(), the filter's own IUnknown. The last release through
// Inner() deletes the filter.
class clsAggregatableFilter : public IMapImportFilter {
public:
    explicit clsAggregatableFilter(IUnknown* outer) : m_pOuter(outer) { m_Inner.owner = this; }
    virtual ~clsAggregatableFilter() = default;
    clsAggregatableFilter(const clsAggregatableFilter&) = delete;
    clsAggregatableFilter& operator=(const clsAggregatableFilter&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    IUnknown* Inner() { return &m_Inner; }

private:
    // The non-delegating IUnknown.
    struct InnerUnknown final : IUnknown {
        clsAggregatableFilter* owner = nullptr;
        HRESULT QueryInterface(REFIID iid, void** out) override;
        ULONG AddRef() override;
        ULONG Release() override;
    };
    InnerUnknown m_Inner;
    IUnknown* m_pOuter = nullptr;
    std::atomic<ULONG> m_nReferences{0};
};

}  // namespace impkit
