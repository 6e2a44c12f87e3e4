/*
 * Lets automation clients read and change one area of a document. Each interface member runs
 * through the private Member helper, which opens a frame, finds the area again through the link
 * and only then runs the member's own body, so a client that outlives the area gets an error and
 * not a stale pointer. Sheet ordinates and sizes passed as numbers are converted to core units on
 * the way in and back on the way out. Every change of the sheet ends in ChangeSheet, which stores
 * the bounds and then notifies the document. The tables below the class publish the members to
 * late binding and the type library.
 */
#include "core/automation/OAAREA.h"

#include <cstdint>
#include <ctime>
#include <memory>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaarea {
namespace {

// The sheet bounds changed: the old bounds go as the parameter, the MapArea as the sender.
constexpr std::int32_t NOTIFY_SHEET_CHANGED = 0x2000D;

// An area as an automation object reaches it: through its document, which must still hold
// it under the ID it had. The area's own token guards against one freed since (an unloaded
// area goes with no word to the objects over it). Copyable, so that the coverage handed out
// finds the area the same way.
class clsAreaLink {
public:
    // An empty link finds no area. A MapArea is in this state until SetArea gives it a real one.
    clsAreaLink() = default;
    // The ID is read now, while the area is known to be alive, and is not refreshed later. A null
    // area leaves the unassigned mark, which is never looked up because GetArea stops at the null
    // area first.
    clsAreaLink(clsCoreDoc* doc, clsArea* area)
        : m_Doc(doc), m_Area(area), m_nAreaID(area ? area->GetAreaID() : UNASSIGNED_LONG) {}

    clsCoreDoc* GetDoc() const { return m_Doc.Get(); }
    // Finds the area afresh on each call. The result is good for the call in hand only and should
    // not be stored.
    clsArea* GetArea() const {
        clsCoreDoc* doc = m_Doc.Get();
        clsArea* area = m_Area.Get();
        if (!doc || !area) return nullptr;
        // Being alive is not enough. If the area was linked under ID 12 and has since become 15,
        // looking up 12 gives another area or none, the comparison fails and the link counts as
        // dead.
        return doc->GetArea(m_nAreaID) == area ? area : nullptr;
    }

private:
    // Weak on both sides: an automation object that a client holds on to keeps neither the
    // document nor the area alive.
    clsWeakLink<clsCoreDoc> m_Doc;
    clsWeakLink<clsArea> m_Area;
    std::int32_t m_nAreaID = UNASSIGNED_LONG;
};

// The area IDs of a core list of areas (clsArea*, not ours) in its order, as a collection
// that owns them.
IIntegers* AreaIDsOf(std::unique_ptr<clsList> areas) {
    // Made before the source list is looked at, so a null list from the core gives the client an
    // empty collection and not a null one.
    auto* ids = new clsList(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr);
    for (std::int32_t i = 0; areas && i < areas->GetCount(); ++i) {
        clsArea* area = nullptr;
        // GetAt answers 0 on success. An entry that cannot be read or is null is passed over, so
        // the collection can be shorter than the list.
        if (areas->GetAt(i, &area) != 0 || !area) continue;
        const std::int32_t id = area->GetAreaID();
        ids->Add(&id);
    }
    // The true hands the new list over to the collection. The core's list is freed by its
    // unique_ptr on return.
    return NewIntegers(ids, true);
}

// Which sheet edges a feature's ends lie on, by exact comparison; none without points.
std::int16_t EdgeFlagsOf(const clsDrawnObject& feature, const Rectangle& sheet) {
    // Must come before the points are read, as an empty feature has no first or last point to
    // give.
    if (feature.GetCount() == 0) return 0;
    clsDPoint first, last;
    feature.GetFirstPoint(&first);
    // A closed feature ends where it starts, so its far flags repeat the sides of its near flags.
    if (feature.IsClosed()) last = first;
    else feature.GetLastPoint(&last);
    const double minX = sheet.MinX(), maxX = sheet.MaxX(), minY = sheet.MinY(), maxY = sheet.MaxY();
    std::int16_t flags = 0;
    // The near flags belong to the first point and the far flags to the last. On a sheet from 0 to
    // 1000 both ways, a line from (0, 1000) to (500, 0) gets feNearNorth, feNearWest and
    // feFarSouth: a corner sets two flags, and an end at 999.9 sets none for that side.
    if (first.y == maxY) flags |= feNearNorth;
    if (first.y == minY) flags |= feNearSouth;
    if (first.x == maxX) flags |= feNearEast;
    if (first.x == minX) flags |= feNearWest;
    if (last.y == maxY) flags |= feFarNorth;
    if (last.y == minY) flags |= feFarSouth;
    if (last.x == maxX) flags |= feFarEast;
    if (last.x == minX) flags |= feFarWest;
    return flags;
}

// The link is the only state this class adds. Values are read from the area and written to it
// directly, so two of these objects over one area see each other's changes.
class clsMapArea final : public clsAutomationObject<clsMapArea, IMapArea, IID_IMapArea, CLSID_MapArea> {
public:
    ~clsMapArea() override { clsMemberFrame frame; }
    static const com::MemberTable& member_table();

    // Replaces the whole link, document and area together, so the two always belong to the same
    // call.
    void SetArea(clsCoreDoc* doc, clsArea* area) { m_Link = clsAreaLink(doc, area); }
    clsArea* GetArea() const { return m_Link.GetArea(); }

    HRESULT get_SheetName(BSTR* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = AnsiToBSTR(area.GetSheetName());
            return S_OK;
        });
    }
    HRESULT put_SheetName(BSTR value) override {
        return Member([&](clsArea& area) {
            area.SetSheetName(com::bstr_to_utf8(value));
            return S_OK;
        });
    }
    HRESULT get_FileName(BSTR* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = AnsiToBSTR(area.GetFileName());
            return S_OK;
        });
    }
    // The rectangle is made from a copy of the bounds. Changing it leaves the sheet as it is until
    // the client passes it back through SetSheetBounds.
    HRESULT GetSheetBounds(IMapRectangle** pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = NewMapRectangle(area.GetSheetBounds());
            return S_OK;
        });
    }
    HRESULT SetSheetBounds(IMapRectangle* Bounds) override {
        return Member([&](clsArea& area) -> HRESULT {
            // Only the engine's own rectangles, in the core units they hold.
            Rectangle bounds;
            // A rectangle the engine did not make is refused before anything is touched, so the
            // sheet stays as it was and no notice goes out.
            if (!EngineRectangleOf(Bounds, &bounds)) return com::E_FAIL;
            return ChangeSheet(area, bounds);
        });
    }
    HRESULT get_Coverage(IMapPolyRegion** pVal) override {
        // The body does not use the area, but going through Member still refuses a dead one at
        // once and does not hand out a region with nothing behind it.
        return Member(pVal, [&](clsArea&) {
            // The area's own region, found again on every member: a client that keeps it past
            // the area gets "Invalid object".
            *pVal = NewMapPolyRegionOf([link = m_Link]() -> clsPolyRegion* {
                // The lambda holds its own copy of the link and no pointer to this object, so the
                // region goes on working after the client has released the MapArea.
                clsArea* area = link.GetArea();
                return area ? &area->GetCoverage() : nullptr;
            });
            return S_OK;
        });
    }
    HRESULT get_SheetLeft(double* pVal) override { return SheetSide(&Rectangle::MinX, pVal); }
    // Moves the sheet and does not stretch it: with left 10 and width 100, putting 20 takes the
    // right edge from 110 to 120. Each of these setters is a full sheet change with its own
    // notice, so setting all four sends four.
    HRESULT put_SheetLeft(double value) override { return PutSheet(&Rectangle::SetOriginX, value); }
    HRESULT get_SheetBottom(double* pVal) override { return SheetSide(&Rectangle::MinY, pVal); }
    HRESULT put_SheetBottom(double value) override { return PutSheet(&Rectangle::SetOriginY, value); }
    HRESULT get_SheetWidth(double* pVal) override { return SheetSide(&Rectangle::Width, pVal); }
    HRESULT put_SheetWidth(double value) override { return PutSheet(&Rectangle::SetWidth, value); }
    HRESULT get_SheetHeight(double* pVal) override { return SheetSide(&Rectangle::Height, pVal); }
    HRESULT put_SheetHeight(double value) override { return PutSheet(&Rectangle::SetHeight, value); }
    HRESULT ExpandSheetToEnclose(double X, double Y, double Width, double Height) override {
        return Member([&](clsArea& area) {
            const Rectangle wanted = CoreRectangle(X, Y, Width, Height);
            const Rectangle old = area.GetSheetBounds();
            // Nothing to grow, so the sheet is not written and the document hears nothing.
            if (old.Encloses(wanted)) return S_OK;
            Rectangle grown = old;
            // The union only ever enlarges. A sheet from 0 to 100 both ways, asked to enclose X
            // 50, Y 0, Width 100, Height 50, becomes 0 to 150 across and stays 0 to 100 up.
            grown.Union(wanted);
            return ChangeSheet(area, grown);
        });
    }
    HRESULT SheetEncloses(double X, double Y, double Width, double Height, VARIANT_BOOL* pVal) override {
        // The same test that ExpandSheetToEnclose makes first: where this answers true, that call
        // with the same numbers changes nothing.
        return Member(pVal, [&](clsArea& area) {
            *pVal = ToVariantBool(area.GetSheetBounds().Encloses(CoreRectangle(X, Y, Width, Height)));
            return S_OK;
        });
    }
    HRESULT GetFeatureBounds(IMapRectangle** pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = NewMapRectangle(area.GetFeatureBounds());
            return S_OK;
        });
    }
    HRESULT get_FeaturesLeft(double* pVal) override { return FeatureSide(&Rectangle::MinX, pVal); }
    HRESULT get_FeaturesBottom(double* pVal) override { return FeatureSide(&Rectangle::MinY, pVal); }
    HRESULT get_FeaturesWidth(double* pVal) override { return FeatureSide(&Rectangle::Width, pVal); }
    HRESULT get_FeaturesHeight(double* pVal) override { return FeatureSide(&Rectangle::Height, pVal); }
    HRESULT get_Scale(std::int32_t* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = area.GetScale();
            return S_OK;
        });
    }
    HRESULT put_Scale(std::int32_t value) override {
        return Member([&](clsArea& area) {
            area.SetScale(value);
            return S_OK;
        });
    }
    HRESULT get_Timestamp(double* pVal) override {
        // The stamp counts seconds, while an OLE date counts days with the time of day as the
        // fraction, so the value has to be converted and not just cast.
        return Member(pVal, [&](clsArea& area) {
            *pVal = TimeToOleDate(static_cast<std::time_t>(area.GetTimestamp().GetValue()));
            return S_OK;
        });
    }
    // A date the stamp cannot hold is refused and the stamp kept.
    HRESULT put_Timestamp(double value) override {
        return Member([&](clsArea& area) {
            std::uint32_t seconds = 0;
            // Tested before the area is touched. The stamp takes 32 unsigned bits of seconds, far
            // less than a double holding a date can express.
            if (!OleDateToStampSeconds(value, &seconds)) return com::E_INVALIDARG;
            area.SetTimestamp(clsTimestamp(seconds));
            return S_OK;
        });
    }
    HRESULT get_ReadOnly(VARIANT_BOOL* pVal) override {
        // Automation's true is -1 and not 1, so flags pass through the conversion helpers in both
        // directions.
        return Member(pVal, [&](clsArea& area) {
            *pVal = ToVariantBool(area.IsReadOnly());
            return S_OK;
        });
    }
    HRESULT put_ReadOnly(VARIANT_BOOL value) override {
        return Member([&](clsArea& area) {
            area.SetReadOnly(FromVariantBool(value));
            return S_OK;
        });
    }
    HRESULT get_DrawsOutlineAndGrid(VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = ToVariantBool(area.GetDrawsOutlineAndGrid());
            return S_OK;
        });
    }
    HRESULT put_DrawsOutlineAndGrid(VARIANT_BOOL value) override {
        return Member([&](clsArea& area) {
            area.SetDrawsOutlineAndGrid(FromVariantBool(value));
            return S_OK;
        });
    }
    HRESULT get_IsSystemArea(VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = ToVariantBool(area.IsSystemArea());
            return S_OK;
        });
    }
    HRESULT NeighboursOf(std::int16_t EdgeFlags, IIntegers** pVal) override {
        // The list that comes back is ours to free, so it goes straight into a unique_ptr. The
        // same holds for NeighboursOfCoverage.
        return Member(pVal, [&](clsArea& area) {
            *pVal = AreaIDsOf(std::unique_ptr<clsList>(area.NeighboursOf(EdgeFlags, nullptr)));
            return S_OK;
        });
    }
    HRESULT IsNeighbourOf(std::int32_t AreaID, VARIANT_BOOL* pVal) override {
        // The core answers this one with a number and not a plain yes or no; whatever is not zero
        // counts as a neighbour.
        return Member(pVal, [&](clsArea& area) {
            *pVal = ToVariantBool(area.IsNeighbourOf(AreaID) != 0);
            return S_OK;
        });
    }
    HRESULT NeighboursOfCoverage(IIntegers** pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = AreaIDsOf(std::unique_ptr<clsList>(area.NeighboursOfCoverage(nullptr)));
            return S_OK;
        });
    }
    HRESULT IsNeighbourOfCoverage(std::int32_t AreaID, VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = ToVariantBool(area.IsNeighbourOfCoverage(AreaID));
            return S_OK;
        });
    }
    HRESULT SetAnnotation(BSTR Text, std::int16_t TilesX, std::int16_t TilesY, double MaxHeight,
                          double MaxWidthFraction) override {
        return Member([&](clsArea& area) {
            // Only the height is a length and needs converting. The width is given as a fraction
            // and goes through as it is.
            area.SetAnnotation(com::bstr_to_utf8(Text), TilesX, TilesY, ToCoreUnits(MaxHeight), MaxWidthFraction);
            // The views redraw the sheet with its new annotation.
            Rectangle sheet = area.GetSheetBounds();
            // The document is asked for again because the link holds it weakly. The notice points
            // at a local rectangle, so a receiver must read it during the call and not keep the
            // address.
            if (clsCoreDoc* doc = m_Link.GetDoc()) doc->Notify(NOTIFY_REDRAW, &sheet);
            return S_OK;
        });
    }
    HRESULT get_CharacteristicSize(std::int16_t* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = area.GetCharacteristicSize();
            return S_OK;
        });
    }
    HRESULT put_CharacteristicSize(std::int16_t value) override {
        return Member([&](clsArea& area) {
            area.SetCharacteristicSize(value);
            return S_OK;
        });
    }
    HRESULT get_AreaID(std::int32_t* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = area.GetAreaID();
            return S_OK;
        });
    }
    HRESULT get_NextFeatureID(std::int32_t* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = static_cast<std::int32_t>(area.NextFeatureID());
            return S_OK;
        });
    }
    // Only feature IDs: the counter's unassigned mark (0x7FFFFFFF) would start it again at 1,
    // and a negative value would wrap it; either hands out IDs already in use.
    HRESULT put_NextFeatureID(std::int32_t value) override {
        return Member([&](clsArea& area) {
            if (value < 1 || value == UNASSIGNED_LONG) return com::E_INVALIDARG;
            area.SetNextFeatureID(static_cast<std::uint32_t>(value));
            return S_OK;
        });
    }
    HRESULT get_NUSLAnnotation(BSTR* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = AnsiToBSTR(area.GetNUSLAnnotation());
            return S_OK;
        });
    }
    HRESULT get_FeatureEdgeFlags(IUnknown* mapFtr, std::int16_t* pVal) override {
        return Member(pVal, [&](clsArea& area) -> HRESULT {
            // Null when the object passed in has no feature behind it, which gives E_FAIL and
            // leaves the result unwritten. The feature is not checked for belonging to this area;
            // its ends are simply compared with this area's sheet.
            const clsDrawnObject* feature = FeatureBehind(mapFtr);
            if (!feature) return com::E_FAIL;
            *pVal = EdgeFlagsOf(*feature, area.GetSheetBounds());
            return S_OK;
        });
    }

private:
    // Every member's frame: without its area "Invalid object", nothing run.
    template <class F>
    HRESULT Member(F&& body) {
        // Opened before the lookup, so that the lookup, the InvalidObject answer and the body all
        // run inside it.
        clsMemberFrame frame;
        clsArea* area = GetArea();
        if (!area) return InvalidObject();
        return body(*area);
    }
    // The same with one result: E_POINTER for a null one.
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        // Built on the form above, so only one frame is opened. The area is tested first: a dead
        // area with a null result pointer answers "Invalid object" and not E_POINTER. In both
        // cases the body does not run and the result is left alone.
        return Member([&](clsArea& area) -> HRESULT {
            if (!out) return com::E_POINTER;
            return body(area);
        });
    }

    // One origin ordinate or size of the sheet or feature bounds, in interface units.
    using Side = double (Rectangle::*)() const;
    HRESULT SheetSide(Side side, double* pVal) { return BoundsSide(&clsArea::GetSheetBounds, side, pVal); }
    HRESULT FeatureSide(Side side, double* pVal) { return BoundsSide(&clsArea::GetFeatureBounds, side, pVal); }
    // Takes two member pointers, one for which bounds and one for which side. get_FeaturesWidth,
    // for example, arrives with GetFeatureBounds and Width, reads the rectangle, takes its width
    // and converts that.
    HRESULT BoundsSide(Rectangle (clsArea::*bounds)() const, Side side, double* pVal) {
        return Member(pVal, [&](clsArea& area) {
            const Rectangle rect = (area.*bounds)();
            *pVal = ToInterfaceUnits((rect.*side)());
            return S_OK;
        });
    }
    // Sets one origin ordinate or size of the sheet, the others kept.
    HRESULT PutSheet(void (Rectangle::*set)(double), double value) {
        return Member([&](clsArea& area) {
            // Works on a copy. The area must still hold its old bounds when ChangeSheet is
            // reached, because that is where they are read for the notice.
            Rectangle bounds = area.GetSheetBounds();
            (bounds.*set)(ToCoreUnits(value));
            return ChangeSheet(area, bounds);
        });
    }
    // Stores the new sheet and tells the document, which works its extent out again; the
    // notice carries the old bounds, then the new, since its views read two rectangles and
    // redraw both.
    HRESULT ChangeSheet(clsArea& area, const Rectangle& bounds) {
        // The old bounds have to be saved before the next line overwrites them, or both rectangles
        // would be the new sheet and the place it left would not be redrawn.
        Rectangle sheets[2] = {area.GetSheetBounds(), bounds};
        // Stored before the notice goes out, so that whoever recalculates on hearing it reads the
        // new sheet.
        area.SetSheetBounds(bounds);
        if (clsCoreDoc* doc = m_Link.GetDoc()) {
            bool handled = false;
            // Calls the callback directly so that this MapArea can be named as the sender. The
            // array lives on the stack and is valid only until the call returns. The handled flag
            // is there because the callback takes one; its value is not read.
            clsNotifyObject::GetNotifyCallback()(NOTIFY_SHEET_CHANGED, sheets, static_cast<IMapArea*>(this),
                                                 static_cast<clsNotifyObject*>(doc), &handled);
        }
        return S_OK;
    }
    static Rectangle CoreRectangle(double x, double y, double width, double height) {
        return Rectangle(ToCoreUnits(x), ToCoreUnits(y), ToCoreUnits(width), ToCoreUnits(height));
    }

    // Set through SetArea as the object is made. While it is empty, or once its area is gone,
    // every interface member answers "Invalid object".
    clsAreaLink m_Link;
};

using D = clsMapArea;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using namespace oainvoke::params;
using namespace oainvoke::kinds;

// MapRectangle is an IUnknown face.
constexpr com::ParamDesc kBounds[] = {{"Bounds", com::VT_UNKNOWN}};
constexpr com::ParamDesc kRect[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Width", com::VT_R8}, {"Height", com::VT_R8}};
// The same four arguments with the result added last. PARAM_RETVAL marks it as the value a script
// gets back, not as something it passes in.
constexpr com::ParamDesc kEncloses[] = {{"X", com::VT_R8},
                                        {"Y", com::VT_R8},
                                        {"Width", com::VT_R8},
                                        {"Height", com::VT_R8},
                                        {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// The IDs come back as a dispatch object, since the integer collection can be used from scripts,
// unlike the rectangles, which are described as plain IUnknown.
constexpr com::ParamDesc kEdgeFlags[] = {{"EdgeFlags", com::VT_I2}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kAreaID[] = {{"AreaID", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kAnnotation[] = {{"Text", com::VT_BSTR},
                                          {"TilesX", com::VT_I2},
                                          {"TilesY", com::VT_I2},
                                          {"MaxHeight", com::VT_R8},
                                          {"MaxWidthFraction", com::VT_R8}};
constexpr com::ParamDesc kFeature[] = {{"mapFtr", com::VT_UNKNOWN}, {"pVal", com::VT_I2, com::PARAM_RETVAL}};

// In the published slot order.
constexpr com::Member kMembers[] = {
    {"SheetName", AUTO, GET, kRetText, &Gives<&D::get_SheetName, com::VT_BSTR>},
    {"SheetName", AUTO, PUT, kText, &Takes<&D::put_SheetName, com::VT_BSTR>},
    {"FileName", AUTO, GET, kRetText, &Gives<&D::get_FileName, com::VT_BSTR>},
    {"GetSheetBounds", AUTO, FUNC, kRetUnknown, &Gives<&D::GetSheetBounds, com::VT_UNKNOWN>},
    {"SetSheetBounds", AUTO, FUNC, kBounds,
     [](void* s, const com::Call& c) {
         // Written by hand because the argument arrives as a bare IUnknown and must first be asked
         // for IMapRectangle. The smart pointer keeps the reference until the setter has returned.
         com::Ptr<IMapRectangle> bounds;
         SafeQueryInterface(c.arg(0).punkVal, IID_IMapRectangle, bounds.put_void());
         return static_cast<D*>(s)->SetSheetBounds(bounds.get());
     }},
    {"Coverage", AUTO, GET, kRetDispatch, &Gives<&D::get_Coverage, com::VT_DISPATCH>},
    {"SheetLeft", AUTO, GET, kRetDouble, &Gives<&D::get_SheetLeft, com::VT_R8>},
    {"SheetLeft", AUTO, PUT, kDouble, &Takes<&D::put_SheetLeft, com::VT_R8>},
    {"SheetBottom", AUTO, GET, kRetDouble, &Gives<&D::get_SheetBottom, com::VT_R8>},
    {"SheetBottom", AUTO, PUT, kDouble, &Takes<&D::put_SheetBottom, com::VT_R8>},
    {"SheetWidth", AUTO, GET, kRetDouble, &Gives<&D::get_SheetWidth, com::VT_R8>},
    {"SheetWidth", AUTO, PUT, kDouble, &Takes<&D::put_SheetWidth, com::VT_R8>},
    {"SheetHeight", AUTO, GET, kRetDouble, &Gives<&D::get_SheetHeight, com::VT_R8>},
    {"SheetHeight", AUTO, PUT, kDouble, &Takes<&D::put_SheetHeight, com::VT_R8>},
    {"ExpandSheetToEnclose", AUTO, FUNC, kRect,
     &Does<&D::ExpandSheetToEnclose, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"SheetEncloses", AUTO, FUNC, kEncloses,
     &Calls<&D::SheetEncloses, VARIANT_BOOL, com::VT_BOOL, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"GetFeatureBounds", AUTO, FUNC, kRetUnknown, &Gives<&D::GetFeatureBounds, com::VT_UNKNOWN>},
    {"FeaturesLeft", AUTO, GET, kRetDouble, &Gives<&D::get_FeaturesLeft, com::VT_R8>},
    {"FeaturesBottom", AUTO, GET, kRetDouble, &Gives<&D::get_FeaturesBottom, com::VT_R8>},
    {"FeaturesWidth", AUTO, GET, kRetDouble, &Gives<&D::get_FeaturesWidth, com::VT_R8>},
    {"FeaturesHeight", AUTO, GET, kRetDouble, &Gives<&D::get_FeaturesHeight, com::VT_R8>},
    {"Scale", AUTO, GET, kRetLong, &Gives<&D::get_Scale, com::VT_I4>},
    {"Scale", AUTO, PUT, kLong, &Takes<&D::put_Scale, com::VT_I4>},
    {"Timestamp", AUTO, GET, kRetDate, &Gives<&D::get_Timestamp, com::VT_DATE>},
    {"Timestamp", AUTO, PUT, kDate, &Takes<&D::put_Timestamp, com::VT_DATE>},
    {"ReadOnly", AUTO, GET, kRetBool, &Gives<&D::get_ReadOnly, com::VT_BOOL>},
    {"ReadOnly", AUTO, PUT, kBool, &Takes<&D::put_ReadOnly, com::VT_BOOL>},
    {"DrawsOutlineAndGrid", AUTO, GET, kRetBool, &Gives<&D::get_DrawsOutlineAndGrid, com::VT_BOOL>},
    {"DrawsOutlineAndGrid", AUTO, PUT, kBool, &Takes<&D::put_DrawsOutlineAndGrid, com::VT_BOOL>},
    {"IsSystemArea", AUTO, GET, kRetBool, &Gives<&D::get_IsSystemArea, com::VT_BOOL>},
    {"NeighboursOf", AUTO, FUNC, kEdgeFlags, &Calls<&D::NeighboursOf, IIntegers*, com::VT_DISPATCH, com::VT_I2>},
    {"IsNeighbourOf", AUTO, FUNC, kAreaID, &Calls<&D::IsNeighbourOf, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"NeighboursOfCoverage", AUTO, FUNC, kRetDispatch, &Gives<&D::NeighboursOfCoverage, com::VT_DISPATCH>},
    {"IsNeighbourOfCoverage", AUTO, FUNC, kAreaID,
     &Calls<&D::IsNeighbourOfCoverage, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"SetAnnotation", AUTO, FUNC, kAnnotation,
     &Does<&D::SetAnnotation, com::VT_BSTR, com::VT_I2, com::VT_I2, com::VT_R8, com::VT_R8>},
    {"CharacteristicSize", AUTO, GET, kRetShort, &Gives<&D::get_CharacteristicSize, com::VT_I2>},
    {"CharacteristicSize", AUTO, PUT, kShort, &Takes<&D::put_CharacteristicSize, com::VT_I2>},
    {"AreaID", AUTO, GET, kRetLong, &Gives<&D::get_AreaID, com::VT_I4>},
    {"NextFeatureID", AUTO, GET, kRetLong, &Gives<&D::get_NextFeatureID, com::VT_I4>},
    {"NextFeatureID", AUTO, PUT, kLong, &Takes<&D::put_NextFeatureID, com::VT_I4>},
    {"NUSLAnnotation", AUTO, GET, kRetText, &Gives<&D::get_NUSLAnnotation, com::VT_BSTR>},
    {"FeatureEdgeFlags", AUTO, GET, kFeature,
     &Calls<&D::get_FeatureEdgeFlags, std::int16_t, com::VT_I2, com::VT_UNKNOWN>},
};

// Derived from the same rows that member_table uses, so a member added there appears in both late
// binding and the type library.
constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapAreaDesc{"IMapArea", IID_IMapArea, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapAreaFaces[] = {{&kIMapAreaDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: areas come from the document's members only.
const com::CoClassDesc kMapAreaClassDesc{"MapArea", CLSID_MapArea, false, kMapAreaFaces};

// The entries come after the descriptions they refer to, as statics in a file are initialised in
// the order they are written. The class entry needs no table, having no members of its own.
const clsOrbelCoreEntry kIMapAreaEntry(kIMapAreaDesc, &clsMapArea::member_table);
const clsOrbelCoreEntry kMapAreaClassEntry(kMapAreaClassDesc);

// The flag sets as the type library publishes them.
constexpr com::EnumValue kEdgeFlagValues[] = {
    {"feNearNorth", feNearNorth}, {"feNearSouth", feNearSouth}, {"feNearEast", feNearEast},
    {"feNearWest", feNearWest},   {"feFarNorth", feFarNorth},   {"feFarSouth", feFarSouth},
    {"feFarEast", feFarEast},     {"feFarWest", feFarWest},     {"feNearMask", feNearMask},
    {"feFarMask", feFarMask},     {"feNorthMask", feNorthMask}, {"feSouthMask", feSouthMask},
    {"feEastMask", feEastMask},   {"feWestMask", feWestMask},
};
constexpr com::EnumDesc kFeatureEdgeFlags{"FeatureEdgeFlags", kEdgeFlagValues};
// An enumeration is only described and never called, so its entry takes the description alone.
const clsOrbelCoreEntry kFeatureEdgeFlagsEntry(kFeatureEdgeFlags);
constexpr com::EnumValue kNeighbourValues[] = {
    {"noNorth", noNorth}, {"noSouth", noSouth}, {"noEast", noEast}, {"noWest", noWest}};
constexpr com::EnumDesc kNeighboursOfFlags{"NeighboursOfFlags", kNeighbourValues};
const clsOrbelCoreEntry kNeighboursOfFlagsEntry(kNeighboursOfFlags);

// Defined down here because it needs kMembers and the interface description. The table is built on
// the first call and lasts until the program ends, so the reference can be kept.
const com::MemberTable& clsMapArea::member_table() {
    static const com::MemberTable table(kMembers, &kIMapAreaDesc);
    return table;
}

}  // namespace
}  // namespace oaarea

IMapArea* NewMapArea(clsCoreDoc* doc, clsArea* area) {
    // The link is set inside the making of the object, before the caller receives it. With a null
    // area the object is still made, but its members answer "Invalid object".
    return NewAutomationObject<oaarea::clsMapArea>([&](oaarea::clsMapArea& object) { object.SetArea(doc, area); });
}

// The way back from an automation object to the core area. Null means either that the object is
// not a MapArea or that its area is gone, and the caller cannot tell which. The pointer is
// borrowed: use it at once and do not keep it.
clsArea* MapAreaTarget(IUnknown* object) {
    const oaarea::clsMapArea* found = ObjectOfClass<oaarea::clsMapArea>(object);
    return found ? found->GetArea() : nullptr;
}
