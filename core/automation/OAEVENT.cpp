/*
 * Gives automation clients COM objects over engine lists of integers and strings and over the undo
 * manager. A late-bound call arrives as a Call; an invoker template unpacks its arguments and runs
 * the typed member, which reaches the engine through its list or weak target and answers the
 * invalid-object error when that is null. The two collections share a position cursor that is
 * clamped to the current count on each step. Static tables describe the members and register the
 * interfaces, and the New functions at the end build the objects.
 */
#include "core/automation/OAEVENT.h"

#include <algorithm>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAENUM.h"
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

// A cursor over positions of a live list: before the first (-1), on an element, or after the
// last (count). It is clamped to the list as it is now, so a list that shrank never
// leaves it pointing past its end.
struct PositionCursor {
    // With three elements, -1 is before the first, 0 to 2 are the elements and 3 is after the
    // last.
    std::int32_t at = -1;

    void ToStart() { at = -1; }
    // Stores the count itself, so on a list of 3 the cursor rests at 3 and Previous then gives
    // index 2.
    void ToEnd(std::int32_t count) { at = count; }
    // Steps and gives the new position; false (resting past that end) when there is none.
    bool Next(std::int32_t count, std::int32_t* index) {
        // For a count of 3 the cursor goes from -1 to 0, 1 and 2; one more call rests at 3 and
        // answers false. An empty list rests at 0 and answers false at once.
        at = std::clamp(at, -1, count);
        if (at + 1 >= count) {
            at = count;
            return false;
        }
        *index = ++at;
        return true;
    }
    bool Previous(std::int32_t count, std::int32_t* index) {
        // A cursor at 5 over a list cut down to 2 is clamped to 2 and steps to 1, the last
        // element. From 0 nothing lies before, so it rests at -1 and the following Next gives
        // index 0 again.
        at = std::clamp(at, -1, count);
        if (at <= 0) {
            at = -1;
            return false;
        }
        *index = --at;
        return true;
    }
};

// The list behind a collection. A list that carries a liveness token is linked weakly, so a
// collection a client keeps over a live list (the active selection, say) finds it missing
// once the list is gone instead of reading freed memory.
template <class List>
class CollectionList {
    // True when the list type has a GetLiveness member; settled at compile time for each list
    // type.
    static constexpr bool kLinked = requires(List& list) { list.GetLiveness(); };

public:
    explicit CollectionList(List* list) : m_List(list) {}
    List* get() const {
        // The branch not taken has to be discarded at compile time, since a plain pointer has no
        // Get.
        if constexpr (kLinked) return m_List.Get();
        else return m_List;
    }
    // Lets a collection test, pass on or delete its list as if it held a plain pointer. Each use
    // asks the link again, so nothing is cached between calls.
    operator List*() const { return get(); }
    List* operator->() const { return get(); }
    // Dereferences without a test of its own, so the null test must come first.
    List& operator*() const { return *get(); }

private:
    // A list type without a token is kept as a bare pointer. Null then only means that no list was
    // given, and the list's life rests on the owns flag, a holder or the caller.
    std::conditional_t<kLinked, clsWeakLink<List>, List*> m_List;
};

// A collection over an engine list, which it deletes when it owns it.
template <class D, class I, const IID& Iid, const CLSID& Clsid, class List>
class ListCollection : public clsAutomationObject<D, I, Iid, Clsid> {
public:
    // With owns true the list is handed over: it must come from new and have no other owner.
    ListCollection(List* list, bool owns) : m_pList(list), m_bOwns(owns) {}
    ~ListCollection() override {
        // A linked list that is already gone reads as null here, and deleting null does nothing.
        if (m_bOwns) delete m_pList;
    }
    List* GetList() const { return m_pList; }

    HRESULT get_Count(std::int32_t* value) override {
        clsMemberFrame frame;
        // Tested before Count, which dereferences the list, and before the result pointer, so a
        // collection without its list gives the invalid-object error even for a null value.
        if (!m_pList) return this->InvalidObject();
        if (!value) return E_POINTER;
        *value = static_cast<D*>(this)->Count();
        return S_OK;
    }

protected:
    CollectionList<List> m_pList;

private:
    bool m_bOwns;
};

// The void pointer must have been made from a D*. One made from a base pointer would not be
// adjusted on the way back and could miss the start of the object.
template <class D>
D& As(void* self) {
    return *static_cast<D*>(self);
}

// Invokers of the members' common shapes.
template <class D, auto Method>
HRESULT Plain(void* s, const Call&) {
    return (As<D>(s).*Method)();
}

// The member is a template argument, so each table row gets a plain function with no state. The
// result is set on failure too, and is 0 unless the member wrote something.
template <class D, auto Get>
HRESULT GivesLong(void* s, const Call& c) {
    std::int32_t v = 0;
    const HRESULT hr = (As<D>(s).*Get)(&v);
    c.return_i4(v);
    return hr;
}

// VARIANT_TRUE is -1, so the value is compared with 0 and not with 1.
template <class D, auto Get>
HRESULT GivesBool(void* s, const Call& c) {
    VARIANT_BOOL v = VARIANT_FALSE;
    const HRESULT hr = (As<D>(s).*Get)(&v);
    c.return_bool(v != 0);
    return hr;
}

// The string the member allocated moves into the result, which owns it from then on; it is neither
// copied nor freed here. If the member wrote nothing, the result is a null BSTR, which counts as
// an empty string.
template <class D, auto Get>
HRESULT GivesText(void* s, const Call& c) {
    BSTR text = nullptr;
    const HRESULT hr = (As<D>(s).*Get)(&text);
    c.result->vt = VT_BSTR;
    c.result->bstrVal = text;
    return hr;
}

// The member's reference goes to the caller.
void ReturnUnknown(const Call& call, IUnknown* object) {
    call.result->vt = VT_UNKNOWN;
    call.result->punkVal = object;
}

template <class D, auto Get>
HRESULT GivesUnknown(void* s, const Call& c) {
    IUnknown* out = nullptr;
    const HRESULT hr = (As<D>(s).*Get)(&out);
    ReturnUnknown(c, out);
    return hr;
}

// Argument 0 is read as a 32-bit integer, the type kLong declares for it.
template <class D, auto Take>
HRESULT TakesLong(void* s, const Call& c) {
    return (As<D>(s).*Take)(c.i4(0));
}

// Passes the argument's own string pointer. The member must neither free it nor keep it past the
// call, so it converts the text into a copy.
template <class D, auto Take>
HRESULT TakesText(void* s, const Call& c) {
    return (As<D>(s).*Take)(c.arg(0).bstrVal);
}

// An enumerator handed out as the IUnknown of _NewEnum; E_OUTOFMEMORY when none was made.
HRESULT HandOutEnumerator(IEnumVARIANT* made, IUnknown** out) {
    if (!out) {
        // With no place to store it, nobody else could release the reference the enumerator came
        // with.
        if (made) made->Release();
        return E_POINTER;
    }
    *out = made;
    return made ? S_OK : E_OUTOFMEMORY;
}

// PARAM_RETVAL marks the entry that is the result and not an argument of the call.
constexpr ParamDesc kRetLong[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc kRetBool[] = {{"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc kRetText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc kRetUnknown[] = {{"pVal", VT_UNKNOWN, PARAM_RETVAL}};
constexpr ParamDesc kLong[] = {{"Value", VT_I4}};
constexpr ParamDesc kText[] = {{"AString", VT_BSTR}};
constexpr ParamDesc kIncludes[] = {{"Value", VT_I4}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc kUndoText[] = {{"UndoInformation", VT_BSTR}};
// Arguments are read by position from 0 in the order listed: Tag is argument 0 and UndoInformation
// argument 1.
constexpr ParamDesc kTagText[] = {{"Tag", VT_I4}, {"UndoInformation", VT_BSTR}};

// ---- Integers and Strings: a cursor of positions ----

// Next, Previous, First and Last of a collection whose Deliver hands out the element at a
// position (or the value past an end).
template <class D, class I, const IID& Iid, const CLSID& Clsid, class List, class Out>
class CursorCollection : public ListCollection<D, I, Iid, Clsid, List> {
public:
    using ListCollection<D, I, Iid, Clsid, List>::ListCollection;

    // Both directions share Step and differ only in the cursor method handed to it.
    HRESULT Next(Out* out) override { return Step(&PositionCursor::Next, out); }
    HRESULT Previous(Out* out) override { return Step(&PositionCursor::Previous, out); }
    HRESULT First() override {
        clsMemberFrame frame;
        // The explicit this is required: m_pList comes from a base that depends on the template
        // arguments, where an unqualified name is not looked up.
        if (!this->m_pList) return this->InvalidObject();
        // First delivers nothing itself; the Next that follows gives index 0.
        m_Cursor.ToStart();
        return S_OK;
    }
    HRESULT Last() override {
        clsMemberFrame frame;
        if (!this->m_pList) return this->InvalidObject();
        // The cursor rests after the last element, so Previous delivers that element, while a Next
        // straight after Last finds nothing.
        m_Cursor.ToEnd(Derived().Count());
        return S_OK;
    }

protected:
    // Count and Deliver are found through this cast and not by virtual calls, so D must be the
    // very class that derives from this one.
    D& Derived() { return *static_cast<D*>(this); }
    PositionCursor m_Cursor;

private:
    // Running past an end is no error: the answer is still S_OK, and the client sees the end by
    // the value Deliver writes, -1 or the null string. The count is read on each call, so changes
    // to the list between steps are taken into account.
    HRESULT Step(bool (PositionCursor::*move)(std::int32_t, std::int32_t*), Out* out) {
        clsMemberFrame frame;
        if (!this->m_pList) return this->InvalidObject();
        if (!out) return E_POINTER;
        // Stays 0 when the cursor finds no element, so Deliver must look at moved before it uses
        // the index.
        std::int32_t index = 0;
        const bool moved = (m_Cursor.*move)(Derived().Count(), &index);
        Derived().Deliver(moved, index, out);
        return S_OK;
    }
};

class Integers final
    : public CursorCollection<Integers, IIntegers, IID_IIntegers, CLSID_Integers, clsList, std::int32_t> {
public:
    using CursorCollection::CursorCollection;
    static const MemberTable& member_table();
    // Needs a list; the members test for null before they get here.
    std::int32_t Count() const { return m_pList->GetCount(); }
    // -1 past either end.
    void Deliver(bool moved, std::int32_t index, std::int32_t* value) {
        *value = -1;
        // The -1 is already in place for a position past an end or a failing GetAt. Only a value
        // really delivered becomes the one Remove works on, so stepping past an end keeps the last
        // one.
        if (moved && m_pList->GetAt(index, value) == LIST_DONE) m_nCurrent = *value;
    }

    HRESULT Add(std::int32_t value) override {
        clsMemberFrame frame;
        if (!m_pList) return InvalidObject();
        m_pList->Add(&value);
        // The count is read after the add. If 3 numbers become 4, the cursor rests at 4 and
        // Previous gives index 3.
        m_Cursor.ToEnd(Count());
        return S_OK;
    }
    HRESULT Remove() override {
        clsMemberFrame frame;
        if (!m_pList) return InvalidObject();
        // Looks for the last delivered value and not for its position, and m_nCurrent keeps that
        // value afterwards. The cursor then restarts, because the positions behind the removed
        // element have shifted.
        m_pList->Remove(&m_nCurrent);
        m_Cursor.ToStart();
        return S_OK;
    }
    HRESULT RemoveAll() override {
        clsMemberFrame frame;
        if (!m_pList) return InvalidObject();
        m_pList->RemoveAll();
        m_Cursor.ToStart();
        return S_OK;
    }
    HRESULT NewEnum(IUnknown** enumerator) override {
        clsMemberFrame frame;
        if (!m_pList) return InvalidObject();
        // The enumerator holds this object, and through it m_Holder, so a list kept alive by a
        // holder also lasts for the whole walk.
        return HandOutEnumerator(NewEnumerator(m_pList, &IntegerToVariant, identity()), enumerator);
    }
    HRESULT Includes(std::int32_t value, VARIANT_BOOL* result) override {
        clsMemberFrame frame;
        if (!m_pList) return InvalidObject();
        if (!result) return E_POINTER;
        *result = variant_bool(m_pList->Contains(&value));
        return S_OK;
    }

    // Keeps a reference for the life of this object; a second call replaces the first holder.
    void Hold(IUnknown* holder) { m_Holder = Ptr<IUnknown>::retain_raw(holder); }

private:
    // Before the cursor has delivered anything Remove takes out the first 0.
    std::int32_t m_nCurrent = 0;
    // Released first, before the bases: the list may go with the holder.
    Ptr<IUnknown> m_Holder;
};

// Each row ties a name and a call kind to a parameter list and an invoker. The two must agree,
// since the invoker does not check: TakesLong reads argument 0, so its row needs kLong, and
// GivesLong needs kRetLong.
constexpr Member kIntegerMembers[] = {
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &GivesLong<Integers, &Integers::get_Count>},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kLong, &TakesLong<Integers, &Integers::Add>},
    {"Remove", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<Integers, &Integers::Remove>},
    {"Next", DISPID_AUTO, INVOKE_FUNC, kRetLong, &GivesLong<Integers, &Integers::Next>},
    {"Previous", DISPID_AUTO, INVOKE_FUNC, kRetLong, &GivesLong<Integers, &Integers::Previous>},
    {"First", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<Integers, &Integers::First>},
    {"Last", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<Integers, &Integers::Last>},
    {"_NewEnum", DISPID_NEWENUM, INVOKE_FUNC, kRetUnknown, &GivesUnknown<Integers, &Integers::NewEnum>},
    {"RemoveAll", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<Integers, &Integers::RemoveAll>},
    {"Includes", DISPID_AUTO, INVOKE_FUNC, kIncludes,
     [](void* s, const Call& c) {
         // Includes both takes an argument and gives a result, a shape none of the invoker
         // templates covers, so the call is unpacked in place.
         VARIANT_BOOL b = VARIANT_FALSE;
         const HRESULT hr = As<Integers>(s).Includes(c.i4(0), &b);
         c.return_bool(b != 0);
         return hr;
     }},
};
// Computed from the rows at compile time, so the interface description follows a change to the
// table.
constexpr auto kIntegerFuncs = describe_members(kIntegerMembers);
const InterfaceDesc kIntegerInterface{"IIntegers", IID_IIntegers, InterfaceKind::Dual, kIntegerFuncs};

const MemberTable& Integers::member_table() {
    // Built on the first call and kept until the program ends. The entry below is given the
    // function's address and not the table, so it does not depend on the table existing yet.
    static const MemberTable table(kIntegerMembers, &kIntegerInterface);
    return table;
}

const clsOrbelCoreEntry kIntegerEntry(kIntegerInterface, &Integers::member_table);
const ImplDesc kIntegerFaces[] = {{&kIntegerInterface, IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the engine makes one over each list of numbers it hands out.
const CoClassDesc kIntegerClass{"Integers", CLSID_Integers, false, kIntegerFaces};
const clsOrbelCoreEntry kIntegerClassEntry(kIntegerClass);

class Strings final
    : public CursorCollection<Strings, IStrings, IID_IStrings, CLSID_Strings, clsStringList, BSTR> {
public:
    using CursorCollection::CursorCollection;
    static const MemberTable& member_table();
    // The cursor works with 32-bit positions, hence the cast from the container's size.
    std::int32_t Count() const { return static_cast<std::int32_t>(m_pList->size()); }
    // Past either end: the null string.
    void Deliver(bool moved, std::int32_t index, BSTR* text) {
        *text = moved ? bstr_from_utf8((*m_pList)[static_cast<std::size_t>(index)]) : nullptr;
    }

    HRESULT Add(BSTR text) override {
        clsMemberFrame frame;
        if (!m_pList) return InvalidObject();
        // The list stores a UTF-8 copy, so the client's BSTR stays its own. Unlike Integers::Add,
        // this leaves the cursor at its present position.
        m_pList->push_back(bstr_to_utf8(text));
        return S_OK;
    }
    HRESULT NewEnum(IUnknown** enumerator) override {
        clsMemberFrame frame;
        if (!m_pList) return InvalidObject();
        return HandOutEnumerator(NewStringsEnumerator(m_pList, identity()), enumerator);
    }
};

// Next and Previous go through GivesText, as each delivered text is a new BSTR that passes to the
// client.
constexpr Member kStringMembers[] = {
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &GivesLong<Strings, &Strings::get_Count>},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kText, &TakesText<Strings, &Strings::Add>},
    {"Next", DISPID_AUTO, INVOKE_FUNC, kRetText, &GivesText<Strings, &Strings::Next>},
    {"Previous", DISPID_AUTO, INVOKE_FUNC, kRetText, &GivesText<Strings, &Strings::Previous>},
    {"First", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<Strings, &Strings::First>},
    {"Last", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<Strings, &Strings::Last>},
    {"_NewEnum", DISPID_NEWENUM, INVOKE_FUNC, kRetUnknown, &GivesUnknown<Strings, &Strings::NewEnum>},
};
constexpr auto kStringFuncs = describe_members(kStringMembers);
const InterfaceDesc kStringInterface{"IStrings", IID_IStrings, InterfaceKind::Dual, kStringFuncs};

const MemberTable& Strings::member_table() {
    static const MemberTable table(kStringMembers, &kStringInterface);
    return table;
}

const clsOrbelCoreEntry kStringEntry(kStringInterface, &Strings::member_table);
const ImplDesc kStringFaces[] = {{&kStringInterface, IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the engine makes one over each list of texts it hands out.
const CoClassDesc kStringClass{"Strings", CLSID_Strings, false, kStringFaces};
const clsOrbelCoreEntry kStringClassEntry(kStringClass);

// ---- UndoManager ----

// Over the manager by a weak link: a host that keeps the object past its document gets the
// invalid-object error.
class UndoManager final
    : public clsLinkedObject<UndoManager, IUndoManager, IID_IUndoManager, CLSID_UndoManager, clsUndoManager> {
public:
    UndoManager(clsUndoManager* manager, clsClientUndoOwner* owner) : m_pOwner(owner) { SetTarget(manager); }
    static const MemberTable& member_table();

    // The text is looked up from the current code on each call, and the caller frees the BSTR it
    // gets.
    HRESULT get_Text(BSTR* value) override {
        // The engine's name of the tag: none for a tag of 0 or less, nor for one with no string.
        return Read(value,
                    [&](clsUndoManager& manager) { return AnsiToBSTR(LoadCoreString(manager.GetCurrentCode())); });
    }
    HRESULT get_Serial(std::int32_t* value) override {
        return Read(value, [&](clsUndoManager& manager) { return manager.GetSerial(); });
    }
    HRESULT get_Tag(std::int32_t* value) override {
        return Read(value, [&](clsUndoManager& manager) { return manager.GetCurrentCode(); });
    }
    // The braces drop whatever the manager returns, which makes the body void and lets Run answer
    // S_OK. A body that returned the manager's code could pass it on to the client. The other
    // short bodies here follow the same form.
    HRESULT Undo() override { return Run([&](clsUndoManager& manager) { manager.Undo(); }); }
    HRESULT Begin(std::int32_t tag) override { return Run([&](clsUndoManager& manager) { manager.Begin(tag); }); }
    // Without an open step, or while undoing, the manager drops the record: that is no
    // failure, as hosts add records from their Undo event and call Add late-bound.
    HRESULT Add(BSTR undoInformation) override {
        // The record takes the manager's current code as its tag, so it carries the code of the
        // step it is added to.
        return Run([&](clsUndoManager& manager) {
            clsClientUndoRecord* record =
                clsClientUndoRecord::Make(m_pOwner, manager.GetCurrentCode(), bstr_to_utf8(undoInformation));
            // The body returns an HRESULT, so Run passes this failure to the client.
            if (!record) return E_OUTOFMEMORY;
            // The manager may drop the record at once, so it must not be used after this line.
            manager.Add(record);
            return S_OK;
        });
    }
    HRESULT End() override { return Run([&](clsUndoManager& manager) { manager.End(); }); }
    HRESULT Abort() override { return Run([&](clsUndoManager& manager) { manager.Abort(); }); }
    // A record that cannot be made opens no transaction.
    HRESULT AddAsTransaction(std::int32_t tag, BSTR undoInformation) override {
        return Run([&](clsUndoManager& manager) {
            // Here the client's tag marks both the record and the transaction, where Add uses the
            // manager's current code.
            clsClientUndoRecord* record = clsClientUndoRecord::Make(m_pOwner, tag, bstr_to_utf8(undoInformation));
            if (!record) return E_OUTOFMEMORY;
            manager.AddAsTransaction(tag, record);
            return S_OK;
        });
    }
    HRESULT ClearTransactions() override { return Run([&](clsUndoManager& manager) { manager.ClearTransactions(); }); }
    HRESULT get_TransactionIsOpen(VARIANT_BOOL* value) override {
        return Read(value, [&](clsUndoManager& manager) { return variant_bool(manager.IsTransactionOpen()); });
    }
    HRESULT MergeTransactions() override {
        return Run([&](clsUndoManager& manager) {
            // While a transaction is open the request is skipped, and the client still gets S_OK.
            if (!manager.IsTransactionOpen()) manager.MergeTransactions();
        });
    }
    HRESULT ReopenTransaction() override {
        return Run([&](clsUndoManager& manager) {
            // The same guard as for merging: with a transaction already open nothing is reopened
            // and no error is given.
            if (!manager.IsTransactionOpen()) manager.ReopenTransaction();
        });
    }
    HRESULT get_StackSize(std::int32_t* value) override {
        return Read(value, [&](clsUndoManager& manager) { return manager.GetStackSize(); });
    }
    HRESULT put_StackSize(std::int32_t value) override {
        return Run([&](clsUndoManager& manager) {
            // The transactions are cleared before the size changes, so the new size applies to an
            // emptied stack. Setting the size it already has clears them as well.
            manager.ClearTransactions();
            manager.SetStackSize(value);
        });
    }

private:
    // The manager's own result codes are not passed on; a body may answer a failure of its own.
    template <class F>
    HRESULT Run(F&& body) {
        clsMemberFrame frame;
        // Asked for on each call, as the manager may have gone since the last one; the body runs
        // only with a live manager.
        clsUndoManager* manager = GetTarget();
        if (!manager) return InvalidObject();
        // Chosen at compile time from the body's return type: an HRESULT goes to the client,
        // anything else is dropped in favour of S_OK.
        if constexpr (std::is_same_v<decltype(body(*manager)), HRESULT>) {
            return body(*manager);
        } else {
            body(*manager);
            return S_OK;
        }
    }
    template <class T, class F>
    HRESULT Read(T* out, F&& read) {
        clsMemberFrame frame;
        clsUndoManager* manager = GetTarget();
        if (!manager) return InvalidObject();
        // Tested before the value is read, so get_Text never allocates a string that has nowhere
        // to go.
        if (!out) return E_POINTER;
        *out = read(*manager);
        return S_OK;
    }

    // Not owned here: it is only passed to each record that Add and AddAsTransaction make.
    clsClientUndoOwner* m_pOwner;
};

// StackSize has two rows under one name, told apart by their get and put kinds; the put takes the
// new size as argument 0. AddAsTransaction has an invoker of its own because it takes two
// arguments.
constexpr Member kUndoMembers[] = {
    {"Text", DISPID_AUTO, INVOKE_PROPERTYGET, kRetText, &GivesText<UndoManager, &UndoManager::get_Text>},
    {"Serial", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &GivesLong<UndoManager, &UndoManager::get_Serial>},
    {"Tag", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &GivesLong<UndoManager, &UndoManager::get_Tag>},
    {"Undo", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<UndoManager, &UndoManager::Undo>},
    {"Begin", DISPID_AUTO, INVOKE_FUNC, kLong, &TakesLong<UndoManager, &UndoManager::Begin>},
    {"Add", DISPID_AUTO, INVOKE_FUNC, kUndoText, &TakesText<UndoManager, &UndoManager::Add>},
    {"end", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<UndoManager, &UndoManager::End>},
    {"Abort", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<UndoManager, &UndoManager::Abort>},
    {"AddAsTransaction", DISPID_AUTO, INVOKE_FUNC, kTagText,
     [](void* s, const Call& c) { return As<UndoManager>(s).AddAsTransaction(c.i4(0), c.arg(1).bstrVal); }},
    {"ClearTransactions", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<UndoManager, &UndoManager::ClearTransactions>},
    {"TransactionIsOpen", DISPID_AUTO, INVOKE_PROPERTYGET, kRetBool,
     &GivesBool<UndoManager, &UndoManager::get_TransactionIsOpen>},
    {"MergeTransactions", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<UndoManager, &UndoManager::MergeTransactions>},
    {"ReopenTransaction", DISPID_AUTO, INVOKE_FUNC, {}, &Plain<UndoManager, &UndoManager::ReopenTransaction>},
    {"StackSize", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong, &GivesLong<UndoManager, &UndoManager::get_StackSize>},
    {"StackSize", DISPID_AUTO, INVOKE_PROPERTYPUT, kLong, &TakesLong<UndoManager, &UndoManager::put_StackSize>},
};
constexpr auto kUndoFuncs = describe_members(kUndoMembers);
const InterfaceDesc kUndoInterface{"IUndoManager", IID_IUndoManager, InterfaceKind::Dual, kUndoFuncs};

const MemberTable& UndoManager::member_table() {
    // Made once, on the first call, and shared by all UndoManager objects.
    static const MemberTable table(kUndoMembers, &kUndoInterface);
    return table;
}

const clsOrbelCoreEntry kUndoEntry(kUndoInterface, &UndoManager::member_table);

}  // namespace

// With ownsList true the list is deleted with the object, so the caller must not delete it or use
// it after the last reference is released. With false the caller keeps that duty.
IIntegers* NewIntegers(clsList* list, bool ownsList) {
    return make_object<Integers>(list, ownsList).detach();
}

IIntegers* NewHeldIntegers(clsList* list, IUnknown* holder) {
    // The object must not own the list, as the holder does. m_Holder is released before the
    // ListCollection destructor runs, so the list may be gone by then, and the false keeps that
    // destructor from deleting it.
    auto made = make_object<Integers>(list, false);
    // When no object was made the holder gets no extra reference and the caller receives null.
    if (made) made->Hold(holder);
    return made.detach();
}

// The same ownership rule as for NewIntegers applies to the string list.
IStrings* NewStringsCollection(clsStringList* list, bool ownsList) {
    return make_object<Strings>(list, ownsList).detach();
}

// Neither pointer changes hands: releasing the object leaves the manager and its transactions as
// they are.
IUndoManager* NewUndoManager(clsUndoManager* manager, clsClientUndoOwner* owner) {
    return make_object<UndoManager>(manager, owner).detach();
}
