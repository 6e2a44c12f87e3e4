// The automation document: MapDocument, the published face of one core document, with the
// process-wide values its members keep (the polygon interior test mode here, the interface
// unit factor in OAPOINT) and the warning the obsolete members show.
//
// A MapDocument is made by IMapView.Document, one new object per read. It does not keep its
// document alive: once the document is deleted every member answers "Invalid object"
// (0x80040200 with error information), as does an object made without a document.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreDoc;
struct IIntegers;
struct IMapArea;
struct IMapDatasource;
struct IMapFeature;
struct IMapFeatures;
struct IMapObject;
struct IMapPolyRegion;
struct IStrings;
struct IMapPoint;
struct IMapPoints;
struct IMapProperty;
struct IMapRectangle;
struct IMapSelection;
struct IUndoManager;
namespace platform::com {
class IPictureDisp;
}

enum PolygonInteriorModes : std::int32_t {
    piNever = 1,
    piAlways = 2,
    piIfSolid = 3,
};

// The groups of the engine's system bitmaps, as SystemPicture takes them.
enum SystemPictureGroups : std::int32_t {
    spgNodeBitmaps = 1,
    spgHotpointBitmap = 2,
    spgRotBitmaps = 3,
    spgSclBitmaps = 4,
    spgRotSclBitmaps = 5,
    spgRotPointBitmap = 6,
    spgCustomFillBitmaps = 7,
};

// Shared by every document; piIfSolid at start. Every hit query takes the mode when it is
// built. A put stores any value without a check.
extern ORBEL_API std::int32_t PolygonInteriorMode;

inline constexpr CLSID CLSID_MapDocument{0x453A89FF, 0xA256, 0x4F94, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr IID IID_IMapDocument{0x3D111D6E, 0xBF4E, 0x8456, {0xA4, 0x24, 0x44, 0xE6, 0x1E, 0xB1, 0x32, 0x5D}};

// The members so far, in the published slot order. Colours (OLE_COLOR) are 0x00BBGGRR.
// Coordinates and lengths are interface units: internal units divided by the unit factor;
// 1e308 (no value) crosses unscaled.
struct IMapDocument : IDispatch {
    // The document's number, the same for every MapDocument over it while it lives.
    virtual HRESULT get_ID(std::int32_t* pVal) = 0;
    // Puts of either colour make the views redraw.
    virtual HRESULT get_BackgroundColor(std::uint32_t* pVal) = 0;
    virtual HRESULT put_BackgroundColor(std::uint32_t value) = 0;
    virtual HRESULT get_ReadOnlyColor(std::uint32_t* pVal) = 0;
    virtual HRESULT put_ReadOnlyColor(std::uint32_t value) = 0;
    virtual HRESULT get_AreaAnnotationProperty(IMapProperty** pVal) = 0;
    virtual HRESULT RefreshTapStack() = 0;
    // For a property set the taps have no property for, the MapProperty holds none.
    virtual HRESULT get_TapStackProperty(std::int32_t propertySet, IMapProperty** pVal) = 0;
    virtual HRESULT get_TrueArcs(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_TrueArcs(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ExplodeDXFBlocks(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_ExplodeDXFBlocks(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TestPolygonInternals(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_TestPolygonInternals(VARIANT_BOOL value) = 0;
    // The process-wide PolygonInteriorMode.
    virtual HRESULT get_TestPolygonInteriors(std::int32_t* pVal) = 0;
    virtual HRESULT put_TestPolygonInteriors(std::int32_t value) = 0;
    // The document extent (area 1's sheet bounds); 1e308 where it has no value.
    virtual HRESULT get_Left(double* pVal) = 0;
    virtual HRESULT get_Bottom(double* pVal) = 0;
    virtual HRESULT get_Width(double* pVal) = 0;
    virtual HRESULT get_Height(double* pVal) = 0;
    // The interface unit factor. A put truncates toward zero; one that truncates to 0 is
    // refused with E_INVALIDARG and changes nothing.
    virtual HRESULT get_MapUnits(double* pVal) = 0;
    virtual HRESULT put_MapUnits(double value) = 0;
    virtual HRESULT get_FontUnits(double* pVal) = 0;
    virtual HRESULT put_FontUnits(double value) = 0;
    // Pixels; a put stores the absolute value, at most 1024.
    virtual HRESULT get_HitSize(std::int32_t* pVal) = 0;
    virtual HRESULT put_HitSize(std::int32_t value) = 0;
    virtual HRESULT get_SnapSize(std::int32_t* pVal) = 0;
    virtual HRESULT put_SnapSize(std::int32_t value) = 0;
    virtual HRESULT get_Compression(std::int16_t* pVal) = 0;
    virtual HRESULT put_Compression(std::int16_t value) = 0;
    virtual HRESULT get_Updatable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_Undo(IUndoManager** pVal) = 0;
    // Pushes a tap: 0, or -1 (nothing pushed) when X or Y has no value. Without TapSize (or
    // with -1) the tap is 20000 internal units square whatever the factor; E_FAIL when
    // TapSize is no number.
    virtual HRESULT TapAt(double X, double Y, double Z, VARIANT TapSize, std::int32_t* pVal) = 0;
    virtual HRESULT get_TapCount(std::int32_t* pVal) = 0;

    // Taps and features from taps (OADOC_TAPS.cpp). Status codes come back in pVal with S_OK.
    virtual HRESULT TapsClear(std::int32_t* pVal) = 0;
    virtual HRESULT TapsClearLast(std::int32_t* pVal) = 0;
    virtual HRESULT TapsReverse(std::int32_t* pVal) = 0;
    virtual HRESULT TapsRetrieve(std::int32_t Index, IMapPoint** pVal) = 0;
    virtual HRESULT TapsLeft(double* pVal) = 0;
    virtual HRESULT TapsBottom(double* pVal) = 0;
    virtual HRESULT TapsWidth(double* pVal) = 0;
    virtual HRESULT TapsHeight(double* pVal) = 0;
    virtual HRESULT TapsGetHitRectangle(std::int32_t Index, IMapRectangle** pVal) = 0;
    virtual HRESULT TapsToPolyline(std::int32_t* pVal) = 0;
    virtual HRESULT TapsToCurve(VARIANT filter, std::int32_t* pVal) = 0;
    virtual HRESULT TapsToCircle(std::int32_t NumberOfTaps, double Radius, std::int32_t* pVal) = 0;
    virtual HRESULT TapsToNTPolygon(std::int32_t* pVal) = 0;
    // Polygon: a feature of this engine (an IMapFeature).
    virtual HRESULT TapsToNTPolygonRing(IUnknown* Polygon, std::int32_t* pVal) = 0;
    // Points: a MapPoints collection of this engine; E_FAIL for any other object.
    virtual HRESULT PointsToNTPolygon(IMapPoints* Points, std::int32_t* pVal) = 0;
    virtual HRESULT TapsToArc(std::int32_t* pVal) = 0;
    // A new MapPoints collection of the current document's taps, most recent first; S_FALSE
    // and null without a current document.
    virtual HRESULT TapsToMapPoints(IMapPoints** pVal) = 0;
    virtual HRESULT TapsSelectionReflect(std::int32_t* pVal) = 0;
    virtual HRESULT TapsSelect(std::int32_t Mode, std::int32_t* pVal) = 0;
    virtual HRESULT get_TapSnappingModes(std::int32_t* pVal) = 0;
    virtual HRESULT put_TapSnappingModes(std::int32_t value) = 0;

    // Editing existing features at the taps (OADOC_EDIT.cpp). Status codes come back in pVal
    // with S_OK; a refused write (-22) leaves no undo step. A feature comes back as its
    // wrapper's IUnknown (FeatureBehind reads it), S_FALSE and null when there is none.
    // Offset is in interface units.
    virtual HRESULT TapsToPolylineAndMerge(std::int32_t* pVal) = 0;
    virtual HRESULT TapsToPolylineAndInsert(std::int32_t* pVal) = 0;
    virtual HRESULT TapsToRectangularJut(double Offset, std::int16_t Side, VARIANT_BOOL Insert,
                                         std::int32_t* pVal) = 0;
    // A filter that is no number gives E_FAIL, as for TapsToCurve.
    virtual HRESULT TapsToCurveAndMerge(VARIANT filter, std::int32_t* pVal) = 0;
    virtual HRESULT TapsToCurveAndInsert(VARIANT filter, std::int32_t* pVal) = 0;
    // Joined in the document's merge style.
    virtual HRESULT TapsMerge(std::int32_t* pVal) = 0;
    virtual HRESULT TapsOSMerge(std::int32_t* pVal) = 0;
    virtual HRESULT FeaturesOSMerge(std::int32_t MasterAID, std::int32_t MasterFID, std::int32_t SubAID,
                                    std::int32_t SubFID, std::int32_t MasterIndex, std::int32_t SubIndex,
                                    std::int32_t* pVal) = 0;
    // The number of vertices put in (0 when refused: the error status says -22); the taps
    // used go in every case.
    virtual HRESULT TapsInsertPoints(std::int32_t Count, VARIANT_BOOL ForceExact, std::int32_t* pVal) = 0;
    virtual HRESULT TapsSplit(std::int32_t* pVal) = 0;
    // Takes the tap it used off the stack.
    virtual HRESULT TapsSplitNear(std::int32_t* pVal) = 0;
    virtual HRESULT TapsDeletePart(std::int32_t* pVal) = 0;
    // Features by key: any kind of feature is handed to the core, which edits only lines.
    // The piece a middle cut makes.
    virtual HRESULT TapsDeletePart2(std::int32_t AID, std::int32_t FID, IUnknown** pVal) = 0;
    // On the application's current document; the piece a middle cut makes.
    virtual HRESULT DeleteBetweenIndices(std::int32_t AreaID, std::int32_t featureID, std::int32_t start,
                                         std::int32_t end, IUnknown** pVal) = 0;
    // Count missing: every tap; E_FAIL when it is no number.
    virtual HRESULT TapsDeletePoints(VARIANT Count, std::int32_t* pVal) = 0;
    virtual HRESULT FeatureForPointDeletion(std::int32_t TapIndex, IUnknown** pVal) = 0;
    // The new piece, or the line itself when it was closed and is now open.
    virtual HRESULT SplitFeatureAtIndex(std::int32_t AID, std::int32_t FID, std::int32_t Index,
                                        IUnknown** pVal) = 0;

    // ---- Feature lookup and spatial searches (OADOC_FIND.cpp) ----
    // Coordinates and sizes in interface units. A feature comes back as its wrapper's
    // IUnknown, S_FALSE and null when there is none. cid (optional): a class identifier,
    // every class when missing or no number. Lists come back as collections that own them.
    // Feature lets the core's miss report through; it also finds features of the import
    // batch. TryFindFeature and FeatureNear (X, Y and Width by Width) search the held features
    // silently.
    virtual HRESULT Feature(std::int32_t AID, std::int32_t FID, IUnknown** pVal) = 0;
    virtual HRESULT TryFindFeature(std::int32_t AID, std::int32_t FID, IUnknown** pVal) = 0;
    virtual HRESULT FeatureNear(std::int32_t AID, std::int32_t FID, double X, double Y, double Width,
                                IUnknown** pVal) = 0;
    virtual HRESULT FeaturesIn(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                               VARIANT cid, IMapFeatures** pVal) = 0;
    virtual HRESULT FeaturesContained(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                                      VARIANT cid, IMapFeatures** pVal) = 0;
    virtual HRESULT FeaturesIntersecting(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                                         VARIANT cid, IMapFeatures** pVal) = 0;
    // E_FAIL unless region is a MapPolyRegion of this engine that holds a region.
    virtual HRESULT FeaturesInRegion(IMapPolyRegion* region, std::int32_t PropertySet, VARIANT cid,
                                     IMapFeatures** pVal) = 0;
    virtual HRESULT AreasContaining(double X, double Y, IIntegers** pVal) = 0;
    virtual HRESULT AreaCoveragesContaining(double X, double Y, IIntegers** pVal) = 0;
    // E_FAIL when the rectangle cannot be read.
    virtual HRESULT AreasIntersecting(IMapRectangle* Rect, IIntegers** pVal) = 0;
    // Obsolete: the obsolete-call box, then null whatever lies there.
    virtual HRESULT SelectIn(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                             IMapFeatures** pVal) = 0;
    virtual HRESULT CoincidentDataPoints(double X, double Y, std::int32_t* pVal) = 0;

    // ---- Areas and feature creation (OADOC_FEATURES.cpp) ----
    // Features cross as their wrappers' IUnknown (FeatureBehind reads them). Flags are
    // ignored, and the two answer S_OK whatever the core did; E_FAIL for an object that is
    // no drawn object (feature) of this engine. One without an area is assigned as an undo
    // step "Create Feature"; one with an area but no ID gets its area's next; one with both
    // goes in under them.
    virtual HRESULT AddObject(IMapObject* MapObject, VARIANT Flags) = 0;
    virtual HRESULT AddFeature(IUnknown* MapFeature, VARIANT Flags) = 0;
    // Symbol, polyline, text, circular arc or NT polygon, empty and of no area; another class
    // is reported, S_FALSE and null.
    virtual HRESULT NewFeature(std::int32_t ClassID, IUnknown** pVal) = 0;
    // An area of source 0 numbered AreaID; the area of that ID (also one already there), or
    // null.
    virtual HRESULT NewArea(BSTR Name, std::int32_t AreaID, IMapArea** pVal) = 0;
    // The source by ID or name (none: 65535), GroupID its number there (65535: the next
    // free). The core's status goes to the error status; null when no area was made.
    virtual HRESULT NewAreaIn(BSTR Name, VARIANT SourceNameOrID, std::int32_t GroupID, IMapArea** pVal) = 0;
    virtual HRESULT MergeAreas(std::int32_t SrcAreaID, std::int32_t DestAreaID, std::int32_t* pVal) = 0;
    // New, empty collections that own their lists.
    virtual HRESULT NewPointList(IMapPoints** pVal) = 0;
    virtual HRESULT NewStringList(IStrings** pVal) = 0;
    virtual HRESULT NewFeatureList(IMapFeatures** pVal) = 0;
    virtual HRESULT NewIntegerList(IIntegers** pVal) = 0;
    // One undo step "Delete Features"; what may not be removed stays. S_OK either way;
    // E_FAIL for an object that is no collection (feature) of this engine.
    virtual HRESULT DeleteFeatures(IMapFeatures* Ftrs) = 0;
    virtual HRESULT DeleteFeature(IUnknown* Ftr) = 0;
    // At once and not undoable; nothing for an unknown key.
    virtual HRESULT DestroyFeature(std::int32_t AID, std::int32_t FID) = 0;
    virtual HRESULT UnloadArea(std::int32_t AID, std::int32_t* pVal) = 0;
    virtual HRESULT EmptyArea(std::int32_t AID, std::int32_t* pVal) = 0;
    // Null when the core has no list.
    virtual HRESULT AreaFIDs(std::int32_t AID, IIntegers** pVal) = 0;
    // Takes the area's next feature ID; 0x7fffffff for no such area.
    virtual HRESULT get_NextID(std::int32_t AID, std::int32_t* pVal) = 0;
    // Null and S_OK for no such area.
    virtual HRESULT get_Area(std::int32_t AID, IMapArea** pVal) = 0;
    virtual HRESULT get_Areas(IIntegers** pVal) = 0;

    // ---- The selection (OADOC_SELECT.cpp) ----
    // The active selection and the edits of all its features. Each edit is one undoable step
    // of the core's; an empty selection does nothing. Displacements and points are interface
    // units. Codes come back in pVal with S_OK.
    virtual HRESULT get_SelectionSize(std::int32_t* pVal) = 0;
    // A collection over the live selection (not a copy): later changes show through. Null
    // and S_OK while the document has no active selection.
    virtual HRESULT get_Selection(struct IMapFeatures** pVal) = 0;
    virtual HRESULT SelectionDelete() = 0;
    virtual HRESULT SelectionDeleteFromArea(std::int32_t AID) = 0;
    // Only a feature the document holds: an unknown key, or one still waiting in the import
    // batch, does nothing, silently.
    virtual HRESULT SelectFeature(std::int32_t AID, std::int32_t FID) = 0;
    virtual HRESULT DeselectFeature(std::int32_t AID, std::int32_t FID) = 0;
    virtual HRESULT FeatureIsSelected(std::int32_t AID, std::int32_t FID, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT SelectionClear() = 0;
    virtual HRESULT SelectionCopy(double DX, double DY) = 0;
    virtual HRESULT SelectionMove(double DX, double DY) = 0;
    virtual HRESULT SelectionOpen() = 0;
    virtual HRESULT SelectionClose() = 0;
    // 0, 1 or 2; a put of anything else changes nothing.
    virtual HRESULT get_SelectionMode(std::int32_t* pVal) = 0;
    virtual HRESULT put_SelectionMode(std::int32_t value) = 0;
    // 0 to 1, 1 to 2, anything else to 0.
    virtual HRESULT CycleSelectionMode() = 0;
    virtual HRESULT get_NewSelectMode(std::int32_t* pVal) = 0;
    virtual HRESULT put_NewSelectMode(std::int32_t value) = 0;
    virtual HRESULT get_SelectionHandlesVisible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_SelectionHandlesVisible(VARIANT_BOOL value) = 0;
    // Asks the views to draw the selection in the blink phase; nothing for an empty one.
    virtual HRESULT BlinkSelection(std::int32_t BlinkMode) = 0;
    // Shows the point of rotations and flips at (X, Y).
    virtual HRESULT SetTransformationPoint(double X, double Y) = 0;
    // The feature being modified, as its wrapper's IUnknown; S_FALSE and null for none.
    virtual HRESULT get_ModObj(IUnknown** pVal) = 0;
    // An unknown key does nothing (the core reports the miss).
    virtual HRESULT SetModObj(std::int32_t AID, std::int32_t FID) = 0;
    virtual HRESULT ClearModObj() = 0;
    virtual HRESULT SelectionFlip(VARIANT_BOOL Vertical) = 0;
    virtual HRESULT SelectionReflect(double X1, double Y1, double X2, double Y2) = 0;
    virtual HRESULT SelectionTransform(double OldX1, double OldY1, double OldX2, double OldY2, double NewX1,
                                       double NewY1, double NewX2, double NewY2, VARIANT_BOOL Reflect,
                                       std::int32_t* pVal) = 0;
    virtual HRESULT SelectionFilterVertices() = 0;
    virtual HRESULT SelectionSquare(std::int32_t* pVal) = 0;
    virtual HRESULT SelectionToRectilinears(VARIANT_BOOL Closed, std::int32_t* pVal) = 0;
    virtual HRESULT SelectionToCircles() = 0;
    virtual HRESULT SelectionToArcs() = 0;
    virtual HRESULT SelectionToPolylines() = 0;
    virtual HRESULT SelectionToPolygons() = 0;
    virtual HRESULT SelectionMerge() = 0;
    // Square interface units, whatever the factor.
    virtual HRESULT CalculateArea(VARIANT_BOOL includeOpenFeatures, double* pVal) = 0;
    // -15 with UseTap and no tap to take the origin from.
    virtual HRESULT SelectionToSymbol(BSTR Name, VARIANT_BOOL UseTap, std::int32_t* pVal) = 0;
    virtual HRESULT SelectionToTemplate(BSTR Name, double X0, double Y0, double X1, double Y1, BSTR AttrName,
                                        std::int32_t* pVal) = 0;
    virtual HRESULT DeleteTemplate(BSTR ShapeName, VARIANT_BOOL* pVal) = 0;

    // ---- Data sources of the document (OADOC_SOURCES.cpp) ----
    // SourceNameOrID: a 16- or 32-bit source ID or a name (any case), also by reference
    // (ResolveDatasource). A source that does not resolve is no error: null, a null string,
    // false, or 0xF78CFFFF from DisconnectFrom.
    virtual HRESULT Datasource(VARIANT SourceNameOrID, IMapDatasource** pVal) = 0;
    // The source that holds the area: the upper 16 bits of the area ID.
    virtual HRESULT DatasourceFor(std::int32_t AID, IMapDatasource** pVal) = 0;
    virtual HRESULT DBPathForDatasource(BSTR Name, BSTR* pVal) = 0;
    virtual HRESULT DBPathForArea(std::int32_t AID, BSTR* pVal) = 0;
    // The source IDs, ascending, in a collection that owns its list.
    virtual HRESULT get_Datasources(IIntegers** pVal) = 0;
    // The core's status.
    virtual HRESULT ConnectTo(BSTR SourceName, std::int32_t* pVal) = 0;
    virtual HRESULT DisconnectFrom(VARIANT SourceNameOrID, std::int32_t* pVal) = 0;
    virtual HRESULT IsConnected(VARIANT SourceNameOrID, VARIANT_BOOL* pVal) = 0;

    // ---- The map grid (OAGRID.cpp) ----
    // A new MapGrid over a copy of the current document's grid.
    virtual HRESULT get_Grid(struct IMapGrid** pVal) = 0;


    // ---- Markers and points of interest (OADOC_MARKERS.cpp) ----
    // Serials are longs whose bits are the store's unsigned serials (0 asks the store to
    // choose one; a create answers 0 when it made nothing); unknown serials and names do
    // nothing. Angles are degrees; shape names are looked up in the marker dictionary.
    virtual HRESULT MarkersIn(double X, double Y, double Width, double Height, IIntegers** pVal) = 0;
    virtual HRESULT Mark(double X, double Y, BSTR Name, std::int32_t* pVal) = 0;
    // The shape "Marker1".
    virtual HRESULT MarkAt(double X, double Y, std::int32_t* pVal) = 0;
    virtual HRESULT UnMark(std::int32_t Serial) = 0;
    virtual HRESULT PositionMark(std::int32_t Serial, double X, double Y) = 0;
    virtual HRESULT ChangeMark(std::int32_t Serial, BSTR Name) = 0;
    // Every serial, points of interest included.
    virtual HRESULT get_Markers(IIntegers** pVal) = 0;
    virtual HRESULT CreateMark(std::int32_t Serial, double X, double Y, BSTR Name, std::int32_t* pVal) = 0;
    virtual HRESULT CreateExtendedMark(std::int32_t Serial, double X, double Y, double Scale, double Angle, BSTR Name,
                                       std::int32_t* pVal) = 0;
    virtual HRESULT CreateTrackingMark(std::int32_t Serial, std::int32_t AID, std::int32_t FID, std::int32_t Index,
                                       std::int16_t Flags, BSTR Name, std::int32_t* pVal) = 0;
    // False for a bitmap shape and for a name the dictionary does not hold.
    virtual HRESULT IsMarkScaleable(BSTR Name, VARIANT_BOOL* pVal) = 0;
    // These three change only markers that carry a scale and an angle.
    virtual HRESULT ScaleMark(std::int32_t Serial, double Scale) = 0;
    virtual HRESULT RotateMark(std::int32_t Serial, double Angle) = 0;
    virtual HRESULT ScaleAndRotateMark(std::int32_t Serial, double Scale, double Angle) = 0;
    virtual HRESULT TargetMark(std::int32_t Serial, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                               std::int16_t Flags) = 0;
    virtual HRESULT TargetMarkIndex(std::int32_t Serial, std::int32_t PointIndex, std::int16_t Flags) = 0;
    virtual HRESULT UntargetMark(std::int32_t Serial) = 0;
    virtual HRESULT MarkExists(std::int32_t Serial, VARIANT_BOOL* pVal) = 0;
    // Ranges compare the serials unsigned: -1 is the end of the serial range.
    virtual HRESULT UnmarkRange(std::int32_t FirstSerial, std::int32_t LastSerial) = 0;
    virtual HRESULT MarkersInRange(std::int32_t FirstSerial, std::int32_t LastSerial, IIntegers** pVal) = 0;
    virtual HRESULT CreateSimpleMarker(std::int32_t Serial, double X, double Y, std::int32_t* pVal) = 0;
    // The filter is kept as given.
    virtual HRESULT CreatePointOfInterest(std::int32_t Serial, double X, double Y, std::int32_t filter,
                                          std::int32_t Tag, std::int32_t* pVal) = 0;
    // Host array handles (a SAFEARRAY* as a number) of MARK_INFO or POI_INFO records; the
    // first Count (taken as 16 bits) from the lower bound on, each record's serial written
    // back. The number made. A handle that is no array of such records is reported and
    // nothing is read from it.
    virtual HRESULT CreateMarks(std::intptr_t pMarkInfoArray, std::int32_t Count, std::int32_t* pVal) = 0;
    virtual HRESULT CreatePointsOfInterest(std::intptr_t pPOIInfoArray, std::int32_t Count, std::int32_t* pVal) = 0;


    // ---- Document files, state and checkpoints (OADOC_FILES.cpp) ----
    // Texts go to the storage layer and the import and export drivers as 8-bit text. Those
    // report their own failures by message: a member passes on the status where it has a
    // result and otherwise answers S_OK whatever happened.
    virtual HRESULT IsDocument(BSTR FileName, VARIANT_BOOL* pVal) = 0;
    // The version number itself (0x0403 for this engine's documents), not a truth value.
    virtual HRESULT GetDocumentVersion(BSTR FileName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT DeleteDocument(BSTR FileName, VARIANT_BOOL* pVal) = 0;
    // 1 conversion required, 0 not, 2 no storage there, -1 a storage of unknown type. An
    // empty name asks for the checkpoint storage, then (when that gives 0 or 2) the work storage.
    virtual HRESULT IsStorageConversionRequired(BSTR FileName, std::int32_t* pVal) = 0;
    virtual HRESULT ConvertStorage(BSTR FileName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT CreateDocument(BSTR FileName) = 0;
    // Opens the document and, when it opened, restores its state.
    virtual HRESULT OpenDocument(BSTR FileName) = 0;
    virtual HRESULT RevertDocument() = 0;
    virtual HRESULT get_FileName(BSTR* pVal) = 0;
    // ExternalFiles: paths separated by ";".
    virtual HRESULT UpdateDocument(BSTR ExternalFiles) = 0;
    virtual HRESULT CompactDocument(BSTR ExternalFiles) = 0;
    // Obsolete: the obsolete-call box, then 0.
    virtual HRESULT CheckDocumentFormat(BSTR StatePath, BSTR FileName, std::int32_t* pVal) = 0;
    // E_NOTIMPL.
    virtual HRESULT ConvertDocumentFormat(BSTR OldStatePath, BSTR OldFileName, BSTR NewStatePath, BSTR NewFileName,
                                          std::int32_t* pVal) = 0;
    // Obsolete: the obsolete-call box, then false.
    virtual HRESULT RebuildIndexes(VARIANT_BOOL Rewrite, VARIANT_BOOL* pVal) = 0;
    // Into source 0, the next free area, the source not changed; the reader goes by extension.
    virtual HRESULT ImportFile(BSTR FileName) = 0;
    virtual HRESULT ExtractText(BSTR FileName, std::int32_t* pVal) = 0;
    // FilterDLL and ConfigFile are not read.
    virtual HRESULT ImportFile2(BSTR FileName, BSTR FilterDLL) = 0;
    virtual HRESULT ImportFile3(BSTR FileName, BSTR FilterDLL, BSTR ConfigFile, std::int32_t* pVal) = 0;
    // The source by ID or name (none: 65535); ChangeSourceIfReqd (its low byte) lets the core
    // take another source of the right type; missing: it may not. E_FAIL when it is no number.
    virtual HRESULT ImportFileTo(BSTR FileName, VARIANT SourceNameOrID, std::int32_t GroupID,
                                 VARIANT ChangeSourceIfReqd, std::int32_t* pVal) = 0;
    // DXF or NTF by the extension; FilterDLL is not read.
    virtual HRESULT ExportFile(BSTR FileName, BSTR FilterDLL, std::int32_t AID, VARIANT_BOOL NoAttrs) = 0;
    // ModTime 0: no time limit; a date before 1970 limits nothing, one past what the stamps
    // hold leaves nothing newer. The export module is found by the file's format.
    virtual HRESULT ExportFileViaFID(BSTR FileName, std::int32_t MaxFeatures, std::int32_t NumFiles, double ModTime,
                                     VARIANT_BOOL NoAttrs, VARIANT_BOOL ExportHeights) = 0;
    virtual HRESULT ExportFileViaFID2(BSTR FileName, BSTR FilterDLL, std::int32_t MaxFeatures, std::int32_t NumFiles,
                                      double ModTime, VARIANT_BOOL NoAttrs, VARIANT_BOOL ExportHeights,
                                      VARIANT_BOOL* pVal) = 0;
    virtual HRESULT BeginExporting() = 0;
    virtual HRESULT EndExporting() = 0;
    // The import batch's features of the area go to it, or are dropped.
    virtual HRESULT EndImport(std::int32_t AID) = 0;
    virtual HRESULT AbortImport(std::int32_t AID) = 0;
    // E_NOTIMPL.
    virtual HRESULT GetFileFilterInfo(BSTR FilterDLL, BSTR FieldName, BSTR* pVal) = 0;
    virtual HRESULT SaveState() = 0;
    virtual HRESULT RestoreState() = 0;
    virtual HRESULT CheckpointState(BSTR ExternalFiles) = 0;
    // A text the document keeps for its clients; the state itself goes to [Paths] State.
    virtual HRESULT get_StatePath(BSTR* pVal) = 0;
    virtual HRESULT put_StatePath(BSTR value) = 0;
    virtual HRESULT get_StateIsRestorable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_CheckpointIsRestorable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_StateDocument(BSTR* pVal) = 0;
    // Empty unless the checkpoint can be restored.
    virtual HRESULT get_CheckpointDocument(BSTR* pVal) = 0;
    virtual HRESULT SupportsDocumentVersion(std::int16_t Version, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT MoveDocument(BSTR NewFileName, VARIANT_BOOL Copy) = 0;
    // External files in and out of the document storage's element "Packed".
    virtual HRESULT PackFiles(BSTR FileNames, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT UnpackFiles(BSTR FileNames, VARIANT_BOOL* pVal) = 0;
    // False when the document storage is not open or holds no "Packed".
    virtual HRESULT DeletePackedFile(BSTR FileName, VARIANT_BOOL* pVal) = 0;
    // Joined by ";"; empty without packed files or an open document storage.
    virtual HRESULT get_PackedFiles(BSTR* pVal) = 0;


    // ---- Class, reference and font properties (OADOC_PROPS.cpp) ----
    // Texts reach the core as UTF-8. The font members work on the document's font map.
    // Code 0x7FFFFFFF asks the map for a new code.
    virtual HRESULT MapFont(std::int32_t Code, BSTR LogicalFontName, BSTR PhysicalFontName) = 0;
    virtual HRESULT get_LogicalFonts(IStrings** pVal) = 0;
    // Not implemented: E_NOTIMPL.
    virtual HRESULT get_PhysicalFonts(IStrings** pVal) = 0;
    // The first code (in code order) of the name, any case; 0 when none.
    virtual HRESULT get_LogicalFontCode(BSTR LogicalFontName, std::int32_t* pVal) = 0;
    virtual HRESULT get_PhysicalFontCode(BSTR PhysicalFontName, std::int32_t* pVal) = 0;
    virtual HRESULT PropertyChanged(std::int32_t PropertySet) = 0;
    // The property set is read from *pVal on entry (0 from a late-bound client); its current
    // sequence comes back in *pVal, 0xFFFF for a set without one.
    virtual HRESULT get_CurrentSequence(std::int32_t* pVal) = 0;
    // The application's class property of the pair, stored as a default one when there is
    // none; every call clears its override and sets its sequence to 63.
    virtual HRESULT GetClassProperty(std::int32_t PropertySet, std::int32_t ClassID, IMapProperty** pVal) = 0;
    virtual HRESULT RegisterPropertySet(std::int32_t PropertySet) = 0;
    virtual HRESULT get_RegisteredPropertySets(IIntegers** pVal) = 0;
    // Builds the document's table of property sets once; afterwards nothing.
    virtual HRESULT CommitPropertySets() = 0;
    // The property map's entry of the reference (a default one made when absent, an existing
    // one kept), sequence 63. Reference 0 is never stored: null.
    virtual HRESULT RegisterReferenceProperty(std::int32_t Reference, IMapProperty** pVal) = 0;
    // Null and S_OK for a reference not registered.
    virtual HRESULT GetReferenceProperty(std::int32_t Reference, IMapProperty** pVal) = 0;
    // The key after Reference, ascending; the first for 0; 0 after the last and for a
    // reference not held (also one between two keys).
    virtual HRESULT GetNextReference(std::int32_t Reference, std::int32_t* pVal) = 0;
    virtual HRESULT get_PropertyReferences(IIntegers** pVal) = 0;
    virtual HRESULT get_IsReferencePropertyRegistered(std::int32_t ref, VARIANT_BOOL* pVal) = 0;
    // Steps the level's 5-bit counter (2 to 30, then 2) and redraws; 5 or more does nothing.
    virtual HRESULT RefreshMarkup(std::int16_t EventIndex) = 0;
    // A put sets every bit of a level with any bit set; it redraws only when a level comes on.
    virtual HRESULT get_MarkupFilterMask(std::int32_t* pVal) = 0;
    virtual HRESULT put_MarkupFilterMask(std::int32_t value) = 0;


    // ---- Dimensions, symbols, intersection, cutback and raster alignment (OADOC_CONSTRUCT.cpp) ----
    // The reason a member made nothing stays in the document's error status.
    // Mode bits as the core's dimension builders take them; null and S_FALSE when none.
    virtual HRESULT CreateDimension(std::int32_t Mode, IMapFeature** pVal) = 0;
    // One symbol at each tap, newest first, the taps taken; answers the error status
    // (-15 without taps, -22 when any symbol was refused). Rotation in degrees.
    virtual HRESULT CreateSymbols(BSTR ShapeName, double ScaleX, double ScaleY, double Rotation,
                                  std::int32_t* pVal) = 0;
    // At (X, Y, Z) when X and Y are numbers, else at the newest tap (taken).
    virtual HRESULT CreateASymbol(BSTR ShapeName, double ScaleX, double ScaleY, double Rotation, VARIANT X,
                                  VARIANT Y, VARIANT Z, IMapFeature** pVal) = 0;
    // Obsolete: reports and does nothing.
    virtual HRESULT CreateCircle() = 0;
    // Always a new point; the empty one when the taps gave no crossing.
    virtual HRESULT Intersect(std::int32_t NumberOfFeatures, IMapPoint** pVal) = 0;
    // The line at the first tap moved to the second tap's point, or to the nearest point on
    // the feature there; the changed line, or null and S_FALSE.
    virtual HRESULT ExtendCutback(IMapFeature** pVal) = 0;
    virtual HRESULT ExtendCutbackToNearest(IMapFeature** pVal) = 0;
    // Two or four taps; the core's status.
    virtual HRESULT AlignRaster(std::int32_t* pVal) = 0;
    // Obsolete: reports and does nothing.
    virtual HRESULT DestroyDimensions() = 0;

    // ---- Writeable regions, region objects, shapes and operations (OADOC_REGIONS.cpp) ----
    // Regions are read and written in interface units; source 0 is the document's default one.
    // Shapes and ShapeDictionary give a MapShapes over the document's dictionary (Select 2
    // markers, 3 templates, any other the vector shapes).
    virtual HRESULT get_Shapes(struct IMapShapes** pVal) = 0;
    virtual HRESULT get_ShapeDictionary(std::int32_t Select, struct IMapShapes** pVal) = 0;
    // Both writeable regions of source 0 are emptied.
    virtual HRESULT ClearUpdateRegion() = 0;
    // An empty rectangle (width and height 0) leaves the feature region alone; the
    // text-and-symbol one takes any rectangle.
    virtual HRESULT AddToUpdateRegion(double X, double Y, double Width, double Height) = 0;
    virtual HRESULT AddToUpdateRegionTextAndSymbols(double X, double Y, double Width, double Height) = 0;
    // The point arrays are VT_ARRAY | VT_DISPATCH of MapPoints; any other argument: E_FAIL.
    virtual HRESULT PolylineInUpdateRegion(VARIANT MapPoints, std::int32_t NumPoints, VARIANT_BOOL IsClosed,
                                           VARIANT_BOOL* pVal) = 0;
    // A view of the source's region, asked for afresh on every member: once the source or
    // the document has gone it answers "Invalid object".
    virtual HRESULT get_WriteableRegion(VARIANT srcID, IMapPolyRegion** pVal) = 0;
    virtual HRESULT get_WriteableRegionTextAndSymbols(VARIANT srcID, IMapPolyRegion** pVal) = 0;
    // New owned regions; null (S_OK) with fewer than three points or an empty text.
    virtual HRESULT TapsToRegion(IMapPolyRegion** pVal) = 0;
    virtual HRESULT StringToRegion(BSTR PointsStr, IMapPolyRegion** pVal) = 0;
    virtual HRESULT PointsToRegion(VARIANT Points, IMapPolyRegion** pVal) = 0;
    // S_OK whatever happened; an object without the sink face is ignored.
    virtual HRESULT RegisterNotificationSinks(IUnknown* pSinkObj) = 0;
    virtual HRESULT DeregisterNotificationSinks(IUnknown* pSinkObj) = 0;
    virtual HRESULT UpdateAllViews() = 0;
    virtual HRESULT get_ShapeVariable(BSTR Name, VARIANT* pVal) = 0;
    virtual HRESULT put_ShapeVariable(BSTR Name, VARIANT value) = 0;
    virtual HRESULT Progress(std::int16_t pct) = 0;
    // The get is not implemented: E_NOTIMPL.
    virtual HRESULT get_SuppressUpdateRegionTextAndSymbol(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_SuppressUpdateRegionTextAndSymbol(VARIANT_BOOL value) = 0;
    virtual HRESULT BeginOperation(std::int32_t opc) = 0;
    virtual HRESULT EndOperation() = 0;
    // 0 when no operation is open.
    virtual HRESULT get_OuterOperation(std::int32_t* pVal) = 0;
    virtual HRESULT get_InnerOperation(std::int32_t* pVal) = 0;
    // Code 0: whether any operation is open; else whether opc is open at any depth.
    virtual HRESULT InOperation(std::int32_t opc, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT ResetOperationLists() = 0;
    // Views (not owned) of the current operation's lists: the new features by reference, the
    // changed ones as copies.
    virtual HRESULT get_NewFeatures(IMapFeatures** pVal) = 0;
    virtual HRESULT get_ChangedFeatures(IMapFeatures** pVal) = 0;
    virtual HRESULT NewPolyRegion(IMapPolyRegion** pVal) = 0;

    // ---- Network tracing, polygons and structuring (OADOC_NETWORK.cpp) ----
    // Optional deleteUtilised (long) and visualFeedback (byte), 0 when missing. The new
    // feature, or null with the route search's status in the document's error status.
    virtual HRESULT FindPolygon(VARIANT deleteUtilised, VARIANT visualFeedback, IMapFeature** pVal) = 0;
    virtual HRESULT TracePolygon(VARIANT deleteUtilised, VARIANT visualFeedback, IMapFeature** pVal) = 0;
    // poly an NT polygon, others a MapFeatures collection of this engine; else E_FAIL.
    virtual HRESULT RationalisePolygons(IUnknown* poly, IMapFeatures* others) = 0;
    // The route through the taps as a new polyline; a refused one is returned too (-22).
    virtual HRESULT FindRoute(VARIANT visualFeedback, IMapFeature** pVal) = 0;
    // Traversals started at a junction; null (S_OK) when none is found there.
    virtual HRESULT TraceNetworkAt(double X, double Y, struct IMapTraverse** pVal) = 0;
    virtual HRESULT TraceNetworkNearTap(struct IMapTraverse** pVal) = 0;
    virtual HRESULT CreateSolver(struct IMapSolver** pVal) = 0;
    // Not started yet.
    virtual HRESULT CreateTraverse(std::int16_t TraceFlags, struct IMapTraverse** pVal) = 0;
    // Host array handles (a SAFEARRAY* as a number); counts taken as 16 bits. 0 for a handle
    // that is no array of the element size.
    virtual HRESULT PolygonToFeatures(std::intptr_t Points, std::int32_t PointCount, std::intptr_t Parts,
                                      std::int32_t PartCount, std::intptr_t ResultPoints,
                                      std::int32_t ResultPointCount, std::intptr_t CausewayPoints,
                                      std::int32_t CausewayPointCount, std::intptr_t Suggestions,
                                      std::int32_t SuggestionCount, std::int32_t* pVal) = 0;
    // cleantol in interface units; a foreign collection or feature E_FAIL.
    virtual HRESULT StructureFeatures(IMapFeatures* Ftrs, double cleantol) = 0;
    virtual HRESULT StructureFeaturesWithExisting(IMapFeatures* Ftrs, double cleantol) = 0;
    virtual HRESULT StructureFeatureWithExisting(IUnknown* Ftr, double cleantol) = 0;
    virtual HRESULT MergeFeatures(IUnknown* master, IUnknown* Other, double X, double Y) = 0;
    // Open lines ending at the point; cid (missing: every class) narrows them. Null for none.
    virtual HRESULT FeatureEndsAt(double X, double Y, std::int32_t PropertySet, VARIANT cid,
                                  IMapFeatures** pVal) = 0;
    // Null and S_FALSE with fewer than two taps; a feature that is no NT polygon E_FAIL.
    virtual HRESULT SplitPolygonUsingTaps(IUnknown* Ftr, IMapFeature** pVal) = 0;

    // ---- Document settings, statistics and diagnostics (OADOC_SETTINGS.cpp) ----
    // The merge and convert style words, stored as given.
    virtual HRESULT GetMergeStyle(std::int32_t* pVal) = 0;
    virtual HRESULT GetConvertStyle(std::int32_t* pVal) = 0;
    virtual HRESULT SetMergeParams(std::int32_t MergeStyle, std::int32_t ConvertStyle) = 0;
    // A put is clamped to 0..2.
    virtual HRESULT get_VertexFilterLevel(std::int32_t* pVal) = 0;
    virtual HRESULT put_VertexFilterLevel(std::int32_t value) = 0;
    // Kept for old clients: E_NOTIMPL; the disk figures are constants (1048576 free, 0 used).
    virtual HRESULT GetSKBHandle(std::int16_t* pVal) = 0;
    virtual HRESULT FreeDiskSpace(std::int32_t Drive, std::int32_t* pVal) = 0;
    virtual HRESULT UsedDiskSpace(std::int32_t Drive, std::int32_t* pVal) = 0;
    // Names the document's settings file and reads the settings from it.
    virtual HRESULT SetIniFileName(BSTR FileName) = 0;
    virtual HRESULT get_ErrorStatus(std::int32_t* pVal) = 0;
    // Quadrants of the process's paged quadtrees now in memory; all quadrants of the first
    // native tree (0 without one).
    virtual HRESULT get_NumPagedInQuadrants(std::int32_t* pVal) = 0;
    virtual HRESULT GetNumQuadrants(std::int32_t* pVal) = 0;
    // Always -1.
    virtual HRESULT GetSysStats(std::int32_t StatType, std::int32_t* pVal) = 0;
    // The get is not implemented; a put switches the application's change log.
    virtual HRESULT get_Logging(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Logging(VARIANT_BOOL value) = 0;
    // The core's debug commands 1 to 10; 3 for any other, without calling the core.
    virtual HRESULT OrbelDebug(std::int32_t Param1, std::int32_t Param2, std::int32_t* pVal) = 0;
    // The engine's one table of 256 scale steps: 0 outside 0..255, where a put changes
    // nothing. Scales are stored whole and positive; one below 1 as its reciprocal.
    virtual HRESULT get_VisScale(std::int32_t Index, double* pVal) = 0;
    virtual HRESULT put_VisScale(std::int32_t Index, double value) = 0;
    virtual HRESULT get_VisScaleIndex(double Scale, std::int32_t* pVal) = 0;
    // The current document's import unit factor by code (0 mm, 1 m, 2 ft, 3 in, 4 cm,
    // 5 microns); a factor without a code reads 1, an unknown code sets metres.
    virtual HRESULT get_ImportUnits(std::int32_t* pVal) = 0;
    virtual HRESULT put_ImportUnits(std::int32_t value) = 0;
    // In interface units, like every coordinate: read back as set.
    virtual HRESULT SetImportOffset(double X, double Y) = 0;
    virtual HRESULT GetImportOffset(IMapPoint** pVal) = 0;
    // AID -1: every area.
    virtual HRESULT DumpIDs(std::int32_t AID, BSTR FileName) = 0;
    virtual HRESULT get_Version(BSTR* pVal) = 0;
    // Do nothing.
    virtual HRESULT ResetDisk() = 0;
    virtual HRESULT Busy(VARIANT_BOOL State) = 0;
    // Module number Index (from 0) of the category in the module registry; empty for none.
    virtual HRESULT get_ModuleName(BSTR ModuleType, std::int32_t Index, BSTR* pVal) = 0;
    // Every registered module's name followed by ";".
    virtual HRESULT get_LoadedModules(BSTR* pVal) = 0;

    // ---- Bitmap files, named selections, system pictures and the rest (OADOC_BITMAPS.cpp) ----
    // hDC and hBitmap are platform/gdi handles; the file goes through the first module of
    // category "Image". Without such a module, or when its object cannot be made, both answer
    // S_OK and leave *pVal as the caller set it; a failure after that gives false (the save
    // reported) or 0. LoadDDB's bitmap is the caller's to delete.
    virtual HRESULT SaveDDB(std::int32_t hDC, std::int32_t hBitmap, BSTR FileName, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT LoadDDB(std::int32_t hDC, BSTR FileName, std::int32_t* pVal) = 0;
    virtual HRESULT ReReadSymFile() = 0;
    virtual HRESULT DeleteSymbol(BSTR Shape) = 0;
    // The new record, not yet connected (ConnectToNew connects it); null when none was made.
    virtual HRESULT CreateDatasource(BSTR Name, IMapDatasource** pVal) = 0;
    virtual HRESULT ConnectToNew(BSTR Name) = 0;
    // Named selections: null for a name already taken; unknown names do nothing.
    virtual HRESULT NewSelection(BSTR Name, IMapSelection** pVal) = 0;
    virtual HRESULT DestroySelection(BSTR Name) = 0;
    virtual HRESULT ActivateSelection(BSTR Name) = 0;
    // E_FAIL unless sel is a MapSelection of this engine over a selection of this document.
    virtual HRESULT Activate(IMapSelection* sel) = 0;
    virtual HRESULT get_ActiveSelection(IMapSelection** pVal) = 0;
    virtual HRESULT GetSelection(BSTR Name, IMapSelection** pVal) = 0;
    // A picture borrowing the system bitmap (stale once the bitmap is replaced); null except
    // for the custom fill bitmaps. A put stores a copy of a bitmap picture's bitmap.
    virtual HRESULT get_SystemPicture(SystemPictureGroups PictureGroup, std::int16_t BitmapIndex,
                                      platform::com::IPictureDisp** pVal) = 0;
    virtual HRESULT put_SystemPicture(SystemPictureGroups PictureGroup, std::int16_t BitmapIndex,
                                      platform::com::IPictureDisp* value) = 0;
    // The Helmert transform the next import gets.
    virtual HRESULT SetHelmertParameters(double XTranslate, double YTranslate, double Rotation, double Scale) = 0;

};

// A new MapDocument over the document (not owned; null makes one that answers "Invalid
// object"), one reference for the caller; null when none can be made.
ORBEL_API IMapDocument* NewMapDocument(clsCoreDoc* doc);
// The document behind a MapDocument made here; null for any other object and once the
// document is deleted.
ORBEL_API clsCoreDoc* MapDocumentTarget(IUnknown* object);

// The number IMapDocument.ID gives for the document: positive, unique among the live
// documents and the same while the document lives; 0 for none.
ORBEL_API std::int32_t LiveDocumentID(clsCoreDoc* doc);

// The box of an obsolete member: [Debug] ObsoleteWarnings of the current document's settings
// file, read on each call (default 1); when not 0 the text is shown with the caption
// "ORBEL GIS", an exclamation icon and OK, and the caller goes on.
ORBEL_API void WarnObsoleteCall(const char* text);

// ---- Status codes of the editing members (OADOC_TAPS.cpp) ----
// The signed results the editing members answer in pVal, 0 for success. Hosts show a code
// by its name; the values are what stored scripts and hosts compare with.
enum StatusCodes : std::int32_t {
    stsOK = 0,
    stsRequestDenied = 1,
    stsFailed = -1,
    stsMatch = -2,
    stsNoMatch = -3,
    stsEndOfData = -4,
    stsBadParam = -5,
    stsAmbiguous = -6,
    stsCircle1TapRequired = -7,
    stsCircle2TapsRequired = -8,
    stsCircle3TapsRequired = -9,
    stsArc3TapsRequired = -10,
    stsCurve3TapsRequired = -11,
    stsMergeFeatureNotFound = -12,
    stsMergeNotCoincident = -13,
    stsMergeBadLayer = -14,
    stsNotEnoughTaps = -15,
    stsMergeTooFew = -16,
    stsBadFeatureType = -17,
    stsBadFeaturePoint = -18,
    stsFeatureNotFound = -19,
};
// The code's own name ("stsFailed" for -1); "unknown" for a code without one, every code
// below -19 among them.
ORBEL_API const char* StatusCodeName(std::int32_t code);
