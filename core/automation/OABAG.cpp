#include "core/automation/OABAG.h"

#include <new>

#include "core/automation/OABASE.h"
#include "core/storage/TVXFILE.h"

using platform::com::InterfaceMap;
using platform::sys::FileException;

// ---- MapPropertyBag ----

MapPropertyBag::MapPropertyBag() = default;

MapPropertyBag::~MapPropertyBag() {
    clsMemberFrame frame;
    for (auto& entry : m_Values) VariantClear(&entry.second);
}

InterfaceMap MapPropertyBag::interface_map() {
    static constexpr platform::com::InterfaceEntry map[] = {
        platform::com::own<MapPropertyBag, IMapPropertyBag>(IID_IMapPropertyBag)};
    return map;
}

bool MapPropertyBag::SetValue(const std::string& name, VARIANT* value) {
    if (!value || name.size() > TVX_STRING_MAX) return false;
    for (auto& entry : m_Values) {
        if (entry.first != name) continue;
        VariantClear(&entry.second);
        entry.second = *value;
        VariantInit(value);
        return true;
    }
    m_Values.emplace_back(name, *value);
    VariantInit(value);
    return true;
}

bool MapPropertyBag::NextValue(std::string* name, const VARIANT** value) {
    if (m_nNext >= m_Values.size()) return false;
    const auto& entry = m_Values[m_nNext++];
    if (name) *name = entry.first;
    if (value) *value = &entry.second;
    return true;
}

HRESULT MapPropertyBag::Write(BSTR name, const VARIANT* value) {
    clsMemberFrame frame;
    if (!value) return E_POINTER;
    try {
        const std::string key = platform::com::bstr_to_utf8(name);
        if (key.size() > TVX_STRING_MAX) return E_INVALIDARG;
        VARIANT copy;
        VariantInit(&copy);
        const HRESULT hr = VariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        SetValue(key, &copy);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT MapPropertyBag::Read(BSTR name, VARIANT* value) {
    clsMemberFrame frame;
    if (!value) return E_POINTER;
    VariantClear(value);
    try {
        const std::string key = platform::com::bstr_to_utf8(name);
        for (const auto& entry : m_Values)
            if (entry.first == key) return VariantCopy(value, &entry.second);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return E_INVALIDARG;
}

IMapPropertyBag* NewMapPropertyBag(MapPropertyBag** object) {
    if (object) *object = nullptr;
    MapPropertyBag* bag = new (std::nothrow) MapPropertyBag();
    if (!bag) return nullptr;
    bag->AddRef();
    if (object) *object = bag;
    return bag;
}

// ---- MapStream ----

MapStream::MapStream(clsTvxFile* file) : m_pFile(file) {}

MapStream::~MapStream() { clsMemberFrame frame; }

InterfaceMap MapStream::interface_map() {
    static constexpr platform::com::InterfaceEntry map[] = {platform::com::own<MapStream, IMapStream>(IID_IMapStream)};
    return map;
}

// The file's exceptions stop here: they must not cross the component's code. A write the file
// could not take leaves it not good, which the record writer answers.
HRESULT MapStream::Write(const void* buffer, std::int32_t count) {
    clsMemberFrame frame;
    if (!m_pFile || count < 0 || (count > 0 && !buffer)) return E_FAIL;
    try {
        if (count > 0) m_pFile->WriteBytes(buffer, static_cast<std::uint32_t>(count));
    } catch (const FileException&) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT MapStream::Read(void* buffer, std::int32_t count) {
    clsMemberFrame frame;
    if (!m_pFile || count < 0 || (count > 0 && !buffer)) return E_FAIL;
    try {
        if (count > 0 && !m_pFile->ReadExact(buffer, static_cast<std::uint32_t>(count))) return E_FAIL;
    } catch (const FileException&) {
        return E_FAIL;
    }
    return S_OK;
}

IMapStream* NewMapStream(clsTvxFile* file, MapStream** object) {
    if (object) *object = nullptr;
    MapStream* stream = new (std::nothrow) MapStream(file);
    if (!stream) return nullptr;
    stream->AddRef();
    if (object) *object = stream;
    return stream;
}
