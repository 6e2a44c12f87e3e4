/*
 * Moves property values between an object's IDispatch and a property bag or byte stream, and
 * provides in-memory carriers for both. Saving fetches each mapped property through Invoke and
 * hands it to the bag or to write_variant; loading goes the other way through the bag or
 * read_variant and ends in put_property. The stream holds neither names nor ids, so it must be
 * loaded with the map order it was saved with. Numbers are stored low byte first. MemStorage owns
 * shared byte vectors and hands out MemStream objects over them, which is how bytes written
 * through one stream are found when the name is opened again.
 */
#include "platform/com/persist.h"

#include <algorithm>
#include <cstring>

namespace platform::com {

// ---- MemStream ----

MemStream::MemStream(Bytes bytes) : bytes_(bytes ? std::move(bytes) : std::make_shared<std::vector<std::uint8_t>>()) {}

Ptr<MemStream> MemStream::make(Bytes bytes) { return make_object<MemStream>(std::move(bytes)); }

InterfaceMap MemStream::interface_map() {
    // Both ids lead to the same IStream face, which derives from ISequentialStream.
    static const InterfaceEntry map[] = {own<MemStream, IStream>(IID_IStream),
                                         own<MemStream, IStream>(IID_ISequentialStream)};
    return map;
}

// With 10 bytes held and the position at 8, a request for 4 copies 2, moves to 10 and answers
// S_FALSE. A request for no bytes succeeds even with a null buffer.
HRESULT MemStream::Read(void* buffer, ULONG size, ULONG* read) {
    if (!buffer && size) return E_POINTER;
    // Seek, or a SetSize that shrinks the bytes, can leave the position past the end; the test
    // keeps the subtraction from wrapping round and yields nothing to read.
    std::size_t left = at_ < bytes_->size() ? bytes_->size() - at_ : 0;
    std::size_t n = std::min<std::size_t>(size, left);
    if (n) std::memcpy(buffer, bytes_->data() + at_, n);
    at_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return n == size ? S_OK : S_FALSE;
}

HRESULT MemStream::Write(const void* buffer, ULONG size, ULONG* written) {
    if (!buffer && size) return E_POINTER;
    // A write past the end fills the gap with zeros: 3 bytes held, position 5 and 2 bytes written
    // make 7, with bytes 3 and 4 zero.
    if (bytes_->size() < at_ + size) bytes_->resize(at_ + size);
    if (size) std::memcpy(bytes_->data() + at_, buffer, size);
    at_ += size;
    if (written) *written = size;
    return S_OK;
}

HRESULT MemStream::Seek(std::int64_t move, DWORD origin, std::uint64_t* position) {
    std::int64_t base;
    switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(at_); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(bytes_->size()); break;
    default: return E_INVALIDARG;
    }
    // Tested without overflowing: base is not negative, so adding a negative move is in range, and
    // a positive one is compared with the room left. With 10 bytes, -4 from the end gives 6, while
    // -11 is refused and the position stays. Going past the end is allowed.
    if ((move < 0 && base + move < 0) || (move > 0 && base > INT64_MAX - move)) return E_INVALIDARG;
    at_ = static_cast<std::size_t>(base + move);
    if (position) *position = at_;
    return S_OK;
}

// New bytes are zero. The position does not move, and other streams over the same vector see the
// new size.
HRESULT MemStream::SetSize(std::uint64_t size) {
    if (size > bytes_->max_size()) return E_OUTOFMEMORY;
    bytes_->resize(static_cast<std::size_t>(size));
    return S_OK;
}

// ---- MemStorage ----

Ptr<MemStorage> MemStorage::make() { return make_object<MemStorage>(); }

InterfaceMap MemStorage::interface_map() {
    static const InterfaceEntry map[] = {own<MemStorage, IStorage>(IID_IStorage)};
    return map;
}

HRESULT MemStorage::CreateStream(LPCOLESTR name, DWORD mode, DWORD, DWORD, IStream** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    std::u16string key(name);
    // Stream names are compared exactly, case included, unlike the names in PropertyBag.
    auto found = streams_.find(key);
    if (found != streams_.end() && !(mode & STGM_CREATE)) return STG_E_FILEALREADYEXISTS;
    // A replaced stream gets a new vector instead of having its old one cleared, so a MemStream
    // opened earlier keeps the old bytes through its own shared pointer.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    streams_[key] = bytes;
    *out = MemStream::make(bytes).detach();
    return S_OK;
}

// Each call makes a MemStream with its own position, starting at zero, over the bytes the storage
// holds, so writes through one are seen by the others.
HRESULT MemStorage::OpenStream(LPCOLESTR name, void*, DWORD, DWORD, IStream** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!name) return E_INVALIDARG;
    auto found = streams_.find(std::u16string(name));
    if (found == streams_.end()) return STG_E_FILENOTFOUND;
    *out = MemStream::make(found->second).detach();
    return S_OK;
}

// ---- PropertyBag ----

namespace {

bool bag_names_equal(std::u16string_view a, std::u16string_view b) {
    // Giving both ends makes the lengths count too: Font does not match FontSize. Letters outside
    // A to Z must be identical.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        return x == y;
    });
}

}  // namespace

Ptr<PropertyBag> PropertyBag::make() { return make_object<PropertyBag>(); }

InterfaceMap PropertyBag::interface_map() {
    static const InterfaceEntry map[] = {own<PropertyBag, IPropertyBag>(IID_IPropertyBag)};
    return map;
}

HRESULT PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (!name || !value) return E_POINTER;
    for (auto& [key, stored] : items_) {
        if (!bag_names_equal(key, name)) continue;
        if (value->vt == VT_EMPTY) return VariantCopy(value, &stored);
        // Converted in a local first, so a failed conversion leaves the caller's value as it was.
        Variant converted;
        HRESULT hr = VariantChangeType(&converted, &stored, 0, value->vt);
        if (FAILED(hr)) return hr;
        // What the caller's variant held is released before the result is moved into it.
        VariantClear(value);
        converted.detach(value);
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    if (!name || !value) return E_POINTER;
    Variant copy(*value);
    for (auto& [key, stored] : items_)
        if (bag_names_equal(key, name)) {
            // Only the value changes; the entry keeps its place and the spelling of its first
            // write.
            stored = std::move(copy);
            return S_OK;
        }
    items_.emplace_back(std::u16string(name), std::move(copy));
    return S_OK;
}

// ---- persistence by property map ----

namespace {

HRESULT get_property(IDispatch* object, DISPID id, Variant& out) {
    DISPPARAMS none{};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
}

HRESULT put_property(IDispatch* object, DISPID id, const VARIANT& value) {
    // A plain copy of the struct that takes no ownership: value must stay alive through the call,
    // and nothing is released here.
    VARIANT arg = value;
    // Invoke expects the new value of a property put as an argument named DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    // Objects are assigned by reference, so they go through the PROPERTYPUTREF form of the
    // property.
    bool object_value = value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN;
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                          object_value ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                          nullptr);
}

bool empty_object(const VARIANT& v) {
    return (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal == nullptr;
}

HRESULT write_all(ISequentialStream* stream, const void* data, ULONG size) {
    ULONG written = 0;
    HRESULT hr = stream->Write(data, size, &written);
    if (FAILED(hr)) return hr;
    return written == size ? S_OK : STG_E_READFAULT;
}

// A short read may come back as S_FALSE, which FAILED does not catch, so the count is compared: 4
// bytes asked with 2 left gives STG_E_READFAULT.
HRESULT read_all(ISequentialStream* stream, void* data, ULONG size) {
    ULONG got = 0;
    HRESULT hr = stream->Read(data, size, &got);
    if (FAILED(hr)) return hr;
    return got == size ? S_OK : STG_E_READFAULT;
}

HRESULT write_u16(ISequentialStream* s, std::uint16_t v) {
    std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    return write_all(s, b, 2);
}
// Shifts fix the byte order whatever the host uses: an extent of 5080, 0x13D8, is written as D8 13
// 00 00.
HRESULT write_u32(ISequentialStream* s, std::uint32_t v) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return write_all(s, b, 4);
}
HRESULT write_u64(ISequentialStream* s, std::uint64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return write_all(s, b, 8);
}
template <class T>
HRESULT read_le(ISequentialStream* s, T& out) {
    std::uint8_t b[sizeof(T)];
    HRESULT hr = read_all(s, b, sizeof(T));
    if (FAILED(hr)) return hr;
    std::uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift, which reaches 56 for an eight-byte value.
    // out is set only after a full read.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(b[i]) << (8 * i);
    out = static_cast<T>(v);
    return S_OK;
}

template <class T, class U>
U bits_as(T value) {
    U out;
    static_assert(sizeof(T) == sizeof(U));
    // Copies the representation; a cast would convert the number instead, turning 1.5 into 1.
    std::memcpy(&out, &value, sizeof out);
    return out;
}

}  // namespace

HRESULT write_variant(ISequentialStream* stream, const VARIANT& value, const ObjectStreamForm* objects) {
    if (!stream) return E_POINTER;
    if (value.vt & VT_BYREF) {
        Variant plain;
        // The conversion follows the reference and yields a plain value, so the call below
        // recurses just once.
        HRESULT hr = VariantChangeType(&plain, &value, 0, static_cast<VARTYPE>(value.vt & ~VT_BYREF));
        return FAILED(hr) ? hr : write_variant(stream, plain, objects);
    }
    // A null object needs no form. It is stored as VT_EMPTY, which load_from_stream takes as a
    // property to leave alone.
    if (empty_object(value)) return write_u16(stream, VT_EMPTY);
    HRESULT hr = S_OK;
    // The type is checked before anything is written, so an unsupported value, or an object
    // without a form, adds no bytes to the stream.
    switch (value.vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_BOOL: case VT_I4: case VT_ERROR: case VT_R4:
    case VT_R8: case VT_CY: case VT_DATE: case VT_UI1: case VT_BSTR:
        break;
    case VT_DISPATCH: case VT_UNKNOWN:
        if (!objects) return E_NOTIMPL;
        // VT_UNKNOWN is stored under VT_DISPATCH as well, the one object type read_variant
        // accepts.
        if (FAILED(hr = write_u16(stream, VT_DISPATCH))) return hr;
        return objects->write(stream, value.punkVal);
    default: return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr = write_u16(stream, value.vt))) return hr;
    switch (value.vt) {
    case VT_I2: return write_u16(stream, static_cast<std::uint16_t>(value.iVal));
    case VT_BOOL: return write_u16(stream, static_cast<std::uint16_t>(value.boolVal));
    case VT_I4: case VT_ERROR: return write_u32(stream, static_cast<std::uint32_t>(value.lVal));
    case VT_R4: return write_u32(stream, bits_as<float, std::uint32_t>(value.fltVal));
    case VT_R8: return write_u64(stream, bits_as<double, std::uint64_t>(value.dblVal));
    case VT_DATE: return write_u64(stream, bits_as<double, std::uint64_t>(value.date));
    case VT_CY: return write_u64(stream, static_cast<std::uint64_t>(value.cyVal.int64));
    case VT_UI1: return write_all(stream, &value.bVal, 1);
    case VT_BSTR: {
        // Byte count with the terminating zero; 0 for a null string.
        if (!value.bstrVal) return write_u32(stream, 0);
        std::u16string_view text = bstr_view(value.bstrVal);
        // For the text Hi this is (2 + 1) * 2 = 6. An empty string that is not null gives 2, which
        // keeps it apart from the 0 of a null one.
        std::uint32_t bytes = static_cast<std::uint32_t>((text.size() + 1) * 2);
        if (FAILED(hr = write_u32(stream, bytes))) return hr;
        std::vector<std::uint8_t> data;
        data.reserve(bytes);
        for (char16_t c : text) {
            data.push_back(static_cast<std::uint8_t>(c));
            data.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        data.push_back(0);
        data.push_back(0);
        return write_all(stream, data.data(), bytes);
    }
    // VT_EMPTY and VT_NULL have no bytes after the type.
    default: return S_OK;
    }
}

HRESULT read_variant(ISequentialStream* stream, Variant& value, const ObjectStreamForm* objects) {
    if (!stream) return E_POINTER;
    // The old content goes first, and the cases below set vt only once their bytes have been read,
    // so a short read leaves the value empty.
    value.clear();
    std::uint16_t vt = 0;
    HRESULT hr = read_le(stream, vt);
    if (FAILED(hr)) return hr;
    switch (vt) {
    case VT_EMPTY: return S_OK;
    case VT_DISPATCH: return objects ? objects->read(stream, value) : DISP_E_BADVARTYPE;
    case VT_NULL: value.vt = VT_NULL; return S_OK;
    case VT_I2: case VT_BOOL: {
        std::uint16_t v;
        if (FAILED(hr = read_le(stream, v))) return hr;
        value.vt = vt;
        // VT_BOOL is set through iVal because boolVal occupies the same 16 bits of the union.
        value.iVal = static_cast<std::int16_t>(v);
        return S_OK;
    }
    case VT_I4: case VT_ERROR: case VT_R4: {
        std::uint32_t v;
        if (FAILED(hr = read_le(stream, v))) return hr;
        value.vt = vt;
        if (vt == VT_R4) value.fltVal = bits_as<std::uint32_t, float>(v);
        else value.lVal = static_cast<std::int32_t>(v);
        return S_OK;
    }
    // These three share eight bytes; a date is itself a double, so dblVal serves for it too.
    case VT_R8: case VT_DATE: case VT_CY: {
        std::uint64_t v;
        if (FAILED(hr = read_le(stream, v))) return hr;
        value.vt = vt;
        if (vt == VT_CY) value.cyVal.int64 = static_cast<std::int64_t>(v);
        else value.dblVal = bits_as<std::uint64_t, double>(v);
        return S_OK;
    }
    case VT_UI1: {
        std::uint8_t v;
        if (FAILED(hr = read_all(stream, &v, 1))) return hr;
        value.vt = VT_UI1;
        value.bVal = v;
        return S_OK;
    }
    case VT_BSTR: {
        std::uint32_t bytes;
        if (FAILED(hr = read_le(stream, bytes))) return hr;
        if (bytes == 0) {
            value.vt = VT_BSTR;
            value.bstrVal = nullptr;
            return S_OK;
        }
        // An even count also matters to the loop below: the chunk size is even, so each piece is
        // even and chunk[i + 1] has always been read. A count of 5000 is taken as 4096 and then
        // 904.
        if (bytes % 2 != 0) return STG_E_INVALIDHEADER;
        // Read in pieces, so that a damaged length cannot ask for gigabytes up front.
        std::u16string text;
        std::uint8_t chunk[4096];
        for (std::uint32_t left = bytes; left > 0;) {
            ULONG n = std::min<std::uint32_t>(left, sizeof chunk);
            if (FAILED(hr = read_all(stream, chunk, n))) return hr;
            for (ULONG i = 0; i < n; i += 2)
                text.push_back(static_cast<char16_t>(chunk[i] | (chunk[i + 1] << 8)));
            left -= n;
        }
        // The count is at least 2 here, so text has a last character to look at.
        if (text.back() != u'\0') return STG_E_INVALIDHEADER;
        text.pop_back();
        value.vt = VT_BSTR;
        // The length is passed explicitly, so zeros inside the text survive.
        value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!value.bstrVal) {
            // Goes back to empty so that running out of memory does not look like a stored null
            // string.
            value.vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    default: return DISP_E_BADVARTYPE;
    }
}

// Entries written before a failure stay in the bag.
HRESULT save_to_bag(IDispatch* object, std::span<const PropertyMapEntry> map, IPropertyBag* bag) {
    if (!object || !bag) return E_POINTER;
    for (const PropertyMapEntry& entry : map) {
        Variant value;
        HRESULT hr = get_property(object, entry.id, value);
        if (FAILED(hr)) return hr;
        if (empty_object(value)) continue;
        std::u16string name = utf16_from_utf8(entry.name);
        if (FAILED(hr = bag->Write(name.c_str(), &value))) return hr;
    }
    return S_OK;
}

HRESULT load_from_bag(IDispatch* object, std::span<const PropertyMapEntry> map, IPropertyBag* bag, IErrorLog* log) {
    if (!object || !bag) return E_POINTER;
    for (const PropertyMapEntry& entry : map) {
        // Starting as VT_EMPTY asks the bag for the type it stored; converting it to the
        // property's type is left to the object.
        Variant value;
        std::u16string name = utf16_from_utf8(entry.name);
        if (FAILED(bag->Read(name.c_str(), &value, log))) continue;  // not in the bag: keep
        // Properties are put as they are read, so those set before a failure keep their new
        // values.
        HRESULT hr = put_property(object, entry.id, value);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT save_to_stream(IDispatch* object, std::span<const PropertyMapEntry> map, const Extent& extent,
                       ISequentialStream* stream, const ObjectStreamForm* objects) {
    if (!object || !stream) return E_POINTER;
    HRESULT hr;
    if (FAILED(hr = write_u32(stream, PROPERTY_STREAM_VERSION))) return hr;
    if (FAILED(hr = write_u32(stream, static_cast<std::uint32_t>(extent.cx)))) return hr;
    if (FAILED(hr = write_u32(stream, static_cast<std::uint32_t>(extent.cy)))) return hr;
    for (const PropertyMapEntry& entry : map) {
        Variant value;
        if (FAILED(hr = get_property(object, entry.id, value))) return hr;
        // Unlike in the bag, an empty object is still written, since the reader finds values by
        // position alone.
        if (FAILED(hr = write_variant(stream, value, objects))) return hr;
    }
    return S_OK;
}

HRESULT load_from_stream(IDispatch* object, std::span<const PropertyMapEntry> map, Extent& extent,
                         ISequentialStream* stream, const ObjectStreamForm* objects) {
    if (!object || !stream) return E_POINTER;
    std::uint32_t version;
    HRESULT hr = read_le(stream, version);
    if (FAILED(hr)) return hr;
    // Works on a copy, so the caller's extent is untouched until every value has been read.
    Extent read = extent;
    if (version <= PROPERTY_STREAM_VERSION) {
        std::uint32_t cx, cy;
        if (FAILED(hr = read_le(stream, cx)) || FAILED(hr = read_le(stream, cy))) return hr;
        read.cx = static_cast<std::int32_t>(cx);
        read.cy = static_cast<std::int32_t>(cy);
    }
    // Holds all the values until the stream has proved complete; only then is the object touched.
    std::vector<Variant> values(map.size());
    for (std::size_t i = 0; i < map.size(); ++i)
        if (FAILED(hr = read_variant(stream, values[i], objects))) return hr;
    // From here on a refused put stops the load but undoes nothing: the new extent and the earlier
    // properties stay.
    extent = read;
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (values[i].vt == VT_EMPTY) continue;  // an empty object was saved: keep what is there
        if (FAILED(hr = put_property(object, map[i].id, values[i]))) return hr;
    }
    return S_OK;
}

}  // namespace platform::com
