// Imports arbitrary bytes as a text DXF drawing through the DXF import module's own class into
// a sink that accepts everything: every object is made and taken, every shape collects what it
// is given. Beyond memory errors it checks that the import ends with one of its answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/automation/OASYMBOL.h"
#include "core/automation/OAWRAP.h"
#include "core/exchange/IMPSINK.h"
#include "core/objects/SHAPE.h"
#include "modules/common/fuzz/import_fuzz.h"
#include "modules/drawex_in/DRAWEX_IN.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"

namespace {

namespace com = platform::com;

// Any object the sink makes: a drawn object, a symbol, a vector shape or a placeholder, each
// face answered as itself.
class Thing final : public IMapTransferShapeElements,
                    public IMapTransferShape,
                    public IMapTransferShapeName,
                    public IMapTransferSymbol {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IMapTransferShape) *out = static_cast<IMapTransferShape*>(this);
        else if (iid == IID_IMapTransferShapeName) *out = static_cast<IMapTransferShapeName*>(this);
        else if (iid == IID_IMapTransferSymbol) *out = static_cast<IMapTransferSymbol*>(this);
        else *out = static_cast<IMapTransferShapeElements*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nReferences; }
    ULONG Release() override {
        const ULONG count = --m_nReferences;
        if (count == 0) delete this;
        return count;
    }
    // Elements are held; a shape may hold a symbol of itself, so the holding is cut at the end.
    HRESULT Add(IUnknown* element) override {
        if (!element) return E_FAIL;
        element->AddRef();
        m_Elements.push_back(element);
        return S_OK;
    }
    HRESULT Remove(IUnknown*) override { return E_FAIL; }
    HRESULT RemoveByKey(std::int32_t, std::int32_t) override { return E_FAIL; }
    HRESULT GetCount(std::int32_t* out) override { return *out = static_cast<std::int32_t>(m_Elements.size()), S_OK; }
    HRESULT NewEnum(IUnknown** out) override { return *out = nullptr, E_NOTIMPL; }
    HRESULT GetBounds(Rectangle*) override { return E_NOTIMPL; }
    HRESULT SetAnchor(clsDPoint) override { return S_OK; }
    HRESULT GetAnchor(clsDPoint* out) override { return *out = clsDPoint(), S_OK; }
    HRESULT GetName(const char** out) override { return *out = m_strName.c_str(), S_OK; }
    HRESULT SetName(const char* name) override { return m_strName = name ? name : "", S_OK; }
    HRESULT MoveTo(clsDPoint) override { return S_OK; }
    HRESULT GetPosition(clsDPoint* point) override { return *point = clsDPoint(), S_OK; }
    HRESULT SetShape(IUnknown* shape) override { return shape ? S_OK : E_FAIL; }
    HRESULT GetShape(IMapTransferShape** shape) override { return *shape = nullptr, E_FAIL; }
    HRESULT SetScale(double) override { return S_OK; }
    HRESULT GetScale(double* scale) override { return *scale = 1.0, S_OK; }
    HRESULT SetAngle(BinaryAngle) override { return S_OK; }
    HRESULT GetAngle(BinaryAngle* angle) override { return *angle = 0, S_OK; }

    void Cut() {
        for (IUnknown* e : m_Elements) e->Release();
        m_Elements.clear();
    }

private:
    ~Thing() { Cut(); }
    std::vector<IUnknown*> m_Elements;
    std::string m_strName;
    ULONG m_nReferences = 1;
};

class Sink final : public importfuzz::AcceptingSink {
public:
    ~Sink() {
        for (Thing* t : m_Made) t->Cut();
        for (Thing* t : m_Made) t->Release();
    }
    HRESULT CreateObject(CLSID, REFIID, void** out, const clsTrevastObjectState*) override {
        auto* thing = new Thing;
        thing->AddRef();  // the sink's own, so that shapes holding each other still go
        m_Made.push_back(thing);
        *out = static_cast<IMapTransferShapeElements*>(thing);
        return S_OK;
    }

private:
    std::vector<Thing*> m_Made;
};

// The importer straight from the module's class object, without the registry.
IMapImportFilter* NewImporter() {
    using GetClassObject = HRESULT (*)(com::REFCLSID, com::REFIID, void**);
    static auto* module = com::ModuleLoader::load(DRAWEX_IN_MODULE);
    auto get = module ? module->function<GetClassObject>("DllGetClassObject") : nullptr;
    com::Ptr<com::IClassFactory> factory;
    void* importer = nullptr;
    if (!get || FAILED(get(drawex::CLSID_DXFImporter, com::IID_IClassFactory, factory.put_void())) ||
        FAILED(factory->CreateInstance(nullptr, IID_IMapImportFilter, &importer)))
        std::abort();
    return static_cast<IMapImportFilter*>(importer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = importfuzz::WriteInput("drawex_import_fuzz.dxf", data, size);
    Sink sink;
    IMapImportFilter* importer = NewImporter();
    const HRESULT hr = importer->Import(path.c_str(), static_cast<IMapImportSink*>(&sink));
    importer->Release();
    if (hr != S_OK && hr != E_FAIL && hr != E_OUTOFMEMORY) std::abort();
    return 0;
}
