#include "core/automation/OAEVENT.h"

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "core/automation/OAWRAP.h"
#include "platform/com/automation.h"
#include "platform/com/errorinfo.h"
#include "platform/com/object.h"
#include "core/document/UNDO.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/view/CLNTUNDO.h"
#include "core/view/CORESTR.h"
#include "orbel/BASEKITS_LIST.h"

using namespace platform::com;

namespace {

// The failure of every member of an object made over nothing.
HRESULT InvalidObject() {
    // Users know the error by this number and text (string 512).
    std::string text = LoadCoreString(512);
    if (text.empty()) text = "Unknown Error";
    set_error_info(make_error_info({GUID_NULL, {}, text, {}, 0}));
    return make_hresult(0x80040200u);
}

// A cursor over positions of a live list: before the first (-1), on an element, or after the
// last (count). It is clamped to the list as it is now, so a list that shrank never
// leaves it pointing past its end.
struct PositionCursor {
    std::int32_t at = -1;

    void ToStart() { at = -1; }
    void ToEnd(std::int32_t count) { at = count; }
    // Steps and gives the new position; false (resting past that end) when there is none.
    bool Next(std::int32_t count, std::int32_t* index) {
        at = std::clamp(at, -1, count);
        if (at + 1 >= count) {
            at = count;
            return false;
        }
        *index = ++at;
        return true;
    }
    bool Previous(std::int32_t count, std::int32_t* index) {
        at = std::clamp(at, -1, count);
        if (at <= 0) {
            at = -1;
            return false;
        }
        *index = --at;
        return true;
    }
};

// What the four classes share: the dual face first, IDispatch, error information for the
// face alone, and the class identifier answering the object itself, uncounted.
template <class D, class I, const IID& Iid, const CLSID& Clsid>
class EventObject : public ObjectBase<D, DispatchImpl<D, I>, SupportErrorInfoImpl<D>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<D, I>(Iid), own<D, I>(IID_IDispatch),
                                             own<D, ISupportErrorInfo>(IID_ISupportErrorInfo),
                                             raw_identity<D, &D::Self>(Clsid)};
        return map;
    }
    static std::span<const IID* const> error_info_iids() {
        static const IID* const iids[] = {&Iid};
        return iids;
    }
    static void* Self(D& object) { return &object; }
};

template <class D>
D& As(void* self) {
    return *static_cast<D*>(self);
}

// The drawn object behind a wrapper's class identifier; null for anything else.
clsDrawnObject* FeatureBehind(IUnknown* object) {
    if (!object) return nullptr;
    void* core = nullptr;
    if (FAILED(object->QueryInterface(CLSID_MapFeature, &core)) || !core) return nullptr;
    return static_cast<clsDrawnObject*>(static_cast<clsAutomationLink*>(core));
}

// A feature handed out: its wrapper's IUnknown, or null and S_FALSE.
HRESULT HandOut(clsDrawnObject* object, IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object) return S_FALSE;
    const HRESULT hr = GetObjectInterface(object, IID_IUnknown, reinterpret_cast<void**>(out));
    return FAILED(hr) ? hr : (*out ? S_OK : S_FALSE);
}

void ReturnUnknown(const Call& call, IUnknown* object) {
    call.result->vt = VT_UNKNOWN;
    call.result->punkVal = object;  // the member's reference goes to the caller
}

void ReturnText(const Call& call, BSTR text) {
    call.result->vt = VT_BSTR;
    call.result->bstrVal = text;
}

constexpr ParamDesc kRetLong[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc kRetBool[] = {{"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc kRetText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc kRetUnknown[] = {{"pVal", VT_UNKNOWN, PARAM_RETVAL}};
constexpr ParamDesc kLong[] = {{"Value", VT_I4}};
constexpr ParamDesc kText[] = {{"AString", VT_BSTR}};
constexpr ParamDesc kUnknown[] = {{"Feature", VT_UNKNOWN}};
constexpr ParamDesc kKey[] = {{"AID", VT_I4}, {"FID", VT_I4}};
constexpr ParamDesc kKeyRet[] = {{"AID", VT_I4}, {"FID", VT_I4}, {"pVal", VT_UNKNOWN, PARAM_RETVAL}};
constexpr ParamDesc kIndexRet[] = {{"Index", VT_I4}, {"pVal", VT_UNKNOWN, PARAM_RETVAL}};
constexpr ParamDesc kIncludes[] = {{"Value", VT_I4}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc kUndoText[] = {{"UndoInformation", VT_BSTR}};
constexpr ParamDesc kTagText[] = {{"Tag", VT_I4}, {"UndoInformation", VT_BSTR}};

// ---- MapFeatures ----

class MapFeatures final : public EventObject<MapFeatures, IMapFeatures, IID_IMapFeatures, CLSID_MapFeatures> {
public:
    MapFeatures(clsFeatureList* list, bool owns, bool readOnly) : m_pList(list), m_bOwns(owns), m_bReadOnly(readOnly) {}
    ~MapFeatures() override {
        if (m_bOwns) delete m_pList;
    }
    static const MemberTable& member_table();
    clsFeatureList* GetList() const { return m_pList; }

    HRESULT Item(std::int32_t areaId, std::int32_t featureId, IUnknown** feature) override {
        if (!m_pList) return InvalidObject();
        return HandOut(m_pList->FindObject(featureId, areaId), feature);
    }
    HRESULT ItemByIndex(std::int32_t index, IUnknown** feature) override {
        if (!m_pList) return InvalidObject();
        return HandOut(At(index), feature);
    }
    HRESULT get_Count(std::int32_t* value) override {
        if (!m_pList) return InvalidObject();
        if (!value) return E_POINTER;
        *value = m_pList->GetCount();
        return S_OK;
    }
    HRESULT Remove(std::int32_t areaId, std::int32_t featureId) override {
        if (!m_pList) return InvalidObject();
        clsDrawnObject* removed = nullptr;
        m_pList->RemoveByKey(featureId, areaId, &removed);
        m_nAt = -1;
        return S_OK;
    }
    HRESULT RemoveFeature(IUnknown* feature) override {
        if (!m_pList) return InvalidObject();
        clsDrawnObject* object = FeatureBehind(feature);
        if (!object) return E_FAIL;
        return Remove(object->GetAreaID(), object->GetID());
    }
    HRESULT RemoveAll() override {
        if (!m_pList) return InvalidObject();
        m_pList->RemoveAll();
        return S_OK;
    }
    // The cursor walks positions and never passes either end.
    HRESULT Next(IUnknown** feature) override {
        if (!m_pList) return InvalidObject();
        const std::int32_t count = m_pList->GetCount();
        m_nAt = std::min(m_nAt, count - 1);
        if (m_nAt + 1 >= count) return HandOut(nullptr, feature);
        return HandOut(At(++m_nAt), feature);
    }
    HRESULT Previous(IUnknown** feature) override {
        if (!m_pList) return InvalidObject();
        const std::int32_t count = m_pList->GetCount();
        m_nAt = std::min(m_nAt, count - 1);
        if (count == 0 || m_nAt == 0) return HandOut(nullptr, feature);
        m_nAt = m_nAt == -1 ? count - 1 : m_nAt - 1;
        return HandOut(At(m_nAt), feature);
    }
    HRESULT First() override {
        if (!m_pList) return InvalidObject();
        m_nAt = -1;
        return S_OK;
    }
    HRESULT Last() override {
        if (!m_pList) return InvalidObject();
        m_nAt = m_pList->GetCount() - 1;
        return S_OK;
    }
    HRESULT AddFeature(IUnknown* feature) override {
        if (!m_pList) return InvalidObject();
        if (m_bReadOnly) return E_FAIL;
        clsDrawnObject* object = FeatureBehind(feature);
        if (!object) return E_FAIL;
        m_pList->Add(object);
        return S_OK;
    }

private:
    clsDrawnObject* At(std::int32_t index) const {
        clsDrawnObject* object = nullptr;
        return m_pList->GetAt(index, &object) == 0 ? object : nullptr;
    }

    clsFeatureList* m_pList;
    bool m_bOwns;
    bool m_bReadOnly;
    std::int32_t m_nAt = -1;
};

constexpr Member kFeatureMembers[] = {
    {"Item", DISPID_AUTO, INVOKE_FUNC, kKeyRet,
     [](void* s, const Call& c) {
         IUnknown* out = nullptr;
         const HRESULT hr = As<MapFeatures>(s).Item(c.i4(0), c.i4(1), &out);
         ReturnUnknown(c, out);
         return hr;
     }},
    {"ItemByIndex", DISPID_AUTO, INVOKE_FUNC, kIndexRet,
     [](void* s, const Call& c) {
         IUnknown* out = nullptr;
         const HRESULT hr = As<MapFeatures>(s).ItemByIndex(c.i4(0), &out);
         ReturnUnknown(c, out);
         return hr;
     }},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong,
     [](void* s, const Call& c) {
         std::int32_t n = 0;
         const HRESULT hr = As<MapFeatures>(s).get_Count(&n);
         c.return_i4(n);
         return hr;
     }},
    {"Remove", DISPID_AUTO, INVOKE_FUNC, kKey,
     [](void* s, const Call& c) { return As<MapFeatures>(s).Remove(c.i4(0), c.i4(1)); }},
    {"RemoveFeature", DISPID_AUTO, INVOKE_FUNC, kUnknown,
     [](void* s, const Call& c) { return As<MapFeatures>(s).RemoveFeature(c.arg(0).punkVal); }},
    {"RemoveAll", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<MapFeatures>(s).RemoveAll(); }},
    {"Next", DISPID_AUTO, INVOKE_FUNC, kRetUnknown,
     [](void* s, const Call& c) {
         IUnknown* out = nullptr;
         const HRESULT hr = As<MapFeatures>(s).Next(&out);
         ReturnUnknown(c, out);
         return hr;
     }},
    {"Previous", DISPID_AUTO, INVOKE_FUNC, kRetUnknown,
     [](void* s, const Call& c) {
         IUnknown* out = nullptr;
         const HRESULT hr = As<MapFeatures>(s).Previous(&out);
         ReturnUnknown(c, out);
         return hr;
     }},
    {"First", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<MapFeatures>(s).First(); }},
    {"Last", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<MapFeatures>(s).Last(); }},
    {"AddFeature", DISPID_AUTO, INVOKE_FUNC, kUnknown,
     [](void* s, const Call& c) { return As<MapFeatures>(s).AddFeature(c.arg(0).punkVal); }},
};

const MemberTable& MapFeatures::member_table() {
    static const MemberTable table(kFeatureMembers);
    return table;
}

// ---- Integers ----

class Integers final : public EventObject<Integers, IIntegers, IID_IIntegers, CLSID_Integers> {
public:
    Integers(clsList* list, bool owns) : m_pList(list), m_bOwns(owns) {}
    ~Integers() override {
        if (m_bOwns) delete m_pList;
    }
    static const MemberTable& member_table();

    HRESULT get_Count(std::int32_t* value) override {
        if (!m_pList) return InvalidObject();
        if (!value) return E_POINTER;
        *value = m_pList->GetCount();
        return S_OK;
    }
    HRESULT Add(std::int32_t value) override {
        if (!m_pList) return InvalidObject();
        m_pList->Add(&value);
        m_Cursor.ToEnd(m_pList->GetCount());
        return S_OK;
    }
    HRESULT Remove() override {
        if (!m_pList) return InvalidObject();
        m_pList->Remove(&m_nCurrent);
        m_Cursor.ToStart();
        return S_OK;
    }
    HRESULT Next(std::int32_t* value) override {
        if (!m_pList) return InvalidObject();
        std::int32_t index = 0;
        return Deliver(m_Cursor.Next(m_pList->GetCount(), &index), index, value);
    }
    HRESULT Previous(std::int32_t* value) override {
        if (!m_pList) return InvalidObject();
        std::int32_t index = 0;
        return Deliver(m_Cursor.Previous(m_pList->GetCount(), &index), index, value);
    }
    HRESULT First() override {
        if (!m_pList) return InvalidObject();
        m_Cursor.ToStart();
        return S_OK;
    }
    HRESULT Last() override {
        if (!m_pList) return InvalidObject();
        m_Cursor.ToEnd(m_pList->GetCount());
        return S_OK;
    }
    HRESULT RemoveAll() override {
        if (!m_pList) return InvalidObject();
        m_pList->RemoveAll();
        m_Cursor.ToStart();
        return S_OK;
    }
    HRESULT Includes(std::int32_t value, VARIANT_BOOL* result) override {
        if (!m_pList) return InvalidObject();
        if (!result) return E_POINTER;
        *result = variant_bool(m_pList->Contains(&value));
        return S_OK;
    }

private:
    HRESULT Deliver(bool moved, std::int32_t index, std::int32_t* value) {
        if (!value) return E_POINTER;
        *value = -1;
        if (moved && m_pList->GetAt(index, value) == LIST_DONE) m_nCurrent = *value;
        return S_OK;
    }

    clsList* m_pList;
    bool m_bOwns;
    PositionCursor m_Cursor;
    // Before the cursor has delivered anything Remove takes out the first 0.
    std::int32_t m_nCurrent = 0;
};

constexpr Member kIntegerMembers[] = {
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong,
     [](void* s, const Call& c) {
         std::int32_t n = 0;
         const HRESULT hr = As<Integers>(s).get_Count(&n);
         c.return_i4(n);
         return hr;
     }},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kLong, [](void* s, const Call& c) { return As<Integers>(s).Add(c.i4(0)); }},
    {"Remove", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<Integers>(s).Remove(); }},
    {"Next", DISPID_AUTO, INVOKE_FUNC, kRetLong,
     [](void* s, const Call& c) {
         std::int32_t v = -1;
         const HRESULT hr = As<Integers>(s).Next(&v);
         c.return_i4(v);
         return hr;
     }},
    {"Previous", DISPID_AUTO, INVOKE_FUNC, kRetLong,
     [](void* s, const Call& c) {
         std::int32_t v = -1;
         const HRESULT hr = As<Integers>(s).Previous(&v);
         c.return_i4(v);
         return hr;
     }},
    {"First", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<Integers>(s).First(); }},
    {"Last", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<Integers>(s).Last(); }},
    {"RemoveAll", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<Integers>(s).RemoveAll(); }},
    {"Includes", DISPID_AUTO, INVOKE_FUNC, kIncludes,
     [](void* s, const Call& c) {
         VARIANT_BOOL b = VARIANT_FALSE;
         const HRESULT hr = As<Integers>(s).Includes(c.i4(0), &b);
         c.return_bool(b != 0);
         return hr;
     }},
};

const MemberTable& Integers::member_table() {
    static const MemberTable table(kIntegerMembers);
    return table;
}

// ---- Strings ----

class Strings final : public EventObject<Strings, IStrings, IID_IStrings, CLSID_Strings> {
public:
    Strings(std::vector<std::string>* list, bool owns) : m_pList(list), m_bOwns(owns) {}
    ~Strings() override {
        if (m_bOwns) delete m_pList;
    }
    static const MemberTable& member_table();

    HRESULT get_Count(std::int32_t* value) override {
        if (!m_pList) return InvalidObject();
        if (!value) return E_POINTER;
        *value = Count();
        return S_OK;
    }
    HRESULT Add(BSTR text) override {
        if (!m_pList) return InvalidObject();
        m_pList->push_back(bstr_to_utf8(text));
        return S_OK;
    }
    HRESULT Next(BSTR* text) override {
        if (!m_pList) return InvalidObject();
        std::int32_t index = 0;
        return Deliver(m_Cursor.Next(Count(), &index), index, text);
    }
    HRESULT Previous(BSTR* text) override {
        if (!m_pList) return InvalidObject();
        std::int32_t index = 0;
        return Deliver(m_Cursor.Previous(Count(), &index), index, text);
    }
    HRESULT First() override {
        if (!m_pList) return InvalidObject();
        m_Cursor.ToStart();
        return S_OK;
    }
    HRESULT Last() override {
        if (!m_pList) return InvalidObject();
        m_Cursor.ToEnd(Count());
        return S_OK;
    }

private:
    std::int32_t Count() const { return static_cast<std::int32_t>(m_pList->size()); }
    HRESULT Deliver(bool moved, std::int32_t index, BSTR* text) {
        if (!text) return E_POINTER;
        // Past either end: the null string.
        *text = moved ? bstr_from_utf8((*m_pList)[static_cast<std::size_t>(index)]) : nullptr;
        return S_OK;
    }

    std::vector<std::string>* m_pList;
    bool m_bOwns;
    PositionCursor m_Cursor;
};

constexpr Member kStringMembers[] = {
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong,
     [](void* s, const Call& c) {
         std::int32_t n = 0;
         const HRESULT hr = As<Strings>(s).get_Count(&n);
         c.return_i4(n);
         return hr;
     }},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kText, [](void* s, const Call& c) { return As<Strings>(s).Add(c.arg(0).bstrVal); }},
    {"Next", DISPID_AUTO, INVOKE_FUNC, kRetText,
     [](void* s, const Call& c) {
         BSTR text = nullptr;
         const HRESULT hr = As<Strings>(s).Next(&text);
         ReturnText(c, text);
         return hr;
     }},
    {"Previous", DISPID_AUTO, INVOKE_FUNC, kRetText,
     [](void* s, const Call& c) {
         BSTR text = nullptr;
         const HRESULT hr = As<Strings>(s).Previous(&text);
         ReturnText(c, text);
         return hr;
     }},
    {"First", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<Strings>(s).First(); }},
    {"Last", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return As<Strings>(s).Last(); }},
};

const MemberTable& Strings::member_table() {
    static const MemberTable table(kStringMembers);
    return table;
}

// ---- UndoManager ----

class UndoManager final : public EventObject<UndoManager, IUndoManager, IID_IUndoManager, CLSID_UndoManager> {
public:
    UndoManager(clsUndoManager* manager, clsClientUndoOwner* owner) : m_pManager(manager), m_pOwner(owner) {}
    static const MemberTable& member_table();

    HRESULT get_Text(BSTR* value) override {
        if (!m_pManager) return InvalidObject();
        if (!value) return E_POINTER;
        const std::int32_t tag = m_pManager->GetCurrentCode();
        *value = tag > 0 ? bstr_from_utf8(LoadCoreString(tag)) : bstr_from_utf8("");
        return S_OK;
    }
    HRESULT get_Serial(std::int32_t* value) override {
        if (!m_pManager) return InvalidObject();
        if (!value) return E_POINTER;
        *value = m_pManager->GetSerial();
        return S_OK;
    }
    HRESULT get_Tag(std::int32_t* value) override {
        if (!m_pManager) return InvalidObject();
        if (!value) return E_POINTER;
        *value = m_pManager->GetCurrentCode();
        return S_OK;
    }
    HRESULT Undo() override { return Run([&] { m_pManager->Undo(); }); }
    HRESULT Begin(std::int32_t tag) override { return Run([&] { m_pManager->Begin(tag); }); }
    HRESULT Add(BSTR undoInformation) override {
        // Without an open step the manager drops the record.
        return Run([&] { clsClientUndoRecord::AddTo(*m_pManager, m_pOwner, bstr_to_utf8(undoInformation)); });
    }
    HRESULT End() override { return Run([&] { m_pManager->End(); }); }
    HRESULT Abort() override { return Run([&] { m_pManager->Abort(); }); }
    HRESULT AddAsTransaction(std::int32_t tag, BSTR undoInformation) override {
        return Run([&] {
            m_pManager->AddAsTransaction(tag, new clsClientUndoRecord(m_pOwner, tag, bstr_to_utf8(undoInformation)));
        });
    }
    HRESULT ClearTransactions() override { return Run([&] { m_pManager->ClearTransactions(); }); }
    HRESULT get_TransactionIsOpen(VARIANT_BOOL* value) override {
        if (!m_pManager) return InvalidObject();
        if (!value) return E_POINTER;
        *value = variant_bool(m_pManager->IsTransactionOpen());
        return S_OK;
    }
    HRESULT MergeTransactions() override {
        return Run([&] {
            if (!m_pManager->IsTransactionOpen()) m_pManager->MergeTransactions();
        });
    }
    HRESULT ReopenTransaction() override {
        return Run([&] {
            if (!m_pManager->IsTransactionOpen()) m_pManager->ReopenTransaction();
        });
    }
    HRESULT get_StackSize(std::int32_t* value) override {
        if (!m_pManager) return InvalidObject();
        if (!value) return E_POINTER;
        *value = m_pManager->GetStackSize();
        return S_OK;
    }
    HRESULT put_StackSize(std::int32_t value) override {
        return Run([&] {
            m_pManager->ClearTransactions();
            m_pManager->SetStackSize(value);
        });
    }

private:
    // The manager's own result codes are not passed on.
    template <class F>
    HRESULT Run(F&& body) {
        if (!m_pManager) return InvalidObject();
        body();
        return S_OK;
    }

    clsUndoManager* m_pManager;
    clsClientUndoOwner* m_pOwner;
};

template <HRESULT (UndoManager::*Method)()>
HRESULT UndoCall(void* s, const Call&) {
    return (As<UndoManager>(s).*Method)();
}

template <HRESULT (UndoManager::*Get)(std::int32_t*)>
HRESULT UndoGetLong(void* s, const Call& c) {
    std::int32_t v = 0;
    const HRESULT hr = (As<UndoManager>(s).*Get)(&v);
    c.return_i4(v);
    return hr;
}

constexpr Member kUndoMembers[] = {
    {"Text", DISPID_AUTO, INVOKE_PROPERTYGET, kRetText,
     [](void* s, const Call& c) {
         BSTR text = nullptr;
         const HRESULT hr = As<UndoManager>(s).get_Text(&text);
         ReturnText(c, text);
         return hr;
     }},
    {"Serial", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &UndoGetLong<&UndoManager::get_Serial>},
    {"Tag", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &UndoGetLong<&UndoManager::get_Tag>},
    {"Undo", DISPID_AUTO, INVOKE_FUNC, {}, &UndoCall<&UndoManager::Undo>},
    {"Begin", DISPID_AUTO, INVOKE_FUNC, kLong, [](void* s, const Call& c) { return As<UndoManager>(s).Begin(c.i4(0)); }},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kUndoText,
     [](void* s, const Call& c) { return As<UndoManager>(s).Add(c.arg(0).bstrVal); }},
    {"end", DISPID_AUTO, INVOKE_FUNC, {}, &UndoCall<&UndoManager::End>},
    {"Abort", DISPID_AUTO, INVOKE_FUNC, {}, &UndoCall<&UndoManager::Abort>},
    {"AddAsTransaction", DISPID_AUTO, INVOKE_FUNC, kTagText,
     [](void* s, const Call& c) { return As<UndoManager>(s).AddAsTransaction(c.i4(0), c.arg(1).bstrVal); }},
    {"ClearTransactions", DISPID_AUTO, INVOKE_FUNC, {}, &UndoCall<&UndoManager::ClearTransactions>},
    {"TransactionIsOpen", DISPID_AUTO, INVOKE_PROPERTYGET, kRetBool,
     [](void* s, const Call& c) {
         VARIANT_BOOL b = VARIANT_FALSE;
         const HRESULT hr = As<UndoManager>(s).get_TransactionIsOpen(&b);
         c.return_bool(b != 0);
         return hr;
     }},
    {"MergeTransactions", DISPID_AUTO, INVOKE_FUNC, {}, &UndoCall<&UndoManager::MergeTransactions>},
    {"ReopenTransaction", DISPID_AUTO, INVOKE_FUNC, {}, &UndoCall<&UndoManager::ReopenTransaction>},
    {"StackSize", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &UndoGetLong<&UndoManager::get_StackSize>},
    {"StackSize", DISPID_AUTO, INVOKE_PROPERTYPUT, kLong,
     [](void* s, const Call& c) { return As<UndoManager>(s).put_StackSize(c.i4(0)); }},
};

const MemberTable& UndoManager::member_table() {
    static const MemberTable table(kUndoMembers);
    return table;
}

}  // namespace

IMapFeatures* NewMapFeatures(clsFeatureList* list, bool ownsList, bool readOnly) {
    return make_object<MapFeatures>(list, ownsList, readOnly).detach();
}

IIntegers* NewIntegers(clsList* list, bool ownsList) {
    return make_object<Integers>(list, ownsList).detach();
}

IStrings* NewStringsCollection(std::vector<std::string>* list, bool ownsList) {
    return make_object<Strings>(list, ownsList).detach();
}

IUndoManager* NewUndoManager(clsUndoManager* manager, clsClientUndoOwner* owner) {
    return make_object<UndoManager>(manager, owner).detach();
}

clsFeatureList* MapFeaturesList(IUnknown* collection) {
    if (!collection) return nullptr;
    void* object = nullptr;
    if (FAILED(collection->QueryInterface(CLSID_MapFeatures, &object)) || !object) return nullptr;
    return static_cast<MapFeatures*>(object)->GetList();
}
