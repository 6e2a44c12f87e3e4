// The DXF import module (DRAWEX_IN.DLL): the one class DXFImporter, an import filter that
// reads a DXF drawing with the engine's DXF parser and delivers what it reads through the engine's
// import sink: features made with CreateObject and added with AddObject, layers announced and
// assigned with style and layer rows, progress through IMapImportStatus. Its registry
// script and type library.
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/exchange/DXFCOLOR.h"
#include "core/exchange/DXFPARSE.h"
#include "core/exchange/IMPSINK.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "modules/common/IMPKIT.h"
#include "modules/common/STRDICT.h"
#include "modules/drawex_in/DRAWEX_IN.h"
#include "orbel/BASEKITS.h"
#include "orbel/COREVAR.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"
#include "platform/sys/sys.h"

namespace drawex {
namespace {

using namespace platform::com;

constexpr std::int32_t NO_ID = 0x7fffffff;

// The line types a layer names, by their index; any other name is 0.
std::int32_t LineTypeIndex(const std::string& name) {
    constexpr const char* NAMES[] = {"CONTINUOUS", "DASHED", "DOT", "DASHDOT", "HIDDEN"};
    for (std::int32_t i = 0; i < 5; ++i)
        if (platform::sys::equalsNoCase(name, NAMES[i])) return i;
    return 0;
}

using impkit::LongValue;
using impkit::TextValue;

// The file's modification time in seconds since 1970; 1 (the sink's "none") when unknown.
std::uint32_t FileTime(const std::string& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(platform::sys::fromText(path), error);
    if (error) return 1;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch()).count();
    if (seconds <= 1 || seconds > 0xFFFFFFFFll) return 1;
    return static_cast<std::uint32_t>(seconds);
}

// What one import delivers to the sink.
class Delivery final : public IDXFParserOutput {
public:
    Delivery(IMapImportSink* sink, IMapImportStatus* status, const clsDXFImporterOptions& options, std::uint32_t time)
        : m_pSink(sink), m_pStatus(status), m_Options(options), m_nTime(time), m_nCounter(options.minFeatureID) {
        IMapImportArea* area = nullptr;
        if (SUCCEEDED(sink->QueryInterface(IID_IMapImportArea, reinterpret_cast<void**>(&area))) && area) {
            area->GetAreaID(&m_nAreaID);
            area->Release();
        }
    }

    void Layer(const clsDXFLayer& layer) override {
        Announce(layer.name, static_cast<std::int32_t>(DXFColourToRGB(layer.colour < 0 ? -layer.colour : layer.colour)),
                 LineTypeIndex(layer.lineType), layer.flags & 1, layer.colour >= 0 ? 1 : 0);
    }

    void CharacteristicSize(std::int16_t size) override {
        clsImportAreaDetails details;
        details.characteristicSize = size;
        m_pSink->SetAreaDetails(&details);
    }

    bool HasShape(const std::string& name) override {
        IUnknown* shape = nullptr;
        if (FAILED(m_pSink->GetShape(name.c_str(), &shape)) || !shape) return false;
        shape->Release();
        return true;
    }

    void Progress(std::uint64_t position, std::uint64_t length) override {
        if (!m_pStatus || length == 0) return;
        m_pStatus->SetProgress(static_cast<std::int16_t>(static_cast<double>(position) / static_cast<double>(length) * 100.0));
    }

    bool Entity(const clsDXFEntity& e, bool first, const std::vector<std::string>& attributes,
                std::string* message) override {
        std::int32_t id = 0;
        if (!NextID(e, first, &id)) {
            *message = "Expected handle for entity was not found";
            return false;
        }
        IUnknown* object = Create(e, id);
        if (!object) return true;  // the sink refused the kind: nothing to place
        if (!m_Layers.Contains(e.layer.c_str())) Announce(e.layer, 0, 0, 0, 1);
        const HRESULT added = m_pSink->AddObject(object, nullptr);
        object->Release();
        if (FAILED(added)) return true;

        // The object key: area ID, then feature ID.
        clsNamedValue layer[4] = {LongValue("TableName", 2), impkit::IdentifierValue("ID", m_nAreaID, id),
                                  TextValue("Name", e.layer.c_str()), clsNamedValue()};
        m_pSink->Query(layer);

        if (e.hasExtended) {
            // The application's row: its name and its values, tied to the feature just added.
            std::vector<std::string> names;
            for (std::size_t i = 0; i < e.extended.size(); ++i) names.push_back("Value" + std::to_string(i + 1));
            std::vector<clsNamedValue> row{TextValue("TableName", "DXF-EE"), TextValue("Application", e.application.c_str())};
            for (std::size_t i = 0; i < e.extended.size(); ++i)
                row.push_back(TextValue(names[i].c_str(), e.extended[i].c_str()));
            row.emplace_back();
            m_pSink->Query(row.data());
        }
        if (first && !attributes.empty()) {
            std::vector<std::string> tags, values;
            for (const std::string& pair : attributes) {
                const std::size_t equals = pair.find('=');
                tags.push_back(pair.substr(0, equals));
                values.push_back(equals == std::string::npos ? std::string() : pair.substr(equals + 1));
            }
            std::vector<clsNamedValue> row{TextValue("TableName", "DXF")};
            for (std::size_t i = 0; i < tags.size(); ++i) row.push_back(TextValue(tags[i].c_str(), values[i].c_str()));
            row.emplace_back();
            m_pSink->Query(row.data());
        }
        return true;
    }

private:
    void Announce(const std::string& name, std::int32_t colour, std::int32_t lineType, std::int32_t locked,
                  std::int32_t visible) {
        clsNamedValue row[] = {LongValue("TableName", 1),
                               TextValue("Name", name.c_str()),
                               LongValue("Color", colour),
                               LongValue("LineStyle", lineType | 0xF0),
                               LongValue("Locked", locked),
                               LongValue("Visible", visible),
                               clsNamedValue()};
        m_pSink->Query(row);
        m_Layers.Add(name.c_str());
    }

    // Handles become IDs while the area is empty and the drawing has them; else a counter.
    // An exploded block's further members have no handle of their own: they count on from
    // the highest handle seen.
    bool NextID(const clsDXFEntity& e, bool first, std::int32_t* id) {
        if (m_Options.empty && e.hasHandle) m_bHandles = true;
        if (!m_bHandles) {
            *id = ++m_nCounter;
            return true;
        }
        if (!first) {
            *id = static_cast<std::int32_t>(++m_nHighest);
            return true;
        }
        if (!e.hasHandle) return false;
        if (e.handle > m_nHighest) m_nHighest = e.handle;
        // A handle past the IDs' range leaves the area to choose the ID.
        *id = (e.handle == 0 || e.handle >= static_cast<std::uint32_t>(NO_ID)) ? NO_ID : static_cast<std::int32_t>(e.handle);
        return true;
    }

    template <class Record>
    Record NewRecord(const CLSID& kind, std::int32_t id) const {
        Record record = impkit::NewCreationRecord<Record>(kind, m_nTime);
        record.header.id = id;
        return record;
    }

    IUnknown* Make(const CLSID& kind, const clsTrevastObjectState& header) {
        IUnknown* object = nullptr;
        if (FAILED(m_pSink->CreateObject(kind, IID_IUnknown, reinterpret_cast<void**>(&object), &header))) return nullptr;
        return object;
    }

    IUnknown* Create(const clsDXFEntity& e, std::int32_t id) {
        switch (e.kind) {
            case clsDXFEntity::Kind::Polyline: {
                auto r = NewRecord<clsPolylineState>(CLSID_MapPolyline, id);
                std::vector<clsDPoint> points = e.points;
                r.points = points.data();
                r.count = static_cast<std::int32_t>(points.size());
                r.closed = e.closed ? 1 : 0;
                return Make(CLSID_MapPolyline, r.header);
            }
            case clsDXFEntity::Kind::Arc: {
                auto r = NewRecord<clsCircularArcState>(CLSID_MapCircularArc, id);
                r.centre = e.position;
                r.radius = e.radius;
                r.start = e.start;
                r.sweep = e.sweep;
                return Make(CLSID_MapCircularArc, r.header);
            }
            case clsDXFEntity::Kind::Text: {
                auto r = NewRecord<clsTextState>(CLSID_MapText, id);
                r.text = e.text.c_str();
                r.position = e.position;
                r.angle = e.angle;
                r.hAlignment = e.hAlignment;
                r.vAlignment = e.vAlignment;
                r.fontSize = e.height;
                r.fontSizeAgain = e.height;
                r.fontName = "";
                r.flags = (e.italic ? TEXT_ITALIC : 0) | (e.underline ? TEXT_UNDERLINE : 0);
                return Make(CLSID_MapText, r.header);
            }
            case clsDXFEntity::Kind::Symbol: {
                auto r = NewRecord<clsSymbolState>(CLSID_MapSymbol, id);
                r.position = e.position;
                r.angle = e.angle;
                r.scaleX = e.scaleX;
                r.scaleY = e.scaleY;
                IUnknown* shape = nullptr;
                IMapTransferShape* face = nullptr;
                if (!e.block.empty() && SUCCEEDED(m_pSink->GetShape(e.block.c_str(), &shape)) && shape) {
                    shape->QueryInterface(IID_IMapTransferShape, reinterpret_cast<void**>(&face));
                    shape->Release();
                }
                r.shape = face;
                IUnknown* object = Make(CLSID_MapSymbol, r.header);
                if (face) face->Release();
                return object;
            }
        }
        return nullptr;
    }

    IMapImportSink* m_pSink;
    IMapImportStatus* m_pStatus;
    const clsDXFImporterOptions& m_Options;
    std::uint32_t m_nTime;
    std::int32_t m_nCounter;
    std::int32_t m_nAreaID = 0;
    bool m_bHandles = false;
    std::uint32_t m_nHighest = 0;
    clsStringSet m_Layers;
};

class DXFImporter final : public IMapImportFilter {
public:
    explicit DXFImporter(ModuleState& module) : m_Lock(module) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IMapImportFilter) return E_NOINTERFACE;
        *out = static_cast<IMapImportFilter*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nCount; }
    ULONG Release() override {
        const ULONG c = --m_nCount;
        if (c == 0) delete this;
        return c;
    }

    HRESULT Import(const char* path, IUnknown* unknown) override {
        const HRESULT hr = Guarded([&] { return DoImport(path, unknown); });
        m_Options.empty = true;
        m_Options.minFeatureID = 1;
        return hr;
    }
    HRESULT SetOption(clsNamedValue option) override { return SetImporterOption(m_Options, option); }
    HRESULT Reserved(std::int32_t) override { return E_NOTIMPL; }

private:
    template <class F>
    static HRESULT Guarded(F&& f) {
        try {
            return f();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

    HRESULT DoImport(const char* path, IUnknown* unknown) {
        if (!path || !unknown) return E_INVALIDARG;
        const std::string file = path;
        if (file.size() < 3 || !platform::sys::equalsNoCase(file.substr(file.size() - 3), "DXF")) return E_FAIL;
        IMapImportSink* sink = nullptr;
        if (FAILED(unknown->QueryInterface(IID_IMapImportSink, reinterpret_cast<void**>(&sink))) || !sink)
            return E_NOINTERFACE;
        IMapImportStatus* status = nullptr;
        if (FAILED(unknown->QueryInterface(IID_IMapImportStatus, reinterpret_cast<void**>(&status)))) status = nullptr;

        HRESULT hr = S_OK;
        clsDXFParserOptions reading;
        reading.scale = m_Options.units;
        reading.readZ = m_Options.readZ;
        reading.trueArcs = m_Options.trueArcs;
        clsDXFParser reader(reading);
        if (reader.Open(file)) {
            Delivery delivery(sink, status, m_Options, FileTime(file));
            if (!reader.Read(delivery)) {
                CORE_REPORT(CORE_ERROR, "%s", reader.ErrorText().c_str());
                hr = E_FAIL;
            }
        }
        if (status) status->Release();
        sink->Release();
        return hr;
    }

    ModuleLock m_Lock;
    ULONG m_nCount = 0;
    clsDXFImporterOptions m_Options;
};

HRESULT MakeImporter(ModuleState& module, IUnknown*, IUnknown** object) {
    try {
        *object = new DXFImporter(module);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    (*object)->AddRef();
    return S_OK;
}

#define DRAWEX_IN_CLSID "{2E375369-002A-CC7A-9691-754EC2C8E993}"
#define DRAWEX_IN_LIBID "{2E37536A-002A-CC7A-9691-754EC2C8E993}"
// The class and program keys are replaced on registration; the product's SOFTWARE, Orbel,
// Modules, Categories and CLSID keys stay when the module is unregistered.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove DRAWEX_IN.1 = s 'DXFImporter Class'\n"
    "    {\n"
    "        CLSID = s '" DRAWEX_IN_CLSID "'\n"
    "    }\n"
    "    ForceRemove DRAWEX_IN = s 'DXFImporter Class'\n"
    "    {\n"
    "        CLSID = s '" DRAWEX_IN_CLSID "'\n"
    "        CurVer = s 'DRAWEX_IN.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " DRAWEX_IN_CLSID " = s 'DXFImporter Class'\n"
    "        {\n"
    "            ProgID = s 'DRAWEX_IN.1'\n"
    "            VersionIndependentProgID = s 'DRAWEX_IN'\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '" DRAWEX_IN_LIBID "'\n"
    "            Version = s '1.0'\n"
    "        }\n"
    "    }\n"
    "}\n"
    "HKLM\n"
    "{\n"
    "    NoRemove SOFTWARE\n"
    "    {\n"
    "        NoRemove Orbel\n"
    "        {\n"
    "            NoRemove Modules\n"
    "            {\n"
    "                DRAWEX_IN\n"
    "                {\n"
    "                    val DRAWEX_IN = s '" DRAWEX_IN_CLSID "'\n"
    "                    DRAWEX_IN\n"
    "                    {\n"
    "                        FileFormats = s 'DXF|*.dxf'\n"
    "                    }\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Import\n"
    "                {\n"
    "                    val DRAWEX_IN = s '" DRAWEX_IN_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

constexpr GUID LIBID_DRAWEX_IN{0x2E37536A, 0x002A, 0xCC7A, {0x96, 0x91, 0x75, 0x4E, 0xC2, 0xC8, 0xE9, 0x93}};
constexpr CoClassDesc coclasses[] = {{"DXFImporter", CLSID_DXFImporter, true, {}, "DXFImporter Class"}};
constexpr TypeLibDesc library{"DRAWEX_IN", LIBID_DRAWEX_IN, 1, 0, 0x409, "Orbel DRAWEX_IN Module", coclasses};

const ModuleClass classes[] = {
    {CLSID_DXFImporter, &MakeImporter, false, kScript},
};

}  // namespace

HRESULT SetImporterOption(clsDXFImporterOptions& options, const clsNamedValue& option) {
    auto is = [&](const char* known, std::int32_t knownType) { return impkit::IsOption(option, known, knownType); };
    if (is("EMPTY", CV_BYTE)) options.empty = option.Value.Byte != 0;
    else if (is("MINFEATUREID", CV_LONG)) options.minFeatureID = option.Value.Long;
    else if (is("TRANSLATE", CV_POINT)) return S_OK;  // taken, never applied: the sink then applies none
    else if (is("USETRUEARCS", CV_BYTE)) options.trueArcs = option.Value.Byte != 0;
    else if (is("READZ", CV_BYTE)) options.readZ = option.Value.Byte != 0;
    else if (is("UNITS", CV_DOUBLE)) {
        if (!std::isfinite(option.Value.Double) || option.Value.Double <= 0.0) return E_FAIL;
        options.units = option.Value.Double;
    }
    else if (is("EXPLODEDXFBLOCKS", CV_BYTE)) options.explodeBlocks = option.Value.Byte != 0;
    else if (is("UNITSPERMETRE", CV_DOUBLE)) options.unitsPerMetre = option.Value.Double;
    else return E_FAIL;
    return S_OK;
}

}  // namespace drawex

ORB_COM_MODULE(drawex::classes, &drawex::library)
