// The members of IObGrid, its events and its property map.
#include <algorithm>
#include <new>

#include "obctrls/OBGRID.h"
#include "orbel/COMUTIL.h"
#include "platform/com/bstr.h"
#include "platform/gdi/objects.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

using com::INVOKE_FUNC;
using com::INVOKE_PROPERTYGET;
using com::INVOKE_PROPERTYPUT;
using com::INVOKE_PROPERTYPUTREF;
using com::ParamDesc;

// Failure code for getters that have nothing to report while the form is being designed. The top
// bit marks it as a failure, and the cast is needed because 0x800A018A does not fit a signed
// 32-bit HRESULT. Callers return it before entering Run, so no grid code is touched.
constexpr HRESULT CTL_E_GETNOTSUPPORTED = static_cast<HRESULT>(0x800A018A);

// Parameter lists for the member table below, named by direction and type: "in" for a put, "ret"
// for a get whose result is the value. They are named arrays because the table is built with
// macros, where a braced list written in place would be split at its commas.
constexpr ParamDesc retI4[] = {{"value", com::VT_I4, com::PARAM_RETVAL}};
// Colours travel as signed longs too. A system colour has its top bit set, so 0x8000000F arrives
// as -2147483633; the puts cast it to unsigned, which keeps the bits, and the gets cast it back,
// so a value survives a round trip.
constexpr ParamDesc inI4[] = {{"value", com::VT_I4}};
// The 16-bit getters fill the result by hand. They must set both vt and iVal, because a reader
// picks the union member by vt. Sixteen bits reach 32767; Count and Rows report the same Rows() in
// 32 bits.
constexpr ParamDesc retI2[] = {{"value", com::VT_I2, com::PARAM_RETVAL}};
// Serves puts whose one argument is the new value; RemoveItem, which takes a row instead, has its
// own list so that its parameter is called Index.
constexpr ParamDesc inI2[] = {{"value", com::VT_I2}};
// An Automation Boolean is a 16-bit value in which true is -1, not 1, so bodies go through
// return_bool and boolean instead of reading or writing the number themselves.
constexpr ParamDesc retBool[] = {{"value", com::VT_BOOL, com::PARAM_RETVAL}};
// The Sorted and IntegralHeight puts compare before they store, so that writing the value already
// held does not mark the control as changed.
constexpr ParamDesc inBool[] = {{"value", com::VT_BOOL}};
// Font and Icons return objects. The Font getter first asks the font for its IDispatch, since
// GridFont gives an IFont, and fails with E_FAIL when the grid has no font.
constexpr ParamDesc retDisp[] = {{"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Used for both the plain put and the by-reference put of Font and Icons. The two differ in their
// invocation kind alone, and the bodies turn that into the byRef flag of PutFont and PutIcons.
constexpr ParamDesc inDisp[] = {{"value", com::VT_DISPATCH}};
// In the indexed lists the index comes first, so it is argument 0, and a put finds its value at
// argument 1. List reads a whole row through m_pCells, which is why its getter calls CheckRow
// beforehand.
constexpr ParamDesc i2RetBstr[] = {{"Index", com::VT_I2}, {"value", com::VT_BSTR, com::PARAM_RETVAL}};
// The List put writes column 0 of the row through SetCellText, while the getter asks for the text
// of the row as a whole. In a grid with several columns the two therefore need not give the same
// string.
constexpr ParamDesc i2InBstr[] = {{"Index", com::VT_I2}, {"value", com::VT_BSTR}};
// ItemData is kept as an unsigned 32-bit number and cast on the way out, so a stored 0xFFFFFFFF is
// read back as -1.
constexpr ParamDesc i2RetI4[] = {{"Index", com::VT_I2}, {"value", com::VT_I4, com::PARAM_RETVAL}};
// Shared by the ItemData and ColumnWidth puts. ItemData goes straight to m_pCells, so CheckRow has
// to run before it; ColumnWidth is handed to the painter and not to the grid's own column
// settings.
constexpr ParamDesc i2InI4[] = {{"Index", com::VT_I2}, {"value", com::VT_I4}};
// The members with a 32-bit index can address rows and columns past 32767, which List and ItemData
// with their 16-bit index cannot name.
constexpr ParamDesc i4RetBstr[] = {{"Index", com::VT_I4}, {"value", com::VT_BSTR, com::PARAM_RETVAL}};
// A label put stores the text through the writable settings and then invalidates just the
// rectangle of that label, so changing one heading does not repaint the grid. It leaves the dirty
// flag alone: labels are not in the property map.
constexpr ParamDesc i4InBstr[] = {{"Index", com::VT_I4}, {"value", com::VT_BSTR}};
// For SelectedRows and SelectedCols the index is a position within the selection, not a row or
// column number. With three rows selected, 0 to 2 are accepted and 3 throws kGridBadRow; without
// that check std::next would step past the end of the container.
constexpr ParamDesc i4RetI4[] = {{"Index", com::VT_I4}, {"value", com::VT_I4, com::PARAM_RETVAL}};
// ColFlags and RowFlags arrive signed and are cast to unsigned, so a flag in the top bit is kept.
// ColWidth and RowHeight pass both numbers unchanged to the grid's setters, under Run, which turns
// a thrown failure into the result.
constexpr ParamDesc i4InI4[] = {{"Index", com::VT_I4}, {"value", com::VT_I4}};
// The selection getters test membership with count, so an index outside the grid simply reads as
// False instead of failing. The matching puts are stricter and throw for it.
constexpr ParamDesc i4RetBool[] = {{"Index", com::VT_I4}, {"value", com::VT_BOOL, com::PARAM_RETVAL}};
// Selected and IsRowSelected run the same put: the index must lie in 0 to Rows() - 1, otherwise
// kGridBadRow is thrown before SelectRow is reached. In a grid of 10 rows, 9 is accepted while 10
// and -1 are refused. IsColSelected follows the same pattern with Cols() and kGridBadCol.
constexpr ParamDesc i4InBool[] = {{"Index", com::VT_I4}, {"value", com::VT_BOOL}};
// The row RemoveItem takes out; the body passes it to RemoveRows with a count of 1.
constexpr ParamDesc inI2Only[] = {{"Index", com::VT_I2}};
// An optional argument has to be a VARIANT, since that type can say "not supplied". AddItem asks
// missing(1): without an index it grows the grid by one row and writes the last one, so a grid of
// 4 rows gets 5 and NewIndex becomes 4. The size must change before the text is written, as row 4
// does not exist until then.
constexpr ParamDesc addItem[] = {{"Item", com::VT_BSTR}, {"Index", com::VT_VARIANT, com::PARAM_OPTIONAL}};
// Row and Column may both be left out. The result is a separate return value, so it takes no part
// in the argument positions CellCall tests, which are 0 and 1.
constexpr ParamDesc cellGet[] = {{"Row", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                 {"Column", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                 {"value", com::VT_BSTR, com::PARAM_RETVAL}};
// The text is the third parameter and stays at position 2 even when Row or Column is omitted,
// because an omitted argument still occupies its place. CellCall relies on this when it reads the
// value.
constexpr ParamDesc cellPut[] = {{"Row", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                 {"Column", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                 {"value", com::VT_BSTR}};
// The order here is the order in which the body hands the five numbers to ObGrid::AutoSize, so the
// two must be changed together. The HRESULT of that call becomes the member's result as it stands.
constexpr ParamDesc autoSize[] = {{"TopRow", com::VT_I4},
                                  {"LeftColumn", com::VT_I4},
                                  {"BottomRow", com::VT_I4},
                                  {"RightColumn", com::VT_I4},
                                  {"Flags", com::VT_I4}};
// For a member without parameters. It is an empty span because C++ has no arrays of length zero.
// Two functions below declare a local of the same name, which hides this one inside them.
constexpr std::span<const ParamDesc> none{};
// Shared by MouseDown, MouseMove and MouseUp, so the three keep one signature. The arguments go by
// reference, which means that firing the event needs variables of exactly these types to point at:
// two 16-bit integers, then two 4-byte floats.
constexpr ParamDesc mouse[] = {{"Button", com::VT_I2, com::PARAM_BYREF},
                               {"Shift", com::VT_I2, com::PARAM_BYREF},
                               {"X", com::VT_R4, com::PARAM_BYREF},
                               {"Y", com::VT_R4, com::PARAM_BYREF}};
// Shared by KeyDown and KeyUp. By reference, a handler receives the address of the key code and
// can overwrite it.
constexpr ParamDesc key[] = {{"KeyCode", com::VT_I2, com::PARAM_BYREF}, {"Shift", com::VT_I2, com::PARAM_BYREF}};
// KeyPress passes a character code instead of a key code and has no Shift argument, hence a list
// of its own.
constexpr ParamDesc keyAscii[] = {{"KeyAscii", com::VT_I2, com::PARAM_BYREF}};

// Recovers the grid from the untyped pointer the member table passes around. A cast from void*
// makes no base class adjustment, so the pointer must have been an ObGrid* when it became void*; a
// pointer to one of its interfaces would give a wrong address.
ObGrid& G(void* self) {
    return *static_cast<ObGrid*>(self);
}

// A member body: the grid's failures become the member's result.
template <class F>
HRESULT Run(F&& body) {
    // Exceptions must not cross a COM call, since the caller may be written in another language
    // and sees nothing but the HRESULT. Bodies that call grid methods which report bad rows,
    // columns or sizes by throwing are therefore run in here.
    try {
        // The body supplies the success code itself, and it may also return a failure directly, as
        // AddItem does for an index that cannot be converted.
        return body();
    } catch (const clsException& e) {
        // GridFailure chooses the HRESULT for the exception, so the individual members need no
        // error mapping of their own.
        return GridFailure(e);
    } catch (const std::bad_alloc&) {
        return com::E_OUTOFMEMORY;  // counts too large for memory
    }
}

// The getters for contents, selection, current cell and pointer position ask this first and refuse
// while a form is being edited. The puts do not ask. No name refused this way appears in
// kProperties; keep it so, because a saved property has to be readable in the designer.
bool DesignTime(ObGrid& g) {
    return !g.IsUserMode();
}

// COM strings are UTF-16 and the grid works in UTF-8, so incoming text passes through here.
// Positions count from 0 in the declared order: 0 is the item of AddItem, 1 the value of List, 2
// the value of Cell.
std::string Text(const com::Call& c, com::UINT i) {
    return com::utf8_from_utf16(c.text(i));
}

// The counterpart of Text for results: UTF-8 from the grid becomes the UTF-16 string of the
// caller.
void ReturnText(const com::Call& c, std::string_view text) {
    c.return_text(com::utf16_from_utf8(text));
}

// A colour or flag put: stored when different, repainted, dirty.
template <class T>
void PutRepaint(ObGrid& g, T& field, T value, bool erase) {
    // Writing the value already held costs nothing: no repaint, and the form is not marked as
    // needing to be saved. T is deduced from both the field and the value, so their types must
    // match exactly; that is why the callers cast a signed argument before passing it.
    if (field == value) return;
    field = value;
    // No rectangle is given, so the whole window is repainted, which a colour or border change
    // needs. With erase set the background is cleared too; the field has been stored by then, so
    // the painting that follows uses the new value.
    g.Invalidate(nullptr, erase);
    // Tells the container that the saved state no longer matches, so it can offer to save the
    // form.
    g.set_dirty(true);
}

// Handles both assignments of Icons. A plain put copies the bitmap, so the grid owns a picture of
// its own; a by-reference put keeps the caller's picture object. On the failure paths before the
// store the previous icons stay in place and the dirty flag is untouched.
HRESULT PutIcons(ObGrid& g, IDispatch* value, bool byRef) {
    // The argument is a general object, so it is asked for IPicture; an object that is not a
    // picture leaves the pointer empty and the put fails.
    auto picture = com::Ptr<com::IPicture>::query(value, com::IID_IPicture);
    com::SHORT type = 0;
    // The tests run left to right, so get_Type is called only on a picture that exists. Icons and
    // metafiles are refused as well, because the copy below needs a bitmap handle.
    if (!picture || FAILED(picture->get_Type(&type)) || type != com::PICTYPE_BITMAP) return com::E_FAIL;
    com::Ptr<com::IPictureDisp> stored;
    if (byRef) {
        // The picture is shared with the caller, not duplicated; the smart pointer holds a
        // reference for as long as the grid keeps it.
        stored = com::Ptr<com::IPictureDisp>::query(value, com::IID_IPictureDisp);
    } else {
        // get_Handle lends the bitmap and does not transfer it: the handle still belongs to the
        // source picture and dies with it. That is why a copy is made before a new picture is
        // built around it.
        com::OLE_HANDLE handle = 0;
        picture->get_Handle(&handle);
        com::PICTDESC desc;
        desc.picType = com::PICTYPE_BITMAP;
        desc.bmp.hbitmap = CopyBitmap(handle);
        // Without a bitmap there is nothing to wrap. Stopping here also covers a handle that could
        // not be fetched and stayed 0, if no copy could be made of it.
        if (!desc.bmp.hbitmap) return com::E_FAIL;
        // The 1 makes the new picture the owner of the copied bitmap, which it then deletes when
        // its last reference goes. After a success the handle must not be deleted here as well.
        if (FAILED(com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, stored.put_void()))) {
            // Ownership passes only when the picture has been created, so after a failure the copy
            // still belongs to this function and would leak if it were not deleted.
            gdi::DeleteObject(desc.bmp.hbitmap);
            return com::E_FAIL;
        }
    }
    // Catches the by-reference case in which the object offers IPicture but not IPictureDisp, the
    // interface the grid stores.
    if (!stored) return com::E_FAIL;
    // The assignment releases the previous picture. It comes before UpdateIcons, so that the
    // rebuild finds the new picture in place.
    g.m_Icons = stored;
    g.set_dirty(true);
    // The result of the rebuild becomes the result of the put. The new picture and the dirty mark
    // stay even if it fails.
    return g.UpdateIcons();
}

// Follows the same rule as PutIcons: a plain put gives the grid a private font, a by-reference put
// shares the caller's. With a shared font, a later change such as a new size made through the
// caller's object reaches the grid's font as well.
HRESULT PutFont(ObGrid& g, IDispatch* value, bool byRef) {
    auto font = com::Ptr<com::IFont>::query(value, com::IID_IFont);
    // An argument that yields no IFont skips the cloning, and the empty pointer is passed on to
    // SetFont rather than being refused here.
    if (font && !byRef) {
        com::Ptr<com::IFont> clone;
        // Returning before SetFont leaves the grid with the font it had.
        if (FAILED(font->Clone(clone.put()))) return com::E_FAIL;
        // Replaces the local reference, releasing the caller's font; from here on the two cases
        // are handled alike.
        font = clone;
    }
    g.SetFont(font);
    g.set_dirty(true);
    // Runs after SetFont because it has to work with the font just stored, and its result is the
    // result of the put.
    return g.UpdateFont();
}

// The current cell's Row or ListIndex put: -1 first clears the selection.
HRESULT PutCurrentRow(ObGrid& g, std::int32_t row) {
    // Row passes a 32-bit number and ListIndex a 16-bit one, which widens without loss, so both
    // share this code and its error handling.
    return Run([&] {
        // In list controls -1 stands for "nothing selected", so the marks have to go along with
        // the current row. Other rows leave the clearing of marks to SetCurrentCell.
        if (row == -1) g.ClearSelection();
        // The column is kept: with the current cell at (2, 3), a put of 5 asks for (5, 3). The -1
        // is passed on too, so after the selection is cleared the current row is also set to none.
        g.SetCurrentCell(row, g.m_nCurCol);
        return com::S_OK;
    });
}

// Serves Cell in both directions and decides what omitted arguments mean. Row and column name one
// cell; no row means the current cell; a row alone means the text of the whole row when reading
// and column 0 when writing.
HRESULT CellCall(ObGrid& g, const com::Call& c, bool put) {
    std::int32_t row = 0, col = 0;
    // Recorded once, because row and col alone cannot tell an omitted argument from a 0 that was
    // passed.
    const bool hasRow = !c.missing(0), hasCol = !c.missing(1);
    // Because of the short circuit an omitted argument is never converted. One that is present but
    // cannot become a long is reported as a type mismatch before the grid is read or changed.
    if (hasRow && !VariantToLong(&c.arg(0), 0, &row)) return com::DISP_E_TYPEMISMATCH;
    if (hasCol && !VariantToLong(&c.arg(1), 0, &col)) return com::DISP_E_TYPEMISMATCH;
    return Run([&] {
        // Without a row, both coordinates come from the current cell and replace a column that was
        // given. With the current cell at (2, 1), Cell(, 3) refers to (2, 1).
        if (!hasRow) {
            row = g.m_nCurRow;
            col = g.m_nCurCol;
        } else if (!hasCol) {
            // The read below goes directly to m_pCells and not through GetCellText, so the row has
            // to be checked here. A bad row throws, and Run turns that into the result.
            g.CheckRow(row);
            if (!put) {
                ReturnText(c, g.m_pCells->GetRowText(row));
                return com::S_OK;
            }
            // Reached only by a put: Cell(4) = "x" writes cell (4, 0), the same cell that List(4)
            // = "x" writes.
            col = 0;
        }
        // The read and the write use the same pair of coordinates, whichever way it was settled
        // above. The new text is argument 2 in each case, since omitted arguments keep their
        // places.
        if (put)
            g.SetCellText(row, col, Text(c, 2));
        else
            ReturnText(c, g.GetCellText(row, col));
        return com::S_OK;
    });
}

// One row per accessor: name, id, invocation kind, parameters, then the body. The list is expanded
// twice, into callable members and into type descriptions, so the two cannot drift apart. A body
// may hold commas, since it is taken as variable arguments, and sees the grid as g and the call as
// c. Ids must not change, because compiled clients bind to them; negative ones are the standard
// Automation ids. FocusMode and SelMode clear the selection before changing mode, so no marks
// outlive it. Label sizes are clamped: -5 becomes 0.
#define GRID_MEMBERS(X)                                                                                               \
    X("ForeColor", -513, INVOKE_PROPERTYGET, retI4, c.return_i4(static_cast<std::int32_t>(g.m_clrFore));            \
      return com::S_OK;)                                                                                             \
    X("ForeColor", -513, INVOKE_PROPERTYPUT, inI4,                                                                   \
      PutRepaint(g, g.m_clrFore, static_cast<std::uint32_t>(c.i4(0)), true);                                         \
      return com::S_OK;)                                                                                             \
    X("BackColor", -501, INVOKE_PROPERTYGET, retI4, c.return_i4(static_cast<std::int32_t>(g.m_clrBack));            \
      return com::S_OK;)                                                                                             \
    X("BackColor", -501, INVOKE_PROPERTYPUT, inI4,                                                                   \
      PutRepaint(g, g.m_clrBack, static_cast<std::uint32_t>(c.i4(0)), true);                                         \
      return com::S_OK;)                                                                                             \
    X("Font", -512, INVOKE_PROPERTYGET, retDisp, com::IFont* font = g.GridFont(); if (!font) return com::E_FAIL;    \
      auto disp = com::Ptr<com::IDispatch>::query(font, com::IID_IDispatch); c.return_dispatch(disp.get());          \
      return com::S_OK;)                                                                                             \
    X("Font", -512, INVOKE_PROPERTYPUT, inDisp, return PutFont(g, c.dispatch(0), false);)                           \
    X("Font", -512, INVOKE_PROPERTYPUTREF, inDisp, return PutFont(g, c.dispatch(0), true);)                         \
    X("BorderStyle", -504, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nBorderStyle); return com::S_OK;)             \
    X("BorderStyle", -504, INVOKE_PROPERTYPUT, inI4, PutRepaint(g, g.m_nBorderStyle, c.i4(0), true);                \
      return com::S_OK;)                                                                                             \
    X("Enabled", -514, INVOKE_PROPERTYGET, retBool,                                                                  \
      c.return_bool(g.window() ? win::IsWindowEnabled(g.window()) : g.m_bEnabled); return com::S_OK;)               \
    X("Enabled", -514, INVOKE_PROPERTYPUT, inBool, if (g.window() && g.m_bEnabled != c.boolean(0)) {                 \
        g.m_bEnabled = c.boolean(0);                                                                                 \
        win::EnableWindow(g.window(), g.m_bEnabled);                                                                 \
        g.set_dirty(true);                                                                                           \
    } return com::S_OK;)                                                                                             \
    X("hWnd", -515, INVOKE_PROPERTYGET, retI4, c.return_i4(static_cast<std::int32_t>(g.window()));                  \
      return com::S_OK;)                                                                                             \
    X("List", 1, INVOKE_PROPERTYGET, i2RetBstr, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED; return Run([&] {   \
        g.CheckRow(c.i2(0));                                                                                         \
        ReturnText(c, g.m_pCells->GetRowText(c.i2(0)));                                                              \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("List", 1, INVOKE_PROPERTYPUT, i2InBstr, return Run([&] {                                                      \
        g.SetCellText(c.i2(0), 0, Text(c, 1));                                                                       \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("ItemData", 2, INVOKE_PROPERTYGET, i2RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                   \
      return Run([&] {                                                                                               \
          g.CheckRow(c.i2(0));                                                                                       \
          c.return_i4(static_cast<std::int32_t>(g.m_pCells->GetItemData(c.i2(0))));                                  \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("ItemData", 2, INVOKE_PROPERTYPUT, i2InI4, return Run([&] {                                                    \
        g.CheckRow(c.i2(0));                                                                                         \
        g.m_pCells->SetItemData(c.i2(0), static_cast<std::uint32_t>(c.i4(1)));                                       \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("NewIndex", 3, INVOKE_PROPERTYGET, retI2, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                     \
      c.result->vt = com::VT_I2; c.result->iVal = static_cast<std::int16_t>(g.m_nNewIndex); return com::S_OK;)       \
    X("ListCount", 4, INVOKE_PROPERTYGET, retI2, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                    \
      c.result->vt = com::VT_I2; c.result->iVal = static_cast<std::int16_t>(g.Rows()); return com::S_OK;)            \
    X("ListIndex", 5, INVOKE_PROPERTYGET, retI2, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                    \
      c.result->vt = com::VT_I2; c.result->iVal = static_cast<std::int16_t>(g.m_nCurRow); return com::S_OK;)         \
    X("ListIndex", 5, INVOKE_PROPERTYPUT, inI2, return PutCurrentRow(g, c.i2(0));)                                  \
    X("Sorted", 6, INVOKE_PROPERTYGET, retBool, c.return_bool(g.m_bSorted); return com::S_OK;)                      \
    X("Sorted", 6, INVOKE_PROPERTYPUT, inBool, if (g.m_bSorted != c.boolean(0)) g.set_dirty(true);                  \
      g.m_bSorted = c.boolean(0); return com::S_OK;)                                                                 \
    X("Icons", 7, INVOKE_PROPERTYGET, retDisp, c.return_dispatch(g.m_Icons.get()); return com::S_OK;)               \
    X("Icons", 7, INVOKE_PROPERTYPUT, inDisp, return PutIcons(g, c.dispatch(0), false);)                            \
    X("Icons", 7, INVOKE_PROPERTYPUTREF, inDisp, return PutIcons(g, c.dispatch(0), true);)                          \
    X("IconWidth", 8, INVOKE_PROPERTYGET, retI2,                                                                     \
      c.result->vt = com::VT_I2; c.result->iVal = static_cast<std::int16_t>(g.m_pIconStrip->m_nIconWidth);          \
      return com::S_OK;)                                                                                             \
    X("IconWidth", 8, INVOKE_PROPERTYPUT, inI2, g.m_pIconStrip->m_nIconWidth = c.i2(0); g.set_dirty(true);          \
      return com::S_OK;)                                                                                             \
    X("IconHeight", 9, INVOKE_PROPERTYGET, retI2,                                                                    \
      c.result->vt = com::VT_I2; c.result->iVal = static_cast<std::int16_t>(g.m_pIconStrip->m_nIconHeight);         \
      return com::S_OK;)                                                                                             \
    X("IconHeight", 9, INVOKE_PROPERTYPUT, inI2, g.m_pIconStrip->m_nIconHeight = c.i2(0); g.set_dirty(true);        \
      return com::S_OK;)                                                                                             \
    X("IconTransparentColor", 10, INVOKE_PROPERTYGET, retI4,                                                         \
      c.return_i4(static_cast<std::int32_t>(g.m_pIconStrip->m_crTransparent)); return com::S_OK;)                   \
    X("IconTransparentColor", 10, INVOKE_PROPERTYPUT, inI4,                                                          \
      g.m_pIconStrip->m_crTransparent = static_cast<gdi::Colour>(c.i4(0)); g.m_pIconStrip->RebuildMask();           \
      g.set_dirty(true); return com::S_OK;)                                                                          \
    X("ColumnCount", 11, INVOKE_PROPERTYGET, retI2, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                 \
      c.result->vt = com::VT_I2; c.result->iVal = static_cast<std::int16_t>(g.m_pPainter->m_nColumnCount);          \
      return com::S_OK;)                                                                                             \
    X("ColumnCount", 11, INVOKE_PROPERTYPUT, inI2,                                                                   \
      if (c.i2(0) != g.m_pPainter->m_nColumnCount) g.m_pPainter->SetColumnCount(c.i2(0)); return com::S_OK;)        \
    X("ColumnWidth", 12, INVOKE_PROPERTYGET, i2RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;               \
      c.return_i4(g.m_pPainter->GetColumnWidth(c.i2(0))); return com::S_OK;)                                        \
    X("ColumnWidth", 12, INVOKE_PROPERTYPUT, i2InI4, g.m_pPainter->SetColumnWidth(c.i2(0), c.i4(1));                \
      return com::S_OK;)                                                                                             \
    X("FixedHeight", 13, INVOKE_PROPERTYGET, retBool, c.return_bool(g.m_bVirtualRows); return com::S_OK;)           \
    X("FixedHeight", 13, INVOKE_PROPERTYPUT, inBool, if (g.m_bIntegralHeight != c.boolean(0)) g.set_dirty(true);    \
      g.m_bIntegralHeight = c.boolean(0); return com::S_OK;)                                                         \
    X("AddItem", 14, INVOKE_FUNC, addItem, return Run([&]() -> HRESULT {                                             \
        if (!c.missing(1)) {                                                                                         \
            std::int32_t index = 0;                                                                                  \
            if (!VariantToLong(&c.arg(1), 0, &index)) return com::DISP_E_TYPEMISMATCH;                               \
            g.SetCellText(index, 0, Text(c, 0));                                                                     \
            g.m_nNewIndex = index;                                                                                   \
            return com::S_OK;                                                                                        \
        }                                                                                                            \
        g.SetSize(g.Rows() + 1, g.Cols());                                                                           \
        g.SetCellText(g.Rows() - 1, 0, Text(c, 0));                                                                  \
        g.m_nNewIndex = g.Rows() - 1;                                                                                \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("IntegralHeight", 15, INVOKE_PROPERTYGET, retBool, c.return_bool(g.m_bIntegralHeight); return com::S_OK;)     \
    X("IntegralHeight", 15, INVOKE_PROPERTYPUT, inBool, if (g.m_bIntegralHeight != c.boolean(0)) g.set_dirty(true); \
      g.m_bIntegralHeight = c.boolean(0); return com::S_OK;)                                                         \
    X("MultiSelect", 16, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nMultiSelect); return com::S_OK;)               \
    X("MultiSelect", 16, INVOKE_PROPERTYPUT, inI4, if (g.m_nMultiSelect != c.i4(0)) g.set_dirty(true);              \
      g.m_nMultiSelect = c.i4(0); return com::S_OK;)                                                                 \
    X("ScrollBars", 17, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nScrollBars); return com::S_OK;)                 \
    X("ScrollBars", 17, INVOKE_PROPERTYPUT, inI4, if (g.m_nScrollBars != c.i4(0)) g.set_dirty(true);                \
      g.m_nScrollBars = c.i4(0); return com::S_OK;)                                                                  \
    X("Selected", 18, INVOKE_PROPERTYGET, i4RetBool, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                \
      c.return_bool(g.m_SelRows.count(c.i4(0)) > 0); return com::S_OK;)                                             \
    X("Selected", 18, INVOKE_PROPERTYPUT, i4InBool, return Run([&] {                                                 \
        if (c.i4(0) < 0 || c.i4(0) >= g.Rows()) throw kGridBadRow;              \
        g.SelectRow(c.i4(0), c.boolean(1));                                                                          \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("Clear", 19, INVOKE_FUNC, none, return Run([&] {                                                               \
        g.SetSize(0, g.Cols());                                                                                      \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("HGridLineStyle", 20, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_HGridLines.nStyle); return com::S_OK;)       \
    X("HGridLineStyle", 20, INVOKE_PROPERTYPUT, inI4, g.m_HGridLines.nStyle = c.i4(0);                              \
      g.Invalidate(nullptr, false); g.set_dirty(true); return com::S_OK;)                                            \
    X("VGridLineStyle", 21, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_VGridLines.nStyle); return com::S_OK;)       \
    X("VGridLineStyle", 21, INVOKE_PROPERTYPUT, inI4, g.m_VGridLines.nStyle = c.i4(0);                              \
      g.Invalidate(nullptr, false); g.set_dirty(true); return com::S_OK;)                                            \
    X("HGridLineColor", 22, INVOKE_PROPERTYGET, retI4,                                                               \
      c.return_i4(static_cast<std::int32_t>(g.m_HGridLines.crColour)); return com::S_OK;)                           \
    X("HGridLineColor", 22, INVOKE_PROPERTYPUT, inI4, g.m_HGridLines.crColour = static_cast<gdi::Colour>(c.i4(0));  \
      g.Invalidate(nullptr, false); g.set_dirty(true); return com::S_OK;)                                            \
    X("VGridLineColor", 23, INVOKE_PROPERTYGET, retI4,                                                               \
      c.return_i4(static_cast<std::int32_t>(g.m_VGridLines.crColour)); return com::S_OK;)                           \
    X("VGridLineColor", 23, INVOKE_PROPERTYPUT, inI4, g.m_VGridLines.crColour = static_cast<gdi::Colour>(c.i4(0));  \
      g.Invalidate(nullptr, false); g.set_dirty(true); return com::S_OK;)                                            \
    X("RemoveItem", 24, INVOKE_FUNC, inI2Only, return Run([&] {                                                      \
        g.RemoveRows(c.i2(0), 1);                                                                                    \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("Row", 25, INVOKE_PROPERTYGET, retI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                         \
      c.return_i4(g.m_nCurRow); return com::S_OK;)                                                                   \
    X("Row", 25, INVOKE_PROPERTYPUT, inI4, return PutCurrentRow(g, c.i4(0));)                                       \
    X("Col", 26, INVOKE_PROPERTYGET, retI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                         \
      c.return_i4(g.m_nCurCol); return com::S_OK;)                                                                   \
    X("Col", 26, INVOKE_PROPERTYPUT, inI4, return Run([&] {                                                          \
        g.SetCurrentCell(g.m_nCurRow, c.i4(0));                                                                      \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("ColorScheme", 27, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nColorScheme); return com::S_OK;)               \
    X("ColorScheme", 27, INVOKE_PROPERTYPUT, inI4, return Run([&] {                                                  \
        g.SetColorScheme(c.i4(0));                                                                                   \
        g.set_dirty(true);                                                                                           \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("AlternateForeColor", 28, INVOKE_PROPERTYGET, retI4,                                                           \
      c.return_i4(static_cast<std::int32_t>(g.m_clrAlternateFore)); return com::S_OK;)                              \
    X("AlternateForeColor", 28, INVOKE_PROPERTYPUT, inI4, g.m_clrAlternateFore = static_cast<gdi::Colour>(c.i4(0)); \
      g.Invalidate(nullptr, true); g.set_dirty(true); return com::S_OK;)                                             \
    X("AlternateBackColor", 29, INVOKE_PROPERTYGET, retI4,                                                           \
      c.return_i4(static_cast<std::int32_t>(g.m_clrAlternateBack)); return com::S_OK;)                              \
    X("AlternateBackColor", 29, INVOKE_PROPERTYPUT, inI4, g.m_clrAlternateBack = static_cast<gdi::Colour>(c.i4(0)); \
      g.Invalidate(nullptr, true); g.set_dirty(true); return com::S_OK;)                                             \
    X("Rows", 30, INVOKE_PROPERTYGET, retI4, c.return_i4(g.Rows()); return com::S_OK;)                              \
    X("Rows", 30, INVOKE_PROPERTYPUT, inI4, return Run([&] {                                                         \
        g.SetSize(c.i4(0), g.Cols());                                                                                \
        g.set_dirty(true);                                                                                           \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("Cols", 31, INVOKE_PROPERTYGET, retI4, c.return_i4(g.Cols()); return com::S_OK;)                              \
    X("Cols", 31, INVOKE_PROPERTYPUT, inI4, return Run([&] {                                                         \
        g.SetSize(g.Rows(), c.i4(0));                                                                                \
        g.set_dirty(true);                                                                                           \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("Cell", 32, INVOKE_PROPERTYGET, cellGet, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                      \
      return CellCall(g, c, false);)                                                                                 \
    X("Cell", 32, INVOKE_PROPERTYPUT, cellPut, return CellCall(g, c, true);)                                        \
    X("FocusMode", 33, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nFocusMode); return com::S_OK;)                   \
    X("FocusMode", 33, INVOKE_PROPERTYPUT, inI4, g.ClearSelection(); g.m_nFocusMode = c.i4(0); g.set_dirty(true);   \
      return com::S_OK;)                                                                                             \
    X("SelMode", 34, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nSelMode); return com::S_OK;)                       \
    X("SelMode", 34, INVOKE_PROPERTYPUT, inI4, g.ClearSelection(); g.m_nSelMode = c.i4(0); g.set_dirty(true);       \
      return com::S_OK;)                                                                                             \
    X("ColLabelHeight", 35, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nColLabelHeight); return com::S_OK;)         \
    X("ColLabelHeight", 35, INVOKE_PROPERTYPUT, inI4, g.m_nColLabelHeight = std::clamp(c.i4(0), 0, GRID_MAX_SIZE); g.Invalidate(nullptr, true);   \
      g.set_dirty(true); return com::S_OK;)                                                                          \
    X("RowLabelWidth", 36, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nRowLabelWidth); return com::S_OK;)           \
    X("RowLabelWidth", 36, INVOKE_PROPERTYPUT, inI4, g.m_nRowLabelWidth = std::clamp(c.i4(0), 0, GRID_MAX_SIZE); g.Invalidate(nullptr, true);     \
      g.set_dirty(true); return com::S_OK;)                                                                          \
    X("Count", 37, INVOKE_PROPERTYGET, retI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                       \
      c.return_i4(g.Rows()); return com::S_OK;)                                                                      \
    X("ColLabel", 38, INVOKE_PROPERTYGET, i4RetBstr, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                \
      return Run([&] {                                                                                               \
          ReturnText(c, g.ColSettings(c.i4(0)).m_strLabel);                                                          \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("ColLabel", 38, INVOKE_PROPERTYPUT, i4InBstr, return Run([&] {                                                 \
        g.WritableColSettings(c.i4(0)).m_strLabel = Text(c, 1);                                                      \
        const win::RECT r = g.ColLabelRect(c.i4(0));                                                                 \
        g.Invalidate(&r, true);                                                                                      \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("RowLabel", 39, INVOKE_PROPERTYGET, i4RetBstr, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                \
      return Run([&] {                                                                                               \
          ReturnText(c, g.RowSettings(c.i4(0)).m_strLabel);                                                          \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("RowLabel", 39, INVOKE_PROPERTYPUT, i4InBstr, return Run([&] {                                                 \
        g.WritableRowSettings(c.i4(0)).m_strLabel = Text(c, 1);                                                      \
        const win::RECT r = g.RowLabelRect(c.i4(0));                                                                 \
        g.Invalidate(&r, true);                                                                                      \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("ColWidth", 40, INVOKE_PROPERTYGET, i4RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                  \
      return Run([&] {                                                                                               \
          c.return_i4(g.ColWidth(c.i4(0)));                                                                          \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("ColWidth", 40, INVOKE_PROPERTYPUT, i4InI4, return Run([&] {                                                   \
        g.SetColWidth(c.i4(0), c.i4(1));                                                                             \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("RowHeight", 41, INVOKE_PROPERTYGET, i4RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                 \
      return Run([&] {                                                                                               \
          c.return_i4(g.RowHeight(c.i4(0)));                                                                         \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("RowHeight", 41, INVOKE_PROPERTYPUT, i4InI4, return Run([&] {                                                  \
        g.SetRowHeight(c.i4(0), c.i4(1));                                                                            \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("ColFlags", 42, INVOKE_PROPERTYGET, i4RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                  \
      return Run([&] {                                                                                               \
          c.return_i4(static_cast<std::int32_t>(g.ColSettings(c.i4(0)).m_nFlags));                                   \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("ColFlags", 42, INVOKE_PROPERTYPUT, i4InI4, return Run([&] {                                                   \
        g.SetColFlags(c.i4(0), static_cast<std::uint32_t>(c.i4(1)));                                                \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("RowFlags", 43, INVOKE_PROPERTYGET, i4RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                  \
      return Run([&] {                                                                                               \
          c.return_i4(static_cast<std::int32_t>(g.RowSettings(c.i4(0)).m_nFlags));                                   \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("RowFlags", 43, INVOKE_PROPERTYPUT, i4InI4, return Run([&] {                                                   \
        g.SetRowFlags(c.i4(0), static_cast<std::uint32_t>(c.i4(1)));                                                \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("IsRowSelected", 44, INVOKE_PROPERTYGET, i4RetBool, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;           \
      c.return_bool(g.m_SelRows.count(c.i4(0)) > 0); return com::S_OK;)                                             \
    X("IsRowSelected", 44, INVOKE_PROPERTYPUT, i4InBool, return Run([&] {                                            \
        if (c.i4(0) < 0 || c.i4(0) >= g.Rows()) throw kGridBadRow;              \
        g.SelectRow(c.i4(0), c.boolean(1));                                                                          \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("IsColSelected", 45, INVOKE_PROPERTYGET, i4RetBool, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;           \
      c.return_bool(g.m_SelCols.count(c.i4(0)) > 0); return com::S_OK;)                                             \
    X("IsColSelected", 45, INVOKE_PROPERTYPUT, i4InBool, return Run([&] {                                            \
        if (c.i4(0) < 0 || c.i4(0) >= g.Cols()) throw kGridBadCol;          \
        g.SelectCol(c.i4(0), c.boolean(1));                                                                          \
        return com::S_OK;                                                                                            \
    });)                                                                                                             \
    X("SelectedRowCount", 46, INVOKE_PROPERTYGET, retI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;            \
      c.return_i4(static_cast<std::int32_t>(g.m_SelRows.size())); return com::S_OK;)                                \
    X("SelectedColCount", 47, INVOKE_PROPERTYGET, retI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;            \
      c.return_i4(static_cast<std::int32_t>(g.m_SelCols.size())); return com::S_OK;)                                \
    X("SelectedRows", 48, INVOKE_PROPERTYGET, i4RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;              \
      return Run([&] {                                                                                               \
          if (c.i4(0) < 0 || c.i4(0) >= static_cast<std::int32_t>(g.m_SelRows.size()))                              \
              throw kGridBadRow;                                                \
          c.return_i4(*std::next(g.m_SelRows.begin(), c.i4(0)));                                                     \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("SelectedCols", 49, INVOKE_PROPERTYGET, i4RetI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;              \
      return Run([&] {                                                                                               \
          if (c.i4(0) < 0 || c.i4(0) >= static_cast<std::int32_t>(g.m_SelCols.size()))                              \
              throw kGridBadCol;                                             \
          c.return_i4(*std::next(g.m_SelCols.begin(), c.i4(0)));                                                     \
          return com::S_OK;                                                                                          \
      });)                                                                                                           \
    X("VirtualRowSettings", 50, INVOKE_PROPERTYGET, retBool, c.return_bool(g.m_bVirtualRows); return com::S_OK;)    \
    X("VirtualRowSettings", 50, INVOKE_PROPERTYPUT, inBool, g.SetVirtualRowSettings(c.boolean(0));                  \
      g.set_dirty(true); return com::S_OK;)                                                                          \
    X("VirtualColSettings", 51, INVOKE_PROPERTYGET, retBool, c.return_bool(g.m_bVirtualCols); return com::S_OK;)    \
    X("VirtualColSettings", 51, INVOKE_PROPERTYPUT, inBool, g.SetVirtualColSettings(c.boolean(0));                  \
      g.set_dirty(true); return com::S_OK;)                                                                          \
    X("AutoSize", 52, INVOKE_FUNC, autoSize, return g.AutoSize(c.i4(0), c.i4(1), c.i4(2), c.i4(3), c.i4(4));)       \
    X("DisableAutoUpdate", 53, INVOKE_PROPERTYGET, retBool, c.return_bool(g.Suspended()); return com::S_OK;)        \
    X("DisableAutoUpdate", 53, INVOKE_PROPERTYPUT, inBool, g.DisableAutoUpdate(c.boolean(0)); return com::S_OK;)    \
    X("PointerRow", 54, INVOKE_PROPERTYGET, retI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                  \
      c.return_i4(PointerHit(g).row); return com::S_OK;)                                                             \
    X("PointerCol", 55, INVOKE_PROPERTYGET, retI4, if (DesignTime(g)) return CTL_E_GETNOTSUPPORTED;                  \
      c.return_i4(PointerHit(g).col); return com::S_OK;)                                                             \
    X("TopRow", 56, INVOKE_PROPERTYGET, retI4, c.return_i4(g.m_nTopRow); return com::S_OK;)                         \
    X("TopRow", 56, INVOKE_PROPERTYPUT, inI4, g.ScrollTo(c.i4(0), g.m_nLeftCol); return com::S_OK;)                 \
    X("DeadAreaColor", 57, INVOKE_PROPERTYGET, retI4, c.return_i4(static_cast<std::int32_t>(g.m_clrDeadArea));      \
      return com::S_OK;)                                                                                             \
    X("DeadAreaColor", 57, INVOKE_PROPERTYPUT, inI4,                                                                 \
      PutRepaint(g, g.m_clrDeadArea, static_cast<std::uint32_t>(c.i4(0)), true); return com::S_OK;)

// The cell under the mouse cursor: -1 and -1 unless it is over a cell.
GridHit PointerHit(ObGrid& g) {
    // The code is spelled out because a default GridHit claims to be a cell hit. PointerRow and
    // PointerCol read row and col from the returned value, so "nothing" must carry -1 in both.
    GridHit none{GRID_HIT_NOWHERE, -1, -1};
    // Before the window exists there are no client coordinates to convert to, and -1 is the
    // answer.
    if (!g.window()) return none;
    // Zeroed so that the point has defined values even if the cursor position cannot be read.
    win::POINT p{};
    win::GetCursorPos(&p);
    // The cursor is reported in screen coordinates while HitTest works within the grid. With the
    // client area starting at (100, 50), a cursor at (130, 90) becomes (30, 40).
    win::ScreenToClient(g.window(), &p);
    // PointerRow and PointerCol do not use Run, so a failure thrown by the hit test has to end
    // here. It is answered like a miss and not as an error.
    try {
        const GridHit h = g.HitTest(p.x, p.y);
        // Labels and resize borders count as a miss. Over the label of row 3, PointerRow gives -1
        // and not 3, even if the hit test filled in the row.
        return h.code == GRID_HIT_CELL ? h : none;
    } catch (const clsException&) {
        return none;
    }
}

// Keeps the description and drops the body, which arrives in the variable arguments and is not
// used. The bodies are thus never compiled in this expansion, where neither g nor c exists.
#define GRID_FUNC(name, id, kind, params, ...) {name, id, kind, params},
// Turns a table row into an entry with a callable function. The lambda captures nothing, so it can
// convert to a plain function pointer, and the grid arrives through self. The two void casts quiet
// warnings in bodies that use neither name. Each body must return on every path, because nothing
// is added after it.
#define GRID_MEMBER(name, id, kind, params, ...)                     \
    {name, id, kind, params, [](void* self, const com::Call& c) -> HRESULT { \
         ObGrid& g = G(self);                                         \
         (void)g;                                                     \
         (void)c;                                                     \
         __VA_ARGS__                                                  \
     }},

// The bodies are compiled here and not where the list is defined, so they can call PointerHit
// although it is declared after the list.
const com::Member kMembers[] = {GRID_MEMBERS(GRID_MEMBER)};
// Counts accessors, not names: ForeColor adds two entries, Font three and Clear one. Adding an
// accessor without raising the constant stops the build; otherwise a description array of fixed
// size would be padded with empty entries unnoticed.
static_assert(std::size(kMembers) == OBGRID_MEMBER_COUNT);

// The properties that make up the control's saved state, by name and id. This list is kept by
// hand: an id must agree with the one in GRID_MEMBERS, and a new persistent property has to be
// entered in both. Members that need an index are left out, since an entry has no place for one,
// as are run-time values such as hWnd, TopRow and DisableAutoUpdate.
constexpr com::PropertyMapEntry kProperties[] = {
    {"ForeColor", -513},      {"BackColor", -501},          {"Font", -512},
    {"BorderStyle", -504},    {"Enabled", -514},            {"Sorted", 6},
    {"Icons", 7},             {"IconWidth", 8},             {"IconHeight", 9},
    {"IconTransparentColor", 10}, {"FixedHeight", 13},      {"IntegralHeight", 15},
    {"MultiSelect", 16},      {"ScrollBars", 17},           {"HGridLineStyle", 20},
    {"VGridLineStyle", 21},   {"HGridLineColor", 22},       {"VGridLineColor", 23},
    {"ColorScheme", 27},      {"AlternateForeColor", 28},   {"AlternateBackColor", 29},
    {"Rows", 30},             {"Cols", 31},                 {"FocusMode", 33},
    {"SelMode", 34},          {"ColLabelHeight", 35},       {"RowLabelWidth", 36},
    {"VirtualRowSettings", 50}, {"VirtualColSettings", 51}, {"DeadAreaColor", 57},
};

}  // namespace

// The same list expanded as descriptions, so entry n here describes entry n of kMembers. Too many
// rows for the declared size fail to compile; too few are caught by the assertion after kMembers.
constexpr com::FuncDesc ObGridFuncs[OBGRID_MEMBER_COUNT] = {GRID_MEMBERS(GRID_FUNC)};

// Events belong to a separate interface, so their ids start again at 1: here 1 is Click, among the
// members it is List. Entries without a fourth field have no parameters. SelChanged is one of
// them, so a handler learns what is selected by reading properties such as SelectedRowCount and
// SelectedRows.
constexpr com::FuncDesc ObGridEventFuncs[OBGRID_EVENT_COUNT] = {
    {"Click", 1, INVOKE_FUNC},         {"DblClick", 2, INVOKE_FUNC},  {"MouseDown", 3, INVOKE_FUNC, mouse},
    {"MouseMove", 4, INVOKE_FUNC, mouse}, {"MouseUp", 5, INVOKE_FUNC, mouse}, {"KeyDown", 6, INVOKE_FUNC, key},
    {"KeyPress", 7, INVOKE_FUNC, keyAscii}, {"KeyUp", 8, INVOKE_FUNC, key}, {"SelChanged", 9, INVOKE_FUNC},
};

// Looks the class up by id in the library's list, so its description is written in one place. The
// loop variable is a reference on purpose: what is returned must be the library's own entry and
// not a copy that ends with the loop.
const com::CoClassDesc& ObGrid::coclass_desc() {
    for (const com::CoClassDesc& c : FormWidgetsLibrary.coclasses)
        if (c.clsid == CLSID_ObGrid) return c;
    // Answer when the library does not list the class: the right name and id but an empty last
    // field. It is static because the function returns a reference, which has to stay valid after
    // the return.
    static const com::CoClassDesc none{"ObGrid", CLSID_ObGrid, true, {}};
    return none;
}

// Joins the callable members with the interface description that the library holds for IObGrid.
const com::MemberTable& ObGrid::member_table() {
    // Built on the first call and shared by all grids afterwards. The language guarantees that a
    // local static is initialised once even when threads arrive together. The lambda is called on
    // the spot, so the search for the interface also happens once.
    static const com::MemberTable table(kMembers, [] {
        for (const com::InterfaceDesc* itf : FormWidgetsLibrary.interfaces)
            if (itf->iid == IID_IObGrid) return itf;
        // The cast gives both returns the same pointer type; a bare nullptr would make the
        // lambda's return type impossible to deduce. If the interface is not listed, the table is
        // built with a null description.
        return static_cast<const com::InterfaceDesc*>(nullptr);
    }());
    return table;
}

// The span points at a constant array with static lifetime, so callers may keep it and nobody has
// to free it.
std::span<const com::PropertyMapEntry> ObGrid::property_map() {
    return kProperties;
}
