/*
 * Runs a COM edit control whose visible text lives in a contained child edit window. Property
 * calls arrive through kInvokers, change fields of ObEdit, and then message the child or rebuild
 * it with RecreateEditWindow, because CreateEditWindow derives the child's class and style from
 * those fields. While no child exists, text waits in m_strPendingText and is handed over on
 * creation. Window messages come in through two tables, main_map for the outer window and edit_map
 * for the child, whose handlers turn input into events. The format string filters typed characters
 * and recognised pen symbols, and also yields the alphabet given to the recogniser.
 */
#include "obctrls/OBEDIT.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <vector>

#include "orbel/COMUTIL.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/win/keystate.h"
#include "platform/win/metrics.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace win = platform::win;
namespace gdi = platform::gdi;
using com::Call;
using com::S_OK;

// ---- Format ----

namespace {

// Letters and digits as the wide classification has them; below 256 by the Latin-1 table,
// so the answer never depends on the process's locale.
bool isLetter(std::uint32_t c) {
    // Setting bit 0x20 folds A-Z onto a-z, so one range test serves both cases. '[' (0x5B) becomes
    // 0x7B, which is past 'z' and stays out.
    if (c < 128) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    // Three letters sit outside the block that starts at 0xC0 and are listed singly; the
    // multiplication sign 0xD7 and the division sign 0xF7 sit inside it and are left out.
    if (c < 256) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    return std::iswalpha(static_cast<wint_t>(c)) != 0;
}
bool isUpper(std::uint32_t c) {
    // The range ends at 0xDE, so the sharp s at 0xDF is a letter but not a capital, and isLower
    // accepts it.
    if (c < 256) return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    return std::iswupper(static_cast<wint_t>(c)) != 0;
}
// Lower case is defined as a letter that is not a capital, so letters without case, such as 0xAA,
// also pass the pattern letter L.
bool isLower(std::uint32_t c) {
    return isLetter(c) && !isUpper(c);
}
// ASCII digits only. A digit of another script is no digit here, so the pattern letter P admits it
// unless it counts as a letter.
bool isDigit(std::uint32_t c) {
    return c >= '0' && c <= '9';
}

// Each pattern letter: what it admits and its alphabet bits.
struct FormatLetter {
    char letter;
    // The bits go to the recogniser by way of EditFormatAlphabet, while admits decides on single
    // characters. An entry has to keep the two in agreement, or pen input and typing would follow
    // different rules.
    ALC bits;
    bool (*admits)(std::uint32_t);
};
constexpr FormatLetter kLetters[] = {
    {'-', 0x10, [](std::uint32_t c) { return c == '-' || c == '+'; }},
    {'A', 0x03, isLetter},
    {'D', 0x04, isDigit},
    {'I', 0x04, isDigit},
    {'N', 0x04, isDigit},
    {'F', 0x14, [](std::uint32_t c) { return isDigit(c) || c == '.'; }},
    {'L', 0x01, isLower},
    {'P', 0x08, [](std::uint32_t c) { return !isLetter(c) && !isDigit(c); }},
    {'U', 0x02, isUpper},
};
// The match is case-sensitive, so a lower-case 'd' yields null just as an unknown symbol does.
// Both callers treat null as the end of the pattern.
const FormatLetter* letterOf(char b) {
    for (const FormatLetter& l : kLetters)
        if (l.letter == b) return &l;
    return nullptr;
}

}  // namespace

// Turns a printf-like shorthand into pattern letters; text that does not start with '%' is already
// a pattern and comes back unchanged. An empty result means "no restriction" to both callers. For
// example "%UI" is lowered to "%ui" and becomes "I", digits without a sign.
std::string ResolveEditFormat(const std::string& format) {
    if (format.empty() || format[0] != '%') return format;
    const std::string lower = [&] {
        std::string s = format;
        // Folds ASCII by hand, so the shorthand is recognised in either case whatever the locale.
        for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return s;
    }();
    if (lower == "%i") return "I-";
    if (lower == "%ui") return "I";
    if (lower == "%f") return "F-";
    if (lower == "%uf") return "F";
    return {};  // "%s" and every other text after "%"
}

// A character passes if one pattern letter admits it, so the letters form a union and their order
// matters only up to the first unknown one. With "%i" the pattern is "I-": '7' passes by I, '+' by
// '-', and 'x' is refused.
bool EditFormatAdmits(const std::string& format, std::uint32_t ch) {
    // Backspace arrives as a character message too, and a digits-only format would otherwise
    // swallow it. Other control characters, such as Enter (13), need a pattern letter that admits
    // them.
    if (ch == 8) return true;
    const std::string pattern = ResolveEditFormat(format);
    if (pattern.empty()) return true;
    for (char b : pattern) {
        const FormatLetter* l = letterOf(b);
        // An unknown letter ends the pattern. In "D?A" the A is never reached, so the format
        // admits digits alone.
        if (!l) break;
        if (l->admits(ch)) return true;
    }
    return false;
}

// Reads the pattern by the same rules as EditFormatAdmits, with the same stop at an unknown
// letter. "UD" gives 0x02 | 0x04 = 0x06, and "%i" gives 0x04 | 0x10 = 0x14. A pattern whose first
// letter is unknown gives 0, not the default alphabet.
ALC EditFormatAlphabet(const std::string& format) {
    const std::string pattern = ResolveEditFormat(format);
    if (pattern.empty()) return ALC_DEFAULT_EDIT;
    ALC bits = 0;
    for (char b : pattern) {
        const FormatLetter* l = letterOf(b);
        if (!l) break;
        bits |= l->bits;
    }
    return bits;
}

// ---- the control ----

namespace {

// The invokers receive the object as an untyped pointer. It must have been an ObEdit pointer when
// it was converted, since static_cast does no check and no adjustment from another base.
ObEdit& self(void* p) {
    return *static_cast<ObEdit*>(p);
}

// An OLE colour with its top bit set names a system colour in its low byte; otherwise the low 24
// bits are the colour itself. 0x80000005 therefore asks GetSysColor for index 5. The field keeps
// the unresolved value, so the lookup is repeated whenever a colour is needed.
gdi::Colour colourOf(std::int32_t ole) {
    const auto v = static_cast<std::uint32_t>(ole);
    return (v & 0x80000000u) ? gdi::GetSysColor(static_cast<int>(v & 0xFF)) : (v & 0xFFFFFF);
}

std::string utf8(std::u16string_view text) {
    return com::utf8_from_utf16(text);
}

// A stored property with no effect beyond being kept.
template <class T>
HRESULT store(ObEdit& c, T& field, T value) {
    field = value;
    c.set_dirty(true);
    return S_OK;
}
template <class T>
HRESULT storeRecreate(ObEdit& c, T& field, T value) {
    // The field has to be assigned first, because the rebuild reads it back through
    // EditWindowStyle or CreateEditWindow. The rebuild carries the text over, but not the
    // selection or the undo state.
    field = value;
    c.RecreateEditWindow();
    c.set_dirty(true);
    return S_OK;
}

// Returns S_OK in user mode and an error otherwise. The selection getters call it first, so in
// design mode they fail instead of reporting a selection.
HRESULT designModeError(ObEdit& c) {
    return c.IsUserMode() ? S_OK : com::CTL_E_GETNOTSUPPORTED;
}

std::pair<std::uint32_t, std::uint32_t> selection(win::HWND edit) {
    std::uint32_t s = 0, e = 0;
    // EM_GETSEL writes two 32-bit values through the pointers, which is why s and e have exactly
    // that width. Without a window the result is an empty selection at 0.
    if (edit) win::SendMessage(edit, win::EM_GETSEL, reinterpret_cast<std::uintptr_t>(&s), reinterpret_cast<std::intptr_t>(&e));
    return {s, e};
}

using obedit_desc::kFuncs;

// The invoker of each member, in the order of kFuncs.
constexpr com::Invoker kInvokers[] = {
    // BackColor
    [](void* s, const Call& c) { c.return_i4(self(s).m_clrBack); return S_OK; },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        e.m_clrBack = c.i4(0);
        // onCtlColor hands out this cached brush and makes one only when there is none, so a new
        // colour must replace the brush here. The repaint comes after the swap and so picks up the
        // new one.
        if (e.m_hBackBrush) gdi::DeleteObject(e.m_hBackBrush);
        e.m_hBackBrush = gdi::CreateSolidBrush(colourOf(e.m_clrBack));
        if (e.m_hEdit) win::InvalidateRect(e.m_hEdit, nullptr, true);
        e.set_dirty(true);
        return S_OK;
    },
    // ForeColor
    [](void* s, const Call& c) { c.return_i4(self(s).m_clrFore); return S_OK; },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        e.m_clrFore = c.i4(0);
        if (e.m_hEdit) win::InvalidateRect(e.m_hEdit, nullptr, true);
        e.set_dirty(true);
        return S_OK;
    },
    // Enabled
    [](void* s, const Call& c) { c.return_bool(self(s).m_bEnabled); return S_OK; },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        e.m_bEnabled = c.boolean(0);
        if (e.m_hEdit) win::EnableWindow(e.m_hEdit, e.m_bEnabled);
        e.set_dirty(true);
        return S_OK;
    },
    // Font: get, put (a clone), putref (the object itself)
    [](void* s, const Call& c) {
        auto disp = com::Ptr<com::IDispatch>::query(self(s).CurrentFont(), com::IID_IDispatch);
        c.result->vt = com::VT_DISPATCH;
        // detach gives the reference taken by the query to the caller, who releases it. Letting
        // disp release it here would leave the result with a reference nobody holds.
        c.result->pdispVal = disp.detach();
        return S_OK;
    },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        auto font = com::Ptr<com::IFont>::query(c.dispatch(0), com::IID_IFont);
        com::Ptr<com::IFont> clone;
        // The clone cuts the tie to the caller's font object, so later changes to that object do
        // not reach the control. If the argument is not a font, SetFont receives an empty pointer.
        if (font) font->Clone(clone.put());
        e.SetFont(clone);
        e.ApplyFont();
        e.set_dirty(true);
        return S_OK;
    },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        // Unlike the put above, the caller's own font object is kept and shared.
        e.SetFont(com::Ptr<com::IFont>::query(c.dispatch(0), com::IID_IFont));
        e.ApplyFont();
        e.set_dirty(true);
        return S_OK;
    },
    // Alignment
    [](void* s, const Call& c) { c.return_i4(self(s).m_nAlignment); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_nAlignment, c.i4(0)); },
    // HideSelection
    [](void* s, const Call& c) { c.return_bool(self(s).m_bHideSelection); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_bHideSelection, c.boolean(0)); },
    // MaxLength: an Integer outside, sign-extended inside
    [](void* s, const Call& c) {
        c.result->vt = com::VT_I2;
        // A property set can store a full 32-bit length, of which the low 16 bits are returned
        // here: 70000 reads back as 4464.
        c.result->iVal = static_cast<std::int16_t>(self(s).m_nMaxLength & 0xFFFF);
        return S_OK;
    },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        e.m_nMaxLength = c.i2(0);
        // The limit can be changed on a live window, so no rebuild is needed. In Win32 a limit of
        // 0 stands for the largest size, and text already in the field is not cut.
        if (e.m_hEdit) win::SendMessage(e.m_hEdit, win::EM_LIMITTEXT, static_cast<std::uintptr_t>(e.m_nMaxLength), 0);
        e.set_dirty(true);
        return S_OK;
    },
    // MultiLine
    [](void* s, const Call& c) { c.return_bool(self(s).m_bMultiLine); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_bMultiLine, c.boolean(0)); },
    // PasswordChar
    [](void* s, const Call& c) { c.return_text(self(s).m_strPasswordChar); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_strPasswordChar, std::u16string(c.text(0))); },
    // ScrollBars
    [](void* s, const Call& c) { c.return_i4(self(s).m_nScrollBars); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_nScrollBars, c.i4(0)); },
    // SelStart: the caret's offset; a put puts the caret there with nothing selected
    [](void* s, const Call& c) {
        if (const HRESULT hr = designModeError(self(s)); hr != S_OK) return hr;
        c.return_i4(static_cast<std::int32_t>(selection(self(s).m_hEdit).first));
        return S_OK;
    },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        if (e.m_hEdit) win::SendMessage(e.m_hEdit, win::EM_SETSEL, static_cast<std::uintptr_t>(c.i4(0)), c.i4(0));
        return S_OK;
    },
    // SelLength: end minus start; a put selects that many from SelStart
    [](void* s, const Call& c) {
        if (const HRESULT hr = designModeError(self(s)); hr != S_OK) return hr;
        const auto [start, end] = selection(self(s).m_hEdit);
        c.return_i4(static_cast<std::int32_t>(end - start));
        return S_OK;
    },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        if (!e.m_hEdit) return S_OK;
        const std::uint32_t start = selection(e.m_hEdit).first;
        // The sum is taken in 64 bits so that a large length cannot overflow, then clamped to
        // 0..0x7FFFFFFF. With the start at 5, a length of 3 ends at 8, while a length of -10 gives
        // -5 and so an end of 0.
        const std::int64_t end = std::max<std::int64_t>(0, static_cast<std::int64_t>(start) + c.i4(0));
        win::SendMessage(e.m_hEdit, win::EM_SETSEL, start, static_cast<std::intptr_t>(std::min<std::int64_t>(end, 0x7FFFFFFF)));
        return S_OK;
    },
    // SelText
    [](void* s, const Call& c) {
        if (const HRESULT hr = designModeError(self(s)); hr != S_OK) return hr;
        const auto [start, end] = selection(self(s).m_hEdit);
        const std::string text = self(s).GetText();
        // The clamps keep substr within the text, since a start beyond its size would throw. For a
        // text of size 5, a selection of 1 to 3 gives a = 1, b = 3, and a start of 7 gives a = b =
        // 5, an empty string.
        const std::size_t a = std::min<std::size_t>(start, text.size());
        const std::size_t b = std::clamp<std::size_t>(end, a, text.size());
        c.return_text(com::utf16_from_utf8(std::string_view(text).substr(a, b - a)));
        return S_OK;
    },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        const std::string text = utf8(c.text(0));
        // The message replaces the current selection, or inserts at the caret if nothing is
        // selected. The 0 in wParam means the user cannot undo the replacement.
        if (e.m_hEdit) win::SendMessage(e.m_hEdit, win::EM_REPLACESEL, 0, reinterpret_cast<std::intptr_t>(text.c_str()));
        e.set_dirty(true);
        return S_OK;
    },
    // Text
    [](void* s, const Call& c) { c.return_text(com::utf16_from_utf8(self(s).GetText())); return S_OK; },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        const std::string text = utf8(c.text(0));
        // With a window, the window owns the text; before that, the text waits in m_strPendingText
        // until CreateEditWindow sends it. GetText reads from the same two places.
        if (e.m_hEdit) win::SendMessage(e.m_hEdit, win::WM_SETTEXT, 0, reinterpret_cast<std::intptr_t>(text.c_str()));
        else e.m_strPendingText = text;
        e.set_dirty(true);
        return S_OK;
    },
    // ReadOnly, HandleEnter, BorderStyle
    [](void* s, const Call& c) { c.return_bool(self(s).m_bReadOnly); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_bReadOnly, c.boolean(0)); },
    [](void* s, const Call& c) { c.return_bool(self(s).m_bHandleEnter); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_bHandleEnter, c.boolean(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nBorderStyle); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_nBorderStyle, c.i4(0)); },
    // The stored-only pen properties
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCellHeight); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCellHeight, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCellWidth); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCellWidth, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCharSet); return S_OK; },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        const HRESULT hr = store(e, e.m_nCharSet, c.i4(0));
        // Besides being stored, the value goes to a live window at once; CreateEditWindow repeats
        // this for a window made later.
        if (e.m_hEdit) win::SetPenAlphabetHints(e.m_hEdit, e.m_nCharSet);
        return hr;
    },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCombBaseLine); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombBaseLine, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCombColor); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombColor, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCombEndHeight); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombEndHeight, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCombHeight); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombHeight, c.i4(0)); },
    [](void* s, const Call& c) { c.return_bool(self(s).m_bCombEndMarker != 0); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_bCombEndMarker, com::variant_bool(c.boolean(0))); },
    [](void* s, const Call& c) { c.result->vt = com::VT_I2; c.result->iVal = self(s).m_nCombNumCols; return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombNumCols, c.i2(0)); },
    [](void* s, const Call& c) { c.result->vt = com::VT_I2; c.result->iVal = self(s).m_nCombNumRows; return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombNumRows, c.i2(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCombSpacing); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombSpacing, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nCombStyle); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nCombStyle, c.i4(0)); },
    [](void* s, const Call& c) { c.return_bool(self(s).m_bDelayRecog); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_bDelayRecog, c.boolean(0)); },
    // EraseInk and hInk: no ink here
    [](void*, const Call&) { return com::E_FAIL; },
    [](void*, const Call&) { return com::E_FAIL; },
    [](void*, const Call&) { return com::E_FAIL; },
    // The ink area
    [](void* s, const Call& c) { c.return_i4(self(s).m_nInflateBottom); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nInflateBottom, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nInflateLeft); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nInflateLeft, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nInflateTop); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nInflateTop, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nInflateRight); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nInflateRight, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_clrInk); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_clrInk, c.i4(0)); },
    [](void* s, const Call& c) { c.return_i4(self(s).m_nInkDataMode); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nInkDataMode, c.i4(0)); },
    // InkDataString
    [](void*, const Call&) { return com::E_FAIL; },
    [](void*, const Call&) { return com::E_FAIL; },
    [](void* s, const Call& c) { c.result->vt = com::VT_I2; c.result->iVal = self(s).m_nInkWidth; return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_nInkWidth, c.i2(0)); },
    [](void* s, const Call& c) { c.return_bool(self(s).m_bOnTap); return S_OK; },
    [](void* s, const Call& c) { return store(self(s), self(s).m_bOnTap, c.boolean(0)); },
    // EditStyle
    [](void* s, const Call& c) { c.return_i4(self(s).m_nEditStyle); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_nEditStyle, c.i4(0)); },
    // Appearance: only a change recreates
    [](void* s, const Call& c) { c.return_i4(self(s).m_nAppearance); return S_OK; },
    [](void* s, const Call& c) {
        // A put of the current value ends here, which spares the rebuild with its loss of
        // selection and leaves the dirty flag alone.
        if (c.i4(0) == self(s).m_nAppearance) return S_OK;
        return storeRecreate(self(s), self(s).m_nAppearance, c.i4(0));
    },
    // IntegralHeight
    [](void* s, const Call& c) { c.return_bool(self(s).m_bIntegralHeight); return S_OK; },
    [](void* s, const Call& c) { return storeRecreate(self(s), self(s).m_bIntegralHeight, c.boolean(0)); },
    // hWnd
    [](void* s, const Call& c) { c.return_i4(static_cast<std::int32_t>(self(s).m_hEdit)); return S_OK; },
    // Format: no dirty
    [](void* s, const Call& c) { c.return_text(com::utf16_from_utf8(self(s).m_strFormat)); return S_OK; },
    [](void* s, const Call& c) {
        ObEdit& e = self(s);
        e.m_strFormat = utf8(c.text(0));
        // The alphabet is worked out once here and kept, because onPenEvent needs it when pen
        // input ends. The text filters read m_strFormat itself, so the two fields must change
        // together.
        e.m_nAlphabet = EditFormatAlphabet(e.m_strFormat);
        return S_OK;
    },
};

// Descriptors and invokers are joined by position. An invoker added, removed or moved without the
// same change in kFuncs would make later members run the wrong code.
constexpr auto kMembers = MembersOf(kFuncs, kInvokers);

// Maps property names to dispatch ids. The negative ids are OLE's stock ones and 0 is
// DISPID_VALUE. SelStart, SelLength, SelText and hWnd are left out, as they describe the live
// window and not a setting.
constexpr com::PropertyMapEntry kProperties[] = {
    {"BackColor", -501},    {"ForeColor", -513},     {"Enabled", -514},       {"Font", -512},
    {"Alignment", 1},       {"HideSelection", 2},    {"MaxLength", 3},        {"MultiLine", 4},
    {"PasswordChar", 5},    {"ScrollBars", 6},       {"Text", 0},             {"ReadOnly", 10},
    {"HandleEnter", 11},    {"BorderStyle", 12},     {"CellHeight", 13},      {"CellWidth", 14},
    {"CharSet", 15},        {"CombBaseLine", 16},    {"CombColor", 17},       {"CombEndHeight", 18},
    {"CombHeight", 19},     {"CombEndMarker", 20},   {"CombNumCols", 21},     {"CombNumRows", 22},
    {"CombSpacing", 23},    {"CombStyle", 24},       {"DelayRecog", 25},      {"InflateBottom", 28},
    {"InflateLeft", 29},    {"InflateTop", 30},      {"InflateRight", 31},    {"InkColor", 32},
    {"InkDataMode", 33},    {"InkWidth", 35},        {"OnTap", 36},           {"EditStyle", 37},
    {"Appearance", -520},   {"IntegralHeight", 38},  {"Format", 39},
};

}  // namespace

const com::MemberTable& ObEdit::member_table() {
    // Built on the first call and shared by all instances. The index has to stay in step with the
    // order of interfaces in FormWidgetsLibrary, as does the coclass index in coclass_desc.
    static const com::MemberTable table(kMembers, FormWidgetsLibrary.interfaces[7]);
    return table;
}

std::span<const com::PropertyMapEntry> ObEdit::property_map() {
    return kProperties;
}

const com::CoClassDesc& ObEdit::coclass_desc() {
    return FormWidgetsLibrary.coclasses[3];
}

// The starting colours are resolved here to plain colour values, so they record the system colours
// at construction and do not follow a later change of scheme.
ObEdit::ObEdit(com::ModuleState& module, com::IUnknown* outer)
    : clsOrbelControl(module, outer, {DIID__ObEditEvents}),
      m_clrBack(static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_WINDOW))),
      m_clrFore(static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_WINDOWTEXT))) {}

ObEdit::~ObEdit() {
    // Destroying a parent window also destroys its children, so the handle may be stale by now;
    // IsWindow tests for that. The brush belongs to the control and is freed separately.
    if (m_hEdit && win::IsWindow(m_hEdit)) win::DestroyWindow(m_hEdit);
    if (m_hBackBrush) gdi::DeleteObject(m_hBackBrush);
}

// Pure translation from fields to window styles, with no side effect on the control. Values
// outside the tested ones fall back quietly: an alignment other than 1 or 2 leaves the text
// left-aligned, and an unknown scroll bar value gives no bars.
void ObEdit::EditWindowStyle(std::uint32_t* style, std::uint32_t* exStyle) const {
    std::uint32_t s = win::WS_CHILD | win::WS_VISIBLE;
    if (!m_bHideSelection) s |= win::ES_NOHIDESEL;
    if (m_bReadOnly) s |= win::ES_READONLY;
    if (m_bHandleEnter) s |= win::ES_WANTRETURN;
    if (m_bMultiLine) s |= win::ES_MULTILINE;
    if (!m_strPasswordChar.empty()) s |= win::ES_PASSWORD;
    if (m_nAlignment == 1) s |= win::ES_CENTER;
    if (m_nAlignment == 2) s |= win::ES_RIGHT;
    if (m_nBorderStyle != 0 && m_nBorderStyle != 2) s |= win::WS_BORDER;
    std::uint32_t ex = 0;
    // The sunken edge takes the place of the flat border, so WS_BORDER is removed again even if
    // the border style asked for it. This test must therefore follow the border line.
    if (m_nAppearance == 1) {
        s &= ~win::WS_BORDER;
        ex = win::WS_EX_CLIENTEDGE;
    }
    if (m_nScrollBars == 1 || m_nScrollBars == 3) s |= win::WS_HSCROLL;
    if (m_nScrollBars == 2 || m_nScrollBars == 3) s |= win::WS_VSCROLL;
    *style = s;
    *exStyle = ex;
}

// Builds the child to fill the outer window, then sends it the state that a style cannot express:
// font, text, enabled flag, password character and length limit. Needs the outer window to exist,
// and returns false without it. Runs from WM_CREATE and again from RecreateEditWindow.
bool ObEdit::CreateEditWindow() {
    const win::HWND parent = window();
    if (!parent) return false;
    CurrentFont();  // without a font of its own the control takes the ambient one now
    m_pszClass = PenAvailable && m_nEditStyle == 1   ? "HEDIT"
                 : PenAvailable && m_nEditStyle == 2 ? "BEDIT"
                                                     : win::EDIT_CLASS;
    std::uint32_t style = 0, ex = 0;
    EditWindowStyle(&style, &ex);
    win::RECT c{};
    win::GetClientRect(parent, &c);
    m_hEdit = win::CreateWindowEx(ex, m_pszClass, style, 0, 0, c.right, c.bottom, parent);
    // On failure the pending text has not been touched yet, so GetText still returns it.
    if (!m_hEdit) return false;
    // Routing is in place before the first message is sent, so edit_map sees the child's messages
    // from here on.
    RouteContainedWindow(m_hEdit, edit_map());
    ApplyFont();
    // Moves the text out and leaves the pending copy empty, as the window is its owner from now
    // on.
    const std::string text = std::exchange(m_strPendingText, {});
    win::SendMessage(m_hEdit, win::WM_SETTEXT, 0, reinterpret_cast<std::intptr_t>(text.c_str()));
    win::EnableWindow(m_hEdit, m_bEnabled);
    // The pen alphabet only tells the input method what to offer.
    win::SetPenAlphabetHints(m_hEdit, m_nCharSet);
    if (!m_strPasswordChar.empty())
        win::SendMessage(m_hEdit, win::EM_SETPASSWORDCHAR, static_cast<unsigned char>(utf8(m_strPasswordChar)[0]), 0);
    // Going through a 32-bit unsigned value keeps a negative length from widening to 64 bits of
    // ones: -1 becomes 0xFFFFFFFF.
    win::SendMessage(m_hEdit, win::EM_LIMITTEXT, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(m_nMaxLength)), 0);
    return true;
}

// Applies settings that a live edit window cannot take on, by replacing the window. Without a
// window there is nothing to do, since the next creation reads the fields anyway.
void ObEdit::RecreateEditWindow() {
    if (!m_hEdit) return;
    // The text must be read before the window goes. CreateEditWindow then takes it from the
    // pending field, and if creation fails it stays readable there.
    m_strPendingText = GetText();
    // The handle is cleared before the window is destroyed, so code that runs during the
    // destruction finds no child and does not send messages to a dying window.
    const win::HWND old = std::exchange(m_hEdit, 0);
    win::DestroyWindow(old);
    CreateEditWindow();
}

std::string ObEdit::GetText() const {
    if (!m_hEdit) return m_strPendingText;
    const auto n = win::SendMessage(m_hEdit, win::WM_GETTEXTLENGTH, 0, 0);
    // WM_GETTEXTLENGTH leaves out the terminating zero, while the size given to WM_GETTEXT
    // includes it, hence the extra character. For "abc" the buffer has 4 places and the copy
    // reports 3.
    std::string text(static_cast<std::size_t>(std::max<std::intptr_t>(0, n)) + 1, '\0');
    const auto got = win::SendMessage(m_hEdit, win::WM_GETTEXT, text.size(), reinterpret_cast<std::intptr_t>(text.data()));
    // Trimmed to what was really copied, because the reported length may be larger than the text.
    // This also drops the terminator.
    text.resize(static_cast<std::size_t>(std::max<std::intptr_t>(0, got)));
    return text;
}

// Pushes the current font to the child and then updates what depends on its metrics: the boxes of
// a pen edit and the integral height. Fails if there is no font or no handle for it. The font
// object owns the handle, so it is not deleted here.
HRESULT ObEdit::ApplyFont() {
    com::IFont* font = CurrentFont();
    if (!font) return com::E_FAIL;
    com::HFONT hFont = 0;
    if (FAILED(font->get_hFont(&hFont)) || !hFont) return com::E_FAIL;
    if (m_hEdit) win::SendMessage(m_hEdit, win::WM_SETFONT, static_cast<std::uintptr_t>(hFont), 1);

    // A boxed pen edit sizes its boxes from the font.
    if (m_hEdit && m_nEditStyle == 2 && PenAvailable) {
        const win::HDC dc = win::GetDC(m_hEdit);
        gdi::TextMetric tm;
        int widest = 0;
        if (gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc)) {
            const gdi::Handle old = d->SelectObject(hFont);
            d->GetTextMetrics(tm);
            for (char ch : std::string_view("ABCXYZ789")) {
                gdi::ABC abc{};
                if (d->GetCharABCWidths(static_cast<unsigned char>(ch), static_cast<unsigned char>(ch), &abc))
                    widest = std::max(widest, abc.abcA + static_cast<int>(abc.abcB) + abc.abcC);
            }
            // The old font goes back before the context is released, so the control's font is not
            // left selected in it.
            d->SelectObject(old);
        }
        win::ReleaseDC(m_hEdit, dc);
        const HRC hrc = PenGetInkHandle(m_hEdit);
        PenGuide guide{};
        std::uint32_t first = 0;
        // The guide is read first and then changed in three fields, so its other settings and the
        // first-box value survive. If it cannot be read, nothing is written back.
        if (PenLinkTable.GetGuideHRC(hrc, &guide, &first) > 0) {
            guide.cxBox = widest;
            guide.cyBox = tm.tmHeight + tm.tmExternalLeading;
            guide.cyBase = tm.tmAscent + tm.tmExternalLeading;
            PenLinkTable.SetGuideHRC(hrc, &guide, first);
            PenSetInkMode(m_hEdit, static_cast<int>(hrc));
        }
        // The handle obtained for this change is destroyed on both paths, whether or not the guide
        // was updated.
        PenDestroyHRC(hrc);
    }

    // A whole number of lines: the site hears of the new height.
    if (m_bIntegralHeight && m_hEdit) {
        auto site = com::Ptr<com::IOleInPlaceSite>::query(clientSite(), com::IID_IOleInPlaceSite);
        if (site) {
            win::RECT c{};
            win::GetClientRect(window(), &c);
            const win::POINT size = IntegralSize(c.right, c.bottom);
            com::RECTL pos = m_rcPos;
            // Before the first SetObjectRects there is no known position, so the client size at
            // the origin stands in. Only the bottom edge is moved, which keeps the place and the
            // width.
            if (!m_bHavePos) pos = {0, 0, c.right, c.bottom};
            pos.bottom = pos.top + size.y;
            // The site is asked for the new rectangle and the window is not resized here. The size
            // takes effect when the container answers with SetObjectRects, which does not call
            // ApplyFont, so the two do not loop.
            site->OnPosRectChange(&pos);
        }
    }
    return S_OK;
}

// Rounds a pixel height to whole text lines plus the border; the width passes through. A
// multi-line field of height 50 with 16-pixel lines holds 50 / 16 = 3 lines, and with Appearance 1
// and an edge of 2 the result is 48 + 6 = 54. Without integral height, a window or a usable font,
// the size comes back unchanged.
win::POINT ObEdit::IntegralSize(int width, int height) {
    com::IFont* font = CurrentFont();
    com::HFONT hFont = 0;
    if (!m_bIntegralHeight || !m_hEdit || !font || FAILED(font->get_hFont(&hFont)) || !hFont) return {width, height};
    const win::HDC dc = win::GetDC(m_hEdit);
    int line = 16;
    if (gdi::DeviceContext* d = gdi::DeviceContext::fromHandle(dc)) {
        const gdi::Handle old = d->SelectObject(hFont);
        gdi::TextMetric tm;
        if (d->GetTextMetrics(tm)) line = tm.tmHeight + tm.tmExternalLeading;
        d->SelectObject(old);
    }
    win::ReleaseDC(m_hEdit, dc);
    // Guards the division below against a line height of zero.
    line = std::max(1, line);
    const int edge = win::GetSystemMetrics(win::SM_CYEDGE);
    const int border = m_nAppearance == 1 ? 3 * edge : m_nBorderStyle == 1 ? 2 * edge : 0;
    // A single-line field is one line high whatever height was asked for; a multi-line field never
    // drops below one.
    const int lines = m_bMultiLine ? std::max(1, height / line) : 1;
    return {width, lines * line + border};
}

HRESULT ObEdit::SetObjectRects(const com::RECTL* position, const com::RECTL* clip) {
    // The base class goes first, and the rectangle is kept only if it accepted it. ApplyFont later
    // uses m_rcPos to propose a new height.
    const HRESULT hr = clsOrbelControl::SetObjectRects(position, clip);
    if (SUCCEEDED(hr)) {
        m_rcPos = *position;
        m_bHavePos = true;
        if (m_hEdit)
            win::SetWindowPos(m_hEdit, 0, 0, 0, position->right - position->left, position->bottom - position->top,
                              win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    }
    return hr;
}

HRESULT ObEdit::SetExtent(com::DWORD aspect, const com::SIZEL* size) {
    if (size && aspect == com::DVASPECT_CONTENT && m_bIntegralHeight && m_hEdit && CurrentFont()) {
        // Extents are in HIMETRIC units while the rounding needs pixels, so the height is
        // converted there and back. The width keeps its original value, which avoids a rounding
        // loss on an axis that does not change.
        const win::POINT px = IntegralSize(HimetricToPixelsX(size->cx), HimetricToPixelsY(size->cy));
        const com::SIZEL integral{size->cx, PixelsToHimetricY(px.y)};
        return clsOrbelControl::SetExtent(aspect, &integral);
    }
    return clsOrbelControl::SetExtent(aspect, size);
}

HRESULT ObEdit::GetMiscStatus(com::DWORD aspect, com::DWORD* status) {
    const HRESULT hr = clsOrbelControl::GetMiscStatus(aspect, status);
    // Clears the flag that asks the container to run the object again after a resize. The status
    // is touched only when the base class has filled it in.
    if (SUCCEEDED(hr)) *status &= ~com::OLEMISC_RECOMPOSEONRESIZE;
    return hr;
}

// ---- events ----

void ObEdit::FireMouse(com::DISPID id, std::int16_t button, std::intptr_t lParam) {
    com::POINTF at{};
    // If the point cannot be expressed in the container's coordinates, the event is dropped and
    // not sent with a wrong position.
    if (!TransformCoordsToContainer(clientSite(), static_cast<std::uint32_t>(lParam), &at)) return;
    std::int16_t shift = GetShiftState();
    float x = at.x, y = at.y;
    com::EventArgs args;
    // The arguments are passed by address, so these locals must outlive FireEvent. Whatever a
    // listener writes into them is ignored here, unlike in onChar.
    args.i2(&button).i2(&shift).r4(&x).r4(&y);
    FireEvent(id, args);
}

void ObEdit::FireKey(com::DISPID id, std::uintptr_t key) {
    std::int16_t code = static_cast<std::int16_t>(key), shift = GetShiftState();
    com::EventArgs args;
    args.i2(&code).i2(&shift);
    FireEvent(id, args);
}

void ObEdit::FillInkingInfo(InkingInfo& info) const {
    // -1 stands for "not set" and gives a margin of 10; other values are used as they are,
    // including 0. A left edge of 20 moves to 10 by default, and to 16 with an inflate of 4.
    auto inflate = [](std::int32_t v) { return v == -1 ? 10 : v; };
    info.cbSize = sizeof(InkingInfo);
    info.wFlags |= 0x01 | 0x10;
    info.tip.cbSize = sizeof(PenTip);
    // With -1 the tip keeps the width it came with, and the ink colour follows the same rule. A
    // set width is cut to one byte, so 300 would become 44.
    if (m_nInkWidth != -1) info.tip.bwidth = static_cast<std::uint8_t>(m_nInkWidth);
    if (m_clrInk != -1) info.tip.rgb = static_cast<std::uint32_t>(m_clrInk);
    info.rectClip.left -= inflate(m_nInflateLeft);
    info.rectClip.top -= inflate(m_nInflateTop);
    info.rectClip.right += inflate(m_nInflateRight);
    info.rectClip.bottom += inflate(m_nInflateBottom);
}

// Applies the format to recognised pen symbols. The first refused symbol and everything after it
// become unknown, while those before it stay: with "%ui", the symbols 1, 2, a, 4 keep 1 and 2.
// Needs a live child window, which onCommand checks.
void ObEdit::FilterSymbols() {
    const auto n = win::SendMessage(m_hEdit, WM_PENCTL, HE_GETSYMBOLCOUNT, 0);
    if (n < 0) return;
    std::vector<SYV> symbols(static_cast<std::size_t>(n) + 1, 0);
    win::SendMessage(m_hEdit, WM_PENCTL, HE_GETSYMBOLS, reinterpret_cast<std::intptr_t>(symbols.data()));
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // A symbol holds its kind in the upper 16 bits and its character in the lower 16. Kinds
        // other than 1 and 5 pass without a test.
        const std::uint32_t kind = symbols[i] >> 16, ch = symbols[i] & 0xFFFF;
        if ((kind == 1 || kind == 5) && !EditFormatAdmits(m_strFormat, ch)) {
            std::fill(symbols.begin() + static_cast<std::ptrdiff_t>(i), symbols.end(), SYV_UNKNOWN);
            win::SendMessage(m_hEdit, WM_PENCTL, HE_SETSYMBOLS, reinterpret_cast<std::intptr_t>(symbols.data()));
            return;
        }
    }
}

// ---- routing ----

namespace {

using Route = MessageRoute<ObEdit>;

std::intptr_t onCreate(ObEdit& c, const win::Message&, bool&) {
    // Answering WM_CREATE with -1 makes the creation of the outer window fail, so the control does
    // not exist without its edit field.
    return c.CreateEditWindow() ? 0 : -1;
}

std::intptr_t onCommand(ObEdit& c, const win::Message& m, bool& handled) {
    const unsigned code = win::HIWORD(m.wParam);
    // The child reports changes to its parent, which is why this sits in main_map. The change
    // notice ends here, whereas other notices go on to default handling because handled is
    // cleared.
    if (code == win::EN_CHANGE) {
        c.FireEvent(3);
        return 0;
    }
    // The symbols are filtered before the message is passed on, so later handling meets the
    // corrected list.
    if (code == HN_RESULT && c.m_hEdit) c.FilterSymbols();
    handled = false;
    return 0;
}

std::intptr_t onPenEvent(ObEdit& c, const win::Message& m, bool& handled) {
    if (m.wParam == PE_GETINKINGINFO && m.lParam) {
        c.FillInkingInfo(*reinterpret_cast<InkingInfo*>(m.lParam));
        return 1;
    }
    // When pen input ends, the alphabet from the Format property is set on the recogniser handle
    // and handed back to the window. The message still goes on, so normal processing follows with
    // that alphabet in place.
    if (m.wParam == PE_ENDINPUT && c.m_hEdit) {
        const HRC hrc = PenGetInkHandle(c.m_hEdit);
        PenLinkTable.SetAlphabetHRC(hrc, c.m_nAlphabet, nullptr);
        PenSetInkMode(c.m_hEdit, static_cast<int>(hrc));
        PenDestroyHRC(hrc);
    }
    handled = false;
    return 0;
}

// The colours the Decided rule asks for: the field shows ForeColor on BackColor.
std::intptr_t onCtlColor(ObEdit& c, const win::Message& m, bool&) {
    if (auto* d = gdi::DeviceContext::fromHandle(static_cast<gdi::Handle>(m.wParam))) {
        d->SetTextColor(colourOf(c.m_clrFore));
        d->SetBkColor(colourOf(c.m_clrBack));
    }
    // A brush is made on first use if no BackColor put has made one. The control stays its owner:
    // the edit window merely paints with it, and the destructor or the next put deletes it.
    if (!c.m_hBackBrush) c.m_hBackBrush = gdi::CreateSolidBrush(colourOf(c.m_clrBack));
    return static_cast<std::intptr_t>(c.m_hBackBrush);
}

// Uses the same codes as the mask in onMouseMove: 1 left, 2 right, 4 middle. Here the result is
// one button, there it may be a sum.
std::int16_t buttonOf(std::uint32_t message) {
    switch (message) {
    case win::WM_RBUTTONDOWN: case win::WM_RBUTTONUP: case win::WM_RBUTTONDBLCLK: return 2;
    case win::WM_MBUTTONDOWN: case win::WM_MBUTTONUP: case win::WM_MBUTTONDBLCLK: return 4;
    default: return 1;
    }
}

std::intptr_t onButtonDown(ObEdit& c, const win::Message& m, bool& handled) {
    win::SetFocus(c.window());
    // Capture makes the release arrive at the child even if the pointer has left it by then, so
    // onButtonUp still fires its events.
    win::SetCapture(c.m_hEdit);
    c.FireMouse(4, buttonOf(m.id), m.lParam);
    handled = false;
    return 0;
}

std::intptr_t onMouseMove(ObEdit& c, const win::Message& m, bool& handled) {
    std::int16_t button = 0;
    // A negative key state has its top bit set, which means the button is down. Left and right
    // held together give 1 | 2 = 3.
    if (win::GetKeyState(win::VK_LBUTTON) < 0) button |= 1;
    if (win::GetKeyState(win::VK_RBUTTON) < 0) button |= 2;
    if (win::GetKeyState(win::VK_MBUTTON) < 0) button |= 4;
    c.FireMouse(5, button, m.lParam);
    handled = false;
    return 0;
}

std::intptr_t onButtonUp(ObEdit& c, const win::Message& m, bool& handled) {
    // Capture is given up only if the child still holds it, so another window's capture is left
    // alone. It happens before the events, so listeners run without the mouse being held.
    if (win::GetCapture() == c.m_hEdit) win::ReleaseCapture();
    c.FireMouse(6, buttonOf(m.id), m.lParam);
    c.FireEvent(1);
    handled = false;
    return 0;
}

std::intptr_t onDblClick(ObEdit& c, const win::Message&, bool& handled) {
    // The second press of a double click comes as its own message and not as a button-down. A full
    // double click therefore fires events 4, 6, 1, then 2, 6, 1.
    c.FireEvent(2);
    handled = false;
    return 0;
}

std::intptr_t onKeyDown(ObEdit& c, const win::Message& m, bool& handled) {
    c.FireKey(7, m.wParam);
    handled = false;
    return 0;
}

std::intptr_t onKeyUp(ObEdit& c, const win::Message& m, bool& handled) {
    c.FireKey(9, m.wParam);
    handled = false;
    return 0;
}

// A refused character is swallowed without an event. KeyPress may change the character:
// 0 drops it, another code is typed in its place.
std::intptr_t onChar(ObEdit& c, const win::Message& m, bool& handled) {
    // The replacement sent below comes back through this same handler. The flag lets it through to
    // the window without a second event, which could otherwise replace it again without end, and
    // without a format test.
    if (c.m_bRetyping) {
        handled = false;
        return 0;
    }
    if (!EditFormatAdmits(c.m_strFormat, static_cast<std::uint32_t>(m.wParam))) return 0;
    std::int16_t key = static_cast<std::int16_t>(m.wParam);
    com::EventArgs args;
    args.i2(&key);
    c.FireEvent(8, args);
    // The child is checked again because a listener may have set a property that rebuilds the
    // window, and the rebuild can fail.
    if (key == 0 || !c.m_hEdit) return 0;
    // The key travels as a signed 16-bit value, so it is made unsigned before the comparison.
    // Otherwise an unchanged character from 0x8000 up would look changed, as its sign would
    // spread.
    if (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(key)) == m.wParam) {
        handled = false;
        return 0;
    }
    c.m_bRetyping = true;
    win::SendMessage(c.m_hEdit, win::WM_CHAR, static_cast<std::uint16_t>(key), m.lParam);
    c.m_bRetyping = false;
    return 0;
}

}  // namespace

// Messages for the outer window, including those a child sends to its parent: WM_COMMAND, the pen
// events and the request for colours. The static array keeps the returned span valid.
std::span<const Route> ObEdit::main_map() {
    static constexpr Route map[] = {
        {win::WM_SETFOCUS, &ObEdit::OnFocusMessage}, {win::WM_KILLFOCUS, &ObEdit::OnFocusMessage},
        {win::WM_CREATE, onCreate},                  {win::WM_COMMAND, onCommand},
        {WM_PENEVENT, onPenEvent},                   {win::WM_CTLCOLOREDIT, onCtlColor},
    };
    return map;
}

// Messages addressed to the child itself, attached by CreateEditWindow for every new child window.
std::span<const Route> ObEdit::edit_map() {
    static constexpr Route map[] = {
        {win::WM_LBUTTONDOWN, onButtonDown}, {win::WM_MBUTTONDOWN, onButtonDown}, {win::WM_RBUTTONDOWN, onButtonDown},
        {win::WM_LBUTTONDBLCLK, onDblClick}, {win::WM_MBUTTONDBLCLK, onDblClick}, {win::WM_RBUTTONDBLCLK, onDblClick},
        {win::WM_LBUTTONUP, onButtonUp},     {win::WM_MBUTTONUP, onButtonUp},     {win::WM_RBUTTONUP, onButtonUp},
        {win::WM_MOUSEMOVE, onMouseMove},    {win::WM_KEYDOWN, onKeyDown},        {win::WM_CHAR, onChar},
        {win::WM_KEYUP, onKeyUp},
    };
    return map;
}

// ---- property sets ----

void ObEdit::ApplyPropertySetValue(const std::string& name, const com::VARIANT& value) {
    // Values are written straight into the fields, with no window message, no rebuild and no dirty
    // mark. Integers, text and currency are handled in turn; a name that does not match its type's
    // list is ignored.
    std::int32_t i4 = 0;
    const bool isInt = value.vt == com::VT_I4 || value.vt == com::VT_I2;
    if (value.vt == com::VT_I4) i4 = value.lVal;
    if (value.vt == com::VT_I2) i4 = value.iVal;
    const bool isText = value.vt == com::VT_BSTR || value.vt == com::VT_LPSTR;
    auto text = [&]() -> std::u16string {
        if (value.vt == com::VT_BSTR) return std::u16string(com::bstr_view(value.bstrVal));
        // A null string pointer is read as empty text.
        return com::utf16_from_utf8(value.pszVal ? value.pszVal : "");
    };
    struct IntField {
        const char* name;
        std::int32_t ObEdit::*field;
    };
    static constexpr IntField ints[] = {
        {"ForeColor", &ObEdit::m_clrFore},          {"BackColor", &ObEdit::m_clrBack},
        {"ScrollBars", &ObEdit::m_nScrollBars},     {"CellHeight", &ObEdit::m_nCellHeight},
        {"CellWidth", &ObEdit::m_nCellWidth},       {"CharSet", &ObEdit::m_nCharSet},
        {"CombBaseLine", &ObEdit::m_nCombBaseLine}, {"CombColor", &ObEdit::m_nCombColor},
        {"CombEndHeight", &ObEdit::m_nCombEndHeight}, {"CombHeight", &ObEdit::m_nCombHeight},
        {"CombSpacing", &ObEdit::m_nCombSpacing},   {"CombStyle", &ObEdit::m_nCombStyle},
        {"InflateBottom", &ObEdit::m_nInflateBottom}, {"InflateLeft", &ObEdit::m_nInflateLeft},
        {"InflateRight", &ObEdit::m_nInflateRight}, {"InflateTop", &ObEdit::m_nInflateTop},
        {"InkColor", &ObEdit::m_clrInk},            {"InkDataMode", &ObEdit::m_nInkDataMode},
        {"MaxLength", &ObEdit::m_nMaxLength},       {"EditType", &ObEdit::m_nEditStyle},
    };
    struct ShortField {
        const char* name;
        std::int16_t ObEdit::*field;
    };
    static constexpr ShortField shorts[] = {
        {"CombNumCols", &ObEdit::m_nCombNumCols}, {"CombNumRows", &ObEdit::m_nCombNumRows},
        {"InkWidth", &ObEdit::m_nInkWidth}};
    struct FlagField {
        const char* name;
        bool ObEdit::*field;
    };
    static constexpr FlagField flags[] = {{"MultiLine", &ObEdit::m_bMultiLine},
                                          {"OnTap", &ObEdit::m_bOnTap},
                                          {"ReadOnly", &ObEdit::m_bReadOnly},
                                          {"HideSelection", &ObEdit::m_bHideSelection}};
    if (isInt) {
        for (const IntField& f : ints)
            if (name == f.name) {
                this->*f.field = i4;
                return;
            }
        for (const ShortField& f : shorts)
            if (name == f.name) {
                // Keeps the low 16 bits, so -1 stays -1 and can go on meaning "not set" for the
                // ink width.
                this->*f.field = static_cast<std::int16_t>(i4 & 0xFFFF);
                return;
            }
        for (const FlagField& f : flags)
            if (name == f.name) {
                // A flag counts as set for positive values. DelayRecog below differs: it tests
                // whether the low 16 bits are non-zero.
                this->*f.field = i4 > 0;
                return;
            }
        if (name == "DelayRecog") m_bDelayRecog = (i4 & 0xFFFF) != 0;
        else if (name == "CombEndMarker") m_bCombEndMarker = com::variant_bool(i4 > 0);
        else if (name == "FontBold") m_LoadFont.sWeight = i4 > 0 ? 700 : 400;
        else if (name == "FontItalic") m_LoadFont.fItalic = i4 > 0;
        else if (name == "FontUnderline") m_LoadFont.fUnderline = i4 > 0;
        else if (name == "FontStrikethru") m_LoadFont.fStrikethrough = i4 > 0;
        return;
    }
    if (isText) {
        // The font parts are merely collected in m_strLoadFace and m_LoadFont here; SetData builds
        // one font from them at the end.
        if (name == "FontName") m_strLoadFace = text();
        else if (name == "PasswordChar") m_strPasswordChar = text();
        else if (name == "Text") m_strPendingText = utf8(text());
        return;
    }
    if (value.vt == com::VT_CY && name == "FontSize") m_LoadFont.cySize = value.cyVal;
}

HRESULT ObEdit::SetData(const com::FORMATETC* format, com::STGMEDIUM* medium, com::BOOL release) {
    // Defaults are set before the base class takes the data, so parts of the font that the data
    // does not name have a value, and nothing is left from an earlier load.
    m_LoadFont = com::FONTDESC{};
    m_strLoadFace = u"Helv";
    // Currency values are scaled by 10,000, so 120000 means 12 points.
    m_LoadFont.cySize.int64 = 120000;
    m_LoadFont.sCharset = 1;
    const HRESULT hr = clsOrbelControl::SetData(format, medium, release);
    if (hr != S_OK) return hr;
    // The pointer is taken after the load because a new FontName reassigns m_strLoadFace, which
    // could leave an earlier pointer dangling. The string must stay unchanged until the font has
    // been created.
    m_LoadFont.lpstrName = m_strLoadFace.c_str();
    com::Ptr<com::IFont> font;
    if (SUCCEEDED(com::OleCreateFontIndirect(&m_LoadFont, com::IID_IFont, font.put_void()))) {
        SetFont(font);
        ApplyFont();
    }
    // Reached after any load that returned S_OK, even if the font could not be created. From here
    // on IntegralSize returns sizes unchanged.
    m_bIntegralHeight = false;
    return hr;
}
