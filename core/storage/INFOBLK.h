// Information that came with an area's imported data: a type name, a 16-bit type code and
// opaque data blocks by number (0 to 65535, what the stored record holds). Import modules fill the container through its
// interface, the area keeps it and the content file stores it; nothing here reads the
// blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/BASEKITS.h"

// The typed part of a file-information object: a type code first, and a virtual destructor
// that deletes the whole object it belongs to.
class ORBEL_API clsTypeTag {
public:
    explicit clsTypeTag(std::uint32_t type) : m_nType(type) {}
    virtual ~clsTypeTag();
    clsTypeTag(const clsTypeTag&) = delete;
    clsTypeTag& operator=(const clsTypeTag&) = delete;

    std::uint32_t GetType() const { return m_nType; }

protected:
    std::uint32_t m_nType;
};

// Base of the file-information objects kept with areas.
class ORBEL_API clsInfoBlock : public clsTypeTag {
public:
    explicit clsInfoBlock(std::uint32_t type) : clsTypeTag(type) {}
    ~clsInfoBlock() override;
};

// Information kept with an area read from a DXF file. The content file copies both values to
// and from its record; nothing else reads them.
inline constexpr std::uint32_t DXF_INFO_TYPE = 0x160000;
class ORBEL_API clsDXFInfoBlock : public clsInfoBlock {
public:
    clsDXFInfoBlock() : clsInfoBlock(DXF_INFO_TYPE) {}
    ~clsDXFInfoBlock() override;

    std::uint8_t byteValue = 0;
    std::int32_t longValue = 0x7fffffff;
};

// File information of an older layout whose contents the engine does not interpret: the
// content file copies the fields to and from its record one to one, in this order.
inline constexpr std::uint32_t LEGACY_INFO_TYPE = 0x3F0000;
class ORBEL_API clsLegacyFileInfo : public clsInfoBlock {
public:
    // The timestamp is the time of construction; every other field is zero.
    clsLegacyFileInfo();
    ~clsLegacyFileInfo() override;

    std::int16_t code = 0;
    std::uint8_t head[8] = {};
    std::uint8_t body[246] = {};
    std::uint8_t valueA[4] = {};
    std::uint8_t valueB[4] = {};
    std::uint8_t byteA = 0;
    std::uint8_t byteB = 0;
    clsTimestamp timestamp;
};

inline constexpr std::uint32_t INFO_BLOCKS_TYPE = 0x670000;
// The number NextBlock answers after the last block.
inline constexpr std::int32_t NO_BLOCK_NUMBER = 0x7fffffff;

// Answers the typed part (clsInfoBlock) of the object, without a reference: whoever asks
// takes it over and deletes it through its destructor.
inline constexpr IID IID_TypedInfoBlock{0xDFA94413, 0x9A5B, 0x389E, {0x97, 0x02, 0xA9, 0x8C, 0xDC, 0x01, 0x1E, 0x66}};
inline constexpr IID IID_IMapInfoBlocks{0xE3EABE53, 0x9A5B, 0x389E, {0x97, 0x02, 0xA9, 0x8C, 0xDC, 0x01, 0x1E, 0x66}};

// The largest block number the stored record holds.
inline constexpr std::int32_t MAX_BLOCK_NUMBER = 0xFFFF;

// The interface import modules fill the container through. Block numbers cross it as 32-bit
// values. Data addresses stay valid until the block is replaced or removed, or the container
// goes.
class ORBEL_API IMapInfoBlocks : public IUnknown {
public:
    virtual HRESULT SetTypeName(const char* text) = 0;
    virtual HRESULT GetTypeName(const char** text) = 0;
    virtual HRESULT SetTypeCode(std::uint16_t code) = 0;
    virtual HRESULT GetTypeCode(std::uint16_t* code) = 0;
    // Replaces any block of that number by a new one of the size; the caller fills it.
    // E_INVALIDARG (no data) for a number outside 0 .. MAX_BLOCK_NUMBER.
    virtual HRESULT AllocBlock(std::int32_t number, std::uint8_t** data, std::uint16_t size) = 0;
    // As AllocBlock, under the lowest number from 0 up that no block has.
    virtual HRESULT AddBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t size) = 0;
    // E_FAIL with no data and size 0 when there is no such block.
    virtual HRESULT GetBlock(std::int32_t number, std::uint8_t** data, std::uint16_t* size) = 0;
    // E_FAIL when there is no such block.
    virtual HRESULT RemoveBlock(std::int32_t number) = 0;
    // Not implemented.
    virtual HRESULT Unused(std::int32_t argument) = 0;
    // Ends the running walk of NextBlock, if any.
    virtual HRESULT ResetBlockWalk() = 0;
    // The blocks present at the first call after a reset, one per call (S_OK); then
    // NO_BLOCK_NUMBER, no data, size 0 and S_FALSE until the next reset.
    virtual HRESULT NextBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t* size) = 0;

protected:
    ~IMapInfoBlocks() = default;
};

// The record a filter hands CreateObject for a container of a type: the state header's
// version, size and class ID (CLSID_MapInfoBlocks), then the type name and code.
struct ORBEL_API clsInfoBlocksState {
    std::int32_t version = 256;
    std::int32_t size = 40;
    GUID stateType{};
    const char* typeName = nullptr;
    std::uint16_t typeCode = 0;
};
static_assert(offsetof(clsInfoBlocksState, stateType) == 8);
static_assert(offsetof(clsInfoBlocksState, typeName) == 24);
static_assert(sizeof(clsInfoBlocksState) == 40);

// The container. The reference count starts at 1; an area keeps one counted reference.
class ORBEL_API clsInfoBlocks : public clsUnknown, public clsInfoBlock, public IMapInfoBlocks {
public:
    clsInfoBlocks();
    ~clsInfoBlocks() override;

    // IUnknown: IUnknown and IMapInfoBlocks with a reference, IID_TypedInfoBlock without.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return clsUnknown::AddRef(); }
    ULONG Release() override { return clsUnknown::Release(); }

    // IMapInfoBlocks.
    HRESULT SetTypeName(const char* text) override;
    HRESULT GetTypeName(const char** text) override;
    HRESULT SetTypeCode(std::uint16_t code) override;
    HRESULT GetTypeCode(std::uint16_t* code) override;
    HRESULT AllocBlock(std::int32_t number, std::uint8_t** data, std::uint16_t size) override;
    HRESULT AddBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t size) override;
    HRESULT GetBlock(std::int32_t number, std::uint8_t** data, std::uint16_t* size) override;
    HRESULT RemoveBlock(std::int32_t number) override;
    HRESULT Unused(std::int32_t argument) override;
    HRESULT ResetBlockWalk() override;
    HRESULT NextBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t* size) override;

    // The engine's own calls (RemoveBlock is the interface's); SetBlock is AllocBlock.
    std::uint8_t* SetBlock(std::uint16_t number, std::uint16_t size);
    // None, with size 0, when there is no such block.
    std::uint8_t* GetBlock(std::uint16_t number, std::uint16_t* size) const;
    // The numbers of the blocks present, in ascending order.
    std::vector<std::uint16_t> GetBlockNumbers() const;
    std::int32_t GetBlockCount() const { return static_cast<std::int32_t>(m_Blocks.size()); }
    const std::string& TypeName() const { return m_strTypeName; }
    std::uint16_t TypeCode() const { return m_nTypeCode; }
    ULONG GetRefCount() const { return static_cast<ULONG>(m_cRef); }

private:
    struct Block {
        std::uint16_t size;
        std::unique_ptr<std::uint8_t[]> data;
    };

    std::string m_strTypeName;
    std::uint16_t m_nTypeCode = 0;
    std::map<std::uint16_t, Block> m_Blocks;
    // The numbers taken at the first NextBlock after a reset, and how far it has gone.
    std::unique_ptr<std::vector<std::uint16_t>> m_pEnumeration;
    std::size_t m_nEnumerated = 0;
};
