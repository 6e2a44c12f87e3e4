/*
 * Lets drawing of map objects be handed to COM renderers loaded from registered modules, chosen by
 * the style ID in an object's display property. A host calls Add on the collection, directly or
 * through the dispatch table, which creates the renderer, lets it load its styles and stores it
 * with the range of IDs it claims. While drawing, DrawExternal looks up the claiming entry, gives
 * the renderer its device context and transform once per draw generation, then passes it each
 * object with an attributes record. The entry list is the state shared by both sides, and a
 * renderer called back during drawing may change it.
 */
#include "core/view/RENDERER_EXT.h"

#include <new>
#include <string>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PROPERTY.h"
#include "core/view/COREAPP.h"
#include "core/view/RENDERER.h"
#include "core/view/SURFACE.h"
#include "platform/sys/sys.h"

namespace {

namespace com = platform::com;

// ---- The collection's member table ----

clsRendererCollection& Collection(void* self) { return *static_cast<clsRendererCollection*>(self); }

// The order here is the order in which the Add thunk reads its arguments: c.arg(0) and c.arg(1)
// are the strings, c.i4(2) and c.i4(3) the style range. Reordering one without the other would
// feed values to the wrong parameter.
constexpr com::ParamDesc kRenderersAddParams[] = {{"ClassName", com::VT_BSTR},
                                                 {"ConfigSource", com::VT_BSTR},
                                                 {"MinStyleID", com::VT_I4},
                                                 {"MaxStyleID", com::VT_I4},
                                                 {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRenderersItemParams[] = {{"Index", com::VT_I4},
                                                  {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRenderersIndex[] = {{"Index", com::VT_I4}};
constexpr com::ParamDesc kRenderersRetUnknown[] = {{"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRenderersRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};

// Each thunk unpacks the call, runs the typed method on the collection and fills the result only
// when that method succeeded. The HRESULT goes back unchanged, so dispatch callers get the same
// error codes as direct callers.
constexpr com::Member kRenderersMembers[] = {
    {"Add", com::DISPID_AUTO, com::INVOKE_FUNC, kRenderersAddParams,
     [](void* s, const com::Call& c) {
         std::int32_t count = 0;
         const HRESULT hr = Collection(s).Add(c.arg(0).bstrVal, c.arg(1).bstrVal, c.i4(2), c.i4(3), &count);
         // On failure the count is dropped here, although Add itself still writes it for a direct
         // caller.
         if (SUCCEEDED(hr)) c.return_i4(count);
         return hr;
     }},
    {"Item", com::DISPID_AUTO, com::INVOKE_FUNC, kRenderersItemParams,
     [](void* s, const com::Call& c) {
         com::IDispatch* renderer = nullptr;
         const HRESULT hr = Collection(s).Item(c.i4(0), &renderer);
         if (SUCCEEDED(hr)) {
             c.result->vt = com::VT_DISPATCH;
             c.result->pdispVal = renderer;  // the reference made for the caller
         }
         return hr;
     }},
    {"Remove", com::DISPID_AUTO, com::INVOKE_FUNC, kRenderersIndex,
     [](void* s, const com::Call& c) { return Collection(s).Remove(c.i4(0)); }},
    {"_NewEnum", com::DISPID_NEWENUM, com::INVOKE_FUNC, kRenderersRetUnknown,
     [](void* s, const com::Call&) {
         IUnknown* enumerator = nullptr;
         return Collection(s).NewEnum(&enumerator);
     }},
    {"Count", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRenderersRetLong,
     [](void* s, const com::Call& c) {
         std::int32_t count = 0;
         const HRESULT hr = Collection(s).get_Count(&count);
         if (SUCCEEDED(hr)) c.return_i4(count);
         return hr;
     }},
};
constexpr auto kRenderersFuncs = com::describe_members(kRenderersMembers);
const com::InterfaceDesc kIDRenderersDesc{"IDRenderers", IID_IDRenderers, com::InterfaceKind::Dual, kRenderersFuncs};

const clsOrbelCoreEntry kIDRenderersEntry(kIDRenderersDesc, &clsRendererCollection::member_table);

// The registry's next renderer module of that class name, whatever its case.
clsModule* FindRendererModule(const std::string& className) {
    clsModuleManager* manager = GetModuleManager();
    if (!manager) return nullptr;
    clsModule* module = nullptr;
    // The same pointer is passed back on each pass, as both the cursor and the result, so the
    // search goes on from the module found last. Clearing it inside the loop would start over.
    while (manager->FindModule(RENDERER_MODULE_CATEGORY, &module)) {
        if (platform::sys::equalsNoCase(module->GetClassName(), className)) return module;
    }
    return nullptr;
}

}  // namespace

// ---- clsRenderTransform ----

clsRenderTransform::clsRenderTransform(const clsTransform& transform) : m_Transform(transform) {}

com::InterfaceMap clsRenderTransform::interface_map() {
    static const com::InterfaceEntry map[] = {
        com::own<clsRenderTransform, IMapRenderTransform>(IID_IMapRenderTransform),
        com::raw_identity<clsRenderTransform, &clsRenderTransform::CoreFaceOf>(IID_IMapCoreObject),
    };
    return map;
}

// ---- clsRendererEntry, clsRendererCollection ----

bool clsRendererEntry::Claims(std::int32_t styleID) const {
    // Wide arithmetic: a count reported past the long range claims up to its end.
    const std::int64_t first = firstStyleID;
    // With firstStyleID 2147483647 and styleCount 2, the end is 2147483649, which 32 bits could
    // not hold; the ID 2147483647 is still claimed. A count of zero or less claims nothing.
    return styleID >= first && styleID < first + styleCount;
}

clsRendererCollection::clsRendererCollection() = default;
// Each entry's renderer goes with it.
clsRendererCollection::~clsRendererCollection() = default;

com::InterfaceMap clsRendererCollection::interface_map() {
    // Both IIDs lead to the same dual face, so a client holding it as IDispatch reaches the same
    // methods.
    static const com::InterfaceEntry map[] = {
        com::own<clsRendererCollection, IDRenderers>(IID_IDRenderers),
        com::own<clsRendererCollection, IDRenderers>(com::IID_IDispatch),
    };
    return map;
}

const com::MemberTable& clsRendererCollection::member_table() {
    static const com::MemberTable table(kRenderersMembers, &kIDRenderersDesc);
    return table;
}

// Nothing joins the list until the renderer exists and has loaded its styles, so a failed Add
// leaves the collection as it was. Ranges are not checked against existing entries; on overlap,
// FindEntry settles which one draws.
HRESULT clsRendererCollection::Add(BSTR className, BSTR configSource, std::int32_t minStyleID,
                                   std::int32_t maxStyleID, std::int32_t* count) {
    clsMemberFrame frame;
    if (maxStyleID < minStyleID) return E_INVALIDARG;
    clsModule* module = FindRendererModule(com::bstr_to_utf8(className));
    if (!module) return E_RENDERER_CLASS_UNKNOWN;
    void* made = nullptr;
    if (FAILED(module->CreateInstance(IID_IExternalRenderer, &made)) || !made) return E_RENDERER_NOT_CREATED;
    // Takes over the reference CreateInstance returned without adding another, so each early
    // return below releases the renderer.
    auto renderer = com::Ptr<IExternalRenderer>::adopt(static_cast<IExternalRenderer*>(made));

    auto entry = std::unique_ptr<clsRendererEntry>(new (std::nothrow) clsRendererEntry);
    if (!entry) return E_FAIL;
    entry->renderer = std::move(renderer);
    entry->firstStyleID = minStyleID;
    entry->lastStyleID = maxStyleID;
    // Wraps rather than overflows for the widest range; the renderer says what it loaded.
    entry->styleCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(maxStyleID) -
                                                  static_cast<std::uint32_t>(minStyleID) + 1u);
    // The count goes in as the size of the requested range and may come back changed. For 100 to
    // 109 it goes in as 10; if the renderer sets it to 4, the entry claims 100 to 103. The full
    // 32-bit range wraps to 0, so such an entry claims nothing unless the renderer sets a count.
    const HRESULT hr = entry->renderer->LoadStyles(configSource, minStyleID, &entry->styleCount);
    if (count) *count = entry->styleCount;
    if (FAILED(hr)) return E_FAIL;  // the entry and its renderer go
    // An allocation failure becomes a result code, because a C++ exception must not leave a COM
    // method.
    try {
        m_Entries.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    // Passes on the renderer's own success code, which need not be S_OK.
    return hr;
}

HRESULT clsRendererCollection::Item(std::int32_t index, com::IDispatch** renderer) {
    clsMemberFrame frame;
    // Cleared before any check, so a failed call never leaves a stale pointer. The index is tested
    // before the pointer, so a bad index is reported even when renderer is null.
    if (renderer) *renderer = nullptr;
    clsRendererEntry* entry = GetEntry(index);
    if (!entry) return E_RENDERER_BAD_INDEX;
    if (!renderer) return E_POINTER;
    return entry->renderer->QueryInterface(com::IID_IDispatch, reinterpret_cast<void**>(renderer));
}

HRESULT clsRendererCollection::Remove(std::int32_t index) {
    clsMemberFrame frame;
    if (!GetEntry(index)) return E_RENDERER_BAD_INDEX;
    // Later entries move down by one: after Remove(0), the former index 1 is index 0. The
    // collection's reference to the renderer ends here, but a drawing in progress holds its own.
    m_Entries.erase(m_Entries.begin() + index);
    return S_OK;
}

HRESULT clsRendererCollection::NewEnum(IUnknown** enumerator) {
    clsMemberFrame frame;
    if (enumerator) *enumerator = nullptr;
    return E_FAIL;
}

HRESULT clsRendererCollection::get_Count(std::int32_t* count) {
    clsMemberFrame frame;
    if (!count) return E_POINTER;
    *count = GetCount();
    return S_OK;
}

clsRendererEntry* clsRendererCollection::FindEntry(std::int32_t styleID) const {
    // With overlapping ranges the earlier entry wins: if the first claims 10 to 19 and the second
    // 15 to 24, ID 17 goes to the first until that entry is removed.
    for (const auto& entry : m_Entries)
        if (entry->Claims(styleID)) return entry.get();
    return nullptr;
}

clsRendererEntry* clsRendererCollection::GetEntry(std::int32_t index) const {
    // The returned pointer stays owned by the list. It survives later additions, since the vector
    // moves only the owning pointers, but not the removal of its entry.
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_Entries[static_cast<std::size_t>(index)].get();
}

// ---- The renderer's external path ----

clsRenderAttributes clsMapRenderer::RenderAttributesOf(const clsProperty& property) const {
    clsRenderAttributes attributes;
    attributes.lineColour = property.GetColor();
    attributes.fillForeColour = property.GetFillForeColor();
    attributes.fillBackColour = property.GetFillBackColor();
    const std::uint16_t lineStyle = property.GetLineStyleOnly();
    attributes.penStyle = static_cast<std::int32_t>(clsGdiSurface::PenStyleOf(lineStyle));
    // The fill style itself, in the bits the lookup reads: the brush code renderers expect.
    attributes.fillStyle = clsGdiSurface::FillStyleOf(property.GetFillStyle() << PROPERTY_FILL_STYLE_SHIFT);
    attributes.lineThickness = property.GetLineThickness();
    // Only line style 0 takes the default width; any other style of thickness 0 is passed on as 0.
    if (attributes.lineThickness == 0 && lineStyle == 0) attributes.lineThickness = m_nDefaultLineWidth;
    return attributes;
}

// True means a renderer drew the object and its node bitmaps and marks were handled too. False
// leaves the object to the caller, whether no renderer claimed it or Draw failed.
bool clsMapRenderer::DrawExternal(clsDrawnObject* object, const clsProperty& property) {
    // Without renderers no object needs its automation face made.
    if (!object || !m_pCollection || m_pCollection->GetCount() == 0 || !m_pSurface) return false;
    com::Ptr<IMapRenderObject> render;
    if (FAILED(GetObjectInterface(object, IID_IMapRenderObject, render.put_void())) || !render) return false;
    const auto styleID = static_cast<std::int32_t>(property.GetStyle());
    clsRendererEntry* entry = m_pCollection->FindEntry(styleID);
    if (!entry) return false;
    // Held here: a renderer called back may remove its entry meanwhile.
    const com::Ptr<IExternalRenderer> target = entry->renderer;
    // If the global generation is 7 and the entry holds 6, the renderer is prepared and the entry
    // set to 7; its next object in that drawing skips the step. The generation must therefore
    // change between drawings, or a renderer would keep an old device context.
    const bool prepare = entry->generation != RendererDrawGeneration;
    // Last use of entry: the calls below may lead to its removal, so from here on only target is
    // touched.
    entry->generation = RendererDrawGeneration;
    if (prepare) {
        target->put_hDC(m_pSurface->GetDC());
        if (clsRenderTransform* made = new (std::nothrow) clsRenderTransform(*m_pSurface)) {
            // This reference ends with the block, so the transform outlives it only if the
            // renderer took its own.
            auto transform = com::Ptr<clsRenderTransform>::retain_raw(made);
            target->putref_Transform(static_cast<IMapRenderTransform*>(transform.get()));
        }
    }
    const clsRenderAttributes attributes = RenderAttributesOf(property);
    if (FAILED(target->Draw(render.get(), styleID, &attributes))) return false;
    // Drawn after the renderer's output, so that node bitmaps and marks lie on top of it.
    DrawNodeBitmaps(object, &property);
    DrawNodeMarks(PointListOf(*object), &property);
    return true;
}
