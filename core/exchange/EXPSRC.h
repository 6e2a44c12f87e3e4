// The export source: the engine's side of an export through a filter module. It offers the
// export to the filters of category "Export" that list the file's format; a filter pulls
// the features of a feature-ID list through the source's interfaces, fetches their areas,
// opens tables and reports progress and messages.
//
// The interfaces below are a binary contract with separately built filter modules: their
// identifiers and the order of their members are fixed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/exchange/IMPSINK.h"
#include "core/export.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "orbel/NOTIFY.h"
#include "platform/com/com.h"

class clsCoreDoc;
class clsFeatureIDFile;
class clsNamedValueArray;

inline constexpr IID IID_IMapExportFilter{0xB1CB44B3, 0xB718, 0xD6A5, {0x97, 0x02, 0xA9, 0x8C, 0xDC, 0x01, 0x1E, 0x66}};
inline constexpr IID IID_IMapExportSource{0x9F93B653, 0x9476, 0xFA28, {0x97, 0x02, 0xA9, 0x8C, 0xDC, 0x01, 0x1E, 0x66}};

// Implemented by export filters.
class IMapExportFilter : public IUnknown {
public:
    // Writes the file from the features the source offers (count of them announced); S_OK
    // on success.
    virtual HRESULT Export(const char* path, std::int32_t count, IUnknown* source) = 0;
    // The record is the callee's.
    virtual HRESULT SetOption(clsNamedValue option) = 0;
    // Never called by the engine; filters answer E_NOTIMPL.
    virtual HRESULT Reserved(std::int32_t value) = 0;

protected:
    ~IMapExportFilter() = default;
};

class IMapExportSource : public IUnknown {
public:
    // The next feature (its IUnknown, with a reference); S_FALSE and null when none is left.
    virtual HRESULT NextFeature(IUnknown** out) = 0;
    // The area of that ID as IMapTransferArea.
    virtual HRESULT GetArea(std::int32_t areaID, void** out) = 0;

protected:
    ~IMapExportSource() = default;
};

class ORBEL_API clsExportSource : public clsUnknown {
public:
    // Reference count 1. The document's features are exported (the current one when none).
    explicit clsExportSource(clsCoreDoc* doc);
    ~clsExportSource() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    ULONG Release() override { return clsUnknown::Release(); }

    // Offers the file to each "Export" filter whose FileFormats hold its extension (case
    // ignored; no fall-back for other filters), in the manager's order, with the options,
    // until one answers S_OK: then 0, else -1. The list is read, not owned; features not
    // later than the time filter (0: none) are skipped.
    std::int32_t RunExport(const char* path, clsFeatureIDFile* features, std::int32_t total, std::uint32_t timeFilter,
                           clsNamedValueArray* options);

    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    bool Notify(std::int32_t code, void* parameter) { return m_Notifier.Notify(code, parameter, this); }
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);
    static ::NotifyCallback GetNotifyCallback() { return &clsExportSource::NotifyCallback; }
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);

    std::int32_t GetDelivered() const { return m_nDelivered; }
    // The last percentage SetProgress sent, shared by every source of the engine (0 at first).
    static std::int16_t GetLastProgress();

private:
    struct SourceFace;
    struct StatusFace;
    struct RecordsetFace;

    HRESULT DoNextFeature(IUnknown** out);
    HRESULT DoGetArea(std::int32_t areaID, void** out);
    HRESULT DoSetProgress(std::int16_t percent);
    HRESULT DoShowStatus(const char* text);
    HRESULT DoReportMessage(const char* text, std::int32_t level);

    std::unique_ptr<SourceFace> m_pSourceFace;
    std::unique_ptr<StatusFace> m_pStatusFace;
    std::unique_ptr<RecordsetFace> m_pRecordsetFace;
    clsFeatureIDFile* m_pFeatures = nullptr;
    std::int32_t m_nTotal = 0;
    std::int32_t m_nDelivered = 0;
    std::uint32_t m_nTimeFilter = 0;
    clsCoreDoc* m_pDoc;
    clsNotifier m_Notifier;
};
