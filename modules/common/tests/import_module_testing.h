// The import modules' test harness: a module registered in the test's own registry store and
// made by its program ID, the engine's real import sink over a real document, every status
// call the filter makes and every row the sink forwards recorded, and created objects read
// back field by field.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/TEXT.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/sys/library.h"
#include "platform/testing/recorded_reports.h"
#include "platform/testing/testing.h"

namespace importtest {

// The module's entry point of that name (DllRegisterServer, DllUnregisterServer), called.
inline HRESULT ModuleEntry(const std::string& module, const char* name) {
    platform::sys::NativeLibrary* library = platform::com::ModuleLoader::load(module);
    if (!library) return E_FAIL;
    auto entry = library->function<HRESULT (*)()>(name);
    return entry ? entry() : E_FAIL;
}
inline HRESULT RegisterModule(const std::string& module) { return ModuleEntry(module, "DllRegisterServer"); }
inline HRESULT UnregisterModule(const std::string& module) { return ModuleEntry(module, "DllUnregisterServer"); }

// The import filter made by program ID through the registry (the module registered first
// by the caller); null when it cannot be made.
inline IMapImportFilter* CreateFilter(const std::string& progID) {
    const std::u16string wide(progID.begin(), progID.end());
    CLSID clsid{};
    if (FAILED(platform::com::CLSIDFromProgID(wide.c_str(), &clsid))) return nullptr;
    IMapImportFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IMapImportFilter,
                                reinterpret_cast<void**>(&filter))))
        return nullptr;
    return filter;
}

// A text file written whole; its path.
inline std::string WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

inline std::string Home(const std::string& name) { return (platform::testing::testHome() / name).string(); }

// A new current document of the test's own (a single file, its work in a state folder);
// the previous document comes back when it goes. Its report boxes (a document without
// registered data sources says so) are recorded, not shown.
class TestDocument {
public:
    explicit TestDocument(const std::string& modules = "") {
        namespace fs = std::filesystem;
        fs::create_directories(Home("state"));
        const std::string ini = Home("document.ini");
        std::ofstream(ini) << symtest::WithSymbolFiles(
            "[Paths]\nState=" + Home("state") +
            "\n[General]\nDocumentStorageType=qdf\nWorkStorageType=filesystem\nCheckpointStorageType=filesystem\n"
            "[Compatibility]\nPreDatasetVB=0\n[Modules]\n" + modules);
        doc = std::make_unique<clsCoreDoc>();
        m_pPrevious = GetCoreApp()->SetDoc(doc.get());
        doc->SetIniFileName(ini.c_str());
        created = doc->CreateDocument(Home("test.doc").c_str());
    }
    ~TestDocument() {
        doc.reset();
        GetCoreApp()->SetDoc(m_pPrevious);
    }
    TestDocument(const TestDocument&) = delete;
    TestDocument& operator=(const TestDocument&) = delete;

    platform::testing::RecordedReports reports;
    std::unique_ptr<clsCoreDoc> doc;
    bool created = false;

private:
    clsCoreDoc* m_pPrevious = nullptr;
};

// One status call of a filter.
struct StatusCall {
    std::string kind;  // "progress", "status" or "message"
    std::string text;
    std::int32_t value = 0;  // the percentage or the level
    std::int32_t after = 0;  // objects added before the call
    bool operator==(const StatusCall&) const = default;
};
inline void PrintTo(const StatusCall& c, std::ostream* os) {
    *os << c.kind << "(" << c.text << ", " << c.value << ", after " << c.after << ")";
}

// A row handed to Query as text: "name=value" joined by ";" (an identifier pair as
// "area:feature", a double with 15 digits).
inline std::string RowText(const clsNamedValue* values) {
    std::ostringstream out;
    out.precision(15);
    for (const clsNamedValue* v = values; v && v->GetName(); ++v) {
        if (v != values) out << ";";
        out << v->GetName() << "=";
        switch (v->GetType()) {
            case CV_LONG: out << v->Value.Long; break;
            case CV_SHORT: out << v->Value.Short; break;
            case CV_BYTE: out << static_cast<int>(v->Value.Byte); break;
            case CV_DOUBLE: out << v->Value.Double; break;
            case CV_TEXT:
            case CV_TEXT2: out << (v->Value.Text ? v->Value.Text : ""); break;
            case CV_WORD: {
                std::int32_t pair[2] = {};
                std::memcpy(pair, v->Value.Raw, sizeof pair);
                out << pair[0] << ":" << pair[1];
                break;
            }
            default: out << "?" << v->GetType();
        }
    }
    return out.str();
}

// The engine's import sink as a filter meets it, recorded on the way: the filter is handed
// this object; its IMapImportSink calls go on to the real sink (each row handed to Query is
// kept as RowText in queries) and its IMapImportStatus calls are kept in calls. Rows the
// sink forwards to its listeners are kept as "table|fields|feature id" in rows, whether the
// filter was handed this object or the sink itself (ImportThroughSink).
class RecordingSink final : public IMapImportSink, public IMapImportStatus {
public:
    RecordingSink() {
        sink.AddHandler(this, &RecordingSink::Heard);
        sink.QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&m_pReal));
    }
    ~RecordingSink() {
        if (m_pReal) m_pReal->Release();
        sink.RemoveHandler(this);
    }
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    // What filters are handed.
    IUnknown* Unknown() { return static_cast<IMapImportSink*>(this); }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IMapImportSink) *out = static_cast<IMapImportSink*>(this);
        else if (iid == IID_IMapImportStatus) *out = static_cast<IMapImportStatus*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    HRESULT Query(clsNamedValue* values) override {
        queries.push_back(RowText(values));
        return m_pReal->Query(values);
    }
    HRESULT CreateObject(CLSID classID, REFIID iid, void** out, const clsTrevastObjectState* state) override {
        if (passCreates > 0) {
            --passCreates;
        } else if (refuseCreates > 0) {
            --refuseCreates;
            *out = nullptr;
            return E_FAIL;
        }
        return m_pReal->CreateObject(classID, iid, out, state);
    }
    HRESULT AddObject(IUnknown* object, const char* text) override {
        const HRESULT hr = m_pReal->AddObject(object, text);
        if (SUCCEEDED(hr)) ++added;
        return hr;
    }
    HRESULT SetAreaDetails(const clsImportAreaDetails* details) override { return m_pReal->SetAreaDetails(details); }
    HRESULT GetShape(const char* name, IUnknown** out) override { return m_pReal->GetShape(name, out); }
    HRESULT Notify(clsNamedValue value) override { return m_pReal->Notify(value); }

    HRESULT SetProgress(std::int16_t percent) override {
        calls.push_back({"progress", "", percent, added});
        return S_OK;
    }
    HRESULT ShowStatus(const char* text) override {
        calls.push_back({"status", text ? text : "", 0, added});
        return S_OK;
    }
    HRESULT ReportMessage(const char* text, std::int32_t level) override {
        calls.push_back({"message", text ? text : "", level, added});
        return S_OK;
    }

    // The sink picks the filter itself (by the file's extension among the module manager's
    // Import modules) and imports into the area; RunImport's answer.
    std::int32_t ImportThroughSink(const std::string& path, clsArea* area, clsNamedValueArray* options = nullptr) {
        sink.SetFileName(path.c_str());
        return sink.RunImport(area, options, nullptr);
    }

    // The objects the sink took, in order.
    std::vector<clsDrawnObject*> Objects() {
        std::vector<clsDrawnObject*> out;
        clsList* list = sink.GetCreatedObjects();
        for (std::int32_t i = 0; i < list->GetCount(); ++i) {
            clsDrawnObject* object = nullptr;
            list->GetAt(i, &object);
            out.push_back(object);
        }
        return out;
    }
    std::vector<StatusCall> Calls(const std::string& kind) const {
        std::vector<StatusCall> out;
        for (const StatusCall& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    clsImportSink sink;
    std::vector<StatusCall> calls;
    std::vector<std::string> queries;
    std::vector<std::string> rows;
    std::int32_t features = 0;
    std::int32_t added = 0;         // objects the sink took through this face
    std::int32_t refuseCreates = 0;  // CreateObject calls still to refuse
    std::int32_t passCreates = 0;    // CreateObject calls let through before refusing begins
    ULONG references = 1;

private:
    IMapImportSink* m_pReal = nullptr;

    static void Heard(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<RecordingSink*>(context);
        if (code == IMPORT_NOTIFY_NEW_FEATURE) ++self->features;
        if (code == IMPORT_NOTIFY_ATTRIBUTES) {
            const auto* block = static_cast<const clsAttributeBlock*>(parameter);
            self->rows.push_back(std::string(block->table) + "|" + block->text + "|" + std::to_string(block->id));
        }
    }
};

// A created object read back: what a test compares field by field.
struct ObjectFields {
    std::string kind;  // "polyline", "arc", "text" or "other"
    std::vector<std::pair<double, double>> points;  // polyline vertices; the arc's centre; the text's position
    bool closed = false;
    double radius = 0.0;
    BinaryAngle start = 0;
    std::uint32_t sweep = 0;
    std::string text;
    double size = 0.0;
    BinaryAngle angle = 0;
    std::int32_t hAlignment = 0;
    std::int32_t vAlignment = 0;
};

inline ObjectFields Read(clsDrawnObject* object) {
    ObjectFields f;
    if (object->IsKindOf(CLASSID_POLYLINE)) {
        f.kind = "polyline";
        for (std::int32_t i = 0; i < object->GetCount(); ++i) {
            clsDPoint p;
            object->GetPoint(i, &p);
            f.points.emplace_back(p.x, p.y);
        }
        f.closed = object->IsClosed();
    } else if (object->IsKindOf(CLASSID_CIRCULAR_ARC)) {
        auto* arc = static_cast<clsCircularArc*>(object);
        f.kind = "arc";
        f.points.emplace_back(arc->GetCentre().x, arc->GetCentre().y);
        f.radius = arc->GetRadius();
        arc->GetAngles(&f.start, &f.sweep);
    } else if (object->IsKindOf(CLASSID_TEXT)) {
        auto* text = static_cast<clsText*>(object);
        f.kind = "text";
        clsDPoint p;
        text->GetPoint(0, &p);
        f.points.emplace_back(p.x, p.y);
        f.text = text->GetText();
        f.size = text->GetFontSize();
        f.angle = text->GetAngle();
        f.hAlignment = text->GetHAlignment();
        f.vAlignment = text->GetVAlignment();
    } else {
        f.kind = "other";
    }
    return f;
}

// Points equal to within the tolerance (coordinates are micro-units, so 1 is a micron).
inline ::testing::AssertionResult SamePoints(const std::vector<std::pair<double, double>>& actual,
                                             const std::vector<std::pair<double, double>>& expected,
                                             double tolerance = 1.0) {
    std::ostringstream text;
    auto print = [&](const std::vector<std::pair<double, double>>& ps) {
        text << "[";
        for (const auto& [x, y] : ps) text << " (" << x << ", " << y << ")";
        text << " ]";
    };
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i)
        same = std::fabs(actual[i].first - expected[i].first) <= tolerance &&
               std::fabs(actual[i].second - expected[i].second) <= tolerance;
    if (same) return ::testing::AssertionSuccess();
    text.precision(15);
    text << "actual ";
    print(actual);
    text << " expected ";
    print(expected);
    return ::testing::AssertionFailure() << text.str();
}

}  // namespace importtest
