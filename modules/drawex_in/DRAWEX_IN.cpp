// The DXF import module (DRAWEX_IN.DLL): the one class DXFImporter, an import filter that
// reads a DXF drawing with the engine's DXF parser and delivers what it reads through the engine's
// import sink: features made with CreateObject and added with AddObject, layers announced and
// assigned with style and layer rows, blocks as the sink's vector shapes named at the end,
// progress through IMapImportStatus. Its registry script and type library.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/automation/OASYMBOL.h"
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
// The module's lines are one longer than the engine's own import takes.
constexpr std::size_t MAX_LINE_LENGTH = 255;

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

// A COM reference held by the import, let go when it goes.
template <class Face>
struct Held {
    Face* p = nullptr;
    Held() = default;
    explicit Held(Face* face) : p(face) {}
    Held(Held&& other) noexcept : p(other.p) { other.p = nullptr; }
    Held& operator=(Held&& other) noexcept {
        if (this != &other) {
            if (p) p->Release();
            p = other.p;
            other.p = nullptr;
        }
        return *this;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (p) p->Release();
    }
};

template <class Face>
Held<Face> Query(IUnknown* object, REFIID iid) {
    void* face = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &face))) face = nullptr;
    return Held<Face>(static_cast<Face*>(face));
}

bool IsDynamicName(const std::string& name) {
    return name.size() >= 4 && platform::sys::equalsNoCase(name.substr(0, 4), "*DYN");
}

// What one import delivers to the sink. Blocks become vector shapes made by the sink, their
// members (relative to the base point) put into them and kept here as records too, so that
// an INSERT that explodes its block places copies of them. An INSERT of a name not defined
// yet inside the BLOCKS section gets a placeholder, which the block's later definition fills.
class Delivery final : public IDXFParserOutput {
public:
    Delivery(IMapImportSink* sink, IMapImportStatus* status, const clsDXFImporterOptions& options, std::uint32_t time)
        : m_pSink(sink), m_pStatus(status), m_Options(options), m_nTime(time), m_nCounter(options.minFeatureID) {
        if (auto area = Query<IMapImportArea>(sink, IID_IMapImportArea); area.p) area.p->GetAreaID(&m_nAreaID);
    }

    void Layer(const clsDXFLayer& layer) override {
        // The absolute number, taken in 64 bits so that the most negative one has one too.
        const std::int64_t number = std::llabs(static_cast<std::int64_t>(layer.colour));
        Announce(layer.name,
                 static_cast<std::int32_t>(DXFColourToRGB(number > INT32_MAX ? 0 : static_cast<std::int32_t>(number))),
                 LineTypeIndex(layer.lineType), layer.flags & 1, layer.colour >= 0 ? 1 : 0);
    }

    void CharacteristicSize(std::int16_t size) override {
        clsImportAreaDetails details;
        details.characteristicSize = size;
        m_pSink->SetAreaDetails(&details);
    }

    // Asked only of a parser that keeps blocks itself, which this output never lets it do.
    bool HasShape(const std::string& name) override { return DocumentShape(name).p != nullptr; }

    void Progress(std::uint64_t position, std::uint64_t length) override {
        if (!m_pStatus || length == 0) return;
        m_pStatus->SetProgress(static_cast<std::int16_t>(static_cast<double>(position) / static_cast<double>(length) * 100.0));
    }

    bool KeepsBlocks() override { return true; }

    bool BeginBlock(const clsDXFBlock& definition) override {
        m_pBlock = nullptr;
        const auto found = m_Blocks.find(definition.name);
        // Defined already in this file, or a shape the document has: read past.
        if (found != m_Blocks.end() && !found->second.placeholder) return false;
        if (found == m_Blocks.end() && DocumentShape(definition.name).p) return false;
        IUnknown* made = nullptr;
        if (FAILED(m_pSink->CreateObject(CLSID_MapVectorShape, IID_IUnknown, reinterpret_cast<void**>(&made), nullptr)) ||
            !made)
            return false;
        Held<IUnknown> shape(made);
        auto elements = Query<IMapTransferShapeElements>(made, IID_IMapTransferShapeElements);
        if (!elements.p) return false;
        if (auto face = Query<IMapTransferShape>(made, IID_IMapTransferShape); face.p) face.p->SetAnchor(definition.base);
        Block& block = m_Blocks[definition.name];
        // A placeholder stays alive while symbols wait on it; they move to this shape at the end.
        if (block.placeholder) m_Placeholders.push_back(std::move(block.shape));
        block = Block{};
        block.shape = std::move(shape);
        block.elements = std::move(elements);
        block.anonymous = (definition.flags & 1) != 0;
        m_pBlock = &block;
        m_strBlock = definition.name;
        return true;
    }

    void EndBlock() override { m_pBlock = nullptr; }

    bool Entity(const clsDXFEntity& e, bool, const std::vector<std::string>& attributes, std::string* message) override {
        std::int32_t id = 0;
        if (!NextID(e.hasHandle, e.handle, &id)) {
            *message = "Expected handle for entity was not found";
            return false;
        }
        if (m_pBlock) {
            Member(e, id);
            return true;
        }
        Deliver(e, id, attributes);
        return true;
    }

    bool Insert(const clsDXFInsert& insert, std::string* message) override {
        const auto found = m_Blocks.find(insert.name);
        Block* block = found == m_Blocks.end() ? nullptr : &found->second;
        if (!block && !DocumentShape(insert.name).p) {
            // A forward reference inside BLOCKS waits for its definition; elsewhere the name
            // means nothing and the reference goes.
            if (!insert.inBlocksSection || !(block = NewPlaceholder(insert.name))) return true;
        }
        const bool real = block && !block->placeholder;
        const bool dynamic = real && block->members.size() == 1 && IsDynamicName(insert.name) && insert.attributesFollow;
        const bool group = real && block->anonymous && m_Options.explodeBlocks;
        if (!insert.inBlocksSection && !m_pBlock && (dynamic || group)) {
            // The insert's ID (its handle) goes to its first copy.
            std::int32_t id = 0;
            if (!NextID(insert.hasHandle, insert.handle, &id)) {
                *message = "Expected handle for entity was not found";
                return false;
            }
            return Explode(*block, insert, id);
        }

        clsDXFEntity e;
        e.kind = clsDXFEntity::Kind::Symbol;
        e.layer = insert.layer;
        e.hasHandle = insert.hasHandle;
        e.handle = insert.handle;
        e.position = insert.at;
        e.scaleX = insert.scaleX;
        e.scaleY = insert.scaleY;
        e.angle = insert.angle;
        e.block = insert.name;
        if (m_pBlock && Reaches(insert.name, m_strBlock)) {
            // A block never holds itself, directly or through others: this symbol keeps a
            // placeholder of the name, never filled.
            std::int32_t id = 0;
            if (!NextID(e.hasHandle, e.handle, &id)) {
                *message = "Expected handle for entity was not found";
                return false;
            }
            IUnknown* made = nullptr;
            if (FAILED(m_pSink->CreateObject(CLSID_MapUnresolvedShape, IID_IUnknown, reinterpret_cast<void**>(&made),
                                             nullptr)) ||
                !made)
                return true;
            Held<IUnknown> cut(made);
            if (auto named = Query<IMapTransferShapeName>(made, IID_IMapTransferShapeName); named.p)
                named.p->SetName(insert.name.c_str());
            Member(e, id, cut.p);
            m_Placeholders.push_back(std::move(cut));
            return true;
        }
        static const std::vector<std::string> none;
        return Entity(e, true, insert.attributesFollow ? insert.attributes : none, message);
    }

    // After a whole read: symbols on placeholders take the shapes defined since, and every
    // block shape goes to the document under its name, but for anonymous blocks whose
    // members were given out as features.
    void Finish() {
        for (const Waiting& w : m_Waiting) {
            const auto found = m_Blocks.find(w.name);
            if (found == m_Blocks.end() || found->second.placeholder || !found->second.shape.p) continue;
            // Nor through a placeholder filled later.
            if (!w.holder.empty() && Reaches(w.name, w.holder)) continue;
            w.symbol.p->SetShape(found->second.shape.p);
        }
        m_Waiting.clear();
        for (auto& [name, block] : m_Blocks) {
            if (block.placeholder || !block.shape.p || (block.anonymous && block.exploded)) continue;
            m_pSink->AddObject(block.shape.p, name.c_str());
        }
    }

private:
    struct Block {
        Held<IUnknown> shape;  // the vector shape, or the placeholder
        Held<IMapTransferShapeElements> elements;
        bool placeholder = false;
        bool anonymous = false;
        bool exploded = false;
        std::vector<clsDXFEntity> members;  // relative to the base point
        std::vector<std::string> inserts;   // the names its symbols stand for
    };
    struct Waiting {
        Held<IMapTransferSymbol> symbol;
        std::string name;
        std::string holder;  // the block it is a member of, none for a feature
    };

    // Whether the block of that name is, or holds through its symbols, the target.
    bool Reaches(const std::string& from, const std::string& target) const {
        std::vector<std::string> next{from};
        std::set<std::string> seen;
        while (!next.empty()) {
            const std::string name = std::move(next.back());
            next.pop_back();
            if (name == target) return true;
            if (!seen.insert(name).second) continue;
            const auto found = m_Blocks.find(name);
            if (found != m_Blocks.end()) next.insert(next.end(), found->second.inserts.begin(), found->second.inserts.end());
        }
        return false;
    }

    Held<IUnknown> DocumentShape(const std::string& name) {
        IUnknown* shape = nullptr;
        if (FAILED(m_pSink->GetShape(name.c_str(), &shape))) shape = nullptr;
        return Held<IUnknown>(shape);
    }

    Block* NewPlaceholder(const std::string& name) {
        IUnknown* made = nullptr;
        if (FAILED(m_pSink->CreateObject(CLSID_MapUnresolvedShape, IID_IUnknown, reinterpret_cast<void**>(&made), nullptr)) ||
            !made)
            return nullptr;
        Held<IUnknown> shape(made);
        if (auto named = Query<IMapTransferShapeName>(made, IID_IMapTransferShapeName); named.p)
            named.p->SetName(name.c_str());
        Block& block = m_Blocks[name];
        block.shape = std::move(shape);
        block.placeholder = true;
        return &block;
    }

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

    // Handles become IDs while the area is empty and the drawing has them (an entity so far
    // carried one); else the counter.
    bool NextID(bool hasHandle, std::uint32_t handle, std::int32_t* id) {
        if (m_Options.empty && hasHandle) m_bHandles = true;
        if (!m_bHandles) {
            *id = ++m_nCounter;
            if (*id > m_nHighest) m_nHighest = *id;
            return true;
        }
        if (!hasHandle) return false;
        // A handle past the IDs' range leaves the area to choose the ID.
        *id = (handle == 0 || handle >= static_cast<std::uint32_t>(NO_ID)) ? NO_ID : static_cast<std::int32_t>(handle);
        if (*id != NO_ID && *id > m_nHighest) m_nHighest = *id;
        return true;
    }
    // An ID no feature of this import has had: for copies of a block's members after the first.
    std::int32_t FreshID() {
        if (m_nHighest >= NO_ID - 1) return NO_ID;
        if (!m_bHandles && m_nCounter < m_nHighest) m_nCounter = m_nHighest;
        m_nHighest = m_bHandles ? m_nHighest + 1 : ++m_nCounter;
        return m_nHighest;
    }

    // A block member: made, put into the block's shape and kept as a record.
    void Member(const clsDXFEntity& e, std::int32_t id, IUnknown* shape = nullptr) {
        Held<IUnknown> object(Create(e, id, shape));
        if (!object.p) return;
        if (FAILED(m_pBlock->elements.p->Add(object.p))) return;  // a member whose key another has
        if (e.kind == clsDXFEntity::Kind::Symbol && !e.block.empty() && !shape) m_pBlock->inserts.push_back(e.block);
        m_pBlock->members.push_back(e);
    }

    // A feature: added, on its layer, with its extended data and attribute rows.
    void Deliver(const clsDXFEntity& e, std::int32_t id, const std::vector<std::string>& attributes) {
        Held<IUnknown> object(Create(e, id));
        if (!object.p) return;  // the sink refused the kind: nothing to place
        if (!m_Layers.Contains(e.layer.c_str())) Announce(e.layer, 0, 0, 0, 1);
        if (FAILED(m_pSink->AddObject(object.p, nullptr))) return;

        // The object key: area ID, then feature ID (the object added last when the area chose it).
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
        if (!attributes.empty()) {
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
    }

    // Copies of the block's members placed by the insert, each a feature on the insert's
    // layer; the first takes the insert's ID, the others IDs no feature has had.
    bool Explode(Block& block, const clsDXFInsert& insert, std::int32_t id) {
        block.exploded = true;
        const double degrees = static_cast<double>(insert.angle) * 180.0 / 2147483648.0;
        static const std::vector<std::string> none;
        // A member is a block of this file: copies come from a list that cannot change under them.
        const std::vector<clsDXFEntity> members = block.members;
        for (std::size_t i = 0; i < members.size(); ++i) {
            clsDXFEntity copy = members[i];
            PlaceDXFEntity(copy, insert.at, insert.scaleX, insert.scaleY, degrees);
            // No message of its own: the reader tells the section's.
            if (!PlaceableCopy(copy)) return false;
            copy.layer = insert.layer;
            copy.hasExtended = false;
            Deliver(copy, i == 0 ? id : FreshID(), i == 0 && insert.attributesFollow ? insert.attributes : none);
        }
        return true;
    }

    // A copy scaled far enough leaves the numbers the map can hold.
    static bool PlaceableCopy(const clsDXFEntity& e) {
        const auto good = [](const clsDPoint& p) {
            return (IsNullOrdinate(p.x) || std::fabs(p.x) < clsDXFParser::MAX_ORDINATE) &&
                   (IsNullOrdinate(p.y) || std::fabs(p.y) < clsDXFParser::MAX_ORDINATE);
        };
        return good(e.position) && std::all_of(e.points.begin(), e.points.end(), good) && std::isfinite(e.radius) &&
               std::isfinite(e.height) && std::isfinite(e.scaleX) && std::isfinite(e.scaleY);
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

    // A symbol's shape is the one given, else found by its block name.
    IUnknown* Create(const clsDXFEntity& e, std::int32_t id, IUnknown* given = nullptr) {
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
                // This file's blocks first, then the document's shapes; a point has none.
                bool waits = false;
                Held<IUnknown> shape;
                if (given) {
                    given->AddRef();
                    shape = Held<IUnknown>(given);
                } else if (!e.block.empty()) {
                    const auto found = m_Blocks.find(e.block);
                    if (found != m_Blocks.end() && found->second.shape.p) {
                        found->second.shape.p->AddRef();
                        shape = Held<IUnknown>(found->second.shape.p);
                        waits = found->second.placeholder;
                    } else {
                        shape = DocumentShape(e.block);
                    }
                }
                auto face = Query<IMapTransferShape>(shape.p, IID_IMapTransferShape);
                r.shape = face.p;
                IUnknown* object = Make(CLSID_MapSymbol, r.header);
                if (object && waits) {
                    if (auto symbol = Query<IMapTransferSymbol>(object, IID_IMapTransferSymbol); symbol.p)
                        m_Waiting.push_back(Waiting{std::move(symbol), e.block, m_pBlock ? m_strBlock : std::string()});
                }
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
    std::int32_t m_nHighest = 0;
    clsStringSet m_Layers;
    std::map<std::string, Block> m_Blocks;
    Block* m_pBlock = nullptr;  // the block being defined, and its name
    std::string m_strBlock;
    std::vector<Held<IUnknown>> m_Placeholders;
    std::vector<Waiting> m_Waiting;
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
        reading.translation = clsDPoint(m_Options.translate.x, m_Options.translate.y);
        reading.maxLineLength = MAX_LINE_LENGTH;
        clsDXFParser reader(reading);
        if (!reader.Open(file)) {
            // Like the other import modules: no other filter gets a file nobody can open.
            hr = E_ACCESSDENIED;
        } else {
            Delivery delivery(sink, status, m_Options, FileTime(file));
            if (!reader.Read(delivery)) {
                CORE_REPORT(CORE_ERROR, "%s", reader.ErrorText().c_str());
                hr = E_FAIL;
            } else {
                delivery.Finish();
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
    else if (is("TRANSLATE", CV_POINT)) options.translate = clsDPoint(option.Value.Point.x, option.Value.Point.y);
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
