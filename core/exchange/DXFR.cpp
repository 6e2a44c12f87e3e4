#include "core/exchange/DXFR.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/exchange/DXFCOLOR.h"
#include "core/exchange/DXFPARSE.h"
#include "core/exchange/CREATEDLIST.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/INFOBLK.h"
#include "core/storage/PROGRESS.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COREVAR.h"
#include "platform/sys/sys.h"

namespace dxfr {

constexpr std::int32_t NO_ID = 0x7fffffff;
constexpr char SEPARATOR = '\x01';
// Files shorter than this hold no drawing.
constexpr std::uint64_t SMALLEST_FILE = 50;
constexpr std::int32_t LINE_STYLE = 15;


// The text after the last separator of either kind, cut at the first ".DXF" as written.
std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t ending = name.find(".DXF");
    if (ending != std::string::npos) name.erase(ending);
    return name;
}

// The file's modification time in seconds since 1970; unset when unknown.
std::uint32_t FileTimeOf(const std::string& path) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(platform::sys::fromText(path), error);
    if (error) return 0;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch())
            .count();
    if (seconds <= 0 || seconds > 0xFFFFFFFFll) return 0;
    return static_cast<std::uint32_t>(seconds);
}

// Whether the shape, or any shape its symbol elements place (however deep), is the other.
bool Reaches(const clsShape* from, const clsShape* to, std::set<const clsShape*>& seen) {
    if (from == to) return true;
    if (!from || from->GetClassID() != CLASSID_VECTOR_SHAPE || !seen.insert(from).second) return false;
    const clsFeatureList& elements = static_cast<const clsVectorShape*>(from)->Elements();
    for (std::int32_t i = 0; i < elements.GetCount(); ++i) {
        clsDrawnObject* element = nullptr;
        elements.GetAt(i, &element);
        const auto* symbol = dynamic_cast<const clsSymbol*>(element);
        if (symbol && Reaches(symbol->GetHeldShape(), to, seen)) return true;
    }
    return false;
}
bool Reaches(const clsShape* from, const clsShape* to) {
    std::set<const clsShape*> seen;
    return Reaches(from, to, seen);
}

}  // namespace dxfr

struct clsDXFReader::State final : public IDXFParserOutput {
    explicit State(clsDXFReader* owner, bool readZ, double scale) : reader(owner) {
        options.readZ = readZ;
        options.scale = scale;
    }
    ~State() override { exchange::DestroyCreatedList(created); }

    clsDXFReader* reader;
    clsDXFParserOptions options;
    bool transformSet = false;
    std::unique_ptr<clsDXFParser> parser;
    std::string path;
    std::string baseName;
    clsTimestamp fileTime;
    clsNotifier notifier;
    clsProgressReporter progress{1, 0, 100};
    int progressShift = 0;

    clsCoreDoc* doc = nullptr;
    clsShapeDictionary* docShapes = nullptr;
    std::unique_ptr<clsShapeDictionary> dxfShapes;
    std::set<const clsShape*> anonymous;
    // Anonymous blocks exploded at least once: their members were given out once already,
    // and they leave the DXF shapes when the ENTITIES section ends.
    std::vector<clsShape*> exploded;
    clsArea* area = nullptr;
    clsDXFInfoBlock* info = nullptr;
    clsVectorShape* block = nullptr;  // the block being defined
    clsList* created = exchange::NewCreatedList();
    // Symbols on placeholders, with the block that holds each (none outside a block).
    std::vector<std::pair<clsSymbol*, clsVectorShape*>> pending;
    std::set<std::string> known;
    bool handles = false;
    std::int32_t counter = 1;
    std::int32_t highest = 1;  // the largest ID given out
    std::int16_t charSize = 0;
    std::int32_t skipped = 0;

    // ---- Notices ----

    void Attribute(const char* table, const std::string& text, std::int32_t id) {
        clsAttributeBlock notice{table, text.c_str(), 0, id};
        notifier.Notify(IMPORT_NOTIFY_ATTRIBUTES, &notice, reader);
    }

    void DefineLayer(const std::string& name, std::uint32_t colour, bool visible, bool locked) {
        std::string text = "Name=" + name;
        text += dxfr::SEPARATOR;
        text += std::string("Visible=") + (visible ? "1" : "0");
        text += dxfr::SEPARATOR;
        text += "Color=" + std::to_string(colour);
        text += dxfr::SEPARATOR;
        text += "LineStyle=" + std::to_string(dxfr::LINE_STYLE);
        if (locked) {
            text += dxfr::SEPARATOR;
            text += "Locked=1";
        }
        Attribute("Layers", text, dxfr::NO_ID);
        known.insert(name);
    }

    void AssignLayer(const std::string& name, std::int32_t id) {
        if (!known.count(name)) DefineLayer(name, 0, true, false);
        Attribute("Layers", "Name=" + name, id);
    }

    // ---- IDs ----

    // The ID of an entity placed on its own; false when handles are on and it has none.
    bool TakeID(bool hasHandle, std::uint32_t handle, std::int32_t* id) {
        if (!handles && hasHandle && created->GetCount() == 0) {
            handles = true;
            if (info) {
                info->byteValue = 1;
                info->longValue = dxfr::NO_ID;
            }
        }
        if (!handles) {
            *id = ++counter;
        } else {
            if (!hasHandle) return false;
            *id = static_cast<std::int32_t>(handle);
        }
        if (*id > highest) highest = *id;
        return true;
    }
    // An ID no feature of this read has had.
    std::int32_t FreshID() {
        if (!handles) {
            if (counter < highest) counter = highest;
            highest = ++counter;
            return counter;
        }
        return ++highest;
    }

    void Prepare(clsDrawnObject* object, std::int32_t id) {
        object->SetID(id);
        object->SetAreaID(area->GetAreaID());
        object->SetCharSize(static_cast<std::int8_t>(charSize));
        if (doc && doc->GetPropertyMap()) object->SetProperties(*doc->GetPropertyMap());
        object->SetTimestamp(fileTime);
    }

    // A feature outside a block: kept, announced, on its layer.
    void Announce(clsDrawnObject* object, const std::string& layer) {
        created->Add(&object);
        clsNewFeatureNotice notice{object, 0};
        notifier.Notify(IMPORT_NOTIFY_NEW_FEATURE, &notice, reader);
        AssignLayer(layer, object->GetID());
    }

    // Places the new object (owned here): false when it needed a handle it lacks. *kept is
    // the object, or none when it was dropped (a block member whose key another has).
    bool Place(clsDrawnObject* object, const std::string& layer, bool hasHandle, std::uint32_t handle,
               const std::string* extended, std::string* message, clsDrawnObject** kept = nullptr) {
        if (kept) *kept = nullptr;
        std::int32_t id = 0;
        if (!TakeID(hasHandle, handle, &id)) {
            delete object;
            *message = "Expected handle for entity was not found";
            return false;
        }
        Prepare(object, id);
        if (block) {
            // A member whose key another has already is not kept.
            if (block->AddElement(object) != 0) {
                delete object;
                return true;
            }
            if (kept) *kept = object;
            return true;
        }
        if (kept) *kept = object;
        Announce(object, layer);
        if (extended) Attribute("DXF-EE", *extended, id);
        return true;
    }

    clsShape* DefaultShape() const { return doc ? doc->GetDefaultShape() : nullptr; }

    // ---- IDXFParserOutput ----

    void Layer(const clsDXFLayer& layer) override {
        // The absolute number, taken in 64 bits so that the most negative one has one too.
        const std::int64_t number = std::llabs(static_cast<std::int64_t>(layer.colour));
        DefineLayer(layer.name, DXFColourToRGB(number > INT32_MAX ? 0 : static_cast<std::int32_t>(number)),
                    layer.colour >= 0, (layer.flags & 1) != 0);
    }

    void CharacteristicSize(std::int16_t size) override {
        charSize = size;
        area->SetCharacteristicSize(size);
    }

    void Header(std::int32_t handling, std::uint32_t seed) override {
        handles = handling != 0;
        if (info) {
            info->byteValue = handles ? 1 : 0;
            info->longValue = handles ? static_cast<std::int32_t>(seed) : dxfr::NO_ID;
        }
    }

    void SectionDone(const std::string& name) override {
        if (name == "BLOCKS") ResolvePending();
        if (name == "ENTITIES") ReleaseExploded();
    }

    bool HasShape(const std::string& name) override { return FindShape(name, nullptr, nullptr) != nullptr; }

    void Progress(std::uint64_t position, std::uint64_t) override {
        progress.SetPosition(static_cast<std::int32_t>(position >> progressShift));
    }

    bool KeepsBlocks() override { return true; }

    bool BeginBlock(const clsDXFBlock& definition) override {
        block = nullptr;
        if (FindShape(definition.name, nullptr, nullptr)) return false;
        auto* shape = new clsVectorShape(definition.name.c_str());
        shape->SetAnchor(definition.base);
        dxfShapes->Add(shape);
        if (definition.flags & 1) anonymous.insert(shape);
        block = shape;
        return true;
    }

    void EndBlock() override { block = nullptr; }

    bool Entity(const clsDXFEntity& e, bool, const std::vector<std::string>&, std::string* message) override {
        clsDrawnObject* object = nullptr;
        switch (e.kind) {
            case clsDXFEntity::Kind::Polyline:
                object = new clsPolyline(0, static_cast<std::int32_t>(e.points.size()), e.points.data(), e.closed);
                break;
            case clsDXFEntity::Kind::Symbol:
                object = new clsSymbol(0, e.position, DefaultShape(), 1.0, 1.0, 0);
                break;
            case clsDXFEntity::Kind::Arc:
                object = new clsCircularArc(0, e.position, e.radius, e.start, e.sweep);
                break;
            case clsDXFEntity::Kind::Text: {
                clsTextStyle style;
                style.angle = e.angle;
                style.hAlignment = e.hAlignment;
                style.vAlignment = e.vAlignment;
                style.fontSize = e.height;
                style.italic = e.italic ? 1 : 0;
                style.underline = e.underline ? 1 : 0;
                object = new clsText(0, e.text.c_str(), "", e.position, 0, style);
                break;
            }
        }
        std::string extended;
        if (e.hasExtended) {
            extended = e.application + dxfr::SEPARATOR;
            for (const std::string& value : e.extended) extended += value + dxfr::SEPARATOR;
        }
        return Place(object, e.layer, e.hasHandle, e.handle, e.hasExtended ? &extended : nullptr, message);
    }

    bool Insert(const clsDXFInsert& insert, std::string* message) override {
        bool here = false, isAnonymous = false;
        clsShape* shape = FindShape(insert.name, &here, &isAnonymous);
        clsShape* placeholder = nullptr;
        // A block never holds itself, directly or through others: the insert that would
        // close the circle keeps an unresolved shape of the name.
        if (!shape || (block && dxfr::Reaches(shape, block))) {
            if (!shape && !insert.inBlocksSection) return true;  // nothing to insert: its attributes go
            placeholder = new clsUnresolvedShape(insert.name.c_str());
            shape = placeholder;
            here = isAnonymous = false;
        }
        clsDrawnObject* result = nullptr;
        const bool explodable = isAnonymous && here && shape->GetClassID() == CLASSID_VECTOR_SHAPE &&
                                !insert.inBlocksSection;
        const bool dynamic = shape->GetFeatureCount() == 1 && insert.name.size() >= 4 &&
                             platform::sys::equalsNoCase(insert.name.substr(0, 4), "*DYN") && insert.attributesFollow;
        if (explodable && ((doc && doc->GetExplodeDXFBlocks()) || dynamic)) {
            Explode(static_cast<clsVectorShape*>(shape), insert, &result);
        } else {
            auto* symbol = new clsSymbol(0, insert.at, shape, insert.scaleX, insert.scaleY, insert.angle);
            clsDrawnObject* kept = nullptr;
            if (!Place(symbol, insert.layer, insert.hasHandle, insert.handle, nullptr, message, &kept)) return false;
            if (kept && placeholder) pending.emplace_back(symbol, block);
            result = kept;
        }
        if (insert.attributesFollow && result) {
            std::string text;
            for (std::size_t i = 0; i < insert.attributes.size(); ++i) {
                if (i) text += dxfr::SEPARATOR;
                text += insert.attributes[i];
            }
            Attribute("DXF", text, result->GetID());
        }
        return true;
    }

    // ---- Blocks ----

    // First among the document's shapes, then among this file's.
    clsShape* FindShape(const std::string& name, bool* here, bool* isAnonymous) const {
        if (here) *here = false;
        if (isAnonymous) *isAnonymous = false;
        if (docShapes) {
            if (clsShape* shape = docShapes->Find(name.c_str())) return shape;
        }
        clsShape* shape = dxfShapes ? dxfShapes->Find(name.c_str()) : nullptr;
        if (shape) {
            if (here) *here = true;
            if (isAnonymous) *isAnonymous = anonymous.count(shape) != 0;
        }
        return shape;
    }

    // Copies of the block's members, placed by the insert. The block keeps its members, so a
    // second INSERT of it gets its own copies.
    void Explode(clsVectorShape* shape, const clsDXFInsert& insert, clsDrawnObject** result) {
        const bool first = std::find(exploded.begin(), exploded.end(), shape) == exploded.end();
        clsSymbol placing(0, insert.at, shape, insert.scaleX, insert.scaleY, insert.angle);
        clsList* copies = placing.Explode();
        if (!copies) return;
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < shape->Elements().GetCount(); ++i) {
            clsDrawnObject* member = nullptr;
            shape->Elements().GetAt(i, &member);
            ids.push_back(member ? member->GetID() : 0);
        }
        if (first) exploded.push_back(shape);
        for (std::int32_t i = 0; i < copies->GetCount(); ++i) {
            clsDrawnObject* copy = nullptr;
            copies->GetAt(i, &copy);
            if (!copy) continue;
            // The first copy keeps the IDs the members took; later ones take new IDs.
            const std::int32_t id =
                first && static_cast<std::size_t>(i) < ids.size() && ids[static_cast<std::size_t>(i)] != 0
                    ? ids[static_cast<std::size_t>(i)]
                    : FreshID();
            Prepare(copy, id);
            Announce(copy, insert.layer);
            if (!*result) *result = copy;
        }
        delete copies;
    }

    // Symbols on placeholders get the shapes defined since; then the bounds of every shape.
    void ResolvePending() {
        for (const auto& [symbol, holder] : pending) {
            clsShape* held = symbol->GetHeldShape();
            if (!held || !held->IsKindOf(CLASSID_UNRESOLVED_SHAPE)) continue;
            clsShape* shape = dxfShapes->Find(held->GetName());
            if (shape && !(holder && dxfr::Reaches(shape, holder))) symbol->SetShape(shape);
        }
        pending.clear();
        for (std::int32_t i = 0; i < dxfShapes->GetCount(); ++i) {
            clsShape* shape = dxfShapes->ShapeAt(i);
            if (shape && shape->GetClassID() == CLASSID_VECTOR_SHAPE) static_cast<clsVectorShape*>(shape)->ComputeBounds();
        }
    }

    // Exploded blocks leave this file's shapes once no INSERT can need them.
    void ReleaseExploded() {
        for (clsShape* shape : exploded) {
            anonymous.erase(shape);
            shape->CoreAddRef();
            dxfShapes->Remove(shape);
            clsShape::ReleaseAndDestroy(shape);
        }
        exploded.clear();
    }
};

clsDXFReader::clsDXFReader(bool readZ, double scale) : m_pState(std::make_unique<State>(this, readZ, scale)) {}

clsDXFReader::~clsDXFReader() {
    m_pState->progress.RemoveHandler(this);
    Close();
}

std::int32_t clsDXFReader::Open(const char* path, std::uint32_t, const clsNamedValueArray* options) {
    auto* values = const_cast<clsNamedValueArray*>(options);
    State& s = *m_pState;
    if (!path) return -1;
    if (options && !s.transformSet) {
        for (std::int32_t i = 0; i < values->GetCount(); ++i) {
            const clsNamedValue& option = values->ElementAt(i);
            if (option.GetName() && std::strcmp(option.GetName(), "TRANSLATE") == 0 && option.GetType() == CV_POINT)
                s.options.translation = clsDPoint(option.Value.Point.x, option.Value.Point.y);
        }
    }
    auto parser = std::make_unique<clsDXFParser>(s.options);
    if (!parser->Open(path)) return -1;
    s.parser = std::move(parser);
    s.path = path;
    const std::uint64_t length = s.parser->Length();
    s.progressShift = 0;
    while ((length >> s.progressShift) > static_cast<std::uint64_t>(INT32_MAX)) ++s.progressShift;
    s.progress.RemoveHandler(this);
    s.progress.AddHandler(this, GetNotifyCallback());
    s.progress.Restart(static_cast<std::int32_t>(length >> s.progressShift), 0, 66);
    s.dxfShapes = std::make_unique<clsShapeDictionary>("DXF Shapes");
    s.baseName = dxfr::BaseNameOf(path);
    s.counter = 1;
    s.highest = 1;
    s.handles = false;
    return 0;
}

std::int32_t clsDXFReader::Read(clsCoreDoc* doc, clsArea* area) {
    State& s = *m_pState;
    if (!s.parser || !doc || !area) return -1;
    s.doc = doc;
    s.docShapes = doc->GetVectorShapes();
    s.area = area;
    area->SetSheetName(s.baseName);
    if (const std::uint32_t time = dxfr::FileTimeOf(s.path)) s.fileTime.SetValue(time);
    if (s.parser->Length() < dxfr::SMALLEST_FILE) return -1;
    s.info = new clsDXFInfoBlock();
    area->SetInfoBlocks(s.info);
    s.parser->Options() = s.options;
    s.parser->Options().trueArcs = doc->UseTrueArcs();
    bool read = false;
    try {
        read = s.parser->Read(s);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    s.block = nullptr;
    s.skipped = s.parser->Skipped();
    if (!read) {
        CORE_REPORT(CORE_ERROR, "%s", s.parser->ErrorText().c_str());
        return -1;
    }
    if (s.docShapes) s.docShapes->AddAll(*s.dxfShapes);
    while (s.dxfShapes->GetCount() > 0) s.dxfShapes->Remove(s.dxfShapes->ShapeAt(0));
    s.anonymous.clear();
    return 0;
}

void clsDXFReader::Close() {
    if (m_pState->parser) m_pState->parser.reset();
}

void clsDXFReader::GetName(std::string* out) const {
    if (out) *out = m_pState->baseName;
}

void clsDXFReader::SetMaxLineLength(std::size_t length) { m_pState->options.maxLineLength = length; }

void clsDXFReader::SetCoordinateTransform(double scale, const clsDPoint& translation) {
    m_pState->options.scale = scale;
    m_pState->options.translation = clsDPoint(translation.x, translation.y);
    m_pState->transformSet = true;
}

void clsDXFReader::AddHandler(void* context, NotifyCallback callback) { m_pState->notifier.AddHandler(context, callback); }

void clsDXFReader::RemoveHandler(void* context) { m_pState->notifier.RemoveHandler(context); }

bool clsDXFReader::Notify(std::int32_t code, void* parameter) { return m_pState->notifier.Notify(code, parameter, this); }

NotifyCallback clsDXFReader::GetNotifyCallback() {
    return [](std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
        static_cast<clsDXFReader*>(context)->OnNotify(code, parameter, sender, stop);
    };
}

void clsDXFReader::OnNotify(std::int32_t code, void* parameter, void*, bool* stop) {
    if (m_pState->notifier.Notify(code, parameter, this) && stop) *stop = true;
}

const clsList* clsDXFReader::GetCreatedFeatures() const { return m_pState->created; }

clsList* clsDXFReader::TakeCreatedFeatures() {
    clsList* taken = m_pState->created;
    m_pState->created = exchange::NewCreatedList();
    return taken;
}

std::int32_t clsDXFReader::GetSkippedCount() const {
    return m_pState->skipped;
}
