#include "platform/com/variant.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>

#include "platform/com/oledate.h"
#include "platform/com/safearray.h"

namespace platform::com {

namespace {

// Element types that a VARIANT can hold by value, by reference or in an array.
bool is_value_type(VARTYPE t) {
    switch (t) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BSTR:
    case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_UI1:
        return true;
    default:
        return false;
    }
}

bool is_holdable(VARTYPE vt) {
    const VARTYPE base = vt & VT_TYPEMASK;
    switch (vt & ~VT_TYPEMASK) {
    case 0:
        return base == VT_EMPTY || base == VT_NULL || is_value_type(base);
    case VT_BYREF:
    case VT_ARRAY:
    case VT_ARRAY | VT_BYREF:
        return base == VT_VARIANT || is_value_type(base);
    default:
        return false;
    }
}

// ---- Numbers in text, English format ----

bool is_space(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trim(std::u16string_view t) {
    while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
    while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
    return t;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// [+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit, spaces around.
HRESULT parse_number(std::u16string_view text, double& out) {
    text = trim(text);
    std::string s;
    for (char16_t c : text) {
        if (c >= 0x80) return DISP_E_TYPEMISMATCH;
        s.push_back(static_cast<char>(c));
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t start = i;
    // Decimal position of the leading significant digit, to tell underflow from overflow.
    long lead = 0;
    bool seen_point = false, seen_digit = false, seen_significant = false;
    long int_digits = 0, zeros_after_point = 0;
    for (; i < s.size() && (is_digit(s[i]) || (s[i] == '.' && !seen_point)); ++i) {
        if (s[i] == '.') { seen_point = true; continue; }
        seen_digit = true;
        if (s[i] != '0') seen_significant = true;
        if (!seen_point) { if (seen_significant) ++int_digits; }
        else if (!seen_significant) ++zeros_after_point;
    }
    if (!seen_digit) return DISP_E_TYPEMISMATCH;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        if (i >= s.size() || !is_digit(s[i])) return DISP_E_TYPEMISMATCH;
        for (; i < s.size() && is_digit(s[i]); ++i)
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        if (exp_negative) exponent = -exponent;
    }
    if (i != s.size()) return DISP_E_TYPEMISMATCH;
    lead = (int_digits > 0 ? int_digits - 1 : -(zeros_after_point + 1)) + exponent;

    double value = 0;
    auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (!seen_significant || lead < 0) value = 0;  // too small: reads as zero
        else return DISP_E_OVERFLOW;
    } else if (ec != std::errc() || end != s.data() + s.size()) {
        return DISP_E_TYPEMISMATCH;
    }
    out = negative ? -value : value;
    return S_OK;
}

bool equals_no_case(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<unsigned char>(b[i])) return false;
    }
    return true;
}

std::string format_real(double x, int digits) {
    if (x == 0) return "0";  // also -0
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
    std::string s(buf, ec == std::errc() ? end : buf);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

std::string format_currency(std::int64_t v) {
    const bool negative = v < 0;
    const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string s = negative ? "-" : "";
    s += std::to_string(a / 10000);
    if (std::uint64_t frac = a % 10000) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", static_cast<unsigned>(frac));
        s += buf;
        while (s.back() == '0') s.pop_back();
    }
    return s;
}

// ---- Dates in text: M/D/YYYY and h:mm:ss AM|PM out; that, YYYY-MM-DD and 24-hour times in ----

std::string format_date(const CivilTime& c) {
    const bool has_date = !(c.year == 1899 && c.month == 12 && c.day == 30);
    const bool has_time = c.hour || c.minute || c.second;
    char buf[64];
    std::string s;
    if (has_date) {
        std::snprintf(buf, sizeof buf, "%d/%d/%d", c.month, c.day, c.year);
        s = buf;
    }
    if (has_time || !has_date) {
        const int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
        std::snprintf(buf, sizeof buf, "%s%d:%02d:%02d %s", has_date ? " " : "", h12, c.minute, c.second,
                      c.hour < 12 ? "AM" : "PM");
        s += buf;
    }
    return s;
}

struct DateScanner {
    std::u16string_view t;
    std::size_t i = 0;
    void skip_spaces() { while (i < t.size() && is_space(t[i])) ++i; }
    bool number(int& out, int max_digits) {
        std::size_t start = i;
        long v = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && i - start < std::size_t(max_digits))
            v = v * 10 + (t[i++] - u'0');
        out = static_cast<int>(v);
        return i > start && !(i < t.size() && t[i] >= u'0' && t[i] <= u'9');
    }
    bool expect(char16_t c) {
        if (i < t.size() && t[i] == c) { ++i; return true; }
        return false;
    }
    bool at_end() const { return i == t.size(); }
};

HRESULT parse_date(std::u16string_view text, DATE& out) {
    DateScanner sc{trim(text)};
    CivilTime c;
    int a = 0, b = 0, y = 0;
    const std::size_t mark = sc.i;
    bool has_date = false;
    if (sc.number(a, 4)) {
        if (sc.expect(u'/') && sc.number(b, 2) && sc.expect(u'/') && sc.number(y, 4)) {
            c.month = a; c.day = b; c.year = y; has_date = true;
        } else {
            sc.i = mark;
            if (sc.number(y, 4) && sc.expect(u'-') && sc.number(a, 2) && sc.expect(u'-') && sc.number(b, 2)) {
                c.year = y; c.month = a; c.day = b; has_date = true;
            } else {
                sc.i = mark;
            }
        }
    }
    if (has_date) sc.skip_spaces();
    if (!sc.at_end()) {
        int h = 0, m = 0, s = 0;
        if (!(sc.number(h, 2) && sc.expect(u':') && sc.number(m, 2))) return DISP_E_TYPEMISMATCH;
        if (sc.expect(u':') && !sc.number(s, 2)) return DISP_E_TYPEMISMATCH;
        sc.skip_spaces();
        std::u16string_view rest = sc.t.substr(sc.i);
        if (!rest.empty()) {
            const bool am = equals_no_case(rest, "am"), pm = equals_no_case(rest, "pm");
            if ((!am && !pm) || h < 1 || h > 12) return DISP_E_TYPEMISMATCH;
            h = h % 12 + (pm ? 12 : 0);
        }
        c.hour = h; c.minute = m; c.second = s;
    } else if (!has_date) {
        return DISP_E_TYPEMISMATCH;
    }
    auto d = ole_date_from_civil(c);
    if (!d) return DISP_E_TYPEMISMATCH;
    out = *d;
    return S_OK;
}

// ---- Conversion ----

// Integer part of a currency value, rounded half to even.
std::int64_t currency_to_integer(std::int64_t v) {
    std::int64_t q = v / 10000, r = v % 10000;
    const std::int64_t step = v < 0 ? -1 : 1;
    const std::int64_t ar = r < 0 ? -r : r;
    if (ar > 5000 || (ar == 5000 && q % 2 != 0)) q += step;
    return q;
}

HRESULT integer_in_range(double r, double lo, double hi) {
    return std::isfinite(r) && r >= lo && r <= hi ? S_OK : DISP_E_OVERFLOW;
}

HRESULT set_bstr(VARIANT& out, const std::string& ascii) {
    std::u16string w(ascii.begin(), ascii.end());
    out.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
    if (!out.bstrVal) return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    return S_OK;
}

// A shallow by-value view of src with references read through; E_INVALIDARG for a null
// reference, DISP_E_BADVARTYPE for what cannot be held.
HRESULT resolve(const VARIANT* src, VARIANT& view) {
    if (!is_holdable(src->vt)) return DISP_E_BADVARTYPE;
    view = *src;
    if (!(src->vt & VT_BYREF)) return S_OK;
    if (!src->byref) return E_INVALIDARG;
    const VARTYPE base = src->vt & VT_TYPEMASK;
    if (src->vt & VT_ARRAY) {
        view.vt = src->vt & ~VT_BYREF;
        view.parray = *src->pparray;
        return S_OK;
    }
    view.vt = base;
    switch (base) {
    case VT_I2: view.iVal = *src->piVal; break;
    case VT_I4: view.lVal = *src->plVal; break;
    case VT_R4: view.fltVal = *src->pfltVal; break;
    case VT_R8: view.dblVal = *src->pdblVal; break;
    case VT_CY: view.cyVal = *src->pcyVal; break;
    case VT_DATE: view.date = *src->pdate; break;
    case VT_BSTR: view.bstrVal = *src->pbstrVal; break;
    case VT_DISPATCH: view.pdispVal = *src->ppdispVal; break;
    case VT_ERROR: view.scode = *src->pscode; break;
    case VT_BOOL: view.boolVal = *src->pboolVal; break;
    case VT_UNKNOWN: view.punkVal = *src->ppunkVal; break;
    case VT_UI1: view.bVal = *src->pbVal; break;
    case VT_VARIANT:
        // A variant reached by reference may hold a reference, but not to another variant
        // (that could loop).
        if (src->pvarVal->vt == (VT_BYREF | VT_VARIANT)) return DISP_E_BADVARTYPE;
        return resolve(src->pvarVal, view);
    }
    return S_OK;
}

enum class Kind { Empty, Null, Integer, Real, Currency, Text, Other };

Kind kind_of(VARTYPE t) {
    switch (t) {
    case VT_EMPTY: return Kind::Empty;
    case VT_NULL: return Kind::Null;
    case VT_I2: case VT_I4: case VT_UI1: case VT_BOOL: return Kind::Integer;
    case VT_R4: case VT_R8: case VT_DATE: return Kind::Real;
    case VT_CY: return Kind::Currency;
    case VT_BSTR: return Kind::Text;
    default: return Kind::Other;
    }
}

std::int64_t integer_of(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    case VT_BOOL: return v.boolVal;
    default: return 0;
    }
}

double real_of(const VARIANT& v) {
    switch (v.vt) {
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_DATE: return v.date;
    default: return 0;
    }
}

// A number from a numeric or text source as a double (currency scaled).
HRESULT number_of(const VARIANT& v, double& out) {
    switch (kind_of(v.vt)) {
    case Kind::Empty: out = 0; return S_OK;
    case Kind::Integer: out = static_cast<double>(integer_of(v)); return S_OK;
    case Kind::Real: out = real_of(v); return S_OK;
    case Kind::Currency: out = static_cast<double>(v.cyVal.int64) / 10000.0; return S_OK;
    case Kind::Text: return parse_number(bstr_view(v.bstrVal), out);
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT to_integer(const VARIANT& v, VARTYPE target, VARIANT& out) {
    std::int64_t n = 0;
    if (v.vt == VT_BOOL && target == VT_UI1) {
        n = static_cast<std::uint8_t>(v.boolVal);  // the low byte of -1
    } else if (kind_of(v.vt) == Kind::Integer) {
        n = integer_of(v);
    } else if (v.vt == VT_CY) {
        n = currency_to_integer(v.cyVal.int64);
    } else {
        double x;
        if (HRESULT hr = number_of(v, x); FAILED(hr)) return hr;
        x = round_half_even(x);
        if (HRESULT hr = integer_in_range(x, -2147483648.0, 2147483647.0); FAILED(hr)) return hr;
        n = static_cast<std::int64_t>(x);
    }
    switch (target) {
    case VT_I2:
        if (n < -32768 || n > 32767) return DISP_E_OVERFLOW;
        out.iVal = static_cast<std::int16_t>(n);
        break;
    case VT_I4:
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            return DISP_E_OVERFLOW;
        out.lVal = static_cast<std::int32_t>(n);
        break;
    case VT_UI1:
        if (n < 0 || n > 255) return DISP_E_OVERFLOW;
        out.bVal = static_cast<std::uint8_t>(n);
        break;
    }
    out.vt = target;
    return S_OK;
}

HRESULT to_real(const VARIANT& v, VARTYPE target, VARIANT& out) {
    double x;
    if (target == VT_DATE && v.vt == VT_BSTR) {
        if (HRESULT hr = parse_date(bstr_view(v.bstrVal), x); FAILED(hr)) return hr;
    } else if (HRESULT hr = number_of(v, x); FAILED(hr)) {
        return hr;
    }
    switch (target) {
    case VT_R4:
        if (std::isfinite(x) && std::fabs(x) > FLT_MAX) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(x);
        break;
    case VT_R8:
        out.dblVal = x;
        break;
    case VT_DATE:
        if (!(x >= OLE_DATE_MIN && x < OLE_DATE_LIMIT)) return DISP_E_OVERFLOW;
        out.date = x;
        break;
    }
    out.vt = target;
    return S_OK;
}

HRESULT to_currency(const VARIANT& v, VARIANT& out) {
    if (kind_of(v.vt) == Kind::Integer) {
        out.cyVal.int64 = integer_of(v) * 10000;
    } else {
        double x;
        if (HRESULT hr = number_of(v, x); FAILED(hr)) return hr;
        x = round_half_even(x * 10000.0);
        if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return DISP_E_OVERFLOW;
        out.cyVal.int64 = static_cast<std::int64_t>(x);
    }
    out.vt = VT_CY;
    return S_OK;
}

HRESULT to_bool(const VARIANT& v, VARIANT& out) {
    bool b;
    if (v.vt == VT_BSTR) {
        std::u16string_view t = trim(bstr_view(v.bstrVal));
        if (equals_no_case(t, "true")) {
            b = true;
        } else if (equals_no_case(t, "false")) {
            b = false;
        } else {
            double x;
            if (HRESULT hr = parse_number(t, x); FAILED(hr)) return hr;
            b = x != 0;
        }
    } else if (v.vt == VT_CY) {
        b = v.cyVal.int64 != 0;
    } else {
        double x;
        if (HRESULT hr = number_of(v, x); FAILED(hr)) return hr;
        b = x != 0;
    }
    out.boolVal = variant_bool(b);
    out.vt = VT_BOOL;
    return S_OK;
}

HRESULT to_text(const VARIANT& v, USHORT flags, VARIANT& out) {
    switch (v.vt) {
    case VT_EMPTY: return set_bstr(out, "");
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL) return set_bstr(out, v.boolVal ? "True" : "False");
        return set_bstr(out, v.boolVal ? "-1" : "0");
    case VT_I2: case VT_I4: case VT_UI1: return set_bstr(out, std::to_string(integer_of(v)));
    case VT_R8:
        if (!std::isfinite(v.dblVal)) return DISP_E_OVERFLOW;
        return set_bstr(out, format_real(v.dblVal, 15));
    case VT_R4:
        if (!std::isfinite(v.fltVal)) return DISP_E_OVERFLOW;
        return set_bstr(out, format_real(v.fltVal, 7));
    case VT_CY: return set_bstr(out, format_currency(v.cyVal.int64));
    case VT_DATE: {
        auto c = civil_from_ole_date(v.date);
        if (!c) return DISP_E_OVERFLOW;
        return set_bstr(out, format_date(*c));
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Converts a resolved by-value source into a clear out.
HRESULT convert(const VARIANT& v, USHORT flags, VARTYPE target, VARIANT& out) {
    if (v.vt == target) return VariantCopy(&out, &v);
    if (v.vt == VT_NULL) return DISP_E_TYPEMISMATCH;  // NULL holds no value to convert
    const Kind k = kind_of(v.vt);
    if (target == VT_EMPTY) return S_OK;  // the value is dropped
    if (target == VT_NULL) {
        if (k != Kind::Empty) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    // An object changes face by its own QueryInterface; Nothing stays Nothing.
    if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && (target == VT_DISPATCH || target == VT_UNKNOWN)) {
        IUnknown* object = v.vt == VT_DISPATCH ? static_cast<IUnknown*>(v.pdispVal) : v.punkVal;
        void* face = nullptr;
        if (object) {
            if (FAILED(object->QueryInterface(target == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &face)) || !face)
                return DISP_E_TYPEMISMATCH;
        }
        out.vt = target;
        if (target == VT_DISPATCH) out.pdispVal = static_cast<IDispatch*>(face);
        else out.punkVal = static_cast<IUnknown*>(face);
        return S_OK;
    }
    if (k == Kind::Other) return DISP_E_TYPEMISMATCH;
    switch (target) {
    case VT_I2: case VT_I4: case VT_UI1: return to_integer(v, target, out);
    case VT_R4: case VT_R8: case VT_DATE: return to_real(v, target, out);
    case VT_CY: return to_currency(v, out);
    case VT_BOOL: return to_bool(v, out);
    case VT_BSTR: return to_text(v, flags, out);
    default: return DISP_E_TYPEMISMATCH;  // errors, interfaces, arrays
    }
}

}  // namespace

double round_half_even(double x) {
    if (!std::isfinite(x)) return x;
    double r = std::floor(x);
    const double d = x - r;
    if (d > 0.5 || (d == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    return r;
}

void VariantInit(VARIANTARG* v) {
    if (!v) return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->cyVal.int64 = 0;  // the widest member: the value reads as zero
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v) return E_INVALIDARG;
    if (!is_holdable(v->vt)) return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (v->parray)
                if (HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr)) return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_DISPATCH && v->pdispVal) {
            v->pdispVal->Release();
        } else if (v->vt == VT_UNKNOWN && v->punkVal) {
            v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    if (!is_holdable(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            if (src->parray)
                if (HRESULT hr = SafeArrayCopy(src->parray, &copy.parray); FAILED(hr)) return hr;
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                                     SysStringByteLen(src->bstrVal));
                if (!copy.bstrVal) return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_DISPATCH && src->pdispVal) {
            src->pdispVal->AddRef();
        } else if (src->vt == VT_UNKNOWN && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    if (!is_holdable(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
    VARIANT view;
    if (HRESULT hr = resolve(src, view); FAILED(hr)) return hr;
    VARIANT result;
    VariantInit(&result);
    if (HRESULT hr = convert(view, flags, vt, result); FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    if (HRESULT hr = VariantClear(dest); FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}

bool is_missing(const VARIANT& v) {
    return v.vt == VT_EMPTY || (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

// ---- Variant ----

Variant::Variant(std::int32_t value) noexcept : Variant() {
    vt = VT_I4;
    lVal = value;
}

Variant::Variant(std::int16_t value) noexcept : Variant() {
    vt = VT_I2;
    iVal = value;
}

Variant::Variant(double value) noexcept : Variant() {
    vt = VT_R8;
    dblVal = value;
}

Variant::Variant(bool value) noexcept : Variant() {
    vt = VT_BOOL;
    boolVal = variant_bool(value);
}

Variant::Variant(std::u16string_view text) : Variant() {
    bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!bstrVal) throw std::bad_alloc();
    vt = VT_BSTR;
}

Variant::Variant(const VARIANT& other) : Variant() {
    if (HRESULT hr = VariantCopy(this, &other); hr == E_OUTOFMEMORY) throw std::bad_alloc();
}

Variant Variant::from_utf8(std::string_view text) {
    Variant v;
    v.bstrVal = bstr_from_utf8(text);
    if (!v.bstrVal) throw std::bad_alloc();
    v.vt = VT_BSTR;
    return v;
}

Variant Variant::from_date(DATE value) noexcept {
    Variant v;
    v.vt = VT_DATE;
    v.date = value;
    return v;
}

Variant Variant::error(SCODE code) noexcept {
    Variant v;
    v.vt = VT_ERROR;
    v.scode = code;
    return v;
}

Variant Variant::null() noexcept {
    Variant v;
    v.vt = VT_NULL;
    return v;
}

Variant Variant::adopt(IDispatch* object) noexcept {
    Variant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

Variant Variant::adopt(IUnknown* object) noexcept {
    Variant v;
    v.vt = VT_UNKNOWN;
    v.punkVal = object;
    return v;
}

Variant::Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }

Variant& Variant::operator=(const Variant& other) {
    if (HRESULT hr = VariantCopy(this, &other); hr == E_OUTOFMEMORY) throw std::bad_alloc();
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = other;
        VariantInit(&other);
    }
    return *this;
}

void Variant::detach(VARIANT* out) noexcept {
    *out = *this;
    VariantInit(this);
}

}  // namespace platform::com
