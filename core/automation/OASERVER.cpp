// The map server object, its class, its publication and its description for the link.
#include "core/automation/OASERVER.h"

#include <cstring>
#include <new>
#include <span>
#include <string>

#include "core/automation/OABASE.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/CORESTR.h"
#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/remote.h"
#include "platform/com/runtime.h"

namespace com = platform::com;

namespace {

using Request = clsCoreView::clsViewRequest;
using Output = clsCoreView::clsOutputRequest;
using Result = clsCoreView::clsClipboardResult;

// The only state here is the module lock, held for the life of the object so that the module
// counts it as in use. Calls therefore leave nothing behind in the object for a later call to
// find.
class clsMapServer final : public com::ObjectBase<clsMapServer, IMapServer> {
public:
    explicit clsMapServer(com::ModuleState& module) : m_Lock(module) {}

    static com::InterfaceMap interface_map() {
        static constexpr com::InterfaceEntry map[] = {com::own<clsMapServer, IMapServer>(IID_IMapServer)};
        return map;
    }

    HRESULT RenderView(Request* request, const Output* output, clsMapServerPen* pen) override {
        // This comes before the pointer checks, as the first statement of each member here except
        // Ping, so early returns run inside the frame too.
        clsMemberFrame frame;
        if (!request || !output || !pen) return E_POINTER;
        clsCoreDoc* doc = GetCurrentDoc();
        if (!doc) return E_FAIL;
        clsCoreView* view = nullptr;
        const std::int32_t selector = request->selector;
        // The view is chosen before the output kind is looked at, so a bad selector fails whatever
        // the output record says.
        if (selector == 0 || selector == 1) {
            view = doc->GetView();
        } else if (selector == 2) {
            return E_NOTIMPL;
        } else {
            // Selector 3 gives n = 1, the first view that is not the current one, and 5 gives n =
            // 3. Selector -1 gives n = -3, for which OtherView answers null and the call fails.
            view = OtherView(*doc, std::int64_t{selector} - 2);
            if (!view) return E_FAIL;
        }
        // A document without a current view draws nothing, and that is no failure.
        if (!view) return S_OK;
        // Tested only once a view is known: with selector 0 and no current view, even an output
        // kind other than 1 is answered with S_OK.
        if (output->kind != 1) return E_NOTIMPL;
        // The view works on its own pen record, so the three factors are copied in here and back
        // out after the drawing. The reserved words take no part and keep what the caller sent.
        clsCoreView::clsPenRecord record;
        record.lineWidth = pen->lineWidth;
        record.symbolSizeFactor = pen->symbolSizeFactor;
        record.bitmapFactor = pen->bitmapFactor;
        // The peer shows a failed render as such rather than the clipboard's older picture.
        const bool drawn = view->RenderView(request, *output, &record);
        // Copied back before the result is judged, so the caller gets the factors as the view left
        // them after a failed render too.
        pen->lineWidth = record.lineWidth;
        pen->symbolSizeFactor = record.symbolSizeFactor;
        pen->bitmapFactor = record.bitmapFactor;
        return drawn ? S_OK : E_FAIL;
    }

    HRESULT Reserved(std::int32_t, std::int32_t) override {
        clsMemberFrame frame;
        return E_NOTIMPL;
    }

    HRESULT RunClipboardRequest(std::int32_t kind, Result* result) override {
        clsMemberFrame frame;
        clsCoreDoc* doc = GetCurrentDoc();
        clsCoreView* view = doc ? doc->GetView() : nullptr;
        // Without a document, a current view or a result record nothing runs, and the record stays
        // as the caller passed it.
        if (view && result) view->RunClipboardRequest(kind, result);
        return S_OK;
    }

    HRESULT Ping() override { return S_OK; }

private:
    // The view at which the count of views other than the current one reaches n (from 1).
    // Wide, so that the least selector's n does not overflow.
    static clsCoreView* OtherView(clsCoreDoc& doc, std::int64_t n) {
        // Negative selectors end up here. Without this test they would walk all the views, since
        // the count starts at 1, and find none.
        if (n < 1) return nullptr;
        std::int64_t count = 0;
        for (clsCoreView* view : doc.GetViews()) {
            // The current view is passed over without being counted. With views A, B and C and B
            // current, n = 1 gives A and n = 2 gives C.
            if (view == doc.GetView()) continue;
            if (++count == n) return view;
        }
        return nullptr;
    }

    com::ModuleLock m_Lock;
};

// The out pointer is cleared before anything can fail, so a refused aggregation or a lack of
// memory leaves the caller with null.
HRESULT MakeMapServer(com::ModuleState& module, IUnknown* outer, IUnknown** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return com::CLASS_E_NOAGGREGATION;
    auto* made = new (std::nothrow) clsMapServer(module);
    if (!made) return E_OUTOFMEMORY;
    // This reference holds the object during QueryInterface. The Release below gives it back,
    // leaving the caller's reference on success and letting the object go if the query failed.
    made->AddRef();
    const HRESULT hr = made->QueryInterface(com::IID_IUnknown, reinterpret_cast<void**>(object));
    made->Release();
    return hr;
}

constexpr const char* kProgId = "MapDataObject.MapDataObject.1";

// The one program name serves as both the versioned and the version-independent one.
std::string RegistryScript() {
    const std::string clsid = CLSID_MapServer.to_string();
    const std::string title = LoadCoreString(10416);
    const std::string prog = kProgId;
    // Written in the ATL registrar's syntax: NoRemove keeps the shared CLSID key when the class is
    // unregistered, while ForceRemove clears the class's own key before it is written again.
    return "HKCR\n{\n    '" + prog + "' = s '" + title + "'\n    {\n        CLSID = s '" + clsid +
           "'\n    }\n    NoRemove CLSID\n    {\n        ForceRemove " + clsid + " = s '" + title +
           "'\n        {\n            ProgID = s '" + prog + "'\n            VersionIndependentProgID = s '" + prog +
           "'\n            InprocServer32 = s '%MODULE%'\n            {\n"
           "                val ThreadingModel = s 'Apartment'\n            }\n        }\n    }\n}\n";
}

// The caller's side of the link. The slot numbers follow IUnknown's three methods, so they start
// at 3, and they must agree with the switch and the member order in DescribeMapServer.
class clsMapServerProxy final : public com::RemoteProxyOf<IMapServer> {
public:
    using RemoteProxyOf::RemoteProxyOf;
    HRESULT RenderView(Request* request, const Output* output, clsMapServerPen* pen) override {
        // Null is refused before any record is built, with the same answer the real object gives.
        if (!request || !output || !pen) return E_POINTER;
        return call(3, {com::out_record(request, sizeof *request), com::in_record(output, sizeof *output),
                        com::out_record(pen, sizeof *pen)});
    }
    HRESULT Reserved(std::int32_t first, std::int32_t second) override {
        return call(4, {com::in_record(&first, 4), com::in_record(&second, 4)});
    }
    HRESULT RunClipboardRequest(std::int32_t kind, Result* result) override {
        // The link's description gives this member a result record in every case, so a null result
        // gets a local one whose contents are dropped.
        Result scratch;
        return call(5, {com::in_record(&kind, 4), com::out_record(result ? result : &scratch, sizeof(Result))});
    }
    HRESULT Ping() override { return call(6, {}); }
};

// The module's one publication.
com::DWORD g_Cookie = 0;

}  // namespace

const com::ModuleClass& MapServerModuleClass() {
    // The script must come before the entry and live as long, because the entry takes a pointer
    // into its text. Both are built once, on the first call, so the title is loaded once as well.
    static const std::string script = RegistryScript();
    static const com::ModuleClass entry{CLSID_MapServer, &MakeMapServer, false, script.c_str()};
    return entry;
}

void DescribeMapServer() {
    using com::RecordKind;
    // The four rows of members stand for slots 3 to 6 in order. A change to a method's arguments
    // has to be made in its row, in the switch below and in the proxy together.
    com::RemoteInterface d;
    d.iid = IID_IMapServer;
    d.members = {
        {{RecordKind::InOut, sizeof(Request)}, {RecordKind::In, sizeof(Output)}, {RecordKind::InOut, sizeof(clsMapServerPen)}},
        {{RecordKind::In, 4}, {RecordKind::In, 4}},
        {{RecordKind::In, 4}, {RecordKind::Out, sizeof(Result)}},
        {},
    };
    d.invoke = [](IUnknown* itf, std::uint16_t slot, std::span<const com::RecordRef> r) -> HRESULT {
        auto* server = static_cast<IMapServer*>(itf);
        // Copying the four bytes out makes no demand on how the record is aligned.
        auto i32 = [&](std::size_t i) {
            std::int32_t v = 0;
            std::memcpy(&v, r[i].data, 4);
            return v;
        };
        switch (slot) {
        case 3:
            return server->RenderView(static_cast<Request*>(r[0].data), static_cast<const Output*>(r[1].data),
                                      static_cast<clsMapServerPen*>(r[2].data));
        case 4: return server->Reserved(i32(0), i32(1));
        case 5: return server->RunClipboardRequest(i32(0), static_cast<Result*>(r[1].data));
        case 6: return server->Ping();
        default: return E_UNEXPECTED;
        }
    };
    d.make_proxy = [](com::RemoteBinding b) -> IUnknown* {
        return static_cast<IMapServer*>(new clsMapServerProxy(std::move(b)));
    };
    com::RemoteInterface::describe(std::move(d));
}

HRESULT PublishMapServer() {
    // A second call while published changes nothing, so repeated settings reads do not register
    // the class twice.
    if (g_Cookie != 0) return S_OK;
    // The description goes in before the class is registered, because a peer can call as soon as
    // the registration stands.
    DescribeMapServer();
    com::Ptr<IUnknown> factory;
    HRESULT hr = GetCoreModuleState().get_class_object(CLSID_MapServer, com::IID_IUnknown, factory.put_void());
    if (FAILED(hr)) return hr;
    // Paired with the CoUninitialize below on both outcomes. The failure return above comes before
    // it and so needs no pairing.
    com::CoInitialize(nullptr);
    com::DWORD made = 0;
    hr = CoRegisterClassObject(CLSID_MapServer, factory.get(), com::CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &made);
    // The cookie is kept only on success. After a failure it stays 0, and the next call tries
    // again.
    if (SUCCEEDED(hr)) g_Cookie = made;
    com::CoUninitialize();
    return hr;
}

void RevokeMapServer() {
    if (g_Cookie == 0) return;
    com::CoInitialize(nullptr);
    CoRevokeClassObject(g_Cookie);
    com::CoUninitialize();
    // Back to 0, so a second revoke does nothing and a later publish registers the class afresh.
    g_Cookie = 0;
}

bool IsMapServerPublished() { return g_Cookie != 0; }
