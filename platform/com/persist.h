// Persistence of an object's properties through its own IDispatch, by a property map (name,
// DISPID) in map order: IPersistPropertyBag, IPersistStreamInit (version word 0x0202, the
// extent, then each value as a 16-bit VARTYPE and its bytes), IPersistStorage (the same
// stream as "Contents" of a storage). With the in-memory stream, storage and OLE property
// bag that carry them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/export.h"
#include "platform/com/object.h"
#include "platform/com/stream.h"
#include "platform/com/variant.h"

namespace platform::com {

using BOOL = std::int32_t;

inline constexpr HRESULT STG_E_FILENOTFOUND = make_hresult(0x80030002u);
inline constexpr HRESULT STG_E_READFAULT = make_hresult(0x8003001Eu);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = make_hresult(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDHEADER = make_hresult(0x800300FBu);

inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr IID IID_IPersist{0x0000010C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStorage{0x0000010A, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStream{0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStorage{0x0000000B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStreamInit{0x7FD52380, 0x4E07, 0x101B,
                                            {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
inline constexpr IID IID_IPersistPropertyBag{0x37D84F60, 0x42CB, 0x11CE,
                                             {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IPropertyBag{0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IErrorLog{0x3127CA40, 0x446E, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

class PLATFORM_COM_API IStream : public ISequentialStream {
public:
    virtual HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* position) = 0;
    virtual HRESULT SetSize(std::uint64_t size) = 0;

protected:
    ~IStream() = default;
};

class PLATFORM_COM_API IStorage : public IUnknown {
public:
    virtual HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD reserved1, DWORD reserved2, IStream** out) = 0;
    virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** out) = 0;

protected:
    ~IStorage() = default;
};

class PLATFORM_COM_API IErrorLog : public IUnknown {
public:
    virtual HRESULT AddError(LPCOLESTR property, EXCEPINFO* info) = 0;

protected:
    ~IErrorLog() = default;
};

class PLATFORM_COM_API IPropertyBag : public IUnknown {
public:
    // A value of VT_EMPTY on entry takes the stored type, any other the type asked for.
    virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
    virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

protected:
    ~IPropertyBag() = default;
};

class PLATFORM_COM_API IPersist : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* out) = 0;

protected:
    ~IPersist() = default;
};

class PLATFORM_COM_API IPersistPropertyBag : public IPersist {
public:
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
    virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) = 0;

protected:
    ~IPersistPropertyBag() = default;
};

class PLATFORM_COM_API IPersistStreamInit : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(std::uint64_t* size) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

class PLATFORM_COM_API IPersistStorage : public IPersist {
public:
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;

protected:
    ~IPersistStorage() = default;
};

// ---- in memory ----

// A stream over bytes that several streams may share (a storage's streams).
class PLATFORM_COM_API MemStream final : public ObjectBase<MemStream, IStream> {
public:
    using Bytes = std::shared_ptr<std::vector<std::uint8_t>>;
    explicit MemStream(Bytes bytes = {});
    static Ptr<MemStream> make(Bytes bytes = {});
    static InterfaceMap interface_map();

    const std::vector<std::uint8_t>& bytes() const { return *bytes_; }
    // Read answers S_FALSE when fewer bytes than asked remain.
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
    HRESULT Seek(std::int64_t move, DWORD origin, std::uint64_t* position) override;
    HRESULT SetSize(std::uint64_t size) override;

private:
    Bytes bytes_;
    std::size_t at_ = 0;
};

// Named streams only: what "Contents" needs.
class PLATFORM_COM_API MemStorage final : public ObjectBase<MemStorage, IStorage> {
public:
    static Ptr<MemStorage> make();
    static InterfaceMap interface_map();

    // STGM_CREATE replaces a stream of that name, else STG_E_FILEALREADYEXISTS.
    HRESULT CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) override;
    // STG_E_FILENOTFOUND for a name it does not hold.
    HRESULT OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** out) override;

private:
    std::map<std::u16string, MemStream::Bytes> streams_;
};

// The OLE property bag in memory: named values in the order first written; names match
// whatever their ASCII case. Read of a name it does not hold: E_INVALIDARG.
class PLATFORM_COM_API PropertyBag final : public ObjectBase<PropertyBag, IPropertyBag> {
public:
    static Ptr<PropertyBag> make();
    static InterfaceMap interface_map();

    HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    HRESULT Write(LPCOLESTR name, VARIANT* value) override;

    std::size_t size() const { return items_.size(); }
    const std::u16string& name(std::size_t i) const { return items_[i].first; }
    const Variant& value(std::size_t i) const { return items_[i].second; }

private:
    std::vector<std::pair<std::u16string, Variant>> items_;
};

// ---- persistence by property map ----

struct PropertyMapEntry {
    const char* name;
    DISPID id;
};

// HIMETRIC, 5080 x 5080 when never set.
struct Extent {
    std::int32_t cx = 5080;
    std::int32_t cy = 5080;
};

inline constexpr std::uint32_t PROPERTY_STREAM_VERSION = 0x0202;

// Object values in the stream: VT_DISPATCH, then what the form writes. The library that
// knows the objects gives the form (platform/ole: fonts as their description, pictures as
// DIB bytes); without one, objects other than none are not written (E_NOTIMPL) or read
// (DISP_E_BADVARTYPE).
struct ObjectStreamForm {
    HRESULT (*write)(ISequentialStream* stream, IUnknown* object);  // after the VARTYPE
    HRESULT (*read)(ISequentialStream* stream, Variant& value);     // after the VARTYPE
};

// Each names the object's properties through Invoke. Save to a bag: in map order, empty
// object values skipped, the first failure (a get or a refused write) stops and is answered.
// Load from a bag: a name the bag lacks keeps its value; the first failed put stops.
PLATFORM_COM_API HRESULT save_to_bag(IDispatch* object, std::span<const PropertyMapEntry> map, IPropertyBag* bag);
PLATFORM_COM_API HRESULT load_from_bag(IDispatch* object, std::span<const PropertyMapEntry> map, IPropertyBag* bag,
                                       IErrorLog* log);
// The stream: the version word, the extent, then the values. Load reads everything before
// putting anything, so a short or damaged stream changes nothing (STG_E_READFAULT,
// STG_E_INVALIDHEADER, DISP_E_BADVARTYPE); the extent is read only for a version up to 0x0202.
PLATFORM_COM_API HRESULT save_to_stream(IDispatch* object, std::span<const PropertyMapEntry> map,
                                        const Extent& extent, ISequentialStream* stream,
                                        const ObjectStreamForm* objects = nullptr);
PLATFORM_COM_API HRESULT load_from_stream(IDispatch* object, std::span<const PropertyMapEntry> map, Extent& extent,
                                          ISequentialStream* stream, const ObjectStreamForm* objects = nullptr);
// One value in the stream form; objects through the form given.
PLATFORM_COM_API HRESULT write_variant(ISequentialStream* stream, const VARIANT& value,
                                       const ObjectStreamForm* objects = nullptr);
PLATFORM_COM_API HRESULT read_variant(ISequentialStream* stream, Variant& value,
                                      const ObjectStreamForm* objects = nullptr);

// The three persistence faces for D, which gives `static std::span<const PropertyMapEntry>
// property_map()` and `static const CLSID& class_id()` and answers IDispatch. D sets the
// dirty flag when a put changes its state; loading clears it. Map IID_IPersist,
// IID_IPersistPropertyBag, IID_IPersistStreamInit and IID_IPersistStorage to the faces.
template <class D>
class PersistImpl : public IPersistPropertyBag, public IPersistStreamInit, public IPersistStorage {
public:
    bool dirty() const { return dirty_; }
    void set_dirty(bool on) { dirty_ = on; }
    const Extent& extent() const { return extent_; }
    void set_extent(const Extent& e) { extent_ = e; }
    // How object values (fonts, pictures) are written in the stream; none by default.
    void set_object_stream_form(const ObjectStreamForm* form) { objects_ = form; }

    HRESULT GetClassID(CLSID* out) override { return out ? (*out = D::class_id(), S_OK) : E_POINTER; }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT InitNew() override { return S_OK; }

    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
        if (!bag) return E_POINTER;
        HRESULT hr = load_from_bag(dispatch().get(), D::property_map(), bag, log);
        if (SUCCEEDED(hr)) dirty_ = false;
        return hr;
    }
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL) override {
        if (!bag) return E_POINTER;
        HRESULT hr = save_to_bag(dispatch().get(), D::property_map(), bag);
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        return hr;
    }

    HRESULT Load(IStream* stream) override {
        if (!stream) return E_POINTER;
        HRESULT hr = load_from_stream(dispatch().get(), D::property_map(), extent_, stream, objects_);
        if (SUCCEEDED(hr)) dirty_ = false;
        return hr;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override {
        if (!stream) return E_POINTER;
        HRESULT hr = save_to_stream(dispatch().get(), D::property_map(), extent_, stream, objects_);
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        return hr;
    }
    HRESULT GetSizeMax(std::uint64_t*) override { return E_NOTIMPL; }

    HRESULT InitNew(IStorage*) override { return InitNew(); }
    HRESULT Load(IStorage* storage) override {
        if (!storage) return E_POINTER;
        Ptr<IStream> stream;
        HRESULT hr = storage->OpenStream(u"Contents", nullptr, STGM_SHARE_EXCLUSIVE | STGM_READ, 0, stream.put());
        return FAILED(hr) ? hr : Load(stream.get());
    }
    HRESULT Save(IStorage* storage, BOOL) override {
        if (!storage) return E_POINTER;
        Ptr<IStream> stream;
        HRESULT hr = storage->CreateStream(u"Contents", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0,
                                           stream.put());
        return FAILED(hr) ? hr : Save(stream.get(), 1);
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

private:
    Ptr<IDispatch> dispatch() {
        return Ptr<IDispatch>::query(static_cast<D*>(this)->identity(), IID_IDispatch);
    }
    bool dirty_ = false;
    Extent extent_;
    const ObjectStreamForm* objects_ = nullptr;
};

}  // namespace platform::com

using platform::com::IID_IPersist;
using platform::com::IID_IPersistPropertyBag;
using platform::com::IID_IPersistStorage;
using platform::com::IID_IPersistStreamInit;
using platform::com::IID_IPropertyBag;
using platform::com::IID_IStorage;
using platform::com::IID_IStream;
using platform::com::IPersist;
using platform::com::IPersistPropertyBag;
using platform::com::IPersistStorage;
using platform::com::IPersistStreamInit;
using platform::com::IPropertyBag;
using platform::com::IStorage;
using platform::com::IStream;
