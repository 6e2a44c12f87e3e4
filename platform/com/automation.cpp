/*
 * Answers IDispatch lookups and calls from a table of members. The MemberTable constructor indexes
 * the table by folded name and by DISPID; ids_of_names uses the first index, invoke the second. A
 * call picks one entry, checks the argument count, lays the arguments out in declaration order,
 * converts those of another type into local variants, runs the invoker and copies converted
 * by-reference values back. The thread's error information is cleared just before the invoker runs
 * and collected if it fails, so the caller receives details of this call alone. The table refers
 * to the member array without copying it, so that array must outlive it.
 */
#include "platform/com/automation.h"

#include <cstdio>

#include "platform/com/errorinfo.h"

namespace platform::com {

// Frees the three strings and zeroes the structure, so clearing it a second time frees nothing.
void clear_excepinfo(EXCEPINFO* info) {
    if (!info) return;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}

// Allocates a new string that passes to the caller with the result. The old result is overwritten
// without being freed, which relies on it being empty on entry.
void Call::return_text(std::u16string_view v) const {
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocStringLen(v.data(), static_cast<UINT>(v.size()));
}

// The added reference belongs to the result, so the invoker keeps its own. A null pointer is
// returned as a VT_DISPATCH holding null, not as an empty value.
void Call::return_dispatch(IDispatch* v) const {
    if (v) v->AddRef();
    result->vt = VT_DISPATCH;
    result->pdispVal = v;
}

namespace {

// Lowers A to Z and leaves other characters alone, independent of locale. The index keys and the
// looked-up names must both pass through here, or lookups would miss.
std::u16string folded(std::u16string_view name) {
    std::u16string s(name);
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

// Compares without allocating, taking each byte of b as one character; this suits ASCII names, not
// multi-byte UTF-8.
bool same_name16(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        // Going through unsigned char keeps a byte above 127 from being sign-extended.
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

bool is_param_missing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Replaces what a by-reference argument points at by `value` (of the reference's own type),
// freeing what it held there.
void store_through(const VARIANT& ref, Variant& value) {
    // Without the by-reference flag the type says which pointer of the union is valid.
    VARTYPE base = static_cast<VARTYPE>(ref.vt & ~VT_BYREF);
    switch (base) {
    case VT_BSTR:
        SysFreeString(*ref.pbstrVal);
        *ref.pbstrVal = std::exchange(value.bstrVal, nullptr);
        break;
    case VT_DISPATCH:
        if (*ref.ppdispVal) (*ref.ppdispVal)->Release();
        *ref.ppdispVal = std::exchange(value.pdispVal, nullptr);
        break;
    case VT_UNKNOWN:
        if (*ref.ppunkVal) (*ref.ppunkVal)->Release();
        *ref.ppunkVal = std::exchange(value.punkVal, nullptr);
        break;
    case VT_VARIANT:
        // The caller's variant takes over the new value whole, with its type, so its old content
        // has to be released first.
        VariantClear(ref.pvarVal);
        value.detach(ref.pvarVal);
        return;
    case VT_I2: *ref.piVal = value.iVal; break;
    case VT_I4: *ref.plVal = value.lVal; break;
    case VT_R4: *ref.pfltVal = value.fltVal; break;
    case VT_R8: *ref.pdblVal = value.dblVal; break;
    case VT_CY: *ref.pcyVal = value.cyVal; break;
    case VT_DATE: *ref.pdate = value.date; break;
    case VT_BOOL: *ref.pboolVal = value.boolVal; break;
    case VT_ERROR: *ref.pscode = value.scode; break;
    case VT_UI1: *ref.pbVal = value.bVal; break;
    // For a type not listed the caller's value is left alone and `value` keeps its content, which
    // its destructor then releases.
    default: return;
    }
    // The content now belongs to the caller; marking the source empty leaves its destructor
    // nothing to free.
    value.vt = VT_EMPTY;
}

// The value a by-reference argument points at, as a by-value copy.
HRESULT read_through(const VARIANT& src, VARIANT& out) {
    // A referenced variant is copied with whatever type it holds. A reference to a plain type goes
    // through VariantChangeType, which follows the pointer: VT_BYREF | VT_I4 becomes VT_I4.
    if (src.vt == (VT_BYREF | VT_VARIANT)) return VariantCopy(&out, src.pvarVal);
    if (src.vt & VT_BYREF) return VariantChangeType(&out, &src, 0, static_cast<VARTYPE>(src.vt & ~VT_BYREF));
    return VariantCopy(&out, &src);
}

// Turns a failing invoker's code into the answer of Invoke. With an EXCEPINFO the code moves to
// scode and DISP_E_EXCEPTION is returned, so the caller can tell a member's own failure from a
// failed dispatch.
HRESULT fail_exception(HRESULT hr, EXCEPINFO* exception) {
    if (!exception) return hr;
    *exception = EXCEPINFO{};
    exception->scode = hr;
    if (Ptr<IErrorInfo> info = take_error_info()) {
        // The strings received here belong to the EXCEPINFO from now on and are freed with
        // clear_excepinfo.
        info->GetSource(&exception->bstrSource);
        info->GetDescription(&exception->bstrDescription);
        info->GetHelpFile(&exception->bstrHelpFile);
        info->GetHelpContext(&exception->dwHelpContext);
    }
    return DISP_E_EXCEPTION;
}

}  // namespace

MemberTable::MemberTable(std::span<const Member> members, const InterfaceDesc* itf)
    : members_(members), itf_(itf) {
    ids_.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        DISPID id = member_dispid(members, i);
        ids_.push_back(id);
        // emplace keeps the first entry for a name. The get and put of one property share a name,
        // so they need the same DISPID for both to be reachable by that name.
        by_name_.emplace(folded(utf16_from_utf8(members[i].name)), id);
        // Entries with one DISPID share a Slots record holding the table index for each kind. -1
        // means no such kind, and the first entry of a kind wins over later ones.
        Slots& s = by_id_[id];
        int index = static_cast<int>(i);
        switch (members[i].kind) {
        case INVOKE_FUNC: if (s.method < 0) s.method = index; break;
        case INVOKE_PROPERTYGET: if (s.get < 0) s.get = index; break;
        case INVOKE_PROPERTYPUT: if (s.put < 0) s.put = index; break;
        case INVOKE_PROPERTYPUTREF: if (s.putref < 0) s.putref = index; break;
        default: break;
        }
    }
}

DISPID MemberTable::id_of(std::u16string_view name) const {
    auto it = by_name_.find(folded(name));
    return it == by_name_.end() ? DISPID_UNKNOWN : it->second;
}

// The first name is the member, the others are its parameters. After an unknown name the loop
// carries on, so each id is filled in even when the result is DISP_E_UNKNOWNNAME.
HRESULT MemberTable::ids_of_names(LPOLESTR* names, UINT count, DISPID* ids) const {
    if (count == 0) return S_OK;
    if (!names || !ids) return E_INVALIDARG;
    HRESULT hr = S_OK;
    ids[0] = names[0] ? id_of(std::u16string_view(names[0])) : DISPID_UNKNOWN;
    if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // Parameter names: their index among the member's parameters.
    for (UINT n = 1; n < count; ++n) {
        ids[n] = DISPID_UNKNOWN;
        if (ids[0] != DISPID_UNKNOWN && names[n]) {
            std::u16string_view wanted(names[n]);
            // Searches each entry that has the member's DISPID, since a get and a put may declare
            // different parameters; the first match is kept.
            for (std::size_t i = 0; i < members_.size() && ids[n] == DISPID_UNKNOWN; ++i) {
                if (ids_[i] != ids[0]) continue;
                for (std::size_t p = 0; p < members_[i].params.size(); ++p)
                    if (same_name16(wanted, members_[i].params[p].name)) {
                        ids[n] = static_cast<DISPID>(p);
                        break;
                    }
            }
        }
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Runs in stages: choose the entry, check named arguments and counts, build args, call, write
// back. Failures before the call leave the caller's result and by-reference values untouched.
HRESULT MemberTable::invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argError) const {
    auto found = by_id_.find(id);
    if (found == by_id_.end()) return DISP_E_MEMBERNOTFOUND;
    const Slots& slots = found->second;
    static DISPPARAMS none{};
    if (!params) params = &none;
    // Checked before anything is read from the arrays, since the later steps index them by these
    // counts.
    if ((params->cArgs && !params->rgvarg) || (params->cNamedArgs && !params->rgdispidNamedArgs) ||
        params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;

    int index = -1;
    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (put) {
        bool object = params->cArgs > 0 && (params->rgvarg[0].vt & VT_TYPEMASK) == VT_DISPATCH;
        // With both put flags set, an object value prefers the putref entry and falls back to put;
        // a string value goes straight to put. With the putref flag alone there is no fallback.
        if ((flags & DISPATCH_PROPERTYPUTREF) && (!(flags & DISPATCH_PROPERTYPUT) || object)) index = slots.putref;
        if (index < 0 && (flags & DISPATCH_PROPERTYPUT)) index = slots.put;
    } else {
        // Callers may set the method and get flags together when they cannot tell which one a name
        // is; the method is tried first.
        if (flags & DISPATCH_METHOD) index = slots.method;
        if (index < 0 && (flags & DISPATCH_PROPERTYGET)) index = slots.get;
    }
    if (index < 0) return DISP_E_MEMBERNOTFOUND;
    const Member& member = members_[static_cast<std::size_t>(index)];

    if (put) {
        if (params->cNamedArgs == 0) return DISP_E_PARAMNOTFOUND;
        if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_NONAMEDARGS;
    } else if (params->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }

    // The parameters the caller passes, in order.
    const ParamDesc* declared[32];
    // Counts the declared parameters without the retval ones. More than 32 are refused because the
    // local arrays below have that size.
    UINT n = 0;
    for (const ParamDesc& p : member.params) {
        if (p.flags & PARAM_RETVAL) continue;
        if (n == 32) return DISP_E_BADPARAMCOUNT;
        declared[n++] = &p;
    }
    UINT cArgs = params->cArgs;
    // The value of a put is not positional: it is the last declared parameter but sits in
    // rgvarg[0].
    UINT positional = put ? (cArgs == 0 ? 0 : cArgs - 1) : cArgs;
    UINT positionalDeclared = put ? (n == 0 ? 0 : n - 1) : n;
    if ((put && (cArgs == 0 || n == 0)) || positional > positionalDeclared) return DISP_E_BADPARAMCOUNT;
    // Parameters left off the end must be optional. With three declared and one passed, the second
    // and third both need PARAM_OPTIONAL.
    for (UINT j = positional; j < positionalDeclared; ++j)
        if (!(declared[j]->flags & PARAM_OPTIONAL)) return DISP_E_BADPARAMCOUNT;

    // Converted values, made only for the arguments that need them and cleared on the way out.
    VARIANT locals[32];
    // Releases the converted values on each way out of the function. The count is held by
    // reference so that the destructor sees its final value, not the zero at the start.
    struct Clear {
        VARIANT* v;
        UINT& n;
        ~Clear() { for (UINT i = 0; i < n; ++i) VariantClear(&v[i]); }
    };
    UINT made = 0;
    Clear clearLocals{locals, made};
    VARIANT args[32];
    UINT source[32];  // index in rgvarg, or UINT(-1) for an omitted one
    for (UINT j = 0; j < n; ++j) {
        const ParamDesc& p = *declared[j];
        UINT at;
        // Undoes the reversed argument order. For a put with one index, rgvarg holds the value at
        // 0 and the index at 1: parameter 0 reads 2 - 1 - 0 = 1, and the last parameter reads 0.
        if (put && j == n - 1) at = 0;
        else if (j < positional) at = cArgs - 1 - j;
        else at = UINT(-1);
        source[j] = at;
        if (at == UINT(-1)) {
            args[j].vt = VT_ERROR;
            args[j].scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        const VARIANT& src = params->rgvarg[at];
        // A caller can also omit an argument in the middle by passing the missing marker itself,
        // directly or by reference.
        if (is_param_missing(src) || (src.vt == (VT_BYREF | VT_ERROR) && *src.pscode == DISP_E_PARAMNOTFOUND)) {
            if (!(p.flags & PARAM_OPTIONAL)) {
                if (argError) *argError = at;
                return DISP_E_PARAMNOTFOUND;
            }
            args[j].vt = VT_ERROR;
            args[j].scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        bool byref = (p.flags & PARAM_BYREF) != 0;
        if (byref && src.vt == (VT_BYREF | p.vt)) {
            args[j] = src;  // the callee writes straight into the caller's value
            continue;
        }
        if (!byref && (src.vt == p.vt || (p.vt == VT_VARIANT && !(src.vt & VT_BYREF)))) {
            args[j] = src;  // borrowed as it stands, as the caller's arguments always are
            continue;
        }
        // Initialises the locals up to j, including those skipped, so the cleared range has no
        // gaps. If the first conversion is at j = 2, locals 0 to 2 are initialised and made
        // becomes 3.
        for (; made <= j; ++made) VariantInit(&locals[made]);
        HRESULT hr;
        if (p.vt == VT_VARIANT) hr = read_through(src, locals[j]);
        else hr = VariantChangeType(&locals[j], &src, 0, p.vt);
        if (FAILED(hr)) {
            if (argError) *argError = at;
            // Overflow keeps its own code; other conversion failures are reported as a type
            // mismatch.
            return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
        if (byref) {
            args[j].vt = static_cast<VARTYPE>(VT_BYREF | p.vt);
            // A VT_VARIANT reference points at the whole local. For other types the address of
            // lVal serves, since the value members of the union share one address.
            args[j].byref = p.vt == VT_VARIANT ? static_cast<void*>(&locals[j]) : static_cast<void*>(&locals[j].lVal);
        } else {
            args[j] = locals[j];  // borrowed: locals[j] keeps ownership
        }
    }

    set_error_info(nullptr);  // what the member sets is about this call only
    Variant scratch;
    // VariantInit does not free earlier content, so a caller's result is treated as uninitialised.
    // Without a result, scratch receives the value and releases it.
    if (result) VariantInit(result);
    else result = &scratch;
    Call call{args, n, result};
    HRESULT hr = member.invoke(self, call);
    // A failing member leaves no result, and values converted for by-reference parameters are not
    // copied back.
    if (FAILED(hr)) {
        VariantClear(result);
        return fail_exception(hr, exception);
    }

    // Converted by-reference arguments go back to the caller in the caller's type.
    for (UINT j = 0; j < n; ++j) {
        if (!(declared[j]->flags & PARAM_BYREF) || source[j] == UINT(-1)) continue;
        const VARIANT& src = params->rgvarg[source[j]];
        // Nothing is copied back when the caller passed a plain value, when the callee wrote
        // straight into the caller's storage, or when the argument was missing.
        if (!(src.vt & VT_BYREF) || args[j].byref == src.byref || args[j].vt == VT_ERROR) continue;
        VARTYPE to = static_cast<VARTYPE>(src.vt & ~VT_BYREF);
        Variant back;
        if (to == VT_VARIANT) {
            VariantCopy(&back, &locals[j]);
        } else if (FAILED(VariantChangeType(&back, &locals[j], 0, to))) {
            // A value that cannot be converted to the caller's type leaves the caller's variable
            // as it was; the call still counts as successful.
            continue;
        }
        // For example, a caller's string "12" passed to a by-reference VT_I4 parameter is
        // converted to 12; if the member sets 13, the caller's old string is freed and replaced by
        // "13".
        store_through(src, back);
    }
    return hr;
}

// Compares by position, so one inserted member shows up as differences in the slots after it too.
std::vector<std::string> member_table_differences(const MemberTable& table, const InterfaceDesc& itf) {
    std::vector<std::string> out;
    auto members = table.members();
    if (members.size() != itf.members.size())
        out.push_back("count: table " + std::to_string(members.size()) + ", interface " +
                      std::to_string(itf.members.size()));
    // Stops at the shorter table; the surplus is reported by the count line alone.
    std::size_t count = std::min(members.size(), itf.members.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Member& m = members[i];
        const FuncDesc& f = itf.members[i];
        std::string at = "slot " + std::to_string(i) + " (" + f.name + "): ";
        if (std::string_view(m.name) != f.name) out.push_back(at + "name " + m.name);
        DISPID want = member_dispid(itf.members, i);
        if (table.dispid(i) != want) {
            char text[64];
            std::snprintf(text, sizeof text, "dispid 0x%08X, interface 0x%08X", static_cast<unsigned>(table.dispid(i)),
                          static_cast<unsigned>(want));
            out.push_back(at + text);
        }
        if (m.kind != f.kind)
            out.push_back(at + "kind " + std::to_string(m.kind) + ", interface " + std::to_string(f.kind));
        if (m.params.size() != f.params.size()) {
            out.push_back(at + "parameters " + std::to_string(m.params.size()) + ", interface " +
                          std::to_string(f.params.size()));
            // With different parameter counts the positions no longer correspond, so the pairwise
            // check is skipped.
            continue;
        }
        for (std::size_t p = 0; p < m.params.size(); ++p)
            if (m.params[p].vt != f.params[p].vt || m.params[p].flags != f.params[p].flags)
                out.push_back(at + "parameter " + std::to_string(p) + " type or flags");
    }
    return out;
}

}  // namespace platform::com
