// Import-filter test components (see imptest_module.h). They reach the engine only through
// the sink's interfaces, as a filter built apart from the engine does.
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OAARC.h"
#include "core/automation/OAPOLY.h"
#include "core/automation/OASYMBOL.h"
#include "core/automation/OATEXT.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/tests/imptest_module.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "platform/com/factory.h"

namespace {

using namespace platform::com;
using imptest::Kind;

// One log serves the whole module: filters write to it and tests reach the same object through
// imptest_log(). Nothing in this module empties it, so its lists grow from one import to the next
// until the test clears them.
imptest::Log g_log;

// The ID given to a record whose line has none; as the largest signed 32-bit value it stays clear
// of the small IDs used below.
constexpr std::int32_t NO_ID = 0x7fffffff;

// Creates the object of the record (or of the class without one) and adds it.
HRESULT Add(IMapImportSink* sink, const CLSID& kind, const clsTrevastObjectState* state) {
    IUnknown* object = nullptr;
    HRESULT hr = sink->CreateObject(kind, IID_IUnknown, reinterpret_cast<void**>(&object), state);
    if (FAILED(hr)) return hr;
    hr = sink->AddObject(object, nullptr);
    // The reference from CreateObject is given back whether or not AddObject took the object,
    // while hr keeps AddObject's answer for the caller.
    object->Release();
    return hr;
}

// Fills the common header only; fields particular to Record keep what default initialization gives
// them until the caller sets them. Size comes from Record and type from kind, and nothing checks
// that the two match, so the caller must pair them correctly.
template <class Record>
Record NewRecord(const GUID& kind, std::int32_t id) {
    Record record;
    record.header.version = 256;
    record.header.size = static_cast<std::int32_t>(sizeof(Record));
    record.header.stateType = kind;
    record.header.id = id;
    record.header.timestamp = 1;
    return record;
}

// Adds a two-point polyline running 1000 in x and 2000 in y from its start: a start of (5000,
// 5000) ends at (6000, 7000).
HRESULT AddLine(IMapImportSink* sink, std::int32_t id, double x, double y) {
    clsDPoint points[] = {clsDPoint(x, y), clsDPoint(x + 1000.0, y + 2000.0)};
    auto record = NewRecord<clsPolylineState>(CLSID_MapPolyline, id);
    // The record only points at the local array, which lives until Add has returned.
    record.points = points;
    record.count = 2;
    return Add(sink, CLSID_MapPolyline, &record.header);
}

// Adds three objects from records, IDs 11 to 13, then four without a record, and reports the sheet
// details last. The first failure ends the run and leaves the objects before it added.
HRESULT AddKinds(IMapImportSink* sink) {
    auto symbol = NewRecord<clsSymbolState>(CLSID_MapSymbol, 11);
    symbol.position = clsDPoint(100.0, 200.0);
    symbol.scaleX = 2.0;
    HRESULT hr = Add(sink, CLSID_MapSymbol, &symbol.header);
    if (FAILED(hr)) return hr;
    auto arc = NewRecord<clsCircularArcState>(CLSID_MapCircularArc, 12);
    arc.centre = clsDPoint(5000.0, 5000.0);
    arc.radius = 3000.0;
    hr = Add(sink, CLSID_MapCircularArc, &arc.header);
    if (FAILED(hr)) return hr;
    auto text = NewRecord<clsTextState>(CLSID_MapText, 13);
    text.text = "Quay";
    text.position = clsDPoint(7000.0, 8000.0);
    text.fontSizeAgain = 2000.0;
    hr = Add(sink, CLSID_MapText, &text.header);
    if (FAILED(hr)) return hr;
    for (const CLSID& kind : {CLSID_MapPolyline, CLSID_MapSymbol, CLSID_MapCircularArc, CLSID_MapText}) {
        hr = Add(sink, kind, nullptr);
        if (FAILED(hr)) return hr;
    }
    clsImportAreaDetails details;
    details.sheetName = "SHEET 7";
    details.characteristicSize = 9;
    // The sink's answer to the sheet details becomes the answer of the import, so a refusal here
    // fails it with all seven objects already added.
    return sink->SetAreaDetails(&details);
}

// Objects the sink is left holding without their having been added, and an object offered
// twice; the sink's answers go to the log.
HRESULT AddStrays(IMapImportSink* sink) {
    IUnknown* object = nullptr;
    if (FAILED(sink->CreateObject(CLSID_MapPolyline, IID_IUnknown, reinterpret_cast<void**>(&object), nullptr)))
        return E_FAIL;
    // Giving up the reference without an AddObject call is what makes this polyline a stray.
    object->Release();
    if (FAILED(sink->CreateObject(CLSID_MapSymbol, IID_IUnknown, reinterpret_cast<void**>(&object), nullptr)))
        return E_FAIL;
    // The only AddObject call in the module with a non-null second argument. Its answer is logged,
    // not tested, so a refusal does not end the run.
    g_log.addResults.push_back(sink->AddObject(object, "\x01"));
    object->Release();
    if (FAILED(sink->CreateObject(CLSID_MapPolyline, IID_IUnknown, reinterpret_cast<void**>(&object), nullptr)))
        return E_FAIL;
    g_log.addResults.push_back(sink->AddObject(object, nullptr));
    // Our reference is still held, so both calls offer the same live object. The function answers
    // S_OK whatever the sink said to either.
    g_log.addResults.push_back(sink->AddObject(object, nullptr));
    object->Release();
    return S_OK;
}

// Polylines with IDs 1..n side by side, each with its attribute row right after it, so the
// sink ties the row to that line.
HRESULT AddAttributedLines(IMapImportSink* sink) {
    const double size = g_log.attrLineSize;
    std::vector<clsDPoint> points;
    for (std::int32_t i = 0; i < g_log.attrCount; ++i) {
        const double x = 2.0 * size * i;
        // At least two points, because the fraction below divides by n - 1; a single point would
        // give 0 / 0.
        const std::int32_t n = g_log.attrPoints > 2 ? g_log.attrPoints : 2;
        points.clear();
        for (std::int32_t k = 0; k < n; ++k) {
            // Dividing by n - 1 rather than n makes t reach exactly 1 at the last point: five
            // points give 0, 0.25, 0.5, 0.75 and 1.
            const double t = static_cast<double>(k) / (n - 1);
            points.emplace_back(x + size * t, size * t);
        }
        auto record = NewRecord<clsPolylineState>(CLSID_MapPolyline, i + 1);
        // Borrowed from the vector, which must not change before Add returns; the next round
        // clears and refills it.
        record.points = points.data();
        record.count = n;
        HRESULT hr = Add(sink, CLSID_MapPolyline, &record.header);
        if (FAILED(hr)) return hr;
        // With no codes the lines go in without rows, and the modulo below never divides by zero.
        if (g_log.attrCodes.empty()) continue;
        const std::string& code = g_log.attrCodes[static_cast<std::size_t>(i) % g_log.attrCodes.size()];
        // Query gets the row without a count, so the default-built third entry closes it. The
        // texts are borrowed from g_log and must stay unchanged until Query returns.
        clsNamedValue row[3] = {clsNamedValue("Table", CV_TEXT), clsNamedValue("CODE", CV_TEXT), clsNamedValue()};
        row[0].Value.Text = g_log.attrTable.c_str();
        row[1].Value.Text = code.c_str();
        hr = sink->Query(row);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// ---- Objects made and filled through their transfer faces ----

HRESULT Heard(const char* call, HRESULT answer) {
    // Passes the answer through, so a call can be wrapped where it stands without changing the
    // flow. The entry is made after the call has returned, for failures as well.
    g_log.transferCalls.emplace_back(call, answer);
    return answer;
}

// An empty polyline asked for its transfer face, filled by AppendPoints; then a second fill,
// which the filled polyline refuses, and the face's other members.
HRESULT AddPolylineByTransfer(IMapImportSink* sink) {
    IMapTransferPolyline* line = nullptr;
    HRESULT hr = Heard("polyline CreateObject", sink->CreateObject(CLSID_MapPolyline, IID_IMapTransferPolyline,
                                                                  reinterpret_cast<void**>(&line), nullptr));
    if (FAILED(hr)) return hr;
    std::vector<clsDPoint> points;
    for (auto [x, y] : g_log.transferPoints) points.emplace_back(x, y);
    hr = Heard("polyline AppendPoints",
               line->AppendPoints(points.data(), 0, static_cast<std::int32_t>(points.size())));
    if (SUCCEEDED(hr)) {
        // The answers of the second fill and of the reserved members are only logged; hr still
        // holds the first fill's success, so the polyline is added all the same.
        Heard("polyline AppendPoints again",
              line->AppendPoints(points.data(), 0, static_cast<std::int32_t>(points.size())));
        Heard("polyline Reserved1", line->Reserved1());
        Heard("polyline Reserved2", line->Reserved2());
        Heard("polyline Reserved4", line->Reserved4());
        Heard("polyline Reserved5", line->Reserved5());
        Heard("polyline Reserved6", line->Reserved6());
        hr = Heard("polyline AddObject", sink->AddObject(line, nullptr));
    }
    // Reached after a failed fill too, in which case the polyline was never offered to the sink.
    line->Release();
    return hr;
}

// A new object of the kind asked for its transfer face I, then added; `fill` calls the face.
template <class I, class Fill>
HRESULT AddByTransfer(IMapImportSink* sink, const char* kind, const CLSID& clsid, const IID& iid, Fill&& fill) {
    I* face = nullptr;
    HRESULT hr = Heard((std::string(kind) + " CreateObject").c_str(),
                       sink->CreateObject(clsid, iid, reinterpret_cast<void**>(&face), nullptr));
    if (FAILED(hr)) return hr;
    // The callback puts the kind before the member, so "GetScale" on a symbol is logged as "symbol
    // GetScale". What the face answers does not touch hr; only CreateObject and AddObject can fail
    // the step.
    fill(*face, [&](const char* member, HRESULT answer) { Heard((std::string(kind) + " " + member).c_str(), answer); });
    hr = Heard((std::string(kind) + " AddObject").c_str(), sink->AddObject(face, nullptr));
    face->Release();
    return hr;
}

// A text's face: every member a stub.
HRESULT AddTextByTransfer(IMapImportSink* sink) {
    return AddByTransfer<IMapTransferText>(sink, "text", CLSID_MapText, IID_IMapTransferText, [](IMapTransferText& t, auto heard) {
        heard("Reserved1", t.Reserved1(clsDPoint(1000.0, 1000.0)));
        heard("Reserved2", t.Reserved2(1));
        heard("Reserved3", t.Reserved3(2));
        heard("Reserved4", t.Reserved4(3));
        heard("Reserved5", t.Reserved5(4.0));
        heard("Reserved6", t.Reserved6(5));
        heard("Reserved7", t.Reserved7(clsTransferTextRecord{}));
        heard("Reserved8", t.Reserved8(6));
    });
}

// An arc's face: every member a stub.
HRESULT AddArcByTransfer(IMapImportSink* sink) {
    return AddByTransfer<IMapTransferArc>(sink, "arc", CLSID_MapCircularArc, IID_IMapTransferArc, [](IMapTransferArc& a, auto heard) {
        heard("Reserved1", a.Reserved1(clsDPoint(1000.0, 1000.0)));
        heard("Reserved2", a.Reserved2(1));
        heard("Reserved3", a.Reserved3(2.0));
        heard("Reserved4", a.Reserved4(3));
        heard("Reserved5", a.Reserved5(4.0));
        heard("Reserved6", a.Reserved6(5.0));
    });
}

// A symbol placed, scaled, turned and given the log's shape in core terms, then read back.
HRESULT AddSymbolByTransfer(IMapImportSink* sink) {
    return AddByTransfer<IMapTransferSymbol>(sink, "symbol", CLSID_MapSymbol, IID_IMapTransferSymbol,
                                            [](IMapTransferSymbol& s, auto heard) {
        const auto [x, y] = g_log.transferPosition;
        heard("MoveTo", s.MoveTo(clsDPoint(x, y)));
        heard("SetScale", s.SetScale(g_log.transferScale));
        heard("SetAngle", s.SetAngle(g_log.transferAngle));
        if (g_log.transferShape) heard("SetShape", s.SetShape(g_log.transferShape));
        clsDPoint at;
        // Read after all the setters, so the log shows what the symbol made of the values given.
        // The point is copied to the log whatever GetPosition answered.
        heard("GetPosition", s.GetPosition(&at));
        g_log.readPosition = {at.x, at.y};
        heard("GetScale", s.GetScale(&g_log.readScale));
        heard("GetAngle", s.GetAngle(&g_log.readAngle));
    });
}

// One function per kind, in this order.
HRESULT AddByTransferFaces(IMapImportSink* sink) {
    using Step = HRESULT (*)(IMapImportSink*);
    // Stops at the first failing step, so a refused polyline leaves no text, arc or symbol entries
    // in the log.
    for (Step step : {&AddPolylineByTransfer, &AddTextByTransfer, &AddArcByTransfer, &AddSymbolByTransfer}) {
        const HRESULT hr = step(sink);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// One C++ type stands behind every class of the module; index_ picks the row of kClasses, and with
// it what Import does. A filter deletes itself on its last Release, so it must be created with
// new.
class Filter final : public IMapImportFilter {
public:
    Filter(ModuleState& module, int index) : lock_(module), index_(index) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Past this check a refused interface leaves null in the caller's pointer, because *out is
        // cleared before iid is compared.
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IMapImportFilter) return E_NOINTERFACE;
        *out = static_cast<IMapImportFilter*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        // Kept in a local because count_ is gone once the object has deleted itself.
        const ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

    // Logs the call before anything can fail, then gets the sink, runs the steps for this filter's
    // kind and answers what they answered.
    HRESULT Import(const char* path, IUnknown* unknown) override {
        g_log.imports.push_back(index_);
        g_log.lastPath = path ? path : "";
        std::error_code ignored;
        // The overload taking an error_code does not throw for a failed lookup; the log then
        // simply says false.
        g_log.lastPathExisted = std::filesystem::exists(g_log.lastPath, ignored);
        IMapImportSink* sink = nullptr;
        IMapImportArea* area = nullptr;
        if (FAILED(unknown->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&sink)))) return E_FAIL;
        // The area is optional, unlike the sink: without it the import goes on and areaID keeps
        // its earlier value.
        if (SUCCEEDED(unknown->QueryInterface(IID_IMapImportArea, reinterpret_cast<void**>(&area)))) {
            area->GetAreaID(&g_log.areaID);
            area->Release();
        }
        HRESULT hr = S_OK;
        switch (imptest::kClasses[index_].kind) {
            case Kind::Lines:
                if (g_log.quiet) {
                    // Sent before the first line is added, so that it is in force for both.
                    clsNamedValue off("NOTIFYFEATURECREATED", CV_BYTE);
                    off.Value.Byte = 0;
                    sink->Notify(off);
                }
                hr = AddLine(sink, NO_ID, 0.0, 0.0);
                if (SUCCEEDED(hr)) hr = AddLine(sink, 42, 5000.0, 5000.0);
                break;
            case Kind::Fail:
                // The answer is dropped because the case fails in any event; the point is to fail
                // with a polyline already handed over.
                AddLine(sink, NO_ID, 0.0, 0.0);
                hr = E_FAIL;
                break;
            case Kind::Deny:
                hr = E_ACCESSDENIED;
                break;
            case Kind::Kinds:
                hr = AddKinds(sink);
                break;
            case Kind::Stray:
                hr = AddStrays(sink);
                break;
            case Kind::Attrs:
                hr = AddAttributedLines(sink);
                break;
            case Kind::Transfer:
                hr = AddByTransferFaces(sink);
                break;
            case Kind::Script:
                // Calling an empty std::function would throw, hence the test.
                hr = g_log.script ? g_log.script(sink) : S_OK;
                break;
        }
        // Each case breaks to this point instead of returning, so the sink reference is given back
        // on success and failure alike.
        sink->Release();
        return hr;
    }
    HRESULT SetOption(clsNamedValue option) override {
        const std::string name = option.GetName() ? option.GetName() : "";
        // Logged before the decision, so refused options appear as well. "UNITS" is always taken,
        // "TRANSLATE" only when the switch is on, and other names get E_INVALIDARG.
        g_log.options.push_back(name);
        if (name == "TRANSLATE") return g_log.acceptTranslate ? S_OK : E_INVALIDARG;
        return name == "UNITS" ? S_OK : E_INVALIDARG;
    }
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

private:
    // A member, so it lives exactly as long as the filter does.
    ModuleLock lock_;
    int index_;
    ULONG count_ = 0;
};

// The index is a template argument, so each class has its own function and needs no data beside
// it. A filter starts with a count of 0 and the AddRef here gives the caller its one reference;
// without it the first Release would wrap the count and never delete.
template <int Index>
HRESULT make(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = new Filter(module, Index);
    (*object)->AddRef();
    return S_OK;
}

// Expands the indices 0 to N - 1 into one entry each, pairing ClassID(i) with make<i>, so the
// table follows kClasses when a row is added there.
template <int... I>
constexpr auto MakeTable(std::integer_sequence<int, I...>) {
    return std::array<ModuleClass, sizeof...(I)>{ModuleClass{imptest::ClassID(I), &make<I>, false, nullptr}...};
}

const auto classes = MakeTable(std::make_integer_sequence<int, imptest::kClassCount>{});

// Defined after the table it is built from, as objects in one file are initialized in order of
// definition.
ModuleState state{classes};

}  // namespace

PLATFORM_MODULE_ENTRY HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return state.get_class_object(clsid, iid, out);
}
PLATFORM_MODULE_ENTRY HRESULT DllCanUnloadNow() { return state.can_unload_now(); }
// The address stays valid only while the module is loaded.
PLATFORM_MODULE_ENTRY imptest::Log* imptest_log() { return &g_log; }
