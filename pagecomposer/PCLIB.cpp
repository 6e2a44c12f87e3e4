// The static tables of PageComposerLib: every interface's members in slot order with their
// dispatch identifiers and parameters, the coclasses, the enumerations and the record.
#include "pagecomposer/PCLIB.h"

#include <string_view>

using namespace platform::com;

namespace pagecomposer {
namespace {

// Records travel by reference; the library describes them by this code.
constexpr VARTYPE VT_RECORD = 36;
// Marks the parameter a caller sees as the result. The type beside it is that of the value, not of
// the pointer: the row for `hWnd` says VT_I4 while the vtable method takes `std::int32_t* out`.
constexpr unsigned RET = PARAM_RETVAL;

// The r rows are the parameter lists of members that only return a value, the i rows those of
// property setters. Many members share them, so a change to one row changes the description of
// every member that uses it.
constexpr ParamDesc rI4[] = {{"pVal", VT_I4, RET}};
// For 16-bit members such as `PaperType` and `HasMask`. VT_I4 here would describe a wider value
// than the `std::int16_t` the method writes.
constexpr ParamDesc rI2[] = {{"pVal", VT_I2, RET}};
constexpr ParamDesc rR8[] = {{"pVal", VT_R8, RET}};
constexpr ParamDesc rText[] = {{"pVal", VT_BSTR, RET}};
// VT_BOOL pairs with VARIANT_BOOL in the interface classes, not with the C++ bool.
constexpr ParamDesc rBool[] = {{"pVal", VT_BOOL, RET}};
// Any interface result is described as plain VT_UNKNOWN. `View` yields an IPageshow and `Grid` an
// IPlotGrid, yet both use this row, so the concrete interface can be read only from the class
// declarations.
constexpr ParamDesc rItf[] = {{"pVal", VT_UNKNOWN, RET}};
constexpr ParamDesc iI4[] = {{"newVal", VT_I4}};
constexpr ParamDesc iI2[] = {{"newVal", VT_I2}};
constexpr ParamDesc iR8[] = {{"newVal", VT_R8}};
constexpr ParamDesc iText[] = {{"newVal", VT_BSTR}};
constexpr ParamDesc iBool[] = {{"newVal", VT_BOOL}};
// Used by the two setters that take an object, `Template` and `Focus`. The methods themselves take
// a typed pointer, IPlotTemplate or IPlotGraphic.
constexpr ParamDesc iItf[] = {{"newVal", VT_UNKNOWN}};

// Builds the row of a property getter. The row keeps a span, not a copy, so the parameter array
// must have static storage; being constexpr, the tables would not compile with a span over a local
// array.
constexpr FuncDesc G(const char* name, DISPID id, std::span<const ParamDesc> p) {
    return {name, id, INVOKE_PROPERTYGET, p};
}
// Builds the row of a property setter. It carries the same identifier as the getter of that
// property, and only the invoke kind tells the two apart: `Zoom` has two rows numbered 9, one get
// and one put. They are still two vtable slots, so both rows are needed, in the order of the
// class.
constexpr FuncDesc P(const char* name, DISPID id, std::span<const ParamDesc> p) {
    return {name, id, INVOKE_PROPERTYPUT, p};
}
// Builds the row of an ordinary method. Without a third argument the span is empty, as for
// `Refresh`. A method that does nothing but return a value borrows a getter row, as `Save` does
// with rBool.
constexpr FuncDesc M(const char* name, DISPID id, std::span<const ParamDesc> p = {}) {
    return {name, id, INVOKE_FUNC, p};
}

// ---- IPageComposer ----
constexpr FuncDesc composerFuncs[] = {
    G("View", 1, rItf),
    G("ScrollBars", 2, rBool), P("ScrollBars", 2, iBool),
    G("hWnd", -515, rI4),
    G("BackColor", -501, rI4), P("BackColor", -501, iI4),
    G("Enabled", -514, rBool), P("Enabled", -514, iBool),
    G("BorderStyle", -504, rI4), P("BorderStyle", -504, iI4),
    G("Appearance", -520, rI4), P("Appearance", -520, iI4),
    M("Refresh", 3),
};

// ---- IPageshow ----
constexpr ParamDesc toPaperX[] = {{"x", VT_R8}, {"pVal", VT_R8, RET}};
// A property get that takes an argument: the input comes first and the result last, as in
// `get_ToPaperY(double y, double* out)`.
constexpr ParamDesc toPaperY[] = {{"y", VT_R8}, {"pVal", VT_R8, RET}};
constexpr ParamDesc panTo[] = {{"x", VT_R8}, {"y", VT_R8}};
// Positions on the view are 32-bit integers, whereas the rows of the same purpose for
// IPlotTemplate further down use VT_R8. The two sets can't be exchanged although the member names
// are equal. The mode is a SelectMode, described by its 32-bit base type.
constexpr ParamDesc showSelectAt[] = {{"x", VT_I4}, {"y", VT_I4}, {"mode", VT_I4}, {"pVal", VT_I4, RET}};
// Position, then size, then mode. Four of these five inputs have the same meaning-free type VT_I4,
// so only their order and names keep them apart.
constexpr ParamDesc showSelectIn[] = {{"x", VT_I4}, {"y", VT_I4}, {"w", VT_I4}, {"h", VT_I4}, {"mode", VT_I4},
                                      {"pVal", VT_I4, RET}};
constexpr ParamDesc showGraphicAt[] = {{"x", VT_I4}, {"y", VT_I4}, {"pVal", VT_UNKNOWN, RET}};
constexpr ParamDesc showGraphicsIn[] = {{"x", VT_I4}, {"y", VT_I4}, {"w", VT_I4}, {"h", VT_I4},
                                        {"pVal", VT_UNKNOWN, RET}};
// The copy count is 16 bits wide, but the result is 32 bits because it carries a PrintResult, from
// -5 to 2.
constexpr ParamDesc print[] = {{"copies", VT_I2}, {"pVal", VT_I4, RET}};
constexpr ParamDesc toolId[] = {{"toolid", VT_I4}};
// Both the category and the answer travel as text, so the category is not a GUID structure here.
constexpr ParamDesc progIds[] = {{"catID", VT_BSTR}, {"pVal", VT_BSTR, RET}};
constexpr ParamDesc userType[] = {{"progID", VT_BSTR}, {"aspect", VT_I4}, {"pVal", VT_BSTR, RET}};
constexpr FuncDesc pageshowFuncs[] = {
    G("Template", 1, rItf), P("Template", 1, iItf),
    G("Left", 2, rR8), G("Bottom", 3, rR8), G("Top", 4, rR8), G("Right", 5, rR8),
    G("ToPaperX", 7, toPaperX), G("ToPaperY", 8, toPaperY),
    G("Zoom", 9, rR8), P("Zoom", 9, iR8),
    M("PanTo", 10, panTo),
    M("SelectAt", 11, showSelectAt), M("SelectIn", 12, showSelectIn),
    M("GraphicAt", 13, showGraphicAt), M("GraphicsIn", 14, showGraphicsIn),
    M("Paste", 15),
    G("ViewMode", 16, rI4), P("ViewMode", 16, iI4),
    M("Print", 17, print),
    P("BufferedPrint", 18, iBool),
    P("PseudoRenderScale", 19, iR8),
    G("GridClipping", 20, rBool), P("GridClipping", 20, iBool),
    G("Snapping", 21, rBool), P("Snapping", 21, iBool),
    G("ScrollTracking", 22, rBool), P("ScrollTracking", 22, iBool),
    M("InstallTool", 23, toolId),
    G("CurrentTool", 24, rI4),
    M("GetServer", 25, rItf),
    M("GetProgIDsImplementing", 26, progIds),
    M("GetProgIDUserType", 27, userType),
    M("RefreshViewFrames", 28),
};

// ---- IPlotTemplate ----
constexpr ParamDesc fileBool[] = {{"file", VT_BSTR}, {"pVal", VT_BOOL, RET}};
// The kind of graphic is a 32-bit number, the same width as the result of `ClassID` in
// IPlotGraphic. It is not a COM class identifier.
constexpr ParamDesc createGraphic[] = {{"cid", VT_I4}, {"pVal", VT_UNKNOWN, RET}};
// No parameter is marked as result, so apart from its HRESULT the call gives nothing back.
constexpr ParamDesc addGraphic[] = {{"graphic", VT_UNKNOWN}, {"makeUnique", VT_BOOL}};
constexpr ParamDesc name[] = {{"Name", VT_BSTR}};
// Finding and deleting both address a graphic by name; this list only adds the result to the one
// above.
constexpr ParamDesc findGraphic[] = {{"Name", VT_BSTR}, {"pVal", VT_UNKNOWN, RET}};
// The template's counterpart of showSelectAt, with VT_R8 coordinates. The count of parameters and
// their order are the same, so a mix-up shows only in the types.
constexpr ParamDesc selectAt[] = {{"x", VT_R8}, {"y", VT_R8}, {"mode", VT_I4}, {"pVal", VT_I4, RET}};
constexpr ParamDesc selectIn[] = {{"x", VT_R8}, {"y", VT_R8}, {"w", VT_R8}, {"h", VT_R8}, {"mode", VT_I4},
                                  {"pVal", VT_I4, RET}};
constexpr ParamDesc graphicAt[] = {{"x", VT_R8}, {"y", VT_R8}, {"pVal", VT_UNKNOWN, RET}};
constexpr ParamDesc graphicsIn[] = {{"x", VT_R8}, {"y", VT_R8}, {"w", VT_R8}, {"h", VT_R8},
                                    {"pVal", VT_UNKNOWN, RET}};
// VT_UNKNOWN is exact here, not a simplification: the method itself takes an IUnknown pointer.
constexpr ParamDesc select[] = {{"pUnk", VT_UNKNOWN}, {"mode", VT_I4}};
// Shared by `SelectionDuplicate` and `SelectionMove`, both of which take an offset and not a
// target position.
constexpr ParamDesc delta[] = {{"dx", VT_R8}, {"dy", VT_R8}};
constexpr ParamDesc angle[] = {{"angle", VT_R8}};
constexpr ParamDesc scale[] = {{"sf", VT_R8}};
constexpr FuncDesc templateFuncs[] = {
    M("New", 1, fileBool), M("Open", 2, fileBool), M("Save", 3, rBool), M("SaveAs", 4, fileBool),
    M("Close", 5, rBool),
    G("Filename", 6, rText), G("IsOpen", 7, rBool), G("IsSaveNeeded", 8, rBool),
    G("Left", 9, rR8), G("Right", 10, rR8), G("Top", 11, rR8), G("Bottom", 12, rR8),
    G("Page", 13, rItf), G("Grid", 14, rItf), G("Graphics", 15, rItf), G("Selection", 16, rItf),
    G("Focus", 17, rItf), P("Focus", 17, iItf),
    M("CreateGraphic", 18, createGraphic), M("AddGraphic", 19, addGraphic), M("DeleteGraphic", 20, name),
    M("FindGraphic", 21, findGraphic),
    G("DefaultLineColour", 22, rI4), P("DefaultLineColour", 22, iI4),
    G("DefaultTextColour", 23, rI4), P("DefaultTextColour", 23, iI4),
    G("DefaultForeColour", 24, rI4), P("DefaultForeColour", 24, iI4),
    G("DefaultBackColour", 25, rI4), P("DefaultBackColour", 25, iI4),
    G("DefaultShadowColour", 26, rI4), P("DefaultShadowColour", 26, iI4),
    G("DefaultLineStyle", 27, rI4), P("DefaultLineStyle", 27, iI4),
    G("DefaultFillStyle", 28, rI4), P("DefaultFillStyle", 28, iI4),
    G("DefaultFontSpec", 29, rText), P("DefaultFontSpec", 29, iText),
    G("DefaultTextAlign", 30, rI4), P("DefaultTextAlign", 30, iI4),
    M("SelectAt", 31, selectAt), M("SelectIn", 32, selectIn), M("GraphicAt", 33, graphicAt),
    M("GraphicsIn", 34, graphicsIn),
    M("SelectAll", 35), M("SelectionClear", 36), M("Select", 37, select),
    M("SelectionRaise", 38), M("SelectionLower", 39), M("SelectionFront", 40), M("SelectionBack", 41),
    M("SelectionAlignLeft", 42), M("SelectionAlignCentre", 43), M("SelectionAlignRight", 44),
    M("SelectionAlignTop", 45), M("SelectionAlignMiddle", 46), M("SelectionAlignBottom", 47),
    M("SelectionDelete", 48), M("SelectionDuplicate", 49, delta), M("SelectionMove", 50, delta),
    M("SelectionRotate", 51, angle), M("SelectionScale", 52, scale),
    M("SelectionOpen", 53), M("SelectionClose", 54),
};

// ---- IPlotPage ----
constexpr ParamDesc extent[] = {{"w", VT_R8}, {"h", VT_R8}};
// Unlike fileBool this has no result, so `SetPaperSizes` can report only through its HRESULT.
constexpr ParamDesc file[] = {{"file", VT_BSTR}};
// Width and height have getters only. Both are set together through `SetPaperExtent`, which is the
// first slot of the interface.
constexpr FuncDesc pageFuncs[] = {
    M("SetPaperExtent", 1, extent),
    G("PaperWidth", 2, rR8), G("PaperHeight", 3, rR8),
    G("IsPortrait", 4, rBool), P("IsPortrait", 4, iBool),
    G("AvailablePaperSizes", 5, rText),
    G("PaperColour", 6, rI4), P("PaperColour", 6, iI4),
    G("ShowMargins", 7, rBool), P("ShowMargins", 7, iBool),
    G("LeftMargin", 8, rR8), P("LeftMargin", 8, iR8),
    G("RightMargin", 9, rR8), P("RightMargin", 9, iR8),
    G("TopMargin", 10, rR8), P("TopMargin", 10, iR8),
    G("BottomMargin", 11, rR8), P("BottomMargin", 11, iR8),
    M("SetPaperSizes", 12, file),
    G("StandardPaperSizes", 13, rText),
    G("PaperType", 14, rI2), P("PaperType", 14, iI2),
};

// ---- IPlotGrid ----
constexpr FuncDesc gridFuncs[] = {
    G("Colour", 1, rI4), P("Colour", 1, iI4),
    G("Interval", 2, rR8), P("Interval", 2, iR8),
    G("Units", 3, rI4), P("Units", 3, iI4),
    G("MajorCount", 4, rI4), P("MajorCount", 4, iI4),
    G("Style", 5, rI4), P("Style", 5, iI4),
    G("MajorStyle", 6, rI4), P("MajorStyle", 6, iI4),
};

// ---- IPlotGraphics ----
constexpr FuncDesc graphicsFuncs[] = {G("Count", 1, rI4), M("First", 2), M("Next", 3, rItf)};

// ---- IPlotGraphic ----
constexpr ParamDesc xy[] = {{"x", VT_R8}, {"y", VT_R8}};
// The input is a pointer to a record, so VT_BYREF is part of its type: 0x24 | 0x4000 gives 0x4024.
// The result needs no such bit, because RET already implies the pointer.
constexpr ParamDesc paperToMap[] = {{"PaperCoord", VT_RECORD | VT_BYREF}, {"MapCoord", VT_RECORD, RET}};
// The same shape with the roles exchanged. Both parameters point to the same record type, so
// passing them in the wrong order would still compile; the input is first in both directions.
constexpr ParamDesc mapToPaper[] = {{"MapCoord", VT_RECORD | VT_BYREF}, {"PaperCoord", VT_RECORD, RET}};
constexpr ParamDesc noZoom[] = {{"noZoom", VT_BOOL}};
constexpr ParamDesc setMask[] = {{"OriginX", VT_R8}, {"OriginY", VT_R8}, {"Width", VT_R8}, {"Height", VT_R8}};
// `TargetViewFrame` is uneven on purpose of the contract: its getter returns an interface and its
// setter takes text, matching `put_TargetViewFrame(BSTR)`. Rows must follow the slots of
// IPlotGraphic, which is why `PaperToMap` and `MapToPaper` stand apart, at 36 and 48.
constexpr FuncDesc graphicFuncs[] = {
    G("ClassID", 1, rI4),
    G("Name", 2, rText), P("Name", 2, iText),
    G("OriginX", 3, rR8), G("OriginY", 4, rR8), G("Width", 5, rR8), G("Height", 6, rR8),
    G("LineColour", 7, rI4), P("LineColour", 7, iI4),
    G("TextColour", 8, rI4), P("TextColour", 8, iI4),
    G("ForeColour", 9, rI4), P("ForeColour", 9, iI4),
    G("BackColour", 10, rI4), P("BackColour", 10, iI4),
    G("ShadowColour", 11, rI4), P("ShadowColour", 11, iI4),
    G("LineStyle", 12, rI4), P("LineStyle", 12, iI4),
    G("FillStyle", 13, rI4), P("FillStyle", 13, iI4),
    M("SetExtent", 14, extent),
    G("ExtentWidth", 15, rR8), G("ExtentHeight", 16, rR8),
    G("FontSpec", 17, rText), P("FontSpec", 17, iText),
    G("TextAlign", 18, rI4), P("TextAlign", 18, iI4),
    G("Text", 19, rText), P("Text", 19, iText),
    G("ScalebarStyle", 20, rI4), P("ScalebarStyle", 20, iI4),
    G("TargetViewFrame", 21, rItf), P("TargetViewFrame", 21, iText),
    G("ScalebarUnits", 22, rI4), P("ScalebarUnits", 22, iI4),
    G("ScalebarDivisions", 23, rR8), P("ScalebarDivisions", 23, iR8),
    G("ViewScale", 24, rI4), P("ViewScale", 24, iI4),
    G("ViewRotation", 25, rR8), P("ViewRotation", 25, iR8),
    M("SetViewCentre", 26, xy),
    G("ViewCentreX", 27, rR8), G("ViewCentreY", 28, rR8),
    M("SetViewGridOrigin", 29, xy),
    G("ViewGridOriginX", 30, rR8), G("ViewGridOriginY", 31, rR8),
    M("GetViewGrid", 32, rItf),
    G("ViewVectorSymbolScaling", 33, rI2), P("ViewVectorSymbolScaling", 33, iI2),
    G("ViewBitmapSymbolScaling", 34, rI2), P("ViewBitmapSymbolScaling", 34, iI2),
    G("ViewMinLineThickness", 35, rI2), P("ViewMinLineThickness", 35, iI2),
    M("PaperToMap", 36, paperToMap),
    G("SelectedAreas", 37, rText), P("SelectedAreas", 37, iText),
    G("VisibleAreas", 38, rText),
    M("ShowSelectedAreas", 39, noZoom),
    G("ViewGridAnnotationStyle", 40, rI4), P("ViewGridAnnotationStyle", 40, iI4),
    G("ViewGridAnnotationMask", 41, rText), P("ViewGridAnnotationMask", 41, iText),
    G("ViewGridAbbreviationMask", 42, rText), P("ViewGridAbbreviationMask", 42, iText),
    G("PictureMode", 43, rI4), P("PictureMode", 43, iI4),
    M("LoadImage", 44, fileBool),
    M("GetImageType", 45, rText),
    M("Duplicate", 46, rItf),
    G("MetaTextServer", 47, rText), P("MetaTextServer", 47, iText),
    M("MapToPaper", 48, mapToPaper),
    G("NorthArrowOutline", 49, rI2), P("NorthArrowOutline", 49, iI2),
    G("NorthArrowLetter", 50, rText), P("NorthArrowLetter", 50, iText),
    G("HasMask", 51, rI2),
    M("SetMask", 52, setMask),
    M("ClearMask", 53),
    G("ViewBinding", 54, rI4), P("ViewBinding", 54, iI4),
};

// ---- IPlotServer ----
constexpr FuncDesc serverFuncs[] = {
    M("GetAvailableServers", 1, rText),
    G("Server", 2, rText), P("Server", 2, iText),
    M("IsAvailable", 3, rBool),
    M("GetAvailableAreas", 4, rText),
    M("Poll", 5),
};

// ---- _PageComposerEvents: every parameter by reference ----
constexpr unsigned REF = PARAM_BYREF;
// Coordinates in events are VT_R4, single precision, while the interfaces use VT_I4 or VT_R8. By
// reference means that a handler receives the address of each value.
constexpr ParamDesc mouse[] = {{"Button", VT_I2, REF}, {"Shift", VT_I2, REF}, {"x", VT_R4, REF}, {"y", VT_R4, REF}};
constexpr ParamDesc key[] = {{"KeyCode", VT_I2, REF}, {"Shift", VT_I2, REF}};
constexpr ParamDesc keyAscii[] = {{"KeyAscii", VT_I2, REF}};
// No event row has a result parameter. The reference to Translation is therefore the only way in
// this signature for a handler to hand a text back.
constexpr ParamDesc metaText[] = {{"MetaTag", VT_BSTR, REF}, {"Translation", VT_BSTR, REF}};
constexpr ParamDesc actionPoint[] = {{"toolid", VT_I4, REF}, {"x", VT_R4, REF}, {"y", VT_R4, REF}};
// The start point sits between the tool and the current point, so x and y are the fourth and fifth
// parameters here but the second and third in actionPoint.
constexpr ParamDesc actionTrack[] = {{"toolid", VT_I4, REF}, {"StartX", VT_R4, REF}, {"StartY", VT_R4, REF},
                                     {"x", VT_R4, REF}, {"y", VT_R4, REF}};
// The event names the graphic instead of passing its interface; `FindGraphic` takes such a name.
constexpr ParamDesc graphicName[] = {{"Name", VT_BSTR, REF}};
constexpr ParamDesc active[] = {{"active", VT_I2, REF}};
// Events are rows of kind INVOKE_FUNC like methods. A sink is called through IDispatch with these
// identifiers, so renumbering one would send the event to the wrong handler, or to none, in
// existing programs.
constexpr FuncDesc eventFuncs[] = {
    M("Click", 1), M("DoubleClick", 2),
    M("MouseDown", 3, mouse), M("MouseMove", 4, mouse), M("MouseUp", 5, mouse),
    M("KeyDown", 6, key), M("KeyPress", 7, keyAscii), M("KeyUp", 8, key),
    M("TranslateMetaText", 9, metaText),
    M("ActionStart", 10, actionPoint), M("ActionTrack", 11, actionTrack), M("ActionEnd", 12, actionPoint),
    M("SelectionChanged", 13), M("GraphicCreated", 14, graphicName), M("GraphicBeingDeleted", 15, graphicName),
    M("ServerStateChanged", 16, active),
};

// Dual: callable by vtable slot and through IDispatch by identifier. The negative identifiers in
// its rows, such as -501 for `BackColor`, are the standard ones of OLE controls, by which a
// container recognises the property.
constexpr InterfaceDesc composerItf{"IPageComposer", IID_IPageComposer, InterfaceKind::Dual, composerFuncs};
// Custom: the class derives from IUnknown directly and has no Invoke, so programs reach its
// members by slot. The order of the rows therefore matters more than their identifiers.
constexpr InterfaceDesc pageshowItf{"IPageshow", IID_IPageshow, InterfaceKind::Custom, pageshowFuncs};
constexpr InterfaceDesc templateItf{"IPlotTemplate", IID_IPlotTemplate, InterfaceKind::Custom, templateFuncs};
constexpr InterfaceDesc pageItf{"IPlotPage", IID_IPlotPage, InterfaceKind::Custom, pageFuncs};
constexpr InterfaceDesc gridItf{"IPlotGrid", IID_IPlotGrid, InterfaceKind::Custom, gridFuncs};
constexpr InterfaceDesc graphicsItf{"IPlotGraphics", IID_IPlotGraphics, InterfaceKind::Custom, graphicsFuncs};
constexpr InterfaceDesc graphicItf{"IPlotGraphic", IID_IPlotGraphic, InterfaceKind::Custom, graphicFuncs};
constexpr InterfaceDesc serverItf{"IPlotServer", IID_IPlotServer, InterfaceKind::Custom, serverFuncs};
// Reached through IDispatch alone, which is why the header gives it an identifier but no abstract
// class.
constexpr InterfaceDesc eventsItf{"_PageComposerEvents", DIID__PageComposerEvents, InterfaceKind::DispatchOnly,
                                  eventFuncs};

// Two defaults do not clash, because one is the interface the class implements and the other,
// marked FSOURCE, is the one it calls on its listeners. Without that flag the events would be
// described as something the control itself implements.
constexpr ImplDesc composerImpls[] = {{&composerItf, IMPLTYPEFLAG_FDEFAULT},
                                      {&eventsItf, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
// This class and those below offer a single interface and no event source; events are described
// for the control alone.
constexpr ImplDesc pageshowImpls[] = {{&pageshowItf, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc gridImpls[] = {{&gridItf, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc templateImpls[] = {{&templateItf, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc pageImpls[] = {{&pageItf, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc graphicsImpls[] = {{&graphicsItf, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc graphicImpls[] = {{&graphicItf, IMPLTYPEFLAG_FDEFAULT}};
constexpr ImplDesc serverImpls[] = {{&serverItf, IMPLTYPEFLAG_FDEFAULT}};

// Eight classes for nine interfaces, as the control accounts for two of them. Only the control has
// a description text; the other rows leave that last member at its default.
constexpr CoClassDesc coclasses[] = {
    {"PageComposer", CLSID_PageComposer, true, composerImpls, "PageComposer Class"},
    {"Pageshow", CLSID_Pageshow, true, pageshowImpls},
    {"PlotGrid", CLSID_PlotGrid, true, gridImpls},
    {"PlotTemplate", CLSID_PlotTemplate, true, templateImpls},
    {"PlotPage", CLSID_PlotPage, true, pageImpls},
    {"PlotGraphics", CLSID_PlotGraphics, true, graphicsImpls},
    {"PlotGraphic", CLSID_PlotGraphic, true, graphicImpls},
    {"PlotServer", CLSID_PlotServer, true, serverImpls},
};

// Pointers to the same objects the class rows use, so each interface has one description. A new
// interface has to be entered here as well, or FindLibraryInterface returns null for it even if a
// class row refers to it.
constexpr const InterfaceDesc* interfaces[] = {&composerItf, &pageshowItf, &templateItf, &pageItf, &gridItf,
                                               &graphicsItf, &graphicItf,  &serverItf,   &eventsItf};

// Makes the name and the value from one token: `PC_E(unKm)` becomes {"unKm", unKm}, with the value
// 3 taken from the header. Name and number thus can't drift apart.
#define PC_E(x) {#x, x}
constexpr EnumValue units[] = {PC_E(unMm), PC_E(unInches), PC_E(unMetres), PC_E(unKm), PC_E(unFeet), PC_E(unMiles),
                               PC_E(unNautical)};
constexpr EnumValue gridStyles[] = {PC_E(glsHidden), PC_E(glsLine), PC_E(glsHeavy), PC_E(glsDotted), PC_E(glsPoint)};
// lsSolidMin and lsSolid both have the value 100 and both are listed, since the library publishes
// names. A search by value from the front meets lsSolidMin first.
constexpr EnumValue lineStyles[] = {PC_E(lsTransparent), PC_E(lsDash),     PC_E(lsDot),      PC_E(lsDashDot),
                                    PC_E(lsDashDotDot),  PC_E(lsSolidMin), PC_E(lsSolidMax), PC_E(lsSolid)};
constexpr EnumValue fillStyles[] = {PC_E(fsTransparent),  PC_E(fsSolid),      PC_E(fsHatchHoriz),
                                    PC_E(fsHatchVert),    PC_E(fsHatchFwdDiag), PC_E(fsHatchBackDiag),
                                    PC_E(fsHatchCross),   PC_E(fsHatchCrossDiag), PC_E(fsStipple),
                                    PC_E(fsBrindle)};
constexpr EnumValue textAligns[] = {PC_E(taLeft), PC_E(taCentre), PC_E(taRight)};
// The place in the table is not the value: sbBelow stands at index 3 but is 0, and sbAbove at
// index 4 is 4.
constexpr EnumValue scalebarStyles[] = {PC_E(sbBoth), PC_E(sbBar), PC_E(sbText), PC_E(sbBelow), PC_E(sbAbove)};
constexpr EnumValue annotations[] = {PC_E(gasNone), PC_E(gasLeft),   PC_E(gasRight),
                                     PC_E(gasTop),  PC_E(gasBottom), PC_E(gasAll)};
constexpr EnumValue scaleModes[] = {PC_E(smClip), PC_E(smIsotropic), PC_E(smAnisotropic)};
// Subview n has the value n + 2, so pvbSubview1 is 3 and pvbSubview10 is 12.
constexpr EnumValue bindings[] = {PC_E(pvbDocument), PC_E(pvbMainview), PC_E(pvbSelection), PC_E(pvbSubview1),
                                  PC_E(pvbSubview2), PC_E(pvbSubview3), PC_E(pvbSubview4),  PC_E(pvbSubview5),
                                  PC_E(pvbSubview6), PC_E(pvbSubview7), PC_E(pvbSubview8),  PC_E(pvbSubview9),
                                  PC_E(pvbSubview10)};
constexpr EnumValue selectModes[] = {PC_E(smAdd), PC_E(smReplace)};
constexpr EnumValue viewModes[] = {PC_E(vmDesign), PC_E(vmPreview), PC_E(vmPrint)};
// Listed in rising order of value, from -5 up to 2.
constexpr EnumValue printResults[] = {PC_E(prUserDefinedPaperNotSupported),
                                      PC_E(prExtentOutsideLimits),
                                      PC_E(prFailedPrinterOpen),
                                      PC_E(prError),
                                      PC_E(prConfigFailure),
                                      PC_E(prNothingToDo),
                                      PC_E(prPartialConfig),
                                      PC_E(prOK)};
constexpr EnumValue borderStyles[] = {PC_E(opBorderOff), PC_E(opBorderOn)};
constexpr EnumValue appearances[] = {PC_E(opFlat), PC_E(op3D)};
#undef PC_E

// These names are typed by hand and must match the enum types of the header. The parameter rows do
// not refer to them: `Units` of the grid is plain VT_I4, and nothing in its row points to
// UnitConstants.
constexpr EnumDesc enums[] = {
    {"UnitConstants", units},
    {"GridLineStyleConstants", gridStyles},
    {"LineStyleConstants", lineStyles},
    {"FillStyleConstants", fillStyles},
    {"TextAlignConstants", textAligns},
    {"ScalebarStyleConstants", scalebarStyles},
    {"GridAnnotationFlags", annotations},
    {"ScaleModeConstants", scaleModes},
    {"ViewBindingConstants", bindings},
    {"SelectMode", selectModes},
    {"ViewMode", viewModes},
    {"PrintResult", printResults},
    {"OPBorderStyleConstants", borderStyles},
    {"OPAppearanceConstants", appearances},
};

// Must repeat the members of CoordinatePair in order and type. The size check in the header would
// not notice x and y exchanged, since both are doubles.
constexpr FieldDesc coordinateFields[] = {{"x", VT_R8}, {"y", VT_R8}};
constexpr RecordDesc records[] = {{"CoordinatePair", GUID_CoordinatePair, coordinateFields}};

}  // namespace

// The one exported object that leads to all the tables above, which have internal linkage. It has
// external linkage in spite of being const because the header declares it extern. Its spans refer
// to the static arrays, so nothing needs to be built or freed.
const TypeLibDesc PageComposerLibrary{"PageComposerLib", LIBID_PageComposerLib, 1, 0, 0x409,
                                      "Orbel PageComposer Control 1.0", coclasses, interfaces, enums, records};

// Compares characters exactly, case included: "IPlotPage" is found at the fourth entry,
// "iplotpage" is not found. The name must be a terminated string and not null, because a
// string_view is built from it. The result points to a static description, which the caller must
// not free.
const InterfaceDesc* FindLibraryInterface(const char* name) {
    for (const InterfaceDesc* itf : interfaces)
        if (std::string_view(itf->name) == name) return itf;
    // Class names are not searched, so "PlotPage" ends here while "IPlotPage" does not.
    return nullptr;
}

}  // namespace pagecomposer
