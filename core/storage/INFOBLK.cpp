/*
 * Holds a type name, a type code and numbered byte buffers, and lends their addresses to callers
 * instead of copying data in and out. Calls through the interface check the pointers or the 32-bit
 * number they are given before a number is narrowed to the 16-bit key of the map. AllocBlock and
 * AddBlock both end in SetBlock, and both number look-ups end in the const GetBlock. NextBlock
 * walks a list of numbers taken at its first call, so the walk lasts until ResetBlockWalk drops
 * that list.
 */
#include "core/storage/INFOBLK.h"

#include <limits>

clsTypeTag::~clsTypeTag() = default;

clsInfoBlock::~clsInfoBlock() = default;

clsDXFInfoBlock::~clsDXFInfoBlock() = default;

clsLegacyFileInfo::clsLegacyFileInfo() : clsInfoBlock(LEGACY_INFO_TYPE) { timestamp.SetNow(); }

clsLegacyFileInfo::~clsLegacyFileInfo() = default;

clsInfoBlocks::clsInfoBlocks() : clsInfoBlock(INFO_BLOCKS_TYPE) { m_cRef = 1; }

clsInfoBlocks::~clsInfoBlocks() = default;

HRESULT clsInfoBlocks::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown) {
        *out = static_cast<IUnknown*>(static_cast<clsUnknown*>(this));
        AddRef();
        return S_OK;
    }
    if (iid == IID_TypedInfoBlock) {
        *out = static_cast<clsInfoBlock*>(this);
        return S_OK;
    }
    if (iid == IID_IMapInfoBlocks) {
        *out = static_cast<IMapInfoBlocks*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT clsInfoBlocks::SetTypeName(const char* text) {
    // Null becomes an empty name, since a std::string cannot be assigned from a null pointer.
    m_strTypeName = text ? text : "";
    return S_OK;
}

// The answer points into m_strTypeName, so it holds only until the next SetTypeName or the end of
// the container.
HRESULT clsInfoBlocks::GetTypeName(const char** text) {
    if (!text) return E_POINTER;
    *text = m_strTypeName.c_str();
    return S_OK;
}

HRESULT clsInfoBlocks::SetTypeCode(std::uint16_t code) {
    m_nTypeCode = code;
    return S_OK;
}

HRESULT clsInfoBlocks::GetTypeCode(std::uint16_t* code) {
    if (!code) return E_POINTER;
    *code = m_nTypeCode;
    return S_OK;
}

// make_unique value-initialises the array, so a new block reads as zeros until the caller fills
// it.
std::uint8_t* clsInfoBlocks::SetBlock(std::uint16_t number, std::uint16_t size) {
    // A zero-sized block still has an address of its own.
    Block block{size, std::make_unique<std::uint8_t[]>(size ? size : 1)};
    std::uint8_t* data = block.data.get();
    m_Blocks[number] = std::move(block);
    return data;
}

std::uint8_t* clsInfoBlocks::GetBlock(std::uint16_t number, std::uint16_t* size) const {
    auto it = m_Blocks.find(number);
    if (it == m_Blocks.end()) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = it->second.size;
    return it->second.data.get();
}

std::vector<std::uint16_t> clsInfoBlocks::GetBlockNumbers() const {
    std::vector<std::uint16_t> numbers;
    numbers.reserve(m_Blocks.size());
    for (const auto& [number, block] : m_Blocks) numbers.push_back(number);
    return numbers;
}

HRESULT clsInfoBlocks::AllocBlock(std::int32_t number, std::uint8_t** data, std::uint16_t size) {
    if (!data) return E_POINTER;
    *data = nullptr;
    // The stored record keeps 16-bit numbers: a block it could not write back is refused.
    if (number < 0 || number > MAX_BLOCK_NUMBER) return E_INVALIDARG;
    *data = SetBlock(static_cast<std::uint16_t>(number), size);
    return S_OK;
}

HRESULT clsInfoBlocks::AddBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t size) {
    if (!number || !data) return E_POINTER;
    // The map is ordered: the first gap in 0, 1, 2... is the number.
    std::uint32_t free = 0;
    for (const auto& entry : m_Blocks) {
        // Keys are unique and ascending, so the first mismatch is the gap: with blocks 0, 1 and 3
        // the loop stops at 3 with free at 2.
        if (entry.first != free) break;
        ++free;
    }
    // Only when all numbers 0 to 65535 are taken does free reach 65536, which no key can hold.
    if (free > std::numeric_limits<std::uint16_t>::max()) {
        *data = nullptr;
        return E_FAIL;
    }
    *number = static_cast<std::int32_t>(free);
    *data = SetBlock(static_cast<std::uint16_t>(free), size);
    return S_OK;
}

HRESULT clsInfoBlocks::GetBlock(std::int32_t number, std::uint8_t** data, std::uint16_t* size) {
    // Stays 0 when the number is out of range, as the look-up is then skipped. Without the range
    // check 65536 would narrow to 0 and answer block 0.
    std::uint16_t n = 0;
    std::uint8_t* found =
        number >= 0 && number <= MAX_BLOCK_NUMBER ? GetBlock(static_cast<std::uint16_t>(number), &n) : nullptr;
    if (data) *data = found;
    if (size) *size = n;
    return found ? S_OK : E_FAIL;
}

HRESULT clsInfoBlocks::RemoveBlock(std::int32_t number) {
    if (number < 0 || number > MAX_BLOCK_NUMBER) return E_FAIL;
    return m_Blocks.erase(static_cast<std::uint16_t>(number)) ? S_OK : E_FAIL;
}

HRESULT clsInfoBlocks::Unused(std::int32_t) { return E_NOTIMPL; }

HRESULT clsInfoBlocks::ResetBlockWalk() {
    m_pEnumeration.reset();
    m_nEnumerated = 0;
    return S_OK;
}

HRESULT clsInfoBlocks::NextBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t* size) {
    // A finished walk keeps its list, so further calls go on answering S_FALSE instead of starting
    // again. Blocks added under new numbers during a walk are not seen.
    if (!m_pEnumeration) {
        m_pEnumeration = std::make_unique<std::vector<std::uint16_t>>(GetBlockNumbers());
        m_nEnumerated = 0;
    }
    // A block removed since the list was taken is passed over.
    while (m_nEnumerated < m_pEnumeration->size()) {
        const std::uint16_t n = (*m_pEnumeration)[m_nEnumerated++];
        std::uint16_t blockSize = 0;
        // The list holds numbers, not addresses, so a block replaced during the walk is answered
        // with its new data and size.
        if (std::uint8_t* found = GetBlock(n, &blockSize)) {
            if (number) *number = n;
            if (data) *data = found;
            if (size) *size = blockSize;
            return S_OK;
        }
    }
    if (number) *number = NO_BLOCK_NUMBER;
    if (data) *data = nullptr;
    if (size) *size = 0;
    return S_FALSE;
}
