// A view frame, a grid or a page seen through a recorder: every member reaches the real
// object of the plot control, and each write (a put or a Set, and those of the frame's grid)
// is logged with its values first, so a test reads the order in which a dialog writes.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "pagecomposer/PCLIB.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/vb/convert.h"

namespace plot_testing {
namespace recording {

using namespace pagecomposer;
using Writes = std::vector<std::string>;

// The quotes mark where a text begins and ends in the log, so an empty text or one with outer
// spaces can still be told apart.
inline std::string Shown(platform::com::BSTR text) { return "'" + platform::com::bstr_to_utf8(text) + "'"; }
// Doubles go through the Visual Basic style CStr and not std::to_string, which would write six
// decimals for every value.
inline std::string Shown(double value) { return platform::vb::CStr(platform::com::Variant(value)); }
// Integers of any width and enumerations match this template exactly, so none of them is converted
// to double on its way into the log. A VARIANT_BOOL is an integer too: VARIANT_TRUE is logged as
// -1 and VARIANT_FALSE as 0.
template <class T>
    requires std::is_integral_v<T> || std::is_enum_v<T>
std::string Shown(T value) {
    // The cast gives std::to_string one definite overload and also works for a scoped enumeration,
    // which has no implicit conversion. An enumeration is therefore logged by its number, not by
    // its name.
    return std::to_string(static_cast<long long>(value));
}

// Stands between a caller and a real grid. RecordingFrame::GetViewGrid creates it with the frame's
// own log, so grid and frame writes end up in one sequence. Every put appends its entry first and
// then returns the real grid's own HRESULT, which means a write that the grid refuses is in the
// log as well.
class RecordingGrid final : public platform::com::ObjectBase<RecordingGrid, pagecomposer::IPlotGrid> {
public:
    // The reference to the real grid is moved in, while only the address of the log is kept. The
    // caller's vector must therefore outlive this object, and clearing it between two steps of a
    // test is allowed.
    RecordingGrid(platform::com::Ptr<pagecomposer::IPlotGrid> real, Writes& log) : real_(std::move(real)), log_(&log) {}
    // IPlotGrid is the one interface listed here, so the recorder adds no entry for any other
    // interface the real grid may have.
    static platform::com::InterfaceMap interface_map() {
        // Static storage keeps the table alive after the call has returned.
        static constexpr platform::com::InterfaceEntry map[] = {
            platform::com::own<RecordingGrid, pagecomposer::IPlotGrid>(pagecomposer::IID_IPlotGrid)};
        return map;
    }

    // Reads leave no entry, here and in the other getters, so the log holds writes alone. The out
    // pointer is handed on untouched, and a null one is answered by the real object.
    HRESULT get_Colour(std::int32_t* out) override { return real_->get_Colour(out); }
    // An entry is the member's name, a space and the value: put_Colour(255) appends "put_Colour
    // 255". Tests compare these strings, so a change to the spelling or the spacing changes what
    // they must expect.
    HRESULT put_Colour(std::int32_t value) override {
        log_->push_back("put_Colour" + std::string(" " + Shown(value)));
        return real_->put_Colour(value);
    }
    HRESULT get_Interval(double* out) override { return real_->get_Interval(out); }
    HRESULT put_Interval(double value) override {
        log_->push_back("put_Interval" + std::string(" " + Shown(value)));
        return real_->put_Interval(value);
    }
    HRESULT get_Units(UnitConstants* out) override { return real_->get_Units(out); }
    // The unit is logged as its enumeration number. Because the interval has an entry of its own,
    // a test can see whether the units were written before or after it.
    HRESULT put_Units(UnitConstants value) override {
        log_->push_back("put_Units" + std::string(" " + Shown(value)));
        return real_->put_Units(value);
    }
    HRESULT get_MajorCount(std::int32_t* out) override { return real_->get_MajorCount(out); }
    HRESULT put_MajorCount(std::int32_t value) override {
        log_->push_back("put_MajorCount" + std::string(" " + Shown(value)));
        return real_->put_MajorCount(value);
    }
    HRESULT get_Style(GridLineStyleConstants* out) override { return real_->get_Style(out); }
    HRESULT put_Style(GridLineStyleConstants value) override {
        log_->push_back("put_Style" + std::string(" " + Shown(value)));
        return real_->put_Style(value);
    }
    HRESULT get_MajorStyle(GridLineStyleConstants* out) override { return real_->get_MajorStyle(out); }
    HRESULT put_MajorStyle(GridLineStyleConstants value) override {
        log_->push_back("put_MajorStyle" + std::string(" " + Shown(value)));
        return real_->put_MajorStyle(value);
    }

private:
    // Holds a counted reference, so the real grid lives at least as long as this recorder, even if
    // the frame it came from is released first.
    platform::com::Ptr<pagecomposer::IPlotGrid> real_;
    // Borrowed and never freed here. The recorder is reference counted and may be held longer than
    // expected, so every holder has to let go, or stop writing, before the vector is destroyed.
    Writes* log_;
};

// Does for a page what RecordingGrid does for a grid. No method of RecordingFrame hands out a
// page, so whoever needs a logged page wraps the real one directly, passing the same Writes if
// page and frame entries are to share one order.
class RecordingPage final : public platform::com::ObjectBase<RecordingPage, pagecomposer::IPlotPage> {
public:
    RecordingPage(platform::com::Ptr<pagecomposer::IPlotPage> real, Writes& log) : real_(std::move(real)), log_(&log) {}
    static platform::com::InterfaceMap interface_map() {
        static constexpr platform::com::InterfaceEntry map[] = {
            platform::com::own<RecordingPage, pagecomposer::IPlotPage>(pagecomposer::IID_IPlotPage)};
        return map;
    }

    // Width and height arrive in one call and make one entry, width first. A dialog that sets the
    // paper through this call can so be told from one that uses put_PaperType.
    HRESULT SetPaperExtent(double w, double h) override {
        log_->push_back("SetPaperExtent " + Shown(w) + " " + Shown(h));
        return real_->SetPaperExtent(w, h);
    }
    HRESULT get_PaperWidth(double* out) override { return real_->get_PaperWidth(out); }
    HRESULT get_PaperHeight(double* out) override { return real_->get_PaperHeight(out); }
    HRESULT get_IsPortrait(VARIANT_BOOL* out) override { return real_->get_IsPortrait(out); }
    // The flag is logged as its raw number, so portrait set with VARIANT_TRUE reads
    // "put_IsPortrait -1" and not "put_IsPortrait 1".
    HRESULT put_IsPortrait(VARIANT_BOOL value) override {
        log_->push_back("put_IsPortrait " + Shown(value));
        return real_->put_IsPortrait(value);
    }
    HRESULT get_AvailablePaperSizes(BSTR* out) override { return real_->get_AvailablePaperSizes(out); }
    HRESULT get_PaperColour(std::int32_t* out) override { return real_->get_PaperColour(out); }
    HRESULT put_PaperColour(std::int32_t value) override {
        log_->push_back("put_PaperColour " + Shown(value));
        return real_->put_PaperColour(value);
    }
    HRESULT get_ShowMargins(VARIANT_BOOL* out) override { return real_->get_ShowMargins(out); }
    HRESULT put_ShowMargins(VARIANT_BOOL value) override {
        log_->push_back("put_ShowMargins " + Shown(value));
        return real_->put_ShowMargins(value);
    }
    HRESULT get_LeftMargin(double* out) override { return real_->get_LeftMargin(out); }
    // Each margin has its own entry, and writing all four gives four lines in the order of the
    // calls. Nothing is merged or dropped when the value equals the one already set, so repeated
    // writes show as repeated entries.
    HRESULT put_LeftMargin(double value) override {
        log_->push_back("put_LeftMargin " + Shown(value));
        return real_->put_LeftMargin(value);
    }
    HRESULT get_RightMargin(double* out) override { return real_->get_RightMargin(out); }
    HRESULT put_RightMargin(double value) override {
        log_->push_back("put_RightMargin " + Shown(value));
        return real_->put_RightMargin(value);
    }
    HRESULT get_TopMargin(double* out) override { return real_->get_TopMargin(out); }
    HRESULT put_TopMargin(double value) override {
        log_->push_back("put_TopMargin " + Shown(value));
        return real_->put_TopMargin(value);
    }
    HRESULT get_BottomMargin(double* out) override { return real_->get_BottomMargin(out); }
    HRESULT put_BottomMargin(double value) override {
        log_->push_back("put_BottomMargin " + Shown(value));
        return real_->put_BottomMargin(value);
    }
    // Counts as a write although it is not a property. The folder is logged in quotes, as in
    // "SetPaperSizes '/paper'", before the real page gets to look at it, so a folder the page
    // rejects is logged too.
    HRESULT SetPaperSizes(BSTR folder) override {
        log_->push_back("SetPaperSizes " + Shown(folder));
        return real_->SetPaperSizes(folder);
    }
    HRESULT get_StandardPaperSizes(BSTR* out) override { return real_->get_StandardPaperSizes(out); }
    HRESULT get_PaperType(std::int16_t* out) override { return real_->get_PaperType(out); }
    // The 16-bit value takes the integer form of Shown, so type 3 gives "put_PaperType 3" with no
    // decimals.
    HRESULT put_PaperType(std::int16_t value) override {
        log_->push_back("put_PaperType " + Shown(value));
        return real_->put_PaperType(value);
    }

private:
    // Keeps the real page alive for as long as the recorder exists.
    platform::com::Ptr<pagecomposer::IPlotPage> real_;
    Writes* log_;
};

// The recorder a test passes where a dialog expects an IPlotGraphic. Puts, the Set calls and
// ClearMask are logged and forwarded, and other calls are only forwarded. The grid is wrapped on
// its way out, but graphics returned by Duplicate and get_TargetViewFrame are the real ones, so
// writes made through those do not reach the log.
class RecordingFrame final : public platform::com::ObjectBase<RecordingFrame, pagecomposer::IPlotGraphic> {
public:
    // The log must outlive not only this frame but also each grid recorder obtained from it, since
    // they all append to the same vector.
    RecordingFrame(platform::com::Ptr<pagecomposer::IPlotGraphic> real, Writes& log) : real_(std::move(real)), log_(&log) {}
    static platform::com::InterfaceMap interface_map() {
        static constexpr platform::com::InterfaceEntry map[] = {
            platform::com::own<RecordingFrame, pagecomposer::IPlotGraphic>(pagecomposer::IID_IPlotGraphic)};
        return map;
    }

    HRESULT get_ClassID(std::int32_t* out) override { return real_->get_ClassID(out); }
    HRESULT get_Name(BSTR* out) override { return real_->get_Name(out); }
    // Text goes into the log in quotes: the name Plan A gives "put_Name 'Plan A'".
    HRESULT put_Name(BSTR value) override {
        log_->push_back("put_Name" + std::string(" " + Shown(value)));
        return real_->put_Name(value);
    }
    HRESULT get_OriginX(double* out) override { return real_->get_OriginX(out); }
    HRESULT get_OriginY(double* out) override { return real_->get_OriginY(out); }
    HRESULT get_Width(double* out) override { return real_->get_Width(out); }
    HRESULT get_Height(double* out) override { return real_->get_Height(out); }
    HRESULT get_LineColour(std::int32_t* out) override { return real_->get_LineColour(out); }
    HRESULT put_LineColour(std::int32_t value) override {
        log_->push_back("put_LineColour" + std::string(" " + Shown(value)));
        return real_->put_LineColour(value);
    }
    HRESULT get_TextColour(std::int32_t* out) override { return real_->get_TextColour(out); }
    HRESULT put_TextColour(std::int32_t value) override {
        log_->push_back("put_TextColour" + std::string(" " + Shown(value)));
        return real_->put_TextColour(value);
    }
    HRESULT get_ForeColour(std::int32_t* out) override { return real_->get_ForeColour(out); }
    HRESULT put_ForeColour(std::int32_t value) override {
        log_->push_back("put_ForeColour" + std::string(" " + Shown(value)));
        return real_->put_ForeColour(value);
    }
    HRESULT get_BackColour(std::int32_t* out) override { return real_->get_BackColour(out); }
    HRESULT put_BackColour(std::int32_t value) override {
        log_->push_back("put_BackColour" + std::string(" " + Shown(value)));
        return real_->put_BackColour(value);
    }
    HRESULT get_ShadowColour(std::int32_t* out) override { return real_->get_ShadowColour(out); }
    HRESULT put_ShadowColour(std::int32_t value) override {
        log_->push_back("put_ShadowColour" + std::string(" " + Shown(value)));
        return real_->put_ShadowColour(value);
    }
    HRESULT get_LineStyle(LineStyleConstants* out) override { return real_->get_LineStyle(out); }
    HRESULT put_LineStyle(LineStyleConstants value) override {
        log_->push_back("put_LineStyle" + std::string(" " + Shown(value)));
        return real_->put_LineStyle(value);
    }
    HRESULT get_FillStyle(FillStyleConstants* out) override { return real_->get_FillStyle(out); }
    HRESULT put_FillStyle(FillStyleConstants value) override {
        log_->push_back("put_FillStyle" + std::string(" " + Shown(value)));
        return real_->put_FillStyle(value);
    }
    // Both values form a single entry, width before height, as the real frame receives them in a
    // single call.
    HRESULT SetExtent(double w, double h) override {
        log_->push_back("SetExtent" + std::string(" " + Shown(w) + " " + Shown(h)));
        return real_->SetExtent(w, h);
    }
    HRESULT get_ExtentWidth(double* out) override { return real_->get_ExtentWidth(out); }
    HRESULT get_ExtentHeight(double* out) override { return real_->get_ExtentHeight(out); }
    HRESULT get_FontSpec(BSTR* out) override { return real_->get_FontSpec(out); }
    HRESULT put_FontSpec(BSTR value) override {
        log_->push_back("put_FontSpec" + std::string(" " + Shown(value)));
        return real_->put_FontSpec(value);
    }
    HRESULT get_TextAlign(TextAlignConstants* out) override { return real_->get_TextAlign(out); }
    HRESULT put_TextAlign(TextAlignConstants value) override {
        log_->push_back("put_TextAlign" + std::string(" " + Shown(value)));
        return real_->put_TextAlign(value);
    }
    HRESULT get_Text(BSTR* out) override { return real_->get_Text(out); }
    HRESULT put_Text(BSTR value) override {
        log_->push_back("put_Text" + std::string(" " + Shown(value)));
        return real_->put_Text(value);
    }
    HRESULT get_ScalebarStyle(ScalebarStyleConstants* out) override { return real_->get_ScalebarStyle(out); }
    HRESULT put_ScalebarStyle(ScalebarStyleConstants value) override {
        log_->push_back("put_ScalebarStyle" + std::string(" " + Shown(value)));
        return real_->put_ScalebarStyle(value);
    }
    // The property is not symmetric: reading gives a graphic object, writing takes a text. The log
    // shows the text as passed in, not the frame it leads to.
    HRESULT get_TargetViewFrame(IPlotGraphic** out) override { return real_->get_TargetViewFrame(out); }
    HRESULT put_TargetViewFrame(BSTR value) override {
        log_->push_back("put_TargetViewFrame" + std::string(" " + Shown(value)));
        return real_->put_TargetViewFrame(value);
    }
    HRESULT get_ScalebarUnits(UnitConstants* out) override { return real_->get_ScalebarUnits(out); }
    HRESULT put_ScalebarUnits(UnitConstants value) override {
        log_->push_back("put_ScalebarUnits" + std::string(" " + Shown(value)));
        return real_->put_ScalebarUnits(value);
    }
    HRESULT get_ScalebarDivisions(double* out) override { return real_->get_ScalebarDivisions(out); }
    HRESULT put_ScalebarDivisions(double value) override {
        log_->push_back("put_ScalebarDivisions" + std::string(" " + Shown(value)));
        return real_->put_ScalebarDivisions(value);
    }
    HRESULT get_ViewScale(std::int32_t* out) override { return real_->get_ViewScale(out); }
    // Scale, rotation and centre each leave their own entry, so a test can tell a dialog that sets
    // the scale before the centre from one that does it the other way round.
    HRESULT put_ViewScale(std::int32_t value) override {
        log_->push_back("put_ViewScale" + std::string(" " + Shown(value)));
        return real_->put_ViewScale(value);
    }
    HRESULT get_ViewRotation(double* out) override { return real_->get_ViewRotation(out); }
    HRESULT put_ViewRotation(double value) override {
        log_->push_back("put_ViewRotation" + std::string(" " + Shown(value)));
        return real_->put_ViewRotation(value);
    }
    // X comes first, then y. The centre read back comes from the real frame, so a test that needs
    // the resulting position should use the getters and not the log.
    HRESULT SetViewCentre(double x, double y) override {
        log_->push_back("SetViewCentre" + std::string(" " + Shown(x) + " " + Shown(y)));
        return real_->SetViewCentre(x, y);
    }
    HRESULT get_ViewCentreX(double* out) override { return real_->get_ViewCentreX(out); }
    HRESULT get_ViewCentreY(double* out) override { return real_->get_ViewCentreY(out); }
    HRESULT SetViewGridOrigin(double x, double y) override {
        log_->push_back("SetViewGridOrigin" + std::string(" " + Shown(x) + " " + Shown(y)));
        return real_->SetViewGridOrigin(x, y);
    }
    HRESULT get_ViewGridOriginX(double* out) override { return real_->get_ViewGridOriginX(out); }
    HRESULT get_ViewGridOriginY(double* out) override { return real_->get_ViewGridOriginY(out); }
    // The one method that does not hand back exactly what the real frame returns; it is defined
    // below the class.
    HRESULT GetViewGrid(IPlotGrid** out) override;
    HRESULT get_ViewVectorSymbolScaling(std::int16_t* out) override { return real_->get_ViewVectorSymbolScaling(out); }
    HRESULT put_ViewVectorSymbolScaling(std::int16_t value) override {
        log_->push_back("put_ViewVectorSymbolScaling" + std::string(" " + Shown(value)));
        return real_->put_ViewVectorSymbolScaling(value);
    }
    HRESULT get_ViewBitmapSymbolScaling(std::int16_t* out) override { return real_->get_ViewBitmapSymbolScaling(out); }
    HRESULT put_ViewBitmapSymbolScaling(std::int16_t value) override {
        log_->push_back("put_ViewBitmapSymbolScaling" + std::string(" " + Shown(value)));
        return real_->put_ViewBitmapSymbolScaling(value);
    }
    HRESULT get_ViewMinLineThickness(std::int16_t* out) override { return real_->get_ViewMinLineThickness(out); }
    HRESULT put_ViewMinLineThickness(std::int16_t value) override {
        log_->push_back("put_ViewMinLineThickness" + std::string(" " + Shown(value)));
        return real_->put_ViewMinLineThickness(value);
    }
    // Here the paper point is the first argument, while MapToPaper takes the map point first. Both
    // are CoordinatePair pointers, so swapping them when forwarding would still compile and
    // convert the wrong way.
    HRESULT PaperToMap(CoordinatePair* PaperCoord, CoordinatePair* MapCoord) override { return real_->PaperToMap(PaperCoord, MapCoord); }
    HRESULT get_SelectedAreas(BSTR* out) override { return real_->get_SelectedAreas(out); }
    HRESULT put_SelectedAreas(BSTR value) override {
        log_->push_back("put_SelectedAreas" + std::string(" " + Shown(value)));
        return real_->put_SelectedAreas(value);
    }
    HRESULT get_VisibleAreas(BSTR* out) override { return real_->get_VisibleAreas(out); }
    // Passes through without an entry, as LoadImage and Duplicate do. A test can learn of such a
    // call only from the state of the real frame.
    HRESULT ShowSelectedAreas(VARIANT_BOOL noZoom) override { return real_->ShowSelectedAreas(noZoom); }
    HRESULT get_ViewGridAnnotationStyle(GridAnnotationFlags* out) override { return real_->get_ViewGridAnnotationStyle(out); }
    // Combined flags appear as one number: bits 1 and 4 set together are logged as 5.
    HRESULT put_ViewGridAnnotationStyle(GridAnnotationFlags value) override {
        log_->push_back("put_ViewGridAnnotationStyle" + std::string(" " + Shown(value)));
        return real_->put_ViewGridAnnotationStyle(value);
    }
    HRESULT get_ViewGridAnnotationMask(BSTR* out) override { return real_->get_ViewGridAnnotationMask(out); }
    HRESULT put_ViewGridAnnotationMask(BSTR value) override {
        log_->push_back("put_ViewGridAnnotationMask" + std::string(" " + Shown(value)));
        return real_->put_ViewGridAnnotationMask(value);
    }
    HRESULT get_ViewGridAbbreviationMask(BSTR* out) override { return real_->get_ViewGridAbbreviationMask(out); }
    HRESULT put_ViewGridAbbreviationMask(BSTR value) override {
        log_->push_back("put_ViewGridAbbreviationMask" + std::string(" " + Shown(value)));
        return real_->put_ViewGridAbbreviationMask(value);
    }
    HRESULT get_PictureMode(ScaleModeConstants* out) override { return real_->get_PictureMode(out); }
    HRESULT put_PictureMode(ScaleModeConstants value) override {
        log_->push_back("put_PictureMode" + std::string(" " + Shown(value)));
        return real_->put_PictureMode(value);
    }
    HRESULT LoadImage(BSTR file, VARIANT_BOOL* out) override { return real_->LoadImage(file, out); }
    HRESULT GetImageType(BSTR* out) override { return real_->GetImageType(out); }
    // The new graphic comes straight from the real frame. A test that wants writes to the copy
    // logged has to wrap it in a RecordingFrame of its own.
    HRESULT Duplicate(IPlotGraphic** out) override { return real_->Duplicate(out); }
    HRESULT get_MetaTextServer(BSTR* out) override { return real_->get_MetaTextServer(out); }
    HRESULT put_MetaTextServer(BSTR value) override {
        log_->push_back("put_MetaTextServer" + std::string(" " + Shown(value)));
        return real_->put_MetaTextServer(value);
    }
    HRESULT MapToPaper(CoordinatePair* MapCoord, CoordinatePair* PaperCoord) override { return real_->MapToPaper(MapCoord, PaperCoord); }
    HRESULT get_NorthArrowOutline(std::int16_t* out) override { return real_->get_NorthArrowOutline(out); }
    HRESULT put_NorthArrowOutline(std::int16_t value) override {
        log_->push_back("put_NorthArrowOutline" + std::string(" " + Shown(value)));
        return real_->put_NorthArrowOutline(value);
    }
    HRESULT get_NorthArrowLetter(BSTR* out) override { return real_->get_NorthArrowLetter(out); }
    HRESULT put_NorthArrowLetter(BSTR value) override {
        log_->push_back("put_NorthArrowLetter" + std::string(" " + Shown(value)));
        return real_->put_NorthArrowLetter(value);
    }
    HRESULT get_HasMask(std::int16_t* out) override { return real_->get_HasMask(out); }
    // The four numbers stand in argument order: origin x, origin y, width, height.
    HRESULT SetMask(double OriginX, double OriginY, double Width, double Height) override {
        log_->push_back("SetMask" + std::string(" " + Shown(OriginX) + " " + Shown(OriginY) + " " + Shown(Width) + " " + Shown(Height)));
        return real_->SetMask(OriginX, OriginY, Width, Height);
    }
    HRESULT ClearMask() override {
        // With no value to show, the entry is the bare name without a trailing space.
        log_->push_back("ClearMask" + std::string(""));
        return real_->ClearMask();
    }
    HRESULT get_ViewBinding(ViewBindingConstants* out) override { return real_->get_ViewBinding(out); }
    HRESULT put_ViewBinding(ViewBindingConstants value) override {
        log_->push_back("put_ViewBinding" + std::string(" " + Shown(value)));
        return real_->put_ViewBinding(value);
    }

private:
    // The counted reference that every forwarded call goes through. It must not be null, as no
    // method checks it before use.
    platform::com::Ptr<pagecomposer::IPlotGraphic> real_;
    // Passed on to each RecordingGrid as well, which is what puts frame and grid writes into one
    // common order.
    Writes* log_;
};

// Asks the real frame for its grid and gives the caller a RecordingGrid around it. Every call
// builds a new recorder, so two results differ as pointers even when the grid behind them is the
// same, yet their writes reach the same log. It is marked inline because the header may be
// included by several sources.
inline platform::com::HRESULT RecordingFrame::GetViewGrid(pagecomposer::IPlotGrid** out) {
    // Checked here because this method writes through the pointer itself, unlike the getters that
    // merely forward it.
    if (!out) return platform::com::E_POINTER;
    platform::com::Ptr<pagecomposer::IPlotGrid> grid;
    // The real grid is received into a local Ptr, which releases its reference at the end of the
    // method. The recorder keeps a reference of its own.
    const HRESULT hr = real_->GetViewGrid(grid.put());
    *out = nullptr;
    // On failure, or on success without a grid, the caller gets null and the real frame's code
    // unchanged, so no recorder is ever built around an empty pointer.
    if (FAILED(hr) || !grid) return hr;
    *out = platform::com::make_object<RecordingGrid>(grid, *log_).detach();
    // The real frame's success code is passed on as it came. The reference given up by detach()
    // now belongs to the caller, who must release it.
    return hr;
}

}  // namespace recording

using recording::RecordingFrame;
using recording::RecordingGrid;
using recording::RecordingPage;
using recording::Writes;

}  // namespace plot_testing
