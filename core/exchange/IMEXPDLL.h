// The transfer of the engine's exported entry points (TVX.h): one object per engine, bound to
// the document whose features a format library reads while an export transfer is open. The
// iterators and walks handed out during a transfer are kept here and freed when it ends;
// everything a caller holds is a number of the transfer's handle table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/export.h"

class clsCoreDoc;
class clsDrawnObject;
class clsShape;

// Transfer states; the engine enters only 0 and 2.
inline constexpr std::int32_t TRANSFER_NONE = 0;
inline constexpr std::int32_t TRANSFER_READING = 1;
inline constexpr std::int32_t TRANSFER_WRITING = 2;

// Notification mask bits: a set bit suppresses the notice.
inline constexpr std::uint16_t TRANSFER_MASK_PROGRESS = 1;
inline constexpr std::uint16_t TRANSFER_MASK_FEATURE_ADDED = 2;
inline constexpr std::uint16_t TRANSFER_MASK_ATTRIBUTES = 4;
inline constexpr std::uint16_t TRANSFER_MASK_ROWS = 8;
inline constexpr std::uint16_t TRANSFER_MASK_AREA_CREATED = 16;
inline constexpr std::uint16_t TRANSFER_MASK_AREA_CHANGE = 32;

// What a transfer hands out as a handle (an iterator or a walk) and frees at its end.
class ORBEL_API clsTransferItem {
public:
    virtual ~clsTransferItem() = default;
};

// What a handle names; a handle asked for as another kind finds nothing.
enum class TransferHandleKind : std::uint8_t { none, feature, shape, shapeIterator, featureIterator, walk };

// The numbers a caller holds: a slot (low 24 bits, from 1) and its generation (7 bits
// above), so that every handle is a positive 32-bit number and 0 is none. A freed slot's
// generation moves on, so a stale number finds nothing, and neither does a forged one; the
// objects are borrowed. Features and shapes keep one number each while it lives.
class ORBEL_API clsTransferHandles {
public:
    static constexpr std::uint32_t kSlotBits = 24;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr std::uint32_t kGenerationMask = 0x7F;

    // A new number for the object (the one it has for a feature or shape); 0 when full.
    std::uint32_t Add(TransferHandleKind kind, void* object);
    // The object of a live number of that kind, else null.
    void* Find(std::uint32_t handle, TransferHandleKind kind) const;
    // Frees a live number; false for any other.
    bool Remove(std::uint32_t handle);
    // Frees every number.
    void Clear();
    std::size_t GetLiveCount() const { return m_Slots.size() - m_Free.size(); }

private:
    struct Slot {
        void* object = nullptr;
        std::uint32_t generation = 0;
        TransferHandleKind kind = TransferHandleKind::none;
    };
    std::vector<Slot> m_Slots;
    std::vector<std::uint32_t> m_Free;
    // The numbers of features and shapes, by object.
    std::unordered_map<const void*, std::uint32_t> m_Features;
    std::unordered_map<const void*, std::uint32_t> m_Shapes;
};

class ORBEL_API clsFormatDll {
public:
    using ItemList = std::vector<std::unique_ptr<clsTransferItem>>;

    clsFormatDll();
    ~clsFormatDll();
    clsFormatDll(const clsFormatDll&) = delete;
    clsFormatDll& operator=(const clsFormatDll&) = delete;

    // The document becomes the transfer's.
    void Bind(clsCoreDoc* doc) { m_pDoc = doc; }
    // State 2 with new, empty lists (a transfer already open is ended first).
    void BeginExport();
    // Clears the attribute cache, frees the lists with every item still in them and every
    // handle, state 0.
    void EndExport();
    bool IsWriting() const { return m_nState == TRANSFER_WRITING; }

    // Handles: features and shapes keep their number; iterators and walks join their list.
    std::uint32_t HandleOf(clsDrawnObject* feature);
    std::uint32_t ShapeHandleOf(clsShape* shape);
    clsDrawnObject* FeatureOf(std::uint32_t handle) const;
    clsShape* ShapeOf(std::uint32_t handle) const;
    // The item joins its list (iterators or walks, by kind) and gets a number; 0 (the item
    // freed) outside a transfer or when the table is full.
    std::uint32_t HandOut(TransferHandleKind kind, std::unique_ptr<clsTransferItem> item);
    clsTransferItem* ItemOf(std::uint32_t handle, TransferHandleKind kind) const;
    // Frees the item and its number; false for a number that is no live item of the kind.
    bool EndItem(std::uint32_t handle, TransferHandleKind kind);
    const clsTransferHandles& GetHandles() const { return m_Handles; }

    clsCoreDoc* GetDoc() const { return m_pDoc; }
    std::int32_t GetState() const { return m_nState; }
    // The lists of the open transfer; null outside one.
    ItemList* GetIterators() const { return m_pIterators.get(); }
    ItemList* GetWalks() const { return m_pWalks.get(); }
    std::vector<std::string>* GetAttributes() const { return m_pAttributes.get(); }

    // The last rows request: its feature, table and area (0x7FFFFFFF: none yet).
    clsDrawnObject* GetCachedFeature() const { return m_pCachedFeature; }
    const std::string& GetCachedTable() const { return m_strCachedTable; }
    std::int32_t GetLastAreaID() const { return m_nLastAreaID; }
    void SetAttributeCache(clsDrawnObject* feature, const std::string& table, std::int32_t areaID) {
        m_pCachedFeature = feature;
        m_strCachedTable = table;
        m_nLastAreaID = areaID;
    }

    std::uint16_t GetNotificationMask() const { return m_nMask; }
    void SetNotificationMask(std::uint16_t mask) { m_nMask = mask; }
    double GetProgressWeight() const { return m_fProgressWeight; }
    void SetProgressWeight(double weight) { m_fProgressWeight = weight; }
    // The last error value; nothing sets it.
    std::int32_t GetLastError() const { return m_nLastError; }

private:
    void ClearAttributeCache();
    void ReleaseShapes();
    ItemList* ListOf(TransferHandleKind kind) const;

    clsCoreDoc* m_pDoc = nullptr;
    std::int32_t m_nState = TRANSFER_NONE;
    clsTransferHandles m_Handles;
    // The shapes that have numbers, each held by a core reference.
    std::vector<clsShape*> m_HeldShapes;
    std::unique_ptr<ItemList> m_pIterators;
    std::unique_ptr<ItemList> m_pWalks;
    std::unique_ptr<std::vector<std::string>> m_pAttributes;
    clsDrawnObject* m_pCachedFeature = nullptr;
    std::string m_strCachedTable;
    std::int32_t m_nLastAreaID = 0x7FFFFFFF;
    std::uint16_t m_nMask = 0;
    double m_fProgressWeight = 1.0;
    std::int32_t m_nLastError = 0;
};

// The engine's one transfer object, made on first use and kept for the process.
ORBEL_API clsFormatDll* GetFormatDll();
