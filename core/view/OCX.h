// The map control `OrbelView`: the ActiveX control a host puts on a window to show and work
// with the process's map document. Its dual interface `IOrbelView`, its one connection point
// for the dispatch source `_OrbelViewEvents` (the 43 events), persistence of its five
// properties, its window, and the translation of the document's and its view's notifications
// into events. Input handling is OCX_INPUT.cpp; the events and their firing OCX_EVENTS.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/exchange/INK.h"
#include "core/export.h"
#include "core/view/BUSY.h"
#include "core/view/CLNTUNDO.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "platform/com/automation.h"
#include "platform/com/connpt.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/persist.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"
#include "platform/gdi/gdi.h"
#include "platform/window/control.h"
#include "platform/window/messages.h"

class clsCoreDoc;
class clsCoreView;
class clsDrawnObject;
class clsFeatureList;
class clsPointRing;
class clsUndoManager;
struct IMapView;

// ---- identity (registry and type library rely on these) ----

inline constexpr platform::com::GUID CLSID_OrbelView{
    0x3BF47D24, 0x76BF, 0x15A7, {0x26, 0x0C, 0x2F, 0x9C, 0x68, 0x7B, 0xA2, 0x22}};
inline constexpr platform::com::GUID LIBID_OrbelView{
    0x3BF47D25, 0x76BF, 0x15A7, {0x26, 0x0C, 0x2F, 0x9C, 0x68, 0x7B, 0xA2, 0x22}};
inline constexpr platform::com::GUID IID_IOrbelView{
    0x3BF47D23, 0x76BF, 0x15A7, {0x26, 0x0C, 0x2F, 0x9C, 0x68, 0x7B, 0xA2, 0x22}};
inline constexpr platform::com::GUID DIID__OrbelViewEvents{
    0x3BF47D22, 0x76BF, 0x15A7, {0x26, 0x0C, 0x2F, 0x9C, 0x68, 0x7B, 0xA2, 0x22}};

inline constexpr char ORBELVIEW_PROGID[] = "OrbelView.OrbelView.1";

// BorderStyleConstants and AppearanceConstants.
inline constexpr std::int32_t BORDER_NONE = 0, BORDER_SINGLE = 1;
inline constexpr std::int32_t APPEARANCE_FLAT = 0, APPEARANCE_3D = 1;

// The control's dual interface, in slot order after IDispatch's seven.
struct IOrbelView : platform::com::IDispatch {
    virtual platform::com::HRESULT get_View(IMapView** view) = 0;
    virtual platform::com::HRESULT get_ScrollBars(platform::com::VARIANT_BOOL* value) = 0;
    virtual platform::com::HRESULT put_ScrollBars(platform::com::VARIANT_BOOL value) = 0;
    virtual platform::com::HRESULT get_TapEventOff(platform::com::VARIANT_BOOL* value) = 0;
    virtual platform::com::HRESULT put_TapEventOff(platform::com::VARIANT_BOOL value) = 0;
    virtual platform::com::HRESULT get_FileName(platform::com::BSTR* name) = 0;
    virtual platform::com::HRESULT put_FileName(platform::com::BSTR name) = 0;
    virtual platform::com::HRESULT get_hWnd(std::int32_t* window) = 0;
    virtual platform::com::HRESULT get_Enabled(platform::com::VARIANT_BOOL* value) = 0;
    virtual platform::com::HRESULT put_Enabled(platform::com::VARIANT_BOOL value) = 0;
    virtual platform::com::HRESULT get_BorderStyle(std::int32_t* value) = 0;
    virtual platform::com::HRESULT put_BorderStyle(std::int32_t value) = 0;
    virtual platform::com::HRESULT Refresh() = 0;
    virtual platform::com::HRESULT get_ShapePicture(platform::com::IDispatch** picture) = 0;
    virtual platform::com::HRESULT get_Picture(platform::com::VARIANT type, platform::com::IDispatch** picture) = 0;
    virtual platform::com::HRESULT get_Appearance(std::int32_t* value) = 0;
    virtual platform::com::HRESULT put_Appearance(std::int32_t value) = 0;
    virtual platform::com::HRESULT InkToPolylines(std::int32_t ink, platform::com::VARIANT_BOOL snap,
                                                  platform::com::VARIANT filter) = 0;
    virtual platform::com::HRESULT InkToSelectionLasso(std::int32_t ink, platform::com::VARIANT useFlags) = 0;
    virtual platform::com::HRESULT InkToRegion(std::int32_t ink, platform::com::IDispatch** region) = 0;
    virtual platform::com::HRESULT get_GestureX(std::int16_t* value) = 0;
    virtual platform::com::HRESULT get_GestureY(std::int16_t* value) = 0;

protected:
    ~IOrbelView() = default;
};

// The type library's entries for the control: IOrbelView, _OrbelViewEvents and the class.
ORBEL_API const platform::com::InterfaceDesc& OrbelViewInterface();
ORBEL_API const platform::com::InterfaceDesc& OrbelViewEventsInterface();
ORBEL_API const platform::com::CoClassDesc& OrbelViewClass();
// The control's registry script (RegScript syntax).
ORBEL_API const char* OrbelViewRegistryScript();
// The class table entry of the engine module for the control.
ORBEL_API const platform::com::ModuleClass& OrbelViewModuleClass();

// One kept notification while the document accumulates feature notifications: the code,
// five words from its record (feature, then first index or parent, count, and so on) and
// a flag byte.
struct clsAccumulationRecord {
    std::int32_t code = 0;
    std::intptr_t feature = 0;  // the record's first word: a feature's address
    std::int32_t word1 = 0x7FFFFFFF;
    std::int32_t word2 = 0;
    std::intptr_t word3 = 0;  // a parent feature's address where the record has one
    std::int32_t word4 = 0x7FFFFFFF;
    std::uint8_t flag = 0;
};

class ORBEL_API clsViewControl final
    : public platform::win::ControlObject<clsViewControl, platform::com::DispatchImpl<clsViewControl, IOrbelView>,
                                          platform::com::PersistImpl<clsViewControl>,
                                          platform::com::ProvideClassInfoImpl<clsViewControl>,
                                          platform::com::IConnectionPointContainer>,
      public clsClientUndoOwner {
public:
    // The module whose objects count the control (the engine's own by default).
    explicit clsViewControl(platform::com::ModuleState& module);
    clsViewControl();
    ~clsViewControl() override;
    clsViewControl(const clsViewControl&) = delete;
    clsViewControl& operator=(const clsViewControl&) = delete;

    static platform::com::InterfaceMap interface_map();
    static const platform::com::CoClassDesc& coclass_desc() { return OrbelViewClass(); }
    static const platform::com::CLSID& class_id() { return CLSID_OrbelView; }
    static const platform::com::MemberTable& member_table();
    static std::span<const platform::com::PropertyMapEntry> property_map();
    // The class object's creator (no aggregation).
    static platform::com::HRESULT Create(platform::com::IUnknown* outer, platform::com::IUnknown** object);

    // ---- IOrbelView ----
    platform::com::HRESULT get_View(IMapView** view) override;
    platform::com::HRESULT get_ScrollBars(platform::com::VARIANT_BOOL* value) override;
    platform::com::HRESULT put_ScrollBars(platform::com::VARIANT_BOOL value) override;
    platform::com::HRESULT get_TapEventOff(platform::com::VARIANT_BOOL* value) override;
    platform::com::HRESULT put_TapEventOff(platform::com::VARIANT_BOOL value) override;
    platform::com::HRESULT get_FileName(platform::com::BSTR* name) override;
    platform::com::HRESULT put_FileName(platform::com::BSTR name) override;
    platform::com::HRESULT get_hWnd(std::int32_t* window) override;
    platform::com::HRESULT get_Enabled(platform::com::VARIANT_BOOL* value) override;
    platform::com::HRESULT put_Enabled(platform::com::VARIANT_BOOL value) override;
    platform::com::HRESULT get_BorderStyle(std::int32_t* value) override;
    platform::com::HRESULT put_BorderStyle(std::int32_t value) override;
    platform::com::HRESULT Refresh() override;
    platform::com::HRESULT get_ShapePicture(platform::com::IDispatch** picture) override;
    platform::com::HRESULT get_Picture(platform::com::VARIANT type, platform::com::IDispatch** picture) override;
    platform::com::HRESULT get_Appearance(std::int32_t* value) override;
    platform::com::HRESULT put_Appearance(std::int32_t value) override;
    platform::com::HRESULT InkToPolylines(std::int32_t ink, platform::com::VARIANT_BOOL snap,
                                          platform::com::VARIANT filter) override;
    platform::com::HRESULT InkToSelectionLasso(std::int32_t ink, platform::com::VARIANT useFlags) override;
    platform::com::HRESULT InkToRegion(std::int32_t ink, platform::com::IDispatch** region) override;
    platform::com::HRESULT get_GestureX(std::int16_t* value) override;
    platform::com::HRESULT get_GestureY(std::int16_t* value) override;

    // ---- IPersistStreamInit: the stream carries the extent the container set ----
    platform::com::HRESULT Load(platform::com::IStream* stream) override;
    platform::com::HRESULT Save(platform::com::IStream* stream, platform::com::BOOL clearDirty) override;
    using platform::com::PersistImpl<clsViewControl>::Load;
    using platform::com::PersistImpl<clsViewControl>::Save;

    // ---- IConnectionPointContainer, IProvideClassInfo2, IOleWindow ----
    platform::com::HRESULT FindConnectionPoint(platform::com::REFIID iid,
                                               platform::com::IConnectionPoint** out) override;
    platform::com::HRESULT EnumConnectionPoints(platform::com::IEnumConnectionPoints** out) override;
    platform::com::HRESULT GetGUID(platform::com::DWORD kind, platform::com::GUID* out) override;
    platform::com::HRESULT GetWindow(platform::com::OLE_HWND* window) override;
    platform::com::HRESULT GetViewStatus(platform::com::DWORD* status) override;
    platform::com::HRESULT TranslateAccelerator(std::uint32_t message, std::uintptr_t wParam,
                                                std::intptr_t lParam) override;

    // ---- the platform control base ----
    void onDraw(platform::win::HDC dc, const platform::win::RECT& bounds) override;
    std::intptr_t onMessage(const platform::win::Message& m, bool& handled) override;
    void onAmbientChanged(platform::com::DISPID) override {}

    // ---- engine side ----
    clsCoreView* GetCoreView() const { return m_pCoreView; }
    // Creates the core view (and the document) on the first call, as the first View request.
    bool EnsureCoreView();
    // Drops the core view and the application reference; nothing without a view.
    void ReleaseView();
    // A notification of the document or of the control's view.
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop);
    // The control's own notifier (receivers outside hear what the control tells).
    clsNotifier& GetNotifier() { return m_Notifier; }
    // clsClientUndoOwner: fires Undo(Tag, UndoInfo).
    void RaiseUndo(std::int32_t code, const std::string& information) override;

    // The properties as stored.
    bool IsEnabled() const { return m_bEnabled; }
    std::int32_t BorderStyle() const { return m_nBorderStyle; }
    std::int32_t Appearance() const { return m_nAppearance; }
    bool ScrollBarsOn() const { return m_bScrollBars; }
    bool TapEventOff() const { return m_bTapEventOff; }
    std::int16_t AccumulationDepth() const { return m_nAccumulationDepth; }
    const std::vector<clsAccumulationRecord>& Accumulated() const { return m_Accumulated; }
    platform::com::ConnectionPoint& EventPoint() { return m_Points[0]; }

    // ---- Fire operations: one per event; by-ref answers come back in the arguments ----
    void FireMouseDown(std::int16_t& button, std::int16_t& shift, float& x, float& y);
    void FireMouseMove(std::int16_t& button, std::int16_t& shift, float& x, float& y);
    void FireMouseUp(std::int16_t& button, std::int16_t& shift, float& x, float& y);
    void FireKeyDown(std::int16_t& keyCode, std::int16_t& shift);
    void FireKeyPress(std::int16_t& keyAscii);
    void FireKeyUp(std::int16_t& keyCode, std::int16_t& shift);
    void FireProgress(std::int16_t& percent);
    void FireNewUndo(std::int32_t& code, clsUndoManager* manager);
    // The control whose records added to the document's undo manager come back through its
    // Undo event: the one of the document's primary view; null when no control shows it.
    static clsViewControl* UndoOwnerOf(const clsCoreDoc* doc);
    // The live control whose core view this is; null for a view no control made.
    static clsViewControl* OwnerOf(const clsCoreView* view);
    void FireQuery(std::string& queryInfo, std::int32_t& queryResult);
    void FireDropFile(std::string& fileName);
    void FireUpdateFeature(std::int32_t& updateInfo, clsDrawnObject* feature, clsDrawnObject* parent,
                           std::int32_t& pointIndex);
    void FireUpdateArea(std::int32_t& updateInfo, std::string& areaName, std::int32_t& areaID);
    void FireAttrDef(std::string& attName, std::string& attFields, std::string& attKey, std::int16_t& attShared);
    void FireAttrRecord(std::string& attName, std::string& fields, std::int32_t& featureID);
    void FireAttrRecordRead(std::string& attName, std::vector<std::string>* fieldsList, std::int32_t& featureID);
    void FireGetAttrRec(std::string& attName, platform::com::IUnknown* fields, platform::com::IUnknown* values,
                        std::int32_t& featureID);
    void FireGetRecordset(platform::com::VARIANT& tableRef, platform::com::IDispatch*& recSet);
    void FireRefreshProp(std::int32_t& propertySet, std::int16_t& sequence, clsFeatureList* features);
    void FireGesture(std::int16_t& gestureCode, std::int16_t& x, std::int16_t& y);
    void FireScribble(clsInk* ink);
    void FireUndo(std::int32_t& tag, std::string& undoInfo);
    void FireTap(std::int16_t& count, platform::com::VARIANT_BOOL& hold, std::int16_t& x, std::int16_t& y);
    void FireToleranceCheck(std::int32_t& checkID, double& measured, double& mapDistance,
                            platform::com::VARIANT_BOOL& ok, platform::com::VARIANT_BOOL& accept);
    // Operations 3 to 7 and 10 offer the words as IIntegers, the others the features.
    void FireValidation(std::int32_t& operation, clsFeatureList* features, std::vector<std::int32_t>* words);
    void FireAssignFeature(clsList* areas, clsDrawnObject* feature, clsDrawnObject* parent);
    void FireProtectionViolation(std::int32_t& code, clsDrawnObject* feature);
    void FireFeaturePointsAdded(clsDrawnObject* feature, std::int32_t& firstIndex, std::int32_t& count);
    void FireFeaturePointsDeleted(clsDrawnObject* feature, std::int32_t& firstIndex, std::int32_t& count);
    void FireFeaturePointsMoved(clsDrawnObject* feature, std::int32_t& firstIndex, std::int32_t& count);
    void FireFeaturePointsCycled(clsDrawnObject* feature, std::int32_t& shift);
    void FireFeaturePointsReversed(clsDrawnObject* feature);
    void FireTapStackChanged(std::int32_t& newCount);
    void FireSelectionChanged(std::int32_t& newCount);
    void FireRenumberFeature(clsDrawnObject* feature, std::int32_t& oldAreaID, std::int32_t& oldFeatureID);
    void FireFeaturePointsAddedFrom(clsDrawnObject* feature, std::int32_t& index, std::int32_t& count,
                                    clsDrawnObject* parent, std::int32_t& fromIndex);
    void FireMarkup(clsFeatureList* features, platform::com::IUnknown* points, std::int32_t& event);
    void FireOperationStart(std::int32_t& opc);
    void FireOperationEnd(std::int32_t& opc);
    void FireFeatureClosedFlagChanged(clsDrawnObject* feature, platform::com::VARIANT_BOOL& closed);
    void FireFeatureTransformed(clsDrawnObject* feature);
    void FireZoomed(double& oldZoom, double& newZoom);
    void FirePanned(const Rectangle& oldRect, const Rectangle& newRect, platform::com::VARIANT_BOOL& final);
    void FirePolygonBooleanOperation(clsDrawnObject* feature, std::int32_t operationType, clsFeatureList* fragments);

protected:
    const platform::win::WindowClass& windowClass() const override;
    // BorderStyle 1 adds a plain border (Appearance 0) or a sunken client edge (Appearance 1).
    void windowStyles(std::uint32_t& style, std::uint32_t& exStyle) const override;

private:
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);
    void ShowViewScrollBars();
    void InvalidateWindow(bool erase);
    // The document and undo parts of OnNotify.
    bool Accumulate(std::int32_t code, void* parameter);
    std::int32_t TranslateUndoStep(std::int32_t code) const;
    void FireDocumentEvent(std::int32_t code, void* parameter, bool* stop);
    void FireViewEvent(std::int32_t code, void* parameter);
    void ReplayAccumulated();
    // Every live control is known, for the undo manager objects of shared documents.
    static void RegisterLive(clsViewControl* control, bool alive);

    platform::com::ModuleLock m_Lock;
    platform::com::ConnectionPoints m_Points;

    bool m_bEnabled = true;
    std::int32_t m_nBorderStyle = BORDER_SINGLE;
    std::int32_t m_nAppearance = APPEARANCE_3D;
    bool m_bScrollBars = true;
    bool m_bTapEventOff = false;
    clsCoreView* m_pCoreView = nullptr;
    std::vector<clsAccumulationRecord> m_Accumulated;
    std::int16_t m_nAccumulationDepth = 0;
    bool m_bReplaying = false;
    bool m_bInPenInput = false;
    std::unique_ptr<clsPenInk> m_pPenInk;
    clsNotifier m_Notifier;

    // ---- Input: window messages, taps, ink and keys (OCX_INPUT.cpp) ----
public:
    // The control's window messages before the default procedure (the platform control
    // base's onMessage forwards here); handled tells whether default processing is skipped.
    std::intptr_t OnWindowMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, bool& handled);
    // The windowless form's call of the same name stays the framework's.
    using platform::win::ControlBase::OnWindowMessage;
    std::int32_t GestureX() const { return m_nGestureX; }
    std::int32_t GestureY() const { return m_nGestureY; }
    // The freehand ink being captured (null when none), and the cursor a Tap answer shows
    // until the next release (0 when none).
    const clsStrokeInk* StrokeInk() const { return m_pStrokeInk.get(); }
    // The ink of the pen system's last pen data.
    const clsPenInk* PenInk() const { return m_pPenInk.get(); }
    platform::win::HCURSOR TapCursor() const { return m_hTapCursor; }
private:
    enum class MouseEvent { down, move, up };
    std::intptr_t ForwardToView(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, bool& handled);
    std::intptr_t OnButtonDown(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, bool& handled);
    std::intptr_t OnButtonUp(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, bool& handled);
    std::intptr_t OnMove(std::uintptr_t wParam, std::intptr_t lParam, bool& handled);
    std::intptr_t OnTimer(std::uintptr_t id, bool& handled);
    std::intptr_t OnKey(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam, bool& handled);
    // The pen system's events: its ink at the end of pen data, its recognised characters.
    std::intptr_t OnPenEvent(std::uintptr_t code, std::intptr_t lParam, bool& handled);
    // The mean of the pen ink's points in client pixels; -1, -1 for ink without points.
    platform::win::POINT PenInkCentre() const;
    // Client pixels to container units through the site; false when it cannot.
    bool ToContainer(std::int32_t x, std::int32_t y, float& cx, float& cy) const;
    // The Mouse event at a client pixel, only when the position converts.
    void FireMouseAt(MouseEvent event, std::int16_t button, std::int32_t x, std::int32_t y);
    void StartTapTimer();
    void KillTapTimer();
    void LoadTapCursors();
    void ShowTapCursor(std::int16_t resource);
    void RestoreTapCursor();
    std::int16_t m_nPressX = 0, m_nPressY = 0;
    bool m_bButtonDown = false;
    std::int16_t m_nTapCount = 0;
    std::uintptr_t m_nTapTimer = 0;
    std::int16_t m_nSelectTimeout = 0;   // from penwin.ini at construction
    std::int32_t m_nGestureX = -1, m_nGestureY = -1;
    std::int32_t m_nInkPenWidth = 1;
    std::uint32_t m_nInkPenColour = 0x0000FF;
    std::unique_ptr<clsStrokeInk> m_pStrokeInk;
    platform::gdi::Handle m_hInkPen = 0;        // made at construction, deleted at destruction
    struct CursorEntry { platform::win::HCURSOR cursor; std::int32_t resource; };
    CursorEntry m_Cursors[11]{};
    platform::win::HCURSOR m_hSavedClassCursor = 0, m_hSavedCursor = 0, m_hTapCursor = 0;
    // The window the tap cursor went to through its class (kept, since the control's
    // window handle is gone already while the window is destroyed).
    platform::win::HWND m_hTapCursorWindow = 0;
    bool m_bCursorsLoaded = false;
    // ---- end of input ----

    // ---- Ink conversions (OCX_INK.cpp) ----
public:
    // The first stroke of at least 8 points as a closed ring of map points, reduced to its
    // corners and untangled; false, the ring empty, when the ink gives none.
    bool InkToRing(const clsInk& ink, clsPointRing* ring) const;
private:
    // What turns a screen point into a client point of the control's window.
    platform::win::POINT InkClientOffset() const;
    // ---- end of ink conversions ----
};
