// The PlotPage automation object over a template's page.
#include "pagecomposer/PAGE.h"

#include "platform/com/object.h"

using namespace platform::com;

namespace pagecomposer {
namespace {

class PlotPage final : public ObjectBase<PlotPage, IPlotPage> {
public:
    explicit PlotPage(clsPage* page) : m_Page(page) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<PlotPage, IPlotPage>(IID_IPlotPage)};
        return map;
    }

    HRESULT SetPaperExtent(double, double) override { return Live(); }
    HRESULT get_PaperWidth(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetPaperWidth(); });
    }
    HRESULT get_PaperHeight(double* out) override {
        return Read(out, [](const clsPage& p) { return p.GetPaperHeight(); });
    }
    HRESULT get_IsPortrait(VARIANT_BOOL* out) override {
        return Read(out, [](const clsPage& p) { return variant_bool(p.IsPortrait()); });
    }
    HRESULT put_IsPortrait(VARIANT_BOOL) override { return Live(); }
    HRESULT get_AvailablePaperSizes(BSTR* out) override { return Pending(out); }
    HRESULT get_PaperColour(std::int32_t* out) override {
        return Read(out, [](const clsPage& p) { return static_cast<std::int32_t>(p.GetPaperColour()); });
    }
    HRESULT put_PaperColour(std::int32_t) override { return Live(); }
    HRESULT get_ShowMargins(VARIANT_BOOL* out) override {
        return Read(out, [](const clsPage& p) { return variant_bool(p.GetShowMargins()); });
    }
    HRESULT put_ShowMargins(VARIANT_BOOL) override { return Live(); }
    HRESULT get_LeftMargin(double* out) override { return Pending(out); }
    HRESULT put_LeftMargin(double) override { return Live(); }
    HRESULT get_RightMargin(double* out) override { return Pending(out); }
    HRESULT put_RightMargin(double) override { return Live(); }
    HRESULT get_TopMargin(double* out) override { return Pending(out); }
    HRESULT put_TopMargin(double) override { return Live(); }
    HRESULT get_BottomMargin(double* out) override { return Pending(out); }
    HRESULT put_BottomMargin(double) override { return Live(); }
    HRESULT SetPaperSizes(BSTR) override { return Live(); }
    HRESULT get_StandardPaperSizes(BSTR* out) override { return Pending(out); }
    HRESULT get_PaperType(std::int16_t* out) override {
        return Read(out, [](const clsPage& p) { return static_cast<std::int16_t>(p.GetPaperType()); });
    }
    HRESULT put_PaperType(std::int16_t) override { return Live(); }

private:
    // Members whose work comes with the page's own: E_NOTIMPL while the page lives.
    HRESULT Live() const { return m_Page.Get() ? E_NOTIMPL : E_FAIL; }
    template <class T>
    HRESULT Pending(T* out) const {
        if (!out) return E_POINTER;
        *out = T{};
        return Live();
    }
    template <class T, class F>
    HRESULT Read(T* out, F read) const {
        if (!out) return E_POINTER;
        *out = T{};
        const clsPage* page = m_Page.Get();
        if (!page) return E_FAIL;
        *out = read(*page);
        return S_OK;
    }

    clsModuleHold m_Hold;
    clsWeakLink<clsPage> m_Page;
};

}  // namespace

IPlotPage* MakePlotPage(clsPage* page) { return make_object<PlotPage>(page).detach(); }

}  // namespace pagecomposer
