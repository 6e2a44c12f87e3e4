// The plot view: the IPageshow object the control hands out. It owns the template it
// shows, maps paper millimetres to the control window's pixels (zoom, whole-pixel
// scrolling, the scroll bars), draws the page, grid and graphics, routes input to the
// current tool and the focus graphic, and turns the template's notices into repaints and
// the control's events.
#pragma once

#include <cstdint>
#include <vector>

#include "orbel/DXFORM.h"
#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"
#include "pagecomposer/PTEMPLATE.h"
#include "platform/com/connpt.h"
#include "platform/com/object.h"
#include "platform/win/window.h"
#include "platform/window/messages.h"

namespace platform::gdi {
class DeviceContext;
}

namespace pagecomposer {

class clsTool;

// What the view needs of the control that shows it.
class clsViewHost {
public:
    virtual platform::win::HWND GetViewWindow() const = 0;
    // BackColor with system colours resolved.
    virtual std::uint32_t GetViewBackColour() const = 0;
    virtual void FireViewEvent(platform::com::DISPID id, platform::com::EventArgs& args) = 0;

protected:
    ~clsViewHost() = default;
};

// Event identifiers of _PageComposerEvents.
namespace events {
inline constexpr platform::com::DISPID Click = 1, DoubleClick = 2, MouseDown = 3, MouseMove = 4, MouseUp = 5;
inline constexpr platform::com::DISPID KeyDown = 6, KeyPress = 7, KeyUp = 8, TranslateMetaText = 9;
inline constexpr platform::com::DISPID ActionStart = 10, ActionTrack = 11, ActionEnd = 12;
inline constexpr platform::com::DISPID SelectionChanged = 13, GraphicCreated = 14, GraphicBeingDeleted = 15;
inline constexpr platform::com::DISPID ServerStateChanged = 16;
}  // namespace events

inline constexpr double kScrollRange = 10000.0;

class clsPlotView final : public platform::com::ObjectBase<clsPlotView, IPageshow, IMetaTextTranslation> {
public:
    clsPlotView();
    ~clsPlotView() override;
    static platform::com::InterfaceMap interface_map();

    // ---- the control's side ----
    // Links the view to its control: centres on the template's extent, sets the scroll bars.
    void Attach(clsViewHost* host);
    void Detach() { m_pHost = nullptr; }
    clsNotifier& GetNotifier() { return m_Notifier; }
    PlotTemplate& GetTemplate() { return *m_pTemplate; }
    // The host's window (0 without a host): graphics open the clipboard for it.
    platform::win::HWND HostWindow() const;

    bool OnButtonDown(std::uint32_t keys, std::int32_t x, std::int32_t y);
    bool OnButtonUp(std::uint32_t keys, std::int32_t x, std::int32_t y);
    bool OnMouseMove(std::uint32_t keys, std::int32_t x, std::int32_t y);
    bool OnKeyDown(std::int32_t key);
    bool OnChar(std::int32_t character);
    bool OnSetCursor(platform::win::HWND window, std::int32_t hitTest, std::uint32_t message);
    void OnKillFocus(platform::win::HWND gaining);
    void OnSize(std::int32_t type, std::int32_t width, std::int32_t height);
    void OnScroll(int bar, int code, int thumb);
    // Draws into the device context; no clip: its clip box.
    void DrawView(platform::gdi::DeviceContext& dc, const platform::win::RECT* clip);

    // ---- the tools' side ----
    clsDPoint DeviceToPaper(const clsDPoint& device) const;
    clsDPoint PaperToDevice(const clsDPoint& paper) const;
    clsDPoint SnapToGrid(const clsDPoint& paper) const;
    Rectangle VisibleRect() const;
    clsDPoint ViewCentre() const;
    Rectangle PickRect(std::int32_t x, std::int32_t y) const;
    // -1 none, 1 border, 2 inside; the graphic that answered when asked.
    std::int16_t HitSelection(std::int32_t x, std::int32_t y, clsGraphic** out);
    void SetFocusGraphic(clsGraphic* graphic, const clsDPoint* device);
    void InvalidatePaperRect(const Rectangle& device, bool erase);
    void InvalidateGraphic(clsGraphic* graphic);
    void InvalidateAll();
    void UpdateNow();
    void CaptureMouse();
    // Releases the capture when this view's window holds it.
    void ReleaseMouse();
    // A device context on the window (none without one); give it back with ReleaseViewDC.
    platform::gdi::DeviceContext* AcquireViewDC();
    void ReleaseViewDC(platform::gdi::DeviceContext* dc);
    // The zoom (percent) taken and the view centred on the paper point.
    void ZoomAbout(double zoom, const clsDPoint& centre);
    double GetZoom() const { return 100.0 / m_Transform.GetScale(); }
    bool IsSnapping() const { return m_bSnapping; }
    // The client size in device units.
    void GetClientSize(double* width, double* height) const { ClientSize(width, height); }
    void CentreOn(const clsDPoint& paper, bool allowScroll);
    void UpdateScrollBars();
    const clsViewTransform& GetViewTransform() const { return m_Transform; }
    clsTool* GetCurrentTool() const { return m_pTool; }
    std::size_t RetiredToolCount() const { return m_Retired.size(); }

    // ---- IPageshow ----
    HRESULT get_Template(IPlotTemplate** out) override;
    HRESULT put_Template(IPlotTemplate* value) override;
    HRESULT get_Left(double* out) override;
    HRESULT get_Bottom(double* out) override;
    HRESULT get_Top(double* out) override;
    HRESULT get_Right(double* out) override;
    HRESULT get_ToPaperX(double x, double* out) override;
    HRESULT get_ToPaperY(double y, double* out) override;
    HRESULT get_Zoom(double* out) override;
    HRESULT put_Zoom(double value) override;
    HRESULT PanTo(double x, double y) override;
    HRESULT SelectAt(std::int32_t x, std::int32_t y, SelectMode mode, std::int32_t* out) override;
    HRESULT SelectIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, SelectMode mode,
                     std::int32_t* out) override;
    HRESULT GraphicAt(std::int32_t x, std::int32_t y, IPlotGraphic** out) override;
    HRESULT GraphicsIn(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, IPlotGraphics** out) override;
    HRESULT Paste() override;
    HRESULT get_ViewMode(ViewMode* out) override;
    HRESULT put_ViewMode(ViewMode value) override;
    HRESULT Print(std::int16_t copies, PrintResult* out) override;
    HRESULT put_BufferedPrint(VARIANT_BOOL value) override;
    HRESULT put_PseudoRenderScale(double value) override;
    HRESULT get_GridClipping(VARIANT_BOOL* out) override;
    HRESULT put_GridClipping(VARIANT_BOOL value) override;
    HRESULT get_Snapping(VARIANT_BOOL* out) override;
    HRESULT put_Snapping(VARIANT_BOOL value) override;
    HRESULT get_ScrollTracking(VARIANT_BOOL* out) override;
    HRESULT put_ScrollTracking(VARIANT_BOOL value) override;
    HRESULT InstallTool(std::int32_t toolid) override;
    HRESULT get_CurrentTool(std::int32_t* out) override;
    HRESULT GetServer(IPlotServer** out) override;
    HRESULT GetProgIDsImplementing(BSTR catID, BSTR* out) override;
    HRESULT GetProgIDUserType(BSTR progID, std::int32_t aspect, BSTR* out) override;
    HRESULT RefreshViewFrames() override;

    bool GetBufferedPrint() const { return m_bBufferedPrint; }
    double GetPseudoRenderScale() const { return m_dPseudoRenderScale; }

    // ---- IMetaTextTranslation ----
    // Renews every meta-text frame's translation, as a print does before its job starts: each
    // named server (only a class of the "MetaText Servers" category) once for the run, the
    // host's TranslateMetaText event for a frame that names none. Only with a template open.
    HRESULT TranslateMetaTexts() override;

private:
    static void OnNotifyCallback(std::int32_t code, void* argument, void* sender, void* context, bool* stop);
    void OnNotify(std::int32_t code, void* argument, void* sender);
    void ScrollTo(const clsDPoint& origin, bool allowScroll);
    void ClientSize(double* width, double* height) const;
    void VisibleSize(double* width, double* height) const;
    void InvalidateSelection();
    void FireAction(platform::com::DISPID id, const void* argument);
    void FireName(platform::com::DISPID id, clsGraphic* graphic);
    void DeleteRetiredTools();
    // Printing (PRINT.cpp): the whole job, and the page drawn in printer units with the
    // printing flag and vmPrint set meanwhile.
    PrintResult PrintPage(std::int16_t copies);
    void DrawForPrinter(platform::gdi::DeviceContext& dc, bool banding);

    clsViewHost* m_pHost = nullptr;
    platform::com::Ptr<PlotTemplate> m_pTemplate;
    clsViewTransform m_Transform;
    clsTool* m_pTool = nullptr;
    std::int32_t m_nToolId = 0;
    std::vector<clsTool*> m_Retired;
    bool m_bScrollTracking = true;
    bool m_bGridClipping = true;
    bool m_bSnapping = true;
    ViewMode m_nViewMode = vmDesign;
    std::uint16_t m_nPickAperture = 8;
    bool m_bBufferedPrint = false;
    double m_dPseudoRenderScale = 0.0;
    clsNotifier m_Notifier;
    clsModuleHold m_Hold;
};

}  // namespace pagecomposer
