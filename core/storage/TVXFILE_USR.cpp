// User objects in the content file: the class part of their records around the geometry,
// which the record writer and reader call, and the content file's cache of class factories
// through which their components are made again.
#include <cstring>
#include <new>
#include <string>

#include "core/automation/OABAG.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/TVXFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/COMUTIL.h"
#include "orbel/STRUTIL.h"
#include "platform/com/factory.h"
#include "platform/com/runtime.h"

using platform::com::Ptr;
using platform::sys::FileException;

namespace {

// Shared by the caches of every content file.
std::int32_t g_FactoryRoundRobin = 0;

// A document's type name is only a key into the registered classes: it never names a file.
// A name the cache cannot hold, or one holding a path or control character, finds nothing.
bool IsLookupName(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > clsTvxFile::TYPE_NAME_MAX) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

unsigned long CodeOf(HRESULT hr) { return static_cast<unsigned long>(static_cast<std::uint32_t>(hr)); }

}  // namespace

OLECHAR* AnsiToWide(const char* text, OLECHAR* buffer) {
    if (!text || !buffer) return nullptr;
    // UTF-16 never needs more units than UTF-8 has bytes.
    const std::u16string wide = platform::com::utf16_from_utf8(text);
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
    return buffer;
}

// ---- Factory cache ----

clsTvxFile::FactoryCache::~FactoryCache() { Clear(); }

void clsTvxFile::FactoryCache::Clear() {
    for (FactoryCacheEntry& entry : entries) {
        SafeRelease(entry.factory);
        entry.name[0] = '\0';
    }
}

void clsTvxFile::ReleaseFactoryCache() { m_FactoryCache.Clear(); }

std::int32_t clsTvxFile::GetFactoryRoundRobin() { return g_FactoryRoundRobin; }

platform::com::IClassFactory* clsTvxFile::GetClassFactory(const char* typeName) {
    g_FactoryRoundRobin = (g_FactoryRoundRobin + 1) % FACTORY_CACHE_SIZE;
    if (!typeName || !IsLookupName(typeName)) return nullptr;
    FactoryCacheEntry* chosen = nullptr;
    for (FactoryCacheEntry& entry : m_FactoryCache.entries) {
        if (!entry.factory) {
            chosen = &entry;
            break;
        }
        if (std::strcmp(entry.name, typeName) == 0) {
            entry.factory->AddRef();
            return entry.factory;
        }
    }
    if (!chosen) {
        chosen = &m_FactoryCache.entries[g_FactoryRoundRobin];
        SafeRelease(chosen->factory);
        chosen->name[0] = '\0';
    }
    const std::size_t length = std::strlen(typeName);
    CLSID clsid;
    try {
        std::u16string wide(length + 1, u'\0');
        if (!AnsiToWide(typeName, wide.data()) || FAILED(CLSIDFromProgID(wide.c_str(), &clsid))) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    platform::com::IClassFactory* factory = nullptr;
    const HRESULT hr =
        CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || !factory) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 95, CORE_ERROR, "Failed to get class factory %s: [%lx]", GuidToString(clsid).c_str(),
                  CodeOf(FAILED(hr) ? hr : E_FAIL));
        return nullptr;
    }
    std::memcpy(chosen->name, typeName, length + 1);
    chosen->factory = factory;  // the platform's reference is the cache's
    factory->AddRef();
    return factory;
}

// ---- Writing ----

bool clsTvxFile::PrepareUserObjectRecord(clsDrawnObject* object) {
    m_UserTypeName.clear();
    auto* user = static_cast<clsUserObject*>(object);
    Ptr<IMapObjectExtension> extension;
    if (FAILED(user->QueryOuter(IID_IMapObjectExtension, extension.put_void())) || !extension) return false;
    BSTR name = nullptr;
    if (FAILED(extension->get_TypeName(&name))) {
        SysFreeString(name);
        return false;
    }
    try {
        m_UserTypeName = platform::com::bstr_to_utf8(name);
    } catch (const std::bad_alloc&) {
        SysFreeString(name);
        return false;
    }
    SysFreeString(name);
    // Refused before the first byte, like any name a counted string cannot hold.
    if (m_UserTypeName.size() > TVX_STRING_MAX) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 126, CORE_ERROR, "Error writing feature to file.");
        return false;
    }
    return true;
}

void clsTvxFile::WriteUserObjectName() { WriteString(m_UserTypeName); }

void clsTvxFile::WriteUserObjectData(clsDrawnObject* object) {
    auto* user = static_cast<clsUserObject*>(object);
    Ptr<IMapPersistPropertyBag> persistBag;
    if (SUCCEEDED(user->QueryOuter(IID_IMapPersistPropertyBag, persistBag.put_void())) && persistBag) {
        MapPropertyBag* bag = nullptr;
        Ptr<IMapPropertyBag> face = Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag(&bag));
        if (!bag) {
            WriteI32(0);
            return;
        }
        persistBag->Save(face.get());
        WriteI32(bag->GetCount());
        bag->StartIteration();
        std::string name;
        const VARIANT* value = nullptr;
        while (bag->NextValue(&name, &value)) {
            WriteString(name);  // the bag holds no name too long to count
            WriteVariant(*value);
        }
        return;
    }
    Ptr<IMapPersistStream> persistStream;
    if (SUCCEEDED(user->QueryOuter(IID_IMapPersistStream, persistStream.put_void())) && persistStream) {
        MapStream* stream = nullptr;
        Ptr<IMapStream> face = Ptr<IMapStream>::adopt(NewMapStream(this, &stream));
        if (!stream) return;
        persistStream->Save(face.get());
        stream->SetFile(nullptr);
    }
}

// ---- Reading ----

clsDrawnObject* clsTvxFile::CreateUserObject(std::int32_t areaID) {
    std::string typeName;
    try {
        if (!ReadString(typeName)) return nullptr;
    } catch (const FileException&) {
        return nullptr;
    }
    // The factory step reports what went wrong.
    Ptr<platform::com::IClassFactory> factory = Ptr<platform::com::IClassFactory>::adopt(GetClassFactory(typeName.c_str()));
    if (!factory) return nullptr;
    Ptr<IMapObjectExtension> extension;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IMapObjectExtension, extension.put_void());
    if (FAILED(hr) || !extension) {
        const std::string what = typeName + " " + GuidToString(IID_IMapObjectExtension);
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 181, CORE_ERROR, "CoCreateInstance failed %s: [%lx]", what.c_str(),
                  CodeOf(FAILED(hr) ? hr : E_NOINTERFACE));
        return nullptr;
    }
    Ptr<IUnknown> inner;
    if (FAILED(extension->get_Inner(inner.put())) || !inner) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 187, CORE_ERROR, "get_inner failed");
        return nullptr;
    }
    // An identity answer: the drawn object itself, uncounted.
    void* drawn = nullptr;
    if (FAILED(SafeQueryInterface(inner.get(), CLSID_MapUserObject, &drawn)) || !drawn) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 193, CORE_ERROR, "SAFEQI failed");
        return nullptr;
    }
    auto* user = static_cast<clsUserObject*>(drawn);
    user->SetAreaID(areaID);
    return user;
}

bool clsTvxFile::ReadUserObjectData(clsDrawnObject* object) {
    auto* user = static_cast<clsUserObject*>(object);
    try {
        Ptr<IMapPersistPropertyBag> persistBag;
        if (SUCCEEDED(user->QueryOuter(IID_IMapPersistPropertyBag, persistBag.put_void())) && persistBag) {
            MapPropertyBag* bag = nullptr;
            Ptr<IMapPropertyBag> face = Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag(&bag));
            if (!bag) return false;
            std::int32_t count = 0;
            if (!ReadI32(count) || count < 0) return false;
            // The values come one by one: a count the stream does not hold ends at its bytes.
            for (std::int32_t i = 0; i < count; ++i) {
                std::string name;
                VARIANT value;
                VariantInit(&value);
                if (!ReadString(name) || !ReadVariant(value)) {
                    VariantClear(&value);
                    return false;
                }
                if (!bag->SetValue(name, &value)) VariantClear(&value);
            }
            persistBag->Load(face.get());
            return true;
        }
        Ptr<IMapPersistStream> persistStream;
        if (SUCCEEDED(user->QueryOuter(IID_IMapPersistStream, persistStream.put_void())) && persistStream) {
            MapStream* stream = nullptr;
            Ptr<IMapStream> face = Ptr<IMapStream>::adopt(NewMapStream(this, &stream));
            if (!stream) return false;
            persistStream->Load(face.get());
            stream->SetFile(nullptr);
        }
    } catch (const FileException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
