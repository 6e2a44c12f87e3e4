// A renderer module for the external renderer tests: it draws nothing and notes every call.
#include <string>
#include <string_view>

#include "core/view/tests/renderer_module.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"

namespace {

using namespace platform::com;
using render_test::Log;

// One log serves all renderer instances of the loaded module. LoadedModule::Open replaces its
// contents with a fresh Log, so instance numbers start from 1 again after an Open.
Log g_log;

class TestRenderer final : public ObjectBase<TestRenderer, IExternalRenderer> {
public:
    explicit TestRenderer(ModuleState& module) : lock_(module), number_(++g_log.made) { ++g_log.live; }
    // The release is noted before anything is torn down. lastTransform is cleared just when it
    // still is this instance's transform, because a later renderer may have recorded its own
    // since. live goes down but made does not, so a number is not reused within one log.
    ~TestRenderer() override {
        Note("Release");
        if (transform_) {
            if (g_log.lastTransform == transform_) g_log.lastTransform = nullptr;
            transform_->Release();
        }
        --g_log.live;
    }
    static InterfaceMap interface_map() {
        // IExternalRenderer carries the IDispatch methods, so a query for either interface ID gets
        // the same interface pointer.
        static constexpr InterfaceEntry map[] = {own<TestRenderer, IExternalRenderer>(IID_IExternalRenderer),
                                                 own<TestRenderer, IExternalRenderer>(IID_IDispatch)};
        return map;
    }

    // Late binding is the clients' business; the engine binds early.
    HRESULT GetTypeInfoCount(UINT*) override { return Refuse("GetTypeInfoCount"); }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return Refuse("GetTypeInfo"); }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return Refuse("GetIDsOfNames"); }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return Refuse("Invoke");
    }

    HRESULT LoadStyles(BSTR configSource, std::int32_t firstStyleID, std::int32_t* styleCount) override {
        const std::string source = bstr_to_utf8(configSource);
        // Noted before the source is parsed, so the log shows the count as the caller passed it,
        // or -1 for a null pointer.
        Note("LoadStyles " + source + " " + std::to_string(firstStyleID) + " " +
             std::to_string(styleCount ? *styleCount : -1));
        HRESULT answer = S_OK;
        std::string_view rest = source;
        // Takes one item per turn. With "count=3;load=false" the first turn stores 3 and leaves
        // "load=false", the second sets S_FALSE and empties the rest, which ends the loop. Unknown
        // items are skipped, and of several load items the last one wins.
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view item = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (item.starts_with("count=") && styleCount) *styleCount = std::stoi(std::string(item.substr(6)));
            if (item == "load=fail") answer = E_FAIL;
            if (item == "load=false") answer = S_FALSE;
            // Kept for the life of the instance: no item sets it back to S_OK, not even in a
            // second LoadStyles.
            if (item == "draw=fail") drawAnswer_ = E_FAIL;
        }
        return answer;
    }
    HRESULT putref_Transform(IUnknown* transform) override {
        Note("Transform");
        // The new reference is taken before the old one is dropped, so being given the transform
        // it already holds cannot destroy it. A null transform just releases the old one.
        if (transform) transform->AddRef();
        if (transform_) transform_->Release();
        transform_ = transform;
        g_log.lastTransform = transform;
        return S_OK;
    }
    HRESULT put_hDC(std::intptr_t hDC) override {
        Note("hDC");
        g_log.lastDC = hDC;
        return S_OK;
    }
    HRESULT Draw(IMapRenderObject* object, std::int32_t styleID, const clsRenderAttributes* attributes) override {
        Note("Draw " + std::to_string(styleID));
        render_test::DrawCall call;
        call.renderer = number_;
        call.styleID = styleID;
        if (attributes) call.attributes = *attributes;
        clsTrevastObjectState* record = nullptr;
        // The object is asked through the transform held since putref_Transform. Without an object
        // the log gets E_POINTER and the point and text fields keep their defaults.
        call.dataResult = object ? object->GetRenderData(transform_, &record) : E_POINTER;
        // stateType tells which structure the record really is, so it must be tested before the
        // cast.
        if (SUCCEEDED(call.dataResult) && record && record->stateType == CLSID_MapText) {
            call.header = *record;
            const auto* data = reinterpret_cast<const clsTextRenderState*>(record);
            call.text = data->text ? data->text : "";
            call.x = data->x;
            call.y = data->y;
            call.font = data->font;
        } else if (SUCCEEDED(call.dataResult) && record) {
            call.header = *record;
            const auto* data = reinterpret_cast<const clsRenderData*>(record);
            // Copies the coordinates out, two integers a point, so the log does not depend on the
            // record after the call. A count of 2 gives four values.
            call.points.assign(data->devicePoints, data->devicePoints + 2 * data->count);
            call.closed = data->closed;
        }
        // Stored before onDraw runs, so the callback already finds this call in the log, and
        // stored whatever drawAnswer_ is.
        g_log.draws.push_back(call);
        if (g_log.onDraw) g_log.onDraw();
        return drawAnswer_;
    }
    HRESULT get_Styles(IRendererStyles** styles) override {
        if (styles) *styles = nullptr;
        return Refuse("Styles");
    }

private:
    void Note(const std::string& what) const { g_log.calls.push_back(std::to_string(number_) + " " + what); }
    HRESULT Refuse(const char* what) const {
        Note(what);
        return E_NOTIMPL;
    }

    ModuleLock lock_;
    std::int32_t number_;
    HRESULT drawAnswer_ = S_OK;
    IUnknown* transform_ = nullptr;
};

// The reference added here belongs to the caller. The outer object is ignored.
HRESULT makeRenderer(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IExternalRenderer*>(new TestRenderer(module));
    (*object)->AddRef();
    return S_OK;
}

// The GUID in the script must stay the same as CLSID_TestRenderer in the header, since a client
// finds the module by it.
constexpr const char* kRendererScript = R"(
HKCR
{
    NoRemove CLSID
    {
        ForceRemove {6C1F2B01-3B4D-4E5F-8A9B-0C1D2E3F4052} = s 'Test Renderer'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
}
)";

const ModuleClass classes[] = {
    {render_test::CLSID_TestRenderer, &makeRenderer, false, kRendererScript},
};

ModuleState state{classes};

}  // namespace

PLATFORM_MODULE_ENTRY HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return state.get_class_object(clsid, iid, out);
}
PLATFORM_MODULE_ENTRY HRESULT DllCanUnloadNow() { return state.can_unload_now(); }
PLATFORM_MODULE_ENTRY HRESULT DllRegisterServer() { return state.register_server(); }
PLATFORM_MODULE_ENTRY HRESULT DllUnregisterServer() { return state.unregister_server(); }

// LoadedModule::Open looks this function up by its name as a string, so renaming it breaks the
// lookup at run time, not at build time. The pointer is good while the module stays loaded.
PLATFORM_MODULE_ENTRY render_test::Log* test_renderer_log() { return &g_log; }
