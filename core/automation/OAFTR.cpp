/*
 * Puts the automation face IMapFeature on a drawn object, for vtable callers and scripts alike.
 * Apart from Dump, members run inside On, which asks the wrapper for its present object, refuses
 * what cannot be served and passes the object to a short body or a helper namespace such as
 * ftrprops or ftrvertex. The face is also the observer of the core's change cycle: BeginChange
 * takes the feature out of the spatial data set and EndChange files it again, which Mutate relies
 * on too. A weak link to one document supplies that data set. A compile-time member table at the
 * end serves late binding and the type description.
 */
#include "core/automation/OAFTR.h"

#include <array>
#include <ctime>
#include <memory>

#include "core/automation/OABASE.h"
#include "core/automation/OABASE_LIVE.h"
#include "core/automation/OAFTR_UNDO.h"
#include "core/automation/OAFTR_ANNOT.h"
#include "core/automation/OAFTR_DIM.h"
#include "core/automation/OAFTR_DIMCMD.h"
#include "core/automation/OAFTR_DIMGRID.h"
#include "core/automation/OAFTR_MERGE.h"
#include "core/automation/OAFTR_PROPS.h"
#include "core/automation/OAFTR_REL.h"
#include "core/automation/OAFTR_RINGS.h"
#include "core/automation/OAFTR_VERTEX.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OATEXT.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/DATASET.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/COMUTIL.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace ftrface {
namespace {

// The code under which Mutate opens its operation with the document's BeginOperation. EndOperation
// takes no code, so the two calls are matched by nesting and not by this number.
constexpr std::int32_t OPERATION_MUTATE = 14;
// Goes to ToPolylines as its one argument. The conversions to an arc and to an NT polygon take no
// such figure, so a change here affects Mutate to CLASSID_POLYLINE and nothing else.
constexpr std::int32_t MUTATE_CURVE_POINTS = 64;

// The engine feature a VARIANT carries (by value or by reference); null for anything else.
clsDrawnObject* FeatureIn(const VARIANT& value) { return FeatureBehind(ObjectInVariant(value)); }

// A missing flag is true; otherwise the value read as a byte, non-zero meaning true. A value
// that reads as no number counts as true, as a missing one does.
bool FireFlag(const VARIANT& value) {
    // Asked before the copy, because a late-bound call that leaves the optional argument out still
    // delivers a VARIANT, one marked as missing, and that has to count as true without any
    // conversion.
    if (VariantIsMissing(value)) return true;
    // The conversion is given a pointer to a variant, while the argument is a const reference to
    // the caller's own. Working on a copy keeps the caller's value as it was, whatever the
    // conversion does to its operand.
    VARIANT copy;
    // Needed before VariantCopy, which releases what the destination holds before it writes. With
    // the bytes left as they came, it could try to free a string or release an object that was
    // never there.
    com::VariantInit(&copy);
    // A copy that fails falls on the same side as a missing argument: events are fired. The early
    // return skips VariantClear, since no value was taken over that would need freeing.
    if (com::VariantCopy(&copy, &value) != S_OK) return true;
    // The starting value is the answer for anything that cannot be read as a number: when the
    // conversion leaves flag alone, the 1 survives to the return and means true. Starting from 0
    // would silently turn such arguments into false.
    std::int32_t flag = 1;
    VariantToLong(&copy, 1, &flag);
    com::VariantClear(&copy);
    // Just the low byte counts. VARIANT_TRUE is -1 and gives 255, so true; 1 and 257 give 1, also
    // true; 256 gives 0 and is therefore false, although the number itself is not zero.
    return static_cast<std::uint8_t>(flag) != 0;
}

// One face belongs to one wrapper and lives inside the outer object it is made for. The observer
// base is private: clients cannot reach BeforeChange and AfterChange through the class, yet the
// members may still pass this to the core where an observer is wanted. The face keeps no pointer
// to the drawn object of its own here and goes through Object() at each call, which is what lets
// the object be removed or replaced under a client that still holds the face.
class clsIMapFeatureImpl final
    : public clsWrapperFace<clsIMapFeatureImpl, com::DispatchImpl<clsIMapFeatureImpl, IMapFeature>>,
      private clsChangeObserver {
public:
    // Both pointers must be non-null; NewMapFeatureFace tests them before it makes a face. The
    // document link starts empty and is set by OnObjectTaken, so right after construction the face
    // has no data source yet.
    clsIMapFeatureImpl(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    // Teardown opens the same frame as the member calls do. It is a local of the body, so it
    // closes before m_Doc and the base classes are destroyed, as the language runs those after the
    // body.
    ~clsIMapFeatureImpl() override { clsMemberFrame frame; }

    // Both identifiers lead to the same IMapFeature pointer: a script that asks for IDispatch and
    // a compiled client that asks for IMapFeature end up at one and the same face with the same
    // members.
    static com::InterfaceMap interface_map() {
        // Static, so that the map handed back can go on referring to the array after the call has
        // returned, and so that one array serves every face.
        static const com::InterfaceEntry map[] = {
            com::own<clsIMapFeatureImpl, IMapFeature>(IID_IMapFeature),
            com::own<clsIMapFeatureImpl, IMapFeature>(com::IID_IDispatch),
        };
        return map;
    }
    // Declared here and defined near the end of the namespace, because the table is built from
    // pointers to this class's members and can be written down once the class is complete.
    static const com::MemberTable& member_table();

    HRESULT get_ClassID(std::int32_t* pVal) override;
    HRESULT IsKindOf(std::int32_t ClassID, VARIANT_BOOL* pVal) override;
    HRESULT BeginChange(VARIANT FireOperationEvents) override;
    HRESULT EndChange(VARIANT parent) override;
    HRESULT EndImport() override;
    HRESULT Duplicate(IMapFeature** pVal) override;
    HRESULT Mutate(std::int32_t ClassID) override;
    HRESULT Changed() override;
    HRESULT PropertyChanged(std::int32_t PropertySet) override;
    HRESULT Touch() override;
    HRESULT Reassign(std::int32_t* pVal) override;
    HRESULT get_ID(std::int32_t* pVal) override;
    HRESULT put_ID(std::int32_t newVal) override;
    HRESULT get_AreaID(std::int32_t* pVal) override;
    HRESULT put_AreaID(std::int32_t newVal) override;
    HRESULT ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) override;
    HRESULT get_Timestamp(double* pVal) override;
    HRESULT put_Timestamp(double newVal) override;
    HRESULT get_PointsList(IMapPoints** pVal) override;
    HRESULT Points(std::int32_t Index, IMapPoint** pVal) override;
    HRESULT get_CharSize(std::int16_t* pVal) override;
    HRESULT put_CharSize(std::int16_t newVal) override;
    HRESULT get_ClosedFlag(VARIANT_BOOL* pVal) override;
    HRESULT put_ClosedFlag(VARIANT_BOOL newVal) override;
    HRESULT get_Is3D(VARIANT_BOOL* pVal) override;
    HRESULT MoveTo(double X, double Y) override;
    HRESULT MoveTo3D(double X, double Y, double Z) override;
    HRESULT get_PointX(std::int32_t Index, double* pVal) override;
    HRESULT get_PointY(std::int32_t Index, double* pVal) override;
    HRESULT get_PointZ(std::int32_t Index, double* pVal) override;
    HRESULT get_OriginX(double* pVal) override;
    HRESULT get_OriginY(double* pVal) override;
    HRESULT get_OriginZ(double* pVal) override;
    HRESULT get_Width(double* pVal) override;
    HRESULT get_Height(double* pVal) override;
    HRESULT get_Text(BSTR* pVal) override;
    HRESULT put_Text(BSTR newVal) override;
    HRESULT get_HAlign(std::int32_t* pVal) override;
    HRESULT put_HAlign(std::int32_t newVal) override;
    HRESULT get_VAlign(std::int32_t* pVal) override;
    HRESULT put_VAlign(std::int32_t newVal) override;
    HRESULT get_Angle(double* pVal) override;
    HRESULT put_Angle(double newVal) override;
    HRESULT get_FontName(BSTR* pVal) override;
    HRESULT put_FontName(BSTR newVal) override;
    HRESULT get_FontCode(std::int32_t* pVal) override;
    HRESULT put_FontCode(std::int32_t newVal) override;
    HRESULT get_FontSize(double* pVal) override;
    HRESULT put_FontSize(double newVal) override;
    HRESULT get_CharSpacing(double* pVal) override;
    HRESULT put_CharSpacing(double newVal) override;
    HRESULT get_TextWidth(double* pVal) override;
    HRESULT put_TextWidth(double newVal) override;
    HRESULT get_FontWeight(std::int32_t* pVal) override;
    HRESULT put_FontWeight(std::int32_t newVal) override;
    HRESULT get_FontItalic(VARIANT_BOOL* pVal) override;
    HRESULT put_FontItalic(VARIANT_BOOL newVal) override;
    HRESULT get_FontUnderline(VARIANT_BOOL* pVal) override;
    HRESULT put_FontUnderline(VARIANT_BOOL newVal) override;
    HRESULT get_FontStrikeout(VARIANT_BOOL* pVal) override;
    HRESULT put_FontStrikeout(VARIANT_BOOL newVal) override;
    HRESULT FontAttr(BSTR FontName, double Size, std::int16_t Weight, VARIANT_BOOL Italic, VARIANT_BOOL Underline,
                     VARIANT_BOOL Strikeout) override;
    // From here on many members are defined in place and have one shape: On finds the object, the
    // overload with pVal also refuses a null result pointer, and the helper's HRESULT becomes the
    // member's. The leading false lets dimensions through, so the helper has to cope with an
    // object of any kind.
    HRESULT GetProperty(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::GetProperty(object, PropertySet, Sequence, pVal); }); }
    HRESULT SetReferenceProperty(std::int32_t PropertySet, std::int32_t Reference) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::SetReferenceProperty(object, PropertySet, Reference); }); }
    // The helper reads the ten numbers by position, set before reference within each pair: s1
    // lands in element 0, r1 in 1, s2 in 2 and r5 in 9. The array lives on this call's stack and
    // the lambda captures it by reference, which is sound because On runs the body before it
    // returns.
    HRESULT SetReferenceProperties(std::int32_t s1, std::int32_t r1, std::int32_t s2, std::int32_t r2, std::int32_t s3, std::int32_t r3, std::int32_t s4, std::int32_t r4, std::int32_t s5, std::int32_t r5) override { const std::int32_t pairs[10] = {s1, r1, s2, r2, s3, r3, s4, r4, s5, r5}; return On(false, [&](clsDrawnObject& object) { return ftrprops::SetReferenceProperties(object, pairs); }); }
    HRESULT get_ShapeName(BSTR* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::GetShapeName(object, pVal); }); }
    HRESULT put_ShapeName(BSTR newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::PutShapeName(object, newVal); }); }
    HRESULT get_Shape(IUnknown** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::GetShape(object, pVal); }); }
    HRESULT put_Shape(IUnknown* newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::PutShape(object, newVal); }); }
    // The flag picks the axis in the shared helpers, false for X and true for Y, in the getters
    // and the setters alike. A swapped flag would still compile and would read or scale the other
    // axis.
    HRESULT get_ScaleX(double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::GetScale(object, false, pVal); }); }
    HRESULT put_ScaleX(double newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::PutScale(object, false, newVal); }); }
    HRESULT get_ScaleY(double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::GetScale(object, true, pVal); }); }
    HRESULT put_ScaleY(double newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::PutScale(object, true, newVal); }); }
    HRESULT LastPosition(std::int32_t Index, IMapPoint** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::LastPosition(object, Index, pVal); }); }
    HRESULT get_IsLocked(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::IsLocked(object, pVal); }); }
    HRESULT IsUpdatable(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrprops::IsUpdatable(object, pVal); }); }
    HRESULT get_MarkupFilter(std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { *pVal = object.GetMarkupFilter(); return S_OK; }); }
    HRESULT put_MarkupFilter(std::int32_t newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::PutMarkupFilter(object, newVal); }); }
    HRESULT get_ClientData(std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { *pVal = object.GetClientData(); return S_OK; }); }
    // Written straight to the object. The member itself starts no change cycle and opens no undo
    // step, so a client can hang its own number on a feature without BeginChange.
    HRESULT put_ClientData(std::int32_t newVal) override { return On(false, [&](clsDrawnObject& object) { object.SetClientData(newVal); return S_OK; }); }
    HRESULT DestroyTrackingMarks(std::int16_t MarkerGroup) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::DestroyTrackingMarks(object, MarkerGroup); }); }
    // Fails for every call, with the argument left unread. The object is not even looked up, so
    // the answer is the same with a living feature and with a detached face. The member is still
    // there because the interface has a slot for it and the table below a row.
    HRESULT Dump(BSTR) override { clsMemberFrame frame; return E_FAIL; }
    HRESULT Export(BSTR FileName) override { return On(false, [&](clsDrawnObject& object) { return ftrprops::Export(object, FileName); }); }
    HRESULT get_Count(std::int32_t* pVal) override;
    HRESULT IndexOf(double X, double Y, std::int32_t* pVal) override;
    HRESULT IndexOfNearest(double X, double Y, VARIANT* dist, std::int32_t* pVal) override;
    HRESULT SegmentNearest(double X, double Y, VARIANT* dist, std::int32_t* pVal) override;
    HRESULT DistanceTo(double X, double Y, double* pVal) override;
    HRESULT SpanLength(std::int32_t StartIndex, std::int32_t EndIndex, double* pVal) override;
    HRESULT ContainsPoint(double X, double Y, VARIANT_BOOL* pVal) override;
    HRESULT OccurancesOf(double X, double Y, double Z, std::int32_t* pVal) override;
    HRESULT GetIntersections(IMapPoint* LineEnd1, IMapPoint* LineEnd2, IMapPoints** pVal) override;
    HRESULT Add(double X, double Y, IMapPoint** pVal) override;
    HRESULT Add3D(double X, double Y, double Z, IMapPoint** pVal) override;
    HRESULT AppendPoint(double X, double Y, double Z) override;
    HRESULT InsertPointAt(double X, double Y, double Z, std::int32_t Index) override;
    HRESULT Remove(std::int32_t Index) override;
    HRESULT MovePointTo(double X, double Y, double Z, std::int32_t Index) override;
    HRESULT TranslateBy(double X, double Y) override;
    HRESULT Transform(std::int32_t xyt) override;
    HRESULT MoveToTap() override;
    // The answer is the core's own status; the result is never written.
    HRESULT ReversePoints(std::int32_t*) override {
        // The parameter has no name and the overload without a result pointer is used, so a null
        // pointer is accepted here, whereas the members that do write a result answer E_POINTER
        // for it.
        return On(false, [](clsDrawnObject& object) { return ftrundo::ReversePoints(object); });
    }
    // Goes to a different helper from ReversePoints and has no result parameter. The two are
    // separate operations in ftrundo, so a change to one does not carry over to the other.
    HRESULT Reverse() override { return On(false, [](clsDrawnObject& object) { return ftrundo::Reverse(object); }); }
    HRESULT Open() override {
        // Open and Close are one helper with the flag turned round, and both refuse dimensions.
        // put_ClosedFlag takes another road: it calls SetClosed on the object directly and accepts
        // an object of any kind.
        return On(true, [](clsDrawnObject& object) { return ftrundo::SetClosedWithUndo(object, false); });
    }
    HRESULT Close() override {
        return On(true, [](clsDrawnObject& object) { return ftrundo::SetClosedWithUndo(object, true); });
    }
    HRESULT AddVertex(double X, double Y, std::int32_t* pVal) override {
        // Refuses dimensions with E_NOTIMPL before the helper is reached. Add, Add3D and
        // AppendPoint, which look similar, let them through to ftrvertex and leave the decision
        // there.
        return On(true, pVal, [&](clsDrawnObject& object) { return ftrundo::AddVertex(object, X, Y, pVal); });
    }
    HRESULT DeletePart(IMapPoint* start, IMapPoint* end, std::int32_t* pVal) override {
        // The two ends go on as they were given, null included: the frame checks the feature and
        // the result pointer, not the other arguments.
        return On(true, pVal, [&](clsDrawnObject& object) { return ftrundo::DeletePart(object, start, end, pVal); });
    }
    HRESULT Square(std::int32_t* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrundo::Square(object, pVal); });
    }
    HRESULT Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags, double OffsetX,
                     double OffsetY, IMapFeature** pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) {
            // Strings, size and offsets are passed on exactly as received. No unit is converted at
            // this level, so a conversion added here would have to be taken out of the helper.
            return ftrannot::Annotate(object, Text, FontName, FontSize, PositionFlags, OffsetX, OffsetY, pVal);
        });
    }
    HRESULT Unannotate() override {
        return On(false, [](clsDrawnObject& object) { return ftrannot::Unannotate(object); });
    }
    HRESULT get_Annotation(IMapFeature** pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Annotation(object, pVal); });
    }
    HRESULT get_IsAnnotated(VARIANT_BOOL* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::IsAnnotated(object, pVal); });
    }
    HRESULT get_PositionFlags(std::int16_t* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::GetPositionFlags(object, pVal); });
    }
    HRESULT put_PositionFlags(std::int16_t newVal) override {
        return On(false, [&](clsDrawnObject& object) { return ftrannot::SetPositionFlags(object, newVal); });
    }
    HRESULT get_Delta(IMapPoint** pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Delta(object, pVal); });
    }
    HRESULT SetDelta(double OffsetX, double OffsetY) override {
        return On(false, [&](clsDrawnObject& object) { return ftrannot::SetDelta(object, OffsetX, OffsetY); });
    }
    HRESULT get_Target(IMapFeature** pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Target(object, pVal); });
    }
    HRESULT get_Radius(double* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::GetRadius(object, pVal); });
    }
    HRESULT put_Radius(double newVal) override {
        return On(false, [&](clsDrawnObject& object) { return ftrannot::SetRadius(object, newVal); });
    }
    HRESULT get_StartAngle(double* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::GetStartAngle(object, pVal); });
    }
    HRESULT put_StartAngle(double newVal) override {
        return On(false, [&](clsDrawnObject& object) { return ftrannot::SetStartAngle(object, newVal); });
    }
    HRESULT get_SweepAngle(double* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::GetSweepAngle(object, pVal); });
    }
    HRESULT put_SweepAngle(double newVal) override {
        return On(false, [&](clsDrawnObject& object) { return ftrannot::SetSweepAngle(object, newVal); });
    }
    HRESULT FitToPoints(IMapPoint* pt1, IMapPoint* pt2, IMapPoint* pt3, VARIANT_BOOL* pVal) override {
        return On(false, pVal,
                  [&](clsDrawnObject& object) { return ftrannot::FitToPoints(object, pt1, pt2, pt3, pVal); });
    }
    HRESULT get_Centre(IMapPoint** pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Centre(object, pVal); });
    }
    HRESULT get_Bounds(IMapRectangle** pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Bounds(object, pVal); });
    }
    HRESULT Centroid(IMapPoint** pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Centroid(object, pVal); });
    }
    HRESULT Area(double* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Area(object, pVal); });
    }
    HRESULT Area2(double* pVal) override {
        return On(false, pVal, [&](clsDrawnObject& object) { return ftrannot::Area2(object, pVal); });
    }
    // Dimensions are refused; without a region the result is left as the caller passed it.
    HRESULT AsPolyRegion(IMapPolyRegion** pVal) override {
        // As the result can stay unwritten on a call that does not fail, a client has to set its
        // pointer to null beforehand and look at the pointer afterwards, not at the status alone.
        return On(true, pVal, [&](clsDrawnObject& object) { return ftrannot::AsPolyRegion(object, pVal); });
    }
    HRESULT get_RingCount(std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::RingCount(object, pVal); }); }
    HRESULT get_ExteriorRing(IDispatch** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::ExteriorRing(object, pVal); }); }
    HRESULT Ring(std::int32_t Index, IDispatch** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::Ring(object, Index, pVal); }); }
    HRESULT RingBounds(std::int32_t Index, IMapRectangle** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::RingBounds(object, Index, pVal); }); }
    HRESULT AddRing(IDispatch* ring) override { return On(false, [&](clsDrawnObject& object) { return ftrring::AddRing(object, ring); }); }
    HRESULT AddRingIndirect(std::int32_t Count, VARIANT StartIndex) override { return On(false, [&](clsDrawnObject& object) { return ftrring::AddRingIndirect(object, Count, StartIndex); }); }
    HRESULT AddRingFromPoints(IMapPoints* RingPoints, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::AddRingFromPoints(object, RingPoints, pVal); }); }
    HRESULT RingIDOfPoint(std::int32_t PointIndex, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::RingIDOfPoint(object, PointIndex, pVal); }); }
    HRESULT RingIDContaining(IMapPoint* Point, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::RingIDContaining(object, Point, pVal); }); }
    HRESULT DeleteRing(std::int32_t Index) override { return On(false, [&](clsDrawnObject& object) { return ftrring::DeleteRing(object, Index); }); }
    HRESULT get_IsClean(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrring::IsClean(object, pVal); }); }
    // The optional variant is unnamed, so it is neither read nor written. Subtract, Intersect and
    // XOR hand theirs to the helper as MinorFragments, which is why their shared shape does not
    // extend to this member.
    HRESULT Union(IMapFeature* Ftr, VARIANT*, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrmerge::Union(object, Ftr, pVal); }); }
    HRESULT Subtract(IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrmerge::Subtract(object, Ftr, MinorFragments, pVal); }); }
    HRESULT Intersect(IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrmerge::Intersect(object, Ftr, MinorFragments, pVal); }); }
    HRESULT XOR(IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrmerge::XOR(object, Ftr, MinorFragments, pVal); }); }
    HRESULT SplitWith(IMapPoints* pts, IMapFeature** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrmerge::SplitWith(object, pts, pVal); }); }
    HRESULT SeedPoint(IMapPoint** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrmerge::SeedPoint(object, pVal); }); }
    HRESULT CreateConstrainer(IDispatch** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::CreateConstrainer(object, pVal); }); }
    // The measuring and grid members below pass false, so an object of any kind reaches the
    // helper, a dimension or not. The frame sorts nothing out for them, and the helper alone
    // decides what other kinds get.
    HRESULT get_Length(double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::GetLength(object, pVal); }); }
    HRESULT put_Length(double newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrdim::PutLength(object, newVal); }); }
    HRESULT get_Bearing(double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::GetBearing(object, pVal); }); }
    HRESULT put_Bearing(double newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrdim::PutBearing(object, newVal); }); }
    HRESULT get_Effect(std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::GetEffect(object, pVal); }); }
    HRESULT put_Effect(std::int32_t newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrdim::PutEffect(object, newVal); }); }
    HRESULT get_GroundMeasurement(double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::GetGroundMeasurement(object, pVal); }); }
    HRESULT put_GroundMeasurement(double newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrdim::PutGroundMeasurement(object, newVal); }); }
    HRESULT get_MadeReferenceMeasurement(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::GetMadeReferenceMeasurement(object, pVal); }); }
    HRESULT IsFeatureInternal(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::IsFeatureInternal(object, pVal); }); }
    HRESULT ChainAndOffset(double Chain, double Offset, std::int32_t Side, std::int32_t StartAt, BSTR ShapeName, VARIANT Angle, IMapPoint** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::ChainAndOffset(object, Chain, Offset, Side, StartAt, ShapeName, Angle, pVal); }); }
    HRESULT ChainageToPoint(double X, double Y, std::int16_t StartAt, double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::ChainageToPoint(object, X, Y, StartAt, pVal); }); }
    HRESULT OffsetToPoint(double X, double Y, std::int16_t StartAt, double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::OffsetToPoint(object, X, Y, StartAt, pVal); }); }
    HRESULT SideOfPoint(double X, double Y, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::SideOfPoint(object, X, Y, pVal); }); }
    HRESULT VertexOffset(std::int32_t Index, double Offset, std::int32_t Side, IMapPoint** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdim::VertexOffset(object, Index, Offset, Side, pVal); }); }
    HRESULT IsGridded(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::IsGridded(object, pVal); }); }
    HRESULT GridParallel(double Offset, std::int16_t Side, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::GridParallel(object, Offset, Side, pVal); }); }
    HRESULT GridParallelThrough(double X, double Y, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::GridParallelThrough(object, X, Y, pVal); }); }
    HRESULT GridPerpendicular(double Offset, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::GridPerpendicular(object, Offset, pVal); }); }
    HRESULT GridPerpendicularThrough(double X, double Y, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::GridPerpendicularThrough(object, X, Y, pVal); }); }
    HRESULT ClearGrid() override { return On(false, [](clsDrawnObject& object) { return ftrdimgrid::ClearGrid(object); }); }
    HRESULT SetGridExtent(double X1, double Y1, double X2, double Y2) override { return On(false, [&](clsDrawnObject& object) { return ftrdimgrid::SetGridExtent(object, X1, Y1, X2, Y2); }); }
    HRESULT ResetGridExtent(double perpMin, double perpMax, double parMin, double parMax) override { return On(false, [&](clsDrawnObject& object) { return ftrdimgrid::ResetGridExtent(object, perpMin, perpMax, parMin, parMax); }); }
    HRESULT SetGridLimit(double perpMin, double perpMax, double parMin, double parMax) override { return On(false, [&](clsDrawnObject& object) { return ftrdimgrid::SetGridLimit(object, perpMin, perpMax, parMin, parMax); }); }
    HRESULT get_GridExtentVisible(std::int16_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::GetGridExtentVisible(object, pVal); }); }
    HRESULT put_GridExtentVisible(std::int16_t newVal) override { return On(false, [&](clsDrawnObject& object) { return ftrdimgrid::PutGridExtentVisible(object, newVal); }); }
    HRESULT IsStartFloating(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::IsStartFloating(object, pVal); }); }
    HRESULT IsEndFloating(VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::IsEndFloating(object, pVal); }); }
    HRESULT SetStartTarget(std::int32_t AID, std::int32_t FID, std::int32_t PointIndex, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::SetStartTarget(object, AID, FID, PointIndex, pVal); }); }
    HRESULT SetEndTarget(std::int32_t AID, std::int32_t FID, std::int32_t PointIndex, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::SetEndTarget(object, AID, FID, PointIndex, pVal); }); }
    HRESULT get_Targets(IMapFeatures** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimgrid::Targets(object, pVal); }); }
    // Ftr is the client's pointer, unchecked at this point: the frame vouches for this face's own
    // object and for pVal, nothing more. The same holds for the other members of this group that
    // take a feature or a rectangle.
    HRESULT Contains(IMapFeature* Ftr, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::Contains(object, Ftr, pVal); }); }
    HRESULT ContainedBy(IMapFeature* Ftr, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::ContainedBy(object, Ftr, pVal); }); }
    HRESULT Intersects(IMapFeature* Ftr, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::Intersects(object, Ftr, pVal); }); }
    HRESULT Touches(IMapFeature* Ftr, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::Touches(object, Ftr, pVal); }); }
    HRESULT Relationship(IMapFeature* Ftr, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::Relationship(object, Ftr, pVal); }); }
    HRESULT RelationshipHolds(IMapFeature* Ftr, std::int32_t rel, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::RelationshipHolds(object, Ftr, rel, pVal); }); }
    HRESULT RectRelationship(IMapRectangle* Rect, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::RectRelationship(object, Rect, pVal); }); }
    HRESULT RectRelationshipHolds(IMapRectangle* Rect, std::int32_t rel, VARIANT_BOOL* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrrel::RectRelationshipHolds(object, Rect, rel, pVal); }); }
    HRESULT AutoPosition(IMapFeature* Target, std::int32_t Flags, VARIANT Ox, VARIANT Oy) override { return On(false, [&](clsDrawnObject& object) { return ftrrel::AutoPosition(object, Target, Flags, Ox, Oy); }); }
    // One helper makes both variants, and the fourth argument tells them apart: false here, true
    // for CreateParallel3D.
    HRESULT CreateParallel(double Offset, std::int32_t Side, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::CreateParallel(object, Offset, Side, false, pVal); }); }
    HRESULT CreateParallel3D(double Offset, std::int32_t Side, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::CreateParallel(object, Offset, Side, true, pVal); }); }
    HRESULT CreateParallelBetween(double Offset, std::int32_t Side, double start, double end, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::CreateParallelBetween(object, Offset, Side, start, end, pVal); }); }
    HRESULT Plus(double Measurement, std::int32_t Side) override { return On(false, [&](clsDrawnObject& object) { return ftrdimcmd::Plus(object, Measurement, Side); }); }
    HRESULT PlusPoint(double Measurement, std::int32_t Side, IMapPoint** pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::PlusPoint(object, Measurement, Side, pVal); }); }
    HRESULT GetPlusCount(std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::GetPlusCount(object, pVal); }); }
    HRESULT GetPlusTotalMeasurement(double* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::GetPlusTotalMeasurement(object, pVal); }); }
    HRESULT ResetPlusInfo() override { return On(false, [](clsDrawnObject& object) { return ftrdimcmd::ResetPlusInfo(object); }); }
    HRESULT Rectangle(double Offset, std::int32_t Side, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::Rectangle(object, Offset, Side, pVal); }); }
    HRESULT RectangleTap(std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::RectangleTap(object, pVal); }); }
    HRESULT Divide(std::int32_t NumberOfUnits, std::int32_t DivideType, BSTR ShapeName, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::Divide(object, NumberOfUnits, DivideType, ShapeName, pVal); }); }
    HRESULT Check(std::int16_t CheckType, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::Check(object, CheckType, pVal); }); }
    HRESULT SquareToSelf(std::int16_t SquareType, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::SquareToSelf(object, SquareType, pVal); }); }
    HRESULT SquareToAlignment(std::int16_t SquareType, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::SquareToAlignment(object, SquareType, pVal); }); }
    HRESULT SquareToReference(std::int16_t SquareType, double X1, double Y1, double X2, double Y2, std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::SquareToReference(object, SquareType, X1, Y1, X2, Y2, pVal); }); }
    // The body ends with the helper's call and does not touch the object again. That matters in
    // this member and in Delete, where the object need not be the face's any longer once the
    // helper is back.
    HRESULT Del() override { return On(false, [](clsDrawnObject& object) { return ftrdimcmd::Del(object); }); }
    HRESULT Delete() override { return On(false, [](clsDrawnObject& object) { return ftrdimcmd::Delete(object); }); }
    HRESULT MoveEnd(std::int32_t* pVal) override { return On(false, pVal, [&](clsDrawnObject& object) { return ftrdimcmd::MoveEnd(object, pVal); }); }

protected:
    // With each new object the face takes the current document's world data source (none
    // without a current document).
    void OnObjectTaken(clsDrawnObject* object) const override { m_Doc.Reset(object ? GetCurrentDoc() : nullptr); }

private:
    // The object the members act on: the wrapper's current one, so a face whose wrapper
    // detached (the object removed or destroyed) reaches nothing.
    clsDrawnObject* Object() const { return FaceObject(); }
    // Asked afresh at every use and not stored, so that no data set pointer is kept from one call
    // to the next. Null is a normal answer, for a face that had no current document or whose
    // document has gone, and the callers test for it and then simply leave the data set alone.
    clsDataset* DataSource() const {
        clsCoreDoc* doc = m_Doc.Get();
        return doc ? doc->GetWorldDataSource() : nullptr;
    }

    // The frame of every member: E_FAIL without an object, E_NOTIMPL on a dimension for the
    // members that do not apply to one.
    template <class F>
    HRESULT On(bool dimensionTest, F&& body) {
        // Opened before anything else, so that looking up the object and running the body both
        // happen inside it. It closes when the body has returned and its status is fixed.
        clsMemberFrame frame;
        clsDrawnObject* object = Object();
        // The tests have an order that clients can observe: first a missing object, then a
        // dimension, then a null result pointer. A detached face called with a null pVal therefore
        // answers E_FAIL and not E_POINTER.
        if (!object) return E_FAIL;
        // Goes by IsKindOf and not by the exact class, so kinds derived from the dimension are
        // refused as well.
        if (dimensionTest && object->IsKindOf(CLASSID_DIMENSION)) return com::E_NOTIMPL;
        // The last use of the object. A body may replace it, as Mutate does, so nothing that needs
        // the reference may be added after this call.
        return body(*object);
    }
    template <class T, class F>
    HRESULT On(bool dimensionTest, T* out, F&& body) {
        // The result pointer is tested inside the body handed to the other overload, so its
        // refusals come first and are written in one place. A body that runs through here may
        // write to *out without a test of its own.
        return On(dimensionTest, [&](clsDrawnObject& object) -> HRESULT {
            if (!out) return com::E_POINTER;
            return body(object);
        });
    }

    // Members of the text kinds (text, annotation): other kinds read the neutral value and
    // change nothing, and still succeed.
    static clsText* TextOf(clsDrawnObject& object) {
        // static_cast checks nothing by itself, so the kind must be established first. Null means
        // the object is no text, and TextRead and TextWrite turn that into the neutral value or
        // into doing nothing.
        return object.IsKindOf(CLASSID_TEXT) ? static_cast<clsText*>(&object) : nullptr;
    }
    // T is deduced from out and from neutral, and both must give the same type. This is why
    // callers write std::int32_t{0}, VARIANT_BOOL{0} or BSTR{}: a plain 0 for a VARIANT_BOOL
    // result would deduce int next to short and not compile.
    template <class T, class F>
    HRESULT TextRead(T* out, T neutral, F&& read) {
        return On(false, out, [&](clsDrawnObject& object) {
            clsText* text = TextOf(object);
            *out = text ? read(*text) : neutral;
            // S_OK for a symbol or a polyline as well as for a text. A client cannot tell a
            // neutral value from a stored one by the status and has to ask IsKindOf first.
            return S_OK;
        });
    }
    template <class F>
    HRESULT TextWrite(F&& write) {
        return On(false, [&](clsDrawnObject& object) {
            // Whatever write returns is dropped, so a setter that is refused deeper down still
            // looks like a success to the client. Writing to an object that is no text ends in the
            // same S_OK.
            if (clsText* text = TextOf(object)) write(*text);
            return S_OK;
        });
    }
    // An ordinate of point Index as the core reads it into the empty point, in interface units.
    template <class F>
    HRESULT PointRead(std::int32_t index, double* out, F&& ordinate) {
        // Reads the whole point for each ordinate, so a client that asks for X, Y and Z of one
        // vertex makes three reads, and a change in between shows up in the later ones.
        return On(false, out, [&](clsDrawnObject& object) {
            // These starting values are what the client sees if GetPoint leaves the point
            // unwritten: 0 for X and Y, and the unassigned value for Z, passed through
            // ToInterfaceUnits like any other. Points below starts from the unassigned value in
            // all three ordinates, so the two answer differently for such an index.
            clsDPoint point(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
            object.GetPoint(index, &point);
            *out = ToInterfaceUnits(ordinate(point));
            // GetPoint's own answer is not looked at, so an index without a point ends in S_OK
            // too.
            return S_OK;
        });
    }
    template <class F>
    HRESULT OriginRead(double* out, F&& ordinate) {
        // The same road as PointRead, for the object's origin: start from a point without a
        // height, let the core fill it, then convert the single ordinate that was asked for.
        return On(false, out, [&](clsDrawnObject& object) {
            clsDPoint origin(0.0, 0.0, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
            object.CopyOrigin(&origin);
            *out = ToInterfaceUnits(ordinate(origin));
            return S_OK;
        });
    }
    template <class F>
    HRESULT BoundsRead(double* out, F&& measure) {
        // The type below is written ::Rectangle because inside this class the plain name finds the
        // member function Rectangle. The width or height is worked out in core units first and
        // converted once, as a length.
        return On(false, out, [&](clsDrawnObject& object) {
            ::Rectangle bounds;
            object.GetBounds(&bounds);
            *out = ToInterfaceUnits(measure(bounds));
            return S_OK;
        });
    }
    // Core font size per interface font unit: the face's document's, else the current one's;
    // a new document's without either.
    double FontUnits() const {
        // The order matters for a face that outlives a change of current document: as long as its
        // own document lives, sizes are converted by that one's factor, and the current document
        // is just the stand-by.
        clsCoreDoc* doc = m_Doc.Get();
        if (!doc) doc = GetCurrentDoc();
        return doc ? doc->GetFontUnits() : FONT_SIZE_SCALE;
    }

    // The core's change cycle keeps the feature out of the spatial data set while it changes.
    void BeforeChange(std::int32_t id, std::int32_t areaID, std::int32_t) override {
        // The feature is removed by its key, so this has to run while the data set still files it
        // under the id and area given here. Note the order, id before area, the reverse of
        // ChangeID's. Without a data source there is nothing to remove and the change goes on.
        if (clsDataset* source = DataSource()) source->RemoveFeatureByID(id, areaID, nullptr);
    }
    void AfterChange(clsDrawnObject* object) override {
        // Files the object as it is after the change, with its new key and shape. It takes the
        // object from the argument and not from the face, so it works on what the core reports as
        // the outcome.
        if (clsDataset* source = DataSource()) source->AddFeature(object);
    }

    // The document whose world data source the face uses, linked weakly: a document deleted
    // while the face lives leaves it no data source.
    mutable clsWeakLink<clsCoreDoc> m_Doc;
};

// ---- Class and identity ----

HRESULT clsIMapFeatureImpl::get_ClassID(std::int32_t* pVal) {
    // The object's exact class. To learn whether it belongs to a broader kind, a client uses
    // IsKindOf, which also accepts the classes it derives from.
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = object.GetClassID();
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::IsKindOf(std::int32_t ClassID, VARIANT_BOOL* pVal) {
    // Answers with the automation constants, where true is -1. A script that applies Not to the
    // result depends on that: Not -1 is 0, while Not 1 would be -2 and still count as true.
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = object.IsKindOf(ClassID) ? com::VARIANT_TRUE : com::VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::get_ID(std::int32_t* pVal) {
    // An ID that has not been assigned comes back as UNASSIGNED_LONG, the value EndImport tests
    // for, and with S_OK. A fresh copy from Duplicate reads 0 here instead, and its area is the
    // part that shows it belongs nowhere yet.
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = object.GetID();
        return S_OK;
    });
}

// The field only: no notification, no undo step.
HRESULT clsIMapFeatureImpl::put_ID(std::int32_t newVal) {
    return On(true, [&](clsDrawnObject& object) {
        // The data set removes features by ID and area, and this member tells it nothing. ChangeID
        // is the one that passes the face as observer, and so the one for a feature that is
        // already filed.
        object.SetID(newVal);
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::get_AreaID(std::int32_t* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = object.GetAreaID();
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::put_AreaID(std::int32_t newVal) {
    return On(true, [&](clsDrawnObject& object) {
        // Like put_ID, a write to one half of the key alone, outside any change cycle. For a copy
        // or a new feature that is not yet filed, this is enough.
        object.SetAreaID(newVal);
        return S_OK;
    });
}

// The core's answer is not passed on: scripts are written against S_OK.
HRESULT clsIMapFeatureImpl::ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) {
    return On(true, [&](clsDrawnObject& object) {
        // The core wants the address of a pointer to the object. The local is not read again
        // afterwards, whatever the call leaves in it: the next member call asks the wrapper for
        // the object anew.
        clsDrawnObject* slot = &object;
        clsDrawnObject::ChangeID(&slot, this, NewAreaID, NewFeatureID);
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::get_Timestamp(double* pVal) {
    // The stamp counts seconds, an OLE date counts days with the time of day as the fraction, so a
    // difference of 43200 seconds between two stamps reads as 0.5 between their dates.
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = TimeToOleDate(static_cast<std::time_t>(object.GetTimestamp().GetValue()));
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::put_Timestamp(double newVal) {
    return On(false, [&](clsDrawnObject& object) {
        // A date the stamp cannot hold is refused and the stamp kept.
        std::uint32_t seconds = 0;
        // The check comes before the object is touched, so a refused date changes nothing.
        // Thirty-two unsigned bits of seconds span about 136 years, while a double can name dates
        // far outside that, negative ones included.
        if (!OleDateToStampSeconds(newVal, &seconds)) return com::E_INVALIDARG;
        object.SetTimestamp(clsTimestamp(seconds));
        return S_OK;
    });
}

// ---- Notifications ----

HRESULT clsIMapFeatureImpl::Changed() {
    // Changed and PropertyChanged call the object's own methods of the same name and report S_OK
    // whatever comes of it. Dimensions are accepted, unlike in the members that open and close a
    // change cycle.
    return On(false, [&](clsDrawnObject& object) {
        object.Changed();
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::PropertyChanged(std::int32_t PropertySet) {
    return On(false, [&](clsDrawnObject& object) {
        object.PropertyChanged(PropertySet);
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::Touch() {
    return On(false, [&](clsDrawnObject& object) {
        // Announces a geometry change although this member makes none, for a client that wants
        // listeners to look at the feature again. The second argument is null, so the notification
        // carries no further data.
        object.NotifyChange(NOTIFY_GEOMETRY_CHANGED, nullptr);
        return S_OK;
    });
}

// The status goes back in the result; the member succeeds whatever it is.
HRESULT clsIMapFeatureImpl::Reassign(std::int32_t* pVal) {
    // Two answers have to be read: the HRESULT says whether the object could be asked at all, and
    // pVal whether the reassignment worked.
    return On(true, pVal, [&](clsDrawnObject& object) {
        *pVal = object.Reassign(0);
        return S_OK;
    });
}

// ---- Change cycle ----

// The core's answer is not passed on; the pairing with EndChange is the client's.
HRESULT clsIMapFeatureImpl::BeginChange(VARIANT FireOperationEvents) {
    return On(true, [&](clsDrawnObject& object) {
        clsDrawnObject* slot = &object;
        // Passing this makes the face the observer of the cycle, so that BeforeChange takes the
        // feature out of the data set. Until EndChange it is missing there, and searches over that
        // data set do not find it. A client that stops halfway leaves the feature unfiled.
        clsDrawnObject::BeginChange(&slot, this, FireFlag(FireOperationEvents));
        return S_OK;
    });
}

// The parent handed to a new feature's assignment is the engine feature in the argument;
// anything else, or none, is no parent.
HRESULT clsIMapFeatureImpl::EndChange(VARIANT parent) {
    return On(true, [&](clsDrawnObject& object) {
        clsDrawnObject* slot = &object;
        // The counterpart of BeginChange: with the same observer, AfterChange files the feature
        // again under its present key and shape. It is also the step that ends the absence left
        // behind by Mutate. The parent is resolved to a core object before the call, so the core
        // sees no variant.
        clsDrawnObject::EndChange(&slot, this, FeatureIn(parent));
        return S_OK;
    });
}

// A feature made by an import joins the document's import batch once it has both IDs; the
// host is asked for them first. Left out, it is reported and the member still succeeds.
HRESULT clsIMapFeatureImpl::EndImport() {
    return On(true, [&](clsDrawnObject& object) {
        // A lambda and not a stored flag, because the answer can change during this member: it is
        // asked before the notification and again after it. It captures the object by reference
        // and reads both IDs live each time.
        const auto unassigned = [&] {
            return object.GetAreaID() == UNASSIGNED_LONG || object.GetID() == UNASSIGNED_LONG;
        };
        // May be null. The member then asks no host for IDs and adds the feature to no list, but
        // it still reports missing IDs and still answers S_OK.
        clsCoreDoc* doc = GetCurrentDoc();
        if (unassigned()) {
            const bool area = object.GetAreaID() == UNASSIGNED_LONG;
            const bool id = object.GetID() == UNASSIGNED_LONG;
            // At least one ID is known to be missing in this branch, so the last message can name
            // the feature ID without a test: neither both nor the area alone is the case. The two
            // flags were read before the notification, so the message describes the state the
            // feature arrived in.
            CORE_REPORT(CORE_ERROR, area && id ? "EndImport called for a feature with Unassigned Area and Feature IDs"
                                    : area     ? "EndImport called for a feature with Unassigned Area ID"
                                               : "EndImport called for a feature with Unassigned Feature ID");
            if (doc) {
                // Lives on this stack frame, so a listener may use it during the notification and
                // must not keep its address. The listener can set the IDs through the object
                // pointer inside it, which is the point of the call.
                clsFeatureAdded added{&object, nullptr};
                doc->Notify(NOTIFY_FEATURE_ADDED, &added);
            }
            // The second look, after the host had its chance. A host that filled in just the area
            // leaves the ID unassigned, and the feature stays out of the import list.
            if (unassigned()) {
                CORE_REPORT(CORE_ERROR, "Please Assign IDs! Not Adding this feature");
                return S_OK;
            }
        }
        // Reached by features with both IDs, so one that is turned away keeps its points as they
        // were. It comes before the hand-over, so the document receives the feature in its final
        // form.
        object.CompactPoints();
        if (doc) doc->AddToImportList(&object);
        return S_OK;
    });
}

// A copy outside every area (area unassigned, ID 0) with the document's display properties;
// it enters the document through BeginChange and EndChange. S_FALSE and null when the
// object cannot be copied. A user object offers no copy of its own (its class has no
// Clone): E_NOTIMPL, as for the members that do not apply to a kind.
HRESULT clsIMapFeatureImpl::Duplicate(IMapFeature** pVal) {
    // The result is cleared before the first way out, so null also accompanies E_NOTIMPL and
    // S_FALSE, and a client never finds a stale pointer there. The argument is known to be
    // non-null by then, as On has tested it.
    return On(true, pVal, [&](clsDrawnObject& object) {
        *pVal = nullptr;
        if (object.IsKindOf(CLASSID_USER_OBJECT)) return com::E_NOTIMPL;
        clsDrawnObject* clone = object.Clone();
        // S_FALSE is a success code: a client that tests with SUCCEEDED alone goes on with a null
        // pointer, so it has to look at the pointer as well.
        if (!clone) return S_FALSE;
        // Sets the key whatever Clone has put there, before any client can see the copy. A copy
        // that kept the original's area and ID would be taken for the original wherever features
        // are found by key.
        clone->SetAreaID(UNASSIGNED_LONG);
        clone->SetID(0);
        clsCoreDoc* doc = GetCurrentDoc();
        // The document's property map replaces the properties that came with the clone. Without a
        // current document, or with one that has no map, the clone keeps its own.
        if (doc && doc->GetPropertyMap()) clone->SetProperties(*doc->GetPropertyMap());
        // Settles who owns the copy. If a wrapper was made, it looks after the copy, even when the
        // query for the interface failed, so deleting the copy here would pull it from under its
        // wrapper. If there is no wrapper and the call failed, nobody else knows the copy and it
        // is deleted on the spot.
        const HRESULT hr = GetObjectInterface(clone, IID_IMapFeature, reinterpret_cast<void**>(pVal));
        // Nobody holds the copy yet: it goes with the client's last reference unless a
        // document takes it.
        if (clsObjectWrapper* wrapper = ObjectWrapperOf(clone)) wrapper->KeepUntilHandedOver();
        else if (FAILED(hr)) delete clone;
        return hr;
    });
}

// The feature becomes its conversion to the kind, keeping its identity; the replacement
// stays out of the spatial data set until EndChange.
HRESULT clsIMapFeatureImpl::Mutate(std::int32_t ClassID) {
    return On(true, [&](clsDrawnObject& object) -> HRESULT {
        // Compares the exact class and leaves before anything is touched: no operation, no undo
        // step, and the feature stays in the data set if it was there. After a real conversion it
        // is out of the data set until EndChange.
        if (ClassID == object.GetClassID()) return S_OK;
        // User objects and other drawn objects that are no features have no conversions.
        if (!object.IsKindOf(CLASSID_FEATURE) || object.IsKindOf(CLASSID_USER_OBJECT)) return E_FAIL;
        // The cast is valid because the test just above has let through features only; a drawn
        // object of another kind has already been answered with E_FAIL.
        auto& feature = static_cast<clsFeature&>(object);
        // A conversion answers in one of two ways: a single object in converted, or a list of
        // pieces for polylines. At most one of the two is filled by the switch. The unique_ptr
        // frees the list but not the pieces in it, so each way out has to account for those.
        clsDrawnObject* converted = nullptr;
        std::unique_ptr<clsList> list;
        // A class that has no case here makes nothing, which none picks up below, and the member
        // ends in E_FAIL with the feature as it was.
        switch (ClassID) {
            case CLASSID_POLYLINE: list.reset(feature.ToPolylines(MUTATE_CURVE_POINTS)); break;
            case CLASSID_CIRCULAR_ARC: converted = feature.ToArc(); break;
            case CLASSID_NT_POLYGON: converted = feature.ToNTPolygon(); break;
            default: break;
        }
        // GetAt writes through a pointer, so the local starts as null for the case that nothing is
        // written. Deleting such a null is harmless.
        const auto listed = [&](std::int32_t i) {
            clsDrawnObject* item = nullptr;
            list->GetAt(i, &item);
            return item;
        };
        // Worked out before the data set, the undo manager or the document is touched, so that a
        // conversion without a result has no side effects. A list that is there but empty counts
        // as no result, like a missing one.
        const bool none = !converted && (!list || list->GetCount() == 0);
        clsCoreDoc* doc = GetCurrentDoc();
        // The document replaces only a feature its world holds: one that BeginChange (or an
        // earlier Mutate) took out goes back in first, once there is something to put in its
        // place. A new feature has no place to be replaced in and is left as it is.
        if (!none && doc && !doc->HoldsFeature(&object) && object.GetAreaID() != UNASSIGNED_LONG &&
            object.GetID() != UNASSIGNED_LONG)
            if (clsDataset* source = DataSource()) source->AddFeature(&object);
        // HoldsFeature is asked a second time on purpose: the step before may just have put the
        // feature back. A feature with an unassigned ID or area was not put back, so it fails here
        // and the objects made for it are deleted.
        if (none || !doc || !doc->HoldsFeature(&object)) {
            // Nothing to put in place, or nowhere to put it: what was made goes.
            delete converted;
            // The list would free itself but not its pieces, so they are deleted one by one while
            // it still exists. The loop condition tests the list first, as the other conversions
            // leave it null.
            for (std::int32_t i = 0; list && i < list->GetCount(); ++i) delete listed(i);
            return E_FAIL;
        }
        // Copied now because the removal at the end needs the key at a time when object may no
        // longer be the feature in the document.
        const std::int32_t id = object.GetID();
        const std::int32_t areaID = object.GetAreaID();
        clsUndoManager& undo = doc->GetUndoManager();
        // Operation outside, undo step inside, and both are closed in the reverse order below. The
        // replacement and any additional pieces fall into one undo step, so a single undo takes
        // the whole conversion back. A return added between the two ends would leave both open.
        doc->BeginOperation(OPERATION_MUTATE);
        undo.Begin(UNDO_FEATURE_CHANGE);
        // With three pieces, the first becomes the replacement and leaves the list, and the loop
        // then finds the other two at positions 0 and 1 and adds them as features of their own. If
        // the first stayed in the list, it would be both assigned and used as the replacement.
        if (list && list->GetCount() > 0) {
            converted = listed(0);
            list->RemoveAt(0);
            for (std::int32_t i = 0; i < list->GetCount(); ++i)
                doc->AssignFeatureUndoable(listed(i), converted, UNDO_FEATURE_CHANGE, 0);
        }
        // Frees the emptied container alone. The pieces assigned in the loop belong to the
        // document now, so they must not be deleted here as they are on the failure path.
        list.reset();
        // A conversion that answers the object itself leaves nothing to replace, and the document
        // is not asked. Otherwise, after this line, object may not be relied on, which is why the
        // rest of the member goes by the copied key.
        if (converted && converted != &object) doc->MutateFeature(&object, converted, 1);
        undo.End();
        doc->EndOperation();
        // The wrapper follows the replacement now; so does this face, before any other call
        // can reach the replaced object.
        Object();
        // The data source is asked for after the face has taken the replacement, since taking an
        // object links the face to the current document anew. Removing by the old key reaches the
        // replacement, as it has kept the identity, and EndChange can then file it without a
        // second entry.
        if (clsDataset* source = DataSource()) source->RemoveFeatureByID(id, areaID, nullptr);
        return S_OK;
    });
}

// ---- Points and placement ----

HRESULT clsIMapFeatureImpl::get_PointsList(IMapPoints** pVal) {
    // Refuses dimensions, while Points below serves them with a copy: a list that edits a
    // dimension's points would have nothing to write to, as they are worked out and not stored.
    return On(true, pVal, [&](clsDrawnObject& object) {
        // Linked through the wrapper, so the collection never outlives the geometry it edits.
        *pVal = NewMapPointsOfFeature(&object);
        return S_OK;
    });
}

// A dimension's points are worked out from its targets: a copy, not a live point. One it
// does not have comes out with no value in any ordinate.
HRESULT clsIMapFeatureImpl::Points(std::int32_t Index, IMapPoint** pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) {
        if (object.IsKindOf(CLASSID_DIMENSION)) {
            // Starts with no value in any ordinate, so an index the dimension does not have can be
            // recognised, where 0 would look like a real position.
            clsDPoint point(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
            object.GetPoint(Index, &point);
            *pVal = NewMapPoint(point);
        } else {
            *pVal = NewMapPointOfFeature(&object, Index);
        }
        // The status does not depend on what the makers returned, so a client should test the
        // pointer before using it.
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::get_CharSize(std::int16_t* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = object.GetCharSize();
        return S_OK;
    });
}

// Told even when the size is unchanged: listeners redraw on it.
HRESULT clsIMapFeatureImpl::put_CharSize(std::int16_t newVal) {
    return On(false, [&](clsDrawnObject& object) {
        // Keeps the low byte, so the range is -128 to 127: 100 is stored as it is, 200 becomes -56
        // and 300 becomes 44. get_CharSize then returns the stored value, not the one that was
        // passed in.
        object.SetCharSize(static_cast<std::int8_t>(newVal));
        // Sent after the new size is stored, so a listener that asks the object gets the new
        // value. The object is its own notification argument.
        object.Notify(NOTIFY_CHAR_SIZE_CHANGED, &object);
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::get_ClosedFlag(VARIANT_BOOL* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = ToVariantBool(object.IsClosed());
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::put_ClosedFlag(VARIANT_BOOL newVal) {
    return On(false, [&](clsDrawnObject& object) {
        // Sets the flag on the object and does nothing else here; a client that wants the step to
        // go through the undo helper uses Open or Close.
        object.SetClosed(FromVariantBool(newVal));
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::get_Is3D(VARIANT_BOOL* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) {
        *pVal = ToVariantBool(object.Is3D());
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::MoveTo(double X, double Y) {
    return On(true, [&](clsDrawnObject& object) {
        // The object gets one point in core units. Its Z is whatever CorePointFromXY gives for two
        // ordinates, and MoveTo3D exists to set it.
        object.MoveTo(CorePointFromXY(X, Y));
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::MoveTo3D(double X, double Y, double Z) {
    return On(true, [&](clsDrawnObject& object) {
        // X and Y are converted together by the helper, so Z has to be converted separately.
        // Assigned unconverted, it would be an interface value next to two core ones, and the
        // height would be off by the unit factor.
        clsDPoint point = CorePointFromXY(X, Y);
        point.z = ToCoreUnits(Z);
        object.MoveTo(point);
        return S_OK;
    });
}

// No index is checked: the core's read decides what an index outside the points gives.
HRESULT clsIMapFeatureImpl::get_PointX(std::int32_t Index, double* pVal) {
    return PointRead(Index, pVal, [](const clsDPoint& p) { return p.x; });
}
HRESULT clsIMapFeatureImpl::get_PointY(std::int32_t Index, double* pVal) {
    return PointRead(Index, pVal, [](const clsDPoint& p) { return p.y; });
}
HRESULT clsIMapFeatureImpl::get_PointZ(std::int32_t Index, double* pVal) {
    return PointRead(Index, pVal, [](const clsDPoint& p) { return p.z; });
}

HRESULT clsIMapFeatureImpl::get_OriginX(double* pVal) {
    return OriginRead(pVal, [](const clsDPoint& p) { return p.x; });
}
HRESULT clsIMapFeatureImpl::get_OriginY(double* pVal) {
    return OriginRead(pVal, [](const clsDPoint& p) { return p.y; });
}
HRESULT clsIMapFeatureImpl::get_OriginZ(double* pVal) {
    return OriginRead(pVal, [](const clsDPoint& p) { return p.z; });
}

// The drawn object's bounds, which every kind has: a user object is served too.
HRESULT clsIMapFeatureImpl::get_Width(double* pVal) {
    return BoundsRead(pVal, [](const ::Rectangle& r) { return r.Width(); });
}
HRESULT clsIMapFeatureImpl::get_Height(double* pVal) {
    return BoundsRead(pVal, [](const ::Rectangle& r) { return r.Height(); });
}

// ---- Vertices (OAFTR_VERTEX) ----

HRESULT clsIMapFeatureImpl::get_Count(std::int32_t* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::Count(object, pVal); });
}
HRESULT clsIMapFeatureImpl::IndexOf(double X, double Y, std::int32_t* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::IndexOf(object, X, Y, pVal); });
}
HRESULT clsIMapFeatureImpl::IndexOfNearest(double X, double Y, VARIANT* dist, std::int32_t* pVal) {
    // dist goes on untouched, by reference and possibly missing, since the helper is the one that
    // writes the distance into it. SegmentNearest does the same, and both are reached by scripts
    // through the Nearest template below.
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::IndexOfNearest(object, X, Y, dist, pVal); });
}
HRESULT clsIMapFeatureImpl::SegmentNearest(double X, double Y, VARIANT* dist, std::int32_t* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::SegmentNearest(object, X, Y, dist, pVal); });
}
HRESULT clsIMapFeatureImpl::DistanceTo(double X, double Y, double* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::DistanceTo(object, X, Y, pVal); });
}
HRESULT clsIMapFeatureImpl::SpanLength(std::int32_t StartIndex, std::int32_t EndIndex, double* pVal) {
    return On(false, pVal,
              [&](clsDrawnObject& object) { return ftrvertex::SpanLength(object, StartIndex, EndIndex, pVal); });
}
HRESULT clsIMapFeatureImpl::ContainsPoint(double X, double Y, VARIANT_BOOL* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::ContainsPoint(object, X, Y, pVal); });
}
HRESULT clsIMapFeatureImpl::OccurancesOf(double X, double Y, double Z, std::int32_t* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::OccurancesOf(object, X, Y, Z, pVal); });
}
HRESULT clsIMapFeatureImpl::GetIntersections(IMapPoint* LineEnd1, IMapPoint* LineEnd2, IMapPoints** pVal) {
    return On(false, pVal,
              [&](clsDrawnObject& object) { return ftrvertex::GetIntersections(object, LineEnd1, LineEnd2, pVal); });
}
HRESULT clsIMapFeatureImpl::Add(double X, double Y, IMapPoint** pVal) {
    // Shares its helper with Add3D. The unassigned value says that the vertex has no height;
    // passing 0.0 would give it a height of zero, which is a different thing.
    return On(false, pVal,
              [&](clsDrawnObject& object) { return ftrvertex::Add(object, X, Y, UNASSIGNED_DOUBLE, pVal); });
}
HRESULT clsIMapFeatureImpl::Add3D(double X, double Y, double Z, IMapPoint** pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) { return ftrvertex::Add(object, X, Y, Z, pVal); });
}
HRESULT clsIMapFeatureImpl::AppendPoint(double X, double Y, double Z) {
    return On(false, [&](clsDrawnObject& object) { return ftrvertex::AppendPoint(object, X, Y, Z); });
}
HRESULT clsIMapFeatureImpl::InsertPointAt(double X, double Y, double Z, std::int32_t Index) {
    // The helper takes the index last, as the interface does, after three doubles. An index put in
    // front would convert without an error and end up as an ordinate.
    return On(false, [&](clsDrawnObject& object) { return ftrvertex::InsertPointAt(object, X, Y, Z, Index); });
}
HRESULT clsIMapFeatureImpl::Remove(std::int32_t Index) {
    return On(false, [&](clsDrawnObject& object) { return ftrvertex::Remove(object, Index); });
}
HRESULT clsIMapFeatureImpl::MovePointTo(double X, double Y, double Z, std::int32_t Index) {
    return On(false, [&](clsDrawnObject& object) { return ftrvertex::MovePointTo(object, X, Y, Z, Index); });
}
HRESULT clsIMapFeatureImpl::TranslateBy(double X, double Y) {
    return On(false, [&](clsDrawnObject& object) { return ftrvertex::TranslateBy(object, X, Y); });
}
// The number names a transform only through the table of those handed out: it is never
// taken for an address.
HRESULT clsIMapFeatureImpl::Transform(std::int32_t xyt) {
    // The parameter is 32 bits wide and could not carry an address in a 64-bit process in any
    // case, so the look-up is what connects the number with an object.
    return On(false, [&](clsDrawnObject& object) { return ftrvertex::Transform(object, FindHandedOutTransform(xyt)); });
}
HRESULT clsIMapFeatureImpl::MoveToTap() {
    return On(false, [&](clsDrawnObject& object) { return ftrvertex::MoveToTap(object); });
}

// ---- Text and font ----

HRESULT clsIMapFeatureImpl::get_Text(BSTR* pVal) {
    // BSTR{} is a null BSTR, which by COM convention stands for the empty string, so a client can
    // treat it like any other text. A string that does come back is the caller's to free.
    return TextRead(pVal, BSTR{}, [](clsText& text) { return maptext::GetText(text); });
}

HRESULT clsIMapFeatureImpl::put_Text(BSTR newVal) {
    return TextWrite([&](clsText& text) { maptext::SetText(text, newVal); });
}

HRESULT clsIMapFeatureImpl::get_HAlign(std::int32_t* pVal) {
    // Reads as 0 for an object that is no text, so a 0 alone does not prove an alignment was set.
    return TextRead(pVal, std::int32_t{0}, [](clsText& text) { return text.GetHAlignment(); });
}

HRESULT clsIMapFeatureImpl::put_HAlign(std::int32_t newVal) {
    return TextWrite([&](clsText& text) { maptext::SetHAlignment(text, newVal); });
}

HRESULT clsIMapFeatureImpl::get_VAlign(std::int32_t* pVal) {
    return TextRead(pVal, std::int32_t{0}, [](clsText& text) { return text.GetVAlignment(); });
}

HRESULT clsIMapFeatureImpl::put_VAlign(std::int32_t newVal) {
    return TextWrite([&](clsText& text) { maptext::SetVAlignment(text, newVal); });
}

// The angle members go by the exact class: kinds derived from these keep their own angles.
HRESULT clsIMapFeatureImpl::get_Angle(double* pVal) {
    return On(false, pVal, [&](clsDrawnObject& object) {
        // A switch on the exact class replaces TextOf here, and this is the difference to the
        // other text members: a class derived from text or symbol falls into the default and reads
        // 0.0. The casts are valid because each case names the class it casts to, or one built on
        // clsText.
        switch (object.GetClassID()) {
            // A symbol keeps its angle in binary form, so it is converted on the way out here and
            // on the way in by put_Angle. Texts leave that to maptext, which takes and gives the
            // interface's value.
            case CLASSID_SYMBOL: *pVal = BinaryAngleToDegrees(static_cast<clsSymbol&>(object).GetAngle()); break;
            case CLASSID_TEXT:
            case CLASSID_ANNOTATION: *pVal = maptext::GetAngle(static_cast<clsText&>(object)); break;
            default: *pVal = 0.0; break;
        }
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::put_Angle(double newVal) {
    return On(false, [&](clsDrawnObject& object) {
        switch (object.GetClassID()) {
            case CLASSID_SYMBOL: static_cast<clsSymbol&>(object).SetAngle(DegreesToBinaryAngle(newVal)); break;
            case CLASSID_TEXT:
            case CLASSID_ANNOTATION: maptext::SetAngle(static_cast<clsText&>(object), newVal); break;
            // Other kinds ignore the new angle and still answer S_OK, the same rule as in
            // TextWrite.
            default: break;
        }
        return S_OK;
    });
}

HRESULT clsIMapFeatureImpl::get_FontName(BSTR* pVal) {
    return TextRead(pVal, BSTR{}, [](clsText& text) { return maptext::GetFontName(text); });
}

HRESULT clsIMapFeatureImpl::put_FontName(BSTR newVal) {
    return TextWrite([&](clsText& text) { maptext::SetFontName(text, newVal); });
}

HRESULT clsIMapFeatureImpl::get_FontCode(std::int32_t* pVal) {
    return TextRead(pVal, std::int32_t{0}, [](clsText& text) { return text.GetFontCode(); });
}

HRESULT clsIMapFeatureImpl::put_FontCode(std::int32_t newVal) {
    // Code and weight are set on the text directly, where most of the other text setters go
    // through maptext. No range is checked at this level.
    return TextWrite([&](clsText& text) { text.SetFontCode(newVal); });
}

// Font sizes cross in the document's font units, not in the unit factor.
HRESULT clsIMapFeatureImpl::get_FontSize(double* pVal) {
    // FontUnits is asked inside the lambda, so a document is looked up just when there is a text
    // to read. put_FontSize passes the same factor, which keeps reading and writing in step as
    // long as the document stays the same.
    return TextRead(pVal, 0.0, [&](clsText& text) { return maptext::GetFontSize(text, FontUnits()); });
}

HRESULT clsIMapFeatureImpl::put_FontSize(double newVal) {
    return TextWrite([&](clsText& text) { maptext::SetFontSize(text, newVal, FontUnits()); });
}

HRESULT clsIMapFeatureImpl::get_CharSpacing(double* pVal) {
    return TextRead(pVal, 0.0, [](clsText& text) { return maptext::GetCharacterSpacing(text); });
}

HRESULT clsIMapFeatureImpl::put_CharSpacing(double newVal) {
    return TextWrite([&](clsText& text) { maptext::SetCharacterSpacing(text, newVal); });
}

HRESULT clsIMapFeatureImpl::get_TextWidth(double* pVal) {
    return TextRead(pVal, 0.0, [](clsText& text) { return maptext::GetTextWidth(text); });
}

HRESULT clsIMapFeatureImpl::put_TextWidth(double newVal) {
    return TextWrite([&](clsText& text) { maptext::SetTextWidth(text, newVal); });
}

HRESULT clsIMapFeatureImpl::get_FontWeight(std::int32_t* pVal) {
    return TextRead(pVal, std::int32_t{0}, [](clsText& text) { return text.GetFontWeight(); });
}

HRESULT clsIMapFeatureImpl::put_FontWeight(std::int32_t newVal) {
    return TextWrite([&](clsText& text) { text.SetFontWeight(newVal); });
}

HRESULT clsIMapFeatureImpl::get_FontItalic(VARIANT_BOOL* pVal) {
    return TextRead(pVal, VARIANT_BOOL{0}, [](clsText& text) { return maptext::GetFontItalic(text); });
}

HRESULT clsIMapFeatureImpl::put_FontItalic(VARIANT_BOOL newVal) {
    return TextWrite([&](clsText& text) { maptext::SetFontItalic(text, newVal); });
}

HRESULT clsIMapFeatureImpl::get_FontUnderline(VARIANT_BOOL* pVal) {
    return TextRead(pVal, VARIANT_BOOL{0}, [](clsText& text) { return maptext::GetFontUnderline(text); });
}

HRESULT clsIMapFeatureImpl::put_FontUnderline(VARIANT_BOOL newVal) {
    return TextWrite([&](clsText& text) { maptext::SetFontUnderline(text, newVal); });
}

HRESULT clsIMapFeatureImpl::get_FontStrikeout(VARIANT_BOOL* pVal) {
    return TextRead(pVal, VARIANT_BOOL{0}, [](clsText& text) { return maptext::GetFontStrikeout(text); });
}

HRESULT clsIMapFeatureImpl::put_FontStrikeout(VARIANT_BOOL newVal) {
    return TextWrite([&](clsText& text) { maptext::SetFontStrikeout(text, newVal); });
}

// The font goes first, laid out with the sizes the text has now; the style record, which
// the core stores without a new layout, follows with the angle and alignment kept.
HRESULT clsIMapFeatureImpl::FontAttr(BSTR FontName, double Size, std::int16_t Weight, VARIANT_BOOL Italic,
                                     VARIANT_BOOL Underline, VARIANT_BOOL Strikeout) {
    return TextWrite([&](clsText& text) {
        // The record is stored as a whole. A field that is not filled below goes in with the value
        // its constructor gave it, so a new field in clsTextStyle has to be read from the text
        // here if it is to survive this call.
        clsTextStyle style;
        // The vertical alignment comes first in this call, the horizontal one second. Both, and
        // the angle after them, are read from the text because the client gives none of the three,
        // and storing the record would otherwise reset them.
        text.GetAlignment(&style.vAlignment, &style.hAlignment);
        style.angle = text.GetAngle();
        // From interface to core size: with a factor of 10, a Size of 12 would be stored as 120.
        // This is the multiplication that FontUnits is defined for.
        style.fontSize = Size * FontUnits();
        style.fontWeight = Weight;
        // The record wants 1 and 0, while automation's true is -1, so the flags are translated and
        // not copied.
        style.italic = FromVariantBool(Italic) ? 1 : 0;
        style.underline = FromVariantBool(Underline) ? 1 : 0;
        style.strikeout = FromVariantBool(Strikeout) ? 1 : 0;
        // The converted name is a temporary that lives until the end of this statement, so the
        // pointer is good for the duration of the call and no longer.
        text.SetFont(com::bstr_to_utf8(FontName).c_str());
        text.SetTextStyle(style);
    });
}

// ---- Late binding ----

// The vertex searches with their optional distance: the argument as given, by reference.
template <auto Method>
HRESULT Nearest(void* self, const com::Call& c) {
    std::int32_t index = 0;
    // Written out instead of using Calls because the distance must arrive as the caller's own
    // variant: the member writes through it. The two ordinates are read as doubles, and Method
    // tells IndexOfNearest and SegmentNearest apart, so one template serves both rows.
    const HRESULT hr = (oainvoke::Self<Method>(self).*Method)(c.r8(0), c.r8(1), &c.arg(2), &index);
    // The result is set on success alone. After a failure the index is still the 0 it started with
    // and must not pass for an answer.
    if (SUCCEEDED(hr)) c.return_i4(index);
    return hr;
}

// The line's ends as a script passes them: any objects, asked for the point's face.
template <class D>
HRESULT Intersections(void* self, const com::Call& c) {
    // Each argument is asked for the point interface, because a script may pass an object of any
    // kind and a plain cast would call through the wrong table of functions. An object without
    // that interface comes out as null and goes to the member as such. The Ptr holds its reference
    // until the call is over.
    auto end1 = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    auto end2 = com::Ptr<IMapPoint>::query(c.arg(1).punkVal, IID_IMapPoint);
    IMapPoints* points = nullptr;
    const HRESULT hr = static_cast<D*>(self)->GetIntersections(end1.get(), end2.get(), &points);
    // The reference the member returned is either passed on to the script with the result or,
    // after a failure, released here. Without the second branch a collection made before the
    // failure would leak.
    if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(c, static_cast<IDispatch*>(points));
    else if (points) points->Release();
    return hr;
}

// The entries' parameters are those of the type library's IMapFeature, so the table
// describes itself.
using namespace oainvoke::params;
// The descriptions are shared between rows with the same parameters: kP18 serves PointX, PointY
// and PointZ, and kP11 serves Points, LastPosition and RingBounds. Changing one for a single
// member changes it for the others too, names included, and scripts can pass arguments by those
// names. The numbers are not consecutive and carry no meaning.
inline constexpr com::ParamDesc kP1[] = {{"ClassID", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// Optional, so BeginChange can be called without an argument. It then arrives as a missing
// variant, which FireFlag reads as true.
inline constexpr com::ParamDesc kP2[] = {{"FireOperationEvents", com::VT_VARIANT, com::PARAM_OPTIONAL}};
// Left out, the argument names no feature, and EndChange passes a null parent to the core.
inline constexpr com::ParamDesc kP3[] = {{"parent", com::VT_VARIANT, com::PARAM_OPTIONAL}};
inline constexpr com::ParamDesc kP5[] = {{"ClassID", com::VT_I4}};
inline constexpr com::ParamDesc kP6[] = {{"PropertySet", com::VT_I4}};
inline constexpr com::ParamDesc kP8[] = {{"NewAreaID", com::VT_I4}, {"NewFeatureID", com::VT_I4}};
inline constexpr com::ParamDesc kP11[] = {{"Index", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP16[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}};
inline constexpr com::ParamDesc kP17[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_R8}};
inline constexpr com::ParamDesc kP18[] = {{"Index", com::VT_I4}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP23[] = {{"FontName", com::VT_BSTR}, {"Size", com::VT_R8}, {"Weight", com::VT_I2}, {"Italic", com::VT_BOOL}, {"Underline", com::VT_BOOL}, {"Strikeout", com::VT_BOOL}};
inline constexpr com::ParamDesc kP24[] = {{"PropertySet", com::VT_I4}, {"Sequence", com::VT_I2}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP25[] = {{"PropertySet", com::VT_I4}, {"Reference", com::VT_I4}};
// The order is the one in which SetReferenceProperties packs its array, set and reference
// alternating five times. The row gives all ten as required, so a script has to fill the unused
// pairs too.
inline constexpr com::ParamDesc kP26[] = {{"PropertySet1", com::VT_I4}, {"Reference1", com::VT_I4}, {"PropertySet2", com::VT_I4}, {"Reference2", com::VT_I4}, {"PropertySet3", com::VT_I4}, {"Reference3", com::VT_I4}, {"PropertySet4", com::VT_I4}, {"Reference4", com::VT_I4}, {"PropertySet5", com::VT_I4}, {"Reference5", com::VT_I4}};
inline constexpr com::ParamDesc kP28[] = {{"newVal", com::VT_UNKNOWN}};
inline constexpr com::ParamDesc kP29[] = {{"MarkerGroup", com::VT_I2}};
inline constexpr com::ParamDesc kP30[] = {{"FileName", com::VT_BSTR}};
inline constexpr com::ParamDesc kP31[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// A variant by reference and optional: the distance can be written back to the script's variable,
// and a script that does not want it leaves it out. The result follows after it, which is why
// Nearest finds dist at position 2.
inline constexpr com::ParamDesc kP32[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"dist", com::VT_VARIANT, com::PARAM_BYREF | com::PARAM_OPTIONAL}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP33[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP34[] = {{"StartIndex", com::VT_I4}, {"EndIndex", com::VT_I4}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP35[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP36[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// The ends are described as VT_UNKNOWN, and Intersections reads them from punkVal accordingly. The
// type here and the union field there have to be changed together.
inline constexpr com::ParamDesc kP37[] = {{"LineEnd1", com::VT_UNKNOWN}, {"LineEnd2", com::VT_UNKNOWN}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP38[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP39[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_R8}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP40[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_R8}, {"Index", com::VT_I4}};
inline constexpr com::ParamDesc kP41[] = {{"Index", com::VT_I4}};
inline constexpr com::ParamDesc kP42[] = {{"xyt", com::VT_I4}};
inline constexpr com::ParamDesc kP43[] = {{"start", com::VT_UNKNOWN}, {"end", com::VT_UNKNOWN}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP44[] = {{"Text", com::VT_BSTR}, {"FontName", com::VT_BSTR}, {"FontSize", com::VT_R8}, {"PositionFlags", com::VT_I2}, {"OffsetX", com::VT_R8}, {"OffsetY", com::VT_R8}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP45[] = {{"OffsetX", com::VT_R8}, {"OffsetY", com::VT_R8}};
inline constexpr com::ParamDesc kP46[] = {{"pt1", com::VT_UNKNOWN}, {"pt2", com::VT_UNKNOWN}, {"pt3", com::VT_UNKNOWN}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP47[] = {{"Index", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP48[] = {{"Ring", com::VT_DISPATCH}};
inline constexpr com::ParamDesc kP49[] = {{"Count", com::VT_I4}, {"StartIndex", com::VT_VARIANT, com::PARAM_OPTIONAL}};
inline constexpr com::ParamDesc kP50[] = {{"RingPoints", com::VT_DISPATCH}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP51[] = {{"PointIndex", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP52[] = {{"Point", com::VT_UNKNOWN}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Differs from kP54 in the name of the second parameter and in nothing else. Union has its own
// description so that the name matches the type library's.
inline constexpr com::ParamDesc kP53[] = {{"Ftr", com::VT_DISPATCH}, {"Result", com::VT_VARIANT, com::PARAM_BYREF | com::PARAM_OPTIONAL}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP54[] = {{"Ftr", com::VT_DISPATCH}, {"MinorFragments", com::VT_VARIANT, com::PARAM_BYREF | com::PARAM_OPTIONAL}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP55[] = {{"pts", com::VT_DISPATCH}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP56[] = {{"Chain", com::VT_R8}, {"Offset", com::VT_R8}, {"Side", com::VT_I4}, {"StartAt", com::VT_I4}, {"ShapeName", com::VT_BSTR}, {"Angle", com::VT_VARIANT, com::PARAM_OPTIONAL}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP57[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"StartAt", com::VT_I2}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP58[] = {{"Index", com::VT_I4}, {"Offset", com::VT_R8}, {"Side", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP59[] = {{"Offset", com::VT_R8}, {"Side", com::VT_I2}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP60[] = {{"Offset", com::VT_R8}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP61[] = {{"X1", com::VT_R8}, {"Y1", com::VT_R8}, {"X2", com::VT_R8}, {"Y2", com::VT_R8}};
inline constexpr com::ParamDesc kP62[] = {{"perpMin", com::VT_R8}, {"perpMax", com::VT_R8}, {"parMin", com::VT_R8}, {"parMax", com::VT_R8}};
inline constexpr com::ParamDesc kP63[] = {{"AID", com::VT_I4}, {"FID", com::VT_I4}, {"PointIndex", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP64[] = {{"Ftr", com::VT_DISPATCH}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP65[] = {{"Ftr", com::VT_DISPATCH}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP66[] = {{"Ftr", com::VT_DISPATCH}, {"rel", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP67[] = {{"Rect", com::VT_UNKNOWN}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP68[] = {{"Rect", com::VT_UNKNOWN}, {"rel", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP69[] = {{"Target", com::VT_DISPATCH}, {"Flags", com::VT_I4}, {"Ox", com::VT_VARIANT, com::PARAM_OPTIONAL}, {"Oy", com::VT_VARIANT, com::PARAM_OPTIONAL}};
inline constexpr com::ParamDesc kP70[] = {{"Offset", com::VT_R8}, {"Side", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP71[] = {{"Offset", com::VT_R8}, {"Side", com::VT_I4}, {"start", com::VT_R8}, {"end", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP72[] = {{"Measurement", com::VT_R8}, {"Side", com::VT_I4}};
inline constexpr com::ParamDesc kP73[] = {{"Measurement", com::VT_R8}, {"Side", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP74[] = {{"NumberOfUnits", com::VT_I4}, {"DivideType", com::VT_I4}, {"ShapeName", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP75[] = {{"CheckType", com::VT_I2}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP76[] = {{"SquareType", com::VT_I2}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kP77[] = {{"SquareType", com::VT_I2}, {"X1", com::VT_R8}, {"Y1", com::VT_R8}, {"X2", com::VT_R8}, {"Y2", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};

// Must match the number of rows below: more rows than this do not compile, but std::array by
// itself does not object to fewer. The feature collection has a constant of the same name, and the
// namespaces keep the two apart.
inline constexpr std::size_t kMemberCount = 206;

// A template over the class so that member pointers are formed through D. The rows follow the
// order of the class's declarations, and a property that can be written has two rows with the same
// name, GET and then PUT.
template <class D>
constexpr std::array<com::Member, kMemberCount> Entries() {
    using namespace oainvoke;
    using namespace oainvoke::kinds;
    // The wrapper names tell the shape of a call: Gives for one result, Takes for one argument,
    // Does for arguments without a result, Calls for both, with the result's type first. The types
    // listed must agree with the row's description: SpanLength uses kP34, two VT_I4 and a VT_R8
    // result, and its Calls repeats VT_R8, VT_I4, VT_I4. Members with object or by-reference
    // arguments have a call function of their own.
    return {{
        {"ClassID", AUTO, GET, kRetLong, &Gives<&D::get_ClassID, com::VT_I4>},
        {"IsKindOf", AUTO, FUNC, kP1, &Calls<&D::IsKindOf, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
        {"BeginChange", AUTO, FUNC, kP2, &Takes<&D::BeginChange, com::VT_VARIANT>},
        {"EndChange", AUTO, FUNC, kP3, &Takes<&D::EndChange, com::VT_VARIANT>},
        {"EndImport", AUTO, FUNC, {}, &Does<&D::EndImport>},
        {"Duplicate", AUTO, FUNC, kRetDispatch, &Gives<&D::Duplicate, com::VT_DISPATCH>},
        {"Mutate", AUTO, FUNC, kP5, &Takes<&D::Mutate, com::VT_I4>},
        {"Changed", AUTO, FUNC, {}, &Does<&D::Changed>},
        {"PropertyChanged", AUTO, FUNC, kP6, &Takes<&D::PropertyChanged, com::VT_I4>},
        {"Touch", AUTO, FUNC, {}, &Does<&D::Touch>},
        {"Reassign", AUTO, FUNC, kRetLong, &Gives<&D::Reassign, com::VT_I4>},
        {"ID", AUTO, GET, kRetLong, &Gives<&D::get_ID, com::VT_I4>},
        {"ID", AUTO, PUT, kLong, &Takes<&D::put_ID, com::VT_I4>},
        {"AreaID", AUTO, GET, kRetLong, &Gives<&D::get_AreaID, com::VT_I4>},
        {"AreaID", AUTO, PUT, kLong, &Takes<&D::put_AreaID, com::VT_I4>},
        {"ChangeID", AUTO, FUNC, kP8, &Does<&D::ChangeID, com::VT_I4, com::VT_I4>},
        {"Timestamp", AUTO, GET, kRetDate, &Gives<&D::get_Timestamp, com::VT_DATE>},
        {"Timestamp", AUTO, PUT, kDate, &Takes<&D::put_Timestamp, com::VT_DATE>},
        {"PointsList", AUTO, GET, kRetDispatch, &Gives<&D::get_PointsList, com::VT_DISPATCH>},
        {"Points", AUTO, FUNC, kP11, &Calls<&D::Points, IMapPoint*, com::VT_UNKNOWN, com::VT_I4>},
        {"CharSize", AUTO, GET, kRetShort, &Gives<&D::get_CharSize, com::VT_I2>},
        {"CharSize", AUTO, PUT, kShort, &Takes<&D::put_CharSize, com::VT_I2>},
        {"ClosedFlag", AUTO, GET, kRetBool, &Gives<&D::get_ClosedFlag, com::VT_BOOL>},
        {"ClosedFlag", AUTO, PUT, kBool, &Takes<&D::put_ClosedFlag, com::VT_BOOL>},
        {"Is3D", AUTO, GET, kRetBool, &Gives<&D::get_Is3D, com::VT_BOOL>},
        {"MoveTo", AUTO, FUNC, kP16, &Does<&D::MoveTo, com::VT_R8, com::VT_R8>},
        {"MoveTo3D", AUTO, FUNC, kP17, &Does<&D::MoveTo3D, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"PointX", AUTO, GET, kP18, &Calls<&D::get_PointX, double, com::VT_R8, com::VT_I4>},
        {"PointY", AUTO, GET, kP18, &Calls<&D::get_PointY, double, com::VT_R8, com::VT_I4>},
        {"PointZ", AUTO, GET, kP18, &Calls<&D::get_PointZ, double, com::VT_R8, com::VT_I4>},
        {"OriginX", AUTO, GET, kRetDouble, &Gives<&D::get_OriginX, com::VT_R8>},
        {"OriginY", AUTO, GET, kRetDouble, &Gives<&D::get_OriginY, com::VT_R8>},
        {"OriginZ", AUTO, GET, kRetDouble, &Gives<&D::get_OriginZ, com::VT_R8>},
        {"Width", AUTO, GET, kRetDouble, &Gives<&D::get_Width, com::VT_R8>},
        {"Height", AUTO, GET, kRetDouble, &Gives<&D::get_Height, com::VT_R8>},
        {"Text", AUTO, GET, kRetText, &Gives<&D::get_Text, com::VT_BSTR>},
        {"Text", AUTO, PUT, kText, &Takes<&D::put_Text, com::VT_BSTR>},
        {"HAlign", AUTO, GET, kRetLong, &Gives<&D::get_HAlign, com::VT_I4>},
        {"HAlign", AUTO, PUT, kLong, &Takes<&D::put_HAlign, com::VT_I4>},
        {"VAlign", AUTO, GET, kRetLong, &Gives<&D::get_VAlign, com::VT_I4>},
        {"VAlign", AUTO, PUT, kLong, &Takes<&D::put_VAlign, com::VT_I4>},
        {"Angle", AUTO, GET, kRetDouble, &Gives<&D::get_Angle, com::VT_R8>},
        {"Angle", AUTO, PUT, kDouble, &Takes<&D::put_Angle, com::VT_R8>},
        {"FontName", AUTO, GET, kRetText, &Gives<&D::get_FontName, com::VT_BSTR>},
        {"FontName", AUTO, PUT, kText, &Takes<&D::put_FontName, com::VT_BSTR>},
        {"FontCode", AUTO, GET, kRetLong, &Gives<&D::get_FontCode, com::VT_I4>},
        {"FontCode", AUTO, PUT, kLong, &Takes<&D::put_FontCode, com::VT_I4>},
        {"FontSize", AUTO, GET, kRetDouble, &Gives<&D::get_FontSize, com::VT_R8>},
        {"FontSize", AUTO, PUT, kDouble, &Takes<&D::put_FontSize, com::VT_R8>},
        {"CharSpacing", AUTO, GET, kRetDouble, &Gives<&D::get_CharSpacing, com::VT_R8>},
        {"CharSpacing", AUTO, PUT, kDouble, &Takes<&D::put_CharSpacing, com::VT_R8>},
        {"TextWidth", AUTO, GET, kRetDouble, &Gives<&D::get_TextWidth, com::VT_R8>},
        {"TextWidth", AUTO, PUT, kDouble, &Takes<&D::put_TextWidth, com::VT_R8>},
        {"FontWeight", AUTO, GET, kRetLong, &Gives<&D::get_FontWeight, com::VT_I4>},
        {"FontWeight", AUTO, PUT, kLong, &Takes<&D::put_FontWeight, com::VT_I4>},
        {"FontItalic", AUTO, GET, kRetBool, &Gives<&D::get_FontItalic, com::VT_BOOL>},
        {"FontItalic", AUTO, PUT, kBool, &Takes<&D::put_FontItalic, com::VT_BOOL>},
        {"FontUnderline", AUTO, GET, kRetBool, &Gives<&D::get_FontUnderline, com::VT_BOOL>},
        {"FontUnderline", AUTO, PUT, kBool, &Takes<&D::put_FontUnderline, com::VT_BOOL>},
        {"FontStrikeout", AUTO, GET, kRetBool, &Gives<&D::get_FontStrikeout, com::VT_BOOL>},
        {"FontStrikeout", AUTO, PUT, kBool, &Takes<&D::put_FontStrikeout, com::VT_BOOL>},
        {"FontAttr", AUTO, FUNC, kP23,
         &Does<&D::FontAttr, com::VT_BSTR, com::VT_R8, com::VT_I2, com::VT_BOOL, com::VT_BOOL, com::VT_BOOL>},
        {"GetProperty", AUTO, FUNC, kP24, &Calls<&D::GetProperty, IMapProperty*, com::VT_UNKNOWN, com::VT_I4, com::VT_I2>},
        {"SetReferenceProperty", AUTO, FUNC, kP25, &Does<&D::SetReferenceProperty, com::VT_I4, com::VT_I4>},
        {"SetReferenceProperties", AUTO, FUNC, kP26, &Does<&D::SetReferenceProperties, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4>},
        {"ShapeName", AUTO, GET, kRetText, &Gives<&D::get_ShapeName, com::VT_BSTR>},
        {"ShapeName", AUTO, PUT, kText, &Takes<&D::put_ShapeName, com::VT_BSTR>},
        {"Shape", AUTO, GET, kRetUnknown, &Gives<&D::get_Shape, com::VT_UNKNOWN>},
        {"Shape", AUTO, PUT, kP28, &Takes<&D::put_Shape, com::VT_UNKNOWN>},
        {"ScaleX", AUTO, GET, kRetDouble, &Gives<&D::get_ScaleX, com::VT_R8>},
        {"ScaleX", AUTO, PUT, kDouble, &Takes<&D::put_ScaleX, com::VT_R8>},
        {"ScaleY", AUTO, GET, kRetDouble, &Gives<&D::get_ScaleY, com::VT_R8>},
        {"ScaleY", AUTO, PUT, kDouble, &Takes<&D::put_ScaleY, com::VT_R8>},
        {"LastPosition", AUTO, FUNC, kP11, &Calls<&D::LastPosition, IMapPoint*, com::VT_UNKNOWN, com::VT_I4>},
        {"IsLocked", AUTO, GET, kRetBool, &Gives<&D::get_IsLocked, com::VT_BOOL>},
        {"IsUpdatable", AUTO, FUNC, kRetBool, &Gives<&D::IsUpdatable, com::VT_BOOL>},
        {"MarkupFilter", AUTO, GET, kRetLong, &Gives<&D::get_MarkupFilter, com::VT_I4>},
        {"MarkupFilter", AUTO, PUT, kLong, &Takes<&D::put_MarkupFilter, com::VT_I4>},
        {"ClientData", AUTO, GET, kRetLong, &Gives<&D::get_ClientData, com::VT_I4>},
        {"ClientData", AUTO, PUT, kLong, &Takes<&D::put_ClientData, com::VT_I4>},
        {"DestroyTrackingMarks", AUTO, FUNC, kP29, &Takes<&D::DestroyTrackingMarks, com::VT_I2>},
        {"Dump", AUTO, FUNC, kP30, &Takes<&D::Dump, com::VT_BSTR>},
        {"Export", AUTO, FUNC, kP30, &Takes<&D::Export, com::VT_BSTR>},
        {"Count", AUTO, GET, kRetLong, &Gives<&D::get_Count, com::VT_I4>},
        {"IndexOf", AUTO, FUNC, kP31, &Calls<&D::IndexOf, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8>},
        {"IndexOfNearest", AUTO, FUNC, kP32, &Nearest<&D::IndexOfNearest>},
        {"SegmentNearest", AUTO, FUNC, kP32, &Nearest<&D::SegmentNearest>},
        {"DistanceTo", AUTO, FUNC, kP33, &Calls<&D::DistanceTo, double, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"SpanLength", AUTO, FUNC, kP34, &Calls<&D::SpanLength, double, com::VT_R8, com::VT_I4, com::VT_I4>},
        {"ContainsPoint", AUTO, FUNC, kP35, &Calls<&D::ContainsPoint, VARIANT_BOOL, com::VT_BOOL, com::VT_R8, com::VT_R8>},
        {"OccurancesOf", AUTO, FUNC, kP36, &Calls<&D::OccurancesOf, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"GetIntersections", AUTO, FUNC, kP37, &Intersections<D>},
        {"Add", AUTO, FUNC, kP38, &Calls<&D::Add, IMapPoint*, com::VT_UNKNOWN, com::VT_R8, com::VT_R8>},
        {"Add3D", AUTO, FUNC, kP39, &Calls<&D::Add3D, IMapPoint*, com::VT_UNKNOWN, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"AppendPoint", AUTO, FUNC, kP17, &Does<&D::AppendPoint, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"InsertPointAt", AUTO, FUNC, kP40, &Does<&D::InsertPointAt, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_I4>},
        {"Remove", AUTO, FUNC, kP41, &Takes<&D::Remove, com::VT_I4>},
        {"MovePointTo", AUTO, FUNC, kP40, &Does<&D::MovePointTo, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_I4>},
        {"TranslateBy", AUTO, FUNC, kP16, &Does<&D::TranslateBy, com::VT_R8, com::VT_R8>},
        {"Transform", AUTO, FUNC, kP42, &Takes<&D::Transform, com::VT_I4>},
        {"MoveToTap", AUTO, FUNC, {}, &Does<&D::MoveToTap>},
        {"ReversePoints", AUTO, FUNC, kRetLong, &Gives<&D::ReversePoints, com::VT_I4>},
        {"Reverse", AUTO, FUNC, {}, &Does<&D::Reverse>},
        {"Open", AUTO, FUNC, {}, &Does<&D::Open>},
        {"Close", AUTO, FUNC, {}, &Does<&D::Close>},
        {"AddVertex", AUTO, FUNC, kP31, &Calls<&D::AddVertex, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8>},
        {"DeletePart", AUTO, FUNC, kP43, &ftrundo::DeletePartCall<D>},
        {"Square", AUTO, FUNC, kRetLong, &Gives<&D::Square, com::VT_I4>},
        {"Annotate", AUTO, FUNC, kP44,
         &Calls<&D::Annotate, IMapFeature*, com::VT_DISPATCH, com::VT_BSTR, com::VT_BSTR, com::VT_R8, com::VT_I2, com::VT_R8, com::VT_R8>},
        {"Unannotate", AUTO, FUNC, {}, &Does<&D::Unannotate>},
        {"Annotation", AUTO, GET, kRetDispatch, &Gives<&D::get_Annotation, com::VT_DISPATCH>},
        {"IsAnnotated", AUTO, GET, kRetBool, &Gives<&D::get_IsAnnotated, com::VT_BOOL>},
        {"PositionFlags", AUTO, GET, kRetShort, &Gives<&D::get_PositionFlags, com::VT_I2>},
        {"PositionFlags", AUTO, PUT, kShort, &Takes<&D::put_PositionFlags, com::VT_I2>},
        {"Delta", AUTO, GET, kRetUnknown, &Gives<&D::get_Delta, com::VT_UNKNOWN>},
        {"SetDelta", AUTO, FUNC, kP45, &Does<&D::SetDelta, com::VT_R8, com::VT_R8>},
        {"Target", AUTO, GET, kRetDispatch, &Gives<&D::get_Target, com::VT_DISPATCH>},
        {"Radius", AUTO, GET, kRetDouble, &Gives<&D::get_Radius, com::VT_R8>},
        {"Radius", AUTO, PUT, kDouble, &Takes<&D::put_Radius, com::VT_R8>},
        {"StartAngle", AUTO, GET, kRetDouble, &Gives<&D::get_StartAngle, com::VT_R8>},
        {"StartAngle", AUTO, PUT, kDouble, &Takes<&D::put_StartAngle, com::VT_R8>},
        {"SweepAngle", AUTO, GET, kRetDouble, &Gives<&D::get_SweepAngle, com::VT_R8>},
        {"SweepAngle", AUTO, PUT, kDouble, &Takes<&D::put_SweepAngle, com::VT_R8>},
        {"FitToPoints", AUTO, FUNC, kP46, &ftrannot::FitToPointsCall<D>},
        {"Centre", AUTO, GET, kRetUnknown, &Gives<&D::get_Centre, com::VT_UNKNOWN>},
        {"Bounds", AUTO, GET, kRetUnknown, &Gives<&D::get_Bounds, com::VT_UNKNOWN>},
        {"Centroid", AUTO, FUNC, kRetUnknown, &Gives<&D::Centroid, com::VT_UNKNOWN>},
        {"Area", AUTO, FUNC, kRetDouble, &Gives<&D::Area, com::VT_R8>},
        {"Area2", AUTO, FUNC, kRetDouble, &Gives<&D::Area2, com::VT_R8>},
        {"AsPolyRegion", AUTO, FUNC, kRetDispatch, &Gives<&D::AsPolyRegion, com::VT_DISPATCH>},
        {"RingCount", AUTO, GET, kRetLong, &Gives<&D::get_RingCount, com::VT_I4>},
        {"ExteriorRing", AUTO, GET, kRetDispatch, &Gives<&D::get_ExteriorRing, com::VT_DISPATCH>},
        {"Ring", AUTO, FUNC, kP47, &Calls<&D::Ring, IDispatch*, com::VT_DISPATCH, com::VT_I4>},
        {"RingBounds", AUTO, FUNC, kP11, &Calls<&D::RingBounds, IMapRectangle*, com::VT_UNKNOWN, com::VT_I4>},
        {"AddRing", AUTO, FUNC, kP48, &Takes<&D::AddRing, com::VT_DISPATCH>},
        {"AddRingIndirect", AUTO, FUNC, kP49, &Does<&D::AddRingIndirect, com::VT_I4, com::VT_VARIANT>},
        {"AddRingFromPoints", AUTO, FUNC, kP50, &ftrring::AddRingFromPointsCall<D>},
        {"RingIDOfPoint", AUTO, FUNC, kP51, &Calls<&D::RingIDOfPoint, std::int32_t, com::VT_I4, com::VT_I4>},
        {"RingIDContaining", AUTO, FUNC, kP52, &ftrring::RingIDContainingCall<D>},
        {"DeleteRing", AUTO, FUNC, kP41, &Takes<&D::DeleteRing, com::VT_I4>},
        {"IsClean", AUTO, GET, kRetBool, &Gives<&D::get_IsClean, com::VT_BOOL>},
        {"Union", AUTO, FUNC, kP53, &ftrmerge::CombineCall<&D::Union>},
        {"Subtract", AUTO, FUNC, kP54, &ftrmerge::CombineCall<&D::Subtract>},
        {"Intersect", AUTO, FUNC, kP54, &ftrmerge::CombineCall<&D::Intersect>},
        {"XOR", AUTO, FUNC, kP54, &ftrmerge::CombineCall<&D::XOR>},
        {"SplitWith", AUTO, FUNC, kP55, &ftrmerge::SplitWithCall<D>},
        {"SeedPoint", AUTO, FUNC, kRetUnknown, &Gives<&D::SeedPoint, com::VT_UNKNOWN>},
        {"CreateConstrainer", AUTO, FUNC, kRetDispatch, &Gives<&D::CreateConstrainer, com::VT_DISPATCH>},
        {"Length", AUTO, GET, kRetDouble, &Gives<&D::get_Length, com::VT_R8>},
        {"Length", AUTO, PUT, kDouble, &Takes<&D::put_Length, com::VT_R8>},
        {"Bearing", AUTO, GET, kRetDouble, &Gives<&D::get_Bearing, com::VT_R8>},
        {"Bearing", AUTO, PUT, kDouble, &Takes<&D::put_Bearing, com::VT_R8>},
        {"Effect", AUTO, GET, kRetLong, &Gives<&D::get_Effect, com::VT_I4>},
        {"Effect", AUTO, PUT, kLong, &Takes<&D::put_Effect, com::VT_I4>},
        {"GroundMeasurement", AUTO, GET, kRetDouble, &Gives<&D::get_GroundMeasurement, com::VT_R8>},
        {"GroundMeasurement", AUTO, PUT, kDouble, &Takes<&D::put_GroundMeasurement, com::VT_R8>},
        {"MadeReferenceMeasurement", AUTO, GET, kRetBool, &Gives<&D::get_MadeReferenceMeasurement, com::VT_BOOL>},
        {"IsFeatureInternal", AUTO, FUNC, kRetBool, &Gives<&D::IsFeatureInternal, com::VT_BOOL>},
        {"ChainAndOffset", AUTO, FUNC, kP56, &Calls<&D::ChainAndOffset, IMapPoint*, com::VT_UNKNOWN, com::VT_R8, com::VT_R8, com::VT_I4, com::VT_I4, com::VT_BSTR, com::VT_VARIANT>},
        {"ChainageToPoint", AUTO, FUNC, kP57, &Calls<&D::ChainageToPoint, double, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_I2>},
        {"OffsetToPoint", AUTO, FUNC, kP57, &Calls<&D::OffsetToPoint, double, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_I2>},
        {"SideOfPoint", AUTO, FUNC, kP31, &Calls<&D::SideOfPoint, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8>},
        {"VertexOffset", AUTO, FUNC, kP58, &Calls<&D::VertexOffset, IMapPoint*, com::VT_UNKNOWN, com::VT_I4, com::VT_R8, com::VT_I4>},
        {"IsGridded", AUTO, FUNC, kRetBool, &Gives<&D::IsGridded, com::VT_BOOL>},
        {"GridParallel", AUTO, FUNC, kP59, &Calls<&D::GridParallel, VARIANT_BOOL, com::VT_BOOL, com::VT_R8, com::VT_I2>},
        {"GridParallelThrough", AUTO, FUNC, kP35, &Calls<&D::GridParallelThrough, VARIANT_BOOL, com::VT_BOOL, com::VT_R8, com::VT_R8>},
        {"GridPerpendicular", AUTO, FUNC, kP60, &Calls<&D::GridPerpendicular, VARIANT_BOOL, com::VT_BOOL, com::VT_R8>},
        {"GridPerpendicularThrough", AUTO, FUNC, kP35, &Calls<&D::GridPerpendicularThrough, VARIANT_BOOL, com::VT_BOOL, com::VT_R8, com::VT_R8>},
        {"ClearGrid", AUTO, FUNC, {}, &Does<&D::ClearGrid>},
        {"SetGridExtent", AUTO, FUNC, kP61, &Does<&D::SetGridExtent, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"ResetGridExtent", AUTO, FUNC, kP62, &Does<&D::ResetGridExtent, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"SetGridLimit", AUTO, FUNC, kP62, &Does<&D::SetGridLimit, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"GridExtentVisible", AUTO, GET, kRetShort, &Gives<&D::get_GridExtentVisible, com::VT_I2>},
        {"GridExtentVisible", AUTO, PUT, kShort, &Takes<&D::put_GridExtentVisible, com::VT_I2>},
        {"IsStartFloating", AUTO, FUNC, kRetBool, &Gives<&D::IsStartFloating, com::VT_BOOL>},
        {"IsEndFloating", AUTO, FUNC, kRetBool, &Gives<&D::IsEndFloating, com::VT_BOOL>},
        {"SetStartTarget", AUTO, FUNC, kP63, &Calls<&D::SetStartTarget, std::int32_t, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4>},
        {"SetEndTarget", AUTO, FUNC, kP63, &Calls<&D::SetEndTarget, std::int32_t, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4>},
        {"Targets", AUTO, GET, kRetDispatch, &Gives<&D::get_Targets, com::VT_DISPATCH>},
        {"Contains", AUTO, FUNC, kP64, &ftrrel::TestCall<D, &D::Contains>},
        {"ContainedBy", AUTO, FUNC, kP64, &ftrrel::TestCall<D, &D::ContainedBy>},
        {"Intersects", AUTO, FUNC, kP64, &ftrrel::TestCall<D, &D::Intersects>},
        {"Touches", AUTO, FUNC, kP64, &ftrrel::TestCall<D, &D::Touches>},
        {"Relationship", AUTO, FUNC, kP65, &ftrrel::RelationshipCall<D>},
        {"RelationshipHolds", AUTO, FUNC, kP66, &ftrrel::RelationshipHoldsCall<D>},
        {"RectRelationship", AUTO, FUNC, kP67, &ftrrel::RectRelationshipCall<D>},
        {"RectRelationshipHolds", AUTO, FUNC, kP68, &ftrrel::RectRelationshipHoldsCall<D>},
        {"AutoPosition", AUTO, FUNC, kP69, &ftrrel::AutoPositionCall<D>},
        {"CreateParallel", AUTO, FUNC, kP70, &Calls<&D::CreateParallel, std::int32_t, com::VT_I4, com::VT_R8, com::VT_I4>},
        {"CreateParallel3D", AUTO, FUNC, kP70, &Calls<&D::CreateParallel3D, std::int32_t, com::VT_I4, com::VT_R8, com::VT_I4>},
        {"CreateParallelBetween", AUTO, FUNC, kP71, &Calls<&D::CreateParallelBetween, std::int32_t, com::VT_I4, com::VT_R8, com::VT_I4, com::VT_R8, com::VT_R8>},
        {"Plus", AUTO, FUNC, kP72, &Does<&D::Plus, com::VT_R8, com::VT_I4>},
        {"PlusPoint", AUTO, FUNC, kP73, &Calls<&D::PlusPoint, IMapPoint*, com::VT_UNKNOWN, com::VT_R8, com::VT_I4>},
        {"GetPlusCount", AUTO, FUNC, kRetLong, &Gives<&D::GetPlusCount, com::VT_I4>},
        {"GetPlusTotalMeasurement", AUTO, FUNC, kRetDouble, &Gives<&D::GetPlusTotalMeasurement, com::VT_R8>},
        {"ResetPlusInfo", AUTO, FUNC, {}, &Does<&D::ResetPlusInfo>},
        {"Rectangle", AUTO, FUNC, kP70, &Calls<&D::Rectangle, std::int32_t, com::VT_I4, com::VT_R8, com::VT_I4>},
        {"RectangleTap", AUTO, FUNC, kRetLong, &Gives<&D::RectangleTap, com::VT_I4>},
        {"Divide", AUTO, FUNC, kP74, &Calls<&D::Divide, std::int32_t, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_BSTR>},
        {"Check", AUTO, FUNC, kP75, &Calls<&D::Check, std::int32_t, com::VT_I4, com::VT_I2>},
        {"SquareToSelf", AUTO, FUNC, kP76, &Calls<&D::SquareToSelf, std::int32_t, com::VT_I4, com::VT_I2>},
        {"SquareToAlignment", AUTO, FUNC, kP76, &Calls<&D::SquareToAlignment, std::int32_t, com::VT_I4, com::VT_I2>},
        {"SquareToReference", AUTO, FUNC, kP77, &Calls<&D::SquareToReference, std::int32_t, com::VT_I4, com::VT_I2, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
        {"Del", AUTO, FUNC, {}, &Does<&D::Del>},
        {"Delete", AUTO, FUNC, {}, &Does<&D::Delete>},
        {"MoveEnd", AUTO, FUNC, kRetLong, &Gives<&D::MoveEnd, com::VT_I4>},
    }};
}

// Built at compile time and kept for the whole run, since the description and the member table
// below are made from it. It stands after the class because it needs the complete type.
constexpr auto kEntries = Entries<clsIMapFeatureImpl>();
// Derived from the same rows that dispatch the calls, so a signature is written down once and the
// description cannot drift away from what late binding does.
constexpr auto kFuncs = com::describe_members(kEntries);

// Dual: the members can be called through the vtable by compiled clients and by name through
// IDispatch by scripts.
const com::InterfaceDesc kIMapFeatureDesc{"IMapFeature", IID_IMapFeature, com::InterfaceKind::Dual, kFuncs};
// The class offers one face and marks it as the default, which is the one a client gets when it
// names just the class.
const com::ImplDesc kMapFeatureFaces[] = {{&kIMapFeatureDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: a feature hands out its own wrapper.
const com::CoClassDesc kMapFeatureClassDesc{"MapFeature", CLSID_MapFeature, false, kMapFeatureFaces};
// Nothing refers to these two objects by name: their effect lies in being constructed when the
// module is initialised. The first gets the address of member_table and not the table itself, so
// that the table can be built later, when it is first asked for.
const clsOrbelCoreEntry kIMapFeatureEntry(kIMapFeatureDesc, &clsIMapFeatureImpl::member_table);
const clsOrbelCoreEntry kMapFeatureClassEntry(kMapFeatureClassDesc);

const com::MemberTable& clsIMapFeatureImpl::member_table() {
    // A local static is constructed once, at the first call, and the language makes that safe when
    // several threads arrive together. All faces share the one table, which holds nothing that
    // belongs to a single object.
    static const com::MemberTable table(kEntries, &kIMapFeatureDesc);
    return table;
}

}  // namespace
}  // namespace ftrface

IUnknown* NewMapFeatureFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    // A face cannot stand alone: it needs the outer object for its identity and the wrapper to
    // find its drawn object. Null comes back when either is missing, so a caller must test the
    // answer.
    if (!outer || !wrapper) return nullptr;
    // Makes the face as an inner object of outer. What comes back is an IUnknown and not yet an
    // IMapFeature, so the interface has to be asked for.
    return com::make_inner<ftrface::clsIMapFeatureImpl>(outer, wrapper);
}

HRESULT HandOutMapFeature(clsDrawnObject* object, IMapFeature** out) {
    // The one case in which nothing can be written. From the next line on the client's pointer is
    // null until an interface is put there, so an early return leaves no stale value.
    if (!out) return E_POINTER;
    *out = nullptr;
    // No feature is an ordinary answer, not an error: null and S_FALSE, which lets a caller pass
    // on the outcome of a search without testing it first.
    if (!object) return S_FALSE;
    const HRESULT hr = GetObjectInterface(object, IID_IMapFeature, reinterpret_cast<void**>(out));
    // A success that delivered no pointer becomes S_FALSE, so S_OK from here always comes with an
    // interface, and failures go out unchanged. On S_OK the caller holds one reference and has to
    // release it.
    return FAILED(hr) ? hr : (*out ? S_OK : S_FALSE);
}
