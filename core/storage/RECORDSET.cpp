#include "core/storage/RECORDSET.h"

#include <new>
#include <span>
#include <string_view>

#include "platform/dao/dao.h"

namespace {

using platform::dao::Error;

std::string_view Text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Runs a database call: 0, or E_FAIL for whatever it raised (nothing reaches the caller).
template <class Call>
HRESULT Guarded(platform::dao::Recordset* recordset, Call&& call) {
    if (!recordset) return E_FAIL;
    try {
        call(*recordset);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace

platform::com::ModuleState& EngineModule() {
    static platform::com::ModuleState module{std::span<const platform::com::ModuleClass>()};
    return module;
}

clsRecordsetAccess::clsRecordsetAccess() = default;
clsRecordsetAccess::~clsRecordsetAccess() = default;

platform::com::InterfaceMap clsRecordsetAccess::interface_map() {
    static constexpr platform::com::InterfaceEntry entries[] = {
        platform::com::own<clsRecordsetAccess, IMapRecordset>(IID_IMapRecordset)};
    return entries;
}

void clsRecordsetAccess::SetRecordset(std::unique_ptr<platform::dao::Recordset> recordset) {
    m_pRecordset = std::move(recordset);
    m_pKeeper = {};
    m_pShown = m_pRecordset.get();
}

void clsRecordsetAccess::BorrowRecordset(platform::dao::Recordset* recordset, platform::com::Ptr<IUnknown> keeper) {
    // The borrowed recordset is set before the old keeper goes, so the two never overlap.
    m_pShown = recordset;
    m_pKeeper = std::move(keeper);
    m_pRecordset.reset();
}

HRESULT clsRecordsetAccess::Seek(const char* comparison, VARIANT key) {
    if (!m_pShown) return E_FAIL;
    try {
        m_pShown->seek(Text(comparison), key);
        return m_pShown->no_match() ? S_FALSE : S_OK;
    } catch (const Error& e) {
        return platform::dao::to_hresult(e);
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT clsRecordsetAccess::Seek2(const char* comparison, VARIANT key1, VARIANT key2) {
    if (!m_pShown) return E_FAIL;
    try {
        m_pShown->seek(Text(comparison), key1, key2);
        return m_pShown->no_match() ? S_FALSE : S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT clsRecordsetAccess::MoveFirst() {
    return Guarded(m_pShown, [](platform::dao::Recordset& rs) { rs.move_first(); });
}

HRESULT clsRecordsetAccess::MoveNext() {
    return Guarded(m_pShown, [](platform::dao::Recordset& rs) { rs.move_next(); });
}

HRESULT clsRecordsetAccess::GetEOF(std::int16_t* eof) {
    if (!eof) return E_FAIL;
    return Guarded(m_pShown, [eof](platform::dao::Recordset& rs) { *eof = rs.eof() ? 1 : 0; });
}

HRESULT clsRecordsetAccess::AddNew() {
    return Guarded(m_pShown, [](platform::dao::Recordset& rs) { rs.add_new(); });
}

HRESULT clsRecordsetAccess::Update() {
    return Guarded(m_pShown, [](platform::dao::Recordset& rs) { rs.update(); });
}

HRESULT clsRecordsetAccess::SetIndex(const char* index) {
    if (!index) return E_FAIL;
    return Guarded(m_pShown, [index](platform::dao::Recordset& rs) { rs.set_index(index); });
}

HRESULT clsRecordsetAccess::SetField(const char* field, const VARIANT* value) {
    if (!field || !value) return E_FAIL;
    return Guarded(m_pShown, [field, value](platform::dao::Recordset& rs) { rs[field].set_value(*value); });
}

HRESULT clsRecordsetAccess::GetField(const char* field, VARIANT* value) {
    if (!value) return E_FAIL;
    VariantInit(value);
    if (!field) return E_FAIL;
    return Guarded(m_pShown, [field, value](platform::dao::Recordset& rs) {
        platform::com::Variant read = rs[field].value();
        read.detach(value);
    });
}

HRESULT clsRecordsetAccess::Close() {
    return Guarded(m_pShown, [](platform::dao::Recordset& rs) { rs.close(); });
}

IMapRecordset* CreateRecordsetAccess(std::unique_ptr<platform::dao::Recordset> recordset) {
    if (!recordset) return nullptr;
    try {
        platform::com::Ptr<clsRecordsetAccess> object = platform::com::make_object<clsRecordsetAccess>();
        object->SetRecordset(std::move(recordset));
        return platform::com::Ptr<IMapRecordset>::query(object->identity(), IID_IMapRecordset).detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IMapRecordset* CreateRecordsetAccess(platform::dao::Recordset* recordset, platform::com::Ptr<IUnknown> keeper) {
    if (!recordset || !keeper) return nullptr;
    try {
        platform::com::Ptr<clsRecordsetAccess> object = platform::com::make_object<clsRecordsetAccess>();
        object->BorrowRecordset(recordset, std::move(keeper));
        return platform::com::Ptr<IMapRecordset>::query(object->identity(), IID_IMapRecordset).detach();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
