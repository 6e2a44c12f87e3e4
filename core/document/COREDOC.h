// The core document: its world data source (the areas and their features), the placement of
// features in areas, the operation bracket, the undo manager and the edit checks that the
// object model calls; see core/document/README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/export.h"
#include "core/document/NOTIFOBJ.h"
#include "core/document/TAPSTACK.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PMAP.h"
#include "core/storage/STG.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "platform/com/object.h"

class clsArea;
struct clsAttributeBlock;
class clsLiveness;
class clsSubstitution;
struct IMapNotificationSink;
struct clsAreaNotice;
class clsDataset;
class clsList;
class clsSortedList;
class clsPolyRegion;
class clsWorldDataset;
class clsDatasource;
class clsDimension;
class clsDimensionList;
class clsDrawnObject;
class clsFeature;
class clsFeatureList;
class clsFontMap;
class clsGraphPath;
class clsPropertyList;
class clsQuery;
class clsSelection;
class clsShape;
class clsAreaIterator;
class clsShapeDictionary;
class clsSegment;
class clsSymbol;
class clsSymbolFile;
class clsTemplateShape;
class clsTraverse;
class clsMarkStore;
class clsNamedValueArray;
class clsShapeVariables;
class clsUndoManager;
class clsCoreView;
class clsBitmapTriple;
class clsNTPolygon;
class clsPointList;
class clsPolygonRingNode;
struct clsFeaturePoint;
struct clsPointPair;
class clsForwardTransform;
namespace platform::com {
struct SAFEARRAY;
class IPictureDisp;
}

// Deletes a data set through its own destructor, so that holders need not see its class.
struct ORBEL_API clsDatasetDeleter {
    void operator()(clsDataset* dataset) const noexcept;
};

// Results of the edit operations.
inline constexpr std::int32_t DOC_DONE = 0;
inline constexpr std::int32_t DOC_FAILED = -1;
// The document refused the edit.
inline constexpr std::int32_t DOC_REFUSED = -22;

// The operation that deletes features.
inline constexpr std::int32_t OPERATION_DELETE_FEATURES = 100;

// Deleting features: every variant is one operation and one undo step under this label.
inline constexpr std::int32_t UNDO_DELETE_FEATURES = 10202;

// Operations and undo labels of the geometry edits of the selection.
inline constexpr std::int32_t OPERATION_COPY_SELECTION = 101;
inline constexpr std::int32_t OPERATION_MOVE_SELECTION = 102;
inline constexpr std::int32_t OPERATION_OPEN_SELECTION = 103;
inline constexpr std::int32_t OPERATION_CLOSE_SELECTION = 104;
inline constexpr std::int32_t OPERATION_FLIP_SELECTION = 105;
inline constexpr std::int32_t OPERATION_REFLECT_SELECTION = 106;
inline constexpr std::int32_t OPERATION_TRANSFORM_SELECTION = 107;
inline constexpr std::int32_t OPERATION_FILTER_SELECTION = 108;
inline constexpr std::int32_t OPERATION_SQUARE_SELECTION = 109;
inline constexpr std::int32_t OPERATION_TAPS_REFLECT = 214;
inline constexpr std::int32_t UNDO_COPY_FEATURE = 10205;
inline constexpr std::int32_t UNDO_COPY_FEATURES = 10206;
inline constexpr std::int32_t UNDO_OPEN_FEATURES = 10210;
inline constexpr std::int32_t UNDO_CLOSE_FEATURES = 10211;
inline constexpr std::int32_t UNDO_VERTICAL_FLIP = 10212;
inline constexpr std::int32_t UNDO_HORIZONTAL_FLIP = 10213;
inline constexpr std::int32_t UNDO_REFLECT_FEATURES = 10214;
inline constexpr std::int32_t UNDO_MOVE_FEATURES = 10215;
inline constexpr std::int32_t UNDO_FILTER_FEATURES = 10216;
inline constexpr std::int32_t UNDO_TRANSFORM_FEATURES = 10223;
// The host query of SelectionTransform that gives the old and new lengths of the pair.
inline constexpr std::int32_t QUERY_TRANSFORM_LENGTHS = 10;
// SelectionTransform: the host answered neither query. SelectionSquare: the squaring stands.
inline constexpr std::int32_t TRANSFORM_REFUSED_BY_HOST = -24;
inline constexpr std::int32_t SQUARING_KEPT = -42;

// Operations and undo labels of the selection conversions.
inline constexpr std::int32_t OPERATION_TO_RECTILINEAR = 110;
inline constexpr std::int32_t OPERATION_TO_CIRCLES = 111;
inline constexpr std::int32_t OPERATION_TO_ARCS = 112;
inline constexpr std::int32_t OPERATION_TO_POLYLINES = 113;
inline constexpr std::int32_t OPERATION_TO_POLYGONS = 115;
inline constexpr std::int32_t UNDO_TO_OPEN_RECTILINEAR = 10217;
inline constexpr std::int32_t UNDO_TO_CLOSED_RECTILINEAR = 10218;
inline constexpr std::int32_t UNDO_TO_CIRCLES = 10219;
inline constexpr std::int32_t UNDO_TO_ARCS = 10220;
inline constexpr std::int32_t UNDO_TO_POLYLINES = 10221;
inline constexpr std::int32_t UNDO_TO_POLYGONS = 10225;

// Merging the selection's open lines end to end.
inline constexpr std::int32_t OPERATION_MERGE_SELECTION = 114;
// Merging two lines at a common end, and taking the overlaps out of a polygon's neighbours.
inline constexpr std::int32_t OPERATION_MERGE_FEATURES = 220;
inline constexpr std::int32_t OPERATION_RATIONALISE_POLYGONS = 232;
inline constexpr std::int32_t UNDO_RATIONALISE_POLYGONS = 10426;
inline constexpr std::int32_t UNDO_MERGE_LINES = 10307;
// At most this many lines are merged at once; with more nothing is merged.
inline constexpr std::int32_t MERGE_LINES_MAX = 37;

// Curves, circles and arcs from taps, and taps merged onto or inserted into lines.
inline constexpr std::int32_t OPERATION_TAPS_TO_CURVE = 201;
inline constexpr std::int32_t OPERATION_TAPS_TO_CIRCLE = 202;
inline constexpr std::int32_t OPERATION_TAPS_TO_ARC = 203;
inline constexpr std::int32_t OPERATION_TAPS_MERGE_POLYLINE = 204;
inline constexpr std::int32_t OPERATION_INSERT_POINTS = 205;
inline constexpr std::int32_t OPERATION_TAPS_MERGE_CURVE = 207;
inline constexpr std::int32_t OPERATION_TAPS_INSERT_CURVE = 208;
inline constexpr std::int32_t UNDO_CREATE_CURVE = 10303;
inline constexpr std::int32_t UNDO_CREATE_CIRCLE = 10304;
inline constexpr std::int32_t UNDO_CREATE_ARC = 10305;
inline constexpr std::int32_t UNDO_JOIN_MERGE = 10309;
inline constexpr std::int32_t UNDO_CURVE_MERGE = 10310;
inline constexpr std::int32_t UNDO_JOIN_INSERT = 10315;
inline constexpr std::int32_t UNDO_CURVE_INSERT = 10316;

// Juts, joins, splits and vertices by taps.
inline constexpr std::int32_t OPERATION_TAPS_JUT = 206;
inline constexpr std::int32_t OPERATION_TAPS_MERGE = 209;
inline constexpr std::int32_t OPERATION_TAPS_INSERT_POINTS = 210;
inline constexpr std::int32_t OPERATION_TAPS_DELETE_POINTS = 211;
inline constexpr std::int32_t OPERATION_TAPS_SPLIT = 212;
inline constexpr std::int32_t UNDO_SPLIT_LINE = 10306;
inline constexpr std::int32_t UNDO_INSERT_JUT = 10317;
inline constexpr std::int32_t UNDO_ADD_JUT = 10318;
inline constexpr std::int32_t UNDO_INSERT_POINTS = 10314;
inline constexpr std::int32_t UNDO_DELETE_POINTS = 10320;
// Deleting the part of a line between two points.
inline constexpr std::int32_t OPERATION_DELETE_PART = 213;
inline constexpr std::int32_t UNDO_DELETE_PART = 10311;
// Their answers beside the capture answers below: the host rejected a join; a key names no
// line, or not exactly two lines end at the tap; a feature of the wrong class; a split at an
// end (or outside the line); no second line to merge with.
inline constexpr std::int32_t MERGE_REJECTED = -14;
inline constexpr std::int32_t MERGE_TOO_FEW = -16;
inline constexpr std::int32_t BAD_FEATURE_TYPE = -17;
inline constexpr std::int32_t BAD_FEATURE_POINT = -18;
inline constexpr std::int32_t MERGE_NO_SECOND_LINE = -36;
// A jut's outer side shorter than this (with a tap on a vertex) is retried the other way.
inline constexpr double JUT_MIN_SIDE = 5000;

// Intersection points from taps: the answers beside -15 and -19; at most this many features
// picked by one search; the distance of two points.
inline constexpr std::int32_t INTERSECT_BAD_FORM = -5;
inline constexpr std::int32_t INTERSECT_REFUSED_BY_HOST = -24;
inline constexpr std::int32_t INTERSECT_NONE = -27;
inline constexpr std::int32_t INTERSECT_MOST_PICKED = 10;
ORBEL_API double PointDistance(double x0, double y0, double x1, double y1);

// Too few taps or points for the feature asked for.
inline constexpr std::int32_t CAPTURE_TOO_FEW = -15;
// The other answers of the captures from taps, which the host looks up and shows: too few
// taps for a curve, an arc or a circle of each mode; taps that cannot carry a curve; no
// single line end under the first tap; no line under both end taps; a circle's radius of
// nothing (or of no length).
inline constexpr std::int32_t CURVE_TOO_FEW_TAPS = -11;
inline constexpr std::int32_t ARC_TOO_FEW_TAPS = -10;
inline constexpr std::int32_t CIRCLE_1_TAP_REQUIRED = -7;
inline constexpr std::int32_t CIRCLE_2_TAPS_REQUIRED = -8;
inline constexpr std::int32_t CIRCLE_3_TAPS_REQUIRED = -9;
inline constexpr std::int32_t TAPS_UNFIT_FOR_CURVE = -20;
inline constexpr std::int32_t MERGE_END_NOT_FOUND = -12;
inline constexpr std::int32_t LINE_NOT_FOUND = -19;
inline constexpr std::int32_t CIRCLE_BAD_RADIUS = -5;

// Extending or cutting back a line end, and the polygons and routes found through the
// network: their operations and undo labels, and the answers of the extension: no single
// line end under the earlier tap; nothing single to extend to under the newest; the end
// segment's direction misses the target; the host did not confirm.
inline constexpr std::int32_t OPERATION_EXTEND_CUTBACK = 217;
inline constexpr std::int32_t UNDO_EXTEND_CUTBACK = 10406;
inline constexpr std::int32_t OPERATION_POLYGON_FROM_TRACE = 231;
inline constexpr std::int32_t UNDO_POLYGON_FROM_TRACE = 10418;
inline constexpr std::int32_t EXTEND_NO_LINE_END = -33;
inline constexpr std::int32_t EXTEND_NO_TARGET = -34;
inline constexpr std::int32_t EXTEND_MISSES_TARGET = -35;
inline constexpr std::int32_t EXTEND_REFUSED_BY_HOST = -24;

// Aligning a raster to taps: its undo label, and its answers for a tap count other than 2
// or 4 and for no raster under the first tap.
inline constexpr std::int32_t UNDO_ALIGN_RASTER = 10321;
inline constexpr std::int32_t ALIGN_TAP_COUNT = -37;
inline constexpr std::int32_t ALIGN_NO_RASTER = -38;

// The base area (area 1 of the default data source): its sheet bounds grow over every
// feature; its features meet only the lock test.
inline constexpr std::int32_t SYSTEM_AREA_ID = 1;

// Placement notices, with the document as sender: no area takes the feature (the feature);
// the candidate areas are known and the listeners may change them (a clsAssignmentNotice);
// a piece of a polyline clipped to an area (the piece).
inline constexpr std::int32_t NOTIFY_NO_AREA = 0x3D0008;
inline constexpr std::int32_t NOTIFY_ASSIGN_FEATURE = 0x3D0009;
inline constexpr std::int32_t NOTIFY_POLYLINE_PIECE = 0x6000D;
struct clsAssignmentNotice {
    clsList* areas;  // 32-bit area IDs
    clsDrawnObject* feature;
    clsDrawnObject* parent;
};
// The undo label of moving a feature to another area.
inline constexpr std::int32_t UNDO_REASSIGN_AREA = 10203;
// The operation under which a template feature's layer goes first with its attributes.
inline constexpr std::int32_t OPERATION_TEMPLATE_FEATURE = 219;

// Notifications the document broadcasts, with the document as sender: the address of a
// copy of the outermost operation's code.
inline constexpr std::int32_t NOTIFY_OPERATION_BEGUN = 0x930001;
inline constexpr std::int32_t NOTIFY_OPERATION_ENDED = 0x930002;
// A feature was added or put back: a clsFeatureAdded {feature, parent}.
inline constexpr std::int32_t NOTIFY_FEATURE_ADDED = 0x60001;
struct clsFeatureAdded {
    clsDrawnObject* feature;
    void* parent;
};
// Redraw every view (parameter 0), and redraw with new colours (parameter 0).
inline constexpr std::int32_t NOTIFY_REDRAW_ALL = 0x40001;
inline constexpr std::int32_t NOTIFY_COLOURS_CHANGED = 0x20008;
// A locked feature was refused; a feature outside what may be edited was refused (the
// parameter: the feature).
inline constexpr std::int32_t NOTIFY_LOCKED_REFUSED = 0x3D0006;
inline constexpr std::int32_t NOTIFY_OUTSIDE_WRITEABLE = 0x3D0007;
// Property set whose Locked flag decides whether a feature may change.
inline constexpr std::int32_t LOCK_PROPERTY_SET = 2;

// The document's requests to its listeners (0x20007), with a clsValidationRequest (below) of
// words and no features: request 5 asks whether a feature's vertices may change (words: area
// ID, ID, vertex indexes), request 8 whether one linked vertex may move (area ID, ID, vertex
// index). A listener refuses by clearing the operation.
inline constexpr std::int32_t NOTIFY_DOCUMENT_REQUEST = 0x20007;
inline constexpr std::int32_t REQUEST_FEATURE_EDIT = 5;
inline constexpr std::int32_t REQUEST_LINKED_VERTEX_MOVE = 8;
// The host's validation request (also 0x20007): the operation (a ValidationOperations value)
// and its object; a receiver that clears the operation gives no answer. Deleting part of a
// line asks with words in place of features: area ID, ID, the vertex indexes about to go.
inline constexpr std::int32_t VALIDATE_TAPS_MERGE = 1;
inline constexpr std::int32_t voTapsMerge = VALIDATE_TAPS_MERGE;  // the control's name
inline constexpr std::int32_t VALIDATE_DELETE_PART = 4;
inline constexpr std::int32_t VALIDATE_MERGE_AREAS = 9;
// Snapping a vertex asks per candidate feature: words area ID, ID and vertex index of the
// vertex snapped, then those of the candidate vertex.
inline constexpr std::int32_t VALIDATE_SNAP = 10;
struct clsValidationRequest {
    std::int32_t operation;
    clsFeatureList* features;
    // The host may edit the words in place, as it edits the feature list.
    std::vector<std::int32_t>* words = nullptr;
};
// Every 0x20007 record has this one layout, so that a listener reads any of them alike.
using clsDocumentRequest = clsValidationRequest;
// Area notices (a clsAreaNotice): a system area was unloaded; an area was unloaded; an area
// was emptied. Progress (a clsProgressNotice).
inline constexpr std::int32_t NOTIFY_SYSTEM_AREA_UNLOADED = 0x20002;
inline constexpr std::int32_t NOTIFY_AREA_UNLOADED = 0x20003;
inline constexpr std::int32_t NOTIFY_AREA_EMPTIED = 0x2000A;
inline constexpr std::int32_t NOTIFY_DOCUMENT_PROGRESS = 6;
struct clsProgressNotice {
    std::int16_t percent;
};
// Sent round an edit that moves the vertices of several features: 8 as it begins, 9 as it
// ends with the address of a 32-bit flag, 1 when it was cancelled.
inline constexpr std::int32_t NOTIFY_EDIT_BEGINS = 8;
inline constexpr std::int32_t NOTIFY_EDIT_ENDS = 9;

// A question put to the host application (clsCoreDoc::QueryHost): the code says what is asked
// (the caller's choice; those below are in use, and the dimension check passes 7 and 8, a
// side and a distance), the values are in the automation interface's units, and the host sets
// the answer flags it accepts. A new record has its values and answers cleared: an answer
// nobody gave reads as a refusal.
inline constexpr std::int32_t NOTIFY_HOST_QUERY = static_cast<std::int32_t>(0xA0000000);
inline constexpr std::int32_t QUERY_DIMENSION_PLUS_POINT = 1;
inline constexpr std::int32_t QUERY_INTERSECTION = 2;
inline constexpr std::int32_t QUERY_EXTEND_CUT_BACK = 3;
inline constexpr std::int32_t QUERY_DIMENSION_RECTANGLE = 4;
inline constexpr std::int32_t QUERY_TRILATERATION = 6;
inline constexpr std::int32_t QUERY_EXPLODE_SHAPE = 10;
inline constexpr std::int32_t QUERY_TRANSFORM_SELECTION = 11;
inline constexpr std::int32_t QUERY_BILATERATION = 14;
struct clsQueryInfo {
    std::int32_t code = 0;
    double value1 = 0.0;
    double value2 = 0.0;
    bool answer1 = false;
    bool answer2 = false;
    explicit clsQueryInfo(std::int32_t c) : code(c) {}
    void SetValue1(double v) { value1 = v; }
    void SetValue2(double v) { value2 = v; }
    bool GetAnswer1() const { return answer1; }
    bool GetAnswer2() const { return answer2; }
};

// Disposal: the operation of DestroyFeature and the undo label of DeleteDimension.
inline constexpr std::int32_t OPERATION_DESTROY_FEATURE = 1;
inline constexpr std::int32_t UNDO_DELETE_DIMENSION = 10412;

// Brings the display properties of listed objects up to date for a property set
// (clsCoreDoc::RefreshProperties): the record carries the set's first view, the list, the
// set and the set's current sequence.
inline constexpr std::int32_t NOTIFY_REFRESH_PROPERTIES = 0x3D0003;
struct clsPropertyRefresh {
    clsCoreView* view;
    clsFeatureList* list;
    std::int32_t propertySet;
    std::int16_t sequence;
};
// What GetCurrentSequence answers for a property set the document does not know.
inline constexpr std::int16_t UNKNOWN_SEQUENCE = static_cast<std::int16_t>(0xFFFF);

// The question about the features linked to a feature (NOTIFY_DOCUMENT_REQUEST, request 7,
// a clsValidationRequest of words): the list starts with the triplet (area ID, ID, value) of the feature asked about, and the
// host appends one such triplet per linked feature.
inline constexpr std::int32_t REQUEST_LINKED_FEATURES = 7;
using clsLinkedFeatureRequest = clsValidationRequest;
// A linked feature as CollectLinkedFeatures found it: the feature, the value the host gave
// with it (the dimension constructions pass and read a vertex index) and the feature's
// timestamp of that moment, so that what follows a drag can be restored.
struct clsFeatureStamp {
    clsDrawnObject* feature;
    std::int32_t value;
    std::uint32_t timestamp;
};

// Points along a circle or arc when the document does not use true arcs.
inline constexpr std::int32_t ARC_POLYLINE_POINTS = 64;

// [General] CopyBufferSize is held between these.
inline constexpr std::int32_t COPY_BUFFER_MIN = 4096;
inline constexpr std::int32_t COPY_BUFFER_MAX = 32767;

// The map grid: outline, major and minor display properties, spacing (100 m), major
// spacing (every fifth line), drawn at the front or not, and the grid references.
struct ORBEL_API clsGrid {
    clsGrid();
    clsProperty outline;
    clsProperty major;
    clsProperty minor;
    double spacing = 100000000.0;
    std::int16_t majorSpacing = 5;
    bool drawAtFront = false;
    // Grid references, one per cell of the label spacing (0: none), in the label font at
    // the label size (a text height in map units, as the spacing) and the label colour.
    double labelSpacing = 0.0;
    std::string labelFont;
    double labelSize = 0.0;
    std::uint32_t labelColour = 0;
};

// The document's version text.
inline constexpr const char* CORE_VERSION_TEXT = "ORBELCORE V2.0";

// Process-wide: set while a document is being destroyed (rasters that miss their tile cache
// stay silent meanwhile).
extern ORBEL_API bool DocumentShuttingDown;

class ORBEL_API clsCoreDoc : public clsNotifyObject {
public:
    clsCoreDoc();
    // Deletes every feature it holds and every pending object, runs the exit checks and
    // leaves the core application's list of documents.
    ~clsCoreDoc() override;
    clsCoreDoc(const clsCoreDoc&) = delete;
    // The token the automation objects over this document link to; cleared first thing in
    // the destructor, so they answer as for a missing document from then on.
    clsLiveness& GetLiveness() { return *m_pLiveness; }
    clsCoreDoc& operator=(const clsCoreDoc&) = delete;

    // ---- Areas, import batches and merging (COREDOC_AREAS.cpp) ----
    // A new area of source 0 with that number made through the world (nothing broadcast
    // meanwhile in compatibility mode); none when the world refuses.
    clsArea* NewArea(const char* name, std::int32_t areaID);
    // The world's status; the new area goes to *area when given (none first). Number 65535
    // takes the source's next free one.
    std::int32_t NewAreaIn(const char* name, std::uint16_t sourceID, std::uint16_t number, clsArea** area);
    // Through the world. On success the base area's bounds are worked out again, the undo
    // transactions cleared and 0x20003 (then 0x20002 for a system area) broadcast with a
    // clsAreaNotice. An ID of no area answers the world's status, doing nothing else.
    std::int32_t UnloadArea(std::int32_t areaID);
    // Removes every feature of the area through the world; the undo transactions are cleared
    // and, on success only, 0x2000A broadcast. An ID of no area as UnloadArea.
    std::int32_t EmptyArea(std::int32_t areaID);
    // The area's feature IDs as its dataset lists them (owned by the caller), or none.
    clsList* GetAreaFIDs(std::int32_t areaID);
    // Lists of area IDs (owned by the caller), area 1 always last: the areas whose sheets
    // overlap the rectangle strictly; those at the point (a unit square round it); those
    // whose sheet holds the point and whose coverage, when it has one, does too.
    std::unique_ptr<clsList> AreasIntersecting(const Rectangle& rect);
    std::unique_ptr<clsList> AreasContaining(double x, double y);
    std::unique_ptr<clsList> AreaCoveragesContaining(double x, double y);
    // Writes the keys of the world's objects within the area's feature bounds (the whole
    // extent for 0x7fffffff) as a feature-ID file: per area its ID, its feature IDs and a 0,
    // then a closing 0, each a 32-bit little-endian word. An empty file for an unknown area.
    void DumpIDs(std::int32_t areaID, const char* fileName);
    // Area 1's sheet bounds become the union of every area's feature bounds and, but for
    // area 1's own, sheet bounds.
    void RecomputeBaseBounds();
    clsArea* GetAreaByID(std::int32_t areaID) const { return GetArea(areaID); }
    // Area 1's sheet bounds, or the all-zero rectangle without area 1.
    void GetExtent(Rectangle* out) const;
    // What an export walks: the features of the area, of every area for 0x7fffffff (0
    // without a world, -1 when it cannot tell); each of them, wherever it lies, to the
    // callback until one answer is not 0, which is the result (else 0).
    std::int32_t CountFeatures(std::int32_t areaID) const;
    std::int32_t ForEachFeatureOfArea(std::int32_t areaID, std::int32_t (*callback)(clsDrawnObject*, void*),
                                      void* context) const;
    // The area's feature bounds and, for another area than 1, area 1's sheet bounds grow over
    // the rectangle.
    void ExtendBounds(const Rectangle& rect, std::int32_t areaID);
    // The area's next feature ID (taken); 0x7fffffff for an unknown area.
    std::int32_t NextFeatureID(std::int32_t areaID);
    // The IDs of every area in the world's order (owned by the caller).
    std::unique_ptr<clsList> GetAreaIDs() const;
    // The import batch: features waiting for their areas, the document's until handed over.
    std::int32_t AddToImportList(clsDrawnObject* feature);
    clsDrawnObject* FindImportedFeature(std::int32_t areaID, std::int32_t id) const;
    std::int32_t GetImportCount() const;
    // Hands the batch's features of the area (every area for 0x7fffffff, in the order of
    // their first appearance) to the world. Features of an area the document lacks, and
    // those the world refuses, stay in the batch (reported).
    void EndImport(std::int32_t areaID);
    // Destroys the batch's features of the area (every area for 0x7fffffff).
    void AbortImport(std::int32_t areaID);
    // Copies every feature of the source area into the destination area, asking the host
    // about each (the validation request VALIDATE_MERGE_AREAS with the feature and the
    // clashing one of the destination) and telling progress. 0; -1 when an insertion failed
    // (those before stay moved).
    std::int32_t MergeAreas(std::int32_t sourceID, std::int32_t destinationID);

    // ---- Notifications (COREDOC3.cpp) ----
    // What the objects the document holds and listens to tell it (the world data source,
    // the undo manager, the tap stack, the marker store, its features): per code the
    // document's bookkeeping, the marker store and the sinks, then (for most codes) the
    // same code to its own receivers. A code it does not know is reported and passed on.
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) override;
    // Grows the feature bounds of the object's area over the object's bounds, and the base
    // area's sheet bounds too when the area is another; nothing for an area not in the world.
    void ExtendBoundsForObject(clsDrawnObject* object);
    // Hands one feature notification to every registered sink, in the order they came, as
    // the feature's IMapObject face (null when it gives none). A code without a sink method
    // is reported; the symbol change (0xB0001) goes to no sink.
    void ExternalNotify(std::int32_t code, void* parameter);
    // Asks the object for IMapNotificationSink and keeps that reference, once per sink (a
    // sink registered again keeps its one entry and reference). The failing result when the
    // object has no such face (E_POINTER for none); S_OK otherwise.
    HRESULT RegisterNotificationSink(IUnknown* object);
    // Drops the sink the object answers and its stored reference; S_OK also when it was not
    // registered. The failing result when the object has no such face (E_POINTER for none).
    HRESULT DeregisterNotificationSink(IUnknown* object);
    std::int32_t GetNotificationSinkCount() const { return static_cast<std::int32_t>(m_Sinks.size()); }

private:
    // Area 1's sheet bounds become the union of every area's feature bounds and every other
    // area's sheet bounds.

    // One counted reference each; released when the document goes.
    std::vector<platform::com::Ptr<IMapNotificationSink>> m_Sinks;

public:

    // ---- Operation bracket ----
    // Nests; the outermost begin tells the dimensions, then the receivers (0x930001), begins
    // the database transaction and empties the operation's lists.
    void BeginOperation(std::int32_t code);
    // Closes the innermost operation; the outermost end tells them 0x930002 and commits the
    // database transaction. Without an open operation it reports and does nothing else.
    void EndOperation();
    // Code 0: whether any operation is open; otherwise whether one with that code is open
    // at any depth.
    bool InOperation(std::int32_t code) const;
    // With none: whether the open operation has recorded any changed feature. With a
    // feature: whether the open operation recorded that one (by key).
    bool IsChangedInOperation(const clsDrawnObject* feature) const;
    // The outermost and innermost open codes, 0 when none is open.
    void GetOperations(std::int32_t* outer, std::int32_t* inner) const;
    std::int32_t GetOperationDepth() const { return static_cast<std::int32_t>(m_Operations.size()); }
    // Records a copy of a feature about to change in the open operation: once per key, as
    // it was before its first change; never a feature created in the operation, a user
    // object or a non-feature (reported outside an operation).
    void AddToChangedFeatures(clsDrawnObject* feature);
    // Records a feature created or put back in the open operation; nothing outside one.
    void AddToNewFeatures(clsDrawnObject* feature);
    // Empties the new-feature list and destroys the copies of the changed-feature list.
    void ResetOperationLists();
    // The lists of the current or last outermost operation, kept until the next outermost
    // begin: the new features (not owned) and the copies of the changed ones (owned).
    const clsFeatureList& GetNewFeatures() const { return *m_pNewFeatures; }
    const clsFeatureList& GetChangedFeatures() const { return *m_pChangedFeatures; }

    // ---- Features: placement through the world data source (COREDOC_PLACE.cpp) ----
    // Gives the feature an ID of its area when it has none (the pool's next free one, or the
    // running counter); with a pool a given ID that is not free is replaced. Then
    // InsertFeature. -22 when the area does not exist.
    std::int32_t AddFeature(clsDrawnObject* feature, clsDrawnObject* parent = nullptr);
    // Inserts the feature into its area's dataset through the world data source: the
    // document's property list when it has none, the area's characteristic size, the area's
    // feature bounds and the base area's sheet bounds grown; then the dimension list, the
    // attribute notices (0x3D0002) and 0x60001 to the document's own handler. The world's
    // status on failure (nothing else done).
    std::int32_t InsertFeature(clsDrawnObject* feature, clsDrawnObject* parent);
    // Places a new or unplaced feature in the area that takes it (FindCandidateAreas, the
    // writeable-region check unless skipProtection); a polyline over several areas is split
    // among them. 0; -22 refused; or the status of an add.
    std::int32_t AssignFeature(clsDrawnObject* feature, clsDrawnObject* parent, std::int32_t skipProtection);
    // AssignFeature as one undo step with the label. Opening the step itself, a refusal (-22)
    // aborts it and another error undoes it; joined to a caller's open step, a failure takes
    // back only the records this call added. On -22 the feature's area becomes unassigned
    // and it waits on the pending list (which owns it).
    virtual std::int32_t AssignFeatureUndoable(clsDrawnObject* feature, clsDrawnObject* parent, std::int32_t undoLabel,
                                               std::int32_t skipProtection);
    // The areas (IDs) whose sheet or coverage the feature falls in, in the world's order,
    // then area 1; the listeners may change the list or give the feature an area
    // (0x3D0009 with a clsAssignmentNotice). The caller owns the list.
    std::unique_ptr<clsList> FindCandidateAreas(clsDrawnObject* feature, clsDrawnObject* parent);
    // Copies the polyline into each listed area and clips each copy to its area; the
    // polyline itself stays as the copy of its own area (moved to the end of the list), or
    // is taken out when it has none there. Each piece kept is told 0x6000D. 0.
    std::int32_t SplitPolylineAmongAreas(clsDrawnObject* polyline, clsDrawnObject* parent, clsList* areas);
    // Moves a held feature to the area that now contains it: a copy is assigned and the
    // feature taken out, as one undo step under UNDO_REASSIGN_AREA. 0 when nothing had to
    // move or it moved; -22 refused; or a status.
    virtual std::int32_t ReassignFeature(clsDrawnObject* feature, std::int32_t skipProtection);
    // After an edit of a held feature's geometry: split among its areas when it now reaches
    // several, its own among them (one UNDO_REASSIGN_AREA step); else ReassignFeature.
    virtual std::int32_t CommitFeatureChange(clsDrawnObject* feature, std::int32_t skipProtection);
    // ReassignFeature and CommitFeatureChange of each feature of the active selection in
    // order, stopping at the first that does not answer 0, whose answer they give.
    std::int32_t ReassignSelection(std::int32_t skipProtection);
    std::int32_t CommitSelectionChanges(std::int32_t skipProtection);
    // The features of the active selection, in its order (none without one).
    std::vector<clsDrawnObject*> SelectedFeatures() const;
    // ---- Structuring, merging and polygon tidying (COREDOC_TOPO.cpp) ----
    // Nodes the polylines and NT polygons of the list (clsStructurer) in one operation and
    // one undo step. The plain form meets them with each other only; WithExisting also
    // with the editable lines and polygons of set 2 near them (which the answers to the
    // pair questions may split too): features small beside the ground they spread over are
    // structured neighbourhood by neighbourhood (one undo step still takes all back), others
    // over their common bounds. 0; -1 for no list or a clean tolerance that is negative or
    // no number.
    std::int32_t StructureFeatures(clsFeatureList* features, double cleanTolerance);
    std::int32_t StructureFeaturesWithExisting(clsFeatureList* features, double cleanTolerance);
    std::int32_t StructureFeatureWithExisting(clsDrawnObject* feature, double cleanTolerance);
    // Joins the other open line onto the master where they share an end at the point, in
    // OPERATION_MERGE_FEATURES and one UNDO_MERGE_LINES step; the other leaves the document.
    // 0; -1, nothing opened or changed, for the same line twice, a point that is no common
    // end of two open lines, or a world that keeps the other.
    std::int32_t MergeFeatures(clsDrawnObject* master, clsDrawnObject* other, double x, double y);
    // Takes the overlaps between the NT polygon and the other NT polygons out, in
    // OPERATION_RATIONALISE_POLYGONS and one UNDO_RATIONALISE_POLYGONS step: one lying
    // within the polygon becomes its hole (and goes when it covers the same ground),
    // another loses what the polygon covers. Further pieces either leaves become new
    // features of its area. Others the edit check refuses are left out. 0; -1 for no
    // polygon held; -22, nothing changed, when the polygon may not change.
    std::int32_t RationalisePolygons(clsDrawnObject* polygon, clsFeatureList* others);
    // The host-array face of PolylineToFeatures (POLYFEAT): Points and ResultPoints of x, y
    // doubles, Parts and CausewayPoints of 16-bit indexes from each array's first element,
    // Suggestions of four 16-bit values (RingLink). 0 with nothing written when an array is
    // not valid or an element cannot be reached (reported); otherwise PolylineToFeatures'
    // answer: -1, nothing written, when the holes cannot be bridged or the output would not
    // fit.
    static std::int32_t PolygonToFeatures(platform::com::SAFEARRAY* points, std::int32_t pointCount,
                                          platform::com::SAFEARRAY* parts, std::int32_t partCount,
                                          platform::com::SAFEARRAY* resultPoints, std::int32_t resultPointCount,
                                          platform::com::SAFEARRAY* causewayPoints,
                                          std::int32_t causewayPointCount, platform::com::SAFEARRAY* suggestions,
                                          std::int32_t suggestionCount);

    // ---- Edit protection (COREDOC_PLACE.cpp) ----
    // Whether a feature may change over the rectangle: area 1 is checked for its lock only,
    // other areas by CheckEditRegion with the lock. The feature counts as changed in the
    // open operation either way. When refused and undoOnFailure is set, the newest undo
    // transaction is undone.
    virtual bool CheckFeatureEditable(clsDrawnObject* feature, const Rectangle& affected, bool undoOnFailure);
    // CheckFeatureEditable of each selected feature over its bounds, stopping at the first
    // refusal (false); true when all pass.
    virtual bool CheckSelectionEditable(bool undoOnFailure);
    // The same for moving one vertex: the old and new positions and the neighbouring
    // vertices (wrapping on closed objects) bound the affected area.
    virtual bool CheckVertexMoveAllowed(clsDrawnObject* feature, std::int32_t vertex, const clsDPoint& oldPoint,
                                        const clsDPoint& newPoint, bool undoOnFailure);
    // 1 when the feature may change; 0 when its effective display property of the lock
    // property set is locked, told to the receivers (0x3D0006, the feature) when reporting.
    // A property of another sequence than the set's current one (63 matches any) is brought
    // up to date first.
    virtual std::int32_t CanModifyFeature(clsDrawnObject* feature, std::int32_t report);
    // 0 when the feature (or, without one, the rectangle) lies wholly inside the writeable
    // region that applies to it; texts and symbols against the region for texts and symbols
    // when their dataset has one. Else -22, told to the receivers (0x3D0007, the feature)
    // when reporting. With lockCheck the lock is tested first.
    virtual std::int32_t CheckEditRegion(clsDrawnObject* feature, const Rectangle& affected, std::int32_t lockCheck,
                                         std::int32_t report);
    // The region of the feature's dataset, or of the dataset of source 0 when the feature is
    // none or unassigned or its own region is empty. Never null: an empty region at worst.
    const clsPolyRegion* GetWriteableRegion(const clsDrawnObject* feature) const;
    const clsPolyRegion* GetWriteableRegionTextAndSymbols(const clsDrawnObject* feature) const;
    // The reaction to a changed display property: the feature counts as changed in the
    // open operation.
    void FeaturePropertyChanged(std::int32_t set, clsDrawnObject* feature, std::int32_t flag);
    // Adds an object to the pending list unless it is there; true when it already was. The
    // document owns pending objects.
    bool AddPending(clsDrawnObject* object);
    bool IsPending(const clsDrawnObject* object) const;
    std::int32_t GetPendingCount() const { return static_cast<std::int32_t>(m_Pending.size()); }
    // The feature with that key in the world data source, or none; a miss is not reported.
    // The location is a hint.
    clsDrawnObject* TryFindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* location) const;
    // The same look-up with the feature index's own report of a miss left as it is set.
    clsDrawnObject* FindFeature(std::int32_t id, std::int32_t areaID, const Rectangle* location) const;
    // Whether the world holds this very object under its key (nothing is paged in).
    bool HoldsFeature(const clsDrawnObject* feature) const;
    // The features of every area of the world (0 without a world).
    std::int32_t GetFeatureCount() const;
    // The area of that ID in the world data source, or none.
    clsArea* GetArea(std::int32_t areaID) const;
    // The dimensions the world holds (entered as they are inserted, never owned by the
    // list); they also hear the operation bracket's notifications before its other listeners.
    clsDimensionList* GetDimensionList() { return m_pDimensions.get(); }
    // The pivot of rotations that the view shows; none until one is set.
    void SetTransformationPoint(const clsDPoint* point) {
        m_bHasTransformationPoint = point != nullptr;
        if (point) m_TransformationPoint = *point;
    }
    bool GetTransformationPoint(clsDPoint* out) const {
        if (m_bHasTransformationPoint && out) *out = m_TransformationPoint;
        return m_bHasTransformationPoint;
    }
    // Where the point was last put, shown or hidden.
    const clsDPoint& GetTransformationPointHeld() const { return m_TransformationPoint; }

    // ---- Queries, requests and the host ----
    // One Begin and End around the world's run over its datasets: DS_STOP when the query was
    // cancelled before it began; else the world's answer (0 without a world).
    std::int32_t RunQuery(clsQuery* query, std::int32_t flags);
    // The two bytes RunQuery reads: limited to the active selection, the second feature list
    // included (a view's drawing run sets them for its run).
    void SetQueryLimits(bool limitedToSelection, bool secondListIncluded) {
        m_bLimitedToSelection = limitedToSelection;
        m_bUseSecondList = secondListIncluded;
    }
    // Asks the host which features are linked to the feature (REQUEST_LINKED_FEATURES with
    // the feature's triplet) and appends a stamp for each triplet of another held feature.
    // An answer whose length is not a multiple of three is ignored.
    void CollectLinkedFeatures(clsDrawnObject* feature, std::int32_t value, std::vector<clsFeatureStamp>* out);
    // The IMapDocument ErrorStatus word.
    void SetErrorStatus(std::int32_t value) { m_nErrorStatus = value; }
    std::int32_t GetErrorStatus() const { return m_nErrorStatus; }
    // Puts the question to the listeners as NOTIFY_HOST_QUERY (the control hands it to its
    // host), then to the handler a host set on the document itself, which has the last word.
    // With neither, nothing is accepted.
    void QueryHost(clsQueryInfo* info) {
        if (!info) return;
        Notify(NOTIFY_HOST_QUERY, info);
        if (m_HostQuery) m_HostQuery(*info);
    }
    void SetHostQueryHandler(std::function<void(clsQueryInfo&)> handler) { m_HostQuery = std::move(handler); }
    // Empties the active selection; nothing without one.
    virtual void ClearSelection();

    // ---- Selections (COREDOC_SELECT.cpp) ----
    // A new named selection over the document's property list, kept under the name and
    // heard by the document; not made active. The selection already of that name when there
    // is one; none for no name.
    clsSelection* NewSelection(const char* name);
    // The named selection, or none.
    clsSelection* FindSelection(const char* name) const;
    // Deactivates, empties, forgets and deletes a named selection of this document: 0, or -3
    // when the document holds no such selection.
    std::int32_t DestroySelection(clsSelection* selection);
    // Replaces the placeholder by the selection "Default" with its blink look and makes that
    // the active one, what committing the property sets ends with. An existing "Default" is
    // only made active. Answers it.
    clsSelection* MakeDefaultSelection();
    // Stores the selection as the active one; none stores "Default" (none without it).
    // Nothing is activated or told.
    void SetActiveSelection(clsSelection* selection);
    clsSelection* GetActiveSelection() const { return m_pActiveSelection; }
    // Activates the named selection (which becomes the active one): 0, or -3 for no such name.
    std::int32_t ActivateSelection(const char* name);
    // A selection going away: out of the map, and no longer active or the placeholder.
    void ForgetSelection(clsSelection* selection);
    // Adds to the active selection and activates it; removes from it; empties it, then makes
    // the feature the focus (asFocus) or adds it, and activates it. Nothing without one.
    void SelectFeature(clsDrawnObject* feature);
    void DeselectFeature(clsDrawnObject* feature);
    void SelectOnly(clsDrawnObject* feature, bool asFocus);
    // The active selection's focus object, which is then activated; none without one.
    void SetModObject(clsDrawnObject* feature);
    clsDrawnObject* GetModObject() const;
    // A mode of 0, 1 or 2 other than the stored one is stored and the active selection's
    // extent redrawn (0x20001); anything else is ignored.
    void SetSelectionMode(std::int32_t mode);
    // A change is stored and told with the active selection's extent (0x2000B).
    void SetSelectionHandlesVisible(bool visible);
    // Redraws the marker shown (0x20001, a 1 by 1 rectangle at it), stores the flag and, when
    // shown, moves the point to the rectangle's centre and redraws it there.
    void SetTransformationPoint(bool shown, const Rectangle& rect);
    // While shown the old and new markers are redrawn; hidden the point is only stored.
    void MoveTransformationPoint(const clsDPoint& point);
    // The point when shown; else the first point of a lone selected symbol or text; else the
    // centre of the active selection's extent.
    clsDPoint* GetTransformationOrigin(clsDPoint* out) const;
    // Selects by the feature under each tap, newest first: 0 deselects, 1 clears first and
    // selects, 2 selects, 3 toggles; selecting makes the feature the focus. 0; -15 (and
    // nothing done) without taps.
    std::int32_t TapsSelect(std::int32_t mode);
    // What a drag moves with the selection (not owned): emptied when clear is set, then the
    // object added; the dimensions whose start or end reference names a feature of the list
    // (every reference, for the one feature) and the annotation chains of the list's objects.
    void SetDragCompanion(clsDrawnObject* object, bool clear);
    void AddDragCompanionsOfList(clsFeatureList* list, bool clear);
    void AddDragCompanionsOfFeature(clsDrawnObject* feature, bool clear);
    clsFeatureList& GetDragCompanions() { return *m_pDragCompanions; }
    // 0x20004 with a clsSelectionPhase when the selection has members.
    void RedrawSelectionPhase(clsSelection* selection, std::int32_t phase);
    // A blink tick for every named selection.
    void DispatchSelectionTimer(std::uint16_t timerID);

private:
    clsSelection* MakePlaceholderSelection();
    void AddAnnotationChain(clsDrawnObject* object);
    // Before the world goes: every selection emptied and deleted, the drag list emptied.
    void ReleaseSelections();
    // Every selection lets go of its members of the area (every member for 0x7fffffff):
    // they are about to leave the world wholesale.
    void ForgetSelectedObjects(std::int32_t areaID);
    std::map<std::string, clsSelection*> m_Selections;  // owned
    clsSelection* m_pPlaceholderSelection = nullptr;    // owned until "Default" replaces it
    clsSelection* m_pActiveSelection = MakePlaceholderSelection();
    std::unique_ptr<clsFeatureList> m_pDragCompanions;

public:

    // ---- Property sets (COREDOC_PROPS.cpp) ----
    // The registry of property sets (each with the views that show it, ascending by set),
    // their sequences (1 to 62, then 1 again) and the document's property list, whose shape
    // CommitPropertySets fixes.
    // -1 once the property list holds entries; 0 when the set is known; otherwise the set
    // gets sequence 1 and no view, and the store's status (0) is answered.
    std::int32_t RegisterPropertySet(std::int32_t propertySet);
    // The registered sets in ascending order; the caller owns the list (32-bit elements).
    clsList* GetRegisteredPropertySets() const;
    // -3 when the set is not registered; otherwise the view is entered (once per call) and 1
    // answered.
    std::int32_t AddPropertySetView(std::int32_t propertySet, clsCoreView* view);
    // -3 when the set is not registered, or the view is not among its views; otherwise 0.
    // When the set's last view went and the selection holds features, their entries of
    // the set are re-evaluated (PropertyChanged with flag 1).
    std::int32_t RemovePropertySetView(std::int32_t propertySet, clsCoreView* view);
    // The first view registered for the set, or none.
    clsCoreView* GetPropertySetView(std::int32_t propertySet) const;
    // Every registration of a view, in order (a view once per registration).
    const std::vector<clsCoreView*>& GetPropertySetViews() const { return m_PropertySetViews; }

    // ---- The names the view and the automation objects use for members found elsewhere ----
    std::int32_t AddViewToPropertySet(std::int32_t set, clsCoreView* view) { return AddPropertySetView(set, view); }
    std::int32_t RemoveViewFromPropertySet(std::int32_t set, clsCoreView* view) {
        return RemovePropertySetView(set, view);
    }
    HRESULT RegisterNotification(IUnknown* object) { return RegisterNotificationSink(object); }
    HRESULT DeregisterNotification(IUnknown* object) { return DeregisterNotificationSink(object); }
    clsDrawnObject* FeatureForPointDelete(std::int32_t tap) { return FeatureForPointDeletion(tap); }
    clsShapeDictionary* GetVectorShapes() { return GetShapeDictionary(); }
    clsShapeVariables* GetShapeVariable() { return GetShapeVariables(); }
    bool IsUndoOpen();
    // Every view redraws (0x40001).
    void UpdateAllViews() { Notify(NOTIFY_REDRAW_ALL, nullptr); }
    // Every selected feature may change where it lies (CheckSelectionEditable; when final,
    // a refusal undoes the newest transaction).
    bool CanChangeSelection(bool final) { return CheckSelectionEditable(final); }
    // The point snapped to the nearest vertex within a square of the hit width (map units)
    // round it, or the point; the caller moves the transformation point there.
    clsDPoint SnapTransformationPoint(const clsDPoint& point, double hitWidth) {
        return SnapToNearestVertex(point, clsDSize(hitWidth, hitWidth));
    }
    // The shape of that name in the marker dictionary, or none.
    clsShape* FindMarkerShape(const char* name);
    // The iterator over the areas whose sheets meet the rectangle (CreateAreaIterator).
    void CreateIterator(clsAreaIterator* iterator, const Rectangle& rect, std::int32_t flags) const;
    // Adds each listed feature not yet selected to the active selection (which tells its
    // receivers the changed bounds), then activates it.
    void AddToActiveSelection(clsFeatureList* list);
    // The current sequence of the set; UNKNOWN_SEQUENCE when the document does not know it.
    std::int16_t GetCurrentSequence(std::int32_t propertySet) const;
    // Makes the set's sequence known (its low six bits) without registering the set.
    void SetCurrentSequence(std::int32_t propertySet, std::uint16_t sequence);
    // -3 for a set without a sequence; otherwise 1..61 step on, anything else becomes 1; 0.
    std::int32_t NextSequence(std::int32_t propertySet);
    // With a list (none when empty): each object's entry of the set, or every entry for set
    // 0, is re-evaluated (sequence 0; entries valid for any sequence only with the flag).
    // Without one: the set's sequence (every set's for 0) steps on and the views of the set
    // (of every set for 0) are repainted, but for set 2's.
    void PropertyChanged(std::int32_t propertySet, clsFeatureList* list, std::uint8_t flag);
    void PropertyChangedForObject(std::int32_t propertySet, clsDrawnObject* object, std::uint8_t flag);
    // Unless the list is empty: sends NOTIFY_REFRESH_PROPERTIES with a clsPropertyRefresh
    // {first view of the set, list, set, current sequence} through the world data source
    // (locked around it) when there is one, else to the document's own listeners. Nothing
    // for a set without a view; set 0 asks for every registered set that has one.
    void RefreshProperties(std::int32_t propertySet, clsFeatureList* list);
    void RefreshFeatureProperties(std::int32_t propertySet, clsDrawnObject* feature);
    // Features were paged in: unless the list is empty, NOTIFY_REFRESH_PROPERTIES with
    // {the document's view, the list, set 5, sequence 63}, delivered as RefreshProperties
    // does, so that their display properties are brought up to date.
    void RefreshLoadedFeatures(clsFeatureList* list);
    // Registers set 2 with the document's view, shapes the property list after the registry
    // (every entry without a property), hands it to the tap stack and the class defaults, and
    // loads the property map of the settings file.
    void CommitPropertySets();
    // The document's property map: one entry per property set registered with it, handed
    // to new features to resolve their display properties.
    clsPropertyList* GetPropertyMap() { return m_pPropertyMap.get(); }

protected:
    // Repaints the whole view; there is no window behind a view yet.
    virtual void InvalidateView(clsCoreView* view);
    // The features of the active selection, or none; the selections are not kept here yet.
    virtual clsFeatureList* SelectionForPropertyReset();

private:
    std::map<std::int32_t, std::vector<clsCoreView*>> m_PropertySetRegistry;
    std::vector<clsCoreView*> m_PropertySetViews;
    // RefreshProperties for one set.
    void RefreshSet(std::int32_t propertySet, clsFeatureList* list);

public:
    // ---- Disposal (COREDOC_DISPOSE.cpp) ----
    // Removes the held feature of that key at once, inside an OPERATION_DESTROY_FEATURE
    // operation and not undoable: a
    // dimension is only marked deleted and leaves at the next flush; another feature
    // announces that it leaves, goes out of the world and is released. No such feature:
    // nothing happens.
    void DestroyFeature(std::int32_t areaID, std::int32_t id);
    // Takes a held dimension out of the dimension list and the world in one undo step under
    // UNDO_DELETE_DIMENSION, whose record owns it from then on: 0; -1, nothing done, for
    // anything else.
    std::int32_t DeleteDimension(clsDrawnObject* dimension);
    // Nothing while undoing. Destroys what is parked and no longer referenced, then disposes
    // of every pending object in order (off the dimension list, announced, out of the world
    // when it has an area, released) and redraws their bounds (0x20001) when there were any.
    void FlushPendingFeatures();

    // ---- Features a drag takes out of the picture (COREDOC_DRAG.cpp) ----
    // The feature (none: every member of the active selection) leaves the document's
    // drawing, its place redrawn, until ShowAfterDrag; a view drawing the selection alone
    // still draws it. Features are only compared, never reached, while hidden.
    void HideForDrag(clsDrawnObject* feature);
    // Every hidden feature is drawn again; nothing is redrawn.
    void ShowAfterDrag() { m_HiddenForDrag.clear(); }
    bool IsHiddenForDrag(const clsDrawnObject* feature) const;

private:
    // Asked of every feature a drawing run meets: a look-up, not a scan of the selection.
    std::unordered_set<const clsDrawnObject*> m_HiddenForDrag;

public:

    // ---- Spatial queries of features (COREDOC_FIND.cpp) ----
    // Each answers a new list (not owning) that the caller owns. Only objects whose display
    // property belongs to the property set at its current sequence are found; class
    // ANY_CLASS takes every class.
    // The features hit in the rectangle by their shape (FeaturesIntersecting is the same
    // search).
    clsFeatureList* FeaturesIn(const Rectangle& rect, std::int32_t propertySet, std::int32_t classID);
    clsFeatureList* FeaturesIntersecting(const Rectangle& rect, std::int32_t propertySet, std::int32_t classID);
    // The features whose bounds lie inside the rectangle.
    clsFeatureList* FeaturesContained(const Rectangle& rect, std::int32_t propertySet, std::int32_t classID);
    // FeaturesIn over the region's bounds, less the polylines and symbols (those classes
    // exactly) the region's test puts outside; other classes are judged by their bounds
    // alone. A region without rings finds nothing.
    clsFeatureList* FeaturesInRegion(const clsPolyRegion& region, std::int32_t propertySet, std::int32_t classID);
    // The open polylines whose first or last point is the point.
    clsFeatureList* FeatureEndsAt(const clsDPoint& point, std::int32_t propertySet);
    // The number of features with a vertex at the point (rounded to precision index 3), of
    // the visible, hitable objects of property set 2 at its current sequence.
    std::int32_t CoincidentDataPoints(double x, double y);

    // ---- Deleting features (COREDOC_DELETE.cpp) ----
    // Each deleted feature is checked (CanModifyFeature, reporting), told that it leaves
    // (0x60002, 0x6000F) and taken out of the world, inside one OPERATION_DELETE_FEATURES
    // operation and one UNDO_DELETE_FEATURES step that keeps it to put back with its
    // identity. A locked feature is skipped; when nothing may go nothing is opened.
    void DeleteFeature(clsDrawnObject* feature);
    // One removal from the world for all the features deleted.
    void DeleteFeatures(clsFeatureList* features);
    void SelectionDelete();
    // The active selection's features of that area only.
    void SelectionDeleteFromArea(std::int32_t areaID);

    // ---- Geometry edits of the selection (COREDOC_GEOM.cpp) ----
    // Each changes every feature of the active selection in one operation and one undo
    // step; an empty selection does nothing and opens nothing. Flip, reflect, transform,
    // filter and square first check that every selected feature may be edited (doing
    // nothing when one may not) and afterwards undo their step when a changed feature may
    // no longer be; reflect and transform then commit the features to their areas.
    // Open: the closed plain polylines that may change; close: the open ones.
    void SelectionOpen();
    void SelectionClose();
    // The copies, moved by the offset, replace the selection; the copy of the modification
    // object becomes the modification object. A copy no area takes is dropped.
    void SelectionCopy(const clsDPoint& offset);
    // The selection is empty afterwards.
    void SelectionMove(const clsDPoint& offset);
    // About the transformation origin: left and right swap when vertical is set, top and
    // bottom otherwise.
    void SelectionFlip(std::uint8_t vertical);
    void SelectionReflect(const clsDPoint& p1, const clsDPoint& p2);
    // About the line through the two newest taps, which stay: 0; CAPTURE_TOO_FEW with fewer
    // taps.
    std::int32_t TapsSelectionReflect();
    // The similarity that takes old1 to new1 and old2 to new2, then with reflect the mirror
    // about the line through the new points. The host is asked first (QUERY_TRANSFORM_SELECTION
    // with the polylines' extent and the new length, then QUERY_TRANSFORM_LENGTHS with the
    // old and new lengths, in interface units); neither answer flag set to either question
    // leaves TRANSFORM_REFUSED_BY_HOST in the error status. 0 done; -1 refused, also for no
    // polyline to measure and for a pair of either length 0.
    std::int32_t SelectionTransform(const clsDPoint& old1, const clsDPoint& old2, const clsDPoint& new1,
                                    const clsDPoint& new2, std::uint8_t reflect);
    // Thins each feature with the window count and angle of the vertex filter level; the
    // step is kept even when no vertex goes.
    void SelectionFilterVertices();
    // Squares the plain polylines. Without one (an empty selection too): -1, error status 0;
    // refused by the check before: -1, error status -1. While the step stands: 0, error
    // status SQUARING_KEPT; when the post-check undid it: the last squaring's answer, error
    // status 0.
    std::int32_t SelectionSquare();
    // The reflection about the line through the two points (about x = 0 when they coincide).
    static clsForwardTransform BuildReflection(const clsDPoint& p1, const clsDPoint& p2);
    // 0 to 2; anything else is clamped into that range. Levels 0, 1, 2: window 1, 3, 4 and
    // 6, 11, 20 degrees.
    void SetVertexFilterLevel(std::int32_t level);

private:
    // Opens (closed false) or closes the selected plain polylines that may change.
    void SetSelectionClosed(bool closed);
    // Reflect and transform once the transform is known: the selection's copies kept, each
    // feature transformed and rounded, the post-check, then the commit in the same step.
    void TransformSelection(const clsForwardTransform& transform, std::int32_t operation, std::int32_t undoLabel);

public:

    // ---- Mutation and conversions of the selection (COREDOC_MUTATE.cpp) ----
    // Puts the new feature (which the document takes, and which carries the old one's key)
    // in the old one's place, one UNDO_FEATURE_CHANGE record either way (joining an open
    // step). Same class: the old object takes the new one's state and keeps its identity;
    // the new one is destroyed. Another class with reindex: the old feature leaves the world
    // first, the new one goes in, then every selection and wrapper follows (0x6000E, which
    // the document hears too) and the new one tells 0x60007; when the world refuses either,
    // the new one is destroyed and nothing else changes (reported; an old one the world
    // will not take back then leaves as deleted, kept by an undo step). Without reindex the
    // world keeps the old feature and the record a copy of it. While undoing only the new one
    // is destroyed.
    void MutateFeature(clsDrawnObject* oldFeature, clsDrawnObject* newFeature, std::uint8_t reindex);
    // Each selected feature that converts is mutated into its conversion, all in one
    // operation and undo step, opened at the first that converts (none when none does).
    // Rectilinear and arcs check the selection before (nothing done when a feature may not
    // change) and after (the step undone when one may no longer change). 0 when a feature
    // was converted, else -1.
    std::int32_t SelectionToRectilinear(std::uint8_t closed, const BinaryAngle* baseDirection);
    // Circles and polylines skip symbols and texts and check only afterwards; the first
    // feature of a conversion takes the converted one's place, the others are added to its
    // area.
    void SelectionToCircles();
    void SelectionToArcs();
    void SelectionToPolylines();
    // The selected lines of three points or more and arcs become rings nested by
    // containment; each outer ring with its holes becomes a node-topology polygon that takes
    // the outer line's place, and the other lines and arcs of the tree are deleted, in one
    // step. No checks.
    void SelectionToPolygons();
    // The polygons of the ring tree under the node into the list (not owning); current is
    // the polygon the node's ring is a hole of, or none.
    void RingTreeToPolygons(clsPolygonRingNode* node, clsList* polygons, clsNTPolygon* current);

private:
    // SelectionToCircles, or SelectionToPolylines: the first feature of each conversion takes
    // the converted one's place, the others are added beside it.
    void ConvertSelectionToMany(bool toPolylines);
    // SelectionToRectilinear, or SelectionToArcs: each feature's one conversion takes its
    // place, after the pre-check; true when any feature converted.
    bool ConvertSelectionToOne(std::int32_t operation, std::int32_t undoLabel,
                               const std::function<clsFeature*(clsFeature*)>& convert);

public:

    // ---- Merging the selection's lines and snapping to vertices (COREDOC_MERGE.cpp) ----
    // Joins the open polylines of the active selection end to end, nearest ends first (equal
    // distances in the order the pairs were made), in one operation and one undo step; the
    // survivor of each join keeps its identity, the other is taken out as a deletion does.
    // With two lines or more the newest tap is taken off, even when more than
    // MERGE_LINES_MAX lines merge nothing. Any refused join stops it before a change.
    void SelectionMerge();
    // The nearest vertex of an editable feature hit in the rectangle, searched from its
    // centre, into the record: true when one was found.
    bool FindNearestVertexInRect(clsFeaturePoint* record, const Rectangle& rect);
    // The nearest vertex inside the square of the size centred on the point, or the point.
    clsDPoint SnapToNearestVertex(const clsDPoint& point, const clsDSize& size);
    // ---- Snapping a vertex to other features, shapes from the selection (COREDOC_VSNAP.cpp,
    // COREDOC_TOSYMBOL.cpp) ----
    // Moves the feature's vertex onto the vertex of another feature hit in the rectangle
    // nearest its centre, each candidate feature first put to the host (VALIDATE_SNAP). True
    // when it moved or the feature's set-2 style does not require snapping; otherwise false,
    // after undoing the last undo step when asked.
    bool SnapFeatureVertex(clsDrawnObject* feature, std::int32_t index, const Rectangle& rect, bool undo);
    // The active selection copied into a new vector shape of the name, its origin the newest
    // tap (taken off) or the selection's centre, added to the vector dictionary and appended
    // to [Paths] SymbolFile: 0; -1 empty selection, -15 no tap to use; the dictionary's
    // refusal; -1 (reported, the shape taken out again) when the file was not written.
    std::int32_t SelectionToSymbol(const char* name, bool useTap);
    // The same as a template shape anchored on the segment (the origin its middle), written
    // to [Paths] TemplateFile; with an attribute name each element takes "name|value" of the
    // first value the host gives for its feature (0x3D0005, after 0x20006 on a new area).
    std::int32_t SelectionToTemplate(const char* name, const clsSegment& anchor, const char* attributeName);

    // ---- Curves, circles and arcs from taps (COREDTAP_CURVE.cpp) ----
    // Each reads the most recent taps, oldest first, leaves them on the stack, runs in one
    // operation with one undoable assignment, and answers a check's code before anything is
    // begun, or the assignment's result.
    // A smooth line through the min(n, taps) most recent taps, thinned at the level `filter`
    // (0 to 2; any other leaves it as fitted): -11 fewer than 3 taps; -20 a tap repeats the
    // one before it or the one before that.
    std::int32_t TapsToCurve(std::int32_t n, std::int32_t filter);
    // A circle about one tap with |radius| (-7 no tap; -5 a radius of 0, not a number or
    // beyond every distance), about the older of two through the newer (-8; -5 at one
    // place), or through three (-9; -1 on a line); -1 for any other mode.
    std::int32_t TapsToCircle(std::int32_t mode, double radius);
    // An arc from the oldest of three taps through the middle one to the newest: -10 fewer
    // than 3 taps; taps on a line give -5 with true arcs, else a line through the three.
    std::int32_t TapsToArc();

    // ---- Taps merged onto or inserted into lines (COREDTAP_LINES.cpp) ----
    // The taps (or the curve through them, thinned at the vertex filter level) continue the
    // editable open line one of whose ends is the first tap (the selected one when several
    // are); it closes when the last point lands on its other end. One operation and one undo
    // step. 0; -15 (polyline) or -11 (curve) too few taps; -20 taps unfit for a curve; -12
    // no single line end there; -22 refused. The filter argument is not used.
    std::int32_t TapsToPolylineAndMerge(std::int32_t n);
    std::int32_t TapsToCurveAndMerge(std::int32_t n, std::int32_t filter);
    // The editable polyline under both the first and the last of the m most recent taps (the
    // first by area ID, then ID), or none.
    clsDrawnObject* FindLineUnderEndTaps(std::int32_t m);
    // Replaces the stretch of the line between the places of the first and last of the k
    // points (each put on the line as a vertex and written back into the array) by the
    // points between them, the shorter way round a closed line, in operation 205 and one undo
    // step with the label: 0; -1 not a polyline of two points or more; -22 refused, the line
    // as it was and no step left.
    std::int32_t InsertPointsIntoLine(std::int32_t k, clsDPoint* points, clsDrawnObject* line,
                                      std::int32_t undoLabel);
    // The taps, or the thinned curve through them inside operation 208, replace the stretch
    // of the line under the first and last tap: -15 or -11, -20, -19 when no line is under
    // both, else the insertion's result. The filter argument is not used.
    std::int32_t TapsToPolylineAndInsert(std::int32_t n);
    std::int32_t TapsToCurveAndInsert(std::int32_t n, std::int32_t filter);

    // ---- Rectangular juts from taps (COREDTAP_JUT.cpp) ----
    // A rectangular step out of the line under the two newest taps, by the offset to the
    // side (0 left of the line's direction, else right): into the line, or a new polyline.
    std::int32_t TapsToRectangularJut(double offset, std::int32_t side, std::uint8_t insert);

    // ---- Joining lines end to end, and merging at taps (COREDTAP_JOIN.cpp) ----
    // Joins the sub line onto the master at their ends (indexes of their first or last
    // points), after the host's validation request; the sub goes.
    std::int32_t FeaturesOSMerge(std::int32_t masterAreaID, std::int32_t masterID, std::int32_t subAreaID,
                                 std::int32_t subID, std::int32_t masterIndex, std::int32_t subIndex);
    std::int32_t TapsMerge(std::int32_t n);
    std::int32_t TapsOSMerge(std::int32_t n);
    // The lines of the list whose first or last vertex is the point.
    static std::int32_t CountLineEndsAt(const clsFeatureList* lines, const clsDPoint& point);

    // ---- Splitting lines (COREDTAP_SPLIT.cpp) ----
    // The piece after the index becomes a new feature (*made, or none); -17 for a text, a
    // symbol, an arc, a polygon or a raster, whose points are no line to cut.
    std::int32_t SplitFeatureAtIndex(clsDrawnObject* feature, std::int32_t index, clsDrawnObject** made);
    // At the vertex under the tap: -15 no tap, -19 no vertex there, -17 not a polyline, -18
    // an end of an open line, -22 refused; else SplitFeatureAtIndex's result.
    std::int32_t TapsSplit(std::int32_t n, clsDrawnObject** made);
    std::int32_t TapsSplitNear(std::int32_t n, clsDrawnObject** made);

    // ---- Vertices at taps (COREDTAP_VERTEX.cpp) ----
    // A vertex into each editable feature nearest to each of the n most recent taps (every
    // one as near, so shared boundaries stay shared), at the foot on the nearest segment or,
    // forced exact, at the tap: the number inserted, 0 for none. The error status is 0, or
    // -22 when the edit check refused and nothing changed. The taps are cleared.
    std::int32_t TapsInsertPoints(std::int32_t n, bool forceExact);
    // Takes out the vertex under each tap, from the feature found there (the selected one
    // when several have it), unless its part would drop below 2 points (3 closed): 0; -19
    // no tap on a vertex, -22 refused, both with nothing changed and the taps kept.
    std::int32_t TapsDeletePoints(std::int32_t n);

    // ---- Deleting the part of a line between two points (COREDTAP_PART.cpp) ----
    // Puts both points on the polyline as vertices and takes out the vertices between them,
    // after the host's validation request: an end stretch shortens an open line, a middle one
    // cuts it in two (the far piece is *made); a closed line loses the stretch forward from
    // A to B and opens. One operation and one undo step. 0; -22 refused by the edit check;
    // -1 for anything else (not a polyline, a point off the line, the two at one place, the
    // two ends of an open line, a host's veto, a piece the document refuses, a result of
    // fewer than two points), with the line as it was and no step left.
    std::int32_t DeletePart(const clsDPoint& a, const clsDPoint& b, clsDrawnObject* feature, clsDrawnObject** made);
    // The same between two vertex indexes, as on an open line, in an undo step without an
    // operation, an edit check or a host's say: the piece of a middle cut, else none. None,
    // with nothing changed, for no polyline, an index off the line, i = j, (0, c - 1), or a
    // result of fewer than two points. The key form finds the feature first.
    clsDrawnObject* DeleteBetweenIndices(std::int32_t i, std::int32_t j, clsDrawnObject* feature);
    clsDrawnObject* DeleteBetweenIndices(std::int32_t areaID, std::int32_t id, std::int32_t i, std::int32_t j);
    // The part of the line under the two taps (three: the middle one says which way round a
    // closed line) goes, by DeletePart; coinciding taps split the line at the tap (TapsSplit).
    // Without a feature the editable polyline under every tap is searched, the one with most
    // vertices at the two newest taps. -15 fewer than 2 taps, -19 no single line; the taps
    // stay. The second form takes the feature by key and answers the piece made, or none.
    std::int32_t TapsDeletePart(clsDrawnObject* feature, clsDrawnObject** made);
    clsDrawnObject* TapsDeletePart2(std::int32_t areaID, std::int32_t id);

    // ---- Dimensions and symbols from taps (COREDTAP_DIM.cpp), the dimension builders
    // (COREDOC_DIMBUILD.cpp) ----
    // Mode bits of CreateDimension: the two taps must each designate a feature; a tap or
    // route position between vertices may become a vertex (without it the builder fails
    // there); the dimension along one feature runs on to the feature's end; a network
    // dimension is allowed; with that, a network dimension always, even along one feature.
    static constexpr std::int32_t DIM_MODE_FEATURE_REQUIRED = 1;
    static constexpr std::int32_t DIM_MODE_INSERT_VERTICES = 2;
    static constexpr std::int32_t DIM_MODE_TO_FEATURE_END = 4;
    static constexpr std::int32_t DIM_MODE_NETWORK = 8;
    static constexpr std::int32_t DIM_MODE_ALWAYS_NETWORK = 0x10;
    // The error status when no dimension was made or an equal one exists.
    static constexpr std::int32_t NO_DIMENSION = -21;
    static constexpr std::int32_t UNDO_CREATE_DIMENSION = 10411;
    static constexpr std::int32_t OPERATION_CREATE_SYMBOLS = 215;
    static constexpr std::int32_t UNDO_CREATE_SYMBOL = 10308;
    // A route as the network trace hands it out: copies of its paths, in order.
    using clsGraphRoute = std::vector<std::unique_ptr<clsGraphPath>>;
    // A dimension from the taps (two: straight between them; more: along the route through
    // them), inserted into area 1 in its own undo step UNDO_CREATE_DIMENSION, no operation
    // opened; none when none was made. Error status: CAPTURE_TOO_FEW, NO_DIMENSION (also for
    // a dimension equal to one already there), DOC_REFUSED from a builder, or 0. Vertices the
    // builders insert stay outside the step.
    clsDimension* CreateDimension(std::int32_t mode);
    // A symbol of the named shape (the default shape for a name of none) at each of the
    // min(limit, taps) newest taps, popped newest first, in operation OPERATION_CREATE_SYMBOLS
    // and one step UNDO_CREATE_SYMBOL. The last symbol placed, or none. Error status:
    // CAPTURE_TOO_FEW with no tap to use; the assignment's code when any symbol was refused,
    // even when others were placed; else 0.
    clsSymbol* CreateSymbolsAtTaps(const char* shapeName, double scaleX, double scaleY, BinaryAngle rotation,
                                   std::int32_t limit);
    // One symbol of the named shape at the point, in operation OPERATION_CREATE_SYMBOLS and
    // step UNDO_CREATE_SYMBOL; the symbol, or none. Error status: the assignment's code.
    clsSymbol* CreateSymbolAt(const char* shapeName, const clsDPoint& at, double scaleX, double scaleY,
                              BinaryAngle rotation);
    // The sum of the areas of the active selection's features; 0 for none.
    double CalculateArea(bool includeOpen);
    // The builders: a new dimension with the next ID of area 1 (the caller's), or none with
    // the error status NO_DIMENSION, or DOC_REFUSED when the edit check refused a vertex they
    // would insert. They insert vertices only once every check has passed.
    // Between taps 1 and 0 (its start at the older tap).
    std::unique_ptr<clsDimension> BuildTwoTapDimension(std::int32_t mode);
    // Along the route's one feature: from its start through the first path's end to the last
    // path's end (or on to the feature's end).
    std::unique_ptr<clsDimension> BuildFeatureDimension(const clsGraphRoute& route, std::int32_t mode);
    // Along every path of the route.
    std::unique_ptr<clsDimension> BuildNetworkDimension(const clsGraphRoute& route, std::int32_t mode);
    // Whether a dimension of the same class, with the same ends (either way round) and
    // exactly the same measurement, stands near the dimension's start.
    bool DimensionExists(const clsDimension* dimension);
    // The feature under the tap whose vertex lies nearest its point, selected features
    // first (the modification object kept on a tie), and that vertex in the record; none.
    clsDrawnObject* FeatureNearestTap(const clsTap& tap, clsPointPair* nearest);
    // Copies of the route's paths, a path joined onto the one before where that one ends
    // between vertices on the same part of the same feature and the next starts there.
    static void MergeRoutePaths(const clsGraphRoute& route, clsGraphRoute* out);
    // ---- Intersection points from taps (COREDTAP_ISECT.cpp) ----
    // One crossing point from the taps and the features under them, rounded to whole units
    // and confirmed by the host (QUERY_INTERSECTION with the crossing angle in degrees, or
    // QUERY_TRILATERATION with the error triangle's size in interface units); also written
    // to the out point when one is given. Two taps and n 2: the lines picked by the two taps;
    // one or two taps, or n 3: n features crossing near the newest tap; three taps: the line
    // through the older two across the feature at the newest; four or more: the lines
    // through the four newest, two by two. The error status: 0; -15 no tap; -19 a tap picks
    // nothing usable or more than INTERSECT_MOST_PICKED; -24 the host refused; -27 no single
    // crossing; -5 crossing features of a count other than 2 or 3 (nothing searched). With a
    // status other than 0 the empty point is answered. Nothing changes.
    clsDPoint Intersect(clsDPoint* out, std::int32_t n);
    // The vertex's polyline under tap i (the selected one of several with the vertex there)
    // when it has more than 2 points; none otherwise.
    clsDrawnObject* FeatureForPointDeletion(std::int32_t tap);
    // NewArc from low to high, asking for the shorter arc exactly when low lies less than a
    // half turn counter-clockwise of high: the arc runs from high counter-clockwise to low.
    clsFeature* MakeArcByAngles(const clsDPoint& centre, double radius, std::int32_t high, std::int32_t low);

    // ---- Undo ----
    clsUndoManager& GetUndoManager() { return *m_pUndo; }
    // True while the undo manager is undoing a step.
    bool IsUndoing() const;

    // ---- The world data source's add and removal, and disposal ----
    // Puts the feature back into its dataset under its key (undo records; nothing is
    // checked or announced): 0, or -1 when the world refuses it.
    std::int32_t AddToWorld(clsDrawnObject* feature);
    // Takes the feature out of its dataset without telling or deleting it: 0, or -1 when
    // the world does not hold it.
    std::int32_t RemoveFromWorld(clsDrawnObject* feature);
    std::int32_t RemoveFromWorldByKey(std::int32_t areaID, std::int32_t id);
    // The document's own handler alone hears that the feature came in or was put back
    // (0x60001 {feature, no parent}): it is new in the open operation.
    void AnnounceAdded(clsDrawnObject* feature);
    // Destroys the object now, or parks it on the referenced-destruction list while core
    // references to it remain.
    void ReleaseFeature(clsDrawnObject* object);
    // Destroys every parked object whose references have all gone.
    void PurgeReferencedList();
    bool IsParked(const clsDrawnObject* object) const;
    std::int32_t GetParkedCount() const { return static_cast<std::int32_t>(m_Referenced.size()); }

    // ---- Reference properties ----
    // The registry of the display properties that style IDs stand for; always there.
    clsPropertyMap* GetReferenceProperties() { return &m_ReferenceProperties; }
    // The user's taps, the latest on top; hit queries centre their rectangle on them.
    clsTapStack* GetTapStack() { return &m_Taps; }
    void ClearTaps() { m_Taps.Clear(m_Taps.GetCount()); }
    // ---- Taps (COREDTAP.cpp) ----
    // Pushes a tap: 0; -1, nothing pushed or sent, when x or y has no value (1e308 or more)
    // or is no number, the hit size is no number, or the stack cannot grow.
    std::int32_t TapAt(const clsDPoint& point, const clsDSize& hitSize);
    // Takes off the n most recent taps (0x7fffffff: all); 0.
    std::int32_t ClearTaps(std::int32_t n);
    // Takes off the most recent tap: 0, or -3 when there was none.
    std::int32_t TapsClearLast();
    // Tap 0 becomes the first one tapped; 0.
    std::int32_t TapsReverse();
    std::int32_t TapCount() const;
    // Tap i's point (0 = most recent); the empty point (0, 0) when there is no tap i.
    clsDPoint TapsRetrieve(std::int32_t index) const;
    // Tap i's hit rectangle; the empty tap's (all zero) when there is no tap i.
    Rectangle TapsGetHitRectangle(std::int32_t index) const;
    // Left, bottom, width and height of the rectangle holding every tap point (all zero
    // without taps).
    double TapsLeft() const;
    double TapsBottom() const;
    double TapsWidth() const;
    double TapsHeight() const;
    // Asks the views to redraw the taps.
    void RefreshTapStack();
    // The property the taps keep for the property set; none when the set has no entry.
    clsProperty* TapStackProperty(std::int32_t propertySetID);
    // ---- Tap snapping (COREDTAP_SNAP.cpp) ----
    // The modes (snapFree, snapVertex, ... in COREDTAP_SNAP.h) kept on the tap stack, stored
    // as given; true.
    bool SetTapSnappingModes(std::int32_t modes);
    std::int32_t GetTapSnappingModes() const;

    // ---- Fonts, shapes and shape variables ----
    // Each is made on first use by its own unit (FMAP, SHAPE), which defines these members and
    // hands the document the deleter with the object; the document only owns them.
    clsFontMap* GetFontMap();
    clsShapeDictionary* GetShapeDictionary();
    clsShapeVariables* GetShapeVariables();
    clsShape* GetDefaultShape();

    // ---- Markers ----
    // The document's marker store, made with the document; its change notices (0x550001) go
    // on to the document's own listeners.
    clsMarkStore* GetMarkStore() const { return m_pMarkStore.get(); }

    // ---- Taps to lines and polygons (COREDTAP_CAPTURE.cpp) ----
    // Each reads the n most recent taps (all of them when there are fewer), oldest first,
    // runs in one operation and one undo step and leaves the taps on the stack. -15
    // (CAPTURE_TOO_FEW) with too few taps, before anything is begun; otherwise the result of
    // assigning the new feature (0 when it is stored).
    // An open polyline; closed, without its last point, when three or more taps end where
    // they began.
    std::int32_t TapsToPolyline(std::int32_t n);
    // A one-ring polygon over the taps as they are (no closing point is added or dropped).
    std::int32_t TapsToNTPolygon(std::int32_t n);
    // The same over every point of the list.
    std::int32_t PointsToNTPolygon(const clsPointList* points);
    // Appends the taps to the polygon as a further ring, in place; undoing puts the polygon
    // back as it was. 0, or -15.
    std::int32_t TapsToNTPolygonRing(clsNTPolygon* polygon, std::int32_t n);

    // ---- Extending and cutting back a line end (COREDTAP_EXTEND.cpp) ----
    // Moves the end of the editable open line that ends at tap 1 along its end segment's
    // direction to where that meets the feature under tap 0 (a part of an exploded symbol
    // there), after the host confirmed the lengths: one operation and one undo step. Of
    // several meeting points the one nearest tap 0 (nearestToTap), else the one nearest the
    // end. The line as found again at its new end, or none; the error status 0, -15, -33,
    // -34, -35, -24, -22 or -1.
    clsDrawnObject* ExtendCutback(bool nearestToTap);

    // ---- Aligning a raster to taps (COREDTAP_ALIGN.cpp) ----
    // Moves the raster under the first of two taps so that that image point lands on the
    // second tap; with four taps also scales it along x and y so that the image distance of
    // taps 3 and 1 matches the map distance of taps 2 and 0 (each factor positive, 1 where
    // the image points share that ordinate). One undo step; the taps stay. 0, or
    // ALIGN_TAP_COUNT, ALIGN_NO_RASTER with nothing changed.
    std::int32_t AlignRaster();

    // ---- Polygons and routes found through the network (COREDTAP_TRACE.cpp) ----
    // The polygon round a face of the network, walked from the line or node under tap 0
    // turning left all the way (the face tap 1 lies in, as a rule); the polygon through the
    // taps and back; the line through the taps: each following the network's lines. deleteUtilised: 0 keeps the lines, a negative value takes out every
    // line the polygon wholly runs along, a positive one only those of that area. The new
    // feature (the document's) or none, with the error status.
    clsFeature* FindPolygon(std::int32_t deleteUtilised, bool visualFeedback);
    clsFeature* TracePolygon(std::int32_t deleteUtilised, bool visualFeedback);
    // FindRoute answers a line the document refused too (DOC_REFUSED in the error status):
    // it waits on the pending list, which owns it.
    clsFeature* FindRoute(bool visualFeedback);
    // Where a walk near the newest tap starts: the tap itself when a vertex of a feature
    // under its hit rectangle lies there, else the nearest point of the nearest segment of
    // those features. False without taps or features there.
    bool NetworkStartNearTap(clsDPoint* start);
    // The walk's route as a new polygon, assigned in one operation and undo step with the
    // utilised lines it replaces (those the edit check lets go). A refused assignment undoes
    // the step and answers none, its result in the error status.
    clsFeature* PolygonFromTrace(clsTraverse* traversal, std::int32_t deleteUtilised);

    // ---- Settings and makers ----
    // True arcs are on from the start.
    bool UseTrueArcs() const { return m_bTrueArcs; }
    void SetUseTrueArcs(bool on) { m_bTrueArcs = on; }
    // A new circle, or arc between the binary angles low and high (the shorter of the two arcs
    // when `shorter` is set), around the centre: a circular arc with true arcs, else a
    // polyline of 64 points along it. The caller owns it.
    clsFeature* NewCircle(const clsDPoint& centre, double radius);
    clsFeature* NewArc(const clsDPoint& centre, double radius, std::int32_t low, std::int32_t high,
                       std::uint8_t shorter);

    // ---- The document's own values ----
    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& name) { m_strFileName = name; }
    // The state path text clients keep with the document; where the state is written is
    // [Paths] State's.
    const std::string& GetStatePath() const { return m_strStateText; }
    void SetStatePath(const std::string& path) { m_strStateText = path; }
    const char* GetVersion() const { return m_strVersion.c_str(); }
    std::uint32_t GetBackgroundColor() const { return m_nBackgroundColor; }
    std::int32_t GetReadOnlyColor() const { return m_nReadOnlyColor; }
    // Each stores the colour and tells the receivers 0x20008 (redraw with new colours).
    void SetBackgroundColor(std::uint32_t rgb);
    void SetReadOnlyColor(std::int32_t rgb);
    // Five 5-bit markup counters, level 0 in the low bits; each counts 2 to 30 and wraps.
    std::uint32_t GetMarkupWord() const { return m_nMarkupWord; }
    // Steps the level's counter and redraws every view (0x40001); levels 5 and up are ignored.
    void RefreshMarkup(std::int32_t level);
    std::uint32_t GetMarkupFilterMask() const { return m_nMarkupFilterMask; }
    // A level with any bit set in the mask is wholly on; views redraw only when a level
    // that was off comes on.
    void SetMarkupFilterMask(std::uint32_t mask);
    clsGrid& GetGrid() { return m_Grid; }
    clsProperty* GetAreaAnnotationProperty() { return &m_AreaAnnotationProperty; }
    // Pixels by which a view grows a changed object's window rectangle before it redraws it.
    std::int32_t GetRepaintMargin() const { return m_nRepaintMargin; }
    std::int16_t GetHitSize() const { return m_nHitSize; }
    std::int16_t GetSnapSize() const { return m_nSnapSize; }
    double GetFontUnits() const { return m_dFontUnits; }
    // Stored as given (the automation document limits hit and snap sizes first).
    void SetHitSize(std::int16_t pixels) { m_nHitSize = pixels; }
    void SetSnapSize(std::int16_t pixels) { m_nSnapSize = pixels; }
    void SetFontUnits(double units) { m_dFontUnits = units; }
    std::int32_t GetSelectionMode() const { return m_nSelectionMode; }
    // Steps the selection mode 0 -> 1 -> 2 -> 0 (a mode outside them starts again at 0).
    void CycleSelectionMode() {
        m_nSelectionMode = m_nSelectionMode >= 0 && m_nSelectionMode < 2 ? m_nSelectionMode + 1 : 0;
    }
    bool GetSelectionHandlesVisible() const { return m_bSelectionHandlesVisible; }
    std::int32_t GetSelectionHandleStyle() const { return m_nSelectionHandleStyle; }
    std::int32_t GetNewSelectMode() const { return m_nNewSelectMode; }
    void SetNewSelectMode(std::int32_t mode) { m_nNewSelectMode = mode; }
    void SetMergeParams(std::int32_t mergeStyle, std::int32_t convertStyle) {
        m_nMergeStyle = mergeStyle;
        m_nConvertStyle = convertStyle;
    }
    std::int32_t GetMergeStyle() const { return m_nMergeStyle; }
    std::int32_t GetConvertStyle() const { return m_nConvertStyle; }
    std::int32_t GetVertexFilterLevel() const { return m_nVertexFilterLevel; }
    // The attributes that go with the next inserted feature; none at the start.
    clsAttributeBlock& GetAttributeBlock() { return *m_pAttributeBlock; }
    bool GetTestPolygonInternals() const { return m_bTestPolygonInternals; }
    void SetTestPolygonInternals(bool on) { m_bTestPolygonInternals = on; }
    const clsDPoint& GetImportOffset() const { return m_ImportOffset; }
    void SetImportOffset(const clsDPoint& offset) { m_ImportOffset = offset; }
    // Texts and symbols skip their writeable region (when their dataset has one) while set.
    bool GetSuppressUpdateRegion() const { return m_bSuppressUpdateRegion; }
    void SetSuppressUpdateRegion(bool on) { m_bSuppressUpdateRegion = on; }
    // [Debug] CoreWarningsOnShutdown: the exit checks count what is left over.
    bool GetCoreWarningsOnShutdown() const { return m_bCoreWarningsOnShutdown; }
    void SetCoreWarningsOnShutdown(bool on) { m_bCoreWarningsOnShutdown = on; }
    // The fill-pattern pictures (one per fill style 0 to 31) and the picture of resource 177;
    // empty until the system bitmaps are loaded.
    clsBitmapTriple* GetFillPicture(std::int32_t style) const;
    clsBitmapTriple* GetSystemPicture() const { return m_pSystemPicture.get(); }

    // ---- System pictures, mark shapes and the system bitmap loader (COREDOC_PICTURES.cpp) ----
    // The picture groups of SystemPicture.
    enum SystemPictureGroups : std::int16_t {
        spgNodeBitmaps = 1, spgHotpointBitmap, spgRotBitmaps, spgSclBitmaps, spgRotSclBitmaps,
        spgRotPointBitmap, spgCustomFillBitmaps
    };
    // The pictures the loader fills from [SystemBitmaps], in load order; the one scale
    // picture serves all four corners.
    enum SystemBitmap : int {
        sbTap, sbNode1, sbHotpoint, sbNode2, sbNode3, sbNetDimension, sbFirstTap, sbBodyTap, sbLastTap,
        sbScale, sbRotTopLeft, sbRotTopRight, sbRotBottomRight, sbRotBottomLeft, sbRotSclTopLeft,
        sbRotSclTopRight, sbRotSclBottomRight, sbRotSclBottomLeft, sbRotationPoint, sbCount
    };
    // The marker a settings value holds when its key is absent.
    static constexpr const char* SETTING_NOT_THERE = "#NM#";
    // Group 1 to 7 and the index within the group's count.
    static bool IsValidSystemPicture(std::int16_t group, std::int16_t index);
    // The fill-pattern picture of group 7 (none beyond the 32 styles); none for the others.
    clsBitmapTriple* GetSystemBitmapSlot(std::int16_t group, std::int16_t index) const;
    // A new picture (the caller releases it) showing the slot's bitmap without owning it: it
    // goes stale, failing as stale bitmap handles fail, once the slot's bitmap is replaced.
    // None for an invalid pair, a group without slot or a slot without bitmap.
    platform::com::IPictureDisp* GetSystemPicture(std::int16_t group, std::int16_t index) const;
    // Copies a bitmap picture into the slot; anything else is ignored.
    void SetSystemPicture(std::int16_t group, std::int16_t index, platform::com::IUnknown* picture);
    // Mark shapes 1 to 3 from [SystemBitmaps] Mark1 to Mark3 (none for an unknown name).
    void LoadMarkShapes();
    // Entry 0 and indexes beyond 3 give none.
    clsShape* GetMarkShape(std::int32_t index) const;
    // Fills the pictures from the settings file's bitmaps, then the fill patterns.
    void LoadSystemBitmaps();
    // A loaded picture (none before its load); the tap shape is a bitmap shape of sbTap.
    clsBitmapTriple* GetSystemBitmap(SystemBitmap which) const;
    clsShape* GetTapShape() const { return m_pTapShape.get(); }
    // The first key's text; when it is absent the second key's, or the default.
    std::string GetSettingWithFallback(const char* section, const char* firstKey, const char* secondKey,
                                       const char* defaultValue) const;
    // The shape of that name in the vector shape dictionary, or none.
    clsShape* FindShape(const char* name);
    // The display property registered for the style ID, or none.
    const clsProperty* FindReferenceProperty(std::uint32_t styleID) { return m_ReferenceProperties.Lookup(styleID); }
    // The data sources connected to the document; empty when it is destroyed.
    std::vector<clsDatasource*>& GetConnectedDatasources() { return m_Connected; }

    // ---- Import options ----
    // Units of imported coordinates (1 until set) and whether importers explode DXF blocks.
    double GetImportUnits() const { return m_dImportUnits; }
    void SetImportUnits(double units) { m_dImportUnits = units; }
    bool GetExplodeDXFBlocks() const { return m_bExplodeDXFBlocks; }
    void SetExplodeDXFBlocks(bool on) { m_bExplodeDXFBlocks = on; }
    // The Helmert transform of the next import only (empty: none).
    const std::string& GetHelmertText() const { return m_strHelmert; }
    void SetHelmertText(const std::string& text) { m_strHelmert = text; }
    // Appends what import modules are handed: "UNITS", "READZ" (1), "UNITSPERMETRE"
    // (1000000), "EXPLODEDXFBLOCKS", "INIFILEPATH", "USETRUEARCS", then "HELMERTPARAMETERS"
    // when a Helmert text is set, which it then forgets (it applies to one import).
    void BuildImportOptions(clsNamedValueArray* options);

    // ---- Imports and exports by file extension (COREDOC_IMPEXP.cpp) ----
    // A file's kind is its name's extension, ASCII case ignored (".zip", ".icf", ".dxf",
    // ".ntf"); the path is used as given. ImportFile and ExportFile hold the core
    // application's timers while they run, whichever way they end.
    static constexpr std::int32_t IMPORT_NO_HOST_AREA = -39;  // compatibility mode: the host named no area
    static constexpr std::int32_t IMPORT_NO_TARGET_SOURCE = static_cast<std::int32_t>(0xF77FFFF1);
    // Through the world into the source (ANY_AREA_NUMBER: the next free area): a zip
    // archive's first member, extracted and removed again afterwards; an image list (its
    // older layout through a converted copy) entry by entry, each with its own settings
    // added to the import options, into a source of the type the list asks for. In
    // compatibility mode ([Compatibility] PreDatasetVB) the host names the area (0x20002
    // with a clsAreaNotice of the file's sheet name) and no options go. 0, -1
    // (nothing connected, reported; a list or archive that cannot be read),
    // IMPORT_NO_HOST_AREA, IMPORT_NO_TARGET_SOURCE, or the status of the world's import.
    std::int32_t ImportFile(const char* path, std::uint16_t sourceID, std::uint16_t areaNumber, bool mayChangeSource);
    // True when the source of that ID has the type (DSTYPE_NATIVE or DSTYPE_NATIVE_RASTER);
    // allowed to change, for the native type source 0, for the raster type the first
    // connected raster source whose name holds "Default" (case ignored), else the last one.
    bool ChooseTargetDataSource(std::int32_t type, std::uint16_t* sourceID, bool mayChange);
    // The next import's "HELMERTPARAMETERS": "SIMILARITYFIT.1," and the four numbers in the
    // shortest form that reads back exactly, divided by commas.
    void SetHelmertParameters(double a, double b, double c, double d);
    // The names of an NTF file as gazetteer rows to the document's receivers: 0, or -1 for
    // another kind of file or one that does not open.
    std::int32_t ExtractText(const char* path);
    // The area (UNASSIGNED_AREA_ID: every area) as a DXF file (entity handles when the area
    // came from DXF with handles) or an NTF file; false for other kinds and when writing failed.
    bool ExportFile(const char* path, std::int32_t areaID, bool noAttributes = false);
    // The features listed in the feature-ID file beside the path (its last three characters
    // "FID") that changed after the time: first offered to the export modules, then written
    // as DXF or NTF here. Host values and the no-attributes flag are not read. False for an
    // NTF file over more than one file, a module format no module took, or a failed writing.
    bool ExportFileViaFID(const char* path, std::int32_t hostValue1, std::int32_t hostValue2, std::int32_t maxFeatures,
                          std::int32_t fileCount, std::uint32_t modifiedAfter, bool noAttributes,
                          std::int16_t exportHeights);
    // The process's transfer object bound to the document, its export transfer begun; ended.
    void BeginExporting();
    void EndExporting();

    // ---- Settings file and storages ----
    // Stores the settings file's name, records the working directory as the application
    // folder ($app) and reads the document's settings from the file: the process-wide
    // switches above, the settings kept below, the storage paths and one new, unopened
    // storage object of each configured type (replacing those made before).
    void SetIniFileName(const char* fileName);
    const std::string& GetIniFileName() const { return m_strIniFileName; }
    // Any of them may be none.
    clsStorage* GetDocumentStorage() const { return m_pDocumentStorage.get(); }
    clsStorage* GetWorkStorage() const { return m_pWorkStorage.get(); }
    clsStorage* GetCheckpointStorage() const { return m_pCheckpointStorage.get(); }
    // [Paths] State with a separator at its end (empty when not set).
    const std::string& GetStateFolder() const { return m_strStateFolder; }
    const std::string& GetWorkStoragePath() const { return m_strWorkStoragePath; }
    const std::string& GetCheckpointStoragePath() const { return m_strCheckpointStoragePath; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool on) { m_bReadOnly = on; }
    bool GetPreDatasetVB() const { return m_bPreDatasetVB; }
    bool GetSavePointsOfInterest() const { return m_bSavePointsOfInterest; }
    std::int32_t GetCopyBufferSize() const { return m_nCopyBufferSize; }
    bool GetDontCheckDLDFiles() const { return m_bDontCheckDLDFiles; }
    bool GetAllowImportIfNotEmpty() const { return m_bAllowImportIfNotEmpty; }
    // [General] DLDRastersAreICFs: every file imported into a raster area is a raster list.
    bool GetDLDRastersAreICFs() const { return m_bDLDRastersAreICFs; }

    // ---- The document file (COREDOC_FILE.cpp) ----
    // Each answers false (with the message where there is one) and leaves the document as
    // described in core/storage/README.md.
    bool CreateDocument(const char* fileName);
    bool OpenDocument(const char* fileName);
    // externalFiles: paths separated by ";". With a working storage the update rolls
    // forward: once it has begun it is finished by the next open, whatever stopped it.
    bool UpdateDocument(const char* externalFiles, bool quiet);
    // Finishes an update that the update marker of the state folder names; true when there
    // was none or it was finished.
    bool FinishInterruptedUpdate();
    static bool IsDocument(const char* fileName);
    static std::int16_t GetDocumentVersion(const char* fileName);
    static bool SupportsDocumentVersion(std::int16_t version);
    // 0, or -1 when the working storage exists, is closed and does not open.
    std::int32_t OpenWorkStorage();
    void CloseStateStorages();
    // 0, or -49 when the document storage does not open.
    std::int32_t OpenDocumentStorage(const char* fileName, bool allowReadOnly);
    std::unique_ptr<platform::sys::File> OpenStateStream(const char* name, std::uint16_t mode, std::int32_t sizeHint);
    std::unique_ptr<platform::sys::File> OpenWorkStream(const char* name, std::uint16_t mode, std::int32_t sizeHint);
    void DeleteStream(const char* name);
    bool RemoveFromDeletedList(const char* name);
    void PurgeDeletedStreams(clsStorage* target, bool drop);
    // Saves the working state (COREDOC_STATE.cpp); false leaves the state marker, so that an
    // update stops before it touches the document.
    bool WriteState();
    const std::string& GetDocumentFileName() const { return m_strDocumentFileName; }
    std::int32_t GetCompression() const { return m_nCompression; }
    void SetCompression(std::int32_t level) { m_nCompression = level; }
    bool GetDocumentMode() const { return m_bDocumentMode; }
    void SetDocumentMode(bool on) { m_bDocumentMode = on; }

    // ---- Working state (COREDOC_STATE.cpp) ----
    bool RestoreState();
    bool IsStateRestorable();
    std::string GetStateDocument();
    // The view whose centre and zoom the working state keeps; made on first use.
    clsCoreView* GetCurrentView();
    // Gives every marker with a shape the shape of that name in the shape dictionary (the
    // default shape when the dictionary has none of the name).
    void LoadMarkerShapes();

private:
    std::unique_ptr<clsCoreView, void (*)(clsCoreView*)> m_pView{nullptr, nullptr};
    // Sends NOTIFY_REFRESH_PROPERTIES through the world data source (locked around it) when
    // there is one, else to the document's own listeners.
    void DeliverRefresh(clsPropertyRefresh refresh);

public:

    // ---- Quick checkpoints (COREDOC_CHKPT.cpp) ----
    bool CheckpointState(const char* externalFiles);
    bool IsCheckpointRestorable();
    std::string GetCheckpointDocument();
    // Builds the reverted working storage and unpacks beside the working state; a failure
    // changes nothing, the markers included.
    bool RevertDocument();

private:
    // Unpacks a storage's external files into the folder instead of the state folder.
    bool UnpackFilesInto(clsStorage* source, const std::string& folder);

public:

    // ---- Compaction, conversion, moving and deleting (COREDOC_MAINT.cpp) ----
    bool CompactDocument(const char* externalFiles);
    // path empty: the document's working and checkpoint storages.
    std::int32_t IsStorageConversionRequired(const char* path);
    bool ConvertStorage(const char* path);
    // 1 conversion required, 0 not, 2 no storage at the path, -1 of unknown type.
    std::int32_t CheckStorageType(const char* path, const char* key);
    bool ConvertStorageTo(const char* path, const char* type);
    bool MoveDocument(const char* newFileName, bool copy);
    bool DeleteDocument(const char* fileName);

    // ---- Packed external files (COREDOC_FILE.cpp) ----
    bool PackFiles(clsStorage* target, const char* fileList, clsStorageProgress* progress, const char* targetName);
    bool UnpackFiles(clsStorage* source, const char* names, const char* targetName);
    std::string GetPackedFiles();
    bool DeletePackedFile(const char* name);

    // ---- Data sources (COREDOC_FILE.cpp) ----
    // The document owns its world data source: a world dataset made with the document,
    // which the document listens to. Only tests give another one (or none) through the setter.
    clsDataset* GetWorldDataSource() const { return m_pWorld.get(); }
    // The document first lets go of every object of the world it replaces.
    void SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter> world);
    // Connects the data source of that name in the registration file ([Connections]
    // Registry): 0, the record in *place when given (its dataset holds it), and the view
    // brought to the dataset's bounds; -1 without a registration file (reported);
    // DS_NO_TYPE for a section without a Type (reported); else the world's status, with no
    // record left behind.
    std::int32_t ConnectTo(const char* sourceName, clsDatasource** place);
    std::vector<std::unique_ptr<clsSubstitution>>& GetPathSubstitutions() { return m_Substitutions; }
    // Loads the path substitutions, then connects every data source of the registration
    // file ([Connections] Registry) marked for automatic connection (COREDOC_DSREG.cpp).
    void LoadRegisteredDatasources();
    // Fills the substitution list from [Substitutions] while it is empty (COREDOC_DSREG.cpp).
    void LoadSubstitutions();

    // ---- Connected data sources (COREDOC_FILE.cpp) ----
    // The connected list holds every record a dataset announced as connected, and the
    // records CreateDatasource made that wait for ConnectToNew (the document's own).
    // The first record of the list with that source ID, or with that name (any case); none.
    clsDatasource* FindDataSourceByID(std::uint16_t id) const;
    clsDatasource* FindDataSource(const char* name) const;
    // A new list (the caller's) of the source IDs of the list, as 32-bit values ascending.
    std::unique_ptr<clsSortedList> GetDatasourceList() const;
    // A new, unconnected record on the list: "New datasource", type 1, editable, capabilities
    // 15, the widest scales, priority 128, and a connection string of its own ("NEW", two
    // digits of a process-wide counter, the millisecond tick in lower-case hexadecimal).
    clsDatasource* CreateDatasource(const char* name);
    // Connects the first waiting record of that name: the world's status; DS_NO_TYPE for a
    // record of type 0 (reported); -1 when none of that name waits. A record that does not
    // connect is destroyed.
    std::int32_t ConnectToNew(const char* name);
    // Disconnects a connected record, destroys it (and its dataset when that serves nothing
    // more) and redraws every view: 0. -1 for a record no dataset of the world serves, or
    // when the disconnection is refused (the record is connected again).
    std::int32_t DisconnectFrom(clsDatasource* source);

private:
    // Brings the view to the bounds of the dataset that serves the source and redraws every
    // view, unless those bounds are empty, infinite or not numbers.
    void ShowConnectedSource(std::uint16_t sourceID);
    bool IsWaitingDatasource(const clsDatasource* source) const;
    std::vector<std::unique_ptr<clsDatasource>> m_WaitingDatasources;

public:
    // ---- Image lists (COREDOC_ICF.cpp) ----
    // The file an import reads for an image list: the list itself, or its converted copy in a
    // private folder of the temporary folder, which goes (copy and folder) with this object.
    class ORBEL_API clsImageListPath {
    public:
        clsImageListPath() = default;
        ~clsImageListPath();
        clsImageListPath(const clsImageListPath&) = delete;
        clsImageListPath& operator=(const clsImageListPath&) = delete;
        const std::string& GetPath() const { return m_strPath; }
        bool IsConverted() const { return !m_strFolder.empty(); }

    private:
        friend class clsCoreDoc;
        // Removes the copy held, if any.
        void Reset();
        std::string m_strPath;
        std::string m_strFolder;
    };
    // Gives the output the input's path, then converts a list of the older layout (its
    // header "TREVASTGIS ICF V1" in any case) into a copy of the current one, named after
    // the input's title with ".ICF", and gives the output that copy. 0; -1 (reported) when
    // the input does not open. A list whose second line does not give four bounds (finite,
    // within the signed 32-bit range) and a file name, or whose copy cannot be written, is
    // left to be read as it is.
    static std::int32_t ConvertImageList(const char* input, clsImageListPath* output);

    // Announces that a held feature leaves, takes it out of the world and keeps it in the
    // open undo step (delete record, then reinsert record); the world's status. DOC_FAILED,
    // nothing done, outside a transaction, while undoing or for a feature it does not hold.
    std::int32_t TakeOutUndoable(clsDrawnObject* feature);

private:
    // The last step of every assignment: AddFeature, and a clsAddUndo when it went in.
    std::int32_t AddAssignedFeature(clsDrawnObject* feature, clsDrawnObject* parent);
    // DeleteFeatures over the list's features of the area (UNASSIGNED_LONG: every area).
    void DeleteListed(clsFeatureList* features, std::int32_t areaID);
    // The world data source as the container of datasets, or none.
    clsWorldDataset* World() const;
    // The all-areas EndImport and AbortImport: the step for the area of the batch's first
    // feature while one waits; an unassigned area stops it (reported), so does a step that
    // took nothing out.
    void ForEachImportedArea(void (clsCoreDoc::*step)(std::int32_t));
    // The common part of UnloadArea and EmptyArea (unload or empty): the notice and the
    // system flag taken, the document's lists let go of the area's features, the world's
    // step run; its status.
    std::int32_t ClearOutArea(std::int32_t areaID, bool unload, clsAreaNotice* notice, bool* system);
    // Before the area's features leave the world wholesale (unloaded, emptied): the
    // operation's lists, the pending list and the dimension list let go of them.
    void ForgetAreaObjects(std::int32_t areaID);
    // Before the world goes: the operation's lists, the pending list and the dimension list
    // let go of its objects (the world does not tell that they leave as it is destroyed).
    void ForgetWorldObjects();
    const clsPolyRegion* WriteableRegionFor(const clsDrawnObject* feature, bool textAndSymbols) const;
    void RecordChanged(clsDrawnObject* feature);
    // The dimensions hear the operation bracket first, with the document as sender.
    void NotifyDimensions(std::int32_t code, void* parameter);
    std::vector<clsDrawnObject*> DimensionsNow() const;

    std::vector<clsDrawnObject*> m_Pending;             // owned unless also held
    std::unique_ptr<clsList> m_pImportList;             // the import batch; its features owned
    // Queries limited to the selection, and a second list they also run over (nothing sets
    // them until the selections come).
    bool m_bLimitedToSelection = false;
    clsFeatureList* m_pSecondList = nullptr;
    bool m_bUseSecondList = false;
    std::vector<std::int32_t> m_Operations;             // open codes, innermost last
    std::unique_ptr<clsFeatureList> m_pNewFeatures;      // not owned
    std::unique_ptr<clsFeatureList> m_pChangedFeatures;  // copies, owned
    std::vector<clsDrawnObject*> m_Referenced;          // parked until unreferenced; owned
    std::unique_ptr<clsUndoManager> m_pUndo;
    std::unique_ptr<clsDimensionList> m_pDimensions;
    clsDPoint m_TransformationPoint;
    bool m_bHasTransformationPoint = false;
    bool m_bTrueArcs = true;
    double m_dImportUnits = 1.0;
    bool m_bExplodeDXFBlocks = false;
    std::string m_strHelmert;
    clsPropertyMap m_ReferenceProperties;
    clsTapStack m_Taps;
    std::int32_t m_nErrorStatus = 0;
    std::function<void(clsQueryInfo&)> m_HostQuery;
    std::map<std::int32_t, std::uint16_t> m_Sequences;  // property set -> current sequence
    std::unique_ptr<clsPropertyList> m_pPropertyMap;
    template <class T>
    using Owned = std::unique_ptr<T, void (*)(T*)>;
    Owned<clsFontMap> m_pFontMap{nullptr, nullptr};
    // Destroyed in reverse order: the default shape lets go before its dictionary does.
    Owned<clsShapeVariables> m_pShapeVariables{nullptr, nullptr};
    Owned<clsShapeDictionary> m_pShapes{nullptr, nullptr};
    Owned<clsShape> m_pDefaultShape{nullptr, nullptr};

    std::string m_strIniFileName;
    std::string m_strStateFolder;
    std::string m_strWorkStoragePath;
    std::string m_strCheckpointStoragePath;
    std::unique_ptr<clsStorage> m_pDocumentStorage;
    std::unique_ptr<clsStorage> m_pWorkStorage;
    std::unique_ptr<clsStorage> m_pCheckpointStorage;
    bool m_bReadOnly = false;
    bool m_bPreDatasetVB = true;
    bool m_bSavePointsOfInterest = true;
    bool m_bDontCheckDLDFiles = false;
    bool m_bAllowImportIfNotEmpty = false;
    bool m_bDLDRastersAreICFs = false;
    // Until the settings loader reads [General] CopyBufferSize.
    std::int32_t m_nCopyBufferSize = 65280;

    std::vector<clsDatasource*> m_Connected;
    std::vector<std::int32_t> m_PropertySetList;
    std::string m_strFileName;
    std::uint8_t m_nStorageFlag = 1;
    std::string m_strStorageText;
    std::string m_strCheckpointName;
    Owned<clsShapeDictionary> m_pMarkerShapes{nullptr, nullptr};
    Owned<clsShapeDictionary> m_pTemplateShapes{nullptr, nullptr};
    std::uint32_t m_nMarkupWord = 2u | 2u << 5 | 2u << 10 | 2u << 15 | 2u << 20;
    std::uint32_t m_nMarkupFilterMask = 0x1FFFFFF;
    std::int32_t m_nSelectionMode = 0;
    bool m_bSelectionHandlesVisible = true;
    std::int32_t m_nSelectionHandleStyle = 1;
    std::int32_t m_nNewSelectMode = 0;
    clsGrid m_Grid;
    std::uint32_t m_nBackgroundColor = 0xFFFFFF;
    std::int32_t m_nReadOnlyColor = -1;
    clsProperty m_AreaAnnotationProperty;
    std::unique_ptr<clsBitmapTriple> m_FillPictures[32];
    std::unique_ptr<clsBitmapTriple> m_pSystemPicture;
    std::unique_ptr<clsBitmapTriple> m_SystemBitmaps[sbCount];
    Owned<clsShape> m_pTapShape{nullptr, nullptr};
    // Held with a core reference, so that a new symbol file leaves them whole.
    Owned<clsShape> m_MarkShapes[4] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
    std::int32_t m_nRepaintMargin = 18;
    std::int16_t m_nHitSize = 12;
    std::int16_t m_nSnapSize = 10;
    double m_dFontUnits = 22048.6111111;
    std::int32_t m_nMergeStyle = 0;
    std::int32_t m_nConvertStyle = 3;
    std::string m_strStateText;
    std::int32_t m_nVertexFilterLevel = 1;
    std::unique_ptr<clsAttributeBlock> m_pAttributeBlock;
    std::string m_strVersion = CORE_VERSION_TEXT;
    bool m_bTestPolygonInternals = false;
    clsDPoint m_ImportOffset;
    bool m_bSuppressUpdateRegion = false;
    bool m_bCoreWarningsOnShutdown = false;

    // The document file (COREDOC_FILE.cpp).
    bool RunUpdateSteps(const std::string& fileName, const std::string& fileList, bool quiet);
    std::string StatePath(const char* name) const;
    std::string m_strDocumentFileName;
    std::int32_t m_nCompression = 66;
    bool m_bDocumentMode = ReadDocumentMode();
    static bool ReadDocumentMode();
    std::unique_ptr<clsDataset, clsDatasetDeleter> m_pWorld;
    std::vector<std::unique_ptr<clsSubstitution>> m_Substitutions;
    std::unique_ptr<clsMarkStore> m_pMarkStore;

    // ---- Settings loaded from the settings file, symbols and debugging (COREDOC3.cpp) ----
public:
    // Micro-units per unit of a unit name, case ignored: "metres"/"m" 1000000,
    // "centimetres"/"cm" 10000, "millimetres"/"mm" 1000, "inches"/"in" 25400, "feet"/"ft"
    // 304800, "microns" 1. Any other name, or none, gives the first (metres).
    static double UnitsOfName(const char* name);
    // The marker dictionary for kind 2, the template dictionary for kind 3, the vector one
    // for any other kind. Each is made empty on first use when no symbol file was read.
    clsShapeDictionary* GetShapeDictionary(std::int32_t kind);
    // Read the symbol file [Paths] SymbolFile, MarkerFile or TemplatesFile (in the folder
    // [Paths] Symbols, bitmaps from [Paths] Bitmaps) into the matching dictionary. A file
    // that does not open is reported (level 2) and leaves the dictionary as it was.
    void LoadVectorSymbols();
    void LoadMarkerSymbols();
    void LoadTemplateSymbols();

    // ---- The symbol and template library (COREDOC_SYMBOLS.cpp; ReReadSymFile and the
    // [Paths] settings beside the loaders, in COREDOC3.cpp) ----
    // Exploding a symbol or a template: one operation and one undo step ("Insert Template").
    static constexpr std::int32_t UNDO_INSERT_TEMPLATE = 10224;
    // The host refused to place a template (the error status).
    static constexpr std::int32_t EXPLODE_REFUSED_BY_HOST = -24;
    // The file alone when it names a folder of its own (holds a separator) or the folder is
    // empty; otherwise the folder, a separator unless it ends with one, and the file.
    static std::string JoinSymbolPath(const std::string& folder, const std::string& file);
    // A new vector dictionary "Shapes" (the old one goes) read from the vector symbol file,
    // with the default shape unless the file defines its name. 0.
    std::int32_t ReReadSymFile();
    // Takes the vector shape's definition out of the vector symbol file when the dictionary
    // holds a shape of the name ("Could not find  symbol file %s", level 2, when the file does
    // not open for update). The dictionary stays as it is until ReReadSymFile.
    void DeleteSymbol(const char* shapeName);
    // Takes the template out of [Paths] TemplateFile, then out of the template dictionary,
    // and destroys it: true. False, and nothing changed, for a name the dictionary lacks, a
    // template held by anything besides the dictionary, or a file that was not rewritten.
    bool DeleteTemplate(const char* shapeName);
    // Adds copies of the symbol's shape elements, placed as the symbol is, as features with
    // the symbol as parent; the symbol stays. Nothing is added when any copy fails the
    // assignment test, whose code is left in the error status (0 otherwise).
    void ExplodeSymbol(clsSymbol* symbol);
    // Adds the template's elements fitted onto the segment (mirrored across it when asked),
    // each with its attribute text ("name|value") as the insertion attribute, an element
    // without one with none (not even one set before the call). The host is
    // asked first (QUERY_TRANSFORM_SELECTION: extent and target length, then
    // QUERY_EXPLODE_SHAPE: anchor and target length, in interface units); a question neither
    // flag answers leaves EXPLODE_REFUSED_BY_HOST. Nothing is added on a refusal or a
    // failed assignment test, whose code is left in the error status (0 otherwise).
    void ExplodeShape(clsTemplateShape* shape, const clsSegment& segment, bool mirror);

private:
    // [Paths] key of the settings file, the default when it is not set.
    std::string PathsSetting(const char* key, const char* defaultValue) const;
    // Symbol files name their bitmaps in [Paths] Bitmaps.
    void SetSymbolBitmapFolder(clsSymbolFile& symbols) const;
    // The refusals AssignFeature would answer, with nothing placed: 0 or -22. A new feature's
    // candidate areas are asked for (the area a listener gives it is taken back).
    std::int32_t TestAssignment(clsDrawnObject* feature, clsDrawnObject* parent);
    // The copies pass the assignment test (else its code is the error status and they are
    // destroyed); then each goes in as ExplodeSymbol and ExplodeShape place them, the
    // attribute texts (when given) becoming the insertion attribute.
    void PlaceExploded(clsList* features, clsList* attributes, clsDrawnObject* parent);

public:
    // Takes out the quadtree entries of the area's features that its feature index does not
    // place there, in the quadrants meeting the area's feature bounds; an entry is taken out
    // only while the quadrant the index names holds the feature, so no feature leaves the
    // tree. The number taken out; -1 when the area's data source is no native dataset.
    std::int32_t RepairQuadtreeReferences(std::int32_t areaID);
    // The debugging commands: 1 answers 2 for an argument of 0 or 1, else 3; 3 toggles the
    // quadrant outlines and 4 the renderer's bounds outlines, each answering the new state;
    // 5 and 6 answer 0; 7 checks the world for features stored twice; 8 repairs the quadtree
    // references of the area the argument names and answers 0; 2 and 10 do nothing. Any
    // other command answers 4; the rest answer 3. The command numbers are those hosts and
    // scripts pass, so they stay as they are.
    std::int32_t OrbelDebug(std::int32_t command, std::int32_t argument);
    // [General] FixMultiQuadrantReferences: unloading an area first repairs its references.
    bool GetFixMultiQuadrantReferences() const { return m_bFixMultiQuadrantReferences; }
    // [General] textNormScale.
    float GetTextNormScale() const { return m_fTextNormScale; }
    // Whether this document asked for the map server class and the module's publication is
    // in force (see SetIniFileName).
    bool IsMapServerPublished() const;

private:
    // The map server class is published once per module; a document that asked for it
    // revokes the publication in force when it goes.
    struct clsMapServerPublication {
        clsMapServerPublication() = default;
        ~clsMapServerPublication() { Revoke(); }
        clsMapServerPublication(const clsMapServerPublication&) = delete;
        clsMapServerPublication& operator=(const clsMapServerPublication&) = delete;
        void Publish();
        void Revoke();
        bool requested = false;
    };
    void LoadSymbolFile(const char* fileKey, const char* defaultFile, const char* kindName,
                        clsShapeDictionary* dictionary);
    bool m_bFixMultiQuadrantReferences = false;
    float m_fTextNormScale = 1250.0f;
    clsMapServerPublication m_MapServer;
    std::unique_ptr<clsLiveness> m_pLiveness;
};
