// PlotGraphic and PlotGraphics.
#include "pagecomposer/PGRAPHIC.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/NARROW.h"
#include "pagecomposer/PICTURE.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/RECTGR.h"
#include "pagecomposer/SCALEBAR.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/VIEWFRAME.h"
#include "platform/com/object.h"

using namespace platform::com;

namespace pagecomposer {
namespace {

// One automation object for graphics of many kinds, so a client meets the same interface whatever
// it holds. A call resolves the weak link, tests the graphic's kind and then forwards. On a
// graphic of another kind, or once the graphic is gone, property reads answer a default and writes
// do nothing, both with S_OK; Duplicate is the exception and answers E_FAIL when there is no
// graphic. A null out pointer gives E_POINTER.
class PlotGraphic final : public ObjectBase<PlotGraphic, IPlotGraphic> {
public:
    // A null graphic is accepted and makes an empty wrapper. Otherwise the wrapper enrols itself
    // as the handler's context, so its address must stay valid until RemoveHandler has run, in
    // OnNotice or in the destructor.
    PlotGraphic(clsGraphic* graphic, bool ownsUnheld) : m_Graphic(graphic), m_bOwnsUnheld(ownsUnheld) {
        if (graphic) graphic->AddHandler(this, &OnNotice);
    }
    // A graphic that went first has left the link null, and then there is nothing to detach or
    // free.
    ~PlotGraphic() override {
        clsGraphic* graphic = m_Graphic.Get();
        if (!graphic) return;
        // Detaching comes before NotifyDeleting below; otherwise the notice would come back into
        // OnNotice of this wrapper while it is being destroyed.
        graphic->RemoveHandler(this);
        // Both conditions are needed. A duplicate released while unheld is freed here; one that
        // has been taken up is held and stays with its holder, and a wrapper made without the flag
        // never frees its graphic.
        if (m_bOwnsUnheld && !graphic->IsHeld()) {
            // Other wrappers and followers of the copy let it go before it is freed.
            graphic->NotifyDeleting();
            // Wrappers that got the notice have dropped their links by now, so none of them
            // reaches for the graphic while its destructor runs.
            delete graphic;
        }
    }

    static InterfaceMap interface_map() {
        // The second entry answers a query for the class identifier with the implementation's own
        // address instead of an interface. GraphicOf depends on it to get from an unknown object
        // back to this class, and it does not release what it receives, so the entry must not add
        // a reference.
        static const InterfaceEntry map[] = {
            own<PlotGraphic, IPlotGraphic>(IID_IPlotGraphic),
            raw_identity<PlotGraphic, &PlotGraphic::self>(CLSID_PlotGraphic),
        };
        return map;
    }
    // The address has to be that of the PlotGraphic itself, since GraphicOf casts the void pointer
    // straight back to that type; a pointer to a base could lie at another offset.
    static void* self(PlotGraphic& object) { return &object; }

    // Null for an empty wrapper and after the graphic is gone, so callers test it each time and do
    // not keep the result across calls.
    clsGraphic* Graphic() const { return m_Graphic.Get(); }

    // ---- every graphic ----
    HRESULT get_ClassID(std::int32_t* out) override {
        return Read<clsGraphic>(out, 0, cidGraphic, [](clsGraphic& g) { return g.ClassID(); });
    }
    HRESULT get_Name(BSTR* out) override {
        return ReadText<clsGraphic>(out, cidGraphic, [](clsGraphic& g) { return g.GetName(); });
    }
    // Names pass through code page 1252 on the way in and on the way out. put_TargetViewFrame
    // converts the name it looks for in the same way, so the two stay comparable.
    HRESULT put_Name(BSTR value) override {
        return Write<clsGraphic>(cidGraphic, [&](clsGraphic& g) { g.SetName(bstr_to_1252(value)); });
    }
    // The four extent properties ask the graphic afresh each time, so a client that reads them one
    // after another sees any change made in between.
    HRESULT get_OriginX(double* out) override { return ReadExtent(out, [](const Rectangle& r) { return r.MinX(); }); }
    HRESULT get_OriginY(double* out) override { return ReadExtent(out, [](const Rectangle& r) { return r.MinY(); }); }
    HRESULT get_Width(double* out) override { return ReadExtent(out, [](const Rectangle& r) { return r.Width(); }); }
    HRESULT get_Height(double* out) override { return ReadExtent(out, [](const Rectangle& r) { return r.Height(); }); }

// Makes the get and put pair of one style field. The put writes straight into the graphic's style,
// past any setter, so it has to call Changed itself. The decltype cast turns the automation type
// into whatever type the field has, without a range check.
#define PC_STYLE_MEMBER(Name, Type, Default)                                                      \
    HRESULT get_##Name(Type* out) override {                                                      \
        return Read<clsGraphic>(out, static_cast<Type>(Default), cidGraphic,                      \
                                [](clsGraphic& g) { return static_cast<Type>(g.GetStyle().Name); }); \
    }                                                                                             \
    HRESULT put_##Name(Type value) override {                                                     \
        return Write<clsGraphic>(cidGraphic, [&](clsGraphic& g) {                                 \
            g.GetStyle().Name = static_cast<decltype(g.GetStyle().Name)>(value);                  \
            g.Changed();                                                                          \
        });                                                                                       \
    }
    // With no graphic behind the wrapper, the colours read as 0 and the two styles as solid.
    PC_STYLE_MEMBER(LineColour, std::int32_t, 0)
    PC_STYLE_MEMBER(TextColour, std::int32_t, 0)
    PC_STYLE_MEMBER(ForeColour, std::int32_t, 0)
    PC_STYLE_MEMBER(BackColour, std::int32_t, 0)
    PC_STYLE_MEMBER(ShadowColour, std::int32_t, 0)
    PC_STYLE_MEMBER(LineStyle, LineStyleConstants, lsSolid)
    PC_STYLE_MEMBER(FillStyle, FillStyleConstants, fsSolid)
#undef PC_STYLE_MEMBER

    // ---- the rectangle family ----
    HRESULT SetExtent(double w, double h) override {
        return Write<clsRectGraphic>(cidRect, [&](clsRectGraphic& g) { g.SetBoxSize(w, h); });
    }
    // The box size comes from GetBoxSize and not from GetExtent as Width and Height do, so the two
    // pairs are separate answers and must not be swapped for each other.
    HRESULT get_ExtentWidth(double* out) override { return ReadBox(out, true); }
    HRESULT get_ExtentHeight(double* out) override { return ReadBox(out, false); }

    // ---- text frames (scale bars and meta-text frames among them) ----
    HRESULT get_FontSpec(BSTR* out) override {
        return ReadText<clsTextGraphic>(out, cidText, [](clsTextGraphic& g) { return g.GetFontSpec(); });
    }
    HRESULT put_FontSpec(BSTR value) override {
        return Write<clsTextGraphic>(cidText, [&](clsTextGraphic& g) { g.SetFontSpec(bstr_to_1252(value)); });
    }
    HRESULT get_TextAlign(TextAlignConstants* out) override {
        return Read<clsTextGraphic>(out, taLeft, cidText,
                                    [](clsTextGraphic& g) { return static_cast<TextAlignConstants>(g.GetTextAlign()); });
    }
    HRESULT put_TextAlign(TextAlignConstants value) override {
        return Write<clsTextGraphic>(cidText, [&](clsTextGraphic& g) { g.SetTextAlign(value); });
    }
    HRESULT get_Text(BSTR* out) override {
        return ReadText<clsTextGraphic>(out, cidText, [](clsTextGraphic& g) { return g.GetText(); });
    }
    HRESULT put_Text(BSTR value) override {
        return Write<clsTextGraphic>(cidText, [&](clsTextGraphic& g) {
            g.SetText(bstr_to_1252(value));
            g.Changed();  // the text setter leaves the repaint to its caller
        });
    }

    // ---- scale bars and north arrows ----
    HRESULT get_ScalebarStyle(ScalebarStyleConstants* out) override {
        return Read<clsScalebarGraphic>(out, sbBoth, cidScalebar, [](clsScalebarGraphic& g) {
            return static_cast<ScalebarStyleConstants>(g.GetScalebarStyle());
        });
    }
    HRESULT put_ScalebarStyle(ScalebarStyleConstants value) override {
        return Write<clsScalebarGraphic>(cidScalebar, [&](clsScalebarGraphic& g) { g.SetScalebarStyle(value); });
    }
    // The result is null with S_OK in three cases: the graphic is neither a scale bar nor a north
    // arrow, it has no target, or it is gone. A target is wrapped anew on each read, so two reads
    // give two different objects for the same view frame.
    HRESULT get_TargetViewFrame(IPlotGraphic** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsViewFrameGraphic* target = nullptr;
        if (auto* bar = As<clsScalebarGraphic>(cidScalebar))
            target = bar->GetTarget();
        else if (auto* arrow = As<clsNorthArrowGraphic>(cidNorthArrow))
            target = arrow->GetTarget();
        if (target) *out = WrapGraphic(target);
        return S_OK;
    }
    // The template answers the request with the graphic of exactly that name; anything but
    // a view frame, or no answer, clears the target.
    HRESULT put_TargetViewFrame(BSTR name) override {
        // At most one of the two pointers is set, because the arrow is tried only when the graphic
        // is no scale bar. The choice at the end relies on this.
        auto* bar = As<clsScalebarGraphic>(cidScalebar);
        auto* arrow = bar ? nullptr : As<clsNorthArrowGraphic>(cidNorthArrow);
        if (!bar && !arrow) return S_OK;
        // The request lives on the stack and its result starts as null, so a handler has to fill
        // it in before Notify returns.
        FindGraphicRequest request{bstr_to_1252(name), nullptr};
        clsGraphic* graphic = Graphic();
        clsViewFrameGraphic* target = nullptr;
        // Notify's answer alone is not enough: a handler may have taken the notice and left the
        // result null, or found a graphic of another kind under that name. In both cases target
        // stays null.
        if (graphic->Notify(ntFindGraphic, &request) && request.result && request.result->IsKindOf(cidViewFrame))
            target = dynamic_cast<clsViewFrameGraphic*>(request.result);
        // The setter runs with a null target too, and that is how an unknown name removes the old
        // target instead of leaving it in place.
        if (bar)
            bar->SetTarget(target);
        else
            arrow->SetTarget(target);
        return S_OK;
    }
    HRESULT get_ScalebarUnits(UnitConstants* out) override {
        return Read<clsScalebarGraphic>(out, unMetres, cidScalebar, [](clsScalebarGraphic& g) {
            return static_cast<UnitConstants>(g.GetScalebarUnits());
        });
    }
    HRESULT put_ScalebarUnits(UnitConstants value) override {
        return Write<clsScalebarGraphic>(cidScalebar, [&](clsScalebarGraphic& g) { g.SetUnits(value); });
    }
    HRESULT get_ScalebarDivisions(double* out) override {
        return Read<clsScalebarGraphic>(out, 0.0, cidScalebar,
                                        [](clsScalebarGraphic& g) { return g.GetScalebarDivisions(); });
    }
    HRESULT put_ScalebarDivisions(double value) override {
        return Write<clsScalebarGraphic>(cidScalebar, [&](clsScalebarGraphic& g) { g.SetDivisions(value); });
    }
    HRESULT get_NorthArrowOutline(std::int16_t* out) override {
        return Read<clsNorthArrowGraphic>(out, std::int16_t{0}, cidNorthArrow, [](clsNorthArrowGraphic& g) {
            // True is -1 here, the automation form of a boolean, although the type is a plain
            // short; HasMask below differs. The put takes any non-zero value as true, so 1 and -1
            // both switch the outline on.
            return static_cast<std::int16_t>(g.GetNorthArrowOutline() ? -1 : 0);
        });
    }
    HRESULT put_NorthArrowOutline(std::int16_t value) override {
        return Write<clsNorthArrowGraphic>(cidNorthArrow,
                                           [&](clsNorthArrowGraphic& g) { g.SetNorthArrowOutline(value != 0); });
    }
    HRESULT get_NorthArrowLetter(BSTR* out) override {
        return ReadText<clsNorthArrowGraphic>(out, cidNorthArrow,
                                              [](clsNorthArrowGraphic& g) { return g.GetNorthArrowLetter(); });
    }
    HRESULT put_NorthArrowLetter(BSTR value) override {
        return Write<clsNorthArrowGraphic>(cidNorthArrow,
                                           [&](clsNorthArrowGraphic& g) { g.SetNorthArrowLetter(bstr_to_1252(value)); });
    }

    // ---- view frames ----
    HRESULT get_ViewScale(std::int32_t* out) override {
        return Read<clsViewFrameGraphic>(out, 0, cidViewFrame, [](clsViewFrameGraphic& g) { return g.GetViewScale(); });
    }
    HRESULT put_ViewScale(std::int32_t value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) { g.SetViewScale(value); });
    }
    HRESULT get_ViewRotation(double* out) override {
        return Read<clsViewFrameGraphic>(out, 0.0, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewRotation(); });
    }
    HRESULT put_ViewRotation(double value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) { g.SetViewRotation(value); });
    }
    HRESULT SetViewCentre(double x, double y) override {
        // A centre has no height, so z is passed as unassigned and not as 0, which would read as a
        // real height.
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) {
            g.SetViewCentre(clsDPoint(x, y, UNASSIGNED_DOUBLE, 0));
        });
    }
    HRESULT get_ViewCentreX(double* out) override {
        return Read<clsViewFrameGraphic>(out, 0.0, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewCentre().x; });
    }
    HRESULT get_ViewCentreY(double* out) override {
        return Read<clsViewFrameGraphic>(out, 0.0, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewCentre().y; });
    }
    // The origin is set on the frame's grid and not through a setter of the frame. The annotation
    // flags and the two masks further down take the same way.
    HRESULT SetViewGridOrigin(double x, double y) override {
        return Write<clsViewFrameGraphic>(cidViewFrame,
                                          [&](clsViewFrameGraphic& g) { g.GetViewGrid().SetMapOrigin(x, y); });
    }
    HRESULT get_ViewGridOriginX(double* out) override {
        return Read<clsViewFrameGraphic>(out, 0.0, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewGrid().GetMapOrigin().x; });
    }
    HRESULT get_ViewGridOriginY(double* out) override {
        return Read<clsViewFrameGraphic>(out, 0.0, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewGrid().GetMapOrigin().y; });
    }
    HRESULT GetViewGrid(IPlotGrid** out) override {
        // The grid object is built on the address of the grid the frame hands out. A wrapper
        // without a view frame answers null with S_OK, so a client must test the pointer and not
        // just the result.
        return Read<clsViewFrameGraphic>(out, static_cast<IPlotGrid*>(nullptr), cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return MakePlotGridObject(&g.GetViewGrid()); });
    }
    HRESULT get_ViewVectorSymbolScaling(std::int16_t* out) override {
        return Read<clsViewFrameGraphic>(out, std::int16_t{0}, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewVectorSymbolScaling(); });
    }
    HRESULT put_ViewVectorSymbolScaling(std::int16_t value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame,
                                          [&](clsViewFrameGraphic& g) { g.SetViewVectorSymbolScaling(value); });
    }
    HRESULT get_ViewBitmapSymbolScaling(std::int16_t* out) override {
        return Read<clsViewFrameGraphic>(out, std::int16_t{0}, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewBitmapSymbolScaling(); });
    }
    HRESULT put_ViewBitmapSymbolScaling(std::int16_t value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame,
                                          [&](clsViewFrameGraphic& g) { g.SetViewBitmapSymbolScaling(value); });
    }
    HRESULT get_ViewMinLineThickness(std::int16_t* out) override {
        return Read<clsViewFrameGraphic>(out, std::int16_t{0}, cidViewFrame,
                                         [](clsViewFrameGraphic& g) { return g.GetViewMinLineThickness(); });
    }
    HRESULT put_ViewMinLineThickness(std::int16_t value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame,
                                          [&](clsViewFrameGraphic& g) { g.SetViewMinLineThickness(value); });
    }
    // The input is copied before the output is written, so a client may pass the same structure
    // for both. Without a view frame the answer is 0, 0 with S_OK.
    HRESULT PaperToMap(CoordinatePair* PaperCoord, CoordinatePair* MapCoord) override {
        if (!PaperCoord || !MapCoord) return E_POINTER;
        const CoordinatePair paper = *PaperCoord;
        return Read<clsViewFrameGraphic>(MapCoord, CoordinatePair{0.0, 0.0}, cidViewFrame, [&](clsViewFrameGraphic& g) {
            const clsDPoint map = g.PaperToMap(clsDPoint(paper.x, paper.y, UNASSIGNED_DOUBLE, 0), false);
            return CoordinatePair{map.x, map.y};
        });
    }
    // The reverse of PaperToMap, with the same checks, the same copy of the input and the same 0,
    // 0 when there is no view frame.
    HRESULT MapToPaper(CoordinatePair* MapCoord, CoordinatePair* PaperCoord) override {
        if (!MapCoord || !PaperCoord) return E_POINTER;
        const CoordinatePair map = *MapCoord;
        return Read<clsViewFrameGraphic>(PaperCoord, CoordinatePair{0.0, 0.0}, cidViewFrame, [&](clsViewFrameGraphic& g) {
            const clsDPoint paper = g.MapToPaper(clsDPoint(map.x, map.y, UNASSIGNED_DOUBLE, 0));
            return CoordinatePair{paper.x, paper.y};
        });
    }
    HRESULT get_SelectedAreas(BSTR* out) override {
        return ReadText<clsViewFrameGraphic>(out, cidViewFrame,
                                             [](clsViewFrameGraphic& g) { return g.GetSelectedAreas(); });
    }
    HRESULT put_SelectedAreas(BSTR value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame,
                                          [&](clsViewFrameGraphic& g) { g.SetSelectedAreas(bstr_to_1252(value)); });
    }
    HRESULT get_VisibleAreas(BSTR* out) override {
        return ReadText<clsViewFrameGraphic>(out, cidViewFrame,
                                             [](clsViewFrameGraphic& g) { return g.GetVisibleAreas(); });
    }
    HRESULT ShowSelectedAreas(VARIANT_BOOL noZoom) override {
        // Any non-zero value counts as true, so a client that passes 1 instead of -1 is understood
        // as well.
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) { g.ShowSelectedAreas(noZoom != 0); });
    }
    HRESULT get_ViewGridAnnotationStyle(GridAnnotationFlags* out) override {
        return Read<clsViewFrameGraphic>(out, gasNone, cidViewFrame, [](clsViewFrameGraphic& g) {
            return static_cast<GridAnnotationFlags>(g.GetViewGrid().GetAnnotationFlags());
        });
    }
    HRESULT put_ViewGridAnnotationStyle(GridAnnotationFlags value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame,
                                          [&](clsViewFrameGraphic& g) { g.GetViewGrid().SetAnnotationFlags(value); });
    }
    HRESULT get_ViewGridAnnotationMask(BSTR* out) override {
        return ReadText<clsViewFrameGraphic>(out, cidViewFrame,
                                             [](clsViewFrameGraphic& g) { return g.GetViewGrid().GetAnnotationMask(); });
    }
    HRESULT put_ViewGridAnnotationMask(BSTR value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) {
            g.GetViewGrid().SetAnnotationMask(bstr_to_1252(value));
        });
    }
    HRESULT get_ViewGridAbbreviationMask(BSTR* out) override {
        return ReadText<clsViewFrameGraphic>(
            out, cidViewFrame, [](clsViewFrameGraphic& g) { return g.GetViewGrid().GetAbbreviationMask(); });
    }
    HRESULT put_ViewGridAbbreviationMask(BSTR value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) {
            g.GetViewGrid().SetAbbreviationMask(bstr_to_1252(value));
        });
    }
    // 1, not -1: a short of its own, no boolean.
    HRESULT get_HasMask(std::int16_t* out) override {
        return Read<clsViewFrameGraphic>(out, std::int16_t{0}, cidViewFrame, [](clsViewFrameGraphic& g) {
            return static_cast<std::int16_t>(g.HasMask() ? 1 : 0);
        });
    }
    HRESULT SetMask(double OriginX, double OriginY, double Width, double Height) override {
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) {
            g.SetMask(Rectangle(OriginX, OriginY, Width, Height));
        });
    }
    HRESULT ClearMask() override {
        return Write<clsViewFrameGraphic>(cidViewFrame, [](clsViewFrameGraphic& g) { g.ClearMask(); });
    }
    HRESULT get_ViewBinding(ViewBindingConstants* out) override {
        return Read<clsViewFrameGraphic>(out, pvbDocument, cidViewFrame, [](clsViewFrameGraphic& g) {
            return static_cast<ViewBindingConstants>(g.GetViewBinding());
        });
    }
    HRESULT put_ViewBinding(ViewBindingConstants value) override {
        return Write<clsViewFrameGraphic>(cidViewFrame, [&](clsViewFrameGraphic& g) { g.SetViewBinding(value); });
    }

    // ---- pictures ----
    HRESULT get_PictureMode(ScaleModeConstants* out) override {
        return Read<clsPictureGraphic>(out, smAnisotropic, cidPicture, [](clsPictureGraphic& g) {
            return static_cast<ScaleModeConstants>(g.GetScaleMode());
        });
    }
    HRESULT put_PictureMode(ScaleModeConstants value) override {
        return Write<clsPictureGraphic>(cidPicture, [&](clsPictureGraphic& g) {
            g.SetScaleMode(value);
            g.Changed();
        });
    }
    // The picture repaints itself once the file is read.
    HRESULT LoadImage(BSTR file, VARIANT_BOOL* out) override {
        // The path is converted to UTF-8, unlike names and texts, which go through code page 1252.
        // A file that cannot be loaded shows in the out value as VARIANT_FALSE while the call
        // itself still answers S_OK. A null out ends the call before the file is touched.
        return Read<clsPictureGraphic>(out, VARIANT_FALSE, cidPicture, [&](clsPictureGraphic& g) {
            return g.LoadImage(bstr_to_utf8(file)) ? VARIANT_TRUE : VARIANT_FALSE;
        });
    }
    // Does not go through ReadText, because a graphic that is no picture must answer the word None
    // and not a null string.
    HRESULT GetImageType(BSTR* out) override {
        if (!out) return E_POINTER;
        auto* picture = As<clsPictureGraphic>(cidPicture);
        *out = bstr_from_1252(picture ? picture->GetImageType() : std::string("None"));
        return S_OK;
    }

    // ---- meta-text frames ----
    HRESULT get_MetaTextServer(BSTR* out) override {
        return ReadText<clsMetaTextGraphic>(out, cidMetaText,
                                            [](clsMetaTextGraphic& g) { return g.GetMetaTextServer(); });
    }
    // A new server clears the tag: a host that sets both sets the server first.
    HRESULT put_MetaTextServer(BSTR value) override {
        // The text is cleared without comparing the old server with the new one, so setting the
        // same server again also loses the tag.
        return Write<clsMetaTextGraphic>(cidMetaText, [&](clsMetaTextGraphic& g) {
            g.SetMetaTextServer(bstr_to_1252(value));
            g.SetText(std::string());
            g.Changed();
        });
    }

    // The copy is in no template; the wrapper frees it unless a template takes it.
    HRESULT Duplicate(IPlotGraphic** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsGraphic* graphic = Graphic();
        // An empty wrapper is an error here, unlike in the property calls, since there is no
        // sensible default for a copy.
        if (!graphic) return E_FAIL;
        // The unique_ptr keeps the copy until a wrapper has taken it over, so the early return
        // below does not leak it.
        std::unique_ptr<clsGraphic> copy(graphic->Clone());
        if (!copy) return E_FAIL;
        IPlotGraphic* wrapper = WrapGraphic(copy.get(), true);
        if (!wrapper) return E_FAIL;
        // From here the wrapper is the owner, through its ownsUnheld flag. Leaving out this
        // release would free the copy at the closing brace and hand the client a wrapper whose
        // graphic is gone.
        copy.release();
        *out = wrapper;
        return S_OK;
    }

private:
    // Static because the handler list takes a plain function; the wrapper comes back as the
    // context given to AddHandler.
    static void OnNotice(std::int32_t code, void*, void* sender, void* context, bool*) {
        auto* self = static_cast<PlotGraphic*>(context);
        clsGraphic* graphic = self->Graphic();
        // The sender must be this wrapper's own graphic. A deleting notice that concerns another
        // graphic must not cut the link.
        if (code != ntGraphicDeleting || !graphic || sender != graphic) return;
        graphic->RemoveHandler(self);
        // The notice arrives while the graphic still exists and its token may still be live, so
        // the link would not expire by itself yet. Emptying it now also keeps the destructor from
        // detaching or deleting a second time.
        self->m_Graphic.Reset(nullptr);
    }

    // The graphic as G when it is of that kind, else null (an empty wrapper included).
    template <class G>
    G* As(std::int32_t cid) const {
        // IsKindOf decides by class number and dynamic_cast then yields the typed pointer; if
        // either disagrees the result is null. A mismatched pair of G and cid therefore shows up
        // as a property that silently answers its default.
        clsGraphic* graphic = Graphic();
        return graphic && graphic->IsKindOf(cid) ? dynamic_cast<G*>(graphic) : nullptr;
    }
    // T is deduced from out alone, and type_identity_t makes the fallback convert to it instead of
    // taking part in the deduction. The out pointer is checked first, so read does not run when
    // there is nowhere to put its answer.
    template <class G, class T, class F>
    HRESULT Read(T* out, std::type_identity_t<T> fallback, std::int32_t cid, F read) const {
        if (!out) return E_POINTER;
        G* graphic = As<G>(cid);
        *out = graphic ? static_cast<T>(read(*graphic)) : fallback;
        return S_OK;
    }
    // The fallback is a null BSTR, which by automation convention means an empty string. A client
    // therefore cannot tell an empty text from a property the graphic does not have.
    template <class G, class F>
    HRESULT ReadText(BSTR* out, std::int32_t cid, F read) const {
        if (!out) return E_POINTER;
        G* graphic = As<G>(cid);
        *out = graphic ? bstr_from_1252(read(*graphic)) : nullptr;
        return S_OK;
    }
    // Answers S_OK whether or not the write reached a graphic, so a host can set one property over
    // a mixed selection without stopping at the first unsuitable graphic. Repainting is left to
    // the write function or to the setter it calls.
    template <class G, class F>
    HRESULT Write(std::int32_t cid, F write) const {
        if (G* graphic = As<G>(cid)) write(*graphic);
        return S_OK;
    }
    template <class F>
    HRESULT ReadExtent(double* out, F pick) const {
        return Read<clsGraphic>(out, 0.0, cidGraphic, [&](clsGraphic& g) {
            Rectangle extent;
            g.GetExtent(&extent);
            return pick(extent);
        });
    }
    // One call fetches both sides and the flag picks one, because GetBoxSize has no form for a
    // single side.
    HRESULT ReadBox(double* out, bool width) const {
        return Read<clsRectGraphic>(out, 0.0, cidRect, [&](clsRectGraphic& g) {
            double w = 0, h = 0;
            g.GetBoxSize(&w, &h);
            return width ? w : h;
        });
    }

    // Declared first and so destroyed after the other members: the module goes on counting this
    // object until its link has been let go.
    clsModuleHold m_Hold;
    clsWeakLink<clsGraphic> m_Graphic;
    // True for the wrapper Duplicate makes: it may free its graphic, provided nothing holds the
    // graphic at that moment.
    bool m_bOwnsUnheld;
};

// An enumerator that works in one of two ways, fixed at construction. Over a borrowed list it
// follows the live list through a weak link and an iterator, so later changes to the list show.
// Over a list it was given, it keeps weak links to the members and drops the list itself.
class PlotGraphics final : public ObjectBase<PlotGraphics, IPlotGraphics> {
public:
    // The iterator is attached only to a borrowed list. A list that is handed over dies at the end
    // of this constructor, and an iterator on it would have nothing left to walk.
    PlotGraphics(clsGraphicList* list, bool owns) : m_Iterator(owns ? nullptr : list) {
        if (!owns) {
            m_List.Reset(list);
            return;
        }
        // The graphics belong to their template: only weak links to them are kept.
        std::unique_ptr<clsGraphicList> taken(list);
        // A null list passes the test on taken and gives an empty enumeration.
        for (std::int32_t i = 0; taken && i < taken->GetCount(); ++i) m_Taken.emplace_back(taken->At(i));
    }

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<PlotGraphics, IPlotGraphics>(IID_IPlotGraphics),
            raw_identity<PlotGraphics, &PlotGraphics::self>(CLSID_PlotGraphics),
        };
        return map;
    }
    static void* self(PlotGraphics& object) { return &object; }

    // The graphics still enumerated, in order.
    void Collect(clsGraphicList& out) const {
        // Only one of the two loops finds anything: m_Taken is empty over a borrowed list, and
        // m_List is null over one that was handed over. The graphics are appended, so whatever out
        // already holds stays in it.
        if (clsGraphicList* list = m_List.Get())
            for (std::int32_t i = 0; i < list->GetCount(); ++i) out.Append(list->At(i));
        for (const auto& link : m_Taken)
            if (clsGraphic* graphic = link.Get()) out.Append(graphic);
    }

    HRESULT get_Count(std::int32_t* out) override {
        if (!out) return E_POINTER;
        std::int32_t count = 0;
        if (clsGraphicList* list = m_List.Get()) count = list->GetCount();
        // Dead links are left out of the count but stay in the vector. With three taken graphics
        // of which one has been deleted, the count is 2 while m_Taken still has three entries.
        for (const auto& link : m_Taken) count += link.Get() ? 1 : 0;
        *out = count;
        return S_OK;
    }
    HRESULT First() override {
        // The iterator is rewound only while its list exists; the index belongs to the taken
        // links, and resetting it does no harm in the other mode.
        if (m_List.Get()) m_Iterator.Reset();
        m_nNext = 0;
        return S_OK;
    }
    // The end is a null out with S_OK, not an error code. Over taken links the loop steps past
    // dead ones: with three links and the second dead, the first call answers entry 0, the next
    // skips entry 1, answers entry 2 and leaves m_nNext at 3, and the one after that answers null.
    HRESULT Next(IPlotGraphic** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsGraphic* graphic = nullptr;
        // A list that is gone has let go of the iterator already.
        if (m_List.Get()) {
            // LIST_DONE is the code for a graphic delivered, not for the end of the list; on any
            // other code the pointer is cleared so that no stale graphic gets wrapped.
            if (m_Iterator.Next(&graphic) != LIST_DONE) graphic = nullptr;
        } else {
            while (!graphic && m_nNext < m_Taken.size()) graphic = m_Taken[m_nNext++].Get();
        }
        if (graphic) *out = WrapGraphic(graphic);
        return S_OK;
    }

private:
    clsModuleHold m_Hold;
    clsWeakLink<clsGraphicList> m_List;
    clsIteratorHolder m_Iterator;
    std::vector<clsWeakLink<clsGraphic>> m_Taken;
    // Index of the next taken link to try, not the number of graphics answered, since dead links
    // advance it too.
    std::size_t m_nNext = 0;
};

}  // namespace

// The caller receives the one reference and must release it. Wrappers are not cached: wrapping the
// same graphic twice gives two objects, so clients cannot compare graphics by comparing interface
// pointers.
IPlotGraphic* WrapGraphic(clsGraphic* graphic, bool ownsUnheld) {
    return make_object<PlotGraphic>(graphic, ownsUnheld).detach();
}

// With owns set, the list object passes to the enumerator and is freed during this call, so the
// caller must not touch it afterwards. Its graphics are not taken over.
IPlotGraphics* MakePlotGraphics(clsGraphicList* list, bool owns) {
    return make_object<PlotGraphics>(list, owns).detach();
}

// Null has two meanings that ours keeps apart: false for a null or foreign object, true for one of
// our wrappers whose graphic is gone. The graphic stays with its owner, and the pointer is good
// only as long as that owner keeps it.
clsGraphic* GraphicOf(IUnknown* object, bool* ours) {
    void* impl = nullptr;
    const bool found = object && SUCCEEDED(object->QueryInterface(CLSID_PlotGraphic, &impl)) && impl;
    if (ours) *ours = found;
    return found ? static_cast<PlotGraphic*>(impl)->Graphic() : nullptr;
}

// True says that the object is one of our enumerators, not that it held anything; an empty one
// leaves out as it was and still answers true.
bool GraphicsOf(IUnknown* object, clsGraphicList& out) {
    void* impl = nullptr;
    if (!object || FAILED(object->QueryInterface(CLSID_PlotGraphics, &impl)) || !impl) return false;
    static_cast<PlotGraphics*>(impl)->Collect(out);
    return true;
}

}  // namespace pagecomposer
