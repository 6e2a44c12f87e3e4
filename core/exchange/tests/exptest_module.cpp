// The export test module (see exptest_module.h). Its script writes the class, its program
// name and the engine's module key with a FileFormats sub-key (which the tests remove to see
// whether registration ran again). It reaches the engine only through the source's faces.
#include "core/exchange/EXPSRC.h"
#include "core/exchange/tests/exptest_module.h"
#include "platform/com/factory.h"

namespace {

using namespace platform::com;

// One record serves every filter the module makes, since a filter deletes itself on its last
// Release. Tests read, reset and switch it through the pointer from exptest_log.
exptest::Log g_log;

// Holds a ModuleLock on its module for as long as it lives.
class Filter final : public IMapExportFilter {
public:
    explicit Filter(ModuleState& module) : m_Lock(module) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IMapExportFilter) return E_NOINTERFACE;
        *out = static_cast<IMapExportFilter*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nRef; }
    ULONG Release() override {
        // The count is copied because the member no longer exists after delete.
        const ULONG n = --m_nRef;
        if (n == 0) delete this;
        return n;
    }
    HRESULT Export(const char* path, std::int32_t count, IUnknown* source) override {
        // Counted before anything can fail, so exports holds the calls made, not the ones that
        // succeeded.
        ++g_log.exports;
        g_log.lastPath = path ? path : "";
        g_log.lastCount = count;
        IMapExportSource* features = nullptr;
        if (FAILED(source->QueryInterface(IID_IMapExportSource, reinterpret_cast<void**>(&features)))) return E_FAIL;
        IUnknown* feature = nullptr;
        // Any answer but S_OK ends the loop, whether it means the end of the list or a failure.
        // Each feature arrives with a reference that must be released here.
        while (features->NextFeature(&feature) == S_OK) {
            ++g_log.features;
            feature->Release();
        }
        features->Release();
        IMapRecordsetSource* tables = nullptr;
        if (SUCCEEDED(source->QueryInterface(IID_IMapRecordsetSource, reinterpret_cast<void**>(&tables)))) {
            IUnknown* recordset = nullptr;
            // The result is kept even when it is a failure, so a test can tell whether a listener
            // opened the table. It does not change what Export returns.
            g_log.openRecordset = tables->OpenRecordset("PARCELS", &recordset);
            if (recordset) recordset->Release();
            tables->Release();
        }
        // Given only after the features are pulled, so a test that sets a failure still gets a
        // full record.
        return g_log.answer;
    }
    HRESULT SetOption(clsNamedValue option) override {
        // Only the option's name is recorded; a null name becomes an empty string.
        g_log.options.push_back(option.GetName() ? option.GetName() : "");
        return S_OK;
    }
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

private:
    ModuleLock m_Lock;
    ULONG m_nRef = 0;
};

// A new filter starts with a count of 0, and the AddRef here gives the caller the one reference it
// must release.
HRESULT makeFilter(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = new Filter(module);
    (*object)->AddRef();
    return S_OK;
}

// The class ID in this text must match CLSID_TestExport, and the module key must match
// MODULE_NAME, which the tests write in the settings file. The FileFormats pattern is what makes
// an .xpt path choose this filter.
constexpr const char* kScript = R"(
HKCR
{
    CORE_EXPORT_TEST_MODULE = s 'Export test module'
    {
        CLSID = s '{5E0C7A11-92B4-4C3D-8E6F-1A2B3C4D5E6F}'
    }
    NoRemove CLSID
    {
        ForceRemove {5E0C7A11-92B4-4C3D-8E6F-1A2B3C4D5E6F} = s 'Export test module'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
}
HKLM
{
    NoRemove SOFTWARE
    {
        NoRemove Orbel
        {
            NoRemove Modules
            {
                CORE_EXPORT_TEST_MODULE
                {
                    CORE_EXPORT_TEST_MODULE = s '{5E0C7A11-92B4-4C3D-8E6F-1A2B3C4D5E6F}'
                    {
                        FileFormats = s 'Test export|*.xpt'
                    }
                }
            }
        }
    }
}
)";

const ModuleClass kClasses[] = {
    {exptest::CLSID_TestExport, &makeFilter, false, kScript},
};

}  // namespace

ORB_COM_MODULE(kClasses)

PLATFORM_MODULE_ENTRY exptest::Log* exptest_log() { return &g_log; }
