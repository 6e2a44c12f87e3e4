// The template document: one page, one page grid and the graphics on the page in draw
// order (index 0 the topmost), with the selection, the focus, the default style for new
// graphics, the file name and the modified flag; its notifier carries the template's own
// notices and passes on every notice of its graphics, page and grid. IPlotTemplate is its
// automation face. Names and texts are Windows-1252 inside, converted at that face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/PAGE.h"
#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PLOTGRID.h"
#include "platform/com/object.h"

namespace pagecomposer {

// ---- notices the template sends (the sender is the template) ----
inline constexpr std::int32_t ntTemplateReset = 0x10001;
inline constexpr std::int32_t ntGraphicAdded = 0x10002;
inline constexpr std::int32_t ntSelectionChanging = 0x10004;
inline constexpr std::int32_t ntOrderChanged = 0x10005;
inline constexpr std::int32_t ntSelectionChanged = 0x10006;
inline constexpr std::int32_t ntFileChanging = 0x10007;
inline constexpr std::int32_t ntGraphicCreated = 0x20001;

class PlotTemplate final : public platform::com::ObjectBase<PlotTemplate, IPlotTemplate> {
public:
    static platform::com::Ptr<PlotTemplate> Create();
    PlotTemplate();
    ~PlotTemplate() override;

    static platform::com::InterfaceMap interface_map();
    // The implementation behind an IPlotTemplate of this module (uncounted), else null.
    static PlotTemplate* FromUnknown(IUnknown* object);

    // ---- the document ----
    bool New(const std::string& file);
    bool Open(const std::string& file);
    // With no file name, the current one.
    bool Save(const std::string* file = nullptr);
    bool Close();
    bool IsOpen() const { return m_pPage != nullptr; }
    bool IsSaveNeeded() const { return m_bSaveNeeded; }
    const std::string& GetFilename() const { return m_strFilename; }
    // The page's extent with every graphic's; empty while closed.
    Rectangle GetExtent() const;
    void Draw(DrawContext& context);

    bool AddGraphic(clsGraphic* graphic, bool makeUnique);
    bool AddNewGraphic(clsGraphic* graphic, bool applyDefaults);
    clsGraphic* FindGraphic(const std::string& name) const;
    bool DeleteGraphic(const std::string& name);

    clsGraphic* GraphicAt(const Rectangle& probe) const;
    // A new list the caller owns (not owning its graphics).
    clsGraphicList* GraphicsIn(const Rectangle& probe) const;

    // ---- selection ----
    void SelectAt(const Rectangle& probe, std::int32_t mode);
    void SelectIn(const Rectangle& probe, std::int32_t mode);
    void Select(clsGraphic* graphic, std::int32_t mode);
    void SelectList(const clsGraphicList& list, std::int32_t mode);
    void Deselect(clsGraphic* graphic);
    void ClearSelection();
    void SetFocus(clsGraphic* graphic, const clsDPoint* at);

    void Raise();
    void Lower();
    void BringToFront();
    void SendToBack();
    enum class Align { Left, Centre, Right, Top, Middle, Bottom };
    void AlignSelection(Align how);
    void DeleteSelection();
    void DuplicateSelection(const clsDPoint& delta);
    void MoveSelection(const clsDPoint& delta);
    void RotateSelection(double degrees);
    void ScaleSelection(double factor);
    void OpenSelection();
    void CloseSelection();

    // ---- read access ----
    clsPage* GetPage() const { return m_pPage.get(); }
    clsPlotGrid* GetGrid() const { return m_pGrid.get(); }
    clsGraphicList* GetGraphics() const { return m_pGraphics.get(); }
    clsGraphicList* GetSelection() const { return m_pSelection.get(); }
    clsGraphic* GetFocus() const { return m_pFocus; }
    GraphicStyle& GetDefaults() { return m_Defaults; }
    const std::string& GetDefaultFontSpec() const { return m_strDefaultFontSpec; }
    std::int32_t GetDefaultTextAlign() const { return m_nDefaultTextAlign; }
    void SetDefaultFontSpec(const std::string& description) { m_strDefaultFontSpec = description; }
    void SetDefaultTextAlign(std::int32_t align) { m_nDefaultTextAlign = align; }

    bool Notify(std::int32_t code, void* argument) { return m_Notifier.Notify(code, argument, this); }
    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    clsNotifier& GetNotifier() { return m_Notifier; }

    // The handler of every graphic added, of the page and of the grid.
    void OnGraphicNotify(std::int32_t code, void* argument, void* sender, bool* stop);

    // ---- IPlotTemplate ----
    HRESULT New(BSTR file, VARIANT_BOOL* out) override;
    HRESULT Open(BSTR file, VARIANT_BOOL* out) override;
    HRESULT Save(VARIANT_BOOL* out) override;
    HRESULT SaveAs(BSTR file, VARIANT_BOOL* out) override;
    HRESULT Close(VARIANT_BOOL* out) override;
    HRESULT get_Filename(BSTR* out) override;
    HRESULT get_IsOpen(VARIANT_BOOL* out) override;
    HRESULT get_IsSaveNeeded(VARIANT_BOOL* out) override;
    HRESULT get_Left(double* out) override;
    HRESULT get_Right(double* out) override;
    HRESULT get_Top(double* out) override;
    HRESULT get_Bottom(double* out) override;
    HRESULT get_Page(IPlotPage** out) override;
    HRESULT get_Grid(IPlotGrid** out) override;
    HRESULT get_Graphics(IPlotGraphics** out) override;
    HRESULT get_Selection(IPlotGraphics** out) override;
    HRESULT get_Focus(IPlotGraphic** out) override;
    HRESULT put_Focus(IPlotGraphic* value) override;
    HRESULT CreateGraphic(std::int32_t cid, IPlotGraphic** out) override;
    HRESULT AddGraphic(IPlotGraphic* graphic, VARIANT_BOOL makeUnique) override;
    HRESULT DeleteGraphic(BSTR Name) override;
    HRESULT FindGraphic(BSTR Name, IPlotGraphic** out) override;
    HRESULT get_DefaultLineColour(std::int32_t* out) override;
    HRESULT put_DefaultLineColour(std::int32_t value) override;
    HRESULT get_DefaultTextColour(std::int32_t* out) override;
    HRESULT put_DefaultTextColour(std::int32_t value) override;
    HRESULT get_DefaultForeColour(std::int32_t* out) override;
    HRESULT put_DefaultForeColour(std::int32_t value) override;
    HRESULT get_DefaultBackColour(std::int32_t* out) override;
    HRESULT put_DefaultBackColour(std::int32_t value) override;
    HRESULT get_DefaultShadowColour(std::int32_t* out) override;
    HRESULT put_DefaultShadowColour(std::int32_t value) override;
    HRESULT get_DefaultLineStyle(LineStyleConstants* out) override;
    HRESULT put_DefaultLineStyle(LineStyleConstants value) override;
    HRESULT get_DefaultFillStyle(FillStyleConstants* out) override;
    HRESULT put_DefaultFillStyle(FillStyleConstants value) override;
    HRESULT get_DefaultFontSpec(BSTR* out) override;
    HRESULT put_DefaultFontSpec(BSTR value) override;
    HRESULT get_DefaultTextAlign(TextAlignConstants* out) override;
    HRESULT put_DefaultTextAlign(TextAlignConstants value) override;
    HRESULT SelectAt(double x, double y, SelectMode mode, std::int32_t* out) override;
    HRESULT SelectIn(double x, double y, double w, double h, SelectMode mode, std::int32_t* out) override;
    HRESULT GraphicAt(double x, double y, IPlotGraphic** out) override;
    HRESULT GraphicsIn(double x, double y, double w, double h, IPlotGraphics** out) override;
    HRESULT SelectAll() override;
    HRESULT SelectionClear() override;
    HRESULT Select(IUnknown* pUnk, SelectMode mode) override;
    HRESULT SelectionRaise() override;
    HRESULT SelectionLower() override;
    HRESULT SelectionFront() override;
    HRESULT SelectionBack() override;
    HRESULT SelectionAlignLeft() override;
    HRESULT SelectionAlignCentre() override;
    HRESULT SelectionAlignRight() override;
    HRESULT SelectionAlignTop() override;
    HRESULT SelectionAlignMiddle() override;
    HRESULT SelectionAlignBottom() override;
    HRESULT SelectionDelete() override;
    HRESULT SelectionDuplicate(double dx, double dy) override;
    HRESULT SelectionMove(double dx, double dy) override;
    HRESULT SelectionRotate(double angle) override;
    HRESULT SelectionScale(double sf) override;
    HRESULT SelectionOpen() override;
    HRESULT SelectionClose() override;

private:
    static void OnNotifyCallback(std::int32_t code, void* argument, void* sender, void* context, bool* stop);
    void DeleteContents();
    void MakeParts();
    // Puts a graphic no template holds at the top, as AddGraphic does once its name is settled.
    void TakeGraphic(clsGraphic* graphic);
    // The selected graphics by their index in the graphics list, topmost first.
    std::vector<clsGraphic*> SortByDrawOrder() const;
    std::int32_t SelectedCount() const { return m_pSelection ? m_pSelection->GetCount() : 0; }

    clsModuleHold m_Hold;
    std::unique_ptr<clsPage> m_pPage;
    std::unique_ptr<clsPlotGrid> m_pGrid;
    GraphicStyle m_Defaults;
    std::string m_strDefaultFontSpec = "Times New Roman, 16";
    std::int32_t m_nDefaultTextAlign = taCentre;
    std::unique_ptr<clsGraphicList> m_pGraphics;
    std::unique_ptr<clsGraphicList> m_pSelection;
    clsGraphic* m_pFocus = nullptr;
    std::string m_strFilename;
    bool m_bSaveNeeded = false;
    clsNotifier m_Notifier;
};

}  // namespace pagecomposer
