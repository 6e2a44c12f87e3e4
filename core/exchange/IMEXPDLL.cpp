/*
 * Keeps the state of an export transfer and lets a format library work on the document through
 * numbers instead of pointers. clsTransferHandles turns objects into numbers and back, and
 * clsFormatDll builds on it, owning the iterators and walks it hands out and holding a reference
 * on each numbered shape. Items can be handed out only between BeginExport and EndExport, and
 * EndExport invalidates every number. The TVX entry points reach the transfer and its bound
 * document through Transfer(), and answer with a fixed failure value when no document is bound.
 * Those meant for reading do no work.
 */
#include "core/exchange/IMEXPDLL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/exchange/IMEXPDLL_internal.h"
#include "core/exchange/TVX.h"
#include "core/objects/AREA.h"
#include "core/objects/SHAPE.h"
#include "core/storage/INFOBLK.h"
#include "orbel/BASEKITS.h"

// ---- Handles ----

std::uint32_t clsTransferHandles::Add(TransferHandleKind kind, void* object) {
    if (!object || kind == TransferHandleKind::none) return 0;
    // Only features and shapes are looked up by address, so asking again returns the same number.
    // Iterators and walks take a new slot every time.
    auto* interned = kind == TransferHandleKind::feature ? &m_Features
                     : kind == TransferHandleKind::shape ? &m_Shapes
                                                          : nullptr;
    if (interned) {
        auto found = interned->find(object);
        if (found != interned->end()) return found->second;
    }
    std::uint32_t slot = 0;
    if (!m_Free.empty()) {
        slot = m_Free.back();
        m_Free.pop_back();
    } else {
        // Slot numbers start at 1 and must fit in 24 bits, so the table stops growing at
        // 16,777,215 slots. Freed slots are reused before it grows.
        if (m_Slots.size() >= kSlotMask) return 0;
        m_Slots.emplace_back();
        slot = static_cast<std::uint32_t>(m_Slots.size());
    }
    Slot& s = m_Slots[slot - 1];
    s.object = object;
    s.kind = kind;
    // Slot 5 in generation 2 gives 2 * 16,777,216 + 5 = 33,554,437. As the generation stays at or
    // below 127, the top bit is never set.
    const std::uint32_t handle = slot | (s.generation << kSlotBits);
    if (interned) interned->emplace(object, handle);
    return handle;
}

void* clsTransferHandles::Find(std::uint32_t handle, TransferHandleKind kind) const {
    const std::uint32_t slot = handle & kSlotMask;
    const std::uint32_t generation = handle >> kSlotBits;
    // Rejects the number 0, slots that were never made and numbers with the top bit set, before
    // the table is indexed.
    if (slot == 0 || slot > m_Slots.size() || generation > kGenerationMask) return nullptr;
    const Slot& s = m_Slots[slot - 1];
    if (s.kind != kind || s.generation != generation) return nullptr;
    return s.object;
}

bool clsTransferHandles::Remove(std::uint32_t handle) {
    const std::uint32_t slot = handle & kSlotMask;
    if (slot == 0 || slot > m_Slots.size()) return false;
    Slot& s = m_Slots[slot - 1];
    // A freed slot already carries the generation of its next use, so a number could match it
    // before it is handed out. The test of the kind refuses that, and keeps a slot from entering
    // the free list twice.
    if (s.kind == TransferHandleKind::none || s.generation != (handle >> kSlotBits)) return false;
    // The lookup entry must go while the slot still holds the object, which is its key. Left
    // behind, it would make Add return a dead number for that object.
    if (s.kind == TransferHandleKind::feature) m_Features.erase(s.object);
    if (s.kind == TransferHandleKind::shape) m_Shapes.erase(s.object);
    // The generation wraps from 127 to 0, so it always fits its 7 bits.
    s = Slot{nullptr, (s.generation + 1) & kGenerationMask, TransferHandleKind::none};
    m_Free.push_back(slot);
    return true;
}

// The slots are kept rather than dropped, because their generations are what makes numbers from an
// ended transfer stale. Only live slots move on here, since Remove has already advanced the free
// ones.
void clsTransferHandles::Clear() {
    m_Free.clear();
    for (std::uint32_t i = 0; i < m_Slots.size(); ++i) {
        Slot& s = m_Slots[i];
        if (s.kind != TransferHandleKind::none) s = Slot{nullptr, (s.generation + 1) & kGenerationMask, TransferHandleKind::none};
    }
    // Low slots are taken first again, high ones last.
    for (std::uint32_t slot = static_cast<std::uint32_t>(m_Slots.size()); slot > 0; --slot) m_Free.push_back(slot);
    m_Features.clear();
    m_Shapes.clear();
}

// ---- The transfer ----

clsFormatDll::clsFormatDll() = default;

clsFormatDll::~clsFormatDll() { EndExport(); }

void clsFormatDll::ClearAttributeCache() {
    m_pCachedFeature = nullptr;
    m_strCachedTable.clear();
    m_nLastAreaID = 0x7FFFFFFF;
}

void clsFormatDll::BeginExport() {
    // A transfer begun over an open one starts afresh; what the old one handed out goes.
    EndExport();
    m_pIterators = std::make_unique<ItemList>();
    m_pWalks = std::make_unique<ItemList>();
    m_pAttributes = std::make_unique<std::vector<std::string>>();
    m_nState = TRANSFER_WRITING;
}

// Works with nothing open as well, which BeginExport and the destructor rely on. The bound
// document, the notification mask and the progress weight are left as they are and carry over to
// the next transfer.
void clsFormatDll::EndExport() {
    ClearAttributeCache();
    m_pAttributes.reset();
    m_pIterators.reset();
    m_pWalks.reset();
    ReleaseShapes();
    m_Handles.Clear();
    m_nState = TRANSFER_NONE;
}

void clsFormatDll::ReleaseShapes() {
    // Each shape handed out is held until the transfer lets go of its number.
    std::vector<clsShape*> held;
    // The member list is emptied before any shape is released, so code reached from a release
    // finds no shape that is about to be released again.
    held.swap(m_HeldShapes);
    for (clsShape* shape : held) clsShape::ReleaseAndDestroy(shape);
}

// Takes no reference, unlike ShapeHandleOf, so the feature must stay alive as long as its number
// is in use.
std::uint32_t clsFormatDll::HandleOf(clsDrawnObject* feature) {
    return feature ? m_Handles.Add(TransferHandleKind::feature, feature) : 0;
}

std::uint32_t clsFormatDll::ShapeHandleOf(clsShape* shape) {
    if (!shape) return 0;
    // A changed live count is the sign that Add made a new number rather than returning a known
    // one. A shape asked for twice thus gets one reference and one entry in the list, matching the
    // single release at the end.
    const std::size_t before = m_Handles.GetLiveCount();
    const std::uint32_t handle = m_Handles.Add(TransferHandleKind::shape, shape);
    if (handle != 0 && m_Handles.GetLiveCount() != before) {
        shape->CoreAddRef();
        m_HeldShapes.push_back(shape);
    }
    return handle;
}

clsDrawnObject* clsFormatDll::FeatureOf(std::uint32_t handle) const {
    return static_cast<clsDrawnObject*>(m_Handles.Find(handle, TransferHandleKind::feature));
}

clsShape* clsFormatDll::ShapeOf(std::uint32_t handle) const {
    return static_cast<clsShape*>(m_Handles.Find(handle, TransferHandleKind::shape));
}

clsFormatDll::ItemList* clsFormatDll::ListOf(TransferHandleKind kind) const {
    // Both kinds of iterator share one list. Features and shapes have none, so HandOut and EndItem
    // refuse those kinds.
    switch (kind) {
    case TransferHandleKind::shapeIterator:
    case TransferHandleKind::featureIterator: return m_pIterators.get();
    case TransferHandleKind::walk: return m_pWalks.get();
    default: return nullptr;
    }
}

std::uint32_t clsFormatDll::HandOut(TransferHandleKind kind, std::unique_ptr<clsTransferItem> item) {
    ItemList* list = ListOf(kind);
    if (!item || !list || !IsWriting()) return 0;
    // The address registered here stays valid after the move below, since moving a unique_ptr
    // leaves the object where it is. On failure the item is destroyed with the parameter.
    const std::uint32_t handle = m_Handles.Add(kind, item.get());
    if (handle == 0) return 0;
    list->push_back(std::move(item));
    return handle;
}

clsTransferItem* clsFormatDll::ItemOf(std::uint32_t handle, TransferHandleKind kind) const {
    return static_cast<clsTransferItem*>(m_Handles.Find(handle, kind));
}

bool clsFormatDll::EndItem(std::uint32_t handle, TransferHandleKind kind) {
    clsTransferItem* item = ItemOf(handle, kind);
    ItemList* list = ListOf(kind);
    if (!item || !list) return false;
    // The number goes first, so that no live number names the item while it is being destroyed.
    m_Handles.Remove(handle);
    auto found = std::find_if(list->begin(), list->end(), [item](const auto& held) { return held.get() == item; });
    if (found != list->end()) list->erase(found);
    return true;
}

clsFormatDll* GetFormatDll() {
    // Kept for the process and never destroyed: a document destroyed at exit still asks it
    // whether it is the transfer's.
    static clsFormatDll* const transfer = new clsFormatDll;
    return transfer;
}

// ---- Entry points: the transfer, progress and errors ----

namespace {

using tvx::Masked;
using tvx::Transfer;

// The info-block container of the transfer document's area, or none.
clsInfoBlocks* InfoBlocksOf(std::int32_t areaID) {
    clsCoreDoc* doc = Transfer().GetDoc();
    clsArea* area = doc ? doc->GetArea(areaID) : nullptr;
    clsTypeTag* info = area ? area->GetInfoBlocks() : nullptr;
    // An area can carry a block of another type, so the type tag is checked before the cast.
    if (!info || info->GetType() != INFO_BLOCKS_TYPE) return nullptr;
    return dynamic_cast<clsInfoBlocks*>(info);
}

}  // namespace

TVX_API int32_t TVX_Version(void) { return TVX_ENTRY_POINTS_VERSION; }

// Scales the library's fraction by the weight of the transfer: 0.5 with a weight of 0.5 is sent as
// 25. The range is limited before the conversion, because converting a double that does not fit in
// 16 bits is undefined. Decimals are cut off, so 99.9 is sent as 99.
TVX_API int32_t TVX_Progress(double fraction) {
    double percent = fraction * Transfer().GetProgressWeight() * 100.0;
    // Not a number reads as nothing done.
    if (!(percent >= 0.0)) percent = 0.0;
    if (percent > 100.0) percent = 100.0;
    std::int16_t value = static_cast<std::int16_t>(percent);
    if (!Masked(TRANSFER_MASK_PROGRESS))
        if (clsCoreDoc* doc = Transfer().GetDoc()) doc->Notify(IMPORT_NOTIFY_PROGRESS, &value);
    return -1;
}

TVX_API int32_t TVX_SendError(const char* text, int32_t isError) {
    // The library's text is shown as it is, never read as a format.
    CORE_REPORT(isError != 0 ? CORE_ERROR : CORE_WARNING, "%s", text ? text : "");
    return 1;
}

TVX_API int32_t TVX_GetError(void) { return Transfer().GetLastError(); }

TVX_API uint16_t TVX_GetNotificationMask(void) { return Transfer().GetNotificationMask(); }

// Returns the mask just set, not the previous one. A caller that wants to restore the old mask
// must read it first.
TVX_API uint16_t TVX_SetNotificationMask(uint16_t mask) {
    Transfer().SetNotificationMask(mask);
    return mask;
}

// The shape returned gains a reference that lasts until the transfer ends. An unknown name gives
// 0, as does a missing document.
TVX_API TVX_HANDLE TVX_GetShapeByName(const char* name) {
    clsCoreDoc* doc = Transfer().GetDoc();
    if (!doc || !name) return 0;
    return Transfer().ShapeHandleOf(doc->FindShape(name));
}

TVX_API int32_t TVX_GetAreaByName(const char* name) {
    clsCoreDoc* doc = Transfer().GetDoc();
    if (!doc || !name) return TVX_NO_AREA;
    const std::unique_ptr<clsList> ids = doc->GetAreaIDs();
    std::int32_t id = 0;
    // The first area in the order of the list wins when several share a name. IDs without an area
    // are passed over, and the loop ends at the first position GetAt refuses.
    for (std::int32_t i = 0; ids && ids->GetAt(i, &id) == 0; ++i) {
        const clsArea* area = doc->GetArea(id);
        if (area && area->GetSheetName() == name) return id;
    }
    return TVX_NO_AREA;
}

// ---- Entry points: the area's info-block container ----

TVX_API int32_t TVX_InfoSetType(int32_t areaID, const char* typeName, uint16_t typeCode) {
    clsInfoBlocks* info = InfoBlocksOf(areaID);
    if (!info) return 0;
    info->SetTypeName(typeName ? typeName : "");
    info->SetTypeCode(typeCode);
    return -1;
}

// The caller's buffer must hold 80 bytes: a name of 100 characters is cut to 79 plus the closing
// zero. Either pointer may be null when that value is not wanted.
TVX_API int32_t TVX_InfoGetType(int32_t areaID, char* name80, uint16_t* code) {
    clsInfoBlocks* info = InfoBlocksOf(areaID);
    if (!info) return 0;
    if (name80) {
        const std::string& name = info->TypeName();
        const std::size_t n = std::min<std::size_t>(name.size(), 79);
        std::memcpy(name80, name.data(), n);
        name80[n] = '\0';
    }
    if (code) *code = info->TypeCode();
    return -1;
}

TVX_API int32_t TVX_InfoRemoveBlock(int32_t areaID, int32_t block) {
    clsInfoBlocks* info = InfoBlocksOf(areaID);
    if (!info) return 0;
    // The answer -1 says only that the area has a container, since the result of the removal is
    // not looked at.
    info->RemoveBlock(block);
    return -1;
}

// ---- Entry points of a reading transfer, which the engine never opens ----

TVX_API int32_t TVX_CreateArea(const void*) { return TVX_NO_AREA; }
// The functions of this group ignore their arguments and return 0 or TVX_NO_AREA. As a handle, 0
// is one that Find never resolves, so passing it on finds no object.
TVX_API TVX_HANDLE TVX_CreateShape(const void*) { return 0; }
TVX_API int32_t TVX_DeleteShape(TVX_HANDLE) { return 0; }
TVX_API TVX_HANDLE TVX_CreateFeature(const void*) { return 0; }
TVX_API int32_t TVX_FeatureSetPoints(TVX_HANDLE, int32_t, int32_t, const double*) { return 0; }
TVX_API int32_t TVX_FeatureSetPointsEllipticalArc(TVX_HANDLE, int32_t, double, double, double, double, double, double,
                                                  double, double, double) {
    return 0;
}
TVX_API int32_t TVX_AreaAddFeature(TVX_HANDLE) { return 0; }
TVX_API int32_t TVX_ShapeAddFeature(TVX_HANDLE, TVX_HANDLE) { return 0; }
TVX_API int32_t TVX_FeatureExplode(TVX_HANDLE) { return 0; }
TVX_API int32_t TVX_SetAttributes(const char*, const char*) { return 0; }
TVX_API int32_t TVX_SetFeatureAttributes(TVX_HANDLE, const char*, const char*) { return 0; }
TVX_API int32_t TVX_CompoundAddFeature(TVX_HANDLE, TVX_HANDLE) { return 0; }
