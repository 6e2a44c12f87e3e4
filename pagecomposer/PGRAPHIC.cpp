// PlotGraphic and PlotGraphics.
#include "pagecomposer/PGRAPHIC.h"

#include <memory>
#include <vector>

#include "orbel/BASEKITS_LIST.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/PICTURE.h"
#include "pagecomposer/RECTGR.h"
#include "pagecomposer/TEXTGR.h"
#include "platform/com/object.h"

using namespace platform::com;

namespace pagecomposer {
namespace {

class PlotGraphic final : public ObjectBase<PlotGraphic, IPlotGraphic> {
public:
    PlotGraphic(clsGraphic* graphic, bool ownsUnheld) : m_Graphic(graphic), m_bOwnsUnheld(ownsUnheld) {}
    ~PlotGraphic() override {
        clsGraphic* graphic = m_Graphic.Get();
        if (m_bOwnsUnheld && graphic && !graphic->IsHeld()) delete graphic;
    }

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<PlotGraphic, IPlotGraphic>(IID_IPlotGraphic),
            raw_identity<PlotGraphic, &PlotGraphic::self>(CLSID_PlotGraphic),
        };
        return map;
    }
    static void* self(PlotGraphic& object) { return &object; }

    clsGraphic* Graphic() const { return m_Graphic.Get(); }

    HRESULT get_ClassID(std::int32_t* out) override {
        if (!out) return E_POINTER;
        *out = 0;
        clsGraphic* graphic = Graphic();
        if (!graphic) return E_FAIL;
        *out = graphic->ClassID();
        return S_OK;
    }
    HRESULT get_Name(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsGraphic* graphic = Graphic();
        if (!graphic) return E_FAIL;
        *out = bstr_from_1252(graphic->GetName());
        return S_OK;
    }
    HRESULT put_Name(BSTR value) override {
        clsGraphic* graphic = Graphic();
        if (!graphic) return E_FAIL;
        graphic->SetName(bstr_to_1252(value));
        return S_OK;
    }
    HRESULT get_OriginX(double* out) override { return Pending(out); }
    HRESULT get_OriginY(double* out) override { return Pending(out); }
    HRESULT get_Width(double* out) override { return Pending(out); }
    HRESULT get_Height(double* out) override { return Pending(out); }
    HRESULT get_LineColour(std::int32_t* out) override { return Pending(out); }
    HRESULT put_LineColour(std::int32_t) override { return Live(); }
    HRESULT get_TextColour(std::int32_t* out) override { return Pending(out); }
    HRESULT put_TextColour(std::int32_t) override { return Live(); }
    HRESULT get_ForeColour(std::int32_t* out) override { return Pending(out); }
    HRESULT put_ForeColour(std::int32_t) override { return Live(); }
    HRESULT get_BackColour(std::int32_t* out) override { return Pending(out); }
    HRESULT put_BackColour(std::int32_t) override { return Live(); }
    HRESULT get_ShadowColour(std::int32_t* out) override { return Pending(out); }
    HRESULT put_ShadowColour(std::int32_t) override { return Live(); }
    HRESULT get_LineStyle(LineStyleConstants* out) override { return Pending(out); }
    HRESULT put_LineStyle(LineStyleConstants) override { return Live(); }
    HRESULT get_FillStyle(FillStyleConstants* out) override { return Pending(out); }
    HRESULT put_FillStyle(FillStyleConstants) override { return Live(); }
    // The rectangle family's box size; other kinds come with their own work.
    HRESULT SetExtent(double w, double h) override {
        clsRectGraphic* rect = Box();
        if (!rect) return Live();
        rect->SetBoxSize(w, h);
        return S_OK;
    }
    HRESULT get_ExtentWidth(double* out) override { return BoxSide(out, true); }
    HRESULT get_ExtentHeight(double* out) override { return BoxSide(out, false); }
    // The text frame's members; other kinds come with their own work.
    HRESULT get_FontSpec(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsTextGraphic* text = TextFrame();
        if (!text) return Live();
        *out = bstr_from_1252(text->GetFontSpec());
        return S_OK;
    }
    HRESULT put_FontSpec(BSTR value) override {
        clsTextGraphic* text = TextFrame();
        if (!text) return Live();
        text->SetFontSpec(bstr_to_1252(value));
        return S_OK;
    }
    HRESULT get_TextAlign(TextAlignConstants* out) override {
        if (!out) return E_POINTER;
        *out = taLeft;
        clsTextGraphic* text = TextFrame();
        if (!text) return Live();
        *out = static_cast<TextAlignConstants>(text->GetTextAlign());
        return S_OK;
    }
    HRESULT put_TextAlign(TextAlignConstants value) override {
        clsTextGraphic* text = TextFrame();
        if (!text) return Live();
        text->SetTextAlign(value);
        return S_OK;
    }
    HRESULT get_Text(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsTextGraphic* text = TextFrame();
        if (!text) return Live();
        *out = bstr_from_1252(text->GetText());
        return S_OK;
    }
    HRESULT put_Text(BSTR value) override {
        clsTextGraphic* text = TextFrame();
        if (!text) return Live();
        text->SetText(bstr_to_1252(value));
        text->Changed();  // the repaint
        return S_OK;
    }
    HRESULT get_ScalebarStyle(ScalebarStyleConstants* out) override { return Pending(out); }
    HRESULT put_ScalebarStyle(ScalebarStyleConstants) override { return Live(); }
    HRESULT get_TargetViewFrame(IPlotGraphic** out) override { return Pending(out); }
    HRESULT put_TargetViewFrame(BSTR) override { return Live(); }
    HRESULT get_ScalebarUnits(UnitConstants* out) override { return Pending(out); }
    HRESULT put_ScalebarUnits(UnitConstants) override { return Live(); }
    HRESULT get_ScalebarDivisions(double* out) override { return Pending(out); }
    HRESULT put_ScalebarDivisions(double) override { return Live(); }
    HRESULT get_ViewScale(std::int32_t* out) override { return Pending(out); }
    HRESULT put_ViewScale(std::int32_t) override { return Live(); }
    HRESULT get_ViewRotation(double* out) override { return Pending(out); }
    HRESULT put_ViewRotation(double) override { return Live(); }
    HRESULT SetViewCentre(double, double) override { return Live(); }
    HRESULT get_ViewCentreX(double* out) override { return Pending(out); }
    HRESULT get_ViewCentreY(double* out) override { return Pending(out); }
    HRESULT SetViewGridOrigin(double, double) override { return Live(); }
    HRESULT get_ViewGridOriginX(double* out) override { return Pending(out); }
    HRESULT get_ViewGridOriginY(double* out) override { return Pending(out); }
    HRESULT GetViewGrid(IPlotGrid** out) override { return Pending(out); }
    HRESULT get_ViewVectorSymbolScaling(std::int16_t* out) override { return Pending(out); }
    HRESULT put_ViewVectorSymbolScaling(std::int16_t) override { return Live(); }
    HRESULT get_ViewBitmapSymbolScaling(std::int16_t* out) override { return Pending(out); }
    HRESULT put_ViewBitmapSymbolScaling(std::int16_t) override { return Live(); }
    HRESULT get_ViewMinLineThickness(std::int16_t* out) override { return Pending(out); }
    HRESULT put_ViewMinLineThickness(std::int16_t) override { return Live(); }
    HRESULT PaperToMap(CoordinatePair*, CoordinatePair* MapCoord) override { return Pending(MapCoord); }
    HRESULT get_SelectedAreas(BSTR* out) override { return Pending(out); }
    HRESULT put_SelectedAreas(BSTR) override { return Live(); }
    HRESULT get_VisibleAreas(BSTR* out) override { return Pending(out); }
    HRESULT ShowSelectedAreas(VARIANT_BOOL) override { return Live(); }
    HRESULT get_ViewGridAnnotationStyle(GridAnnotationFlags* out) override { return Pending(out); }
    HRESULT put_ViewGridAnnotationStyle(GridAnnotationFlags) override { return Live(); }
    HRESULT get_ViewGridAnnotationMask(BSTR* out) override { return Pending(out); }
    HRESULT put_ViewGridAnnotationMask(BSTR) override { return Live(); }
    HRESULT get_ViewGridAbbreviationMask(BSTR* out) override { return Pending(out); }
    HRESULT put_ViewGridAbbreviationMask(BSTR) override { return Live(); }
    // The picture's members.
    HRESULT get_PictureMode(ScaleModeConstants* out) override {
        if (!out) return E_POINTER;
        *out = smClip;
        clsPictureGraphic* picture = Picture();
        if (!picture) return Live();
        *out = static_cast<ScaleModeConstants>(picture->GetScaleMode());
        return S_OK;
    }
    HRESULT put_PictureMode(ScaleModeConstants value) override {
        clsPictureGraphic* picture = Picture();
        if (!picture) return Live();
        picture->SetScaleMode(value);
        picture->Changed();
        return S_OK;
    }
    HRESULT LoadImage(BSTR file, VARIANT_BOOL* out) override {
        if (!out) return E_POINTER;
        *out = VARIANT_FALSE;
        clsPictureGraphic* picture = Picture();
        if (!picture) return Live();
        *out = picture->LoadImage(bstr_to_utf8(file)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // "None" for every graphic that holds no image, pictures or not.
    HRESULT GetImageType(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsGraphic* graphic = Graphic();
        if (!graphic) return E_FAIL;
        clsPictureGraphic* picture = Picture();
        *out = bstr_from_1252(picture ? picture->GetImageType() : std::string("None"));
        return S_OK;
    }
    HRESULT Duplicate(IPlotGraphic** out) override { return Pending(out); }
    // The server of a meta-text frame, the empty text for any other graphic.
    HRESULT get_MetaTextServer(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsGraphic* graphic = Graphic();
        if (!graphic) return E_FAIL;
        auto* meta = graphic->IsKindOf(cidMetaText) ? dynamic_cast<clsMetaTextGraphic*>(graphic) : nullptr;
        *out = bstr_from_1252(meta ? meta->GetMetaTextServer() : std::string());
        return S_OK;
    }
    HRESULT put_MetaTextServer(BSTR value) override {
        clsGraphic* graphic = Graphic();
        if (!graphic) return E_FAIL;
        if (auto* meta = graphic->IsKindOf(cidMetaText) ? dynamic_cast<clsMetaTextGraphic*>(graphic) : nullptr)
            meta->PutMetaTextServer(bstr_to_1252(value));
        return S_OK;
    }
    HRESULT MapToPaper(CoordinatePair*, CoordinatePair* PaperCoord) override { return Pending(PaperCoord); }
    HRESULT get_NorthArrowOutline(std::int16_t* out) override { return Pending(out); }
    HRESULT put_NorthArrowOutline(std::int16_t) override { return Live(); }
    HRESULT get_NorthArrowLetter(BSTR* out) override { return Pending(out); }
    HRESULT put_NorthArrowLetter(BSTR) override { return Live(); }
    HRESULT get_HasMask(std::int16_t* out) override { return Pending(out); }
    HRESULT SetMask(double, double, double, double) override { return Live(); }
    HRESULT ClearMask() override { return Live(); }
    HRESULT get_ViewBinding(ViewBindingConstants* out) override { return Pending(out); }
    HRESULT put_ViewBinding(ViewBindingConstants) override { return Live(); }

private:
    HRESULT Live() const { return Graphic() ? E_NOTIMPL : E_FAIL; }
    clsTextGraphic* TextFrame() const {
        clsGraphic* graphic = Graphic();
        return graphic && graphic->IsKindOf(cidText) ? dynamic_cast<clsTextGraphic*>(graphic) : nullptr;
    }
    clsPictureGraphic* Picture() const {
        clsGraphic* graphic = Graphic();
        return graphic && graphic->IsKindOf(cidPicture) ? dynamic_cast<clsPictureGraphic*>(graphic) : nullptr;
    }
    clsRectGraphic* Box() const {
        clsGraphic* graphic = Graphic();
        return graphic && graphic->IsKindOf(cidRect) ? dynamic_cast<clsRectGraphic*>(graphic) : nullptr;
    }
    HRESULT BoxSide(double* out, bool width) const {
        if (!out) return E_POINTER;
        *out = 0.0;
        clsRectGraphic* rect = Box();
        if (!rect) return Live();
        double w = 0, h = 0;
        rect->GetBoxSize(&w, &h);
        *out = width ? w : h;
        return S_OK;
    }
    template <class T>
    HRESULT Pending(T* out) const {
        if (!out) return E_POINTER;
        *out = T{};
        return Live();
    }

    clsModuleHold m_Hold;
    clsWeakLink<clsGraphic> m_Graphic;
    bool m_bOwnsUnheld;
};

class PlotGraphics final : public ObjectBase<PlotGraphics, IPlotGraphics> {
public:
    PlotGraphics(clsGraphicList* list, bool owns) : m_Iterator(owns ? nullptr : list) {
        if (!owns) {
            m_List.Reset(list);
            return;
        }
        // The graphics belong to their template: only weak links to them are kept.
        std::unique_ptr<clsGraphicList> taken(list);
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
        if (clsGraphicList* list = m_List.Get())
            for (std::int32_t i = 0; i < list->GetCount(); ++i) out.Append(list->At(i));
        for (const auto& link : m_Taken)
            if (clsGraphic* graphic = link.Get()) out.Append(graphic);
    }

    HRESULT get_Count(std::int32_t* out) override {
        if (!out) return E_POINTER;
        std::int32_t count = 0;
        if (clsGraphicList* list = m_List.Get()) count = list->GetCount();
        for (const auto& link : m_Taken) count += link.Get() ? 1 : 0;
        *out = count;
        return S_OK;
    }
    HRESULT First() override {
        if (m_List.Get()) m_Iterator.Reset();
        m_nNext = 0;
        return S_OK;
    }
    HRESULT Next(IPlotGraphic** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        clsGraphic* graphic = nullptr;
        // A list that is gone has let go of the iterator already.
        if (m_List.Get()) {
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
    std::size_t m_nNext = 0;
};

}  // namespace

IPlotGraphic* WrapGraphic(clsGraphic* graphic, bool ownsUnheld) {
    return make_object<PlotGraphic>(graphic, ownsUnheld).detach();
}

IPlotGraphics* MakePlotGraphics(clsGraphicList* list, bool owns) {
    return make_object<PlotGraphics>(list, owns).detach();
}

clsGraphic* GraphicOf(IUnknown* object, bool* ours) {
    void* impl = nullptr;
    const bool found = object && SUCCEEDED(object->QueryInterface(CLSID_PlotGraphic, &impl)) && impl;
    if (ours) *ours = found;
    return found ? static_cast<PlotGraphic*>(impl)->Graphic() : nullptr;
}

bool GraphicsOf(IUnknown* object, clsGraphicList& out) {
    void* impl = nullptr;
    if (!object || FAILED(object->QueryInterface(CLSID_PlotGraphics, &impl)) || !impl) return false;
    static_cast<PlotGraphics*>(impl)->Collect(out);
    return true;
}

}  // namespace pagecomposer
