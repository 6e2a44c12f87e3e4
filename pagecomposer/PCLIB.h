// The plot control's type library PageComposerLib: the library, class and interface
// identifiers, the enumerations, the record CoordinatePair and the nine interfaces as
// abstract classes. Members stand in vtable order; the order is the contract with the plot
// programs, which bind by vtable, so it never changes. The static tables that describe the
// same interfaces are `PageComposerLibrary` (checked against these classes by the tests).
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"

namespace pagecomposer {

using platform::com::BSTR;
using platform::com::CLSID;
using platform::com::GUID;
using platform::com::HRESULT;
using platform::com::IDispatch;
using platform::com::IID;
using platform::com::IUnknown;
using platform::com::VARIANT_BOOL;
using OLE_COLOR = std::uint32_t;

// ---- identifiers ----
inline constexpr GUID LIBID_PageComposerLib{0x2DE29719, 0xB53A, 0x9C0D,
                                            {0x66, 0x45, 0xE0, 0xC3, 0x9D, 0x0A, 0xCD, 0xBC}};

// Most identifiers of the library differ only in their first 32 bits, so the macro supplies the
// common rest. It expands to a braced initialiser, which is why the lines below have no equals
// sign.
#define PC_GUID(first) {first, 0x2DD4, 0x9E4F, {0x66, 0x45, 0xE0, 0xC3, 0x9D, 0x0A, 0xCD, 0xBC}}
// The class identifier is what a program passes to create an object. It differs from the
// identifier of the interface the object answers: 0x445F06BE here, 0x445F06BD for IPageComposer.
inline constexpr CLSID CLSID_PageComposer PC_GUID(0x445F06BE);
inline constexpr CLSID CLSID_Pageshow PC_GUID(0x445F06C1);
inline constexpr CLSID CLSID_PlotGrid PC_GUID(0x445F06C5);
inline constexpr CLSID CLSID_PlotTemplate PC_GUID(0x445F06C9);
inline constexpr CLSID CLSID_PlotPage PC_GUID(0x445F06CD);
inline constexpr CLSID CLSID_PlotGraphics PC_GUID(0x445F06D0);
inline constexpr CLSID CLSID_PlotGraphic PC_GUID(0x445F06D4);
// Written out because its tail differs from that of the macro. It shares the tail with
// IID_IPlotServer below.
inline constexpr CLSID CLSID_PlotServer{0x9549D3D5, 0x11AA, 0x9D48, {0xB1, 0xCB, 0x61, 0x9C, 0x09, 0xBF, 0x4C, 0xC5}};

// A program asks for an interface by this value and then calls it by slot. The identifier
// therefore stands for one fixed order of members, and a different order would need a different
// identifier.
inline constexpr IID IID_IPageComposer PC_GUID(0x445F06BD);
inline constexpr IID IID_IPageshow PC_GUID(0x445F06C0);
inline constexpr IID IID_IPlotTemplate PC_GUID(0x445F06C7);
inline constexpr IID IID_IPlotPage PC_GUID(0x445F06CB);
inline constexpr IID IID_IPlotGrid PC_GUID(0x445F06C3);
inline constexpr IID IID_IPlotGraphics PC_GUID(0x445F06CF);
inline constexpr IID IID_IPlotGraphic PC_GUID(0x445F06D2);
inline constexpr IID IID_IPlotServer{0x9549D3D3, 0x11AA, 0x9D48, {0xB1, 0xCB, 0x61, 0x9C, 0x09, 0xBF, 0x4C, 0xC5}};
// Identifies the event interface, which has no class below. A listener names it when it connects
// to the control and is then called through IDispatch.
inline constexpr IID DIID__PageComposerEvents PC_GUID(0x445F06BA);
#undef PC_GUID

// Ties the record description in the tables to the structure CoordinatePair below.
inline constexpr GUID GUID_CoordinatePair{0x4660725B, 0xD287, 0x78D7,
                                          {0xF9, 0x97, 0xF4, 0xF0, 0xA5, 0x05, 0xC2, 0x09}};
// The category meta-text servers list themselves under.
inline constexpr GUID CATID_MetaTextServers{0x00CDEE6C, 0x7C24, 0x819E,
                                            {0x5E, 0xD4, 0x95, 0x06, 0xB6, 0x0F, 0x48, 0xE6}};
// The readable name belonging to the category identifier above.
inline constexpr const char* kMetaTextServersCategory = "MetaText Servers";

// ---- enumerations (32-bit; several names share a value) ----
enum UnitConstants : std::int32_t {
    // The numbers, not the names, cross the interface, and programs have them compiled in. An
    // existing value must stay as it is.
    unMm = 0, unInches = 1, unMetres = 2, unKm = 3, unFeet = 4, unMiles = 5, unNautical = 6
};
enum GridLineStyleConstants : std::int32_t { glsHidden = 0, glsLine = 1, glsHeavy = 2, glsDotted = 3, glsPoint = 4 };
// The values 5 to 99 have no names here. From 100 to 199 only the ends are named, but the fixed
// base type lets the enum hold any number between them, so 150 is a valid solid style without an
// enumerator.
enum LineStyleConstants : std::int32_t {
    lsTransparent = 0, lsDash = 1, lsDot = 2, lsDashDot = 3, lsDashDotDot = 4,
    // lsSolid equals lsSolidMin, so the plain solid line is the thinnest of the range.
    lsSolidMin = 100, lsSolidMax = 199, lsSolid = 100
};
enum FillStyleConstants : std::int32_t {
    fsTransparent = 0, fsSolid = 1, fsHatchHoriz = 2, fsHatchVert = 3, fsHatchFwdDiag = 4,
    fsHatchBackDiag = 5, fsHatchCross = 6, fsHatchCrossDiag = 7, fsStipple = 8, fsBrindle = 9
};
enum TextAlignConstants : std::int32_t { taLeft = 0, taCentre = 1, taRight = 2 };
// sbBoth and sbBelow are both 0, so a switch can't have a case for each of them. A stored 0
// doesn't tell which of the two names was meant.
enum ScalebarStyleConstants : std::int32_t { sbBoth = 0, sbBar = 1, sbText = 2, sbBelow = 0, sbAbove = 4 };
// Bits to be combined: left and top give 1 | 4 = 5, and all four sides give 15. In C++ the
// combination is an integer and needs a cast before it goes to `put_ViewGridAnnotationStyle`.
enum GridAnnotationFlags : std::int32_t {
    gasNone = 0, gasLeft = 1, gasRight = 2, gasTop = 4, gasBottom = 8, gasAll = 15
};
// These are plain enums, so their names share one namespace. SelectMode below also starts with sm
// and must not reuse a name from here.
enum ScaleModeConstants : std::int32_t { smClip = 0, smIsotropic = 1, smAnisotropic = 2 };
// The first three values name special bindings; the numbered subviews follow with an offset of 2,
// so subview 4 is 6.
enum ViewBindingConstants : std::int32_t {
    pvbDocument = 0, pvbMainview = 1, pvbSelection = 2, pvbSubview1 = 3, pvbSubview2 = 4, pvbSubview3 = 5,
    pvbSubview4 = 6, pvbSubview5 = 7, pvbSubview6 = 8, pvbSubview7 = 9, pvbSubview8 = 10, pvbSubview9 = 11,
    pvbSubview10 = 12
};
// Adding is 0, so a mode left at zero extends the selection instead of replacing it.
enum SelectMode : std::int32_t { smAdd = 0, smReplace = 1 };
enum ViewMode : std::int32_t { vmDesign = 0, vmPreview = 1, vmPrint = 2 };
// Zero is prNothingToDo and prOK is 2. Unlike an HRESULT this value can't be tested by its sign or
// against zero to learn that a print went well: prPartialConfig is positive too.
enum PrintResult : std::int32_t {
    prUserDefinedPaperNotSupported = -5, prExtentOutsideLimits = -4, prFailedPrinterOpen = -3, prError = -2,
    prConfigFailure = -1, prNothingToDo = 0, prPartialConfig = 1, prOK = 2
};
enum OPBorderStyleConstants : std::int32_t { opBorderOff = 0, opBorderOn = 1 };
enum OPAppearanceConstants : std::int32_t { opFlat = 0, op3D = 1 };

// A line style from lsSolidMin to lsSolidMax is a solid line of growing thickness.
inline constexpr bool IsSolidLineStyle(std::int32_t style) { return style >= lsSolidMin && style <= lsSolidMax; }

// The structure does not say which system its numbers belong to. The parameter name does,
// PaperCoord or MapCoord, and the compiler can't tell one from the other.
struct CoordinatePair {
    double x;
    double y;
};
// Two doubles of 8 bytes with no padding. The structure is read and written across the interface,
// so another size would make the two sides disagree about the memory.
static_assert(sizeof(CoordinatePair) == 16);

// The interfaces refer to one another before they are defined, as `get_View` does with IPageshow.
// Pointers to incomplete classes are enough for that.
class IPageshow;
class IPlotTemplate;
class IPlotPage;
class IPlotGrid;
class IPlotGraphics;
class IPlotGraphic;
class IPlotServer;

// ---- the interfaces, members in slot order ----

class IPageComposer : public IDispatch {
public:
    // The first slot after the seven of IDispatch, so it is slot 7 counted from 0. By COM's rule
    // an interface handed out this way carries a reference that the caller releases.
    virtual HRESULT get_View(IPageshow** out) = 0;
    // COM's true is -1, so a result is to be tested against zero and not compared with 1.
    virtual HRESULT get_ScrollBars(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_ScrollBars(VARIANT_BOOL value) = 0;
    // The window handle travels as a 32-bit integer, whatever the size of a pointer.
    virtual HRESULT get_hWnd(std::int32_t* out) = 0;
    // OLE_COLOR is unsigned here, while the tables describe it as the signed VT_I4. The width is
    // the same, so only the reading differs: 0x80000005 appears as -2147483643 to a caller who
    // takes it as signed.
    virtual HRESULT get_BackColor(OLE_COLOR* out) = 0;
    virtual HRESULT put_BackColor(OLE_COLOR value) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
    // Passed as a plain integer although OPBorderStyleConstants exists, so the compiler accepts
    // any number and an implementation has to decide about values other than 0 and 1.
    // `put_Appearance` is alike.
    virtual HRESULT get_BorderStyle(std::int32_t* out) = 0;
    virtual HRESULT put_BorderStyle(std::int32_t value) = 0;
    virtual HRESULT get_Appearance(std::int32_t* out) = 0;
    virtual HRESULT put_Appearance(std::int32_t value) = 0;
    virtual HRESULT Refresh() = 0;

protected:
    // Protected, so nobody can delete an object through the interface; its life is governed by
    // AddRef and Release. It is also not virtual, since a virtual destructor would add entries to
    // the vtable and shift the members of deriving interfaces. The other interfaces do the same.
    ~IPageComposer() = default;
};

// Derives from IUnknown, so its own members begin at slot 3. Slots and dispatch identifiers
// differ: `get_ToPaperX` is slot 9 but has the identifier 7, because getter and setter share an
// identifier but not a slot.
class IPageshow : public IUnknown {
public:
    virtual HRESULT get_Template(IPlotTemplate** out) = 0;
    virtual HRESULT put_Template(IPlotTemplate* value) = 0;
    // The edges come in the order left, bottom, top, right, whereas IPlotTemplate has left, right,
    // top, bottom. All have the same signature, so aligning the two lists would compile and yet
    // give existing programs the wrong edge.
    virtual HRESULT get_Left(double* out) = 0;
    virtual HRESULT get_Bottom(double* out) = 0;
    virtual HRESULT get_Top(double* out) = 0;
    virtual HRESULT get_Right(double* out) = 0;
    // One axis per call. A point needs this and `get_ToPaperY`.
    virtual HRESULT get_ToPaperX(double x, double* out) = 0;
    virtual HRESULT get_ToPaperY(double y, double* out) = 0;
    virtual HRESULT get_Zoom(double* out) = 0;
    virtual HRESULT put_Zoom(double value) = 0;
    virtual HRESULT PanTo(double x, double y) = 0;
    // Takes integer view positions, unlike the method of the same name in IPlotTemplate, which
    // takes doubles. The count or code in out is separate from the HRESULT, which tells only
    // whether the call itself worked.
    virtual HRESULT SelectAt(std::int32_t x, std::int32_t y, SelectMode mode, std::int32_t* out) = 0;
    virtual HRESULT SelectIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, SelectMode mode,
                             std::int32_t* out) = 0;
    virtual HRESULT GraphicAt(std::int32_t x, std::int32_t y, IPlotGraphic** out) = 0;
    // Yields a collection to be read through `First` and `Next`, where `GraphicAt` yields a single
    // graphic.
    virtual HRESULT GraphicsIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, IPlotGraphics** out) = 0;
    virtual HRESULT Paste() = 0;
    // The enum has a 32-bit base type, so a pointer to it refers to the same four bytes the tables
    // describe as VT_I4.
    virtual HRESULT get_ViewMode(ViewMode* out) = 0;
    virtual HRESULT put_ViewMode(ViewMode value) = 0;
    // Has two outcomes: the HRESULT for the call and a PrintResult for the job. A caller must look
    // at both, since a succeeding call can still deliver a negative result.
    virtual HRESULT Print(std::int16_t copies, PrintResult* out) = 0;
    // This setting and the next are write-only. The tables have a put row for each and no get row,
    // so a caller who needs the value must remember it.
    virtual HRESULT put_BufferedPrint(VARIANT_BOOL value) = 0;
    virtual HRESULT put_PseudoRenderScale(double value) = 0;
    virtual HRESULT get_GridClipping(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_GridClipping(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Snapping(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_Snapping(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ScrollTracking(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_ScrollTracking(VARIANT_BOOL value) = 0;
    // There is no setter for the current tool; a tool is chosen here and its number read with
    // `get_CurrentTool`.
    virtual HRESULT InstallTool(std::int32_t toolid) = 0;
    virtual HRESULT get_CurrentTool(std::int32_t* out) = 0;
    // Has the signature of a getter but is described as a method, so its table row is INVOKE_FUNC
    // and its name has no get_ prefix.
    virtual HRESULT GetServer(IPlotServer** out) = 0;
    // The category is passed as text, so the GUID constant above has to be put into string form
    // first. By COM's rule the returned BSTR belongs to the caller, who frees it.
    virtual HRESULT GetProgIDsImplementing(BSTR catID, BSTR* out) = 0;
    virtual HRESULT GetProgIDUserType(BSTR progID, std::int32_t aspect, BSTR* out) = 0;
    // The last slot. The interface ends here for good, and additions for the view go into a
    // separate interface such as IMetaTextTranslation.
    virtual HRESULT RefreshViewFrames() = 0;

protected:
    ~IPageshow() = default;
};

class IPlotTemplate : public IUnknown {
public:
    // The file operations report through the boolean in out besides the HRESULT, so a caller
    // should test both.
    virtual HRESULT New(BSTR file, VARIANT_BOOL* out) = 0;
    virtual HRESULT Open(BSTR file, VARIANT_BOOL* out) = 0;
    virtual HRESULT Save(VARIANT_BOOL* out) = 0;
    virtual HRESULT SaveAs(BSTR file, VARIANT_BOOL* out) = 0;
    virtual HRESULT Close(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_Filename(BSTR* out) = 0;
    virtual HRESULT get_IsOpen(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_IsSaveNeeded(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_Left(double* out) = 0;
    virtual HRESULT get_Right(double* out) = 0;
    virtual HRESULT get_Top(double* out) = 0;
    virtual HRESULT get_Bottom(double* out) = 0;
    virtual HRESULT get_Page(IPlotPage** out) = 0;
    virtual HRESULT get_Grid(IPlotGrid** out) = 0;
    // The graphics and the selection have the same collection type, so code that walks one can
    // walk the other.
    virtual HRESULT get_Graphics(IPlotGraphics** out) = 0;
    virtual HRESULT get_Selection(IPlotGraphics** out) = 0;
    virtual HRESULT get_Focus(IPlotGraphic** out) = 0;
    virtual HRESULT put_Focus(IPlotGraphic* value) = 0;
    virtual HRESULT CreateGraphic(std::int32_t cid, IPlotGraphic** out) = 0;
    // The graphic is passed as an interface pointer, while `DeleteGraphic` and `FindGraphic`
    // identify it by its name.
    virtual HRESULT AddGraphic(IPlotGraphic* graphic, VARIANT_BOOL makeUnique) = 0;
    virtual HRESULT DeleteGraphic(BSTR Name) = 0;
    virtual HRESULT FindGraphic(BSTR Name, IPlotGraphic** out) = 0;
    // Colours of the template and its graphics are signed 32-bit integers, not the OLE_COLOR of
    // the control.
    virtual HRESULT get_DefaultLineColour(std::int32_t* out) = 0;
    virtual HRESULT put_DefaultLineColour(std::int32_t value) = 0;
    virtual HRESULT get_DefaultTextColour(std::int32_t* out) = 0;
    virtual HRESULT put_DefaultTextColour(std::int32_t value) = 0;
    virtual HRESULT get_DefaultForeColour(std::int32_t* out) = 0;
    virtual HRESULT put_DefaultForeColour(std::int32_t value) = 0;
    virtual HRESULT get_DefaultBackColour(std::int32_t* out) = 0;
    virtual HRESULT put_DefaultBackColour(std::int32_t value) = 0;
    virtual HRESULT get_DefaultShadowColour(std::int32_t* out) = 0;
    virtual HRESULT put_DefaultShadowColour(std::int32_t value) = 0;
    virtual HRESULT get_DefaultLineStyle(LineStyleConstants* out) = 0;
    virtual HRESULT put_DefaultLineStyle(LineStyleConstants value) = 0;
    virtual HRESULT get_DefaultFillStyle(FillStyleConstants* out) = 0;
    virtual HRESULT put_DefaultFillStyle(FillStyleConstants value) = 0;
    virtual HRESULT get_DefaultFontSpec(BSTR* out) = 0;
    virtual HRESULT put_DefaultFontSpec(BSTR value) = 0;
    virtual HRESULT get_DefaultTextAlign(TextAlignConstants* out) = 0;
    virtual HRESULT put_DefaultTextAlign(TextAlignConstants value) = 0;
    // Coordinates are doubles here. The out value follows the mode, as in IPageshow.
    virtual HRESULT SelectAt(double x, double y, SelectMode mode, std::int32_t* out) = 0;
    virtual HRESULT SelectIn(double x, double y, double w, double h, SelectMode mode, std::int32_t* out) = 0;
    virtual HRESULT GraphicAt(double x, double y, IPlotGraphic** out) = 0;
    virtual HRESULT GraphicsIn(double x, double y, double w, double h, IPlotGraphics** out) = 0;
    virtual HRESULT SelectAll() = 0;
    virtual HRESULT SelectionClear() = 0;
    // Takes any object, so an implementation must ask it through QueryInterface for an interface
    // it can select by.
    virtual HRESULT Select(IUnknown* pUnk, SelectMode mode) = 0;
    virtual HRESULT SelectionRaise() = 0;
    virtual HRESULT SelectionLower() = 0;
    virtual HRESULT SelectionFront() = 0;
    virtual HRESULT SelectionBack() = 0;
    virtual HRESULT SelectionAlignLeft() = 0;
    virtual HRESULT SelectionAlignCentre() = 0;
    virtual HRESULT SelectionAlignRight() = 0;
    virtual HRESULT SelectionAlignTop() = 0;
    virtual HRESULT SelectionAlignMiddle() = 0;
    virtual HRESULT SelectionAlignBottom() = 0;
    virtual HRESULT SelectionDelete() = 0;
    // The offset applies to the copies; `SelectionMove` takes the same pair for the selected
    // graphics themselves.
    virtual HRESULT SelectionDuplicate(double dx, double dy) = 0;
    virtual HRESULT SelectionMove(double dx, double dy) = 0;
    virtual HRESULT SelectionRotate(double angle) = 0;
    virtual HRESULT SelectionScale(double sf) = 0;
    virtual HRESULT SelectionOpen() = 0;
    virtual HRESULT SelectionClose() = 0;

protected:
    ~IPlotTemplate() = default;
};

class IPlotPage : public IUnknown {
public:
    // Sets width and height in one call. There is no setter for either alone, so a caller changing
    // one has to pass the present value of the other.
    virtual HRESULT SetPaperExtent(double w, double h) = 0;
    virtual HRESULT get_PaperWidth(double* out) = 0;
    virtual HRESULT get_PaperHeight(double* out) = 0;
    virtual HRESULT get_IsPortrait(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_IsPortrait(VARIANT_BOOL value) = 0;
    virtual HRESULT get_AvailablePaperSizes(BSTR* out) = 0;
    virtual HRESULT get_PaperColour(std::int32_t* out) = 0;
    virtual HRESULT put_PaperColour(std::int32_t value) = 0;
    virtual HRESULT get_ShowMargins(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_ShowMargins(VARIANT_BOOL value) = 0;
    virtual HRESULT get_LeftMargin(double* out) = 0;
    virtual HRESULT put_LeftMargin(double value) = 0;
    virtual HRESULT get_RightMargin(double* out) = 0;
    virtual HRESULT put_RightMargin(double value) = 0;
    virtual HRESULT get_TopMargin(double* out) = 0;
    virtual HRESULT put_TopMargin(double value) = 0;
    virtual HRESULT get_BottomMargin(double* out) = 0;
    virtual HRESULT put_BottomMargin(double value) = 0;
    virtual HRESULT SetPaperSizes(BSTR file) = 0;
    virtual HRESULT get_StandardPaperSizes(BSTR* out) = 0;
    // 16 bits wide, unlike the enumerations of this library, and described as VT_I2. Widening it
    // would make a getter write beyond the variable of an existing caller.
    virtual HRESULT get_PaperType(std::int16_t* out) = 0;
    virtual HRESULT put_PaperType(std::int16_t value) = 0;

protected:
    ~IPlotPage() = default;
};

class IPlotGrid : public IUnknown {
public:
    virtual HRESULT get_Colour(std::int32_t* out) = 0;
    virtual HRESULT put_Colour(std::int32_t value) = 0;
    virtual HRESULT get_Interval(double* out) = 0;
    virtual HRESULT put_Interval(double value) = 0;
    virtual HRESULT get_Units(UnitConstants* out) = 0;
    virtual HRESULT put_Units(UnitConstants value) = 0;
    virtual HRESULT get_MajorCount(std::int32_t* out) = 0;
    virtual HRESULT put_MajorCount(std::int32_t value) = 0;
    virtual HRESULT get_Style(GridLineStyleConstants* out) = 0;
    virtual HRESULT put_Style(GridLineStyleConstants value) = 0;
    // The major lines take the same style values as the ordinary ones but are kept as a property
    // of their own.
    virtual HRESULT get_MajorStyle(GridLineStyleConstants* out) = 0;
    virtual HRESULT put_MajorStyle(GridLineStyleConstants value) = 0;

protected:
    ~IPlotGrid() = default;
};

class IPlotGraphics : public IUnknown {
public:
    virtual HRESULT get_Count(std::int32_t* out) = 0;
    // Returns no graphic. It comes before a walk, and `Next` then delivers them one by one. The
    // signatures have no cursor argument, so the position belongs to the collection object, and
    // two walks over the same object would disturb each other.
    virtual HRESULT First() = 0;
    virtual HRESULT Next(IPlotGraphic** out) = 0;

protected:
    ~IPlotGraphics() = default;
};

// One interface serves text, scalebars, pictures, north arrows and map views alike, so a given
// graphic need not have a use for every member.
class IPlotGraphic : public IUnknown {
public:
    // A 32-bit number for the kind of graphic, of the type `CreateGraphic` takes as cid, and not a
    // COM class identifier.
    virtual HRESULT get_ClassID(std::int32_t* out) = 0;
    virtual HRESULT get_Name(BSTR* out) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    // Origin, width and height can only be read here. The extent below is a separate pair of
    // values with its own setter.
    virtual HRESULT get_OriginX(double* out) = 0;
    virtual HRESULT get_OriginY(double* out) = 0;
    virtual HRESULT get_Width(double* out) = 0;
    virtual HRESULT get_Height(double* out) = 0;
    virtual HRESULT get_LineColour(std::int32_t* out) = 0;
    virtual HRESULT put_LineColour(std::int32_t value) = 0;
    virtual HRESULT get_TextColour(std::int32_t* out) = 0;
    virtual HRESULT put_TextColour(std::int32_t value) = 0;
    virtual HRESULT get_ForeColour(std::int32_t* out) = 0;
    virtual HRESULT put_ForeColour(std::int32_t value) = 0;
    virtual HRESULT get_BackColour(std::int32_t* out) = 0;
    virtual HRESULT put_BackColour(std::int32_t value) = 0;
    virtual HRESULT get_ShadowColour(std::int32_t* out) = 0;
    virtual HRESULT put_ShadowColour(std::int32_t value) = 0;
    virtual HRESULT get_LineStyle(LineStyleConstants* out) = 0;
    virtual HRESULT put_LineStyle(LineStyleConstants value) = 0;
    virtual HRESULT get_FillStyle(FillStyleConstants* out) = 0;
    virtual HRESULT put_FillStyle(FillStyleConstants value) = 0;
    virtual HRESULT SetExtent(double w, double h) = 0;
    virtual HRESULT get_ExtentWidth(double* out) = 0;
    virtual HRESULT get_ExtentHeight(double* out) = 0;
    virtual HRESULT get_FontSpec(BSTR* out) = 0;
    virtual HRESULT put_FontSpec(BSTR value) = 0;
    virtual HRESULT get_TextAlign(TextAlignConstants* out) = 0;
    virtual HRESULT put_TextAlign(TextAlignConstants value) = 0;
    virtual HRESULT get_Text(BSTR* out) = 0;
    virtual HRESULT put_Text(BSTR value) = 0;
    virtual HRESULT get_ScalebarStyle(ScalebarStyleConstants* out) = 0;
    virtual HRESULT put_ScalebarStyle(ScalebarStyleConstants value) = 0;
    virtual HRESULT get_TargetViewFrame(IPlotGraphic** out) = 0;
    // Takes the frame as text although the getter returns its interface. Code that copies the
    // property from one graphic to another can't pass the result straight on.
    virtual HRESULT put_TargetViewFrame(BSTR value) = 0;
    virtual HRESULT get_ScalebarUnits(UnitConstants* out) = 0;
    virtual HRESULT put_ScalebarUnits(UnitConstants value) = 0;
    virtual HRESULT get_ScalebarDivisions(double* out) = 0;
    virtual HRESULT put_ScalebarDivisions(double value) = 0;
    // The scale is a whole number, while the rotation beside it is a double, so a fractional scale
    // is lost before the call.
    virtual HRESULT get_ViewScale(std::int32_t* out) = 0;
    virtual HRESULT put_ViewScale(std::int32_t value) = 0;
    virtual HRESULT get_ViewRotation(double* out) = 0;
    virtual HRESULT put_ViewRotation(double value) = 0;
    virtual HRESULT SetViewCentre(double x, double y) = 0;
    virtual HRESULT get_ViewCentreX(double* out) = 0;
    virtual HRESULT get_ViewCentreY(double* out) = 0;
    virtual HRESULT SetViewGridOrigin(double x, double y) = 0;
    virtual HRESULT get_ViewGridOriginX(double* out) = 0;
    virtual HRESULT get_ViewGridOriginY(double* out) = 0;
    virtual HRESULT GetViewGrid(IPlotGrid** out) = 0;
    virtual HRESULT get_ViewVectorSymbolScaling(std::int16_t* out) = 0;
    virtual HRESULT put_ViewVectorSymbolScaling(std::int16_t value) = 0;
    virtual HRESULT get_ViewBitmapSymbolScaling(std::int16_t* out) = 0;
    virtual HRESULT put_ViewBitmapSymbolScaling(std::int16_t value) = 0;
    virtual HRESULT get_ViewMinLineThickness(std::int16_t* out) = 0;
    virtual HRESULT put_ViewMinLineThickness(std::int16_t value) = 0;
    // The first pointer is read and the second written. Both have the same type, so exchanged
    // arguments compile without a warning; `MapToPaper` keeps the order input, then output.
    virtual HRESULT PaperToMap(CoordinatePair* PaperCoord, CoordinatePair* MapCoord) = 0;
    virtual HRESULT get_SelectedAreas(BSTR* out) = 0;
    virtual HRESULT put_SelectedAreas(BSTR value) = 0;
    virtual HRESULT get_VisibleAreas(BSTR* out) = 0;
    virtual HRESULT ShowSelectedAreas(VARIANT_BOOL noZoom) = 0;
    // May hold a combination such as 5 that matches no enumerator, so sides are to be tested bit
    // by bit and not by comparing the whole value.
    virtual HRESULT get_ViewGridAnnotationStyle(GridAnnotationFlags* out) = 0;
    virtual HRESULT put_ViewGridAnnotationStyle(GridAnnotationFlags value) = 0;
    virtual HRESULT get_ViewGridAnnotationMask(BSTR* out) = 0;
    virtual HRESULT put_ViewGridAnnotationMask(BSTR value) = 0;
    virtual HRESULT get_ViewGridAbbreviationMask(BSTR* out) = 0;
    virtual HRESULT put_ViewGridAbbreviationMask(BSTR value) = 0;
    virtual HRESULT get_PictureMode(ScaleModeConstants* out) = 0;
    virtual HRESULT put_PictureMode(ScaleModeConstants value) = 0;
    virtual HRESULT LoadImage(BSTR file, VARIANT_BOOL* out) = 0;
    virtual HRESULT GetImageType(BSTR* out) = 0;
    virtual HRESULT Duplicate(IPlotGraphic** out) = 0;
    virtual HRESULT get_MetaTextServer(BSTR* out) = 0;
    virtual HRESULT put_MetaTextServer(BSTR value) = 0;
    virtual HRESULT MapToPaper(CoordinatePair* MapCoord, CoordinatePair* PaperCoord) = 0;
    virtual HRESULT get_NorthArrowOutline(std::int16_t* out) = 0;
    virtual HRESULT put_NorthArrowOutline(std::int16_t value) = 0;
    virtual HRESULT get_NorthArrowLetter(BSTR* out) = 0;
    virtual HRESULT put_NorthArrowLetter(BSTR value) = 0;
    // A 16-bit integer and not a VARIANT_BOOL, described as VT_I2. There is no setter; `SetMask`
    // and `ClearMask` are the calls that change the mask.
    virtual HRESULT get_HasMask(std::int16_t* out) = 0;
    virtual HRESULT SetMask(double OriginX, double OriginY, double Width, double Height) = 0;
    virtual HRESULT ClearMask() = 0;
    virtual HRESULT get_ViewBinding(ViewBindingConstants* out) = 0;
    virtual HRESULT put_ViewBinding(ViewBindingConstants value) = 0;

protected:
    ~IPlotGraphic() = default;
};

class IPlotServer : public IUnknown {
public:
    // The servers come back in one text, whereas `get_Server` and `put_Server` deal with the one
    // in use.
    virtual HRESULT GetAvailableServers(BSTR* out) = 0;
    virtual HRESULT get_Server(BSTR* out) = 0;
    virtual HRESULT put_Server(BSTR value) = 0;
    virtual HRESULT IsAvailable(VARIANT_BOOL* out) = 0;
    virtual HRESULT GetAvailableAreas(BSTR* out) = 0;
    virtual HRESULT Poll() = 0;

protected:
    ~IPlotServer() = default;
};

// ---- beyond the library ----
// The view answers this interface to the plot programs besides IPageshow: no type library
// describes it and it never joins IPageshow, whose order is fixed. The viewer's preview shows
// meta-texts translated without printing through it.
inline constexpr IID IID_IMetaTextTranslation{0x282C65F4, 0x2ABC, 0x4BEF,
                                              {0x90, 0x90, 0xB2, 0xAF, 0xF6, 0x00, 0x82, 0xC2}};

// Not in the tables, so FindLibraryInterface returns null for its name. A program gets it from the
// view through QueryInterface with the identifier above and must be ready for a refusal. Its only
// own member is slot 3.
class IMetaTextTranslation : public IUnknown {
public:
    // Every meta-text frame of the open template translated as a print translates it before
    // its job starts; nothing without a template open. Always S_OK.
    virtual HRESULT TranslateMetaTexts() = 0;

protected:
    ~IMetaTextTranslation() = default;
};

// ---- the static library ----
extern const platform::com::TypeLibDesc PageComposerLibrary;
// The library's description of an interface by name; null when it has none of that name.
const platform::com::InterfaceDesc* FindLibraryInterface(const char* name);

}  // namespace pagecomposer
