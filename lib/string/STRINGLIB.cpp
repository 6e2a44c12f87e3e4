// The string module: StandardFormat and cStringFunctions as automation classes with their
// dual interfaces, the
// type library and the registry scripts.
#include "lib/string/STRINGLIB.h"

#include "lib/string/STDFMT_MODULE.h"
#include "lib/string/STRING_MODULE.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

using namespace platform::com;
using phrasebook::guarded;
using phrasebook::i2Arg;
using phrasebook::i4Arg;
using phrasebook::returnText;
using phrasebook::setTextArg;
using phrasebook::textArg;
using phrasebook::valueOf;

namespace stringlib {
namespace {

// Marks a parameter as passed by reference. Several bodies below write their result back into such
// an argument, so dropping the mark from one of those would change what the caller gets back.
constexpr unsigned R = PARAM_BYREF;
// Shared by token and StrippedToken. The tables here list the inputs in the order in which the
// member bodies index them, c.arg(0) first, with the return value last, so reordering a table
// means renumbering its body too.
constexpr ParamDesc pToken[] = {{"a", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pToken2[] = {{"a", VT_BSTR, R}, {"t", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
// pos is by reference because the body stores the advanced position in it, which lets a caller
// step through a text by calling again with the same variable.
constexpr ParamDesc pToken2At[] = {
    {"a", VT_BSTR, R}, {"t", VT_BSTR, R}, {"pos", VT_I2, R}, {"pVal", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc pWithout[] = {{"thePath", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pWith[] = {{"aString", VT_BSTR}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pFormatNumber[] = {{"Value", VT_VARIANT, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pIs[] = {{"c", VT_BSTR, R}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc pOccurrences[] = {{"Source", VT_BSTR, R}, {"char", VT_BSTR, R}, {"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pPad[] = {
    {"t", VT_BSTR, R}, {"padLen", VT_I4, R}, {"char", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pRemoveChar[] = {
    {"theString", VT_BSTR, R}, {"theChar", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pRemoveNonAlpha[] = {
    {"theString", VT_BSTR}, {"extra", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
// charsToRemove may be left out; the member body tests for that with c.missing(1) and then falls
// back on the C++ default of one blank.
constexpr ParamDesc pRemovePrevailing[] = {{"theString", VT_BSTR, R},
                                           {"charsToRemove", VT_BSTR, R | PARAM_OPTIONAL},
                                           {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pReverse[] = {{"s", VT_BSTR, R}, {"chunk", VT_I2, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pRInStr[] = {{"s", VT_BSTR, R}, {"ss", VT_BSTR, R}, {"pVal", VT_I2, PARAM_RETVAL}};
// There is no return value entry: the changed text goes back through subs, which must therefore
// stay by reference.
constexpr ParamDesc pSearchAndReplace[] = {{"subs", VT_BSTR, R}, {"search", VT_BSTR, R}, {"replace", VT_BSTR, R}};
constexpr ParamDesc pSubstitute[] = {{"the_string", VT_BSTR, R},
                                     {"old_char", VT_BSTR, R},
                                     {"new_char", VT_BSTR, R},
                                     {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pCycle[] = {{"s", VT_BSTR, R}, {"Shift", VT_I4, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};

// One list of name and parameter table pairs, expanded through X into the type library's function
// descriptions. stringMembers further down repeats the same names, tables and order by hand, and
// both use automatic ids, so a member added, moved or renamed here needs the same change there.
#define STR_FUNCS(X)                                          \
    X("token", pToken) X("Token2", pToken2) X("Token2At", pToken2At)                           \
    X("WithoutTrailingBackslash", pWithout) X("WithTrailingBackslash", pWith)                  \
    X("FormatNumber", pFormatNumber) X("IsAlpha", pIs) X("IsAlphaNum", pIs) X("IsDigit", pIs)  \
    X("OccurrencesOf", pOccurrences) X("Pad", pPad) X("RemoveChar", pRemoveChar)              \
    X("RemoveNonAlpha", pRemoveNonAlpha) X("RemovePrevailingChars", pRemovePrevailing)        \
    X("ReverseString", pReverse) X("RInStr", pRInStr) X("SearchAndReplace", pSearchAndReplace) \
    X("StrippedToken", pToken) X("SubstituteChar", pSubstitute) X("CycleString", pCycle)
#define STR_FUNC_DESC(NAME, PARAMS) {NAME, DISPID_AUTO, INVOKE_FUNC, PARAMS},
constexpr FuncDesc stringFuncs[] = {STR_FUNCS(STR_FUNC_DESC)};
#undef STR_FUNC_DESC

// The template sits at index 0 and the nine optional arguments at 1 to 9, so the number in a1 to
// a9 is also the argument's index in the StdFmt body.
constexpr ParamDesc pStdFmt[] = {{"f", VT_BSTR, R},
                                 {"a1", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"a2", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"a3", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"a4", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"a5", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"a6", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"a7", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"A8", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"a9", VT_VARIANT, R | PARAM_OPTIONAL},
                                 {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pStdFmtArray[] = {
    {"f", VT_BSTR, R}, {"args", VT_VARIANT, R}, {"pVal", VT_VARIANT, PARAM_RETVAL}};
constexpr FuncDesc formatFuncs[] = {
    {"StdFmt", DISPID_AUTO, INVOKE_FUNC, pStdFmt},
    {"StdFmtArray", DISPID_AUTO, INVOKE_FUNC, pStdFmtArray},
};
// The descriptions are chained by address: parameters into functions, functions into an interface,
// interfaces into a class, classes into the library. They have to remain objects with static
// storage, since each level only points at the one below.
constexpr InterfaceDesc formatInterface{"_StandardFormat", IID__StandardFormat, InterfaceKind::Dual, formatFuncs};
constexpr InterfaceDesc stringInterface{"_cStringFunctions", IID__cStringFunctions, InterfaceKind::Dual, stringFuncs};
constexpr ImplDesc stringImpls[] = {{&stringInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc formatImpls[] = {{&formatInterface, IMPLTYPEFLAG_FDEFAULT}};
constexpr CoClassDesc coclasses[] = {
    {"StandardFormat", CLSID_StandardFormat, true, formatImpls},
    {"cStringFunctions", CLSID_cStringFunctions, true, stringImpls},
};
constexpr const InterfaceDesc* interfaces[] = {&formatInterface, &stringInterface};
constexpr TypeLibDesc library{"string", LIBID_string, 1, 0, 0x409, "string", coclasses, interfaces};

class StringFunctionsObject final : public phrasebook::DualObject<StringFunctionsObject, IID__cStringFunctions> {
public:
    using DualObject::DualObject;
    static const MemberTable& member_table();

private:
    // Never used by name, but needed: its constructor runs initStringFunctions, so creating this
    // automation object is what gives the current thread's library translator its database. The
    // text routines themselves are free functions and need no object.
    cStringFunctions functions_;
};

// Runs a member body under the library's source name and turns the outcome into an HRESULT, so the
// bodies can simply throw. For example, error 9 raised by StdFmtArray reaches a late-bound caller
// as 0x800A0009.
template <class F>
HRESULT run(F&& body) {
    return guarded("string", std::forward<F>(body));
}
// Gives argument i as a string of its own. Changing that string does not touch the caller's
// argument; a body that has to do so must call setTextArg afterwards.
std::string t(const Call& c, UINT i) { return textArg(c.arg(i)); }

// Wraps a braced body in a lambda that ignores the object pointer. Braces do not protect commas
// from the preprocessor, so a comma inside a body must stand within parentheses: a call such as
// t(c, 1) is fine, while a declaration such as "int x, y;" would be split into two macro
// arguments.
#define STR_MEMBER(NAME, PARAMS, BODY) \
    {NAME, DISPID_AUTO, INVOKE_FUNC, PARAMS, [](void*, const Call& c) { return run([&] BODY); }}

// Members that consume text work on a local copy, write the remainder back and then return the
// piece: token on "a<tab>b" leaves "b" in the argument and returns "a". If the routine throws, the
// write-back is not reached and the argument keeps its value. Token2At stores the new position
// only when the caller passed a 16-bit integer by reference; for another type the advance is
// dropped. The members with integer results set the type tag and value directly.
constexpr Member stringMembers[] = {
    STR_MEMBER("token", pToken, {
        std::string a = t(c, 0);
        const std::string head = token(a);
        setTextArg(c.arg(0), a);
        returnText(c, head);
    }),
    STR_MEMBER("Token2", pToken2, {
        std::string a = t(c, 0);
        const std::string head = Token2(a, t(c, 1));
        setTextArg(c.arg(0), a);
        returnText(c, head);
    }),
    STR_MEMBER("Token2At", pToken2At, {
        std::int16_t pos = i2Arg(c.arg(2));
        const std::string piece = Token2At(t(c, 0), t(c, 1), pos);
        if (c.arg(2).vt == (VT_BYREF | VT_I2)) *c.arg(2).piVal = pos;
        returnText(c, piece);
    }),
    STR_MEMBER("WithoutTrailingBackslash", pWithout, { returnText(c, WithoutTrailingBackslash(t(c, 0))); }),
    STR_MEMBER("WithTrailingBackslash", pWith, { returnText(c, WithTrailingBackslash(t(c, 0))); }),
    STR_MEMBER("FormatNumber", pFormatNumber, { returnText(c, FormatNumber(valueOf(c.arg(0)))); }),
    STR_MEMBER("IsAlpha", pIs, { c.return_bool(IsAlpha(t(c, 0))); }),
    STR_MEMBER("IsAlphaNum", pIs, { c.return_bool(IsAlphaNum(t(c, 0))); }),
    STR_MEMBER("IsDigit", pIs, { c.return_bool(IsDigit(t(c, 0))); }),
    STR_MEMBER("OccurrencesOf", pOccurrences, {
        c.result->vt = VT_I2;
        c.result->iVal = OccurrencesOf(t(c, 0), t(c, 1));
    }),
    STR_MEMBER("Pad", pPad, { returnText(c, Pad(t(c, 0), i4Arg(c.arg(1)), t(c, 2))); }),
    STR_MEMBER("RemoveChar", pRemoveChar, { returnText(c, RemoveChar(t(c, 0), t(c, 1))); }),
    STR_MEMBER("RemoveNonAlpha", pRemoveNonAlpha, { returnText(c, RemoveNonAlpha(t(c, 0), t(c, 1))); }),
    STR_MEMBER("RemovePrevailingChars", pRemovePrevailing, {
        returnText(c, c.missing(1) ? RemovePrevailingChars(t(c, 0)) : RemovePrevailingChars(t(c, 0), t(c, 1)));
    }),
    STR_MEMBER("ReverseString", pReverse, { returnText(c, ReverseString(t(c, 0), i2Arg(c.arg(1)))); }),
    STR_MEMBER("RInStr", pRInStr, {
        c.result->vt = VT_I2;
        c.result->iVal = RInStr(t(c, 0), t(c, 1));
    }),
    STR_MEMBER("SearchAndReplace", pSearchAndReplace, {
        std::string subs = t(c, 0);
        SearchAndReplace(subs, t(c, 1), t(c, 2));
        setTextArg(c.arg(0), subs);
    }),
    STR_MEMBER("StrippedToken", pToken, {
        std::string a = t(c, 0);
        const std::string head = StrippedToken(a);
        setTextArg(c.arg(0), a);
        returnText(c, head);
    }),
    STR_MEMBER("SubstituteChar", pSubstitute, { returnText(c, SubstituteChar(t(c, 0), t(c, 1), t(c, 2))); }),
    STR_MEMBER("CycleString", pCycle, { returnText(c, CycleString(t(c, 0), i4Arg(c.arg(1)))); }),
};
#undef STR_MEMBER

const MemberTable& StringFunctionsObject::member_table() {
    // Built on the first call and kept for the life of the module. The language guarantees that
    // concurrent first calls construct it once. It ties the bodies to the interface description,
    // so the two must list the same members.
    static const MemberTable table(stringMembers, &stringInterface);
    return table;
}

// Holds no state: each call formats through a temporary StandardFormat. Unlike
// StringFunctionsObject, creating one does not run initStringFunctions.
class StandardFormatObject final : public phrasebook::DualObject<StandardFormatObject, IID__StandardFormat> {
public:
    using DualObject::DualObject;
    static const MemberTable& member_table();
};

constexpr Member formatMembers[] = {
    {"StdFmt", DISPID_AUTO, INVOKE_FUNC, pStdFmt,
     [](void*, const Call& c) {
         return run([&] {
             std::vector<Variant> args;
             // Starts at 1 because index 0 is the template. An omitted argument in the middle
             // still takes its place: for "^1-^3" with "a", missing and "c", three entries are
             // passed and ^3 still finds "c".
             for (UINT i = 1; i < c.count && i <= 9; ++i) args.emplace_back(valueOf(c.arg(i)));
             returnText(c, StandardFormat().StdFmt(t(c, 0), args));
         });
     }},
    {"StdFmtArray", DISPID_AUTO, INVOKE_FUNC, pStdFmtArray,
     [](void*, const Call& c) {
         return run([&] {
             const VARIANT& v = valueOf(c.arg(1));
             // Must come before the union is read, as the array pointers mean something only when
             // the array bit is set.
             if (!(v.vt & VT_ARRAY)) platform::vb::raise(platform::vb::err::TypeMismatch);
             // A by-reference array holds a pointer to the array pointer and needs one more step;
             // a null outer pointer is passed on as a null array. The array is only borrowed here
             // and stays with the caller.
             SAFEARRAY* array = (v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
             returnText(c, StandardFormat().StdFmtArray(t(c, 0), array));
         });
     }},
};

const MemberTable& StandardFormatObject::member_table() {
    static const MemberTable table(formatMembers, &formatInterface);
    return table;
}

// One literal for both class scripts, so the two registrations name the same type library.
#define STRING_LIBID "{A7AE0BB0-9537-FCB3-CBAD-833861EE840E}"

// Each row pairs a class id with its creator and its registry script. The script carries the class
// id as text beside the constant, so a changed id has to be changed in both.
const ModuleClass classes[] = {
    {CLSID_StandardFormat, &phrasebook::makeObject<StandardFormatObject>, false,
     PHRASEBOOK_CLASS_SCRIPT("string", "StandardFormat", "{A7AE0BC1-9537-FCB3-CBAD-833861EE840E}", STRING_LIBID)},
    {CLSID_cStringFunctions, &phrasebook::makeObject<StringFunctionsObject>, false,
     PHRASEBOOK_CLASS_SCRIPT("string", "cStringFunctions", "{A7AE0BBE-9537-FCB3-CBAD-833861EE840E}", STRING_LIBID)},
};

}  // namespace
}  // namespace stringlib

// Stands outside the namespaces, hence the qualified names. The class table has internal linkage,
// so this line must stay in the same source file as the table.
ORB_COM_MODULE(stringlib::classes, &stringlib::library)
