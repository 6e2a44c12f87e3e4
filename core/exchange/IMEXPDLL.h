// The transfer of the engine's exported entry points: one object per engine, bound to the
// document whose features a format library reads while an export transfer is open. The
// iterators and walks handed out during a transfer are kept here and freed when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"

class clsCoreDoc;
class clsDrawnObject;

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
    // Clears the attribute cache, frees the lists with every item still in them, state 0.
    void EndExport();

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

    clsCoreDoc* m_pDoc = nullptr;
    std::int32_t m_nState = TRANSFER_NONE;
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
