// Design files through a whole import into a sink that accepts everything: every object is
// made and taken, every shape collects what it is given, every block is handed out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/exchange/IMPSINK.h"
#include "core/objects/SHAPE.h"
#include "core/storage/INFOBLK.h"
#include "modules/common/fuzz/import_fuzz.h"
#include "modules/designfile_in/DGNIMP.h"

namespace {

// A counted object that answers every face it is asked for with itself.
class Plain : public IUnknown {
public:
    virtual ~Plain() = default;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    // The count starts at one, which stands for the reference CreateObject hands out, so the
    // receiver's one Release balances it and no AddRef is needed at creation.
    ULONG AddRef() override { return ++m_nReferences; }
    ULONG Release() override {
        // The count is copied to a local because the member no longer exists once the object has
        // deleted itself.
        const ULONG count = --m_nReferences;
        if (count == 0) delete this;
        return count;
    }

private:
    ULONG m_nReferences = 1;
};

// Blocks keeps what it hands out in memory until the last Release, but gives nothing back: looking
// up a block fails and the walk ends at once, whatever was added. An import can therefore fill the
// blocks and not read them through this object.
class Blocks final : public IMapInfoBlocks {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = static_cast<IMapInfoBlocks*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nReferences; }
    ULONG Release() override {
        const ULONG count = --m_nReferences;
        if (count == 0) delete this;
        return count;
    }
    HRESULT SetTypeName(const char*) override { return S_OK; }
    HRESULT GetTypeName(const char** text) override { return *text = "", S_OK; }
    HRESULT SetTypeCode(std::uint16_t) override { return S_OK; }
    HRESULT GetTypeCode(std::uint16_t* code) override { return *code = 0, S_OK; }
    HRESULT AllocBlock(std::int32_t, std::uint8_t** data, std::uint16_t size) override { return Add(data, size); }
    // The number is the count before the new block goes in, so it has to be taken before Add runs.
    // The first block is 0, and after two blocks the next is 2.
    HRESULT AddBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t size) override {
        *number = static_cast<std::int32_t>(m_Blocks.size());
        return Add(data, size);
    }
    HRESULT GetBlock(std::int32_t, std::uint8_t** data, std::uint16_t* size) override {
        *data = nullptr;
        *size = 0;
        return E_FAIL;
    }
    HRESULT RemoveBlock(std::int32_t) override { return E_FAIL; }
    HRESULT Unused(std::int32_t) override { return E_NOTIMPL; }
    HRESULT ResetBlockWalk() override { return S_OK; }
    HRESULT NextBlock(std::int32_t* number, std::uint8_t** data, std::uint16_t* size) override {
        *number = NO_BLOCK_NUMBER;
        *data = nullptr;
        *size = 0;
        return S_FALSE;
    }

private:
    ~Blocks() = default;
    // Each block is its own zero-filled vector of exactly the size asked for. Growing m_Blocks
    // moves the inner vectors but leaves their buffers in place, so a pointer handed out earlier
    // still holds after later blocks are added.
    HRESULT Add(std::uint8_t** data, std::uint16_t size) {
        m_Blocks.emplace_back(size);
        *data = m_Blocks.back().data();
        return S_OK;
    }
    std::vector<std::vector<std::uint8_t>> m_Blocks;
    ULONG m_nReferences = 1;
};

// Two interfaces lead to two base pointers but share one count, since AddRef and Release are
// overridden once for both.
class Shape final : public IMapTransferShapeElements, public IMapTransferShape {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // The cast must match the interface asked for, because the two bases lie at different
        // addresses in the object. Every other identifier, IUnknown's included, gets the elements
        // side.
        if (iid == IID_IMapTransferShape) *out = static_cast<IMapTransferShape*>(this);
        else *out = static_cast<IMapTransferShapeElements*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nReferences; }
    ULONG Release() override {
        const ULONG count = --m_nReferences;
        if (count == 0) delete this;
        return count;
    }
    // The shape takes a reference of its own on each element, which its destructor gives back.
    // Nothing can be removed before then, so the list only grows.
    HRESULT Add(IUnknown* element) override {
        if (!element) return E_FAIL;
        element->AddRef();
        m_Elements.push_back(element);
        return S_OK;
    }
    HRESULT Remove(IUnknown*) override { return E_FAIL; }
    HRESULT RemoveByKey(std::int32_t, std::int32_t) override { return E_FAIL; }
    HRESULT GetCount(std::int32_t* out) override { return *out = static_cast<std::int32_t>(m_Elements.size()), S_OK; }
    HRESULT NewEnum(IUnknown** out) override { return *out = nullptr, E_NOTIMPL; }
    HRESULT GetBounds(Rectangle*) override { return E_NOTIMPL; }
    HRESULT SetAnchor(clsDPoint) override { return S_OK; }
    HRESULT GetAnchor(clsDPoint* out) override { return *out = clsDPoint(), S_OK; }
    HRESULT GetName(const char** out) override { return *out = "", S_OK; }

private:
    ~Shape() {
        for (IUnknown* e : m_Elements) e->Release();
    }
    std::vector<IUnknown*> m_Elements;
    ULONG m_nReferences = 1;
};

class Sink final : public importfuzz::AcceptingSink {
public:
    // The class ID alone picks the object and the interface ID is ignored, so the pointer stored
    // is of the interface that belongs to that class. No class ID is refused.
    HRESULT CreateObject(CLSID classID, REFIID, void** out, const clsTrevastObjectState*) override {
        if (classID == CLSID_MapInfoBlocks) *out = static_cast<IMapInfoBlocks*>(new Blocks);
        else if (classID == CLSID_MapVectorShape) *out = static_cast<IMapTransferShapeElements*>(new Shape);
        else *out = static_cast<IUnknown*>(new Plain);
        return S_OK;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = importfuzz::WriteInput("dgn_import_fuzz.dgn", data, size);
    // The sink is on the stack and declared before the importer is made, so it is still there when
    // the importer is released.
    Sink sink;
    auto* importer = new designfile::DGNImporter("");
    // This reference is held across the whole import and paired with the Release below. The result
    // of Import is ignored, as a refused file is an ordinary outcome here.
    importer->AddRef();
    importer->Import(path.c_str(), static_cast<IMapImportSink*>(&sink));
    importer->Release();
    return 0;
}
