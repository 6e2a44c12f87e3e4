// The meta-text property dialog's test module (see metatext_servers.h).
#include <string>
#include <utility>

#include "ifaces/TAGSOURCE.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "plot/tests/metatext_servers.h"

namespace {

using namespace platform::com;

// One log for all servers of the module, built on first use, so it exists before the first entry
// is noted.
std::string& Log() {
    static std::string log;
    return log;
}

// The separator goes only between entries: "three made" and then "three freed" read "three made;
// three freed".
void Note(const std::string& entry) {
    if (!Log().empty()) Log() += "; ";
    Log() += entry;
}

// A server that answers with a fixed tag list and notes its own making and freeing, which lets a
// test see how long a caller held it.
class TagServer final : public IMetaTextServer {
public:
    TagServer(ModuleState& module, std::string kind, std::string tags)
        : lock_(module), kind_(std::move(kind)), tags_(std::move(tags)) {
        Note(kind_ + " made");
    }
    ~TagServer() { Note(kind_ + " freed"); }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The output is already null here, so a refused interface never leaves the caller with an
        // old pointer.
        if (iid != IID_IUnknown && iid != IID_IMetaTextServer) return E_NOINTERFACE;
        *out = static_cast<IMetaTextServer*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        // Kept in a local because the object may be gone after delete, and count_ must not be read
        // then.
        const ULONG count = --count_;
        if (count == 0) delete this;
        return count;
    }

    HRESULT SupportedTags(BSTR* tags) override {
        if (!tags) return E_POINTER;
        *tags = bstr_from_utf8(tags_);
        return S_OK;
    }
    HRESULT Begin() override { return S_OK; }
    HRESULT End() override { return S_OK; }
    // The answer shows who translated what: the "three" server turns "<SHEET>" into "three
    // <SHEET>".
    HRESULT Translate(BSTR metaTag, BSTR* translation) override {
        if (!translation) return E_POINTER;
        *translation = bstr_from_utf8(kind_ + " " + bstr_to_utf8(metaTag));
        return S_OK;
    }

private:
    // Declared first and so destroyed last, after the strings.
    ModuleLock lock_;
    std::string kind_, tags_;
    // Starts at 0; the AddRef in makeThree or makeNone brings it to 1, and that reference belongs
    // to the caller.
    ULONG count_ = 0;
};

HRESULT makeThree(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IMetaTextServer*>(new TagServer(module, "three", metatext_servers::kThreeTags));
    (*object)->AddRef();
    return S_OK;
}

HRESULT makeNone(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IMetaTextServer*>(new TagServer(module, "none", ""));
    (*object)->AddRef();
    return S_OK;
}

// The category id is the one the opening test asks the view for, and value 2 under AuxUserType is
// the short name shown in the list. The class id must agree with CLSID_ThreeTags.
constexpr const char* kThreeScript = R"(
HKCR
{
    Orbel.ThreeTags.1 = s 'Three Tags Server'
    {
        CLSID = s '{5B0E7C31-1D2A-4F60-8C3B-219A470E6D12}'
    }
    NoRemove CLSID
    {
        ForceRemove {5B0E7C31-1D2A-4F60-8C3B-219A470E6D12} = s 'Three Tags Server'
        {
            ProgID = s 'Orbel.ThreeTags.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            AuxUserType
            {
                2 = s 'Three Tags'
            }
            'Implemented Categories'
            {
                {00CDEE6C-7C24-819E-5ED4-9506B60F48E6}
            }
        }
    }
}
)";

constexpr const char* kNoneScript = R"(
HKCR
{
    Orbel.NoTags.1 = s 'No Tags Server'
    {
        CLSID = s '{5B0E7C32-1D2A-4F60-8C3B-219A470E6D12}'
    }
    NoRemove CLSID
    {
        ForceRemove {5B0E7C32-1D2A-4F60-8C3B-219A470E6D12} = s 'No Tags Server'
        {
            ProgID = s 'Orbel.NoTags.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            AuxUserType
            {
                2 = s 'No Tags'
            }
            'Implemented Categories'
            {
                {00CDEE6C-7C24-819E-5ED4-9506B60F48E6}
            }
        }
    }
}
)";

// Ties each class id to the function that makes the server and the script that registers it; a
// further server needs a row here.
const ModuleClass classes[] = {
    {metatext_servers::CLSID_ThreeTags, &makeThree, false, kThreeScript},
    {metatext_servers::CLSID_NoTags, &makeNone, false, kNoneScript},
};

}  // namespace

ORB_COM_MODULE(classes)

PLATFORM_MODULE_ENTRY const char* metatext_servers_log() { return Log().c_str(); }
// Empties the log for all servers at once. A pointer obtained earlier from metatext_servers_log
// does not keep the old text.
PLATFORM_MODULE_ENTRY void metatext_servers_clear() { Log().clear(); }
