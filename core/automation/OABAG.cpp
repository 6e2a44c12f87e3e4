/*
 * Implements the two containers a component saves its data through: a bag of named values held in
 * memory, and a stream that passes bytes straight to a content file. Clients reach the bag by
 * Write and Read, which copy values, while the engine can move values in with SetValue and walk
 * them with StartIteration and NextValue. Failures, exceptions among them, come back to the client
 * as result codes.
 */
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
    // The map destroys its entries without releasing what a plain VARIANT owns, such as a string
    // or an object reference, so each is cleared by hand first.
    for (auto& entry : m_Values) VariantClear(&entry.second);
    m_Values.clear();
}

InterfaceMap MapPropertyBag::interface_map() {
    static constexpr platform::com::InterfaceEntry map[] = {
        platform::com::own<MapPropertyBag, IMapPropertyBag>(IID_IMapPropertyBag)};
    return map;
}

bool MapPropertyBag::SetValue(const std::string& name, VARIANT* value) {
    if (!value || name.size() > TVX_STRING_MAX) return false;
    const auto found = m_Values.find(name);
    if (found != m_Values.end()) {
        VariantClear(&found->second);
        // A bitwise move: the old value is released just before, and the bag now owns whatever the
        // caller's value owned.
        found->second = *value;
    } else {
        m_Values.emplace(name, *value);  // may throw before the value is taken
    }
    // VariantInit, not VariantClear: the contents now belong to the bag, and clearing would free
    // them under it.
    VariantInit(value);
    return true;
}

void MapPropertyBag::StartIteration() {
    m_bStarted = false;
    m_LastName.clear();
}

bool MapPropertyBag::NextValue(std::string* name, const VARIANT** value) {
    // The started flag is needed because an empty name is a valid key: searching past an empty
    // last name would skip that entry. With "a" and "c" held and "a" just given, a "b" added now
    // comes next.
    const auto next = m_bStarted ? m_Values.upper_bound(m_LastName) : m_Values.begin();
    if (next == m_Values.end()) return false;
    m_LastName = next->first;
    m_bStarted = true;
    if (name) *name = next->first;
    if (value) *value = &next->second;
    return true;
}

// Every failure to store is E_FAIL, and an entry of the name stays as it was: the copy is
// made before anything in the bag changes.
HRESULT MapPropertyBag::Write(BSTR name, const VARIANT* value) {
    clsMemberFrame frame;
    if (!value) return E_POINTER;
    VARIANT copy;
    VariantInit(&copy);
    try {
        const std::string key = platform::com::bstr_to_utf8(name);
        if (key.size() > TVX_STRING_MAX) return E_FAIL;
        if (FAILED(VariantCopy(&copy, value))) {
            VariantClear(&copy);
            return E_FAIL;
        }
        // On success the copy has been emptied, so it needs no clearing. A refusal or a failed
        // allocation falls through to the clearing below.
        if (SetValue(key, &copy)) return S_OK;
    } catch (const std::bad_alloc&) {
    }
    VariantClear(&copy);
    return E_FAIL;
}

HRESULT MapPropertyBag::Read(BSTR name, VARIANT* value) {
    clsMemberFrame frame;
    if (!value) return E_POINTER;
    try {
        const auto found = m_Values.find(platform::com::bstr_to_utf8(name));
        if (found == m_Values.end()) return E_FAIL;
        // Cleared only after the name is found, so a miss leaves the caller's value alone.
        VariantClear(value);
        return VariantCopy(value, &found->second);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

IMapPropertyBag* NewMapPropertyBag(MapPropertyBag** object) {
    if (object) *object = nullptr;
    MapPropertyBag* bag = new (std::nothrow) MapPropertyBag();
    if (!bag) return nullptr;
    // This is the caller's one reference. The pointer given through object is not counted and is
    // good only while a reference is held.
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
HRESULT MapStream::Write(const void* buffer, std::uint32_t count) {
    clsMemberFrame frame;
    // A null buffer is accepted when count is 0, but a missing file fails even then.
    if (!m_pFile || (count > 0 && !buffer)) return E_FAIL;
    try {
        if (count > 0) m_pFile->WriteBytes(buffer, count);
    } catch (const FileException&) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT MapStream::Read(void* buffer, std::uint32_t count) {
    clsMemberFrame frame;
    if (!m_pFile || (count > 0 && !buffer)) return E_FAIL;
    try {
        // A short read and a thrown file error both end as E_FAIL, so the caller cannot tell them
        // apart.
        if (!m_pFile->ReadExact(buffer, count)) return E_FAIL;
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
