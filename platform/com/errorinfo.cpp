/*
 * Builds error records as COM objects and keeps at most one current record per thread. A failing
 * object wraps an ErrorRecord with make_error_info and stores it with set_error_info; the caller
 * on the same thread takes it back and unpacks it with read_error_info. SetErrorInfo and
 * GetErrorInfo drive the same slot with raw pointers and HRESULTs.
 */
#include "platform/com/errorinfo.h"

namespace platform::com {

namespace {

// An empty text becomes a null BSTR, which is how the getters report an unset field.
BSTR copy_text(const std::string& text) { return text.empty() ? nullptr : bstr_from_utf8(text); }

class ErrorInfoObject final : public ObjectBase<ErrorInfoObject, IErrorInfo> {
public:
    explicit ErrorInfoObject(ErrorRecord record) : record_(std::move(record)) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<ErrorInfoObject, IErrorInfo>(IID_IErrorInfo)};
        return map;
    }

    HRESULT GetGUID(GUID* out) override { return out ? (*out = record_.guid, S_OK) : E_POINTER; }
    HRESULT GetSource(BSTR* out) override { return out ? (*out = copy_text(record_.source), S_OK) : E_POINTER; }
    HRESULT GetDescription(BSTR* out) override {
        return out ? (*out = copy_text(record_.description), S_OK) : E_POINTER;
    }
    HRESULT GetHelpFile(BSTR* out) override { return out ? (*out = copy_text(record_.help_file), S_OK) : E_POINTER; }
    HRESULT GetHelpContext(DWORD* out) override { return out ? (*out = record_.help_context, S_OK) : E_POINTER; }

private:
    ErrorRecord record_;
};

// One slot per thread, so a record set on one thread can't be taken on another.
thread_local Ptr<IErrorInfo> t_current;

}  // namespace

Ptr<IErrorInfo> make_error_info(const ErrorRecord& record) {
    Ptr<ErrorInfoObject> object = make_object<ErrorInfoObject>(record);
    return Ptr<IErrorInfo>::adopt(object.detach());
}

ErrorRecord read_error_info(IErrorInfo* info) {
    ErrorRecord r;
    if (!info) return r;
    info->GetGUID(&r.guid);
    BStr text;
    // Each text is copied only when its getter succeeds; a refused one stays empty, and a null
    // info gives a wholly default record.
    if (SUCCEEDED(info->GetSource(text.receive()))) r.source = text.utf8();
    if (SUCCEEDED(info->GetDescription(text.receive()))) r.description = text.utf8();
    if (SUCCEEDED(info->GetHelpFile(text.receive()))) r.help_file = text.utf8();
    info->GetHelpContext(&r.help_context);
    return r;
}

void set_error_info(Ptr<IErrorInfo> info) { t_current = std::move(info); }

Ptr<IErrorInfo> take_error_info() { return std::exchange(t_current, nullptr); }

Ptr<IErrorInfo> take_error_info_for(IUnknown* object, REFIID iid) {
    // Taken before the support check, so a record that is refused below is already out of the
    // slot.
    Ptr<IErrorInfo> info = take_error_info();
    if (!info) return info;
    Ptr<ISupportErrorInfo> support = Ptr<ISupportErrorInfo>::query(object, IID_ISupportErrorInfo);
    if (!support || support->InterfaceSupportsErrorInfo(iid) != S_OK) return nullptr;
    return info;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    set_error_info(Ptr<IErrorInfo>::retain_raw(info));
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** out) {
    if (!out) return E_POINTER;
    *out = take_error_info().detach();
    // An empty slot is no failure: S_FALSE passes SUCCEEDED, so callers must test for it or for
    // null.
    return *out ? S_OK : S_FALSE;
}

}  // namespace platform::com
