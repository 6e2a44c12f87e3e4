// The objects the map control hands its host during an event: collections over the engine's
// feature, integer and string lists, and the undo manager through which the host adds records
// of its own. Each is a dual interface reachable late-bound.
//
// The events' lp… arguments keep the 32-bit long of the published events: a number from the
// table of objects lent for the running event, withdrawn when the event returns. No pointer
// crosses as 32 bits; a number that is not lent now resolves to nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OAFEATURES.h"
#include "core/automation/OASTRINGS.h"
#include "core/export.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsFeatureList;
class clsList;
class clsUndoManager;
class clsClientUndoOwner;
class clsInk;

inline constexpr IID IID_IIntegers{0xC389C65D, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_Integers{0xC389C65E, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IStrings{0xC389C66B, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_Strings{0xC389C66C, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IUndoManager{0xC389C66F, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_UndoManager{0xC389C670, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// The members below come in the published order; each interface has only those members an
// event's host needs so far, and the OrbelCore type library describes them as they stand. A
// collection made over no list fails every member with the invalid-object error
// (0x80040200).

// Whole numbers of a list, walked with a cursor; -1 past either end.
struct IIntegers : IDispatch {
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    // Appends; the cursor then stands after the last element.
    virtual HRESULT Add(std::int32_t value) = 0;
    // Removes the first element equal to the value the cursor last delivered (0 before any);
    // the cursor goes back to the start.
    virtual HRESULT Remove() = 0;
    virtual HRESULT Next(std::int32_t* value) = 0;
    virtual HRESULT Previous(std::int32_t* value) = 0;
    virtual HRESULT First() = 0;
    virtual HRESULT Last() = 0;
    // _NewEnum (For Each): an enumerator of the values (VT_I4), apart from the cursor.
    virtual HRESULT NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT RemoveAll() = 0;
    virtual HRESULT Includes(std::int32_t value, VARIANT_BOOL* result) = 0;
};

// Strings of a list, walked with a cursor; an empty string past either end, where the cursor
// stays. Its enumerators walk apart from the cursor and see strings added before they are made.
struct IStrings : IDispatch {
    virtual HRESULT get_Count(std::int32_t* value) = 0;
    // Appends; the cursor does not move.
    virtual HRESULT Add(BSTR text) = 0;
    virtual HRESULT Next(BSTR* text) = 0;
    virtual HRESULT Previous(BSTR* text) = 0;
    virtual HRESULT First() = 0;
    virtual HRESULT Last() = 0;
    // _NewEnum (For Each): an enumerator of the texts (VT_BSTR), apart from the cursor.
    virtual HRESULT NewEnum(IUnknown** enumerator) = 0;
};

// An undo manager's published face. The recorder's own result codes are not passed on.
struct IUndoManager : IDispatch {
    // The engine's text of the newest step's tag; empty for none.
    virtual HRESULT get_Text(BSTR* value) = 0;
    virtual HRESULT get_Serial(std::int32_t* value) = 0;
    virtual HRESULT get_Tag(std::int32_t* value) = 0;
    virtual HRESULT Undo() = 0;
    virtual HRESULT Begin(std::int32_t tag) = 0;
    // A host record under the newest step's tag into the open step; dropped without one.
    virtual HRESULT Add(BSTR undoInformation) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT Abort() = 0;
    // A host record as a step of its own under the tag (or into the open step).
    virtual HRESULT AddAsTransaction(std::int32_t tag, BSTR undoInformation) = 0;
    virtual HRESULT ClearTransactions() = 0;
    virtual HRESULT get_TransactionIsOpen(VARIANT_BOOL* value) = 0;
    // Both do nothing while a step is open.
    virtual HRESULT MergeTransactions() = 0;
    virtual HRESULT ReopenTransaction() = 0;
    virtual HRESULT get_StackSize(std::int32_t* value) = 0;
    // Clears every step first.
    virtual HRESULT put_StackSize(std::int32_t value) = 0;
};

// Makers: one reference for the caller; null when no object can be made. A collection that
// owns its list deletes it with its last reference; one that does not reads and edits the
// owner's live list, which must outlive it.
// Over a list of 32-bit integers (element size 4).
ORBEL_API IIntegers* NewIntegers(clsList* list, bool ownsList = false);
// Over a list the holder keeps: the collection holds a reference on the holder while it lives.
ORBEL_API IIntegers* NewHeldIntegers(clsList* list, IUnknown* holder);
// Over a list of texts; one the collection does not own is linked weakly, so once its owner
// (the control, say) has let it go every member answers the invalid-object error.
ORBEL_API IStrings* NewStringsCollection(clsStringList* list, bool ownsList = false);
// Over the manager (not owned); records it adds raise the owner's Undo event when undone
// (the owner may be null).
ORBEL_API IUndoManager* NewUndoManager(clsUndoManager* manager, clsClientUndoOwner* owner);

// ---- The objects lent to the running event ----

// Lends the object for the running event (the table takes a reference) and answers its
// number, positive and not reused until the count of 2^31 - 1 wraps; 0 for null and outside
// every event's scope, where nothing could withdraw it.
ORBEL_API std::int32_t LendEventObject(IUnknown* object);
// The object lent under the number (no reference for the caller; valid while its event runs);
// null for 0 and for any number not lent now.
ORBEL_API IUnknown* LongToObject(std::int32_t number);
// The same for the ink handed to the host's Scribble: the control keeps owning the ink, which
// must outlive the event. Numbers of inks and of objects never stand for each other.
ORBEL_API std::int32_t LendEventInk(clsInk* ink);
ORBEL_API clsInk* LongToInk(std::int32_t number);

// Brackets one event: the objects lent while it lives are withdrawn (and released) when it
// goes. Scopes nest with the events they bracket.
class ORBEL_API clsEventObjectScope {
public:
    clsEventObjectScope();
    ~clsEventObjectScope();
    clsEventObjectScope(const clsEventObjectScope&) = delete;
    clsEventObjectScope& operator=(const clsEventObjectScope&) = delete;

private:
    std::size_t m_nMark;
};
