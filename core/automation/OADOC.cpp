/*
 * Serves an open map document to automation clients, through direct interface calls and through
 * calls by name. A direct call lands in a clsMapDocument method, where Member runs a lambda on the
 * engine document behind the object; a call by name goes through a row of kMembers, whose thunk
 * unpacks the arguments, calls the same method and stores the answer. The interface description
 * and the dispatch table are both built from kMembers. The unit factor, the polygon interior mode
 * and the list behind the document IDs are shared by all documents, so a change made through one
 * shows in the others.
 */
#include "core/automation/OADOC.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "core/automation/OAAREA.h"
#include "core/automation/OADOC_internal.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OAPLYRGN.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OASOLVER.h"
#include "core/automation/OASOURCE.h"
#include "core/automation/OATRAVERSE.h"
#include "core/view/MAPOBJ.h"
#include "core/document/COREDOC.h"
#include "core/view/GLOBALS.h"
#include "core/view/OCX.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "platform/ui/prompter.h"

namespace com = platform::com;
using com::Call;
using com::Member;
using com::ParamDesc;

// One mode for the whole module, not one per document: the accessors of TestPolygonInteriors
// ignore the document they are called on, so a value put through one MapDocument is read back
// through another. The number is stored as it comes.
std::int32_t PolygonInteriorMode = piIfSolid;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oadoc {
namespace {

// The size the taps of TapAt get when none is given, in internal units whatever the factor.
constexpr double DEFAULT_TAP_SIZE = 20000.0;
// Hit and snap sizes are kept in pixels up to this.
constexpr std::int32_t MAX_PICK_SIZE = 1024;

// Turns a client's size into one that the engine's short can hold: the sign is dropped and the
// result is capped. -5 becomes 5, 3000 becomes 1024, and 0 stays 0.
std::int16_t PickSize(std::int32_t value) {
    // Widened before the sign goes, because the magnitude of -2147483648 does not fit 32 bits; in
    // 64 bits it is 2147483648 and is then capped like any other.
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value));
    // The cap comes before the narrowing, so the cast cannot lose bits: 1024 is well inside a
    // short. Narrowing first would turn 65536 into 0.
    return static_cast<std::int16_t>(magnitude > MAX_PICK_SIZE ? MAX_PICK_SIZE : magnitude);
}

// One value of the document extent in interface units.
template <class F>
HRESULT ExtentValue(clsMapDocument& self, double* pVal, F pick) {
    // The four extent properties differ only in pick. Each one asks the document for its extent
    // again, so a client that reads Left and then Width while features change between the calls
    // may get numbers of two different rectangles.
    return self.Member(pVal, [&](clsCoreDoc& doc) {
        Rectangle extent;
        doc.GetExtent(&extent);
        *pVal = ToInterfaceUnits(pick(extent));
        return S_OK;
    });
}

}  // namespace
}  // namespace oadoc

// ---- The object ----

// Releasing the last reference runs in the member frame too.
clsMapDocument::~clsMapDocument() { clsMemberFrame frame; }

// ---- The document's own properties ----

HRESULT clsMapDocument::get_ID(std::int32_t* pVal) {
    // The number is not read from the document: LiveDocumentID hands one out at the first request
    // and repeats it while the document lives. Numbering starts again in each run, so an ID is of
    // no use in a file or to another process.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = LiveDocumentID(&doc);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_BackgroundColor(std::uint32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetBackgroundColor();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_BackgroundColor(std::uint32_t value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetBackgroundColor(value);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_ReadOnlyColor(std::uint32_t* pVal) {
    // The engine hands this colour over as a signed number and the interface as an unsigned one.
    // The casts here and in the setter keep the 32 bits, so 0xFFFFFFFF goes in as -1, and -1 comes
    // out as 0xFFFFFFFF.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = static_cast<std::uint32_t>(doc.GetReadOnlyColor());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_ReadOnlyColor(std::uint32_t value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetReadOnlyColor(static_cast<std::int32_t>(value));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_AreaAnnotationProperty(IMapProperty** pVal) {
    // The document is passed along with its property, unlike the placeholder made in
    // get_TapStackProperty, which belongs to no document.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = NewMapProperty(doc.GetAreaAnnotationProperty(), &doc);
        return S_OK;
    });
}

HRESULT clsMapDocument::RefreshTapStack() {
    return Member([&](clsCoreDoc& doc) {
        doc.RefreshTapStack();
        return S_OK;
    });
}

HRESULT clsMapDocument::get_TapStackProperty(std::int32_t propertySet, IMapProperty** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // A set with no property on the stack is no error: the caller gets S_OK in both cases, and
        // learns from the members of the object whether there is a property behind it.
        if (clsProperty* property = doc.TapStackProperty(propertySet)) {
            *pVal = NewMapProperty(property, &doc);
            return S_OK;
        }
        // A MapProperty that holds nothing: its members answer "Invalid object".
        static clsProperty none;
        *pVal = NewMapProperty(&none);
        // The placeholder property is one static shared by all such answers, so it is still there
        // when a client uses the object later; a plain local would end with this call. The
        // detaching is done for this case alone.
        DetachRenderService(*pVal);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_TrueArcs(VARIANT_BOOL* pVal) {
    // Flags leave as VARIANT_TRUE, which is -1 with all 16 bits set, so Not in a Basic script
    // turns it into 0. A plain 1 would become -2 there and still count as true.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(doc.UseTrueArcs());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_TrueArcs(VARIANT_BOOL value) {
    return Member([&](clsCoreDoc& doc) {
        // Any non-zero value switches the flag on, so a caller that passes 1 instead of -1 is
        // understood too. The setters of ExplodeDXFBlocks and TestPolygonInternals do the same.
        doc.SetUseTrueArcs(value != 0);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_ExplodeDXFBlocks(VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(doc.GetExplodeDXFBlocks());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_ExplodeDXFBlocks(VARIANT_BOOL value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetExplodeDXFBlocks(value != 0);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_TestPolygonInternals(VARIANT_BOOL* pVal) {
    // A flag of this document, not to be mixed up with TestPolygonInteriors below, which is a
    // number and reaches beyond this document.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(doc.GetTestPolygonInternals());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_TestPolygonInternals(VARIANT_BOOL value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetTestPolygonInternals(value != 0);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_TestPolygonInteriors(std::int32_t* pVal) {
    // The document goes unused, but the body still runs through Member, so the call needs a live
    // document even though the mode belongs to none.
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = PolygonInteriorMode;
        return S_OK;
    });
}

HRESULT clsMapDocument::put_TestPolygonInteriors(std::int32_t value) {
    return Member([&](clsCoreDoc&) {
        PolygonInteriorMode = value;
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Left(double* pVal) {
    // Coordinates and sizes go through the same division, since the two unit systems differ by a
    // factor alone and share their origin. With a factor of 1000 a MinX of 5000000 gives 5000, and
    // a width of 250000 gives 250.
    return oadoc::ExtentValue(*this, pVal, [](const Rectangle& r) { return r.MinX(); });
}

HRESULT clsMapDocument::get_Bottom(double* pVal) {
    // Bottom is the smallest Y, so Left and Bottom name the corner with the lowest coordinates,
    // and adding Width and Height leads from it to the opposite corner.
    return oadoc::ExtentValue(*this, pVal, [](const Rectangle& r) { return r.MinY(); });
}

HRESULT clsMapDocument::get_Width(double* pVal) {
    return oadoc::ExtentValue(*this, pVal, [](const Rectangle& r) { return r.Width(); });
}

HRESULT clsMapDocument::get_Height(double* pVal) {
    return oadoc::ExtentValue(*this, pVal, [](const Rectangle& r) { return r.Height(); });
}

HRESULT clsMapDocument::get_MapUnits(double* pVal) {
    // The factor is a setting of the module, not of this document, so different MapDocuments give
    // the same number. An interface length multiplied by it is the engine's length.
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = GetUnitFactor();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_MapUnits(double value) {
    return Member([&](clsCoreDoc&) {
        // A factor of 0 would make every coordinate 0 and every result a division by 0; one
        // that is no number or does not fit 32 bits has no whole value to keep.
        constexpr double LIMIT = 2147483648.0;
        // Written as a negated range test so that NaN is refused too: comparisons with NaN are
        // false, and the negation makes that a failure. Both limits are excluded. Testing for
        // value <= -LIMIT || value >= LIMIT instead would let NaN through.
        if (!(value > -LIMIT && value < LIMIT)) return com::E_INVALIDARG;
        // Whole factors only, cut towards zero: 1000.9 becomes 1000 and -2.5 becomes -2. The call
        // still answers S_OK when a fraction was lost, and get_MapUnits shows the factor in force.
        const double whole = std::trunc(value);
        // Tested after the cut, as 0.4 and -0.5 are not zero until then; the latter becomes -0.0,
        // which compares equal to 0.0.
        if (whole == 0.0) return com::E_INVALIDARG;
        // Counts for all documents, and for later conversions in both directions. Stored geometry
        // is not rescaled here, so the same map reads out with new numbers: an engine length of
        // 5000 is 5 at a factor of 1000 and 50 at a factor of 100.
        SetUnitFactor(whole);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_FontUnits(double* pVal) {
    // Passed through both ways without the unit factor, unlike the lengths of the extent.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetFontUnits();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_FontUnits(double value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetFontUnits(value);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_HitSize(std::int32_t* pVal) {
    // May differ from the number that was put, because PickSize has dropped the sign and capped
    // the size: after a put of 3000 this is 1024, and -8 and 8 read back alike.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetHitSize();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_HitSize(std::int32_t value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetHitSize(oadoc::PickSize(value));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_SnapSize(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetSnapSize();
        return S_OK;
    });
}

HRESULT clsMapDocument::put_SnapSize(std::int32_t value) {
    return Member([&](clsCoreDoc& doc) {
        // Same treatment as the hit size, so both sizes set from here lie between 0 and 1024.
        doc.SetSnapSize(oadoc::PickSize(value));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Compression(std::int16_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = static_cast<std::int16_t>(doc.GetCompression());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_Compression(std::int16_t value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetCompression(value);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Updatable(VARIANT_BOOL* pVal) {
    // The opposite of ReadOnly, taken from the same flag, so at any one moment the two answers
    // exclude each other. Neither has a PUT row in the member table: a client can read the state
    // here but not change it.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(!doc.IsReadOnly());
        return S_OK;
    });
}

HRESULT clsMapDocument::get_ReadOnly(VARIANT_BOOL* pVal) {
    // No write-check object can be attached to a document here: the flag alone answers.
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = ToVariantBool(doc.IsReadOnly());
        return S_OK;
    });
}

HRESULT clsMapDocument::get_Undo(IUndoManager** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // Records a host adds come back through the control that shows the document.
        *pVal = NewUndoManager(&doc.GetUndoManager(), clsViewControl::UndoOwnerOf(&doc));
        return S_OK;
    });
}

HRESULT clsMapDocument::TapAt(double X, double Y, double Z, VARIANT TapSize, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // -1.0 doubles as the mark for no size, so a client that passes -1 explicitly gets the
        // default as well. Other negative numbers are not treated that way.
        double size = -1.0;
        if (!VariantIsMissing(TapSize)) {
            com::Variant number;
            // A conversion rather than a type test, so a script may pass an integer or a numeric
            // text as well as a double; what cannot become a number ends the call with E_FAIL
            // before a tap is set.
            if (FAILED(com::VariantChangeType(&number, &TapSize, 0, com::VT_R8))) return E_FAIL;
            size = number.dblVal;
        }
        // Only a size given by the client is in interface units and gets scaled. At a factor of
        // 1000 a size of 5 becomes 5000 internal units, while the default stays 20000, which is 20
        // interface units; at a factor of 100 the same default is 200. The one side serves for
        // both directions, so the area is a square.
        const double side = size == -1.0 ? oadoc::DEFAULT_TAP_SIZE : size * GetUnitFactor();
        // ToCoreUnits lets 1e308 through unscaled, so a client that has no height can pass it as Z
        // and the mark survives. A plain multiplication by a factor of 1000 would turn it into
        // infinity.
        const clsDPoint point(ToCoreUnits(X), ToCoreUnits(Y), ToCoreUnits(Z), DEFAULT_PRECISION);
        *pVal = doc.TapAt(point, clsDSize(side, side));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_TapCount(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.TapCount();
        return S_OK;
    });
}

// ---- The member table ----

namespace oadoc {
namespace {

// A cast from void* makes no adjustment, so the pointer must be one that was a clsMapDocument*
// before it became void*. The address of one of the base faces could be off by the offset of that
// base.
clsMapDocument& Self(void* self) { return *static_cast<clsMapDocument*>(self); }

using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using namespace oainvoke::params;

// The lists from here on name and type the parameters for the rows of kMembers. Their order is
// that of the C++ parameters, and the hand-written thunks take arguments by the same positions, so
// a parameter put in the middle moves the ones after it. The answer, where there is one, stands
// last and carries PARAM_RETVAL. Several lists serve more than one row: look for the other users
// before changing one.
constexpr ParamDesc kPropertySet[] = {{"PropertySet", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
// TapSize is a VARIANT because an optional argument needs a way to say that it is missing, which a
// plain double has not. The other optional parameters in these lists are VARIANTs as well.
constexpr ParamDesc kTapAt[] = {{"X", com::VT_R8},
                                {"Y", com::VT_R8},
                                {"Z", com::VT_R8},
                                {"TapSize", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Shared by TapsRetrieve and TapsGetHitRectangle. The description says only VT_UNKNOWN, so a
// client has to know from the member, or ask the object, whether it holds a point or a rectangle.
constexpr ParamDesc kIndexPoint[] = {{"Index", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
// Serves the three curve members alike: TapsToCurve, TapsToCurveAndMerge and TapsToCurveAndInsert.
constexpr ParamDesc kFilter[] = {{"filter", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                 {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// The thunk of TapsToCircle is written by hand and takes the number of taps at position 0 and the
// radius at position 1 of this list.
constexpr ParamDesc kCircle[] = {
    {"NumberOfTaps", com::VT_I4}, {"Radius", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Unlike the points of the next list, the polygon is declared as VT_UNKNOWN and no face is asked
// for in its row; PointsToNTPolygon has its argument queried for IMapPoints first.
constexpr ParamDesc kPolygon[] = {{"Polygon", com::VT_UNKNOWN}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// A dual object, as scripts pass it and TapsToMapPoints hands it out.
constexpr ParamDesc kPoints[] = {{"Points", com::VT_DISPATCH}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kMode[] = {{"Mode", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};

// ---- Feature lookup and spatial searches (OADOC_FIND.cpp) ----
constexpr ParamDesc kFeatureNear[] = {{"AID", com::VT_I4},   {"FID", com::VT_I4},    {"X", com::VT_R8},
                                      {"Y", com::VT_R8},     {"Width", com::VT_R8},
                                      {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
// The rectangle is a position and a size, not two corners, for the three searches that share the
// list. All four numbers are doubles, so a caller that passes a second corner gets no type error,
// just another rectangle.
constexpr ParamDesc kRectSearch[] = {{"X", com::VT_R8},
                                     {"Y", com::VT_R8},
                                     {"Width", com::VT_R8},
                                     {"Height", com::VT_R8},
                                     {"PropertySet", com::VT_I4},
                                     {"cid", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                     {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// The region stands where kRectSearch has four doubles, which puts PropertySet at position 1 and
// cid at position 2 in the thunk of FeaturesInRegion.
constexpr ParamDesc kRegionSearch[] = {{"region", com::VT_DISPATCH},
                                       {"PropertySet", com::VT_I4},
                                       {"cid", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                       {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Used for two area searches and for TraceNetworkAt. Their answers differ in type, IIntegers and
// IMapTraverse, but VT_DISPATCH covers both.
constexpr ParamDesc kAtPoint[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// The VT_UNKNOWN here is matched in the thunk of AreasIntersecting, which reads punkVal of the raw
// argument; the region of FeaturesInRegion is declared and read as a dispatch object.
constexpr ParamDesc kInRect[] = {{"Rect", com::VT_UNKNOWN}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// The same rectangle and property set as in kRectSearch but no cid, so a caller of SelectIn cannot
// pass one.
constexpr ParamDesc kSelectIn[] = {{"X", com::VT_R8},      {"Y", com::VT_R8},
                                   {"Width", com::VT_R8},  {"Height", com::VT_R8},
                                   {"PropertySet", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Serves CoincidentDataPoints and, in the markers group much further down the table, MarkAt.
constexpr ParamDesc kPointCount[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};

// ---- Areas and feature creation (OADOC_FEATURES.cpp) ----
constexpr ParamDesc kAddObject[] = {{"MapObject", com::VT_DISPATCH}, {"Flags", com::VT_VARIANT, com::PARAM_OPTIONAL}};
// The feature is handed to AddFeature as a plain IUnknown, with no query in its row; AddObject, by
// contrast, is given the IMapObject face that its thunk has asked for.
constexpr ParamDesc kAddFeature[] = {{"MapFeature", com::VT_UNKNOWN},
                                     {"Flags", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr ParamDesc kClassID[] = {{"ClassID", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr ParamDesc kNewArea[] = {
    {"Name", com::VT_BSTR}, {"AreaID", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// SourceNameOrID is a VARIANT so that one argument can carry a text or a number. Being a VARIANT
// does not make it optional: it lacks the mark, and callers must give it.
constexpr ParamDesc kNewAreaIn[] = {{"Name", com::VT_BSTR},
                                    {"SourceNameOrID", com::VT_VARIANT},
                                    {"GroupID", com::VT_I4},
                                    {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Source first, destination second. Both are longs, so swapped arguments pass the type check and
// reach the member the wrong way round.
constexpr ParamDesc kMergeAreas[] = {
    {"SrcAreaID", com::VT_I4}, {"DestAreaID", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kFeatures[] = {{"Ftrs", com::VT_DISPATCH}};
constexpr ParamDesc kFeature[] = {{"Ftr", com::VT_UNKNOWN}};
// AID before FID, as in the other lists here that name a feature by its key. The engine's own
// TryFindFeature takes FID first, which is easy to miss when a member passes a key on.
constexpr ParamDesc kKey[] = {{"AID", com::VT_I4}, {"FID", com::VT_I4}};
// Also describes the property NextID: a property get may have parameters, and its row then uses
// Calls instead of Gives.
constexpr ParamDesc kAreaLong[] = {{"AID", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kAreaObject[] = {{"AID", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// An object argument as the face the member takes (null when it has none), held for the call.
template <class Face>
Face* ArgFace(IUnknown* arg, const IID& iid, com::Ptr<Face>* hold) {
    // The result of the query is left aside on purpose: when the face is missing, hold has nothing
    // and the member receives null. The pointer returned is only borrowed from hold, so hold has
    // to be declared in the thunk itself and live until the member has returned.
    SafeQueryInterface(arg, iid, hold->put_void());
    return hold->get();
}

// ---- Editing at the taps (OADOC_EDIT.cpp) ----
constexpr ParamDesc kJut[] = {{"Offset", com::VT_R8},
                              {"Side", com::VT_I2},
                              {"Insert", com::VT_BOOL},
                              {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Six longs in a row, so a mix-up shows in no type: the key of the master, then the key of the
// sub, then the two indices in the same order.
constexpr ParamDesc kOSMerge[] = {{"MasterAID", com::VT_I4},   {"MasterFID", com::VT_I4},
                                  {"SubAID", com::VT_I4},      {"SubFID", com::VT_I4},
                                  {"MasterIndex", com::VT_I4}, {"SubIndex", com::VT_I4},
                                  {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kInsertPoints[] = {
    {"Count", com::VT_I4}, {"ForceExact", com::VT_BOOL}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kFeatureKey[] = {
    {"AID", com::VT_I4}, {"FID", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
// The key comes first, then start and end. With four longs alike, the order is all that tells
// DeleteBetweenIndices a feature number from an index.
constexpr ParamDesc kBetween[] = {{"AreaID", com::VT_I4}, {"featureID", com::VT_I4}, {"start", com::VT_I4},
                                  {"end", com::VT_I4},    {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
// Count is optional and therefore a VARIANT, while the Count of kInsertPoints is a plain long that
// a caller has to give.
constexpr ParamDesc kCount[] = {{"Count", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kTapIndex[] = {{"TapIndex", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr ParamDesc kSplitAt[] = {{"AID", com::VT_I4},
                                  {"FID", com::VT_I4},
                                  {"Index", com::VT_I4},
                                  {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};

// ---- The selection (OADOC_SELECT.cpp) ----
constexpr ParamDesc kSelAID[] = {{"AID", com::VT_I4}};
// The pair of kKey with a bool answer; it is a list of its own because the answer is part of the
// list.
constexpr ParamDesc kSelKeyBool[] = {
    {"AID", com::VT_I4}, {"FID", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// Shared by SelectionCopy and SelectionMove, which take the same two doubles and are told apart by
// the method in the row.
constexpr ParamDesc kSelOffset[] = {{"DX", com::VT_R8}, {"DY", com::VT_R8}};
constexpr ParamDesc kSelBlink[] = {{"BlinkMode", com::VT_I4}};
constexpr ParamDesc kSelPoint[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}};
constexpr ParamDesc kSelVertical[] = {{"Vertical", com::VT_BOOL}};
constexpr ParamDesc kSelReflect[] = {{"X1", com::VT_R8}, {"Y1", com::VT_R8}, {"X2", com::VT_R8}, {"Y2", com::VT_R8}};
// Both old points come first and then both new ones, not old and new in pairs: OldX1, OldY1, OldX2
// and OldY2 are at positions 0 to 3, the new ones at 4 to 7. Eight doubles alike give no type
// error when mixed, only another transformation.
constexpr ParamDesc kSelTransform[] = {{"OldX1", com::VT_R8}, {"OldY1", com::VT_R8}, {"OldX2", com::VT_R8},
                                       {"OldY2", com::VT_R8}, {"NewX1", com::VT_R8}, {"NewY1", com::VT_R8},
                                       {"NewX2", com::VT_R8}, {"NewY2", com::VT_R8}, {"Reflect", com::VT_BOOL},
                                       {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kSelClosed[] = {{"Closed", com::VT_BOOL}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kSelArea[] = {{"includeOpenFeatures", com::VT_BOOL}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
constexpr ParamDesc kSelSymbol[] = {
    {"Name", com::VT_BSTR}, {"UseTap", com::VT_BOOL}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kSelTemplate[] = {{"Name", com::VT_BSTR}, {"X0", com::VT_R8}, {"Y0", com::VT_R8},
                                      {"X1", com::VT_R8},     {"Y1", com::VT_R8}, {"AttrName", com::VT_BSTR},
                                      {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kSelShapeName[] = {{"ShapeName", com::VT_BSTR}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};

// ---- The map grid (OAGRID.cpp): parameters ----
// Grid answers through the shared result list.

// ---- Markers and points of interest (OADOC_MARKERS.cpp): parameters ----
constexpr ParamDesc kMarkersIn[] = {{"X", com::VT_R8},     {"Y", com::VT_R8},
                                    {"Width", com::VT_R8}, {"Height", com::VT_R8},
                                    {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kMark[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Name", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kMarkSerial[] = {{"Serial", com::VT_I4}};
constexpr ParamDesc kPositionMark[] = {{"Serial", com::VT_I4}, {"X", com::VT_R8}, {"Y", com::VT_R8}};
constexpr ParamDesc kChangeMark[] = {{"Serial", com::VT_I4}, {"Name", com::VT_BSTR}};
// Serial is an input in this list; kMark lacks it, and the only long there is the answer.
constexpr ParamDesc kCreateMark[] = {{"Serial", com::VT_I4}, {"X", com::VT_R8}, {"Y", com::VT_R8},
                                     {"Name", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Scale and Angle are inserted before Name, not added at the end, so Name moves from position 3 in
// kCreateMark to position 5 here.
constexpr ParamDesc kCreateExtendedMark[] = {{"Serial", com::VT_I4}, {"X", com::VT_R8},     {"Y", com::VT_R8},
                                             {"Scale", com::VT_R8},  {"Angle", com::VT_R8}, {"Name", com::VT_BSTR},
                                             {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// A tracking mark is described by a feature key and an index instead of X and Y. Flags is a short
// between longs, so the row must have VT_I2 at exactly that place in its kinds.
constexpr ParamDesc kCreateTrackingMark[] = {{"Serial", com::VT_I4}, {"AID", com::VT_I4},   {"FID", com::VT_I4},
                                             {"Index", com::VT_I4},  {"Flags", com::VT_I2}, {"Name", com::VT_BSTR},
                                             {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kMarkScaleable[] = {{"Name", com::VT_BSTR}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc kScaleMark[] = {{"Serial", com::VT_I4}, {"Scale", com::VT_R8}};
constexpr ParamDesc kRotateMark[] = {{"Serial", com::VT_I4}, {"Angle", com::VT_R8}};
// Scale before angle, as in kCreateExtendedMark; both are doubles, so only the order keeps them
// apart.
constexpr ParamDesc kScaleAndRotateMark[] = {{"Serial", com::VT_I4}, {"Scale", com::VT_R8}, {"Angle", com::VT_R8}};
constexpr ParamDesc kTargetMark[] = {{"Serial", com::VT_I4},
                                     {"AID", com::VT_I4},
                                     {"FID", com::VT_I4},
                                     {"PointIndex", com::VT_I4},
                                     {"Flags", com::VT_I2}};
// Leaves out the AID and FID of kTargetMark, so such a call can name another point but no other
// feature.
constexpr ParamDesc kTargetMarkIndex[] = {{"Serial", com::VT_I4}, {"PointIndex", com::VT_I4}, {"Flags", com::VT_I2}};
constexpr ParamDesc kMarkExists[] = {{"Serial", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// First and last serial for UnmarkRange; kMarkersInRange takes the same pair and adds an answer.
constexpr ParamDesc kSerialRange[] = {{"FirstSerial", com::VT_I4}, {"LastSerial", com::VT_I4}};
constexpr ParamDesc kMarkersInRange[] = {
    {"FirstSerial", com::VT_I4}, {"LastSerial", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kCreateSimpleMarker[] = {
    {"Serial", com::VT_I4}, {"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kCreatePointOfInterest[] = {{"Serial", com::VT_I4}, {"X", com::VT_R8},   {"Y", com::VT_R8},
                                                {"filter", com::VT_I4}, {"Tag", com::VT_I4},
                                                {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Array handles are addresses: late-bound they cross as doubles, which hold every address
// a process has exactly.
constexpr ParamDesc kCreateMarks[] = {
    {"pMarkInfoArray", com::VT_R8}, {"Count", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Same shape as kCreateMarks, and it has to stay so: TakesArray takes both members' arguments by
// position, the handle at 0 and the count at 1.
constexpr ParamDesc kCreatePointsOfInterest[] = {
    {"pPOIInfoArray", com::VT_R8}, {"Count", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};

// A member of an array handle and a count: a handle that is no whole number in address
// range is refused with E_INVALIDARG.
template <HRESULT (clsMapDocument::*Method)(std::intptr_t, std::int32_t, std::int32_t*)>
HRESULT TakesArray(void* s, const Call& c) {
    const double handle = c.r8(0);
    // 9007199254740992 is 2 to the power 53. Below it a double holds each whole number exactly;
    // above it neighbours merge, and an address could change on the way. NaN and negative numbers
    // fail the range test, and 4096.5 fails the comparison with its own whole part. Zero passes
    // and reaches the member as it is.
    if (!(handle >= 0.0 && handle < 9007199254740992.0) || std::trunc(handle) != handle) return E_INVALIDARG;
    std::int32_t value = 0;
    const HRESULT hr = (Self(s).*Method)(static_cast<std::intptr_t>(handle), c.i4(1), &value);
    // The answer is stored on success only; after a failure the caller gets the HRESULT and no
    // number. The other thunks written out below that give an answer follow the same rule.
    if (SUCCEEDED(hr)) c.return_i4(value);
    return hr;
}

// ---- Document files, state and checkpoints (OADOC_FILES.cpp): parameters ----
constexpr ParamDesc kFileBool[] = {{"FileName", com::VT_BSTR}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// As kFileBool but with a long for an answer. GetDocumentVersion is declared with kFileBool
// although it answers a number; its thunk shows how that number gets through.
constexpr ParamDesc kFileLong[] = {{"FileName", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kFileOnly[] = {{"FileName", com::VT_BSTR}};
// Shared by UpdateDocument, CompactDocument and CheckpointState. It is a single text without the
// optional mark, so a caller by name has to pass one in any case.
constexpr ParamDesc kExternalFiles[] = {{"ExternalFiles", com::VT_BSTR}};
constexpr ParamDesc kCheckFormat[] = {
    {"StatePath", com::VT_BSTR}, {"FileName", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// The old pair, path and name, comes before the new pair. Four texts alike make a swap invisible
// to a type check, and the call would go through with the roles reversed.
constexpr ParamDesc kConvertFormat[] = {{"OldStatePath", com::VT_BSTR},
                                        {"OldFileName", com::VT_BSTR},
                                        {"NewStatePath", com::VT_BSTR},
                                        {"NewFileName", com::VT_BSTR},
                                        {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kRebuild[] = {{"Rewrite", com::VT_BOOL}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc kImport2[] = {{"FileName", com::VT_BSTR}, {"FilterDLL", com::VT_BSTR}};
// Extends kImport2 by ConfigFile and by an answer. ImportFile3 is therefore called through Calls,
// and ImportFile2, which reports by its HRESULT alone, through Does.
constexpr ParamDesc kImport3[] = {{"FileName", com::VT_BSTR},
                                  {"FilterDLL", com::VT_BSTR},
                                  {"ConfigFile", com::VT_BSTR},
                                  {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// SourceNameOrID must be given and ChangeSourceIfReqd may be left out, though both are VARIANTs:
// only the PARAM_OPTIONAL mark tells them apart for a caller.
constexpr ParamDesc kImportTo[] = {{"FileName", com::VT_BSTR},
                                   {"SourceNameOrID", com::VT_VARIANT},
                                   {"GroupID", com::VT_I4},
                                   {"ChangeSourceIfReqd", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                   {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kExport[] = {
    {"FileName", com::VT_BSTR}, {"FilterDLL", com::VT_BSTR}, {"AID", com::VT_I4}, {"NoAttrs", com::VT_BOOL}};
// ModTime is declared as a plain double, so the description shows a client a number here and not a
// date.
constexpr ParamDesc kExportFID[] = {{"FileName", com::VT_BSTR}, {"MaxFeatures", com::VT_I4},
                                    {"NumFiles", com::VT_I4},   {"ModTime", com::VT_R8},
                                    {"NoAttrs", com::VT_BOOL},  {"ExportHeights", com::VT_BOOL}};
// FilterDLL stands at position 1, so MaxFeatures and what follows come one place later than in
// kExportFID. There is also a bool answer, which kExportFID lacks.
constexpr ParamDesc kExportFID2[] = {{"FileName", com::VT_BSTR},      {"FilterDLL", com::VT_BSTR},
                                     {"MaxFeatures", com::VT_I4},     {"NumFiles", com::VT_I4},
                                     {"ModTime", com::VT_R8},         {"NoAttrs", com::VT_BOOL},
                                     {"ExportHeights", com::VT_BOOL}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// Shared by EndImport and AbortImport; the two rows differ in the method alone.
constexpr ParamDesc kImportArea[] = {{"AID", com::VT_I4}};
constexpr ParamDesc kFilterInfo[] = {
    {"FilterDLL", com::VT_BSTR}, {"FieldName", com::VT_BSTR}, {"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr ParamDesc kVersion[] = {{"Version", com::VT_I2}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc kMove[] = {{"NewFileName", com::VT_BSTR}, {"Copy", com::VT_BOOL}};
// One text for PackFiles and UnpackFiles alike, not a list object.
constexpr ParamDesc kFileNames[] = {{"FileNames", com::VT_BSTR}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};

// ---- Class, reference and font properties (OADOC_PROPS.cpp): parameters ----
constexpr ParamDesc kMapFont[] = {
    {"Code", com::VT_I4}, {"LogicalFontName", com::VT_BSTR}, {"PhysicalFontName", com::VT_BSTR}};
constexpr ParamDesc kLogicalFontCode[] = {{"LogicalFontName", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kPhysicalFontCode[] = {{"PhysicalFontName", com::VT_BSTR},
                                           {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kPropsSet[] = {{"PropertySet", com::VT_I4}};
constexpr ParamDesc kClassProperty[] = {
    {"PropertySet", com::VT_I4}, {"ClassID", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
// For RegisterReferenceProperty and GetReferenceProperty, so a client gets the same kind of object
// from either.
constexpr ParamDesc kReferenceProperty[] = {{"Reference", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr ParamDesc kNextReference[] = {{"Reference", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kReferenceRegistered[] = {{"ref", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc kEventIndex[] = {{"EventIndex", com::VT_I2}};

// ---- Dimensions, symbols, intersection, cutback and raster alignment (OADOC_CONSTRUCT.cpp): parameters ----
constexpr ParamDesc kDimensionMode[] = {{"Mode", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kCreateSymbols[] = {{"ShapeName", com::VT_BSTR}, {"ScaleX", com::VT_R8},
                                        {"ScaleY", com::VT_R8},      {"Rotation", com::VT_R8},
                                        {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// X, Y and Z are three separate optional VARIANTs, so a call may bring some and leave out others.
// What a lone X means is for CreateASymbol to decide; the row passes all three on.
constexpr ParamDesc kCreateASymbol[] = {{"ShapeName", com::VT_BSTR},
                                        {"ScaleX", com::VT_R8},
                                        {"ScaleY", com::VT_R8},
                                        {"Rotation", com::VT_R8},
                                        {"X", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                        {"Y", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                        {"Z", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                        {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kIntersect[] = {{"NumberOfFeatures", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};

// ---- Writeable regions, region objects, shapes and operations (OADOC_REGIONS.cpp): parameters ----
constexpr ParamDesc kShapeSelect[] = {{"Select", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kUpdateRect[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Width", com::VT_R8}, {"Height", com::VT_R8}};
// NumPoints stands apart from MapPoints, so the number of points is what the caller says; the row
// does not derive it from the VARIANT.
constexpr ParamDesc kPolylineInRegion[] = {{"MapPoints", com::VT_VARIANT},
                                           {"NumPoints", com::VT_I4},
                                           {"IsClosed", com::VT_BOOL},
                                           {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
// For the two writeable-region properties. They are property gets with an optional argument, so a
// client may read them bare or name a source.
constexpr ParamDesc kSourceRegion[] = {{"srcID", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                       {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kStringRegion[] = {{"PointsStr", com::VT_BSTR}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kPointsRegion[] = {{"Points", com::VT_VARIANT}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kSinkObject[] = {{"pSinkObj", com::VT_UNKNOWN}};
constexpr ParamDesc kShapeVariableGet[] = {{"Name", com::VT_BSTR}, {"pVal", com::VT_VARIANT, com::PARAM_RETVAL}};
// newVal is an ordinary last argument, not a PARAM_RETVAL, because a put sends the value in. With
// the name before it there are two arguments, so the row uses Does; Takes serves the puts that
// have the value alone.
constexpr ParamDesc kShapeVariablePut[] = {{"Name", com::VT_BSTR}, {"newVal", com::VT_VARIANT}};
constexpr ParamDesc kProgress[] = {{"pct", com::VT_I2}};
constexpr ParamDesc kOperationCode[] = {{"opc", com::VT_I4}};
constexpr ParamDesc kInOperation[] = {{"opc", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};

// ---- Network tracing, polygons and structuring (OADOC_NETWORK.cpp): parameters ----
constexpr ParamDesc kTraceFeature[] = {{"deleteUtilised", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                       {"visualFeedback", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                       {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kRationalise[] = {{"poly", com::VT_UNKNOWN}, {"others", com::VT_DISPATCH}};
constexpr ParamDesc kFindRoute[] = {{"visualFeedback", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                    {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kTraceFlags[] = {{"TraceFlags", com::VT_I2}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// The handles cross as doubles, as CreateMarks' do.
constexpr ParamDesc kPolygonToFeatures[] = {
    {"Points", com::VT_R8},         {"PointCount", com::VT_I4},         {"Parts", com::VT_R8},
    {"PartCount", com::VT_I4},      {"ResultPoints", com::VT_R8},       {"ResultPointCount", com::VT_I4},
    {"CausewayPoints", com::VT_R8}, {"CausewayPointCount", com::VT_I4}, {"Suggestions", com::VT_R8},
    {"SuggestionCount", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Shared by StructureFeatures and StructureFeaturesWithExisting, both called through
// StructureCall. cleantol reaches the member as the client gave it, so a change of units would
// have to happen there.
constexpr ParamDesc kStructure[] = {{"Ftrs", com::VT_DISPATCH}, {"cleantol", com::VT_R8}};
constexpr ParamDesc kStructureOne[] = {{"Ftr", com::VT_UNKNOWN}, {"cleantol", com::VT_R8}};
// The order alone tells master from Other, since both are VT_UNKNOWN; X and Y follow at positions
// 2 and 3.
constexpr ParamDesc kMergeFeatures[] = {
    {"master", com::VT_UNKNOWN}, {"Other", com::VT_UNKNOWN}, {"X", com::VT_R8}, {"Y", com::VT_R8}};
// The X and Y of kAtPoint followed by the PropertySet and the optional cid of the rectangle
// searches.
constexpr ParamDesc kFeatureEndsAt[] = {{"X", com::VT_R8},
                                        {"Y", com::VT_R8},
                                        {"PropertySet", com::VT_I4},
                                        {"cid", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                        {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kSplitPolygon[] = {{"Ftr", com::VT_UNKNOWN}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// An array handle argument: a whole number in address range, else false.
bool HandleArg(const Call& c, UINT i, std::intptr_t* out) {
    // Applies the test of TakesArray to argument i. Negative, fractional, NaN and too large values
    // give false and leave out as it was, so a caller must not use it after false.
    const double handle = c.r8(i);
    if (!(handle >= 0.0 && handle < 9007199254740992.0) || std::trunc(handle) != handle) return false;
    *out = static_cast<std::intptr_t>(handle);
    return true;
}

HRESULT PolygonToFeaturesCall(void* s, const Call& c) {
    std::intptr_t handles[5] = {};
    // The ten arguments alternate, handle then count, so the handles sit at the even positions: i
    // from 0 to 4 reads 0, 2, 4, 6 and 8. One bad handle refuses the whole call before the member
    // has run.
    for (UINT i = 0; i < 5; ++i)
        if (!HandleArg(c, 2 * i, &handles[i])) return E_INVALIDARG;
    std::int32_t value = 0;
    // The counts come from the odd positions 1, 3, 5, 7 and 9, each right after its own handle.
    // The same alternation has to hold in kPolygonToFeatures and in the parameters of the member.
    const HRESULT hr = Self(s).PolygonToFeatures(handles[0], c.i4(1), handles[1], c.i4(3), handles[2], c.i4(5),
                                                 handles[3], c.i4(7), handles[4], c.i4(9), &value);
    if (SUCCEEDED(hr)) c.return_i4(value);
    return hr;
}

// A member of a MapFeatures collection and a tolerance.
template <HRESULT (clsMapDocument::*Method)(IMapFeatures*, double)>
HRESULT StructureCall(void* s, const Call& c) {
    // Declared before the call so that the reference to the collection is held until the member
    // returns; it is released when features goes out of scope. An object that is no MapFeatures
    // reaches the member as null.
    com::Ptr<IMapFeatures> features;
    return (Self(s).*Method)(ArgFace(c.dispatch(0), IID_IMapFeatures, &features), c.r8(1));
}

// ---- Document settings, statistics and diagnostics (OADOC_SETTINGS.cpp): parameters ----
constexpr ParamDesc kMergeParams[] = {{"MergeStyle", com::VT_I4}, {"ConvertStyle", com::VT_I4}};
constexpr ParamDesc kDrive[] = {{"Drive", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kIniFile[] = {{"FileName", com::VT_BSTR}};
constexpr ParamDesc kStatType[] = {{"StatType", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kDebug[] = {
    {"Param1", com::VT_I4}, {"Param2", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// Index in, scale out. kScaleIndex goes the other way, scale in and index out, for VisScaleIndex,
// and kScaleAtPut has both as inputs for the put.
constexpr ParamDesc kScaleAt[] = {{"Index", com::VT_I4}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
constexpr ParamDesc kScaleAtPut[] = {{"Index", com::VT_I4}, {"newVal", com::VT_R8}};
constexpr ParamDesc kScaleIndex[] = {{"Scale", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kOffset[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}};
constexpr ParamDesc kDumpIDs[] = {{"AID", com::VT_I4}, {"FileName", com::VT_BSTR}};
// State is an input: Busy is a method that takes the state, and the table has no row that would
// read it back.
constexpr ParamDesc kBusy[] = {{"State", com::VT_BOOL}};
constexpr ParamDesc kModuleName[] = {
    {"ModuleType", com::VT_BSTR}, {"Index", com::VT_I4}, {"pVal", com::VT_BSTR, com::PARAM_RETVAL}};

// ---- Bitmap files, named selections, system pictures and the rest (OADOC_BITMAPS.cpp): parameters ----
constexpr ParamDesc kSaveDDB[] = {{"hDC", com::VT_I4},
                                  {"hBitmap", com::VT_I4},
                                  {"FileName", com::VT_BSTR},
                                  {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc kLoadDDB[] = {
    {"hDC", com::VT_I4}, {"FileName", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kShapeName[] = {{"Shape", com::VT_BSTR}};
constexpr ParamDesc kNewSource[] = {{"Name", com::VT_BSTR}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kName[] = {{"Name", com::VT_BSTR}};
constexpr ParamDesc kNamedSelection[] = {{"Name", com::VT_BSTR}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Activate takes the selection object itself, whereas ActivateSelection takes a name through
// kName.
constexpr ParamDesc kSelectionObject[] = {{"sel", com::VT_DISPATCH}};
constexpr ParamDesc kSystemPicture[] = {{"PictureGroup", com::VT_I4},
                                        {"BitmapIndex", com::VT_I2},
                                        {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Repeats the group and the index of kSystemPicture and has the picture as a third input, where
// the get has its answer.
constexpr ParamDesc kSystemPicturePut[] = {
    {"PictureGroup", com::VT_I4}, {"BitmapIndex", com::VT_I2}, {"newVal", com::VT_DISPATCH}};
// Four doubles in a fixed order: the two translations, the rotation, the scale. A scale passed in
// the place of the rotation raises no type error.
constexpr ParamDesc kHelmert[] = {
    {"XTranslate", com::VT_R8}, {"YTranslate", com::VT_R8}, {"Rotation", com::VT_R8}, {"Scale", com::VT_R8}};

using D = clsMapDocument;

// ---- Data sources of the document (OADOC_SOURCES.cpp) ----
constexpr ParamDesc kSourceObject[] = {{"SourceNameOrID", com::VT_VARIANT},
                                       {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// DBPathForDatasource asks by the name of a source; DBPathForArea asks for a path by AID through
// the next list.
constexpr ParamDesc kSourcePath[] = {{"Name", com::VT_BSTR}, {"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr ParamDesc kAreaPath[] = {{"AID", com::VT_I4}, {"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr ParamDesc kSourceConnect[] = {{"SourceName", com::VT_BSTR}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
// DisconnectFrom accepts a source by name or by number, while ConnectTo, through kSourceConnect,
// accepts a text only.
constexpr ParamDesc kSourceStatus[] = {{"SourceNameOrID", com::VT_VARIANT}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kSourceBool[] = {{"SourceNameOrID", com::VT_VARIANT}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};

using namespace oainvoke::kinds;

// A row pairs a name and a kind of call with the parameter list and the thunk that runs it. A
// property that can be read and written has two rows under one name, GET and PUT. Gives is for an
// answer alone, Takes for one value put, Does for no answer, Calls for arguments with an answer.
// In Calls the kind of the answer comes before those of the arguments, so FeaturesOSMerge lists
// VT_I4 seven times: one answer, six arguments. These kinds must agree with the parameter list.
constexpr Member kMembers[] = {
    {"ID", AUTO, GET, kRetLong, &Gives<&D::get_ID, com::VT_I4>},
    {"BackgroundColor", AUTO, GET, kRetLong, &Gives<&D::get_BackgroundColor, com::VT_I4>},
    {"BackgroundColor", AUTO, PUT, kLong, &Takes<&D::put_BackgroundColor, com::VT_I4>},
    {"ReadOnlyColor", AUTO, GET, kRetLong, &Gives<&D::get_ReadOnlyColor, com::VT_I4>},
    {"ReadOnlyColor", AUTO, PUT, kLong, &Takes<&D::put_ReadOnlyColor, com::VT_I4>},
    {"AreaAnnotationProperty", AUTO, GET, kRetUnknown, &Gives<&D::get_AreaAnnotationProperty, com::VT_UNKNOWN>},
    {"RefreshTapStack", AUTO, FUNC, {}, &Does<&D::RefreshTapStack>},
    {"TapStackProperty", AUTO, GET, kPropertySet,
     &Calls<&D::get_TapStackProperty, IMapProperty*, com::VT_UNKNOWN, com::VT_I4>},
    {"TrueArcs", AUTO, GET, kRetBool, &Gives<&D::get_TrueArcs, com::VT_BOOL>},
    {"TrueArcs", AUTO, PUT, kBool, &Takes<&D::put_TrueArcs, com::VT_BOOL>},
    {"ExplodeDXFBlocks", AUTO, GET, kRetBool, &Gives<&D::get_ExplodeDXFBlocks, com::VT_BOOL>},
    {"ExplodeDXFBlocks", AUTO, PUT, kBool, &Takes<&D::put_ExplodeDXFBlocks, com::VT_BOOL>},
    {"TestPolygonInternals", AUTO, GET, kRetBool, &Gives<&D::get_TestPolygonInternals, com::VT_BOOL>},
    {"TestPolygonInternals", AUTO, PUT, kBool, &Takes<&D::put_TestPolygonInternals, com::VT_BOOL>},
    {"TestPolygonInteriors", AUTO, GET, kRetLong, &Gives<&D::get_TestPolygonInteriors, com::VT_I4>},
    {"TestPolygonInteriors", AUTO, PUT, kLong, &Takes<&D::put_TestPolygonInteriors, com::VT_I4>},
    {"Left", AUTO, GET, kRetDouble, &Gives<&D::get_Left, com::VT_R8>},
    {"Bottom", AUTO, GET, kRetDouble, &Gives<&D::get_Bottom, com::VT_R8>},
    {"Width", AUTO, GET, kRetDouble, &Gives<&D::get_Width, com::VT_R8>},
    {"Height", AUTO, GET, kRetDouble, &Gives<&D::get_Height, com::VT_R8>},
    {"MapUnits", AUTO, GET, kRetDouble, &Gives<&D::get_MapUnits, com::VT_R8>},
    {"MapUnits", AUTO, PUT, kDouble, &Takes<&D::put_MapUnits, com::VT_R8>},
    {"FontUnits", AUTO, GET, kRetDouble, &Gives<&D::get_FontUnits, com::VT_R8>},
    {"FontUnits", AUTO, PUT, kDouble, &Takes<&D::put_FontUnits, com::VT_R8>},
    {"HitSize", AUTO, GET, kRetLong, &Gives<&D::get_HitSize, com::VT_I4>},
    {"HitSize", AUTO, PUT, kLong, &Takes<&D::put_HitSize, com::VT_I4>},
    {"SnapSize", AUTO, GET, kRetLong, &Gives<&D::get_SnapSize, com::VT_I4>},
    {"SnapSize", AUTO, PUT, kLong, &Takes<&D::put_SnapSize, com::VT_I4>},
    {"Compression", AUTO, GET, kRetShort, &Gives<&D::get_Compression, com::VT_I2>},
    {"Compression", AUTO, PUT, kShort, &Takes<&D::put_Compression, com::VT_I2>},
    {"Updatable", AUTO, GET, kRetBool, &Gives<&D::get_Updatable, com::VT_BOOL>},
    {"ReadOnly", AUTO, GET, kRetBool, &Gives<&D::get_ReadOnly, com::VT_BOOL>},
    {"Undo", AUTO, GET, kRetDispatch, &Gives<&D::get_Undo, com::VT_DISPATCH>},
    {"TapAt", AUTO, FUNC, kTapAt,
     [](void* s, const Call& c) {
         std::int32_t value = 0;
         // The fourth argument is passed on as the raw VARIANT, since TapAt itself decides whether
         // the size is missing and converts it.
         const HRESULT hr = Self(s).TapAt(c.r8(0), c.r8(1), c.r8(2), c.arg(3), &value);
         if (SUCCEEDED(hr)) c.return_i4(value);
         return hr;
     }},
    {"TapCount", AUTO, GET, kRetLong, &Gives<&D::get_TapCount, com::VT_I4>},

    {"TapsClear", AUTO, FUNC, kRetLong, &Gives<&D::TapsClear, com::VT_I4>},
    {"TapsClearLast", AUTO, FUNC, kRetLong, &Gives<&D::TapsClearLast, com::VT_I4>},
    {"TapsReverse", AUTO, FUNC, kRetLong, &Gives<&D::TapsReverse, com::VT_I4>},
    {"TapsRetrieve", AUTO, FUNC, kIndexPoint,
     &Calls<&D::TapsRetrieve, IMapPoint*, com::VT_UNKNOWN, com::VT_I4>},
    {"TapsLeft", AUTO, FUNC, kRetDouble, &Gives<&D::TapsLeft, com::VT_R8>},
    {"TapsBottom", AUTO, FUNC, kRetDouble, &Gives<&D::TapsBottom, com::VT_R8>},
    {"TapsWidth", AUTO, FUNC, kRetDouble, &Gives<&D::TapsWidth, com::VT_R8>},
    {"TapsHeight", AUTO, FUNC, kRetDouble, &Gives<&D::TapsHeight, com::VT_R8>},
    {"TapsGetHitRectangle", AUTO, FUNC, kIndexPoint,
     &Calls<&D::TapsGetHitRectangle, IMapRectangle*, com::VT_UNKNOWN, com::VT_I4>},
    {"TapsToPolyline", AUTO, FUNC, kRetLong, &Gives<&D::TapsToPolyline, com::VT_I4>},
    {"TapsToCurve", AUTO, FUNC, kFilter,
     &Calls<&D::TapsToCurve, std::int32_t, com::VT_I4, com::VT_VARIANT>},
    {"TapsToCircle", AUTO, FUNC, kCircle,
     [](void* s, const Call& c) {
         std::int32_t value = 0;
         const HRESULT hr = Self(s).TapsToCircle(c.i4(0), c.r8(1), &value);
         if (SUCCEEDED(hr)) c.return_i4(value);
         return hr;
     }},
    {"TapsToNTPolygon", AUTO, FUNC, kRetLong, &Gives<&D::TapsToNTPolygon, com::VT_I4>},
    {"TapsToNTPolygonRing", AUTO, FUNC, kPolygon,
     &Calls<&D::TapsToNTPolygonRing, std::int32_t, com::VT_I4, com::VT_UNKNOWN>},
    {"PointsToNTPolygon", AUTO, FUNC, kPoints,
     [](void* s, const Call& c) {
         // An object without the face reaches the member as none, which it refuses.
         com::Ptr<IMapPoints> points;
         // The query takes a reference that points releases at the end of the thunk, after the
         // member has returned. Handing on the dispatch pointer itself would give the member a
         // pointer to the wrong face.
         SafeQueryInterface(c.dispatch(0), IID_IMapPoints, points.put_void());
         std::int32_t value = 0;
         const HRESULT hr = Self(s).PointsToNTPolygon(points.get(), &value);
         if (SUCCEEDED(hr)) c.return_i4(value);
         return hr;
     }},
    {"TapsToArc", AUTO, FUNC, kRetLong, &Gives<&D::TapsToArc, com::VT_I4>},
    {"TapsToMapPoints", AUTO, FUNC, kRetDispatch, &Gives<&D::TapsToMapPoints, com::VT_DISPATCH>},
    {"TapsSelectionReflect", AUTO, FUNC, kRetLong, &Gives<&D::TapsSelectionReflect, com::VT_I4>},
    {"TapsSelect", AUTO, FUNC, kMode, &Calls<&D::TapsSelect, std::int32_t, com::VT_I4, com::VT_I4>},
    {"TapSnappingModes", AUTO, GET, kRetLong, &Gives<&D::get_TapSnappingModes, com::VT_I4>},
    {"TapSnappingModes", AUTO, PUT, kLong, &Takes<&D::put_TapSnappingModes, com::VT_I4>},

    {"TapsToPolylineAndMerge", AUTO, FUNC, kRetLong, &Gives<&D::TapsToPolylineAndMerge, com::VT_I4>},
    {"TapsToPolylineAndInsert", AUTO, FUNC, kRetLong, &Gives<&D::TapsToPolylineAndInsert, com::VT_I4>},
    {"TapsToRectangularJut", AUTO, FUNC, kJut,
     &Calls<&D::TapsToRectangularJut, std::int32_t, com::VT_I4, com::VT_R8, com::VT_I2, com::VT_BOOL>},
    {"TapsToCurveAndMerge", AUTO, FUNC, kFilter,
     &Calls<&D::TapsToCurveAndMerge, std::int32_t, com::VT_I4, com::VT_VARIANT>},
    {"TapsToCurveAndInsert", AUTO, FUNC, kFilter,
     &Calls<&D::TapsToCurveAndInsert, std::int32_t, com::VT_I4, com::VT_VARIANT>},
    {"TapsMerge", AUTO, FUNC, kRetLong, &Gives<&D::TapsMerge, com::VT_I4>},
    {"TapsOSMerge", AUTO, FUNC, kRetLong, &Gives<&D::TapsOSMerge, com::VT_I4>},
    {"FeaturesOSMerge", AUTO, FUNC, kOSMerge,
     &Calls<&D::FeaturesOSMerge, std::int32_t, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4,
            com::VT_I4, com::VT_I4>},
    {"TapsInsertPoints", AUTO, FUNC, kInsertPoints,
     &Calls<&D::TapsInsertPoints, std::int32_t, com::VT_I4, com::VT_I4, com::VT_BOOL>},
    {"TapsSplit", AUTO, FUNC, kRetLong, &Gives<&D::TapsSplit, com::VT_I4>},
    {"TapsSplitNear", AUTO, FUNC, kRetLong, &Gives<&D::TapsSplitNear, com::VT_I4>},
    {"TapsDeletePart", AUTO, FUNC, kRetLong, &Gives<&D::TapsDeletePart, com::VT_I4>},
    {"TapsDeletePart2", AUTO, FUNC, kFeatureKey,
     &Calls<&D::TapsDeletePart2, IUnknown*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4>},
    {"DeleteBetweenIndices", AUTO, FUNC, kBetween,
     &Calls<&D::DeleteBetweenIndices, IUnknown*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4>},
    {"TapsDeletePoints", AUTO, FUNC, kCount,
     &Calls<&D::TapsDeletePoints, std::int32_t, com::VT_I4, com::VT_VARIANT>},
    {"FeatureForPointDeletion", AUTO, FUNC, kTapIndex,
     &Calls<&D::FeatureForPointDeletion, IUnknown*, com::VT_UNKNOWN, com::VT_I4>},
    {"SplitFeatureAtIndex", AUTO, FUNC, kSplitAt,
     &Calls<&D::SplitFeatureAtIndex, IUnknown*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4, com::VT_I4>},

    // Feature lookup and spatial searches (OADOC_FIND.cpp).
    {"Feature", AUTO, FUNC, kFeatureKey, &Calls<&D::Feature, IUnknown*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4>},
    {"TryFindFeature", AUTO, FUNC, kFeatureKey,
     &Calls<&D::TryFindFeature, IUnknown*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4>},
    {"FeatureNear", AUTO, FUNC, kFeatureNear,
     &Calls<&D::FeatureNear, IUnknown*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"FeaturesIn", AUTO, FUNC, kRectSearch,
     &Calls<&D::FeaturesIn, IMapFeatures*, com::VT_DISPATCH, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_I4, com::VT_VARIANT>},
    {"FeaturesContained", AUTO, FUNC, kRectSearch,
     &Calls<&D::FeaturesContained, IMapFeatures*, com::VT_DISPATCH, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_I4, com::VT_VARIANT>},
    {"FeaturesIntersecting", AUTO, FUNC, kRectSearch,
     &Calls<&D::FeaturesIntersecting, IMapFeatures*, com::VT_DISPATCH, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_R8, com::VT_I4, com::VT_VARIANT>},
    {"FeaturesInRegion", AUTO, FUNC, kRegionSearch,
     [](void* s, const Call& c) {
         // Holds the queried face for the length of the call. The member gets a borrowed pointer,
         // so it must take a reference of its own if it keeps the region.
         com::Ptr<IMapPolyRegion> region;
         IMapFeatures* value = nullptr;
         const HRESULT hr = Self(s).FeaturesInRegion(ArgFace(c.dispatch(0), IID_IMapPolyRegion, &region), c.i4(1),
                                                     c.arg(2), &value);
         // value is looked at on success only, so a failing member must not leave an object in it:
         // this thunk would neither pass that object on nor release it.
         if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(c, value);
         return hr;
     }},
    {"AreasContaining", AUTO, FUNC, kAtPoint,
     &Calls<&D::AreasContaining, IIntegers*, com::VT_DISPATCH, com::VT_R8, com::VT_R8>},
    {"AreaCoveragesContaining", AUTO, FUNC, kAtPoint,
     &Calls<&D::AreaCoveragesContaining, IIntegers*, com::VT_DISPATCH, com::VT_R8, com::VT_R8>},
    {"AreasIntersecting", AUTO, FUNC, kInRect,
     [](void* s, const Call& c) {
         // An argument without the IMapRectangle face arrives as null, and the answer to that is
         // left to AreasIntersecting.
         com::Ptr<IMapRectangle> rect;
         IIntegers* value = nullptr;
         const HRESULT hr = Self(s).AreasIntersecting(ArgFace(c.arg(0).punkVal, IID_IMapRectangle, &rect), &value);
         if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(c, value);
         return hr;
     }},
    {"SelectIn", AUTO, FUNC, kSelectIn,
     &Calls<&D::SelectIn, IMapFeatures*, com::VT_DISPATCH, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_I4>},
    {"CoincidentDataPoints", AUTO, FUNC, kPointCount,
     &Calls<&D::CoincidentDataPoints, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8>},

    // Areas and feature creation (OADOC_FEATURES.cpp).
    {"AddObject", AUTO, FUNC, kAddObject,
     [](void* s, const Call& c) {
         // Flags goes along as the raw VARIANT, so AddObject sees for itself whether it was left
         // out.
         com::Ptr<IMapObject> object;
         return Self(s).AddObject(ArgFace(c.dispatch(0), IID_IMapObject, &object), c.arg(1));
     }},
    {"AddFeature", AUTO, FUNC, kAddFeature, &Does<&D::AddFeature, com::VT_UNKNOWN, com::VT_VARIANT>},
    {"NewFeature", AUTO, FUNC, kClassID, &Calls<&D::NewFeature, IUnknown*, com::VT_UNKNOWN, com::VT_I4>},
    {"NewArea", AUTO, FUNC, kNewArea, &Calls<&D::NewArea, IMapArea*, com::VT_DISPATCH, com::VT_BSTR, com::VT_I4>},
    {"NewAreaIn", AUTO, FUNC, kNewAreaIn,
     &Calls<&D::NewAreaIn, IMapArea*, com::VT_DISPATCH, com::VT_BSTR, com::VT_VARIANT, com::VT_I4>},
    {"MergeAreas", AUTO, FUNC, kMergeAreas, &Calls<&D::MergeAreas, std::int32_t, com::VT_I4, com::VT_I4, com::VT_I4>},
    {"NewPointList", AUTO, FUNC, kRetDispatch, &Gives<&D::NewPointList, com::VT_DISPATCH>},
    {"NewStringList", AUTO, FUNC, kRetDispatch, &Gives<&D::NewStringList, com::VT_DISPATCH>},
    {"NewFeatureList", AUTO, FUNC, kRetDispatch, &Gives<&D::NewFeatureList, com::VT_DISPATCH>},
    {"NewIntegerList", AUTO, FUNC, kRetDispatch, &Gives<&D::NewIntegerList, com::VT_DISPATCH>},
    {"DeleteFeatures", AUTO, FUNC, kFeatures,
     [](void* s, const Call& c) {
         // DeleteFeature below takes its object unconverted, but this member is typed on the
         // IMapFeatures face, so the row has to ask for it.
         com::Ptr<IMapFeatures> features;
         return Self(s).DeleteFeatures(ArgFace(c.dispatch(0), IID_IMapFeatures, &features));
     }},
    {"DeleteFeature", AUTO, FUNC, kFeature, &Does<&D::DeleteFeature, com::VT_UNKNOWN>},
    {"DestroyFeature", AUTO, FUNC, kKey, &Does<&D::DestroyFeature, com::VT_I4, com::VT_I4>},
    {"UnloadArea", AUTO, FUNC, kAreaLong, &Calls<&D::UnloadArea, std::int32_t, com::VT_I4, com::VT_I4>},
    {"EmptyArea", AUTO, FUNC, kAreaLong, &Calls<&D::EmptyArea, std::int32_t, com::VT_I4, com::VT_I4>},
    {"AreaFIDs", AUTO, FUNC, kAreaObject, &Calls<&D::AreaFIDs, IIntegers*, com::VT_DISPATCH, com::VT_I4>},
    {"NextID", AUTO, GET, kAreaLong, &Calls<&D::get_NextID, std::int32_t, com::VT_I4, com::VT_I4>},
    {"Area", AUTO, GET, kAreaObject, &Calls<&D::get_Area, IMapArea*, com::VT_DISPATCH, com::VT_I4>},
    {"Areas", AUTO, GET, kRetDispatch, &Gives<&D::get_Areas, com::VT_DISPATCH>},

    // The selection (OADOC_SELECT.cpp).
    {"SelectionSize", AUTO, GET, kRetLong, &Gives<&D::get_SelectionSize, com::VT_I4>},
    {"Selection", AUTO, GET, kRetDispatch, &Gives<&D::get_Selection, com::VT_DISPATCH>},
    {"SelectionDelete", AUTO, FUNC, {}, &Does<&D::SelectionDelete>},
    {"SelectionDeleteFromArea", AUTO, FUNC, kSelAID, &Does<&D::SelectionDeleteFromArea, com::VT_I4>},
    {"SelectFeature", AUTO, FUNC, kKey, &Does<&D::SelectFeature, com::VT_I4, com::VT_I4>},
    {"DeselectFeature", AUTO, FUNC, kKey, &Does<&D::DeselectFeature, com::VT_I4, com::VT_I4>},
    {"FeatureIsSelected", AUTO, FUNC, kSelKeyBool,
     &Calls<&D::FeatureIsSelected, VARIANT_BOOL, com::VT_BOOL, com::VT_I4, com::VT_I4>},
    {"SelectionClear", AUTO, FUNC, {}, &Does<&D::SelectionClear>},
    {"SelectionCopy", AUTO, FUNC, kSelOffset, &Does<&D::SelectionCopy, com::VT_R8, com::VT_R8>},
    {"SelectionMove", AUTO, FUNC, kSelOffset, &Does<&D::SelectionMove, com::VT_R8, com::VT_R8>},
    {"SelectionOpen", AUTO, FUNC, {}, &Does<&D::SelectionOpen>},
    {"SelectionClose", AUTO, FUNC, {}, &Does<&D::SelectionClose>},
    {"SelectionMode", AUTO, GET, kRetLong, &Gives<&D::get_SelectionMode, com::VT_I4>},
    {"SelectionMode", AUTO, PUT, kLong, &Takes<&D::put_SelectionMode, com::VT_I4>},
    {"CycleSelectionMode", AUTO, FUNC, {}, &Does<&D::CycleSelectionMode>},
    {"NewSelectMode", AUTO, GET, kRetLong, &Gives<&D::get_NewSelectMode, com::VT_I4>},
    {"NewSelectMode", AUTO, PUT, kLong, &Takes<&D::put_NewSelectMode, com::VT_I4>},
    {"SelectionHandlesVisible", AUTO, GET, kRetBool, &Gives<&D::get_SelectionHandlesVisible, com::VT_BOOL>},
    {"SelectionHandlesVisible", AUTO, PUT, kBool, &Takes<&D::put_SelectionHandlesVisible, com::VT_BOOL>},
    {"BlinkSelection", AUTO, FUNC, kSelBlink, &Does<&D::BlinkSelection, com::VT_I4>},
    {"SetTransformationPoint", AUTO, FUNC, kSelPoint, &Does<&D::SetTransformationPoint, com::VT_R8, com::VT_R8>},
    {"ModObj", AUTO, GET, kRetUnknown, &Gives<&D::get_ModObj, com::VT_UNKNOWN>},
    {"SetModObj", AUTO, FUNC, kKey, &Does<&D::SetModObj, com::VT_I4, com::VT_I4>},
    {"ClearModObj", AUTO, FUNC, {}, &Does<&D::ClearModObj>},
    {"SelectionFlip", AUTO, FUNC, kSelVertical, &Does<&D::SelectionFlip, com::VT_BOOL>},
    {"SelectionReflect", AUTO, FUNC, kSelReflect,
     &Does<&D::SelectionReflect, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"SelectionTransform", AUTO, FUNC, kSelTransform,
     &Calls<&D::SelectionTransform, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_BOOL>},
    {"SelectionFilterVertices", AUTO, FUNC, {}, &Does<&D::SelectionFilterVertices>},
    {"SelectionSquare", AUTO, FUNC, kRetLong, &Gives<&D::SelectionSquare, com::VT_I4>},
    {"SelectionToRectilinears", AUTO, FUNC, kSelClosed,
     &Calls<&D::SelectionToRectilinears, std::int32_t, com::VT_I4, com::VT_BOOL>},
    {"SelectionToCircles", AUTO, FUNC, {}, &Does<&D::SelectionToCircles>},
    {"SelectionToArcs", AUTO, FUNC, {}, &Does<&D::SelectionToArcs>},
    {"SelectionToPolylines", AUTO, FUNC, {}, &Does<&D::SelectionToPolylines>},
    {"SelectionToPolygons", AUTO, FUNC, {}, &Does<&D::SelectionToPolygons>},
    {"SelectionMerge", AUTO, FUNC, {}, &Does<&D::SelectionMerge>},
    {"CalculateArea", AUTO, FUNC, kSelArea, &Calls<&D::CalculateArea, double, com::VT_R8, com::VT_BOOL>},
    {"SelectionToSymbol", AUTO, FUNC, kSelSymbol,
     &Calls<&D::SelectionToSymbol, std::int32_t, com::VT_I4, com::VT_BSTR, com::VT_BOOL>},
    {"SelectionToTemplate", AUTO, FUNC, kSelTemplate,
     &Calls<&D::SelectionToTemplate, std::int32_t, com::VT_I4, com::VT_BSTR, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_R8, com::VT_BSTR>},
    {"DeleteTemplate", AUTO, FUNC, kSelShapeName,
     &Calls<&D::DeleteTemplate, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},

    // Data sources of the document (OADOC_SOURCES.cpp).
    {"Datasource", AUTO, FUNC, kSourceObject, &Calls<&D::Datasource, IMapDatasource*, com::VT_DISPATCH, com::VT_VARIANT>},
    {"DatasourceFor", AUTO, FUNC, kAreaObject,
     &Calls<&D::DatasourceFor, IMapDatasource*, com::VT_DISPATCH, com::VT_I4>},
    {"DBPathForDatasource", AUTO, FUNC, kSourcePath, &Calls<&D::DBPathForDatasource, BSTR, com::VT_BSTR, com::VT_BSTR>},
    {"DBPathForArea", AUTO, FUNC, kAreaPath, &Calls<&D::DBPathForArea, BSTR, com::VT_BSTR, com::VT_I4>},
    {"Datasources", AUTO, GET, kRetDispatch, &Gives<&D::get_Datasources, com::VT_DISPATCH>},
    {"ConnectTo", AUTO, FUNC, kSourceConnect, &Calls<&D::ConnectTo, std::int32_t, com::VT_I4, com::VT_BSTR>},
    {"DisconnectFrom", AUTO, FUNC, kSourceStatus,
     &Calls<&D::DisconnectFrom, std::int32_t, com::VT_I4, com::VT_VARIANT>},
    {"IsConnected", AUTO, FUNC, kSourceBool, &Calls<&D::IsConnected, VARIANT_BOOL, com::VT_BOOL, com::VT_VARIANT>},

    // ---- The map grid (OAGRID.cpp) ----
    {"Grid", AUTO, GET, kRetDispatch, &D::InvokeGrid},


    // ---- Markers and points of interest (OADOC_MARKERS.cpp) ----
    {"MarkersIn", AUTO, FUNC, kMarkersIn,
     &Calls<&D::MarkersIn, IIntegers*, com::VT_DISPATCH, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"Mark", AUTO, FUNC, kMark, &Calls<&D::Mark, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8, com::VT_BSTR>},
    {"MarkAt", AUTO, FUNC, kPointCount, &Calls<&D::MarkAt, std::int32_t, com::VT_I4, com::VT_R8, com::VT_R8>},
    {"UnMark", AUTO, FUNC, kMarkSerial, &Does<&D::UnMark, com::VT_I4>},
    {"PositionMark", AUTO, FUNC, kPositionMark, &Does<&D::PositionMark, com::VT_I4, com::VT_R8, com::VT_R8>},
    {"ChangeMark", AUTO, FUNC, kChangeMark, &Does<&D::ChangeMark, com::VT_I4, com::VT_BSTR>},
    {"Markers", AUTO, GET, kRetDispatch, &Gives<&D::get_Markers, com::VT_DISPATCH>},
    {"CreateMark", AUTO, FUNC, kCreateMark,
     &Calls<&D::CreateMark, std::int32_t, com::VT_I4, com::VT_I4, com::VT_R8, com::VT_R8, com::VT_BSTR>},
    {"CreateExtendedMark", AUTO, FUNC, kCreateExtendedMark,
     &Calls<&D::CreateExtendedMark, std::int32_t, com::VT_I4, com::VT_I4, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_R8, com::VT_BSTR>},
    {"CreateTrackingMark", AUTO, FUNC, kCreateTrackingMark,
     &Calls<&D::CreateTrackingMark, std::int32_t, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4,
            com::VT_I2, com::VT_BSTR>},
    {"IsMarkScaleable", AUTO, FUNC, kMarkScaleable,
     &Calls<&D::IsMarkScaleable, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"ScaleMark", AUTO, FUNC, kScaleMark, &Does<&D::ScaleMark, com::VT_I4, com::VT_R8>},
    {"RotateMark", AUTO, FUNC, kRotateMark, &Does<&D::RotateMark, com::VT_I4, com::VT_R8>},
    {"ScaleAndRotateMark", AUTO, FUNC, kScaleAndRotateMark,
     &Does<&D::ScaleAndRotateMark, com::VT_I4, com::VT_R8, com::VT_R8>},
    {"TargetMark", AUTO, FUNC, kTargetMark,
     &Does<&D::TargetMark, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_I2>},
    {"TargetMarkIndex", AUTO, FUNC, kTargetMarkIndex, &Does<&D::TargetMarkIndex, com::VT_I4, com::VT_I4, com::VT_I2>},
    {"UntargetMark", AUTO, FUNC, kMarkSerial, &Does<&D::UntargetMark, com::VT_I4>},
    {"MarkExists", AUTO, FUNC, kMarkExists, &Calls<&D::MarkExists, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"UnmarkRange", AUTO, FUNC, kSerialRange, &Does<&D::UnmarkRange, com::VT_I4, com::VT_I4>},
    {"MarkersInRange", AUTO, FUNC, kMarkersInRange,
     &Calls<&D::MarkersInRange, IIntegers*, com::VT_DISPATCH, com::VT_I4, com::VT_I4>},
    {"CreateSimpleMarker", AUTO, FUNC, kCreateSimpleMarker,
     &Calls<&D::CreateSimpleMarker, std::int32_t, com::VT_I4, com::VT_I4, com::VT_R8, com::VT_R8>},
    {"CreatePointOfInterest", AUTO, FUNC, kCreatePointOfInterest,
     &Calls<&D::CreatePointOfInterest, std::int32_t, com::VT_I4, com::VT_I4, com::VT_R8, com::VT_R8, com::VT_I4,
            com::VT_I4>},
    {"CreateMarks", AUTO, FUNC, kCreateMarks, &TakesArray<&D::CreateMarks>},
    {"CreatePointsOfInterest", AUTO, FUNC, kCreatePointsOfInterest, &TakesArray<&D::CreatePointsOfInterest>},


    // ---- Document files, state and checkpoints (OADOC_FILES.cpp) ----
    {"IsDocument", AUTO, FUNC, kFileBool, &Calls<&D::IsDocument, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"GetDocumentVersion", AUTO, FUNC, kFileBool,
     [](void* s, const Call& c) {
         // The number as it is: the bool store would make it -1.
         VARIANT_BOOL value = 0;
         const HRESULT hr = Self(s).GetDocumentVersion(c.arg(0).bstrVal, &value);
         if (SUCCEEDED(hr)) {
             // Type and value are written by hand. A VARIANT_BOOL is a 16-bit number, so a version
             // of 7 stays 7 and still counts as true when tested as a bool.
             c.result->vt = com::VT_BOOL;
             c.result->boolVal = value;
         }
         return hr;
     }},
    {"DeleteDocument", AUTO, FUNC, kFileBool, &Calls<&D::DeleteDocument, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"IsStorageConversionRequired", AUTO, FUNC, kFileLong,
     &Calls<&D::IsStorageConversionRequired, std::int32_t, com::VT_I4, com::VT_BSTR>},
    {"ConvertStorage", AUTO, FUNC, kFileBool, &Calls<&D::ConvertStorage, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"CreateDocument", AUTO, FUNC, kFileOnly, &Does<&D::CreateDocument, com::VT_BSTR>},
    {"OpenDocument", AUTO, FUNC, kFileOnly, &Does<&D::OpenDocument, com::VT_BSTR>},
    {"RevertDocument", AUTO, FUNC, {}, &Does<&D::RevertDocument>},
    {"FileName", AUTO, GET, kRetText, &Gives<&D::get_FileName, com::VT_BSTR>},
    {"UpdateDocument", AUTO, FUNC, kExternalFiles, &Does<&D::UpdateDocument, com::VT_BSTR>},
    {"CompactDocument", AUTO, FUNC, kExternalFiles, &Does<&D::CompactDocument, com::VT_BSTR>},
    {"CheckDocumentFormat", AUTO, FUNC, kCheckFormat,
     &Calls<&D::CheckDocumentFormat, std::int32_t, com::VT_I4, com::VT_BSTR, com::VT_BSTR>},
    {"ConvertDocumentFormat", AUTO, FUNC, kConvertFormat,
     &Calls<&D::ConvertDocumentFormat, std::int32_t, com::VT_I4, com::VT_BSTR, com::VT_BSTR, com::VT_BSTR,
            com::VT_BSTR>},
    {"RebuildIndexes", AUTO, FUNC, kRebuild, &Calls<&D::RebuildIndexes, VARIANT_BOOL, com::VT_BOOL, com::VT_BOOL>},
    {"ImportFile", AUTO, FUNC, kFileOnly, &Does<&D::ImportFile, com::VT_BSTR>},
    {"ExtractText", AUTO, FUNC, kFileLong, &Calls<&D::ExtractText, std::int32_t, com::VT_I4, com::VT_BSTR>},
    {"ImportFile2", AUTO, FUNC, kImport2, &Does<&D::ImportFile2, com::VT_BSTR, com::VT_BSTR>},
    {"ImportFile3", AUTO, FUNC, kImport3,
     &Calls<&D::ImportFile3, std::int32_t, com::VT_I4, com::VT_BSTR, com::VT_BSTR, com::VT_BSTR>},
    {"ImportFileTo", AUTO, FUNC, kImportTo,
     &Calls<&D::ImportFileTo, std::int32_t, com::VT_I4, com::VT_BSTR, com::VT_VARIANT, com::VT_I4, com::VT_VARIANT>},
    {"ExportFile", AUTO, FUNC, kExport,
     &Does<&D::ExportFile, com::VT_BSTR, com::VT_BSTR, com::VT_I4, com::VT_BOOL>},
    {"ExportFileViaFID", AUTO, FUNC, kExportFID,
     &Does<&D::ExportFileViaFID, com::VT_BSTR, com::VT_I4, com::VT_I4, com::VT_R8, com::VT_BOOL, com::VT_BOOL>},
    {"ExportFileViaFID2", AUTO, FUNC, kExportFID2,
     &Calls<&D::ExportFileViaFID2, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR, com::VT_BSTR, com::VT_I4, com::VT_I4,
            com::VT_R8, com::VT_BOOL, com::VT_BOOL>},
    {"BeginExporting", AUTO, FUNC, {}, &Does<&D::BeginExporting>},
    {"EndExporting", AUTO, FUNC, {}, &Does<&D::EndExporting>},
    {"EndImport", AUTO, FUNC, kImportArea, &Does<&D::EndImport, com::VT_I4>},
    {"AbortImport", AUTO, FUNC, kImportArea, &Does<&D::AbortImport, com::VT_I4>},
    {"GetFileFilterInfo", AUTO, FUNC, kFilterInfo,
     &Calls<&D::GetFileFilterInfo, BSTR, com::VT_BSTR, com::VT_BSTR, com::VT_BSTR>},
    {"SaveState", AUTO, FUNC, {}, &Does<&D::SaveState>},
    {"RestoreState", AUTO, FUNC, {}, &Does<&D::RestoreState>},
    {"CheckpointState", AUTO, FUNC, kExternalFiles, &Does<&D::CheckpointState, com::VT_BSTR>},
    {"StatePath", AUTO, GET, kRetText, &Gives<&D::get_StatePath, com::VT_BSTR>},
    {"StatePath", AUTO, PUT, kText, &Takes<&D::put_StatePath, com::VT_BSTR>},
    {"StateIsRestorable", AUTO, GET, kRetBool, &Gives<&D::get_StateIsRestorable, com::VT_BOOL>},
    {"CheckpointIsRestorable", AUTO, GET, kRetBool, &Gives<&D::get_CheckpointIsRestorable, com::VT_BOOL>},
    {"StateDocument", AUTO, GET, kRetText, &Gives<&D::get_StateDocument, com::VT_BSTR>},
    {"CheckpointDocument", AUTO, GET, kRetText, &Gives<&D::get_CheckpointDocument, com::VT_BSTR>},
    {"SupportsDocumentVersion", AUTO, FUNC, kVersion,
     &Calls<&D::SupportsDocumentVersion, VARIANT_BOOL, com::VT_BOOL, com::VT_I2>},
    {"MoveDocument", AUTO, FUNC, kMove, &Does<&D::MoveDocument, com::VT_BSTR, com::VT_BOOL>},
    {"PackFiles", AUTO, FUNC, kFileNames, &Calls<&D::PackFiles, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"UnpackFiles", AUTO, FUNC, kFileNames, &Calls<&D::UnpackFiles, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"DeletePackedFile", AUTO, FUNC, kFileBool,
     &Calls<&D::DeletePackedFile, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"PackedFiles", AUTO, GET, kRetText, &Gives<&D::get_PackedFiles, com::VT_BSTR>},


    // ---- Class, reference and font properties (OADOC_PROPS.cpp) ----
    {"MapFont", AUTO, FUNC, kMapFont, &Does<&D::MapFont, com::VT_I4, com::VT_BSTR, com::VT_BSTR>},
    {"LogicalFonts", AUTO, GET, kRetDispatch, &Gives<&D::get_LogicalFonts, com::VT_DISPATCH>},
    {"PhysicalFonts", AUTO, GET, kRetDispatch, &Gives<&D::get_PhysicalFonts, com::VT_DISPATCH>},
    {"LogicalFontCode", AUTO, GET, kLogicalFontCode,
     &Calls<&D::get_LogicalFontCode, std::int32_t, com::VT_I4, com::VT_BSTR>},
    {"PhysicalFontCode", AUTO, GET, kPhysicalFontCode,
     &Calls<&D::get_PhysicalFontCode, std::int32_t, com::VT_I4, com::VT_BSTR>},
    {"PropertyChanged", AUTO, FUNC, kPropsSet, &Does<&D::PropertyChanged, com::VT_I4>},
    {"CurrentSequence", AUTO, GET, kRetLong, &Gives<&D::get_CurrentSequence, com::VT_I4>},
    {"GetClassProperty", AUTO, FUNC, kClassProperty,
     &Calls<&D::GetClassProperty, IMapProperty*, com::VT_UNKNOWN, com::VT_I4, com::VT_I4>},
    {"RegisterPropertySet", AUTO, FUNC, kPropsSet, &Does<&D::RegisterPropertySet, com::VT_I4>},
    {"RegisteredPropertySets", AUTO, GET, kRetDispatch, &Gives<&D::get_RegisteredPropertySets, com::VT_DISPATCH>},
    {"CommitPropertySets", AUTO, FUNC, {}, &Does<&D::CommitPropertySets>},
    {"RegisterReferenceProperty", AUTO, FUNC, kReferenceProperty,
     &Calls<&D::RegisterReferenceProperty, IMapProperty*, com::VT_UNKNOWN, com::VT_I4>},
    {"GetReferenceProperty", AUTO, FUNC, kReferenceProperty,
     &Calls<&D::GetReferenceProperty, IMapProperty*, com::VT_UNKNOWN, com::VT_I4>},
    {"GetNextReference", AUTO, FUNC, kNextReference,
     &Calls<&D::GetNextReference, std::int32_t, com::VT_I4, com::VT_I4>},
    {"PropertyReferences", AUTO, GET, kRetDispatch, &Gives<&D::get_PropertyReferences, com::VT_DISPATCH>},
    {"IsReferencePropertyRegistered", AUTO, GET, kReferenceRegistered,
     &Calls<&D::get_IsReferencePropertyRegistered, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"RefreshMarkup", AUTO, FUNC, kEventIndex, &Does<&D::RefreshMarkup, com::VT_I2>},
    {"MarkupFilterMask", AUTO, GET, kRetLong, &Gives<&D::get_MarkupFilterMask, com::VT_I4>},
    {"MarkupFilterMask", AUTO, PUT, kLong, &Takes<&D::put_MarkupFilterMask, com::VT_I4>},


    // ---- Dimensions, symbols, intersection, cutback and raster alignment (OADOC_CONSTRUCT.cpp) ----
    {"CreateDimension", AUTO, FUNC, kDimensionMode,
     &Calls<&D::CreateDimension, IMapFeature*, com::VT_DISPATCH, com::VT_I4>},
    {"CreateSymbols", AUTO, FUNC, kCreateSymbols,
     &Calls<&D::CreateSymbols, std::int32_t, com::VT_I4, com::VT_BSTR, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"CreateASymbol", AUTO, FUNC, kCreateASymbol,
     &Calls<&D::CreateASymbol, IMapFeature*, com::VT_DISPATCH, com::VT_BSTR, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_VARIANT, com::VT_VARIANT, com::VT_VARIANT>},
    {"CreateCircle", AUTO, FUNC, {}, &Does<&D::CreateCircle>},
    {"Intersect", AUTO, FUNC, kIntersect, &Calls<&D::Intersect, IMapPoint*, com::VT_UNKNOWN, com::VT_I4>},
    {"ExtendCutback", AUTO, FUNC, kRetDispatch, &Gives<&D::ExtendCutback, com::VT_DISPATCH>},
    {"ExtendCutbackToNearest", AUTO, FUNC, kRetDispatch, &Gives<&D::ExtendCutbackToNearest, com::VT_DISPATCH>},
    {"AlignRaster", AUTO, FUNC, kRetLong, &Gives<&D::AlignRaster, com::VT_I4>},
    {"DestroyDimensions", AUTO, FUNC, {}, &Does<&D::DestroyDimensions>},

    // ---- Writeable regions, region objects, shapes and operations (OADOC_REGIONS.cpp) ----
    {"Shapes", AUTO, GET, kRetDispatch, &D::InvokeShapes},
    {"ShapeDictionary", AUTO, GET, kShapeSelect, &D::InvokeShapeDictionary},
    {"ClearUpdateRegion", AUTO, FUNC, {}, &Does<&D::ClearUpdateRegion>},
    {"AddToUpdateRegion", AUTO, FUNC, kUpdateRect,
     &Does<&D::AddToUpdateRegion, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"AddToUpdateRegionTextAndSymbols", AUTO, FUNC, kUpdateRect,
     &Does<&D::AddToUpdateRegionTextAndSymbols, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"PolylineInUpdateRegion", AUTO, FUNC, kPolylineInRegion,
     &Calls<&D::PolylineInUpdateRegion, VARIANT_BOOL, com::VT_BOOL, com::VT_VARIANT, com::VT_I4, com::VT_BOOL>},
    {"WriteableRegion", AUTO, GET, kSourceRegion,
     &Calls<&D::get_WriteableRegion, IMapPolyRegion*, com::VT_DISPATCH, com::VT_VARIANT>},
    {"WriteableRegionTextAndSymbols", AUTO, GET, kSourceRegion,
     &Calls<&D::get_WriteableRegionTextAndSymbols, IMapPolyRegion*, com::VT_DISPATCH, com::VT_VARIANT>},
    {"TapsToRegion", AUTO, FUNC, kRetDispatch, &Gives<&D::TapsToRegion, com::VT_DISPATCH>},
    {"StringToRegion", AUTO, FUNC, kStringRegion,
     &Calls<&D::StringToRegion, IMapPolyRegion*, com::VT_DISPATCH, com::VT_BSTR>},
    {"PointsToRegion", AUTO, FUNC, kPointsRegion,
     &Calls<&D::PointsToRegion, IMapPolyRegion*, com::VT_DISPATCH, com::VT_VARIANT>},
    {"RegisterNotificationSinks", AUTO, FUNC, kSinkObject, &Does<&D::RegisterNotificationSinks, com::VT_UNKNOWN>},
    {"DeregisterNotificationSinks", AUTO, FUNC, kSinkObject,
     &Does<&D::DeregisterNotificationSinks, com::VT_UNKNOWN>},
    {"UpdateAllViews", AUTO, FUNC, {}, &Does<&D::UpdateAllViews>},
    {"ShapeVariable", AUTO, GET, kShapeVariableGet, &D::InvokeShapeVariable},
    {"ShapeVariable", AUTO, PUT, kShapeVariablePut, &Does<&D::put_ShapeVariable, com::VT_BSTR, com::VT_VARIANT>},
    {"Progress", AUTO, FUNC, kProgress, &Does<&D::Progress, com::VT_I2>},
    {"SuppressUpdateRegionTextAndSymbol", AUTO, GET, kRetBool,
     &Gives<&D::get_SuppressUpdateRegionTextAndSymbol, com::VT_BOOL>},
    {"SuppressUpdateRegionTextAndSymbol", AUTO, PUT, kBool,
     &Takes<&D::put_SuppressUpdateRegionTextAndSymbol, com::VT_BOOL>},
    {"BeginOperation", AUTO, FUNC, kOperationCode, &Does<&D::BeginOperation, com::VT_I4>},
    {"EndOperation", AUTO, FUNC, {}, &Does<&D::EndOperation>},
    {"OuterOperation", AUTO, GET, kRetLong, &Gives<&D::get_OuterOperation, com::VT_I4>},
    {"InnerOperation", AUTO, GET, kRetLong, &Gives<&D::get_InnerOperation, com::VT_I4>},
    {"InOperation", AUTO, FUNC, kInOperation, &Calls<&D::InOperation, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"ResetOperationLists", AUTO, FUNC, {}, &Does<&D::ResetOperationLists>},
    {"NewFeatures", AUTO, GET, kRetDispatch, &Gives<&D::get_NewFeatures, com::VT_DISPATCH>},
    {"ChangedFeatures", AUTO, GET, kRetDispatch, &Gives<&D::get_ChangedFeatures, com::VT_DISPATCH>},
    {"NewPolyRegion", AUTO, FUNC, kRetDispatch, &Gives<&D::NewPolyRegion, com::VT_DISPATCH>},

    // ---- Network tracing, polygons and structuring (OADOC_NETWORK.cpp) ----
    {"FindPolygon", AUTO, FUNC, kTraceFeature,
     &Calls<&D::FindPolygon, IMapFeature*, com::VT_DISPATCH, com::VT_VARIANT, com::VT_VARIANT>},
    {"TracePolygon", AUTO, FUNC, kTraceFeature,
     &Calls<&D::TracePolygon, IMapFeature*, com::VT_DISPATCH, com::VT_VARIANT, com::VT_VARIANT>},
    {"RationalisePolygons", AUTO, FUNC, kRationalise,
     [](void* s, const Call& c) {
         // Only the second argument is converted. The polygon goes on as the plain IUnknown it
         // came as, so RationalisePolygons has to find out for itself what kind of object it is.
         com::Ptr<IMapFeatures> others;
         return Self(s).RationalisePolygons(c.arg(0).punkVal, ArgFace(c.dispatch(1), IID_IMapFeatures, &others));
     }},
    {"FindRoute", AUTO, FUNC, kFindRoute, &Calls<&D::FindRoute, IMapFeature*, com::VT_DISPATCH, com::VT_VARIANT>},
    {"TraceNetworkAt", AUTO, FUNC, kAtPoint,
     &Calls<&D::TraceNetworkAt, IMapTraverse*, com::VT_DISPATCH, com::VT_R8, com::VT_R8>},
    {"TraceNetworkNearTap", AUTO, FUNC, kRetDispatch, &Gives<&D::TraceNetworkNearTap, com::VT_DISPATCH>},
    {"CreateSolver", AUTO, FUNC, kRetDispatch, &Gives<&D::CreateSolver, com::VT_DISPATCH>},
    {"CreateTraverse", AUTO, FUNC, kTraceFlags,
     &Calls<&D::CreateTraverse, IMapTraverse*, com::VT_DISPATCH, com::VT_I2>},
    {"PolygonToFeatures", AUTO, FUNC, kPolygonToFeatures, &PolygonToFeaturesCall},
    {"StructureFeatures", AUTO, FUNC, kStructure, &StructureCall<&D::StructureFeatures>},
    {"StructureFeaturesWithExisting", AUTO, FUNC, kStructure, &StructureCall<&D::StructureFeaturesWithExisting>},
    {"StructureFeatureWithExisting", AUTO, FUNC, kStructureOne,
     &Does<&D::StructureFeatureWithExisting, com::VT_UNKNOWN, com::VT_R8>},
    {"MergeFeatures", AUTO, FUNC, kMergeFeatures,
     &Does<&D::MergeFeatures, com::VT_UNKNOWN, com::VT_UNKNOWN, com::VT_R8, com::VT_R8>},
    {"FeatureEndsAt", AUTO, FUNC, kFeatureEndsAt,
     &Calls<&D::FeatureEndsAt, IMapFeatures*, com::VT_DISPATCH, com::VT_R8, com::VT_R8, com::VT_I4, com::VT_VARIANT>},
    {"SplitPolygonUsingTaps", AUTO, FUNC, kSplitPolygon,
     &Calls<&D::SplitPolygonUsingTaps, IMapFeature*, com::VT_DISPATCH, com::VT_UNKNOWN>},

    // ---- Document settings, statistics and diagnostics (OADOC_SETTINGS.cpp) ----
    {"GetMergeStyle", AUTO, FUNC, kRetLong, &Gives<&D::GetMergeStyle, com::VT_I4>},
    {"GetConvertStyle", AUTO, FUNC, kRetLong, &Gives<&D::GetConvertStyle, com::VT_I4>},
    {"SetMergeParams", AUTO, FUNC, kMergeParams, &Does<&D::SetMergeParams, com::VT_I4, com::VT_I4>},
    {"VertexFilterLevel", AUTO, GET, kRetLong, &Gives<&D::get_VertexFilterLevel, com::VT_I4>},
    {"VertexFilterLevel", AUTO, PUT, kLong, &Takes<&D::put_VertexFilterLevel, com::VT_I4>},
    {"GetSKBHandle", AUTO, FUNC, kRetShort, &Gives<&D::GetSKBHandle, com::VT_I2>},
    {"FreeDiskSpace", AUTO, FUNC, kDrive, &Calls<&D::FreeDiskSpace, std::int32_t, com::VT_I4, com::VT_I4>},
    {"UsedDiskSpace", AUTO, FUNC, kDrive, &Calls<&D::UsedDiskSpace, std::int32_t, com::VT_I4, com::VT_I4>},
    {"SetIniFileName", AUTO, FUNC, kIniFile, &Does<&D::SetIniFileName, com::VT_BSTR>},
    {"ErrorStatus", AUTO, GET, kRetLong, &Gives<&D::get_ErrorStatus, com::VT_I4>},
    {"NumPagedInQuadrants", AUTO, GET, kRetLong, &Gives<&D::get_NumPagedInQuadrants, com::VT_I4>},
    {"GetNumQuadrants", AUTO, FUNC, kRetLong, &Gives<&D::GetNumQuadrants, com::VT_I4>},
    {"GetSysStats", AUTO, FUNC, kStatType, &Calls<&D::GetSysStats, std::int32_t, com::VT_I4, com::VT_I4>},
    {"Logging", AUTO, GET, kRetBool, &Gives<&D::get_Logging, com::VT_BOOL>},
    {"Logging", AUTO, PUT, kBool, &Takes<&D::put_Logging, com::VT_BOOL>},
    {"OrbelDebug", AUTO, FUNC, kDebug, &Calls<&D::OrbelDebug, std::int32_t, com::VT_I4, com::VT_I4, com::VT_I4>},
    {"VisScale", AUTO, GET, kScaleAt, &Calls<&D::get_VisScale, double, com::VT_R8, com::VT_I4>},
    {"VisScale", AUTO, PUT, kScaleAtPut, &Does<&D::put_VisScale, com::VT_I4, com::VT_R8>},
    {"VisScaleIndex", AUTO, GET, kScaleIndex, &Calls<&D::get_VisScaleIndex, std::int32_t, com::VT_I4, com::VT_R8>},
    {"ImportUnits", AUTO, GET, kRetLong, &Gives<&D::get_ImportUnits, com::VT_I4>},
    {"ImportUnits", AUTO, PUT, kLong, &Takes<&D::put_ImportUnits, com::VT_I4>},
    {"SetImportOffset", AUTO, FUNC, kOffset, &Does<&D::SetImportOffset, com::VT_R8, com::VT_R8>},
    {"GetImportOffset", AUTO, FUNC, kRetUnknown, &Gives<&D::GetImportOffset, com::VT_UNKNOWN>},
    {"DumpIDs", AUTO, FUNC, kDumpIDs, &Does<&D::DumpIDs, com::VT_I4, com::VT_BSTR>},
    {"Version", AUTO, GET, kRetText, &Gives<&D::get_Version, com::VT_BSTR>},
    {"ResetDisk", AUTO, FUNC, {}, &Does<&D::ResetDisk>},
    {"Busy", AUTO, FUNC, kBusy, &Does<&D::Busy, com::VT_BOOL>},
    {"ModuleName", AUTO, GET, kModuleName,
     &Calls<&D::get_ModuleName, BSTR, com::VT_BSTR, com::VT_BSTR, com::VT_I4>},
    {"LoadedModules", AUTO, GET, kRetText, &Gives<&D::get_LoadedModules, com::VT_BSTR>},

    // ---- Bitmap files, named selections, system pictures and the rest (OADOC_BITMAPS.cpp) ----
    {"SaveDDB", AUTO, FUNC, kSaveDDB,
     &Calls<&D::SaveDDB, VARIANT_BOOL, com::VT_BOOL, com::VT_I4, com::VT_I4, com::VT_BSTR>},
    {"LoadDDB", AUTO, FUNC, kLoadDDB, &Calls<&D::LoadDDB, std::int32_t, com::VT_I4, com::VT_I4, com::VT_BSTR>},
    {"ReReadSymFile", AUTO, FUNC, {}, &Does<&D::ReReadSymFile>},
    {"DeleteSymbol", AUTO, FUNC, kShapeName, &Does<&D::DeleteSymbol, com::VT_BSTR>},
    {"CreateDatasource", AUTO, FUNC, kNewSource,
     &Calls<&D::CreateDatasource, IMapDatasource*, com::VT_DISPATCH, com::VT_BSTR>},
    {"ConnectToNew", AUTO, FUNC, kName, &Does<&D::ConnectToNew, com::VT_BSTR>},
    {"NewSelection", AUTO, FUNC, kNamedSelection, &D::InvokeNewSelection},
    {"DestroySelection", AUTO, FUNC, kName, &Does<&D::DestroySelection, com::VT_BSTR>},
    {"ActivateSelection", AUTO, FUNC, kName, &Does<&D::ActivateSelection, com::VT_BSTR>},
    {"Activate", AUTO, FUNC, kSelectionObject, &D::InvokeActivate},
    {"ActiveSelection", AUTO, GET, kRetDispatch, &D::InvokeActiveSelection},
    {"GetSelection", AUTO, FUNC, kNamedSelection, &D::InvokeGetSelection},
    {"SystemPicture", AUTO, GET, kSystemPicture, &D::InvokeSystemPicture},
    {"SystemPicture", AUTO, PUT, kSystemPicturePut, &D::InvokeSystemPicturePut},
    {"SetHelmertParameters", AUTO, FUNC, kHelmert,
     &Does<&D::SetHelmertParameters, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8>},

};

// Derived from kMembers at compile time, so a member added to the table appears in the type
// library as well, with no second list to keep in step.
constexpr auto kFuncs = com::describe_members(kMembers);

}  // namespace
}  // namespace oadoc

// The interface's description in the engine's type library.
const com::InterfaceDesc kIMapDocumentDesc{"IMapDocument", IID_IMapDocument, com::InterfaceKind::Dual, oadoc::kFuncs};
// One face, marked as the default: the interface a client works with when it names the class
// alone.
const com::ImplDesc kMapDocumentFaces[] = {{&kIMapDocumentDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: MapDocuments come from IMapView.Document only.
const com::CoClassDesc kMapDocumentClassDesc{"MapDocument", CLSID_MapDocument, false, kMapDocumentFaces};
// Runs at start-up, after the descriptions above it, as objects of one file are initialised from
// top to bottom. Moving an entry above its description would break that order. What is passed is
// the function that gives the member table, not the table, which need not exist yet.
const clsOrbelCoreEntry kIMapDocumentEntry(kIMapDocumentDesc, &clsMapDocument::member_table);
const clsOrbelCoreEntry kMapDocumentClassEntry(kMapDocumentClassDesc);

const com::MemberTable& clsMapDocument::member_table() {
    // Built on the first call and then shared by all MapDocuments. kMembers and the description it
    // is made from are at file scope and last as long as the program.
    static const com::MemberTable table(oadoc::kMembers, &kIMapDocumentDesc);
    return table;
}

// ---- Makers, the live documents and the obsolete-call box ----

IMapDocument* NewMapDocument(clsCoreDoc* doc) { return NewLinkedObject<clsMapDocument>(doc); }

// Null has three causes that the caller cannot tell apart: no object, an object of another kind,
// and a MapDocument whose engine document is gone. The pointer returned is neither counted nor
// weak, so it is for immediate use; a caller that keeps it needs a clsWeakLink.
clsCoreDoc* MapDocumentTarget(IUnknown* object) {
    // Found by class identifier and uncounted, so there is nothing to release here, and found is
    // good only while the caller's own reference to object lasts.
    clsMapDocument* found = ObjectOfClass<clsMapDocument>(object);
    return found ? found->GetTarget() : nullptr;
}

std::int32_t LiveDocumentID(clsCoreDoc* doc) {
    // 0 means no document. It is never given to a real one, since the count starts at 1 and wraps
    // to 1.
    if (!doc) return 0;
    struct Entry {
        // A weak link rather than a bare address: a new document may be allocated where a deleted
        // one lay, and by address alone it would inherit that one's number.
        clsWeakLink<clsCoreDoc> document;
        std::int32_t id;
    };
    // Numbers count up and skip those in use, so a deleted document's number is not given to
    // the next one until the count wraps.
    static std::vector<Entry> live;
    // The last number handed out, 0 before the first, so the first document gets 1. It does not
    // step back when a document goes: with 1 and 2 given and the first document deleted, the next
    // one gets 3.
    static std::int32_t last = 0;
    // Dead entries go first. That keeps the list no longer than the number of documents alive and
    // frees their numbers for the time after a wrap; nothing else removes them.
    std::erase_if(live, [](const Entry& entry) { return !entry.document; });
    for (const Entry& entry : live)
        if (entry.document.Get() == doc) return entry.id;
    // Matters only once the count has wrapped: before that, last + 1 is higher than any number
    // handed out.
    auto inUse = [](std::int32_t id) {
        return std::any_of(live.begin(), live.end(), [id](const Entry& entry) { return entry.id == id; });
    };
    // The step comes before the test, so the number given last is not tried first. At 2147483647
    // the count goes on at 1 instead of overflowing, which is undefined for a signed number. If 1
    // is still in use the loop moves to 2, and so on; it ends because far fewer documents can be
    // alive than there are numbers.
    do {
        last = last == std::numeric_limits<std::int32_t>::max() ? 1 : last + 1;
    } while (inUse(last));
    // The link holds the document's liveness state, not the document, which can still be deleted
    // at any time. If the token is cleared already, the link is dead from the start: the entry
    // goes at the next call, and asking again gives another number.
    live.push_back({clsWeakLink<clsCoreDoc>(doc), last});
    return last;
}

void WarnObsoleteCall(const char* text) {
    // The warning is on unless the profile turns it off: 1 is the fallback for a missing
    // ObsoleteWarnings entry, and 0 is the one value that silences it. The profile is asked at
    // each obsolete call.
    if (ReadProfileInt("Debug", "ObsoleteWarnings", 1) == 0) return;
    platform::ui::messageBox(text ? text : "", "ORBEL GIS", platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
}
