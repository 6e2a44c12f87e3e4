// IMapFeature, the face of every feature of a map document: the inner object that the feature
// wrappers (core/automation/OAWRAP) aggregate and answer IMapFeature and IDispatch with.
//
// The face keeps its own copy of the wrapper's core object and the current document's world
// data source, and takes both again whenever a reference is added while the wrapper has moved
// on (a replacement, a pooled wrapper reused). With no core object every member answers
// E_FAIL without error information. Each group of members answers E_NOTIMPL on the kinds it
// is not for (rings and combinations: NT polygons; dimension members: dimensions); text and
// font members act on texts and annotations only: other kinds read 0, 0.0 or a null string
// and change nothing. The groups' bodies live in OAFTR_<group> files, one namespace each.
#pragma once

#include <cstdint>

#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OAPLYRGN.h"
#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsDrawnObject;
class clsObjectWrapper;
class clsTransform;

inline constexpr IID IID_IMapFeature{0xC389C655, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// The members in slot order. DATE is an automation date (double, local time). Rings and
// constrainers cross as IDispatch (their faces are in OARING.h and OACONSTR.h), so that this
// header needs neither; the merge results and geometry relationships are longs.
struct IMapFeature : IDispatch {
    virtual HRESULT get_ClassID(std::int32_t* pVal) = 0;
    virtual HRESULT IsKindOf(std::int32_t ClassID, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT BeginChange(VARIANT FireOperationEvents) = 0;
    virtual HRESULT EndChange(VARIANT parent) = 0;
    virtual HRESULT EndImport() = 0;
    virtual HRESULT Duplicate(IMapFeature** pVal) = 0;
    virtual HRESULT Mutate(std::int32_t ClassID) = 0;
    virtual HRESULT Changed() = 0;
    virtual HRESULT PropertyChanged(std::int32_t PropertySet) = 0;
    virtual HRESULT Touch() = 0;
    virtual HRESULT Reassign(std::int32_t* pVal) = 0;
    virtual HRESULT get_ID(std::int32_t* pVal) = 0;
    virtual HRESULT put_ID(std::int32_t newVal) = 0;
    virtual HRESULT get_AreaID(std::int32_t* pVal) = 0;
    virtual HRESULT put_AreaID(std::int32_t newVal) = 0;
    virtual HRESULT ChangeID(std::int32_t NewAreaID, std::int32_t NewFeatureID) = 0;
    virtual HRESULT get_Timestamp(double* pVal) = 0;
    virtual HRESULT put_Timestamp(double newVal) = 0;
    virtual HRESULT get_PointsList(IMapPoints** pVal) = 0;
    virtual HRESULT Points(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT get_CharSize(std::int16_t* pVal) = 0;
    virtual HRESULT put_CharSize(std::int16_t newVal) = 0;
    virtual HRESULT get_ClosedFlag(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_ClosedFlag(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Is3D(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT MoveTo(double X, double Y) = 0;
    virtual HRESULT MoveTo3D(double X, double Y, double Z) = 0;
    virtual HRESULT get_PointX(std::int32_t Index, double* pVal) = 0;
    virtual HRESULT get_PointY(std::int32_t Index, double* pVal) = 0;
    virtual HRESULT get_PointZ(std::int32_t Index, double* pVal) = 0;
    virtual HRESULT get_OriginX(double* pVal) = 0;
    virtual HRESULT get_OriginY(double* pVal) = 0;
    virtual HRESULT get_OriginZ(double* pVal) = 0;
    virtual HRESULT get_Width(double* pVal) = 0;
    virtual HRESULT get_Height(double* pVal) = 0;
    virtual HRESULT get_Text(BSTR* pVal) = 0;
    virtual HRESULT put_Text(BSTR newVal) = 0;
    virtual HRESULT get_HAlign(std::int32_t* pVal) = 0;
    virtual HRESULT put_HAlign(std::int32_t newVal) = 0;
    virtual HRESULT get_VAlign(std::int32_t* pVal) = 0;
    virtual HRESULT put_VAlign(std::int32_t newVal) = 0;
    virtual HRESULT get_Angle(double* pVal) = 0;
    virtual HRESULT put_Angle(double newVal) = 0;
    virtual HRESULT get_FontName(BSTR* pVal) = 0;
    virtual HRESULT put_FontName(BSTR newVal) = 0;
    virtual HRESULT get_FontCode(std::int32_t* pVal) = 0;
    virtual HRESULT put_FontCode(std::int32_t newVal) = 0;
    virtual HRESULT get_FontSize(double* pVal) = 0;
    virtual HRESULT put_FontSize(double newVal) = 0;
    virtual HRESULT get_CharSpacing(double* pVal) = 0;
    virtual HRESULT put_CharSpacing(double newVal) = 0;
    virtual HRESULT get_TextWidth(double* pVal) = 0;
    virtual HRESULT put_TextWidth(double newVal) = 0;
    virtual HRESULT get_FontWeight(std::int32_t* pVal) = 0;
    virtual HRESULT put_FontWeight(std::int32_t newVal) = 0;
    virtual HRESULT get_FontItalic(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_FontItalic(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_FontUnderline(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_FontUnderline(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_FontStrikeout(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_FontStrikeout(VARIANT_BOOL newVal) = 0;
    virtual HRESULT FontAttr(BSTR FontName, double Size, std::int16_t Weight, VARIANT_BOOL Italic, VARIANT_BOOL Underline, VARIANT_BOOL Strikeout) = 0;
    virtual HRESULT GetProperty(std::int32_t PropertySet, std::int16_t Sequence, IMapProperty** pVal) = 0;
    virtual HRESULT SetReferenceProperty(std::int32_t PropertySet, std::int32_t Reference) = 0;
    virtual HRESULT SetReferenceProperties(std::int32_t PropertySet1, std::int32_t Reference1, std::int32_t PropertySet2, std::int32_t Reference2, std::int32_t PropertySet3, std::int32_t Reference3, std::int32_t PropertySet4, std::int32_t Reference4, std::int32_t PropertySet5, std::int32_t Reference5) = 0;
    virtual HRESULT get_ShapeName(BSTR* pVal) = 0;
    virtual HRESULT put_ShapeName(BSTR newVal) = 0;
    virtual HRESULT get_Shape(IUnknown** pVal) = 0;
    virtual HRESULT put_Shape(IUnknown* newVal) = 0;
    virtual HRESULT get_ScaleX(double* pVal) = 0;
    virtual HRESULT put_ScaleX(double newVal) = 0;
    virtual HRESULT get_ScaleY(double* pVal) = 0;
    virtual HRESULT put_ScaleY(double newVal) = 0;
    virtual HRESULT LastPosition(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT get_IsLocked(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsUpdatable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_MarkupFilter(std::int32_t* pVal) = 0;
    virtual HRESULT put_MarkupFilter(std::int32_t newVal) = 0;
    virtual HRESULT get_ClientData(std::int32_t* pVal) = 0;
    virtual HRESULT put_ClientData(std::int32_t newVal) = 0;
    virtual HRESULT DestroyTrackingMarks(std::int16_t MarkerGroup) = 0;
    virtual HRESULT Dump(BSTR FileName) = 0;
    virtual HRESULT Export(BSTR FileName) = 0;
    virtual HRESULT get_Count(std::int32_t* pVal) = 0;
    virtual HRESULT IndexOf(double X, double Y, std::int32_t* pVal) = 0;
    virtual HRESULT IndexOfNearest(double X, double Y, VARIANT* dist, std::int32_t* pVal) = 0;
    virtual HRESULT SegmentNearest(double X, double Y, VARIANT* dist, std::int32_t* pVal) = 0;
    virtual HRESULT DistanceTo(double X, double Y, double* pVal) = 0;
    virtual HRESULT SpanLength(std::int32_t StartIndex, std::int32_t EndIndex, double* pVal) = 0;
    virtual HRESULT ContainsPoint(double X, double Y, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT OccurancesOf(double X, double Y, double Z, std::int32_t* pVal) = 0;
    virtual HRESULT GetIntersections(IMapPoint* LineEnd1, IMapPoint* LineEnd2, IMapPoints** pVal) = 0;
    virtual HRESULT Add(double X, double Y, IMapPoint** pVal) = 0;
    virtual HRESULT Add3D(double X, double Y, double Z, IMapPoint** pVal) = 0;
    virtual HRESULT AppendPoint(double X, double Y, double Z) = 0;
    virtual HRESULT InsertPointAt(double X, double Y, double Z, std::int32_t Index) = 0;
    virtual HRESULT Remove(std::int32_t Index) = 0;
    virtual HRESULT MovePointTo(double X, double Y, double Z, std::int32_t Index) = 0;
    virtual HRESULT TranslateBy(double X, double Y) = 0;
    virtual HRESULT Transform(std::int32_t xyt) = 0;
    virtual HRESULT MoveToTap() = 0;
    virtual HRESULT ReversePoints(std::int32_t* pVal) = 0;
    virtual HRESULT Reverse() = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT AddVertex(double X, double Y, std::int32_t* pVal) = 0;
    virtual HRESULT DeletePart(IMapPoint* start, IMapPoint* end, std::int32_t* pVal) = 0;
    virtual HRESULT Square(std::int32_t* pVal) = 0;
    virtual HRESULT Annotate(BSTR Text, BSTR FontName, double FontSize, std::int16_t PositionFlags, double OffsetX, double OffsetY, IMapFeature** pVal) = 0;
    virtual HRESULT Unannotate() = 0;
    virtual HRESULT get_Annotation(IMapFeature** pVal) = 0;
    virtual HRESULT get_IsAnnotated(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_PositionFlags(std::int16_t* pVal) = 0;
    virtual HRESULT put_PositionFlags(std::int16_t newVal) = 0;
    virtual HRESULT get_Delta(IMapPoint** pVal) = 0;
    virtual HRESULT SetDelta(double OffsetX, double OffsetY) = 0;
    virtual HRESULT get_Target(IMapFeature** pVal) = 0;
    virtual HRESULT get_Radius(double* pVal) = 0;
    virtual HRESULT put_Radius(double newVal) = 0;
    virtual HRESULT get_StartAngle(double* pVal) = 0;
    virtual HRESULT put_StartAngle(double newVal) = 0;
    virtual HRESULT get_SweepAngle(double* pVal) = 0;
    virtual HRESULT put_SweepAngle(double newVal) = 0;
    virtual HRESULT FitToPoints(IMapPoint* pt1, IMapPoint* pt2, IMapPoint* pt3, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Centre(IMapPoint** pVal) = 0;
    virtual HRESULT get_Bounds(IMapRectangle** pVal) = 0;
    virtual HRESULT Centroid(IMapPoint** pVal) = 0;
    virtual HRESULT Area(double* pVal) = 0;
    virtual HRESULT Area2(double* pVal) = 0;
    virtual HRESULT AsPolyRegion(IMapPolyRegion** pVal) = 0;
    virtual HRESULT get_RingCount(std::int32_t* pVal) = 0;
    virtual HRESULT get_ExteriorRing(IDispatch** pVal) = 0;
    virtual HRESULT Ring(std::int32_t Index, IDispatch** pVal) = 0;
    virtual HRESULT RingBounds(std::int32_t Index, IMapRectangle** pVal) = 0;
    virtual HRESULT AddRing(IDispatch* Ring) = 0;
    virtual HRESULT AddRingIndirect(std::int32_t Count, VARIANT StartIndex) = 0;
    virtual HRESULT AddRingFromPoints(IMapPoints* RingPoints, std::int32_t* pVal) = 0;
    virtual HRESULT RingIDOfPoint(std::int32_t PointIndex, std::int32_t* pVal) = 0;
    virtual HRESULT RingIDContaining(IMapPoint* Point, std::int32_t* pVal) = 0;
    virtual HRESULT DeleteRing(std::int32_t Index) = 0;
    virtual HRESULT get_IsClean(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Union(IMapFeature* Ftr, VARIANT* Result, std::int32_t* pVal) = 0;
    virtual HRESULT Subtract(IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) = 0;
    virtual HRESULT Intersect(IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) = 0;
    virtual HRESULT XOR(IMapFeature* Ftr, VARIANT* MinorFragments, std::int32_t* pVal) = 0;
    virtual HRESULT SplitWith(IMapPoints* pts, IMapFeature** pVal) = 0;
    virtual HRESULT SeedPoint(IMapPoint** pVal) = 0;
    virtual HRESULT CreateConstrainer(IDispatch** pVal) = 0;
    virtual HRESULT get_Length(double* pVal) = 0;
    virtual HRESULT put_Length(double newVal) = 0;
    virtual HRESULT get_Bearing(double* pVal) = 0;
    virtual HRESULT put_Bearing(double newVal) = 0;
    virtual HRESULT get_Effect(std::int32_t* pVal) = 0;
    virtual HRESULT put_Effect(std::int32_t newVal) = 0;
    virtual HRESULT get_GroundMeasurement(double* pVal) = 0;
    virtual HRESULT put_GroundMeasurement(double newVal) = 0;
    virtual HRESULT get_MadeReferenceMeasurement(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsFeatureInternal(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ChainAndOffset(double Chain, double Offset, std::int32_t Side, std::int32_t StartAt, BSTR ShapeName, VARIANT Angle, IMapPoint** pVal) = 0;
    virtual HRESULT ChainageToPoint(double X, double Y, std::int16_t StartAt, double* pVal) = 0;
    virtual HRESULT OffsetToPoint(double X, double Y, std::int16_t StartAt, double* pVal) = 0;
    virtual HRESULT SideOfPoint(double X, double Y, std::int32_t* pVal) = 0;
    virtual HRESULT VertexOffset(std::int32_t Index, double Offset, std::int32_t Side, IMapPoint** pVal) = 0;
    virtual HRESULT IsGridded(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT GridParallel(double Offset, std::int16_t Side, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT GridParallelThrough(double X, double Y, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT GridPerpendicular(double Offset, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT GridPerpendicularThrough(double X, double Y, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ClearGrid() = 0;
    virtual HRESULT SetGridExtent(double X1, double Y1, double X2, double Y2) = 0;
    virtual HRESULT ResetGridExtent(double perpMin, double perpMax, double parMin, double parMax) = 0;
    virtual HRESULT SetGridLimit(double perpMin, double perpMax, double parMin, double parMax) = 0;
    virtual HRESULT get_GridExtentVisible(std::int16_t* pVal) = 0;
    virtual HRESULT put_GridExtentVisible(std::int16_t newVal) = 0;
    virtual HRESULT IsStartFloating(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT IsEndFloating(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT SetStartTarget(std::int32_t AID, std::int32_t FID, std::int32_t PointIndex, std::int32_t* pVal) = 0;
    virtual HRESULT SetEndTarget(std::int32_t AID, std::int32_t FID, std::int32_t PointIndex, std::int32_t* pVal) = 0;
    virtual HRESULT get_Targets(IMapFeatures** pVal) = 0;
    virtual HRESULT Contains(IMapFeature* Ftr, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ContainedBy(IMapFeature* Ftr, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Intersects(IMapFeature* Ftr, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Touches(IMapFeature* Ftr, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Relationship(IMapFeature* Ftr, std::int32_t* pVal) = 0;
    virtual HRESULT RelationshipHolds(IMapFeature* Ftr, std::int32_t rel, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT RectRelationship(IMapRectangle* Rect, std::int32_t* pVal) = 0;
    virtual HRESULT RectRelationshipHolds(IMapRectangle* Rect, std::int32_t rel, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT AutoPosition(IMapFeature* Target, std::int32_t Flags, VARIANT Ox, VARIANT Oy) = 0;
    virtual HRESULT CreateParallel(double Offset, std::int32_t Side, std::int32_t* pVal) = 0;
    virtual HRESULT CreateParallel3D(double Offset, std::int32_t Side, std::int32_t* pVal) = 0;
    virtual HRESULT CreateParallelBetween(double Offset, std::int32_t Side, double start, double end, std::int32_t* pVal) = 0;
    virtual HRESULT Plus(double Measurement, std::int32_t Side) = 0;
    virtual HRESULT PlusPoint(double Measurement, std::int32_t Side, IMapPoint** pVal) = 0;
    virtual HRESULT GetPlusCount(std::int32_t* pVal) = 0;
    virtual HRESULT GetPlusTotalMeasurement(double* pVal) = 0;
    virtual HRESULT ResetPlusInfo() = 0;
    virtual HRESULT Rectangle(double Offset, std::int32_t Side, std::int32_t* pVal) = 0;
    virtual HRESULT RectangleTap(std::int32_t* pVal) = 0;
    virtual HRESULT Divide(std::int32_t NumberOfUnits, std::int32_t DivideType, BSTR ShapeName, std::int32_t* pVal) = 0;
    virtual HRESULT Check(std::int16_t CheckType, std::int32_t* pVal) = 0;
    virtual HRESULT SquareToSelf(std::int16_t SquareType, std::int32_t* pVal) = 0;
    virtual HRESULT SquareToAlignment(std::int16_t SquareType, std::int32_t* pVal) = 0;
    virtual HRESULT SquareToReference(std::int16_t SquareType, double X1, double Y1, double X2, double Y2, std::int32_t* pVal) = 0;
    virtual HRESULT Del() = 0;
    virtual HRESULT Delete() = 0;
    virtual HRESULT MoveEnd(std::int32_t* pVal) = 0;
};

// The feature face aggregated by outer (the wrapper's identity) over the wrapper's object: its
// own IUnknown, one reference; null without an outer object or wrapper.
ORBEL_API IUnknown* NewMapFeatureFace(IUnknown* outer, const clsObjectWrapper* wrapper);

// The object's feature face for a client (one reference): S_FALSE and null for no object or
// an object without one.
ORBEL_API HRESULT HandOutMapFeature(clsDrawnObject* object, IMapFeature** out);

// ---- Transforms handed to clients ----

// A copy of a transform that clients may name by number while the handout lives: the only
// numbers the feature face's Transform resolves. Numbers count up from 1 and skip those in
// use; none is handed to scripts yet.
class ORBEL_API clsTransformHandout {
public:
    explicit clsTransformHandout(const clsTransform& transform);
    ~clsTransformHandout();
    clsTransformHandout(const clsTransformHandout&) = delete;
    clsTransformHandout& operator=(const clsTransformHandout&) = delete;

    std::int32_t GetNumber() const { return m_nNumber; }

private:
    const clsTransform* m_pTransform;
    std::int32_t m_nNumber;
};

// The live handed-out transform of the number; null for any other number.
ORBEL_API const clsTransform* FindHandedOutTransform(std::int32_t number);

// The feature face's Transform for C++ callers, taking the transform itself: every point of
// the engine feature behind the face is transformed (change code 0x6001F). E_FAIL for a null,
// foreign or detached face, E_NOTIMPL when the object is no feature.
ORBEL_API HRESULT Transform(IMapFeature* feature, const clsTransform& xyt);
