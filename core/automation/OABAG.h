// What the engine hands a user object's component so that it can keep its own data in a
// content file: a property bag of named values, or a stream over the content file itself.
// Here too are the faces such a component implements for it and the identity through which
// its aggregated MapUserObject gives the engine its drawn object.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/export.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

class clsTvxFile;

// The class identifier of MapUserObject; asked of its inner object as an interface, it answers
// the drawn object (a clsUserObject*), uncounted.
inline constexpr CLSID CLSID_MapUserObject{0x954F6213, 0x9C85, 0x9463, {0xDB, 0x11, 0x9B, 0xA7, 0x5E, 0xD9, 0x80, 0xEF}};
inline constexpr IID IID_IMapObjectExtension{0x7B411766, 0x63A2, 0x5606, {0x05, 0xA1, 0x88, 0x21, 0x37, 0xB2, 0x3C, 0x82}};
inline constexpr IID IID_IMapPersistPropertyBag{0x991A2D56, 0x6ECD, 0x34FA, {0x05, 0xA1, 0x88, 0x21, 0x37, 0xB2, 0x3C, 0x82}};
inline constexpr IID IID_IMapPersistStream{0x41C699DB, 0xF320, 0x762E, {0x4D, 0x5A, 0x64, 0xE2, 0xC1, 0x67, 0xF0, 0x6B}};
// The bag and the stream are only ever handed out; each answers its own face and IUnknown.
inline constexpr IID IID_IMapPropertyBag{0x991A2D57, 0x6ECD, 0x34FA, {0x05, 0xA1, 0x88, 0x21, 0x37, 0xB2, 0x3C, 0x82}};
inline constexpr CLSID CLSID_MapPropertyBag{0x991A2D58, 0x6ECD, 0x34FA, {0x05, 0xA1, 0x88, 0x21, 0x37, 0xB2, 0x3C, 0x82}};
inline constexpr IID IID_IMapStream{0x41C699D9, 0xF320, 0x762E, {0x4D, 0x5A, 0x64, 0xE2, 0xC1, 0x67, 0xF0, 0x6B}};

// Named values a component stores and fetches while it saves or loads.
struct IMapPropertyBag : IUnknown {
    // Stores a copy of the value under the name, replacing an entry of that name (names match
    // byte for byte, so letter case counts). E_FAIL, an entry of that name kept as it was,
    // when the value cannot be stored: a name longer than a content file can count, or a
    // value that does not copy.
    virtual HRESULT Write(BSTR name, const VARIANT* value) = 0;
    // A copy of the named value into *value (cleared first); E_FAIL and *value untouched when
    // the bag holds no such name.
    virtual HRESULT Read(BSTR name, VARIANT* value) = 0;
};

// Bytes to and from the content file the record is in.
struct IMapStream : IUnknown {
    // S_OK once the bytes are written; E_FAIL without a file or when the file refuses them.
    virtual HRESULT Write(const void* buffer, std::uint32_t count) = 0;
    // S_OK when all count bytes came; E_FAIL without a file or when fewer came (those that
    // came are in the buffer).
    virtual HRESULT Read(void* buffer, std::uint32_t count) = 0;
};

// Implemented by a component that keeps named values.
struct IMapPersistPropertyBag : IUnknown {
    virtual HRESULT Save(IMapPropertyBag* bag) = 0;
    virtual HRESULT Load(IMapPropertyBag* bag) = 0;
};

// Implemented by a component that writes its own bytes; Load must read exactly what Save wrote.
struct IMapPersistStream : IUnknown {
    virtual HRESULT Save(IMapStream* stream) = 0;
    virtual HRESULT Load(IMapStream* stream) = 0;
};

// Implemented by every user object's component (its outer object).
struct IMapObjectExtension : IUnknown {
    // The program identifier the class is registered under.
    virtual HRESULT get_TypeName(BSTR* name) = 0;
    // The aggregated MapUserObject's own IUnknown, with a reference for the caller.
    virtual HRESULT get_Inner(IUnknown** inner) = 0;
};

class ORBEL_API MapPropertyBag final : public platform::com::ObjectBase<MapPropertyBag, IMapPropertyBag> {
public:
    MapPropertyBag();
    ~MapPropertyBag() override;
    static platform::com::InterfaceMap interface_map();

    HRESULT Write(BSTR name, const VARIANT* value) override;
    HRESULT Read(BSTR name, VARIANT* value) override;

    // Takes the value over (it is left empty) in place of an entry of the same name, whose
    // value is cleared. False, nothing taken or changed, for a name longer than a content
    // file can count.
    bool SetValue(const std::string& name, VARIANT* value);
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Values.size()); }
    void StartIteration();
    // The next entry in byte order of the names; the value stays the bag's. False after the
    // last. A change to the bag restarts nothing: call StartIteration again.
    bool NextValue(std::string* name, const VARIANT** value);

private:
    // Byte order of the names: a content file lists the entries so, whatever order they came.
    std::map<std::string, VARIANT> m_Values;
    // The walk goes on after the last name it gave, so no change to the map can leave it
    // pointing at a removed entry.
    std::string m_LastName;
    bool m_bStarted = false;
};

class ORBEL_API MapStream final : public platform::com::ObjectBase<MapStream, IMapStream> {
public:
    explicit MapStream(clsTvxFile* file);
    ~MapStream() override;
    static platform::com::InterfaceMap interface_map();

    HRESULT Write(const void* buffer, std::uint32_t count) override;
    HRESULT Read(void* buffer, std::uint32_t count) override;

    // The engine takes the file away once the component's Save or Load has returned, so a
    // stream the component kept answers E_FAIL instead of reaching a file that may be gone.
    void SetFile(clsTvxFile* file) { m_pFile = file; }

private:
    clsTvxFile* m_pFile;
};

// A new bag's IMapPropertyBag with one reference, and the bag itself when asked; none on failure.
ORBEL_API IMapPropertyBag* NewMapPropertyBag(MapPropertyBag** object = nullptr);
// A new stream over the content file, with one reference; the object itself when asked.
ORBEL_API IMapStream* NewMapStream(clsTvxFile* file, MapStream** object = nullptr);
