// The MapDocument class, shared by the files of OADOC: OADOC.cpp (the object, its member
// table and the document's own properties), OADOC_TAPS.cpp (the tap members) and
// OADOC_EDIT.cpp (editing existing features at the taps).
#pragma once

#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"

// The automation object for a core document. It reaches its clsCoreDoc through the link in its
// base class, and that link can be empty, so members go through Member() instead of holding a
// document pointer of their own. Results travel by two routes: the HRESULT says whether the call
// could be carried out, while an operation's own status code, where it has one, comes back through
// pVal. Since the members override IMapDocument, a signature changed here alone no longer
// compiles.
class clsMapDocument final
    : public clsLinkedObject<clsMapDocument, IMapDocument, IID_IMapDocument, CLSID_MapDocument, clsCoreDoc> {
public:
    // Declared here and defined out of line, so code that includes this header does not need
    // whatever the destructor's body uses.
    ~clsMapDocument() override;
    // One table serves the class, not one per object, which is why it is static and returned by
    // const reference.
    static const platform::com::MemberTable& member_table();

    // Every member's frame: runs body(clsCoreDoc&) and answers what it answers; without a
    // live document it answers "Invalid object" and runs nothing.
    template <class F>
    HRESULT Member(F&& body) {
        // Must be a named local declared first: it then covers the target lookup and the whole
        // body, and is destroyed only after the body has returned. An unnamed temporary would end
        // on this very line.
        clsMemberFrame frame;
        // Looked up anew on each call, because the document can go away between two calls while a
        // client still holds the object.
        clsCoreDoc* doc = GetTarget();
        if (!doc) return InvalidObject();
        // The body receives a reference, so member code need not test the document for null again.
        return body(*doc);
    }
    // The same for a member with one result: E_POINTER for a null one.
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        // Wraps the body and passes it to the one-argument overload, so the frame and the
        // live-document test are written once. That fixes the order of checks: a dead object
        // called with a null result pointer answers "Invalid object", not E_POINTER.
        return Member([&](clsCoreDoc& doc) -> HRESULT {
            // Tested before the body runs, so an operation that changes the document is not
            // carried out when its result could not be delivered.
            if (!out) return platform::com::E_POINTER;
            // The body can write through its captured pointer freely. For an IMapPoint** result T
            // is IMapPoint*, so the same template serves numbers, strings and objects.
            return body(doc);
        });
    }

    // ---- The document's own properties (OADOC.cpp) ----
    HRESULT get_ID(std::int32_t* pVal) override;
    // A get has a result pointer and suits the two-argument Member; a put takes its value directly
    // and has only the HRESULT to answer with.
    HRESULT get_BackgroundColor(std::uint32_t* pVal) override;
    HRESULT put_BackgroundColor(std::uint32_t value) override;
    HRESULT get_ReadOnlyColor(std::uint32_t* pVal) override;
    HRESULT put_ReadOnlyColor(std::uint32_t value) override;
    // Objects are handed out as interface pointers under the COM rule: the caller owns the
    // reference it receives and releases it.
    HRESULT get_AreaAnnotationProperty(IMapProperty** pVal) override;
    HRESULT RefreshTapStack() override;
    HRESULT get_TapStackProperty(std::int32_t propertySet, IMapProperty** pVal) override;
    // VARIANT_BOOL is a 16-bit integer with -1 for true and 0 for false. Comparing one with 1 or
    // with C++ true fails for a true value; test against 0 instead.
    HRESULT get_TrueArcs(VARIANT_BOOL* pVal) override;
    HRESULT put_TrueArcs(VARIANT_BOOL value) override;
    HRESULT get_ExplodeDXFBlocks(VARIANT_BOOL* pVal) override;
    HRESULT put_ExplodeDXFBlocks(VARIANT_BOOL value) override;
    HRESULT get_TestPolygonInternals(VARIANT_BOOL* pVal) override;
    HRESULT put_TestPolygonInternals(VARIANT_BOOL value) override;
    // Differs by a few letters from the pair above but carries a 32-bit integer, not a
    // VARIANT_BOOL. The two are separate properties, and an easy slip when the member table is
    // edited.
    HRESULT get_TestPolygonInteriors(std::int32_t* pVal) override;
    HRESULT put_TestPolygonInteriors(std::int32_t value) override;
    // These four describe the document; the bounds of the taps alone have their own members,
    // TapsLeft to TapsHeight.
    HRESULT get_Left(double* pVal) override;
    HRESULT get_Bottom(double* pVal) override;
    HRESULT get_Width(double* pVal) override;
    HRESULT get_Height(double* pVal) override;
    HRESULT get_MapUnits(double* pVal) override;
    HRESULT put_MapUnits(double value) override;
    HRESULT get_FontUnits(double* pVal) override;
    HRESULT put_FontUnits(double value) override;
    // An integer, as the snap size is, whereas the map and font units are doubles; a fractional
    // size cannot be passed.
    HRESULT get_HitSize(std::int32_t* pVal) override;
    HRESULT put_HitSize(std::int32_t value) override;
    HRESULT get_SnapSize(std::int32_t* pVal) override;
    HRESULT put_SnapSize(std::int32_t value) override;
    // Only 16 bits wide, so a wider integer has to be range-checked before narrowing: 40000 would
    // arrive as -25536.
    HRESULT get_Compression(std::int16_t* pVal) override;
    HRESULT put_Compression(std::int16_t value) override;
    // This and ReadOnly have no put, so clients can read these two states but not set them through
    // this interface.
    HRESULT get_Updatable(VARIANT_BOOL* pVal) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* pVal) override;
    HRESULT get_Undo(IUndoManager** pVal) override;
    // The tap size is a VARIANT so that it can be omitted, which a plain number could not express.
    HRESULT TapAt(double X, double Y, double Z, VARIANT TapSize, std::int32_t* pVal) override;
    HRESULT get_TapCount(std::int32_t* pVal) override;

    // ---- Taps and features from taps (OADOC_TAPS.cpp) ----
    HRESULT TapsClear(std::int32_t* pVal) override;
    HRESULT TapsClearLast(std::int32_t* pVal) override;
    HRESULT TapsReverse(std::int32_t* pVal) override;
    // Counted from 0, as the loop in TapsToMapPoints shows; the last valid index is one less than
    // the tap count.
    HRESULT TapsRetrieve(std::int32_t Index, IMapPoint** pVal) override;
    HRESULT TapsLeft(double* pVal) override;
    HRESULT TapsBottom(double* pVal) override;
    HRESULT TapsWidth(double* pVal) override;
    HRESULT TapsHeight(double* pVal) override;
    HRESULT TapsGetHitRectangle(std::int32_t Index, IMapRectangle** pVal) override;
    HRESULT TapsToPolyline(std::int32_t* pVal) override;
    // The filter is optional, so it is read through ReadOptionalLong; a value that is no number
    // fails the call before any curve is made.
    HRESULT TapsToCurve(VARIANT filter, std::int32_t* pVal) override;
    // The radius is in interface units and is converted once, inside the member; callers must not
    // convert it beforehand.
    HRESULT TapsToCircle(std::int32_t NumberOfTaps, double Radius, std::int32_t* pVal) override;
    HRESULT TapsToNTPolygon(std::int32_t* pVal) override;
    // Any COM object fits an IUnknown parameter, so the compiler cannot insist on a polygon and
    // the check is made at run time.
    HRESULT TapsToNTPolygonRing(IUnknown* Polygon, std::int32_t* pVal) override;
    // Takes its points from the caller's list and leaves the tap stack out of it, unlike its
    // neighbours.
    HRESULT PointsToNTPolygon(IMapPoints* Points, std::int32_t* pVal) override;
    HRESULT TapsToArc(std::int32_t* pVal) override;
    // Needs two documents to be present: the one linked to this object for the call to run at all,
    // and the application's current one for the points.
    HRESULT TapsToMapPoints(IMapPoints** pVal) override;
    HRESULT TapsSelectionReflect(std::int32_t* pVal) override;
    HRESULT TapsSelect(std::int32_t Mode, std::int32_t* pVal) override;
    HRESULT get_TapSnappingModes(std::int32_t* pVal) override;
    HRESULT put_TapSnappingModes(std::int32_t value) override;

    // ---- Editing existing features at the taps (OADOC_EDIT.cpp) ----
    // Shared with the tap members: the count that asks the core for every tap on the stack,
    // and a curve's filter when none is given (no thinning).
    static constexpr std::int32_t ALL_TAPS = 0x7fffffff;
    // Used twice in TapsToCurve, as the starting level and as the default given to
    // ReadOptionalLong, so an omitted filter reaches the core as -1. Changing it changes what the
    // core is told.
    static constexpr std::int32_t NO_FILTER = -1;
    HRESULT TapsToPolylineAndMerge(std::int32_t* pVal) override;
    HRESULT TapsToPolylineAndInsert(std::int32_t* pVal) override;
    // Side and Insert are both 16-bit integers underneath and stand next to each other, so
    // swapping them compiles without complaint.
    HRESULT TapsToRectangularJut(double Offset, std::int16_t Side, VARIANT_BOOL Insert, std::int32_t* pVal) override;
    // The same kind of optional filter as in TapsToCurve; the shared NO_FILTER keeps an omitted
    // one meaning the same in the curve members.
    HRESULT TapsToCurveAndMerge(VARIANT filter, std::int32_t* pVal) override;
    HRESULT TapsToCurveAndInsert(VARIANT filter, std::int32_t* pVal) override;
    HRESULT TapsMerge(std::int32_t* pVal) override;
    HRESULT TapsOSMerge(std::int32_t* pVal) override;
    // Six integers of one type in a row: area and feature of the master, area and feature of the
    // sub, then the two indices in the same order. A mixed-up call still compiles.
    HRESULT FeaturesOSMerge(std::int32_t MasterAID, std::int32_t MasterFID, std::int32_t SubAID, std::int32_t SubFID,
                            std::int32_t MasterIndex, std::int32_t SubIndex, std::int32_t* pVal) override;
    HRESULT TapsInsertPoints(std::int32_t Count, VARIANT_BOOL ForceExact, std::int32_t* pVal) override;
    HRESULT TapsSplit(std::int32_t* pVal) override;
    HRESULT TapsSplitNear(std::int32_t* pVal) override;
    HRESULT TapsDeletePart(std::int32_t* pVal) override;
    // The result is an IUnknown, so a caller must ask it for the interface it wants with
    // QueryInterface before using it as a feature.
    HRESULT TapsDeletePart2(std::int32_t AID, std::int32_t FID, IUnknown** pVal) override;
    HRESULT DeleteBetweenIndices(std::int32_t AreaID, std::int32_t featureID, std::int32_t start, std::int32_t end,
                                 IUnknown** pVal) override;
    // Count is a VARIANT here and can be left out, whereas TapsInsertPoints demands a number.
    HRESULT TapsDeletePoints(VARIANT Count, std::int32_t* pVal) override;
    HRESULT FeatureForPointDeletion(std::int32_t TapIndex, IUnknown** pVal) override;
    HRESULT SplitFeatureAtIndex(std::int32_t AID, std::int32_t FID, std::int32_t Index, IUnknown** pVal) override;

    // ---- Feature lookup and spatial searches (OADOC_FIND.cpp) ----
    HRESULT Feature(std::int32_t AID, std::int32_t FID, IUnknown** pVal) override;
    // Has exactly the signature of Feature, so binding one name to the other's method would go
    // unnoticed by the compiler.
    HRESULT TryFindFeature(std::int32_t AID, std::int32_t FID, IUnknown** pVal) override;
    HRESULT FeatureNear(std::int32_t AID, std::int32_t FID, double X, double Y, double Width, IUnknown** pVal) override;
    // The extent is given by Width and Height, not by a second corner. PropertySet must be
    // supplied, while cid is a VARIANT and can be omitted.
    HRESULT FeaturesIn(double X, double Y, double Width, double Height, std::int32_t PropertySet, VARIANT cid,
                       IMapFeatures** pVal) override;
    // This and the next search take the same arguments as FeaturesIn and differ only in the method
    // called, so a wrong entry in the member table shows in the results, not at compile time.
    HRESULT FeaturesContained(double X, double Y, double Width, double Height, std::int32_t PropertySet, VARIANT cid,
                              IMapFeatures** pVal) override;
    HRESULT FeaturesIntersecting(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                                 VARIANT cid, IMapFeatures** pVal) override;
    // The region comes as an object in place of four numbers; the remaining arguments match the
    // rectangle searches.
    HRESULT FeaturesInRegion(IMapPolyRegion* region, std::int32_t PropertySet, VARIANT cid,
                             IMapFeatures** pVal) override;
    // The answer is a collection of integers, not of area objects; get_Area turns an area ID into
    // an object.
    HRESULT AreasContaining(double X, double Y, IIntegers** pVal) override;
    HRESULT AreaCoveragesContaining(double X, double Y, IIntegers** pVal) override;
    HRESULT AreasIntersecting(IMapRectangle* Rect, IIntegers** pVal) override;
    // Takes no class argument, unlike FeaturesIn, so it cannot simply be swapped for that search.
    HRESULT SelectIn(double X, double Y, double Width, double Height, std::int32_t PropertySet,
                     IMapFeatures** pVal) override;
    HRESULT CoincidentDataPoints(double X, double Y, std::int32_t* pVal) override;
    // Shared with the area members: a feature's wrapper into *out (S_FALSE and null for
    // none), and a new Integers collection that owns the core's list (null for none; the list
    // is deleted when no collection can be made).
    static HRESULT HandOutFeature(class clsDrawnObject* feature, IUnknown** out);
    // Ownership of the list passes in on every path, success or not. A caller holding it in a
    // smart pointer must release() it in the call, as get_Datasources does; keeping it would
    // delete the list twice.
    static IIntegers* OwnedIntegers(class clsList* list);

    // ---- Areas and feature creation (OADOC_FEATURES.cpp) ----
    HRESULT AddObject(IMapObject* MapObject, VARIANT Flags) override;
    // Takes a bare IUnknown where AddObject takes a typed IMapObject, so here it is left to run
    // time to find out whether the argument is a feature.
    HRESULT AddFeature(IUnknown* MapFeature, VARIANT Flags) override;
    // Features of different classes share this entry, so the result is an IUnknown and ClassID
    // tells which class is wanted.
    HRESULT NewFeature(std::int32_t ClassID, IUnknown** pVal) override;
    HRESULT NewArea(BSTR Name, std::int32_t AreaID, IMapArea** pVal) override;
    // The source may be a name or an ID in one VARIANT, the same convention as in Datasource and
    // DisconnectFrom.
    HRESULT NewAreaIn(BSTR Name, VARIANT SourceNameOrID, std::int32_t GroupID, IMapArea** pVal) override;
    // The source area comes first and the destination second; both are plain integers, so a
    // reversed call compiles and would merge the other way round.
    HRESULT MergeAreas(std::int32_t SrcAreaID, std::int32_t DestAreaID, std::int32_t* pVal) override;
    // This and the three members after it create collections for the caller to fill and pass back,
    // for example a point list to PointsToNTPolygon.
    HRESULT NewPointList(IMapPoints** pVal) override;
    HRESULT NewStringList(IStrings** pVal) override;
    HRESULT NewFeatureList(IMapFeatures** pVal) override;
    HRESULT NewIntegerList(IIntegers** pVal) override;
    HRESULT DeleteFeatures(IMapFeatures* Ftrs) override;
    // Features can be named in three ways here: DeleteFeatures takes a collection, this one an
    // object, and DestroyFeature the area and feature IDs.
    HRESULT DeleteFeature(IUnknown* Ftr) override;
    HRESULT DestroyFeature(std::int32_t AID, std::int32_t FID) override;
    HRESULT UnloadArea(std::int32_t AID, std::int32_t* pVal) override;
    HRESULT EmptyArea(std::int32_t AID, std::int32_t* pVal) override;
    HRESULT AreaFIDs(std::int32_t AID, IIntegers** pVal) override;
    // A property with an argument: the area ID is the key, and the result pointer still comes
    // last.
    HRESULT get_NextID(std::int32_t AID, std::int32_t* pVal) override;
    HRESULT get_Area(std::int32_t AID, IMapArea** pVal) override;
    HRESULT get_Areas(IIntegers** pVal) override;

    // ---- The selection (OADOC_SELECT.cpp) ----
    HRESULT get_SelectionSize(std::int32_t* pVal) override;
    // Returns features as objects; get_SelectionSize gives the number without creating a
    // collection.
    HRESULT get_Selection(IMapFeatures** pVal) override;
    HRESULT SelectionDelete() override;
    HRESULT SelectionDeleteFromArea(std::int32_t AID) override;
    HRESULT SelectFeature(std::int32_t AID, std::int32_t FID) override;
    HRESULT DeselectFeature(std::int32_t AID, std::int32_t FID) override;
    // The yes or no comes back in *pVal; the HRESULT only tells whether the question could be
    // asked.
    HRESULT FeatureIsSelected(std::int32_t AID, std::int32_t FID, VARIANT_BOOL* pVal) override;
    HRESULT SelectionClear() override;
    HRESULT SelectionCopy(double DX, double DY) override;
    // Has the same parameters as SelectionCopy, so the two are told apart by name alone wherever
    // they are bound.
    HRESULT SelectionMove(double DX, double DY) override;
    HRESULT SelectionOpen() override;
    HRESULT SelectionClose() override;
    HRESULT get_SelectionMode(std::int32_t* pVal) override;
    // Takes a plain 32-bit integer, so the compiler accepts a NewSelectMode value here as well;
    // the two properties are separate.
    HRESULT put_SelectionMode(std::int32_t value) override;
    HRESULT CycleSelectionMode() override;
    HRESULT get_NewSelectMode(std::int32_t* pVal) override;
    HRESULT put_NewSelectMode(std::int32_t value) override;
    HRESULT get_SelectionHandlesVisible(VARIANT_BOOL* pVal) override;
    HRESULT put_SelectionHandlesVisible(VARIANT_BOOL value) override;
    HRESULT BlinkSelection(std::int32_t BlinkMode) override;
    HRESULT SetTransformationPoint(double X, double Y) override;
    HRESULT get_ModObj(IUnknown** pVal) override;
    // Sets by ID what get_ModObj returns as an object. Because the types differ this is a method
    // and not the put half of that property, and clearing has a member of its own.
    HRESULT SetModObj(std::int32_t AID, std::int32_t FID) override;
    HRESULT ClearModObj() override;
    HRESULT SelectionFlip(VARIANT_BOOL Vertical) override;
    // The axis is given in the arguments; TapsSelectionReflect takes none, so the core must find
    // its axis itself.
    HRESULT SelectionReflect(double X1, double Y1, double X2, double Y2) override;
    // Eight doubles in a row, the two old points first and then the two new ones in the same
    // order. The compiler cannot notice a shuffled call, so match them by position.
    HRESULT SelectionTransform(double OldX1, double OldY1, double OldX2, double OldY2, double NewX1, double NewY1,
                               double NewX2, double NewY2, VARIANT_BOOL Reflect, std::int32_t* pVal) override;
    HRESULT SelectionFilterVertices() override;
    HRESULT SelectionSquare(std::int32_t* pVal) override;
    HRESULT SelectionToRectilinears(VARIANT_BOOL Closed, std::int32_t* pVal) override;
    HRESULT SelectionToCircles() override;
    HRESULT SelectionToArcs() override;
    HRESULT SelectionToPolylines() override;
    HRESULT SelectionToPolygons() override;
    HRESULT SelectionMerge() override;
    // The figure is a double returned through pVal, so it is subject to the null-pointer check and
    // must not be confused with the HRESULT.
    HRESULT CalculateArea(VARIANT_BOOL includeOpenFeatures, double* pVal) override;
    HRESULT SelectionToSymbol(BSTR Name, VARIANT_BOOL UseTap, std::int32_t* pVal) override;
    // The two strings are kept apart by the four coordinates: the template's name leads and the
    // attribute's name follows them.
    HRESULT SelectionToTemplate(BSTR Name, double X0, double Y0, double X1, double Y1, BSTR AttrName,
                                std::int32_t* pVal) override;
    HRESULT DeleteTemplate(BSTR ShapeName, VARIANT_BOOL* pVal) override;

    // ---- Data sources of the document (OADOC_SOURCES.cpp) ----
    HRESULT Datasource(VARIANT SourceNameOrID, IMapDatasource** pVal) override;
    // Starts from an area, not from a source: the area ID yields the source ID, and an area of no
    // source gives null with S_OK.
    HRESULT DatasourceFor(std::int32_t AID, IMapDatasource** pVal) override;
    // Accepts a name only. To start from an ID, resolve the source with Datasource first.
    HRESULT DBPathForDatasource(BSTR Name, BSTR* pVal) override;
    HRESULT DBPathForArea(std::int32_t AID, BSTR* pVal) override;
    HRESULT get_Datasources(IIntegers** pVal) override;
    HRESULT ConnectTo(BSTR SourceName, std::int32_t* pVal) override;
    // The status comes from the core, except that a source which does not resolve gives
    // DS_NOT_SUPPORTED without troubling it.
    HRESULT DisconnectFrom(VARIANT SourceNameOrID, std::int32_t* pVal) override;
    // Answers from the lookup alone, so it costs no more than Datasource and creates no wrapper
    // object.
    HRESULT IsConnected(VARIANT SourceNameOrID, VARIANT_BOOL* pVal) override;

    // ---- The map grid (OAGRID.cpp) ----
    HRESULT get_Grid(IMapGrid** pVal) override;
    // Its late-bound entry, where the MapGrid's face is known.
    static HRESULT InvokeGrid(void* self, const platform::com::Call& call);


    // ---- Markers and points of interest (OADOC_MARKERS.cpp) ----
    HRESULT MarkersIn(double X, double Y, double Width, double Height, IIntegers** pVal) override;
    HRESULT Mark(double X, double Y, BSTR Name, std::int32_t* pVal) override;
    // Like Mark, it takes no serial and returns an integer; CreateMark and its relatives have the
    // caller name the serial.
    HRESULT MarkAt(double X, double Y, std::int32_t* pVal) override;
    // The members that act on one existing mark take its serial, so a client has to keep that
    // number for as long as it needs the mark.
    HRESULT UnMark(std::int32_t Serial) override;
    HRESULT PositionMark(std::int32_t Serial, double X, double Y) override;
    HRESULT ChangeMark(std::int32_t Serial, BSTR Name) override;
    HRESULT get_Markers(IIntegers** pVal) override;
    HRESULT CreateMark(std::int32_t Serial, double X, double Y, BSTR Name, std::int32_t* pVal) override;
    HRESULT CreateExtendedMark(std::int32_t Serial, double X, double Y, double Scale, double Angle, BSTR Name,
                               std::int32_t* pVal) override;
    // The target is the area, the feature and an index within it. Index is 32 bits wide and Flags
    // 16, so swapping them would silently narrow the index.
    HRESULT CreateTrackingMark(std::int32_t Serial, std::int32_t AID, std::int32_t FID, std::int32_t Index,
                               std::int16_t Flags, BSTR Name, std::int32_t* pVal) override;
    HRESULT IsMarkScaleable(BSTR Name, VARIANT_BOOL* pVal) override;
    HRESULT ScaleMark(std::int32_t Serial, double Scale) override;
    HRESULT RotateMark(std::int32_t Serial, double Angle) override;
    HRESULT ScaleAndRotateMark(std::int32_t Serial, double Scale, double Angle) override;
    HRESULT TargetMark(std::int32_t Serial, std::int32_t AID, std::int32_t FID, std::int32_t PointIndex,
                       std::int16_t Flags) override;
    // The arguments of TargetMark without the area and feature, so only the index and flags can be
    // given anew.
    HRESULT TargetMarkIndex(std::int32_t Serial, std::int32_t PointIndex, std::int16_t Flags) override;
    HRESULT UntargetMark(std::int32_t Serial) override;
    HRESULT MarkExists(std::int32_t Serial, VARIANT_BOOL* pVal) override;
    // The range is given by two serials, first and then last, and not by a start and a count.
    HRESULT UnmarkRange(std::int32_t FirstSerial, std::int32_t LastSerial) override;
    HRESULT MarkersInRange(std::int32_t FirstSerial, std::int32_t LastSerial, IIntegers** pVal) override;
    HRESULT CreateSimpleMarker(std::int32_t Serial, double X, double Y, std::int32_t* pVal) override;
    HRESULT CreatePointOfInterest(std::int32_t Serial, double X, double Y, std::int32_t filter, std::int32_t Tag,
                                  std::int32_t* pVal) override;
    // The array's address travels as an integer, so its element type is unchecked and Count is the
    // only statement of its length. The memory must belong to this process and stay valid for the
    // whole call.
    HRESULT CreateMarks(std::intptr_t pMarkInfoArray, std::int32_t Count, std::int32_t* pVal) override;
    // The same calling convention as CreateMarks, but with another record type; passing the wrong
    // array compiles.
    HRESULT CreatePointsOfInterest(std::intptr_t pPOIInfoArray, std::int32_t Count, std::int32_t* pVal) override;


    // ---- Document files, state and checkpoints (OADOC_FILES.cpp) ----
    HRESULT IsDocument(BSTR FileName, VARIANT_BOOL* pVal) override;
    // The result is a VARIANT_BOOL, not a version number, so callers can only test it.
    HRESULT GetDocumentVersion(BSTR FileName, VARIANT_BOOL* pVal) override;
    HRESULT DeleteDocument(BSTR FileName, VARIANT_BOOL* pVal) override;
    // Answers with a 32-bit integer where its neighbours give a VARIANT_BOOL; test it as a code,
    // not as -1 or 0.
    HRESULT IsStorageConversionRequired(BSTR FileName, std::int32_t* pVal) override;
    HRESULT ConvertStorage(BSTR FileName, VARIANT_BOOL* pVal) override;
    HRESULT CreateDocument(BSTR FileName) override;
    HRESULT OpenDocument(BSTR FileName) override;
    HRESULT RevertDocument() override;
    HRESULT get_FileName(BSTR* pVal) override;
    HRESULT UpdateDocument(BSTR ExternalFiles) override;
    HRESULT CompactDocument(BSTR ExternalFiles) override;
    HRESULT CheckDocumentFormat(BSTR StatePath, BSTR FileName, std::int32_t* pVal) override;
    // The old pair comes before the new one, and in each pair the state path precedes the file
    // name. Four strings of one type leave a wrong order to be found at run time.
    HRESULT ConvertDocumentFormat(BSTR OldStatePath, BSTR OldFileName, BSTR NewStatePath, BSTR NewFileName,
                                  std::int32_t* pVal) override;
    HRESULT RebuildIndexes(VARIANT_BOOL Rewrite, VARIANT_BOOL* pVal) override;
    HRESULT ImportFile(BSTR FileName) override;
    HRESULT ExtractText(BSTR FileName, std::int32_t* pVal) override;
    HRESULT ImportFile2(BSTR FileName, BSTR FilterDLL) override;
    HRESULT ImportFile3(BSTR FileName, BSTR FilterDLL, BSTR ConfigFile, std::int32_t* pVal) override;
    // The source is a name or an ID and the last VARIANT can be left out, but the group in between
    // must be given.
    HRESULT ImportFileTo(BSTR FileName, VARIANT SourceNameOrID, std::int32_t GroupID, VARIANT ChangeSourceIfReqd,
                         std::int32_t* pVal) override;
    HRESULT ExportFile(BSTR FileName, BSTR FilterDLL, std::int32_t AID, VARIANT_BOOL NoAttrs) override;
    HRESULT ExportFileViaFID(BSTR FileName, std::int32_t MaxFeatures, std::int32_t NumFiles, double ModTime,
                             VARIANT_BOOL NoAttrs, VARIANT_BOOL ExportHeights) override;
    // Adds a filter name after the file name and a VARIANT_BOOL result to the arguments of
    // ExportFileViaFID; the rest keep their order.
    HRESULT ExportFileViaFID2(BSTR FileName, BSTR FilterDLL, std::int32_t MaxFeatures, std::int32_t NumFiles,
                              double ModTime, VARIANT_BOOL NoAttrs, VARIANT_BOOL ExportHeights,
                              VARIANT_BOOL* pVal) override;
    // Carries no token, so nothing in the signatures ties an EndExporting to its beginning; the
    // caller has to keep the two in balance.
    HRESULT BeginExporting() override;
    HRESULT EndExporting() override;
    // Needs the area ID, as AbortImport does, so the caller must remember which area an import
    // went to.
    HRESULT EndImport(std::int32_t AID) override;
    HRESULT AbortImport(std::int32_t AID) override;
    HRESULT GetFileFilterInfo(BSTR FilterDLL, BSTR FieldName, BSTR* pVal) override;
    HRESULT SaveState() override;
    HRESULT RestoreState() override;
    HRESULT CheckpointState(BSTR ExternalFiles) override;
    HRESULT get_StatePath(BSTR* pVal) override;
    // The string of a put stays the caller's under the COM rules, so anything kept beyond the call
    // must be a copy.
    HRESULT put_StatePath(BSTR value) override;
    HRESULT get_StateIsRestorable(VARIANT_BOOL* pVal) override;
    HRESULT get_CheckpointIsRestorable(VARIANT_BOOL* pVal) override;
    HRESULT get_StateDocument(BSTR* pVal) override;
    // A returned BSTR belongs to the caller, who frees it with SysFreeString.
    HRESULT get_CheckpointDocument(BSTR* pVal) override;
    HRESULT SupportsDocumentVersion(std::int16_t Version, VARIANT_BOOL* pVal) override;
    HRESULT MoveDocument(BSTR NewFileName, VARIANT_BOOL Copy) override;
    // Several files are named in a single BSTR, not in an IStrings collection.
    HRESULT PackFiles(BSTR FileNames, VARIANT_BOOL* pVal) override;
    HRESULT UnpackFiles(BSTR FileNames, VARIANT_BOOL* pVal) override;
    HRESULT DeletePackedFile(BSTR FileName, VARIANT_BOOL* pVal) override;
    HRESULT get_PackedFiles(BSTR* pVal) override;


    // ---- Class, reference and font properties (OADOC_PROPS.cpp) ----
    HRESULT MapFont(std::int32_t Code, BSTR LogicalFontName, BSTR PhysicalFontName) override;
    HRESULT get_LogicalFonts(IStrings** pVal) override;
    HRESULT get_PhysicalFonts(IStrings** pVal) override;
    // Keyed by font name and answering a number, so this is a lookup through a property with an
    // argument and has no put.
    HRESULT get_LogicalFontCode(BSTR LogicalFontName, std::int32_t* pVal) override;
    HRESULT get_PhysicalFontCode(BSTR PhysicalFontName, std::int32_t* pVal) override;
    HRESULT PropertyChanged(std::int32_t PropertySet) override;
    HRESULT get_CurrentSequence(std::int32_t* pVal) override;
    // Both keys are 32-bit integers, the property set first and the class second, so a swap is not
    // caught by the compiler.
    HRESULT GetClassProperty(std::int32_t PropertySet, std::int32_t ClassID, IMapProperty** pVal) override;
    HRESULT RegisterPropertySet(std::int32_t PropertySet) override;
    HRESULT get_RegisteredPropertySets(IIntegers** pVal) override;
    HRESULT CommitPropertySets() override;
    HRESULT RegisterReferenceProperty(std::int32_t Reference, IMapProperty** pVal) override;
    // Same arguments and result type as RegisterReferenceProperty;
    // get_IsReferencePropertyRegistered lets a caller find out beforehand without asking for an
    // object.
    HRESULT GetReferenceProperty(std::int32_t Reference, IMapProperty** pVal) override;
    // Takes a reference and returns one, so a result can be fed back in as the next argument.
    HRESULT GetNextReference(std::int32_t Reference, std::int32_t* pVal) override;
    HRESULT get_PropertyReferences(IIntegers** pVal) override;
    HRESULT get_IsReferencePropertyRegistered(std::int32_t ref, VARIANT_BOOL* pVal) override;
    HRESULT RefreshMarkup(std::int16_t EventIndex) override;
    HRESULT get_MarkupFilterMask(std::int32_t* pVal) override;
    HRESULT put_MarkupFilterMask(std::int32_t value) override;


    // ---- Dimensions, symbols, intersection, cutback and raster alignment (OADOC_CONSTRUCT.cpp) ----
    HRESULT CreateDimension(std::int32_t Mode, IMapFeature** pVal) override;
    HRESULT CreateSymbols(BSTR ShapeName, double ScaleX, double ScaleY, double Rotation, std::int32_t* pVal) override;
    // The last three arguments before the result are VARIANTs, so each can be omitted by itself,
    // while scales and rotation must be given.
    HRESULT CreateASymbol(BSTR ShapeName, double ScaleX, double ScaleY, double Rotation, VARIANT X, VARIANT Y,
                          VARIANT Z, IMapFeature** pVal) override;
    HRESULT CreateCircle() override;
    HRESULT Intersect(std::int32_t NumberOfFeatures, IMapPoint** pVal) override;
    HRESULT ExtendCutback(IMapFeature** pVal) override;
    HRESULT ExtendCutbackToNearest(IMapFeature** pVal) override;
    HRESULT AlignRaster(std::int32_t* pVal) override;
    HRESULT DestroyDimensions() override;

    // ---- Writeable regions, region objects, shapes and operations (OADOC_REGIONS.cpp) ----
    HRESULT get_Shapes(struct IMapShapes** pVal) override;
    // Naming the struct in the parameter is enough of a declaration, since only pointers to it
    // appear; the full interface need not be included here.
    HRESULT get_ShapeDictionary(std::int32_t Select, struct IMapShapes** pVal) override;
    HRESULT ClearUpdateRegion() override;
    HRESULT AddToUpdateRegion(double X, double Y, double Width, double Height) override;
    HRESULT AddToUpdateRegionTextAndSymbols(double X, double Y, double Width, double Height) override;
    // The points come in a VARIANT with their number beside it, so the caller has to keep the two
    // in step.
    HRESULT PolylineInUpdateRegion(VARIANT MapPoints, std::int32_t NumPoints, VARIANT_BOOL IsClosed,
                                   VARIANT_BOOL* pVal) override;
    // The source is part of the property's key and is a VARIANT, so it may be omitted or given in
    // more than one type.
    HRESULT get_WriteableRegion(VARIANT srcID, IMapPolyRegion** pVal) override;
    HRESULT get_WriteableRegionTextAndSymbols(VARIANT srcID, IMapPolyRegion** pVal) override;
    HRESULT TapsToRegion(IMapPolyRegion** pVal) override;
    HRESULT StringToRegion(BSTR PointsStr, IMapPolyRegion** pVal) override;
    // A region can come from the taps, from text or from a VARIANT of points; the three members
    // share their result type.
    HRESULT PointsToRegion(VARIANT Points, IMapPolyRegion** pVal) override;
    HRESULT RegisterNotificationSinks(IUnknown* pSinkObj) override;
    // The same object should be given as at registration. COM guarantees equal pointers for one
    // object only when both were obtained by asking for IUnknown.
    HRESULT DeregisterNotificationSinks(IUnknown* pSinkObj) override;
    HRESULT UpdateAllViews() override;
    // A returned VARIANT may hold a string or an object, so the caller must clear it with
    // VariantClear and not merely drop it.
    HRESULT get_ShapeVariable(BSTR Name, VARIANT* pVal) override;
    HRESULT put_ShapeVariable(BSTR Name, VARIANT value) override;
    HRESULT Progress(std::int16_t pct) override;
    HRESULT get_SuppressUpdateRegionTextAndSymbol(VARIANT_BOOL* pVal) override;
    HRESULT put_SuppressUpdateRegionTextAndSymbol(VARIANT_BOOL value) override;
    HRESULT BeginOperation(std::int32_t opc) override;
    // Takes no code, so it cannot say which operation is ending; each BeginOperation needs its own
    // EndOperation, in nested order.
    HRESULT EndOperation() override;
    HRESULT get_OuterOperation(std::int32_t* pVal) override;
    HRESULT get_InnerOperation(std::int32_t* pVal) override;
    HRESULT InOperation(std::int32_t opc, VARIANT_BOOL* pVal) override;
    HRESULT ResetOperationLists() override;
    HRESULT get_NewFeatures(IMapFeatures** pVal) override;
    HRESULT get_ChangedFeatures(IMapFeatures** pVal) override;
    HRESULT NewPolyRegion(IMapPolyRegion** pVal) override;
    // Invokers for results the generic ones do not take: faces OADOC.cpp does not see, a VARIANT.
    static HRESULT InvokeShapes(void* self, const platform::com::Call& call);
    // Static, because self arrives untyped and must be cast back to exactly the pointer type the
    // caller of the invoker passed in.
    static HRESULT InvokeShapeDictionary(void* self, const platform::com::Call& call);
    // Needed because the value is a VARIANT; get and put share the name ShapeVariable, while this
    // is the only invoker declared for it.
    static HRESULT InvokeShapeVariable(void* self, const platform::com::Call& call);

    // ---- Network tracing, polygons and structuring (OADOC_NETWORK.cpp) ----
    HRESULT FindPolygon(VARIANT deleteUtilised, VARIANT visualFeedback, IMapFeature** pVal) override;
    // Matches FindPolygon argument for argument, with both options as VARIANTs that can be left
    // out.
    HRESULT TracePolygon(VARIANT deleteUtilised, VARIANT visualFeedback, IMapFeature** pVal) override;
    HRESULT RationalisePolygons(IUnknown* poly, IMapFeatures* others) override;
    HRESULT FindRoute(VARIANT visualFeedback, IMapFeature** pVal) override;
    // Declares IMapTraverse on the spot, as a pointer needs no more; code that uses the result
    // must include its real definition.
    HRESULT TraceNetworkAt(double X, double Y, struct IMapTraverse** pVal) override;
    HRESULT TraceNetworkNearTap(struct IMapTraverse** pVal) override;
    HRESULT CreateSolver(struct IMapSolver** pVal) override;
    HRESULT CreateTraverse(std::int16_t TraceFlags, struct IMapTraverse** pVal) override;
    // Five arrays, each passed as an address held in an integer and followed by its count. A count
    // must belong to the address just before it: nothing else bounds the access, and neither
    // element type nor length can be checked.
    HRESULT PolygonToFeatures(std::intptr_t Points, std::int32_t PointCount, std::intptr_t Parts,
                              std::int32_t PartCount, std::intptr_t ResultPoints, std::int32_t ResultPointCount,
                              std::intptr_t CausewayPoints, std::int32_t CausewayPointCount,
                              std::intptr_t Suggestions, std::int32_t SuggestionCount, std::int32_t* pVal) override;
    HRESULT StructureFeatures(IMapFeatures* Ftrs, double cleantol) override;
    // The signature is that of StructureFeatures, and the tolerance is a double in both, so only
    // the name separates the two.
    HRESULT StructureFeaturesWithExisting(IMapFeatures* Ftrs, double cleantol) override;
    HRESULT StructureFeatureWithExisting(IUnknown* Ftr, double cleantol) override;
    HRESULT MergeFeatures(IUnknown* master, IUnknown* Other, double X, double Y) override;
    HRESULT FeatureEndsAt(double X, double Y, std::int32_t PropertySet, VARIANT cid, IMapFeatures** pVal) override;
    HRESULT SplitPolygonUsingTaps(IUnknown* Ftr, IMapFeature** pVal) override;

    // ---- Document settings, statistics and diagnostics (OADOC_SETTINGS.cpp) ----
    HRESULT GetMergeStyle(std::int32_t* pVal) override;
    HRESULT GetConvertStyle(std::int32_t* pVal) override;
    // Sets both styles at once, although they are read separately. To change only one, read the
    // other first and pass it back.
    HRESULT SetMergeParams(std::int32_t MergeStyle, std::int32_t ConvertStyle) override;
    HRESULT get_VertexFilterLevel(std::int32_t* pVal) override;
    HRESULT put_VertexFilterLevel(std::int32_t value) override;
    HRESULT GetSKBHandle(std::int16_t* pVal) override;
    // The result is a signed 32-bit integer, so no figure above 2147483647 can be reported,
    // whatever the unit.
    HRESULT FreeDiskSpace(std::int32_t Drive, std::int32_t* pVal) override;
    HRESULT UsedDiskSpace(std::int32_t Drive, std::int32_t* pVal) override;
    HRESULT SetIniFileName(BSTR FileName) override;
    HRESULT get_ErrorStatus(std::int32_t* pVal) override;
    HRESULT get_NumPagedInQuadrants(std::int32_t* pVal) override;
    HRESULT GetNumQuadrants(std::int32_t* pVal) override;
    HRESULT GetSysStats(std::int32_t StatType, std::int32_t* pVal) override;
    HRESULT get_Logging(VARIANT_BOOL* pVal) override;
    HRESULT put_Logging(VARIANT_BOOL value) override;
    HRESULT OrbelDebug(std::int32_t Param1, std::int32_t Param2, std::int32_t* pVal) override;
    HRESULT get_VisScale(std::int32_t Index, double* pVal) override;
    HRESULT put_VisScale(std::int32_t Index, double value) override;
    // The reverse of get_VisScale: that one goes from index to scale, this one from scale to
    // index.
    HRESULT get_VisScaleIndex(double Scale, std::int32_t* pVal) override;
    HRESULT get_ImportUnits(std::int32_t* pVal) override;
    HRESULT put_ImportUnits(std::int32_t value) override;
    HRESULT SetImportOffset(double X, double Y) override;
    // Returns as one point object what SetImportOffset takes as two numbers, so a round trip needs
    // unpacking.
    HRESULT GetImportOffset(IMapPoint** pVal) override;
    HRESULT DumpIDs(std::int32_t AID, BSTR FileName) override;
    HRESULT get_Version(BSTR* pVal) override;
    HRESULT ResetDisk() override;
    HRESULT Busy(VARIANT_BOOL State) override;
    // Two keys select the entry, a type given as text and an index; get_LoadedModules puts its
    // whole answer into one string.
    HRESULT get_ModuleName(BSTR ModuleType, std::int32_t Index, BSTR* pVal) override;
    HRESULT get_LoadedModules(BSTR* pVal) override;

    // ---- Bitmap files, named selections, system pictures and the rest (OADOC_BITMAPS.cpp) ----
    HRESULT SaveDDB(std::int32_t hDC, std::int32_t hBitmap, BSTR FileName, VARIANT_BOOL* pVal) override;
    HRESULT LoadDDB(std::int32_t hDC, BSTR FileName, std::int32_t* pVal) override;
    HRESULT ReReadSymFile() override;
    HRESULT DeleteSymbol(BSTR Shape) override;
    HRESULT CreateDatasource(BSTR Name, IMapDatasource** pVal) override;
    HRESULT ConnectToNew(BSTR Name) override;
    HRESULT NewSelection(BSTR Name, IMapSelection** pVal) override;
    HRESULT DestroySelection(BSTR Name) override;
    HRESULT ActivateSelection(BSTR Name) override;
    // Takes the selection object itself, where ActivateSelection takes its name.
    HRESULT Activate(IMapSelection* sel) override;
    HRESULT get_ActiveSelection(IMapSelection** pVal) override;
    HRESULT GetSelection(BSTR Name, IMapSelection** pVal) override;
    HRESULT get_SystemPicture(SystemPictureGroups PictureGroup, std::int16_t BitmapIndex,
                              platform::com::IPictureDisp** pVal) override;
    // The keys stand in the same order as in the get and the new value comes last, as COM requires
    // of a property put.
    HRESULT put_SystemPicture(SystemPictureGroups PictureGroup, std::int16_t BitmapIndex,
                              platform::com::IPictureDisp* value) override;
    // Two shifts, a rotation and one scale are the four parameters of a plane Helmert
    // transformation, which keeps shapes and angles.
    HRESULT SetHelmertParameters(double XTranslate, double YTranslate, double Rotation, double Scale) override;
    // Invokers for the members whose faces OADOC.cpp does not see.
    static HRESULT InvokeNewSelection(void* self, const platform::com::Call& call);
    // Its argument is an interface pointer, so the invoker has to turn the late-bound value into
    // an IMapSelection before it can call Activate.
    static HRESULT InvokeActivate(void* self, const platform::com::Call& call);
    static HRESULT InvokeActiveSelection(void* self, const platform::com::Call& call);
    static HRESULT InvokeGetSelection(void* self, const platform::com::Call& call);
    static HRESULT InvokeSystemPicture(void* self, const platform::com::Call& call);
    // The put has an invoker apart from the get, because it takes a picture in where the other
    // hands one out.
    static HRESULT InvokeSystemPicturePut(void* self, const platform::com::Call& call);

};
