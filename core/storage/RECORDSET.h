// The recordset access object: a table of the map's attribute database, opened for an
// import or export filter module, wrapped as a small COM object through which the module
// seeks, walks, reads and writes records.
//
// `IMapRecordset` is a binary contract with separately built filter modules: its identifier
// and the order of its members are fixed. Texts are UTF-8, as across the rest of the filter
// contract.
#pragma once

#include <cstdint>
#include <memory>

#include "core/export.h"
#include "platform/com/com.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace platform::dao {
class Recordset;
}

inline constexpr IID IID_IMapRecordset{0x762258B1, 0x8D52, 0xE1AE, {0x34, 0x1A, 0x80, 0x07, 0xA0, 0xE1, 0xE5, 0x90}};

// Every member answers a COM status; none throws.
class IMapRecordset : public IUnknown {
public:
    // Seeks on the current index with one key: 0 when a record matched, 1 when none did, a
    // database error as 0x800A0000 + its number.
    virtual HRESULT Seek(const char* comparison, VARIANT key) = 0;
    // Seeks with two keys: 0 when a record matched, 1 when none did, E_FAIL on any error.
    virtual HRESULT Seek2(const char* comparison, VARIANT key1, VARIANT key2) = 0;
    // The rest answer 0, or E_FAIL when the database raised an error.
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveNext() = 0;
    // 1 at the end of the recordset, else 0.
    virtual HRESULT GetEOF(std::int16_t* eof) = 0;
    virtual HRESULT AddNew() = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT SetIndex(const char* index) = 0;
    virtual HRESULT SetField(const char* field, const VARIANT* value) = 0;
    // The caller owns the VARIANT it receives (VariantClear); it is VT_EMPTY on failure.
    virtual HRESULT GetField(const char* field, VARIANT* value) = 0;
    virtual HRESULT Close() = 0;

protected:
    ~IMapRecordset() = default;
};

// The engine's own module state: each live engine object handed out to a filter module
// holds a lock on it (`platform::com::ModuleLock`), so that the engine reports it cannot be
// unloaded while one lives. It serves no classes yet.
ORBEL_API platform::com::ModuleState& EngineModule();

class ORBEL_API clsRecordsetAccess final : public platform::com::ObjectBase<clsRecordsetAccess, IMapRecordset> {
public:
    clsRecordsetAccess();
    ~clsRecordsetAccess() override;

    // Takes the recordset; the one held before is deleted.
    void SetRecordset(std::unique_ptr<platform::dao::Recordset> recordset);
    // Works on a recordset another object owns, holding that object while it does.
    void BorrowRecordset(platform::dao::Recordset* recordset, platform::com::Ptr<IUnknown> keeper);
    platform::dao::Recordset* GetRecordset() const { return m_pShown; }

    HRESULT Seek(const char* comparison, VARIANT key) override;
    HRESULT Seek2(const char* comparison, VARIANT key1, VARIANT key2) override;
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    HRESULT GetEOF(std::int16_t* eof) override;
    HRESULT AddNew() override;
    HRESULT Update() override;
    HRESULT SetIndex(const char* index) override;
    HRESULT SetField(const char* field, const VARIANT* value) override;
    HRESULT GetField(const char* field, VARIANT* value) override;
    HRESULT Close() override;

    static platform::com::InterfaceMap interface_map();

private:
    platform::com::ModuleLock m_Lock{EngineModule()};
    std::unique_ptr<platform::dao::Recordset> m_pRecordset;
    platform::com::Ptr<IUnknown> m_pKeeper;
    // The recordset worked on: the owned one or the borrowed one.
    platform::dao::Recordset* m_pShown = nullptr;
};

// A new access object holding the recordset (which it owns from then on), answered through
// `IMapRecordset` with one reference for the caller; none without a recordset or when the
// object cannot be made (the recordset then goes too).
ORBEL_API IMapRecordset* CreateRecordsetAccess(std::unique_ptr<platform::dao::Recordset> recordset);
// The same over a recordset that `keeper` owns; the access object holds the keeper.
ORBEL_API IMapRecordset* CreateRecordsetAccess(platform::dao::Recordset* recordset,
                                               platform::com::Ptr<IUnknown> keeper);
