/*
 * Puts the undo functions of UNDO_MODULE behind a COM object that extensions can call through
 * IUndoAPI or by name. Calls by name are resolved through a member table built from one macro
 * list. The three record methods share change, which finds the program's own database and
 * recordset behind the objects passed in. Bodies run inside phrasebook::guarded, which supplies
 * the HRESULT.
 */
#include "vanilla/host/UndoAPI.h"

#include <string>

#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "platform/dao/faces.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/UNDO_MODULE.h"

using namespace platform::com;
namespace vb = platform::vb;
namespace dao = platform::dao;

namespace {

inline constexpr CLSID CLSID_UndoAPI{0x7A3D5E42, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};
inline constexpr GUID LIBID_UndoAPI{0x7A3D5E43, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("UndoAPI", std::forward<F>(body));
}

// The program's object behind a face an extension hands back.
template <class T>
T& behind(IDispatch** face, T* (*find)(IDispatch*)) {
    // Either the pointer or the object it points to may be null; both count as an object not set.
    // An object that is not one of the program's own fails below with TypeMismatch instead.
    if (!face || !*face) vb::raise(vb::err::ObjectNotSet);
    T* object = find(*face);
    if (!object) vb::raise(vb::err::TypeMismatch);
    return *object;
}

using RowChange = void (*)(dao::Database&, dao::Recordset&);
HRESULT change(IDispatch** DB, IDispatch** Tbl, RowChange body) {
    // body runs only if both objects were found. C++ leaves the order of the two lookups open, so
    // with two bad arguments either error may be reported.
    return run([&] { body(behind(DB, &dao::databaseBehind), behind(Tbl, &dao::recordsetBehind)); });
}

constexpr ParamDesc inRow[] = {{"DB", VT_DISPATCH, PARAM_BYREF}, {"Tbl", VT_DISPATCH, PARAM_BYREF}};
// Order and types must follow the method's C++ parameters. PARAM_RETVAL makes the third one the
// return value, so a script passes two arguments.
constexpr ParamDesc inFeature[] = {
    {"AreaID", VT_VARIANT, PARAM_BYREF}, {"ID", VT_VARIANT, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inExtract[] = {{"t", VT_VARIANT}, {"f", VT_VARIANT}, {"v", VT_VARIANT}, {"sep", VT_VARIANT}};

// Feeds both tables below, so funcs and members cannot drift apart; a new method needs one line
// here and its parameter table.
#define UNDO_MEMBERS(X)              \
    X(AddNewRecordUpdate, inRow)     \
    X(EditRecord, inRow)             \
    X(DeleteRecord, inRow)           \
    X(SerialiseFeature, inFeature)   \
    X(UndoExtractField, inExtract)

// #name turns the C++ method name into the public one, so renaming a method breaks extensions that
// call it by name.
#define UNDO_FUNC(name, params) {#name, DISPID_AUTO, INVOKE_FUNC, params},
#define UNDO_MEMBER(name, params) {#name, DISPID_AUTO, INVOKE_FUNC, params, &call_method<&UndoAPI::name, params>},
constexpr FuncDesc funcs[] = {UNDO_MEMBERS(UNDO_FUNC)};
constexpr Member members[] = {UNDO_MEMBERS(UNDO_MEMBER)};
#undef UNDO_FUNC
#undef UNDO_MEMBER
#undef UNDO_MEMBERS
constexpr InterfaceDesc undoInterface{"IUndoAPI", IID_IUndoAPI, InterfaceKind::Dual, funcs};

}  // namespace

const host_faces::SubObjectFace& UndoAPI::face() {
    static const host_faces::SubObjectFace f(members, undoInterface, "UndoAPI", IID__UndoAPI, CLSID_UndoAPI,
                                             LIBID_UndoAPI);
    return f;
}

InterfaceMap UndoAPI::interface_map() {
    // One pointer can answer all three ids because a dual interface derives from IDispatch. The
    // array is static so that it outlives the call.
    static const InterfaceEntry map[] = {own<UndoAPI, IUndoAPI>(IID_IUndoAPI), own<UndoAPI, IUndoAPI>(IID__UndoAPI),
                                         own<UndoAPI, IUndoAPI>(IID_IDispatch)};
    return map;
}

const MemberTable& UndoAPI::member_table() { return face().all(); }

HRESULT UndoAPI::AddNewRecordUpdate(IDispatch** DB, IDispatch** Tbl) {
    return change(DB, Tbl, &UNDO_MODULE::AddNewRecordUpdate);
}

HRESULT UndoAPI::EditRecord(IDispatch** DB, IDispatch** Tbl) { return change(DB, Tbl, &UNDO_MODULE::EditRecord); }

HRESULT UndoAPI::DeleteRecord(IDispatch** DB, IDispatch** Tbl) { return change(DB, Tbl, &UNDO_MODULE::DeleteRecord); }

HRESULT UndoAPI::SerialiseFeature(VARIANT* AreaID, VARIANT* ID, BSTR* result) {
    return run([&] {
        // Both ids are converted before the module is called, so text "12" works as 12 and an
        // unusable id serialises nothing.
        std::int32_t area = vb::CLng(phrasebook::valueOf(*AreaID)), id = vb::CLng(phrasebook::valueOf(*ID));
        *result = bstr_from_utf8(UNDO_MODULE::SerialiseFeature(area, id));
    });
}

HRESULT UndoAPI::UndoExtractField(VARIANT t, VARIANT f, VARIANT v, VARIANT sep) {
    return run([&] {
        // Three of the arguments become text, so a 7 passed as f arrives as "7"; v stays a
        // Variant.
        std::string text = vb::CStr(t), name = vb::CStr(f);
        Variant value(v);
        UNDO_MODULE::UndoExtractField(text, name, value, vb::CStr(sep));
    });
}
