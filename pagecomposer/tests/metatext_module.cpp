// The meta-text test module (see metatext_module.h): the counting server translates a tag
// into "tag (n)", n counting its translations, and takes the area list; the stray server
// exists only to show that it is never made.
#include <string>

#include "ifaces/TAGSOURCE.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "pagecomposer/tests/metatext_module.h"

namespace {

using namespace platform::com;

// The log is a function-local static, built on first use and shared by both kinds of server.
// metatext_test_log hands out its c_str(), so that pointer holds only until the next Note or
// clear; the fixture copies it at once.
std::string& Log() {
    static std::string log;
    return log;
}

void Note(const std::string& entry) {
    if (!Log().empty()) Log() += "; ";
    Log() += entry;
}

// One class plays both servers: kind_ prefixes the log entries and decides whether IMetaTextAreas
// is answered. The constructor and destructor log too, so a test can follow an instance's whole
// life.
class TagServer final : public IMetaTextServer, public IMetaTextAreas {
public:
    TagServer(ModuleState& module, std::string kind) : lock_(module), kind_(std::move(kind)) { Note(kind_ + " made"); }
    ~TagServer() { Note(kind_ + " freed"); }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown is answered through the IMetaTextServer base, because a COM object must give
        // the same IUnknown pointer each time and this one has two interface bases.
        if (iid == IID_IUnknown || iid == IID_IMetaTextServer)
            *out = static_cast<IMetaTextServer*>(this);
        else if (iid == IID_IMetaTextAreas && kind_ == "counting")
            *out = static_cast<IMetaTextAreas*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        // The new count is kept in a local, as count_ is gone once the object has deleted itself.
        const ULONG count = --count_;
        if (count == 0) delete this;
        return count;
    }

    HRESULT SupportedTags(BSTR* tags) override {
        if (!tags) return E_POINTER;
        *tags = bstr_from_utf8("<DATE>,<SHEET>");
        return S_OK;
    }
    HRESULT Begin() override {
        Note(kind_ + " begin");
        return S_OK;
    }
    HRESULT End() override {
        Note(kind_ + " end");
        return S_OK;
    }
    HRESULT Translate(BSTR metaTag, BSTR* translation) override {
        const std::string tag = bstr_to_utf8(metaTag);
        // Logged before the pointer check, so a call without an output pointer still shows in the
        // log.
        Note(kind_ + " translate " + tag);
        if (!translation) return E_POINTER;
        // The output is left untouched and the number is not used up. Otherwise the first tag gets
        // 1, the second 2, and a new instance starts at 1 again.
        if (tag == metatext_test::kSilentTag) return S_OK;
        *translation = bstr_from_utf8(tag + " (" + std::to_string(++translations_) + ")");
        return S_OK;
    }
    HRESULT SetAvailableAreas(BSTR areas) override {
        Note(kind_ + " areas '" + bstr_to_utf8(areas) + "'");
        return S_OK;
    }

private:
    ModuleLock lock_;
    std::string kind_;
    ULONG count_ = 0;
    int translations_ = 0;
};

// A new TagServer has a count of 0, so the AddRef here gives the caller its one reference; the
// matching Release frees the object.
HRESULT makeCounting(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IMetaTextServer*>(new TagServer(module, "counting"));
    (*object)->AddRef();
    return S_OK;
}

HRESULT makeStray(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IMetaTextServer*>(new TagServer(module, "stray"));
    (*object)->AddRef();
    return S_OK;
}

constexpr const char* kCountingScript = R"(
HKCR
{
    Orbel.CountingTags.1 = s 'Counting Tags'
    {
        CLSID = s '{3C61D0A1-52E4-4B7E-9A10-6E210B447D91}'
    }
    NoRemove CLSID
    {
        ForceRemove {3C61D0A1-52E4-4B7E-9A10-6E210B447D91} = s 'Counting Tags'
        {
            ProgID = s 'Orbel.CountingTags.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'Implemented Categories'
            {
                {00CDEE6C-7C24-819E-5ED4-9506B60F48E6}
            }
        }
    }
}
)";

// Unlike the counting script, this one has no 'Implemented Categories' key. That difference is
// what the category test relies on.
constexpr const char* kStrayScript = R"(
HKCR
{
    Orbel.StrayTags.1 = s 'Stray Tags'
    {
        CLSID = s '{3C61D0A2-52E4-4B7E-9A10-6E210B447D91}'
    }
    NoRemove CLSID
    {
        ForceRemove {3C61D0A2-52E4-4B7E-9A10-6E210B447D91} = s 'Stray Tags'
        {
            ProgID = s 'Orbel.StrayTags.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
        }
    }
}
)";

// Each identifier must agree with the CLSID written out in its script.
const ModuleClass classes[] = {
    {metatext_test::CLSID_CountingTags, &makeCounting, false, kCountingScript},
    {metatext_test::CLSID_StrayTags, &makeStray, false, kStrayScript},
};

}  // namespace

ORB_COM_MODULE(classes)

PLATFORM_MODULE_ENTRY const char* metatext_test_log() { return Log().c_str(); }
PLATFORM_MODULE_ENTRY void metatext_test_clear() { Log().clear(); }
