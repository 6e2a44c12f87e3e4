// The PlotGrid automation object over a grid.
#include "pagecomposer/PLOTGRID.h"

#include "platform/com/object.h"

using namespace platform::com;

namespace pagecomposer {
namespace {

class PlotGrid final : public ObjectBase<PlotGrid, IPlotGrid> {
public:
    explicit PlotGrid(clsPlotGrid* grid) : m_Grid(grid) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<PlotGrid, IPlotGrid>(IID_IPlotGrid)};
        return map;
    }

    HRESULT get_Colour(std::int32_t* out) override {
        return Read(out, [](const clsPlotGrid& g) { return static_cast<std::int32_t>(g.GetColour()); });
    }
    HRESULT put_Colour(std::int32_t) override { return Live(); }
    // Shown in the grid's units, which come with the unit table.
    HRESULT get_Interval(double* out) override {
        if (!out) return E_POINTER;
        *out = 0.0;
        return Live();
    }
    HRESULT put_Interval(double) override { return Live(); }
    HRESULT get_Units(UnitConstants* out) override {
        return Read(out, [](const clsPlotGrid& g) { return g.GetUnits(); });
    }
    HRESULT put_Units(UnitConstants) override { return Live(); }
    HRESULT get_MajorCount(std::int32_t* out) override {
        return Read(out, [](const clsPlotGrid& g) { return static_cast<std::int32_t>(g.GetMajorCount()); });
    }
    HRESULT put_MajorCount(std::int32_t) override { return Live(); }
    HRESULT get_Style(GridLineStyleConstants* out) override {
        return Read(out, [](const clsPlotGrid& g) { return g.GetStyle(); });
    }
    HRESULT put_Style(GridLineStyleConstants) override { return Live(); }
    HRESULT get_MajorStyle(GridLineStyleConstants* out) override {
        return Read(out, [](const clsPlotGrid& g) { return g.GetMajorStyle(); });
    }
    HRESULT put_MajorStyle(GridLineStyleConstants) override { return Live(); }

private:
    // Setters come with the grid's own work: E_NOTIMPL while the grid lives.
    HRESULT Live() const { return m_Grid.Get() ? E_NOTIMPL : E_FAIL; }
    template <class T, class F>
    HRESULT Read(T* out, F read) const {
        if (!out) return E_POINTER;
        *out = T{};
        const clsPlotGrid* grid = m_Grid.Get();
        if (!grid) return E_FAIL;
        *out = read(*grid);
        return S_OK;
    }

    clsModuleHold m_Hold;
    clsWeakLink<clsPlotGrid> m_Grid;
};

}  // namespace

IPlotGrid* MakePlotGrid(clsPlotGrid* grid) { return make_object<PlotGrid>(grid).detach(); }

}  // namespace pagecomposer
