// The transform test component (see helmert_test_module.h). Like a transform built apart
// from the engine, it reaches the engine only through the filter contract: it is the filter
// the sink drives and the sink the wrapped filter feeds.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/tests/helmert_test_module.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"

namespace {

using namespace platform::com;

// The one record for the whole module, shared by every Transform and handed out through
// helmerttest_log(). A test resets it by assigning a new Log. That must happen while no Transform
// is alive, or a later destructor takes alive below zero.
helmerttest::Log g_log;

// "dx,dy,scale,degrees"; missing values keep the identity's.
helmerttest::Similarity Parse(const std::string& text) {
    // Starts as the identity, so a number the text lacks or leaves empty stays as it is: "5,,2"
    // gives dx 5, dy 0, scale 2 and degrees 0.
    helmerttest::Similarity s;
    double* fields[] = {&s.dx, &s.dy, &s.scale, &s.degrees};
    std::size_t start = 0;
    for (double* field : fields) {
        if (start > text.size()) break;
        const std::size_t end = text.find(',', start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) *field = std::strtod(part.c_str(), nullptr);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return s;
}

// One object with three faces under one count. Import and SetOption fail until SetImporter has
// given a filter. During Import the wrapped filter calls back into CreateObject, which sends
// changed copies of the records on to sink_.
class Transform final : public IMapImportTransform, public IMapImportFilter, public IMapImportSink {
public:
    explicit Transform(ModuleState& module) : lock_(module) { ++g_log.alive; }
    ~Transform() {
        if (importer_) importer_->Release();
        if (sink_) sink_->Release();
        --g_log.alive;
    }

    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // IUnknown is inherited three times, so one base has to stand for it. COM tells objects
        // apart by this pointer, so each request must get the same one.
        if (iid == IID_IUnknown || iid == IID_IMapImportTransform)
            *out = static_cast<IMapImportTransform*>(this);
        else if (iid == IID_IMapImportFilter)
            *out = static_cast<IMapImportFilter*>(this);
        else if (iid == IID_IMapImportSink)
            *out = static_cast<IMapImportSink*>(this);
        else if (sink_)
            // The sink's other faces (area, status, tables) pass straight through.
            return sink_->QueryInterface(iid, out);
        else
            return E_NOINTERFACE;
        // Reached only for this object's own faces. The pass-through above returns early, because
        // the reference it hands out is counted by the sink.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        const ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

    // ---- IMapImportTransform ----
    HRESULT GetImporter(IUnknown** out) override { return Give(importer_, out); }
    HRESULT SetImporter(IUnknown* filter) override {
        ++g_log.setImporter;
        return Keep(filter, IID_IMapImportFilter, &importer_);
    }
    HRESULT GetSink(IUnknown** out) override { return Give(sink_, out); }
    HRESULT SetSink(IUnknown* sink) override { return Keep(sink, IID_IMapImportSink, &sink_); }
    HRESULT SetParameters(BSTR parameters) override {
        const std::string text = bstr_to_utf8(parameters);
        g_log.parameters.push_back(text);
        similarity_ = Parse(text);
        return S_OK;
    }

    // ---- IMapImportFilter ----
    HRESULT Import(const char* path, IUnknown* sink) override {
        ++g_log.imports;
        if (!importer_) return E_FAIL;
        if (FAILED(SetSink(sink))) return E_FAIL;
        // The wrapped filter gets this object as its sink, so its records come through
        // CreateObject below. Its result goes back unchanged, so the driver still learns of a
        // failure and can try the next filter.
        const HRESULT hr = importer_->Import(path, static_cast<IMapImportSink*>(this));
        // The sink goes with its driver: nothing keeps it past the import.
        sink_->Release();
        sink_ = nullptr;
        return hr;
    }
    HRESULT SetOption(clsNamedValue option) override {
        return importer_ ? importer_->SetOption(option) : E_FAIL;
    }
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

    // ---- IMapImportSink: records pass on with their points moved ----
    HRESULT Query(clsNamedValue* values) override { return sink_->Query(values); }
    HRESULT CreateObject(CLSID classID, REFIID iid, void** out, const clsTrevastObjectState* state) override {
        // Without a record there are no points to move, so the request goes on as it came.
        if (!state) return sink_->CreateObject(classID, iid, out, state);
        // The record's own kind selects the branch. classID is only passed along and may name
        // another class.
        const GUID& kind = state->stateType;
        if (kind == CLSID_MapPolyline) {
            auto record = Copy<clsPolylineState>(state);
            // The points belong to the caller, so they are moved in a copy. That copy lives until
            // the end of this block, which covers the PassOn call and nothing later. A null array
            // counts as no points, whatever count says.
            std::vector<clsDPoint> points(record.points, record.points + (record.points ? record.count : 0));
            for (clsDPoint& p : points) Move(&p);
            record.points = points.data();
            return PassOn(classID, iid, out, &record.header);
        }
        if (kind == CLSID_MapSymbol) {
            auto record = Copy<clsSymbolState>(state);
            Move(&record.position);
            return PassOn(classID, iid, out, &record.header);
        }
        if (kind == CLSID_MapCircularArc) {
            auto record = Copy<clsCircularArcState>(state);
            Move(&record.centre);
            // A radius is a length: the scale changes it, while the turn and the shift do not.
            record.radius *= similarity_.scale;
            return PassOn(classID, iid, out, &record.header);
        }
        if (kind == CLSID_MapText) {
            auto record = Copy<clsTextState>(state);
            Move(&record.position);
            return PassOn(classID, iid, out, &record.header);
        }
        return sink_->CreateObject(classID, iid, out, state);
    }
    HRESULT AddObject(IUnknown* object, const char* text) override { return sink_->AddObject(object, text); }
    HRESULT SetAreaDetails(const clsImportAreaDetails* details) override { return sink_->SetAreaDetails(details); }
    HRESULT GetShape(const char* name, IUnknown** out) override { return sink_->GetShape(name, out); }
    HRESULT Notify(clsNamedValue value) override { return sink_->Notify(value); }

private:
    // Hands out the IUnknown of what is held, with a reference the caller must release. With
    // nothing held, out is nulled and the answer is E_NOINTERFACE.
    template <class I>
    static HRESULT Give(I* held, IUnknown** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!held) return E_NOINTERFACE;
        return held->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    }
    // Takes the new reference before letting go of the old one, so giving the same object again
    // cannot destroy it, and a refused object leaves the held one in place.
    template <class I>
    static HRESULT Keep(IUnknown* given, REFIID iid, I** held) {
        if (!given) return E_FAIL;
        I* face = nullptr;
        if (FAILED(given->QueryInterface(iid, reinterpret_cast<void**>(&face))) || !face) return E_FAIL;
        if (*held) (*held)->Release();
        *held = face;
        return S_OK;
    }
    // Copies the sender's size or the size of our record, whichever is less. Fields past the end
    // of a short record keep the values Record starts with, and header.size still tells the sink
    // how much was given.
    template <class Record>
    static Record Copy(const clsTrevastObjectState* state) {
        Record record;
        const auto given = static_cast<std::size_t>(state->size > 0 ? state->size : 0);
        std::memcpy(static_cast<void*>(&record), state, given < sizeof record ? given : sizeof record);
        return record;
    }
    void Move(clsDPoint* p) const {
        const auto [x, y] = similarity_.Apply(p->x, p->y);
        p->x = x;
        p->y = y;
    }
    // state points into the changed copy, and the sink reaches the record's other fields through
    // it, so the copy must outlive this call.
    HRESULT PassOn(const CLSID& classID, REFIID iid, void** out, const clsTrevastObjectState* state) {
        ++g_log.transformed;
        return sink_->CreateObject(classID, iid, out, state);
    }

    ModuleLock lock_;
    ULONG count_ = 0;
    IMapImportFilter* importer_ = nullptr;
    IMapImportSink* sink_ = nullptr;
    helmerttest::Similarity similarity_;
};

// A new Transform starts with a count of zero, so the AddRef here makes the caller's first
// reference.
HRESULT make(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IMapImportTransform*>(new Transform(module));
    (*object)->AddRef();
    return S_OK;
}

const ModuleClass classes[] = {{helmerttest::kClassID, &make, false, nullptr}};

ModuleState state{classes};

}  // namespace

PLATFORM_MODULE_ENTRY HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return state.get_class_object(clsid, iid, out);
}
PLATFORM_MODULE_ENTRY HRESULT DllCanUnloadNow() { return state.can_unload_now(); }
// The test sits in another binary and finds this function by name. The pointer is good only while
// this module stays loaded.
PLATFORM_MODULE_ENTRY helmerttest::Log* helmerttest_log() { return &g_log; }
