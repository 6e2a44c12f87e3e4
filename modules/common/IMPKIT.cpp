/*
 * Turns degrees into binary angles, stamps the heads of creation records, builds and matches named
 * values, and manages the interfaces and lifetime of an import filter. An import calls Take on its
 * sink first; the status calls then go through the optional second interface and do nothing
 * without it. The filter keeps one reference count, reached through its inner IUnknown, and passes
 * its own IUnknown calls to the outer object when it has one.
 */
#include "modules/common/IMPKIT.h"

#include <cmath>
#include <cstring>

#include "platform/sys/sys.h"

namespace impkit {

BinaryAngle DirectionToBinaryAngle(double degrees) { return DegreesToBinaryAngle(degrees); }

std::uint32_t SweepToBinaryAngle(double degrees) {
    if (degrees < 0.0) degrees += 360.0;
    return static_cast<std::uint32_t>(DegreesToBinaryAngle(degrees));
}

void FillCreationHead(clsTrevastObjectState& head, const CLSID& kind, std::int32_t length, std::uint32_t timestamp) {
    head.version = 256;
    head.size = length;
    head.stateType = kind;
    head.areaID = NO_ID;
    head.id = NO_ID;
    head.timestamp = timestamp;
    head.charSize = 0x7FFF;
}

bool IsOption(const clsNamedValue& option, const char* name, std::int32_t type) {
    const char* given = option.GetName();
    if (!given || !name || !platform::sys::equalsNoCase(given, name)) return false;
    const std::int32_t actual = option.GetType();
    // Both text types count as one here, so an option given as CV_TEXT passes a check for
    // CV_TEXT2.
    if (type == CV_TEXT || type == CV_TEXT2) return actual == CV_TEXT || actual == CV_TEXT2;
    return actual == type;
}

clsNamedValue LongValue(const char* name, std::int32_t value) {
    clsNamedValue v(name, CV_LONG);
    v.Value.Long = value;
    return v;
}

clsNamedValue TextValue(const char* name, const char* text) {
    clsNamedValue v(name, CV_TEXT2);
    v.Value.Text = text;
    return v;
}

clsNamedValue IdentifierValue(const char* name, std::int32_t area, std::int32_t feature) {
    clsNamedValue v(name, CV_WORD);
    const std::int32_t pair[2] = {area, feature};
    std::memcpy(v.Value.Raw, pair, sizeof pair);
    return v;
}

HRESULT clsImportInterfaces::Take(IUnknown* sink) {
    // The former interfaces go first, whatever follows: after a failed call both pointers are
    // null, and a new sink never sits beside an old status.
    Release();
    if (!sink) return E_INVALIDARG;
    if (FAILED(sink->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&m_pSink))) || !m_pSink) {
        m_pSink = nullptr;
        return E_NOINTERFACE;
    }
    if (FAILED(sink->QueryInterface(IID_IMapImportStatus, reinterpret_cast<void**>(&m_pStatus)))) m_pStatus = nullptr;
    return S_OK;
}

void clsImportInterfaces::Release() {
    if (m_pStatus) m_pStatus->Release();
    if (m_pSink) m_pSink->Release();
    m_pStatus = nullptr;
    m_pSink = nullptr;
}

void clsImportInterfaces::Progress(std::int32_t percent) const {
    if (!m_pStatus) return;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    m_pStatus->SetProgress(static_cast<std::int16_t>(percent));
}

void clsImportInterfaces::ShowStatus(const char* text) const {
    if (m_pStatus) m_pStatus->ShowStatus(text);
}

void clsImportInterfaces::ReportMessage(const char* text, std::int32_t level) const {
    if (m_pStatus) m_pStatus->ReportMessage(text, level);
}

// ---- IUnknown and aggregation ----

HRESULT clsAggregatableFilter::InnerUnknown::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) *out = static_cast<IUnknown*>(this);
    else if (iid == IID_IMapImportFilter) *out = static_cast<IMapImportFilter*>(owner);
    else return E_NOINTERFACE;
    // Counts through the pointer handed out: the inner IUnknown raises the filter's own count,
    // while an aggregated filter's interface raises the outer object's, where its later Release
    // goes too.
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
}

// The count starts at 0, so whoever creates the filter must take a reference before releasing one.
ULONG clsAggregatableFilter::InnerUnknown::AddRef() { return ++owner->m_nReferences; }

ULONG clsAggregatableFilter::InnerUnknown::Release() {
    // Kept in a local because the inner object is a member of the filter: after the delete neither
    // may be read.
    const ULONG count = --owner->m_nReferences;
    if (count == 0) delete owner;
    return count;
}

HRESULT clsAggregatableFilter::QueryInterface(REFIID iid, void** out) {
    return m_pOuter ? m_pOuter->QueryInterface(iid, out) : m_Inner.QueryInterface(iid, out);
}
ULONG clsAggregatableFilter::AddRef() { return m_pOuter ? m_pOuter->AddRef() : m_Inner.AddRef(); }
ULONG clsAggregatableFilter::Release() { return m_pOuter ? m_pOuter->Release() : m_Inner.Release(); }

}  // namespace impkit
